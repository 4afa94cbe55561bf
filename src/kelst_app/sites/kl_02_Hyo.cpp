/*
 * Edits the site records of one municipality in a grid, one row per site. Prepare loads the rows
 * before the window is shown; from then on an edit marks its row in a flag column and sets
 * changed_, and a save goes by those flags. Arriving at a cell rebuilds the master list for its
 * column and records the code found there; Enter, a pick from the list or leaving the cell
 * compares the code with that record and brings the matching name into the column to the right.
 * That comparison therefore has to run before the state is rebuilt for the next cell.
 */
#include "platform/outside_headers.h"

#include "sites/kl_02_Hyo.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/form_utilities.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/value_conversion.h"
#include "grid/FrmSort.h"
#include "kit/command_bars.h"
#include "kit/field_guard.h"
#include "kit/hosted_window.h"
#include "masters/code_field.h"
#include "masters/code_lists.h"
#include "masters/kl_mst.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "platform/vb/conversion.h"
#include "sites/bulk_grid.h"
#include "sites/site_record_io.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace {

namespace bulk = sites::bulk;

// Settings section for the sort: 項目1 to 項目100 hold column captions, and ソート順1 to ソート順100 hold the
// direction of the caption with the same number.
constexpr kelst::StoredName kSortSection = u"Sort(kl_02_Hyo)";
// Converted to pixels by integer division: 3200 / 15 gives a pane 213 pixels wide.
constexpr int kListWidthTwips = 3200;
constexpr int kTwipsPerPixel = 15;
// Red is in the lowest byte. The colour is also state: vaSpread1_KeyDown refuses to register an
// item while listColor_ is teal, so changing these values or their use changes behaviour as well
// as looks.
constexpr std::uint32_t kTeal = 0x00808000u, kNavy = 0x00800000u;

// The column jumps of the toolbar and the ジャンプ menu.
const std::map<QString, int>& jumps()
{
    // Built at the first call and kept. The values are grid column numbers, so they have to follow
    // a change in the column layout, and the ids have to match those given to the commands in
    // BuildMenus.
    static const std::map<QString, int> m = {
        {QStringLiteral("ID_行頭"), 12},    {QStringLiteral("ID_街路"), 34},  {QStringLiteral("ID_交通"), 53},
        {QStringLiteral("ID_環境"), 93},    {QStringLiteral("ID_行政"), 113}, {QStringLiteral("ID_標準的"), 125},
        {QStringLiteral("ID_対象地"), 144},
    };
    return m;
}

// Takes the bytes from the lowest up as red, green and blue: 0x00808000 gives rgb(0,128,128) and
// 0x00800000 gives rgb(0,0,128).
QString colorSheet(std::uint32_t bgr)
{
    return QStringLiteral("QListWidget { background: rgb(%1,%2,%3); color: white; }")
        .arg(bgr & 0xFF)
        .arg((bgr >> 8) & 0xFF)
        .arg((bgr >> 16) & 0xFF);
}

}  // namespace

// Creates the widgets and connects them but loads no rows; Prepare does that. The menus come first
// because ShowMasterListForCell, which a resize can reach, uses actions that BuildMenus creates.
kl_02_Hyo::kl_02_Hyo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("kl_02_Hyo"));
    setWindowTitle(QStringLiteral("標準宅地調書一括入力"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowMinimizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildMenus();
    BuildTopPanel(layout);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    vaSpread1 = new grid::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    middle->addWidget(vaSpread1, 1);
    // The list's width stays free at the right also while the list is hidden.
    listPane_ = new QWidget(this);
    listPane_->setFixedWidth(kListWidthTwips / kTwipsPerPixel);
    auto* paneLayout = new QVBoxLayout(listPane_);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    List1 = new QListWidget(listPane_);
    List1->setObjectName(QStringLiteral("List1"));
    List1->hide();
    paneLayout->addWidget(List1);
    middle->addWidget(listPane_);
    layout->addLayout(middle, 1);

    SBar = new QStatusBar(this);
    SBar->setObjectName(QStringLiteral("SBar"));
    SBar->setSizeGripEnabled(false);
    SBarPanel = new QLabel(SBar);
    SBar->addWidget(SBarPanel, 1);
    layout->addWidget(SBar);

    spread_.StartObject(vaSpread1);
    ime_.SetContext(vaSpread1);
    // The grid must not move on Enter by itself: vaSpread1_KeyPress handles the key, and
    // AcceptCellCode chooses the next cell from the column and the move option.
    vaSpread1->SetEditEnterAction(grid::kEnterNone);

    // Row 0 holds the captions, so a change there marks nothing.
    connect(vaSpread1, &grid::SpreadGrid::Change, this, [this](int, int row) {
        if (row >= 1) MarkRowChanged(row);
    });
    connect(vaSpread1, &grid::SpreadGrid::ButtonClicked, this, [this](int, int row, int down) {
        if (down == 1 && row >= 1) MarkRowChanged(row);
    });
    // The code columns come first: a code they keep the user at leaves the list as it is.
    BuildCodeColumns();
    connect(vaSpread1, &grid::SpreadGrid::LeaveCell, this, [this](int c, int r, int nc, int nr, bool& cancel) {
        if (!cancel) vaSpread1_LeaveCell(c, r, nc, nr);
    });
    connect(vaSpread1, &grid::SpreadGrid::RightClick, this, [this](int type, int c, int r, int, int) {
        if (type == 1) vaSpread1_RightClick(c, r);
    });
    connect(vaSpread1, &grid::SpreadGrid::GotFocus, this, [this] { ime_.SetIMEMode(false); });
    // Both key handlers take the key by reference and set it to 0 once they have used it, so that
    // the grid does not act on it as well.
    connect(vaSpread1, &grid::SpreadGrid::KeyDown, this,
            [this](int& key, int shift) { vaSpread1_KeyDown(key, shift); });
    connect(vaSpread1, &grid::SpreadGrid::KeyPress, this, [this](int& key) { vaSpread1_KeyPress(key); });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(); });
}

