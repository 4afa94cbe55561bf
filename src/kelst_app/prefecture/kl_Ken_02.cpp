/*
 * Shows the rows of a prefecture's summary file in a read-only grid, with price statistics above
 * it, and offers sorting, extraction, printing and CSV output. Open hosts the window and calls
 * Disp, which reads the prefecture name from the title file; that name in ImText1_0 decides which
 * file LoadList opens. The button for the whole prefecture and the extraction command both end in
 * LoadList, which fills the list and the statistics in one pass and then applies the stored sort
 * order. Menus, toolbar and pop-up menu send their command ids to HandleToolbarCommand. LeaveCell
 * leaves a row range behind that a later MouseUp uses for marking.
 */
#include "platform/outside_headers.h"

#include "prefecture/kl_Ken_02.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/form_utilities.h"
#include "common/grid_helpers.h"
#include "common/grid_text.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/stored_name.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "grid/ClaSpread.h"
#include "grid/ClaSpreadWithDAO.h"
#include "grid/FrmSort.h"
#include "grid/title_sort.h"
#include "kit/command_bars.h"
#include "kit/hosted_window.h"
#include "kit/work_windows.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/common_dialog.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "prefecture/kl_Ken_02_Select.h"
#include "prefecture/kl_prn_Ken_02.h"
#include "prefecture/prefecture_build.h"
#include "prefecture/prefecture_list.h"
#include "prefecture/summary_report.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace {

constexpr std::uint32_t kBlack = 0x000000;
// Colours are in blue, green, red order, the reverse of the usual RGB notation: 0xFF0000 is pure
// blue here, and 0xC0FFFF below is blue C0 with full green and red, a light yellow.
constexpr std::uint32_t kBlue = 0xFF0000;  // &HBBGGRR
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kLightYellow = 0xC0FFFF;

// The section of the settings file that holds this list's sort keys. SortList reads the keys from
// it and hands the same name to the sort dialog, so both must go on using one name.
constexpr kelst::StoredName kSortSection = u"Sort(kl_Ken_02)";

// Ties a command id to the grid column, counted from 1, where a group of columns begins.
struct Jump {
    const char16_t* id;
    int column;
};
// HandleToolbarCommand searches this table before its own branches, so an id listed here never
// reaches them. ID_交通, for example, moves to column 61. The column numbers follow the order of the
// list's columns and must be changed along with it.
const Jump kJumps[] = {{u"ID_行頭", 12}, {u"ID_価格", 35},  {u"ID_街路", 42},    {u"ID_交通", 61},
                       {u"ID_環境", 84}, {u"ID_行政", 102}, {u"ID_標準的", 114}, {u"ID_対象地", 133}};

QString cellText(grid::SpreadGrid* g, int col, int row) { return kelst::CellText(*g, col, row); }

}  // namespace

// Builds the widgets from top to bottom, since the layout shows them in the order they are added.
// BuildHeadPanel creates vaSpread2, so it has to run before statistics_ is started on that grid,
// and vaSpread1 must exist before list_ and ConnectList use it.
kl_Ken_02::kl_Ken_02(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kl_Ken_02"));
    setWindowTitle(QStringLiteral("集計データ一覧"));
    // The window deletes itself once closed, which is why Open keeps no pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    BuildCommandBars();
    BuildHeadPanel(layout);

    // The hint panel and the list have the same stretch and share one place in the window: the
    // list starts hidden, and showList swaps the two.
    SSPanel2 = new QLabel(this);
    SSPanel2->setObjectName(QStringLiteral("SSPanel2"));
    SSPanel2->setAlignment(Qt::AlignCenter);
    SSPanel2->setFrameShape(QFrame::Panel);
    SSPanel2->setFrameShadow(QFrame::Sunken);
    layout->addWidget(SSPanel2, 1);

    vaSpread1 = new grid::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread1->SetMaxCols(prefecture::kListColumns);
    vaSpread1->SetMaxRows(0);
    vaSpread1->hide();
    layout->addWidget(vaSpread1, 1);

    // These boxes are never shown. ShowRowStatus writes columns 16, 17 and 18 of a row into them,
    // so they hold the key values of the row last reported.
    ImText1_1 = new QLineEdit(this);
    ImText1_1->setObjectName(QStringLiteral("ImText1_1"));
    ImNumber1_1 = new QLineEdit(this);
    ImNumber1_1->setObjectName(QStringLiteral("ImNumber1_1"));
    ImNumber1_2 = new QLineEdit(this);
    ImNumber1_2->setObjectName(QStringLiteral("ImNumber1_2"));
    for (QLineEdit* hidden : {ImText1_1, ImNumber1_1, ImNumber1_2}) hidden->hide();

    SBar = new QStatusBar(this);
    SBar->setObjectName(QStringLiteral("SBar"));
    SBar->setSizeGripEnabled(false);
    layout->addWidget(SBar);

    // The two wrappers are created without a parent, so Qt does not free them; closeEvent detaches
    // them from their grids and the destructor deletes them.
    list_ = new ClaSpread;
    list_->StartObject(vaSpread1);
    statistics_ = new ClaSpread;
    statistics_->StartObject(vaSpread2);

    ConnectList();
}

