/*
 * Drives the price ranking window kl_06 over small site, memo price, group and master databases,
 * and checks its lists, ranks, statistics, prompts and printed pages. The first fixture writes the
 * databases and settings, then creates the window without loading a municipality, so a test calls
 * up the list itself before it looks at rows. The print fixture builds on it, adds the two print
 * forms and a PDF path, and fills marked rows. Printed output is caught by a PageRecording made
 * before the print call, and texts are then looked up by item name or position. Prompts gather in
 * ui::script, which tests reset when only the next step's prompts should count.
 */
#include "../trend/trend_fixture.h"
#include "grid_cells.h"
#include "kelst_build_paths.h"
#include "key_events.h"

#include "../masters/master_fixtures.h"
#include "../trend/recording.h"
#include "common/settings_files.h"
#include "data/schema.h"
#include "longest_values.h"
#include "masters/code_pick_list.h"
#include "masters/master_files.h"
#include "platform/grid/spread_grid.h"
#include "platform/report/render.h"
#include "print/MduPrint_V7.h"
#include "ranking/kl_06.h"
#include "real_lengths.h"
#include "shell/kl_main.h"
#include "site_cell_checks.h"
#include "text_fit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <string>

namespace kl_06_test {

using testsupport::cellText;
using testsupport::columnTexts;

namespace {

using namespace trendfixture;

// The title, the settings, the sites and the memo prices are all keyed by municipality 1 under
// this one name, so a change here reaches all of them together.
const QString kCity = QStringLiteral("中央市");

// Six sites in three use classes, chosen for the edge cases of ranking: two equal base prices, one
// site without a base price, and two sites at the same address with different appraisers.
class Kl06Test : public TrendTest {
protected:
    // The order matters: the folders and files have to exist before the window is made, and the
    // master folder is set before the number master is created. The prompts are reset last, so
    // that whatever the start of the window said does not count in a test.
    void SetUp() override
    {
        TrendTest::SetUp();
        kelst::State().MasterFolder = path(QStringLiteral("mst"));
        QDir().mkpath(kelst::State().MasterFolder);
        kl_mst::EnsureNumberMasterFile(2);
        {
            // The inner block closes the recordset and the database before the next steps go on.
            // The numbers 1 to 3 are the same ones the site rows below carry as their use-class
            // number.
            auto db = jet::OpenDatabase(kl_mst::NumberMasterPath(2));
            auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
            const std::pair<double, const char*> items[] = {{1, "住宅"}, {2, "商業"}, {3, "工業"}};
            for (const auto& [n, t] : items) {
                rs->AddNew();
                rs->SetValue(QStringLiteral("行番号"), n);
                rs->SetValue(QStringLiteral("項目"), QString::fromUtf8(t));
                rs->Update();
            }
        }
        makeTitle({{1, 1, kCity}});
        // These settings give the window its start values: municipality 1 by number and name, and
        // the price date 令和 7, from which the caption test expects 令和7年度 for the current price and
        // 令和4年度, three years earlier, for the base price.
        const QString ini = folder() + QStringLiteral("/Kelst.ini");
        ZkGlobal::WriteIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), ini, QStringLiteral("1"));
        ZkGlobal::WriteIniString(QStringLiteral("SikuMei"), QStringLiteral("Path"), ini, kCity);
        ZkGlobal::WriteIniString(QStringLiteral("タイトル価格時点"), QStringLiteral("Jiten"), ini,
                                 QStringLiteral("令和"));
        ZkGlobal::WriteIniString(QStringLiteral("タイトル価格年"), QStringLiteral("JitenNen"), ini,
                                 QStringLiteral("7"));
        // Sites: number, use class, use-class number, serial, address, appraiser; prices current, base.
        struct Row {
            const char* site;
            const char* usage;
            double usageNo;
            const char* address;
            const char* appraiser;
            double current;
            double base;
            double rate;
        };
        // The rate is current over base in percent, to one decimal: site 1 has 100000 / 90000 =
        // 111.1 and site 4 has 210000 / 290000 = 72.4. Site 5 has base 0 and therefore rate 0,
        // which stands for no price. The expected lists and averages in the tests below are worked
        // out from these figures, so a changed row means new expectations.
        const std::vector<Row> rows{{"1", "住宅", 1, "東町1", "鑑定二郎", 100000, 90000, 111.1},
                                    {"2", "住宅", 1, "西町1", "鑑定一郎", 120000, 110000, 109.1},
                                    {"3", "商業", 2, "東町1", "鑑定一郎", 300000, 290000, 103.4},
                                    {"4", "商業", 2, "北町1", "鑑定三郎", 210000, 290000, 72.4},
                                    {"5", "住宅", 1, "南町1", "鑑定四郎", 80000, 0, 0},
                                    {"6", "工業", 3, "港町1", "鑑定五郎", 50000, 40000, 125.0}};
        std::vector<Site> sites;
        for (size_t i = 0; i < rows.size(); ++i) {
            Site s;
            s.number = QString::fromUtf8(rows[i].site);
            // The serial follows the position in the table, so site 1 has serial 1 and site 6 has
            // serial 6.
            s.serial = double(i + 1);
            s.usage = QString::fromUtf8(rows[i].usage);
            s.address = QString::fromUtf8(rows[i].address);
            s.appraiser = QString::fromUtf8(rows[i].appraiser);
            sites.push_back(s);
        }
        addSites(1, kCity, sites);
        {
            // The site entries filled above carry the use class only as text; its number is
            // written afterwards, matched by site number. The block closes the file again before
            // the window reads it.
            auto db = jet::OpenDatabase(file(1, QStringLiteral("h")));
            for (const Row& r : rows)
                db->Execute(QStringLiteral("UPDATE 主テーブル SET 用途区分№ = ? WHERE 標準宅地番号 = ?"),
                            {vb::Variant(r.usageNo), vb::Variant(QString::fromUtf8(r.site))});
        }
        // The memo price file gets one row for each site under the same key. addKeyed starts the
        // record, the three SetValue calls fill it, and Update stores it; without the Update the
        // prices would be lost.
        auto db = openOrCreate(1, QStringLiteral("m"), &kelst::CreateMemoPriceDatabase);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (const Row& r : rows) {
            addKeyed(*rs, 1, kCity, QString::fromUtf8(r.site));
            rs->SetValue(QStringLiteral("今回標準価格A"), r.current);
            rs->SetValue(QStringLiteral("前回標準価格B"), r.base);
            rs->SetValue(QStringLiteral("率1"), r.rate);
            rs->Update();
        }
        // The recordset goes before the database it belongs to, and both are closed before the
        // window is created and opens the same files.
        rs.reset();
        db.reset();
        window = new kl_06;
        // The fixture owns the window and deletes it in TearDown. Were it also deleted on closing,
        // a test that closes it would lead to a second delete.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->Disp();
        ui::script::reset();
    }
    // The window goes first, then the main frame if one was loaded, and the base fixture last.
    // Deleting a null pointer is harmless, so this also holds when SetUp stopped early.
    void TearDown() override
    {
        delete window;
        delete kl_main::Loaded();
        TrendTest::TearDown();
    }
    // Texts of one list column from the top row down, so one comparison checks both the order and
    // the number of rows.
    QStringList column(int col) const { return columnTexts(window->vaSpread1, col); }
    kl_06* window = nullptr;
};

