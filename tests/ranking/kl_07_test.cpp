/*
 * Drives the price ranking window kl_07 from outside: the tests put priced sites into the data
 * files, press its buttons or send its commands, and read the result back from its grids, the
 * recorded prompts and the recorded pages. vaSpread1 holds the municipality marks and vaSpread2
 * the use-class marks; a compute reads them together with the option and check boxes and fills the
 * ranking in vaSpread3, from which the ticked rows are printed. Data must be in place before a
 * compute, and a page recorder must exist before the print it is to catch. Prompts and output
 * paths are state shared with the program, so the opening of a window clears the prompts and the
 * print fixture sets its own PDF path.
 */
#include "grid_cells.h"
#include "longest_values.h"
#include "rank_list_fixture.h"
#include "site_cell_checks.h"
#include "text_fit.h"

#include "../trend/recording.h"
#include "common/site_match_key.h"
#include "data/schema.h"
#include "platform/report/render.h"
#include "platform/vb/conversion.h"
#include "ranking/kl_07.h"
#include "ranking/rank_list_state.h"
#include "shell/kl_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QFontMetrics>
#include <QRadioButton>

#include <memory>

#include <gtest/gtest.h>

namespace kl_07_test {

using testsupport::cellText;
using testsupport::columnTexts;

namespace {

using ranklist::Priced;

// Holds one opened window over known prices: 中央市 and 北町 have priced sites, while 南村, which also
// appears in the municipality list, gets none here. Each test starts from this state and may
// change the window freely, since SetUp builds it anew.
class Kl07Test : public ranklist::RankListTest {
protected:
    void SetUp() override
    {
        // The base comes first because the calls to addPriced below write into what it prepares.
        RankListTest::SetUp();
        // 中央市: twelve priced 住宅 sites, one at 0 and one without a price, two 商業.
        std::vector<Priced> rows;
        // Twelve sites against a list of ten per class: the prices run from 1000 to 12000, so the
        // limit drops sites 1 and 2 from the highest and sites 11 and 12 from the lowest.
        for (int i = 1; i <= 12; ++i)
            rows.push_back({QString::number(i), QStringLiteral("住宅"), 1000.0 * i, 0, double(i)});
        rows.push_back({QStringLiteral("13"), QStringLiteral("住宅"), 0.0, 0, 13});
        rows.push_back({QStringLiteral("14"), QStringLiteral("住宅"), std::nullopt, 0, 14});
        rows.push_back({QStringLiteral("21"), QStringLiteral("商業"), 50000.0, 0, 21});
        // A negative price separates "no price" from "below zero": unlike 0 and the missing price,
        // it is expected in the ranking.
        rows.push_back({QStringLiteral("22"), QStringLiteral("商業"), -10.0, 0, 22});
        addPriced(1, QStringLiteral("中央市"), rows);
        addPriced(2, QStringLiteral("北町"), {{QStringLiteral("1"), QStringLiteral("住宅"), 7777.0, 0, 1}});
        window = open();
    }
    void TearDown() override
    {
        // The tests own the window, so it is deleted by hand, before the main window and before
        // the base takes its data down. Deleting a null pointer does nothing, so this also holds
        // when no main window was loaded.
        delete window;
        delete kl_main::Loaded();
        RankListTest::TearDown();
    }
    // Returns a new window that the caller must delete. Tests call it a second time to see what a
    // later opening restores.
    kl_07* open()
    {
        auto* w = new kl_07;
        // With deletion on close left on, closing the window would free it and the delete in
        // TearDown would free it again.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->Disp();
        // Drops whatever prompts the opening raised, so that a test sees just those of its own
        // actions.
        ui::script::reset();
        return w;
    }
    // Reads the price column from top to bottom, so a comparison checks the order and the number
    // of rows as well as the values. Index 0 of the list is grid row 1.
    QStringList prices() const { return columnTexts(window->vaSpread3, kl_07::kColPrice); }
    kl_07* window = nullptr;
};

TEST_F(Kl07Test, FirstOpeningListsAndMarksEverything)
{
    EXPECT_EQ(columnTexts(window->vaSpread1, 3), (QStringList{"中央市", "北町", "南村"}));  // packed
    EXPECT_EQ(columnTexts(window->vaSpread1, 1), (QStringList{"1", "1", "1"}));
    EXPECT_EQ(columnTexts(window->vaSpread2, 2), (QStringList{"住宅", "商業", "工業"}));
    // Opening fills the two selection lists but computes nothing; the ranking stays empty until
    // button 0 is pressed.
    EXPECT_EQ(window->vaSpread3->MaxRows(), 0);
    EXPECT_EQ(window->vaSpread3->HeaderText(kl_07::kColPrice, 0), QStringLiteral("標準価格"));
}

TEST_F(Kl07Test, TenHighestPerUseClassWithoutZeroOrEmptyPrices)
{
    window->CSCmdBtn1_Click(0);
    EXPECT_TRUE(ui::script::prompts().empty());
    // Ranking starts afresh for each municipality and use class: ten 住宅 rows from 12000 down to
    // 3000, then the two 商業 rows, then the one row of 北町, 10 + 2 + 1 = 13 in all. Sites 13 (price
    // 0) and 14 (no price) are absent.
    EXPECT_EQ(prices(), (QStringList{"12000", "11000", "10000", "9000", "8000", "7000", "6000", "5000", "4000", "3000",
                                     "50000", "-10", "7777"}));
    // Row 13 is the first row after the twelve of 中央市.
    EXPECT_EQ(cellText(window->vaSpread3, kl_07::kColName, 13), QStringLiteral("北町"));
    // Row 11 follows the ten 住宅 rows, so it is the first 商業 row and carries that class's number.
    EXPECT_EQ(cellText(window->vaSpread3, kl_07::kColUseClassNumber, 11), QStringLiteral("2"));
    // The adjacent literals join into one string. Row 1 is site 12, whose text "12" runs straight
    // into two six-digit numbers, both zero here.
    EXPECT_EQ(cellText(window->vaSpread3, kl_07::kColSiteKey, 1), QStringLiteral("0012"
                                                                                 "0001"
                                                                                 "12"
                                                                                 "000000"
                                                                                 "000000"));
    EXPECT_EQ(cellText(window->vaSpread3, kl_07::kColGroup, 1), QString());  // no filter, no label
    EXPECT_EQ(cellText(window->vaSpread3, kl_07::kColSite1, 1), QString());
    // Lowest first: the negative price leads its class.
    window->Option1[1]->setChecked(true);
    window->CSCmdBtn1_Click(0);
    EXPECT_EQ(prices().mid(0, 3), (QStringList{"1000", "2000", "3000"}));
    // Index 10 is row 11, where 商業 begins. That the class still starts there shows that the zero
    // and missing prices of 住宅 took no place in ascending order either.
    EXPECT_EQ(prices().mid(10, 2), (QStringList{"-10", "50000"}));
}

TEST_F(Kl07Test, ChecksRunBeforeTheListIsEmptied)
{
    window->CSCmdBtn1_Click(0);
    // The row count of a good list is kept to show that a refused compute leaves it standing.
    const int rows = window->vaSpread3->MaxRows();
    // After button 4 the compute must stop at the use-class check.
    window->CSCmdBtn1_Click(4);
    window->CSCmdBtn1_Click(0);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("計算したい用途に印を付けて下さい。"));
    EXPECT_EQ(window->vaSpread3->MaxRows(), rows);
    // Button 3 lifts the use-class refusal, so that after button 2 the compute gets as far as the
    // municipality prompt. Without it both selections could be at fault and the prompt would not
    // tell which check ran.
    window->CSCmdBtn1_Click(3);
    window->CSCmdBtn1_Click(2);
    window->CSCmdBtn1_Click(0);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("計算したい市区町村に印をつけて下さい。"));
    EXPECT_EQ(window->vaSpread3->MaxRows(), rows);
}

