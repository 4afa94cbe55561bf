#include "platform/vb/number_text.h"

#include "platform/vb/conversion.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vb {

QString NumberG15(double v)
{
    if (!std::isfinite(v)) return QString::number(v, 'g', 15);
    if (v == 0) return QStringLiteral("0");  // minus zero too, as Qt writes it
    // printf's %.15g, which to_chars writes exactly: the same digits, the same
    // exponent rule and the same two-digit exponents as Qt's 'g'. Qt rounds a value
    // that lies exactly halfway between two 15-digit forms away from zero, to_chars
    // to the even one: a value whose 16th digit is a 5 is left to Qt.
    char sixteen[40];
    const std::to_chars_result s = std::to_chars(sixteen, sixteen + sizeof sixteen, v, std::chars_format::scientific, 15);
    if (*(std::find(sixteen, s.ptr, 'e') - 1) == '5') return QString::number(v, 'g', 15);
    char buffer[32];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 15);
    return QString::fromLatin1(buffer, r.ptr - buffer);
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
