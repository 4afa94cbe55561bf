/*
 * Adds a closing separator to folder paths and tests whether a path names a file, answering in -1
 * and 0.
 */
#include "common/paths.h"

#include "fs/path.h"

#include <QFileInfo>

namespace {

bool isSeparator(QChar c) { return c == u'\\' || c == u'/'; }

}  // namespace

namespace ZkGlobal {

QString AddTrailingBackslash(const QString& path)
{
    QString trimmed = path;
    while (trimmed.endsWith(u' ')) trimmed.chop(1);
    if (!trimmed.isEmpty() && isSeparator(trimmed.back())) return path;
    return path + fs::separator();
}

int IsExistingFile(const QString& path)
{
    if (path.isEmpty()) return 0;
    const QFileInfo info(fs::resolve(path));
    return info.exists() && !info.isDir() ? -1 : 0;
}

int FileExists(const QString& path) { return IsExistingFile(path); }

}  // namespace ZkGlobal
