// The site pages of the price list: the computed texts of a row as tables, then the
// rows drawn through the recording report backend at the columns of each style.

#include "pricelist_fixture.h"

#include "platform/report/render.h"

#include "pdf_text.h"
#include "text_fit.h"

#include "platform/grid/spread_grid.h"
#include "pricelist/appraisal_price_list.h"
#include "pricelist/price_list_layout.h"
#include "print/cell_text.h"
#include "print/kl_print.h"

#include <gtest/gtest.h>

namespace site_page_test {

namespace {

using namespace pricelistfixture;
using pricelist::PlanningLines;

QString Q(const char16_t* s) { return QString::fromUtf16(s); }

// The floor counts print bare when only one of them is set, so 3 above ground gives "ＲＣ 3" and 2
// below gives "ＲＣ 2". The marks Ｆ and Ｂ appear only when both are set. With neither, the blank
// after the structure stays.
TEST(SitePageTexts, Structure)
{
    struct Case {
        const char16_t* structure;
        double f, b;
        const char16_t* expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {u"ＲＣ", 3, 0, u"ＲＣ 3"},
             {u"ＲＣ", 3, 1, u"ＲＣ 3Ｆ 1Ｂ"},
             {u"ＲＣ", 0, 2, u"ＲＣ 2"},
             {u"Ｗ", 0, 0, u"Ｗ "},
             {u"ＲＣ  ", 2, 0, u"ＲＣ 2"},
             // A blank structure starts the line empty: the floors alone print nothing.
             {u"", 3, 1, u""},
             {u"   ", 3, 0, u""},
         }) {
        // Names the structure in a failure message, since all rows share one expectation.
        SCOPED_TRACE(QString::fromUtf16(c.structure).toStdString());
        EXPECT_EQ(pricelist::StructureText(QString::fromUtf16(c.structure), c.f, c.b), QString::fromUtf16(c.expected));
    }
}

// Each helper drops what is missing along with its separator, except that 駅前 with width 0 keeps
// the blank after 駅前広場. A blank direction counts as none, so the text starts with the width or the
// surface.
TEST(SitePageTexts, RoadsShapeAndUtilities)
{
    EXPECT_EQ(pricelist::RoadLine(QStringLiteral("南"), 6), QStringLiteral("南 6ｍ"));
    EXPECT_EQ(pricelist::RoadLine(QStringLiteral("北東"), 4.5), QStringLiteral("北東 4.5ｍ"));
    EXPECT_EQ(pricelist::RoadLine(QStringLiteral("駅前"), 15), QStringLiteral("駅前広場 15ｍ"));
    EXPECT_EQ(pricelist::RoadLine(QStringLiteral("駅前"), 0), QStringLiteral("駅前広場 "));
    EXPECT_EQ(pricelist::RoadLine(QString(), 6), QStringLiteral("6ｍ"));
    EXPECT_EQ(pricelist::SideRoadLine(QStringLiteral("西"), QStringLiteral("舗装")), QStringLiteral("西 舗装"));
    EXPECT_EQ(pricelist::SideRoadLine(QStringLiteral(" "), QStringLiteral("舗装")), QStringLiteral("舗装"));
    // The ratio is printed as given, without scaling to 1, and a 0 in the first side leaves the
    // whole text empty.
    EXPECT_EQ(pricelist::ShapeRatioText(1, 1.5), QStringLiteral("1：1.5"));
    EXPECT_EQ(pricelist::ShapeRatioText(2, 1), QStringLiteral("2：1"));
    EXPECT_EQ(pricelist::ShapeRatioText(0, 1), QString());
    // The order is fixed as water, gas, sewer. Only 有 counts, with or without trailing blanks; 無
    // and an empty field both leave the service out.
    EXPECT_EQ(pricelist::UtilitiesText(Q(u"有"), Q(u"有"), Q(u"有")), QStringLiteral("水道，ガス，下水"));
    EXPECT_EQ(pricelist::UtilitiesText(Q(u"有"), Q(u"無"), Q(u"有 ")), QStringLiteral("水道，下水"));
    EXPECT_EQ(pricelist::UtilitiesText(Q(u""), Q(u"有"), Q(u"")), QStringLiteral("ガス"));
    EXPECT_EQ(pricelist::UtilitiesText(Q(u"無"), Q(u""), Q(u"")), QString());
    // Trailing blanks are ignored, and a rule that is neither of the two zones gets no mark.
    EXPECT_EQ(pricelist::FireZoneMark(QStringLiteral("防火地域  ")), QStringLiteral("防火"));
    EXPECT_EQ(pricelist::FireZoneMark(QStringLiteral("準防火地域")), QStringLiteral("準防"));
    EXPECT_EQ(pricelist::FireZoneMark(QStringLiteral("法22条")), QString());
}

TEST(SitePageTexts, Distance)
{
    struct Case {
        double metres;
        const char16_t* expected;
    };
    for (const Case& c : std::initializer_list<Case>{{0, u""},
                                                     {30, u"至　近"},
                                                     {49, u"至　近"},
                                                     {50, u"50 ｍ"},
                                                     {800, u"800 ｍ"},
                                                     {999, u"999 ｍ"},
                                                     {1000, u"1 ㎞"},
                                                     {1500, u"1.5 ㎞"}}) {
        SCOPED_TRACE(c.metres);
        EXPECT_EQ(pricelist::StopWithDistanceText(QStringLiteral("中央"), c.metres),
                  QStringLiteral("中央\r\n") + QString::fromUtf16(c.expected));
    }
}

TEST(SitePageTexts, PlanningLines)
{
    struct Case {
        const char16_t* area;
        const char16_t* zoning;
        double c, f;
        bool both;
        const char16_t* line1;
        bool circled;
        const char16_t* line2;
    };
    for (const Case& k : std::initializer_list<Case>{
             {u"市街化区域", u"１低専", 50, 100, false, u"１低専", false, u"(50,100)"},
             {u"市街化区域", u"商業", 80, 400, false, u"商業", false, u"(80,400)"},
             {u"市街化区域  ", u"商業", 80, 400, false, u"商業", false, u"(80,400)"},
             {u"市街化区域", u"無指定", 0, 200, false, u"", false, u"(200)"},
             {u"市街化区域", u"無指定", 0, 0, false, u"", false, u""},
             {u"市街化調整区域", u"", 60, 200, false, u"｢調区｣ ", false, u"(60,200)"},
             {u"市街化調整区域", u"", 0, 0, false, u"｢調区｣ ", false, u"(  ,  )"},
             {u"市街化調整区域", u"", 0, 0, true, u"｢調区｣ ", false, u""},
             {u"非線引都市計画区域", u"無指定", 70, 200, false, u"都", true, u""},
             {u"非線引都市計画区域", u"無指定", 70, 200, true, u"都", true, u"(70,200)"},
             {u"未線引き区域", u"商業", 80, 400, false, u"都商業", true, u"(80,400)"},
             {u"都市計画区域外", u"", 0, 0, false, u"都計外 ", false, u""},
             {u"", u"商業", 80, 400, false, u"", false, u""},
             {u"準都市計画区域", u"商業", 80, 400, false, u"", false, u""},
             // The base ratio 0 in place of the designated one.
             {u"市街化区域", u"１低専", 60, 0, false, u"１低専", false, u"(60,  )"},
             {u"市街化区域", u"商業", 60, 0, false, u"商業", false, u""},
             {u"市街化区域", u"商業", 60, 0, true, u"商業", false, u"(60,0)"},
         }) {
        SCOPED_TRACE((QString::fromUtf16(k.area) + u'/' + QString::fromUtf16(k.zoning)).toStdString());
        const PlanningLines l =
            pricelist::PlanningText(QString::fromUtf16(k.area), QString::fromUtf16(k.zoning), k.c, k.f, k.both);
        EXPECT_EQ(l.line1, QString::fromUtf16(k.line1));
        EXPECT_EQ(l.circled, k.circled);
        EXPECT_EQ(l.line2, QString::fromUtf16(k.line2));
    }
}

// With a first number the figures go on a second line, and without one the second number follows
// the name on the same line. With no name at all the number stands alone in full-width digits, and
// with no numbers the name stands alone.
TEST(SitePageTexts, NamedItems)
{
    EXPECT_EQ(pricelist::NamedSiteNumberText(QStringLiteral("本町"), 12, 3), QStringLiteral("本町\r\n12 － 3"));
    EXPECT_EQ(pricelist::NamedSiteNumberText(QStringLiteral("本町"), 0, 3), QStringLiteral("本町 － 3"));
    EXPECT_EQ(pricelist::NamedSiteNumberText(QString(), 0, 3), QStringLiteral("３"));
    EXPECT_EQ(pricelist::NamedSiteNumberText(QStringLiteral("本町"), 0, 0), QStringLiteral("本町"));
    EXPECT_EQ(pricelist::RoadWidthText(6), QStringLiteral("6ｍ"));
    EXPECT_EQ(pricelist::RoadWidthText(0.5), QStringLiteral("0.5ｍ"));
    EXPECT_EQ(pricelist::RoadWidthText(0), QString());
    // Ratios and areas take a thousands separator. Areas are also rounded to two decimals, so
    // 1234.567 becomes 1,234.57. A 0 leaves the item empty instead of printing a zero.
    EXPECT_EQ(pricelist::RatioItemText(1000), QStringLiteral("1,000"));
    EXPECT_EQ(pricelist::RatioItemText(0), QString());
    EXPECT_EQ(pricelist::AreaItemText(165.5), QStringLiteral("165.50"));
    EXPECT_EQ(pricelist::AreaItemText(1234.567), QStringLiteral("1,234.57"));
    EXPECT_EQ(pricelist::AreaItemText(0), QString());
}

// The page tests below take their expected positions from SiteColumnsFor itself, so they would
// follow a wrong entry in the table. The literal values here are what pins it.
TEST(SitePageTexts, ColumnTable)
{
    EXPECT_EQ(pricelist::SiteColumnsFor(8).serialRight, 28000);
    EXPECT_EQ(pricelist::SiteColumnsFor(8).siteCellX, 24400);
    EXPECT_EQ(pricelist::SiteColumnsFor(8).areaRight, 3500);
    EXPECT_EQ(pricelist::SiteColumnsFor(4).letterWidth, 250);
    EXPECT_EQ(pricelist::SiteColumnsFor(3).letterWidth, 280);
    EXPECT_EQ(pricelist::SiteColumnsFor(3).municipalityLeft, 1600);
    EXPECT_TRUE(pricelist::SiteColumnsFor(13).namedItems);
    // A style that fills named form items has no planning column to draw at, which the table shows
    // as 0.
    EXPECT_EQ(pricelist::SiteColumnsFor(13).planning, 0);
}

// Shared ground for the site page tests: options() gives the settings to vary, fullSite() a site
// with every ordinary field filled, and print() runs the price list for municipality 12 and leaves
// the result in pages. The site and price files must be written before print() is called.
class SitePageTest : public PriceListTest {
protected:
    pricelist::PriceListOptions options(int style)
    {
        pricelist::PriceListOptions o;
        o.style = style;
        // Part 2 prints the site pages alone, so a handful of sites gives exactly one page. Part 1
        // is the list pages, and 0 prints both.
        o.part = 2;
        o.municipalityName = QStringLiteral("中央区");
        o.subcommitteeName = QStringLiteral("第1分科会");
        o.representativeText = QStringLiteral("代表花子");
        return o;
    }
    void print(const pricelist::PriceListOptions& o)
    {
        // The tests print once per style, so the pages of the previous run must go before the new
        // ones are counted. The answer to a prompt has to be scripted before the call as well.
        pages.clear();
        kelst::State().PdfOutputPath = path(QStringLiteral("out.pdf"));
        ui::script::answer(ui::vbNo);
        kl_print::PrintAppraisalPriceList({}, o, 12, first, last, MduPrint_V7::kPdf);
    }
    static Site fullSite(const QString& number)
    {
        // The numbers 12 and 3 are what the named-item styles print as "12 － 3". The serial 7
        // differs from the row numbers used here, so a test can tell which of the two was printed.
        Site s{number, 12, 3};
        s.serial = 7;
        s.fields = SitePageValues(PageValues::Ordinary);
        return s;
    }

