/*
 * Brings paths to the platform's separator and finds the spelling a path really has on disk when
 * only the letter case differs. resolve and join both pass their input through toNative, so either
 * slash is accepted; of the three only resolve looks at the disk.
 */
#include "platform/fs/path.h"

#include <QDir>
#include <QDirIterator>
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
    // A path that exists as written is returned at once, without listing folders.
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
            // One pass over the names of the folder, unsorted (a data folder holds
            // hundreds of files); of several spellings the first in code order wins.
            QDirIterator it(current.isEmpty() ? QStringLiteral(".") : current,
                            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            QString match;
            while (it.hasNext()) {
                it.next();
                const QString e = it.fileName();
                if (e.compare(part, Qt::CaseInsensitive) == 0 && (match.isEmpty() || e < match)) match = e;
            }
            // After the first element without a match the rest is appended as given, so a file yet
            // to be created still gets the real spelling of its existing folders.
            if (match.isEmpty()) missing = true;
            else candidate = current.isEmpty() ? match : (current.endsWith(sep) ? current + match : current + sep + match);
        }
        current = candidate;
    }
    // The split turns a trailing separator into an empty part that the loop skips, so it is put
    // back.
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
