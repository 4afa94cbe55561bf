/*
 * Checks the trend arithmetic on plain numbers, with no files or forms. Captions are turned into a
 * method and a rounding choice; ComputeRow takes a price A, three rates in percent and a price E
 * to the prices B, C and D and two ratios; ComputeStatistics condenses finished rows by column.
 * The tests share no state, so they can run in any order.
 */
#include "trend/trend_computation.h"

#include <gtest/gtest.h>

#include <vector>

namespace trend_computation_test {

namespace {

using trend::ComputeRow;
using trend::Method;
using trend::RowInputs;

TEST(TrendComputation, CaptionsChooseMethodAndRounding)
{
    EXPECT_EQ(trend::MethodOf(QStringLiteral("相乗積にする")), Method::ChainProduct);
    EXPECT_EQ(trend::MethodOf(QStringLiteral("標準価格×各修正率")), Method::StandardTimesEachRate);
    EXPECT_EQ(trend::MethodOf(QStringLiteral("相乗積にしない")), Method::Step);
    // A caption that matches nothing falls back to Step. In the same way 切捨て, without its り,
    // counts as rounding, not truncation.
    EXPECT_EQ(trend::MethodOf(QStringLiteral("何か")), Method::Step);
    EXPECT_TRUE(trend::TruncatesFor(QStringLiteral("切り捨て")));
    EXPECT_FALSE(trend::TruncatesFor(QStringLiteral("四捨五入")));
    EXPECT_FALSE(trend::TruncatesFor(QStringLiteral("切捨て")));
}

TEST(TrendComputation, PricesToThreeSignificantDigits)
{
    // The leading three digits are kept, so the step depends on the size: 98,765 goes to the
    // hundred (98,800 or 98,700) and 1,234.5 to the ten. Rounding may carry into a fourth digit,
    // as 999.6 gives 1,000.
    struct Case {
        double value;
        bool truncate;
        double expected;
    } cases[] = {{123456, false, 123000}, {123456, true, 123000}, {98765, false, 98800}, {98765, true, 98700},
                 {999, false, 999},       {999, true, 999},       {999.6, false, 1000},  {1234.5, true, 1230}};
    for (const Case& c : cases)
        EXPECT_EQ(trend::CorrectedPrice(c.value, c.truncate), c.expected) << c.value << " " << c.truncate;
}

// Every method under both roundings, with all three rates and with the missing-rate
// patterns: a missing rate gives its time point 0 and passes the price on.
TEST(TrendComputation, MethodsRoundingsAndMissingRates)
{
    // The methods part at price C. With A 123,456 and rounding, ChainProduct takes the unrounded A
    // × 0.985 × 0.973 (118,321, so 118,000), StandardTimesEachRate takes A × 0.973 (120,123, so
    // 120,000), and Step goes on from the rounded B, 122,000 × 0.973 (118,706, so 119,000).
    constexpr auto C = Method::ChainProduct;
    constexpr auto S = Method::StandardTimesEachRate;
    constexpr auto P = Method::Step;
    // The ratio E to D divides by D as rounded, not by the exact product: in the first row 130,000
    // ÷ 114,000 gives 114.0, where the exact product would give 114.2. A zero A, D or E gives a
    // ratio of 0, with no division by zero.
    struct Case {
        Method method;
        bool truncate;
        double a, rb, rc, rd, e;
        double b, c, d, ed, ea;
    } cases[] = {
        // 123,456 × 0.985, 0.973, 0.962; E 130,000.
        {C, false, 123456, 98.5, 97.3, 96.2, 130000, 122000, 118000, 114000, 114.0, 105.3},
        {C, true, 123456, 98.5, 97.3, 96.2, 130000, 121000, 118000, 113000, 115.0, 105.3},
        {S, false, 123456, 98.5, 97.3, 96.2, 130000, 122000, 120000, 119000, 109.2, 105.3},
        {S, true, 123456, 98.5, 97.3, 96.2, 130000, 121000, 120000, 118000, 110.1, 105.3},
        {P, false, 123456, 98.5, 97.3, 96.2, 130000, 122000, 119000, 114000, 114.0, 105.3},
        {P, true, 123456, 98.5, 97.3, 96.2, 130000, 121000, 117000, 112000, 116.0, 105.3},
        // Missing rates, A and E 100,000.
        {C, false, 100000, 98, 0, 97, 100000, 98000, 0, 95100, 105.2, 100.0},
        {C, true, 100000, 98, 0, 97, 100000, 98000, 0, 95000, 105.2, 100.0},
        {C, true, 100000, 0, 0, 97, 100000, 0, 0, 97000, 103.0, 100.0},
        {C, false, 100000, 0, 0, 0, 100000, 0, 0, 0, 0.0, 100.0},
        {P, false, 100000, 0, 98, 97, 100000, 0, 98000, 95100, 105.2, 100.0},
        {P, true, 100000, 0, 98, 97, 100000, 0, 98000, 95000, 105.2, 100.0},
        {P, false, 100000, 98, 0, 97, 100000, 98000, 0, 95100, 105.2, 100.0},
        {P, true, 100000, 0, 0, 96, 100000, 0, 0, 96000, 104.1, 100.0},
        {S, false, 100000, 0, 97, 0, 100000, 0, 97000, 0, 0.0, 100.0},
        {S, true, 100000, 98, 0, 96, 100000, 98000, 0, 96000, 104.1, 100.0},
        // E = 0 and A = 0 give zeros.
        {C, false, 100000, 98, 97, 96, 0, 98000, 95100, 91300, 0.0, 0.0},
        {S, false, 0, 98, 97, 96, 100000, 0, 0, 0, 0.0, 0.0},
        {P, true, 0, 98, 97, 96, 100000, 0, 0, 0, 0.0, 0.0},
        // Rates of 100 carry A rounded; 999 stays 999.
        {C, false, 123456, 100, 100, 100, 123456, 123000, 123000, 123000, 100.4, 100.0},
        {P, false, 999, 100, 100, 100, 999, 999, 999, 999, 100.0, 100.0},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i++);
        const auto out = ComputeRow(RowInputs{c.a, c.rb, c.rc, c.rd, c.e}, c.method, c.truncate);
        EXPECT_EQ(out.priceB, c.b);
        EXPECT_EQ(out.priceC, c.c);
        EXPECT_EQ(out.priceD, c.d);
        EXPECT_DOUBLE_EQ(out.ratioED, c.ed);
        EXPECT_DOUBLE_EQ(out.ratioEA, c.ea);
    }
}

// The factor is rounded half up to three decimals whatever the rounding choice:
// 98.75 gives 0.988 (price 98,800, not 98,700), 97.44 gives 0.974.
TEST(TrendComputation, FactorsRoundHalfUpUnderBothChoices)
{
    for (bool truncate : {false, true}) {
        const auto out = ComputeRow(RowInputs{100000, 98.75, 97.44, 0, 0}, Method::StandardTimesEachRate, truncate);
        EXPECT_EQ(out.priceB, 98800) << truncate;
        EXPECT_EQ(out.priceC, 97400) << truncate;
    }
}

// Rate C is missing and rate D is 100, so D stays at 98,800 and the rounding choice affects the
// ratio alone.
TEST(TrendComputation, RatiosToOneDecimalRoundedOrTruncated)
{
    // 105,000 ÷ 98,800 = 106.275…%.
    EXPECT_DOUBLE_EQ(ComputeRow(RowInputs{100000, 98.8, 0, 100, 105000}, Method::Step, false).ratioED, 106.3);
    EXPECT_DOUBLE_EQ(ComputeRow(RowInputs{100000, 98.8, 0, 100, 105000}, Method::Step, true).ratioED, 106.2);
    // The ratio E to A needs no rates, so they can all be zero.
    EXPECT_DOUBLE_EQ(ComputeRow(RowInputs{98800, 0, 0, 0, 105000}, Method::Step, false).ratioEA, 106.3);
    EXPECT_DOUBLE_EQ(ComputeRow(RowInputs{98800, 0, 0, 0, 105000}, Method::Step, true).ratioEA, 106.2);
}

TEST(TrendStatistics, SkipsZerosAndRoundsAveragesByColumn)
{
    // Zeros are left out of the count as well as the sum: rate B has two values in three rows,
    // 195.55 ÷ 2 = 97.775. Counting the empty row would give 65.2.
    std::vector<trend::ValueRow> rows(3);
    rows[0] = {100000, 98.25, 98000, 0, 0, 0, 0, 0, 120000, 120.0};
    rows[1] = {};  // an empty row counts nowhere
    rows[2] = {123457, 97.3, 0, 0, 0, 0, 0, 0, 0, 0};
    const auto s = trend::ComputeStatistics(rows);
    EXPECT_EQ(s[0].maximum, 123457);
    EXPECT_EQ(s[0].minimum, 100000);
    EXPECT_EQ(s[0].average, 111729);  // 111,728.5 to a whole number
    EXPECT_DOUBLE_EQ(s[1].maximum, 98.25);
    EXPECT_DOUBLE_EQ(s[1].minimum, 97.3);
    EXPECT_DOUBLE_EQ(s[1].average, 97.8);  // 97.775 to one decimal
    // A single value is maximum, minimum and average.
    EXPECT_EQ(s[2].maximum, 98000);
    EXPECT_EQ(s[2].minimum, 98000);
    EXPECT_EQ(s[2].average, 98000);
    EXPECT_DOUBLE_EQ(s[9].average, 120.0);
    // A column with nothing but zeros gives zeros.
    EXPECT_EQ(s[3].maximum, 0);
    EXPECT_EQ(s[3].minimum, 0);
    EXPECT_EQ(s[3].average, 0);
}

TEST(TrendStatistics, EmptyTableGivesZeros)
{
    // With no values the count is zero, which must not reach the division for the average.
    for (const auto& c : trend::ComputeStatistics({})) {
        EXPECT_EQ(c.maximum, 0);
        EXPECT_EQ(c.minimum, 0);
        EXPECT_EQ(c.average, 0);
    }
}

}  // namespace

}  // namespace trend_computation_test