    // The page range, passed by reference. Both bounds at 0 ask for all pages.
    std::int16_t first = 0, last = 0;
};

// The empty site takes row 1 and the full one row 2, so the expected heights also prove the step
// from one row to the next.
TEST_F(SitePageTest, RecordColumnsStandAtTheStyleColumns)
{
    writeSites(12, QStringLiteral("中央区"), {Site{QStringLiteral("空")}, fullSite(QStringLiteral("北"))});
    writePrices(12, QStringLiteral("中央区"), {});
    // Styles 12 to 15 put their texts into named form items instead of columns, so NamedItemStyles
    // covers them.
    for (int style : {1, 2, 3, 4, 5, 8, 9, 10, 11}) {
        SCOPED_TRACE(style);
        print(options(style));
        ASSERT_EQ(pages.size(), 1u);
        const report::RecordedPage& p = pages[0];
        const pricelist::SiteColumns col = pricelist::SiteColumnsFor(style);
        const int y = pricelist::SiteRowTop(2);
        // The ASSERT leaves only this lambda, so a missing text is reported and the remaining
        // columns are still checked. dy is the distance from the top of the row: 150, 500 and 850
        // for cells of three lines, 300 and 700 for cells of two.
        auto at = [&](const QString& text, int x, int dy) {
            SCOPED_TRACE(text.toStdString());
            const report::TextBox* t = drawn(p, text);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->x, x);
            EXPECT_EQ(t->y, y + dy);
        };
        // Right-aligned figures are checked by the right edge of their box, since x alone would
        // depend on the box width.
        auto rightAt = [&](const QString& text, int right, int dy) {
            SCOPED_TRACE(text.toStdString());
            const report::TextBox* t = drawn(p, text);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->x + t->w, right);
            EXPECT_EQ(t->y, y + dy);
        };
        // The row number is expected here, not the 7 of the site record, which prints only with
        // SerialSource::SiteRecord.
        rightAt(QStringLiteral("2"), col.serialRight, 500);
        rightAt(QStringLiteral("165.50"), col.areaRight, 500);
        at(QStringLiteral("長方形"), col.shape, 300);
        at(QStringLiteral("1：1.5"), col.shape, 700);
        at(QStringLiteral("ＲＣ 3Ｆ 1Ｂ"), col.use, 700);
        EXPECT_EQ(drawn(p, QStringLiteral("ＲＣ 3Ｆ 1Ｂ"))->font.width, col.letterWidth);
        at(QStringLiteral("駅前広場 15ｍ"), col.road, 150);
        at(QStringLiteral("市道"), col.road, 500);
        at(QStringLiteral("西 舗装"), col.road, 850);
        at(QStringLiteral("水道，下水"), col.services, 500);
        // The distance is set flush right at the end of the transport column, so its edge is the
        // column's start plus its span.
        rightAt(QStringLiteral("850 ｍ"), col.transport + col.distanceSpan, 700);
        at(QStringLiteral("１低専"), col.planning, 150);
        at(QStringLiteral("(50,100)"), col.planning, 500);
        at(QStringLiteral("準防"), col.planning, 850);
        EXPECT_EQ(itemValue(p, QStringLiteral("利用の現況2")), QStringLiteral("住宅"));
        // The station wins over the bus stop.
        EXPECT_EQ(itemValue(p, QStringLiteral("駅名2")), QStringLiteral("中央"));
        // A left position of 0 means that the style has no municipality column.
        if (col.municipalityLeft) {
            // Both rows name the municipality; the first one found is row 1's.
            const report::TextBox* m = drawn(p, QStringLiteral("中央区"));
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->x, col.municipalityLeft);
            EXPECT_EQ(m->y, pricelist::SiteRowTop(1) + 500);
        }
        // Site 1 has an empty record: nothing but its leading cells.
        EXPECT_EQ(drawn(p, QStringLiteral("至　近")), nullptr);
        EXPECT_EQ(itemValue(p, QStringLiteral("駅名1")), QString());
    }
}

