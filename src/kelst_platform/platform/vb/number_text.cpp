#include "platform/outside_headers.h"

#include "platform/vb/number_text.h"

#include "platform/vb/conversion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace vb {

namespace {

// %.15g of a normal double whose shortest exact form ("d.ddde±XX", from to_chars)
// has at most 15 digits: it lies within half a unit of its last place of those
// digits, closer than to any other 15-digit number, so they are its 15-digit form
// and are laid out as %g lays them out; false when the form has more digits.
bool appendShortest(double v, QString& out)
{
    char sci[40];
    const char* end = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific).ptr;
    const char* e = std::find(static_cast<const char*>(sci), end, 'e');
    const bool negative = sci[0] == '-';
    char digits[20];
    int n = 0;
    for (const char* c = sci + (negative ? 1 : 0); c != e; ++c) {
        if (*c == '.') continue;
        if (n == 15) return false;
        digits[n++] = *c;
    }
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    char text[48];
    int t = 0;
    if (negative) text[t++] = '-';
    if (exponent < -4 || exponent >= 15) {
        text[t++] = digits[0];
        if (n > 1) {
            text[t++] = '.';
            for (int i = 1; i < n; ++i) text[t++] = digits[i];
        }
        text[t++] = 'e';
        text[t++] = exponent < 0 ? '-' : '+';
        const int a = exponent < 0 ? -exponent : exponent;
        if (a >= 100) text[t++] = char('0' + a / 100);
        text[t++] = char('0' + a / 10 % 10);
        text[t++] = char('0' + a % 10);
    } else if (exponent >= 0) {
        for (int i = 0; i <= exponent; ++i) text[t++] = i < n ? digits[i] : '0';
        if (n > exponent + 1) {
            text[t++] = '.';
            for (int i = exponent + 1; i < n; ++i) text[t++] = digits[i];
        }
    } else {
        text[t++] = '0';
        text[t++] = '.';
        for (int i = -1; i > exponent; --i) text[t++] = '0';
        for (int i = 0; i < n; ++i) text[t++] = digits[i];
    }
    out += QLatin1StringView(text, t);
    return true;
}

// Prices, areas and rates of up to four decimals: v is the double nearest to n / 10^k
// for a whole n of at most 15 digits, so its 15-digit form is n's digits with the
// point k from the right (the smallest such k leaves no trailing zero), in plain
// notation from 10^-4 up. False for any other value.
bool appendShortDecimal(double v, QString& out)
{
    static constexpr double kPowers[] = {1, 10, 100, 1000, 10000};
    const double a = std::fabs(v);
    if (!(a >= 1e-4 && a < 1e11)) return false;
    for (int k = 0; k < 5; ++k) {
        const double n = std::nearbyint(a * kPowers[k]);
        if (n / kPowers[k] != a) continue;
        char digits[24];
        const int count = int(std::to_chars(digits, digits + sizeof digits, static_cast<long long>(n)).ptr - digits);
        char text[40];
        int t = 0;
        if (v < 0) text[t++] = '-';
        if (count <= k) {
            text[t++] = '0';
            text[t++] = '.';
            for (int i = count; i < k; ++i) text[t++] = '0';
            for (int i = 0; i < count; ++i) text[t++] = digits[i];
        } else {
            for (int i = 0; i < count - k; ++i) text[t++] = digits[i];
            if (k > 0) text[t++] = '.';
            for (int i = count - k; i < count; ++i) text[t++] = digits[i];
        }
        out += QLatin1StringView(text, t);
        return true;
    }
    return false;
}

}  // namespace

void AppendNumberG15(QString& out, double v)
{
    if (!std::isfinite(v)) {
        out += QString::number(v, 'g', 15);
        return;
    }
    if (v == 0) {
        out += u'0';  // minus zero too, as Qt writes it
        return;
    }
    if (appendShortDecimal(v, out)) return;
    // Most stored numbers need few digits: their shortest form is their 15-digit one
    // (not so below the normal range, where a double holds fewer digits).
    if (std::fabs(v) >= std::numeric_limits<double>::min() && appendShortest(v, out)) return;
    // printf's %.15g, which to_chars writes exactly: the same digits, the same
    // exponent rule and the same two-digit exponents as Qt's 'g'. Qt rounds a value
    // that lies exactly halfway between two 15-digit forms away from zero, to_chars
    // to the even one: a value whose 16th digit is a 5 is left to Qt.
    char sixteen[40];
    const std::to_chars_result s =
        std::to_chars(sixteen, sixteen + sizeof sixteen, v, std::chars_format::scientific, 15);
    if (*(std::find(sixteen, s.ptr, 'e') - 1) == '5') {
        out += QString::number(v, 'g', 15);
        return;
    }
    char buffer[32];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 15);
    out += QLatin1StringView(buffer, r.ptr - buffer);
}

QString NumberG15(double v)
{
    QString out;
    AppendNumberG15(out, v);
    return out;
}

bool ReadsBackExactly(double v)
{
    const double a = std::fabs(v);
    if (a < 1e15 && a == std::trunc(a)) return true;
    if (!(a >= 1e-4 && a < 1e15)) return false;
    char buffer[40];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, a, std::chars_format::scientific).ptr;
    return std::count_if(buffer, std::find(buffer, end, 'e'), [](char c) { return c >= '0' && c <= '9'; }) <= 15;
}

bool AppendZeroPadded(QString& out, double v, int width)
{
    if (!(v >= 0 && v < 1e15) || v != std::trunc(v)) return false;
    char digits[24];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(v));
    const qsizetype n = r.ptr - digits;
    for (qsizetype i = n; i < width; ++i) out += u'0';
    out += QLatin1StringView(digits, n);
    return true;
}

QString FormatZeros(double v, int width)
{
    QString out;
    if (AppendZeroPadded(out, v, width)) return out;
    return Format(Variant(v), QString(width, u'0'));
}

}  // namespace vb
