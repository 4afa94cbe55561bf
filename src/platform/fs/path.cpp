#include "platform/fs/path.h"

#include <QDir>
#include <QFileInfo>

namespace fs {

QChar separator() { return QDir::separator(); }

QString toNative(const QString& path)
{
    QString out = path;
    const QChar sep = separator();
    for (QChar& ch : out)
        if (ch == u'\\' || ch == u'/') ch = sep;
    return out;
}

QString resolve(const QString& path)
{
    const QString native = toNative(path);
    if (native.isEmpty()) return native;
    if (QFileInfo::exists(native)) return native;

    const QChar sep = separator();
    const QStringList parts = native.split(sep);
    QString current;
    int i = 0;
    if (native.startsWith(sep)) {
        current = sep;
        i = 1;  // parts[0] is empty
    }
    bool missing = false;
    for (; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part.isEmpty()) continue;
        QString candidate = current.isEmpty() ? part : (current.endsWith(sep) ? current + part : current + sep + part);
        if (!missing && !QFileInfo::exists(candidate) && part != u"." && part != u"..") {
            const QDir dir(current.isEmpty() ? QStringLiteral(".") : current);
            const QStringList entries =
                dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            bool found = false;
            for (const QString& e : entries) {
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    candidate = current.isEmpty() ? e : (current.endsWith(sep) ? current + e : current + sep + e);
                    found = true;
                    break;
                }
            }
            if (!found) missing = true;
        }
        current = candidate;
    }
    if (native.endsWith(sep) && !current.endsWith(sep)) current += sep;
    return current;
}

QString join(const QString& folder, const QString& name)
{
    if (folder.isEmpty()) return toNative(name);
    QString f = toNative(folder);
    if (!f.endsWith(separator())) f += separator();
    return f + toNative(name);
}

}  // namespace fs
