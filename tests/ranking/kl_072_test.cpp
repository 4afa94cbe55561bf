/*
 * Drives the ranking window as a user would and checks what its grids, prompts and printed pages
 * then hold. A small database of three municipalities is filled before the window opens, so
 * expected rows can be worked out from the prices and rates in the fixture. Most tests set options
 * or cell marks, trigger a numbered command or call a calculation step directly, then read columns
 * back as text. Prompts go through a script that records them and supplies queued answers. The
 * print tests skip the calculation: they write rows into the list grid and examine recorded pages
 * instead of a PDF.
 */
#include "grid_cells.h"
#include "rank_list_fixture.h"
#include "real_lengths.h"
#include "text_fit.h"

#include "../trend/recording.h"
#include "common/settings_files.h"
#include "platform/report/render.h"
#include "platform/ui/input_method.h"
#include "ranking/grid_cell_store.h"
#include "ranking/kl_072.h"
#include "ranking/rank_list_sites.h"
#include "ranking/rank_list_state.h"
#include "shell/kl_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace kl_072_test {

using testsupport::cellText;
using testsupport::columnTexts;

namespace {

using ranklist::Priced;

// Expected values in the tests depend on these exact sites, so changing a price, rate or use class
// here shifts the results of several tests at once.
class Kl072Test : public ranklist::RankListTest {
protected:
    void SetUp() override
    {
        RankListTest::SetUp();
        // 中央市: twelve 住宅 sites 1000 … 12000 (rates 101 … 112); 北町: 商業 sites;
        // 南村: 住宅 and 工業.
        std::vector<Priced> central;
        // Price and rate both rise with the site number, so site 12 leads either order within this
        // run: 1000 × 12 = 12000 and 100 + 12 = 112.
        for (int i = 1; i <= 12; ++i)
            central.push_back({QString::number(i), QStringLiteral("住宅"), 1000.0 * i, 100.0 + i, double(i)});
        // A site without a price but with the highest rate, 150. It must stay out of the price
        // rankings, where the lowest expected price is 500 and not 0, yet come first when ranking
        // by rate.
        central.push_back({QStringLiteral("13"), QStringLiteral("住宅"), 0.0, 150, 13});
        addPriced(1, QStringLiteral("中央市"), central);
        addPriced(2, QStringLiteral("北町"),
                  {{QStringLiteral("1"), QStringLiteral("商業"), 11500.0, 90, 1},
                   {QStringLiteral("2"), QStringLiteral("商業"), 500.0, 130, 2}});
        addPriced(3, QStringLiteral("南村"),
                  {{QStringLiteral("1"), QStringLiteral("住宅"), 800.0, 99, 1},
                   {QStringLiteral("2"), QStringLiteral("工業"), 11000.0, 100, 2}});
        window = open();
    }
    // The window goes first, while the main form and the base fixture's data still exist. Deleting
    // a null pointer does nothing, so a test that never loads the main form is fine here.
    void TearDown() override
    {
        delete window;
        delete kl_main::Loaded();
        RankListTest::TearDown();
    }
    // Opens a window that outlives close(): with WA_DeleteOnClose off, the caller keeps ownership
    // and must delete it. The script is reset after Disp(), so prompts raised while opening do not
    // count among those a test checks.
    kl_072* open()
    {
        auto* w = new kl_072;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->Disp();
        ui::script::reset();
        return w;
    }
    // Reads the fixture's own window; a test that opens a second one must read that one's cells
    // itself.
    QStringList listed(int col) const { return columnTexts(window->vaSpread3, col); }
    kl_072* window = nullptr;
};

// With nothing saved, the window builds its lists from the data. 空ブロック appears among the blocks
// although no municipality listed here belongs to it, which matters to the batch test.
TEST_F(Kl072Test, FirstOpeningTicksEveryMunicipalityAndTheFreePattern)
{
    EXPECT_EQ(columnTexts(window->vaSpread1, 3), (QStringList{"中央市", "北町", "南村"}));
    EXPECT_EQ(columnTexts(window->vaSpread1, 4), (QStringList{"東ブロック", "東ブロック", "西ブロック"}));
    EXPECT_EQ(columnTexts(window->vaSpread1, 1), (QStringList{"1", "1", "1"}));
    EXPECT_EQ(columnTexts(window->vaSpread2, 2), (QStringList{"住宅", "商業", "工業"}));
    EXPECT_EQ(columnTexts(window->vaSpread2, 1), (QStringList{"1", "1", "1"}));
    EXPECT_EQ(columnTexts(window->vaSpread4[0], 2), (QStringList{"空ブロック", "東ブロック", "西ブロック"}));
    EXPECT_EQ(window->Option1[0]->text(), QStringLiteral("標準価格降順"));
    // No saved count: the missing key reads as index 0.
    EXPECT_TRUE(window->Option3[0]->isChecked());
}

TEST_F(Kl072Test, EachMunicipalityGivesAtMostNThenTheMergedListIsCut)
{
    // This step only gathers. The limit of 10 applies per municipality, so 中央市 gives 10 of its 12
    // priced sites and the other two give 2 each: 14 rows, still in municipality order.
    EXPECT_TRUE(window->KEISAN(0));
    EXPECT_EQ(window->TargetCount(), 10);
    EXPECT_EQ(listed(kl_072::kColName).count(QStringLiteral("中央市")), 10);
    EXPECT_EQ(listed(kl_072::kColName).mid(10), (QStringList{"北町", "北町", "南村", "南村"}));
    // Sorting must come before the cut. Cutting the 14 gathered rows first would keep just the ten
    // from 中央市 and lose the 11500 and 11000 sites of the other two.
    window->DATA_SORT();
    window->CutToTarget();
    EXPECT_EQ(listed(kl_072::kColPrice),
              (QStringList{"12000", "11500", "11000", "11000", "10000", "9000", "8000", "7000", "6000", "5000"}));
    // The tie at 11000: 住宅 (number 1) before 工業 (number 4).
    EXPECT_EQ(listed(kl_072::kColName).mid(2, 2), (QStringList{"中央市", "南村"}));
    // Row 1 is site 12 of 中央市, whose rate is 100 + 12.
    EXPECT_EQ(cellText(window->vaSpread3, kl_072::kColRate, 1), QStringLiteral("112"));
    EXPECT_EQ(cellText(window->vaSpread3, kl_072::kColSiteKey, 2), QStringLiteral("0001"
                                                                                  "0002"
                                                                                  "1"
                                                                                  "000000"
                                                                                  "000000"));
}

// Command 0 runs the whole calculation again with the order chosen at that moment. The 150 that
// leads the rates belongs to the site without a price, which the ascending price order leaves out:
// that list begins 500, 800, 1000.
TEST_F(Kl072Test, RateOrderAndLowestFirst)
{
    window->Option1[2]->setChecked(true);
    window->CSCmdBtn1_Click(0);
    EXPECT_EQ(listed(kl_072::kColRate).mid(0, 3), (QStringList{"150", "130", "112"}));
    window->Option1[3]->setChecked(true);
    window->CSCmdBtn1_Click(0);
    EXPECT_EQ(listed(kl_072::kColRate).mid(0, 3), (QStringList{"90", "99", "100"}));
    window->Option1[1]->setChecked(true);
    window->CSCmdBtn1_Click(0);
    EXPECT_EQ(listed(kl_072::kColPrice).mid(0, 3), (QStringList{"500", "800", "1000"}));
}

TEST_F(Kl072Test, MarksOfTheListFollowClicksSpaceAndShiftThroughTheGrid)
{
    // The grid gets a definite size and pending events are handled first, so its cells are laid
    // out before the shared check acts on them.
    window->resize(1366, 768);
    window->CSCmdBtn1_Click(0);
    QApplication::processEvents();
    expectMarksFollowTheUser(window->vaSpread3);
}

TEST_F(Kl072Test, LargeCountsKeepEveryQualifyingSite)
{
    // Both limits exceed what is there, so the list holds the priced sites and no padding: 12 + 2
    // + 2 = 16 rows.
    for (int option : {5, 6}) {
        window->Option3[size_t(option)]->setChecked(true);
        window->CSCmdBtn1_Click(0);
        EXPECT_EQ(window->TargetCount(), option == 5 ? 100 : 200);
        EXPECT_EQ(window->vaSpread3->MaxRows(), 16);
    }
    // Option 7 takes its count from the number field. With 3, the municipalities give 3 + 2 + 2 =
    // 7 rows, and the final cut leaves 3.
    window->Option3[7]->setChecked(true);
    window->imNumber1[0]->setValue(3);
    window->CSCmdBtn1_Click(0);
    EXPECT_EQ(window->vaSpread3->MaxRows(), 3);
}

// The cut of each municipality takes, among sites tied at the n-th place, the one the
// merged order keeps: lower use-class number, then the site-order key.
TEST_F(Kl072Test, TiesAtTheNthPlaceFollowTheFinalOrder)
{
    struct Case {
        const char* name;
        std::vector<ranking::ListedSite> sites;
        std::vector<const char*> kept;
    };
    // Builds a site with just the fields that decide the order; the rest keep their defaults.
    auto site = [](const char* s, double price, double usage, const char* key) {
        ranking::ListedSite l;
        l.site = QString::fromUtf8(s);
        l.price = price;
        l.useClassNumber = usage;
        l.siteOrderKey = QString::fromUtf8(key);
        return l;
    };
    // In the first case n is 2 and a (900) is certain of its place; b and c tie at 500, and c
    // stays because its class number 1 is below 2, though it comes later in the input. In the
    // second the classes are equal too, so key "3" beats "5".
    const std::vector<Case> cases{
        {"use class decides", {site("a", 900, 1, "1"), site("b", 500, 2, "2"), site("c", 500, 1, "3")}, {"a", "c"}},
        {"site key decides", {site("a", 900, 1, "1"), site("b", 500, 1, "5"), site("c", 500, 1, "3")}, {"a", "c"}},
        {"no tie", {site("a", 100, 1, "1"), site("b", 500, 3, "2"), site("c", 300, 1, "3")}, {"b", "c"}},
        {"n above the count", {site("a", 1, 1, "1")}, {"a"}},
    };
    for (const Case& c : cases) {
        std::vector<ranking::ListedSite> sites = c.sites;
        // Cuts the vector in place. With these arguments the highest prices survive, and a vector
        // shorter than n is left as it is.
        ranking::KeepFirst(sites, false, true, 2);
        QStringList got;
        for (const auto& s : sites) got << s.site;
        QStringList want;
        for (const char* k : c.kept) want << QString::fromUtf8(k);
        EXPECT_EQ(got, want) << c.name;
    }
    // Through the window: 中央市 with a tie at the tenth place between site 3 and a
    // later site 30 whose site-order key (整理番号 0) comes first.
    addPriced(1, QStringLiteral("中央市"), {{QStringLiteral("30"), QStringLiteral("住宅"), 3000.0, 0, 0}});
    // Command 2 clears the municipality marks, and row 1 is then ticked again. With 中央市 alone, the
    // final list is its own cut: 12000 down to 4000 fill nine rows and the two sites at 3000
    // compete for the tenth. The added site counts although the window was already open.
    window->CSCmdBtn1_Click(2);
    window->vaSpread1->SetText(1, 1, vb::Variant(QStringLiteral("1")));
    window->CSCmdBtn1_Click(0);
    ASSERT_EQ(window->vaSpread3->MaxRows(), 10);
    EXPECT_EQ(cellText(window->vaSpread3, kl_072::kColPrice, 10), QStringLiteral("3000"));
    EXPECT_EQ(cellText(window->vaSpread3, kl_072::kColSite, 10), QStringLiteral("30"));
}

TEST_F(Kl072Test, ARefusedComputationLeavesTheListAsItWas)
{
    // Fills the list first, so that a refusal which emptied or reordered it would show in the
    // comparisons below.
    window->CSCmdBtn1_Click(0);
    const QStringList before = listed(kl_072::kColPrice);
    window->CSCmdBtn1_Click(2);
    window->CSCmdBtn1_Click(0);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("計算したい市区町村に印をつけて下さい。"));
    EXPECT_EQ(listed(kl_072::kColPrice), before);
    // The municipalities are ticked again before the use classes are cleared by command 4;
    // otherwise the first refusal would hide the second.
    window->CSCmdBtn1_Click(1);
    window->CSCmdBtn1_Click(4);
    window->CSCmdBtn1_Click(0);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("計算したい用途区分に印をつけて下さい。"));
    EXPECT_EQ(listed(kl_072::kColPrice), before);
    window->CSCmdBtn1_Click(3);
    // Both kinds of marks are back, so the count is the one thing missing: option 7 reads the
    // number field, which nothing here has filled.
    window->Option3[7]->setChecked(true);
    window->CSCmdBtn1_Click(0);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("対象個数が未指定です。"));
    EXPECT_EQ(listed(kl_072::kColPrice), before);
    // The batch refuses a count of none the same way, before it asks.
    window->CSCmdBtn1_Click(11);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("対象個数が未指定です。"));
    EXPECT_EQ(listed(kl_072::kColPrice), before);
}

