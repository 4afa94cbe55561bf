/*
 * Checks the quick number writers against the general routes they stand in for. NumberG15 is
 * compared with QString::number over chosen edge values, random bit patterns and random short
 * decimals. AppendZeroPadded is checked for both its answer and the text it leaves behind, and
 * FormatZeros must agree with vb::Format whether or not the short way applies. The random engines
 * have fixed seeds, so a failing value comes back on the next run of the same build.
 */
#include "test_support.h"

#include "platform/vb/conversion.h"
#include "platform/vb/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace number_text_test {

// Copying the bytes keeps the exact bit pattern, so infinities, NaNs and subnormal numbers can all
// come out of a random integer.
double fromBits(std::uint64_t bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Values where the 15-digit form, its rounding or its exponent change.
std::vector<double> trickyValues()
{
    const double inf = std::numeric_limits<double>::infinity();
    // Several entries straddle a switch of form. 'g' chooses plain or exponent form from the
    // rounded digits: 9.99999999999999e-5 keeps its 15 digits and its exponent, while
    // 0.000099999999999999995 rounds up to 0.0001 and is written plainly.
    std::vector<double> v = {0.0,
                             -0.0,
                             0.1,
                             -0.1,
                             0.1 + 0.2,
                             0.30000000000000004,
                             1.0 / 3,
                             -2.0 / 3,
                             1e15,
                             -1e15,
                             1e16,
                             999999999999999.0,
                             999999999999999.4,
                             999999999999999.5,
                             9999999999999998.0,
                             123456789012345678.0,
                             -123456789012345678.0,
                             1234567890123456.0,
                             123456789012345.6,
                             1e-5,
                             1e-4,
                             9.99999999999999e-5,
                             0.000099999999999999995,
                             0.00012,
                             -1.2e-7,
                             1.234567890123456789e-7,
                             1e-10,
                             1e-11,
                             5e-324,
                             2.2250738585072014e-308,
                             1.7976931348623157e308,
                             -1.7976931348623157e308,
                             100.25,
                             165.29,
                             102.3,
                             2.5,
                             0.5,
                             12,
                             -3.5,
                             4294967296.0,
                             9007199254740993.0,
                             1e21,
                             1e22,
                             1e100,
                             inf,
                             -inf,
                             std::numeric_limits<double>::quiet_NaN()};
    for (int e = -20; e <= 20; ++e) {
        const double p = std::pow(10.0, e);
        v.push_back(p);
        // The nearest doubles on either side of a power of ten differ from it beyond the 15th
        // digit. The one below 1000 is about 999.99999999999989, which must still come out as
        // 1000.
        v.push_back(std::nextafter(p, 0.0));
        v.push_back(std::nextafter(p, inf));
        // The 16th digit sits at the half, so the bits actually stored decide between a run of
        // nines and the next power of ten.
        v.push_back(9.999999999999995 * p);
        v.push_back(-9.9999999999999949 * p);
    }
    return v;
}

}  // namespace number_text_test

// The export's fast form is Qt's 'g' with 15 digits, character for character.
TEST(VbNumberText, NumberG15WritesWhatQtWrites)
{
    // Comparing texts rather than numbers lets NaN be checked as well, and hexfloat shows a
    // failing value exactly.
    for (const double v : number_text_test::trickyValues())
        EXPECT_EQ(vb::NumberG15(v), QString::number(v, 'g', 15)) << std::hexfloat << v;

    // Every kind of double: random bit patterns, and short decimals as prices and
    // areas hold them.
    std::mt19937_64 random(20251115);
    // Random bits spread the exponents evenly, so about one value in 2048 is infinite or NaN, and
    // few have the size of an ordinary price.
    for (int i = 0; i < 200000; ++i) {
        const double v = number_text_test::fromBits(random());
        ASSERT_EQ(vb::NumberG15(v), QString::number(v, 'g', 15)) << std::hexfloat << v;
    }
    // Decimals of up to four places at the edges of their quick form: 10^-4, 10^11, 15 digits.
    for (const double n : {1.0, 5.0, 9.0, 10.0, 99999.0, 100000000000.0, 999999999999999.0, 999999999999995.0,
                           123456789012345.0, 1000000000000000.0})
        for (const double p : {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0})
            for (const double v : {n / p, -n / p, std::nextafter(n / p, 0.0), std::nextafter(n / p, 1e300)})
                EXPECT_EQ(vb::NumberG15(v), QString::number(v, 'g', 15)) << std::hexfloat << v;
    // Up to eleven digits divided by 10^0 to 10^14 stay below 10^11 and reach down to 10^-14, so
    // both plain and exponent forms occur: 12345 over 10^7 is 0.0012345.
    std::uniform_int_distribution<long long> digits(-99999999999, 99999999999);
    std::uniform_int_distribution<int> scale(0, 14);
    for (int i = 0; i < 200000; ++i) {
        const double v = static_cast<double>(digits(random)) / std::pow(10.0, scale(random));
        ASSERT_EQ(vb::NumberG15(v), QString::number(v, 'g', 15)) << std::hexfloat << v;
    }
}

// The keys' padded numbers are Format's under a pattern of zeros; only whole numbers
// from 0 below 10^15 take the short way, the rest is left to the caller.
TEST(VbNumberText, ZeroPaddedWholeNumbersAsFormatWritesThem)
{
    // whole is the answer expected from AppendZeroPadded, and text is what it must append, nothing
    // when it declines. The width is a minimum, not a limit: 1000000 at width 6 keeps its seven
    // digits. Negative zero counts as whole and shows no sign.
    struct Case {
        double v;
        int width;
        bool whole;
        const char* text;
    } cases[] = {
        {0, 6, true, "000000"},
        {-0.0, 6, true, "000000"},
        {1, 6, true, "000001"},
        {42, 4, true, "0042"},
        {999999, 6, true, "999999"},
        {1000000, 6, true, "1000000"},
        {123456789012, 6, true, "123456789012"},
        {999999999999999, 6, true, "999999999999999"},
        {1e15, 6, false, ""},
        {2.5, 6, false, ""},
        {0.4, 6, false, ""},
        {-3, 6, false, ""},
        {std::nan(""), 6, false, ""},
    };
    for (const Case& c : cases) {
        // Starting with text already in place shows that digits are added after it and that a
        // declined value leaves it unchanged.
        QString out = QStringLiteral("前");
        EXPECT_EQ(vb::AppendZeroPadded(out, c.v, c.width), c.whole) << c.v;
        EXPECT_EQ(out, QStringLiteral("前") + QString::fromLatin1(c.text)) << c.v;
        // For NaN only the refusal and the untouched text are checked.
        if (std::isnan(c.v)) continue;
        const QString pattern(c.width, u'0');
        EXPECT_EQ(vb::FormatZeros(c.v, c.width), vb::Format(vb::Variant(c.v), pattern)) << c.v;
        if (c.whole) {
            // The fixed text catches the case where FormatZeros and Format agree on the same wrong
            // result.
            EXPECT_EQ(vb::FormatZeros(c.v, c.width), QString::fromLatin1(c.text)) << c.v;
        }
    }
    // Values outside the short way still read as Format writes them.
    EXPECT_EQ(vb::FormatZeros(2.5, 6), QStringLiteral("000003"));
    // The minus is not counted in the width: six digits follow it.
    EXPECT_EQ(vb::FormatZeros(-3, 6), QStringLiteral("-000003"));
}
