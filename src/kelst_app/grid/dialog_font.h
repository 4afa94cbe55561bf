#pragma once
// The font of the small grid dialogs.

#include <QFont>

namespace grid_dialogs {

inline QFont DialogFont(double points)
{
    QFont f(QStringLiteral("IPAGothic"));
    f.setPointSizeF(points);
    return f;
}

}  // namespace grid_dialogs