// The site is the same full one as in the column test above, so each difference comes from an
// option.
TEST_F(SitePageTest, DialogOptionsChangeTheRecordColumns)
{
    writeSites(12, QStringLiteral("中央区"), {fullSite(QStringLiteral("北"))});
    writePrices(12, QStringLiteral("中央区"), {});
    pricelist::PriceListOptions o = options(1);
    o.shapeRatio = false;
    // Only the structure and floors go; the use above them must remain, which the 利用の現況1 check
    // confirms.
    o.noStructure = true;
    // Puts the base floor area ratio 80 in place of the designated 100, so "(50,100)" becomes
    // "(50,80)".
    o.baseFloorArea = true;
    o.bothRatios = true;
    // Takes the serial from the site record, so 7 is printed although the site stands in row 1.
    o.serial = pricelist::SerialSource::SiteRecord;
    print(o);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(drawn(pages[0], QStringLiteral("1：1.5")), nullptr);
    EXPECT_EQ(drawn(pages[0], QStringLiteral("ＲＣ 3Ｆ 1Ｂ")), nullptr);
    EXPECT_EQ(itemValue(pages[0], QStringLiteral("利用の現況1")), QStringLiteral("住宅"));
    EXPECT_NE(drawn(pages[0], QStringLiteral("(50,80)")), nullptr);
    EXPECT_NE(drawn(pages[0], QStringLiteral("7")), nullptr);
}

