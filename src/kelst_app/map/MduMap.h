#pragma once
// Conversions of the map: positions are kept in decimal degrees; some outside files
// give them in milliseconds of arc, the point list and the property grid show them
// as degree-minute-second texts, and the map page takes colours as HTML colour texts.

#include <QString>

#include <cstdint>

namespace MduMap {

// The text read as a number of milliseconds of arc, divided by 3,600,000, as the
// text of the degrees (128520000 → "35.7"). A text that is not a number as a whole
// throws vb::Error 13 (type mismatch).
QString MillisecondsToDegrees(const QString& milliseconds);

// Decimal degrees as "DD度MM分SS秒": whole degrees (at least two digits), whole
// minutes, seconds rounded half to even; 60 seconds carry into the minutes and 60
// minutes into the degrees (35.5 → "35度30分00秒", 35.99999 → "36度00分00秒").
// A text that is not a number gives "".
QString DegreesToDmsText(const QString& degrees);

// A Windows colour 0x00BBGGRR as "#RRGGBB" in upper case; only the low 24 bits
// count (255 → "#FF0000", 0x80000011 → "#110000").
QString ColorToHtml(std::uint32_t color);

}  // namespace MduMap
