/*
 * Turns Variant values and texts into printed strings in two layers. The print_format helpers read
 * a number out of a value, round it, lay it out by a digit pattern and widen characters; the
 * PRINT_V7 functions decide on top of them when a value prints blank, as a pair, with a suffix or
 * shortened. Results depend on the arguments alone, except that AppendPrefectureKind reads the
 * default prefecture code from the shared State. Some arguments are also written to:
 * FormatZoningRatios and NormalizeAreaText may change the caller's zoning, FormatNumber the
 * caller's format.
 */
#include "platform/outside_headers.h"

#include "print/PRINT_V7.h"

#include "common/runtime_state.h"
#include "platform/vb/conversion.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace print_format {

double val(const QString& text)
{
    // Blanks and tabs go from the whole text, not just its ends, so "1 234" reads as 1234.
    QString t;
    for (QChar c : text)
        if (c != u' ' && c != u'\t') t += c;
    qsizetype end = 0;
    if (end < t.size() && (t[end] == u'-' || t[end] == u'+')) ++end;
    bool dot = false;
    while (end < t.size() && (t[end].isDigit() || (t[end] == u'.' && !dot))) {
        if (t[end] == u'.') dot = true;
        ++end;
    }
    // An exponent only when digits follow it.
    if (end < t.size() && (t[end] == u'E' || t[end] == u'e')) {
        // The exponent is scanned with its own index, so "1.5E" or "1.5E+" leaves end before the E
        // and still reads as 1.5.
        qsizetype e = end + 1;
        if (e < t.size() && (t[e] == u'-' || t[e] == u'+')) ++e;
        if (e < t.size() && t[e].isDigit()) {
            while (e < t.size() && t[e].isDigit()) ++e;
            end = e;
        }
    }
    // A text without leading digits, such as "-" or "abc", fails the conversion here and counts as
    // 0.
    bool ok = false;
    const double v = t.left(end).toDouble(&ok);
    return ok ? v : 0.0;
}

// Stricter with texts than val: the whole trimmed text must be a number, so "12" gives 12 while
// "12%" and an empty text give nullopt.
std::optional<double> numberOf(const vb::Variant& v)
{
    if (v.isNull()) return std::nullopt;
    if (v.isEmpty()) return 0.0;
    if (v.isString()) {
        bool ok = false;
        const double d = v.stringRef().trimmed().toDouble(&ok);
        if (ok) return d;
        return std::nullopt;
    }
    return v.numberValue();
}

// Empty and the text "0" count as zero; a text that is no number does not, so callers see it as
// neither zero nor usable.
bool isZero(const vb::Variant& v)
{
    const auto n = numberOf(v);
    return n && *n == 0.0;
}

long long wholeNumber(double v) { return static_cast<long long>(std::nearbyint(v)); }

