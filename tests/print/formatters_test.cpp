/*
 * Holds the print formatters to exact texts, blanks and full-width characters included, mostly
 * through tables of cases run in a loop. Some of the formatters also rewrite an argument they are
 * given; those tables carry the value expected afterwards, and their loops pass a fresh copy for
 * each case. The tests stand apart from one another except for the runtime state, which the
 * prefecture test sets and puts back.
 */
#include "test_support.h"

#include "common/runtime_state.h"
#include "print/PRINT_V7.h"
#include "print/kl_print.h"

namespace formatters_test {

namespace {

using vb::Variant;

TEST(PrintFormatters, ChangeRate)
{
    // The value is an index with 100 as no change: 102.46 is 2.46 above and prints +2.5, while
    // 99.95 is 0.05 below and prints -0.1, the half going away from zero. Zero, null and text that
    // is no number print nothing; numeric text counts as its number.
    const std::pair<Variant, const char*> cases[] = {
        {100, "(0.0)"},        {0, ""},     {102.46, "(+2.5)"}, {97, "(-3.0)"},    {"101.04", "(+1.0)"},
        {Variant::null(), ""}, {"abc", ""}, {99.95, "(-0.1)"},  {200, "(+100.0)"},
    };
    for (const auto& [v, expected] : cases)
        EXPECT_EQ(PRINT_V7::FormatChangeRate(v), QString::fromUtf8(expected)) << v.toText().toStdString();
}

TEST(PrintFormatters, Pairs)
{
    // Only the last two arguments show here. A zero half leaves two blanks, and 0.4 rounds to
    // zero, so that pair is empty altogether.
    EXPECT_EQ(PRINT_V7::FormatPairBlankZero(1, 2, 3, 0, 200), QStringLiteral("(  ,200)"));
    EXPECT_EQ(PRINT_V7::FormatPairBlankZero(0, 0, 0, 60, 0), QStringLiteral("(60,  )"));
    EXPECT_EQ(PRINT_V7::FormatPairBlankZero(0, 0, 0, 0.4, 0), QString());
    EXPECT_EQ(PRINT_V7::FormatPairBlankZero(0, 0, 0, 60.5, 200.5), QStringLiteral("(60,200)"));  // halves to even
    // A later number that isn't zero replaces its earlier counterpart: 80 takes the place of 60,
    // while the 0 after it leaves 200 standing. Here a zero half prints as 0 instead of blanks.
    EXPECT_EQ(PRINT_V7::FormatPair("x", 60, 200, 0, 0, ""), QStringLiteral("(60,200)"));
    EXPECT_EQ(PRINT_V7::FormatPair("x", 60, 200, 80, 0, ""), QStringLiteral("(80,200)"));
    EXPECT_EQ(PRINT_V7::FormatPair("x", 0, 0, 0, 300, ""), QStringLiteral("(0,300)"));
    EXPECT_EQ(PRINT_V7::FormatPair("x", 0, 0, 0, 0, ""), QString());
}

TEST(PrintFormatters, ZoningRatios)
{
    struct Case {
        Variant zoning;
        Variant c1, f1, c2, f2;
        std::optional<Variant> area;
        const char* expected;
        Variant zoningAfter;
    };
    // The first pair wins when filled (40,80 over 50,100); at 0,0 the second is used. What a
    // half-filled pair prints depends on the zoning: 60 alone gives nothing for 調整 but "(60,  )"
    // for 工専. A blank or 無 zoning becomes 専 when the area is 市街化調整区域 or （都）, and stays blank for
    // 市街化区域.
    const Case cases[] = {
        {"１低専", 0, 0, 50, 100, std::nullopt, "(50,100)", "１低専"},
        {"商業", 0, 0, 0, 400, std::nullopt, "(400)", "商業"},
        {"", 0, 0, 0, 0, Variant("市街化調整区域"), "(  ,  )", "専"},
        {"無", 0, 0, 0, 0, Variant("（都）"), "(  ,  )", "専"},
        {"", 0, 0, 0, 0, Variant("市街化区域"), "", ""},
        {"1低専", 40, 80, 50, 100, std::nullopt, "(40,80)", "1低専"},  // half-width digits widen
        {"近商", 80, 0, 0, 0, std::nullopt, "", "近商"},
        {"近商", 80, 300, 0, 0, std::nullopt, "(80,300)", "近商"},
        {"準工", 0, 200, 0, 0, std::nullopt, "(200)", "準工"},
        {"調整", 60, 0, 0, 0, std::nullopt, "", "調整"},
        {"調整", 60, 200, 0, 0, std::nullopt, "(200)", "調整"},
        {"工専", 60, 0, 0, 0, std::nullopt, "(60,  )", "工専"},
    };
    for (const Case& c : cases) {
        Variant z = c.zoning;
        EXPECT_EQ(PRINT_V7::FormatZoningRatios(z, c.c1, c.f1, c.c2, c.f2, c.area), QString::fromUtf8(c.expected))
            << c.zoning.toText().toStdString();
        EXPECT_EQ(z, c.zoningAfter) << c.zoning.toText().toStdString();
    }
}

TEST(PrintFormatters, PrefectureKind)
{
    struct Case {
        int prefecture;
        Variant value, kind;
        const char* expected;
    };
    // With kind 1 the prefecture code picks the ending: 1, 13, 26 and 27 have their own, and the
    // others here, 0 included, get 県. Kinds 13 and 20 add none, and an empty or zero value stays
    // empty.
    const Case cases[] = {
        {1, "北海道", 1, "北海道(道)"},
        {13, "東京", 1, "東京(都)"},
        {26, "京都", 1, "京都(府)"},
        {27, "大阪", 1, "大阪(府)"},
        {14, "神奈川", 1, "神奈川(県)"},
        {0, "某", 1, "某(県)"},
        {13, "東京", 13, "東京"},
        {1, 123, 20, "123"},
        {14, "", 1, ""},
        {14, 0, 1, ""},
        {14, 5, 1, "5(県)"},
    };
    for (const Case& c : cases) {
        // The formatter takes the code from the shared state, not from an argument, so it must be
        // set before the call.
        kelst::State().DefaultPrefectureCode = c.prefecture;
        EXPECT_EQ(PRINT_V7::AppendPrefectureKind(c.value, c.kind), QString::fromUtf8(c.expected));
    }
    // Without this the last case's code, 14, would carry over into later tests of the same run. A
    // failed EXPECT_EQ doesn't leave the loop, so the reset is still reached.
    kelst::ResetState();
}

TEST(PrintFormatters, NumberByFormat)
{
    struct Case {
        Variant value;
        const char* format;
        const char* expected;
        const char* formatAfter;
    };
    // A slash in the format is for zero: 0 prints "／  " and leaves the format alone, while 7.25
    // turns the slash into 0 in the caller's format and prints 7.3. Without a slash, zero prints
    // nothing.
    const Case cases[] = {
        {12.5, "##0.0", "12.5", "##0.0"},
        {0, "##0.0", "", "##0.0"},
        {0, "##/.0", "／  ", "##/.0"},
        {3, "#.##", "3", "#.##"},
        {0.25, "#.##", "0.25", "#.##"},
        {7.25, "##/.0", "7.3", "##0.0"},
        {1234567, "#,##0", "1,234,567", "#,##0"},
        {-2.5, "0.0", "-2.5", "0.0"},
        {0, "#.##", "", "#.##"},
        {Variant::null(), "0.0", "", "0.0"},
    };
    for (const Case& c : cases) {
        QString f = QString::fromUtf8(c.format);
        EXPECT_EQ(PRINT_V7::FormatNumber(c.value, f), QString::fromUtf8(c.expected)) << c.format;
        EXPECT_EQ(f, QString::fromUtf8(c.formatAfter)) << c.format;
    }
}

TEST(PrintFormatters, AreaTexts)
{
    struct Case {
        const char* area;
        const char* zoning;
        const char* expected;
        const char* zoningAfter;
    };
    // The area becomes a short prefix, or none for 市街化区域; an unknown area stands as written. A
    // zoning that means "none" is emptied in the caller's string too, and the prefix keeps its
    // trailing blank.
    const Case cases[] = {
        {"市街化調整区域", "１低専", "｢調区｣ １低専", "１低専"},
        {"非線引都市計画区域", "無", "(都) ", ""},
        {"市街化区域", "商業", "商業", "商業"},
        {"市街化区域", "無指定 ", "", ""},
        {"都市計画区域外", "指定無", "都計外 ", ""},
        {"未線引都市計画区域", "１住居", "(都) １住居", "１住居"},
        {"その他", "準工", "その他 準工", "準工"},
    };
    for (const Case& c : cases) {
        QString area = QString::fromUtf8(c.area), zoning = QString::fromUtf8(c.zoning);
        EXPECT_EQ(PRINT_V7::NormalizeAreaText(area, zoning), QString::fromUtf8(c.expected)) << c.area;
        EXPECT_EQ(zoning, QString::fromUtf8(c.zoningAfter)) << c.area;
    }
}

TEST(PrintFormatters, HeightDifference)
{
    struct Case {
        Variant kind, from, to, suffix;
        const char* expected;
    };
    // A zero second height drops the range, but a zero first height is written 0.0 when the second
    // isn't zero. With both zero only the kind remains; a null height empties the whole text.
    const Case cases[] = {
        {"等高 ", 0, 0, " 北側 ", "等高北側"},
        {"高低差", 1.5, 2, "低い", "高低差 ( 1.5 ～ 2 m 低い)"},
        {"高低差  ", 0.5, 0, "高い", "高低差 ( 0.5 m 高い)"},
        {"高低差", 0, 3, "低い", "高低差 ( 0.0 ～ 3 m  低い)"},
        {"高低差", 0, 0, "低い", "高低差"},
        {"高低差", Variant::null(), 2, "低い", ""},
        {"高低差", 0.25, 0, "", "高低差 ( 0.3 m )"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kl_print::FormatHeightDifference(c.kind, c.from, c.to, c.suffix), QString::fromUtf8(c.expected))
            << c.expected;
}

TEST(PrintFormatters, DistanceAndTrimmedNumber)
{
    struct Case {
        double metres;
        const char* expected;
        double after;
    };
    // From 1000 up the caller's variable is itself divided into kilometres, unrounded: 12345
    // becomes 12.345 while the text says 12.35. The unit is chosen before rounding, so 999.999
    // still prints in metres, as 1,000.
    const Case cases[] = {{50, "50 ｍ", 50}, {49.9, "至　近", 49.9},     {1500, "1.5 ㎞", 1.5},
                          {0, "", 0},        {-10, "至　近", -10},       {999.999, "1,000 ｍ", 999.999},
                          {1000, "1 ㎞", 1}, {12345, "12.35 ㎞", 12.345}};
    for (const Case& c : cases) {
        double m = c.metres;
        EXPECT_EQ(kl_print::FormatDistance(m), QString::fromUtf8(c.expected)) << c.metres;
        EXPECT_DOUBLE_EQ(m, c.after);
    }
    // As a double, 1.005 lies slightly below its decimal value, so 1.01 requires rounding by the
    // decimal digits.
    const std::pair<double, const char*> trims[] = {{1234, "1,234"}, {1234.5, "1,234.5"},
                                                    {0.5, "0.5"},    {1.234, "1.23"},
                                                    {-0.5, "-.5"},   {0, ""},
                                                    {1.005, "1.01"}, {123456789.123, "123,456,789.12"}};
    for (auto [v, expected] : trims) EXPECT_EQ(kl_print::FormatNumberTrim(v), QString::fromUtf8(expected)) << v;
}

TEST(PrintFormatters, SiteNumber)
{
    struct Case {
        const char* text;
        double first, second;
        const char* expected;
    };
    // A zero number is left out, but the dash stays between a text and a lone second number.
    // Standing alone, the second number is written full-width.
    const Case cases[] = {
        {"", 12, 3, "12－3"}, {"中央 ", 0, 0, "中央"},   {"中央", 12, 3, "中央12－3"},
        {"", 0, 7, "７"},     {"中央", 12, 0, "中央12"}, {"中央", 0, 5, "中央－5"},
        {"", 0, 0, ""},
    };
    for (const Case& c : cases) {
        double a = c.first, b = c.second;
        EXPECT_EQ(kl_print::FormatSiteNumber(nullptr, QString::fromUtf8(c.text), a, b), QString::fromUtf8(c.expected))
            << c.text << c.first << c.second;
    }
}

}  // namespace

}  // namespace formatters_test
