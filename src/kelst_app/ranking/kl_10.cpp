/*
 * Builds the ranking window for one municipality and supplies the steps that its base class calls.
 * A calculation in the base runs loadSites, which comes to LoadTable10 here: the ticks of
 * vaSpread3 and the chosen abbreviation become an ItemChoice, and the sites read with it go back
 * through takeSites. The base then ranks them, asks useClassNames for the classes and returns
 * their figures to showUseClassStatistics. Both walk the columns of vaSpread3 in the same order,
 * so load_mst_02 has to fill that grid before anything is calculated.
 */
#include "platform/outside_headers.h"

#include "ranking/kl_10.h"

#include "common/ClsIME.h"
#include "common/database_access.h"
#include "common/file_dialogs.h"
#include "common/form_utilities.h"
#include "common/grid_helpers.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/site_match_key.h"
#include "common/value_conversion.h"
#include "kit/command_bars.h"
#include "kit/hosted_window.h"
#include "masters/code_pick_list.h"
#include "masters/master_files.h"
#include "neighbour/list_grids.h"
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
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using neighbour::CellText;

// The position in this table is the column number, counted from 1. The entry "分科会" stands
// fourteenth and so matches kColBunkakai = 14. Inserting or moving an entry means changing the
// Column values in the header and the shared column numbers with it.
const ranking::ListColumnHead kRankListHeads[kl_10::kColumns] = {
    {u"印", grid::kTypeCheck, 2.87},
    {u"前回順位", grid::kTypeNumber, 4.75},
    {u"標準宅地", grid::kTypeEdit, 17.37},
    {u"番", grid::kTypeNumber, 5.12},
    {u"号", grid::kTypeNumber, 6.12},
    {u"所在地番", grid::kTypeEdit, 15.38},
    {u"用途", grid::kTypeEdit, 4.5},
    {u"今回　　　標準価格Ａ", grid::kTypeNumber, 11},
    {u"前回　　　　標準価格Ｂ", grid::kTypeNumber, 11},
    {u"今回　　　鑑定価格Ｃ", grid::kTypeNumber, 11},
    {u"前回　　　　鑑定価格Ｄ", grid::kTypeNumber, 11},
    {u"Ａ/Ｂ (%)", grid::kTypeFloat, 5},
    {u"Ｃ/Ｄ (%)", grid::kTypeFloat, 5},
    {u"分科会", grid::kTypeEdit, 8.75},
    {u"担当鑑定評価員", grid::kTypeEdit, 13.58},
    {u"キー1", grid::kTypeEdit, 19.75},
    {u"キー2", grid::kTypeEdit, 9.08},
    {u"全体並替", grid::kTypeNumber, 5},
    {u"用途並替", grid::kTypeNumber, 5},
};

}  // namespace

// The order of the steps matters. buildTop creates vaSpread3 and buildBottom creates vaSpread2,
// setupStatistics formats both, and connectGrids comes last because it connects all three grids.
kl_10::kl_10(QWidget* parent)
    : MunicipalityRankingWindow(
          {0, kColBunkakai, kColAppraiser, kColSiteKey, kColUseClassKey, kColWholeRank, kColClassRank, kColumns},
          parent)
{
    setObjectName(QStringLiteral("kl_10"));
    setWindowTitle(QStringLiteral("項目別価格・変動率順位表"));
    // Open keeps no pointer to the window it creates; this attribute lets Qt delete the window
    // once its close is accepted.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    addCommands();
    buildTop(layout);

    vaSpread1 = makeGrid(QStringLiteral("vaSpread1"));
    layout->addWidget(vaSpread1, 1);

    buildBottom(layout);
    // kColBunkakai - 1 is 13, the last of the price and rate columns, so the value follows if the
    // columns after them move.
    ranking::SetupRankList(vaSpread1, kRankListHeads, kColBunkakai - 1);
    kelst::SortSiteOrderColumn(*vaSpread1, kColSiteKey, kColSite, kColSite1, kColSite2);
    setupStatistics();

    connectGrids();
}

