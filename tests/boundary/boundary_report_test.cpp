// The boundary list report: its pages in both layouts, page numbers, the row-above
// rule and the zoning texts, read back from the PDF.

#include "boundary/boundary_report.h"
#include "boundary/boundary_pairs.h"
#include "kelst_build_paths.h"

#include "boundary_fixture.h"

#include "data/schema.h"
#include "longest_values.h"
#include "pdf_text.h"
#include "platform/report/control.h"
#include "platform/vb/conversion.h"
#include "real_lengths.h"
#include "text_fit.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <utility>

namespace boundary_report_test {

namespace {

TEST(BoundaryPages, GroupsOfEightInBothLayouts)
{
    using boundary::Layout;
    auto plan = [](int pairs, Layout layout) {
        QStringList pages;
        for (const boundary::PlannedPage& p : boundary::PlanPages(pairs, layout))
            pages << QStringLiteral("%1:%2-%3").arg(p.layout).arg(p.first + 1).arg(p.last + 1);
        return pages.join(u' ');
    };
    EXPECT_EQ(plan(9, Layout::Both), QStringLiteral("1:1-8 2:1-8 1:9-9 2:9-9"));
    EXPECT_EQ(plan(8, Layout::First), QStringLiteral("1:1-8"));
    EXPECT_EQ(plan(9, Layout::Second), QStringLiteral("2:1-8 2:9-9"));
    EXPECT_EQ(plan(0, Layout::Both), QString());
}

// A pair of the real-length site of 101 with site kSiteText–site1B of municipality B.
boundary::PairRecord realLengthPair(double numberB, const QString& nameB, double site1B)
{
    using namespace testsupport::real;
    boundary::PairRecord p;
    p.municipalityA = 101;
    p.municipalityNameA = kMunicipality;
    p.siteA = kSiteText;
    p.site1A = kSiteFirst;
    p.site2A = kSiteSecond;
    p.municipalityB = vb::Variant(numberB);
    p.municipalityNameB = vb::Variant(nameB);
    p.siteB = vb::Variant(kSiteText);
    p.site1B = vb::Variant(site1B);
    p.site2B = vb::Variant(kSiteSecond);
    return p;
}

class ReportTest : public BoundaryTest {
protected:
    void SetUp() override
    {
        BoundaryTest::SetUp();
        for (const char* form : {"kl_Ken_03_01", "kl_Ken_03_02"}) {
            const QString name = QString::fromLatin1(form) + QStringLiteral(".crf");
            ASSERT_TRUE(testsupport::writeBytes(
                path(QStringLiteral("Cor_V8/") + name),
                testsupport::readBytes(QStringLiteral(KELST_SOURCE_RESOURCES "/Cor_V8/") + name)));
        }
        boundary::PrepareBoundaryFile(pairFile());
    }
    void TearDown() override
    {
        MduPrint_V7::AbandonPrint();
        BoundaryTest::TearDown();
    }
    void addPairs(double municipality, const QString& name, int count, const QString& remark = QString())
    {
        std::vector<boundary::PairRecord> rows;
        for (int i = 1; i <= count; ++i) {
            boundary::PairRecord p;
            p.municipalityA = municipality;
            p.municipalityNameA = name;
            p.siteA = QStringLiteral("A%1").arg(i);
            p.municipalityB = vb::Variant(102.0);
            p.municipalityNameB = vb::Variant(QStringLiteral("中央区"));
            p.siteB = vb::Variant(QStringLiteral("B"));
            p.site1B = vb::Variant(0.0);
            p.site2B = vb::Variant(0.0);
            if (!remark.isEmpty()) p.remark = vb::Variant(remark);
            rows.push_back(p);
        }
        auto db = jet::OpenDatabase(pairFile());
        boundary::SavePairs(*db, 13, QStringLiteral("東京都"), municipality, rows);
    }
    // Every site A the stored pairs name is made a site of its municipality's site file
    // (pairs naming none are not printed): the layout checks print every pair stored.
    void holdEverySiteA()
    {
        for (const QString& line : testsupport::QueryLines(
                 pairFile(), QStringLiteral("SELECT 市町村№A, 市町村A, 標準宅地番号A, 標準宅地番号1A, 標準宅地番号2A "
                                            "FROM 主テーブル")))
            if (!boundary::SiteA{line.section(u'|', 2, 2), line.section(u'|', 3, 3).toDouble(),
                                 line.section(u'|', 4, 4).toDouble()}
                     .isEmpty())
                addSiteRecord(line.section(u'|', 0, 0).toDouble(), line.section(u'|', 1, 1), line.section(u'|', 2, 2),
                              line.section(u'|', 3, 3).toDouble(), line.section(u'|', 4, 4).toDouble());
    }
    std::vector<testsupport::PdfWord> print(boundary::BoundaryPrint job)
    {
        holdEverySiteA();
        kelst::State().PdfOutputPath = path(QStringLiteral("out.pdf"));
        ui::script::answer(ui::vbNo);
        kl_print::PrintBoundaryPriceAdjustmentList(job, MduPrint_V7::kPdf);
        return testsupport::pdfWords(kelst::State().PdfOutputPath);
    }
    // The pages of the job, recorded only: for checks that read nothing but them, the
    // PDF is neither filled nor read back.
    std::vector<report::RecordedPage> record(boundary::BoundaryPrint job)
    {
        holdEverySiteA();
        std::vector<report::RecordedPage> pages;
        report::Control::setRecorder(&pages, report::Control::Recording::PagesOnlyRecorded);
        kelst::State().PdfOutputPath = path(QStringLiteral("out.pdf"));
        ui::script::answer(ui::vbNo);
        kl_print::PrintBoundaryPriceAdjustmentList(job, MduPrint_V7::kPdf);
        report::Control::setRecorder(nullptr);
        return pages;
    }
    static boundary::BoundaryPrint job(std::vector<boundary::ReportMunicipality> list)
    {
        boundary::BoundaryPrint j;
        j.municipalities = std::move(list);
        return j;
    }
};

TEST_F(ReportTest, NinePairsInBothLayoutsMakeFourNumberedPages)
{
    addPairs(101, QStringLiteral("千代田区"), 9);
    addSite(101, QStringLiteral("千代田区"), QStringLiteral("A1"), 0, 0,
            {{QStringLiteral("今回標準価格A"), 110.0}, {QStringLiteral("前回標準価格B"), 100.0}});
    addSite(102, QStringLiteral("中央区"), QStringLiteral("B"), 0, 0,
            {{QStringLiteral("今回標準価格A"), 100.0}, {QStringLiteral("前回標準価格B"), 100.0}});
    const auto words = print(job({{true, 101, QStringLiteral("千代田区")}}));
    ASSERT_EQ(testsupport::pdfPageCount(kelst::State().PdfOutputPath), 4);
    EXPECT_NE(testsupport::findWord(words, QStringLiteral("A8"), 1), nullptr);
    EXPECT_NE(testsupport::findWord(words, QStringLiteral("A8"), 2), nullptr);
    EXPECT_NE(testsupport::findWord(words, QStringLiteral("A9"), 3), nullptr);
    EXPECT_NE(testsupport::findWord(words, QStringLiteral("A9"), 4), nullptr);
    EXPECT_EQ(testsupport::findWord(words, QStringLiteral("A9"), 1), nullptr);
    EXPECT_NE(testsupport::findWord(words, QStringLiteral("10.0%"), 1), nullptr);   // A1's change rate
    EXPECT_NE(testsupport::findWord(words, QStringLiteral("110.0%"), 1), nullptr);  // A/B
    EXPECT_NE(testsupport::findWord(words, QStringLiteral("令和6"), 1), nullptr);
    EXPECT_NE(testsupport::findWord(words, QStringLiteral("令和3"), 1), nullptr);
    for (int page = 1; page <= 4; ++page)
        EXPECT_NE(testsupport::findWord(words, QString::number(page), page), nullptr) << page;
}

// The print of the marked rows: a marked row whose site A is empty continues the row
// above; where that row is not printed it shows the site it continues, with its prices,
// not the site of the marked row before. Under a printed row it is left blank as a row
// repeating the site above is, its ratios taken with that site's prices; with
// "上と同じﾃﾞｰﾀの場合、空白にしない。" it is printed.
TEST_F(ReportTest, AMarkedRowContinuingAnUnmarkedOneShowsTheSiteItContinues)
{
    addPairs(101, QStringLiteral("千代田区"), 4);
    {
        auto db = jet::OpenDatabase(pairFile());
        // Rows 2 and 4 continue the row above; all but row 1 are marked.
        db->Execute(QStringLiteral("UPDATE 主テーブル SET 標準宅地番号A = '' WHERE 行番号 = 2 OR 行番号 = 4"));
        db->Execute(QStringLiteral("UPDATE 主テーブル SET 印 = 1 WHERE 行番号 > 1"));
    }
    addSite(101, QStringLiteral("千代田区"), QStringLiteral("A1"), 0, 0,
            {{QStringLiteral("今回標準価格A"), 110.0}, {QStringLiteral("前回標準価格B"), 100.0}});
    addSite(101, QStringLiteral("千代田区"), QStringLiteral("A3"), 0, 0,
            {{QStringLiteral("今回標準価格A"), 120.0}, {QStringLiteral("前回標準価格B"), 100.0}});
    addSite(102, QStringLiteral("中央区"), QStringLiteral("B"), 0, 0,
            {{QStringLiteral("今回標準価格A"), 100.0}, {QStringLiteral("前回標準価格B"), 100.0}});
    boundary::BoundaryPrint marked = job({{true, 101, QStringLiteral("千代田区")}});
    marked.markedOnly = true;
    marked.layout = boundary::Layout::First;
    for (const bool repeatSame : {false, true}) {
        SCOPED_TRACE(repeatSame);
        marked.repeatSame = repeatSame;
        const auto words = print(marked);
        auto count = [&](const QString& text) {
            return std::count_if(words.begin(), words.end(),
                                 [&](const testsupport::PdfWord& w) { return w.text == text; });
        };
        EXPECT_EQ(count(QStringLiteral("A1")), 1);
        EXPECT_EQ(count(QStringLiteral("A3")), repeatSame ? 2 : 1);
        EXPECT_EQ(count(QStringLiteral("110.0%")), 1);  // A1 against B
        EXPECT_EQ(count(QStringLiteral("120.0%")), 2);  // A3 against B, row 4 as well
    }
}

// A pair whose site A names no site of its municipality's site file is not printed, and
// the job names it first: one continuing none, one with half a key (the text without its
// 番), and one continuing that. The pair naming a site prints.
TEST_F(ReportTest, APairNamingNoSiteIsNotPrintedAndIsNamed)
{
    auto pair = [](const QString& site, double first, const QString& partner, double partnerFirst = 0) {
        boundary::PairRecord p;
        p.municipalityA = 101;
        p.municipalityNameA = QStringLiteral("千代田区");
        p.siteA = site;
        p.site1A = first;
        p.municipalityB = vb::Variant(102.0);
        p.municipalityNameB = vb::Variant(QStringLiteral("中央区"));
        p.siteB = vb::Variant(partner);
        p.site1B = vb::Variant(partnerFirst);
        p.site2B = vb::Variant(0.0);
        return p;
    };
    {
        auto db = jet::OpenDatabase(pairFile());
        boundary::SavePairs(
            *db, 13, QStringLiteral("東京都"), 101,
            {pair(QString(), 0, QStringLiteral("C"), 7), pair(QStringLiteral("A"), 1, QStringLiteral("B")),
             pair(QStringLiteral("A"), 0, QStringLiteral("C"), 8), pair(QString(), 0, QStringLiteral("C"), 9)});
    }
    addSite(101, QStringLiteral("千代田区"), QStringLiteral("A"), 1, 0, {{QStringLiteral("今回標準価格A"), 110.0}});
    addSite(102, QStringLiteral("中央区"), QStringLiteral("B"), 0, 0, {{QStringLiteral("今回標準価格A"), 100.0}});
    boundary::BoundaryPrint all = job({{true, 101, QStringLiteral("千代田区")}});
    all.layout = boundary::Layout::First;
    const QString noSite = QStringLiteral("標準宅地番号に当たる標準宅地がありません");
    EXPECT_EQ(boundary::PairsLeftOutOfPrint(all),
              (std::vector<std::pair<QString, QString>>{
                  {QStringLiteral("隣接地 千代田区 0－0／中央区 C7－0"), QStringLiteral("標準宅地番号がありません")},
                  {QStringLiteral("隣接地 千代田区 A0－0／中央区 C8－0"), noSite},
                  {QStringLiteral("隣接地 千代田区 A0－0／中央区 C9－0"), noSite}}));
    kelst::State().PdfOutputPath = path(QStringLiteral("out.pdf"));
    ui::script::answer(ui::vbNo);
    kl_print::PrintBoundaryPriceAdjustmentList(all, MduPrint_V7::kPdf);
    QStringList partners;
    for (const testsupport::PdfWord& w : testsupport::pdfWords(kelst::State().PdfOutputPath))
        if (w.text == u"B" || w.text == u"C") partners << w.text;
    EXPECT_EQ(partners, QStringList{QStringLiteral("B")});
}

// A rate that reads "---" stands centred in its box; a number stays right-aligned.
// A's price 0 against B's gives the ratio 0.0%.
TEST_F(ReportTest, TheDashOfAMissingPriceIsCentredInItsRateBox)
{
    addPairs(101, QStringLiteral("千代田区"), 1);
    addSite(101, QStringLiteral("千代田区"), QStringLiteral("A1"), 0, 0,
            {{QStringLiteral("今回標準価格A"), 0.0}, {QStringLiteral("前回標準価格B"), 100.0}});
    addSite(102, QStringLiteral("中央区"), QStringLiteral("B"), 0, 0,
            {{QStringLiteral("今回標準価格A"), 110.0}, {QStringLiteral("前回標準価格B"), 100.0}});
    auto j = job({{true, 101, QStringLiteral("千代田区")}});
    j.layout = boundary::Layout::First;
    const auto words = print(j);
    const testsupport::PdfWord* dash = testsupport::findWord(words, QStringLiteral("---"), 1);
    const testsupport::PdfWord* rateB = testsupport::findWord(words, QStringLiteral("10.0%"), 1);
    const testsupport::PdfWord* priceB = testsupport::findWord(words, QStringLiteral("110"), 1);
    ASSERT_NE(dash, nullptr);
    ASSERT_NE(rateB, nullptr);
    ASSERT_NE(priceB, nullptr);
    // Right-aligned, B's price and rate end at their boxes' right edges (22450 and
    // 25250 on the form, the rate 1.5 mm clear of the thick rule after it), which
    // gives the page's scale; the A rate box runs from 11300 to 12450, its middle
    // 13375 left of the B rate's right edge.
    const double scale = (rateB->xMax - priceB->xMax) / testsupport::toPoints(25250 - 22450);
    const double boxCentreA = rateB->xMax - scale * testsupport::toPoints(13375);
    EXPECT_NEAR((dash->xMin + dash->xMax) / 2, boxCentreA, 2.0);
    EXPECT_NE(testsupport::findWord(words, QStringLiteral("0.0%"), 1), nullptr);    // A/B this time
    EXPECT_NE(testsupport::findWord(words, QStringLiteral("100.0%"), 1), nullptr);  // A/B last time
}

// A long remark wraps in its column and stays on the table: no word of it runs past
// the table's right edge (28700 on the form), all of it is there.
TEST_F(ReportTest, ALongRemarkStaysInItsColumn)
{
    const QString remark = QStringLiteral("大橋川を挟み用途・街路条件が異なるため、境界の価格差は妥当と判断した。");
    addPairs(101, QStringLiteral("千代田区"), 1, remark);
    addSite(101, QStringLiteral("千代田区"), QStringLiteral("A1"), 0, 0,
            {{QStringLiteral("今回標準価格A"), 120.0}, {QStringLiteral("前回標準価格B"), 100.0}});
    addSite(102, QStringLiteral("中央区"), QStringLiteral("B"), 0, 0,
            {{QStringLiteral("今回標準価格A"), 110.0}, {QStringLiteral("前回標準価格B"), 100.0}});
    auto j = job({{true, 101, QStringLiteral("千代田区")}});
    j.layout = boundary::Layout::First;
    const auto words = print(j);
    const testsupport::PdfWord* rateB = testsupport::findWord(words, QStringLiteral("10.0%"), 1);
    const testsupport::PdfWord* priceB = testsupport::findWord(words, QStringLiteral("110"), 1);
    ASSERT_NE(rateB, nullptr);
    ASSERT_NE(priceB, nullptr);
    const double scale = (rateB->xMax - priceB->xMax) / testsupport::toPoints(25250 - 22450);
    const double tableRight = rateB->xMax + scale * testsupport::toPoints(28700 - 25250);
    QString printed;
    for (const auto& w : words) {
        if (w.page != 1 || !remark.contains(w.text) || w.xMin < rateB->xMax) continue;
        printed += w.text;
        EXPECT_LE(w.xMax, tableRight + 0.5) << w.text.toStdString();
    }
    EXPECT_EQ(printed, remark);
}

TEST_F(ReportTest, PageNumbersPerMunicipalityOrRunningOn)
{
    addPairs(101, QStringLiteral("千代田区"), 1);
    addPairs(103, QStringLiteral("港区"), 1);
    auto run = [&](boundary::Numbering numbering) {
        auto j = job({{true, 101, QStringLiteral("千代田区")},
                      {false, 102, QStringLiteral("中央区")},
                      {true, 103, QStringLiteral("港区")}});
        j.layout = boundary::Layout::First;
        j.numbering = numbering;
        return print(j);
    };
    auto words = run(boundary::Numbering::Continuous);
    ASSERT_EQ(testsupport::pdfPageCount(kelst::State().PdfOutputPath), 2);
    EXPECT_NE(testsupport::findWord(words, QStringLiteral("2"), 2), nullptr);
    words = run(boundary::Numbering::PerMunicipality);
    EXPECT_EQ(testsupport::findWord(words, QStringLiteral("2"), 2), nullptr);
    EXPECT_NE(testsupport::findWord(words, QStringLiteral("1"), 2), nullptr);
}

TEST_F(ReportTest, ZoningTextsOfTheSecondLayout)
{
    struct Case {
        const char* area;
        const char* zoning;
        double coverage, floorArea;
        const char* expected;
    };
    const Case cases[] = {
        {"市街化区域", "第一種住居地域", 60, 200, "第一種住居地域(60,200)"},
        {"市街化調整区域", "", 0, 0, "｢調区｣"},
        {"非線引き区域", "指定無", 60, 200, "都(60,200)"},
        {"未線引都市計画区域", "無", 0, 0, "都無"},
    };
    int i = 0;
    for (const Case& c : cases) {
        ++i;
        addSite(101, QStringLiteral("千代田区"), QStringLiteral("A%1").arg(i), 0, 0,
                {{QStringLiteral("区域"), QString::fromUtf8(c.area)},
                 {QStringLiteral("用途地域"), QString::fromUtf8(c.zoning)},
                 {QStringLiteral("指定建ぺい率"), c.coverage},
                 {QStringLiteral("指定容積率"), c.floorArea}});
    }
    addPairs(101, QStringLiteral("千代田区"), 4);
    auto j = job({{true, 101, QStringLiteral("千代田区")}});
    j.layout = boundary::Layout::Second;
    const auto words = print(j);
    // The ringed "都" carries a "○" drawn over it, which may join the word.
    for (const Case& c : cases) {
        bool found = false;
        for (const auto& w : words) found = found || w.text.contains(QString::fromUtf8(c.expected));
        EXPECT_TRUE(found) << c.expected;
    }
}

// Every rule of both layouts stands at least 5 mm inside the paper's edges once the
// page's offsets are added: printers leave about that much unprinted, and a rule
// closer to the edge is cut off.
TEST_F(ReportTest, EveryRuleStaysInsideThePrintableArea)
{
    addPairs(101, QStringLiteral("千代田区"), 2);
    addSite(101, QStringLiteral("千代田区"), QStringLiteral("A1"), 0, 0, {{QStringLiteral("今回標準価格A"), 120.0}});
    addSite(102, QStringLiteral("中央区"), QStringLiteral("B"), 0, 0, {{QStringLiteral("今回標準価格A"), 110.0}});
    std::vector<report::RecordedPage> pages = record(job({{true, 101, QStringLiteral("千代田区")}}));
    ASSERT_EQ(pages.size(), 2U);  // one page of each layout

    constexpr int kMargin = 500;
    for (size_t n = 0; n < pages.size(); ++n) {
        const report::Form& form = pages[n].form;
        int width = 0, height = 0;
        ASSERT_TRUE(report::paperSize(pages[n].settings.paper, width, height));
        if (pages[n].settings.orientation == report::Orientation::Landscape) std::swap(width, height);
        const double left = form.leftOffset(), top = form.topOffset();
        auto check = [&](double x1, double y1, double x2, double y2, const char* what) {
            EXPECT_GE(left + std::min(x1, x2), kMargin) << "page " << n + 1 << ' ' << what << " x " << x1;
            EXPECT_LE(left + std::max(x1, x2), width - kMargin) << "page " << n + 1 << ' ' << what << " x " << x2;
            EXPECT_GE(top + std::min(y1, y2), kMargin) << "page " << n + 1 << ' ' << what << " y " << y1;
            EXPECT_LE(top + std::max(y1, y2), height - kMargin) << "page " << n + 1 << ' ' << what << " y " << y2;
        };
        int rules = 0;
        for (const auto* list : {&form.lines(), &form.drawnLines()})
            for (const report::Line& l : *list) {
                check(l.x1, l.y1, l.x2, l.y2, "line");
                ++rules;
            }
        for (const auto* list : {&form.boxes(), &form.drawnBoxes()})
            for (const report::Box& b : *list) {
                check(b.x, b.y, b.x + b.w, b.y + b.h, "box");
                ++rules;
            }
        EXPECT_GT(rules, 10) << "page " << n + 1;
    }
}

TEST_F(ReportTest, AMissingFormEndsTheJobWithAMessage)
{
    addPairs(101, QStringLiteral("千代田区"), 1);
    holdEverySiteA();
    QFile::remove(path(QStringLiteral("Cor_V8/kl_Ken_03_02.crf")));
    ui::script::reset();
    kelst::State().PdfOutputPath = path(QStringLiteral("out.pdf"));
    kl_print::PrintBoundaryPriceAdjustmentList(job({{true, 101, QStringLiteral("千代田区")}}), MduPrint_V7::kPdf);
    ASSERT_FALSE(ui::script::prompts().empty());
    EXPECT_TRUE(ui::script::prompts().back().contains(QStringLiteral("kl_Ken_03_02")))
        << ui::script::prompts().back().toStdString();
    EXPECT_FALSE(MduPrint_V7::FirstPagePending());
}

// Both layouts with the longest values the files hold beside ordinary ones: row 1
// carries a site number, municipality, address and remark as long as their stored
// width, row 2 a 10-character site number, a 9-character municipality, a 28-character
// address and a site without an area; 9-digit prices, long zoning, station and shape
// on both. No text leaves its box or the paper or runs over another, none is set below
// the floor, only a longest value or the remark may be cut, and the number of a site
// (12－3) prints whole on its own line however long the text before it.
TEST_F(ReportTest, TheLongestValuesStayInTheirBoxesInBothLayouts)
{
    const schema::DatabaseSchema& pairs = schema::BorderAdjustment();
    const schema::DatabaseSchema& sites = schema::Prefecture();
    const QString table = QStringLiteral("主テーブル");
    const QString number = QStringLiteral("那智勝浦町天満－１２");
    const QString longName = QStringLiteral("東牟婁郡那智勝浦町");
    const QString location = QStringLiteral("那智勝浦町大字天満字下地蔵ケ谷１２３４番地の５６ほか３筆");
    const QString remark = QStringLiteral(
        "大橋川を挟み用途・街路条件が異なるため、境界の価格差は妥当と判断した。規模は１６５㎡程度で、"
        "前年の価格１２３，４５６円に対し周辺の取引事例を勘案した。");
    const QString longestA = testsupport::LongestValue(pairs, table, QStringLiteral("標準宅地番号A"), number);
    const QString longestB = testsupport::LongestValue(pairs, table, QStringLiteral("標準宅地番号B"), number);
    const QString longestNameB = testsupport::LongestValue(pairs, table, QStringLiteral("市町村B"), longName);
    const QString longestRemark = testsupport::LongestValue(pairs, table, QStringLiteral("備考"), remark);
    const QString longestLocation = testsupport::LongestValue(sites, table, QStringLiteral("所在地番"), location);
    ASSERT_EQ(longestB.size(), 255);
    const Values site{{QStringLiteral("今回標準価格A"), 123456789.0},
                      {QStringLiteral("前回標準価格B"), 98765432.0},
                      {QStringLiteral("用途区分"), QStringLiteral("併用住宅")},
                      {QStringLiteral("地積"), 123456.78},
                      {QStringLiteral("対象形状"), QStringLiteral("台形（間口狭小）")},
                      {QStringLiteral("道路幅員"), 12.5},
                      {QStringLiteral("道路種別"), QStringLiteral("県道（主要地方道）")},
                      {QStringLiteral("対象利用現況"), QStringLiteral("共同住宅兼店舗")},
                      {QStringLiteral("最寄駅"), QStringLiteral("紀伊勝浦駅前停留所")},
                      {QStringLiteral("最寄駅ｍ"), 12345.0},
                      {QStringLiteral("区域"), QStringLiteral("市街化区域")},
                      {QStringLiteral("用途地域"), QStringLiteral("第一種中高層住居専用地域")},
                      {QStringLiteral("指定建ぺい率"), 60.0},
                      {QStringLiteral("指定容積率"), 200.0},
                      {QStringLiteral("防火規制"), QStringLiteral("準防火地域")}};
    auto with = [&](const QString& address, bool area) {
        Values v = site;
        v[QStringLiteral("所在地番")] = address;
        if (!area) v.erase(QStringLiteral("地積"));
        return v;
    };
    addSite(101, QStringLiteral("千代田区"), longestA, 12, 3, with(longestLocation, true));
    addSite(101, QStringLiteral("千代田区"), number, 12, 3, with(location, true));
    addSite(102, longestNameB, longestB, 12, 3, with(longestLocation, true));
    addSite(103, longName, number, 12, 3, with(location, false));
    std::vector<boundary::PairRecord> rows;
    for (int i = 1; i <= 2; ++i) {
        const bool longest = i == 1;
        boundary::PairRecord p;
        p.municipalityA = 101;
        p.municipalityNameA = QStringLiteral("千代田区");
        p.siteA = longest ? longestA : number;
        p.site1A = 12;
        p.site2A = 3;
        p.municipalityB = vb::Variant(longest ? 102.0 : 103.0);
        p.municipalityNameB = vb::Variant(longest ? longestNameB : longName);
        p.siteB = vb::Variant(longest ? longestB : number);
        p.site1B = vb::Variant(12.0);
        p.site2B = vb::Variant(3.0);
        p.remark = vb::Variant(longest ? longestRemark : remark);
        rows.push_back(p);
    }
    {
        auto db = jet::OpenDatabase(pairFile());
        boundary::SavePairs(*db, 13, QStringLiteral("東京都"), 101, rows);
    }
    auto j = job({{true, 101, QStringLiteral("千代田区")}});
    j.repeatSame = true;
    std::vector<report::RecordedPage> pages = record(j);
    ASSERT_EQ(pages.size(), 2U);  // one page of each layout
    const QStringList longest{longestA, longestB, longestNameB, longestRemark, longestLocation};
    int located = 0, numbers = 0, texts = 0, numbersFirst = 0;
    for (size_t n = 0; n < pages.size(); ++n) {
        const testsupport::PageFit fit = testsupport::CheckPage(
            pages[n].form, pages[n].settings,
            [&](const QString& text) { return testsupport::HoldsOneOf(text, longest) || text == remark; });
        EXPECT_TRUE(fit.faults.isEmpty()) << "layout " << n + 1 << ":\n" << fit.faults.join(u'\n').toStdString();
        const QStringList room = testsupport::CutsWithRoomLeft(pages[n].form, fit);
        EXPECT_TRUE(room.isEmpty()) << "layout " << n + 1 << ":\n" << room.join(u'\n').toStdString();
        for (const auto& t : fit.texts) {
            if (t.text == location) {
                ++located;
                // The row has room for the address on two lines at its full size.
                EXPECT_EQ(t.heightPercent, 100) << t.lines.join(u'/').toStdString();
                EXPECT_EQ(t.widthPercent, 100) << t.lines.join(u'/').toStdString();
            }
            if (n == 0 && t.text.endsWith(QStringLiteral("\r\n12－3"))) {
                // The first layout: each site's text on the lines over its number.
                ++numbersFirst;
                EXPECT_GE(t.lines.size(), 2);
                EXPECT_EQ(t.lines.back(), QStringLiteral("12－3"));
            }
            if (n == 1 && t.text == QStringLiteral("12－3")) {
                ++numbers;
                EXPECT_EQ(t.lines, QStringList{t.text});
            }
            if (n == 1 && t.text == number) {
                ++texts;
                EXPECT_EQ(t.lines, QStringList{t.text});
            }
        }
    }
    EXPECT_EQ(located, 2);       // sides A and B of the ordinary row on the first layout
    EXPECT_EQ(numbersFirst, 4);  // sides A and B of both rows
    // The second layout: the number of each side of both rows on a line of its own,
    // the ordinary site text whole above it.
    EXPECT_EQ(numbers, 4);
    EXPECT_EQ(texts, 2);
    // B's site of the second row has no area: nothing prints for it, not a lone unit.
    int areas = 0;
    for (const report::TextBox& t : pages[1].form.drawnTexts()) {
        EXPECT_NE(t.text, QStringLiteral("㎡"));
        if (t.text == QStringLiteral("123,456.78㎡")) ++areas;
    }
    EXPECT_EQ(areas, 3);
}

// Both layouts at the lengths real data has: B's municipality of 23 characters, site
// texts of 10 with a six-digit sub-number, addresses of 80 characters. B's
// municipality, longer than its line holds, takes the lines of its column in the row
// and prints whole; every site's number and address prints whole; a text ends in "…"
// only where its cell has no room for another line.
TEST_F(ReportTest, RealLengthsPrintWholeInBothLayouts)
{
    using namespace testsupport::real;
    const Values site{{QStringLiteral("今回標準価格A"), 123456789.0},
                      {QStringLiteral("前回標準価格B"), 98765432.0},
                      {QStringLiteral("用途区分"), QStringLiteral("併用住宅")},
                      {QStringLiteral("所在地番"), kAddress}};
    addSite(101, kMunicipality, kSiteText, kSiteFirst, kSiteSecond, site);
    addSite(102, kLongMunicipality, kSiteText, 34, kSiteSecond, site);
    const boundary::PairRecord p = realLengthPair(102, kLongMunicipality, 34);
    {
        auto db = jet::OpenDatabase(pairFile());
        boundary::SavePairs(*db, 13, QStringLiteral("東京都"), 101, {p});
    }
    std::vector<report::RecordedPage> pages = record(job({{true, 101, kMunicipality}}));
    ASSERT_EQ(pages.size(), 2U);
    for (size_t n = 0; n < pages.size(); ++n) {
        const testsupport::PageFit fit = testsupport::CheckPage(pages[n].form, pages[n].settings);
        EXPECT_TRUE(fit.faults.isEmpty()) << "layout " << n + 1 << ":\n" << fit.faults.join(u'\n').toStdString();
        const QStringList room = testsupport::CutsWithRoomLeft(pages[n].form, fit);
        EXPECT_TRUE(room.isEmpty()) << "layout " << n + 1 << ":\n" << room.join(u'\n').toStdString();
        EXPECT_TRUE(testsupport::PrintsWhole(fit, QStringLiteral("12－999999"))) << "layout " << n + 1;
        EXPECT_TRUE(testsupport::PrintsWhole(fit, QStringLiteral("34－999999"))) << "layout " << n + 1;
        for (const auto& t : fit.texts)
            EXPECT_FALSE(t.lines.join(QString()).contains(QChar(0x2026))) << t.text.toStdString();
        if (n == 0) {
            EXPECT_TRUE(testsupport::PrintsWholeText(fit, kAddress));
            int names = 0;
            // The item holds the name as broken into its lines.
            for (const auto& t : fit.texts)
                if (QString(t.text).remove(QStringLiteral("\r\n")) == kLongMunicipality) {
                    ++names;
                    EXPECT_EQ(t.lines.join(QString()), kLongMunicipality);
                    EXPECT_GE(t.lines.size(), 2);
                }
            EXPECT_EQ(names, 1);
        }
    }
}

// B's municipality at every length from 9 characters to 23, a pair each, over two pages
// of each layout: each prints whole, on its line or on the further lines of its column
// in the row, and none ends in "…" while its row has room; every site's number prints
// whole.
TEST_F(ReportTest, EveryLengthOfBsMunicipalityPrintsWhole)
{
    using namespace testsupport::real;
    const Values site{{QStringLiteral("今回標準価格A"), 123456789.0}, {QStringLiteral("所在地番"), kAddress}};
    addSite(101, kMunicipality, kSiteText, kSiteFirst, kSiteSecond, site);
    QStringList names;
    std::vector<boundary::PairRecord> rows;
    for (int n = kMunicipality.size(); n <= kLongMunicipality.size(); ++n) {
        const QString name = kLongMunicipality.left(n);
        const double number = 200 + n;
        names << name;
        addSite(number, name, kSiteText, n, kSiteSecond, site);
        rows.push_back(realLengthPair(number, name, n));
    }
    {
        auto db = jet::OpenDatabase(pairFile());
        boundary::SavePairs(*db, 13, QStringLiteral("東京都"), 101, rows);
    }
    std::vector<report::RecordedPage> pages = record(job({{true, 101, kMunicipality}}));
    ASSERT_EQ(pages.size(), 4U);  // two pages of each layout
    QStringList seen;
    for (size_t n = 0; n < pages.size(); ++n) {
        const testsupport::PageFit fit = testsupport::CheckPage(pages[n].form, pages[n].settings);
        EXPECT_TRUE(fit.faults.isEmpty()) << "page " << n + 1 << ":\n" << fit.faults.join(u'\n').toStdString();
        const QStringList room = testsupport::CutsWithRoomLeft(pages[n].form, fit);
        EXPECT_TRUE(room.isEmpty()) << "page " << n + 1 << ":\n" << room.join(u'\n').toStdString();
        for (const auto& t : fit.texts) {
            EXPECT_FALSE(t.lines.join(QString()).contains(QChar(0x2026))) << t.text.toStdString();
            const QString held = QString(t.text).remove(QStringLiteral("\r\n"));
            if (names.contains(held)) {
                seen << held;
                EXPECT_EQ(t.lines.join(QString()), held) << t.lines.join(u'/').toStdString();
            }
        }
    }
    for (int n = kMunicipality.size(); n <= kLongMunicipality.size(); ++n) {
        // The layout with B's municipality names it once.
        EXPECT_GE(seen.count(kLongMunicipality.left(n)), 1) << n << " characters";
    }
}

// The row-above rule leaves a side blank only when its site is the one above: the same
// text and both numbers. Sites whose printed numbers read alike ("本町1" 1 and "本町"
// 11 both print "本町11") are two sites: the second prints on both layouts and its
// row's ratios use its own prices. Each case is walked on side A and on side B.
TEST_F(ReportTest, ASideIsLeftBlankOnlyUnderTheSameSite)
{
    struct Site {
        const char* text;
        double first, second;
    };
    struct Case {
        Site above, below;
        bool same;
    };
    const Case cases[] = {
        {{"本町1", 1, 0}, {"本町", 11, 0}, false},
        {{"本町", 11, 0}, {"本町1", 1, 0}, false},
        {{"本町1", 0, 999999}, {"本町", 1, 999999}, false},
        {{"", 0, 5}, {"５", 0, 0}, false},
        {{"1", 0, 999999}, {"", 1, 999999}, false},
        {{"本町", 1, 2}, {"本町", 1, 3}, false},
        {{"本町", 1, 2}, {"本町", 1, 2}, true},
    };
    int k = 0;
    for (const Case& c : cases) {
        for (const bool sideA : {true, false}) {
            ++k;
            const double municipalityA = 200 + k, municipalityB = 400 + k;
            const QString nameA = QStringLiteral("甲町%1").arg(k), nameB = QStringLiteral("乙町%1").arg(k);
            const QString what = QStringLiteral("%1 %2 over %3 %4 on side %5")
                                     .arg(QString::fromUtf8(c.above.text))
                                     .arg(c.above.first)
                                     .arg(QString::fromUtf8(c.below.text))
                                     .arg(c.below.first)
                                     .arg(QChar(sideA ? u'A' : u'B'));
            // The side under test: the site above and the one below, each with its own
            // price, address and area; the other side has one site per row.
            auto values = [](double price, const char* location, double area) {
                return Values{{QStringLiteral("今回標準価格A"), price},
                              {QStringLiteral("所在地番"), QString::fromUtf8(location)},
                              {QStringLiteral("地積"), area}};
            };
            const double testedNumber = sideA ? municipalityA : municipalityB;
            const QString testedName = sideA ? nameA : nameB;
            // A's prices against B's: 120,000 / 90,000 reads 133.3 %, 60,000 / 90,000 and
            // 120,000 / 180,000 read 66.7 %.
            const double abovePrice = sideA ? 60000 : 90000, belowPrice = sideA ? 120000 : 180000;
            addSite(testedNumber, testedName, QString::fromUtf8(c.above.text), c.above.first, c.above.second,
                    values(abovePrice, "上の所在", 111.11));
            if (!c.same)
                addSite(testedNumber, testedName, QString::fromUtf8(c.below.text), c.below.first, c.below.second,
                        values(belowPrice, "下の所在", 222.22));
            const double otherNumber = sideA ? municipalityB : municipalityA;
            const QString otherName = sideA ? nameB : nameA;
            for (double n = 1; n <= 2; ++n)
                addSite(otherNumber, otherName, QStringLiteral("他"), n, 0,
                        values(sideA ? 90000 : 120000, "他の所在", 333.33));
            std::vector<boundary::PairRecord> rows;
            for (int r = 0; r < 2; ++r) {
                const Site& tested = r == 0 ? c.above : c.below;
                boundary::PairRecord p;
                p.municipalityA = municipalityA;
                p.municipalityNameA = nameA;
                p.municipalityB = vb::Variant(municipalityB);
                p.municipalityNameB = vb::Variant(nameB);
                const QString text = QString::fromUtf8(tested.text);
                if (sideA) {
                    p.siteA = text;
                    p.site1A = tested.first;
                    p.site2A = tested.second;
                    p.siteB = vb::Variant(QStringLiteral("他"));
                    p.site1B = vb::Variant(double(r + 1));
                    p.site2B = vb::Variant(0.0);
                } else {
                    p.siteA = QStringLiteral("他");
                    p.site1A = r + 1;
                    p.siteB = vb::Variant(text);
                    p.site1B = vb::Variant(tested.first);
                    p.site2B = vb::Variant(tested.second);
                }
                rows.push_back(p);
            }
            {
                auto db = jet::OpenDatabase(pairFile());
                boundary::SavePairs(*db, 13, QStringLiteral("東京都"), municipalityA, rows);
            }
            auto j = job({{true, municipalityA, nameA}});
            j.repeatSame = false;
            std::vector<report::RecordedPage> pages = record(j);
            ASSERT_EQ(pages.size(), 2U) << what.toStdString();
            const QString side = sideA ? QStringLiteral("A") : QStringLiteral("B");
            auto item = [&](const QString& name) {
                const report::Item* it = pages[0].form.item(name);
                return it ? it->value() : QStringLiteral("(none)");
            };
            // Row 1 prints in any case; row 2 prints its own site unless it is the same.
            EXPECT_EQ(item(QStringLiteral("1所在") + side), QStringLiteral("上の所在")) << what.toStdString();
            EXPECT_EQ(item(QStringLiteral("2所在") + side), c.same ? QString() : QStringLiteral("下の所在"))
                << what.toStdString();
            const bool lowRatio = sideA ? c.same : !c.same;
            EXPECT_EQ(item(QStringLiteral("1対比上段")), sideA ? QStringLiteral("66.7%") : QStringLiteral("133.3%"))
                << what.toStdString();
            EXPECT_EQ(item(QStringLiteral("2対比上段")), lowRatio ? QStringLiteral("66.7%") : QStringLiteral("133.3%"))
                << what.toStdString();
            int aboveAreas = 0, belowAreas = 0;
            for (const report::TextBox& t : pages[1].form.drawnTexts()) {
                aboveAreas += t.text == QStringLiteral("111.11㎡");
                belowAreas += t.text == QStringLiteral("222.22㎡");
            }
            EXPECT_EQ(aboveAreas, 1) << what.toStdString();
            EXPECT_EQ(belowAreas, c.same ? 0 : 1) << what.toStdString();
        }
    }
}

// 様式1's site cell: the site's text and its number on lines of their own, so that a
// text ending in a digit is not read with the number ("…谷口１" and "2－999999" never
// as "…谷口12－999999"). Site texts of 10, 11 and 40 characters print whole above their
// number, which stands alone and whole on its line; none is cut while the row has room.
TEST_F(ReportTest, TheFirstLayoutKeepsASitesTextApartFromItsNumber)
{
    using namespace testsupport::real;
    const QStringList texts{
        kSiteText, QStringLiteral("大字浦神字西ノ谷口１"),
        QStringLiteral("東牟婁郡那智勝浦町大字浦神字西ノ谷口１２３４番地の５６、同字上西ノ谷１２３５番地")};
    ASSERT_EQ(texts[2].size(), 40);
    const Values site{{QStringLiteral("今回標準価格A"), 123456789.0}, {QStringLiteral("所在地番"), kAddress}};
    std::vector<boundary::PairRecord> rows;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const double first = double(i + 2);
        addSite(101, kMunicipality, texts[i], first, kSiteSecond, site);
        addSite(102, QStringLiteral("新宮市"), texts[i], first, kSiteSecond, site);
        boundary::PairRecord p;
        p.municipalityA = 101;
        p.municipalityNameA = kMunicipality;
        p.siteA = texts[i];
        p.site1A = first;
        p.site2A = kSiteSecond;
        p.municipalityB = vb::Variant(102.0);
        p.municipalityNameB = vb::Variant(QStringLiteral("新宮市"));
        p.siteB = vb::Variant(texts[i]);
        p.site1B = vb::Variant(first);
        p.site2B = vb::Variant(kSiteSecond);
        rows.push_back(p);
    }
    {
        auto db = jet::OpenDatabase(pairFile());
        boundary::SavePairs(*db, 13, QStringLiteral("東京都"), 101, rows);
    }
    auto j = job({{true, 101, kMunicipality}});
    j.layout = boundary::Layout::First;
    std::vector<report::RecordedPage> pages = record(j);
    ASSERT_EQ(pages.size(), 1U);
    const testsupport::PageFit fit = testsupport::CheckPage(pages[0].form, pages[0].settings);
    EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
    const QStringList room = testsupport::CutsWithRoomLeft(pages[0].form, fit);
    EXPECT_TRUE(room.isEmpty()) << room.join(u'\n').toStdString();
    // Each site cell in the largest lettering its row allows, up to the form's own (250
    // by 300), not a condensed one chosen by the text's length.
    report::Lettering given;
    given.width = 250;
    given.height = 300;
    const QStringList small = testsupport::SmallerThanTheirCellAllows(
        pages[0].form, fit,
        [](const testsupport::FittedText& t) { return t.text.contains(QStringLiteral("－999999")); }, &given);
    EXPECT_TRUE(small.isEmpty()) << small.join(u'\n').toStdString();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString number = QStringLiteral("%1－999999").arg(i + 2);
        int cells = 0;
        for (const auto& t : fit.texts) {
            if (!t.text.contains(number)) continue;
            ++cells;
            // The number alone on the cell's last line, the text whole on the lines above.
            ASSERT_GE(t.lines.size(), 2) << t.lines.join(u'/').toStdString();
            EXPECT_EQ(t.lines.back(), number) << t.lines.join(u'/').toStdString();
            EXPECT_EQ(t.lines.mid(0, t.lines.size() - 1).join(QString()), texts[i]) << t.lines.join(u'/').toStdString();
            EXPECT_FALSE(t.cut);
        }
        EXPECT_EQ(cells, 2) << texts[i].toStdString();  // sides A and B
    }
}