// The menus, the pop-up menu of the list, the toolbar and the F1 master command.
void kl_Ken_02::BuildCommandBars()
{
    using kelst::SetApart;
    // One handler serves the menus, the toolbar, the pop-up menu and the window command. The id
    // strings must match those compared in HandleToolbarCommand character for character,
    // half-width kana included; an id without a match there does nothing.
    const auto handle = [this](const QString& id) { HandleToolbarCommand(id); };
    kelst::AddCommandBars(this,
                          {{u"ﾌｧｲﾙ(&F)", SetApart({{u"保存しないで終了", u"ID_保存しないで終了"},
                                                   {u"印刷", u"ID_印刷"},
                                                   {u"CSV出力", u"ID_CSV出力"},
                                                   {u"戻る", u"ID_戻る"}})},
                           {u"ジャンプ(&J)", SetApart({{u"行頭", u"ID_行頭"},
                                                       {u"街路", u"ID_街路"},
                                                       {u"交通", u"ID_交通"},
                                                       {u"環境", u"ID_環境"},
                                                       {u"行政", u"ID_行政"},
                                                       {u"標準的", u"ID_標準的"},
                                                       {u"対象地", u"ID_対象地"}})},
                           {nullptr, {{u"抽出条件設定", u"ID_抽出条件設定"}, {u"並替", u"ID_並替"}}},
                           {u"編集(&E)", {{u"一覧ｺﾋﾟｰ", u"ID_一覧ｺﾋﾟｰ"}}}},
                          SetApart({{u"戻る", u"ID_戻る"},
                                    {u"印刷", u"ID_印刷"},
                                    {u"全On", u"ID_全On"},
                                    {u"全Off", u"ID_全Off"},
                                    {u"行頭", u"ID_行頭"},
                                    {u"価格", u"ID_価格"},
                                    {u"街路", u"ID_街路"},
                                    {u"交通", u"ID_交通"},
                                    {u"環境", u"ID_環境"},
                                    {u"行政", u"ID_行政"},
                                    {u"標準的", u"ID_標準的"},
                                    {u"対象地", u"ID_対象地"}}),
                          handle, {.menuBarName = u"ﾒﾆｭｰﾊﾞｰ", .toolbarName = u"ToolBar1"});

    // The list is read-only: paste and clear have nothing to act on and stay off.
    PopUp = new QMenu(QStringLiteral("PopUp"), this);
    // The menu is a child of the window and goes with it. ConnectList opens it on a right click in
    // the list.
    PopUp->setObjectName(QStringLiteral("ID_PopUp"));
    kelst::FillCommandMenu(
        PopUp, SetApart({{u"記憶", u"ID_記憶"}, {u"貼り付け", u"ID_貼り付け"}, {u"クリア", u"ID_クリア"}}), handle);
    // The actions are found by object name, which is the command id, so the menu has to be filled
    // first: the result of findChild is used without a null check.
    for (const char* id : {"ID_貼り付け", "ID_クリア"})
        PopUp->findChild<QAction*>(QString::fromUtf8(id))->setEnabled(false);

    kelst::AddWindowCommands(this, {{u"マスタ登録(&F1)", u"ID_マスタ登録"}}, handle);
    // The search is limited to direct children of the window, so AddWindowCommands must have added
    // the action there before the shortcut is set.
    findChild<QAction*>(QStringLiteral("ID_マスタ登録"), Qt::FindDirectChildrenOnly)->setShortcut(Qt::Key_F1);
}

