// Editing in the memo-price window: the grid's events (Enter movement, detail strip,
// status bar, ticking a range, the pop-up menu and its commands) and the settings
// grids' events.

#include "platform/outside_headers.h"

#include "data/table_names.h"
#include "memoprice/kl_03.h"

#include "common/ClsIME.h"
#include "common/database_access.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "masters/code_pick_list.h"
#include "masters/master_files.h"
#include "memoprice/memo_sorting.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStatusBar>

// Wires the price grid and the two settings grids to their handlers, which make up the rest of the
// code here. The grids must exist before the wiring runs. Enter recalculates the active row and
// then moves the cell; a cell change refreshes the detail strip and the status bar; a right click
// sets up the pop-up menu before showing it. Copying and clearing work on the selected block and
// fall back to the active cell. Bulk writes set filling_ and put its former value back afterwards,
// so onSettingsChange ignores them and nested fills keep the outer state. dirty_ set to 1 marks
// unsaved changes.
void kl_03::connectGridEvents()
{
    imeGrid_ = std::make_unique<ClsIME>();
    imeGrid_->SetContext(vaSpread1);
    imeSettings_ = std::make_unique<ClsIME>();
    imeSettings_->SetContext(vaSpread2[0]);
    connect(vaSpread1, &grid::SpreadGrid::GotFocus, this, [this] {
        if (imeGrid_) imeGrid_->SetIMEMode(false);
        pickList_->Close();
        // line_color takes its texts from the second row and needs the first only to be nonzero,
        // so the active row serves as both.
        line_color(vaSpread1->ActiveRow(), vaSpread1->ActiveRow());
    });
    connect(vaSpread1, &grid::SpreadGrid::KeyPress, this, [this](int& key) { onGridKeyPress(key); });
    connect(vaSpread1, &grid::SpreadGrid::LeaveCell, this, [this](int, int row, int newCol, int newRow, bool&) {
        // The strip depends on the row alone, so a move within the row leaves it; the status bar
        // also names the column and is rewritten on every move.
        if (newRow != row) line_color(row, newRow);
        ShowCellSiteInStatusBar(newCol, newRow);
    });
    connect(vaSpread1, &grid::SpreadGrid::RightClick, this, [this](int kind, int col, int, int, int) {
        if (kind != 2) return;
        PrepareGridPopup(col);
        PopUp->popup(QCursor::pos());
    });
    // Qt delivers the mouse events of a scroll area to its viewport, so eventFilter has to sit
    // there and not on the grid.
    vaSpread1->viewport()->installEventFilter(this);
    for (int i = 0; i < 2; ++i) {
        connect(vaSpread2[i], &grid::SpreadGrid::Change, this,
                [this, i](int col, int row) { onSettingsChange(i, col, row); });
        connect(vaSpread2[i], &grid::SpreadGrid::ButtonClicked, this, [this](int, int, int) { dirty_ = 1; });
        connect(vaSpread2[i], &grid::SpreadGrid::GotFocus, this, [this] {
            if (imeSettings_) imeSettings_->SetIMEMode(false);
        });
    }
}

void kl_03::onSettingsChange(int index, int col, int row)
{
    if (filling_) return;
    // A value typed again as it was changes nothing to store.
    if (!vaSpread2[static_cast<std::size_t>(index)]->ChangeKeepsValue()) dirty_ = 1;
    // A new title refills the choices and then the matching item column; both calls do nothing
    // unless the title is 課税用途区分. They run even when the value was kept, so entering the title
    // again reloads them.
    if (index == 0 && row == 2) {
        FillItemChoicesFromTaxUseMaster(col);
        LoadKazeiyoto(col);
    }
}