TEST_F(SitePageTest, NamedItemStyles)
{
    // A full-width character counts as two bytes, so 16 of them make 32 bytes and the 15 on the
    // next line make 30, one on each side of the limit.
    Site longNumber{QString(16, QChar(u'町'))};
    Site thirty{QString(15, QChar(u'町'))};
    // The serials none, 7, 8 and 10 decide the rows: longNumber is row 1, 本町 row 2, this one row 3
    // and longUse row 4, although 本町 is written first.
    thirty.serial = 8;
    Site longUse = fullSite(QStringLiteral("南"));
    longUse.serial = 10;
    // 21 characters are 42 bytes, just over the limit for the use items; the 20 on the next line
    // are 40 bytes and still fit it.
    longUse.fields.push_back({QStringLiteral("標準標準的使用"), QString(21, QChar(u'住'))});
    longUse.fields.push_back({QStringLiteral("対象最有効使用"), QString(20, QChar(u'住'))});
    // In 整理番号 order: the long number (none given), 本町, the 30-byte number, longUse.
    writeSites(12, QStringLiteral("中央区"), {fullSite(QStringLiteral("本町")), longNumber, thirty, longUse});
    writePrices(12, QStringLiteral("中央区"), {});
    for (int style : {12, 13, 14, 15}) {
        SCOPED_TRACE(style);
        pricelist::PriceListOptions o = options(style);
        o.serial = pricelist::SerialSource::SiteRecord;
        print(o);
        ASSERT_EQ(pages.size(), 1u);
        report::RecordedPage& p = pages[0];
        // The area of the column styles must not be drawn over the form, whose own items carry the
        // site's values.
        EXPECT_TRUE(p.form.drawnTexts().empty() || drawn(p, QStringLiteral("165.50")) == nullptr);
        EXPECT_EQ(itemValue(p, QStringLiteral("タイトル")),
                  style <= 13 ? QStringLiteral("鑑定評価価格一覧表（メモ価格用）（２）")
                              : QStringLiteral("鑑定評価価格一覧表（最終価格用）（２）"));
        EXPECT_EQ(itemValue(p, QStringLiteral("市区町村")),
                  style == 12 || style == 15 ? QStringLiteral("中央区") : QStringLiteral("<none>"));
        EXPECT_EQ(itemValue(p, QStringLiteral("整理番号2")), QStringLiteral("7"));
        // A site without a serial prints 0 here, not a blank.
        EXPECT_EQ(itemValue(p, QStringLiteral("整理番号1")), QStringLiteral("0"));
        EXPECT_EQ(itemValue(p, QStringLiteral("標準宅地番号2")), QStringLiteral("本町\r\n12 － 3"));
        EXPECT_EQ(itemValue(p, QStringLiteral("幅員2")), QStringLiteral("15ｍ"));
        // These styles have an item each for station and bus stop, so both are shown, unlike the
        // column styles, where the station displaces the bus stop.
        EXPECT_EQ(itemValue(p, QStringLiteral("最寄駅への距離2")), QStringLiteral("中央\r\n850 ｍ"));
        EXPECT_EQ(itemValue(p, QStringLiteral("最寄ﾊﾞｽ停への距離2")), QStringLiteral("本町\r\n至　近"));
        EXPECT_EQ(itemValue(p, QStringLiteral("指定容積率2")), QStringLiteral("100"));
        EXPECT_EQ(itemValue(p, QStringLiteral("区域2")), QStringLiteral("市街化区域"));
        EXPECT_EQ(itemValue(p, QStringLiteral("標準的画地_規模2")), QStringLiteral("1,234.57"));
        EXPECT_EQ(itemValue(p, QStringLiteral("標準的画地_間口2")), QStringLiteral("12.5"));
        EXPECT_EQ(itemValue(p, QStringLiteral("標準的画地_奥行2")), QString());
        EXPECT_EQ(itemValue(p, QStringLiteral("標準的画地_高低差2")), QStringLiteral("高低差 ( 1.5 ～ 2 m 高)"));
        {
            // The range keeps the item's lettering and is fitted into its box above the floor.
            const report::TextBox& box = p.form.item(QStringLiteral("標準的画地_高低差2"))->box;
            EXPECT_EQ(box.font.height, 250);
            // The box still states a height of 250; the size that is really drawn comes out of
            // layoutText, so the fit is judged on its result.
            const report::TextLayout laid = report::layoutText(box);
            EXPECT_FALSE(laid.cut);
            EXPECT_LE(laid.lineWidths.front(), box.w);
            EXPECT_GE(laid.minHeight, report::kFloorHeight);
        }
        // Without a range the blanks go in the styles 13 and 14 only.
        EXPECT_EQ(itemValue(p, QStringLiteral("評価対象地_高低差2")),
                  style == 13 || style == 14 ? QStringLiteral("等高平坦") : QStringLiteral("等 高　平坦"));
        // Byte limits: a site number of 32 bytes is set smaller, one of 30 is not;
        // a standard use of 42 bytes gets smaller lettering, one of 40 does not.
        EXPECT_EQ(p.form.item(QStringLiteral("標準宅地番号1"))->box.font.fitWidth, 200);
        EXPECT_NE(p.form.item(QStringLiteral("標準宅地番号3"))->box.font.fitWidth, 200);
        const report::Item* use = p.form.item(QStringLiteral("標準的画地_標準的使用4"));
        EXPECT_EQ(use->box.font.height, report::kFloorHeight);  // smaller, but no smaller than the floor
        EXPECT_EQ(use->box.font.fitWidth, report::kFloorHeight);
        EXPECT_NE(p.form.item(QStringLiteral("評価対象地_最有効使用4"))->box.font.fitWidth, report::kFloorHeight);
        // The fire zone mark belongs to the planning column and must not be drawn in these styles.
        EXPECT_EQ(drawn(p, QStringLiteral("準防")), nullptr);
    }
}

