/*
 * Pins the arithmetic of the memo-price corrections and the settings file that chooses it. The
 * first half passes price A, three percentage rates, a method and a rounding option to
 * CorrectedPrices and compares the three results; the ratio and rate factor helpers are checked on
 * their own. The second half reads and writes the ini file that holds the method and the rounding.
 * Expected prices are exact, so a change in the order of rounding shows as a failure.
 */
#include "memoprice/memo_computation.h"

#include <gtest/gtest.h>

#include <QFile>
#include <array>
#include "test_support.h"

namespace memo_computation_test {

using memoprice::CorrectedPrices;
using memoprice::CorrectionCalcMethod;
using memoprice::CorrectionRoundingOption;

namespace {

struct CorrectionCase {
    CorrectionCalcMethod method;
    CorrectionRoundingOption option;
    std::array<double, 3> expected;
};

// Each price is A times the product of the factors so far, not the rounded price before it: ② =
// 123456 × 1.024 × 1.015 = 128315.2.
constexpr auto Chain = CorrectionCalcMethod::ChainProduct;
// Each price starts from the one before it after rounding: under R5 ① is 126000, and 126000 ×
// 1.015 = 127890 is cut to 127000, from which ③ is taken.
constexpr auto Previous = CorrectionCalcMethod::PreviousTimesRate;
// Each price starts from A with its own factor alone: ② = 123456 × 1.015 = 125307.84.
constexpr auto EachRate = CorrectionCalcMethod::StandardTimesEachRate;
constexpr auto R4 = CorrectionRoundingOption::RoundThreeSignificant;
constexpr auto R5 = CorrectionRoundingOption::TruncateThreeSignificant;
constexpr auto R6 = CorrectionRoundingOption::TruncateRateAndYen;
// Under Chain ① keeps three significant digits and the later prices are cut to hundreds, so 128315
// becomes 128300.
constexpr auto R7 = CorrectionRoundingOption::TruncateHundredsFromSecond;
// Tens show under Chain only, where 126418.9 goes to 126420; with the other two methods the
// expected prices equal those of R4.
constexpr auto R8 = CorrectionRoundingOption::RoundToTens;
constexpr auto R10 = CorrectionRoundingOption::TruncateToYen;

class WorkedExample : public ::testing::TestWithParam<CorrectionCase> {};

TEST_P(WorkedExample, ComesOutToTheYen)
{
    const CorrectionCase& c = GetParam();
    const auto got = CorrectedPrices(123456, {102.35, 101.5, 100.8}, c.method, c.option);
    EXPECT_EQ(got[0], c.expected[0]);
    EXPECT_EQ(got[1], c.expected[1]);
    EXPECT_EQ(got[2], c.expected[2]);
}

// All 18 pairs of the three calculating methods and the six options. Locked has its own test
// below.
INSTANTIATE_TEST_SUITE_P(
    EveryMethodAndOption, WorkedExample,
    ::testing::Values(
        CorrectionCase{Chain, R4, {126000, 128000, 129000}}, CorrectionCase{Chain, R5, {126000, 128000, 129000}},
        CorrectionCase{Chain, R6, {126418, 128270, 129258}}, CorrectionCase{Chain, R7, {126000, 128300, 129300}},
        CorrectionCase{Chain, R8, {126420, 128320, 129340}}, CorrectionCase{Chain, R10, {126418, 128315, 129341}},
        CorrectionCase{Previous, R4, {126000, 128000, 129000}}, CorrectionCase{Previous, R5, {126000, 127000, 128000}},
        CorrectionCase{Previous, R6, {126418, 128314, 129340}}, CorrectionCase{Previous, R7, {126000, 128000, 129000}},
        CorrectionCase{Previous, R8, {126000, 128000, 129000}}, CorrectionCase{Previous, R10, {126418, 128314, 129340}},
        CorrectionCase{EachRate, R4, {126000, 125000, 124000}}, CorrectionCase{EachRate, R5, {126000, 125000, 124000}},
        CorrectionCase{EachRate, R6, {126418, 125307, 124443}}, CorrectionCase{EachRate, R7, {126000, 125000, 124000}},
        CorrectionCase{EachRate, R8, {126000, 125000, 124000}},
        CorrectionCase{EachRate, R10, {126418, 125307, 124443}}));

TEST(MemoComputation, RatioIsHalfUpToOneDecimalAndBlankWithoutADivisor)
{
    EXPECT_DOUBLE_EQ(memoprice::PriceRatio(123456, 118000), 104.6);
    EXPECT_EQ(memoprice::PriceRatio(123456, 0), 0.0);
    EXPECT_EQ(memoprice::PriceRatio(0, 118000), 0.0);
    // 1 / 8 × 100 = 12.5 exactly; 1 / 16 × 100 = 6.25 goes up to 6.3.
    EXPECT_DOUBLE_EQ(memoprice::PriceRatio(1, 16), 6.3);
}

TEST(MemoComputation, RateFactorIsHalfUpToAThousandth)
{
    // 102.35 / 100 = 1.0235 is a half at the fourth decimal and must go up; a factor left at
    // 1.0235 would make ① 126357 instead of 126418.
    EXPECT_DOUBLE_EQ(memoprice::RateFactor(102.35), 1.024);
    EXPECT_DOUBLE_EQ(memoprice::RateFactor(101.5), 1.015);
    EXPECT_DOUBLE_EQ(memoprice::RateFactor(100.8), 1.008);
    EXPECT_DOUBLE_EQ(memoprice::RateFactor(99.95), 1.0);
}

TEST(MemoComputation, SmallPriceRoundsToTheYenUnderThreeSignificantDigits)
{
    // 950 × 1.013 = 962.35, whose three significant digits already reach the yen.
    const auto got = CorrectedPrices(950, {101.3, 0, 0}, EachRate, R4);
    EXPECT_EQ(got[0], 962.0);
    EXPECT_EQ(got[1], 0.0);
}

TEST(MemoComputation, BlankRateIsFactorOneForTheLaterPrices)
{
    // Chain with ② blank: ③ = A × f1 × f3.
    auto got = CorrectedPrices(123456, {102.35, 0, 100.8}, Chain, R10);
    EXPECT_EQ(got[0], 126418.0);
    EXPECT_EQ(got[1], 0.0);
    EXPECT_EQ(got[2], 127430.0);  // 123456 × 1.024 × 1.008 = 127430.29…
    // Previous with ① blank: ② = A × f2.
    got = CorrectedPrices(123456, {0, 101.5, 0}, Previous, R10);
    EXPECT_EQ(got[0], 0.0);
    EXPECT_EQ(got[1], 125307.0);
    EXPECT_EQ(got[2], 0.0);
}

TEST(MemoComputation, NoPriceAOrLockedGivesNothing)
{
    for (auto m : {Chain, Previous, EachRate}) {
        const auto got = CorrectedPrices(0, {102.35, 101.5, 100.8}, m, R4);
        EXPECT_EQ(got, (std::array<double, 3>{0, 0, 0}));
    }
    const auto locked = CorrectedPrices(123456, {102.35, 101.5, 100.8}, CorrectionCalcMethod::Locked, R4);
    EXPECT_EQ(locked, (std::array<double, 3>{0, 0, 0}));
}

}  // namespace

namespace {

class CorrectionOptionsTest : public testsupport::AppTest {};

TEST_F(CorrectionOptionsTest, MissingFileGivesLockedAndRoundHalfUp)
{
    const auto o = memoprice::ReadCorrectionOptions(path(QStringLiteral("Kelst012.ini")));
    EXPECT_EQ(o.method, CorrectionCalcMethod::Locked);
    EXPECT_EQ(o.rounding, R4);
}

TEST_F(CorrectionOptionsTest, StoredChoiceIsReadAndWrittenBackAsExactlyFiveKeys)
{
    const QString ini = memoprice::CorrectionSettingsPath(appFolder(), 12);
    EXPECT_TRUE(ini.endsWith(QStringLiteral("Kelst012.ini")));
    ASSERT_TRUE(testsupport::writeBytes(ini,
                                        "[kl_03]\r\nOption3(0)=0\r\nOption3(2)=1\r\nOption3(3)=0\r\n"
                                        "Option3(9)=0\r\nHasuOpt=7\r\n"));
    const auto o = memoprice::ReadCorrectionOptions(ini);
    EXPECT_EQ(o.method, Chain);
    EXPECT_EQ(o.rounding, R7);

    // With the file removed first, the five keys can come only from the write and not from the
    // text laid down above.
    QFile::remove(ini);
    memoprice::WriteCorrectionOptions(ini, o);
    const QStringList lines =
        QString::fromLatin1(testsupport::readBytes(ini)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("[kl_03]"), QStringLiteral("Option3(0)=0"),
                                  QStringLiteral("Option3(2)=1"), QStringLiteral("Option3(3)=0"),
                                  QStringLiteral("Option3(9)=0"), QStringLiteral("HasuOpt=7")}));
}

TEST_F(CorrectionOptionsTest, UnknownRoundingIndexReadsAsHalfUp)
{
    const QString ini = path(QStringLiteral("Kelst001.ini"));
    ASSERT_TRUE(testsupport::writeBytes(ini, "[KL_03]\r\nOption3(9)=1\r\nHasuOpt=3\r\n"));
    const auto o = memoprice::ReadCorrectionOptions(ini);
    EXPECT_EQ(o.method, EachRate);  // section names are matched without regard to case
    EXPECT_EQ(o.rounding, R4);
}

}  // namespace

}  // namespace memo_computation_test
