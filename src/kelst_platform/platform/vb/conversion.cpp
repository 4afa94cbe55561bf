#include "platform/outside_headers.h"

#include "platform/vb/conversion.h"

#include "platform/vb/error.h"

#include <QByteArray>
#include <QDate>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace vb {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// Reads "&H…" or "&O…" digits from s (which starts after the two-letter prefix) and
// gives the value as VB types such literals: 16 bits when it fits, else 32 bits, both
// read as signed. `used` receives the number of digits read.
double radixValue(QStringView s, int radix, qsizetype& used)
{
    std::uint64_t v = 0;
    used = 0;
    for (QChar c : s) {
        const int d = radix == 16 ? hexDigit(c) : (c >= u'0' && c <= u'7' ? c.unicode() - u'0' : -1);
        if (d < 0) break;
        v = v * static_cast<unsigned>(radix) + static_cast<unsigned>(d);
        if (v > 0xFFFFFFFFull) raise(err::Overflow);
        ++used;
    }
    if (v <= 0xFFFFu) return static_cast<double>(static_cast<std::int16_t>(static_cast<std::uint16_t>(v)));
    return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
}

// Converts a number normalised by scanDecimal ([-]digits[.digits][e[+-]digits]). The
// conversion refuses only magnitudes a double cannot hold: too large is an overflow,
// too small reads as 0.
double toDoubleChecked(const QByteArray& text)
{
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (ok && std::isfinite(d)) return d;
    const qsizetype e = text.indexOf('e');
    const QByteArray mantissa = e < 0 ? text : text.left(e);
    long long exponent = 0;
    if (e >= 0) {
        const QByteArray x = text.mid(e + 1);
        const bool negative = x.startsWith('-');
        for (char c : x)
            if (c >= '0' && c <= '9') exponent = std::min<long long>(exponent * 10 + (c - '0'), 1000000);
        if (negative) exponent = -exponent;
    }
    // Decimal position of the first significant digit.
    long long position = 0;
    bool beforePoint = true;
    bool significant = false;
    for (char c : mantissa) {
        if (c == '.') {
            beforePoint = false;
        } else if (c >= '0' && c <= '9') {
            if (c != '0') significant = true;
            if (beforePoint && significant) ++position;
            if (!beforePoint && !significant) --position;
        }
        if (significant && !beforePoint) break;
    }
    if (significant && position + exponent > 0) raise(err::Overflow);
    return 0.0;
}

// A decimal number from s starting at i: sign, digits (with "," between digits of the
// whole part when allowCommas), point, fraction, exponent with E or D. On return i is
// past what was read; the text is normalised for the C-locale conversion. Gives
// nothing when no digit was read.
std::optional<QByteArray> scanDecimal(QStringView s, qsizetype& i, bool allowCommas)
{
    QByteArray out;
    const qsizetype n = s.size();
    out.reserve(n - i + 1);
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        if (s[i] == u'-') out += '-';
        ++i;
    }
    bool digits = false;
    while (i < n) {
        if (isDigit(s[i])) {
            out += static_cast<char>(s[i].unicode());
            digits = true;
            ++i;
        } else if (allowCommas && s[i] == u',' && digits && i + 1 < n && isDigit(s[i + 1])) {
            ++i;
        } else {
            break;
        }
    }
    if (i < n && s[i] == u'.') {
        out += '.';
        ++i;
        while (i < n && isDigit(s[i])) {
            out += static_cast<char>(s[i].unicode());
            digits = true;
            ++i;
        }
    }
    if (!digits) return std::nullopt;
    if (i < n && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        qsizetype j = i + 1;
        QByteArray exp = "e";
        if (j < n && (s[j] == u'+' || s[j] == u'-')) {
            exp += static_cast<char>(s[j].unicode());
            ++j;
        }
        const qsizetype start = j;
        while (j < n && isDigit(s[j])) {
            exp += static_cast<char>(s[j].unicode());
            ++j;
        }
        if (j > start) {  // an exponent marker without digits is not part of the number
            out += exp;
            i = j;
        }
    }
    return out;
}

