#include "platform/outside_headers.h"

#include "common/value_conversion.h"

#include "platform/text/cp932.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"
#include "platform/vb/number_text.h"

#include <QDate>

#include <cfloat>
#include <cmath>

namespace {

// The value rounded to the nearest single-precision number (ties to even), held as a
// double again.
double toSingle(double s)
{
    // Beyond FLT_MAX plus half a unit in the last place the conversion has no finite
    // result (and is undefined in C++).
    constexpr double limit = static_cast<double>(FLT_MAX) + 0x1p103;
    if (!(std::fabs(s) < limit)) vb::raise(vb::err::Overflow);
    return static_cast<double>(static_cast<float>(s));
}

// The nearest multiple of 0.0001, as a four-decimal fixed-point value would hold it.
double currencyPass(double value)
{
    const double scaled = vb::roundHalfEven(value * 10000.0);
    // 2^63 / 10^4 bounds the fixed-point value.
    if (!(std::fabs(scaled) < 9223372036854775808.0)) vb::raise(vb::err::Overflow);
    return static_cast<double>(static_cast<std::int64_t>(scaled)) / 10000.0;
}

double noNegativeZero(double d) { return d == 0.0 ? 0.0 : d; }

QString textOf(const vb::Variant& v) { return v.toText(); }

}  // namespace

namespace CALCLIB {

double RoundValue(double value, std::int16_t mode, std::int16_t digits, std::int16_t skipCurrency)
{
    if (skipCurrency == 0) value = currencyPass(value);
    if (value == 0.0) return 0.0;
    const double half = (mode == 1 || mode == 3) ? 0.5 : 0.0;

    if (mode == 1 || mode == 2) {
        if (digits == 0) return noNegativeZero(std::floor(value + half));
        const double p = std::pow(10.0, std::abs(digits));
        if (std::isinf(p)) vb::raise(vb::err::Overflow);
        if (digits > 0) return noNegativeZero(std::floor(toSingle(value / p + half)) * p);
        return noNegativeZero(std::floor(toSingle(value * p + half)) / p);
    }
    if (mode == 3 || mode == 4) {
        const double m = std::fabs(value);
        double r;
        if (m < 1000.0) {
            r = std::floor(m + half);
        } else {
            const qsizetype k = QString::number(std::floor(m), 'f', 0).size();
            const double p = std::pow(10.0, static_cast<double>(k - 3));
            r = std::floor(toSingle(m / p + half)) * p;
        }
        return noNegativeZero(value < 0 ? -r : r);
    }
    return 0.0;
}

}  // namespace CALCLIB

namespace DAV_EVI {

QString NumberText(double v) { return vb::CStr(vb::Variant(v)); }

vb::Variant NullToNumber(const vb::Variant& v)
{
    if (v.isNull() || v.isEmpty() || (v.isString() && v.stringRef().isEmpty()))
        return vb::Variant(static_cast<std::int16_t>(0));
    // A whole number the text form writes exactly reads back unchanged: no detour
    // through the text for the prices and codes that loads read by the thousand.
    switch (v.type()) {
    case vb::VarType::Integer:
    case vb::VarType::Long:
    case vb::VarType::Byte: return vb::Variant(v.numberValue());
    case vb::VarType::Double: {
        const double d = v.numberValue();
        if (std::fabs(d) < 1e15 && d == std::trunc(d)) return vb::Variant(d == 0 ? 0.0 : d);
        // Rates and computed prices read back from their text as themselves.
        if (vb::ReadsBackExactly(d)) return vb::Variant(d);
        break;
    }
    default: break;
    }
    QString t = textOf(v);
    t.remove(u',');
    return vb::Variant(vb::Val(t));
}

vb::Variant NullToEmpty(const vb::Variant& v)
{
    if (v.isNull()) return vb::Variant(QString());
    return v;
}

std::int32_t GetTrimmedByteLength(QStringView s) { return static_cast<std::int32_t>(text::byteLength(vb::RTrim(s))); }

}  // namespace DAV_EVI

namespace GLOBAL {

vb::Variant GetByteLength(const vb::Variant& v)
{
    if (v.isNull()) return vb::Null;
    return vb::Variant(static_cast<std::int32_t>(text::byteLength(textOf(v))));
}

QString MidBytes(const vb::Variant& textValue, const vb::Variant& start, std::int16_t length)
{
    if (textValue.isNull()) vb::raise(vb::err::InvalidUseOfNull);
    const std::int32_t from = vb::CLng(start);
    if (from < 1 || length < 0) vb::raise(vb::err::InvalidProcedureCall);
    return text::midBytes(textOf(textValue), from, length);
}

}  // namespace GLOBAL

namespace ZkGlobal {

namespace {

QString BuildVersionNumber(std::int32_t major, std::int32_t minor, std::int32_t revision)
{
    const QStringView four = u"0000";
    return vb::Format(vb::Variant(major), four) + vb::Format(vb::Variant(minor), four) +
           vb::Format(vb::Variant(revision), four);
}

}  // namespace

QString FormatVersionNumber(std::int32_t major, std::int32_t minor, std::int32_t revision)
{
    return BuildVersionNumber(major, minor, revision);
}

QString GetTodayText() { return vb::Format(vb::Variant(vb::Date::of(QDate::currentDate())), u"yyyy/mm/dd"); }

}  // namespace ZkGlobal
