// Group codes counted down the list, and the class a row's marks give.

#include "groups/group_records.h"

#include "test_support.h"

namespace group_codes_test {

namespace {

using groups::Marks;

Marks mark(int cls)
{
    Marks m;
    if (cls >= 1 && cls <= 4) m[cls - 1] = groups::MarkOf(cls);
    return m;
}

std::vector<Marks> rowsOf(std::initializer_list<int> classes)
{
    std::vector<Marks> rows;
    for (int c : classes) rows.push_back(mark(c));
    return rows;
}

TEST(GroupCodes, TheElevenRowExample)
{
    const auto rows = rowsOf({1, 2, 3, 4, 4, 0, 3, 2, 4, 1, 4});
    const std::vector<QString> expected{
        "001000000000", "001001000000", "001001001000", "001001001001", "001001001002", "",
        "001001002000", "001002000000", "001002000001", "002000000000", "002000000001"};
    EXPECT_EQ(groups::AssignGroupCodes(rows), expected);
    // A second assignment over the same marks gives the same codes.
    EXPECT_EQ(groups::AssignGroupCodes(rows), expected);
}

TEST(GroupCodes, LevelsWithoutAMarkAboveCountAsZero)
{
    struct Case {
        std::initializer_list<int> classes;
        std::vector<QString> codes;
    };
    const Case cases[] = {
        // A first mark "●": no key site above it.
        {{2, 3, 4}, {"000001000000", "000001001000", "000001001001"}},
        // "○" directly under "●": no representative between them.
        {{1, 2, 4, 4, 3, 4},
         {"001000000000", "001001000000", "001001000001", "001001000002", "001001001000", "001001001001"}},
        // A representative before any large representative of its key site.
        {{1, 3, 2, 3}, {"001000000000", "001000001000", "001001000000", "001001001000"}},
        // A new key site starts every lower count again.
        {{2, 2, 1, 2}, {"000001000000", "000002000000", "001000000000", "001001000000"}},
    };
    for (const Case& c : cases) EXPECT_EQ(groups::AssignGroupCodes(rowsOf(c.classes)), c.codes);
}

TEST(GroupCodes, ACountAboveNineHundredNinetyNineKeepsAllItsDigits)
{
    std::vector<Marks> rows{mark(1), mark(2), mark(3)};
    for (int i = 0; i < 1000; ++i) rows.push_back(mark(4));
    const auto codes = groups::AssignGroupCodes(rows);
    EXPECT_EQ(codes[3 + 998], QStringLiteral("001001001999"));
    EXPECT_EQ(codes[3 + 999], QStringLiteral("0010010011000"));
}

TEST(GroupCodes, MarksAndClasses)
{
    EXPECT_EQ(groups::MarkOf(1), QStringLiteral("★"));
    EXPECT_EQ(groups::MarkOf(2), QStringLiteral("●"));
    EXPECT_EQ(groups::MarkOf(3), QStringLiteral("◎"));
    EXPECT_EQ(groups::MarkOf(4), QStringLiteral("○"));
    EXPECT_EQ(groups::MarkOf(0), QString());
    EXPECT_EQ(groups::MarkOf(9), QString());
    for (int c = 0; c <= 4; ++c) EXPECT_EQ(groups::ClassOfMarks(mark(c)), c);
    // A mark in the wrong column is no mark; two marks give the rightmost class.
    EXPECT_EQ(groups::ClassOfMarks(Marks{QStringLiteral("●"), QString(), QString(), QString()}), 0);
    EXPECT_EQ(groups::ClassOfMarks(Marks{QStringLiteral("★"), QString(), QStringLiteral("◎"), QString()}), 3);
    // The code assignment takes the leftmost of two marks.
    EXPECT_EQ(groups::AssignGroupCodes({Marks{QStringLiteral("★"), QString(), QStringLiteral("◎"), QString()}}),
              std::vector<QString>{"001000000000"});
}

}  // namespace

}  // namespace group_codes_test
