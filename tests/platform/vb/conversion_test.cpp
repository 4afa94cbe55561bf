/*
 * Pins down the VB-style conversions between text, numbers, dates and formatted output, mostly as
 * tables run through one loop. Errors are compared by number, with 0 standing for no error, and a
 * converted value is checked only when none is expected. The functions differ on purpose in how
 * strict they are and how they round: Val takes whatever number the text begins with while CDbl
 * needs the whole text to be one, and CInt and CLng round halves to even while Format rounds them
 * away from zero. A change to a shared helper can therefore be right for one test and break
 * another.
 */
#include "test_support.h"

#include "platform/text/strconv.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <QDate>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>

namespace conversion_test {

using testsupport::errorOf;
using testsupport::u8;

namespace {

// A serial counts days from 30 December 1899, so 1 January 1900 is 2. The result is a whole
// number, that is midnight.
vb::Variant dateOf(int y, int m, int d)
{
    return vb::Variant(vb::Date{static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(y, m, d)))});
}

// Runs f and gives the number of the vb::Error it throws, 0 when it throws none.
struct ValCase {
    const char* text;
    double expected;
};

TEST(VbVal, ReadsTheLeadingNumber)
{
    // Reading stops at the first character that cannot continue the number, and text without a
    // number gives 0 instead of an error. In "  -1.5e2x" the blanks are skipped, -1.5e2 is read as
    // -150 and x ends it. Hexadecimal values take the sign of the smallest width that holds them:
    // &H8000 fits 16 bits and is -32768, while &H10000 needs 17 bits and stays 65536.
    const ValCase cases[] = {
        {"123", 123},         {"1 2 3", 123},  // blanks anywhere are ignored
        {"\t4\n2", 42},                        // so are tabs and line feeds
        {"  -1.5e2x", -150},  {"1D2", 100},    // D is an exponent too
        {"1d-2", 0.01},       {"1E", 1},       // a marker without digits is not an exponent
        {"1e+", 1},           {".5", 0.5},        {"+7", 7},
        {"12abc", 12},        {"1.2.3", 1.2},     {"1,234", 1},  // "," ends the number
        {"1234.5円", 1234.5}, {"abc", 0},         {"", 0},
        {"--1", 0},           {"-", 0},           {"&H10", 16},
        {"&h1f", 31},         {"&H 1 0", 16},     {"&HFFFF", -1},      // 16-bit when it fits
        {"&H8000", -32768},   {"&H10000", 65536}, {"&HFFFFFFFF", -1},  // else 32-bit
        {"&O17", 15},         {"&o777g", 511},    {"&H", 0},
        {"&X1", 0},           {"１２", 0},  // full-width digits are not read
        {"1\r2", 1},                        // a carriage return is not skipped
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(vb::Val(u8(c.text)), c.expected) << c.text;
}

TEST(VbVal, OverflowIsAnError)
{
    EXPECT_EQ(errorOf([] { vb::Val(u"1E400"); }), vb::err::Overflow);
    // Nine hexadecimal digits with a leading 1 need 33 bits, one more than the widest integer
    // read.
    EXPECT_EQ(errorOf([] { vb::Val(u"&H100000000"); }), vb::err::Overflow);
    // The range is judged on the value, not on the written exponent: this is -1.234e309, too large
    // although 307 alone would fit.
    EXPECT_EQ(errorOf([] { vb::Val(u"-123.4e307"); }), vb::err::Overflow);
    EXPECT_EQ(vb::Val(u"1E-400"), 0.0);
    // This is 1e-324, less than half the smallest positive double, so it becomes 0 without an
    // error.
    EXPECT_EQ(vb::Val(u"0.0001e-320"), 0.0);
    EXPECT_EQ(vb::Val(u"0e999"), 0.0);
    // The reverse case: an exponent of 309 is accepted because the leading zeros bring the value
    // down to 1.23e306.
    EXPECT_DOUBLE_EQ(vb::Val(u"0.00123e309"), 1.23e306);
}

struct RoundCase {
    vb::Variant value;
    long expected;  // 0 with error set means an error is expected
    long error;
};

// Only half-width blanks (U+0020) are trimmed; full-width blanks, tabs, line
// breaks and no-break spaces are part of the text.
TEST(VbTrim, RemovesHalfWidthBlanksOnly)
{
    // left and right name the end that is trimmed, so left is the result of LTrim and still has
    // its trailing blanks.
    struct Case {
        const char16_t* text;
        const char16_t* both;
        const char16_t* left;
        const char16_t* right;
    } cases[] = {
        {u"  a b  ", u"a b", u"a b  ", u"  a b"},
        {u"\u3000名前\u3000", u"\u3000名前\u3000", u"\u3000名前\u3000", u"\u3000名前\u3000"},
        {u" \u3000名前\u3000 ", u"\u3000名前\u3000", u"\u3000名前\u3000 ", u" \u3000名前\u3000"},
        {u"\tx\t", u"\tx\t", u"\tx\t", u"\tx\t"},
        {u" \r\n ", u"\r\n", u"\r\n ", u" \r\n"},
        {u"\u00A0x ", u"\u00A0x", u"\u00A0x ", u"\u00A0x"},
        {u"   ", u"", u"", u""},
        {u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(vb::Trim(text), QString::fromUtf16(c.both)) << text.toStdString();
        EXPECT_EQ(vb::LTrim(text), QString::fromUtf16(c.left)) << text.toStdString();
        EXPECT_EQ(vb::RTrim(text), QString::fromUtf16(c.right)) << text.toStdString();
        // A text handed over is cut where it stands, to the same value; a copy that
        // shares it keeps its blanks.
        QString shared = text;
        // Both calls pass a temporary or moved string whose data is still shared with text.
        // Cutting in place must detach first, otherwise the comparison of text below would fail.
        EXPECT_EQ(vb::RTrim(QString(text)), QString::fromUtf16(c.right)) << text.toStdString();
        EXPECT_EQ(vb::RTrim(std::move(shared)), QString::fromUtf16(c.right)) << text.toStdString();
        EXPECT_EQ(text, QString::fromUtf16(c.text));
    }
}

TEST(VbConversion, CIntAndCLngRoundHalfToEven)
{
    // The range is checked after rounding. 32767.5 ties to 32768 and overflows, while -32768.5
    // ties to the even -32768 and fits; -32768.6 becomes -32769 and does not. Currency holds
    // ten-thousandths, so 25000 is 2.5 and gives 2. An empty Variant converts to 0, but an empty
    // string is a type mismatch (13), and Null has its own error (94).
    const RoundCase cintCases[] = {
        {2.5, 2, 0},
        {3.5, 4, 0},
        {-2.5, -2, 0},
        {-3.5, -4, 0},
        {0.5, 0, 0},
        {1.5, 2, 0},
        {2.6, 3, 0},
        {-2.4, -2, 0},
        {32767.4, 32767, 0},
        {32767.5, 0, 6},
        {-32768.5, -32768, 0},
        {-32768.6, 0, 6},
        {"2.5", 2, 0},
        {" 7 ", 7, 0},
        {"1,234", 1234, 0},
        {"abc", 0, 13},
        {"", 0, 13},
        {vb::Null, 0, 94},
        {vb::Variant(), 0, 0},
        {true, -1, 0},
        {vb::Currency{25000}, 2, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0, 6},
    };
    for (const auto& c : cintCases) {
        std::int16_t got = 0;
        const long e = errorOf([&] { got = vb::CInt(c.value); });
        EXPECT_EQ(e, c.error) << c.value.toText().toStdString();
        // After an error got still holds its initial 0, which says nothing about the conversion.
        if (c.error == 0) {
            EXPECT_EQ(got, c.expected) << c.value.toText().toStdString();
        }
    }

    // The same rules at 32 bits: 2147483647.5 ties upward out of range, -2147483648.5 ties to the
    // even lower limit and is accepted.
    const RoundCase clngCases[] = {
        {2147483646.5, 2147483646, 0}, {2147483647.5, 0, 6},    {-2147483648.5, -2147483648L, 0},
        {70000.5, 70000, 0},           {"-70001.5", -70002, 0}, {vb::Null, 0, 94},
    };
    for (const auto& c : clngCases) {
        std::int32_t got = 0;
        const long e = errorOf([&] { got = vb::CLng(c.value); });
        EXPECT_EQ(e, c.error) << c.value.toText().toStdString();
        if (c.error == 0) {
            EXPECT_EQ(got, c.expected) << c.value.toText().toStdString();
        }
    }
}

// The rounding itself, also beyond the ranges CInt and CLng accept.
TEST(VbConversion, RoundHalfEvenOfDoubles)
{
    // The first value is the largest double below 0.5; adding 0.5 and taking the floor would give
    // 1, because the sum itself rounds up to 1. The values near 4503599627370496 lie where doubles
    // are half a unit apart, the last place a tie can occur. 1e300 and -6442450943.5 rule out a
    // detour through a 32-bit integer.
    const struct {
        double value;
        double expected;
    } cases[] = {
        {0.49999999999999994, 0.0},
        {-0.5, 0.0},
        {-1.5, -2.0},
        {4503599627370495.5, 4503599627370496.0},
        {4503599627370494.5, 4503599627370494.0},
        {1e300, 1e300},
        {-6442450943.5, -6442450944.0},
    };
    // The comparison is exact, but -0.0 equals 0.0, so the sign of a zero result is not tested.
    for (const auto& c : cases) EXPECT_EQ(vb::roundHalfEven(c.value), c.expected) << c.value;
}

// Every module raises a run-time error with the same description for its number.
TEST(VbError, RaisedErrorsCarryTheirDescription)
{
    // The errors come from different modules on purpose, so that each is seen to use the same
    // texts. A number without a text of its own, such as 1234, is still raised and carries the
    // general description.
    const struct {
        const char* what;
        std::function<void()> run;
        long number;
        const char* description;
    } cases[] = {
        {"CLng overflow", [] { vb::CLng(1e10); }, 6, "オーバーフローしました。"},
        {"CDbl of a word", [] { vb::CDbl("x"); }, 13, "型が一致しません。"},
        {"CStr of Null", [] { vb::CStr(vb::Null); }, 94, "Null の使い方が不正です。"},
        {"StrConv code", [] { text::StrConv(u"a", text::vbWide + text::vbNarrow); }, 5,
         "プロシージャの呼び出し、または引数が不正です。"},
        {"raise 9", [] { vb::raise(vb::err::SubscriptOutOfRange); }, 9, "インデックスが有効範囲にありません。"},
        {"raise 62", [] { vb::raise(vb::err::InputPastEnd); }, 62, "ファイルの終わりを超えて読み込もうとしました。"},
        {"raise other", [] { vb::raise(1234); }, 1234, "実行時エラー"},
    };
    for (const auto& c : cases) {
        try {
            c.run();
            // Reached only when run returns normally; without it a row that throws nothing would
            // pass unnoticed.
            ADD_FAILURE() << c.what << ": nothing thrown";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number(), c.number) << c.what;
            EXPECT_EQ(e.description(), u8(c.description)) << c.what;
        }
    }
}

TEST(VbDate, SerialsAndDays)
{
    // The day is the floor of the serial, not its truncation: -0.5 falls on 29 December 1899 like
    // -1.0, and 45351.75 is still 29 February 2024.
    const struct {
        double serial;
        QDate day;
    } cases[] = {
        {0.0, QDate(1899, 12, 30)},  {45351.75, QDate(2024, 2, 29)}, {-0.5, QDate(1899, 12, 29)},
        {-1.0, QDate(1899, 12, 29)}, {2.0, QDate(1900, 1, 1)},       {-657434.0, QDate(100, 1, 1)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vb::Date{c.serial}.day(), c.day) << c.serial;
        // A day carries no time, so the way back gives the whole serial: 45351.75 returns as
        // 45351.
        EXPECT_EQ(vb::Date::of(c.day).serial, std::floor(c.serial)) << c.serial;
    }
}

TEST(VbConversion, CDblIsNumericAndCStr)
{
    struct Case {
        vb::Variant value;
        bool numeric;
        double number;  // CDbl when numeric
    };
    // Unlike Val, the whole text has to be a number: "12abc" is refused. Blanks may surround the
    // digits but not split them, and a comma may stand between digits but not lead.
    const Case cases[] = {
        {"12", true, 12},
        {" 1,234.5 ", true, 1234.5},
        {"1e3", true, 1000},
        {"1D3", true, 1000},
        {"&H1F", true, 31},
        {"-.5", true, -0.5},
        {"", false, 0},
        {"abc", false, 0},
        {"12abc", false, 0},
        {"3 4", false, 0},
        {",1", false, 0},
        {"1e400", false, 0},
        {vb::Variant(), true, 0},
        {true, true, -1},
        {std::int16_t(5), true, 5},
        {vb::Currency{12345}, true, 1.2345},
        // Long digit runs without exponent: just within a double, and beyond it.
        {QString(299, u'9'), true, 1e299},
        {QString(400, u'9'), false, 0},
        {QStringLiteral("0.") + QString(400, u'9'), true, 1},
    };
    for (const auto& c : cases) {
        const std::string label = c.value.toText().toStdString();
        EXPECT_EQ(vb::IsNumeric(c.value), c.numeric) << label;
        double got = 0;
        const long e = errorOf([&] { got = vb::CDbl(c.value); });
        // IsNumeric and CDbl must agree on these rows: a value is numeric exactly when its
        // conversion raises nothing.
        if (c.numeric) {
            EXPECT_EQ(e, 0) << label;
            EXPECT_DOUBLE_EQ(got, c.number) << label;
        } else {
            EXPECT_NE(e, 0) << label;  // 13, or 6 for a number beyond a double
        }
    }
    EXPECT_EQ(errorOf([] { vb::CDbl(u"abc"); }), vb::err::TypeMismatch);
    EXPECT_FALSE(vb::IsNumeric(vb::Null));
    // A date stands outside the table because the two answers part here: it is not numeric, yet
    // CDbl gives its serial.
    EXPECT_FALSE(vb::IsNumeric(dateOf(2019, 5, 1)));
    EXPECT_DOUBLE_EQ(vb::CDbl(dateOf(1900, 1, 1)), 2.0);
    EXPECT_EQ(errorOf([] { vb::CDbl(vb::Null); }), vb::err::InvalidUseOfNull);

    EXPECT_EQ(errorOf([] { vb::CStr(vb::Null); }), vb::err::InvalidUseOfNull);
    // An empty Variant becomes empty text, whereas Null is an error. A null QString equals an
    // empty one, so the two are not told apart here.
    EXPECT_EQ(vb::CStr(vb::Variant()), QString());
    EXPECT_EQ(vb::CStr(1.5), u"1.5");
    EXPECT_EQ(vb::CStr(true), u"True");
    EXPECT_EQ(vb::CStr(dateOf(2019, 5, 1)), u"2019/05/01");
}

// The kind of value matters as much as the pattern. Text that reads as a number or a date is
// formatted as one, and other text comes back unchanged. Null gives empty text, while an empty
// Variant counts as 0.
struct FormatCase {
    vb::Variant value;
    // A 0 always prints a digit and a # only when there is one, but digits before the point are
    // never cut. A comma among the placeholders switches on grouping by threes wherever it stands,
    // so "##,###0.0" prints 12,345,678.9. The point stays even with no digit beside it: 0 with
    // "##.#" is ".".
    const char* pattern;
    const char* expected;
};

// The patterns that file names, list texts, exchange records and printed numbers use.
TEST(VbFormat, PatternsOfTheSystem)
{
    // Rounding works on the decimal form with 15 significant digits, halves going away from zero.
    // 1.005 is slightly less in binary but still gives 1.01, and the 16 digits of 1234567890123456
    // end in 460. The sign is settled after rounding: -0.05 with one decimal is -0.1, -0.04 is
    // 0.0. The Single 0.1f widened to a double would show 0.100000001 at nine decimals, hence its
    // own limit of 7 digits.
    const FormatCase cases[] = {
        // zero-padded numbers
        {5, "0000", "0005"},
        {12345, "0000", "12345"},
        {0, "0000", "0000"},
        {-5, "0000", "-0005"},
        {44, "000", "044"},
        {7, "00", "07"},
        {123, "00000", "00123"},
        {12, "000000", "000012"},
        {3.6, "0", "4"},
        {2.5, "0", "3"},  // half away from zero, unlike CInt
        {-2.5, "0", "-3"},
        {std::int16_t(7), "000", "007"},
        {1e20, "0", "100000000000000000000"},
        // optional digits
        {0, "#", ""},
        {3, "#", "3"},
        {123, "##", "123"},  // never cuts digits
        {0, "###", ""},
        {2019, "####", "2019"},
        {12, "######", "12"},
        {0, "####0", "0"},
        {3, "####0", "3"},
        {7, "##0", "7"},
        // decimals
        {12.34, "##0.0", "12.3"},
        {-3, "##0.0", "-3.0"},
        {0.05, "##0.0", "0.1"},
        {99.95, "##0.0", "100.0"},
        {-0.05, "##0.0", "-0.1"},
        {-0.04, "##0.0", "0.0"},
        {1234.55, "##0.0", "1234.6"},  // its 15-digit form ends in 5, its binary value below
        {-1.5, "##0.0", "-1.5"},
        {0.5, "##.#", ".5"},
        {0, "##.#", "."},
        {12, "##.#", "12."},
        {1.5, "##.#", "1.5"},
        {3, "0.#", "3."},
        {2.25, "0.#", "2.3"},
        {0.04, "0.#", "0."},
        {-0.04, "0.0", "0.0"},    // no sign when every digit is 0
        {1.005, "0.00", "1.01"},  // rounded on the 15-digit decimal form
        {0.0, "0.00", "0.00"},
        // thousands
        {1234567, "###,###,###", "1,234,567"},
        {0, "###,###,###", ""},
        {1234567890123.0, "###,###,###", "1,234,567,890,123"},
        {-1234567, "###,###,###", "-1,234,567"},
        {999, "#,###", "999"},
        {1250, "#,###", "1,250"},
        {0, "###,##0", "0"},
        {123456, "###,##0", "123,456"},
        {1234567890123456.0, "###,###,###,###", "1,234,567,890,123,460"},
        {1250, "##,###0.0", "1,250.0"},
        {2.5, "##,###0.0", "2.5"},
        {-3, "##,###0.0", "-3.0"},
        {12345678.9, "##,###0.0", "12,345,678.9"},
        {1234.5, "###,###,##0.00", "1,234.50"},
        {0, "###,###,##0.00", "0.00"},
        {1234.5, "###,###,###.##", "1,234.5"},
        {1234, "###,###,###.##", "1,234."},
        {0.5, "###,###,###.##", ".5"},
        {1.234, "###,###,###.##", "1.23"},
        {999999.999, "###,###,###.##", "1,000,000."},
        // literal text around the digits
        {5, "(000)", "(005)"},
        {7, "No 000", "No 007"},
        {7, "0.", "7."},
        {0.25, ".00", ".25"},
        {12, "##0 ｍ", "12 ｍ"},
        // other kinds of values
        {"12", "000", "012"},
        {" 1,234 ", "#,###", "1,234"},
        {"abc", "000", "abc"},
        {"", "0000", ""},
        {true, "0", "-1"},
        {vb::Currency{12345}, "0.00", "1.23"},
        {0.1f, "0.000000000", "0.100000000"},  // a Single shows its own 7 digits
        {vb::Variant(), "0000", "0000"},
        {vb::Null, "0000", ""},
        // dates
        {dateOf(2019, 5, 1), "yyyy/mm/dd", "2019/05/01"},
        {dateOf(2019, 5, 1), "yyyymmdd", "20190501"},
        {dateOf(2019, 5, 1), "yyyy/mm", "2019/05"},
        {dateOf(2019, 5, 1), "yyyy/m/d", "2019/5/1"},
        {dateOf(2019, 12, 31), "YYYY/MM/DD", "2019/12/31"},
        {dateOf(2009, 1, 2), "yy.m.d", "09.1.2"},
        {"2019/5/1", "yyyymmdd", "20190501"},
        {"令和元年", "yyyymmdd", "令和元年"},
        // no pattern
        {1.5, "", "1.5"},
    };
    // No row expects an error, Null and unreadable text included, so an exception from Format
    // fails the test.
    for (const auto& c : cases)
        EXPECT_EQ(vb::Format(c.value, u8(c.pattern)), u8(c.expected))
            << c.value.toText().toStdString() << " with " << c.pattern;
}

}  // namespace

}  // namespace conversion_test