// Three blocks times two patterns make six runs. Some find nothing, since 空ブロック has no
// municipality and 東ブロック no 工業 site, and they must pass without a prompt of their own: just the
// opening question and the closing notice are expected.
TEST_F(Kl072Test, BatchOfThreeBlocksAndTwoPatternsEndsOnTheLast)
{
    window->CSCmdBtn1_Click(7);                                             // every block
    window->vaSpread4[1]->SetText(1, 1, vb::Variant(QStringLiteral("1")));  // フリー
    window->vaSpread4[1]->SetText(1, 2, vb::Variant(QStringLiteral("1")));  // ①
    window->vaSpread2->SetText(3, 3, vb::Variant(QStringLiteral("1")));     // ① holds 工業 only
    window->Option3[1]->setChecked(true);
    window->CSCmdBtn1_Click(11);
    EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{QStringLiteral("ブロック別に一括集計をしても良いですか？"),
                                                           QStringLiteral("一括処理は終了しました。")}));
    // The window is left showing the last combination, 西ブロック with ①. That block holds 南村 alone,
    // whose single 工業 site costs 11000, so the list is one row, and it is ticked.
    EXPECT_EQ(window->Combo1->currentText(), QStringLiteral("西ブロック"));
    EXPECT_EQ(window->Combo2->currentText(), QStringLiteral("①"));
    EXPECT_TRUE(window->Option2[0]->isChecked());
    EXPECT_EQ(columnTexts(window->vaSpread1, 1), (QStringList{"0", "0", "1"}));
    EXPECT_EQ(listed(kl_072::kColPrice), QStringList{"11000"});
    EXPECT_EQ(listed(kl_072::kColMark), QStringList{"1"});
    // The prefecture run: a cancelled question still switches the heading.
    ui::script::reset();
    // The queued answer serves one question. The second click below therefore goes through, now
    // with the three municipalities ticked; the list stays at one row because pattern ① still
    // admits 工業 only.
    ui::script::answer(ui::vbCancel);
    window->CSCmdBtn1_Click(12);
    EXPECT_TRUE(window->Option2[1]->isChecked());
    EXPECT_EQ(ui::script::prompts().size(), 1u);
    window->CSCmdBtn1_Click(12);
    EXPECT_EQ(columnTexts(window->vaSpread1, 1), (QStringList{"1", "1", "1"}));
    EXPECT_EQ(listed(kl_072::kColPrice), QStringList{"11000"});
}

