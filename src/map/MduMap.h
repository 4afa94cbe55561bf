#pragma once
// Coordinate conversions of the map: positions are kept in decimal degrees; some
// outside files give them in milliseconds of arc.

#include <QString>

namespace MduMap {

// The text read as a number of milliseconds of arc, divided by 3,600,000, as the
// text of the degrees (128520000 → "35.7"). A text that is not a number as a whole
// throws vb::Error 13 (type mismatch).
QString MillisecondsToDegrees(const QString& milliseconds);

}  // namespace MduMap