// Loading sorts by use class and then by current price, highest first: 住宅 120000, 100000, 80000,
// then 商業 300000, 210000, then 工業 50000. That gives the site order 2, 1, 5, 3, 4, 6.
TEST_F(Kl06Test, LoadRanksWithinUseClassAndShowsStatistics)
{
    EXPECT_EQ(window->ImNumber1[0]->value(), 1);
    window->CSCmdBtn1_Click(0);
    EXPECT_TRUE(ui::script::prompts().empty());
    EXPECT_EQ(column(kl_06::kColSite), (QStringList{"2", "1", "5", "3", "4", "6"}));
    // Base prices in use-class order: 住宅 110000, 90000 (site 5 has none), 商業 290000 twice, 工業.
    EXPECT_EQ(column(kl_06::kColRank), (QStringList{"1", "2", "", "3", "4", "5"}));
    // The label names the order in force, [用途] for within use classes and [全体] for the whole list;
    // the printed pages take their sort text from it.
    EXPECT_EQ(window->Label1[0]->text(), QStringLiteral("[用途] (今回)標準価格 降順"));
    EXPECT_EQ(cellText(window->vaSpread1, kl_06::kColSiteKey, 1), QStringLiteral("00022000000000000"));
    // The key holds the use-class number in two digits before the name, here number 1 as 01.
    EXPECT_EQ(cellText(window->vaSpread1, kl_06::kColUseClassKey, 1), QStringLiteral("01住宅"));
    EXPECT_EQ(cellText(window->vaSpread1, 9, 3), QString());  // a 0 base price stays empty
    // Column 3 of the upper statistics holds the current price, with maximum, minimum and average
    // in rows 1 to 3. The six prices add up to 860000, and 860000 / 6 = 143333.3 shows as 143333.
    EXPECT_EQ(cellText(window->vaSpread2, 3, 1), QStringLiteral("300000"));
    EXPECT_EQ(cellText(window->vaSpread2, 3, 2), QStringLiteral("50000"));
    EXPECT_EQ(cellText(window->vaSpread2, 3, 3), QStringLiteral("143333"));
    // Row 2 is the second use class by number. Its average is (300000 + 210000) / 2 = 255000.
    EXPECT_EQ(cellText(window->vaSpread3, 1, 2), QStringLiteral("商業"));
    EXPECT_EQ(cellText(window->vaSpread3, 4, 2), QStringLiteral("255000"));
    // Whole list by base price, highest first.
    window->DATA_SORT(4, 5);
    EXPECT_EQ(window->Label1[0]->text(), QStringLiteral("[全体] (前回)標準価格 降順"));
    EXPECT_EQ(column(kl_06::kColSite), (QStringList{"3", "4", "2", "1", "6", "5"}));
    // Equal prices do not share a rank: sites 3 and 4 both have 290000 and get 1 and 2. Site 5,
    // without a base price, goes to the end and has no rank.
    EXPECT_EQ(column(kl_06::kColRank), (QStringList{"1", "2", "3", "4", "5", ""}));
}

// Memo-price rows keyed in the other width ("２" for site "2", as records from peers
// and CSV files come) are their sites' own, as the index finds them: the prices show
// and rank as they do under the sites' own spelling.
TEST_F(Kl06Test, PricesKeyedInTheOtherWidthShowWithTheirSites)
{
    {
        auto db = jet::OpenDatabase(file(1, QStringLiteral("m")));
        // One site of each use class is rekeyed, while sites 1, 4 and 5 keep their narrow digits,
        // so both spellings stand side by side in one file.
        for (const auto& [site, wide] : {std::pair{"2", "２"}, std::pair{"3", "３"}, std::pair{"6", "６"}})
            db->Execute(QStringLiteral("UPDATE 主テーブル SET 標準宅地番号 = ? WHERE 標準宅地番号 = ?"),
                        {vb::Variant(QString::fromUtf8(wide)), vb::Variant(QString::fromUtf8(site))});
    }
    window->CSCmdBtn1_Click(0);
    EXPECT_TRUE(ui::script::prompts().empty());
    EXPECT_EQ(column(kl_06::kColSite), (QStringList{"2", "1", "5", "3", "4", "6"}));
    EXPECT_EQ(column(kl_06::kColRank), (QStringList{"1", "2", "", "3", "4", "5"}));
    // Sites 3 and 6 hold the highest and the lowest price. If the rekeyed rows were not found,
    // only 100000, 210000 and 80000 would be left, and the statistics would show 210000, 80000 and
    // 130000 instead.
    EXPECT_EQ(cellText(window->vaSpread2, 3, 1), QStringLiteral("300000"));
    EXPECT_EQ(cellText(window->vaSpread2, 3, 2), QStringLiteral("50000"));
    EXPECT_EQ(cellText(window->vaSpread2, 3, 3), QStringLiteral("143333"));
}