// The sites of the rows, each on both sides (A of 甲町, B of 乙町), printed in both
// layouts: for each layout (1, 2), row and side (A first), the texts drawn in the site
// cell, top to bottom. The cell is its column, and its row from 5 mm over its line to
// the next row.
struct SiteState {
    QString text;
    double first, second;
};
using SiteCell = std::vector<testsupport::FittedText>;
using SiteCells = std::vector<std::vector<std::vector<SiteCell>>>;  // layout, row, side

class SiteCellTest : public ReportTest {
protected:
    // sitesA, where given, are the rows' sides A (one per row; a side A may name another
    // row's site); else each row's A is its B's state.
    SiteCells printBoth(const std::vector<SiteState>& states, const std::vector<SiteState>& sitesA = {})
    {
        const Values site{{QStringLiteral("今回標準価格A"), 123456789.0},
                          {QStringLiteral("所在地番"), QStringLiteral("所")}};
        std::vector<boundary::PairRecord> rows;
        for (size_t i = 0; i < states.size(); ++i) {
            const SiteState& s = states[i];
            const SiteState& a = sitesA.empty() ? s : sitesA[i];
            // A side A naming another row's site is that row's: its site is made once.
            if (sitesA.empty() || (a.text == s.text && a.first == s.first && a.second == s.second))
                addSite(101, QStringLiteral("甲町"), s.text, s.first, s.second, site);
            addSite(102, QStringLiteral("乙町"), s.text, s.first, s.second, site);
            boundary::PairRecord p;
            p.municipalityA = 101;
            p.municipalityNameA = QStringLiteral("甲町");
            p.siteA = a.text;
            p.site1A = a.first;
            p.site2A = a.second;
            p.municipalityB = vb::Variant(102.0);
            p.municipalityNameB = vb::Variant(QStringLiteral("乙町"));
            p.siteB = vb::Variant(s.text);
            p.site1B = vb::Variant(s.first);
            p.site2B = vb::Variant(s.second);
            rows.push_back(p);
        }
        {
            auto db = jet::OpenDatabase(pairFile());
            boundary::SavePairs(*db, 13, QStringLiteral("東京都"), 101, rows);
        }
        SiteCells cells;
        std::vector<report::RecordedPage> pages = record(job({{true, 101, QStringLiteral("甲町")}}));
        EXPECT_EQ(pages.size(), 2U);
        if (pages.size() != 2U) return cells;
        for (int layout = 1; layout <= 2; ++layout) {
            report::RecordedPage& page = pages[static_cast<size_t>(layout - 1)];
            const testsupport::PageFit fit = testsupport::CheckPage(page.form, page.settings);
            EXPECT_TRUE(fit.faults.isEmpty()) << "layout " << layout << ": " << fit.faults.join(u'\n').toStdString();
            cells.emplace_back();
            for (int row = 1; row <= static_cast<int>(states.size()); ++row) {
                cells.back().emplace_back();
                for (const bool sideA : {true, false}) {
                    QRectF cell;
                    if (layout == 1) {
                        const report::Item* it = page.form.item(QString::number(row) + QStringLiteral("標準宅地番号") +
                                                                QChar(sideA ? u'A' : u'B'));
                        if (!it) {
                            ADD_FAILURE() << "no site item in row " << row;
                            continue;
                        }
                        cell = QRectF(it->box.x, it->box.y - 500, it->box.w, it->box.h + 1000);
                    } else {
                        const int y = 6600 + 1100 * (row - 1);
                        cell = sideA ? QRectF(2000, y - 500, 2300, 1100) : QRectF(16500, y - 500, 1500, 1100);
                    }
                    std::vector<testsupport::FittedText> in;
                    for (const testsupport::FittedText& t : fit.texts)
                        if (cell.contains(t.box.center()) && !vb::Trim(t.text).isEmpty()) in.push_back(t);
                    std::sort(in.begin(), in.end(), [](auto& a, auto& b) { return a.box.top() < b.box.top(); });
                    cells.back().back().push_back(std::move(in));
                }
            }
        }
        return cells;
    }

