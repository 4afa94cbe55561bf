// The site list of the conversion window: both grids loaded from the site-record
// file, the ways new values reach the 変更後 grid, the marks, and the grids' joint
// row highlight and scrolling. Nothing here writes a database.

#include "platform/outside_headers.h"

#include "data/table_names.h"
#include "rename/Kl_Rename.h"

#include "rename/list_columns.h"

#include "common/database_access.h"
#include "common/form_utilities.h"
#include "common/paths.h"
#include "common/value_conversion.h"
#include "masters/code_pair.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QCursor>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace {

using renaming::kColumns;
using renaming::ListColumn;

// Shared by CheckNewValuesGiven and AddNumberPrefix, which both stop on an empty 変更前 grid.
QString noRowsMessage() { return QStringLiteral("データが表示されていないか、存在しません。"); }
QString noMatchMessage() { return QStringLiteral("該当データはありません。"); }

}  // namespace

// Fills the 変更前 grid from the municipality's site-record file, then has ResetNewList copy it to
// the 変更後 grid. No municipality or no file closes the window; a number and name that disagree only
// end the call, so the user can correct them.
void Kl_Rename::ListSites()
{
    const double number = ImNumber1[16]->Value();
    if (number == 0) {
        ui::MsgBox(QStringLiteral("市区町村を選択してください。"), ui::vbExclamation);
        close();
        return;
    }
    if (!FieldPairAgrees(16)) return;
    const QString path = renaming::FilePath(renaming::CurrentDataFile(), number, renaming::Kind::SiteRecords);
    if (!ZkGlobal::FileExists(path)) {
        ui::MsgBox(QStringLiteral("表示する標準宅地が存在しません！\r\n\r\nはじめに、標準宅地番号を作成してください。"),
                   ui::vbExclamation);
        close();
        return;
    }
    Frame1[0]->setVisible(true);
    Frame1[1]->setVisible(true);
    // Both grids are emptied before the file is opened, so rows of a municipality listed earlier
    // cannot stay beside the new ones.
    for (grid::SpreadGrid* g : vaSpread1) g->SetMaxRows(0);
    std::vector<QStringList> rows;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY 市区町村№, 市区町村, 整理番号, "
                                                  "標準宅地番号, 標準宅地番号１, 標準宅地番号２")
                                       .arg(schema::kMainTable),
                                   jet::dbOpenSnapshot);
        // Indexed by grid column, which counts from 1; slots 0 and 1 stay -1 because column 1 is
        // the mark and has no field. A negative index means the field is passed over, or, for a
        // key column, that the row stays blank.
        std::vector<int> index(kCols + 1, -1);
        for (int c = 2; c <= kCols; ++c) index[c] = rs->FieldIndex(QString::fromUtf16(kColumns[c].field));
        for (; !rs->IsEOF(); rs->MoveNext()) {
            QStringList texts(kCols);
            // A key with a Null field cannot be found again by its key: its row stays blank.
            bool keyComplete = true;
            for (int c : {2, 3, 5, 6, 7})
                if (index[c] < 0 || rs->Value(index[c]).isNull()) keyComplete = false;
            if (keyComplete) {
                for (int c = 2; c <= kCols; ++c) {
                    if (index[c] < 0) continue;
                    const vb::Variant v = rs->Value(index[c]);
                    if (kColumns[c].number) {
                        const double n = DAV_EVI::NullToNumber(v).numberValue();
                        // QStringList counts from 0 and the grid from 1, so column c sits at c -
                        // 1. In a blankZero column a stored 0, or a Null read as 0, shows as an
                        // empty cell.
                        texts[c - 1] = kColumns[c].blankZero && n == 0 ? QString() : DAV_EVI::NumberText(n);
                    } else {
                        texts[c - 1] = DAV_EVI::NullToEmpty(v).toText();
                    }
                }
            }
            // Added even when blank, so the grid has one row per record.
            rows.push_back(texts);
        }
    });
    grid::SpreadGrid& before = *vaSpread1[0];
    before.SetMaxRows(static_cast<int>(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) before.SetRowTexts(r + 1, rows[r]);
    // Must come after the 変更前 grid is filled, since it copies from there.
    ResetNewList();
    ZkGlobal::SafeSetFocus(ImNumber1[0]);
    if (before.MaxRows() > 0) {
        before.SetCol(2);
        before.SetRow(1);
        before.Action(grid::kActionActiveCell);
        // Called by hand with old row -1, which makes HighlightActiveRow whiten both grids
        // entirely before row 1 is coloured.
        vaSpread1_LeaveCell(0, 2, -1, 2, 1);
    }
}