// 中央市 listed; 北町 typed over it and left by Tab, Enter, a click into the list or on
// 呼出, or a command of the window right after: 北町's sites are listed and computed at
// once, so the number, the name and the list always go together; a number the master
// does not hold lists nothing, and 0 puts the listed municipality back.
TEST_F(Kl06Test, ANumberLeftAnyWayListsItsSitesAndAnUnknownOneListsNothing)
{
    useCodeFolder();
    kelst::State().CurrentPrefectureCode = 13;
    // For prefecture 13 the municipality master is code_313.MDB, so the file has to be made under
    // this name for the lookup to find it. It knows the numbers 1 and 2 only; 99 below is unknown
    // for that reason.
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_313.MDB"), 3,
                                   {{1, 1, kCity}, {2, 2, QStringLiteral("北町")}});
    // 北町 has a single site whose number, 9, does not occur in 中央市, so one look at the list tells
    // which municipality it shows.
    Site north;
    north.number = QStringLiteral("9");
    north.serial = 1;
    north.address = QStringLiteral("北町9");
    addSites(2, QStringLiteral("北町"), {north});
    // Typing goes to QApplication::focusWidget(), which is null while no window of the application
    // is active. The window is therefore shown and activated, and the events are processed, before
    // the first key.
    window->resize(1366, 700);
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();
    // Types the way a user does: focus first, then the old number cleared, then one key press per
    // digit. The focus widget is asked for again at each digit. Setting the value directly would
    // skip the path the test is about, as a typed number is still pending until the field is left.
    auto typeNumber = [this](int number) {
        window->ImNumber1[0]->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        window->ImNumber1[0]->clear();
        for (QChar d : QString::number(number))
            testsupport::key(QApplication::focusWidget(), Qt::Key_0 + d.digitValue(), QString(d));
    };
    // Leaves the number field in the named way. Any name not listed here, such as "command",
    // triggers the 全ON action; triggering an action does not move the focus, so there the window
    // has to take the typed number without the field being left. Events are processed three times,
    // so that work queued by one round can run in the next.
    auto leave = [this](const std::string& how) {
        QWidget* keys = QApplication::focusWidget();
        if (how == "Tab") testsupport::key(keys, Qt::Key_Tab);
        else if (how == "Enter") testsupport::key(keys, Qt::Key_Return, QStringLiteral("\r"));
        else if (how == "list") testsupport::clickCell(window->vaSpread1, kl_06::kColSite, 1);
        else if (how == "呼出") testsupport::click(window->CSCmdBtn1[0]);
        else window->findChild<QAction*>(QStringLiteral("ID_全ON"))->trigger();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    };
    const QString unknown = kl_mst::UnknownCodeText(kl_mst::CodeKind::Municipality, 99);
    // Each pass starts again from 中央市 with its six rows, so the way under test has to replace a
    // full list, and the click into row 1 has a row to hit. The prompts are reset after that load
    // and before the typing.
    for (const char* how : {"Tab", "Enter", "list", "呼出", "command"}) {
        SCOPED_TRACE(how);
        window->ImNumber1[0]->setValue(1);
        window->CSCmdBtn1_Click(0);
        ASSERT_EQ(window->vaSpread1->MaxRows(), 6);
        ui::script::reset();
        typeNumber(2);
        leave(how);
        EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("北町"));
        EXPECT_EQ(column(kl_06::kColSite), QStringList{QStringLiteral("9")});
        EXPECT_EQ(column(kl_06::kColAddress), QStringList{QStringLiteral("北町9")});
        EXPECT_TRUE(ui::script::prompts().empty());

        // 99 is reported exactly once, however the field is left; comparing the whole prompt list
        // would also catch a second report from the same step. The name is emptied, while the rows
        // of 北町 listed before stay.
        typeNumber(99);
        leave(how);
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{unknown});
        EXPECT_EQ(window->ImText1[0]->text(), QString());
        EXPECT_EQ(column(kl_06::kColSite), QStringList{QStringLiteral("9")});
    }
    // 0 is no municipality: said, and the fields show the one listed again.
    window->ImNumber1[0]->setValue(2);
    // The last pass ended with 99 in the field, so 北町 is called up again to have a listed
    // municipality that 0 can fall back to.
    window->CSCmdBtn1_Click(0);
    ui::script::reset();
    typeNumber(0);
    leave("Tab");
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("市区町村番号を入力して下さい。")});
    EXPECT_EQ(window->ImNumber1[0]->value(), 2);
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("北町"));
    EXPECT_EQ(column(kl_06::kColSite), QStringList{QStringLiteral("9")});
}

TEST_F(Kl06Test, MarksFollowTheirSitesThroughSorts)
{
    window->CSCmdBtn1_Click(0);
    // After loading, row 4 holds site 3, since the order is 2, 1, 5, 3, 4, 6. The next two clicks,
    // on the heading row 0 and on another column, must set no mark.
    emit window->vaSpread1->Click(kl_06::kColMark, 4);  // site 3
    emit window->vaSpread1->Click(kl_06::kColMark, 0);
    emit window->vaSpread1->Click(kl_06::kColSite, 5);
    // The sort moves the rows, so the mark is looked for over all rows and read back by site
    // number, not by the row that was clicked.
    window->DATA_SORT(3, 4);
    QStringList marked;
    for (int r = 1; r <= window->vaSpread1->MaxRows(); ++r)
        if (cellText(window->vaSpread1, kl_06::kColMark, r) == u"1")
            marked << cellText(window->vaSpread1, kl_06::kColSite, r);
    EXPECT_EQ(marked, QStringList{"3"});
    // By address, equal addresses by appraiser; the shown ranks move with their rows.
    window->HandleToolbarCommand(QStringLiteral("ID_所在地並替"));
    // The expected order is that of the character codes: 北 U+5317, 南 U+5357, 東 U+6771, 港 U+6E2F, 西
    // U+897F. Between the two sites at 東町1 the appraiser decides, and 一 comes before 二, so site 3
    // stands before site 1.
    EXPECT_EQ(column(kl_06::kColSite), (QStringList{"4", "5", "3", "1", "6", "2"}));
    EXPECT_EQ(column(kl_06::kColAddress).mid(2, 2), (QStringList{"東町1", "東町1"}));  // 一郎 before 二郎
    EXPECT_EQ(column(kl_06::kColRank), (QStringList{"2", "", "1", "4", "5", "3"}));    // whole-list ranks kept
}

TEST_F(Kl06Test, GroupFilterListsOnlyTickedClasses)
{
    // Sites 1, 3 and 4 are in groups, of kinds 2, 4 and 1. The two ticked boxes let kinds 2 and 4
    // through; site 4 falls out for its kind, and sites 2, 5 and 6 because they have no group row
    // at all.
    addGroups(1, kCity,
              {{QStringLiteral("1"), 2, QStringLiteral("A")},
               {QStringLiteral("3"), 4, QStringLiteral("A")},
               {QStringLiteral("4"), 1, QStringLiteral("A")}});
    window->Check1[0]->setChecked(true);
    window->Check1[2]->setChecked(true);
    window->CSCmdBtn1_Click(0);
    EXPECT_EQ(column(kl_06::kColSite), (QStringList{"1", "3"}));
    EXPECT_EQ(column(kl_06::kColGroup), (QStringList{"大代表", "標準地"}));
    // Filtering must leave the site file as it was, without a work table 主テーブル1 in it. QFileInfo
    // also gives size 0 for a file that does not exist, so the first check covers a lost file too.
    EXPECT_FALSE(QFileInfo(file(1, QStringLiteral("h"))).size() == 0);
    auto db = jet::OpenDatabase(file(1, QStringLiteral("h")));
    EXPECT_FALSE(db->HasTable(QStringLiteral("主テーブル1")));
}

