// The fixed layout of the price list: page plan, meter, style columns, year texts,
// study lines, the row-kind condition, PDF names per municipality, evaluator names.

#include "kelst_build_paths.h"
#include "test_support.h"

#include "common/runtime_state.h"
#include "pricelist/price_list_layout.h"
#include "pricelist/print_run.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace layout_test {

namespace {

using namespace pricelist;

// Pins the pure calculations behind the price list by comparing their results with literal values,
// without printing a list. Most tests walk a local table of cases in which each row holds the
// inputs and the exact result, so a changed coordinate, form name or separator shows up as a
// failing row. Two tests reach beyond plain function results: the forms test looks for files in
// the source resources, and the study-line test sets the default prefecture code in the shared
// runtime state before it formats rows.
class LayoutTest : public testsupport::AppTest {};

TEST_F(LayoutTest, PagePlanClampsTheCallersRange)
{
    // `first` and `last` are the caller's range, and the `After` fields are what those same
    // variables must hold once the plan is made. Ten sites fill a page, so 10 sites give one page,
    // 11 give two and 23 give three.
    struct Case {
        int sites;
        std::int16_t first, last;
        int pages, planFirst, planLast;
        std::int16_t firstAfter, lastAfter;
    };
    // A zero `last` means through the final page and stays zero: 3-0 on 40 sites plans pages 3 to
    // 4. With a nonzero `last`, a zero `first` is rewritten to 1. A start beyond the end is pulled
    // back to the page count, and a `last` below `first` is raised to it, so 5-2 becomes 5-5 on
    // six pages but 4-4 on four.
    const Case cases[] = {
        {1, 0, 0, 1, 1, 1, 0, 0},  {10, 0, 0, 1, 1, 1, 0, 0}, {11, 0, 0, 2, 1, 2, 0, 0}, {23, 0, 0, 3, 1, 3, 0, 0},
        {40, 0, 3, 4, 1, 3, 1, 3}, {40, 3, 0, 4, 1, 4, 3, 0}, {60, 5, 2, 6, 5, 5, 5, 5}, {40, 5, 2, 4, 4, 4, 4, 4},
        {40, 7, 9, 4, 4, 4, 4, 4}, {40, 2, 3, 4, 2, 3, 2, 3},
    };
    for (const Case& c : cases) {
        // PlanPages writes the clamped range back into its arguments, so each case passes copies
        // and the table row stays intact for the failure messages.
        std::int16_t first = c.first, last = c.last;
        const PagePlan plan = PlanPages(c.sites, first, last);
        EXPECT_EQ(plan.pageCount, c.pages) << c.sites;
        EXPECT_EQ(plan.first, c.planFirst) << c.sites << " " << c.first << "-" << c.last;
        EXPECT_EQ(plan.last, c.planLast) << c.sites << " " << c.first << "-" << c.last;
        EXPECT_EQ(first, c.firstAfter);
        EXPECT_EQ(last, c.lastAfter);
    }
    // Mode 0 counts every site twice, 2 × 23 = 46, while modes 1 and 2 count it once.
    EXPECT_EQ(MeterMaximum(23, 0), 46);
    EXPECT_EQ(MeterMaximum(23, 1), 23);
    EXPECT_EQ(MeterMaximum(23, 2), 23);
    // Slots count from 1 and lie 1200 apart, so slot 4 is 3 × 1200 = 3600 below the first row. The
    // site rows use the same pitch from a base of 5400: slot 10 adds 9 × 1200 = 10800.
    EXPECT_EQ(ListRowTop(4), 5350 + 3600);
    EXPECT_EQ(SiteRowTop(10), 5400 + 10800);
}

TEST_F(LayoutTest, FormsByStyleAndPart)
{
    struct Case {
        int style;
        bool priceTitle;
        const char* list;
        const char* site;
    };
    // Forms may be shared between styles: 12 and 15 use the same pair, and 14 differs from 13 only
    // in its list form. For style 2 the price title switches both forms.
    const Case cases[] = {
        {1, false, "kl_03_11", "kl_03_12"},      {2, false, "kl_03_21", "kl_03_22"},
        {2, true, "kl_03_23", "kl_03_24"},       {3, true, "kl_03_31", "kl_03_32"},
        {5, false, "kl_03_51", "kl_03_52"},      {8, false, "kl_03_81", "kl_03_82"},
        {10, false, "kl_03_93", "kl_03_94"},     {11, false, "kl_03_83", "kl_03_84"},
        {12, false, "Zkkl_03_11", "Zkkl_03_12"}, {13, false, "Zkkl_03_51", "Zkkl_03_52"},
        {14, false, "Zkkl_03_53", "Zkkl_03_52"}, {15, false, "Zkkl_03_11", "Zkkl_03_12"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ListFormName(c.style, c.priceTitle), QString::fromUtf8(c.list)) << c.style;
        EXPECT_EQ(SiteFormName(c.style, c.priceTitle), QString::fromUtf8(c.site)) << c.style;
    }
    for (int s : {6, 7, 16, 17}) EXPECT_FALSE(IsPriceListStyle(s));
    // Every form a style names is shipped.
    for (int s = 1; s <= 15; ++s) {
        // Styles 6 and 7 are gaps inside the range and have no forms to look for.
        if (!IsPriceListStyle(s)) continue;
        // Both title settings are tried for every style, so a form name that only one setting
        // produces must also exist as a file.
        for (bool t : {false, true})
            for (const QString& f : {ListFormName(s, t), SiteFormName(s, t)})
                EXPECT_TRUE(QFileInfo::exists(QStringLiteral(KELST_SOURCE_RESOURCES) + QStringLiteral("/Cor_V8/") + f +
                                              QStringLiteral(".crf")))
                    << f.toStdString();
    }
}

TEST_F(LayoutTest, StyleColumnsPerStyleGroup)
{
    // One row covers all styles that share a layout, which is why `styles` is a list; a style
    // moved to another group needs its own row here.
    struct Case {
        std::vector<int> styles;
        bool sub;
        int municipality;
        AppraiserRule appraiser;
        int serial, cell, a, b, c, d, r1, r2;
        bool opinion;
        int font;
    };
    // Styles 9 and 10 have a single price column: `priceB` to `ratio2` are zero, and the price
    // font grows from 300 to 350.
    const Case cases[] = {
        {{1}, false, 0, AppraiserRule::Never, 2800, 3200, 17300, 19700, 22200, 24600, 26200, 27700, false, 300},
        {{2}, false, 2100, AppraiserRule::Always, 6100, 6500, 18500, 20700, 23000, 25200, 26500, 27800, false, 300},
        {{3}, false, 2100, AppraiserRule::Always, 6100, 6500, 17500, 19400, 21400, 23300, 24400, 25500, true, 300},
        {{4}, true, 4500, AppraiserRule::Always, 7600, 8000, 17500, 19400, 21400, 23300, 24400, 25500, true, 300},
        {{5}, true, 5100, AppraiserRule::Always, 9000, 9300, 19800, 21700, 23700, 25600, 26700, 27800, false, 300},
        {{8, 11}, false, 0, AppraiserRule::Never, 2800, 3200, 15000, 17400, 19900, 22300, 23600, 24800, true, 300},
        {{9, 10}, false, 0, AppraiserRule::Never, 2800, 3200, 21000, 0, 0, 0, 0, 0, true, 350},
        {{12, 15}, false, 0, AppraiserRule::Never, 2800, 3600, 15200, 17350, 19550, 21700, 23200, 24600, true, 300},
        {{13, 14},
         false,
         0,
         AppraiserRule::WhenOpinionTicked,
         2800,
         3600,
         15200,
         17350,
         19550,
         21700,
         23200,
         24600,
         true,
         300},
    };
    for (const Case& c : cases)
        for (int s : c.styles) {
            const StyleColumns col = ColumnsFor(s);
            // Adds the style number to any failure below, since the checks do not name the style
            // themselves.
            SCOPED_TRACE(s);
            EXPECT_EQ(col.subcommitteeItems, c.sub);
            EXPECT_EQ(col.municipalityLeft, c.municipality);
            EXPECT_EQ(col.appraiser, c.appraiser);
            EXPECT_EQ(col.serialRight, c.serial);
            EXPECT_EQ(col.siteCellX, c.cell);
            EXPECT_EQ(col.priceA, c.a);
            EXPECT_EQ(col.priceB, c.b);
            EXPECT_EQ(col.priceC, c.c);
            EXPECT_EQ(col.priceD, c.d);
            EXPECT_EQ(col.ratio1, c.r1);
            EXPECT_EQ(col.ratio2, c.r2);
            EXPECT_EQ(col.opinion, c.opinion);
            EXPECT_EQ(col.priceFontSize, c.font);
        }
}

TEST_F(LayoutTest, UseClassShortNames)
{
    // The lookup keys are full-width letters, and a trailing blank is ignored. The half-width A
    // and the unlisted full-width Ｕ come back unchanged instead of empty.
    EXPECT_EQ(UseClassShortName(QStringLiteral("Ｑ")), QStringLiteral("流通"));
    EXPECT_EQ(UseClassShortName(QStringLiteral("Ａ ")), QStringLiteral("高商Ⅰ"));
    EXPECT_EQ(UseClassShortName(QStringLiteral("Ｔ")), QStringLiteral("調区"));
    EXPECT_EQ(UseClassShortName(QStringLiteral("A")), QStringLiteral("A"));
    EXPECT_EQ(UseClassShortName(QStringLiteral("Ｕ")), QStringLiteral("Ｕ"));
    EXPECT_EQ(UseClassShortName(QString()), QString());
}

TEST_F(LayoutTest, YearTextsOfTheColumnHeads)
{
    // Year one is written 元 when the offset is zero.
    EXPECT_EQ(EraYearText(QStringLiteral("令和"), 7, 0), QStringLiteral("令和7"));
    EXPECT_EQ(EraYearText(QStringLiteral("令和"), 1, 0), QStringLiteral("令和元"));
    EXPECT_EQ(EraYearText(QStringLiteral("令和"), 7, 1), QStringLiteral("令和8"));
    EXPECT_EQ(EraYearText(QStringLiteral("令和"), 7, -2), QStringLiteral("令和5"));
    EXPECT_EQ(EraYearText(QStringLiteral("令和"), 1, 1), QStringLiteral("令和2"));
    // 1 January 2019 still falls in 平成.
    EXPECT_EQ(EraYearText(QStringLiteral("平成"), 30, 1), QStringLiteral("平成31"));
    // Counting back from 令和4 by three years lands on 1 January 2019, before the era change in May,
    // so the text is 平成31 and not 令和元. One year later, 令和5 less three, is plain 令和2.
    EXPECT_EQ(EraYearText(QStringLiteral("令和"), 4, -3), QStringLiteral("平成31"));
    EXPECT_EQ(EraYearText(QStringLiteral("令和"), 5, -3), QStringLiteral("令和2"));
    // A year of zero or an unknown era name gives an empty text, whatever the offset.
    EXPECT_EQ(EraYearText(QStringLiteral("令和"), 0, 1), QString());
    EXPECT_EQ(EraYearText(QStringLiteral("未知"), 3, 1), QString());
}

TEST_F(LayoutTest, StudyLines)
{
    // StudyLine reads this code from the shared state, so it has to be set before the rows are
    // formatted; it decides whether the mark in brackets is 県 or 都.
    kelst::State().DefaultPrefectureCode = 3;
    struct Case {
        const char* kind;
        const char* municipality;
        const char* number;
        double p1, p2;
        const char* line;
    };
    // The line opens with the first character of the kind, even when that is a bracket, as in "(南町
    // 東4". For 基準地 kinds the prefecture mark depends on the first number: 5 gets (県), 13 does not.
    // Zero parts are dropped together with their dash, so 2 and 0 print as "2". The 相続税路線価 row
    // prints its second number in full-width digits, １２.
    const Case cases[] = {
        {"■基準地同一", "北市", "中央", 5, 3, "■中央(県)5－3"},
        {"■基準地同一", "北市", "中央", 13, 3, "■中央13－3"},
        {"■基準地同一 ", "北市", "中央", 5, 3, "■中央(県)5－3"},
        {"基準地", "北市", "西", 2, 0, "基西(県)2"},
        {"相続税路線価", "北市", "", 0, 12, "相北市 １２"},
        {"主要接点", "北市", "中央", 0, 0, "主北市 中央"},
        {"(内)標準宅地", "南町", "東", 4, 0, "(南町 東4"},
        {"●公示地同一", "北市", "北", 1, 2, "●北1－2"},
        {"△相続税状類", "北市", "", 7, 0, "△北市 7"},
        {"外近接接点", "南町", "西", 1, 1, "外南町 西1－1"},
        {"その他", "北市", "北", 1, 0, "そ北1"},
    };
    for (const Case& c : cases) {
        StudyRow row{QString::fromUtf8(c.kind), QString::fromUtf8(c.municipality), QString::fromUtf8(c.number), c.p1,
                     c.p2};
        EXPECT_EQ(StudyLine(row), QString::fromUtf8(c.line)) << c.kind;
    }
    kelst::State().DefaultPrefectureCode = 13;
    EXPECT_EQ(StudyLine(StudyRow{QStringLiteral("□基準地状類"), QString(), QStringLiteral("千代田"), 5, 1}),
              QStringLiteral("□千代田(都)5－1"));
    // Six lines of slot 1: the sixth reaches into slot 2's band.
    EXPECT_EQ(StudyLineY(ListRowTop(1), 0), 5450);
    // Lines start 100 below the slot top and are 260 apart: 5350 + 100 + 5 × 260 = 6750, while
    // slot 2 begins at 6550.
    EXPECT_EQ(StudyLineY(ListRowTop(1), 5), 6750);
    EXPECT_EQ(StudyLineY(ListRowTop(3), 1), 5350 + 2400 + 100 + 260);
}

TEST_F(LayoutTest, RowKindConditionPdfNamesAndEvaluators)
{
    // The braces matter: without them the flags would start with indeterminate values and the
    // empty-selection check would be meaningless.
    std::array<bool, kRowKindCount> kinds{};
    EXPECT_EQ(BuildRowKindFilter(kinds), QString());
    kinds[0] = kinds[8] = true;
    // The text is compared exactly, including the blank after each inner bracket and the outer
    // pair that keeps the OR terms together if more conditions are joined on.
    EXPECT_EQ(BuildRowKindFilter(kinds),
              QStringLiteral("(( 主テーブル.行種別='●公示地同一') OR ( 主テーブル.行種別='主要接点'))"));
    kinds.fill(false);
    kinds[4] = true;
    EXPECT_EQ(BuildRowKindFilter(kinds), QStringLiteral("(( 主テーブル.行種別='▲相続税同一'))"));

    EXPECT_EQ(PdfPathForMunicipality(QStringLiteral("/x/list.pdf"), 12, false), QStringLiteral("/x/list.pdf"));
    // The municipality code is padded to three digits and placed before the extension; an
    // upper-case .PDF is replaced by .pdf.
    EXPECT_EQ(PdfPathForMunicipality(QStringLiteral("/x/list.pdf"), 12, true), QStringLiteral("/x/list_012.pdf"));
    EXPECT_EQ(PdfPathForMunicipality(QStringLiteral("/x/list.PDF"), 7, true), QStringLiteral("/x/list_007.pdf"));

    std::array<QString, 10> names;
    EXPECT_EQ(JoinAppraiserNames(names), QString());
    // Names are trimmed and blank entries skipped, so a lone name in the fourth place prints
    // without separators.
    names[3] = QStringLiteral(" 一 ");
    EXPECT_EQ(JoinAppraiserNames(names), QStringLiteral("一"));
    for (int i = 0; i < 10; ++i) names[i] = QString::number(i + 1);
    // Three names go on a line, joined by a full-width comma, with CR LF between lines and none at
    // the end.
    EXPECT_EQ(JoinAppraiserNames(names), QStringLiteral("1，2，3\r\n4，5，6\r\n7，8，9\r\n10"));
    // Assigning the short list also empties the remaining five entries, so the numbers from the
    // previous check do not leak in. The blank second entry does not count towards the three per
    // line: c still fits on the first line and d starts the next.
    names = {QStringLiteral("a"), QString(), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    EXPECT_EQ(JoinAppraiserNames(names), QStringLiteral("a，b，c\r\nd"));
}

}  // namespace

}  // namespace layout_test
