#include "platform/outside_headers.h"

#include "platform/fs/replacing.h"

#include "platform/fs/files.h"
#include "platform/fs/files_internal.h"
#include "platform/fs/path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <system_error>

#ifdef Q_OS_WIN
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs {

namespace {

FileError fromErrno(int e)
{
    switch (e) {
    case 0: return FileError::None;
    case ENOENT:
    case ENOTDIR: return FileError::PathMissing;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return FileError::AccessDenied;
    case EISDIR: return FileError::TargetIsFolder;
    case ENOSPC:
    case EFBIG: return FileError::DiskFull;
#ifdef EDQUOT
    case EDQUOT: return FileError::DiskFull;
#endif
    case EIO: return FileError::DeviceError;
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
    case ENXIO:
    case ENODEV: return FileError::NotReady;
    default: return FileError::Other;
    }
}

std::function<void(const QString&, const QString&)>& copyHook()
{
    static std::function<void(const QString&, const QString&)> hook;
    return hook;
}

}  // namespace

void setCopyHook(std::function<void(const QString& temporary, const QString& target)> hook)
{
    copyHook() = std::move(hook);
}

QFileDevice::Permissions newFilePermissions(Secrecy secrecy)
{
    if (secrecy == Secrecy::Secret) return QFileDevice::ReadOwner | QFileDevice::WriteOwner;
#ifdef Q_OS_UNIX
    // The mask is read where the system tells it without changing it; setting it to
    // read it back is done only where it does not.
    const mode_t mask = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (!line.startsWith("Umask:")) continue;
                bool ok = false;
                const uint m = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) return static_cast<mode_t>(m);
            }
        }
        const mode_t m = ::umask(022);
        ::umask(m);
        return m;
    }();
    QFileDevice::Permissions out;
    if (!(mask & S_IRUSR)) out |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (!(mask & S_IWUSR)) out |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (!(mask & S_IRGRP)) out |= QFileDevice::ReadGroup;
    if (!(mask & S_IWGRP)) out |= QFileDevice::WriteGroup;
    if (!(mask & S_IROTH)) out |= QFileDevice::ReadOther;
    if (!(mask & S_IWOTH)) out |= QFileDevice::WriteOther;
    return out;
#else
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
#endif
}