// The prefecture, the file name and the line count beside the statistics.
void kl_Ken_02::BuildHeadPanel(QVBoxLayout* layout)
{
    // The name boxes, the button and the two labels go in a left column that keeps its natural
    // width; the statistics grid beside it has stretch 1 and takes the remaining width.
    auto* head = new QWidget(this);
    head->setObjectName(QStringLiteral("SSPanel1_0"));
    auto* headLayout = new QHBoxLayout(head);
    headLayout->setContentsMargins(8, 4, 8, 4);
    auto* left = new QVBoxLayout;
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("県名"), head));
    ImNumber1_0 = new QLineEdit(head);
    ImNumber1_0->setObjectName(QStringLiteral("ImNumber1_0"));
    ImNumber1_0->setReadOnly(true);
    ImNumber1_0->setMaximumWidth(40);
    nameRow->addWidget(ImNumber1_0);
    ImText1_0 = new QLineEdit(head);
    ImText1_0->setObjectName(QStringLiteral("ImText1_0"));
    ImText1_0->setReadOnly(true);
    ImText1_0->setMaximumWidth(140);
    nameRow->addWidget(ImText1_0);
    CSCmdBtn1_0 = new QPushButton(QStringLiteral("県全体呼出"), head);
    CSCmdBtn1_0->setObjectName(QStringLiteral("CSCmdBtn1_0"));
    // The index is the button's place in its control array; CSCmdBtn1_Click acts on 0 alone.
    connect(CSCmdBtn1_0, &QPushButton::clicked, this, [this] { CSCmdBtn1_Click(0); });
    nameRow->addWidget(CSCmdBtn1_0);
    nameRow->addStretch();
    left->addLayout(nameRow);
    LblFileNameLabel = new QLabel(QStringLiteral("ﾌｧｲﾙ名"), head);
    LblFileNameLabel->setObjectName(QStringLiteral("LblFileName"));
    left->addWidget(LblFileNameLabel);
    LblLineCount = new QLabel(QStringLiteral("表示件数："), head);
    LblLineCount->setObjectName(QStringLiteral("LblLineCount"));
    left->addWidget(LblLineCount);
    left->addStretch();
    headLayout->addLayout(left, 0);

    SetUpStatisticsGrid(head);
    headLayout->addWidget(vaSpread2, 1);
    layout->addWidget(head);
}

// The minimum, maximum, mean, count and sum of the price columns.
void kl_Ken_02::SetUpStatisticsGrid(QWidget* head)
{
    vaSpread2 = new grid::SpreadGrid(head);
    vaSpread2->setObjectName(QStringLiteral("vaSpread2"));
    vaSpread2->SetMaxCols(7);
    vaSpread2->SetMaxRows(5);
    // The header row gets twice the height of a data row, leaving room for headers of two lines.
    vaSpread2->SetRowHeight(0, 2 * vaSpread2->RowHeight(1));
    // The row labels stand in column 1; the grid's own row numbers are not shown.
    vaSpread2->SetColWidth(0, 0);
    vaSpread2->SetColWidth(1, 7);
    vaSpread2->SetHeaderText(1, 0, QStringLiteral(" "));
    const auto& headers = prefecture::StatisticHeaders();
    // Column 1 holds the row labels, so the six values begin at column 2 and column c takes
    // headers[c - 2]. Columns 2 to 5 show whole numbers and are 16 wide; columns 6 and 7 show one
    // decimal and are 10 wide. LoadList relies on the same offset when it writes item k to column
    // k + 2.
    for (int c = 2; c <= 7; ++c) {
        vaSpread2->SetHeaderText(c, 0, QString::fromUtf16(headers[c - 2]));
        vaSpread2->SetCol(c);
        vaSpread2->SetRow(-1);
        vaSpread2->SetCellType(grid::kTypeFloat);
        vaSpread2->SetNumberSeparator(true);
        vaSpread2->SetNumberSeparatorChar(u',');
        vaSpread2->SetNumberDecimalChar(u'.');
        // Sums of a prefecture's prices pass a billion; the cells hold them.
        vaSpread2->SetNumberDecimalPlaces(c <= 5 ? 0 : 1);
        vaSpread2->SetNumberMax(QStringLiteral("999999999999999"));
        vaSpread2->SetNumberMin(QStringLiteral("-999999999999999"));
        vaSpread2->SetHAlign(1);
        vaSpread2->SetColWidth(c, c <= 5 ? 16 : 10);
    }
    // The order of the labels fixes the meaning of rows 1 to 5, and LoadList writes minimum,
    // maximum, mean, count and sum by these row numbers.
    const char16_t* rowLabels[] = {u"最小値", u"最大値", u"平均値", u"項目数", u"合計値"};
    for (int r = 1; r <= 5; ++r) vaSpread2->SetText(1, r, vb::Variant(QString::fromUtf16(rowLabels[r - 1])));
    // Column -1 with row -1 addresses the whole grid, so the lock covers the labels and the values
    // alike. It stops typing by the user; the code still writes with SetText.
    vaSpread2->SetCol(-1);
    vaSpread2->SetRow(-1);
    vaSpread2->SetLock(true);
    vaSpread2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vaSpread2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both scroll bars off, the height and minimum width have to be large enough for the
    // header and all five rows. Adding a row means raising the height too.
    vaSpread2->setFixedHeight(136);
    vaSpread2->setMinimumWidth(820);
}