TEST_F(Kl072Test, StateAndCountComeBackAtTheNextOpening)
{
    window->Option1[2]->setChecked(true);
    window->Check1[1]->setChecked(true);
    // Choosing ③ makes column 5 of the use-class grid the active pattern column, and the mark set
    // next goes into that column.
    window->Combo2->setCurrentText(QStringLiteral("③"));
    window->vaSpread2->SetText(5, 2, vb::Variant(QStringLiteral("1")));
    window->Option3[7]->setChecked(true);
    window->imNumber1[0]->setValue(35);
    window->Combo1->setCurrentText(QStringLiteral("西ブロック"));
    // Two sparse rows are written by hand instead of calculated, so the test shows that the list
    // itself is saved, including a fractional rate and cells left blank.
    window->vaSpread3->SetMaxRows(2);
    window->vaSpread3->SetText(kl_072::kColName, 1, vb::Variant(QStringLiteral("南村")));
    window->vaSpread3->SetText(kl_072::kColPrice, 1, vb::Variant(11000.0));
    window->vaSpread3->SetText(kl_072::kColRate, 2, vb::Variant(101.5));
    window->vaSpread3->SetText(kl_072::kColMark, 2, vb::Variant(QStringLiteral("1")));
    // Closing is what writes the state. The object stays alive and TearDown deletes it.
    window->close();
    ASSERT_TRUE(QFileInfo::exists(kelst::Table072Path()));
    // The settings are read straight from the file too, which pins the key names: an indexed
    // control keeps its index in the key, while the option group is stored as one number, the
    // chosen index.
    const QString ini = folder() + QStringLiteral("/Kelst.ini");
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("kl_072imNumber1(0)"), QStringLiteral("Path"), ini),
              QStringLiteral("35"));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("kl_072Option3"), QStringLiteral("Path"), ini),
              QStringLiteral("7"));
    // A second window, opened while the first still exists, can get these values only from what
    // was saved. TearDown knows nothing of it, hence the delete at the end.
    kl_072* again = open();
    EXPECT_TRUE(again->Option1[2]->isChecked());
    EXPECT_TRUE(again->Check1[1]->isChecked());
    EXPECT_FALSE(again->Check1[0]->isChecked());
    EXPECT_EQ(again->Combo1->currentText(), QStringLiteral("西ブロック"));
    EXPECT_EQ(again->Combo2->currentText(), QStringLiteral("③"));
    EXPECT_EQ(again->PatternColumn(), 5);
    EXPECT_EQ(cellText(again->vaSpread2, 5, 2), QStringLiteral("1"));
    EXPECT_TRUE(again->Option3[7]->isChecked());
    EXPECT_EQ(again->imNumber1[0]->value(), 35);
    // The block's marks as saved; an unticked box is not written back into the new grid.
    EXPECT_EQ(columnTexts(again->vaSpread1, 1), (QStringList{"", "", "1"}));
    ASSERT_EQ(again->vaSpread3->MaxRows(), 2);
    EXPECT_EQ(cellText(again->vaSpread3, kl_072::kColName, 1), QStringLiteral("南村"));
    EXPECT_EQ(cellText(again->vaSpread3, kl_072::kColPrice, 1), QStringLiteral("11000"));
    EXPECT_EQ(cellText(again->vaSpread3, kl_072::kColRate, 2), QStringLiteral("101.5"));
    EXPECT_EQ(cellText(again->vaSpread3, kl_072::kColMark, 2), QStringLiteral("1"));
    delete again;
}