void kl_02_Hyo::BuildCodeColumns()
{
    // The codes stand in columns 23 and 25 and their names one column to the right, in 24 and 26.
    // CodeHeld later finds these objects again through the grid and the column number.
    for (const int col : {23, 25}) {
        const bulk::MasterSource m = bulk::MasterOf(col);
        // Master number 5 makes a block column, another number an appraiser column. The path is
        // passed as a function, so it is worked out when the column asks for it and not while the
        // window is being built.
        auto* column = new kl_mst::CodeColumn(
            m.number == 5 ? kl_mst::CodeKind::Block : kl_mst::CodeKind::Appraiser,
            [col] { return bulk::MasterPathOf(col); }, vaSpread1, col, col + 1);
        // Only the rows the save writes are held to the master; the others stay as
        // they were stored.
        column->SetRowsHeld([this](int row) { return RowChanged(row); });
    }
}

// The body runs before QDialog deletes the child widgets, so the grid still exists when both
// helpers let go of it.
kl_02_Hyo::~kl_02_Hyo()
{
    spread_.EndObject();
    ime_.ReleaseContext();
}

void kl_02_Hyo::BuildMenus()
{
    using kelst::SetApart;
    // Menus, toolbar and popup share this one handler, which knows a command by its id alone. A
    // command that appears in several places needs just one branch in HandleToolbarCommand.
    const auto handle = [this](const QString& command) { HandleToolbarCommand(command); };
    const std::vector<kelst::Command> jumps = {
        {u"行頭", u"ID_行頭"}, {u"街路", u"ID_街路"},     {u"交通", u"ID_交通"},     {u"環境", u"ID_環境"},
        {u"行政", u"ID_行政"}, {u"標準的", u"ID_標準的"}, {u"対象地", u"ID_対象地"},
    };
    std::vector<kelst::Command> tools = {{u"戻る", u"ID_戻る"}};
    tools.insert(tools.end(), jumps.begin(), jumps.end());
    ToolBar1 = kelst::AddCommandBars(
        this,
        {{u"ﾌｧｲﾙ(&F)", {{u"保存しないで終了", u"ID_保存しないで終了"}, {}, {u"戻る", u"ID_戻る"}}, u"ID_ﾌｧｲﾙ"},
         {u"ジャンプ(&J)", SetApart(jumps), u"ID_ジャンプ"},
         {nullptr,
          {{u"並替", u"ID_並替"}, {u"マスタ登録(&F1)", u"ID_マスタ登録"}, {u"比準表表示(&F2)", u"ID_比準表表示"}}}},
        SetApart(tools), handle,
        {.menusInWindow = true, .menuBarName = u"SSActiveToolBars1", .toolbarName = u"ToolBar1"});
    // Tool finds an action by its object name, and the result is used here without a null test, so
    // the command bars must have been added before this line.
    QAction* registration = Tool(QStringLiteral("ID_マスタ登録"));
    registration->setShortcut(QKeySequence(Qt::Key_F1));
    registration->setShortcutContext(Qt::WindowShortcut);
    // The dialog holds the action too, which ties F1 to the window and not just to a menu or bar.
    // Qt disables a hidden action, so F1 does nothing while ShowMasterListForCell keeps this one
    // hidden.
    addAction(registration);
    Tool(QStringLiteral("ID_比準表表示"))->setVisible(false);

    PopUp = new QMenu(this);
    PopUp->setObjectName(QStringLiteral("ID_PopUp"));
    kelst::FillCommandMenu(
        PopUp, SetApart({{u"記憶", u"ID_記憶"}, {u"貼り付け", u"ID_貼り付け"}, {u"クリア", u"ID_クリア"}}), handle);
}