TEST_F(Kl07Test, GroupFilterNamesAMissingGroupFileAndListsTheOthers)
{
    // Boxes 0 and 2 are ticked below. Site 12 with value 2 is listed as 大代表 and site 10 with value
    // 4 as 標準地, while site 11 with value 1 matches neither box and drops out despite its higher
    // price than site 10.
    addGroups(1, QStringLiteral("中央市"),
              {{QStringLiteral("12"), 2, QStringLiteral("A")},
               {QStringLiteral("11"), 1, QStringLiteral("A")},
               {QStringLiteral("10"), 4, QStringLiteral("A")}});
    window->Check1[0]->setChecked(true);
    window->Check1[2]->setChecked(true);
    window->CSCmdBtn1_Click(0);
    // Comparing the whole list proves a single prompt: 北町 is reported, 南村 is marked too but raises
    // nothing, and the run goes on with 中央市.
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("北町の群調書は存在しません！")});
    EXPECT_EQ(prices(), (QStringList{"12000", "10000"}));
    EXPECT_EQ(columnTexts(window->vaSpread3, kl_07::kColGroup), (QStringList{"大代表", "標準地"}));
    // The memo-price file carries no link afterwards.
    auto db = jet::OpenDatabase(file(1, QStringLiteral("m")));
    EXPECT_FALSE(db->HasTable(QStringLiteral("主テーブル1")));
    EXPECT_FALSE(db->HasTable(QStringLiteral("主テーブル2")));
}

