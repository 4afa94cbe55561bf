/*
 * Ranks standard sites across several municipalities and prepares the list for printing by block
 * or for the whole prefecture. The user's marks and options stay in the grids and buttons, and the
 * calculation reads them from there. KEISAN gathers the sites into vaSpread3, DATA_SORT orders the
 * merged rows and CutToTarget shortens them to target_, so the three must run in that order. The
 * batch run in keisan_auto sets the same controls and repeats those steps for each ticked block
 * and pattern. Disp restores the saved table and settings before the window is shown, and
 * closeEvent stores them again.
 */
#include "platform/outside_headers.h"

#include "ranking/kl_072.h"

#include "common/ClsIME.h"
#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/file_dialogs.h"
#include "common/grid_helpers.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/site_match_key.h"
#include "common/tab_pages.h"
#include "common/value_conversion.h"
#include "kit/command_bars.h"
#include "kit/hosted_window.h"
#include "masters/master_files.h"
#include "neighbour/list_grids.h"
#include "platform/controls/typed_spin_box.h"
#include "platform/fs/path.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "print/MduPrint_V7.h"
#include "ranking/aggregation_fields.h"
#include "ranking/grid_cell_store.h"
#include "ranking/rank_list_sites.h"
#include "ranking/rank_list_state.h"
#include "ranking/ranking_commands.h"
#include "ranking/ranking_grids.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedLayout>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using grid::ColumnDef;
using neighbour::CellText;

// The count includes the free pattern at index 0, so the circled ones run from 1 to 10. The
// pattern box, the columns of vaSpread2 and the batch pattern list are all sized by it.
constexpr int kPatterns = 11;  // "フリー", "①" … "⑩"
// Indexed like Option3[0] to Option3[6], so the order must match the captions of those buttons.
// The eighth button has no entry here because its count comes from imNumber1[0].
constexpr int kTargets[7] = {10, 20, 30, 40, 50, 100, 200};

// The circled digits are consecutive in Unicode, so index 1 gives ① and index 10 gives ⑩.
// PatternColumn compares the text of Combo2 with these names, so they work as keys as well as
// captions.
QString circledPatternName(int i) { return i == 0 ? QStringLiteral("フリー") : QString(QChar(char16_t(u'①' + i - 1))); }

// Only the mark column is left unlocked; code, name and subcommittee are there to be read.
// FillMunicipalityRows is given these columns as 1 to 4, and appendByUseClass looks up a name by
// reading columns 2 and 3.
const ColumnDef kMunicipalityListColumns[4] = {
    {u"印", grid::kTypeCheck, 2.87, false, 0, 0, 0},
    {u"ｺｰﾄﾞ", grid::kTypeNumber, 4.87, true, 0, -999, 999},
    {u"市区町村", grid::kTypeEdit, 8.36, true, 20, 0, 0},
    {u"分科会", grid::kTypeEdit, 10.62, true, 20, 0, 0},
};
// The mark of the ranking list is locked: the window's click rule turns it over, and
// a tick of the grid's own would undo it.
const ColumnDef kAcrossRankColumns[kl_072::kListColumns] = {
    {u"印", grid::kTypeCheck, 2.62, true, 0, 0, 0},
    {u"ｺｰﾄﾞ", grid::kTypeNumber, 3.75, true, 0, -9999, 9999},
    {u"市区町村", grid::kTypeEdit, 8.5, true, 20, 0, 0},
    {u"標準宅地", grid::kTypeEdit, 10.25, true, 40, 0, 0},
    {u"番", grid::kTypeNumber, 4.87, true, 0, -9999, 9999},
    {u"号", grid::kTypeNumber, 6.12, true, 0, -999999, 999999},
    {u"所在地番", grid::kTypeEdit, 14.5, true, 160, 0, 0},
    {u"用途", grid::kTypeEdit, 5.37, true, 4, 0, 0},
    {u"標準価格", grid::kTypeNumber, 10.75, true, 0, -999999999, 999999999},
    {u"変動率", grid::kTypeNumber, 6.5, true, 1, -999, 999},
    {u"群区分", grid::kTypeEdit, 6.37, true, 6, 0, 0},
    {u"分科会", grid::kTypeEdit, 14.75, true, 16, 0, 0},
    {u"担当鑑定評価員", grid::kTypeEdit, 14.08, true, 20, 0, 0},
    {u"用途区分№", grid::kTypeNumber, 9.33, true, 0, -999, 999},
    {u"宅地番号", grid::kTypeEdit, 23.12, true, 60, 0, 0},
};

// The values are matched to the members by position, so the order here decides which cell receives
// which value. appendByUseClass works on a copy with another siteKey.
const ranking::ListedSiteColumns kListedSiteColumns{
    kl_072::kColNumber,   kl_072::kColName,      kl_072::kColSite,           kl_072::kColSite1,  kl_072::kColSite2,
    kl_072::kColAddress,  kl_072::kColUseClass,  kl_072::kColPrice,          kl_072::kColRate,   kl_072::kColGroup,
    kl_072::kColBunkakai, kl_072::kColAppraiser, kl_072::kColUseClassNumber, kl_072::kColSiteKey};

QPushButton* button(QWidget* owner, const QString& caption, int index)
{
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(index));
    return b;
}

}  // namespace