// Wires the list's events. LeaveCell records the row left and the row entered, and MouseUp then
// marks between them when Shift is held, so markRange depends on LeaveCell having come first.
void kl_Ken_02::ConnectList()
{
    kelst::TurnTickOnClick(vaSpread1, prefecture::kMarkColumn);
    connect(vaSpread1, &grid::SpreadGrid::LeaveCell, this, [this](int, int row, int, int newRow, bool&) {
        rangeStart_ = row;
        rangeEnd_ = newRow;
        // A row below 1 is no data row and has nothing to report.
        if (row >= 1) ShowRowStatus(row);
    });
    connect(vaSpread1, &grid::SpreadGrid::MouseUp, this, [this](int, int shift, int, int) { markRange(shift); });
    connect(vaSpread1, &grid::SpreadGrid::RightClick, this, [this](int clickType, int col, int row, int x, int y) {
        // The pop-up menu opens only for click type 1, on a data row, from column 19 on. The
        // header and the leading columns give no menu.
        if (clickType != 1 || row < 1 || col < 19) return;
        // The event's position is relative to the grid's viewport, while popup expects screen
        // coordinates.
        PopUp->popup(vaSpread1->viewport()->mapToGlobal(QPoint(x, y)));
    });
}

// This body runs before QWidget deletes the child widgets, so the grids still exist when their
// wrappers go.
kl_Ken_02::~kl_Ken_02()
{
    delete list_;
    delete statistics_;
}

// The window is hosted before Disp runs, because Disp shows it and then asks a question over it.
void kl_Ken_02::Open()
{
    auto* window = new kl_Ken_02;
    app::HostWindow(window);
    window->Disp();
}

// The folder is asked for on each call and not kept, so the paths built from it follow the current
// data file.
QString kl_Ken_02::dataFileFolder() const { return kelst::CurrentDataFileFolder(); }

QString kl_Ken_02::titlePath() const { return kelst::TitleFilePath(dataFileFolder()); }

// Numbers every row of the list from 1, so a list of three rows gives 1, 2, 3. The lower bound of
// 0 keeps a negative row count from turning into a huge unsigned size.
std::vector<std::int32_t> kl_Ken_02::ListRows() const
{
    std::vector<std::int32_t> rows(static_cast<std::size_t>(std::max(vaSpread1->MaxRows(), 0)));
    std::iota(rows.begin(), rows.end(), 1);
    return rows;
}

// Packs what the summary print needs into callbacks that read the grids at the moment they are
// called, not a copy made now. The callbacks hold plain pointers to the grids, so the job must not
// be used after this window is gone.
prefecture::SummaryPrint kl_Ken_02::SummaryPrintOfList() const
{
    prefecture::SummaryPrint job;
    grid::SpreadGrid* listGrid = vaSpread1;
    grid::SpreadGrid* statGrid = vaSpread2;
    job.list = [listGrid](int col, int row) { return cellText(listGrid, col, row); };
    job.statistics = [statGrid](int col, int row) { return cellText(statGrid, col, row); };
    job.rows = ListRows();
    job.repaint = [listGrid] { listGrid->viewport()->update(); };
    return job;
}

QString kl_Ken_02::LblFileName() const { return LblFileNameLabel->text(); }