TEST_F(Kl07Test, AMunicipalityMarkedTwiceIsListedTwice)
{
    // Adds a fourth row to the three municipalities, a marked copy of 北町 under number 2.
    window->vaSpread1->SetMaxRows(4);
    window->vaSpread1->SetText(1, 4, vb::Variant(QStringLiteral("1")));
    window->vaSpread1->SetText(2, 4, vb::Variant(2.0));
    window->vaSpread1->SetText(3, 4, vb::Variant(QStringLiteral("北町")));
    window->CSCmdBtn1_Click(0);
    // The twelve rows of 中央市 fill indexes 0 to 11, so the remainder is 北町 once for each of its
    // marked rows; duplicates are not merged.
    EXPECT_EQ(prices().mid(12), (QStringList{"7777", "7777"}));
}

TEST_F(Kl07Test, StateComesBackAtTheNextOpening)
{
    window->Option1[1]->setChecked(true);
    window->CSCmdBtn1_Click(0);
    // The signal is emitted directly, as the grid would on a click, so the window's own handler
    // does the marking. Row 2 ends up marked, row 5 is marked and cleared again.
    emit window->vaSpread3->Click(kl_07::kColMark, 2);
    emit window->vaSpread3->Click(kl_07::kColMark, 5);
    emit window->vaSpread3->Click(kl_07::kColMark, 5);  // a second click clears it again
    emit window->vaSpread3->Click(kl_07::kColMark, 0);  // the header changes nothing
    window->vaSpread1->SetText(1, 2, vb::Variant(QStringLiteral("0")));
    window->Check1[1]->setChecked(true);
    const QStringList listed = prices();
    kelst::SaveTable07(*window);
    // Stops here when nothing was saved, since the comparisons below would then fail for a reason
    // that is harder to see.
    ASSERT_TRUE(QFileInfo::exists(kelst::Table07Path()));
    // The first window stays open, so the restored lists can be compared with the grid they were
    // saved from.
    kl_07* again = open();
    EXPECT_TRUE(again->Option1[1]->isChecked());
    EXPECT_TRUE(again->Check1[1]->isChecked());
    EXPECT_FALSE(again->Check1[0]->isChecked());
    EXPECT_EQ(columnTexts(again->vaSpread3, kl_07::kColPrice), listed);
    EXPECT_EQ(columnTexts(again->vaSpread3, kl_07::kColName), columnTexts(window->vaSpread3, kl_07::kColName));
    EXPECT_EQ(cellText(again->vaSpread3, kl_07::kColMark, 2), QStringLiteral("1"));
    // Compared as "not 1" because a cleared mark may come back as another text, such as "0" or an
    // empty cell.
    EXPECT_NE(cellText(again->vaSpread3, kl_07::kColMark, 5), QStringLiteral("1"));
    EXPECT_NE(cellText(again->vaSpread1, 1, 2), QStringLiteral("1"));
    EXPECT_EQ(cellText(again->vaSpread1, 1, 1), QStringLiteral("1"));
    delete again;
}