QString formatNumber(double v, const QString& format)
{
    const qsizetype dot = format.indexOf(u'.');
    const QString intPart = dot < 0 ? format : format.left(dot);
    const QString fracPart = dot < 0 ? QString() : format.mid(dot + 1);
    // "#" and "0" both give a decimal place, but only "0" forces it to be written: "0.0#" allows
    // two places and keeps at least one.
    int decimals = 0;
    for (QChar c : fracPart)
        if (c == u'0' || c == u'#') ++decimals;
    // Decimals up to the last "0" of the format are always written.
    int minFrac = 0;
    {
        int place = 0;
        for (QChar c : fracPart) {
            if (c == u'0' || c == u'#') ++place;
            if (c == u'0') minFrac = place;
        }
    }
    int minInt = 0;
    for (QChar c : intPart)
        if (c == u'0') ++minInt;
    const bool grouping = intPart.contains(u',');

    // Round on the value's shortest decimal form, halves away from zero.
    const bool negative = v < 0;
    // Fifteen significant digits, as the value's decimal form, before rounding.
    const double mag = std::fabs(v);
    // The digits before the point are counted so that whole part and decimals together come to
    // about fifteen. This hides binary noise: 97.2 - 100 is held as roughly -2.7999999999999972
    // and becomes 2.80000000000000 here.
    const int intDigits = mag >= 1 ? static_cast<int>(std::floor(std::log10(mag))) + 1 : 1;
    QString digits = QString::number(mag, 'f', std::clamp(15 - intDigits, 0, 17));
    if (!digits.contains(u'.')) digits += u'.';
    qsizetype point = digits.indexOf(u'.');
    QString whole = digits.left(point);
    QString frac = digits.mid(point + 1);
    // Round half up at `decimals`.
    QString kept = whole + frac.left(decimals);
    // Rounding works on the digit text. 99.96 with one decimal keeps "999", and the next digit 6
    // asks for rounding up; the carry turns every 9 into 0 and then puts a 1 in front, giving
    // "1000".
    const bool up = frac.size() > decimals && frac[decimals] >= u'5';
    if (up) {
        qsizetype i = kept.size() - 1;
        while (i >= 0) {
            if (kept[i] == u'9') {
                kept[i] = u'0';
                --i;
            } else {
                kept[i] = QChar(kept[i].unicode() + 1);
                break;
            }
        }
        if (i < 0) kept.prepend(u'1');
    }
    // Split from the right, because a carry may have lengthened the whole part: "1000" with one
    // decimal is "100" and "0".
    whole = kept.left(kept.size() - decimals);
    frac = kept.right(decimals);
    // Optional decimals drop their trailing zeros.
    while (frac.size() > minFrac && frac.endsWith(u'0')) frac.chop(1);
    // Integer digits: no leading zeros beyond those the format asks for.
    while (whole.size() > 0 && whole.startsWith(u'0')) whole.remove(0, 1);
    while (whole.size() < minInt) whole.prepend(u'0');
    if (grouping && whole.size() > 3) {
        QString g;
        for (qsizetype i = 0; i < whole.size(); ++i) {
            // A comma goes in wherever the number of digits still to come is a multiple of three:
            // 1234567 becomes 1,234,567.
            if (i > 0 && (whole.size() - i) % 3 == 0) g += u',';
            g += whole[i];
        }
        whole = g;
    }
    QString out = whole;
    // The point is written even when no decimals are left, so 5 in "##0.##" gives "5.";
    // FormatNumber removes it.
    if (dot >= 0) out += u'.' + frac;
    // A value that rounds to zero loses its sign: -0.04 in "##0.0" prints "0.0", not "-0.0".
    bool allZero = true;
    for (QChar c : whole + frac)
        if (c.isDigit() && c != u'0') allZero = false;
    if (negative && !allZero) out.prepend(u'-');
    return out;
}