TEST_F(Kl06Test, MissingFilesAndNumbersAreReported)
{
    // A group box is ticked but no group file was made, so the load stops with a prompt and an
    // empty list. The prompts are not reset between the steps here, which is why each check looks
    // at the last one only.
    window->Check1[1]->setChecked(true);
    window->CSCmdBtn1_Click(0);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("中央市の群調書は存在しません！"));
    EXPECT_EQ(window->vaSpread1->MaxRows(), 0);
    window->ImNumber1[0]->setValue(0);
    window->CSCmdBtn1_Click(0);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("市区町村番号を入力して下さい。"));
    // There is no code master in this test, so the name that the prompt has to quote is put into
    // the field by hand.
    window->ImNumber1[0]->setValue(2);
    window->ImText1[0]->setText(QStringLiteral("北町"));
    window->CSCmdBtn1_Click(0);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("北町の標準宅地調書は存在しません！"));
}

TEST_F(Kl06Test, CaptionsFollowTheAggregationItem)
{
    EXPECT_EQ(window->GetPriceCaptionPrefix(), QStringLiteral("令和7年度"));
    EXPECT_EQ(window->GetBasePriceCaptionPrefix(), QStringLiteral("令和4年度"));
    {
        auto db = jet::OpenDatabase(folder() + QStringLiteral("/kl_01.MDB"));
        db->Execute(QStringLiteral("UPDATE 主テーブル SET 集計項目 = ?"),
                    {vb::Variant(QStringLiteral("②時点修正後価格"))});
    }
    // The aggregation item was changed in the settings database behind the window's back, so the
    // window has to read it again before the headings can follow. The block above closes the
    // database first.
    window->ZpfGetShukeiKomoku();
    EXPECT_EQ(window->vaSpread1->HeaderText(8, 0), QStringLiteral("（今回）Ａ 標準価格\r\n②時点修正"));
    EXPECT_EQ(window->vaSpread1->HeaderText(9, 0), QStringLiteral("（前回）Ｂ 標準価格\r\n①時点修正"));
    // ColHidden answers for the current column, so SetCol has to come before it.
    window->vaSpread1->SetCol(10);
    EXPECT_TRUE(window->vaSpread1->ColHidden());
}

// Adds what printing needs to the ranking fixture: both forms, a PDF path in the test folder, and
// a way to fill the list with a known number of marked rows.
class Kl06PrintTest : public Kl06Test {
protected:
    // The base SetUp comes first because it prepares the folder that path() points into. The forms
    // are copied there, so a test can delete one without touching the resources. A failed ASSERT
    // in SetUp keeps the test body from running.
    void SetUp() override
    {
        Kl06Test::SetUp();
        for (const char* form : {"kl_06.crf", "kl_06_2.crf"})
            ASSERT_TRUE(
                testsupport::writeBytes(path(QStringLiteral("Cor_V8/") + QString::fromUtf8(form)),
                                        testsupport::readBytes(QStringLiteral(KELST_SOURCE_RESOURCES) +
                                                               QStringLiteral("/Cor_V8/") + QString::fromUtf8(form))));
        kelst::State().PdfOutputPath = path(QStringLiteral("out.pdf"));
    }
    // 中央市 listed by 呼出, then its list made n rows, every other one marked, the
    // marked ones numbered k = 1 … with rank k + 1.
    void fill(int marked)
    {
        // With 17 marked rows the list has 35 rows, and the marked ones are 2, 4 … 34, so the
        // printing has to pass over unmarked rows before, between and after them. The rank is k +
        // 1 so that it differs from the running number k and a mix-up of the two columns shows.
        window->CSCmdBtn1[0]->click();
        grid::SpreadGrid* g = window->vaSpread1;
        g->SetMaxRows(2 * marked + 1);
        for (int k = 1; k <= marked; ++k) {
            const int r = 2 * k;
            g->SetText(kl_06::kColMark, r - 1, vb::Variant(QStringLiteral("0")));
            g->SetText(kl_06::kColMark, r, vb::Variant(QStringLiteral("1")));
            g->SetText(kl_06::kColRank, r, vb::Variant(QString::number(k + 1)));
            g->SetText(kl_06::kColSite, r, vb::Variant(QStringLiteral("中央-%1").arg(k)));
            g->SetText(kl_06::kColAddress, r, vb::Variant(QStringLiteral("所%1").arg(k)));
            g->SetText(kl_06::kColUseClass, r, vb::Variant(QStringLiteral("住宅")));
            g->SetText(8, r, vb::Variant(123456.0));
            g->SetText(10, r, vb::Variant(120000.0));
            g->SetText(12, r, vb::Variant(101.25));
            g->SetText(kl_06::kColGroup, r, vb::Variant(QStringLiteral("代表")));
            g->SetText(kl_06::kColAppraiser, r, vb::Variant(QStringLiteral("鑑定%1").arg(k)));
        }
    }
};

