/*
 * Checks price ranks, item sort keys and site labels against fixed tables. The functions under
 * test get plain values and return a result, so no fixture, folder or database is needed.
 */
#include "memoprice/memo_sorting.h"

#include <gtest/gtest.h>

#include <tuple>

namespace memo_sorting_test {

namespace {

TEST(PriceRanks, EqualPricesShareARankAndTheNextSkipsAhead)
{
    struct Case {
        std::vector<double> prices;
        std::vector<int> ranks;
    };
    // A rank is one more than the number of higher prices: in 300, 200, 200, 100 the last has
    // three above it and gets 4. A price of 0 is not ranked and stays 0.
    const Case cases[] = {
        {{300, 200, 200, 100}, {1, 2, 2, 4}},
        {{500, 500, 500}, {1, 1, 1}},
        {{300, 200, 0, 0}, {1, 2, 0, 0}},
        {{0, 0}, {0, 0}},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(memoprice::AssignPriceRanks(c.prices), c.ranks);
}

TEST(ItemSortKeys, ChoicePositionBlankAndOtherText)
{
    // A match gives its position counted from 1, plus 2, in two digits: 商業 is first and gives 03,
    // 住宅 first matches in third place and gives 05. Blank text gives 0 although the list has a
    // blank entry.
    const QStringList choices{QStringLiteral("商業"), QString(), QStringLiteral(" 住宅 "), QStringLiteral("住宅")};
    EXPECT_EQ(memoprice::ItemSortKey(QString(), choices), QStringLiteral("0"));
    EXPECT_EQ(memoprice::ItemSortKey(QStringLiteral("商業"), choices), QStringLiteral("03"));
    // Trimmed on both sides; the first matching row counts.
    EXPECT_EQ(memoprice::ItemSortKey(QStringLiteral("住宅 "), choices), QStringLiteral("05"));
    EXPECT_EQ(memoprice::ItemSortKey(QStringLiteral("工業"), choices), QStringLiteral("工業"));
}

}  // namespace

namespace {

TEST(SiteLabel, NumberTextAndItsTwoNumbers)
{
    // The dash appears only with a second number that is not 0. When that number stands alone it
    // is written in full-width digits without a dash.
    const std::tuple<const char*, double, double, const char*> cases[] = {
        {"12", 3, 4, "12 3 － 4"}, {"12", 3, 0, "12 3"}, {"12", 0, 4, "12 － 4"}, {"", 3, 4, " 3 － 4"},
        {"", 0, 4, "４"},          {"", 0, 0, ""},       {"中央 ", 0, 0, "中央"}, {"", 0, 120, "１２０"}};
    for (const auto& [text, n1, n2, label] : cases)
        EXPECT_EQ(kelst::FormatSiteNumberForDisplay(QString::fromUtf8(text), n1, n2), QString::fromUtf8(label))
            << text << " " << n1 << " " << n2;
}

}  // namespace

}  // namespace memo_sorting_test