// A site's text with no number, of 30 bytes and less, in the site pages' two-line item:
// no line of it reads as a number ("那智勝浦町天満字下地蔵ケ" over "－１２" would read as
// that site numbered －12), and it stays whole.
TEST_F(SitePageTest, ASiteTextAloneHasNoLineThatReadsAsANumber)
{
    // The texts have 15, 13 and 10 characters, that is 30, 26 and 20 bytes, so none passes the
    // 30-byte limit that would set it smaller.
    const QStringList texts{QStringLiteral("那智勝浦町天満字下地蔵ケ－１２"),
                            QStringLiteral("那智勝浦町天満字下地－１２"), QStringLiteral("那智勝浦町天満－１２")};
    std::vector<Site> sites;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        Site s = fullSite(texts[i]);
        // With both numbers 0 the item holds the site text alone, and the "－１２" at its end is part
        // of that text.
        s.n1 = s.n2 = 0;
        // Serials counting from 1 keep the sites in the order of texts, so texts[i] is found in
        // item i + 1.
        s.serial = double(i + 1);
        sites.push_back(s);
    }
    writeSites(12, QStringLiteral("中央区"), sites);
    writePrices(12, QStringLiteral("中央区"), {});
    for (int style : {12, 15}) {
        SCOPED_TRACE(style);
        pricelist::PriceListOptions o = options(style);
        o.serial = pricelist::SerialSource::SiteRecord;
        print(o);
        ASSERT_EQ(pages.size(), 1u);
        const testsupport::PageFit fit = testsupport::CheckPage(pages[0].form, pages[0].settings);
        EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const report::Item* it = pages[0].form.item(QStringLiteral("標準宅地番号%1").arg(i + 1));
            ASSERT_NE(it, nullptr);
            const report::TextLayout laid = report::layoutText(it->box);
            EXPECT_FALSE(laid.cut) << laid.lines.join(u'/').toStdString();
            // Joining the lines with nothing between them must give the text back, so the line
            // break may neither lose nor add a character.
            EXPECT_EQ(laid.lines.join(QString()), texts[i]) << laid.lines.join(u'/').toStdString();
            for (const QString& line : laid.lines)
                EXPECT_FALSE(MduPrint_V7::IsNumberLine(line)) << laid.lines.join(u'/').toStdString();
        }
    }
}