TEST_F(Kl06PrintTest, SeventeenMarkedSitesTakeTwoPages)
{
    fill(17);
    window->Check1[0]->setChecked(true);
    window->Check1[2]->setChecked(true);
    // Box 3 is not a group: it puts the sort text on the page. That is why the group line checked
    // below names only the boxes 0 and 2.
    window->Check1[3]->setChecked(true);
    window->Label1[0]->setText(QStringLiteral("[全体] 用途 昇順"));
    // The recording has to exist before the print call, as it collects the pages while they are
    // printed.
    trendfixture::PageRecording rec;
    window->kl_06_prn(MduPrint_V7::kPdf);
    for (const QString& prompt : ui::script::prompts())  // a PDF asks no start question
        EXPECT_NE(prompt, QStringLiteral("印刷を開始しても良いですか？"));
    // A page holds 16 rows, 800 apart: the first at 5700, the sixteenth at 5700 + 800 × 15 =
    // 17700. The seventeenth site opens page 2.
    ASSERT_EQ(rec.pages.size(), 2u);
    const trendfixture::RecordedPage p1 = rec.pages[0];
    EXPECT_EQ(p1.item(QStringLiteral("頁")), QStringLiteral("1"));
    EXPECT_EQ(p1.item(QStringLiteral("市区町村")), kCity);
    EXPECT_EQ(p1.item(QStringLiteral("並替")), QStringLiteral("[全体] 用途 昇順"));
    {
        const QDate today = QDate::currentDate();
        const auto header = p1.at(1800);
        ASSERT_EQ(header.size(), 1u);
        EXPECT_EQ(header.front()->text,
                  QStringLiteral("作成年月日:") +
                      QString::asprintf("%02d-%02d-%04d", today.month(), today.day(), today.year()));
        EXPECT_EQ(header.front()->align, report::Align::Right);
        EXPECT_EQ(header.front()->x + header.front()->w, 28000);
    }
    // The form shows the year in full-width digits, while GetPriceCaptionPrefix gives 令和7年度 with a
    // narrow one.
    EXPECT_EQ(p1.item(QStringLiteral("年度A")), QStringLiteral("令和７年度"));
    EXPECT_EQ(p1.item(QStringLiteral("年度D")), QStringLiteral("令和４年度"));
    EXPECT_EQ(p1.item(QStringLiteral("所在16")), QStringLiteral("所16"));
    EXPECT_EQ(p1.item(QStringLiteral("鑑定士1")), QStringLiteral("鑑定1"));
    // The running number ends 150 before the No column's rule at 2800.
    EXPECT_EQ(p1.rightAt(2650, 5700), QStringLiteral("1"));
    EXPECT_EQ(p1.rightAt(3800, 5700), QStringLiteral("2"));
    EXPECT_EQ(p1.rightAt(15300, 5700), QStringLiteral("123,456"));
    EXPECT_EQ(p1.rightAt(20200, 5700), QStringLiteral("120,000"));
    // 101.25 lies exactly between two values and is exact in binary, so printf's usual rounding to
    // even would give 101.2. The 101.3 expected here means that a half is rounded up.
    EXPECT_EQ(p1.rightAt(24100, 5700), QStringLiteral("101.3"));
    EXPECT_EQ(p1.rightAt(2650, 5700 + 800 * 15), QStringLiteral("16"));
    EXPECT_EQ(p1.at(3300).front()->text, QStringLiteral("大代表・ 標準地"));
    const trendfixture::RecordedPage p2 = rec.pages[1];
    EXPECT_EQ(p2.item(QStringLiteral("頁")), QStringLiteral("2"));
    // The running number goes on over the page break. Row 2 of the last page is blank, so nothing
    // of page 1's second row is carried over.
    EXPECT_EQ(p2.rightAt(2650, 5700), QStringLiteral("17"));
    EXPECT_EQ(p2.item(QStringLiteral("所在2")), QString());
    // When KELST_SHOT names a folder, the page is also written there as a PDF to look at; nothing
    // is checked on it.
    if (!qEnvironmentVariableIsEmpty("KELST_SHOT")) {
        kelst::State().PdfOutputPath = qEnvironmentVariable("KELST_SHOT") + QStringLiteral("/kl_06.pdf");
        window->kl_06_prn(MduPrint_V7::kPdf);
    }
}

TEST_F(Kl06PrintTest, TimePointItemLeavesOutTheAppraisalColumnsAndLongLocationsWrap)
{
    fill(2);
    window->CachedAggregationItem = QStringLiteral("①時点修正後価格");
    // The marked rows are 2 and 4. A full-width character counts as two bytes, so the first
    // location has 26 × 2 = 52 and the second 53, one on each side of a length limit.
    window->vaSpread1->SetText(kl_06::kColAddress, 2, vb::Variant(QString(26, QChar(u'所'))));         // 52 bytes
    window->vaSpread1->SetText(kl_06::kColAddress, 4, vb::Variant(QString(26, QChar(u'所')) + u'1'));  // 53 bytes
    trendfixture::PageRecording rec;
    window->kl_06_prn(MduPrint_V7::kPdf);
    ASSERT_EQ(rec.pages.size(), 1u);
    const trendfixture::RecordedPage p = rec.pages[0];
    EXPECT_EQ(p.item(QStringLiteral("年度A")), QStringLiteral("①時点修正"));
    EXPECT_EQ(p.item(QStringLiteral("年度C")), QString());
    EXPECT_EQ(p.rightAt(20200, 5700), QStringLiteral("<none>"));
    EXPECT_EQ(p.rightAt(15300, 5700), QStringLiteral("123,456"));
    const report::Item* kept = nullptr;
    const report::Item* small = nullptr;
    for (const auto& it : p.page->form.items()) {
        if (it.name == u"所在1") kept = &it;
        if (it.name == u"所在2") small = &it;
    }
    ASSERT_TRUE(kept && small);
    // Both keep the row's lettering; the long one wraps onto the two lines of its row,
    // whole and no smaller than the floor.
    EXPECT_EQ(kept->box.font.height, 280);
    EXPECT_EQ(small->box.font.height, 280);
    // Lays the text out again in its box to see what the page shows. Joining the lines and
    // comparing them with the value proves that no character was lost where the line breaks.
    const report::TextLayout laid = report::layoutText(small->box);
    EXPECT_TRUE(laid.wrapped);
    EXPECT_FALSE(laid.cut);
    EXPECT_EQ(laid.lines.join(QString()), small->value());
    EXPECT_LE(laid.blockHeight, small->box.h);
    EXPECT_GE(laid.minHeight, report::kFloorHeight);
    EXPECT_GE(laid.widthPercent, report::kFloorWidthPercent);
    EXPECT_GE(small->box.y, 5400 + 800);  // inside its row
    EXPECT_LE(small->box.y + small->box.h, 5400 + 800 + 800);
}

// Nothing of a row runs over a rule: the running number ends 150 before the No
// column's rule (2800), 用途 starts 150 after its rule (12300), and a location wider
// than its box at the item's lettering (49 bytes) is set narrower in the box, which
// ends before 12300.
TEST_F(Kl06PrintTest, NumbersAndLocationsStayInTheirColumns)
{
    fill(1);
    const QString location = QStringLiteral("小田原市南鴨宮三丁目4567番地の12外2筆（一部私道）");
    window->vaSpread1->SetText(kl_06::kColAddress, 2, vb::Variant(location));
    trendfixture::PageRecording rec;
    window->kl_06_prn(MduPrint_V7::kPdf);
    ASSERT_EQ(rec.pages.size(), 1u);
    const trendfixture::RecordedPage p = rec.pages[0];
    EXPECT_EQ(p.rightAt(2650, 5700), QStringLiteral("1"));
    ASSERT_FALSE(p.at(5700).empty());
    bool useClass = false;
    for (const auto* t : p.at(5700)) useClass = useClass || (t->text == u"住宅" && t->x == 12450);
    EXPECT_TRUE(useClass);
    const report::Item* item = nullptr;
    for (const auto& it : p.page->form.items())
        if (it.name == u"所在1") item = &it;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->value(), location);
    // Makes sure the sample is wide enough to need narrowing; with a shorter location the check of
    // fit would prove nothing.
    EXPECT_GT(report::lineWidth(location, item->box.font), item->box.w);  // too wide at its lettering
    EXPECT_TRUE(item->box.fit);                                           // so it is set narrower
    EXPECT_LE(item->box.x + item->box.w, 12300 - 100);
}

