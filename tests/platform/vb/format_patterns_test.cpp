/*
 * Checks vb::Format's number patterns against a reference that works on text. laidOut splits a
 * pattern into leading text, number part and trailing text, rounds the value's decimal digits as
 * characters and builds the expected string from them. The test sends the same values through both
 * routes, doubles at 15 significant digits and floats at 7, and compares the results under each
 * entry of kPatterns. Its value list starts with edgeValues and goes on with random quotients, an
 * order the shorter float pass relies on.
 */
#include "test_support.h"

#include "platform/vb/conversion.h"
#include "platform/vb/variant.h"

#include <charconv>
#include <cmath>
#include <random>
#include <vector>

namespace format_patterns_test {

// Format's number patterns written the plain way, one QString step at a time: the
// value's digits in the d.ddd…e±XX form of `significant` digits, rounded half up in
// text at the last decimal the pattern shows, then laid out by the pattern. What the
// quick route must write, character for character.
QString laidOut(double value, const QString& pattern, int significant)
{
    // The number part runs from the first placeholder to the last, and a dot straight before the
    // first belongs to it: first is 0 in ".00" and 3 in "No 000".
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != u'0' && pattern[i] != u'#') continue;
        if (first < 0) first = i > 0 && pattern[i - 1] == u'.' ? i - 1 : i;
        last = i;
    }
    // A dot after the last placeholder joins the number part only when no dot came earlier, so
    // "0." writes 5 as "5.".
    if (last + 1 < pattern.size() && pattern[last + 1] == u'.' && !pattern.mid(first, last - first + 1).contains(u'.'))
        ++last;
    const QString core = pattern.mid(first, last - first + 1);
    const qsizetype dot = core.indexOf(u'.');
    const QString wholePattern = dot < 0 ? core : core.left(dot);
    const QString decimalPattern = dot < 0 ? QString() : core.mid(dot + 1).remove(u',');
    const qsizetype zero = wholePattern.indexOf(u'0');
    // Places count from the first 0 onwards, commas left out: "###,##0" needs one whole digit,
    // "0000" four.
    const qsizetype minWhole = zero < 0 ? 0 : QString(wholePattern.mid(zero)).remove(u',').size();
    const qsizetype maxDecimals = decimalPattern.size();
    const qsizetype minDecimals = decimalPattern.lastIndexOf(u'0') + 1;

    QString digits;
    qsizetype point = 0;
    if (value != 0) {
        char buffer[64];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific,
                                     significant - 1);
        const QString e = QString::fromLatin1(buffer, r.ptr - buffer);
        digits = e.left(e.indexOf(u'e')).remove(u'.');
        // The value now reads as 0.digits times ten to the power point: 12.34 gives "1234" and 2,
        // 0.05 gives "5" and -1. Zero keeps empty digits and point 0.
        point = e.mid(e.indexOf(u'e') + 1).toInt() + 1;
        while (digits.endsWith(u'0')) digits.chop(1);
    }
    // The number of leading digits that survive. Below zero, the first digit lies beyond the place
    // that decides the rounding, so nothing can round up: 0.04 under "0" has keep -1.
    const qsizetype keep = point + maxDecimals;
    if (keep < 0) digits.clear();
    if (keep >= 0 && keep < digits.size()) {
        // 1.005 under "0.00" has digits "1005" and keep 3, so the 5 rounds it up to 1.01.
        const bool up = digits[keep] >= u'5';
        digits.truncate(keep);
        qsizetype i = digits.size() - 1;
        while (up && i >= 0 && digits[i] == u'9') digits[i--] = u'0';
        if (up && i >= 0) digits[i] = QChar(digits[i].unicode() + 1);
        // The carry ran through every kept digit, or none was kept. 9.95 under "##0.0" turns "99"
        // into "100" with point 2, giving "10.0"; 0.05 turns "" into "1" with point 0, giving
        // "0.1".
        if (up && i < 0) {
            digits.prepend(u'1');
            ++point;
        }
    }
    QString whole = point > 0 ? digits.left(point).leftJustified(point, u'0') : QString();
    QString fraction = point > 0 ? digits.mid(point) : QString(-point, u'0') + digits;
    fraction = fraction.left(maxDecimals).leftJustified(maxDecimals, u'0');
    while (fraction.size() > minDecimals && fraction.endsWith(u'0')) fraction.chop(1);
    whole = whole.rightJustified(minWhole, u'0');
    // One comma anywhere in the whole part turns on grouping by three. Inserting from the right
    // keeps the positions still to come valid.
    if (wholePattern.contains(u','))
        for (qsizetype at = whole.size() - 3; at > 0; at -= 3) whole.insert(at, u',');
    QString body = dot < 0 ? whole : whole + u'.' + fraction;
    // The minus goes by the digits shown, not by the value: under "##0.0", -0.04 writes "0.0" and
    // -0.05 writes "-0.1".
    const bool nonZero = std::any_of(body.begin(), body.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    return pattern.left(first) + (value < 0 && nonZero ? QStringLiteral("-") : QString()) + body +
           pattern.mid(last + 1);
}

