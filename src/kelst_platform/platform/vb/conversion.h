#pragma once
// Conversions between values and texts with the rules the system's procedures rely
// on: reading the leading number of a text, turning values into text and numbers,
// rounding to whole numbers, and the Format patterns of file names, list texts and
// printed numbers.

#include "platform/vb/variant.h"

#include <QString>
#include <QStringView>

#include <cstdint>

namespace vb {

// The number at the start of a text. Blanks, tabs and line feeds are ignored wherever
// they stand; a leading "+" or "-", digits, one "." and an exponent written with E or D
// are read; "&H" and "&O" introduce hexadecimal and octal numbers (up to four hex
// digits, or six octal ones, are a 16-bit value, so "&HFFFF" is -1; up to eight hex
// digits a 32-bit one). Reading stops at the first character that cannot continue the
// number; a text that does not begin with a number gives 0.
// Throws Error 6 (overflow) for a number beyond the range of a double or a hexadecimal
// or octal number beyond 32 bits.
double Val(QStringView s);

// The text without its leading (LTrim), trailing (RTrim) or both (Trim) half-width
// blanks, U+0020. A full-width blank (U+3000), a tab or a line break is part of the
// text and stays. The one trim of the system: every "trimmed" text goes through it.
QString Trim(QStringView s);
QString LTrim(QStringView s);
QString RTrim(QStringView s);
// The same for a text handed over: cut where it stands, not copied.
QString RTrim(QString&& s);

// The text of a value: Empty gives "", numbers their shortest decimal form, Booleans
// "True"/"False", dates yyyy/mm/dd. Null throws Error 94 (invalid use of Null).
QString CStr(const Variant& v);

// The value as a double. Empty gives 0, Booleans -1/0, dates their serial number, a
// text must hold a number as a whole (blanks around it, a sign, "," between digits of
// the whole part, a decimal point, an exponent, "&H"/"&O" forms).
// Null throws Error 94; a text that is not a number throws Error 13 (type mismatch).
double CDbl(const Variant& v);

// The value rounded to a whole number, an exact half going to the even neighbour
// (2.5 → 2, 3.5 → 4). As CDbl for the kinds of values; a result outside the 16-bit
// (CInt) or 32-bit (CLng) range throws Error 6 (overflow).
std::int16_t CInt(const Variant& v);
std::int32_t CLng(const Variant& v);

// x rounded to a whole number, an exact half going to the even neighbour (2.5 → 2,
// 3.5 → 4, -2.5 → -2): the rounding of CInt and CLng, for callers that hold a double.
double roundHalfEven(double x);

// Whether CDbl would succeed: numbers, Booleans and Empty are numeric, Null and dates
// are not, a text is when it holds a number as a whole.
bool IsNumeric(const Variant& v);

// The value written by a pattern.
// Number patterns are made of digit placeholders: "0" always writes a digit, "#" only
// where the number has one (so "####" writes nothing for 0), "," between placeholders
// groups the whole part by thousands, "." is the decimal point and is always written
// when the pattern has one ("0.#" writes 3 as "3."). The last decimal shown is rounded
// half away from zero on the number's 15-digit decimal form. Characters before and
// after the placeholders are copied. A negative number gets "-" in front unless every
// digit written is 0.
// Date patterns use yyyy, yy, mm, m, dd, d; other characters are copied.
// A text that holds a number is formatted as that number; a text that holds a
// yyyy/mm/dd date as that date under a date pattern; any other text comes back as it
// is. Null and Empty give "". An empty pattern gives CStr of the value.
QString Format(const Variant& v, QStringView pattern);

}  // namespace vb