TEST_F(Kl072Test, PatternsOfTheChangeRateTableReplaceTheUseClasses)
{
    // The answer is queued ahead of the command. With no table file yet, the reload must report
    // that and leave the use-class list unchanged.
    ui::script::answer(ui::vbOK);
    window->HandleToolbarCommand(QStringLiteral("ID_集計パターン再読込（用途別変動率表より）"));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("市区町村別・用途別変動率表のファイルが存在しません！"));
    EXPECT_EQ(columnTexts(window->vaSpread2, 2), (QStringList{"住宅", "商業", "工業"}));
    kelst::CellStore store;
    // The stored 2 matches the number of entries that follow. Each entry has its name in field 1,
    // and a text in a later field becomes a mark: field 4 of 工業 ticks column 4, field 2 of 住宅
    // ticks column 1.
    store.numbers.insert({1, 2, 0, 0}, 2);
    store.texts.insert({1, 2, 1, 1}, QStringLiteral("工業"));
    store.texts.insert({1, 2, 1, 4}, QStringLiteral("2区分"));
    store.texts.insert({1, 2, 2, 1}, QStringLiteral("住宅"));
    store.texts.insert({1, 2, 2, 2}, QStringLiteral("1区分"));
    ASSERT_TRUE(kelst::WriteCellStore(folder() + QStringLiteral("/kl_05.MDB"), &kelst::CreateTable05Database,
                                      QStringLiteral("kl_05.MDB"), store));
    // Rows follow the order of the table, not the old list, and the third row is emptied because
    // the table has just two use classes.
    window->load_kl_05();
    EXPECT_EQ(columnTexts(window->vaSpread2, 2), (QStringList{"工業", "住宅", ""}));
    EXPECT_EQ(columnTexts(window->vaSpread2, 1), (QStringList{"0", "1", ""}));
    EXPECT_EQ(columnTexts(window->vaSpread2, 4), (QStringList{"1", "0", ""}));
}

