#include "platform/outside_headers.h"

#include "common/paths.h"

#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/text/cp932.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// Stored paths may use "\"; paths of this system use "/". Both separate.
bool isSeparator(QChar c) { return c == u'\\' || c == u'/'; }

qsizetype lastSeparator(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (isSeparator(path[i])) return i;
    return -1;
}

// The next separator at or after index `from`; -1 when there is none.
qsizetype nextSeparator(const QString& path, qsizetype from)
{
    for (qsizetype i = from; i < path.size(); ++i)
        if (isSeparator(path[i])) return i;
    return -1;
}

bool existsAsAnything(const QString& path)
{
    const QFileInfo info(fs::resolve(path));
    return info.exists() || info.isSymLink();
}

}  // namespace

namespace ZkGlobal {

QString AddTrailingBackslash(const QString& path)
{
    const QString trimmed = vb::RTrim(path);
    if (!trimmed.isEmpty() && isSeparator(trimmed.back())) return path;
    return path + fs::separator();
}

QString ExtractExtension(const QString& fileName)
{
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        if (fileName[i] == u'.') return fileName.mid(i + 1);
        if (isSeparator(fileName[i])) return QString();
    }
    return fileName;
}

QString GetFileExtension(const QString& fileName) { return ExtractExtension(fileName); }

int IsDirectory(const QString& path)
{
    if (path.isEmpty()) return 0;
    return QFileInfo(fs::resolve(path)).isDir() ? -1 : 0;
}

int FolderExists(const QString& path) { return IsDirectory(path); }

int IsExistingFile(const QString& path)
{
    if (path.isEmpty()) return 0;
    const QFileInfo info(fs::resolve(path));
    return info.exists() && !info.isDir() ? -1 : 0;
}

int FileExists(const QString& path) { return IsExistingFile(path); }

int MakeFolder(const QString& path)
{
    if (path.isEmpty()) return 0;
    return QDir().mkdir(fs::resolve(path)) ? -1 : 0;
}

int MakeFolderLevels(const QString& path)
{
    if (path.isEmpty()) return 0;
    if (IsDirectory(path) == -1) return -1;
    const QString native = fs::toNative(path);
    const QStringList elements = native.split(fs::separator());
    // The first element must itself be a folder: the root of an absolute path, a
    // drive, or a folder of the working folder.
    QString current = elements[0].isEmpty() ? QString(fs::separator()) : elements[0];
    if (IsDirectory(current) != -1) return 0;
    qsizetype i = 1;
    for (; i < elements.size(); ++i) {
        if (elements[i].isEmpty()) continue;
        const QString next = fs::join(current, elements[i]);
        if (IsDirectory(next) != -1) break;
        current = fs::resolve(next);
    }
    for (; i < elements.size(); ++i) {
        if (elements[i].isEmpty()) continue;
        current = fs::join(current, elements[i]);
        if (MakeFolder(current) != -1) return 0;
    }
    return -1;
}

int CreateFolderTree(const QString& path) { return MakeFolderLevels(path); }

}  // namespace ZkGlobal

namespace MduFileOperation {

QString SplitAtLastBackslash(const QString& path, int wantFolder)
{
    // Forward scan, positions counted from 1 as the system counts them.
    const qsizetype length = path.size();
    qsizetype start = 1;
    while (start < length) {
        const qsizetype found = nextSeparator(path, start - 1);
        if (found < 0) break;
        start = found + 2;
    }
    if (wantFolder) return start == 1 ? QString() : path.left(start - 2);
    return path.right(length - start + 1);
}

QString GetFileName(const QString& path) { return SplitAtLastBackslash(path, 0); }

QString GetFolderName(const QString& path) { return SplitAtLastBackslash(path, -1); }

QString GetFileNamePart(const QString& path)
{
    const qsizetype at = lastSeparator(path);
    return at < 0 ? QString() : path.mid(at + 1);
}

QString RemoveExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot < 0 ? path : path.left(dot);
}

QString GetDriveRoot(const QString& path)
{
    if (path.size() == 1) return path.toUpper() + QStringLiteral(":\\");
    if (path.size() >= 3 && path[1] == u':' && isSeparator(path[2])) return path.left(3);
    // An absolute path of this system: the mount point that holds it.
    if (!path.isEmpty() && path[0] == u'/') return fs::mountRoot(path);
    return QString();
}

qint16 GetAnsiLength(const QString& text)
{
    const qsizetype n = text::byteLength(text);
    if (n > 32767) vb::raise(vb::err::Overflow);
    return qint16(n);
}

int FolderExists(const QString& path) { return ZkGlobal::IsDirectory(path); }

// Folders here carry no archive attribute: a folder is never reported as a file.
int FileExists(const QString& path) { return ZkGlobal::IsExistingFile(path); }

int CreateFolderTree(const QString& path)
{
    if (path.isEmpty()) return 0;
    QString current = path;
    QStringList missing;
    while (!existsAsAnything(current)) {
        missing << GetFileName(current);
        QString up = GetFolderName(current);
        if (up.isEmpty()) {
            // An absolute path climbs to the root; a relative one runs out of levels.
            if (current.isEmpty() || !isSeparator(current[0])) return 0;
            up = fs::separator();
        }
        if (up == current) return 0;
        current = up;
    }
    current = fs::resolve(current);
    for (qsizetype i = missing.size() - 1; i >= 0; --i) {
        if (missing[i].isEmpty()) continue;
        current = fs::join(current, missing[i]);
        if (!QDir().mkdir(current)) return 0;
    }
    // A file standing where the folder should be is no folder.
    return ZkGlobal::IsDirectory(path);
}

}  // namespace MduFileOperation

namespace DAV_EVI {

QString GetFolderPart(const QString& path)
{
    const qsizetype at = lastSeparator(path);
    return at < 0 ? QString() : path.left(at + 1);
}

QString RemoveExtension(const QString& path) { return MduFileOperation::RemoveExtension(path); }

}  // namespace DAV_EVI