// The key column shows the layout's text (the site's text run into its numbers). A
// list saved while the keys held a tab between the two, or one saved without it,
// comes back showing the layout's text.
TEST_F(Kl07Test, AListSavedWithTheKeysEitherWayComesBackShowingTheLayoutsText)
{
    window->CSCmdBtn1_Click(0);
    const QStringList today = columnTexts(window->vaSpread3, kl_07::kColSiteKey);
    // An empty list would let both passes below succeed without checking a single key.
    ASSERT_FALSE(today.isEmpty());
    for (const bool withTab : {true, false}) {
        SCOPED_TRACE(withTab ? "saved with the tab" : "saved without");
        for (int r = 1; r <= int(today.size()); ++r) {
            ASSERT_FALSE(today[r - 1].contains(u'\t')) << today[r - 1].toStdString();
            // The tabbed form is rebuilt from the shown key together with the row's site text and
            // its two numbers; the plain form is the shown key itself.
            const QString saved =
                withTab ? kelst::SiteOrderSortText(today[r - 1], cellText(window->vaSpread3, kl_07::kColSite, r),
                                                   vb::Val(cellText(window->vaSpread3, kl_07::kColSite1, r)),
                                                   vb::Val(cellText(window->vaSpread3, kl_07::kColSite2, r)))
                        : today[r - 1];
            // Confirms that the two passes really save different forms; otherwise both could test
            // the same one and still succeed.
            ASSERT_EQ(saved.contains(u'\t'), withTab) << saved.toStdString();
            // Each pass overwrites the whole key column, so the second does not inherit the tabbed
            // keys of the first.
            window->vaSpread3->SetText(kl_07::kColSiteKey, r, vb::Variant(saved));
        }
        kelst::SaveTable07(*window);
        kl_07* again = open();
        EXPECT_EQ(columnTexts(again->vaSpread3, kl_07::kColSiteKey), today);
        delete again;
    }
}

TEST_F(Kl07Test, MarksOfTheListFollowClicksSpaceAndShiftThroughTheGrid)
{
    window->resize(1366, 768);
    window->CSCmdBtn1_Click(0);
    // Lets the resize and the new rows take effect before the helper works on the grid.
    QApplication::processEvents();
    expectMarksFollowTheUser(window->vaSpread3);
}

class Kl07PrintTest : public Kl07Test {
protected:
    void SetUp() override
    {
        Kl07Test::SetUp();
        // The print needs its form file in place before kl_07_prn is called.
        installForm("kl_07.crf");
        kelst::State().PdfOutputPath = path(QStringLiteral("out.pdf"));
    }
    // 2 n rows, every second one ticked.
    void fill(int ticked)
    {
        grid::SpreadGrid* g = window->vaSpread3;
        // Ticked rows sit at the even numbers: fill(1) gives rows 1 and 2 with row 2 ticked. A
        // test that changes the k-th printed row therefore writes to grid row 2 * k.
        g->SetMaxRows(2 * ticked);
        for (int k = 1; k <= ticked; ++k) {
            const int r = 2 * k;
            g->SetText(kl_07::kColMark, r - 1, vb::Variant(QStringLiteral("0")));
            g->SetText(kl_07::kColMark, r, vb::Variant(QStringLiteral("1")));
            g->SetText(kl_07::kColName, r, vb::Variant(QStringLiteral("中央市")));
            g->SetText(kl_07::kColSite, r, vb::Variant(QStringLiteral("中央-%1").arg(k)));
            g->SetText(kl_07::kColAddress, r, vb::Variant(QStringLiteral("所%1").arg(k)));
            g->SetText(kl_07::kColUseClass, r, vb::Variant(QStringLiteral("住宅")));
            g->SetText(kl_07::kColPrice, r, vb::Variant(123456.0));
            g->SetText(kl_07::kColGroup, r, vb::Variant(QStringLiteral("代表")));
            g->SetText(kl_07::kColBunkakai, r, vb::Variant(QStringLiteral("第1分科会")));
            g->SetText(kl_07::kColAppraiser, r, vb::Variant(QStringLiteral("鑑定%1").arg(k)));
        }
    }
};

