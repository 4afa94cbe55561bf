/*
 * Lets the user enter extraction conditions in a grid whose rows follow the table
 * prefecture::ConditionRows(), and turns them into the Extraction kept in the list window's
 * LblSql. The grid is the only store of the conditions: Conditions reads it for the query, while
 * PatternRows and SetPatternRows exchange it with the pattern file and with kl_Ken_02_Pat. The
 * constructor formats the cells, and Setup_Combo later relies on those cell types to find the rows
 * that need value lists. Disp fills the lists, restores the last conditions, shows the window and
 * finally calls unload, which writes the conditions back.
 */
#include "platform/outside_headers.h"

#include "prefecture/kl_Ken_02_Select.h"

#include "common/database_access.h"
#include "common/grid_text.h"
#include "common/paths.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "grid/ClaSpread.h"
#include "kit/command_bars.h"
#include "kit/field_guard.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "prefecture/kl_Ken_02.h"
#include "prefecture/kl_Ken_02_Pat.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

using prefecture::ConditionKind;

constexpr int kFirstCell = prefecture::kFirstConditionColumn;
// Inclusive, so the loops over the condition cells run with <=.
constexpr int kLastCell = kFirstCell + prefecture::kConditionCells - 1;
constexpr std::uint32_t kLightGreen = 0xC0FFC0;
constexpr std::uint32_t kGrey = 0xC0C0C0;
constexpr std::uint32_t kHeading = 0xFFE0C0;

}  // namespace

