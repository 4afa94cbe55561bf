#pragma once
// Pure formatters that turn stored numbers and texts into the short printed forms
// of the official lists: change rates, ratio pairs, zoning shorthands, the
// prefecture suffix, numbers by format, and area shorthands.

#include "platform/vb/variant.h"

#include <QString>

#include <optional>

namespace PRINT_V7 {

QString FormatChangeRate(const vb::Variant& rateIndex);
QString FormatPairBlankZero(const vb::Variant& unused1, const vb::Variant& unused2, const vb::Variant& unused3,
                            const vb::Variant& a, const vb::Variant& b, const vb::Variant& unused6 = vb::Variant());
QString FormatPair(const vb::Variant& zoning, const vb::Variant& coverage1, const vb::Variant& floorArea1,
                   const vb::Variant& coverage2, const vb::Variant& floorArea2, const vb::Variant& area);
// May turn an empty zoning text into "専" (see the area text list).
QString FormatZoningRatios(vb::Variant& zoning, const vb::Variant& coverage1, const vb::Variant& floorArea1,
                           const vb::Variant& coverage2, const vb::Variant& floorArea2,
                           const std::optional<vb::Variant>& area = std::nullopt);
QString AppendPrefectureKind(const vb::Variant& value, const vb::Variant& kind);
QString AppendSuffixUnlessEmpty(const vb::Variant& value, QString& suffix);
// A "/" in the format becomes "0" in the caller's format for a value that is not 0.
QString FormatNumber(const vb::Variant& value, QString& format);
// Empties a zoning text of "無", "無指定" or "指定無".
QString NormalizeAreaText(QString& area, QString& zoning);
QString ShortenAreaName(const vb::Variant& area);

}  // namespace PRINT_V7

// Helpers the formatters share.
namespace print_format {

// The number a value holds: numbers, Booleans and numeric texts; nullopt for Null,
// Empty gives 0, other texts their leading number as Val reads it.
std::optional<double> numberOf(const vb::Variant& v);
// True when the value is a number equal to 0 (Null never is).
bool isZero(const vb::Variant& v);
// Val of a text: the leading number, 0 when none.
double val(const QString& text);
// The number formatted with digit placeholders "#" and "0", "," and "."; halves
// round away from zero.
QString formatNumber(double v, const QString& format);
// ASCII and half-width katakana to their full-width forms.
QString toWide(const QString& s);
// Whole number, a half to the even number.
long long wholeNumber(double v);

}  // namespace print_format