// Part 2 takes the second typed title. It goes into an item of its own, and the form's regular
// title is hidden so that the two do not print over each other.
TEST_F(SitePageTest, TypedTitle)
{
    writeSites(12, QStringLiteral("中央区"), {fullSite(QStringLiteral("北"))});
    writePrices(12, QStringLiteral("中央区"), {});
    pricelist::PriceListOptions o = options(12);
    o.typedTitle = true;
    o.typedTitle1 = QStringLiteral("一枚目");
    o.typedTitle2 = QStringLiteral("二枚目");
    print(o);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_FALSE(pages[0].form.item(QStringLiteral("タイトル"))->visible);
    EXPECT_EQ(itemValue(pages[0], QStringLiteral("入力タイトル")), QStringLiteral("二枚目"));
}

}  // namespace

namespace {

using testsupport::toPoints;

// Site pages printed to PDF and read back: the record texts stand in their row band
// at their columns. With SITE_PAGE_PDF_DIR set the files are kept there to be looked at.
TEST_F(SitePageTest, PdfReadBackPerStyle)
{
    Site other = fullSite(QStringLiteral("南"));
    other.serial = 9;
    // These values are appended after the ordinary ones from fullSite, and row 2 has to show them:
    // 防火 in the column styles and 無指定 in the named-item ones.
    other.fields.push_back({QStringLiteral("区域"), QStringLiteral("非線引都市計画区域")});
    other.fields.push_back({QStringLiteral("用途地域"), QStringLiteral("無指定")});
    other.fields.push_back({QStringLiteral("防火規制"), QStringLiteral("防火地域")});
    writeSites(12, QStringLiteral("中央区"), {fullSite(QStringLiteral("北")), other});
    writePrices(12, QStringLiteral("中央区"), {});
    const QString keep = qEnvironmentVariable("SITE_PAGE_PDF_DIR");
    // Positions in the PDF lie this far to the right of and below the report coordinates, so it is
    // added to rows and columns alike before converting to points.
    const double offset = 500;
    for (int style : {1, 2, 4, 8, 12, 13}) {
        SCOPED_TRACE(style);
        const QString pdf = path(QStringLiteral("site%1.pdf").arg(style));
        kelst::State().PdfOutputPath = pdf;
        pricelist::PriceListOptions o = options(style);
        std::int16_t from = 0, to = 0;
        kl_print::PrintAppraisalPriceList({}, o, 12, from, to, MduPrint_V7::kPdf);
        ASSERT_EQ(testsupport::pdfPageCount(pdf), 1);
        // QFile::copy does not replace an existing file, so empty the directory before keeping a
        // new set.
        if (!keep.isEmpty()) QFile::copy(pdf, keep + QStringLiteral("/site%1.pdf").arg(style));
        const auto words = testsupport::pdfWords(pdf);
        // Finds the word and checks that it lies within the band of its row. It uses EXPECT and an
        // explicit return because ASSERT cannot be used in a function that returns a value;
        // callers test the pointer before reading the word's position.
        auto inRow = [&](const QString& text, int row) -> const testsupport::PdfWord* {
            SCOPED_TRACE(text.toStdString());
            const testsupport::PdfWord* w = testsupport::findWord(words, text);
            EXPECT_NE(w, nullptr);
            if (!w) return nullptr;
            const double top = toPoints(pricelist::SiteRowTop(row) + offset);
            EXPECT_GE(w->yMin, top);
            EXPECT_LE(w->yMax, top + toPoints(pricelist::kRowPitch));
            return w;
        };
        const pricelist::SiteColumns col = pricelist::SiteColumnsFor(style);
        if (!col.namedItems) {
            if (const auto* w = inRow(QStringLiteral("165.50"), 1)) {
                // Right-aligned text is compared by xMax and left-aligned text by xMin, each
                // within two points.
                EXPECT_NEAR(w->xMax, toPoints(col.areaRight + offset), 2.0);
            }
            if (const auto* w = inRow(QStringLiteral("水道，下水"), 1)) {
                EXPECT_NEAR(w->xMin, toPoints(col.services + offset), 2.0);
            }
            if (const auto* w = inRow(QStringLiteral("準防"), 1)) {
                EXPECT_NEAR(w->xMin, toPoints(col.planning + offset), 2.0);
            }
            inRow(QStringLiteral("防火"), 2);
            inRow(QStringLiteral("住宅"), 1);
        } else {
            // The form places these items, so only the row is checked, not a column position.
            inRow(QStringLiteral("1,234.57"), 1);
            inRow(QStringLiteral("無指定"), 2);
            inRow(QStringLiteral("15ｍ"), 1);
        }
    }
}

}  // namespace

