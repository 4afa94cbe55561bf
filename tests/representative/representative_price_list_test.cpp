// The representative price list through the recording report backend: the order of
// list and site pages, the meter, the list rows with their review rows, and the
// site-page columns built from the site record.

#include "data/schema.h"
#include "longest_values.h"
#include "real_lengths.h"
#include "representative_fixture.h"
#include "text_fit.h"

#include "common/settings_files.h"
#include "platform/grid/spread_grid.h"
#include "platform/report/render.h"
#include "pricelist/price_list_layout.h"
#include "print/cell_text.h"
#include "representative/representative_price_list.h"

#include <QProgressBar>

#include <gtest/gtest.h>

namespace representative_price_list_test {

namespace {

using namespace representativefixture;
using representative::RowTop;

// Each test writes the data files of municipality 12, hands a list of site keys to print() and
// reads the recorded pages back, either by drawing position or by the name of a form item. The
// keys carry only number, group class and subcommittee. Address, prices and review points have to
// be found in the files, so a key must agree with the records written for it.
class RepresentativePriceListTest : public RepresentativeTest {
protected:
    void SetUp() override
    {
        RepresentativeTest::SetUp();
        writeTitle({Municipality{12, QStringLiteral("中央区")}, Municipality{13, QStringLiteral("港区")}});
        kelst::State().DefaultPrefectureCode = 13;
    }

    // Builds the key of one site as the window would hand it over. In the rows these tests read,
    // group class 1 prints as "(基準宅地)" and 2 as "(大代表)". The second number comes last because most
    // sites here do without it, and 0 means there is none.
    pricelist::ListSite site(double number, const QString& name, const QString& text, double n1, int groupClass,
                             const QString& block = QStringLiteral("第1分科会"), double n2 = 0)
    {
        pricelist::ListSite s;
        s.key.SiteNumber2 = n2;
        s.key.MunicipalityNo = number;
        s.key.Municipality = name;
        s.key.SiteNumber = text;
        s.key.SiteNumber1 = n1;
        s.groupClass = groupClass;
        s.subcommittee = block;
        return s;
    }

    // Part 0 prints list and site pages, 1 the list pages alone and 2 the site pages alone. The
    // pages are added to those already recorded, so a test that prints twice empties them in
    // between.
    kl_print::PriceListOutcome print(const std::vector<pricelist::ListSite>& sites, int part, bool review = false)
    {
        pricelist::PriceListOptions o;
        o.reportKey = QStringLiteral("kl_prn_09");
        o.style = 2;
        o.part = part;
        o.studyRows = review;
        kelst::State().PdfOutputPath = path(QStringLiteral("out.pdf"));
        ui::script::answer(ui::vbNo);  // do not open the PDF
        // Only the meter is handed over. The run has to manage with null in the other two places.
        return representative::PrintRepresentativePriceList({nullptr, &meter, nullptr}, o, sites, MduPrint_V7::kPdf);
    }

    static bool isListPage(const report::RecordedPage& p)
    {
        return itemValue(p, QStringLiteral("分科会名")) != u"<none>";
    }