void kl_02_Hyo::BuildTopPanel(QVBoxLayout* layout)
{
    SSPanel1 = new QFrame(this);
    SSPanel1->setObjectName(QStringLiteral("SSPanel1"));
    SSPanel1->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(SSPanel1);
    row->setContentsMargins(6, 4, 6, 4);
    // The two makers also store the new field in its array slot. Prepare fills slot 0 of both
    // arrays with the municipality, and ShowRowInStatusBar fills the other slots from the current
    // row.
    auto number = [this](int index, const QString& pattern, int width) {
        auto* f = new controls::NumberField(SSPanel1);
        f->setObjectName(QStringLiteral("ImNumber1_%1").arg(index));
        f->SetFormat(pattern);
        f->setReadOnly(true);
        f->setFixedWidth(width);
        // Without a focus policy these display fields cannot take the keyboard from the grid by
        // Tab or a click.
        f->setFocusPolicy(Qt::NoFocus);
        ImNumber1[index] = f;
        return f;
    };
    auto text = [this](int index, int width) {
        auto* f = new controls::TextField(false, SSPanel1);
        f->setObjectName(QStringLiteral("ImText1_%1").arg(index));
        f->SetReadOnly(true);
        f->setFixedWidth(width);
        f->setFocusPolicy(Qt::NoFocus);
        ImText1[index] = f;
        return f;
    };
    row->addWidget(new QLabel(QStringLiteral("市区町村"), SSPanel1));
    row->addWidget(number(0, QStringLiteral("##0"), 48));
    row->addWidget(text(0, 120));
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("主要標準宅地番号"), SSPanel1));
    row->addWidget(text(1, 120));
    row->addWidget(number(1, QStringLiteral("###0"), 56));
    row->addWidget(new QLabel(QStringLiteral("－"), SSPanel1));
    row->addWidget(number(2, QStringLiteral("#####0"), 72));
    row->addSpacing(16);
    auto* frame = new QGroupBox(SSPanel1);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* options = new QHBoxLayout(frame);
    options->setContentsMargins(6, 2, 6, 2);
    // AcceptCellCode asks just for Option1[0]: checked, Enter goes right; otherwise it goes down.
    // The buttons take no focus, so switching them leaves the user in the cell.
    Option1[0] = new QRadioButton(QStringLiteral("→移動"), frame);
    Option1[1] = new QRadioButton(QStringLiteral("↓移動"), frame);
    Option1[0]->setChecked(true);
    for (QRadioButton* o : Option1) {
        o->setFocusPolicy(Qt::NoFocus);
        options->addWidget(o);
    }
    row->addWidget(frame);
    row->addStretch(1);
    layout->addWidget(SSPanel1);
}

// Gives null when no action has this id as its object name.
QAction* kl_02_Hyo::Tool(const QString& toolId) const { return findChild<QAction*>(toolId); }

// ---------------------------------------------------------------- opening

void kl_02_Hyo::Open(double municipalityNo, const QString& municipalityName)
{
    // The window lives on the stack for the length of the modal run; edits not saved by then are
    // gone with it.
    kl_02_Hyo window(QApplication::activeWindow());
    window.Disp(municipalityNo, municipalityName);
}

void kl_02_Hyo::Disp(double dLoadName1, const QString& szLoadName2)
{
    // When there is no file or the load fails, the window is not shown at all.
    if (!Prepare(dLoadName1, szLoadName2)) return;
    setWindowState(windowState() | Qt::WindowMaximized);
    ui::ShowModal(this);
}

// Can run without showing the window. The rows are emptied before ArrangeControls, so the list is
// not built from the rows of an earlier load, and the result is that of LoadSites.
bool kl_02_Hyo::Prepare(double dLoadName1, const QString& szLoadName2)
{
    changed_ = 0;
    municipalityNo_ = dLoadName1;
    municipalityName_ = szLoadName2;
    ImNumber1[0]->SetValue(dLoadName1);
    ImText1[0]->SetText(szLoadName2);
    vaSpread1->SetMaxRows(0);
    ArrangeControls();
    return LoadSites();
}

bool kl_02_Hyo::LoadSites()
{
    const QString path = sites::SiteRecordPath(municipalityNo_);
    // Tested first so that a municipality without a file gets the advice to create site numbers.
    // When opening or reading the file fails, this method adds no message of its own.
    if (!ZkGlobal::FileExists(path)) {
        ui::MsgBox(QStringLiteral("表示する標準宅地が存在しません！") + QStringLiteral("\r\n\r\n") +
                       QStringLiteral("はじめに、標準宅地番号を作成してください。"),
                   ui::vbExclamation | ui::vbOKOnly);
        return false;
    }
    const bool loaded = DAV_EVI::WithDatabase(
        path, [&](jet::Database& db) { bulk::LoadRows(db, *vaSpread1, municipalityNo_, municipalityName_); });
    if (!loaded) return false;
    // A file without rows still counts as loaded: the window opens on an empty grid, with no cell
    // to move to and no site to show.
    if (vaSpread1->MaxRows() >= 1) {
        spread_.MoveActiveCell(1, 1);
        ShowRowInStatusBar(1);
    }
    ShowMasterListForCell(vaSpread1->ActiveCol(), vaSpread1->ActiveRow());
    return true;
}

// ---------------------------------------------------------------- rows

QString kl_02_Hyo::Cell(int col, int row) const
{
    vb::Variant v;
    vaSpread1->GetText(col, row, v);
    return v.toText();
}

// An empty cell and a 0 both come back as 0, so callers cannot tell them apart; NameTypedCode
// relies on this to treat a deleted code as code 0.
double kl_02_Hyo::CellNumber(int col, int row) const
{
    const QString t = Cell(col, row);
    return t.isEmpty() ? 0.0 : DAV_EVI::NullToNumber(vb::Variant(t)).numberValue();
}

void kl_02_Hyo::SetCell(int col, int row, const QString& text) { vaSpread1->SetText(col, row, vb::Variant(text)); }

// Sets two marks: the flag in the row tells the save which rows to write, and changed_ tells the
// ways out that there is something to save. changed_ goes back to 0 only in Prepare. Rows outside
// 1 to MaxRows are ignored.
void kl_02_Hyo::MarkRowChanged(int row)
{
    if (row < 1 || row > vaSpread1->MaxRows()) return;
    SetCell(bulk::kChanged, row, QStringLiteral("1"));
    changed_ = 1;
}