kl_Ken_02_Select::kl_Ken_02_Select(kl_Ken_02& list, QWidget* parent)
    : QDialog(parent), list_(list), kit_(this, 2, app::DialogKit::Place::NotKept)
{
    setObjectName(QStringLiteral("kl_Ken_02_Select"));
    setWindowTitle(QStringLiteral("抽出条件設定"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    kelst::AddToolbar(this,
                      kelst::SetApart({{u"戻る", u"ID_戻る"},
                                       {u"全条件クリア", u"ID_全条件クリア"},
                                       {u"ﾊﾟﾀｰﾝ登録", u"ID_ﾊﾟﾀｰﾝ登録"},
                                       {u"ﾊﾟﾀｰﾝ呼出", u"ID_ﾊﾟﾀｰﾝ呼出"}}),
                      [this](const QString& toolId) { HandleToolbarCommand(toolId); });
    vaSpread1 = new grid::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    layout->addWidget(vaSpread1, 1);
    auto* panel = new QHBoxLayout;
    panel->setContentsMargins(8, 6, 8, 6);
    panel->addStretch();
    const char16_t* captions[] = {u"抽出開始", u"閉じる"};
    for (int i = 0; i < 2; ++i) {
        Command1[i] = new QPushButton(QString::fromUtf16(captions[i]), this);
        if (i == 1) kelst::SetLeavingButton(Command1[i]);
        Command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        Command1[i]->setMinimumWidth(120);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        panel->addWidget(Command1[i]);
    }
    layout->addLayout(panel);
    // setupGrid formats cells through this wrapper, so it has to be attached to the grid first.
    // The window owns it and deletes it in the destructor.
    cla_ = new ClaSpread;
    cla_->StartObject(vaSpread1);
    setupGrid();
    connect(vaSpread1, &grid::SpreadGrid::ButtonClicked, this, [this](int col, int row, int) {
        if (col == 4) ClearRow(row);
    });
    resize(1300, 720);
}

kl_Ken_02_Select::~kl_Ken_02_Select()
{
    // Does nothing when Disp has already unloaded. Otherwise it detaches the wrapper here, which
    // must come before the delete.
    unload();
    delete cla_;
}

void kl_Ken_02_Select::setupGrid()
{
    grid::SpreadGrid& g = *vaSpread1;
    const auto& rows = prefecture::ConditionRows();
    g.SetMaxCols(14);
    g.SetMaxRows(prefecture::kConditionRows);
    // Drawing stays off until all rows are formatted and is switched on again at the end.
    g.SetReDraw(false);
    g.SetHeaderText(1, 0, QStringLiteral("項目"));
    g.SetColWidth(1, 16);
    g.SetColWidth(4, 3);
    g.SetHeaderText(4, 0, QStringLiteral(" "));
    g.SetColWidth(0, 3);
    for (int c = kFirstCell; c <= kLastCell; ++c) {
        // Column 4 holds the clear button, so column 5 is headed 条件1 and column 14 条件10.
        g.SetHeaderText(c, 0, QStringLiteral("条件%1").arg(c - 4));
        g.SetColWidth(c, 13);
    }
    // Hidden working columns: 2 holds the field name that Conditions, PatternRows and Setup_Combo
    // read back, and 3 marks the range rows.
    for (int c : {2, 3}) {
        g.SetCol(c);
        g.SetRow(-1);
        g.SetColHidden(true);
    }
    for (int r = 1; r <= prefecture::kConditionRows; ++r) {
        const prefecture::ConditionRow& d = rows[r - 1];
        g.SetText(1, r, vb::Variant(QString::fromUtf16(d.label)));
        g.SetText(2, r, vb::Variant(QString::fromUtf16(d.field)));
        g.SetText(3, r, vb::Variant(d.kind == ConditionKind::Range ? QStringLiteral("範囲型") : QString()));
        g.SetCol(1);
        g.SetRow(r);
        g.SetLock(true);
        if (d.kind == ConditionKind::Heading) {
            // Column -1 addresses the whole row. Locking it includes the hidden column 2, by which
            // Conditions recognises that the row carries no field. A heading gets no clear button
            // and no condition cells.
            g.SetCol(-1);
            g.SetLock(true);
            g.SetBackColor(kHeading);
            continue;
        }
        cla_->SetupCellTypeButton(4, r, true, QStringLiteral("ｸﾘｱ"));
        if (d.kind == ConditionKind::Range) {
            // The largest value is built as text with as many nines as the field has decimal
            // places: 2 places give 99999999.99, and 0 places give twelve nines. A limit under 1e9
            // uses 99999999.9 instead. The smallest value is the same text with a minus sign.
            const QString max =
                d.places == 0 ? QStringLiteral("999999999999") : QStringLiteral("99999999.") + QString(d.places, u'9');
            // A range row reads as bound, operator, bound: numbers in the first and third cells
            // and the operator list between them.
            for (int c : {kFirstCell, kFirstCell + 2}) {
                cla_->SetupCellTypeFloat(c, r, 1, d.limit < 1e9 ? QStringLiteral("99999999.9") : max,
                                         u'-' + (d.limit < 1e9 ? QStringLiteral("99999999.9") : max), d.places, false,
                                         false);
            }
            cla_->SetupCellTypeComboBox(kFirstCell + 1, r, false);
            cla_->SetCellCboData(
                kFirstCell + 1, r,
                prefecture::kRangeBetween + u'\t' + prefecture::kRangeAtLeast + u'\t' + prefecture::kRangeAtMost);
            cla_->SetCellBackColor(kFirstCell + 1, r, kLightGreen);
            // A range has no use for the remaining cells. Their lock is also recorded by
            // PatternRows, and SetPatternRows leaves cells with that flag alone.
            for (int c = kFirstCell + 3; c <= kLastCell; ++c) {
                cla_->SetCellLock(c, r, true);
                cla_->SetCellBackColor(c, r, kGrey);
            }
        } else if (d.kind == ConditionKind::List) {
            for (int c = kFirstCell; c <= kLastCell; ++c) cla_->SetupCellTypeComboBox(c, r, true);
        } else {
            for (int c = kFirstCell; c <= kLastCell; ++c) cla_->SetupCellTypeEdit(c, r, 0, 255, 0, 0, false);
        }
    }
    g.SetColsFrozen(1);
    g.SetReDraw(true);
}

void kl_Ken_02_Select::Open(kl_Ken_02& list)
{
    kl_Ken_02_Select dialog(list, &list);
    dialog.Disp();
}

QString kl_Ken_02_Select::cell(int col, int row) const { return kelst::CellText(*vaSpread1, col, row); }

bool kl_Ken_02_Select::locked(int col, int row) const
{
    // Lock answers for the cell last addressed, so this moves the grid's current column and row
    // although the method is const. Callers have to address their own cell again afterwards.
    vaSpread1->SetCol(col);
    vaSpread1->SetRow(row);
    return vaSpread1->Lock();
}

void kl_Ken_02_Select::Setup_Combo()
{
    grid::SpreadGrid& g = *vaSpread1;
    const QString path = list_.LblFileName();
    // Without the data file the grid is left with no rows, so the loops up to MaxRows in the other
    // methods have nothing to do.
    if (!ZkGlobal::FileExists(path)) {
        g.SetMaxRows(0);
        return;
    }
    for (int r = 1; r <= g.MaxRows(); ++r)
        for (int c = kFirstCell; c <= kLastCell; ++c) g.SetText(c, r, vb::Variant(QString()));
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        for (int r = 1; r <= g.MaxRows(); ++r) {
            g.SetCol(kFirstCell);
            g.SetRow(r);
            // Looking at the first condition cell is enough. List rows have a combo box in all
            // their cells; a range row has its only one in the second cell, so it is passed over
            // and keeps its operators.
            if (g.CellType() != grid::kTypeCombo) continue;
            // The field names come from the fixed row table, never from the user.
            const QString f = cell(2, r);
            // Grouping returns each value once. The Having clause drops empty texts and also Null,
            // because a comparison with Null is not true.
            auto rs = db.OpenRecordset(QStringLiteral("SELECT %1 From %2 GROUP BY %1 Having ((%1 <> '')) ORDER BY %1")
                                           .arg(f, schema::kMainTable),
                                       jet::dbOpenForwardOnly);
            QString items;
            for (; !rs->IsEOF(); rs->MoveNext()) {
                const QString v = DAV_EVI::NullToEmpty(rs->Value(0)).toText();
                // Each value brings its tab in front, so A and B give a list that starts with an
                // empty entry, with which a cell can be set back to blank.
                if (!v.isEmpty()) items += u'\t' + v;
            }
            if (items.isEmpty()) continue;
            for (int c = kFirstCell; c <= kLastCell; ++c) cla_->SetCellCboData(c, r, items);
        }
    });
}