// Menu and toolbar entries share one handler and are told apart only by their ID text. An ID
// changed here must be changed in HandleToolbarCommand or handleListCommand too, or the command
// does nothing.
void kl_10::addCommands()
{
    SSActiveToolBars1 =
        kelst::AddCommandBars(this,
                              {{u"ﾌｧｲﾙ(&F)",
                                {{u"部分印刷", u"ID_部分印刷"},
                                 {u"プレビュー", u"ID_プレビュー"},
                                 {u"PDF出力", u"ID_PDF出力"},
                                 {},
                                 {u"戻る", u"ID_戻る"}}},
                               {u"編集(&E)",
                                {{u"全ON", u"ID_全ON"},
                                 {u"全OFF", u"ID_全OFF"},
                                 {},
                                 {u"用途区分全ON", u"ID_用途区分全ON"},
                                 {u"用途区分全OFF", u"ID_用途区分全OFF"}}},
                               {u"ツール(&T)", {{u"所在地並替", u"ID_所在地並替"}, {}, {u"一覧ｺﾋﾟｰ", u"ID_一覧ｺﾋﾟｰ"}}}},
                              {{u"戻る", u"ID_戻る"},
                               {},
                               {u"全ON", u"ID_全ON"},
                               {u"全OFF", u"ID_全OFF"},
                               {},
                               {u"部分印刷", u"ID_部分印刷"},
                               {u"プレビュー", u"ID_プレビュー"},
                               {u"PDF出力", u"ID_PDF出力"},
                               {},
                               {u"用途区分全ON", u"ID_用途区分全ON"},
                               {u"用途区分全OFF", u"ID_用途区分全OFF"}},
                              [this](const QString& tool) { HandleToolbarCommand(tool); });
}

// The municipality, the method of calculation with the abbreviation, and the use classes.
void kl_10::buildTop(QVBoxLayout* layout)
{
    auto* top = new QHBoxLayout;
    top->setContentsMargins(8, 4, 8, 2);
    auto* choice = new QVBoxLayout;
    auto* municipality = new QHBoxLayout;
    addMunicipalityFields(municipality, 160);
    // addPickList installs the same filter again. Qt then moves it to the front instead of calling
    // it twice, so the later call decides the order.
    ImNumber1[0]->installEventFilter(this);
    addPickList();
    municipality->addStretch();
    choice->addLayout(municipality);
    auto* mode = new QHBoxLayout;
    auto* frame = new QGroupBox(QStringLiteral("計算方法"), this);
    auto* frameRow = new QHBoxLayout(frame);
    Option1[0] = new QRadioButton(QStringLiteral("用途"), frame);
    Option1[1] = new QRadioButton(QStringLiteral("略称"), frame);
    for (int i = 0; i < 2; ++i) {
        Option1[size_t(i)]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        frameRow->addWidget(Option1[size_t(i)]);
    }
    Option1[0]->setChecked(true);
    mode->addWidget(frame);
    auto* abbreviation = new QVBoxLayout;
    abbreviation->addWidget(new QLabel(QStringLiteral("略　称"), this));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->setMinimumWidth(120);
    // The filter lets eventFilter see the focus arriving in this box, which is when the
    // abbreviations of the current municipality are read.
    Combo1->installEventFilter(this);
    abbreviation->addWidget(Combo1);
    mode->addLayout(abbreviation);
    CSCmdBtn1[0] = new QPushButton(QStringLiteral("計算"), this);
    CSCmdBtn1[0]->setObjectName(QStringLiteral("CSCmdBtn1_0"));
    CSCmdBtn1[0]->setMinimumHeight(40);
    connect(CSCmdBtn1[0], &QPushButton::clicked, this, [this] { CSCmdBtn1_Click(0); });
    mode->addWidget(CSCmdBtn1[0]);
    choice->addLayout(mode);
    top->addLayout(choice);
    vaSpread3 = makeGrid(QStringLiteral("vaSpread3"));
    top->addWidget(vaSpread3, 1);
    layout->addLayout(top);
}

// The facts of the current row beside the statistics.
void kl_10::buildBottom(QVBoxLayout* layout)
{
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 0, 4, 4);
    auto* details = new QVBoxLayout;
    const char16_t* labels[3] = {u"所在地番", u"用途区分", u"分科会名"};
    makeDetailFields();
    // There are four fields but three labels. The last line, which line_color fills with the
    // appraiser, gets an empty label of the same width so that the fields stay aligned.
    for (int i = 0; i < 4; ++i) {
        auto* line = new QHBoxLayout;
        auto* label = new QLabel(i < 3 ? QString::fromUtf16(labels[i]) : QString(), this);
        label->setFixedWidth(60);
        line->addWidget(label);
        line->addWidget(Text1[size_t(i)]);
        details->addLayout(line);
    }
    Check1[3] = new QCheckBox(QStringLiteral("並替をタイトルに印字する"), this);
    Check1[3]->setObjectName(QStringLiteral("Check1_3"));
    details->addWidget(Check1[3]);
    // makeSortCaption also keeps this label for the base class, which writes the caption of each
    // calculation and sort into it. KL_10_prn reads the same text through Label2[2].
    Label2[2] = makeSortCaption(QStringLiteral("Label2_2"));
    details->addWidget(Label2[2]);
    bottom->addLayout(details, 1);
    vaSpread2 = makeGrid(QStringLiteral("vaSpread2"));
    bottom->addWidget(vaSpread2, 2);
    layout->addLayout(bottom);
}