bool kl_02_Hyo::RowChanged(int row) const { return Cell(bulk::kChanged, row) == u"1"; }

// Copies the row's site key into the top panel and the status bar. With site number 中央 and the
// numbers 5 and 12 the status text begins 【中央5-12】, followed by the location.
void kl_02_Hyo::ShowRowInStatusBar(int row)
{
    ImText1[1]->SetText(Cell(bulk::kSiteNumber, row));
    ImNumber1[1]->SetValue(CellNumber(bulk::kSiteNumber1, row));
    ImNumber1[2]->SetValue(CellNumber(bulk::kSiteNumber2, row));
    SBarPanel->setText(QStringLiteral("【") + Cell(bulk::kSiteNumber, row) +
                       vb::Format(vb::Variant(CellNumber(bulk::kSiteNumber1, row)), u"######") + QStringLiteral("-") +
                       vb::Format(vb::Variant(CellNumber(bulk::kSiteNumber2, row)), u"########") +
                       QStringLiteral("】 ") + Cell(bulk::kLocation, row));
}

QString kl_02_Hyo::StatusText() const { return SBarPanel->text(); }

// A resize can come before the grid has its full set of columns; the list is left alone until
// then. Afterwards a resize also takes the active cell's entry code afresh.
void kl_02_Hyo::ArrangeControls()
{
    // The layouts place the panel, the grid and the list; what is left is the list
    // for the active cell.
    if (vaSpread1->MaxCols() >= bulk::kColumns) ShowMasterListForCell(vaSpread1->ActiveCol(), vaSpread1->ActiveRow());
}

void kl_02_Hyo::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ArrangeControls();
}

// ---------------------------------------------------------------- saving and leaving

bool kl_02_Hyo::SaveChangedRows()
{
    // The rows written carry only codes their masters hold, each beside its name.
    if (!kelst::SettleFields(this)) return false;
    // The path and the file are checked again here because the file may have gone since the rows
    // were loaded; returning false keeps the edits on the screen.
    const QString path = sites::SiteRecordPath(municipalityNo_);
    if (!ZkGlobal::FileExists(path)) {
        ui::MsgBox(QStringLiteral("標準宅地調書のファイルが見つからないため、保存できません！") +
                       QStringLiteral("\r\n\r\n") + path,
                   ui::vbExclamation | ui::vbOKOnly);
        return false;
    }
    // Declared outside the lambda so that the count of missing records is still there once the
    // database is closed.
    bulk::SaveOutcome outcome;
    const bool saved =
        DAV_EVI::WithDatabase(path, [&](jet::Database& db) { outcome = bulk::SaveChangedRows(db, *vaSpread1); });
    if (!saved) return false;
    // Records deleted in the meantime do not make the save fail: the user is told how many there
    // were, and the result is still true, so the window may close.
    if (outcome.gone > 0)
        ui::MsgBox(QString::number(outcome.gone) +
                       QStringLiteral("件の標準宅地はファイルから削除されていたため、保存しませんでした。"),
                   ui::vbInformation | ui::vbOKOnly);
    return true;
}

// Hides the window instead of closing it, so closeEvent and its question are not run. leaving_ is
// set first, so a close event that still arrives passes without asking.
void kl_02_Hyo::Leave()
{
    leaving_ = true;
    hide();
}

void kl_02_Hyo::closeEvent(QCloseEvent* event)
{
    // Nothing is asked when no row was edited or when Leave has already run. The save is handed
    // over as a function, so it runs only if the answer calls for it.
    if (!leaving_ && changed_ == 1 &&
        !app::AskToSaveBeforeLeaving(QStringLiteral("保存しますか？"), [this] { return SaveChangedRows(); })) {
        // Back to the edits, or nothing was written: the edits stay on the screen.
        event->ignore();
        return;
    }
    // The close box leaves as 戻る does (Escape, the dialog's reject, does not).
    event->accept();
    Leave();
}

// ---------------------------------------------------------------- commands

void kl_02_Hyo::HandleToolbarCommand(const QString& toolId)
{
    if (toolId == u"ID_戻る") {
        // 戻る saves without asking; a file that refuses the rows asks whether to go on
        // without them, as the close box's question does.
        if (changed_ == 1 &&
            !app::SaveOrLeaveUnsaved(QStringLiteral("変更した内容"), [this] { return SaveChangedRows(); }))
            return;
        Leave();
    } else if (toolId == u"ID_保存しないで終了") {
        // Asks even when nothing was changed; on Yes the edits are dropped with the window,
        // without going through SaveChangedRows.
        if (ui::MsgBox(QStringLiteral("保存しないで終了しても良いですか？"), ui::vbQuestion | ui::vbYesNo) == ui::vbYes)
            Leave();
    } else if (const auto jump = jumps().find(toolId); jump != jumps().end()) {
        JumpTo(jump->second);
    } else if (toolId == u"ID_記憶") {
        // Without a selected block this is the active cell alone, so the copy then takes one cell.
        const Block b = Selection();
        vaSpread1->SetCol(b.c1);
        vaSpread1->SetCol2(b.c2);
        vaSpread1->SetRow(b.r1);
        vaSpread1->SetRow2(b.r2);
        vaSpread1->Action(grid::kActionClipboardCopy);
    } else if (toolId == u"ID_貼り付け") {
        PasteIntoSelection();
    } else if (toolId == u"ID_クリア") {
        if (ui::MsgBox(QStringLiteral("指定した範囲の内容をクリアしても良いですか？"), ui::vbOKCancel) == ui::vbOK)
            ClearSelection();
    } else if (toolId == u"ID_マスタ登録") {
        StartRegistration();
    } else if (toolId == u"ID_並替") {
        SortRows();
    }
}