TEST_F(Kl07PrintTest, TwentyOneTickedRowsTakeTwoPages)
{
    fill(21);
    // A full-width character counts as two bytes: 27 * 2 + 1 = 55, one more than the 54 of the
    // next row, so the pair stands on both sides of the limit for the smaller lettering.
    window->vaSpread3->SetText(kl_07::kColAddress, 2, vb::Variant(QString(27, QChar(u'所')) + u'1'));  // 55 bytes
    window->vaSpread3->SetText(kl_07::kColAddress, 4, vb::Variant(QString(27, QChar(u'所'))));         // 54 bytes
    window->Check1[1]->setChecked(true);
    window->Check1[2]->setChecked(true);
    trendfixture::PageRecording rec;
    window->kl_07_prn(MduPrint_V7::kPdf);
    // Other prompts are allowed; just the start question is ruled out.
    for (const QString& prompt : ui::script::prompts())  // a PDF asks no start question
        EXPECT_NE(prompt, QStringLiteral("印刷を開始しても良いですか？"));
    // Must stop the test on failure, as both pages are taken by index below.
    ASSERT_EQ(rec.pages.size(), 2u);
    const trendfixture::RecordedPage p1 = rec.pages[0];
    EXPECT_EQ(p1.item(QStringLiteral("頁")), QStringLiteral("1"));
    EXPECT_EQ(p1.item(QStringLiteral("Label9")), QStringLiteral("標準価格"));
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
    EXPECT_EQ(p1.at(2800).front()->text, QStringLiteral("代表・ 標準地　価格順(高)"));
    EXPECT_EQ(p1.rightAt(2800, 4700), QStringLiteral("1"));
    EXPECT_EQ(p1.rightAt(21500, 4700), QStringLiteral("123,456"));
    // Rows are 700 apart from 4700, so the twentieth stands at 4700 + 13300 = 18000 and is the
    // last of the page; the twenty-first opens page 2.
    EXPECT_EQ(p1.rightAt(2800, 4700 + 700 * 19), QStringLiteral("20"));
    // The long location is set smaller and further left, centred in its row clear of
    // the row's top rule (4500); 54 bytes stay as they are, and fit the column.
    bool longOne = false;
    bool shortOne = false;
    // The texts are told apart by length: 28 characters for the 55-byte location in the first row,
    // 27 for the 54-byte one in the second. The latter keeps the row's normal line at 4700 + 700 =
    // 5400 and must fit the width from 9000 to 17700.
    for (const auto& t : p1.page->form.drawnTexts()) {
        if (t.text.size() == 28 && t.x == 8800 && t.y == 4500 + 230 && t.font.height == 240 && !t.wrap) longOne = true;
        if (t.text.size() == 27 && t.x == 9000 && t.y == 5400 && t.x + t.w == 17700 &&
            report::lineWidth(t.text, t.font) <= t.w)
            shortOne = true;
    }
    EXPECT_TRUE(longOne);
    EXPECT_TRUE(shortOne);
    const trendfixture::RecordedPage p2 = rec.pages[1];
    EXPECT_EQ(p2.item(QStringLiteral("頁")), QStringLiteral("2"));
    EXPECT_EQ(p2.rightAt(2800, 4700), QStringLiteral("21"));
    EXPECT_EQ(p2.rightAt(2800, 5400), QStringLiteral("<none>"));
    // When the variable names a folder, the same page is printed once more to a PDF there for
    // viewing; an ordinary run skips this.
    if (!qEnvironmentVariableIsEmpty("KELST_SHOT")) {
        kelst::State().PdfOutputPath = qEnvironmentVariable("KELST_SHOT") + QStringLiteral("/kl_07.pdf");
        window->kl_07_prn(MduPrint_V7::kPdf);
    }
}

