// The correction-rate list: the date dates of the page head, the method flag, the
// site-number texts, pages and ranges, the row items and the remarks choice.

#include "longest_values.h"
#include "real_lengths.h"
#include "representative_fixture.h"
#include "text_fit.h"

#include "common/settings_files.h"
#include "data/schema.h"
#include "platform/grid/spread_grid.h"
#include "print/cell_text.h"
#include "representative/correction_rate_list.h"

#include <QProgressBar>

#include <gtest/gtest.h>

namespace correction_rate_list_test {

namespace {

using namespace representativefixture;
using representative::DateSlot;

// Runs the printing code against files written per test and reads back the pages it records. A
// test first writes the title, site and price files it needs, then calls print() and looks at
// pages, the prompts, the work grid, the meter and the page range. print() does not empty pages,
// so a test that prints again clears them first.
class CorrectionRateListTest : public RepresentativeTest {
protected:
    // A bound of 0 means no bound on that side. The range goes through first_ and last_ because
    // the job writes the range it really used back into them, and the range cases read it there.
    kl_print::PriceListOutcome print(representative::Remarks remarks = representative::Remarks::None,
                                     std::int16_t first = 0, std::int16_t last = 0)
    {
        representative::RateListRequest r;
        r.municipalityNumber = 12;
        r.municipalityName = QStringLiteral("中央区");
        r.remarks = remarks;
        kelst::State().PdfOutputPath = path(QStringLiteral("out.pdf"));
        ui::script::answer(ui::vbNo);  // do not open the PDF
        first_ = first;
        last_ = last;
        return representative::PrintTimeCorrectionRateList({&work, &meter, nullptr}, r, first_, last_,
                                                           MduPrint_V7::kPdf);
    }
    // Writes n sites and their price rows under the same text and numbers, so each price finds its
    // site. The amounts grow with the number to make a mixed-up row show: site 1 has a standard
    // price of 1234, site 2 an appraisal price of 4000.
    void prices(int n)
    {
        std::vector<Site> sites;
        std::vector<Price> ps;
        for (int i = 1; i <= n; ++i) {
            sites.push_back(Site{QStringLiteral("中央"), double(i), 0});
            Price p{QStringLiteral("中央"), double(i), 0, 1234.0 * i, 0, 2000.0 * i};
            ps.push_back(p);
        }
        writeSites(12, QStringLiteral("中央区"), sites);
        writePrices(12, QStringLiteral("中央区"), ps);
    }
    // Joins the four parts with single spaces, so a blank slot comes out as three spaces and not
    // as an empty string.
    static QString slotText(const DateSlot& s) { return s.era + u' ' + s.year + u' ' + s.month + u' ' + s.day; }

