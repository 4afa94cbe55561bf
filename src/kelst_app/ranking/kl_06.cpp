/*
 * Builds and drives a window that lists one municipality's standard sites with current and
 * previous prices, ratios and ranks, above two statistics grids. The constructor sets up the
 * controls, and LoadGroupTable then reads the sites for the entered number, name and ticked groups
 * and hands them to the base class through takeSites. The use class names written by load_mst_02
 * into column 1 of vaSpread3 fix the row order that useClassNames reads back and
 * showUseClassStatistics fills. Toolbar commands arrive as ID strings in HandleToolbarCommand,
 * which prints or passes them on to the shared list commands.
 */
#include "platform/outside_headers.h"

#include "ranking/kl_06.h"

#include "common/ClsIME.h"
#include "common/database_access.h"
#include "common/era_text.h"
#include "common/file_dialogs.h"
#include "common/form_utilities.h"
#include "common/grid_helpers.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/site_match_key.h"
#include "common/value_conversion.h"
#include "kit/command_bars.h"
#include "kit/hosted_window.h"
#include "masters/code_pick_list.h"
#include "masters/master_files.h"
#include "platform/fs/path.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "print/MduPrint_V7.h"
#include "ranking/aggregation_fields.h"
#include "ranking/ranking_commands.h"
#include "ranking/ranking_grids.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

#include <algorithm>

namespace {

// The entries stand in the order of the list's columns, so one moved here has to move in the
// column numbers too. The array is sized by kColumns: an entry too many fails to compile, while
// one too few does not.
const ranking::ListColumnHead kListColumns[kl_06::kColumns] = {
    {u"印", grid::kTypeCheck, 3.12},
    {u"前回順位", grid::kTypeNumber, 4.75},
    {u"標準宅地", grid::kTypeEdit, 17.37},
    {u"番", grid::kTypeNumber, 5.12},
    {u"号", grid::kTypeNumber, 6.75},
    {u"所在地番", grid::kTypeEdit, 15},
    {u"用途", grid::kTypeEdit, 4.25},
    {u"（今回）Ａ　 標準価格", grid::kTypeNumber, 11},
    {u"（前回）Ｂ　　標準価格", grid::kTypeNumber, 11},
    {u"（今回）Ｃ　鑑定価格", grid::kTypeNumber, 11},
    {u"（前回）Ｄ　　鑑定価格", grid::kTypeNumber, 11},
    {u"Ａ/Ｂ　(％)", grid::kTypeFloat, 7},
    {u"Ｃ/Ｄ  （％）", grid::kTypeFloat, 7},
    {u"群区分", grid::kTypeEdit, 7.12},
    {u"分科会", grid::kTypeEdit, 8.75},
    {u"担当鑑定評価員", grid::kTypeEdit, 11.33},
    {u"キー1", grid::kTypeEdit, 21.12},
    {u"キー2", grid::kTypeEdit, 9.33},
    {u"全体並替", grid::kTypeNumber, 5},
    {u"用途並順", grid::kTypeNumber, 5},
};

// The six print commands: the partial print or the separate sheet, each to the
// printer, the preview or a PDF file.
struct PrintCommand {
    // Compared whole with the ID the toolbar sends, so it must be spelled exactly as in
    // addCommands; otherwise the command falls through to the list commands.
    const char16_t* toolId;
    // True runs kl_06_2_prn, false kl_06_prn.
    bool sheet;
    // The output passed on to the print method; kPdf also makes HandleToolbarCommand ask for the
    // output file first.
    int kind;
};
constexpr PrintCommand kPrintCommands[] = {
    {u"ID_部分印刷", false, MduPrint_V7::kPrinter},          {u"ID_部分印刷プレビュー", false, MduPrint_V7::kPreview},
    {u"ID_部分印刷PDF出力", false, MduPrint_V7::kPdf},       {u"ID_別紙印刷", true, MduPrint_V7::kPrinter},
    {u"ID_別紙印刷プレビュー", true, MduPrint_V7::kPreview}, {u"ID_別紙印刷PDF出力", true, MduPrint_V7::kPdf},
};

// Returns null for an ID outside the table, which is how HandleToolbarCommand tells a print
// command from a list command. The pointer refers to the constant table, so the caller neither
// frees it nor has to worry about its lifetime.
const PrintCommand* printCommand(const QString& toolId)
{
    for (const PrintCommand& c : kPrintCommands)
        if (toolId == c.toolId) return &c;
    return nullptr;
}

}  // namespace