void kl_02_Hyo::JumpTo(int col)
{
    spread_.MoveActiveCell(col, vaSpread1->ActiveRow());
    ShowMasterListForCell(vaSpread1->ActiveCol(), vaSpread1->ActiveRow());
}

// Gives the selection as a block with its corners in rising order. With no block selected, or with
// one that starts at a header, the active cell stands in for it.
kl_02_Hyo::Block kl_02_Hyo::Selection() const
{
    const grid::SpreadGrid& g = *vaSpread1;
    Block b{g.SelBlockCol(), g.SelBlockCol2(), g.SelBlockRow(), g.SelBlockRow2()};
    if (g.SelectedBlockCount() == 0 || b.c1 == 0 || b.r1 == 0)
        return {g.ActiveCol(), g.ActiveCol(), g.ActiveRow(), g.ActiveRow()};
    // -1 stands for whole rows: a selection of row 5 by its header becomes columns 1 to MaxCols of
    // row 5. Whole columns are widened in the same way below.
    if (b.c1 == -1) {
        b.c1 = 1;
        b.c2 = g.MaxCols();
    }
    if (b.r1 == -1) {
        b.r1 = 1;
        b.r2 = g.MaxRows();
    }
    if (b.c1 > b.c2) std::swap(b.c1, b.c2);
    // In a grid without rows, whole columns give rows 1 to 0, which this turns into 0 to 1; paste
    // and clear then stop at their test for a first row below 1.
    if (b.r1 > b.r2) std::swap(b.r1, b.r2);
    return b;
}

void kl_02_Hyo::PasteIntoSelection()
{
    const Block b = Selection();
    if (b.r1 < 1 || b.c1 < 1) return;
    QString text = QApplication::clipboard()->text();
    if (text.isEmpty()) return;
    // A closing line break would otherwise count as one more row and make the paste reach a row
    // too far.
    if (text.endsWith(QStringLiteral("\r\n"))) text.chop(2);
    else if (text.endsWith(u'\n')) text.chop(1);
    const int clipRows = static_cast<int>(text.count(u'\n')) + 1;
    // Each selected row receives the whole clipboard, so the last one reaches clipRows - 1 rows
    // further. Two lines pasted on rows 3 to 4 reach 4 + 2 - 1 = 5, cut off at the grid's last
    // row.
    const int last = std::min(vaSpread1->MaxRows(), b.r2 + clipRows - 1);
    // The grid pastes wherever it is told; the key, the flags and the free columns of
    // the rows it reaches keep what they hold.
    std::vector<std::vector<QString>> kept;
    // Has to run before the paste. Entry r - b.r1 of kept holds row r, and column c is at index c
    // - 1.
    for (int r = b.r1; r <= last; ++r) {
        std::vector<QString> row;
        for (int c = 1; c <= bulk::kKeyLast; ++c) row.push_back(Cell(c, r));
        kept.push_back(std::move(row));
    }
    // Pasting row by row lets a single copied line fill the whole selection. With lines A and B on
    // rows 3 to 4, the second paste overwrites the B in row 4, leaving A, A, B in rows 3 to 5.
    for (int r = b.r1; r <= b.r2; ++r) {
        vaSpread1->SetCol(b.c1);
        vaSpread1->SetCol2(b.c2);
        vaSpread1->SetRow(r);
        vaSpread1->SetRow2(r);
        vaSpread1->Action(grid::kActionSelectBlock);
        vaSpread1->Action(grid::kActionClipboardPaste);
    }
    // Puts the saved columns back, writing just the cells that differ. The rows are marked after
    // this loop, because the restore would otherwise undo a mark in the saved columns.
    for (int r = b.r1; r <= last; ++r) {
        const std::vector<QString>& row = kept[static_cast<size_t>(r - b.r1)];
        for (int c = 1; c <= bulk::kKeyLast; ++c)
            if (Cell(c, r) != row[static_cast<size_t>(c - 1)]) SetCell(c, r, row[static_cast<size_t>(c - 1)]);
        // The free columns are emptied in the rows reached, whatever the paste put into them.
        for (int c = bulk::kFreeFirst; c <= bulk::kFreeLast; ++c)
            if (!Cell(c, r).isEmpty()) SetCell(c, r, QString());
    }
    // Pasted rows are edits: they are saved like typed ones.
    for (int r = b.r1; r <= last; ++r) MarkRowChanged(r);
}

void kl_02_Hyo::ClearSelection()
{
    const Block b = Selection();
    if (b.r1 < 1) return;
    // The site key stays: a row without it could not be saved.
    auto clear = [this, &b](int c1, int c2) {
        // A selection wholly on one side of the key makes one of the two calls below start beyond
        // its end; that call does nothing.
        if (c1 > c2) return;
        vaSpread1->SetBlockMode(true);
        vaSpread1->SetCol(c1);
        vaSpread1->SetCol2(c2);
        vaSpread1->SetRow(b.r1);
        vaSpread1->SetRow2(b.r2);
        vaSpread1->Action(grid::kActionClearText);
        vaSpread1->SetBlockMode(false);
    };
    // Cuts the selection in two around the key columns: the first call takes what lies left of
    // them, the second what lies right.
    clear(std::max(b.c1, 1), std::min(b.c2, bulk::kKeyFirst - 1));
    clear(std::max(b.c1, bulk::kKeyLast + 1), b.c2);
    // Marked after the clearing, so a selection that covers the flag column cannot wipe the mark.
    for (int r = b.r1; r <= b.r2; ++r) MarkRowChanged(r);
}