// Enter moves on in the order the cursor choice gives; other columns keep the cell.
void kl_03::onGridKeyPress(int& keyAscii)
{
    if (keyAscii != 13) return;
    const int col = vaSpread1->ActiveCol();
    const int row = vaSpread1->ActiveRow();
    // KEISAN works on the active row, so it has to run before userMoveTo makes another row active.
    KEISAN();
    // toCol 0 means that Enter does not leave this cell; toRow starts at the current row, so moves
    // within the row set toCol alone.
    int toCol = 0, toRow = row;
    // Alternates within a pair of columns: from row 5, column 6 goes to 8 in row 5 and from there
    // to 6 in row 6.
    if (Option1[0]->isChecked()) {
        switch (col) {
        case 6: toCol = 8; break;
        case 8: toCol = 6, toRow = row + 1; break;
        case 7: toCol = 9; break;
        case 9: toCol = 7, toRow = row + 1; break;
        case 12: toCol = 12, toRow = row + 1; break;
        default: break;
        }
    } else if (Option1[1]->isChecked()) {
        if (col >= 6 && col <= 8) toCol = col + 1;
        else if (col == 9) toCol = 6, toRow = row + 1;
        else if (col == 12) toCol = 12, toRow = row + 1;
    } else if (Option1[2]->isChecked()) {
        // Straight down in the same column. Only this choice lets Enter move on from the item
        // columns 19 to 28.
        if ((col >= 6 && col <= 9) || col == 12 || (col >= 19 && col <= 28)) toCol = col, toRow = row + 1;
    }
    // The grid's own Enter movement stays off; the program moves the cell.
    keyAscii = 0;
    // The key is already consumed here, so an Enter that would step below the last row just leaves
    // the cell where it is.
    if (toCol == 0 || toRow > vaSpread1->MaxRows()) return;
    vaSpread1->userMoveTo(toCol, toRow);
}

// Shift held on release with the cursor in the mark column: the rows of the block
// get their mark; marks are only added.
void kl_03::tickSelectedRows()
{
    if (vaSpread1->ActiveCol() != 1) return;
    int from = vaSpread1->SelBlockRow(), to = vaSpread1->SelBlockRow2();
    if (from <= 0 || to <= 0) return;
    if (from > to) std::swap(from, to);
    const bool was = filling_;
    filling_ = true;
    // The swap above turns a block from row 7 up to row 3 into 3 to 7; the end is cut to the last
    // row of the grid.
    for (int r = from; r <= std::min(to, vaSpread1->MaxRows()); ++r)
        if (cellText(1, r) != QStringLiteral("1")) vaSpread1->SetText(1, r, vb::Variant(QStringLiteral("1")));
    filling_ = was;
}

void kl_03::ShowCellSiteInStatusBar(int col, int row)
{
    // Cleared first, so a position outside the grid leaves the bar empty instead of naming the
    // previous site.
    StatusBar1->clearMessage();
    if (col < 1 || col > vaSpread1->MaxCols() || row < 1 || row > vaSpread1->MaxRows()) return;
    StatusBar1->showMessage(
        kelst::FormatSiteNumberForDisplay(cellText(3, row), cellNumber(4, row), cellNumber(5, row)) +
        QStringLiteral("：") + vaSpread1->HeaderText(col, 0));
}

void kl_03::PrepareGridPopup(int col)
{
    // Clearing and the import work on the item columns.
    const bool itemColumn = col >= 19 && col <= 28;
    // The ids must match those buildMenus gives the pop-up entries; Tool returns null for an id it
    // does not find.
    Tool(QStringLiteral("ID_クリア"))->setEnabled(itemColumn);
    Tool(QStringLiteral("ID_課税用途区分取込"))->setEnabled(itemColumn);
}