// Throws away whatever was entered in the 変更後 grid: each row becomes a copy of the 変更前 row with
// its mark at "0".
void Kl_Rename::ResetNewList()
{
    grid::SpreadGrid& before = *vaSpread1[0];
    grid::SpreadGrid& after = *vaSpread1[1];
    // Read before the rows are rewritten, so the cursor can be put back. Only the column is kept
    // for the 変更後 grid; its row follows the 変更前 grid so both stand on the same one.
    const int beforeCol = before.ActiveCol(), beforeRow = before.ActiveRow(), afterCol = after.ActiveCol();
    after.SetMaxRows(before.MaxRows());
    // Cell by cell from the stored list: the user's clipboard is not touched.
    for (int r = 1; r <= before.MaxRows(); ++r) {
        QStringList texts(kCols);
        texts[0] = QStringLiteral("0");
        for (int c = 2; c <= kCols; ++c) texts[c - 1] = Cell(0, c, r);
        after.SetRowTexts(r, texts);
    }
    // Column and row -1 address the whole grid; this takes off the colour MarkChangedCell gave to
    // single cells.
    GridWrappers[1].SetCellForeColor(-1, -1, 0x000000u);
    if (before.MaxRows() > 0) {
        before.SetCol(std::max(beforeCol, 1));
        before.SetRow(std::max(beforeRow, 1));
        before.Action(grid::kActionActiveCell);
        after.SetCol(std::max(afterCol, 1));
        after.SetRow(std::max(beforeRow, 1));
        after.Action(grid::kActionActiveCell);
    }
}

// One filled 変更後 field is enough. The loop starts at 2 because column 1 is the mark.
bool Kl_Rename::CheckNewValuesGiven()
{
    if (vaSpread1[0]->MaxRows() == 0) {
        ui::MsgBox(noRowsMessage(), ui::vbExclamation);
        return false;
    }
    for (int c = 2; c <= kCols; ++c) {
        const bool filled = kColumns[c].number ? NumberFilled(kColumns[c].after) : TextFilled(kColumns[c].after);
        if (filled) return true;
    }
    ui::MsgBox(QStringLiteral("変更後キーが指定されていません。"), ui::vbExclamation);
    return false;
}

// The filled conditions must all hold, compared for exact equality; an empty one lets any value
// through. It reads the 変更前 grid, so values already replaced in the 変更後 grid do not alter which
// rows match.
bool Kl_Rename::RowMatchesConditions(int row)
{
    if (row < 1 || row > vaSpread1[0]->DataRowCnt()) return false;
    for (int c = 2; c <= kCols; ++c) {
        const ListColumn& col = kColumns[c];
        if (col.number) {
            if (NumberFilled(col.before) && CellNumber(0, c, row) != ImNumber1[col.before]->Value()) return false;
        } else if (TextFilled(col.before) && Cell(0, c, row) != ImText1[col.before]->Text()) {
            return false;
        }
    }
    return true;
}

// An empty 変更後 field leaves its column as it stands, including a value from an earlier
// replacement, so it cannot be used to blank a column.
void Kl_Rename::WriteNewValues(int row)
{
    SetCell(1, 1, row, QStringLiteral("1"));
    for (int c = 2; c <= kCols; ++c) {
        const ListColumn& col = kColumns[c];
        if (col.number && NumberFilled(col.after)) {
            SetCell(1, c, row, DAV_EVI::NumberText(ImNumber1[col.after]->Value()));
            MarkChangedCell(c, row);
        } else if (!col.number && TextFilled(col.after)) {
            SetCell(1, c, row, ImText1[col.after]->Text());
            MarkChangedCell(c, row);
        }
    }
}

void Kl_Rename::ApplyReplacement()
{
    // The conditions read the list by code and name, the new values write them; a
    // number its master does not hold is said as such before anything else.
    for (int field : {0, 1, 4, 5, 6, 7, 8, 11, 12, 13})
        if (!FieldPairAgrees(field)) return;
    if (!CheckNewValuesGiven()) return;
    int count = 0;
    for (int r = 1; r <= vaSpread1[0]->DataRowCnt(); ++r) {
        if (!RowMatchesConditions(r)) continue;
        WriteNewValues(r);
        ++count;
    }
    // Button 0's handler runs once, after the last row, and only if a row was written.
    if (count > 0) SSCommand1_Click(0);
    else ui::MsgBox(noMatchMessage(), ui::vbInformation);
}

void Kl_Rename::AddNumberPrefix()
{
    if (vaSpread1[0]->MaxRows() == 0) {
        ui::MsgBox(noRowsMessage(), ui::vbExclamation);
        return;
    }
    const QString prefix = ImText1[15]->Text();
    if (prefix.isEmpty()) {
        ui::MsgBox(QStringLiteral("頭文字が入力されていません。"), ui::vbExclamation);
        return;
    }
    for (int field : {0, 1, 4, 5, 6})
        if (!FieldPairAgrees(field)) return;
    int count = 0;
    for (int r = 1; r <= vaSpread1[0]->DataRowCnt(); ++r) {
        if (!RowMatchesConditions(r)) continue;
        // Before the stored number, so that a second run gives the prefix once.
        SetCell(1, 5, r, prefix + Cell(0, 5, r));
        MarkChangedCell(5, r);
        ++count;
    }
    if (count > 0) SSCommand1_Click(0);
    else ui::MsgBox(noMatchMessage(), ui::vbInformation);
}