// No popup on the caption row or on the columns up to the key's last one. A click on the row
// header, column 0, does open it, so whole rows can be copied.
void kl_02_Hyo::vaSpread1_RightClick(int col, int row)
{
    if (row < 1 || (col >= 1 && col <= bulk::kKeyLast)) return;
    PopUp->popup(QCursor::pos());
}

// ---------------------------------------------------------------- sort

QString kl_02_Hyo::DataFileSettings() const { return kelst::SystemSettingsFilePath(kelst::CurrentDataFileFolder()); }

// Row 0 holds the captions. The leftmost match wins when a caption occurs twice, and 0 means that
// no column has it.
int kl_02_Hyo::FindColumnByCaption(const QString& caption) const
{
    for (int c = 1; c <= vaSpread1->MaxCols(); ++c)
        if (Cell(c, 0) == caption) return c;
    return 0;
}

void kl_02_Hyo::SortRows()
{
    // The columns left of the key are not offered as sort keys.
    QStringList items;
    for (int c = bulk::kKeyFirst; c <= vaSpread1->MaxCols(); ++c) items << Cell(c, 0);
    const QString ini = DataFileSettings();
    QStringList keys;
    QList<bool> ascending;
    for (int i = 1; i <= 100; ++i) {
        const QString key = ZkGlobal::ReadIniString(kSortSection, QStringLiteral("項目%1").arg(i), ini);
        // Empty slots are skipped, so the lists close up over gaps. A direction other than 降順, a
        // missing one included, counts as ascending.
        if (key.isEmpty()) continue;
        keys << key;
        ascending << (ZkGlobal::ReadIniString(kSortSection, QStringLiteral("ソート順%1").arg(i), ini) != u"降順");
    }
    const std::optional<std::vector<FrmSort::SortKey>> chosen = FrmSort::Open(items, keys, ascending, this);
    // Without a choice, neither the settings nor the order of the rows changes.
    if (!chosen) return;
    FrmSort::SplitKeys(*chosen, keys, ascending);
    const int count = static_cast<int>(chosen->size());
    // Writes all 100 slots and blanks the unused ones; otherwise going from three keys to one
    // would leave the old second and third to be read next time.
    for (int i = 1; i <= 100; ++i) {
        const bool used = i <= count;
        ZkGlobal::WriteIniString(kSortSection, QStringLiteral("項目%1").arg(i), ini, used ? keys[i - 1] : QString());
        ZkGlobal::WriteIniString(
            kSortSection, QStringLiteral("ソート順%1").arg(i), ini,
            used ? (ascending[i - 1] ? QStringLiteral("昇順") : QStringLiteral("降順")) : QString());
    }
    ApplyRowSort(keys, ascending, count);
}

void kl_02_Hyo::ApplyRowSort(const QStringList& keys, const QList<bool>& ascending, int count)
{
    grid::SpreadGrid& g = *vaSpread1;
    g.ClearSortKeys();
    int n = 0;
    for (int i = 0; i < count && i < keys.size(); ++i) {
        const int col = FindColumnByCaption(keys[i]);
        if (col == 0) continue;
        // Counts only the captions found, so the grid's key numbers have no gap: for A, an unknown
        // caption and B, the keys are A as 1 and B as 2.
        ++n;
        g.SetSortKey(n, col);
        // 2 sorts descending and 1 ascending; a key without a stored direction is ascending.
        g.SetSortKeyOrder(n, i < ascending.size() && !ascending[i] ? 2 : 1);
    }
    if (g.MaxRows() < 1) return;
    // The block spans the full width, so the key and the changed flag move together with their
    // row.
    g.SetCol(1);
    g.SetCol2(g.MaxCols());
    g.SetRow(1);
    g.SetRow2(g.MaxRows());
    g.Action(grid::kActionSort);
}

// ---------------------------------------------------------------- master list

void kl_02_Hyo::SetMasterFileForColumn(int col) { masterFile_ = bulk::MasterPathOf(col); }

// Clears the state of the previous cell before anything else, so a column without a master list
// ends with no list, no registration under way and listColumn_ at -1.
void kl_02_Hyo::ShowMasterListForCell(int col, int row)
{
    List1->hide();
    listColumn_ = -1;
    registrationColumn_ = -1;
    entryCode_ = -1;
    // Taken for columns without a list too, and it is what NameTypedCode compares against.
    // entryCode_ is filled at the end, just for a column whose list is shown.
    codeOnEntry_ = row >= 1 ? CellNumber(col, row) : -1;
    masterFile_.clear();
    Tool(QStringLiteral("ID_マスタ登録"))->setVisible(false);
    Tool(QStringLiteral("ID_比準表表示"))->setVisible(false);
    SetMasterFileForColumn(col);
    const bulk::MasterSource m = bulk::MasterOf(col);
    if (m.list == bulk::ListKind::None) return;
    if (!m.numberMaster) kl_mst::FillCodeList(List1, masterFile_);
    else kl_mst::FillNumberMasterList(List1, masterFile_);
    listColor_ = m.list == bulk::ListKind::Teal ? kTeal : kNavy;
    List1->setStyleSheet(colorSheet(listColor_));
    listColumn_ = col;
    // Without the master file the list stays hidden, yet listColumn_ keeps the column, so a code
    // deleted there still loses its name.
    if (!ZkGlobal::FileExists(masterFile_)) {
        List1->hide();
        return;
    }
    List1->show();
    // Registration is offered just for navy lists.
    if (m.list == bulk::ListKind::Navy) Tool(QStringLiteral("ID_マスタ登録"))->setVisible(true);
    entryCode_ = CellNumber(col, row);
}