    // The drawn lines of a cell, blanks aside.
    static QStringList linesOf(const std::vector<testsupport::FittedText>& cell)
    {
        QStringList lines;
        for (const testsupport::FittedText& t : cell)
            for (const QString& l : t.lines)
                if (!vb::Trim(l).isEmpty()) lines << QString(l).remove(u' ').remove(u'　');
        return lines;
    }
};

// Every state of a site's number prints alike in the site cells of both layouts, on both
// sides: the text on its line(s) and the number whole on a line of its own under it, a
// number that has only its second part with its dash ("本町1" over "－999998", never
// over "９９９９９８", read as lot 999998), a number alone in full-width digits, and
// nothing for a site with neither.
TEST_F(SiteCellTest, EveryStateOfASiteNumberPrintsAlikeInBothLayouts)
{
    struct State {
        const char* text;
        double first, second;
        QStringList lines;  // the cell's drawn lines, blanks aside
    };
    // A side A with neither text nor numbers names no site, and such a pair is not
    // printed (APairNamingNoSiteIsNotPrintedAndIsNamed): the empty site is side B's
    // alone, beside the side A of the state after it.
    const State states[] = {
        {"", 0, 0, {}},
        {"本町1", 12, 999999, {QStringLiteral("本町1"), QStringLiteral("12－999999")}},
        {"本町1", 13, 0, {QStringLiteral("本町1"), QStringLiteral("13")}},
        {"本町1", 0, 999998, {QStringLiteral("本町1"), QStringLiteral("－999998")}},
        {"", 0, 999997, {QStringLiteral("９９９９９７")}},
        {"本町", 0, 0, {QStringLiteral("本町")}},  // a text alone
    };
    auto stateOfA = [&](size_t i) -> const State& {
        const State& s = states[i];
        return QByteArray(s.text).isEmpty() && s.first == 0 && s.second == 0 ? states[i + 1] : s;
    };
    std::vector<SiteState> sites, sitesA;
    for (size_t i = 0; i < std::size(states); ++i) {
        sites.push_back({QString::fromUtf8(states[i].text), states[i].first, states[i].second});
        const State& a = stateOfA(i);
        sitesA.push_back({QString::fromUtf8(a.text), a.first, a.second});
    }
    const SiteCells cells = printBoth(sites, sitesA);
    ASSERT_EQ(cells.size(), 2U);
    for (int layout = 1; layout <= 2; ++layout) {
        for (size_t row = 0; row < std::size(states); ++row) {
            for (const int side : {0, 1}) {
                const std::vector<testsupport::FittedText>& cell = cells[size_t(layout - 1)][row][size_t(side)];
                for (const testsupport::FittedText& t : cell) EXPECT_FALSE(t.cut) << t.text.toStdString();
                const QStringList lines = linesOf(cell);
                const State& s = side == 0 ? stateOfA(row) : states[row];
                EXPECT_EQ(lines, s.lines)
                    << "layout " << layout << (side == 0 ? " side A " : " side B ") << s.text << " " << s.first << " "
                    << s.second << ": " << lines.join(u'/').toStdString();
            }
        }
    }
}