namespace {

// What a replacement needs to know of the file it replaces, asked of the disk once.
struct TargetState {
    bool folder = false;                   // a folder stands there (through a link too): nothing replaces it
    bool present = false;                  // a file of its own stands there (not a link)
    bool regular = false;                  // and it is a plain file
    QFileDevice::Permissions permissions;  // a present file's
};

#ifdef Q_OS_UNIX
TargetState stateOf(const QString& to, const struct stat& st)
{
    TargetState out;
    if (S_ISLNK(st.st_mode)) {
        out.folder = QFileInfo(to).isDir();
        return out;
    }
    out.folder = S_ISDIR(st.st_mode);
    out.present = true;
    out.regular = S_ISREG(st.st_mode);
    // The program never changes whom it runs as: asked of the system once.
    static const uid_t me = ::geteuid();
    if (me != 0 && st.st_uid != me) {
        // What this user may do with another's file is the system's to say.
        out.permissions = QFile::permissions(to);
        return out;
    }
    // The owner's rights are the owner's bits; the administrator may read and write
    // anything, and run what anyone may run: nothing more to ask the system.
    const mode_t m = st.st_mode;
    if (m & S_IRUSR) out.permissions |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (m & S_IWUSR) out.permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (m & S_IXUSR) out.permissions |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (m & S_IRGRP) out.permissions |= QFileDevice::ReadGroup;
    if (m & S_IWGRP) out.permissions |= QFileDevice::WriteGroup;
    if (m & S_IXGRP) out.permissions |= QFileDevice::ExeGroup;
    if (m & S_IROTH) out.permissions |= QFileDevice::ReadOther;
    if (m & S_IWOTH) out.permissions |= QFileDevice::WriteOther;
    if (m & S_IXOTH) out.permissions |= QFileDevice::ExeOther;
    if (me == 0) {
        out.permissions |= QFileDevice::ReadUser | QFileDevice::WriteUser;
        if (m & (S_IXUSR | S_IXGRP | S_IXOTH)) out.permissions |= QFileDevice::ExeUser;
    }
    return out;
}
#endif

#ifndef Q_OS_UNIX
TargetState targetState(const QString& to)
{
    TargetState out;
    const QFileInfo info(to);
    out.folder = info.isDir();
    out.present = info.exists() && !info.isSymLink();
    out.regular = out.present && info.isFile();
    if (out.present) out.permissions = QFile::permissions(to);
    return out;
}
#endif

#ifdef Q_OS_UNIX
// Follows a link at `at` (st: what lstat told of it, stands: whether anything
// stood) to the file it names, a link to a link to the end: at then names that
// file, and st and stands tell of it.
void followLinks(QString& at, struct stat& st, bool& stands)
{
    // As many links as the system itself follows before it gives up.
    for (int hops = 0; stands && S_ISLNK(st.st_mode) && hops < 40; ++hops) {
        const QString named = QFileInfo(at).symLinkTarget();
        if (named.isEmpty()) return;
        at = named;
        stands = ::lstat(QFile::encodeName(at).constData(), &st) == 0;
    }
}

bool lstatOf(const QString& path, struct stat& st)
{
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}
#endif

// Whether a file that stands at the target is one this user may not write (made
// read-only, or on a medium mounted so): a replacement would put a new file in its
// place through its folder, which the user's "read-only" never allowed, so none is
// made, as the databases refuse such a file. errno tells why.
bool refusesWriting(const QString& to, const TargetState& state)
{
    if (!state.present || state.folder) return false;
#ifdef Q_OS_UNIX
    if (::access(QFile::encodeName(to).constData(), W_OK) == 0) return false;
    return errno == EACCES || errno == EPERM || errno == EROFS;
#else
    if (QFileInfo(to).isWritable()) return false;
    errno = EACCES;
    return true;
#endif
}

// The file a write to target replaces, found as the program's look-ups find it
// (resolve), and its state, asked of the disk once where the name stands as spelt.
// Through a link: the file it names, which need not stand yet.
QString resolveTarget(const QString& target, TargetState& state)
{
#ifdef Q_OS_UNIX
    QString to = toNative(target);
    struct stat st {};
    bool stands = lstatOf(to, st);
    if (!stands) {
        to = resolveAbsent(target);
        stands = lstatOf(to, st);
    }
    followLinks(to, st, stands);
    state = stands ? stateOf(to, st) : TargetState{};
    return to;
#else
    const QString to = writtenPath(resolve(target));
    state = targetState(to);
    return to;
#endif
}

#ifdef Q_OS_UNIX
// The mode bits of permissions, as the system's own change of them sets them.
mode_t modeOf(QFileDevice::Permissions p)
{
    mode_t m = 0;
    if (p & (QFileDevice::ReadOwner | QFileDevice::ReadUser)) m |= S_IRUSR;
    if (p & (QFileDevice::WriteOwner | QFileDevice::WriteUser)) m |= S_IWUSR;
    if (p & (QFileDevice::ExeOwner | QFileDevice::ExeUser)) m |= S_IXUSR;
    if (p & QFileDevice::ReadGroup) m |= S_IRGRP;
    if (p & QFileDevice::WriteGroup) m |= S_IWGRP;
    if (p & QFileDevice::ExeGroup) m |= S_IXGRP;
    if (p & QFileDevice::ReadOther) m |= S_IROTH;
    if (p & QFileDevice::WriteOther) m |= S_IWOTH;
    if (p & QFileDevice::ExeOther) m |= S_IXOTH;
    return m;
}
#endif

// Puts what a write put in a file on the disk before anything is renamed over it:
// after a power cut a file renamed over the old one may otherwise be found empty
// on a file system that does not keep the order of its writes. With permissions,
// gives the file those first, through the same opening of it (where the file system
// keeps any: a medium's may refuse).
bool syncFile(const QString& path, const QFileDevice::Permissions* permissions = nullptr)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    if (permissions) (void)::fchmod(fd, modeOf(*permissions));
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
#else
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    HANDLE h = ::CreateFileW(native.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool synced = ::FlushFileBuffers(h) != 0;
    ::CloseHandle(h);
    if (permissions) QFile::setPermissions(path, *permissions);
    return synced;
#endif
}

// Puts a rename in the folder of path on the disk: the new name with it.
void syncFolderOf(const QString& path)
{
#ifdef Q_OS_UNIX
    const int fd =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#else
    // The file system keeps the order of a rename with the writes before it.
    Q_UNUSED(path);
#endif
}

// Renames a replacement over the file at to, in one step on the disk; a replacement
// made on another file system than the file (beside a link that names a file on
// another disk) is first copied beside the file, from where it is renamed.
bool renameOver(const QString& replacement, const QString& to)
{
    if (rename(replacement, to)) {
        syncFolderOf(to);
        return true;
    }
    if (QFileInfo(replacement).absolutePath() == QFileInfo(to).absolutePath()) return false;
    const QString beside = makeTemporary(to, false);
    if (beside.isEmpty()) return false;
    std::error_code ec;
    std::filesystem::copy_file(toFsPath(replacement), toFsPath(beside),
                               std::filesystem::copy_options::overwrite_existing, ec);
    const bool moved =
        !ec && QFile::setPermissions(beside, QFile::permissions(replacement)) && syncFile(beside) && rename(beside, to);
    forgetServed(beside, moved);
    if (!moved) return false;
    syncFolderOf(to);
    removeWrittenDown(replacement);
    return true;
}

}  // namespace

