/*
 * Holds the rounding, number reading, byte counting and array bound helpers to results worked out
 * beforehand. Most tests walk a local table of inputs and expected values, and the checks after a
 * table cover what a row cannot say, such as a raised error or a Null. A call that must fail runs
 * inside errorOf, which gives the number of the error raised, or 0 when none was. The tests use no
 * fixture and hand nothing to each other, so their order does not matter.
 */
#include "test_support.h"

#include "common/value_conversion.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <QDate>
#include <QStringList>

#include <cmath>
#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace value_conversion_test {

using testsupport::errorOf;
using testsupport::u8;

namespace {

// One call and its result. Modes 1 and 2 round to a multiple of ten to the power of digits, 1 to
// the nearest and 2 downwards. Modes 3 and 4 keep three significant digits, 3 by rounding and 4 by
// cutting towards zero.
struct RoundCase {
    double value;
    std::int16_t mode;
    // Positive values round left of the decimal point: 2 turns 12345 into 12300, while -1 turns
    // 4.35 into 4.4.
    std::int16_t digits;
    // With 0 the value first goes to four decimals: 0.49995 becomes 0.5, and mode 1 then gives 1.
    // With 1 that pass is left out and the same value gives 0.
    std::int16_t skipCurrency;
    double expected;
};

TEST(RoundValue, Table)
{
    // The first rows depend on the scaled value being held in single precision. 1.005 times 100
    // falls just short of 100.5 as a double but is 100.5 as a single, so it rounds to 1.01. Halves
    // in mode 1 go upwards, so -2.5 gives -2, whereas mode 3 takes -0.5 to -1.
    const RoundCase cases[] = {
        // single precision decides these
        {0.29, 2, -2, 0, 0.29},
        {1.005, 1, -2, 0, 1.01},
        {1677721.65, 1, -1, 0, 1677721.6},
        {123456789012.0, 2, 3, 0, 123456792000.0},
        {1239999.97, 4, 0, 0, 1240000},
        // powers of ten and significant digits
        {12345, 1, 2, 0, 12300},
        {12355, 1, 1, 0, 12360},
        {12345, 2, 3, 0, 12000},
        {4.35, 1, -1, 0, 4.4},
        {4.35, 2, -1, 0, 4.3},
        {2.5, 1, 0, 0, 3},
        {2.7, 2, 0, 0, 2},
        {123456, 3, 0, 0, 123000},
        {123567, 3, 0, 0, 124000},
        {123567, 4, 0, 0, 123000},
        {999.5, 3, 0, 0, 1000},
        {999.5, 4, 0, 0, 999},
        {1000, 3, 0, 0, 1000},
        {0.5, 3, 0, 0, 1},
        // sign
        {-123456, 3, 0, 0, -123000},
        {-2.5, 1, 0, 0, -2},
        {-0.5, 3, 0, 0, -1},
        {-2.3, 2, 0, 0, -3},
        {-2.35, 2, -1, 0, -2.4},
        {-1234.5, 4, 0, 0, -1230},
        {-0.3, 3, 0, 0, 0},
        // zero and unknown modes
        {0, 1, 0, 0, 0},
        {0.00004, 1, 0, 0, 0},
        {5, 0, 0, 0, 0},
        {5, 7, 0, 0, 0},
        // the four-decimal pass, done or skipped
        {0.49995, 1, 0, 0, 1},  // becomes 0.5
        {0.49995, 1, 0, 1, 0},
        {2.00005, 1, -4, 0, 2},  // a half goes to the even multiple
        {2.00005, 1, -4, 1, 2.0001},
        {0.00005, 1, -4, 0, 0},
        {0.00005, 1, -4, 1, 0.0001},
        {1e15, 1, 0, 1, 1e15},
    };
    for (const auto& c : cases) {
        const double got = CALCLIB::RoundValue(c.value, c.mode, c.digits, c.skipCurrency);
        EXPECT_DOUBLE_EQ(got, c.expected)
            << c.value << " mode " << c.mode << " digits " << c.digits << " skip " << c.skipCurrency;
        // EXPECT_DOUBLE_EQ takes -0.0 and 0.0 as equal, so the sign is looked at separately; -0.3
        // in mode 3 could leave one.
        EXPECT_FALSE(std::signbit(got) && got == 0.0) << "negative zero for " << c.value;
    }
}

// Modes 3 and 4 take their step from the size of the value itself, 1000 for 123456, so digits must
// make no difference at all.
TEST(RoundValue, SignificantDigitModesIgnoreDigits)
{
    for (double v : {123456.0, -98765.4, 999.5, 1239999.97, 0.7})
        for (std::int16_t mode : {3, 4})
            for (std::int16_t digits : {-3, 0, 2, 5})
                EXPECT_EQ(CALCLIB::RoundValue(v, mode, digits), CALCLIB::RoundValue(v, mode, 0)) << v;
}

TEST(RoundValue, OutOfRangeIsOverflow)
{
    // The four-decimal pass holds no more than about 922337203685477.58, so 1e15 overflows here,
    // though the table rounds it with that pass skipped.
    EXPECT_EQ(errorOf([] { CALCLIB::RoundValue(1e15, 1, 0); }), vb::err::Overflow);
    EXPECT_EQ(errorOf([] { CALCLIB::RoundValue(-1e15, 3, 0); }), vb::err::Overflow);
    EXPECT_EQ(errorOf([] { CALCLIB::RoundValue(922337203685477.0, 1, 0); }), 0);
    // The single-precision step cannot hold the scaled value.
    EXPECT_EQ(errorOf([] { CALCLIB::RoundValue(1e300, 1, -10, 1); }), vb::err::Overflow);
    // Ten to the power of 309 is beyond a double, so even a value of 5 overflows.
    EXPECT_EQ(errorOf([] { CALCLIB::RoundValue(5, 1, 309); }), vb::err::Overflow);
}

// The number is read from the start of the value's text, past commas and blanks, up to the first
// character that cannot belong to it. So true gives 0, as its text starts with a letter, and a
// date gives its year.
TEST(NullToNumber, ReadsTheLeadingNumber)
{
    struct Case {
        vb::Variant in;
        double expected;
    };
    const Case cases[] = {
        {u8("1,234.5円"), 1234.5},
        {"1 2 3", 123},
        {"&H10", 16},
        {"1D2", 100},
        {"abc", 0},
        {"-1,000", -1000},
        {" 12 ", 12},
        {1.5, 1.5},
        {std::int32_t(-7), -7},
        {true, 0},
        {123456.0, 123456},
        {std::int16_t(5), 5},
        {-0.0, 0},
        {vb::Variant(vb::Date{static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(2019, 5, 1)))}), 2019},
    };
    for (const auto& c : cases) {
        const vb::Variant r = DAV_EVI::NullToNumber(c.in);
        EXPECT_EQ(r.type(), vb::VarType::Double) << c.in.toText().toStdString();
        EXPECT_DOUBLE_EQ(r.numberValue(), c.expected) << c.in.toText().toStdString();
    }
    // With nothing to read, the result is a 16-bit zero and not the Double that the rows above
    // give.
    for (const vb::Variant& blank : {vb::Null, vb::Variant(), vb::Variant(QString())})
        EXPECT_EQ(DAV_EVI::NullToNumber(blank), vb::Variant(std::int16_t(0)));
    // A fraction reads as its fifteen-digit text does.
    EXPECT_EQ(DAV_EVI::NullToNumber(0.1 + 0.2).numberValue(), 0.3);
    EXPECT_FALSE(std::signbit(DAV_EVI::NullToNumber(-0.0).numberValue()));
}

