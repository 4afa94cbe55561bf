/*
 * Checks the ranking arithmetic on small hand-made rows, with no window or database. Ranks are
 * stored in the rows, and both ranking and sorting reorder the vector in place, so each test takes
 * its own rows and then looks a site up by key or compares the joined order. AssignRanks has to
 * run before SortRows where ranks are to be shown, since ShownRank only reads what a row already
 * holds; ComputeRanking does both and returns the statistics and caption.
 */
#include "ranking/ranking_computation.h"

#include <gtest/gtest.h>

namespace ranking_computation_test {

using namespace ranking;

namespace {

// Sets only the two standard prices; the other values keep their defaults, which the appraisal
// count of 0 expected further down relies on.
RankRow row(const char* site, const char* cls, const char* clsKey, double current, double base)
{
    RankRow r;
    r.siteOrderKey = QString::fromUtf8(site);
    r.useClass = QString::fromUtf8(cls);
    r.useClassOrderKey = QString::fromUtf8(clsKey);
    r.values[kCurrentPrice] = current;
    r.values[kBasePrice] = base;
    return r;
}

// Looks up by key because positions change with ranking. The reference points into the vector, so
// it holds only until the rows are next reordered.
const RankRow& find(const std::vector<RankRow>& rows, const char* site)
{
    for (const RankRow& r : rows)
        if (r.siteOrderKey == QString::fromUtf8(site)) return r;
    throw std::runtime_error("no such site");
}

// Three use classes with 2, 3 and 1 nonzero base prices; two equal base prices; one 0.
std::vector<RankRow> sample()
{
    // Listed out of site and class order, so that an order expected later has to come from the
    // code under test.
    return {row("0006", "商業", "02", 300, 290), row("0001", "住宅", "01", 100, 90),
            row("0002", "住宅", "01", 120, 110), row("0003", "商業", "02", 200, 190),
            row("0004", "商業", "02", 210, 190), row("0005", "住宅", "01", 80, 0),
            row("0007", "工業", "03", 50, 40)};
}

TEST(RankingComputation, RanksByBasePriceWithTiesInSiteOrderAndNoRankForZero)
{
    std::vector<RankRow> rows = sample();
    AssignRanks(rows);
    struct Case {
        const char* site;
        std::optional<int> whole;
        std::optional<int> inClass;
    };
    // Whole list: 290, 190 (0003 before 0004), 190, 110, 90, 40; 0005 has no rank.
    // Use-class order: 住宅 1–2, 商業 3–5, 工業 6.
    const std::vector<Case> cases{{"0006", 1, 3},
                                  {"0003", 2, 4},
                                  {"0004", 3, 5},
                                  {"0002", 4, 1},
                                  {"0001", 5, 2},
                                  {"0007", 6, 6},
                                  {"0005", std::nullopt, std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(find(rows, c.site).wholeRank, c.whole) << c.site;
        EXPECT_EQ(find(rows, c.site).classRank, c.inClass) << c.site;
    }
    // Left grouped by use class, in site order within a class.
    QStringList order;
    for (const RankRow& r : rows) order << r.siteOrderKey;
    EXPECT_EQ(order.join(u' '), QStringLiteral("0001 0002 0005 0003 0004 0006 0007"));
}

TEST(RankingComputation, ComputeLeavesTheListWithinUseClassByCurrentPrice)
{
    std::vector<RankRow> rows = sample();
    const RankingResult result =
        ComputeRanking(rows, {QStringLiteral("住宅"), QStringLiteral("商業"), QStringLiteral("倉庫")});
    QStringList order;
    for (const RankRow& r : rows) order << r.siteOrderKey + QLatin1Char(':') + ShownRank(r, SortScope::WithinUseClass);
    // Current prices order each class: 120, 100, 80, then 300, 210, 200, then 50. The ranks come
    // from base prices, so 0004 stands before 0003 yet shows 5 before 4, and 0005 shows none.
    EXPECT_EQ(order.join(u' '), QStringLiteral("0002:1 0001:2 0005: 0006:3 0004:5 0003:4 0007:6"));
    EXPECT_EQ(result.caption, QStringLiteral("[用途] (今回)標準価格 降順"));
    ASSERT_EQ(result.byUseClass.size(), 3u);
    ASSERT_TRUE(result.byUseClass[0]);
    EXPECT_EQ(result.byUseClass[0]->maximum, 120);
    EXPECT_EQ(result.byUseClass[0]->minimum, 80);
    EXPECT_EQ(result.byUseClass[0]->average, 100);
    EXPECT_EQ(result.byUseClass[1]->average, 237);  // 236.67 to whole yen
    // No row has 倉庫, so its entry is empty but keeps its place, matching the order of the names
    // passed in. 工業 was not asked for and gets no entry.
    EXPECT_FALSE(result.byUseClass[2]);
    EXPECT_EQ(result.whole[kBasePrice].minimum, 40);
    // The zero base price of 0005 is left out: 6 of 7 rows count, and the minimum is 40, not 0.
    EXPECT_EQ(result.whole[kBasePrice].count, 6);
    EXPECT_EQ(result.whole[kCurrentAppraisal].count, 0);
    EXPECT_EQ(result.whole[kCurrentAppraisal].maximum, 0);
}

TEST(RankingComputation, WholeListSortShowsWholeListRanks)
{
    std::vector<RankRow> rows = sample();
    AssignRanks(rows);
    EXPECT_EQ(SortRows(rows, {4, 5}), QStringLiteral("[全体] (前回)標準価格 降順"));
    EXPECT_EQ(rows.front().siteOrderKey, QStringLiteral("0006"));
    EXPECT_EQ(ShownRank(rows.front(), SortScope::WholeList), QStringLiteral("1"));
    // The row with base price 0 sorts last in descending order and shows an empty text, not a 0.
    EXPECT_EQ(ShownRank(rows.back(), SortScope::WholeList), QString());
}

TEST(RankingComputation, RateAveragesToOneDecimalHalfUp)
{
    std::vector<RankRow> rows;
    for (double v : {98.0, 98.5, 98.0, 98.5, 98.0, 98.5}) {  // average 98.25
        RankRow r;
        r.values[kCurrentRate] = v;
        r.values[kCurrentPrice] = v;
        rows.push_back(r);
    }
    const auto s = WholeListStatistics(rows);
    // The sum 589.5 over 6 is exactly 98.25, so the tie is real: rounding half to even would give
    // 98.2. The same values as a price round to whole yen, 98.
    EXPECT_DOUBLE_EQ(s[kCurrentRate].average, 98.3);
    EXPECT_DOUBLE_EQ(s[kCurrentPrice].average, 98);
}

TEST(RankingComputation, OnlyTheFirstRunOfANameCounts)
{
    // Two use-class numbers with the same name form two runs.
    const std::vector<RankRow> rows{row("1", "住宅", "01", 100, 0), row("2", "商業", "02", 500, 0),
                                    row("3", "住宅", "03", 900, 0)};
    // The blank after the name must not prevent the match. The 900 of the later 住宅 run stays out,
    // so the maximum is 100.
    const auto s = UseClassStatistics(rows, {QStringLiteral("住宅 ")});
    ASSERT_TRUE(s[0]);
    EXPECT_EQ(s[0]->maximum, 100);
    EXPECT_EQ(s[0]->count, 1);
}

TEST(RankingComputation, Captions)
{
    // The second number gives scope and direction: 4 and 5 are the whole list ascending and
    // descending, 6 and 7 the same within use class. Sorting by use class within a class names no
    // column, hence the bare "[用途] 降順".
    const std::vector<std::pair<SortChoice, const char*>> cases{
        {{2, 4}, "[全体] 用途 昇順"},
        {{2, 7}, "[用途] 降順"},
        {{7, 6}, "[用途] 標準価格 (今回)/(前回)(%) 昇順"},
        {{8, 5}, "[全体] 鑑定価格 (今回)/(前回)(%) 降順"},
    };
    for (const auto& [choice, caption] : cases) EXPECT_EQ(SortCaption(choice), QString::fromUtf8(caption));
}

}  // namespace

}  // namespace ranking_computation_test