bool isReadOnlyFile(const QString& target)
{
    TargetState state;
    const QString to = resolveTarget(target, state);
    return refusesWriting(to, state);
}

QString writtenPath(const QString& target)
{
#ifdef Q_OS_UNIX
    QString at = target;
    struct stat st {};
    bool stands = lstatOf(at, st);
    followLinks(at, st, stands);
    return at;
#else
    const QFileInfo info(target);
    if (!info.isSymLink()) return target;
    const QString named = info.symLinkTarget();
    return named.isEmpty() ? target : named;
#endif
}

bool writeFileReplacing(const QString& target, const QByteArray& bytes)
{
    return writeFileReplacing(target, bytes, Secrecy::Plain);
}

#ifdef Q_OS_UNIX
namespace {

bool writeAll(int fd, const QByteArray& bytes)
{
    for (qsizetype at = 0; at < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        at += qsizetype(put);
    }
    return true;
}

}  // namespace
#endif

bool writeFileReplacing(const QString& target, const QByteArray& bytes, Secrecy secrecy)
{
    TargetState state;
    const QString to = resolveTarget(target, state);
    if (state.folder || refusesWriting(to, state)) return false;
    // A new plain file is made with the permissions it keeps; any other is its
    // owner's alone until it gets them.
    const bool asMade = !state.present && secrecy == Secrecy::Plain;
    OpenTemporary f{};
    const QString temporary = makeTemporary(to, false, &f, asMade);
    if (temporary.isEmpty()) return false;
        // What replaceFile does, the target asked of once: the old file's permissions or
        // a new file's (where the file system keeps any: a medium's may refuse), the
        // file on the disk, then one rename over the old file. The file is written,
        // synced and given its permissions through the one descriptor it was made with.
#ifdef Q_OS_UNIX
    bool written = writeAll(f, bytes) && ::fsync(f) == 0;
    if (written && !asMade) (void)::fchmod(f, modeOf(state.present ? state.permissions : newFilePermissions(secrecy)));
    written = ::close(f) == 0 && written;
#else
    bool written = f.write(bytes) == bytes.size() && f.flush();
    if (written && !asMade) f.setPermissions(state.present ? state.permissions : newFilePermissions(secrecy));
    f.close();
    written = written && syncFile(temporary);
#endif
    const bool renamed = written && rename(temporary, to);
    if (renamed) syncFolderOf(to);
    forgetServed(temporary, renamed);
    return renamed;
}