// Only the columns set up in BuildCodeColumns can fail here; for others no CodeColumn is found and
// the code passes. On false the message has already been given.
bool kl_02_Hyo::CodeHeld(int col, int row)
{
    kl_mst::CodeColumn* column = kl_mst::CodeColumn::Of(vaSpread1, col);
    // A code the user typed, the one the cell showed as well, is looked up and named (an
    // unknown one loses its name: no name stands beside a code it is not the name of); a
    // row the user did not change takes nothing, its stored pair stands.
    if (!column || column->TakeRow(row)) return true;
    kl_mst::SayUnknownCode(column->Kind(), CellNumber(col, row));
    return false;
}

// Returns true only when it wrote a name; the caller then marks the row.
bool kl_02_Hyo::NameTypedCode(int c, int r, const QString& indexName)
{
    const double code = CellNumber(c, r);
    // The entry code belongs to listColumn_, so another column cannot be judged by it. Entering on
    // 12 and leaving with 12 changes nothing, even if the name beside it differs from the master.
    if (listColumn_ != c || codeOnEntry_ == code) return false;
    const bulk::MasterSource m = bulk::MasterOf(c);
    const QString master = bulk::MasterPathOf(c);
    // Unset means the name stays as it is, while an empty text means it is to be blanked.
    std::optional<QString> name;
    if (code == 0) {
        // A code taken away leaves no name of the one it was.
        if (m.fill != bulk::NameFill::None) name = QString();
    } else if (m.fill == bulk::NameFill::CodeLookUp || m.fill == bulk::NameFill::NumberLookUp) {
        name = kl_mst::NameForChangedCode({master, m.fill == bulk::NameFill::CodeLookUp, indexName}, entryCode_, code);
    } else if (m.fill == bulk::NameFill::FromList && ZkGlobal::FileExists(master)) {
        // The list holds the master's items only while the master is there; without
        // one, and for a code the list lacks, the name stays as it stands.
        for (int i = 0; i < List1->count(); ++i) {
            // The first three bytes of a line are the code and the name starts at byte 5: "012
            // ABC" gives 12 and "ABC". The loop runs to the end, so the last of several lines with
            // the same code wins.
            const QString item = List1->item(i)->text();
            if (DAV_EVI::NullToNumber(vb::Variant(GLOBAL::MidBytes(vb::Variant(item), vb::Variant(1), 3)))
                    .numberValue() == code)
                name = GLOBAL::MidBytes(vb::Variant(item), vb::Variant(5), 99);
        }
    }
    if (!name || Cell(c + 1, r) == *name) return false;
    SetCell(c + 1, r, *name);
    return true;
}

// listPosition 0 means the code in the cell is accepted as it stands; from 1 up it is the line of
// the list that was picked. Writes code and name as needed, then moves on and prepares the next
// cell.
void kl_02_Hyo::AcceptCellCode(const QString& indexName, int listPosition)
{
    const int c = vaSpread1->ActiveCol(), r = vaSpread1->ActiveRow();
    if (r < 1) return;
    // A block or appraiser the master does not hold is said, and the user stays at it.
    if (listPosition == 0 && !CodeHeld(c, r)) return;
    List1->hide();
    SetMasterFileForColumn(c);
    const bulk::MasterSource m = bulk::MasterOf(c);
    // Enter passes through cells the user did not change: only what this acceptance
    // really writes marks the row (typing marked it already).
    bool rowChanged = false;
    auto write = [&](int col, const QString& text) {
        if (Cell(col, r) == text) return;
        SetCell(col, r, text);
        rowChanged = true;
    };
    int next = 0;
    if (listColumn_ != -1 && !masterFile_.isEmpty()) {
        const bool lookUp = m.fill == bulk::NameFill::CodeLookUp || m.fill == bulk::NameFill::NumberLookUp;
        // A pick stores the code and the name of the line picked: the list skips gaps
        // and blank rows of the master, so its position is no code.
        const QListWidgetItem* picked = listPosition != 0 ? List1->item(listPosition - 1) : nullptr;
        if (picked) {
            // Returns the name and leaves the code in State().LookupCode, so this call has to come
            // before the line that reads it.
            const QString pickedName = kl_mst::ParseCodeListItem(picked->text());
            const double code = vb::CDbl(kelst::State().LookupCode);
            write(c, QString::number(code, 'g', 15));
            // A pick brings its name also where the code stays the same.
            codeOnEntry_ = -1;
            entryCode_ = 0;
            // Columns named from the list get their name further down through NameTypedCode; the
            // -1 set above keeps it from taking the picked code for an unchanged one.
            if (lookUp) write(c + 1, pickedName);
        } else if (lookUp) {
            // The use class is kept as a number; an empty cell stays empty.
            if (c == 21 && !Cell(c, r).isEmpty()) write(c, QString::number(CellNumber(c, r), 'g', 15));
            if (NameTypedCode(c, r, indexName)) rowChanged = true;
        }
        if (lookUp) next = m.next;
    }
    if (m.fill == bulk::NameFill::FromList || (m.fill == bulk::NameFill::None && m.number != 0)) {
        next = m.next;
        if (NameTypedCode(c, r, indexName)) rowChanged = true;
    }
    // The move down is the default. Moving right goes to the master's next column, or to c + 1
    // when there is none; past the last column it continues at column 19 of the row below.
    int nextCol = c, nextRow = r + 1;
    if (Option1[0]->isChecked()) {
        nextCol = next != 0 ? next : c + 1;
        nextRow = r;
        if (nextCol > bulk::kColumns) {
            nextCol = 19;
            nextRow = r + 1;
        }
    }
    // On the last row a move down stays in the same cell, and a wrap goes back to column 19 of the
    // same row.
    nextRow = std::min(nextRow, vaSpread1->MaxRows());
    spread_.MoveActiveCell(nextCol, nextRow);
    ShowRowInStatusBar(nextRow);
    // Comes after the names are settled, because it replaces the entry codes they were compared
    // with.
    ShowMasterListForCell(nextCol, nextRow);
    // Marks r, the row just left, and not the row moved to.
    if (rowChanged) MarkRowChanged(r);
}