// The base class receives this list's column numbers by position, so their order in the braces
// matters. The steps below depend on each other too: makeDetailFields comes before the Text1
// fields are placed, and the grids exist before their columns are set up and connectGrids runs.
kl_06::kl_06(QWidget* parent)
    : MunicipalityRankingWindow({kColGroup, kColBunkakai, kColAppraiser, kColSiteKey, kColUseClassKey, kColWholeRank,
                                 kColClassRank, kColumns},
                                parent)
{
    setObjectName(QStringLiteral("kl_06"));
    setWindowTitle(QStringLiteral("用途別価格・変動率順位表"));
    // Closing the window deletes it, which is why Open can create it with new and keep no pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    addCommands();
    buildTop(layout);

    auto* details = new QHBoxLayout;
    details->setContentsMargins(8, 0, 8, 2);
    makeDetailFields();
    details->addWidget(new QLabel(QStringLiteral("所在地番"), this));
    details->addWidget(Text1[0], 3);
    details->addWidget(new QLabel(QStringLiteral("用途区分"), this));
    details->addWidget(Text1[1], 1);
    details->addWidget(new QLabel(QStringLiteral("分科会名"), this));
    details->addWidget(Text1[2], 1);
    details->addWidget(Text1[3], 1);
    details->addWidget(new QLabel(QStringLiteral("タイトル年度は、メモ価格印刷のタイトル年度にて設定"), this));
    layout->addLayout(details);

    vaSpread1 = makeGrid(QStringLiteral("vaSpread1"));
    layout->addWidget(vaSpread1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(4, 0, 4, 4);
    vaSpread3 = makeGrid(QStringLiteral("vaSpread3"));
    vaSpread2 = makeGrid(QStringLiteral("vaSpread2"));
    bottom->addWidget(vaSpread3, 1);
    bottom->addWidget(vaSpread2, 2);
    layout->addLayout(bottom);
    ranking::SetupRankList(vaSpread1, kListColumns, kColumns);
    kelst::SortSiteOrderColumn(*vaSpread1, kColSiteKey, kColSite, kColSite1, kColSite2);
    setupStatistics();
    addPickList();
    connectGrids();
    // Focus coming back to the list closes an open pick list and refills the detail fields from
    // the active row, which need not have changed and so may bring no row event of its own.
    connect(vaSpread1, &grid::SpreadGrid::GotFocus, this, [this] {
        PickList->Hide();
        line_color(vaSpread1->ActiveRow(), vaSpread1->ActiveRow());
    });
}

// Menu and toolbar share the same IDs, and both end in HandleToolbarCommand. A print command added
// here also needs its entry in kPrintCommands.
void kl_06::addCommands()
{
    SSActiveToolBars1 =
        kelst::AddCommandBars(this,
                              {{u"ﾌｧｲﾙ(&F)",
                                {{u"別紙印刷", u"ID_別紙印刷"},
                                 {u"別紙印刷プレビュー", u"ID_別紙印刷プレビュー"},
                                 {u"別紙印刷PDF出力", u"ID_別紙印刷PDF出力"},
                                 {},
                                 {u"部分印刷", u"ID_部分印刷"},
                                 {u"部分印刷プレビュー", u"ID_部分印刷プレビュー"},
                                 {u"部分印刷PDF出力", u"ID_部分印刷PDF出力"},
                                 {},
                                 {u"戻る", u"ID_戻る"}}},
                               {u"編集(&E)", {{u"全ON", u"ID_全ON"}, {}, {u"全OFF", u"ID_全OFF"}}},
                               {u"ツール(&T)", {{u"所在地並替", u"ID_所在地並替"}, {}, {u"一覧ｺﾋﾟｰ", u"ID_一覧ｺﾋﾟｰ"}}}},
                              {{u"戻る", u"ID_戻る"},
                               {},
                               {u"全ON", u"ID_全ON"},
                               {u"全OFF", u"ID_全OFF"},
                               {},
                               {u"部分印刷", u"ID_部分印刷"},
                               {u"部分印刷プレビュー", u"ID_部分印刷プレビュー"},
                               {u"部分印刷PDF出力", u"ID_部分印刷PDF出力"},
                               {},
                               {u"別紙印刷", u"ID_別紙印刷"},
                               {u"別紙印刷プレビュー", u"ID_別紙印刷プレビュー"},
                               {u"別紙印刷PDF出力", u"ID_別紙印刷PDF出力"}},
                              [this](const QString& tool) { HandleToolbarCommand(tool); });
}

// The municipality, the groups of the data and the sort caption.
void kl_06::buildTop(QVBoxLayout* layout)
{
    auto* top = new QHBoxLayout;
    top->setContentsMargins(8, 4, 8, 2);
    addMunicipalityFields(top, 180);
    auto* frame = new QGroupBox(QStringLiteral("対象データ(標準地群調書参照)"), this);
    auto* frameRow = new QHBoxLayout(frame);
    const char16_t* groupCaptions[3] = {u"大代表", u"代表", u"標準地"};
    // Boxes 0 to 2 choose the groups LoadGroupTable reads and sit inside the frame. Box 3 concerns
    // the printed title, so it stays out of the frame and is placed after the call button.
    for (int i = 0; i < 4; ++i) {
        Check1[size_t(i)] = new QCheckBox(
            i < 3 ? QString::fromUtf16(groupCaptions[i]) : QStringLiteral("並替をタイトルに印字する"), this);
        Check1[size_t(i)]->setObjectName(QStringLiteral("Check1_%1").arg(i));
        if (i < 3) frameRow->addWidget(Check1[size_t(i)]);
    }
    top->addWidget(frame);
    CSCmdBtn1[0] = new QPushButton(QStringLiteral("呼出"), this);
    CSCmdBtn1[0]->setObjectName(QStringLiteral("CSCmdBtn1_0"));
    connect(CSCmdBtn1[0], &QPushButton::clicked, this, [this] { CSCmdBtn1_Click(0); });
    top->addWidget(CSCmdBtn1[0]);
    top->addWidget(Check1[3]);
    Label1[0] = makeSortCaption(QStringLiteral("Label1_0"));
    top->addWidget(Label1[0], 1);
    layout->addLayout(top);
}

kl_06::~kl_06() = default;

// The 50 rows set here last until load_mst_02 cuts or extends the grid to the number of use
// classes.
void kl_06::setupStatistics()
{
    ranking::SetupStatisticsGrid(vaSpread2);
    vaSpread3->SetMaxCols(4);
    vaSpread3->SetMaxRows(50);
    const char16_t* heads[4] = {u"用途", u"最大値", u"最小値", u"平均値"};
    for (int c = 1; c <= 4; ++c) {
        vaSpread3->SetHeaderText(c, 0, QString::fromUtf16(heads[c - 1]));
        vaSpread3->SetColWidth(c, c == 1 ? 12 : 11);
        vaSpread3->SetCol(c);
        // Row -1 stands for the whole column, so the lock and the number settings below need no
        // loop over the rows.
        vaSpread3->SetRow(-1);
        vaSpread3->SetLock(true);
        // Column 1 holds the use class name and keeps its text type; the three figures are whole
        // numbers with separators.
        if (c > 1) {
            vaSpread3->SetCellType(grid::kTypeNumber);
            vaSpread3->SetNumberDecimalPlaces(0);
            vaSpread3->SetNumberSeparator(true);
            vaSpread3->SetNumberMax(QStringLiteral("9999999999"));
        }
    }
    fixGridHeights(9);
    // The statistics by use class show all four columns whole: the grid is never
    // narrower than they are, its own scroll bar included.
    int columns = 0;
    // Starts at column 0 to count the row header as well. At 8 pixels a character, for example,
    // the four data columns of 12 + 3 × 11 = 45 characters take 360 pixels, and the header's width
    // comes on top.
    for (int c = 0; c <= vaSpread3->MaxCols(); ++c)
        columns += static_cast<int>(std::lround(vaSpread3->ColWidth(c) * vaSpread3->charPixels()));
    // The scroll bar's size hint is used because its real width is not settled before the window
    // is laid out.
    vaSpread3->setMinimumWidth(columns + vaSpread3->verticalScrollBar()->sizeHint().width() +
                               2 * vaSpread3->frameWidth() + 2);
}

void kl_06::Open() { app::HostMaximised(new kl_06); }

// Name i goes to row i + 1. Columns 2 to 4 are left untouched until showUseClassStatistics writes
// them.
void kl_06::load_mst_02()
{
    const QStringList names = ranking::UseClassNames(50);
    vaSpread3->SetMaxRows(int(names.size()));
    for (int i = 0; i < names.size(); ++i) vaSpread3->SetText(1, i + 1, vb::Variant(names[i]));
}

void kl_06::LoadGroupTable()
{
    std::vector<ranking::RankSite> sites;
    // The order is that of the boxes: 大代表, 代表, 標準地.
    const std::array<bool, 3> groups{Check1[0]->isChecked(), Check1[1]->isChecked(), Check1[2]->isChecked()};
    const auto outcome = ranking::LoadRankSites(dataFileFolder(), ImNumber1[0]->value(), ImText1[0]->text(), groups,
                                                aggregateFields(), sites);
    // Without a municipality number the list on screen stays as it is. Any other outcome goes on
    // to takeSites, even when no site was found.
    if (outcome == ranking::SitesOutcome::NoNumber) return;
    takeSites(std::move(sites));
}

// Reads the names from the grid, not from the master, so element r - 1 belongs to row r by
// construction. Blank rows are kept, since dropping one would shift the figures of all later
// classes.
QStringList kl_06::useClassNames() const
{
    QStringList classes;
    for (int r = 1; r <= vaSpread3->MaxRows(); ++r) classes << cellText(vaSpread3, 1, r);
    return classes;
}

// Needs one element for each row of vaSpread3, in the order of useClassNames; a shorter vector
// would be read past its end.
void kl_06::showUseClassStatistics(const std::vector<std::optional<ranking::ColumnStatistics>>& byUseClass)
{
    for (int r = 1; r <= vaSpread3->MaxRows(); ++r) {
        const auto& s = byUseClass[size_t(r - 1)];
        for (int c = 2; c <= 4; ++c) {
            const double v = !s ? 0 : (c == 2 ? s->maximum : c == 3 ? s->minimum : s->average);
            // A class without statistics gets empty cells instead of the placeholder 0, which also
            // clears figures left from an earlier list.
            vaSpread3->SetText(c, r, s ? vb::Variant(v) : vb::Variant(QString()));
        }
    }
}

// Fills the detail fields from Row2 and changes no colour. Row1 is only tested: if either row is
// 0, the heading, the fields keep their text.
void kl_06::line_color(int Row1, int Row2)
{
    if (Row1 == 0 || Row2 == 0) return;
    Text1[0]->setText(cellText(vaSpread1, kColAddress, Row2));
    Text1[1]->setText(cellText(vaSpread1, kColUseClass, Row2));
    Text1[2]->setText(cellText(vaSpread1, kColGroup, Row2));
    Text1[3]->setText(cellText(vaSpread1, kColBunkakai, Row2));
}

void kl_06::showFirstRow()
{
    // An empty list has no row 1 to move to.
    if (vaSpread1->MaxRows() > 0) vaSpread1->userMoveTo(kColUseClass, 1);
}

QString kl_06::mst_name(int index) const { return kl_mst::PickListMasterPath(index); }

int kl_06::KL_ListInNo(int index) const
{
    Q_UNUSED(index);
    return 0;
}

// The key code plays no part: whichever key ended the entry, the focus goes to the same place.
void kl_06::kl_SetFocus(const QString& controlName, int index, int keyCode)
{
    Q_UNUSED(keyCode);
    if (controlName != u"ImNumber1" || index != 0) return;  // the window has one entry field
    focusAfterMunicipality();
}

void kl_06::HandleToolbarCommand(const QString& toolId)
{
    if (const PrintCommand* print = printCommand(toolId)) {
        // The marks are checked before the file dialog, so nobody chooses a PDF file for a print
        // that has no rows. Cancelling the dialog ends the command before a print method is
        // called.
        if (!ranking::AnyMarkedToPrint(*vaSpread1)) return;
        if (print->kind == MduPrint_V7::kPdf) {
            if (!MduFileOperation::ChoosePdfOutput(this)) return;
        }
        if (print->sheet) kl_06_2_prn(print->kind);
        else kl_06_prn(print->kind);
    } else {
        // Every ID outside kPrintCommands arrives here, 戻る and the sort and copy commands
        // included.
        handleListCommand(toolId, AddressTie::Appraiser);
    }
}