// Colours the cell and sets the row's mark. Writing the mark cannot mark anything further, as
// vaSpread1_Change ignores column 1.
void Kl_Rename::MarkChangedCell(int col, int row)
{
    GridWrappers[1].SetCellForeColor(col, row, kChangedColor);
    SetCell(1, 1, row, QStringLiteral("1"));
}

// Numbers the selected cells of one column upward from the first, which keeps its own value: with
// 12 in row 3 and rows 3 to 6 selected, rows 4, 5 and 6 get 13, 14 and 15. A single cell changes
// nothing.
void Kl_Rename::RenumberFromCell()
{
    grid::SpreadGrid& g = *vaSpread1[1];
    int c1 = g.ActiveCol(), c2 = g.ActiveCol(), r1 = g.ActiveRow(), r2 = g.ActiveRow();
    if (g.SelectedBlockCount() > 0) {
        // The block may have been dragged upward or leftward, so its corners are put in order
        // first.
        c1 = std::min(g.SelBlockCol(), g.SelBlockCol2());
        c2 = std::max(g.SelBlockCol(), g.SelBlockCol2());
        r1 = std::min(g.SelBlockRow(), g.SelBlockRow2());
        r2 = std::max(g.SelBlockRow(), g.SelBlockRow2());
    }
    if (c1 != c2) {
        ui::MsgBox(QStringLiteral("複数の列を選択できません! 番号の列のみ範囲指定をしてください。"), ui::vbInformation);
        return;
    }
    if (c1 < 1 || r1 < 1) return;
    double n = std::trunc(CellNumber(1, c1, r1));
    const QString shown = n == 0 ? QString() : DAV_EVI::NumberText(n);
    if (ui::MsgBox(QStringLiteral("「") + shown + QStringLiteral("」から自動的に番号を振りなおしてもよいですか？"),
                   ui::vbOKCancel | ui::vbQuestion) != ui::vbOK)
        return;
    for (int r = r1 + 1; r <= r2; ++r) {
        n += 1;
        // Rows past 999999 keep their value: starting from 999998, the next row gets 999999 and
        // those below it are left alone.
        if (n > 999999) continue;
        SetCell(1, c1, r, DAV_EVI::NumberText(n));
        MarkChangedCell(c1, r);
    }
}

// An old row of -1 whitens the whole grid, otherwise only the row being left. Both rows are
// checked against MaxRows, as the list may have become shorter since.
void Kl_Rename::HighlightActiveRow(int g, int oldRow, int newRow)
{
    if (oldRow == newRow) return;
    ClaSpread& w = GridWrappers[g];
    if (oldRow == -1) w.SetCellBackColor(-1, -1, 0xFFFFFFu);
    else if (oldRow > 0 && oldRow <= vaSpread1[g]->MaxRows()) w.SetCellBackColor(-1, oldRow, 0xFFFFFFu);
    if (newRow > 0 && newRow <= vaSpread1[g]->MaxRows()) w.SetCellBackColor(-1, newRow, kHighlightColor);
}

// Only edits in the 変更後 grid count. Typing the stored value back does not take the mark or colour
// off; ResetNewList does.
void Kl_Rename::vaSpread1_Change(int g, int col, int row)
{
    if (g != 1 || col <= 1 || row < 1) return;
    const bool differs = kColumns[col].number ? CellNumber(1, col, row) != CellNumber(0, col, row)
                                              : Cell(1, col, row) != Cell(0, col, row);
    if (differs) MarkChangedCell(col, row);
}

// Moves the other grid to the same row and highlights it in both. Moves within a row are ignored,
// and filling_ turns away a call raised by moving the other grid, which would otherwise come back
// here.
void Kl_Rename::vaSpread1_LeaveCell(int g, int col, int row, int newCol, int newRow)
{
    if (newRow <= 0 || newRow == row || filling_) return;
    filling_ = true;
    grid::SpreadGrid& other = *vaSpread1[1 - g];
    other.SetCol(std::max(other.ActiveCol(), 1));
    other.SetRow(newRow);
    other.Action(grid::kActionActiveCell);
    // Set after the active cell, so that the final scroll position is this grid's, whatever the
    // move did.
    other.SetTopRow(vaSpread1[g]->TopRow());
    HighlightActiveRow(0, row, newRow);
    HighlightActiveRow(1, row, newRow);
    filling_ = false;
}

void Kl_Rename::vaSpread1_RightClick(int g, int col, int row)
{
    if (col == 6 || col == 7 || col == 9) Menu01->popup(QCursor::pos());
}

// Only the top row is carried over; each grid keeps its own horizontal position. filling_ stops
// the two grids from scrolling each other in turn.
void Kl_Rename::vaSpread1_TopLeftChange(int g, int oldLeft, int oldTop, int newLeft, int newTop)
{
    if ((oldLeft == newLeft && oldTop == newTop) || filling_) return;
    filling_ = true;
    vaSpread1[1 - g]->SetTopRow(newTop);
    filling_ = false;
}