const char* const kPatterns[] = {"##0.0",
                                 "0",
                                 "0000",
                                 "#",
                                 "###",
                                 "##.#",
                                 "0.#",
                                 "0.00",
                                 "###,###,###",
                                 "###,##0",
                                 "##,###0.0",
                                 "###,###,##0.00",
                                 "###,###,###.##",
                                 "(000)",
                                 "No 000",
                                 "0.",
                                 ".00",
                                 "##0 ｍ",
                                 "#,##0.000",
                                 "0.000000000",
                                 "000000",
                                 "#0.0##"};

// Values where the rounding, the carry, the sign or the grouping change.
std::vector<double> edgeValues()
{
    std::vector<double> v = {0,
                             -0.0,
                             0.05,
                             -0.05,
                             0.04999,
                             -0.04,
                             0.5,
                             -0.5,
                             0.95,
                             9.95,
                             99.95,
                             999.95,
                             9999.5,
                             1.005,
                             2.25,
                             12.34,
                             1234.55,
                             -1234.55,
                             999999.999,
                             1e-5,
                             5e-324,
                             0.000449999,
                             123456789012345.6,
                             999999999999999.0,
                             1e15,
                             1e20,
                             1e100,
                             -1e100,
                             1.7976931348623157e308};
    for (int e = -6; e <= 9; ++e) {
        const double p = std::pow(10.0, e);
        // At each scale these multipliers sit on a half or make a run of nines carry: 9.95 times
        // 10 under "0" becomes "100".
        for (double m : {1.0, 4.5, 5.0, 9.5, 9.95, 9.999, -9.95}) v.push_back(m * p);
    }
    return v;
}

}  // namespace format_patterns_test

// The number patterns over a table of values and of random rates, prices and
// areas: the quick route writes what the plain one writes.
TEST(VbFormat, NumberPatternsWriteTheRoundedDigitsAsLaidOut)
{
    using namespace format_patterns_test;
    std::vector<double> values = edgeValues();
    std::mt19937_64 random(20251116);
    std::uniform_int_distribution<long long> digits(-9999999999, 9999999999);
    std::uniform_int_distribution<int> scale(0, 9);
    for (int i = 0; i < 3000; ++i) values.push_back(double(digits(random)) / std::pow(10.0, scale(random)));
    for (const char* p : kPatterns) {
        const QString pattern = QString::fromUtf8(p);
        for (double v : values)
            ASSERT_EQ(vb::Format(vb::Variant(v), pattern), laidOut(v, pattern, 15)) << v << " with " << p;
        // The first 200 values take in the whole edge table, 141 entries, and some random ones.
        for (int i = 0; i < 200; ++i) {
            const float f = float(values[size_t(i)]);
            if (!std::isfinite(f)) continue;
            // Seven digits hide the tail a float shows once widened to double: 12.34f still gives
            // the digits "1234".
            ASSERT_EQ(vb::Format(vb::Variant(f), pattern), laidOut(f, pattern, 7)) << f << " with " << p;
        }
    }
}
