#include "platform/outside_headers.h"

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
    // Each part a whole number: its sign and at least two digits, as the patterns
    // "#00" and "00" give it (a list of thousands of points takes three per point).
    auto part = [](double v) {
        const double magnitude = std::fabs(v);
        if (magnitude >= 1e15) return vb::Format(vb::Variant(v), u"00");
        QString digits = QString::number(static_cast<qint64>(magnitude));
        if (digits.size() < 2) digits.prepend(u'0');
        return v < 0 ? u'-' + digits : digits;
    };
    return part(d) + u'度' + part(m) + u'分' + part(s) + u'秒';
}

QString ColorToHtml(std::uint32_t color)
{
    const QString t = QStringLiteral("%1").arg(color & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper().right(6);
    return u'#' + t.mid(4, 2) + t.mid(2, 2) + t.mid(0, 2);
}

}  // namespace MduMap