// A text that holds a number as a whole, with blanks around it allowed.
std::optional<double> parseWholeNumber(QStringView s)
{
    s = s.trimmed();
    if (s.isEmpty()) return std::nullopt;
    if (s.size() >= 2 && s[0] == u'&') {
        const QChar k = s[1].toUpper();
        if (k == u'H' || k == u'O') {
            qsizetype used = 0;
            const QStringView digits = s.sliced(2);
            const double v = radixValue(digits, k == u'H' ? 16 : 8, used);
            if (used == 0 || used != digits.size()) return std::nullopt;
            return v;
        }
        return std::nullopt;
    }
    qsizetype i = 0;
    const auto text = scanDecimal(s, i, true);
    if (!text || i != s.size()) return std::nullopt;
    return toDoubleChecked(*text);
}

// ---- number patterns ----

// Parts of the pattern it was read from, which outlives it.
struct NumberPattern {
    QStringView prefix;
    QStringView suffix;
    int minWhole = 0;  // digits the whole part always shows
    bool grouping = false;
    bool point = false;
    int minDecimals = 0;
    int maxDecimals = 0;
};

bool isPlaceholder(QChar c) { return c == u'0' || c == u'#'; }

std::optional<NumberPattern> parseNumberPattern(QStringView p)
{
    // The digits run from the first placeholder (or a "." right before one) to the
    // last placeholder (and a "." right after it); "." elsewhere is literal text.
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (!isPlaceholder(p[i])) continue;
        if (first < 0) first = (i > 0 && p[i - 1] == u'.') ? i - 1 : i;
        last = i;
    }
    if (first < 0) return std::nullopt;
    if (last + 1 < p.size() && p[last + 1] == u'.' && !p.sliced(first, last - first + 1).contains(u'.')) ++last;
    const QStringView core = p.sliced(first, last - first + 1);

    NumberPattern np;
    np.prefix = p.first(first);
    np.suffix = p.sliced(last + 1);
    const qsizetype dot = core.indexOf(u'.');
    const QStringView whole = dot < 0 ? core : core.first(dot);
    bool zeroSeen = false;
    for (QChar c : whole) {
        if (c == u'0') zeroSeen = true;
        if (isPlaceholder(c) && zeroSeen) ++np.minWhole;
        if (c == u',') np.grouping = true;
    }
    if (dot >= 0) {
        np.point = true;
        int k = 0;
        for (QChar c : core.sliced(dot + 1)) {
            if (!isPlaceholder(c)) continue;
            ++k;
            if (c == u'0') np.minDecimals = k;
        }
        np.maxDecimals = k;
    }
    return np;
}

// Prices, areas and rates of up to four decimals: a (from 10^-4 below 10^11) is the
// double nearest to m / 10^k for a whole m, so m's digits (no trailing zero) are its
// 15 significant digits, with pointPos of them before the point. False for any other
// value, which takes the general conversion.
bool shortDecimal(double a, char* digits, int& n, int& pointPos)
{
    static constexpr double kPowers[] = {1, 10, 100, 1000, 10000};
    if (!(a >= 1e-4 && a < 1e11)) return false;
    for (int k = 0; k < 5; ++k) {
        const double m = std::nearbyint(a * kPowers[k]);
        if (m / kPowers[k] != a) continue;
        n = int(std::to_chars(digits, digits + 20, static_cast<long long>(m)).ptr - digits);
        pointPos = n - k;
        while (n > 0 && digits[n - 1] == '0') --n;
        return true;
    }
    return false;
}