TEST_F(Kl072Test, FiveByUseClassFromTheHiddenOrder)
{
    window->vaSpread3->SetMaxRows(0);
    // A running row count passed by reference: successive calls append below the rows already
    // written, so it must start at 0 together with an empty grid.
    int Y = 0;
    window->keisan_youto(Y, 1);  // no direction chosen: nothing
    EXPECT_EQ(Y, 0);
    window->Option1[4]->setChecked(true);
    // Up to five sites per use class and municipality: 中央市 gives 12000 to 8000, then 南村 gives one
    // 住宅 and one 工業, 5 + 2 = 7 rows.
    window->keisan_youto(Y, 1);
    window->keisan_youto(Y, 3);
    EXPECT_EQ(Y, 7);
    EXPECT_EQ(listed(kl_072::kColPrice), (QStringList{"12000", "11000", "10000", "9000", "8000", "800", "11000"}));
    EXPECT_EQ(cellText(window->vaSpread3, kl_072::kColSiteKey, 1), QString());
    // Applies the limit of five again across municipalities. The 800 site is now the sixth 住宅 and
    // drops out, while 工業 keeps its one row after them.
    window->data_sort_youto();
    EXPECT_EQ(listed(kl_072::kColPrice), (QStringList{"12000", "11000", "10000", "9000", "8000", "11000"}));
    EXPECT_EQ(listed(kl_072::kColUseClass).last(), QStringLiteral("工業"));
    // The group filter needs the group file; the message names the municipality.
    window->Check1[0]->setChecked(true);
    window->keisan_youto2(Y, 2);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("北町の群調書は存在しません！"));
    // Site 9 is the one site named in the group data, so of the 中央市 sites only its 9000 passes the
    // filter.
    addGroups(1, QStringLiteral("中央市"), {{QStringLiteral("9"), 2, QStringLiteral("A")}});
    window->vaSpread3->SetMaxRows(0);
    window->keisan_youto2(Y, 1);
    EXPECT_EQ(listed(kl_072::kColPrice), QStringList{"9000"});
    EXPECT_EQ(listed(kl_072::kColGroup), QStringList{"大代表"});
}