// A double reads as its text does, whichever way it is read: rates, prices and areas
// of few digits, values of 16 and 17 digits, and values at the edges of the plain
// decimal form.
TEST(NullToNumber, ADoubleReadsAsItsText)
{
    std::vector<double> values = {0.1 + 0.2,
                                  1.0 / 3,
                                  -2.0 / 3,
                                  101.5,
                                  99.95,
                                  1e-4,
                                  9.99999999999999e-5,
                                  1.00000000000001e-4,
                                  0.000123456789012345,
                                  999999999999999.5,
                                  999999999999999.4,
                                  123456789012345.6,
                                  12345678901234.56,
                                  -0.5,
                                  5e-5,
                                  1e15 + 0.5,
                                  1e300,
                                  1e-300};
    std::mt19937_64 random(20251117);
    std::uniform_int_distribution<long long> digits(-99999999999999999, 99999999999999999);
    std::uniform_int_distribution<int> scale(0, 20);
    for (int i = 0; i < 20000; ++i) values.push_back(double(digits(random)) / std::pow(10.0, scale(random)));
    for (double d : values) {
        QString text = vb::Variant(d).toText();
        // NullToNumber reads past commas, as 1,234.5円 shows, so they are taken out before Val
        // reads the same text.
        text.remove(u',');
        const vb::Variant r = DAV_EVI::NullToNumber(d);
        ASSERT_EQ(r.type(), vb::VarType::Double);
        // The hexadecimal form shows the exact double, which the fifteen-digit text can hide.
        ASSERT_EQ(r.numberValue(), vb::Val(text)) << std::hexfloat << d << " " << text.toStdString();
    }
}