// Fills the head from the title file, empties the list and offers to rebuild the prefecture file.
// No rows are loaded here; the hint panel asks the user to choose a command for that.
void kl_Ken_02::Disp()
{
    const QString title = titlePath();
    if (ZkGlobal::FileExists(title)) {
        DAV_EVI::WithDatabase(title, [&](jet::Database& db) {
            auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
            rs->SetIndex(QStringLiteral("IDX1"));
            // The title row is the one with key 1 in index IDX1. Without it both boxes keep their
            // contents, which are blank in a new window.
            rs->Seek(QStringLiteral("="), {vb::Variant(1.0)});
            if (rs->NoMatch()) return;
            const double code = vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("県コード№"))));
            // A code of 0, which a Null field also becomes, is shown as an empty box.
            ImNumber1_0->setText(code == 0 ? QString() : QString::number(code));
            ImText1_0->setText(vb::RTrim(DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("県コード"))).toText()));
        });
    }
    vaSpread1->SetMaxRows(0);
    // The path is built from the prefecture name, so this has to follow the reading of the title
    // row. LoadList builds its path the same way.
    LblFileNameLabel->setText(kelst::PrefectureFilePath(dataFileFolder(), ImText1_0->text()));
    SSPanel2->setText(QStringLiteral("「県全体呼出」か「抽出条件設定」にてデータを表示してください。"));
    show();
    if (ui::MsgBox(QStringLiteral("県全体集計ファイルを作成しますか？") + QStringLiteral("\r\n") +
                       QStringLiteral("前回作成後から変更がない場合、作成する必要はありません。"),
                   ui::vbYesNo | ui::vbQuestion) == ui::vbYes) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        kelst::BuildPrefectureDatabase([this](const QString& text) {
            SBar->showMessage(text);
            // The build runs on this thread and keeps the event loop waiting, so the status bar is
            // painted at once; otherwise the progress text would not be seen until the end.
            SBar->repaint();
        });
        QApplication::restoreOverrideCursor();
    }
    ZkGlobal::FocusFormControl(this, CSCmdBtn1_0);
}

// Builds the base name for the CSV file, without folder or extension, from the price date, price
// year and prefecture in the title row. A missing title file gives an empty name.
QString kl_Ken_02::CSVName_Get() const
{
    const QString title = titlePath();
    if (!ZkGlobal::FileExists(title)) return QString();
    QString name;
    DAV_EVI::WithDatabase(title, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        rs->Seek(QStringLiteral("="), {vb::Variant(1.0)});
        // Without the title row the name stays empty.
        if (rs->NoMatch()) return;
        name = prefecture::CsvBaseName(DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("価格時点"))).toText(),
                                       vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("価格年")))),
                                       DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("県コード"))).toText());
    });
    return name;
}

void kl_Ken_02::showList()
{
    SSPanel2->hide();
    vaSpread1->show();
}

// Loads the whole prefecture after a confirmation. The grid replaces the hint panel before the
// question, so it stays in view even when the answer is No.
void kl_Ken_02::CSCmdBtn1_Click(int index)
{
    if (index != 0) return;
    showList();
    if (ui::MsgBox(ImText1_0->text() + QStringLiteral("のファイルを呼び出しても良いですか？"),
                   ui::vbYesNo | ui::vbQuestion) != ui::vbYes)
        return;
    prefecture::Extraction whole;
    whole.kind = prefecture::Extraction::Kind::Whole;
    LoadList(whole);
}

// --- the grid ------------------------------------------------------------------

void kl_Ken_02::SetupGrid()
{
    using prefecture::CellKind;
    grid::SpreadGrid& g = *vaSpread1;
    g.SetMaxCols(prefecture::kListColumns);
    g.SetColWidth(0, 4);
    g.SetReDraw(false);
    const auto& columns = prefecture::Columns();
    // Column numbers start at 1 and the definitions at 0, so column c is described by columns[c -
    // 1]. A definition that is neither number nor text becomes a tick box.
    for (int c = 1; c <= prefecture::kDefinedColumns; ++c) {
        const prefecture::Column& d = columns[c - 1];
        if (d.kind == CellKind::Number)
            list_->SetupCellTypeFloat(c, -1, 1, QString::fromUtf16(d.max), QStringLiteral("0"), d.places, false,
                                      d.separators);
        else if (d.kind == CellKind::Text) list_->SetupCellTypeEdit(c, -1, 0, d.length, 6, 1, d.multiLine);
        else list_->SetupCellTypeCheck(c, -1, true);
        g.SetColWidth(c, d.width);
        g.SetHeaderText(c, 0, QString::fromUtf16(d.header));
    }
    for (int c = 1; c <= prefecture::kListColumns; ++c) {
        g.SetCol(c);
        g.SetRow(-1);
        g.SetColHidden(c <= prefecture::kMarkColumn);
    }
    // The list is read-only: every cell is locked.
    g.SetCol(-1);
    g.SetRow(-1);
    g.SetLock(true);
    // The whole grid gets black on white first; the loop below then recolours single columns. In
    // the reverse order this step would wipe out the blue and yellow.
    g.SetForeColor(kBlack);
    g.SetBackColor(kWhite);
    for (int c = prefecture::kFirstSortableColumn; c <= prefecture::kDefinedColumns; ++c) {
        g.SetCol(c);
        g.SetRow(-1);
        // The two tests are independent, so a frozen column flagged yellow gets blue text on
        // yellow.
        if (c <= prefecture::kFixedColumns) g.SetForeColor(kBlue);
        if (columns[c - 1].yellow) g.SetBackColor(kLightYellow);
    }
    g.SetRowHeight(0, 30);
    g.SetRowHeight(-1, 12);
    g.SetColsFrozen(prefecture::kFixedColumns);
    g.SetOperationMode(grid::kModeNormal);
    g.SetReDraw(true);
}

