/*
 * Gives a Variant its kind, its number and its text, and converts between date serials and
 * calendar days. The kind comes from which alternative the std::variant holds; number and text are
 * picked per alternative at compile time through std::visit. Double and Currency share one text
 * routine, while Single is written with fewer digits. Nothing here changes a value, and Empty and
 * Null do not throw: they give 0 and a null QString.
 */
#include "platform/outside_headers.h"

#include "platform/vb/variant.h"

#include <QDate>
#include <QDateTime>

#include <charconv>
#include <cmath>
#include <limits>

namespace vb {

namespace {

// Serial 0.
QDate dayZero() { return QDate(1899, 12, 30); }

}  // namespace

// Floor rather than truncation keeps a serial before day zero on its own day: -0.25 gives
// 1899-12-29, with 0.75 of a day left as the time.
QDate Date::day() const { return dayZero().addDays(static_cast<qint64>(std::floor(serial))); }

Date Date::of(const QDate& day) { return Date{static_cast<double>(dayZero().daysTo(day))}; }

namespace {

QString shortestDouble(double d)
{
    if (std::isnan(d)) return QStringLiteral("NaN");
    if (std::isinf(d)) return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (d == 0.0) return QStringLiteral("0");
    // Whole numbers below 10^15 read the same in 15 significant digits: written
    // without the slow general conversion.
    if (std::fabs(d) < 1e15 && d == std::trunc(d)) return QString::number(static_cast<qlonglong>(d));
    // 15 significant digits, as the system writes doubles into texts (the shortest
    // general form, as printf's %.15g writes it).
    char buffer[64];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::general, 15);
    QString s = QString::fromLatin1(buffer, written.ptr - buffer);
    if (s.contains(u'e')) {
        // Keep plain notation for the magnitudes the system meets.
        const double a = std::fabs(d);
        // The general form has an exponent only below 10^-4 or from 10^15 up. So 0.00001234
        // arrives as "1.234e-05", is rewritten with 15 decimals and loses its trailing zeros to
        // become "0.00001234", while 1e20 keeps its exponent and becomes "1E+20".
        if (a >= 1e-10 && a < 1e15) {
            s = QString::number(d, 'f', 15);
            if (s.contains(u'.')) {
                while (s.endsWith(u'0')) s.chop(1);
                if (s.endsWith(u'.')) s.chop(1);
            }
        } else {
            s = s.toUpper();
        }
    }
    return s;
}

}  // namespace

VarType Variant::type() const
{
    // The cases follow the order of the alternatives in v_, not the VarType codes (Boolean is
    // index 9 but code 11), so reordering or adding an alternative means changing this switch too.
    switch (v_.index()) {
    case 0: return VarType::Empty;
    case 1: return VarType::Null;
    case 2: return VarType::Integer;
    case 3: return VarType::Long;
    case 4: return VarType::Single;
    case 5: return VarType::Double;
    case 6: return VarType::Currency;
    case 7: return VarType::Date;
    case 8: return VarType::String;
    case 9: return VarType::Boolean;
    case 10: return VarType::Byte;
    }
    return VarType::Empty;
}

bool Variant::isNumber() const
{
    switch (type()) {
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Byte: return true;
    default: return false;
    }
}

double Variant::numberValue() const
{
    // A text gives 0 even when it holds digits, as do Empty and Null; callers that need a text
    // read as a number use CDbl.
    return std::visit(
        [](const auto& x) -> double {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int32_t> ||
                          std::is_same_v<T, double> || std::is_same_v<T, std::uint8_t>)
                return static_cast<double>(x);
            else if constexpr (std::is_same_v<T, float>) return static_cast<double>(x);
            else if constexpr (std::is_same_v<T, Currency>) return x.toDouble();
            else if constexpr (std::is_same_v<T, Date>) return x.serial;
            else if constexpr (std::is_same_v<T, bool>) return x ? -1.0 : 0.0;
            else return 0.0;
        },
        v_);
}

QString Variant::toText() const
{
    return std::visit(
        [](const auto& x) -> QString {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, NullValue>) return QString();
            else if constexpr (std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int32_t> ||
                               std::is_same_v<T, std::uint8_t>)
                return QString::number(x);
            else if constexpr (std::is_same_v<T, float>) {
                // Seven digits hide what widening to double brings in: 0.1f is about 0.10000000149
                // as a double, yet is written "0.1".
                QString s = QString::number(static_cast<double>(x), 'g', 7);
                return s.contains(u'e') ? s.toUpper() : s;
            } else if constexpr (std::is_same_v<T, double>) return shortestDouble(x);
            else if constexpr (std::is_same_v<T, Currency>) return shortestDouble(x.toDouble());
            else if constexpr (std::is_same_v<T, Date>) {
                const double whole = std::floor(x.serial);
                const QDate day = x.day();
                // The time is the part above the floor, rounded to whole seconds: serial 1.5
                // leaves 0.5, so 43200 seconds, and reads "1899/12/31 12:00:00". At midnight the
                // day stands alone.
                const qint64 secs = std::llround((x.serial - whole) * 86400.0);
                QString s = day.toString(QStringLiteral("yyyy/MM/dd"));
                if (secs > 0) {
                    s += u' ';
                    s += QTime(0, 0).addSecs(static_cast<int>(secs)).toString(QStringLiteral("H:mm:ss"));
                }
                return s;
            } else if constexpr (std::is_same_v<T, QString>) return x;
            else if constexpr (std::is_same_v<T, bool>) return x ? QStringLiteral("True") : QStringLiteral("False");
        },
        v_);
}

}  // namespace vb
