#include "map/MduMap.h"

#include "platform/vb/conversion.h"

#include <cmath>

namespace MduMap {

QString MillisecondsToDegrees(const QString& milliseconds)
{
    return vb::CStr(vb::Variant(vb::CDbl(vb::Variant(milliseconds)) / 3600000.0));
}

QString DegreesToDmsText(const QString& degrees)
{
    const vb::Variant text(degrees);
    if (!vb::IsNumeric(text) || vb::Trim(degrees).isEmpty()) return QString();
    double x = 0;
    try {
        x = vb::CDbl(text);
    } catch (...) {
        return QString();
    }
    if (!std::isfinite(x)) return QString();
    double d = std::trunc(x);
    double m = std::trunc((x - d) * 60);
    double s = vb::roundHalfEven(((x - d) - m / 60) * 3600);
    if (s == 60) {
        s = 0;
        m += 1;
        if (m == 60) {
            m = 0;
            d += 1;
        }
    }
    return vb::Format(vb::Variant(d), u"#00") + u'度' + vb::Format(vb::Variant(m), u"00") + u'分' +
           vb::Format(vb::Variant(s), u"00") + u'秒';
}

QString ColorToHtml(std::uint32_t color)
{
    const QString t = QStringLiteral("%1").arg(color & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper().right(6);
    return u'#' + t.mid(4, 2) + t.mid(2, 2) + t.mid(0, 2);
}

}  // namespace MduMap