// Blanks the values but leaves column 1 and the header row, which hold the labels. An item without
// a count is not written by LoadList, so without this it would go on showing the figures of the
// previous load.
void kl_Ken_02::clearStatistics()
{
    for (int r = 1; r <= 5; ++r)
        for (int c = 2; c <= 7; ++c) vaSpread2->SetText(c, r, vb::Variant(QString()));
}

// Replaces the list with the rows the extraction selects. It counts the matching rows, sizes and
// formats the grid, then reads the rows once, filling the cells and adding up the statistics
// together. An extraction of kind Nothing returns at once and leaves the present list and figures
// as they are.
void kl_Ken_02::LoadList(const prefecture::Extraction& extraction)
{
    using prefecture::Extraction;
    if (extraction.kind == Extraction::Kind::Nothing) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    clearStatistics();
    vaSpread1->SetMaxRows(0);
    const QString path = kelst::PrefectureFilePath(dataFileFolder(), ImText1_0->text());
    if (!ZkGlobal::FileExists(path)) {
        // Override cursors are stacked, so every way out of this method has to restore exactly
        // once. Here it comes before the message, which then appears with the normal cursor.
        QApplication::restoreOverrideCursor();
        ui::MsgBox(QStringLiteral("表示するデータが存在しません！") + QStringLiteral("\r\n\r\n") +
                       QStringLiteral("はじめに、[集計ファイル作成]にてデータを作成してください。"),
                   ui::vbExclamation);
        close();
        return;
    }
    // Only the condition is taken from the extraction's statement: "SELECT * From T WHERE a = 1"
    // yields " WHERE a = 1", leading space included. The count and the row query below both append
    // it and pass the same parameters, so they select the same rows.
    const QString where = extraction.kind == Extraction::Kind::Whole
                              ? QString()
                              : extraction.sql.mid(extraction.sql.indexOf(QStringLiteral(" WHERE ")));
    std::array<prefecture::Statistic, prefecture::kStatisticItems> stats{};
    bool found = false;
    const bool done = DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        // Runs before any recordset is opened, so the field positions looked up further down
        // belong to the table as it stands afterwards.
        prefecture::UpgradePrefectureFields(db);
        std::int32_t count = 0;
        {
            // The row recordset is forward-only and cannot be run through to count it first, so a
            // separate query gives the number of rows and the grid is sized once.
            auto counted =
                db.OpenRecordset(QStringLiteral("SELECT Count(*) AS n From %1").arg(schema::kMainTable) + where,
                                 jet::dbOpenSnapshot, extraction.params);
            count = vb::CLng(DAV_EVI::NullToNumber(counted->Value(0)));
        }
        // Leaves found at false, which is how the code after the block tells an empty result from
        // a failed database access.
        if (count == 0) return;
        found = true;
        vaSpread1->SetMaxRows(count);
        SetupGrid();
        // SetupGrid turns drawing back on when it ends, so it is switched off again here for the
        // filling of the rows.
        vaSpread1->SetReDraw(false);
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT * From %1").arg(schema::kMainTable) + where + prefecture::ListOrder(),
            jet::dbOpenForwardOnly, extraction.params);
        // Field positions are resolved once before the loop, so each row is read by index without
        // looking up names again.
        const std::vector<int> positions = prefecture::FieldPositions(*rs);
        std::array<int, prefecture::kStatisticItems> statFields{};
        for (int k = 0; k < prefecture::kStatisticItems; ++k)
            statFields[k] = rs->FieldIndex(QString::fromUtf16(prefecture::StatisticFields()[k]));
        std::vector<vb::Variant> cells;
        std::int32_t r = 0;
        // The bound on r keeps the writing within the rows the grid was sized for, even if the
        // query should deliver more than were counted.
        for (; !rs->IsEOF() && r < count; rs->MoveNext()) {
            const std::vector<vb::Variant>& values = rs->Values();
            prefecture::RowValues(values, positions, cells);
            vaSpread1->SetRowValues(++r, cells);
            for (int k = 0; k < prefecture::kStatisticItems; ++k)
                stats[k].take(prefecture::NumberOf(values[statFields[k]]));
        }
        vaSpread1->SetReDraw(true);
    });
    // Repeated outside the block because the block can end before its own call, and the list would
    // then stay frozen.
    vaSpread1->SetReDraw(true);
    if (!done) {
        QApplication::restoreOverrideCursor();
        return;
    }
    if (!found) {
        QApplication::restoreOverrideCursor();
        ui::MsgBox(QStringLiteral("対象データは存在しませんでした。"), ui::vbInformation);
        return;
    }
    // The stored sort order is applied over the order of the query. It comes before the status is
    // shown, so row 1 is the first row as the user sees it.
    SortList(QStringLiteral("読込"));
    list_->MoveActiveCell(1, 1);
    ShowRowStatus(1);
    for (int k = 0; k < prefecture::kStatisticItems; ++k) {
        const prefecture::Statistic& s = stats[k];
        // With no values there is no minimum or maximum to dereference; the cells keep the blanks
        // set by clearStatistics.
        if (s.count == 0) continue;
        // Item 0 goes to column 2, because column 1 holds the row labels.
        const int col = k + 2;
        vaSpread2->SetText(col, 1, vb::Variant(*s.minimum));
        vaSpread2->SetText(col, 2, vb::Variant(*s.maximum));
        vaSpread2->SetText(col, 3, vb::Variant(s.average(prefecture::AverageDigits(k))));
        vaSpread2->SetText(col, 4, vb::Variant(static_cast<double>(s.count)));
        vaSpread2->SetText(col, 5, vb::Variant(s.sum));
    }
    QApplication::restoreOverrideCursor();
}