namespace {

// The list of the sites marked in the memo-price grid.
class MarkedSitesTest : public SitePageTest {
protected:
    // A memo-price grid of n rows, site i as 中央 i; the rows in ticked are marked.
    void fillGrid(int n, const std::vector<int>& ticked)
    {
        // The numbers run downwards, row 1 holding 中央 n and row n holding 中央 1, so that grid order
        // and site number order differ and a test can tell which one was printed.
        memo.SetMaxCols(5);
        memo.SetMaxRows(n);
        for (int r = 1; r <= n; ++r)
            memo.SetRowValues(r, {vb::Variant(QString()), vb::Variant(QString()), vb::Variant(QStringLiteral("中央")),
                                  vb::Variant(static_cast<double>(n + 1 - r)), vb::Variant(0.0)});
        // A row counts as marked when column 1 holds the text "1".
        for (int r : ticked) memo.SetText(1, r, vb::Variant(QStringLiteral("1")));
    }
    kl_print::PriceListOutcome printMarked(const pricelist::PriceListOptions& o, std::int16_t from = 0,
                                           std::int16_t to = 0)
    {
        pages.clear();
        kelst::State().PdfOutputPath = path(QStringLiteral("marked.pdf"));
        ui::script::answer(ui::vbNo);
        // The print writes the range back through its arguments, so the bounds are copied into
        // members that the test can read afterwards.
        firstOut = from;
        lastOut = to;
        return kl_print::PrintAppraisalPriceListOfMarkedSites({&work, nullptr, nullptr}, o, memo, 12, firstOut, lastOut,
                                                              MduPrint_V7::kPdf);
    }
    std::int16_t firstOut = 0, lastOut = 0;
    grid::SpreadGrid memo;
    // Filled by the print with one row for each marked site, which lets a test look at the rows as
    // well as the pages.
    grid::SpreadGrid work;
};

TEST_F(MarkedSitesTest, PagesOfTheMarkedRowsInGridOrder)
{
    municipalityWithSites(12, QStringLiteral("中央区"), 20);
    struct Case {
        int marked;
        int pages;
    };
    // A page holds ten sites, and each list page has a site page to go with it: 10 sites give 1 +
    // 1 pages, 11 and 13 give 2 + 2.
    for (const Case& c : {Case{10, 2}, Case{11, 4}, Case{13, 4}}) {
        SCOPED_TRACE(c.marked);
        std::vector<int> ticked;
        for (int r = 1; r <= c.marked; ++r) ticked.push_back(r + 2);  // rows 3 …
        fillGrid(20, ticked);
        pricelist::PriceListOptions o = options(1);
        o.part = 0;
        o.serial = pricelist::SerialSource::RowNumber;
        const auto out = printMarked(o);
        EXPECT_EQ(out.pagesOut, c.pages);
        ASSERT_EQ(static_cast<int>(pages.size()), c.pages);
        ASSERT_EQ(work.MaxRows(), c.marked);
        vb::Variant v;
        // Column 4 holds the site's number: row 3 of 20 gives 20 + 1 - 3 = 18. Column 6, read
        // below, holds the grid row, which for the last marked site is c.marked + 2.
        work.GetText(4, 1, v);
        EXPECT_EQ(v.toText(), QStringLiteral("18"));  // grid row 3 holds 中央 18
        work.GetText(6, c.marked, v);
        EXPECT_EQ(v.toText(), QString::number(c.marked + 2));
        // The order-number column shows the grid row; site 18 heads list and site page 1.
        EXPECT_NE(drawn(pages[0], QStringLiteral("3")), nullptr);
        EXPECT_NE(drawn(pages[1], QStringLiteral("3")), nullptr);
        // The slot of the last site on its page, from 1 to 10. Taking 1 off before the remainder
        // and adding it after keeps a full page at 10 instead of 0: 13 sites give 3, 11 give 1 and
        // 10 give 10.
        const int lastSlot = (c.marked - 1) % 10 + 1;
        // List and site pages alternate, so the last list page is the one before the final page.
        EXPECT_EQ(itemValue(pages[c.pages - 2], QStringLiteral("所在%1").arg(lastSlot)), QStringLiteral("本町中央"));
        if (lastSlot < 10) {
            EXPECT_EQ(itemValue(pages[c.pages - 2], QStringLiteral("所在%1").arg(lastSlot + 1)), QString());
        }
    }
}

// A marked site with memo prices and study rows but no site record: its row shows no
// site columns, yet its study lines stand under it as its prices do.
TEST_F(MarkedSitesTest, AMarkedSiteWithoutASiteRecordKeepsItsStudyLines)
{
    // Only 中央 1 and 中央 2 get site records. The prices and study rows written next are for 1 and 3,
    // which leaves 中央 3 without a record.
    municipalityWithSites(12, QStringLiteral("中央区"), 2);
    writePrices(12, QStringLiteral("中央区"),
                {Price{QStringLiteral("中央"), 1, 0, 1000}, Price{QStringLiteral("中央"), 3, 0, 3000}});
    writeStudy(12, QStringLiteral("中央区"),
               {Study{QStringLiteral("中央"), 3, 0, QStringLiteral("主要接点"), QStringLiteral("北市"),
                      QStringLiteral("東"), 0, 0},
                Study{QStringLiteral("中央"), 1, 0, QStringLiteral("主要接点"), QStringLiteral("北市"),
                      QStringLiteral("西"), 0, 0}});
    fillGrid(3, {1, 3});  // 中央 3 (no site record) and 中央 1
    pricelist::PriceListOptions o = options(15);
    o.part = 1;
    o.studyRows = true;
    printMarked(o);
    ASSERT_EQ(pages.size(), 1u);
    const report::TextBox* without = drawn(pages[0], QStringLiteral("主北市 東"));
    ASSERT_NE(without, nullptr);
    // The first printed row starts at 5350 and the next 1200 lower. 中央 1 comes from grid row 3 but
    // takes the second printed row, because unmarked rows leave no gap.
    EXPECT_EQ(without->y, 5350 + 100);
    EXPECT_EQ(itemValue(pages[0], QStringLiteral("所在1")), QString());
    const report::TextBox* with = drawn(pages[0], QStringLiteral("主北市 西"));
    ASSERT_NE(with, nullptr);
    EXPECT_EQ(with->y, 5350 + 1200 + 100);
}

TEST_F(MarkedSitesTest, PageRangeIsClampedAndWrittenBack)
{
    municipalityWithSites(12, QStringLiteral("中央区"), 20);
    std::vector<int> ticked;
    for (int r = 1; r <= 13; ++r) ticked.push_back(r);
    fillGrid(20, ticked);
    pricelist::PriceListOptions o = options(1);
    o.part = 1;
    struct Case {
        // The bounds are corrected to the two pages there are: 3 to 1 comes back as 2 to 2, and 0
        // to 2 as 1 to 2. With 0 as the upper bound both pages print and the range comes back as
        // it was, so 2 to 0 stays 2 to 0.
        std::int16_t from, to;
        std::int16_t first, last;
        int pages;
    };
    // Two pages of 13 sites; a 0 in either bound prints every page unchanged.
    for (const Case& c :
         {Case{3, 1, 2, 2, 1}, Case{0, 2, 1, 2, 2}, Case{2, 2, 2, 2, 1}, Case{0, 0, 0, 0, 2}, Case{2, 0, 2, 0, 2}}) {
        SCOPED_TRACE(testing::Message() << c.from << "-" << c.to);
        printMarked(o, c.from, c.to);
        EXPECT_EQ(firstOut, c.first);
        EXPECT_EQ(lastOut, c.last);
        ASSERT_EQ(static_cast<int>(pages.size()), c.pages);
        // The page number counts within the whole list, so page 2 printed alone still says 2.
        EXPECT_EQ(itemValue(pages.back(), QStringLiteral("頁")), QStringLiteral("2"));
    }
}

// With no row marked the outcome reports noData, no page is produced, and the message names the
// municipality from the options.
TEST_F(MarkedSitesTest, NothingMarkedTellsTheUser)
{
    municipalityWithSites(12, QStringLiteral("中央区"), 3);
    fillGrid(3, {});
    const auto out = printMarked(options(15));
    EXPECT_TRUE(out.noData);
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("中央区の印刷対象データは存在しません！"));
}

}  // namespace

}  // namespace site_page_test