// Adds what printing needs, a form and an output path, after the base SetUp has opened the window.
class Kl072PrintTest : public Kl072Test {
protected:
    void SetUp() override
    {
        Kl072Test::SetUp();
        installForm("kl_072.crf");
        kelst::State().PdfOutputPath = path(QStringLiteral("out.pdf"));
    }
    // Ticks the even rows and leaves the odd ones blank and unticked, so a printout that ignored
    // the marks would show gaps and extra pages. For 41 ticked rows the grid has 83, with marks on
    // rows 2 to 82.
    void fill(int ticked)
    {
        grid::SpreadGrid* g = window->vaSpread3;
        g->SetMaxRows(2 * ticked + 1);
        for (int k = 1; k <= ticked; ++k) {
            const int r = 2 * k;
            g->SetText(kl_072::kColMark, r, vb::Variant(QStringLiteral("1")));
            g->SetText(kl_072::kColName, r, vb::Variant(QStringLiteral("中央市")));
            g->SetText(kl_072::kColSite, r, vb::Variant(QStringLiteral("中央-%1").arg(k)));
            g->SetText(kl_072::kColAddress, r, vb::Variant(QStringLiteral("所%1").arg(k)));
            g->SetText(kl_072::kColUseClass, r, vb::Variant(QStringLiteral("住宅")));
            g->SetText(kl_072::kColPrice, r, vb::Variant(123456.0));
            g->SetText(kl_072::kColRate, r, vb::Variant(101.25));
            g->SetText(kl_072::kColBunkakai, r, vb::Variant(QStringLiteral("第1分科会")));
            g->SetText(kl_072::kColAppraiser, r, vb::Variant(QStringLiteral("鑑定%1").arg(k)));
        }
    }
};