namespace {

// What every replacement does before the new file takes the target's name: the new
// file gets the old one's permissions (a file of the user's keeps what the user
// chose), or a new file's where no file stands there; with ToTrash a copy of the
// old file goes to the trash first. Where no trash takes copies of it (canTrash) the
// caller asked first whether it may go for good; where the trash should take it but
// did not, nobody was asked, and the old file stays: false.
bool readyToReplace(const QString& replacement, const QString& to, const TargetState& state, Replaced old,
                    Secrecy secrecy, bool setPermissions = true)
{
    if (setPermissions)
        QFile::setPermissions(replacement, state.present ? state.permissions : newFilePermissions(secrecy));
    if (old != Replaced::ToTrash || !state.present || !state.regular) return true;
    return trashCopyBeforeWriting(to);
}

}  // namespace

bool replaceFile(const QString& replacement, const QString& target, Replaced old, Secrecy secrecy)
{
    TargetState state;
    const QString to = resolveTarget(target, state);
    if (state.folder || refusesWriting(to, state)) {
        const int why = state.folder ? EISDIR : errno;
        removeWrittenDown(replacement);
        errno = why;
        return false;
    }
    // The permissions go with the sync, through one opening of the file.
    const QFileDevice::Permissions permissions = state.present ? state.permissions : newFilePermissions(secrecy);
    const bool renamed = readyToReplace(replacement, to, state, old, secrecy, false) &&
                         syncFile(replacement, &permissions) && renameOver(replacement, to);
    // Its name has served, whether it now stands under the target's or is gone.
    forgetServed(replacement, renamed);
    return renamed;
}

FileError copyFile(const QString& source, const QString& target) { return copyFile(source, target, Replaced::Dropped); }

FileError copyFile(const QString& source, const QString& target, Replaced old)
{
    const QString from = resolve(source);
    const QFileInfo src(from);
    if (!src.exists() || src.isDir()) return FileError::SourceMissing;
    TargetState state;
    const QString to = resolveTarget(target, state);
    const QFileInfo dst(to);
    if (state.folder) return FileError::TargetIsFolder;
    if (!QFileInfo(dst.absolutePath()).isDir()) return FileError::PathMissing;
    if (refusesWriting(to, state)) return FileError::AccessDenied;
    // A copy that cannot fit is not begun: a disk filled to its last byte fails the
    // writes of everything else as well.
    const qint64 room = freeBytes(dst.absolutePath());
    const bool fits = room < 0 || room >= src.size();
    if (!fits) return FileError::DiskFull;

    const QString temporary = makeTemporaryFor(to);
    if (temporary.isEmpty()) return fromErrno(errno ? errno : EACCES);
    std::error_code ec;
    std::filesystem::copy_file(toFsPath(from), toFsPath(temporary), std::filesystem::copy_options::overwrite_existing,
                               ec);
    if (ec) {
        // The copy's own error may be a plain input/output error where the disk ran
        // full under it: a copy that no longer fits failed for want of room.
        const qint64 left = freeBytes(dst.absolutePath());
        const qint64 written = QFileInfo(temporary).size();
        removeWrittenDown(temporary);
        if (left >= 0 && left + written < src.size()) return FileError::DiskFull;
        return fromErrno(ec.value());
    }
    if (copyHook()) copyHook()(temporary, to);
    // The copy is a file of the program's writing, not the source's: it gets what
    // any replacement gets, whatever the source's permissions.
    if (!readyToReplace(temporary, to, state, old, Secrecy::Plain) || !syncFile(temporary)) {
        removeWrittenDown(temporary);
        return FileError::Other;
    }
    std::filesystem::rename(toFsPath(temporary), toFsPath(to), ec);
    if (!ec) syncFolderOf(to);
    // Its name has served, whether it now stands under the target's or is gone.
    forgetServed(temporary, !ec);
    if (!ec) return FileError::None;
    return fromErrno(ec.value());
}

}  // namespace fs