// significantDigits: 15 for doubles, 7 for single-precision values.
QString formatNumber(double value, const NumberPattern& np, int significantDigits)
{
    const bool negative = value < 0;
    const double a = std::fabs(value);
    if (!std::isfinite(a)) return np.prefix.toString() + QString::number(value) + np.suffix.toString();

    // The decimal digits of the value as the system writes numbers (15 significant
    // digits for a double), then rounded half up at the last decimal shown; the
    // digits are digits[0 … n), pointPos of them before the decimal point.
    char digits[24];
    int n = 0;
    int pointPos = 0;
    if (a != 0.0 && !(significantDigits == 15 && shortDecimal(a, digits, n, pointPos))) {
        // d.ddd…e±XX, as Qt's 'e' writes it, without Qt's slow conversion.
        char buffer[48];
        const std::to_chars_result r =
            std::to_chars(buffer, buffer + sizeof buffer, a, std::chars_format::scientific, significantDigits - 1);
        const char* e = std::find(static_cast<const char*>(buffer), static_cast<const char*>(r.ptr), 'e');
        for (const char* c = buffer; c != e; ++c)
            if (*c != '.') digits[n++] = *c;
        int exponent = 0;
        std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exponent);
        pointPos = exponent + 1;
        while (n > 0 && digits[n - 1] == '0') --n;
    }
    const qint64 cut = qint64(pointPos) + np.maxDecimals;  // digits kept
    if (cut < 0) {
        n = 0;
    } else if (cut < n) {
        const bool up = digits[cut] >= '5';
        n = int(cut);
        if (up) {
            int i = n - 1;
            for (; i >= 0; --i) {
                if (digits[i] != '9') {
                    ++digits[i];
                    break;
                }
                digits[i] = '0';
            }
            if (i < 0) {
                std::memmove(digits + 1, digits, size_t(n));
                digits[0] = '1';
                ++n;
                ++pointPos;
            }
        }
    }
    auto digitAt = [&](qint64 k) { return k >= 0 && k < n ? digits[k] : '0'; };

    // The whole part: its digits (none for a number below 1), zeros in front up to
    // the pattern's count, grouped by thousands.
    const int wholeDigits = std::max(pointPos, 0);
    const int shownWhole = std::max(wholeDigits, np.minWhole);
    // The decimals: up to the pattern's count, trailing zeros dropped down to its zeros.
    int decimals = np.maxDecimals;
    while (decimals > np.minDecimals && digitAt(qint64(pointPos) + decimals - 1) == '0') --decimals;
    // Every digit kept is written: a sign only when one of them is not 0.
    const bool sign = negative && std::any_of(digits, digits + n, [](char c) { return c != '0'; });

    QVarLengthArray<char16_t, 96> body;
    if (sign) body.append(u'-');
    for (int i = 0; i < shownWhole; ++i) {
        if (np.grouping && i > 0 && (shownWhole - i) % 3 == 0) body.append(u',');
        body.append(char16_t(digitAt(qint64(i) - (shownWhole - wholeDigits))));
    }
    if (np.point) {
        body.append(u'.');
        for (int j = 0; j < decimals; ++j) body.append(char16_t(digitAt(qint64(pointPos) + j)));
    }
    QString out;
    out.reserve(np.prefix.size() + body.size() + np.suffix.size());
    out += np.prefix;
    out += QStringView(body.constData(), body.size());
    out += np.suffix;
    return out;
}

// ---- date patterns ----

bool isDatePattern(QStringView p)
{
    for (QChar c : p) {
        const QChar l = c.toLower();
        if (l == u'y' || l == u'm' || l == u'd') return true;
    }
    return false;
}

QString formatDate(const QDate& d, QStringView p)
{
    QString out;
    qsizetype i = 0;
    auto run = [&](char16_t letter) {
        qsizetype j = i;
        while (j < p.size() && p[j].toLower() == QChar(letter)) ++j;
        return j - i;
    };
    while (i < p.size()) {
        const QChar l = p[i].toLower();
        if (l == u'y') {
            const qsizetype n = run(u'y');
            if (n >= 4) out += QStringLiteral("%1").arg(d.year(), 4, 10, QChar(u'0'));
            else out += QStringLiteral("%1").arg(d.year() % 100, 2, 10, QChar(u'0'));
            i += n >= 4 ? 4 : n;
        } else if (l == u'm' || l == u'd') {
            const qsizetype n = std::min<qsizetype>(run(l.unicode()), 2);
            const int v = l == u'm' ? d.month() : d.day();
            out += n == 2 ? QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')) : QString::number(v);
            i += n;
        } else {
            out += p[i];
            ++i;
        }
    }
    return out;
}

std::optional<QDate> dateOfText(QStringView s)
{
    const QString t = s.trimmed().toString();
    QDate d = QDate::fromString(t, QStringLiteral("yyyy/M/d"));
    if (!d.isValid()) return std::nullopt;
    return d;
}

}  // namespace

double roundHalfEven(double x)
{
    const double fl = std::floor(x);
    const double diff = x - fl;
    if (diff < 0.5) return fl;
    if (diff > 0.5) return fl + 1.0;
    return std::fmod(fl, 2.0) == 0.0 ? fl : fl + 1.0;
}