// A site's text and its number stand on lines of their own, the number under the
// text, both inside the 800-high row (5400 to 6200) and the column (4100 to 100 before
// the rule at 7100), the number whole: "中央-3" and "12－3" are never read as
// "中央-312－3". A number or a text alone prints on the row's line in the row's
// lettering.
TEST_F(Kl06PrintTest, SiteTextsAndNumbersPrintOnLinesOfTheirOwn)
{
    const QString tenCharacters = QStringLiteral("路線価国道１６号沿い");
    // Each case gives the text, the two parts of the number, then what prints alone or else the
    // number on its own line. An empty second part leaves out the dash, so 7 stays "7". A first
    // part of 0 is left out, so 0 and 45 give "４５", in full-width digits as it stands alone. With
    // both parts 0 only the text is printed.
    const site_cell_checks::SiteCellCase cases[] = {
        {QStringLiteral("路線価 国道１６号沿い"), "7", "", {}, QStringLiteral("7")},
        {QStringLiteral("中央-3"), "12", "3", {}, QStringLiteral("12－3")},
        {tenCharacters, "12", "3", {}, QStringLiteral("12－3")},
        {tenCharacters, "123456", "789012", {}, QStringLiteral("123456－789012")},
        {{}, "0", "45", QStringLiteral("４５"), {}},
        {QStringLiteral("中央"), "0", "0", QStringLiteral("中央"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " " + c.first + " " + c.second);
        fill(1);
        grid::SpreadGrid* g = window->vaSpread1;
        g->SetText(kl_06::kColSite, 2, vb::Variant(c.text));
        g->SetText(kl_06::kColSite1, 2, vb::Variant(QString::fromLatin1(c.first)));
        g->SetText(kl_06::kColSite2, 2, vb::Variant(QString::fromLatin1(c.second)));
        // A price found nowhere else on the page, so the row's own lettering can be picked out by
        // its text and handed to the site cell check for comparison.
        g->SetText(8, 2, vb::Variant(987654321.0));
        trendfixture::PageRecording rec;
        window->kl_06_prn(MduPrint_V7::kPdf);
        ASSERT_EQ(rec.pages.size(), 1u);
        const trendfixture::RecordedPage p = rec.pages[0];
        const report::TextBox* price = nullptr;
        std::vector<const report::TextBox*> site;
        for (const auto& t : p.page->form.drawnTexts()) {
            if (t.text == u"987,654,321") price = &t;
            // The search begins at 3900, 200 left of the column's start at 4100, so a text that
            // starts too far left is still collected and then held against the bounds.
            if (t.x >= 3900 && t.x < 7100 && t.y > 5400 && t.y < 6200) site.push_back(&t);
        }
        ASSERT_TRUE(price);
        ASSERT_FALSE(site.empty());
        site_cell_checks::ExpectSiteCell(site, *price, c, {4100, 7100 - 100, 5400, 6200});
    }
}

// Rows filled with the longest values the site file holds beside ordinary ones: row 1
// with a site number, location and appraiser as long as their stored width, row 2 with
// an 80-character location, an appraiser of 24 characters and a site number of ten
// characters, row 3 with ordinary ones; site numbers of six and six digits, nine-digit
// prices; the head's municipality of 23 characters and as long as the title file holds
// it. Nothing leaves its box or runs over another text; only a longest value may end in
// "…"; the 24-character name and the 23-character municipality print whole, the name
// on the two lines of its row, and every site number whole.
TEST_F(Kl06PrintTest, TheLongestValuesStayInTheirColumns)
{
    const schema::DatabaseSchema& db = schema::SiteRecord();
    const QString table = QStringLiteral("主テーブル");
    const QString location = QStringLiteral("小田原市南鴨宮三丁目4567番地の12外2筆（一部私道）");
    const QString name = QStringLiteral("株式会社那智勝浦不動産鑑定事務所　長谷川　健一郎");
    const QString municipality = testsupport::real::kLongMunicipality;
    // The longest values are derived from the stored widths in the schema, so they grow with it if
    // a field is widened. The same list later tells which texts are allowed to be cut.
    const QStringList longest{
        testsupport::LongestValue(db, table, QStringLiteral("標準宅地番号"), QStringLiteral("路線価 国道１６号沿い")),
        testsupport::LongestValue(db, table, QStringLiteral("所在地番"), location),
        testsupport::LongestValue(db, table, QStringLiteral("担当鑑定士"), name),
        testsupport::LongestValue(schema::Header(), QStringLiteral("サブテーブル１"), QStringLiteral("市区町村"),
                                  testsupport::real::kMunicipality)};
    for (const QString& head : {municipality, longest[3]}) {
        SCOPED_TRACE(std::to_string(head.size()) + "-character municipality");
        // The name is set before fill, so it already stands in the field when 呼出 lists the
        // municipality.
        window->ImText1[0]->setText(head);
        fill(3);
        grid::SpreadGrid* g = window->vaSpread1;
        g->SetText(kl_06::kColSite, 2, vb::Variant(longest[0]));
        g->SetText(kl_06::kColAddress, 2, vb::Variant(longest[1]));
        g->SetText(kl_06::kColAppraiser, 2, vb::Variant(longest[2]));
        g->SetText(kl_06::kColAddress, 4, vb::Variant(testsupport::LongestOf(location, 80)));
        g->SetText(kl_06::kColAppraiser, 4, vb::Variant(name));
        g->SetText(kl_06::kColAddress, 6, vb::Variant(location));
        g->SetText(kl_06::kColAppraiser, 6, vb::Variant(QStringLiteral("長谷川　健一郎")));
        g->SetText(kl_06::kColSite, 4, vb::Variant(QStringLiteral("路線価国道１６号沿い")));
        // List rows 2, 4 and 6 are the marked ones, which print as rows 1, 2 and 3 of the page.
        for (int r : {2, 4, 6}) {
            g->SetText(kl_06::kColSite1, r, vb::Variant(QStringLiteral("123456")));
            g->SetText(kl_06::kColSite2, r, vb::Variant(QStringLiteral("789012")));
            for (int col = 8; col <= 11; ++col) g->SetText(col, r, vb::Variant(987654321.0));
        }
        trendfixture::PageRecording rec;
        window->kl_06_prn(MduPrint_V7::kPdf);
        ASSERT_EQ(rec.pages.size(), 1u);
        auto isLongest = [&](const QString& t) { return testsupport::HoldsOneOf(t, longest); };
        const testsupport::PageFit fit =
            testsupport::CheckPage(rec.pages[0].page->form, rec.pages[0].page->settings, isLongest);
        EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
        // Being allowed to cut a longest value is not enough: a text cut although its box had room
        // left counts as a failure too.
        const QStringList room = testsupport::CutsWithRoomLeft(rec.pages[0].page->form, fit);
        EXPECT_TRUE(room.isEmpty()) << room.join(u'\n').toStdString();
        if (head == municipality) {
            EXPECT_TRUE(testsupport::PrintsWholeText(fit, municipality));
        }
        // The checks in the loop run only for texts that are found. The counts make sure that the
        // long name was met once and the site number three times, so the loop cannot pass by
        // matching nothing.
        int names = 0;
        int numbers = 0;
        for (const auto& t : fit.texts) {
            if (isLongest(t.text)) continue;
            EXPECT_FALSE(t.cut) << t.text.toStdString() << ": " << t.lines.join(u'/').toStdString();
            if (t.text == name) {
                ++names;
                EXPECT_EQ(t.lines.size(), 2) << t.lines.join(u'/').toStdString();
                EXPECT_EQ(t.lines.join(QString()), name);
            }
            // A name one line holds stays on one line.
            if (t.text == u"長谷川　健一郎") {
                EXPECT_EQ(t.lines.size(), 1);
            }
            if (t.text.contains(QStringLiteral("123456－789012"))) {
                ++numbers;
                EXPECT_EQ(t.text, u"123456－789012");
                EXPECT_EQ(t.lines, QStringList{t.text});
            }
        }
        EXPECT_EQ(names, 1);
        EXPECT_EQ(numbers, 3);  // each under its text
    }
    if (!qEnvironmentVariableIsEmpty("KELST_SHOT")) {
        kelst::State().PdfOutputPath = qEnvironmentVariable("KELST_SHOT") + QStringLiteral("/kl_06_longest.pdf");
        window->kl_06_prn(MduPrint_V7::kPdf);
    }
}

TEST_F(Kl06PrintTest, PrintCommandsNeedAMark)
{
    fill(1);
    // fill has left one row marked; 全OFF takes the mark away, so the refusal comes from the
    // missing mark and not from an empty list.
    window->HandleToolbarCommand(QStringLiteral("ID_全OFF"));
    trendfixture::PageRecording rec;
    window->HandleToolbarCommand(QStringLiteral("ID_部分印刷"));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("印刷したい宅地に印をつけて下さい。"));
    EXPECT_TRUE(rec.pages.empty());
}

