#include "common/era_detail.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

namespace era_detail {

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; }

int digitValue(QChar c, int base)
{
    int v = -1;
    if (c >= u'0' && c <= u'9') v = c.unicode() - u'0';
    else if (c >= u'a' && c <= u'f') v = c.unicode() - u'a' + 10;
    else if (c >= u'A' && c <= u'F') v = c.unicode() - u'A' + 10;
    return v >= 0 && v < base ? v : -1;
}

// "&H…" and "&O…": the digits as an unsigned number, read as a signed 16-bit value
// when it fits 16 bits and as a signed 32-bit value when it fits 32 bits.
double radixNumber(const QString& s, qsizetype from, int base)
{
    quint64 v = 0;
    bool any = false;
    for (qsizetype i = from; i < s.size(); ++i) {
        const int d = digitValue(s[i], base);
        if (d < 0) break;
        any = true;
        if (v > (std::numeric_limits<quint64>::max() >> 4)) break;  // more digits than any caller writes
        v = v * base + d;
    }
    if (!any) return 0;
    if (v <= 0xFFFF) return static_cast<double>(static_cast<qint16>(static_cast<quint16>(v)));
    if (v <= 0xFFFFFFFFull) return static_cast<double>(static_cast<qint32>(static_cast<quint32>(v)));
    return static_cast<double>(v);
}

}  // namespace

double LeadingNumber(QStringView text)
{
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (!isBlank(c)) s.append(c);

    if (s.size() >= 2 && s[0] == u'&') {
        const QChar k = s[1].toUpper();
        if (k == u'H') return radixNumber(s, 2, 16);
        if (k == u'O') return radixNumber(s, 2, 8);
        return 0;
    }

    std::string ascii;
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ascii.push_back(static_cast<char>(s[i++].unicode()));
    bool digits = false;
    bool point = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c >= u'0' && c <= u'9') {
            ascii.push_back(static_cast<char>(c.unicode()));
            digits = true;
        } else if (c == u'.' && !point) {
            ascii.push_back('.');
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return 0;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        std::string exponent = "e";
        qsizetype j = i + 1;
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-')) exponent.push_back(static_cast<char>(s[j++].unicode()));
        bool expDigits = false;
        for (; j < s.size() && s[j] >= u'0' && s[j] <= u'9'; ++j) {
            exponent.push_back(static_cast<char>(s[j].unicode()));
            expDigits = true;
        }
        if (expDigits) ascii += exponent;
    }
    return std::strtod(ascii.c_str(), nullptr);
}

std::optional<std::int32_t> ToLong(double value)
{
    if (!std::isfinite(value)) return std::nullopt;
    const double r = std::nearbyint(value);  // the default rounding mode: ties to even
    if (r < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        r > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<std::int32_t>(r);
}

std::optional<std::int32_t> LeadingLong(QStringView text) { return ToLong(LeadingNumber(text)); }

QString PadNumber(double value, int minDigits)
{
    const double r = std::round(value);
    QString digits = QString::number(std::fabs(r), 'f', 0);
    if (digits.size() < minDigits) digits.prepend(QString(minDigits - digits.size(), u'0'));
    return r < 0 ? QStringLiteral("-") + digits : digits;
}

QString FormatNumberPattern(double value, QStringView pattern)
{
    const double r = std::round(value);
    QString digits = QString::number(std::fabs(r), 'f', 0);
    if (digits == u"0") digits.clear();  // "#" writes nothing for zero, "0" writes the zero

    qsizetype firstPlaceholder = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i)
        if (pattern[i] == u'0' || pattern[i] == u'#') {
            firstPlaceholder = i;
            break;
        }

    QString out;
    qsizetype next = digits.size();  // digits are used from the right
    for (qsizetype i = pattern.size() - 1; i >= 0; --i) {
        const QChar c = pattern[i];
        if (c != u'0' && c != u'#') {
            out.prepend(c);
            continue;
        }
        if (next > 0) out.prepend(digits[--next]);
        else if (c == u'0') out.prepend(u'0');
        if (i == firstPlaceholder && next > 0) out.prepend(digits.left(next));
    }
    return r < 0 ? QStringLiteral("-") + out : out;
}

QString ToWide(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u' ') out.append(QChar(0x3000));
        else if (u >= 0x21 && u <= 0x7E) out.append(QChar(static_cast<char16_t>(u + 0xFEE0)));
        else out.append(c);
    }
    return out;
}

QString ToNarrow(QStringView text)
{
    static const std::unique_ptr<icu::Transliterator> narrow = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(
            icu::Transliterator::createInstance("Fullwidth-Halfwidth", UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(t) : nullptr;
    }();
    if (!narrow) return text.toString();
    icu::UnicodeString u(reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
    narrow->transliterate(u);
    return QString(reinterpret_cast<const QChar*>(u.getBuffer()), u.length());
}

QString Mid(const QString& text, qsizetype start, qsizetype length)
{
    if (start < 1 || length <= 0 || start > text.size()) return {};
    return text.mid(start - 1, length);
}

}  // namespace era_detail