TEST_F(Kl072PrintTest, FortyOneTickedRowsTakeThreePagesWithTheBlockLabel)
{
    fill(41);
    // Grid rows 2 and 4 are the first two printed lines. 27 full-width characters count as 54
    // bytes and the added digit makes 55, which puts the two addresses on either side of the limit
    // for the smaller type.
    window->vaSpread3->SetText(kl_072::kColAddress, 2, vb::Variant(QString(27, QChar(u'所')) + u'1'));  // 55 bytes
    window->vaSpread3->SetText(kl_072::kColAddress, 4, vb::Variant(QString(27, QChar(u'所'))));         // 54 bytes
    window->Combo1->setCurrentText(QStringLiteral("東ブロック"));
    window->Check1[0]->setChecked(true);
    window->Check1[1]->setChecked(true);
    // Must exist before printing starts, as it collects the pages while they are produced.
    trendfixture::PageRecording rec;
    QString bname;
    window->kl_072_prn(0, bname, MduPrint_V7::kPdf);
    EXPECT_EQ(bname, QStringLiteral("  ＜東ブロック＞"));
    ASSERT_EQ(rec.pages.size(), 3u);
    const trendfixture::RecordedPage p1 = rec.pages[0];
    EXPECT_EQ(p1.item(QStringLiteral("タイトル")), QStringLiteral("ブロック別価格(降順)順位表"));
    EXPECT_EQ(p1.item(QStringLiteral("Label8")), QStringLiteral("標準価格"));
    EXPECT_EQ(p1.item(QStringLiteral("Label15")), QStringLiteral("変動率"));
    QStringList heading;
    for (const auto* t : p1.at(2800)) heading << t->text;
    EXPECT_TRUE(heading.contains(QStringLiteral("大代表・ 代表  ＜全用途＞"))) << heading.join(u'|').toStdString();
    bool label = false;
    for (const auto* t : p1.at(2800)) label = label || (t->x == 1000 && t->text == u"  ＜東ブロック＞");
    EXPECT_TRUE(label);
    EXPECT_EQ(p1.rightAt(2800, 4700), QStringLiteral("1"));
    EXPECT_EQ(p1.rightAt(20000, 4700), QStringLiteral("123,456"));
    // One decimal is printed, and 101.25 rounds up to 101.3.
    EXPECT_EQ(p1.rightAt(21700, 4700), QStringLiteral("101.3"));
    // The long location is set smaller, centred in its row; 54 bytes at the row's size
    // are wider than this list's location column (8850 to 16400), so they keep their
    // line in narrower characters that end 100 before the rule instead of running into
    // 用途.
    bool longOne = false;
    const report::TextBox* shortOne = nullptr;
    for (const auto& t : p1.page->form.drawnTexts()) {
        // Rows are 700 apart, the first from 4500 and the second from 5200. Type 240 high centred
        // in 700 leaves (700 - 240) / 2 = 230 above it.
        if (t.text.size() == 28 && t.x == 9000 && t.y == 4500 + 230 && t.font.height == 240) longOne = true;
        if (t.text.size() == 27 && t.x == 9000) shortOne = &t;
    }
    EXPECT_TRUE(longOne);
    ASSERT_NE(shortOne, nullptr);
    EXPECT_FALSE(shortOne->wrap);
    EXPECT_TRUE(shortOne->fit);
    EXPECT_EQ(shortOne->y, 5200 + 200);
    EXPECT_EQ(shortOne->x + shortOne->w, 16300);
    EXPECT_GT(report::lineWidth(shortOne->text, shortOne->font), shortOne->w);  // set narrower when painted
    // A page holds 20 lines, so the running number starts at 21 and 41 on the next two, and the
    // last page has nothing in its second line.
    EXPECT_EQ(rec.pages[1].rightAt(2800, 4700), QStringLiteral("21"));
    EXPECT_EQ(rec.pages[2].rightAt(2800, 4700), QStringLiteral("41"));
    EXPECT_EQ(rec.pages[2].rightAt(2800, 5400), QStringLiteral("<none>"));
    // Printing again to a folder named in the environment leaves a PDF to look at; without the
    // variable this is skipped.
    if (!qEnvironmentVariableIsEmpty("KELST_SHOT")) {
        kelst::State().PdfOutputPath = qEnvironmentVariable("KELST_SHOT") + QStringLiteral("/kl_072.pdf");
        window->kl_072_prn(0, bname, MduPrint_V7::kPdf);
    }
}

// Appraisers of an office and its appraiser at every length from the one a line still
// holds to the longest real data has, with full- and half-width blanks: each name prints
// whole, on one line or on the row's second, and none is cut while its row has room.
TEST_F(Kl072PrintTest, EveryLengthOfAnOfficesAppraiserPrintsWhole)
{
    using namespace testsupport::real;
    QStringList names;
    // Takes growing prefixes of the shorter name, then of the longer one once n passes the shorter
    // one's length. Each prefix is also tried with its full-width blanks turned into half-width
    // ones.
    for (int n = 12; n <= kName30.size(); ++n) {
        const QString name = (n <= kName25.size() ? kName25 : kName30).left(n).trimmed();
        names << name << QString(name).replace(QChar(0x3000), u' ');
    }
    // A prefix that ends in a blank is trimmed to the one before it, and one without a full-width
    // blank equals its variant. Such repeats would upset the exact count of two per name at the
    // end.
    names.removeDuplicates();
    fill(int(names.size()));
    grid::SpreadGrid* g = window->vaSpread3;
    for (qsizetype k = 0; k < names.size(); ++k) {
        // Row 2 * k + 2 counts from k = 0 and hits the same even rows that fill() ticked.
        g->SetText(kl_072::kColBunkakai, int(2 * k + 2), vb::Variant(names[k]));
        g->SetText(kl_072::kColAppraiser, int(2 * k + 2), vb::Variant(names[k]));
    }
    window->Check1[0]->setChecked(true);
    trendfixture::PageRecording rec;
    QString bname;
    window->kl_072_prn(1, bname, MduPrint_V7::kPdf);
    ASSERT_GE(rec.pages.size(), 1u);
    QStringList seen;
    for (size_t n = 0; n < rec.pages.size(); ++n) {
        const report::Form& form = rec.pages[n].page->form;
        const testsupport::PageFit fit = testsupport::CheckPage(form, rec.pages[n].page->settings);
        EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
        const QStringList room = testsupport::CutsWithRoomLeft(form, fit);
        EXPECT_TRUE(room.isEmpty()) << room.join(u'\n').toStdString();
        for (const auto& t : fit.texts)
            if (names.contains(t.text)) {
                seen << t.text;
                EXPECT_FALSE(t.cut) << t.text.toStdString() << ": " << t.lines.join(u'/').toStdString();
                // Blanks are left out of the comparison, so a blank dropped where the name breaks
                // into two lines does not count as lost text.
                EXPECT_EQ(t.lines.join(QString()).remove(u' ').remove(QChar(0x3000)),
                          QString(t.text).remove(u' ').remove(QChar(0x3000)))
                    << t.text.toStdString();
            }
    }
    for (const QString& name : names) EXPECT_EQ(seen.count(name), 2) << name.toStdString();  // block and appraiser
}