// Copies the top cell of a one-column block into the rows below it: for rows 2 to 5, the text of
// row 2 goes to rows 3, 4 and 5. A single cell copies nothing and leaves dirty_ alone.
void kl_03::copyTopCellDown()
{
    int c1 = vaSpread1->SelBlockCol(), c2 = vaSpread1->SelBlockCol2();
    int r1 = vaSpread1->SelBlockRow(), r2 = vaSpread1->SelBlockRow2();
    if (c1 <= 0 || r1 <= 0) {
        c1 = c2 = vaSpread1->ActiveCol();
        r1 = r2 = vaSpread1->ActiveRow();
    }
    if (c2 != c1) {
        ui::MsgBox(QStringLiteral("複数の列を選択できません! 番号の列のみ範囲指定をしてください。"), ui::vbInformation);
        return;
    }
    if (r1 > r2) std::swap(r1, r2);
    const QString text = cellText(c1, r1);
    if (ui::MsgBox(QStringLiteral("「") + text + QStringLiteral("」を複写しても良いですか？"), ui::vbOKCancel) !=
        ui::vbOK)
        return;
    // Key and site-record columns are not the user's to overwrite.
    vaSpread1->SetCol(c1);
    // SetCol and SetRow choose the cell whose lock is read; the top cell answers for the whole
    // run.
    vaSpread1->SetRow(r1);
    if (vaSpread1->Lock()) return;
    const bool was = filling_;
    filling_ = true;
    for (int r = r1 + 1; r <= std::min(r2, vaSpread1->MaxRows()); ++r) vaSpread1->SetText(c1, r, vb::Variant(text));
    filling_ = was;
    if (r2 > r1) dirty_ = 1;
}

// Unlike copying, this accepts several columns and tests the lock of each cell. A block of locked
// cells only leaves dirty_ unchanged.
void kl_03::clearSelectedBlock()
{
    int c1 = vaSpread1->SelBlockCol(), c2 = vaSpread1->SelBlockCol2();
    int r1 = vaSpread1->SelBlockRow(), r2 = vaSpread1->SelBlockRow2();
    if (c1 <= 0 || r1 <= 0) {
        c1 = c2 = vaSpread1->ActiveCol();
        r1 = r2 = vaSpread1->ActiveRow();
    }
    if (ui::MsgBox(QStringLiteral("指定した範囲の内容をクリアしても良いですか？"), ui::vbOKCancel) != ui::vbOK) return;
    if (c1 > c2) std::swap(c1, c2);
    if (r1 > r2) std::swap(r1, r2);
    const bool was = filling_;
    filling_ = true;
    bool cleared = false;
    // Locked cells (the site keys and site-record texts) keep their contents: the
    // save finds each row's site by them.
    for (int c = std::max(c1, 1); c <= std::min(c2, vaSpread1->MaxCols()); ++c)
        for (int r = std::max(r1, 1); r <= std::min(r2, vaSpread1->MaxRows()); ++r) {
            vaSpread1->SetCol(c);
            vaSpread1->SetRow(r);
            if (vaSpread1->Lock()) continue;
            vaSpread1->SetText(c, r, vb::Variant(QString()));
            cleared = true;
        }
    filling_ = was;
    if (cleared) dirty_ = 1;
}

void kl_03::FillItemChoicesFromTaxUseMaster(int col)
{
    grid::SpreadGrid* items = vaSpread2[0];
    if (col < 1 || col > items->MaxCols() || settingsText(0, col, 2) != QStringLiteral("課税用途区分")) return;
    const bool was = filling_;
    filling_ = true;
    // The old choices go before the master is looked for, so without the file the list ends up
    // empty.
    for (int r = 3; r <= items->MaxRows(); ++r) items->SetText(col, r, vb::Variant(QString()));
    const QString master = kl_mst::NumberMasterPath(44);
    if (ZkGlobal::FileExists(master)) {
        DAV_EVI::WithDatabase(master, [&](jet::Database& db) {
            auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY 行番号").arg(schema::kMainTable),
                                       jet::dbOpenSnapshot);
            int r = 3;
            while (!rs->IsEOF() && r <= items->MaxRows()) {
                const QString item = vb::Trim(vb::CStr(DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("項目")))));
                // r advances only when a text is written, so blank records leave no gap between
                // the choices.
                if (!item.isEmpty()) items->SetText(col, r++, vb::Variant(item));
                rs->MoveNext();
            }
        });
    }
    filling_ = was;
}

// pickList_ is tested because Qt can send change events before the list has been created.
void kl_03::changeEvent(QEvent* event)
{
    // Leaving the window closes the pick list.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && pickList_) pickList_->Close();
    QWidget::changeEvent(event);
}
