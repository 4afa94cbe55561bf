#pragma once
// What the files of SpreadGrid share beside its class.

#include <QString>
#include <QStringList>

namespace grid {

inline QStringList comboItems(const QString& list)
{
    if (list.isEmpty()) return {};
    return list.split(u'\t');
}

}  // namespace grid