// --- commands ------------------------------------------------------------------

void kl_Ken_02::HandleToolbarCommand(const QString& id)
{
    const int rows = vaSpread1->MaxRows();
    for (const Jump& j : kJumps)
        if (id == QString::fromUtf16(j.id)) {
            jumpTo(j.column);
            return;
        }
    if (id == QStringLiteral("ID_戻る")) {
        // Nothing in the list can change, so there is nothing to save.
        close();
    } else if (id == QStringLiteral("ID_保存しないで終了")) {
        if (ui::MsgBox(QStringLiteral("保存しないで終了しても良いですか？"), ui::vbYesNo | ui::vbQuestion) == ui::vbYes)
            close();
    } else if (id == QStringLiteral("ID_CSV出力")) {
        exportCsv();
    } else if (id == QStringLiteral("ID_全On") || id == QStringLiteral("ID_全Off")) {
        const QString v = id == QStringLiteral("ID_全On") ? QStringLiteral("1") : QStringLiteral("0");
        for (int r = 1; r <= rows; ++r) vaSpread1->SetText(prefecture::kMarkColumn, r, vb::Variant(v));
    } else if (id == QStringLiteral("ID_記憶")) {
        // The copy action works on the block set by Col, Row, Col2 and Row2, so all four are taken
        // from the user's selection before it is called.
        vaSpread1->SetCol(vaSpread1->SelBlockCol());
        vaSpread1->SetRow(vaSpread1->SelBlockRow());
        vaSpread1->SetCol2(vaSpread1->SelBlockCol2());
        vaSpread1->SetRow2(vaSpread1->SelBlockRow2());
        vaSpread1->Action(grid::kActionClipboardCopy);
    } else if (id == QStringLiteral("ID_マスタ登録")) {
        list_->MoveActiveCell(vaSpread1->ActiveCol() + 1, vaSpread1->ActiveRow());
    } else if (id == QStringLiteral("ID_並替")) {
        SortList(QString());
    } else if (id == QStringLiteral("ID_抽出条件設定")) {
        showList();
        // LblSql is read as soon as Open returns, so the chosen conditions have to be in it by
        // then. If its kind is Nothing, LoadList changes nothing.
        kl_Ken_02_Select::Open(*this);
        LoadList(LblSql);
    } else if (id == QStringLiteral("ID_印刷")) {
        if (rows == 0) {
            ui::MsgBox(QStringLiteral("対象データが表示されていません！"), ui::vbInformation);
            return;
        }
        kl_prn_Ken_02::Open(*this);
    } else if (id == QStringLiteral("ID_一覧ｺﾋﾟｰ")) {
        kelst::CopyGridToClipboard(vaSpread1);
    }
    // ID_貼り付け and ID_クリア: the list is read-only.
}

// Moves to a column in the current row, or in row 1 when no row is active. An empty list is left
// alone.
void kl_Ken_02::jumpTo(int column)
{
    const int row = std::max(1, vaSpread1->ActiveRow());
    if (vaSpread1->MaxRows() == 0) return;
    list_->MoveActiveCell(column, row);
    // Frozen columns stay in view by themselves; only a column beyond them is scrolled to the left
    // edge, so that its whole group comes into sight.
    if (column > prefecture::kFixedColumns) vaSpread1->SetLeftCol(column);
}