double Val(QStringView s)
{
    // Blanks inside the number are skipped; most texts hold none and are read in place.
    auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; };
    QString clean;
    QStringView t = s;
    if (std::any_of(s.begin(), s.end(), blank)) {
        clean.reserve(s.size());
        for (QChar c : s)
            if (!blank(c)) clean += c;
        t = clean;
    }
    if (t.size() >= 2 && t[0] == u'&') {
        const QChar k = t[1].toUpper();
        if (k == u'H' || k == u'O') {
            qsizetype used = 0;
            return radixValue(t.sliced(2), k == u'H' ? 16 : 8, used);
        }
        return 0.0;
    }
    qsizetype i = 0;
    const auto text = scanDecimal(t, i, false);
    if (!text) return 0.0;
    return toDoubleChecked(*text);
}

QString LTrim(QStringView s)
{
    qsizetype from = 0;
    while (from < s.size() && s[from] == u' ') ++from;
    return s.sliced(from).toString();
}

QString RTrim(QStringView s)
{
    qsizetype to = s.size();
    while (to > 0 && s[to - 1] == u' ') --to;
    return s.first(to).toString();
}

QString RTrim(QString&& s)
{
    qsizetype to = s.size();
    while (to > 0 && s.at(to - 1) == u' ') --to;
    if (to < s.size()) s.truncate(to);
    return std::move(s);
}

QString Trim(QStringView s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && s[from] == u' ') ++from;
    while (to > from && s[to - 1] == u' ') --to;
    return s.sliced(from, to - from).toString();
}

QString CStr(const Variant& v)
{
    if (v.isNull()) raise(err::InvalidUseOfNull);
    return v.toText();
}

double CDbl(const Variant& v)
{
    if (v.isNull()) raise(err::InvalidUseOfNull);
    if (v.isString()) {
        const auto d = parseWholeNumber(v.stringRef());
        if (!d) raise(err::TypeMismatch);
        return *d;
    }
    return v.numberValue();
}

namespace {

// CDbl rounded half to even; outside the range of Int (or NaN) is an overflow.
template <class Int>
Int roundedTo(const Variant& v)
{
    const double r = roundHalfEven(CDbl(v));
    if (!(r >= static_cast<double>(std::numeric_limits<Int>::min()) &&
          r <= static_cast<double>(std::numeric_limits<Int>::max())))
        raise(err::Overflow);
    return static_cast<Int>(r);
}

}  // namespace

std::int16_t CInt(const Variant& v) { return roundedTo<std::int16_t>(v); }

std::int32_t CLng(const Variant& v) { return roundedTo<std::int32_t>(v); }

bool IsNumeric(const Variant& v)
{
    if (v.isNull() || v.isDate()) return false;
    if (!v.isString()) return true;
    // A decimal number without exponent and with fewer digits than the largest double
    // always converts: no need to convert it to know.
    const QStringView s = QStringView(v.stringRef()).trimmed();
    if (!s.isEmpty() && s[0] != u'&') {
        qsizetype i = 0;
        const auto text = scanDecimal(s, i, true);
        if (!text || i != s.size()) return false;
        if (text->size() < 300 && !text->contains('e')) return true;
    }
    try {
        return parseWholeNumber(v.stringRef()).has_value();
    } catch (const Error&) {
        return false;  // a number too large for a double is still not numeric
    }
}

QString Format(const Variant& v, QStringView pattern)
{
    if (v.isNull()) return QString();
    if (pattern.isEmpty()) return v.toText();

    if (const auto np = parseNumberPattern(pattern)) {
        if (v.isString()) {
            const auto d = parseWholeNumber(v.stringRef());
            if (!d) return v.stringRef();
            return formatNumber(*d, *np, 15);
        }
        return formatNumber(v.numberValue(), *np, v.type() == VarType::Single ? 7 : 15);
    }
    if (isDatePattern(pattern)) {
        if (v.isString()) {
            if (const auto d = parseWholeNumber(v.stringRef())) return formatDate(Date{*d}.day(), pattern);
            if (const auto d = dateOfText(v.stringRef())) return formatDate(*d, pattern);
            return v.stringRef();
        }
        return formatDate(Date{v.numberValue()}.day(), pattern);
    }
    return v.toText();
}

}  // namespace vb
