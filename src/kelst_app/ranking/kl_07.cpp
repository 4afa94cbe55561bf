/*
 * Ranks standard sites across several municipalities: the user ticks municipalities in one list
 * and use classes in a second, and a run fills the third list with the leading sites of each
 * ticked pair. KEISAN walks the municipalities and appendSites the use classes, asking
 * ranking::ListSites for one pair at a time and appending its sites to vaSpread3. The group check
 * boxes narrow the choice, and the order buttons set the direction. Disp must run after
 * construction to fill the lists and restore the stored state; closeEvent compares against the
 * state taken there to decide whether to store the table.
 */
#include "platform/outside_headers.h"

#include "ranking/kl_07.h"

#include "common/ClsIME.h"
#include "common/database_access.h"
#include "common/file_dialogs.h"
#include "common/grid_helpers.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/site_match_key.h"
#include "common/value_conversion.h"
#include "kit/command_bars.h"
#include "kit/hosted_window.h"
#include "masters/master_files.h"
#include "neighbour/list_grids.h"
#include "platform/fs/path.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "print/MduPrint_V7.h"
#include "ranking/aggregation_fields.h"
#include "ranking/rank_list_sites.h"
#include "ranking/rank_list_state.h"
#include "ranking/ranking_commands.h"
#include "ranking/ranking_grids.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using grid::ColumnDef;
using neighbour::CellText;

// The mark is the one unlocked column, so the user can tick rows but cannot alter a code or a
// name.
const ColumnDef kMunicipalityColumns[3] = {
    {u"印", grid::kTypeCheck, 2.87, false, 0, 0, 0},
    {u"ｺｰﾄﾞ", grid::kTypeNumber, 4.62, true, 0, -999, 999},
    {u"市区町村", grid::kTypeEdit, 13, true, 20, 0, 0},
};
const ColumnDef kUseClassColumns[2] = {
    {u"印", grid::kTypeCheck, 2.87, false, 0, 0, 0},
    {u"用途区分", grid::kTypeEdit, 4.75, true, 4, 0, 0},
};
// The mark of the ranking list is locked: the window's click rule turns it over, and
// a tick of the grid's own would undo it.
const ColumnDef kRankColumns[kl_07::kListColumns] = {
    {u"印", grid::kTypeCheck, 3.0, true, 0, 0, 0},
    {u"ｺｰﾄﾞ", grid::kTypeNumber, 4.37, true, 0, -9999, 9999},
    {u"市区町村", grid::kTypeEdit, 13, true, 20, 0, 0},
    {u"標準宅地", grid::kTypeEdit, 17.37, true, 40, 0, 0},
    {u"番", grid::kTypeNumber, 5.37, true, 0, -9999, 9999},
    {u"号", grid::kTypeNumber, 6.5, true, 0, -999999, 999999},
    {u"所在地番", grid::kTypeEdit, 14.0, true, 160, 0, 0},
    {u"用途", grid::kTypeEdit, 5.25, true, 4, 0, 0},
    {u"標準価格", grid::kTypeNumber, 10.85, true, 0, -999999999, 999999999},
    {u"群区分", grid::kTypeEdit, 6.87, true, 6, 0, 0},
    {u"分科会", grid::kTypeEdit, 10.75, true, 16, 0, 0},
    {u"担当鑑定評価員", grid::kTypeEdit, 13.75, true, 20, 0, 0},
    {u"用途区分№", grid::kTypeNumber, 10.09, true, 0, -999, 999},
    {u"宅地番号", grid::kTypeEdit, 21.5, true, 60, 0, 0},
};

// The entries are matched by position, so their order must follow ListedSiteColumns and not the
// enum. Every column of the ranking list but the mark is mapped; the 0 after the price is no
// column of this list.
const ranking::ListedSiteColumns kListedColumns{kl_07::kColNumber,         kl_07::kColName,     kl_07::kColSite,
                                                kl_07::kColSite1,          kl_07::kColSite2,    kl_07::kColAddress,
                                                kl_07::kColUseClass,       kl_07::kColPrice,    0,
                                                kl_07::kColGroup,          kl_07::kColBunkakai, kl_07::kColAppraiser,
                                                kl_07::kColUseClassNumber, kl_07::kColSiteKey};

}  // namespace