TEST_F(Kl072PrintTest, ThePrefectureListHasNoBlockLabelAndNamesItsUseClasses)
{
    fill(1);
    // A block is chosen on purpose: with the prefecture option set, it must appear neither in the
    // heading nor in the returned label. That label starts as "x" to prove that printing clears
    // it.
    window->Combo1->setCurrentText(QStringLiteral("東ブロック"));
    // Unticking 商業 leaves a partial choice, so the heading lists 住宅・工業 in place of ＜全用途＞.
    window->vaSpread2->SetText(1, 2, vb::Variant(QStringLiteral("0")));
    window->Option1[3]->setChecked(true);
    window->Option2[1]->setChecked(true);
    trendfixture::PageRecording rec;
    QString bname = QStringLiteral("x");
    window->kl_072_prn(1, bname, MduPrint_V7::kPdf);
    EXPECT_EQ(bname, QString());
    ASSERT_EQ(rec.pages.size(), 1u);
    EXPECT_EQ(rec.pages[0].item(QStringLiteral("タイトル")), QStringLiteral("県全体変動率(昇順)順位表"));
    QStringList heading;
    for (const auto* t : rec.pages[0].at(2800)) heading << t->text;
    EXPECT_TRUE(heading.contains(QStringLiteral("  ＜住宅・工業＞"))) << heading.join(u'|').toStdString();
    EXPECT_FALSE(heading.join(QString()).contains(QStringLiteral("東ブロック")));
}

// Taking the focus closes the input method in every grid but the use-class grid,
// which closes it only when a key move runs off its edge.
TEST_F(Kl072Test, GridsButTheUseClassGridCloseTheInputMethodOnFocus)
{
    // Counts the close requests since the log was last reset, so the values below accumulate.
    const auto closes = [] {
        int n = 0;
        for (const auto& c : ui::script::inputMethodCalls())
            if (c.kind == ui::script::InputMethodCall::Kind::Close) ++n;
        return n;
    };
    // Sends the focus events straight to the grid, so the result does not depend on which window
    // the desktop has activated.
    const auto enter = [](grid::SpreadGrid* g) {
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(g, &in);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(g, &out);
    };
    const auto key = [](grid::SpreadGrid* g, int k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(g, &e);
    };
    ui::script::resetInputMethodLog();
    enter(window->vaSpread2);
    EXPECT_EQ(closes(), 0);
    // Inside the grid the cursor moves on without a word; past the last row it does not.
    window->vaSpread2->SetCol(2);
    // Starts one row above the last: the first Down still has a row to move to, and the second
    // runs off the edge and closes the input method.
    window->vaSpread2->SetRow(window->vaSpread2->MaxRows() - 1);
    window->vaSpread2->Action(grid::kActionActiveCell);
    key(window->vaSpread2, Qt::Key_Down);
    EXPECT_EQ(closes(), 0);
    key(window->vaSpread2, Qt::Key_Down);
    EXPECT_EQ(closes(), 1);
    // Carries on from the one close logged at the grid's edge; each grid entered must add exactly
    // one, ending at 5.
    int expected = 1;
    for (grid::SpreadGrid* g : {window->vaSpread1, window->vaSpread3, window->vaSpread4[0], window->vaSpread4[1]}) {
        enter(g);
        EXPECT_EQ(closes(), ++expected) << g->objectName().toStdString();
    }
}

}  // namespace

}  // namespace kl_072_test