    QProgressBar meter;
};

// A page holds ten sites, so thirteen make a full page and one of three. With both parts printed,
// each list page is followed at once by the site page of the same sites.
TEST_F(RepresentativePriceListTest, ThirteenSitesAlternateListAndSitePages)
{
    municipalityWithSites(12, QStringLiteral("中央区"), 13);
    writeStudy(12, QStringLiteral("中央区"),
               {Study{QStringLiteral("中央"), 1, 0, QStringLiteral("●公示地同一"), {}, QStringLiteral("北"), 1}});
    std::vector<pricelist::ListSite> sites;
    for (int i = 1; i <= 13; ++i) sites.push_back(site(12, QStringLiteral("中央区"), QStringLiteral("中央"), i, 2));
    // Index 10 is the eleventh site, the first one on the second list page. Giving it another
    // subcommittee shows that the page head is filled anew for each list page and not carried over
    // from the first.
    sites[10].subcommittee = QStringLiteral("第2分科会");

    auto out = print(sites, 0, true);
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(out.pagesOut, 4);
    const bool kinds[4] = {true, false, true, false};
    // A list page and its site page share one page number, so four sheets are numbered 1, 1, 2, 2.
    const char* numbers[4] = {"1", "1", "2", "2"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(isListPage(pages[size_t(i)]), kinds[i]) << i;
        EXPECT_EQ(itemValue(pages[size_t(i)], QStringLiteral("頁")), QString::fromLatin1(numbers[i]));
        EXPECT_EQ(pages[size_t(i)].settings.orientation, report::Orientation::Landscape);
    }
    // The second list page names the block of its first site.
    EXPECT_EQ(itemValue(pages[2], QStringLiteral("分科会名")), QStringLiteral("第2分科会"));
    // Site page 2: rows 1–3 filled, row 4 empty.
    EXPECT_EQ(textEndingAt(pages[3], 4800, RowTop(3) + 500), QStringLiteral("13"));
    EXPECT_EQ(textAt(pages[3], 1600, RowTop(4) + 500), QStringLiteral("<none>"));
    // The meter counts each site once per kind of page: 13 sites on list pages and 13 on site
    // pages make 26. With one part alone the maximum is 13.
    EXPECT_EQ(meter.maximum(), 26);
    EXPECT_EQ(meter.value(), 26);
    // Review rows stand on the list page only.
    const auto drawsText = [](const report::RecordedPage& p, const QString& text) {
        const auto& d = p.form.drawnTexts();
        return std::any_of(d.begin(), d.end(), [&](const report::TextBox& t) { return t.text == text; });
    };
    EXPECT_TRUE(drawsText(pages[0], QStringLiteral("●北")));
    EXPECT_EQ(textAt(pages[1], 100, RowTop(1) + 100), QStringLiteral("<none>"));

    pages.clear();
    print(sites, 1, true);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(isListPage(pages[0]) && isListPage(pages[1]));
    EXPECT_EQ(meter.maximum(), 13);

    pages.clear();
    print(sites, 2, true);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_FALSE(isListPage(pages[0]) || isListPage(pages[1]));
    // Every text of the page is searched, not only the review column, so a review line drawn at
    // some other place would be noticed too.
    for (const report::RecordedPage& p : pages)
        for (const report::TextBox& t : p.form.drawnTexts()) EXPECT_NE(t.text, QStringLiteral("●北"));
}

TEST_F(RepresentativePriceListTest, ListRowsAndTheirReviewRows)
{
    writeSites(12, QStringLiteral("中央区"),
               {Site{QStringLiteral("O'Hara"), 1, 0}, Site{QStringLiteral("中央"), 2, 0}});
    // The second price belongs to 中央 3, while the site file knows only 中央 2. The listed site 中央 3
    // therefore has prices but no site record, which the end of this test relies on.
    writePrices(12, QStringLiteral("中央区"),
                {Price{QStringLiteral("O'Hara"), 1, 0, 250000, 240000, 251000, 241000, 104.2, 104.1},
                 Price{QStringLiteral("中央"), 3, 0, 90000}});
    std::vector<Study> review;
    const char16_t* kinds[7] = {u"●公示地同一",  u"■基準地同一",  u"主要接点",   u"基準地",
                                u"(内)標準宅地", u"相続税路線価", u"□基準地状類"};
    // All seven points share one place and the numbers 1 and 2, so the differences between the
    // printed lines come from the kind. The kinds with ■ and □ put "(都)" before the number, as in
    // "(都)1－2". 主要接点, (内)標準宅地 and 相続税路線価 show the municipality before the place, and the other
    // four leave it out.
    for (const char16_t* k : kinds)
        review.push_back(Study{QStringLiteral("O'Hara"), 1, 0, QString::fromUtf16(k), QStringLiteral("中央区"),
                               QStringLiteral("京橋"), 1, 2});
    review.push_back(
        Study{QStringLiteral("O'Hara"), 1, 0, QString(), {}, QStringLiteral("空"), 0, 0});  // no kind: left out
    review[3].p1 = 13;  // 基準地 with number 1 of 13 keeps its number plain
    writeStudy(12, QStringLiteral("中央区"), review);
    ZkGlobal::WriteIniString(QStringLiteral("タイトル価格時点"), QStringLiteral("Jiten"), dataIni(),
                             QStringLiteral("令和"));
    ZkGlobal::WriteIniString(QStringLiteral("タイトル価格年"), QStringLiteral("JitenNen"), dataIni(),
                             QStringLiteral("1"));

    print({site(12, QStringLiteral("中央区"), QStringLiteral("O'Hara"), 1, 1),
           site(12, QStringLiteral("中央区"), QStringLiteral("中央"), 3, 3)},
          1, true);
    ASSERT_EQ(pages.size(), 1u);
    const report::RecordedPage& p = pages[0];
    // The first year of an era is written 元, so era 令和 with year 1 gives 令和元.
    EXPECT_EQ(itemValue(p, QStringLiteral("年度A")), QStringLiteral("令和元"));
    EXPECT_EQ(itemValue(p, QStringLiteral("年度C")), QStringLiteral("令和元"));
    // This item lies three years before the other two. 令和元 is 2019, and 2016 falls in the era
    // before it, so the year is not found by taking 3 from 1 but has to change era as well.
    EXPECT_EQ(itemValue(p, QStringLiteral("年度B")), QStringLiteral("平成28"));
    const int y = RowTop(1);
    EXPECT_EQ(textAt(p, 2100, y + 100), QStringLiteral("(基準宅地)"));
    EXPECT_EQ(textAt(p, 2100, y + 500), QStringLiteral("中央区"));
    EXPECT_EQ(itemValue(p, QStringLiteral("鑑定士1")), QStringLiteral("山田太郎"));
    EXPECT_EQ(textEndingAt(p, 6100, y + 500), QStringLiteral("1"));
    EXPECT_EQ(itemValue(p, QStringLiteral("所在1")), QStringLiteral("本町O'Hara"));
    EXPECT_EQ(itemValue(p, QStringLiteral("用途区分1")), QStringLiteral("Ｑ"));
    // Each pair is the right edge of a column and its text, in the order in which the price record
    // above was filled. Amounts take thousands separators, rates one decimal.
    const std::pair<int, const char*> columns[] = {{18500, "250,000"}, {20700, "240,000"}, {23000, "251,000"},
                                                   {25200, "241,000"}, {26500, "104.2"},   {27800, "104.1"}};
    for (const auto& [edge, text] : columns) EXPECT_EQ(textEndingAt(p, edge, y + 500), QString::fromUtf8(text));
    // The site number with an apostrophe finds its seven review rows, more than its band
    // holds one under the other even at the smallest lettering: they share its lines,
    // one after another, each whole, its site text apart from its number by a full-width
    // blank, all in one lettering, and stay in the site's band (y - 50 to y + 1150),
    // clear of its rules.
    const char16_t* lines[7] = {u"●京橋　1－2",        u"■京橋　(都)1－2",     u"主中央区 京橋　1－2", u"基京橋　13－2",
                                u"(中央区 京橋　1－2", u"相中央区 京橋　1－2", u"□京橋　(都)1－2"};
    // Gathers what stands in the review column from the top of the first band downwards. The
    // second site has no review points, so a text found below the first band would be an overrun
    // of the first site, and the checks on the foot rule would catch it.
    std::vector<report::TextBox> column;
    for (const report::TextBox& t : p.form.drawnTexts())
        if (t.x == 100 && t.y >= y - 50) column.push_back(t);
    std::sort(column.begin(), column.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
    // With an empty column the loop below would check nothing.
    ASSERT_FALSE(column.empty());
    QString shown, wanted;
    for (const char16_t* l : lines) wanted += QString::fromUtf16(l);
    for (size_t i = 0; i < column.size(); ++i) {
        shown += column[i].text;
        EXPECT_EQ(column[i].font.height, column[0].font.height) << i;
        EXPECT_EQ(column[i].font.width, column[0].font.width) << i;
        EXPECT_GE(column[i].font.height, report::kFloorHeight) << i;
        EXPECT_GT(column[i].y, y - 50) << i << ": over the band's top rule";
        EXPECT_LT(column[i].y + column[i].font.height, y - 50 + 1200) << i << ": over the band's foot rule";
    }
    // Full-width blanks are taken out on both sides, so the comparison asks for every character in
    // its order without fixing where the lines break.
    shown.remove(QChar(0x3000));
    wanted.remove(QChar(0x3000));
    EXPECT_EQ(shown, wanted);
    // As a reader sees the page: no line over a rule or another text.
    const testsupport::PageFit fit = testsupport::CheckPage(p.form, p.settings);
    EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
    // A site without a site record prints its prices alone.
    const int y2 = RowTop(2);
    EXPECT_EQ(textAt(p, 2100, y2 + 100), QStringLiteral("<none>"));
    EXPECT_EQ(textEndingAt(p, 6100, y2 + 500), QStringLiteral("<none>"));
    EXPECT_EQ(textEndingAt(p, 18500, y2 + 500), QStringLiteral("90,000"));
    EXPECT_EQ(itemValue(p, QStringLiteral("所在2")), QString());
}

TEST_F(RepresentativePriceListTest, SitePageColumnsFromTheSiteRecord)
{
    auto F = [](const char* name, vb::Variant v) {
        return std::pair<QString, vb::Variant>(QString::fromUtf8(name), v);
    };
    auto S = [](const char* t) { return vb::Variant(QString::fromUtf8(t)); };
    auto N = [](double d) { return vb::Variant(d); };
    struct Row {
        Site site;
        // Expected texts: road 1–3, services, station item, distance, zoning 1–2 (with ring), fire,
        // structure, shape ratio, area.
        QStringList expected;
    };
    std::vector<Row> rows = {
        {siteWith(QStringLiteral("中央"), 1,
                  {F("道路方位", S("駅前")), F("道路幅員", N(6)),        F("道路種別", S("市道")),
                   F("側道方位", S("北")),   F("側道状況", S("")),       F("上水道", S("有")),
                   F("都市ガス", S("有")),   F("下水道", S("有")),       F("最寄駅", S("東京")),
                   F("最寄駅ｍ", N(30)),     F("区域", S("市街化区域")), F("用途地域", S("無指定")),
                   F("指定建ぺい率", N(60)), F("指定容積率", N(200)),    F("防火規制", S("防火地域")),
                   F("対象構造", S("S")),    F("対象階層F", N(5)),       F("対象階層B", N(1)),
                   F("対象形状比1", N(1)),   F("対象形状比2", N(1.5)),   F("地積", N(165.3))}),
         {"駅前広場 6ｍ", "市道", "北 ", "水道，ガス，下水", "東京", "至　近", "<none>", "(200)", "防火", "S 5Ｆ 1Ｂ",
          "1：1.5", "165.30"}},
        {siteWith(QStringLiteral("中央"), 2,
                  {F("道路幅員", N(4.5)), F("側道状況", S("無")), F("下水道", S("有")), F("最寄バス停", S("中央")),
                   F("最寄バス停ｍ", N(120)), F("区域", S("市街化調整区域")), F("用途地域", S("")),
                   F("指定建ぺい率", N(60)), F("指定容積率", N(200)), F("防火規制", S("準防火地域")),
                   F("対象構造", S("W")), F("対象階層F", N(3)), F("対象形状比1", N(1)), F("地積", N(1234.5))}),
         {"4.5ｍ", "", "無", "下水", "中央バス停", "120 ｍ", "｢調区｣ ", "(60,200)", "準防", "W 3", "<none>",
          "1,234.50"}},
        {siteWith(QStringLiteral("中央"), 3,
                  {F("都市ガス", S("有")), F("上水道", S("無")), F("最寄駅", S("品川")), F("最寄駅ｍ", N(1500)),
                   F("区域", S("未線引き区域")), F("用途地域", S("")), F("対象構造", S("RC")), F("対象階層B", N(1))}),
         {"", "", "", "ガス", "品川", "1.5 ㎞", "都|○", "<none>", "<none>", "RC 1", "<none>", "<none>"}},
        {siteWith(QStringLiteral("中央"), 4,
                  {F("区域", S("非線引都市計画区域")), F("用途地域", S("１住居")), F("指定建ぺい率", N(60)),
                   F("指定容積率", N(200)), F("対象階層F", N(3))}),
         {"", "", "", "", "", "<none>", "都１住居|○", "(60,200)", "<none>", "<none>", "<none>", "<none>"}},
        {siteWith(QStringLiteral("中央"), 5, {F("区域", S("")), F("防火規制", S("防火地域")), F("対象構造", S("S"))}),
         {"", "", "", "", "", "<none>", "<none>", "<none>", "防火", "S ", "<none>", "<none>"}},
        {siteWith(QStringLiteral("中央"), 6,
                  {F("区域", S("都市計画区域外")), F("用途地域", S("無")), F("指定建ぺい率", N(60)),
                   F("指定容積率", N(200))}),
         {"", "", "", "", "", "<none>", "都計外 ", "(200)", "<none>", "<none>", "<none>", "<none>"}},
    };
    std::vector<Site> records;
    std::vector<pricelist::ListSite> list;
    for (const Row& r : rows) {
        records.push_back(r.site);
        list.push_back(site(12, QStringLiteral("中央区"), r.site.number, r.site.n1, 2));
    }
    writeSites(12, QStringLiteral("中央区"), records);
    // The price file is there without rows, so none of the columns checked here can depend on a
    // price.
    writePrices(12, QStringLiteral("中央区"), {});
    print(list, 2);
    ASSERT_EQ(pages.size(), 1u);
    const report::RecordedPage& p = pages[0];
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const int k = int(i) + 1, y = RowTop(k);
        const QStringList& e = rows[i].expected;
        auto empty = [](const QString& s) { return s.isEmpty() ? QStringLiteral("") : s; };
        // Direction and width share this line: 駅前 with 6 gives "駅前広場 6ｍ", and a width of 4.5
        // without a direction gives "4.5ｍ".
        EXPECT_EQ(textAt(p, 15500, y + 150), empty(e[0]));
        EXPECT_EQ(textAt(p, 15500, y + 500), e[1]);
        // The side road joins direction and state with a blank between them, so 北 with an empty
        // state keeps the blank at its end, while 無 without a direction stands alone.
        EXPECT_EQ(textAt(p, 15500, y + 850), e[2]);
        // Only services recorded as 有 are named, in the fixed order water, gas, sewer. The third
        // record has gas but 無 for water and prints ガス alone.
        EXPECT_EQ(textAt(p, 18400, y + 500), e[3]);
        // With no station recorded the bus stop takes its place and gets バス停 added to its name, so
        // 中央 becomes 中央バス停.
        EXPECT_EQ(itemValue(p, QStringLiteral("駅名%1").arg(k)), e[4]);
        EXPECT_EQ(textEndingAt(p, 25100, y + 700), e[5]);
        // An area outside the zoning line gets a ring drawn at the same place as its text. textAt
        // joins texts at one place with a bar, hence "都|○". A site in 市街化区域 with 無指定 has no text
        // here at all.
        EXPECT_EQ(textAt(p, 25700, y + 150), e[6]);
        // Where the use zone is 無指定 or 無, only the floor-area ratio is shown, as "(200)". With a
        // named zone or an empty one both ratios stand there, as "(60,200)".
        EXPECT_EQ(textAt(p, 25700, y + 500), e[7]);
        EXPECT_EQ(textAt(p, 25700, y + 850), e[8]);
        // Floors above and below ground are told apart by letters only when both are given: 5 and
        // 1 make "S 5Ｆ 1Ｂ", while 3 alone makes "W 3" and a single basement floor "RC 1". Floors
        // without a structure print nothing, and a structure without floors keeps its trailing
        // blank.
        EXPECT_EQ(textAt(p, 12000, y + 700), e[9]);
        // The ratio needs both of its numbers. The second record has only the first, so nothing is
        // drawn.
        EXPECT_EQ(textAt(p, 10000, y + 700), e[10]);
        // The area has two decimals and thousands separators: 165.3 becomes "165.30" and 1234.5
        // becomes "1,234.50".
        EXPECT_EQ(textEndingAt(p, 9700, y + 500), e[11]);
        EXPECT_EQ(textAt(p, 1600, y + 100), QStringLiteral("(大代表)"));
    }
}

// The four sites cover a text with two numbers, a second number alone, a long text with a second
// number, and a long text with no number at all. Each is laid out in its own way within the same
// cell.
TEST_F(RepresentativePriceListTest, SiteNumberCellsInTheirThreeForms)
{
    const QString alone = QStringLiteral("那智勝浦町天満字下地蔵ケ－１２");
    writeSites(12, QStringLiteral("中央区"),
               {Site{QStringLiteral("中央"), 3, 4}, Site{QString(), 0, 5},
                Site{QStringLiteral("とても長い地名の標準宅地"), 0, 7}, Site{alone, 0, 0}});
    writePrices(12, QStringLiteral("中央区"), {});
    const QString block = QStringLiteral("第1分科会");
    print({site(12, QStringLiteral("中央区"), QStringLiteral("中央"), 3, 2, block, 4),
           site(12, QStringLiteral("中央区"), QString(), 0, 2, block, 5),
           site(12, QStringLiteral("中央区"), QStringLiteral("とても長い地名の標準宅地"), 0, 2, block, 7),
           site(12, QStringLiteral("中央区"), alone, 0, 2, block, 0)},
          1);
    ASSERT_EQ(pages.size(), 1u);
    const report::RecordedPage& p = pages[0];
    const int y1 = RowTop(1), y2 = RowTop(2), y3 = RowTop(3), y4 = RowTop(4);
    // A text alone too long for its line takes the cell's lines, whole, none of them
    // digits and a dash alone, which would read as its number ("－１２").
    const testsupport::PageFit fit = testsupport::CheckPage(p.form, p.settings);
    EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
    QStringList lines;
    // Takes the texts in the site number cell between the top of row 4 and the top of row 5. No
    // fifth site is listed, so whatever is found there belongs to the fourth.
    for (const report::TextBox& t : p.form.drawnTexts())
        if (t.x >= 6400 && t.x < 9900 && t.y > y4 && t.y < RowTop(5)) lines << t.text;
    // Joined without a separator, the lines must give back the stored text exactly, which rules
    // out a lost character as well as a cut.
    EXPECT_EQ(lines.join(QString()), alone) << lines.join(u'/').toStdString();
    for (const QString& line : lines) EXPECT_FALSE(MduPrint_V7::IsNumberLine(line)) << lines.join(u'/').toStdString();
    // Text and both numbers: the text, then number 1 ending at x + 1000 and " － 4" at x + 2300.
    EXPECT_EQ(textAt(p, 6500, y1 + 250), QStringLiteral("中央"));
    EXPECT_EQ(textEndingAt(p, 7500, y1 + 650), QStringLiteral("3"));
    EXPECT_EQ(textEndingAt(p, 8800, y1 + 650), QStringLiteral(" － 4"));
    // Number 2 alone: full-width digits.
    EXPECT_EQ(textAt(p, 6500, y2 + 500), QStringLiteral("５"));
    // A text longer than 20 bytes keeps to its line when a number takes the second.
    EXPECT_EQ(textAt(p, 6500, y3 + 250), QStringLiteral("とても長い地名の標準宅地"));
    // The first number is 0 and is not printed, but the second keeps its dash because a text
    // stands before it. The site with neither text nor first number shows its 5 without one. The
    // text has 12 double-byte characters, 24 bytes, which puts it over the 20.
    EXPECT_EQ(textEndingAt(p, 8800, y3 + 650), QStringLiteral(" － 7"));
}

// List and site pages with review lines, one site with ordinary long values and one
// with a site number, address, appraiser and subcommittee as long as their stored
// width: no text leaves its box or the paper or runs over another (the row's
// municipality, No., site number or group label), none below the floor; only review
// lines and the longest values may end in "…", and none keeps nothing but "…".
TEST_F(RepresentativePriceListTest, TheLongestValuesAndReviewLinesStayInTheirColumns)
{
    const QString number = QStringLiteral("那智勝浦町天満－１２");
    const QString name = QStringLiteral("東牟婁郡那智勝浦町");
    const QString location = QStringLiteral("那智勝浦町大字天満字下地蔵ケ谷１２３４番地の５６ほか３筆");
    const schema::DatabaseSchema& db = schema::SiteRecord();
    const QString table = QStringLiteral("主テーブル");
    // The lengths come from the database schema, so a field that is widened there also lengthens
    // the values tried here. The order counts, since the entries are used by index: site number,
    // address, appraiser, subcommittee.
    const QStringList longest{
        testsupport::LongestValue(db, table, QStringLiteral("標準宅地番号"), number),
        testsupport::LongestValue(db, table, QStringLiteral("所在地番"), location),
        testsupport::LongestValue(db, table, QStringLiteral("担当鑑定士"), QStringLiteral("長谷川　健一郎")),
        testsupport::LongestValue(schema::Header(), QStringLiteral("サブテーブル２"), QStringLiteral("分科会"),
                                  QStringLiteral("第１２３分科会"))};
    writeSites(
        12, name,
        {Site{number, 1, 999999, location, QStringLiteral("併用住宅"), {}, QStringLiteral("長谷川　健一郎"), 9999},
         Site{longest[0], 2, 999999, longest[1], QStringLiteral("併用住宅"), {}, longest[2], 9999}});
    // The longest site text is part of the key, so the same string has to stand in the site, price
    // and study records and in the printed list for the second row to find its data.
    writePrices(12, name,
                {Price{number, 1, 999999, 123456789, 98765432, 123456789, 98765432, 125.0, 125.0},
                 Price{longest[0], 2, 999999, 123456789, 98765432, 123456789, 98765432, 125.0, 125.0}});
    writeStudy(12, name,
               {Study{number, 1, 999999, QStringLiteral("●公示地同一"), name, number, 5, 999999},
                Study{number, 1, 999999, QStringLiteral("主要接点"), name, number, 12, 0},
                Study{number, 1, 999999, QStringLiteral("相続税路線価"), name, QStringLiteral("国道４２号沿い"), 0, 12},
                Study{longest[0], 2, 999999, QStringLiteral("主要接点"), name, longest[0], 12, 0}});
    // The subcommittee is printed in the page head, so it is tried once at an ordinary length and
    // once at its full stored width.
    for (const QString& block : {QStringLiteral("第１２３分科会"), longest[3]}) {
        pages.clear();
        print({site(12, name, number, 1, 2, block, 999999), site(12, name, longest[0], 2, 3, block, 999999)}, 0, true);
        ASSERT_GE(pages.size(), 2u);
        for (size_t n = 0; n < pages.size(); ++n) {
            const testsupport::PageFit fit =
                testsupport::CheckPage(pages[n].form, pages[n].settings, [&](const QString& t) {
                    // Names the texts that may be cut short: those holding one of the longest
                    // values, and review lines, known by the first character of the three kinds
                    // written above. A cut in any other text counts as a fault.
                    return testsupport::HoldsOneOf(t, longest) || t.startsWith(u'●') || t.startsWith(u'主') ||
                           t.startsWith(u'相');
                });
            EXPECT_TRUE(fit.faults.isEmpty()) << block.size() << "-character block, page " << n + 1 << ":\n"
                                              << fit.faults.join(u'\n').toStdString();
            // Even a permitted cut is wrong while the cell still has room for more of the text.
            const QStringList room = testsupport::CutsWithRoomLeft(pages[n].form, fit);
            EXPECT_TRUE(room.isEmpty()) << block.size() << "-character block, page " << n + 1 << ":\n"
                                        << room.join(u'\n').toStdString();
        }
    }
}

// At the lengths real data has (a municipality of 9 or 23 characters, a site text of 10
// with a six-digit sub-number, an address of 80 characters, an appraiser of 25 or 30, a
// subcommittee of 17 in the head) list and site pages print every site number, review
// number, address and name whole, and a text ends in "…" only where its cell has no
// room for another line.
TEST_F(RepresentativePriceListTest, RealLengthsPrintWhole)
{
    using namespace testsupport::real;
    const QString subcommittee = QStringLiteral("第１２３分科会（紀南・東牟婁地区）");
    for (const bool longer : {false, true}) {
        const QString name = longer ? kLongMunicipality : kMunicipality;
        const QString appraiser = longer ? kName30 : kName25;
        writeTitle({Municipality{12, name}});
        // The second site keeps the 25-character appraiser in both rounds, so the later check for
        // that name holds whichever length the first site has.
        writeSites(12, name,
                   {Site{kSiteText, kSiteFirst, kSiteSecond, kAddress, QStringLiteral("併用住宅"), {}, appraiser, 1},
                    Site{kSiteText, 2, kSiteSecond, kAddress, QStringLiteral("住宅"), {}, kName25, 2}});
        writePrices(12, name,
                    {Price{kSiteText, kSiteFirst, kSiteSecond, 123456789, 98765432, 123456789, 98765432, 125.0, 125.0},
                     Price{kSiteText, 2, kSiteSecond, 1234567, 987654, 1234567, 987654, 125.0, 125.0}});
        // The first point has both numbers and the second only one, so their lines end in
        // "(都)5－999999" and "12". The count of line ends further down looks for just these two.
        writeStudy(
            12, name,
            {Study{kSiteText, kSiteFirst, kSiteSecond, QStringLiteral("■基準地同一"), name, kSiteText, 5, 999999},
             Study{kSiteText, kSiteFirst, kSiteSecond, QStringLiteral("主要接点"), name, kSiteText, 12, 0}});
        pages.clear();
        print({site(12, name, kSiteText, kSiteFirst, 2, subcommittee, kSiteSecond),
               site(12, name, kSiteText, 2, 3, subcommittee, kSiteSecond)},
              0, true);
        ASSERT_EQ(pages.size(), 2u);
        for (size_t n = 0; n < pages.size(); ++n) {
            const std::string where =
                std::to_string(name.size()) + "-character municipality, page " + std::to_string(n + 1);
            // No exception is passed here, unlike in the test of the longest values, so a cut in
            // any text is reported.
            const testsupport::PageFit fit = testsupport::CheckPage(pages[n].form, pages[n].settings);
            EXPECT_TRUE(fit.faults.isEmpty()) << where << ":\n" << fit.faults.join(u'\n').toStdString();
            const QStringList room = testsupport::CutsWithRoomLeft(pages[n].form, fit);
            EXPECT_TRUE(room.isEmpty()) << where << ":\n" << room.join(u'\n').toStdString();
            EXPECT_TRUE(testsupport::PrintsWhole(fit, QStringLiteral(" － 999999"))) << where;
            // A site text ending in a digit never runs on into its number, in the site's
            // cell nor in a review line.
            for (const char* number : {"12", "2", "5", "12－999999"})
                EXPECT_EQ(testsupport::LinesRunningIntoNumber(fit, kSiteText, QString::fromUtf8(number)), QStringList())
                    << where << ": " << number;
            EXPECT_TRUE(testsupport::PrintsWholeText(fit, appraiser)) << where << ": the appraiser";
            EXPECT_TRUE(testsupport::PrintsWholeText(fit, kName25)) << where << ": the second appraiser";
            EXPECT_TRUE(testsupport::PrintsWholeText(fit, name)) << where << ": the municipality";
            // Page 0 is the list page, which alone carries the subcommittee in its head, the
            // address and the review column.
            if (n == 0) {
                EXPECT_TRUE(testsupport::PrintsWholeText(fit, subcommittee)) << where << ": the head's subcommittee";
                EXPECT_TRUE(testsupport::PrintsWholeText(fit, kAddress)) << where << ": the address";
                // The review numbers end their lines, whole.
                int ends = 0;
                QStringList review;
                for (const auto& t : fit.texts)
                    for (const QString& line : t.lines) {
                        if (t.box.left() != 100) continue;
                        review << line;
                        if (line.endsWith(QStringLiteral("(都)5－999999")) || line.endsWith(u"12")) ++ends;
                    }
                EXPECT_EQ(ends, 2) << where << ": " << review.join(u'/').toStdString();
            }
            // U+2026 is the "…" that ends a cut text. It must not appear anywhere at these
            // lengths.
            for (const auto& t : fit.texts)
                EXPECT_FALSE(t.lines.join(QString()).contains(QChar(0x2026))) << where << ": " << t.text.toStdString();
        }
    }
}

// A site with five, six, seven and nine review points at real lengths (a nine-character
// municipality, ten-character point texts) and longer ones (23 and 20): each point keeps
// its mark, the start of its own text and its number in the site's band, its
// municipality giving way first; no line keeps room beside a text cut short.
TEST_F(RepresentativePriceListTest, EveryReviewPointKeepsItsOwnTextAndNumber)
{
    using namespace testsupport::real;
    const QStringList kinds{
        QStringLiteral("■基準地同一"), QStringLiteral("主要接点"),    QStringLiteral("相続税路線価"),
        QStringLiteral("▲相続税同一"), QStringLiteral("内近接接点"),  QStringLiteral("外近接接点"),
        QStringLiteral("△相続税状類"), QStringLiteral("□基準地状類"), QStringLiteral("○公示地状類")};
    // Nine different names of two characters begin the points' own texts, so finding the first two
    // characters of a text tells which point they belong to.
    const QStringList places{QStringLiteral("天満"), QStringLiteral("浦神"), QStringLiteral("宇久"),
                             QStringLiteral("下里"), QStringLiteral("太田"), QStringLiteral("色川"),
                             QStringLiteral("市野"), QStringLiteral("湯川"), QStringLiteral("二河")};
    writeTitle({Municipality{12, kMunicipality}});
    writeSites(12, kMunicipality,
               {Site{kSiteText, kSiteFirst, kSiteSecond, kAddress, QStringLiteral("併用住宅"), {}, kName25, 1}});
    writePrices(12, kMunicipality,
                {Price{kSiteText, kSiteFirst, kSiteSecond, 123456789, 98765432, 123456789, 98765432, 125.0, 125.0}});
    for (const bool longer : {false, true}) {
        // Only the municipality named in the review points changes between the rounds. The listed
        // site keeps its own, so its key stays valid for the records written once above.
        const QString municipality = longer ? kLongMunicipality : kMunicipality;
        for (const int points : {5, 6, 7, 9}) {
            std::vector<Study> review;
            // Keeps the same points in the form StudyLineOf takes, so that the expected lines are
            // built from that function's own split into mark, municipality, own text and number.
            std::vector<pricelist::StudyRow> printed;
            for (int i = 0; i < points; ++i) {
                // Cut to ten characters, the first text reads 天満字西ノ谷口下地蔵.
                const QString own =
                    (places[i] + QStringLiteral("字西ノ谷口下地蔵ケ谷上地蔵ケ谷")).left(longer ? 20 : 10);
                review.push_back(
                    Study{kSiteText, kSiteFirst, kSiteSecond, kinds[i], municipality, own, double(10 + i), 0});
                printed.push_back({kinds[i], municipality, own, double(10 + i), 0});
            }
            writeStudy(12, kMunicipality, review);
            pages.clear();
            print({site(12, kMunicipality, kSiteText, kSiteFirst, 2, QStringLiteral("第１２３分科会"), kSiteSecond)}, 1,
                  true);
            ASSERT_EQ(pages.size(), 1u);
            const std::string where = std::to_string(points) + " points" + (longer ? ", longer" : "");
            const testsupport::PageFit fit = testsupport::CheckPage(pages[0].form, pages[0].settings);
            EXPECT_TRUE(fit.faults.isEmpty()) << where << ":\n" << fit.faults.join(u'\n').toStdString();
            const QStringList room = testsupport::CutsWithRoomLeft(pages[0].form, fit);
            EXPECT_TRUE(room.isEmpty()) << where << ":\n" << room.join(u'\n').toStdString();
            const int y = RowTop(1);
            std::vector<report::TextBox> column;
            for (const report::TextBox& t : pages[0].form.drawnTexts())
                if (t.x == 100 && t.y >= y - 50) column.push_back(t);
            std::sort(column.begin(), column.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
            QString shown;
            for (const report::TextBox& t : column) {
                EXPECT_GT(t.y, y - 50) << where << ": over the band's top rule";
                EXPECT_LT(t.y + t.font.height, y - 50 + 1200) << where << ": over the band's foot rule";
                shown += t.text;
            }
            // Blanks of both widths are removed, since a text may be broken over lines at any of
            // them.
            shown.remove(u' ').remove(QChar(0x3000));
            for (const pricelist::StudyRow& r : printed) {
                const MduPrint_V7::CellText line = pricelist::StudyLineOf(r);
                const QString mark = line.text.left(1);
                // The spare stretch of a line is the part that may be given up, here the
                // municipality. What follows it is the point's own text.
                const QString own = line.text.mid(line.spareFrom + line.spareSize);
                const std::string what = where + ": " + line.whole().toStdString() + " in " + shown.toStdString();
                EXPECT_TRUE(shown.contains(QString(line.end).remove(QChar(0x3000)))) << what;
                EXPECT_TRUE(shown.contains(mark)) << what;
                EXPECT_TRUE(shown.contains(own.left(2))) << what;
                // Applies when a line has a municipality and its own text did not come through
                // whole. Then not even the first character of the municipality may still follow
                // the mark, because it has to be given up completely before the point's own text
                // loses anything. A line without a municipality has nothing to give up and is
                // passed over.
                if (line.spareSize > 0 && !shown.contains(QString(own + line.end).remove(QChar(0x3000)))) {
                    EXPECT_FALSE(shown.contains(mark + r.municipality.left(1))) << what;
                }
            }
        }
    }
}

}  // namespace

}  // namespace representative_price_list_test