TEST(NullToEmpty, OnlyNullChanges)
{
    EXPECT_EQ(DAV_EVI::NullToEmpty(vb::Null), vb::Variant(QString()));
    EXPECT_EQ(DAV_EVI::NullToEmpty(std::int16_t(0)), vb::Variant(std::int16_t(0)));
    EXPECT_EQ(DAV_EVI::NullToEmpty(2.5), vb::Variant(2.5));
    EXPECT_EQ(DAV_EVI::NullToEmpty("x"), vb::Variant("x"));
    EXPECT_TRUE(DAV_EVI::NullToEmpty(vb::Variant()).isEmpty());
}

TEST(NumberText, WritesTheShortestText)
{
    const std::pair<double, QString> cases[] = {
        {12, QStringLiteral("12")}, {0.5, QStringLiteral("0.5")},       {-3, QStringLiteral("-3")},
        {0, QStringLiteral("0")},   {0.1 + 0.2, QStringLiteral("0.3")}, {123456789, QStringLiteral("123456789")},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(DAV_EVI::NumberText(value), text) << value;
}

// A value that is not a string is measured by its text, so -1.5 takes 4 bytes, and true takes 4 as
// well. Half-width katakana take one byte each.
TEST(ByteLength, CountsCodePage932Bytes)
{
    struct Case {
        vb::Variant in;
        std::int32_t bytes;
    };
    const Case cases[] = {
        {"abc", 3}, {u8("ｱｲｳ"), 3},     {u8("漢字"), 4},          {u8("①№～"), 6}, {u8("\u301C"), 2},
        {"", 0},    {vb::Variant(), 0}, {std::int32_t(12345), 5}, {-1.5, 4},       {true, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GLOBAL::GetByteLength(c.in), vb::Variant(c.bytes)) << c.in.toText().toStdString();
    EXPECT_TRUE(GLOBAL::GetByteLength(vb::Null).isNull());

    EXPECT_EQ(DAV_EVI::GetTrimmedByteLength(u8("漢字  ")), 4);
    EXPECT_EQ(DAV_EVI::GetTrimmedByteLength(u8("漢字　")), 6);  // a full-width blank stays
    EXPECT_EQ(DAV_EVI::GetTrimmedByteLength(u8("  a  ")), 3);   // only trailing blanks go
    EXPECT_EQ(DAV_EVI::GetTrimmedByteLength(u8("a \t")), 3);    // a tab is not a blank
    EXPECT_EQ(DAV_EVI::GetTrimmedByteLength(u8("   ")), 0);
}

// The start counts bytes from 1, so the second character of 漢字列 begins at byte 3. A cut through a
// character drops it whole: bytes 2 and 3 of 漢字 are halves of two characters, and nothing is left.
TEST(MidBytes, SlicesByBytes)
{
    struct Case {
        vb::Variant text;
        vb::Variant start;
        std::int16_t length;
        const char* expected;
    };
    const Case cases[] = {
        {u8("漢字列"), 3, 4, "字列"},
        {u8("漢字列"), 7, 2, ""},  // start after the last byte
        {"abc", 2, 10, "bc"},      // runs past the end
        {"abc", 1, 0, ""},
        {u8("ab漢"), 1, 3, "ab"},  // half a character at the end is left out
        {u8("漢字"), 2, 2, ""},    // and at the start
        {u8("ｱｲｳ"), 2, 1, "ｲ"},
        {u8("(内)標準宅地"), 1, 2, "("},
        {u8("漢字列"), 3.0, 2, "字"},  // any kind holding a whole number
        {u8("漢字列"), "3", 2, "字"},
        {std::int32_t(12345), 2, 3, "234"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GLOBAL::MidBytes(c.text, c.start, c.length), u8(c.expected))
            << c.text.toText().toStdString() << " " << c.start.toText().toStdString();

    // Null and a number out of range are told apart by their errors. A start past the end or a
    // length of 0 is no error.
    EXPECT_EQ(errorOf([] { GLOBAL::MidBytes(vb::Null, 1, 1); }), vb::err::InvalidUseOfNull);
    EXPECT_EQ(errorOf([] { GLOBAL::MidBytes("abc", vb::Null, 1); }), vb::err::InvalidUseOfNull);
    EXPECT_EQ(errorOf([] { GLOBAL::MidBytes("abc", 0, 1); }), vb::err::InvalidProcedureCall);
    EXPECT_EQ(errorOf([] { GLOBAL::MidBytes("abc", 1, -1); }), vb::err::InvalidProcedureCall);
}

// The two namespaces differ only when there is no array: GLOBAL falls back to -1 and ZkGlobal to
// 0. So 0 from ZkGlobal may mean no array or one element.
TEST(SafeUBound, BoundOrFallback)
{
    const std::optional<QStringList> none;
    const std::optional<QStringList> three = QStringList{"a", "b", "c"};
    const QStringList one{"a"};
    const QStringList empty;
    const std::vector<int> pair{1, 2};

    EXPECT_EQ(GLOBAL::SafeUBound(none), -1);
    EXPECT_EQ(ZkGlobal::SafeUBound(none), 0);
    EXPECT_EQ(ZkGlobal::GetUpperBound(none), 0);
    EXPECT_EQ(GLOBAL::SafeUBound(vb::Variant(5)), -1);
    EXPECT_EQ(ZkGlobal::SafeUBound(vb::Variant(5)), 0);
    // The plus turns each lambda into a plain function pointer, as the list needs elements of one
    // type.
    for (auto f : {+[](const std::optional<QStringList>& a) { return GLOBAL::SafeUBound(a); },
                   +[](const std::optional<QStringList>& a) { return ZkGlobal::SafeUBound(a); }}) {
        EXPECT_EQ(f(three), 2);
        EXPECT_EQ(f(one), 0);
        EXPECT_EQ(f(empty), -1);
    }
    EXPECT_EQ(GLOBAL::SafeUBound(pair), 1);
    EXPECT_EQ(ZkGlobal::SafeUBound(empty), -1);
}

TEST(VersionAndToday, Texts)
{
    // Each part is padded to four digits but never cut, so 10000 makes the text 13 characters
    // long.
    EXPECT_EQ(ZkGlobal::FormatVersionNumber(2025, 11, 1), u"202500110001");
    EXPECT_EQ(ZkGlobal::FormatVersionNumber(0, 0, 0), u"000000000000");
    EXPECT_EQ(ZkGlobal::FormatVersionNumber(10000, 1, 2), u"1000000010002");

    // The date is taken on both sides of the call, so a midnight in between does not fail the
    // test.
    const QDate before = QDate::currentDate();
    const QString today = ZkGlobal::GetTodayText();
    const QDate after = QDate::currentDate();
    EXPECT_TRUE(today == before.toString(u"yyyy/MM/dd") || today == after.toString(u"yyyy/MM/dd"))
        << today.toStdString();
    EXPECT_EQ(today.size(), 10);
}

}  // namespace

}  // namespace value_conversion_test