// The buttons and grids are made first because the two build steps only place them in layouts. The
// columns must also be set up before buildChoiceLists, which works out the list widths from them.
// The window deletes itself when closed, so no pointer to it may be used after that.
kl_07::kl_07(QWidget* parent) : AcrossRankingWindow(parent)
{
    setObjectName(QStringLiteral("kl_07"));
    setWindowTitle(QStringLiteral("市町村別価格順位表"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    addCommands();

    // The index decides what a button does: 0 starts the run, then each grid has a pair, on before
    // off. CSCmdBtn1_Click computes the grid from this order, so the captions and that method must
    // change together.
    const char16_t* captions[7] = {u"計算開始", u"全ON", u"全OFF", u"全ON", u"全OFF", u"全ON", u"全OFF"};
    for (int i = 0; i < 7; ++i) {
        CSCmdBtn1[size_t(i)] = new QPushButton(QString::fromUtf16(captions[i]), this);
        CSCmdBtn1[size_t(i)]->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(i));
        connect(CSCmdBtn1[size_t(i)], &QPushButton::clicked, this, [this, i] { CSCmdBtn1_Click(i); });
    }
    CSCmdBtn1[0]->setMinimumSize(125, 40);
    vaSpread1 = new grid::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread2 = new grid::SpreadGrid(this);
    vaSpread2->setObjectName(QStringLiteral("vaSpread2"));
    vaSpread3 = new grid::SpreadGrid(this);
    vaSpread3->setObjectName(QStringLiteral("vaSpread3"));
    grid::SetupColumns(*vaSpread1, kMunicipalityColumns, 3);
    grid::SetupColumns(*vaSpread2, kUseClassColumns, 2);
    ranking::SetupAcrossRankList(vaSpread3, vaSpread2, kRankColumns, kColPrice);
    kelst::SortSiteOrderColumn(*vaSpread3, kColSiteKey, kColSite, kColSite1, kColSite2);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(4, 2, 4, 4);
    buildChoiceLists(body);
    buildRankPane(body);
    layout->addLayout(body, 1);

    connectLists();
    // Entering any of the lists turns the IME mode off. ime_ exists only from Disp on, and focus
    // may arrive earlier, hence the test.
    for (grid::SpreadGrid* g : {vaSpread1, vaSpread2, vaSpread3})
        connect(g, &grid::SpreadGrid::GotFocus, this, [this] {
            if (ime_) ime_->SetIMEMode(false);
        });
}

void kl_07::addCommands()
{
    // Each entry pairs a caption with a tool id. HandleToolbarCommand compares the ids literally,
    // so a caption may change freely but an id must change in both places; an empty entry carries
    // neither.
    SSActiveToolBars1 = kelst::AddCommandBars(this,
                                              {{u"ﾌｧｲﾙ(&F)",
                                                {{u"価格順位表印刷", u"ID_価格順位表印刷"},
                                                 {},
                                                 {u"プレビュー", u"ID_プレビュー"},
                                                 {},
                                                 {u"PDF出力", u"ID_PDF出力"},
                                                 {},
                                                 {u"戻る", u"ID_戻る"},
                                                 {}}},
                                               {u"ツール(&T)",
                                                {{u"市区町村再読込", u"ID_市区町村再読込"},
                                                 {},
                                                 {u"用途区分再読込", u"ID_用途区分再読込"},
                                                 {},
                                                 {u"一覧ｺﾋﾟｰ", u"ID_一覧ｺﾋﾟｰ"},
                                                 {}}}},
                                              {{u"戻る", u"ID_戻る"},
                                               {},
                                               {u"価格順位表印刷", u"ID_価格順位表印刷"},
                                               {},
                                               {u"プレビュー", u"ID_プレビュー"},
                                               {},
                                               {u"PDF出力", u"ID_PDF出力"},
                                               {}},
                                              [this](const QString& tool) { HandleToolbarCommand(tool); });
}

// The municipalities over the use classes, each under its tick buttons.
void kl_07::buildChoiceLists(QHBoxLayout* body)
{
    auto* left = new QVBoxLayout;
    auto* marks1 = ranking::ButtonPair(CSCmdBtn1[1], CSCmdBtn1[2]);
    left->addLayout(marks1);
    // Each list as wide as its row numbers, its columns and its scroll bar in the grid's
    // font: it opens at its left edge, the mark in view and the longest name whole.
    auto fullWidth = [](grid::SpreadGrid* g, int lastCol) {
        // Column 0, the row numbers, is counted too. Widths are held in characters and rounded to
        // pixels one column at a time: 4.62 characters at 8 pixels each make 36.96, so 37.
        int width = 2 * g->frameWidth() + g->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
        for (int c = 0; c <= lastCol; ++c) width += int(std::lround(g->ColWidth(c) * g->charPixels()));
        return width;
    };
    // 200 pixels is the least width, for a font so small that the columns would need less.
    vaSpread1->setFixedWidth(std::max(200, fullWidth(vaSpread1, 3)));
    left->addWidget(vaSpread1, 3);
    auto* classes = new QHBoxLayout;
    vaSpread2->setFixedWidth(std::max(120, fullWidth(vaSpread2, 2)));
    classes->addWidget(vaSpread2);
    auto* classSide = new QVBoxLayout;
    classSide->addWidget(CSCmdBtn1[3]);
    classSide->addWidget(CSCmdBtn1[4]);
    // The ten points are written out in this text and not taken from kPerUseClass; a change of
    // that constant has to be made here as well.
    Label1 = new QLabel(QStringLiteral("対象データは用途区分別に１０ポイントのみです"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setFixedWidth(72);
    classSide->addWidget(Label1);
    classSide->addStretch();
    classes->addLayout(classSide);
    left->addLayout(classes, 2);
    body->addLayout(left);
}

// The order, the groups and the run over the ranked list.
void kl_07::buildRankPane(QHBoxLayout* body)
{
    auto* right = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    auto* marks3 = new QVBoxLayout;
    marks3->addWidget(CSCmdBtn1[5]);
    marks3->addWidget(CSCmdBtn1[6]);
    top->addLayout(marks3);
    top->addSpacing(40);
    auto* order = new QGroupBox(QStringLiteral("価格順"), this);
    auto* orderRows = new QVBoxLayout(order);
    Option1[0] = new QRadioButton(QStringLiteral("最高価格"), order);
    Option1[1] = new QRadioButton(QStringLiteral("最低価格"), order);
    for (int i = 0; i < 2; ++i) {
        Option1[size_t(i)]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        orderRows->addWidget(Option1[size_t(i)]);
    }
    // Highest price first is the starting choice; appendSites reads this button as descending
    // order, and the other one merely by its being unchecked.
    Option1[0]->setChecked(true);
    top->addWidget(order);
    top->addWidget(ranking::MakeGroupChecks(this, Check1));
    top->addWidget(CSCmdBtn1[0]);
    top->addStretch();
    right->addLayout(top);
    right->addWidget(vaSpread3, 1);
    body->addLayout(right, 1);
}

kl_07::~kl_07() = default;

void kl_07::Open() { app::HostMaximised(new kl_07); }

// Brings the window to its opening state and shows it. The order matters: the stored table is
// loaded before the defaults are considered, and the comparison state is taken last.
void kl_07::Disp()
{
    ime_ = std::make_unique<ClsIME>();
    for (grid::SpreadGrid* g : {vaSpread1, vaSpread2, vaSpread3}) ime_->SetContext(g);
    ZpfGetShukeiKomoku();
    kelst::LoadTable07(*this);
    // With no stored table the lists are filled from the title file and the use classes, and the
    // two clicks then tick every row of both. The marking has to follow the loading, since it
    // works on rows that are already there.
    if (!ZkGlobal::FileExists(kelst::Table07Path())) {
        load_kl_01();
        load_mst_02();
        CSCmdBtn1_Click(1);
        CSCmdBtn1_Click(3);
    }
    vaSpread2->SetCol(2);
    vaSpread2->SetRow(1);
    vaSpread2->Action(grid::kActionActiveCell);
    DAV_EVI::RestoreGridLayout(vaSpread3, objectName(), QStringLiteral("vaSpread3"));
    // Taken after all the steps above, so that what they put in the table does not count as a
    // change by the user when the window closes.
    loadedState_ = kelst::Table07(*this);
    show();
}

// Takes the aggregation item from the data folder, falling back to 今回標準価格 when none is recorded,
// and then renames the price column. The item must be set first, because GetPriceCaption builds
// the heading from it.
void kl_07::ZpfGetShukeiKomoku()
{
    const QString item = kelst::ReadAggregationItem(dataFileFolder());
    CachedAggregationItem = item.isEmpty() ? QStringLiteral("今回標準価格") : item;
    vaSpread3->SetHeaderText(kColPrice, 0, GetPriceCaption());
}

QString kl_07::GetPriceCaption() const { return PriceCaption(CachedAggregationItem); }

void kl_07::load_kl_01()
{
    const std::optional<neighbour::TitleLists> lists = ranking::ReadTitleFile(dataFileFolder());
    // Without a readable title record or any municipality in it, the list keeps the rows it
    // already has instead of being emptied.
    if (!lists || !lists->titleFound || lists->municipalities.empty()) return;
    ranking::FillMunicipalityRows(*vaSpread1, lists->municipalities, 1, kColNumber, kColName, 0);
}

// Only the names in column 2 are written. A tick therefore stays on its row number and does not
// follow its name if the use classes have changed order; rows beyond the new count are dropped.
void kl_07::load_mst_02()
{
    const QStringList names = ranking::UseClassNames(50);
    vaSpread2->SetMaxRows(int(names.size()));
    for (int i = 0; i < names.size(); ++i) vaSpread2->SetText(2, i + 1, vb::Variant(names[i]));
}

// Builds the ranking list anew from the ticked municipalities and use classes. Both checks stand
// before the list is cleared, so a refused run leaves the previous result in place.
void kl_07::KEISAN()
{
    if (neighbour::MarkedRows(*vaSpread2).count == 0) {
        ui::MsgBox(QStringLiteral("計算したい用途に印を付けて下さい。"), ui::vbExclamation);
        return;
    }
    const neighbour::Marked municipalities = neighbour::MarkedRows(*vaSpread1);
    if (municipalities.count == 0) {
        ui::MsgBox(QStringLiteral("計算したい市区町村に印をつけて下さい。"), ui::vbExclamation);
        return;
    }
    // The wait cursor and the stopped redraw are undone only at the end of the method; a return
    // added in between would have to undo both.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    vaSpread3->SetReDraw(false);
    vaSpread3->SetMaxRows(0);
    // A single ticked group is enough to choose the filtered way; with none ticked, sites are
    // listed without regard to groups.
    const bool grouped = Check1[0]->isChecked() || Check1[1]->isChecked() || Check1[2]->isChecked();
    const QString folder = dataFileFolder();
    int Y = 0;
    for (size_t i = 0; i < municipalities.rows.size(); ++i) {
        // rows and numbers run in parallel: entry i of one belongs to entry i of the other. A
        // ticked row without a code has the number 0 and is passed over.
        const double number = municipalities.numbers[i];
        if (number == 0) continue;
        // A municipality needs both its memo price file and its site record file; if either is
        // missing it is skipped without a message and the run goes on with the next.
        if (!ZkGlobal::FileExists(kelst::FindMunicipalityFile(folder, number, kelst::MemoPriceFile)) ||
            !ZkGlobal::FileExists(kelst::FindMunicipalityFile(folder, number, kelst::SiteRecordFile)))
            continue;
        if (grouped) keisan_youto2(Y, number, CellText(*vaSpread1, kColName, municipalities.rows[i]));
        else keisan_youto(Y, number);
    }
    vaSpread3->SetReDraw(true);
    QApplication::restoreOverrideCursor();
}

// No name is passed, since the ungrouped way does not report missing memo prices.
void kl_07::keisan_youto(int& Y, double sikuno) { appendSites(Y, sikuno, QString(), false); }

void kl_07::keisan_youto2(int& Y, double sikuno, const QString& sikumei) { appendSites(Y, sikuno, sikumei, true); }

// Works through the ticked use classes in list order, adding the sites of each below what is
// already listed. Y is overwritten with the number of each new row; if nothing is added it keeps
// its former value.
void kl_07::appendSites(int& Y, double sikuno, const QString& sikumei, bool grouped)
{
    ranking::ListRequest request;
    request.priceField = kelst::GetAggregatePriceField();
    request.descending = Option1[0]->isChecked();
    // In the ungrouped way all three flags are false, whatever the boxes show.
    for (int k = 0; k < 3; ++k) request.groups[size_t(k)] = grouped && Check1[size_t(k)]->isChecked();
    const QString folder = dataFileFolder();
    for (int r = 1; r <= vaSpread2->MaxRows(); ++r) {
        if (CellText(*vaSpread2, 1, r) != u"1") continue;
        // One use class is asked for at a time, so that the limit of ten applies to each class and
        // not to the municipality. Three ticked classes with 12, 10 and 4 sites give 10 + 10 + 4 =
        // 24 rows.
        request.useClasses = QStringList{vb::RTrim(CellText(*vaSpread2, 2, r))};
        std::vector<ranking::ListedSite> sites;
        const ranking::ListOutcome outcome = ranking::ListSites(folder, sikuno, request, sites);
        // Either of these outcomes ends the whole municipality, not just this use class. Rows
        // already appended stay, and KEISAN continues with the next municipality.
        if (outcome == ranking::ListOutcome::NoMemoPrices) {
            if (grouped) ui::MsgBox(sikumei + QStringLiteral("のメモ価格は存在しません！"), ui::vbExclamation);
            return;
        }
        if (outcome == ranking::ListOutcome::NoGroups) {
            ui::MsgBox(sikumei + QStringLiteral("の群調書は存在しません！"), ui::vbExclamation);
            return;
        }
        // The cut keeps the front of the list, so the direction set in the request decides which
        // ten sites remain.
        if (sites.size() > size_t(kPerUseClass)) sites.resize(kPerUseClass);
        for (const ranking::ListedSite& s : sites) {
            // The row comes from the grid's own count and not from Y, so each municipality
            // continues below the one before it.
            Y = vaSpread3->MaxRows() + 1;
            vaSpread3->SetMaxRows(Y);
            writeListedSite(Y, s, kListedColumns, grouped);
        }
    }
}

void kl_07::DATA_SORT(int retuno, int gyouno)
{
    const int last = vaSpread1->DataRowCnt();
    if (last < 6) return;
    vaSpread1->SetCol(1);
    vaSpread1->SetRow(6);
    vaSpread1->SetCol2(vaSpread1->MaxCols());
    vaSpread1->SetRow2(last);
    vaSpread1->ClearSortKeys();
    vaSpread1->SetSortKey(1, retuno);
    vaSpread1->SetSortKeyOrder(1, gyouno == 4 ? 1 : 2);
    // The two tie columns are those of the ranking list; the municipality list has
    // no such columns, so only what it has takes part.
    int key = 1;
    for (int c : {kColUseClassNumber, kColSiteKey})
        if (c <= vaSpread1->MaxCols()) {
            vaSpread1->SetSortKey(++key, c);
            vaSpread1->SetSortKeyOrder(key, 1);
        }
    vaSpread1->Action(grid::kActionSort);
    vaSpread1->Refresh();
}

void kl_07::CSCmdBtn1_Click(int index)
{
    grid::SpreadGrid* grids[3] = {vaSpread1, vaSpread2, vaSpread3};
    // Two buttons share a grid, and an odd index ticks while an even one clears: 4 gives (4 - 1) /
    // 2 = 1, the use classes, and clears them.
    if (index == 0) KEISAN();
    else if (index >= 1 && index <= 6) neighbour::MarkAll(*grids[(index - 1) / 2], index % 2 == 1);
}

// Carries out the print commands and the return itself and passes every other id on to
// HandleListCommand, together with the two reload steps.
void kl_07::HandleToolbarCommand(const QString& toolId)
{
    const bool print = toolId == u"ID_価格順位表印刷" || toolId == u"ID_プレビュー" || toolId == u"ID_PDF出力";
    // Checked once for all three print commands, and before the PDF file is asked for, so that
    // nobody chooses a file when no row is marked.
    if (print && !ranking::AnyMarkedToPrint(*vaSpread3)) return;
    if (toolId == u"ID_戻る") {
        close();
    } else if (toolId == u"ID_価格順位表印刷") {
        kl_07_prn(MduPrint_V7::kPrinter);
    } else if (toolId == u"ID_プレビュー") {
        kl_07_prn(MduPrint_V7::kPreview);
    } else if (toolId == u"ID_PDF出力") {
        // The output file has to be chosen before the print starts; giving up the choice ends the
        // command.
        if (!MduFileOperation::ChoosePdfOutput(this)) return;
        kl_07_prn(MduPrint_V7::kPdf);
    } else {
        ranking::HandleListCommand(
            toolId, vaSpread1, [this] { load_kl_01(); }, [this] { load_mst_02(); });
    }
}

void kl_07::closeEvent(QCloseEvent* event)
{
    // A close keeps the table the user changed; a file that cannot take it asks before
    // it is lost. A table left as the window opened on it is not stored again.
    app::CloseHostedWindowIf(
        event, closed_,
        [this] {
            // The comparison comes first, so an unchanged table is neither stored nor asked about.
            // Otherwise the result of SaveOnLeaving decides whether the window may close.
            return kelst::Table07(*this) == loadedState_ ||
                   app::SaveOnLeaving(windowTitle(), [this] { return kelst::SaveTable07(*this); });
        },
        [this] {
            // The grid layout is stored apart from the table, under the same two names with which
            // Disp restores it; changing them in one place would lose the layout. ime_ is empty if
            // Disp has never run.
            DAV_EVI::SaveGridLayout(vaSpread3, objectName(), QStringLiteral("vaSpread3"));
            if (ime_) ime_->ReleaseContext();
        });
}