kl_10::~kl_10() = default;

void kl_10::setupStatistics()
{
    ranking::SetupStatisticsGrid(vaSpread2);
    // All fifty possible columns are formatted here; load_mst_02 later cuts the grid to the
    // classes that exist.
    vaSpread3->SetMaxCols(kUseClassLimit);
    vaSpread3->SetMaxRows(5);
    const char16_t* rows[5] = {u"印", u"用途", u"最大値", u"最小値", u"平均値"};
    for (int r = 1; r <= 5; ++r) vaSpread3->SetText(0, r, vb::Variant(QString::fromUtf16(rows[r - 1])));
    // The columns are headed by their use class in row 2, not by letters.
    for (int c = 1; c <= kUseClassLimit; ++c) vaSpread3->SetHeaderText(c, 0, QStringLiteral(" "));
    vaSpread3->SetColWidth(-1, 8);
    vaSpread3->SetColWidth(0, 6);
    // Column -1 stands for every column of the row. Only the tick row can be edited, the class
    // names stay locked as plain cells, and rows 3 to 5 are locked whole numbers with separators.
    for (int r = 1; r <= 5; ++r) {
        vaSpread3->SetCol(-1);
        vaSpread3->SetRow(r);
        vaSpread3->SetLock(r != 1);
        if (r == 1) {
            vaSpread3->SetCellType(grid::kTypeCheck);
            vaSpread3->SetTypeCenter(true);
        } else if (r >= 3) {
            vaSpread3->SetCellType(grid::kTypeNumber);
            vaSpread3->SetNumberDecimalPlaces(0);
            vaSpread3->SetNumberSeparator(true);
            vaSpread3->SetNumberMax(QStringLiteral("999999999"));
        }
    }
    fixGridHeights(7);
}

void kl_10::Open() { app::HostMaximised(new kl_10); }

// Disp calls this after load_mst_02, so the ticks reach exactly the columns that hold a use class.
// Every class starts ticked.
void kl_10::resetChoices()
{
    Combo1->clear();
    Combo1->setCurrentText(QString());
    setUseClassTicks(QStringLiteral("1"));
}

// The grid is widened to the limit before the names are written, as an earlier call may have
// narrowed it. It is then cut to their number: with 12 names it ends at column 12, and the loops
// that run to MaxCols meet no nameless class.
void kl_10::load_mst_02()
{
    const QStringList names = ranking::UseClassNames(kUseClassLimit);
    vaSpread3->SetMaxCols(kUseClassLimit);
    for (int c = 1; c <= names.size(); ++c) vaSpread3->SetText(c, 2, vb::Variant(names[c - 1]));
    vaSpread3->SetMaxCols(int(names.size()));
}

void kl_10::setUseClassTicks(const QString& value)
{
    for (int c = 1; c <= vaSpread3->MaxCols(); ++c) vaSpread3->SetText(c, 1, vb::Variant(value));
}

// Runs whenever Combo1 gets the focus. A missing or unknown number returns before the box is
// cleared, so the old abbreviations stay. If the site records do not exist, the box has already
// been emptied and remains so.
void kl_10::load_riyaku()
{
    const double number = ImNumber1[0]->value();
    if (number == 0) {
        ui::MsgBox(QStringLiteral("市区町村コードを入力して下さい。"), ui::vbExclamation);
        return;
    }
    // A number the master does not hold is said by its field; nothing is read for it.
    const std::optional<QString> known = PickList->Field()->NameOf(number);
    // Only a look-up that answers with an empty name stops here. If NameOf gives no answer at all,
    // the code goes on to the test for the file.
    if (known && known->isEmpty()) return;
    // Clearing and refilling would otherwise send change signals of the box for values the user
    // never chose.
    const QSignalBlocker blocker(Combo1);
    Combo1->clear();
    Combo1->setCurrentText(QString());
    if (!ZkGlobal::FileExists(kelst::FindMunicipalityFile(dataFileFolder(), number, kelst::SiteRecordFile))) {
        ui::MsgBox(ImText1[0]->text() + QStringLiteral("の標準宅地調書は存在しません！"), ui::vbExclamation);
        return;
    }
    Combo1->addItems(ranking::Abbreviations(dataFileFolder(), number));
    // Qt selects the first entry when items are added to an empty box. The selection and the text
    // are taken back so that no abbreviation is chosen unasked.
    Combo1->setCurrentIndex(-1);
    Combo1->setCurrentText(QString());
}