// The order of construction matters: the tab pages must exist before the buttons that live on
// them, and the buttons before buildSettings and buildLists place them. buildLists also hands over
// vaSpread2, which buildSettings creates. Signals are connected last, when every control they
// refer to is there.
kl_072::kl_072(QWidget* parent) : AcrossRankingWindow(parent)
{
    // The object name is also the prefix of the ini sections that Disp reads and closeEvent
    // writes. Changing it would cut the window off from the settings already stored.
    setObjectName(QStringLiteral("kl_072"));
    setWindowTitle(QStringLiteral("ブロック別順位表"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The ids are more than labels: HandleToolbarCommand takes the print style from how an id
    // starts and the output from how it ends. A new print command must keep that pattern.
    SSActiveToolBars1 = kelst::AddCommandBars(
        this,
        {{u"ﾌｧｲﾙ(&F)",
          {{u"ブロック別様式印刷", u"ID_ブロック別印刷"},
           {u"ブロック別様式プレビュー", u"ID_ブロック別プレビュー"},
           {u"ブロック別様式PDF出力", u"ID_ブロック別PDF出力"},
           {u"県全体様式印刷", u"ID_県全体印刷"},
           {u"県全体様式プレビュー", u"ID_県全体プレビュー"},
           {u"県全体様式PDF出力", u"ID_県全体PDF出力"},
           {},
           {u"戻る", u"ID_戻る"}}},
         {u"ﾂｰﾙ(&T)",
          {{u"市区町村再読込", u"ID_市区町村再読込"},
           {u"用途区分再読込", u"ID_用途区分再読込"},
           {u"集計パターン再読込（用途別変動率表より）", u"ID_集計パターン再読込（用途別変動率表より）"},
           {},
           {u"一覧ｺﾋﾟｰ", u"ID_一覧ｺﾋﾟｰ"}}}},
        {{u"戻る", u"ID_戻る"},
         {},
         {u"ブロック別様式印刷", u"ID_ブロック別印刷"},
         {u"ブロック別様式プレビュー", u"ID_ブロック別プレビュー"},
         {u"ブロック別様式PDF出力", u"ID_ブロック別PDF出力"},
         {u"県全体様式印刷", u"ID_県全体印刷"},
         {u"県全体様式プレビュー", u"ID_県全体プレビュー"},
         {u"県全体様式PDF出力", u"ID_県全体PDF出力"}},
        [this](const QString& tool) { HandleToolbarCommand(tool); });

    const std::array<const char16_t*, 3> tabCaptions = {u"設　定", u"集　計", u"一括集計"};
    kelst::AddTabPages(this, layout, tabCaptions, SSCommand1, SSPanel1, [this](int i) { SSCommand1_Click(i); });

    // The position is the number CSCmdBtn1_Click acts on: 0 computes, odd numbers from 1 to 9 tick
    // a grid, even numbers from 2 to 10 clear it, and 11 and 12 start the batch runs. Inserting a
    // caption in the middle would shift those meanings.
    const char16_t* captions[13] = {u"計算開始",
                                    u"全ON",
                                    u"全OFF",
                                    u"全ON",
                                    u"全OFF",
                                    u"全ON",
                                    u"全OFF",
                                    u"全ON",
                                    u"全OFF",
                                    u"全ON",
                                    u"全OFF",
                                    u"一括計算（ブロック別）",
                                    u"一括計算（県全体）"};
    for (int i = 0; i < 13; ++i) {
        // Buttons 0 to 4 belong to the settings page, 5 and 6 to the ranking list, and 7 to 12 to
        // the batch page.
        QWidget* owner = SSPanel1[size_t(i <= 4 ? 0 : i <= 6 ? 1 : 2)];
        CSCmdBtn1[size_t(i)] = button(owner, QString::fromUtf16(captions[i]), i);
        connect(CSCmdBtn1[size_t(i)], &QPushButton::clicked, this, [this, i] { CSCmdBtn1_Click(i); });
    }
    buildSettings();
    buildLists();

    connect(Combo1, &QComboBox::currentTextChanged, this, [this] { Combo1_Change(); });
    connectLists();
    // The use-class grid is typed in with the input method as the user left it; only
    // running off its edge closes it. The other grids close it as they take the focus.
    const auto closeIme = [this] {
        // ime_ is created in Disp, after these connections are made, so a focus change before that
        // finds it null.
        if (ime_) ime_->SetIMEMode(false);
    };
    for (grid::SpreadGrid* g : {vaSpread1, vaSpread3, vaSpread4[0], vaSpread4[1]})
        connect(g, &grid::SpreadGrid::GotFocus, this, closeIme);
    connect(vaSpread2, &grid::SpreadGrid::Advance, this, closeIme);
}

kl_072::~kl_072() = default;

// Lays out the settings page from left to right: municipalities, use classes with their patterns,
// then order, group filter and count. It also sets the defaults that stay in force where Disp
// finds nothing usable in the ini file.
void kl_072::buildSettings()
{
    QFrame* panel = SSPanel1[0];
    auto* row = new QHBoxLayout(panel);
    // Municipalities.
    auto* left = new QVBoxLayout;
    auto* blockRow = new QHBoxLayout;
    blockRow->addWidget(new QLabel(QStringLiteral("ブロック指定"), panel));
    Combo1 = new QComboBox(panel);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->setMinimumWidth(150);
    blockRow->addWidget(Combo1, 1);
    left->addLayout(blockRow);
    auto* marks1 = ranking::ButtonPair(CSCmdBtn1[1], CSCmdBtn1[2]);
    left->addLayout(marks1);
    vaSpread1 = new grid::SpreadGrid(panel);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread1->setFixedWidth(340);
    left->addWidget(vaSpread1, 1);
    row->addLayout(left);
    // Use classes and patterns.
    auto* middle = new QVBoxLayout;
    auto* patternRow = new QHBoxLayout;
    patternRow->addWidget(new QLabel(QStringLiteral("集計ﾊﾟﾀｰﾝ"), panel));
    Combo2 = new QComboBox(panel);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    // The box accepts typed text, so its content need not be one of the listed names;
    // PatternColumn falls back to the free pattern for anything else.
    Combo2->setEditable(true);
    for (int i = 0; i < kPatterns; ++i) Combo2->addItem(circledPatternName(i));
    Combo2->setCurrentText(circledPatternName(0));
    patternRow->addWidget(Combo2);
    patternRow->addStretch();
    middle->addLayout(patternRow);
    auto* marks2 = ranking::ButtonPair(CSCmdBtn1[3], CSCmdBtn1[4]);
    middle->addLayout(marks2);
    vaSpread2 = new grid::SpreadGrid(panel);
    vaSpread2->setObjectName(QStringLiteral("vaSpread2"));
    vaSpread2->setFixedWidth(420);
    middle->addWidget(vaSpread2, 1);
    row->addLayout(middle);
    // Order, groups, count.
    auto* right = new QVBoxLayout;
    auto* order = new QGroupBox(QStringLiteral("価格順"), panel);
    auto* orderRows = new QVBoxLayout(order);
    const char16_t* orderCaptions[6] = {u"標準価格　降順", u"標準価格　昇順", u"変動率　降順",
                                        u"変動率　昇順",   u"用途別　降順",   u"用途別　昇順"};
    for (int i = 0; i < 6; ++i) {
        Option1[size_t(i)] = new QRadioButton(QString::fromUtf16(orderCaptions[i]), order);
        Option1[size_t(i)]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        orderRows->addWidget(Option1[size_t(i)]);
        // Only the four price and rate orders are shown. The two use-class orders stay hidden, but
        // the buttons must exist because data_sort_youto and appendByUseClass read their state.
        Option1[size_t(i)]->setVisible(i < 4);
    }
    Option1[0]->setChecked(true);
    right->addWidget(order);
    right->addWidget(ranking::MakeGroupChecks(panel, Check1));
    auto* count = new QGroupBox(QStringLiteral("対象個数"), panel);
    auto* countGrid = new QGridLayout(count);
    const char16_t* countCaptions[8] = {u"１０位", u"２０位",   u"３０位",   u"４０位",
                                        u"５０位", u"１００位", u"２００位", u"その他"};
    for (int i = 0; i < 8; ++i) {
        Option3[size_t(i)] = new QRadioButton(QString::fromUtf16(countCaptions[i]), count);
        Option3[size_t(i)]->setObjectName(QStringLiteral("Option3_%1").arg(i));
        countGrid->addWidget(Option3[size_t(i)], i % 4, i / 4);
    }
    // The default is the second choice, which kTargets turns into 20 sites.
    Option3[1]->setChecked(true);
    imNumber1[0] = new QSpinBox(count);
    imNumber1[0]->setObjectName(QStringLiteral("imNumber1_0"));
    // Zero can be entered and stands for "not specified": the compute button and the batch run
    // refuse it when the free count is chosen.
    imNumber1[0]->setRange(0, 9999);
    // The count changes only by what is typed, never by the wheel over it.
    controls::StepOnlyByTyping(imNumber1[0]);
    imNumber1[0]->setFixedWidth(60);
    countGrid->addWidget(imNumber1[0], 3, 2);
    right->addWidget(count);
    // The print style is chosen by the commands, never by hand.
    auto* style = new QGroupBox(QStringLiteral("印刷区分"), panel);
    auto* styleRow = new QHBoxLayout(style);
    Option2[0] = new QRadioButton(QStringLiteral("ブロック別"), style);
    Option2[1] = new QRadioButton(QStringLiteral("県全体"), style);
    for (int i = 0; i < 2; ++i) {
        Option2[size_t(i)]->setObjectName(QStringLiteral("Option2_%1").arg(i));
        styleRow->addWidget(Option2[size_t(i)]);
    }
    Option2[0]->setChecked(true);
    style->hide();
    right->addWidget(style);
    CSCmdBtn1[0]->setMinimumSize(125, 40);
    right->addWidget(CSCmdBtn1[0]);
    right->addStretch();
    row->addLayout(right);
    row->addStretch();

    grid::SetupColumns(*vaSpread1, kMunicipalityListColumns, 4);
    grid::SpreadGrid* g = vaSpread2;
    // This gives 12 columns: the free marks in 1, the use-class name in 2 and the patterns ① to ⑩
    // in 3 to 12. PatternColumn and load_kl_05 rely on this layout.
    g->SetMaxCols(2 + kPatterns - 1);
    // Designed with 50 rows, so that the first opening ticks "ﾌﾘｰ" on every row before
    // the master's names set the count.
    g->SetMaxRows(50);
    for (int c = 1; c <= g->MaxCols(); ++c) {
        // From column 3 on, the pattern index is the column less 2, so column 3 is headed ① and
        // column 12 is headed ⑩.
        g->SetHeaderText(c, 0,
                         c == 1   ? QStringLiteral("ﾌﾘｰ")
                         : c == 2 ? QStringLiteral("用途区分")
                                  : circledPatternName(c - 2));
        g->SetColWidth(c, c == 1 ? 3.12 : c == 2 ? 4.75 : 3.0);
        g->SetCol(c);
        g->SetRow(-1);
        g->SetCellType(c == 2 ? grid::kTypeEdit : grid::kTypeCheck);
        if (c != 2) g->SetTypeCenter(true);
        // The names come from the master, so only the tick columns are open to the user.
        g->SetLock(c == 2);
    }
}

// Builds the ranking list page and the batch page. It must run after buildSettings, since the
// setup of the ranking list is given vaSpread2 as well.
void kl_072::buildLists()
{
    // The ranking list.
    {
        auto* panel = new QVBoxLayout(SSPanel1[1]);
        auto* marks = ranking::ButtonPair(CSCmdBtn1[5], CSCmdBtn1[6]);
        panel->addLayout(marks);
        vaSpread3 = new grid::SpreadGrid(SSPanel1[1]);
        vaSpread3->setObjectName(QStringLiteral("vaSpread3"));
        panel->addWidget(vaSpread3, 1);
        ranking::SetupAcrossRankList(vaSpread3, vaSpread2, kAcrossRankColumns, kColPrice);
        // These are the same four columns DATA_SORT passes to SiteOrderSortText, so both work from
        // one description of a site's place.
        kelst::SortSiteOrderColumn(*vaSpread3, kColSiteKey, kColSite, kColSite1, kColSite2);
    }
    // The batch lists.
    {
        auto* panel = new QHBoxLayout(SSPanel1[2]);
        const char16_t* heads[2] = {u"ブロック名", u"集計パターン"};
        for (int k = 0; k < 2; ++k) {
            auto* column = new QVBoxLayout;
            // The block list (k = 0) gets buttons 7 and 8, the pattern list (k = 1) gets 9 and 10.
            // CSCmdBtn1_Click finds the grid back from these numbers.
            auto* marks = ranking::ButtonPair(CSCmdBtn1[size_t(7 + 2 * k)], CSCmdBtn1[size_t(8 + 2 * k)]);
            column->addLayout(marks);
            grid::SpreadGrid* g = vaSpread4[size_t(k)] = new grid::SpreadGrid(SSPanel1[2]);
            g->setObjectName(QStringLiteral("vaSpread4_%1").arg(k));
            g->setFixedWidth(k == 0 ? 260 : 220);
            const ColumnDef defs[2] = {{u"印", grid::kTypeCheck, 3.37, false, 0, 0, 0},
                                       {heads[k], grid::kTypeEdit, k == 0 ? 13.0 : 10.25, true, 20, 0, 0}};
            grid::SetupColumns(*g, defs, 2);
            column->addWidget(g, 1);
            panel->addLayout(column);
        }
        vaSpread4[1]->SetMaxRows(kPatterns);
        // keisan_auto copies these texts into Combo2 and PatternColumn looks them up there, so
        // they must be the same names that fill that box.
        for (int i = 0; i < kPatterns; ++i) vaSpread4[1]->SetText(2, i + 1, vb::Variant(circledPatternName(i)));
        auto* batch = new QVBoxLayout;
        batch->addSpacing(30);
        batch->addWidget(CSCmdBtn1[11]);
        batch->addWidget(CSCmdBtn1[12]);
        batch->addStretch();
        panel->addLayout(batch);
        panel->addStretch();
    }
}

// No pointer is kept: the window has WA_DeleteOnClose set and is destroyed by Qt once a close is
// accepted.
void kl_072::Open() { app::HostMaximised(new kl_072); }

QString kl_072::iniPath() const { return kelst::SettingsFilePath(dataFileFolder()); }

// Prepares the window before it is shown, in a fixed order: captions, municipality and block
// lists, use-class names, the saved table, then the ini settings. Later steps build on the rows
// the earlier ones made.
void kl_072::Disp()
{
    ime_ = std::make_unique<ClsIME>();
    for (grid::SpreadGrid* g : {vaSpread1, vaSpread2, vaSpread3, vaSpread4[0], vaSpread4[1]}) ime_->SetContext(g);
    ZpfGetShukeiKomoku();
    SSCommand1_Click(0);
    // With a saved table the title file supplies only the blocks, and the municipality rows are
    // not filled from it. Without one the rows come from the title file, and buttons 1 and 3 are
    // run in code to tick all municipalities and use classes.
    if (ZkGlobal::FileExists(kelst::Table072Path())) {
        load_kl_01(1);
    } else {
        load_kl_01(0);
        CSCmdBtn1_Click(1);
        CSCmdBtn1_Click(3);
    }
    // The names fix the row count of vaSpread2, so they are set before LoadTable072 gets the
    // window.
    load_mst_02();
    kelst::LoadTable072(*this);
    vaSpread2->SetCol(2);
    vaSpread2->SetRow(1);
    vaSpread2->Action(grid::kActionActiveCell);
    const QString ini = iniPath();
    // The stored text is forced into the range of the spin box before the conversion to int: 12000
    // becomes 9999 and -5 becomes 0.
    imNumber1[0]->setValue(int(std::clamp(
        vb::Val(ZkGlobal::ReadIniString(objectName() + QStringLiteral("imNumber1(0)"), QStringLiteral("Path"), ini)),
        0.0, double(imNumber1[0]->maximum()))));
    const double option =
        vb::Val(ZkGlobal::ReadIniString(objectName() + QStringLiteral("Option3"), QStringLiteral("Path"), ini));
    // Only a whole number from 0 to 7 may be used as an index. A stored 9 or 2.5 is ignored and
    // the default choice stays.
    if (option >= 0 && option <= 7 && option == int(option)) Option3[size_t(option)]->setChecked(true);
    // Taken after all loading, so that what Disp itself put into the controls does not count as a
    // change when closeEvent compares.
    loadedState_ = kelst::Table072(*this);
    show();
}

// Sets which price the window ranks by and renames the price and rate captions to suit. The
// default is assigned first, so aggregationItem_ holds a usable item even when none can be read.
void kl_072::ZpfGetShukeiKomoku()
{
    aggregationItem_ = QStringLiteral("今回標準価格");
    const QString item = kelst::ReadAggregationItem(dataFileFolder());
    if (item.isEmpty()) return;  // no title file: the design captions stay
    aggregationItem_ = item;
    vaSpread3->SetHeaderText(kColPrice, 0, GetPriceCaption());
    vaSpread3->SetHeaderText(kColRate, 0, GetRateCaption());
    Option1[0]->setText(GetPriceCaption() + QStringLiteral("降順"));
    Option1[1]->setText(GetPriceCaption() + QStringLiteral("昇順"));
    Option1[2]->setText(GetRateCaption() + QStringLiteral("降順"));
    Option1[3]->setText(GetRateCaption() + QStringLiteral("昇順"));
}

QString kl_072::GetPriceCaption() const { return PriceCaption(aggregationItem_); }

// The rate caption follows the price item: with ①時点修正後価格 it becomes ①時点修正, likewise for ② and ③.
// Any other item keeps 変動率.
QString kl_072::GetRateCaption() const
{
    for (const char16_t* k : {u"①", u"②", u"③"})
        if (aggregationItem_ == QString::fromUtf16(k) + QStringLiteral("時点修正後価格"))
            return QString::fromUtf16(k) + QStringLiteral("時点修正");
    return QStringLiteral("変動率");
}

QString kl_072::GetRateField() const { return kelst::AggregateRateField(aggregationItem_); }

// With flg 0 the municipality rows are filled anew; with another value they are left alone and
// only the blocks are loaded. If the title file gives no title, nothing changes, and an empty
// municipality list does not wipe the existing rows.
void kl_072::load_kl_01(int flg)
{
    const std::optional<neighbour::TitleLists> lists = ranking::ReadTitleFile(dataFileFolder());
    if (!lists || !lists->titleFound) return;
    if (flg == 0 && !lists->municipalities.empty())
        ranking::FillMunicipalityRows(*vaSpread1, lists->municipalities, 1, 2, 3, 4);
    ranking::FillBlocks(Combo1, *vaSpread4[0], lists->blocks);
}

// Writes the row count and column 2 only; it sets no tick itself.
void kl_072::load_mst_02()
{
    const QStringList names = ranking::UseClassNames(50);
    vaSpread2->SetMaxRows(int(names.size()));
    for (int i = 0; i < names.size(); ++i) vaSpread2->SetText(2, i + 1, vb::Variant(names[i]));
}

// Replaces the names and ticks of vaSpread2 with those stored for the change-rate table. Both
// checks on the store come before the grid is cleared, so a missing or unreadable store leaves the
// present choice intact.
void kl_072::load_kl_05()
{
    const QString path = fs::resolve(ZkGlobal::AddTrailingBackslash(dataFileFolder()) + kelst::kChangeRateStoreName);
    kelst::CellStore store;
    if (!ZkGlobal::FileExists(path)) {
        ui::MsgBox(QStringLiteral("市区町村別・用途別変動率表のファイルが存在しません！"), ui::vbExclamation);
        return;
    }
    if (!kelst::ReadCellStore(path, store)) return;
    // The names are cleared along with the ticks, so rows beyond the stored ones end up blank and
    // do not keep an old class.
    for (int r = 1; r <= vaSpread2->MaxRows(); ++r)
        for (int c = 1; c <= vaSpread2->MaxCols(); ++c) vaSpread2->SetText(c, r, vb::Variant(QString()));
    // Row 0, column 0 of the stored sheet holds its row count. A missing entry counts as 0 and
    // leaves the grid empty, and stored rows beyond the grid's own are dropped.
    const int stored = int(store.numbers.value(kelst::CellKey{1, 2, 0, 0}, 0));
    for (int r = 1; r <= std::min(stored, vaSpread2->MaxRows()); ++r)
        for (int c = 1; c <= 12; ++c) {
            const QString value = store.texts.value(kelst::CellKey{1, 2, double(r), double(c)});
            // Any text that is not blank counts as a tick. Stored columns 1 and 2 change places on
            // the way in, while 3 to 12 keep their numbers: a name in stored column 1 goes to grid
            // column 2, a mark in stored column 2 to grid column 1.
            const bool filled = !vb::RTrim(value).isEmpty();
            // The change-rate table keeps names in its column 1 and the free choice in 2.
            if (c == 1) vaSpread2->SetText(2, r, vb::Variant(filled ? value : QString()));
            else vaSpread2->SetText(c == 2 ? 1 : c, r, vb::Variant(filled ? QStringLiteral("1") : QStringLiteral("0")));
        }
}

// Turns the text of Combo2 into the tick column of vaSpread2: ① gives 3 and ⑩ gives 12. The free
// pattern, an empty box and unknown text all give 1.
int kl_072::PatternColumn() const
{
    const QString text = vb::RTrim(Combo2->currentText());
    for (int i = 1; i < kPatterns; ++i)
        if (text == circledPatternName(i)) return 2 + i;
    return 1;
}

void kl_072::Combo1_Change() { neighbour::MarkBlock(*vaSpread1, Combo1->currentText()); }

void kl_072::SSCommand1_Click(int index)
{
    kelst::ShowTabPage(SSCommand1, SSPanel1, index);
    SSPanel1[size_t(index)]->raise();
}

// Fills vaSpread3 with the candidates of the marked municipalities and returns false if a needed
// mark is missing. Each municipality is cut to target_ first, which loses nothing: a site beyond
// the first n of its own municipality cannot be among the first n of all. The rows still need
// DATA_SORT and CutToTarget. With autofg 0 a refusal shows a message; otherwise it is recorded in
// nothing_.
bool kl_072::KEISAN(int autofg)
{
    nothing_ = false;
    // A refusal by hand leaves the list on screen. In a batch the list is emptied instead, so that
    // rows of the previous pass are not taken for the result of this one.
    auto refuse = [&](const QString& message) {
        if (autofg == 0) {
            ui::MsgBox(message, ui::vbExclamation);
        } else {
            nothing_ = true;
            vaSpread3->SetMaxRows(0);
        }
        return false;
    };
    const neighbour::Marked municipalities = neighbour::MarkedRows(*vaSpread1);
    if (municipalities.count == 0) return refuse(QStringLiteral("計算したい市区町村に印をつけて下さい。"));
    const int pattern = PatternColumn();
    ranking::ListRequest request;
    // Only the tick column of the chosen pattern is read, while the class name comes from column 2
    // whatever the pattern.
    for (int r = 1; r <= vaSpread2->MaxRows(); ++r)
        if (vb::Val(CellText(*vaSpread2, pattern, r)) == 1) request.useClasses << CellText(*vaSpread2, 2, r);
    if (request.useClasses.isEmpty()) return refuse(QStringLiteral("計算したい用途区分に印をつけて下さい。"));
    // The page changes only after both checks have passed, so a refused user stays on the
    // settings. The repaint is immediate because the work below does not return to the event loop.
    SSCommand1_Click(1);
    repaint();
    target_ = 0;
    for (int i = 0; i < 7; ++i)
        if (Option3[size_t(i)]->isChecked()) target_ = kTargets[i];
    // The free count overrides the zero left by the loop, which covers only the seven fixed
    // choices.
    if (Option3[7]->isChecked()) target_ = imNumber1[0]->value();
    for (int k = 0; k < 3; ++k) request.groups[size_t(k)] = Check1[size_t(k)]->isChecked();
    request.priceField = kelst::GetAggregatePriceField();
    request.rateField = GetRateField();
    request.orderByRate = Option1[2]->isChecked() || Option1[3]->isChecked();
    request.descending = Option1[0]->isChecked() || Option1[2]->isChecked();

    // The cursor and the redraw switch are both undone at the end of this method, so an early
    // return added in between would have to restore them too.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    vaSpread3->SetReDraw(false);
    vaSpread3->SetMaxRows(0);
    const QString folder = dataFileFolder();
    for (double number : municipalities.numbers) {
        // A municipality without a number, or lacking either of its two files, is passed over
        // without a message; the others are still listed.
        if (number == 0 || !ZkGlobal::FileExists(kelst::FindMunicipalityFile(folder, number, kelst::MemoPriceFile)) ||
            !ZkGlobal::FileExists(kelst::FindMunicipalityFile(folder, number, kelst::SiteRecordFile)))
            continue;
        std::vector<ranking::ListedSite> sites;
        ranking::ListSites(folder, number, request, sites);
        // Each municipality's cut follows the final sort's order, so a site tied at
        // the n-th place is the one the merged list keeps.
        ranking::KeepFirst(sites, request.orderByRate, request.descending, target_);
        // Y starts at the present last row and is raised before each write. With 20 rows in place
        // and 12 new sites, rows 21 to 32 are filled.
        int Y = vaSpread3->MaxRows();
        vaSpread3->SetMaxRows(Y + int(sites.size()));
        for (const ranking::ListedSite& s : sites) writeListedSite(++Y, s, kListedSiteColumns, request.grouped());
    }
    vaSpread3->SetReDraw(true);
    QApplication::restoreOverrideCursor();
    return true;
}

// Sorts the merged rows by price or rate, with the use-class number and the site order as further
// keys. Whole rows are read into memory, sorted and written back, so the cells of a site stay
// together, its mark included.
void kl_072::DATA_SORT()
{
    const int last = vaSpread3->DataRowCnt();
    const bool byRate = Option1[2]->isChecked() || Option1[3]->isChecked();
    const bool descending = Option1[0]->isChecked() || Option1[2]->isChecked();
    struct Line {
        ranking::BlockSortKey key;
        // Grid columns count from 1, so one extra element lets the column number serve as the
        // index; element 0 stays unused.
        std::array<vb::Variant, kListColumns + 1> cells;
    };
    std::vector<Line> lines(size_t(std::max(last, 0)));
    for (int r = 1; r <= last; ++r) {
        Line& l = lines[size_t(r - 1)];
        for (int c = 1; c <= kListColumns; ++c) vaSpread3->GetText(c, r, l.cells[size_t(c)]);
        l.key = {vb::Val(CellText(*vaSpread3, byRate ? kColRate : kColPrice, r)),
                 vb::Val(CellText(*vaSpread3, kColUseClassNumber, r)),
                 kelst::SiteOrderSortText(CellText(*vaSpread3, kColSiteKey, r), CellText(*vaSpread3, kColSite, r),
                                          vb::Val(CellText(*vaSpread3, kColSite1, r)),
                                          vb::Val(CellText(*vaSpread3, kColSite2, r)))};
    }
    // Rows with equal keys keep the order in which KEISAN appended them, because the sort is
    // stable.
    std::stable_sort(lines.begin(), lines.end(),
                     [&](const Line& a, const Line& b) { return ranking::BlockOrderBefore(a.key, b.key, descending); });
    vaSpread3->SetReDraw(false);
    for (int r = 1; r <= last; ++r)
        for (int c = 1; c <= kListColumns; ++c) vaSpread3->SetText(c, r, lines[size_t(r - 1)].cells[size_t(c)]);
    vaSpread3->SetReDraw(true);
}

// Keeps the first target_ rows, so it needs the list already sorted. With a target of 20, 47 rows
// become 20, while 13 rows stay as far as they hold data.
void kl_072::CutToTarget()
{
    if (vaSpread3->MaxRows() < target_) vaSpread3->SetMaxRows(vaSpread3->DataRowCnt());
    else vaSpread3->SetMaxRows(target_);
}

// Orders the list by use class, then by price within the class, and keeps at most five rows of
// each class. The sort must come first, because the count relies on rows of one class standing
// together.
void kl_072::data_sort_youto()
{
    const int last = vaSpread3->DataRowCnt();
    const bool ascending = Option1[5]->isChecked();
    std::vector<std::array<vb::Variant, kListColumns + 1>> lines(size_t(std::max(last, 0)));
    for (int r = 1; r <= last; ++r)
        for (int c = 1; c <= kListColumns; ++c) vaSpread3->GetText(c, r, lines[size_t(r - 1)][size_t(c)]);
    // An empty or null cell is read as empty text and so counts as 0.
    auto number = [](const vb::Variant& v) { return vb::Val(v.isEmpty() || v.isNull() ? QString() : v.toText()); };
    std::stable_sort(lines.begin(), lines.end(), [&](const auto& a, const auto& b) {
        const double ua = number(a[kColUseClassNumber]), ub = number(b[kColUseClassNumber]);
        // The class number always rises; the chosen direction applies only to the price within a
        // class.
        if (ua != ub) return ua < ub;
        const double pa = number(a[kColPrice]), pb = number(b[kColPrice]);
        // Equal prices must compare as false both ways, as a sort predicate requires; the stable
        // sort then leaves such rows in their earlier order.
        return ascending ? pa < pb : pa > pb;
    });
    // Five a class; the walk ends at the first row without a municipality number.
    std::vector<std::array<vb::Variant, kListColumns + 1>> kept;
    QString current;
    int count = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const QString useClass =
            vb::RTrim(lines[i][kColUseClass].isNull() ? QString() : lines[i][kColUseClass].toText());
        // A change in the class text starts a new count at 1. The sixth row of the same class
        // raises it to 6 and is skipped.
        if (i == 0 || useClass != current) {
            current = useClass;
            count = 1;
        } else if (++count > 5) {
            continue;
        }
        kept.push_back(lines[i]);
        // After a kept row without a municipality number, the remaining rows are copied as they
        // are, without the limit of five.
        if (number(lines[i][kColNumber]) == 0) {
            kept.insert(kept.end(), lines.begin() + long(i) + 1, lines.end());
            break;
        }
    }
    vaSpread3->SetReDraw(false);
    vaSpread3->SetMaxRows(int(kept.size()));
    for (int r = 1; r <= int(kept.size()); ++r)
        for (int c = 1; c <= kListColumns; ++c) vaSpread3->SetText(c, r, kept[size_t(r - 1)][size_t(c)]);
    vaSpread3->SetReDraw(true);
}

// Appends the sites of one municipality whatever the group ticks say.
void kl_072::keisan_youto(int& Y, double sikuno) { appendByUseClass(Y, sikuno, false); }

// Applies the group ticks, and appends nothing when none is set.
void kl_072::keisan_youto2(int& Y, double sikuno) { appendByUseClass(Y, sikuno, true); }

// Appends up to five sites for each use class of one municipality to vaSpread3. It walks all rows
// of vaSpread2 and does not look at their ticks. Y returns the last row written and keeps its
// value if none was.
void kl_072::appendByUseClass(int& Y, double sikuno, bool grouped)
{
    // Without a chosen direction, or a group filter without a ticked class, there is
    // nothing to ask for.
    if (!Option1[4]->isChecked() && !Option1[5]->isChecked()) return;
    ranking::ListRequest request;
    request.priceField = QStringLiteral("今回標準価格A");
    request.rateField = QStringLiteral("率1");
    request.descending = Option1[4]->isChecked();
    for (int k = 0; k < 3; ++k) request.groups[size_t(k)] = grouped && Check1[size_t(k)]->isChecked();
    if (grouped && !request.grouped()) return;
    const QString folder = dataFileFolder();
    // The message about the group file appears only if the municipality has its price file;
    // without that file the request goes on to ListSites.
    if (grouped && ZkGlobal::FileExists(kelst::FindMunicipalityFile(folder, sikuno, kelst::MemoPriceFile)) &&
        !ZkGlobal::FileExists(kelst::FindMunicipalityFile(folder, sikuno, kelst::GroupFile))) {
        // The number stands in for the name if no row of vaSpread1 carries this code.
        QString name = QString::number(sikuno);
        for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
            if (vb::Val(CellText(*vaSpread1, 2, r)) == sikuno) {
                name = CellText(*vaSpread1, 3, r);
                break;
            }
        ui::MsgBox(name + QStringLiteral("の群調書は存在しません！"), ui::vbExclamation);
        return;
    }
    // Rows of this listing get no site-order key.
    ranking::ListedSiteColumns columns = kListedSiteColumns;
    columns.siteKey = 0;
    for (int i = 1; i <= vaSpread2->MaxRows(); ++i) {
        request.useClasses = QStringList{vb::RTrim(CellText(*vaSpread2, 2, i))};
        std::vector<ranking::ListedSite> sites;
        // Any outcome other than Listed ends the whole walk, not just this class. Rows appended
        // for earlier classes stay.
        if (ranking::ListSites(folder, sikuno, request, sites) != ranking::ListOutcome::Listed) return;
        if (sites.size() > 5) sites.resize(5);
        for (const ranking::ListedSite& s : sites) {
            // The row is taken from the grid each time, so the value Y had on entry has no
            // influence.
            Y = vaSpread3->MaxRows() + 1;
            vaSpread3->SetMaxRows(Y);
            writeListedSite(Y, s, columns, grouped);
        }
    }
}

// Runs the calculation for every ticked pattern, either once per ticked block (11) or over all
// municipalities (12). It works through the visible controls, so block, pattern and municipality
// marks are left as the last pass set them.
void kl_072::keisan_auto(int index, int)
{
    if (index == 11 || index == 12) {
        // A count of none is refused here as the compute button refuses it.
        if (Option3[7]->isChecked() && imNumber1[0]->value() <= 0) {
            ui::MsgBox(QStringLiteral("対象個数が未指定です。"), ui::vbExclamation);
            return;
        }
        const bool blocks = index == 11;
        if (!blocks) Option2[1]->setChecked(true);
        if (!ranking::Ask(blocks ? QStringLiteral("ブロック別に一括集計をしても良いですか？")
                                 : QStringLiteral("県全体の一括集計をしても良いですか？")))
            return;
        if (blocks) Option2[0]->setChecked(true);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // KEISAN reads the municipalities from their ticks, so covering the whole prefecture means
        // ticking every row. This replaces the user's own selection.
        if (!blocks) neighbour::MarkAll(*vaSpread1, true);
        auto patterns = [&] {
            for (int k = 1; k <= vaSpread4[1]->MaxRows(); ++k) {
                if (CellText(*vaSpread4[1], 1, k) != u"1") continue;
                // Setting the text is enough to switch the pattern, since KEISAN looks up its
                // column from this box.
                Combo2->setCurrentText(vb::RTrim(CellText(*vaSpread4[1], 2, k)));
                const bool computed = KEISAN(1);
                if (computed) {
                    DATA_SORT();
                    CutToTarget();
                }
                // Ticks the finished rows, because the print commands go by the marks in this
                // list. A refused pass has set nothing_ and is left out.
                if (!nothing_ && vaSpread3->MaxRows() > 0) neighbour::MarkAll(*vaSpread3, true);
            }
        };
        if (blocks) {
            for (int j = 1; j <= vaSpread4[0]->MaxRows(); ++j) {
                if (CellText(*vaSpread4[0], 1, j) != u"1") continue;
                {
                    // Qt sends no signal when the text stays the same, so the marking is called
                    // directly below. Blocking the signal keeps it from running twice when the
                    // text does change.
                    const QSignalBlocker blocker(Combo1);
                    Combo1->setCurrentText(vb::RTrim(CellText(*vaSpread4[0], 2, j)));
                }
                Combo1_Change();
                patterns();
            }
        } else {
            patterns();
        }
        QApplication::restoreOverrideCursor();
    }
    ui::MsgBox(QStringLiteral("一括処理は終了しました。"), ui::vbInformation);
}

// Handles all thirteen buttons by number. The array lists the grids in the order of their on/off
// pairs.
void kl_072::CSCmdBtn1_Click(int index)
{
    grid::SpreadGrid* grids[5] = {vaSpread1, vaSpread2, vaSpread3, vaSpread4[0], vaSpread4[1]};
    if (index == 0) {
        // A free count of zero has to be stopped before KEISAN, because CutToTarget would then cut
        // the list to no rows at all.
        if (Option3[7]->isChecked() && imNumber1[0]->value() <= 0) {
            ui::MsgBox(QStringLiteral("対象個数が未指定です。"), ui::vbExclamation);
            return;
        }
        // A refused computation leaves the list as it was.
        if (!KEISAN(0)) return;
        DATA_SORT();
        CutToTarget();
    } else if (index >= 1 && index <= 10) {
        // Two buttons share a grid and the odd one ticks: index 5 gives (5 - 1) / 2 = 2, so
        // vaSpread3 is ticked, and index 6 gives the same grid by integer division but clears it.
        neighbour::MarkAll(*grids[(index - 1) / 2], index % 2 == 1);
    } else if (index == 11 || index == 12) {
        keisan_auto(index, MduPrint_V7::kPrinter);
    }
}

// Splits a print command into style and output, and passes ids it does not know to
// HandleListCommand. Without a marked row no print command goes further.
void kl_072::HandleToolbarCommand(const QString& toolId)
{
    const bool block = toolId.startsWith(u"ID_ブロック別");
    const bool prefecture = toolId.startsWith(u"ID_県全体");
    if (block || prefecture) {
        if (!ranking::AnyMarkedToPrint(*vaSpread3)) return;
        // An id that does not end in 印刷 starts out as a preview, and the PDF case is corrected
        // just below. ID_県全体プレビュー therefore gives the prefecture style as a preview.
        int kind = toolId.endsWith(u"印刷") ? MduPrint_V7::kPrinter : MduPrint_V7::kPreview;
        if (toolId.endsWith(u"PDF出力")) {
            // Giving up the file choice returns before the style button is touched, so nothing has
            // changed.
            if (!MduFileOperation::ChoosePdfOutput(this)) return;
            kind = MduPrint_V7::kPdf;
        }
        Option2[block ? 0 : 1]->setChecked(true);
        QString bname;
        kl_072_prn(0, bname, kind);
    } else if (toolId == u"ID_戻る") {
        // Goes through closeEvent, so leaving by this command saves just as closing the window
        // does.
        close();
    } else if (toolId == u"ID_集計パターン再読込（用途別変動率表より）") {
        // The reload overwrites every name and tick in vaSpread2, hence the question first.
        if (ranking::Ask(QStringLiteral("用途別変動率表の集計パターンを再読込しても良いですか？"))) load_kl_05();
    } else {
        // The reloads are passed as callbacks; the flag 0 makes the municipality rows be filled
        // again, not just the blocks.
        ranking::HandleListCommand(
            toolId, vaSpread3, [this] { load_kl_01(0); }, [this] { load_mst_02(); });
    }
}

void kl_072::closeEvent(QCloseEvent* event)
{
    // A close keeps the table the user changed; a file that cannot take it asks before
    // it is lost. A table left as the window opened on it is not stored again.
    app::CloseHostedWindowIf(
        event, closed_,
        [this] {
            // The comparison comes first, so an unchanged table skips the save and any question
            // that goes with it.
            return kelst::Table072(*this) == loadedState_ ||
                   app::SaveOnLeaving(windowTitle(), [this] { return kelst::SaveTable072(*this); });
        },
        [this] {
            // The count and its choice are stored apart from the table. Section names and key must
            // match those Disp reads, or the settings would not come back.
            const QString ini = iniPath();
            ZkGlobal::WriteIniString(objectName() + QStringLiteral("imNumber1(0)"), QStringLiteral("Path"), ini,
                                     QString::number(imNumber1[0]->value()));
            // The radio buttons in one group box exclude each other, so a single index is written.
            for (int i = 0; i < 8; ++i)
                if (Option3[size_t(i)]->isChecked())
                    ZkGlobal::WriteIniString(objectName() + QStringLiteral("Option3"), QStringLiteral("Path"), ini,
                                             QString::number(i));
            // Releases what Disp attached to the grids; ime_ is null if Disp has not run.
            if (ime_) ime_->ReleaseContext();
        });
}