// A municipality name longer than its column (2950 to 5050) is set narrower on its
// line. A site's text and its number stand on lines of their own, the number under
// the text, both inside the 700-high row (4500 to 5200) and the column (to 100 before
// its rule at 8700), the number whole: "中央" and "12－3" are never read as
// "中央12－3". A number or a text alone prints on the row's line in the row's lettering.
TEST_F(Kl07PrintTest, LongNamesAndSiteNumbersStayInTheirCells)
{
    const QString tenCharacters = QStringLiteral("路線価国道１６号沿い");
    const QString twentyCharacters = tenCharacters + QStringLiteral("東牟婁郡那智勝浦町内");
    // Each case gives the site text, its two numbers, the text expected when it stands alone, and
    // the number expected on its own line. An empty or zero part falls away with the dash: 12 and
    // 3 give "12－3", 7 and an empty second give "7", 0 and 45 give "４５", and 0 with 0 leaves the
    // text alone.
    const site_cell_checks::SiteCellCase cases[] = {
        {QStringLiteral("路線価 国道１６号沿い"), "7", "", {}, QStringLiteral("7")},
        {QStringLiteral("中央"), "12", "3", {}, QStringLiteral("12－3")},
        {tenCharacters, "123456", "789012", {}, QStringLiteral("123456－789012")},
        {twentyCharacters, "123456", "789012", {}, QStringLiteral("123456－789012")},
        {{}, "0", "45", QStringLiteral("４５"), {}},
        {QStringLiteral("中央"), "0", "0", QStringLiteral("中央"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " " + c.first + " " + c.second);
        // Fills the row again in each round; the site text and both numbers are then overwritten,
        // so nothing of the previous case remains.
        fill(1);
        window->vaSpread3->SetText(kl_07::kColName, 2, vb::Variant(QStringLiteral("足柄上郡中井町")));
        window->vaSpread3->SetText(kl_07::kColSite, 2, vb::Variant(c.text));
        window->vaSpread3->SetText(kl_07::kColSite1, 2, vb::Variant(QString::fromLatin1(c.first)));
        window->vaSpread3->SetText(kl_07::kColSite2, 2, vb::Variant(QString::fromLatin1(c.second)));
        // Gives a price text that occurs once on the page, by which the loop below finds the row's
        // price box.
        window->vaSpread3->SetText(kl_07::kColPrice, 2, vb::Variant(123456789.0));
        window->Check1[1]->setChecked(true);
        window->Check1[2]->setChecked(true);
        trendfixture::PageRecording rec;
        window->kl_07_prn(MduPrint_V7::kPdf);
        ASSERT_EQ(rec.pages.size(), 1u);
        const trendfixture::RecordedPage p = rec.pages[0];
        const report::TextBox* name = nullptr;
        const report::TextBox* price = nullptr;
        std::vector<const report::TextBox*> site;
        for (const auto& t : p.page->form.drawnTexts()) {
            if (t.text == u"足柄上郡中井町") name = &t;
            if (t.text == u"123,456,789") price = &t;
            // The site column is recognised by its left edge, since its text may be split into one
            // or two boxes depending on the case.
            if (t.x == 5200) site.push_back(&t);
        }
        // Both pointers are dereferenced below, so a missing box has to end the test here.
        ASSERT_TRUE(name && price);
        EXPECT_TRUE(name->fit);
        EXPECT_EQ(name->x, 3200);
        EXPECT_EQ(name->x + name->w, 5050 - 100);
        site_cell_checks::ExpectSiteCell(site, *price, c, {5200, 8700 - 100, 4500, 5200});
    }
}

// Rows filled with real-length values beside an ordinary one: the longest site text,
// location and appraiser the site file holds with a site number, a municipality of
// nine characters, nine-digit prices. Nothing leaves its box or runs over another
// text; only a longest value may end in "…".
TEST_F(Kl07PrintTest, TheLongestValuesStayInTheirColumns)
{
    const schema::DatabaseSchema& db = schema::SiteRecord();
    const QString table = QStringLiteral("主テーブル");
    // The order matters: index 0 is the site text, 1 the location and 2 the appraiser, as they are
    // placed in row 2 below.
    const QStringList longest{
        testsupport::LongestValue(db, table, QStringLiteral("標準宅地番号"), QStringLiteral("路線価 国道１６号沿い")),
        testsupport::LongestValue(db, table, QStringLiteral("所在地番"),
                                  QStringLiteral("東牟婁郡那智勝浦町大字天満字天満4567番地の12外2筆")),
        testsupport::LongestValue(db, table, QStringLiteral("担当鑑定士"),
                                  QStringLiteral("株式会社那智勝浦不動産鑑定事務所　長谷川　健一郎"))};
    // Ticks rows 2, 4 and 6. Row 2 takes the longest values, row 4 long but realistic ones, and
    // row 6 keeps the short values of fill as the ordinary neighbour.
    fill(3);
    grid::SpreadGrid* g = window->vaSpread3;
    for (int r : {2, 4}) {
        g->SetText(kl_07::kColName, r, vb::Variant(QStringLiteral("東牟婁郡那智勝浦町")));
        g->SetText(kl_07::kColPrice, r, vb::Variant(987654321.0));
        g->SetText(kl_07::kColSite1, r, vb::Variant(QStringLiteral("123456")));
        g->SetText(kl_07::kColSite2, r, vb::Variant(QStringLiteral("789012")));
    }
    g->SetText(kl_07::kColSite, 2, vb::Variant(longest[0]));
    g->SetText(kl_07::kColAddress, 2, vb::Variant(longest[1]));
    g->SetText(kl_07::kColAppraiser, 2, vb::Variant(longest[2]));
    g->SetText(kl_07::kColSite, 4, vb::Variant(QStringLiteral("路線価国道１６号沿い")));
    g->SetText(kl_07::kColAddress, 4, vb::Variant(QStringLiteral("東牟婁郡那智勝浦町大字天満字天満4567番地の12")));
    g->SetText(kl_07::kColAppraiser, 4, vb::Variant(QStringLiteral("長谷川　健一郎")));
    window->Check1[1]->setChecked(true);
    window->Check1[2]->setChecked(true);
    trendfixture::PageRecording rec;
    window->kl_07_prn(MduPrint_V7::kPdf);
    ASSERT_EQ(rec.pages.size(), 1u);
    auto isLongest = [&](const QString& t) { return testsupport::HoldsOneOf(t, longest); };
    const testsupport::PageFit fit =
        testsupport::CheckPage(rec.pages[0].page->form, rec.pages[0].page->settings, isLongest);
    EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
    int numbers = 0;
    for (const auto& t : fit.texts) {
        // A longest value may be shortened, so the demand to print whole applies to the other
        // texts.
        if (isLongest(t.text)) continue;
        EXPECT_FALSE(t.cut) << t.text.toStdString() << ": " << t.lines.join(u'/').toStdString();
        if (t.text == u"123456－789012") {
            ++numbers;  // under its text, whole
            EXPECT_EQ(t.lines, QStringList{t.text});
        }
    }
    // One number for row 2 and one for row 4; fill sets no site numbers, so row 6 adds none.
    EXPECT_EQ(numbers, 2);
    if (!qEnvironmentVariableIsEmpty("KELST_SHOT")) {
        kelst::State().PdfOutputPath = qEnvironmentVariable("KELST_SHOT") + QStringLiteral("/kl_07_longest.pdf");
        window->kl_07_prn(MduPrint_V7::kPdf);
    }
}

TEST_F(Kl07PrintTest, PrintCommandsNeedATick)
{
    fill(1);
    // Button 6 takes away the tick that fill(1) set, which the prompt expected below confirms.
    window->CSCmdBtn1_Click(6);
    trendfixture::PageRecording rec;
    window->HandleToolbarCommand(QStringLiteral("ID_価格順位表印刷"));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("印刷したい宅地に印をつけて下さい。"));
    // The command must stop at the prompt without starting a page.
    EXPECT_TRUE(rec.pages.empty());
}