// The separate sheet's use-class line i of block k: y and the block origin x.
constexpr int sheetY(int i) { return 10400 + 600 * (i - 1); }
constexpr int sheetX(int k) { return 3200 + 8000 * (k - 1); }

TEST_F(Kl06PrintTest, SeparateSheetPrintsTheStatisticsAndFortyFiveOrdinals)
{
    window->CSCmdBtn1_Click(0);
    window->Check1[3]->setChecked(true);
    trendfixture::PageRecording rec;
    window->HandleToolbarCommand(QStringLiteral("ID_全ON"));
    // The answer is laid ready before the command, because the question is asked while the command
    // runs. Cancel must end it without a page. The PDF call that follows goes to the print method
    // directly.
    ui::script::answer(ui::vbCancel);
    window->HandleToolbarCommand(QStringLiteral("ID_別紙印刷"));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("印刷を開始しても良いですか？"));
    EXPECT_TRUE(rec.pages.empty());
    window->kl_06_2_prn(MduPrint_V7::kPdf);
    ASSERT_EQ(rec.pages.size(), 1u);
    const trendfixture::RecordedPage p = rec.pages[0];
    EXPECT_EQ(p.item(QStringLiteral("市区町村")), kCity);
    EXPECT_EQ(p.item(QStringLiteral("並替")), QStringLiteral("[用途] (今回)標準価格 降順"));
    EXPECT_EQ(p.item(QStringLiteral("年度A")), QStringLiteral("令和７年度"));
    EXPECT_EQ(p.item(QStringLiteral("年度D")), QStringLiteral("令和４年度"));
    // Maximum, minimum and average of A, B, A/B, C, D, C/D; C and D have no prices.
    struct Expected {
        int edge;
        const char* texts[3];
    };
    // Averages count only the sites that have a base price: B is 820000 / 5 = 164000 and A/B is
    // 521.0 / 5 = 104.2. If site 5 were counted with its 0, the minimum of B would be 0 and its
    // average 136,667.
    const Expected whole[] = {{6500, {"300,000", "50,000", "143,333"}},
                              {8900, {"290,000", "40,000", "164,000"}},
                              {15300, {"125.0", "72.4", "104.2"}},
                              {11400, {"", "", ""}},
                              {16700, {"", "", ""}}};
    for (const Expected& e : whole)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(p.rightAt(e.edge, 5600 + 900 * i), QString::fromUtf8(e.texts[i])) << e.edge << " row " << i + 1;
    // Ordinals 1 … 45 in three blocks of fifteen, line by line; the three use
    // classes fill the first lines of block 1, the others are blank.
    QStringList ordinals;
    // An ordinal's box runs from 0 to its block's origin and is right-aligned, so the number ends
    // just where the block begins. The test picks the ordinals out by this shape.
    for (const auto& t : p.page->form.drawnTexts())
        if (t.y >= sheetY(1) && t.x == 0 && t.align == report::Align::Right &&
            (t.w == sheetX(1) || t.w == sheetX(2) || t.w == sheetX(3)))
            ordinals << t.text;
    QStringList expected;
    for (int i = 1; i <= 15; ++i)
        for (int k = 1; k <= 3; ++k) expected << QString::number(i + 15 * (k - 1));
    // The order of drawing is checked as well: across the three blocks first, then down, which
    // gives 1, 16, 31, 2, 17, 32 and so on.
    EXPECT_EQ(ordinals, expected);
    const auto classAt = [&](int i, int k) {
        for (const report::TextBox* t : p.at(sheetY(i)))
            if (t->align == report::Align::Left && t->x == sheetX(k) + 400 && t->w == sheetX(k) + 400) return t->text;
        return QStringLiteral("<none>");
    };
    EXPECT_EQ(classAt(1, 1), QStringLiteral("住宅"));
    EXPECT_EQ(classAt(3, 1), QStringLiteral("工業"));
    EXPECT_EQ(classAt(4, 1), QString());
    EXPECT_EQ(classAt(1, 3), QString());
    EXPECT_EQ(p.rightAt(sheetX(1) + 3000, sheetY(1)), QStringLiteral("120,000"));
    EXPECT_EQ(p.rightAt(sheetX(1) + 5000, sheetY(1)), QStringLiteral("80,000"));
    EXPECT_EQ(p.rightAt(sheetX(1) + 7000, sheetY(2)), QStringLiteral("255,000"));
    EXPECT_EQ(p.rightAt(sheetX(1) + 7000, sheetY(4)), QString());
    EXPECT_EQ(p.rightAt(sheetX(3), sheetY(15)), QStringLiteral("45"));
    if (!qEnvironmentVariableIsEmpty("KELST_SHOT")) {
        kelst::State().PdfOutputPath = qEnvironmentVariable("KELST_SHOT") + QStringLiteral("/kl_06_2.pdf");
        window->kl_06_2_prn(MduPrint_V7::kPdf);
    }
}