void kl_Ken_02_Select::Disp()
{
    // Has to come before the restore below, since it blanks the condition cells.
    Setup_Combo();
    std::vector<prefecture::PatternRow> rows = PatternRows();
    std::optional<prefecture::PatternTexts> texts;
    kelst::LoadPrintPattern(prefecture::PatternFilePath(), prefecture::kLastPatternTitle, rows, texts);
    SetPatternRows(rows);
    // The list window keeps its present texts when the load supplied none.
    if (texts) list_.Labels = *texts;
    setWindowState(windowState() | Qt::WindowMaximized);
    kit_.Show();
    // Saves the conditions as soon as the window has ended, whichever way it was left, while the
    // grid and the list window still exist.
    unload();
}

std::vector<prefecture::Condition> kl_Ken_02_Select::Conditions() const
{
    std::vector<prefecture::Condition> list;
    const auto& rows = prefecture::ConditionRows();
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) {
        prefecture::Condition c;
        c.field = cell(2, r);
        c.kind = r <= prefecture::kConditionRows ? rows[r - 1].kind : ConditionKind::Heading;
        // A row without a usable field stays in the result with an empty name instead of being
        // skipped. Entry i therefore always belongs to grid row i + 1, which Command1_Click needs
        // to find the row MissingBound reports.
        if (c.field.isEmpty() || locked(2, r)) c.field.clear();
        for (int i = 0; i < prefecture::kConditionCells; ++i) c.cells[i] = cell(kFirstCell + i, r);
        list.push_back(c);
    }
    return list;
}

// Replaces any earlier extraction. Command1_Click calls it only after MissingBound has found
// nothing.
void kl_Ken_02_Select::Kensaku() { list_.LblSql = prefecture::BuildExtraction(Conditions()); }

std::vector<prefecture::PatternRow> kl_Ken_02_Select::PatternRows() const
{
    std::vector<prefecture::PatternRow> rows;
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) {
        prefecture::PatternRow row;
        row.field = cell(2, r);
        for (int i = 0; i < prefecture::kConditionCells; ++i) {
            const int c = kFirstCell + i;
            // Lock and CellType below answer for the cell addressed here, so both are read before
            // cell() is called for the text.
            vaSpread1->SetCol(c);
            vaSpread1->SetRow(r);
            row.cells[i].locked = vaSpread1->Lock();
            row.cells[i].number =
                vaSpread1->CellType() == grid::kTypeFloat || vaSpread1->CellType() == grid::kTypeNumber;
            row.cells[i].text = cell(c, r);
        }
        rows.push_back(row);
    }
    return rows;
}

