#pragma once
// Null-safe value conversion, rounding of prices and rates, byte lengths and byte
// slices of texts, array bounds and version and date texts: the small stateless
// helpers every window uses when it moves values between database fields, entry
// fields, printed forms and text files.

#include "platform/vb/variant.h"

#include <QString>
#include <QStringView>

#include <concepts>
#include <cstdint>
#include <optional>

namespace CALCLIB {

// Rounds or cuts a number.
//  mode 1: half up at a power-of-ten position; mode 2: cut (floor) there.
//          digits 0 = units, n > 0 = 10^n, -n = n decimals. The sign is not looked
//          at: -2.5 → -2 in mode 1, -2.3 → -3 in mode 2.
//  mode 3: half up to three significant digits (whole units below 1000);
//  mode 4: cut to three significant digits. Both ignore digits and work on the
//          magnitude, the result taking the sign of the value.
//  any other mode gives 0.
// Unless skipCurrency is non-zero the value first becomes the nearest multiple of
// 0.0001 (a half to the even one); a value beyond ±922,337,203,685,477.5807 then
// throws vb::Error 6. The scaled value is rounded to single precision before its whole
// part is taken, as the stored results have always been computed; a scaled value
// beyond single-precision range throws vb::Error 6.
double RoundValue(double value, std::int16_t mode, std::int16_t digits = 0, std::int16_t skipCurrency = 0);

}  // namespace CALCLIB

namespace DAV_EVI {

// Null, Empty and "" give 0 as a 16-bit Integer; any other value gives, as a Double,
// the leading number of its text with every "," removed (vb::Val rules: "1,234.5円"
// → 1234.5, "1 2 3" → 123, "&H10" → 16, "abc" → 0, True → 0).
vb::Variant NullToNumber(const vb::Variant& v);

// Null gives ""; any other value comes back unchanged, of its own kind.
vb::Variant NullToEmpty(const vb::Variant& v);

// A number as the windows write it into fields, lists and settings files: its text
// by the vb::CStr rules (12 → "12", 0.5 → "0.5").
QString NumberText(double v);

// Code page 932 byte length of the text after its trailing half-width blanks are
// removed (a trailing U+3000 stays and counts 2).
std::int32_t GetTrimmedByteLength(QStringView s);

}  // namespace DAV_EVI

namespace GLOBAL {

// Code page 932 byte length of the value's text (numbers are written as text first),
// as a Long; Null for Null.
vb::Variant GetByteLength(const vb::Variant& v);

// Bytes start … start + length - 1 (start counting from 1) of the code page 932 form
// of the value's text, up to the end when fewer remain; "" when start lies after the
// last byte. A double-byte character cut by either end is left out.
// start is any value holding a whole number (converted as vb::CLng).
// Throws vb::Error 94 for a Null text or start, vb::Error 5 for a start below 1 or a
// negative length.
QString MidBytes(const vb::Variant& text, const vb::Variant& start, std::int16_t length);

}  // namespace GLOBAL

// ---- upper bounds of arrays ----
//
// An array is a zero-based container (QStringList, std::vector, QList …): its upper
// bound is its size − 1, so the empty array that splitting an empty text gives has
// the bound −1. A "value that may hold an array" is a std::optional of a container,
// std::nullopt meaning it holds none; any other argument (a vb::Variant, a number)
// holds no array.
namespace detail {

template <class T>
concept SizedArray = requires(const T& a)
{
    {
        a.size()
        } -> std::convertible_to<long long>;
    a.begin();
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
std::int32_t upperBound(const T& value, std::int32_t whenNone)
{
    if constexpr (IsOptional<T>::value) {
        if (!value.has_value()) return whenNone;
        return upperBound(*value, whenNone);
    } else if constexpr (SizedArray<T>) {
        return static_cast<std::int32_t>(value.size()) - 1;
    } else {
        return whenNone;
    }
}

}  // namespace detail

namespace GLOBAL {
// Upper bound of the array the argument holds; −1 when it holds none.
template <class T>
std::int32_t SafeUBound(const T& value)
{
    return detail::upperBound(value, -1);
}
}  // namespace GLOBAL

namespace ZkGlobal {

// Upper bound of the array the argument holds; 0 when it holds none.
template <class T>
std::int32_t SafeUBound(const T& value)
{
    return detail::upperBound(value, 0);
}

// The same rule, kept under the name the folder-tree maker uses.
template <class T>
std::int32_t GetUpperBound(const T& value)
{
    return detail::upperBound(value, 0);
}

// The twelve-digit stamp of installed master sets: each part written with at least
// four digits, zero-padded, joined (2025, 11, 1 → "202500110001"). A part of 10,000 or
// more keeps all its digits and makes the text longer.
QString FormatVersionNumber(std::int32_t major, std::int32_t minor, std::int32_t revision);

// Today's date by the system clock as "yyyy/mm/dd".
QString GetTodayText();

}  // namespace ZkGlobal