    grid::SpreadGrid work;
    QProgressBar meter;
    std::int16_t first_ = 0, last_ = 0;
};

// For year 7, slots 1 and 2 are 1 January of year 7, and slots 3, 5 and 7 are 1 July of years 7, 8
// and 9. The method flag moves only slots 4 and 6: without it they repeat the date just before
// them, with it they go back to 1 January of year 7.
TEST_F(CorrectionRateListTest, DateSlotsTakeTheirEraFromTheirOwnDate)
{
    struct Case {
        const char16_t* era;
        std::int16_t year;
        bool method;
        std::array<const char16_t*, 7> dates;
    };
    // The last two cases straddle the change of era on 1 May 2019. 平成 31 and 令和 1 name the same
    // year, so either input gives 平成 31 for 1 January and 令和 元 for 1 July; the first year of an
    // era prints as 元, not 1.
    const Case cases[] = {
        {u"令和",
         7,
         false,
         {u"令和 7 1 1", u"令和 7 1 1", u"令和 7 7 1", u"令和 7 7 1", u"令和 8 7 1", u"令和 8 7 1", u"令和 9 7 1"}},
        {u"令和",
         7,
         true,
         {u"令和 7 1 1", u"令和 7 1 1", u"令和 7 7 1", u"令和 7 1 1", u"令和 8 7 1", u"令和 7 1 1", u"令和 9 7 1"}},
        {u"平成",
         31,
         false,
         {u"平成 31 1 1", u"平成 31 1 1", u"令和 元 7 1", u"令和 元 7 1", u"令和 2 7 1", u"令和 2 7 1", u"令和 3 7 1"}},
        {u"令和",
         1,
         true,
         {u"平成 31 1 1", u"平成 31 1 1", u"令和 元 7 1", u"平成 31 1 1", u"令和 2 7 1", u"平成 31 1 1",
          u"令和 3 7 1"}},
    };
    for (const Case& c : cases) {
        const auto dates = representative::RateListDateSlots(QString::fromUtf16(c.era), c.year, c.method);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(slotText(dates[size_t(i)]), QString::fromUtf16(c.dates[size_t(i)]))
                << QString::fromUtf16(c.era).toStdString() << c.year << " slot " << i + 1;
    }
    // Year 0 gives blank slots, whatever era comes with it.
    EXPECT_EQ(slotText(representative::RateListDateSlots(QStringLiteral("令和"), 0, false)[0]), QStringLiteral("   "));
}

// The flag needs two things at once: the method text in the municipality's title row and the
// window's option in its ini file. The text stays fixed here while the option goes from missing to
// 0 to 1.
TEST_F(CorrectionRateListTest, MethodFlagFromTheWindowOptionAndTheTitleFile)
{
    writeTitle({Municipality{12, QStringLiteral("中央区")}});
    {
        // The block closes the database before the flag is read.
        auto db = jet::OpenDatabase(folder() + QStringLiteral("/kl_01.MDB"));
        db->Execute(
            QStringLiteral("UPDATE サブテーブル１ SET 時点修正率計算方法 = '標準価格×各修正率' WHERE 市区町村№ = 12"));
    }
    const QString ini = folder() + QStringLiteral("/Kelst012.ini");
    EXPECT_TRUE(representative::UsesPriceTimesEachRate(12));  // no key: counts as locked
    ZkGlobal::WriteIniString(QStringLiteral("kl_03"), QStringLiteral("Option3(0)"), ini, QStringLiteral("0"));
    EXPECT_FALSE(representative::UsesPriceTimesEachRate(12));
    ZkGlobal::WriteIniString(QStringLiteral("kl_03"), QStringLiteral("Option3(0)"), ini, QStringLiteral("1"));
    EXPECT_TRUE(representative::UsesPriceTimesEachRate(12));
    // 12 has shown that a missing option alone still gives true, so the false for 13 comes from
    // the missing row.
    EXPECT_FALSE(representative::UsesPriceTimesEachRate(13));  // no municipality row
}

// A zero number counts as absent. The first number starts a new line indented by six spaces, even
// after an empty text; the second follows a dash, on the text's own line when there is no first
// number. A second number standing entirely alone loses the dash and prints in full-width digits.
TEST_F(CorrectionRateListTest, SiteNumberTexts)
{
    const QString br = QStringLiteral("\r\n      ");
    struct Case {
        const char16_t* s;
        double a, b;
        QString expected;
    };
    const Case cases[] = {
        {u"12", 3, 4, QStringLiteral("12") + br + QStringLiteral("3 － 4")},
        {u"12", 0, 4, QStringLiteral("12 － 4")},
        {u"12", 0, 0, QStringLiteral("12")},
        {u"", 0, 5, QStringLiteral("５")},
        {u"", 3, 0, br + QStringLiteral("3")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(representative::RateListSiteNumber(QString::fromUtf16(c.s), c.a, c.b), c.expected);
}

// Eight sites fill a page, so 17 sites give two full pages and a third with one row.
TEST_F(CorrectionRateListTest, PagesOfEightRangesAndRowItems)
{
    writeTitle({Municipality{12, QStringLiteral("中央区")}}, QStringLiteral("令和"), 7);
    prices(17);
    {
        auto db = jet::OpenDatabase(file(12, "m"));
        // Only site 1 gets rates, each chosen for one formatting rule: 98.76 rounds to 98.8, 0.04
        // rounds to zero and so prints blank, and -1.5 keeps its sign. The third price is 0 and
        // prints blank as well.
        db->Execute(QStringLiteral(
            "UPDATE 主テーブル SET 時点修正1変動率 = 98.76, 時点修正2変動率 = 0.04, 時点修正3変動率 = -1.5, "
            "時点修正1価格 = 1111, 時点修正2価格 = 2222, 時点修正3価格 = 0, 代表不動産鑑定士意見 = '妥当' "
            "WHERE 標準宅地番号１ = 1"));
    }
    auto out = print(representative::Remarks::Prices);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(out.pagesOut, 3);
    // The grid and the meter count sites, not pages.
    EXPECT_EQ(work.MaxRows(), 17);
    EXPECT_EQ(meter.maximum(), 17);
    EXPECT_EQ(meter.value(), 17);
    const report::RecordedPage& p = pages[0];
    EXPECT_EQ(itemValue(p, QStringLiteral("頁")), QStringLiteral("1"));
    EXPECT_EQ(itemValue(p, QStringLiteral("市区町村")), QStringLiteral("中央区"));
    EXPECT_EQ(itemValue(p, QStringLiteral("和暦7")), QStringLiteral("令和"));
    // Slot 7 lies two years after the title's 令和 7.
    EXPECT_EQ(itemValue(p, QStringLiteral("年7")), QStringLiteral("9"));
    EXPECT_EQ(itemValue(p, QStringLiteral("宅地1")), QStringLiteral("中央\r\n      1"));
    EXPECT_EQ(itemValue(p, QStringLiteral("所在地番1")), QStringLiteral("本町中央"));
    EXPECT_EQ(itemValue(p, QStringLiteral("標準価格1")), QStringLiteral("1,234"));
    EXPECT_EQ(itemValue(p, QStringLiteral("鑑定価格2")), QStringLiteral("4,000"));
    EXPECT_EQ(itemValue(p, QStringLiteral("修正率1_1")), QStringLiteral("98.8"));
    EXPECT_EQ(itemValue(p, QStringLiteral("修正率2_1")), QString());
    EXPECT_EQ(itemValue(p, QStringLiteral("修正率3_1")), QStringLiteral("-1.5"));
    EXPECT_EQ(itemValue(p, QStringLiteral("備考1_1")), QStringLiteral("1,111"));
    EXPECT_EQ(itemValue(p, QStringLiteral("備考3_1")), QString());
    EXPECT_EQ(itemValue(p, QStringLiteral("備考4_1")), QString());
    // The cast only lets item() be called on the const recorded page. This item shows with the
    // prices and is hidden with the opinion.
    EXPECT_TRUE(const_cast<report::Form&>(p.form).item(QStringLiteral("Bikou3"))->visible);
    // The dashed rules: 28 segments across, 81 down.
    EXPECT_EQ(p.form.drawnLines().size(), 28u + 81u);
    // Page 3 holds one site in its first row.
    EXPECT_EQ(itemValue(pages[2], QStringLiteral("宅地1")), QStringLiteral("中央\r\n      17"));
    EXPECT_EQ(itemValue(pages[2], QStringLiteral("宅地2")), QString());

    pages.clear();
    print(representative::Remarks::Opinion);
    EXPECT_EQ(itemValue(pages[0], QStringLiteral("備考4_1")), QStringLiteral("妥当"));
    EXPECT_EQ(itemValue(pages[0], QStringLiteral("備考1_1")), QString());
    EXPECT_FALSE(const_cast<report::Form&>(pages[0].form).item(QStringLiteral("Bikou3"))->visible);

    // The range asked for, the page numbers expected in print, and the range handed back.
    struct Range {
        std::int16_t first, last;
        std::vector<const char*> pages;
        std::int16_t clampedFirst, clampedLast;
    };
    // 0, 0 prints everything and stays as it is. With only a last page given, the first becomes 1;
    // with only a first page, the last stays 0 and printing runs to the end. A last page before
    // the first is raised to it, so 3, 2 prints page 3, and anything past the end comes down to
    // page 3, so 9, 9 still prints one page.
    const Range ranges[] = {{0, 0, {"1", "2", "3"}, 0, 0}, {0, 2, {"1", "2"}, 1, 2}, {2, 0, {"1", "2", "3"}, 2, 0},
                            {3, 2, {"3"}, 3, 3},           {2, 9, {"2", "3"}, 2, 3}, {9, 9, {"3"}, 3, 3}};
    for (const Range& r : ranges) {
        pages.clear();
        print(representative::Remarks::None, r.first, r.last);
        ASSERT_EQ(pages.size(), r.pages.size()) << r.first << "," << r.last;
        // Pages keep their number in the whole list: a range from 2 starts with page 2, not 1.
        for (std::size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(itemValue(pages[i], QStringLiteral("頁")), QString::fromLatin1(r.pages[i]));
        EXPECT_EQ(first_, r.clampedFirst);
        EXPECT_EQ(last_, r.clampedLast);
    }
}

// A site text of real length (10 characters) and one as long as the field stores, each
// with a six-digit sub-number, beside an address of 80 characters, with the prices and
// with the opinion: every site's numbers print whole under its text, the longest text
// giving way to them; the address prints whole; a text ends in "…" only where its cell
// has no room for another line.
TEST_F(CorrectionRateListTest, SiteNumbersPrintWholeWhateverTheTextBeforeThem)
{
    using namespace testsupport::real;
    const QString longest = testsupport::LongestValue(schema::SiteRecord(), QStringLiteral("主テーブル"),
                                                      QStringLiteral("標準宅地番号"), kSiteText);
    // A text with no number: whole, and no line of it a number of its own ("…下地" over
    // "－１２" would read as that site numbered －12).
    const QString alone = QStringLiteral("那智勝浦町天満字下地－１２");
    writeTitle({Municipality{12, QStringLiteral("中央区")}}, QStringLiteral("令和"), 7);
    // The two numbered sites differ in their first number, 12 and 34, so the checks below can tell
    // their number lines apart.
    writeSites(12, QStringLiteral("中央区"),
               {Site{kSiteText, kSiteFirst, kSiteSecond, kAddress}, Site{longest, 34, kSiteSecond, kAddress},
                Site{alone, 0, 0, kAddress}});
    writePrices(12, QStringLiteral("中央区"),
                {Price{kSiteText, kSiteFirst, kSiteSecond, 123456789, 0, 98765432, 0, 0, 0,
                       QStringLiteral("周辺の取引事例及び公示地の動向を勘案して標準価格を査定した。")},
                 Price{longest, 34, kSiteSecond, 123456789, 0, 98765432}, Price{alone, 0, 0, 123456789, 0, 98765432}});
    // The remarks choice changes what shares the row with the site text, so both layouts must fit.
    for (const auto remarks : {representative::Remarks::Prices, representative::Remarks::Opinion}) {
        pages.clear();
        print(remarks);
        ASSERT_EQ(pages.size(), 1u);
        const testsupport::PageFit fit = testsupport::CheckPage(pages[0].form, pages[0].settings);
        EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
        const QStringList room = testsupport::CutsWithRoomLeft(pages[0].form, fit);
        EXPECT_TRUE(room.isEmpty()) << room.join(u'\n').toStdString();
        EXPECT_TRUE(testsupport::PrintsWhole(fit, QStringLiteral("12 － 999999")));
        EXPECT_TRUE(testsupport::PrintsWhole(fit, QStringLiteral("34 － 999999")));
        EXPECT_EQ(testsupport::LinesRunningIntoNumber(fit, kSiteText, QStringLiteral("12")), QStringList());
        EXPECT_TRUE(testsupport::PrintsWholeText(fit, kSiteText));
        EXPECT_TRUE(testsupport::PrintsWholeText(fit, kAddress));
        EXPECT_TRUE(testsupport::PrintsWholeText(fit, alone));
        for (const auto& t : fit.texts) {
            if (QString(t.text).remove(QStringLiteral("\r\n")) != alone) continue;
            for (const QString& line : t.lines) {
                EXPECT_FALSE(MduPrint_V7::IsNumberLine(line)) << t.lines.join(u'/').toStdString();
            }
        }
        // Only the longest text gives way, before its numbers.
        int cut = 0;
        // The cut text has lost its end, so it is recognised by its first 20 characters. Its last
        // line must still be the indented number, which shows that the text was shortened and not
        // the number.
        for (const auto& t : fit.texts)
            if (t.lines.join(QString()).contains(QChar(0x2026))) {
                ++cut;
                EXPECT_TRUE(t.text.startsWith(longest.left(20))) << t.text.toStdString();
                EXPECT_EQ(t.lines.back(), QStringLiteral("      34 － 999999"));
            }
        EXPECT_EQ(cut, 1);
    }
}

// The first half has both files present but without rows, which ends in a warning naming the
// municipality.
TEST_F(CorrectionRateListTest, NoSitesWarnsAndAMissingFormEndsTheJobByName)
{
    writeSites(12, QStringLiteral("中央区"), {});
    writePrices(12, QStringLiteral("中央区"), {});
    auto out = print();
    EXPECT_TRUE(out.noData);
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("中央区の印刷対象データは存在しません！"));

    // Sites and prices are written again so that the job gets past the no-data check and fails on
    // the form alone.
    prices(2);
    QFile::remove(path(QStringLiteral("Cor_V8/kl_03_16.crf")));
    out = print();
    EXPECT_TRUE(out.formMissing);
    EXPECT_TRUE(pages.empty());
    EXPECT_TRUE(ui::script::prompts().back().contains(QStringLiteral("kl_03_16.crf")));
    // The files are released: they open exclusively again.
    EXPECT_FALSE(jet::IsOpenHere(file(12, "h")));
    // The job ended early on the missing form, yet neither the site file nor the price file may
    // stay open, or later work on them would be blocked.
    EXPECT_FALSE(jet::IsOpenHere(file(12, "m")));
}

}  // namespace

}  // namespace correction_rate_list_test
