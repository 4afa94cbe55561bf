#include "platform/outside_headers.h"

#include "platform/fs/files.h"

#include "platform/fs/files_internal.h"
#include "platform/fs/path.h"
#include "platform/fs/wildcard.h"
#include "platform/fs/write_permission.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <filesystem>
#include <functional>
#include <system_error>

#ifdef Q_OS_UNIX
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>
#else
#include <io.h>
#endif

namespace fs {

std::filesystem::path toFsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The nearest existing folder at or above an absolute path.
QString nearestExisting(const QString& path)
{
    QString p = QDir::cleanPath(resolve(path));
    if (QDir::isRelativePath(p)) return QString();
    while (!QFileInfo::exists(p)) {
        const QString up = QFileInfo(p).path();
        if (up == p) return QString();
        p = up;
    }
    return p;
}

FileError copyTree(const QString& source, const QString& target)
{
    const QString from = resolve(source);
    const QFileInfo src(from);
    if (!src.exists()) return FileError::SourceMissing;
    if (!src.isDir()) return copyFile(from, target);
    const QString to = resolve(target);
    if (QFileInfo(to).exists() && !QFileInfo(to).isDir()) return FileError::AccessDenied;
    if (!QFileInfo(QFileInfo(to).absolutePath()).isDir()) return FileError::PathMissing;
    if (!QDir().mkpath(to)) return FileError::AccessDenied;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString entry = it.next();
        const FileError e = copyTree(entry, join(to, it.fileName()));
        if (e != FileError::None) return e;
    }
    return FileError::None;
}

bool removePermanently(const QString& path)
{
    const QString p = resolve(path);
    if (isProtected(p)) return false;
    const QFileInfo info(p);
    if (info.isDir() && !info.isSymLink()) {
        if (!QDir(p).removeRecursively()) return false;
        forgetTemporariesUnder(QDir::cleanPath(info.absoluteFilePath()));
        return true;
    }
    return QFile::remove(p);
}

namespace {

std::function<void(const QString&, const QString&, bool)>& renameHook()
{
    static std::function<void(const QString&, const QString&, bool)> hook;
    return hook;
}

}  // namespace

void setRenameHook(std::function<void(const QString& from, const QString& to, bool done)> hook)
{
    renameHook() = std::move(hook);
}

bool rename(const QString& from, const QString& to)
{
    if (renameHook()) renameHook()(from, to, false);
    std::error_code ec;
    std::filesystem::rename(toFsPath(from), toFsPath(to), ec);
    if (!ec && renameHook()) renameHook()(from, to, true);
    return !ec;
}

bool putOnDisk(const QString& path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
#else
    if (QFileInfo(path).isDir()) return true;
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && ::_commit(f.handle()) == 0;
#endif
}

bool moveFile(const QString& from, const QString& to)
{
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) return false;
    if (rename(from, to)) return true;
    if (copyFile(from, to) != FileError::None) return false;
    QFile::remove(from);
    return true;
}

bool replaceFolder(const QString& target, const std::function<bool(const QString& staging)>& fill, bool keepSubfolders,
                   const std::function<void(const QString& previous)>& dispose)
{
    const QString folder = toNative(resolve(target));
    const QString parent = QFileInfo(folder).absolutePath();
    const QString name = QFileInfo(folder).fileName();
    const QString staging = join(parent, QStringLiteral(".copying_") + name);
    const QString previous = join(parent, QStringLiteral(".replaced_") + name);
    // The old folder of a run cut off after its first rename holds the only copy of
    // data the start settles; it is never deleted here.
    if (QFileInfo::exists(previous) || QFileInfo(previous).isSymLink()) return false;
    removePermanently(staging);
    if (!QDir().mkpath(staging)) return false;
    if (!fill(staging)) {
        removePermanently(staging);
        return false;
    }
    const bool hadTarget = QFileInfo(folder).isDir();
    if (hadTarget) {
        if (!rename(folder, previous)) {
            removePermanently(staging);
            return false;
        }
    }
    if (!rename(staging, folder)) {
        if (hadTarget) rename(previous, folder);
        removePermanently(staging);
        return false;
    }
    if (hadTarget) {
        bool keptAll = true;
        if (keepSubfolders) {
            for (const QFileInfo& sub : QDir(previous).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
                keptAll = rename(sub.absoluteFilePath(), join(folder, sub.fileName())) && keptAll;
        }
        if (keptAll) {
            if (dispose) dispose(previous);
            else removePermanently(previous);
        }
    }
    return true;
}

namespace {

std::function<std::optional<qint64>(const QString&)>& freeBytesHook()
{
    static std::function<std::optional<qint64>(const QString&)> hook;
    return hook;
}

}  // namespace

void setFreeBytesHook(std::function<std::optional<qint64>(const QString& folder)> hook)
{
    freeBytesHook() = std::move(hook);
}

qint64 freeBytes(const QString& path)
{
    const QString existing = nearestExisting(path);
    if (existing.isEmpty()) return -1;
    if (freeBytesHook())
        if (const std::optional<qint64> told = freeBytesHook()(existing)) return *told;
    const QStorageInfo storage(existing);
    if (!storage.isValid()) return -1;
    // What this user can write: the blocks a file system keeps for the administrator
    // are free but refuse the user's writes.
    return storage.bytesAvailable();
}

bool permissionsRefuseWrites(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile()) return false;
#ifdef Q_OS_WIN
    return !file.isWritable();
#else
    return ::access(QFile::encodeName(file.absoluteFilePath()).constData(), W_OK) != 0 && errno == EACCES;
#endif
}

QString mountRoot(const QString& path)
{
    const QString existing = nearestExisting(path);
    if (existing.isEmpty()) return QString();
    const QStorageInfo storage(existing);
    return storage.isValid() ? storage.rootPath() : QString();
}

QStringList matchingEntries(const QString& pathPattern, bool filesOnly)
{
    const QString native = toNative(pathPattern);
    const qsizetype cut = native.lastIndexOf(separator());
    const QString namePattern = native.mid(cut + 1);
    if (!hasWildcard(namePattern)) {
        const QString p = resolve(native);
        const QFileInfo info(p);
        if (!info.exists() || (filesOnly && info.isDir())) return {};
        return {p};
    }
    const QString folder =
        cut < 0 ? QStringLiteral(".") : (cut == 0 ? QString(separator()) : resolve(native.left(cut)));
    QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    if (!filesOnly) filters |= QDir::Dirs;
    QStringList out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(filters, QDir::Name))
        if (fileWildcardMatch(name, namePattern)) out << (cut < 0 ? name : join(folder, name));
    return out;
}

}  // namespace fs