QString toWide(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s[i].unicode();
        // The blank needs its own case, since the fixed offset used for the other ASCII characters
        // does not lead to the full-width blank U+3000.
        if (u == u' ') {
            out += QChar(0x3000);
        } else if (u >= 0x21 && u <= 0x7E) {
            out += QChar(static_cast<char16_t>(u + 0xFEE0));
        } else if (u >= 0xFF61 && u <= 0xFF9F) {
            // Half-width katakana with its sound marks.
            qsizetype j = i + 1;
            // A following sound mark is taken along with its kana, so that NFKC joins the two into
            // one character (ｶ and ﾞ become ガ); i is then moved past the mark.
            if (j < s.size() && (s[j].unicode() == 0xFF9E || s[j].unicode() == 0xFF9F)) ++j;
            out += s.mid(i, j - i).normalized(QString::NormalizationForm_KC);
            i = j - 1;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace print_format

namespace PRINT_V7 {

using namespace print_format;

namespace {

QString textOf(const vb::Variant& v) { return v.isNull() ? QString() : v.toText(); }

long long wholeOf(const vb::Variant& v)
{
    const auto n = print_format::numberOf(v);
    return n ? wholeNumber(*n) : 0;
}

}  // namespace

// The index is relative to 100 and prints as the difference: 103.5 gives "(+3.5)", 97.2 gives
// "(-2.8)". Null, 0 and texts without a leading number print nothing.
QString FormatChangeRate(const vb::Variant& rateIndex)
{
    if (rateIndex.isNull()) return QString();
    const double v = val(textOf(rateIndex));
    if (v == 0) return QString();
    const double d = v - 100;
    if (d == 0) return QStringLiteral("(0.0)");
    if (d > 0) return QStringLiteral("(+") + formatNumber(d, QStringLiteral("##0.0")) + u')';
    return u'(' + formatNumber(d, QStringLiteral("##0.0")) + u')';
}

// Only the fourth and fifth arguments count. A zero half becomes two blanks so that the other
// keeps its place: 60 and 0 give "(60,  )".
QString FormatPairBlankZero(const vb::Variant&, const vb::Variant&, const vb::Variant&, const vb::Variant& a,
                            const vb::Variant& b, const vb::Variant&)
{
    const long long x = wholeOf(a), y = wholeOf(b);
    if (x == 0 && y == 0) return QString();
    auto part = [](long long n) { return n == 0 ? QStringLiteral("  ") : QString::number(n); };
    return u'(' + part(x) + u',' + part(y) + u')';
}

QString FormatPair(const vb::Variant&, const vb::Variant& coverage1, const vb::Variant& floorArea1,
                   const vb::Variant& coverage2, const vb::Variant& floorArea2, const vb::Variant&)
{
    // The second pair takes precedence, and each half falls back to the first pair on its own when
    // it is 0, Empty or Null: 60/200 with 0/300 prints "(60,300)".
    const long long c = wholeOf(isZero(coverage2) || coverage2.isNull() ? coverage1 : coverage2);
    const long long f = wholeOf(isZero(floorArea2) || floorArea2.isNull() ? floorArea1 : floorArea2);
    if (c == 0 && f == 0) return QString();
    return u'(' + QString::number(c) + u',' + QString::number(f) + u')';
}

QString FormatZoningRatios(vb::Variant& zoning, const vb::Variant& coverage1, const vb::Variant& floorArea1,
                           const vb::Variant& coverage2, const vb::Variant& floorArea2,
                           const std::optional<vb::Variant>& area)
{
    // The precedence is the reverse of FormatPair: the first pair counts, the second fills in for
    // its zero or Null halves.
    const long long c = wholeOf(isZero(coverage1) || coverage1.isNull() ? coverage2 : coverage1);
    const long long f = wholeOf(isZero(floorArea1) || floorArea1.isNull() ? floorArea2 : floorArea1);

    if (area && !area->isNull()) {
        static const QStringList outside = {QStringLiteral("「調区」"), QStringLiteral("（都）"),
                                            QStringLiteral("市街化調整区域"), QStringLiteral("未線引都市計画区域"),
                                            QStringLiteral("非線引都市計画区域")};
        const QString a = vb::Trim(textOf(*area));
        const QString z = vb::Trim(textOf(zoning));
        // Must come before z is worked out below: the "専" stored here is in the exclusive list, so
        // such a row prints both ratios. A Null zoning stays as it is.
        if (outside.contains(a) && !zoning.isNull() && (z.isEmpty() || z == u"無")) zoning = QStringLiteral("専");
    }

    // Widened before the lookup because the lists hold full-width digits; "1低専" would otherwise
    // miss "１低専".
    const QString z = vb::Trim(toWide(textOf(zoning)));
    static const QStringList exclusive = {QStringLiteral("専"),     QStringLiteral("１低専"), QStringLiteral("２低専"),
                                          QStringLiteral("１中専"), QStringLiteral("２中専"), QStringLiteral("１住専"),
                                          QStringLiteral("２住専"), QStringLiteral("工専")};
    static const QStringList mixed = {QStringLiteral("１住居"), QStringLiteral("２住居"), QStringLiteral("準住居"),
                                      QStringLiteral("近商"),   QStringLiteral("商業"),   QStringLiteral("準工"),
                                      QStringLiteral("工業")};
    auto part = [](long long n) { return n == 0 ? QStringLiteral("  ") : QString::number(n); };
    // The exclusive zonings print the pair even when both halves are 0, as blanks around the
    // comma.
    if (exclusive.contains(z)) return u'(' + part(c) + u',' + part(f) + u')';
    if (mixed.contains(z)) {
        // In the mixed zonings a missing first ratio leaves the second alone, "(400)", but a
        // missing second one blanks the whole text. Other zonings print the second ratio only.
        if (c != 0 && f != 0) return u'(' + QString::number(c) + u',' + QString::number(f) + u')';
        if (c == 0 && f != 0) return u'(' + QString::number(f) + u')';
        return QString();
    }
    if (f == 0) return QString();
    return u'(' + QString::number(f) + u')';
}

QString AppendPrefectureKind(const vb::Variant& value, const vb::Variant& kind)
{
    const auto k = print_format::numberOf(kind);
    // Kinds 13 and 20 print the value without a suffix.
    if (k && (*k == 13 || *k == 20)) return textOf(value);
    QString suffix;
    switch (kelst::State().DefaultPrefectureCode) {
    case 1: suffix = QStringLiteral("(道)"); break;
    case 13: suffix = QStringLiteral("(都)"); break;
    case 26:
    case 27: suffix = QStringLiteral("(府)"); break;
    default: suffix = QStringLiteral("(県)"); break;
    }
    return AppendSuffixUnlessEmpty(value, suffix);
}

// Null gives the suffix alone, whereas Empty, an empty text and a number 0 give nothing. The text
// "0" is not taken as zero and keeps its suffix.
QString AppendSuffixUnlessEmpty(const vb::Variant& value, QString& suffix)
{
    if (value.isNull()) return textOf(value) + suffix;
    if (value.isString() && value.stringRef().isEmpty()) return QString();
    if (!value.isString() && isZero(value)) return QString();
    if (value.isEmpty()) return QString();
    return textOf(value) + suffix;
}

QString FormatNumber(const vb::Variant& value, QString& format)
{
    if (format.contains(u'/')) {
        if (isZero(value)) return QStringLiteral("／  ");
        const qsizetype i = format.indexOf(u'/');
        // This changes the caller's string, so a format reused for a later value no longer has its
        // slash, and a zero then prints blank instead of "／  ". Pass a fresh format for each value
        // that may need the slash.
        format[i] = u'0';
    }
    if (format.contains(u'0') && isZero(value)) return QString();
    const auto n = print_format::numberOf(value);
    if (!n) return QString();
    QString s = formatNumber(*n, format);
    // The trailing point goes before a leading 0 is added: 0.01 in "#.#" comes back as "." and
    // ends up blank, while the other order would print "0".
    if (s.endsWith(u'.')) s.chop(1);
    if (s.startsWith(u'.')) s.prepend(u'0');
    return s;
}

// Inside 市街化区域 the zoning stands alone; elsewhere the short area name and a blank precede it, and
// the blank stays even when the zoning was emptied.
QString NormalizeAreaText(QString& area, QString& zoning)
{
    const QString z = vb::RTrim(zoning);
    if (z == u"無" || z == u"無指定" || z == u"指定無") zoning.clear();
    if (area.contains(u"市街化区域")) return zoning;
    return ShortenAreaName(area) + u' ' + zoning;
}

QString ShortenAreaName(const vb::Variant& area)
{
    const QString t = textOf(area);
    static const std::pair<const char16_t*, const char16_t*> table[] = {
        {u"市街化区域", u""},           {u"未線引都市計画区域", u"(都)"}, {u"市街化調整区域", u"｢調区｣"},
        {u"都市計画区域外", u"都計外"}, {u"非線引都市計画区域", u"(都)"},
    };
    // The first entry found anywhere in the text replaces all of it, so the order of the table
    // decides when several match. A text matching none is returned unchanged.
    for (const auto& [needle, result] : table)
        if (t.contains(QString::fromUtf16(needle))) return QString::fromUtf16(result);
    return t;
}

}  // namespace PRINT_V7