void kl_Ken_02::exportCsv()
{
    const int cols = vaSpread1->MaxCols();
    if (vaSpread1->MaxRows() == 0) {
        ui::MsgBox(QStringLiteral("データを呼び出してください。"), ui::vbInformation);
        return;
    }
    QStringList fields;
    // Each heading is the column number followed by the header text, in quotes: column 12 with the
    // header 番号 becomes "12番号". Two columns with the same header therefore still differ in the
    // file.
    for (int c = 1; c <= cols; ++c) fields << u'"' + QString::number(c) + vaSpread1->HeaderText(c, 0) + u'"';
    const QString proposed = ZkGlobal::AddTrailingBackslash(dataFileFolder()) + CSVName_Get() + QStringLiteral(".csv");
    ui::CommonDialog dialog(this);
    ClaSpreadWithDAO writer;
    writer.FileOut(vaSpread1, dialog, proposed, fields.join(u','));
}

// Sorts by the stored keys without asking when mode is 読込, and does nothing then if none are
// stored. With any other mode the user chooses the keys in a dialog, and leaving it without a
// choice keeps the present order.
void kl_Ken_02::SortList(const QString& mode)
{
    const QString ini = kelst::SystemSettingsFilePath(dataFileFolder());
    QStringList items;
    // Only headers from the first sortable column on are offered as keys.
    for (int c = prefecture::kFirstSortableColumn; c <= vaSpread1->MaxCols(); ++c) items << vaSpread1->HeaderText(c, 0);
    std::vector<FrmSort::SortKey> keys = FrmSort::ReadStoredKeys(kSortSection, ini);
    QStringList names;
    QList<bool> ascending;
    FrmSort::SplitKeys(keys, names, ascending);
    if (mode == QStringLiteral("読込")) {
        if (!keys.empty()) ApplySort(names, ascending);
        return;
    }
    if (!FrmSort::ChooseStoredKeys(items, kSortSection, ini, names, ascending, this)) return;
    ApplySort(names, ascending);
}

void kl_Ken_02::ApplySort(const QStringList& names, const QList<bool>& ascending)
{
    grid_sort::SortRowsByTitles(*vaSpread1, vaSpread1->MaxRows(), names, ascending);
}

// Needs Shift alone and the mark column active. Leaving row 3 and Shift-clicking row 7 turns every
// "0" in rows 3 to 7 into "1"; cells with any other content are not touched.
void kl_Ken_02::markRange(int shift)
{
    if (shift != 1 || vaSpread1->ActiveCol() != prefecture::kMarkColumn) return;
    for (int r = rangeStart_; r <= rangeEnd_; ++r)
        if (cellText(vaSpread1, prefecture::kMarkColumn, r) == u"0")
            vaSpread1->SetText(prefecture::kMarkColumn, r, vb::Variant(QStringLiteral("1")));
}

// Reports one data row in the hidden boxes, the status bar and the line count. With A, 5 and 12 in
// columns 16 to 18 the status bar reads 【A5-12】 followed by column 30; row 5 of 120 gives a line
// count of 5 ／ 120. The row must exist, so callers pass 1 or more and only with a filled list.
void kl_Ken_02::ShowRowStatus(std::int32_t row)
{
    ImText1_1->setText(cellText(vaSpread1, 16, row));
    ImNumber1_1->setText(cellText(vaSpread1, 17, row));
    ImNumber1_2->setText(cellText(vaSpread1, 18, row));
    auto number = [&](int col, const char16_t* pattern) {
        const double v = vb::CDbl(DAV_EVI::NullToNumber(vb::Variant(cellText(vaSpread1, col, row))));
        return vb::Format(vb::Variant(v), QString::fromUtf16(pattern));
    };
    SBar->showMessage(QStringLiteral("【") + cellText(vaSpread1, 16, row) + number(17, u"######") + u'-' +
                      number(18, u"########") + QStringLiteral("】 ") + cellText(vaSpread1, 30, row));
    LblLineCount->setText(QStringLiteral("表示件数：") + QString::number(row) + QStringLiteral(" ／　") +
                          QString::number(vaSpread1->MaxRows()));
}

// Closing goes through the host, which gets the closed_ flag and the clean-up step. The wrappers
// let go of the grids here, while both grids still exist; the objects themselves are deleted later
// in the destructor.
void kl_Ken_02::closeEvent(QCloseEvent* event)
{
    app::CloseHostedWindow(event, closed_, [this] {
        list_->EndObject();
        statistics_->EndObject();
    });
}