void kl_Ken_02_Select::SetPatternRows(const std::vector<prefecture::PatternRow>& rows)
{
    // Stops at the shorter of the grid and the pattern. The lock tested is the one in the given
    // rows; the text of a locked cell is not written.
    for (int r = 1; r <= vaSpread1->MaxRows() && r <= static_cast<int>(rows.size()); ++r)
        for (int i = 0; i < prefecture::kConditionCells; ++i)
            if (!rows[r - 1].cells[i].locked)
                vaSpread1->SetText(kFirstCell + i, r, vb::Variant(rows[r - 1].cells[i].text));
}

void kl_Ken_02_Select::ClearRow(int row)
{
    for (int c = kFirstCell; c <= kLastCell; ++c) {
        vaSpread1->SetCol(c);
        vaSpread1->SetRow(row);
        // The type is asked cell by cell because a range row mixes both kinds: clearing one gives
        // 0, an empty operator and 0.
        const int type = vaSpread1->CellType();
        if (type == grid::kTypeCombo) vaSpread1->SetText(c, row, vb::Variant(QString()));
        else if (type == grid::kTypeFloat || type == grid::kTypeNumber) vaSpread1->SetText(c, row, vb::Variant(0.0));
    }
}

void kl_Ken_02_Select::Command1_Click(int index)
{
    if (index == 0) {
        // A range whose operator lacks a bound would give a query the engine refuses.
        const auto conditions = Conditions();
        // The result counts from 0 and is negative when no bound is missing. A result of 6 means
        // grid row 7, whose label goes into the message and whose first cell becomes active; the
        // window stays open.
        const int missing = prefecture::MissingBound(conditions);
        if (missing >= 0) {
            ui::MsgBox(QStringLiteral("「") + cell(1, missing + 1) + QStringLiteral("」の範囲の値を入力してください。"),
                       ui::vbExclamation);
            cla_->MoveActiveCell(kFirstCell, missing + 1);
            return;
        }
        Kensaku();
        kit_.Finish(1);
    } else if (index == 1) {
        // Closing with this button also discards an extraction handed over earlier, unlike the
        // toolbar's 戻る and the title bar, which leave LblSql as it was.
        list_.LblSql = prefecture::Extraction{};
        kit_.Finish(2);
    }
}

void kl_Ken_02_Select::HandleToolbarCommand(const QString& id)
{
    if (id == QStringLiteral("ID_戻る")) {
        kit_.Finish(2);
    } else if (id == QStringLiteral("ID_全条件クリア")) {
        if (ui::MsgBox(QStringLiteral("全条件をクリアしても良いですか？"), ui::vbYesNo | ui::vbQuestion) != ui::vbYes)
            return;
        for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
            for (int c = kFirstCell; c <= kLastCell; ++c) vaSpread1->SetText(c, r, vb::Variant(QString()));
    } else if (id == QStringLiteral("ID_ﾊﾟﾀｰﾝ登録")) {
        // The pattern window works directly on this grid: it reads the rows for a save and writes
        // them for a recall.
        kl_Ken_02_Pat::Open(*this, QStringLiteral("ﾊﾟﾀｰﾝ登録"));
    } else if (id == QStringLiteral("ID_ﾊﾟﾀｰﾝ呼出")) {
        kl_Ken_02_Pat::Open(*this, QStringLiteral("ﾊﾟﾀｰﾝ呼出"));
    }
}

void kl_Ken_02_Select::closeEvent(QCloseEvent* event)
{
    // Qt must not close the window by itself; it ends through the kit with 2, the same result as
    // 戻る.
    event->ignore();
    kit_.Finish(2);
}

void kl_Ken_02_Select::unload()
{
    if (unloaded_) return;
    // Set before the work, so the call from the destructor after the one in Disp neither detaches
    // the wrapper twice nor saves twice.
    unloaded_ = true;
    cla_->EndObject();
    // The conditions last used are the program's own note: not kept, and nothing said,
    // where the data file's folder takes no writing (the user was told it opens
    // read-only).
    if (jet::FolderRefusesWriting(prefecture::PatternFilePath())) return;
    // A copy, so that putting the reserved title on it does not change the title in the list
    // window. PatternRows reads the grid directly and so still works after the wrapper has been
    // detached.
    prefecture::PatternTexts texts = list_.Labels;
    texts.title = prefecture::kLastPatternTitle;
    kelst::SavePrintPattern(prefecture::PatternFilePath(), texts, PatternRows());
}