TEST_F(Kl06PrintTest, SeparateSheetLeavesOutTheAppraisalColumnsAndClassesAfterTheFortyFifth)
{
    window->CSCmdBtn1_Click(0);
    window->CachedAggregationItem = QStringLiteral("①時点修正後価格");
    // Gives the two columns that are to be left out a value first. Without it, their absence on
    // the page could just as well come from having nothing to print.
    window->vaSpread2->SetText(5, 1, vb::Variant(500000.0));
    window->vaSpread2->SetText(8, 1, vb::Variant(99.5));
    window->vaSpread3->SetMaxRows(50);
    for (int r = 1; r <= 50; ++r) {
        window->vaSpread3->SetText(1, r, vb::Variant(QStringLiteral("類%1").arg(r)));
        window->vaSpread3->SetText(2, r, vb::Variant(1000.0 * r));
    }
    trendfixture::PageRecording rec;
    window->kl_06_2_prn(MduPrint_V7::kPdf);
    ASSERT_EQ(rec.pages.size(), 1u);
    const trendfixture::RecordedPage p = rec.pages[0];
    EXPECT_EQ(p.item(QStringLiteral("年度A")), QStringLiteral("①時点修正"));
    EXPECT_EQ(p.item(QStringLiteral("年度C")), QString());
    EXPECT_EQ(p.item(QStringLiteral("並替")), QString());  // not ticked: the form's own text
    EXPECT_EQ(p.rightAt(11400, 5600), QStringLiteral("<none>"));
    EXPECT_EQ(p.rightAt(16700, 5600), QStringLiteral("<none>"));
    EXPECT_EQ(p.rightAt(6500, 5600), QStringLiteral("300,000"));
    EXPECT_EQ(p.rightAt(sheetX(3) + 3000, sheetY(15)), QStringLiteral("45,000"));
    for (const auto& t : p.page->form.drawnTexts()) {
        EXPECT_NE(t.text, QStringLiteral("類46"));
        EXPECT_NE(t.text, QStringLiteral("46,000"));
    }
}

TEST_F(Kl06PrintTest, SeparateSheetNeedsAMunicipalityBeforeAnyQuestion)
{
    // A name of blanks only counts as no municipality. For each print kind the refusal has to be
    // the only prompt, so the start question is not asked first.
    window->ImText1[0]->setText(QStringLiteral("  "));
    trendfixture::PageRecording rec;
    for (int kind : {MduPrint_V7::kPrinter, MduPrint_V7::kPreview, MduPrint_V7::kPdf}) {
        ui::script::reset();
        window->kl_06_2_prn(MduPrint_V7::PrintKind(kind));
        EXPECT_EQ(ui::script::prompts(),
                  std::vector<QString>{QStringLiteral("印刷したい市区町村を呼び出して下さい。")});
    }
    EXPECT_TRUE(rec.pages.empty());
    // The commands ask for a mark first, as the partial print does.
    ui::script::reset();
    window->ImText1[0]->setText(kCity);
    // No list has been loaded in this test yet, so there is no mark and the command stops at that
    // check.
    window->HandleToolbarCommand(QStringLiteral("ID_別紙印刷PDF出力"));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("印刷したい宅地に印をつけて下さい。"));
    // A missing form ends the job and names the form.
    window->CSCmdBtn1_Click(0);
    window->HandleToolbarCommand(QStringLiteral("ID_全ON"));
    // The list is loaded and marked before the form is removed, so the job gets past the earlier
    // checks and fails on the form alone. It must not leave a PDF behind.
    QFile::remove(path(QStringLiteral("Cor_V8/kl_06_2.crf")));
    window->kl_06_2_prn(MduPrint_V7::kPdf);
    EXPECT_TRUE(ui::script::prompts().back().contains(QStringLiteral("kl_06_2.crf")));
    EXPECT_TRUE(rec.pages.empty());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out.pdf"))));
}

// The municipality pick list: the entry of the number field shows it, a double click
// takes a municipality without loading, Enter looks a changed number's name up and loads.
TEST_F(Kl06Test, PickListChoosesAndEnterLooksTheNameUpAndLoads)
{
    kelst::State().CodeFolder = path(QStringLiteral("code"));
    kelst::State().CurrentPrefectureCode = 13;
    QDir().mkpath(kelst::State().CodeFolder);
    // In the entry for 北町 the first figure is 3 and the second 2. As they differ, the 2 expected
    // in the number field after the choice shows which of them the list hands over.
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_313.MDB"), 3,
                                   {{1, 1, kCity}, {3, 2, QStringLiteral("北町")}});
    EXPECT_TRUE(window->mst_name(0).endsWith(QStringLiteral("code_313.MDB")));
    EXPECT_TRUE(window->mst_name(1).endsWith(QStringLiteral("code_413.MDB")));
    EXPECT_EQ(window->mst_name(2), QString());
    // The focus event is sent straight to the field, so the window needs to be neither shown nor
    // active here.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(window->ImNumber1[0], &in);
    EXPECT_EQ(window->PickList->Owner(), 0);
    ASSERT_EQ(window->List1->count(), 2);
    EXPECT_FALSE(window->List1->isHidden());
    // The row is made current before the signal is emitted by hand, as a real double click would
    // have done.
    window->List1->setCurrentRow(1);
    emit window->List1->itemDoubleClicked(window->List1->item(1));
    EXPECT_EQ(window->ImNumber1[0]->value(), 2);
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("北町"));
    EXPECT_TRUE(window->List1->isHidden());
    // The choice fills in the number and the name only; the list stays empty until it is called
    // up.
    EXPECT_EQ(window->vaSpread1->MaxRows(), 0);

    // Setting the value leaves the name at 北町, so the number and the name disagree until Enter
    // looks the name up and loads the six sites.
    window->ImNumber1[0]->setValue(1);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(window->ImNumber1[0], &enter);
    EXPECT_EQ(window->ImText1[0]->text(), kCity);
    EXPECT_EQ(window->vaSpread1->MaxRows(), 6);
}

}  // namespace

}  // namespace kl_06_test