// Without a municipality number the sites already listed stay. Every other outcome replaces them,
// even when the vector is empty, so the list never shows sites of an earlier choice.
void kl_10::LoadTable10()
{
    ranking::ItemChoice choice;
    choice.byAbbreviation = Option1[1]->isChecked();
    choice.abbreviation = Combo1->currentText();
    // Row 1 holds the tick and row 2 the name of the same class. With columns 1 and 3 ticked, the
    // choice holds those two names in column order.
    for (int c = 1; c <= vaSpread3->MaxCols(); ++c)
        if (CellText(*vaSpread3, c, 1) == u"1") choice.useClasses << CellText(*vaSpread3, c, 2);
    std::vector<ranking::RankSite> sites;
    const auto outcome = ranking::LoadItemSites(dataFileFolder(), ImNumber1[0]->value(), ImText1[0]->text(), choice,
                                                aggregateFields(), sites);
    if (outcome == ranking::SitesOutcome::NoNumber) return;
    takeSites(std::move(sites));
}

// The position in this list carries meaning: entry c - 1 belongs to column c, and
// showUseClassStatistics reads its figures back by the same rule.
QStringList kl_10::useClassNames() const
{
    QStringList classes;
    for (int c = 1; c <= vaSpread3->MaxCols(); ++c) classes << vb::RTrim(CellText(*vaSpread3, c, 2));
    return classes;
}

// byUseClass must have an entry for each column of vaSpread3, because it is indexed without a
// check. A class without figures gets blank cells, which keeps it apart from a class whose value
// is really 0.
void kl_10::showUseClassStatistics(const std::vector<std::optional<ranking::ColumnStatistics>>& byUseClass)
{
    for (int c = 1; c <= vaSpread3->MaxCols(); ++c) {
        const auto& s = byUseClass[size_t(c - 1)];
        // The zeros only fill the array when there are no figures; the loop below then writes an
        // empty text in their place. Row 3 takes shown[0], the maximum, and row 5 takes shown[2],
        // the average.
        const double shown[3] = {s ? s->maximum : 0, s ? s->minimum : 0, s ? s->average : 0};
        for (int r = 3; r <= 5; ++r) vaSpread3->SetText(c, r, s ? vb::Variant(shown[r - 3]) : vb::Variant(QString()));
    }
}

// Row 0 stands for no row, on either side of the move, and leaves the fields as they are. Only the
// row entered is shown; the row left is merely tested.
void kl_10::line_color(int Row1, int Row2)
{
    if (Row1 == 0 || Row2 == 0) return;
    Text1[0]->setText(CellText(*vaSpread1, kColAddress, Row2));
    Text1[1]->setText(CellText(*vaSpread1, kColUseClass, Row2));
    Text1[2]->setText(CellText(*vaSpread1, kColBunkakai, Row2));
    Text1[3]->setText(CellText(*vaSpread1, kColAppraiser, Row2));
}

void kl_10::showFirstRow()
{
    vaSpread1->SetCol(kColUseClass);
    vaSpread1->SetRow(1);
    vaSpread1->Action(grid::kActionActiveCell);
}

// For printing, the ticks are tested before the PDF file is asked for, so nobody chooses a file
// for an empty print. Giving up that choice ends the command before KL_10_prn is called.
void kl_10::HandleToolbarCommand(const QString& toolId)
{
    if (toolId == u"ID_部分印刷" || toolId == u"ID_プレビュー" || toolId == u"ID_PDF出力") {
        if (!ranking::AnyMarkedToPrint(*vaSpread1)) return;
        int kind = toolId == u"ID_部分印刷" ? MduPrint_V7::kPrinter : MduPrint_V7::kPreview;
        if (toolId == u"ID_PDF出力") {
            if (!MduFileOperation::ChoosePdfOutput(this)) return;
            kind = MduPrint_V7::kPdf;
        }
        KL_10_prn(kind);
    } else if (toolId == u"ID_用途区分全ON" || toolId == u"ID_用途区分全OFF") {
        setUseClassTicks(toolId == u"ID_用途区分全ON" ? QStringLiteral("1") : QStringLiteral("0"));
    } else {
        // Whatever is not handled above goes to the base class. In the address sort, sites with
        // the same address are then ordered by their site-order key.
        handleListCommand(toolId, AddressTie::SiteOrder);
    }
}

// The focus event is only observed and still passed on, so the box gets its focus as usual. The
// base class needs the call as well, for Enter in the number field and mouse releases on the list.
bool kl_10::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Combo1 && event->type() == QEvent::FocusIn) load_riyaku();
    return MunicipalityRankingWindow::eventFilter(watched, event);
}
