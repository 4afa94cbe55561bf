#pragma once
// Numbers written into texts the way the exports and the keys write them, without
// the slow general conversions of Qt and of Format.

#include <QString>

namespace vb {

// A double as QString::number(v, 'g', 15) writes it: at most 15 significant digits,
// no trailing zeros, an exponent ("1e+16", "1e-05") from 10^15 up and below 10^-4,
// "0" for either zero, "nan" and "inf" as Qt spells them. The same text, written
// without Qt's general conversion for all but the rare values that lie halfway.
QString NumberG15(double v);
// The same text appended to `out`.
void AppendNumberG15(QString& out, double v);

// Whether v's 15-digit text reads back as v itself: 0, a whole number below 10^15, or
// a number from 10^-4 below 10^15 whose shortest exact form has at most 15 digits
// (rates, prices and areas); the caller then uses v without making and reading it.
bool ReadsBackExactly(double v);

// Appends v written with at least `width` digits, zeros in front ("000042"), as
// Format writes a whole number under a pattern of `width` zeros; returns false and
// appends nothing when v is not a whole number from 0 to below 10^15, which the
// caller then writes its own way.
bool AppendZeroPadded(QString& out, double v, int width);

// v as Format writes it under a pattern of `width` zeros: the keys' whole numbers
// without reading a pattern, any other value through Format.
QString FormatZeros(double v, int width);

}  // namespace vb