// First half of a registration: remembers the code column and moves to the name cell at its right.
// Enter there makes vaSpread1_KeyPress write the pair to the master. The last column is refused,
// having no cell to its right.
void kl_02_Hyo::StartRegistration()
{
    const int c = vaSpread1->ActiveCol(), r = vaSpread1->ActiveRow();
    if (c >= bulk::kColumns || r < 1) return;
    registrationColumn_ = c;
    spread_.MoveActiveCell(c + 1, r);
}

void kl_02_Hyo::vaSpread1_KeyDown(int& keyCode, int)
{
    if (listColumn_ == -1) return;
    if (keyCode == Qt::Key_Plus) {
        keyCode = 0;
        if (listColor_ == kTeal) {
            ui::MsgBox(QStringLiteral("この項目は逆登録できません！"), ui::vbExclamation | ui::vbOKOnly);
            registrationColumn_ = -1;
        } else if (CellNumber(vaSpread1->ActiveCol(), vaSpread1->ActiveRow()) != 0) {
            // A cell that is empty or 0 has no code to register, so the key is swallowed without a
            // message.
            StartRegistration();
        }
    } else if (keyCode == Qt::Key_PageUp || keyCode == Qt::Key_PageDown) {
        if (List1->count() == 0) return;
        const int at = List1->currentRow();
        const int to = keyCode == Qt::Key_PageUp ? std::min(List1->count() - 1, at + 25) : std::max(0, at - 25);
        List1->setCurrentRow(to);
    }
}

void kl_02_Hyo::vaSpread1_KeyPress(int& keyAscii)
{
    if (keyAscii == u'+' && listColumn_ != -1 && vaSpread1->isEditing()) {
        // The code typed so far is the cell's before the registration starts.
        keyAscii = 0;
        vaSpread1->SetCol(vaSpread1->ActiveCol());
        vaSpread1->SetRow(vaSpread1->ActiveRow());
        vaSpread1->Action(grid::kActionActiveCell);
        // Hands over to the key-down handler, so that a plus typed during editing meets the same
        // tests for colour and for code 0.
        int key = Qt::Key_Plus;
        vaSpread1_KeyDown(key, 0);
        return;
    }
    if (keyAscii != 13) return;
    keyAscii = 0;  // the window moves the active cell itself
    // No registration is under way, so Enter accepts the code in the cell.
    if (registrationColumn_ == -1) {
        AcceptCellCode(QStringLiteral("IDX2"), 0);
        return;
    }
    // During a registration the active cell is the name cell, so the code and its master belong to
    // column c - 1.
    const int c = vaSpread1->ActiveCol(), r = vaSpread1->ActiveRow();
    SetMasterFileForColumn(c - 1);
    kl_mst::WriteNumberMasterItem(masterFile_, CellNumber(c - 1, r), Cell(c, r));
    // Ends the registration without moving; the next Enter is an ordinary acceptance.
    registrationColumn_ = -1;
}

void kl_02_Hyo::vaSpread1_LeaveCell(int col, int row, int newCol, int newRow)
{
    // A code typed and left by hand (a click, the arrow keys) brings its name as Enter
    // does; the block and appraiser columns have named theirs already.
    if (row >= 1 && !kl_mst::CodeColumn::Of(vaSpread1, col) && registrationColumn_ == -1 &&
        NameTypedCode(col, row, QStringLiteral("IDX2")))
        MarkRowChanged(row);
    // When there is no row to go to, the status bar and the list keep showing the cell just left.
    if (newRow < 1) return;
    ShowRowInStatusBar(newRow);
    ShowMasterListForCell(newCol, newRow);
}

// currentRow counts from 0 and AcceptCellCode from 1, so the first line becomes 1. With no current
// line, -1 becomes 0, which accepts the cell's own code.
void kl_02_Hyo::List1_DblClick() { AcceptCellCode(QStringLiteral("IDX1"), List1->currentRow() + 1); }