// A site with a text and no number prints its text whole in both layouts, on both sides:
// on the lines of its cell, in lettering no smaller than the same text's above its number
// (it has the number's line too), and with no line of its own that reads as a number
// ("那智勝浦町天満－" over "１２" would read as the site 那智勝浦町天満－ numbered 12).
// Texts of 10, 14, 17 and 19 characters, each beside the same text with a number.
TEST_F(SiteCellTest, ATextWithoutANumberPrintsWholeAndReadsAsText)
{
    const QStringList texts{testsupport::real::kSiteText, QStringLiteral("那智勝浦町天満字下地蔵ケ谷中"),
                            QStringLiteral("那智勝浦町天満字下地蔵ケ谷中－１２"),
                            QStringLiteral("大字浦神字西ノ谷口１２３４番地の５６先")};
    std::vector<SiteState> sites;
    for (const QString& t : texts) {
        sites.push_back({t, 0, 0});
        sites.push_back({t, 12, 999999});
    }
    const SiteCells cells = printBoth(sites);
    ASSERT_EQ(cells.size(), 2U);
    auto numberLine = [](const QString& line) {
        static const QRegularExpression number(QStringLiteral("^[0-9０-９－\\-]*[0-9０-９][0-9０-９－\\-]*$"));
        return number.match(line).hasMatch();
    };
    // The smallest lettering of the cell's text lines (height by width), the number's aside.
    auto smallest = [](const SiteCell& cell) {
        long long size = LLONG_MAX;
        for (const testsupport::FittedText& t : cell) {
            EXPECT_EQ(t.lines.size(), static_cast<qsizetype>(t.lineFonts.size())) << t.text.toStdString();
            for (size_t k = 0; k < t.lineFonts.size() && k < size_t(t.lines.size()); ++k) {
                if (t.lines[qsizetype(k)].contains(QStringLiteral("999999"))) continue;
                const report::Lettering& l = t.lineFonts[k];
                size = std::min(size, static_cast<long long>(l.height) * l.width);
            }
        }
        return size;
    };
    for (int layout = 1; layout <= 2; ++layout) {
        for (qsizetype i = 0; i < texts.size(); ++i) {
            for (const int side : {0, 1}) {
                const std::string what =
                    "layout " + std::to_string(layout) + (side == 0 ? " side A " : " side B ") + texts[i].toStdString();
                const auto& alone = cells[size_t(layout - 1)][size_t(2 * i)][size_t(side)];
                const auto& numbered = cells[size_t(layout - 1)][size_t(2 * i + 1)][size_t(side)];
                const QStringList lines = linesOf(alone);
                for (const testsupport::FittedText& t : alone)
                    EXPECT_FALSE(t.cut) << what << ": " << t.text.toStdString();
                EXPECT_EQ(lines.join(QString()), texts[i]) << what << ": " << lines.join(u'/').toStdString();
                for (const QString& line : lines)
                    EXPECT_FALSE(numberLine(line)) << what << ": " << lines.join(u'/').toStdString();
                // The same text above its number: whole, the number on its own last line.
                const QStringList withNumber = linesOf(numbered);
                ASSERT_GE(withNumber.size(), 2) << what;
                EXPECT_EQ(withNumber.back(), QStringLiteral("12－999999")) << what;
                EXPECT_EQ(withNumber.mid(0, withNumber.size() - 1).join(QString()), texts[i])
                    << what << ": " << withNumber.join(u'/').toStdString();
                EXPECT_GE(smallest(alone), smallest(numbered)) << what << ": " << lines.join(u'/').toStdString()
                                                               << " against " << withNumber.join(u'/').toStdString();
            }
        }
    }
}

}  // namespace

}  // namespace boundary_report_test
