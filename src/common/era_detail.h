#pragma once
// Small number and width helpers shared by the era date class and the era text
// procedures only. They read and write the digit texts of dates the way the rest of
// the system reads entered numbers; nothing outside the era code should use them.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace era_detail {

// The number at the start of a text: blanks, tabs and line feeds are skipped wherever
// they stand, an optional sign, digits with one "." and an exponent written with E or
// D; "&H" and "&O" open hexadecimal and octal numbers. Reading stops at the first
// character that cannot continue the number; no number at the start gives 0.
double LeadingNumber(QStringView text);

// The whole number nearest to value (an exact half goes to the even one), or nothing
// when it lies outside the 32-bit range.
std::optional<std::int32_t> ToLong(double value);

// LeadingNumber then ToLong; outside the 32-bit range gives nothing.
std::optional<std::int32_t> LeadingLong(QStringView text);

// value rounded to a whole number (half away from zero) and written with at least
// minDigits digits, zero-padded after the sign ("00" of 5 is "05", of -5 "-05").
QString PadNumber(double value, int minDigits);

// value written by a numeric pattern of "0" (a digit, zero when there is none) and
// "#" (a digit, nothing when there is none); other characters are copied. Digits the
// pattern has no room for go in front of its first placeholder.
QString FormatNumberPattern(double value, QStringView pattern);

// Half-width ASCII (blank included) to its full-width form.
QString ToWide(QStringView text);

// Full-width characters that have a half-width form (letters, digits, signs,
// blanks, katakana) to that form.
QString ToNarrow(QStringView text);

// Mid(text, start, length) with start counted from 1; a slice past the end is short.
QString Mid(const QString& text, qsizetype start, qsizetype length);

}  // namespace era_detail
