/*
 * Rescales a coordinate text: CDbl reads it, CStr writes the quotient.
 */
#include "map/MduMap.h"

#include "platform/vb/conversion.h"

namespace MduMap {

QString MillisecondsToDegrees(const QString& milliseconds)
{
    return vb::CStr(vb::Variant(vb::CDbl(vb::Variant(milliseconds)) / 3600000.0));
}

}  // namespace MduMap