// The use-class list opens at its left edge with both of its columns in view, the
// mark first.
TEST_F(Kl07Test, TheUseClassListOpensWithItsMarkColumnInView)
{
    auto w = std::make_unique<kl_07>();
    // The unique_ptr owns this window, so closing must not delete it as well.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1366, 740);
    w->Disp();
    QApplication::processEvents();
    grid::SpreadGrid* classes = w->vaSpread2;
    EXPECT_EQ(classes->LeftCol(), 1);
    const QRect view = classes->viewport()->rect();
    for (int col : {1, 2}) {
        const QRect cell = classes->cellRect(col, 1);
        // A null rectangle means the cell is not laid out at all; checked apart from the next
        // line, which also fails for a cell that is partly out of view.
        EXPECT_FALSE(cell.isNull()) << col;
        EXPECT_TRUE(view.contains(cell)) << col;
    }
    // The cursor in the name column, as the window puts it there, scrolls nothing.
    classes->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(classes->LeftCol(), 1);
}

// The longest municipality name shows whole in the municipality list, whose columns
// are all in view, and in the ranking list.
TEST_F(Kl07Test, TheLongestMunicipalityNameShowsWhole)
{
    auto w = std::make_unique<kl_07>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1366, 740);
    w->Disp();
    w->show();
    QApplication::processEvents();
    const QString name = QStringLiteral("東牟婁郡那智勝浦町");
    for (const auto& [g, col] : {std::pair{w->vaSpread1, 3}, std::pair{w->vaSpread3, int(kl_07::kColName)}}) {
        SCOPED_TRACE(col);
        // The column width is counted in characters, so it is turned into pixels and reduced by 6
        // to get the room for text. For example, 20 characters of 8 pixels would leave 160 - 6 =
        // 154.
        const int room = static_cast<int>(std::lround(g->ColWidth(col) * g->charPixels())) - 6;
        // Measured with each grid's own font, because the two lists may differ in lettering as
        // well as in width.
        EXPECT_GE(room, QFontMetrics(g->font()).horizontalAdvance(name));
    }
    grid::SpreadGrid* list = w->vaSpread1;
    const QRect view = list->viewport()->rect();
    for (int col : {1, 2, 3}) EXPECT_TRUE(view.contains(list->cellRect(col, 1))) << col;
}

}  // namespace

}  // namespace kl_07_test
