#include "platform/outside_headers.h"

#include "platform/fs/trash.h"

#include "platform/fs/files.h"
#include "platform/fs/files_internal.h"
#include "platform/fs/path.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUrl>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <linux/fs.h>
#endif
#endif

#ifdef Q_OS_WIN
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace fs {

namespace {

#ifdef Q_OS_UNIX
// The desktop's trash folder for something on this file system: the trash of the
// home folder for its own file system, else the trash folders at the top of the
// file system that holds the path; "" where there is none. (Asked before the move,
// because a move with no trash to go to must not fall back to the working folder.)
QString trashFolderFor(const QString& path)
{
    // A link goes itself, from its own folder's file system: that file system's trash
    // takes it, whatever disk the file it names is on.
    const QFileInfo entry(path);
    const QStorageInfo source(entry.isSymLink() ? entry.absolutePath() : path);
    const QStorageInfo home(QDir::home());
    if (source.isValid() && source != home) {
        const QString top = source.rootPath();
        const QString uid = QString::number(::getuid());
        const QString shared = top + QStringLiteral("/.Trash");
        struct stat st {};
        if (::lstat(QFile::encodeName(shared).constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
            const QString mine = shared + u'/' + uid;
            if (QFileInfo(mine).isDir() || QDir(shared).mkdir(uid)) return mine;
        }
        const QString own = top + QStringLiteral("/.Trash-") + uid;
        if (QFileInfo(own).isDir() || QDir(top).mkdir(QFileInfo(own).fileName())) return own;
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) return QString();
    const QString trash = data + QStringLiteral("/Trash");
    if (!QDir().mkpath(trash + QStringLiteral("/files")) || !QDir().mkpath(trash + QStringLiteral("/info")))
        return QString();
    // The home trash only takes what lives on its own file system.
    if (QStorageInfo(trash) != (source.isValid() ? source : QStorageInfo(path))) return QString();
    return trash;
}

bool trashAvailable(const QString& path) { return !trashFolderFor(path).isEmpty(); }

// Whether the trash there takes what lives at path: its files/ and info/ folders
// can be written (not marked unchangeable, not read-only, the user's to write) and
// lie on the entry's own file system, so that the move into them is a rename. A
// trash that stands but takes nothing is no trash to the user who counts on it.
// The trash's files/ folder where it takes what lives at path, "" where not.
QString takingFolder(const QString& path)
{
    const QString trash = trashFolderFor(path);
    if (trash.isEmpty()) return QString();
    struct stat entry {};
    if (::lstat(QFile::encodeName(path).constData(), &entry) != 0) return QString();
    for (const QString& sub : {QStringLiteral("/files"), QStringLiteral("/info")}) {
        const QString folder = trash + sub;
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) return QString();
        const QByteArray name = QFile::encodeName(folder);
        struct stat st {};
        if (::stat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != entry.st_dev) return QString();
        if (::access(name.constData(), W_OK | X_OK) != 0) return QString();
    }
    return trash + QStringLiteral("/files");
}

bool trashTakes(const QString& path) { return !takingFolder(path).isEmpty(); }
#else
bool trashAvailable(const QString&) { return true; }
// The system's recycle bin, one for every drive of the user's.
QString takingFolder(const QString&) { return QStringLiteral("*"); }
bool trashTakes(const QString&) { return true; }
#endif

#ifndef Q_OS_WIN
// The note the trash keeps of the entry at there (info/<name>.trashinfo).
QString noteOf(const QString& there)
{
    const QFileInfo t(there);
    return QDir::cleanPath(t.absolutePath() + QStringLiteral("/../info")) + u'/' + t.fileName() +
           QStringLiteral(".trashinfo");
}

// Whether the note of the entry at there is whole: where the entry came from and when
// it went. A note the disk had no room for (left empty or cut short) names nothing: no
// trash window can say what the entry was or put it back.
bool noteWhole(const QString& there)
{
    QFile note(noteOf(there));
    if (!note.open(QIODevice::ReadOnly)) return false;
    const QList<QByteArray> lines = note.read(1 << 16).split('\n');
    bool head = false, path = false, date = false;
    for (const QByteArray& line : lines) {
        head = head || line == "[Trash Info]";
        path = path || (line.startsWith("Path=") && line.size() > 5);
        date = date || (line.startsWith("DeletionDate=") && line.size() > 13);
    }
    return head && path && date;
}

// An entry the trash took without a whole note goes back where it was, its note
// with it: the trash did not take it. False where it could not go back.
bool takeBackFromTrash(const QString& there, const QString& path)
{
    std::error_code ec;
    std::filesystem::rename(toFsPath(there), toFsPath(path), ec);
    if (ec) return false;
    QFile::remove(noteOf(there));
    return true;
}

// A copy the trash took under its temporary name gets the name of the file it was
// copied from, and the trash's note says where that file lives: what the user finds
// in the trash, and where putting it back puts it. False where the note could not be
// written whole: the copy is then still under its temporary name.
bool nameInTrash(const QString& there, const QString& original)
{
    const QFileInfo t(there);
    const QString files = t.absolutePath();
    const QString notes = QDir::cleanPath(files + QStringLiteral("/../info"));
    const QString oldNote = notes + u'/' + t.fileName() + QStringLiteral(".trashinfo");
    QFile in(oldNote);
    if (!in.open(QIODevice::ReadOnly)) return false;
    QList<QByteArray> lines = in.readAll().split('\n');
    in.close();
    for (QByteArray& line : lines)
        if (line.startsWith("Path=")) line = "Path=" + QUrl::toPercentEncoding(original, "/");
    const QByteArray note = lines.join('\n');
    const QString base = QFileInfo(original).fileName();
    // A name taken in the trash is told apart as the move into the trash tells apart
    // every entry it takes (QFile::moveToTrash): "<name>-0001", "-0002" …, so that
    // copies and moved entries of one name stand in one order. A trash window shows
    // each by its note's path, not by this name.
    for (int n = 0; n < 10000; ++n) {
        const QString name = n == 0 ? base : QStringLiteral("%1-%2").arg(base).arg(n, 4, 10, QLatin1Char('0'));
        const QString entry = files + u'/' + name;
        if (QFileInfo::exists(entry) || QFileInfo(entry).isSymLink()) continue;
        QFile out(notes + u'/' + name + QStringLiteral(".trashinfo"));
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) continue;
        const bool written = out.write(note) == note.size() && out.flush();
        out.close();
        std::error_code ec;
        if (written) std::filesystem::rename(toFsPath(there), toFsPath(entry), ec);
        if (!written || ec) {
            out.remove();
            return false;
        }
        QFile::remove(oldNote);
        return true;
    }
    return false;
}

// A link goes into the trash of its own folder's file system, where it can be renamed:
// the desktop's own move would look for a trash on the disk of the file it names. Its
// note is written whole first (its name taken there), then the link renamed in; false,
// the note gone, where either fails.
bool moveLinkToTrash(const QString& link, QString* there)
{
    const QString trash = trashFolderFor(link);
    if (trash.isEmpty()) return false;
    const QString base = QFileInfo(link).fileName();
    const QByteArray note =
        "[Trash Info]\nPath=" + QUrl::toPercentEncoding(QDir::cleanPath(link), "/") +
        "\nDeletionDate=" + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toUtf8() +
        "\n";
    for (int n = 0; n < 10000; ++n) {
        const QString name = n == 0 ? base : QStringLiteral("%1-%2").arg(base).arg(n, 4, 10, QLatin1Char('0'));
        const QString entry = trash + QStringLiteral("/files/") + name;
        if (QFileInfo::exists(entry) || QFileInfo(entry).isSymLink()) continue;
        QFile out(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) continue;
        const bool written = out.write(note) == note.size() && out.flush();
        out.close();
        std::error_code ec;
        if (written) std::filesystem::rename(toFsPath(link), toFsPath(entry), ec);
        if (!written || ec) {
            out.remove();
            return false;
        }
        *there = entry;
        return true;
    }
    return false;
}

// The trash's note of the entry at there says it lived at original: where putting it
// back puts it. False where it could not be written (the note as it was).
bool noteOrigin(const QString& there, const QString& original)
{
    QFile note(noteOf(there));
    if (!note.open(QIODevice::ReadOnly)) return false;
    QList<QByteArray> lines = note.readAll().split('\n');
    note.close();
    for (QByteArray& line : lines)
        if (line.startsWith("Path=")) line = "Path=" + QUrl::toPercentEncoding(original, "/");
    const QByteArray bytes = lines.join('\n');
    QSaveFile out(note.fileName());
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}
#else
bool nameInTrash(const QString&, const QString&) { return true; }
bool moveLinkToTrash(const QString& link, QString* there) { return QFile::moveToTrash(link, there); }
bool noteWhole(const QString&) { return true; }
bool takeBackFromTrash(const QString&, const QString&) { return false; }
#endif

}  // namespace

bool trashCopyOf(const QString& path)
{
    const QFileInfo given(resolve(path));
    if (!given.isFile()) return false;
    // A link is written through: what the trash keeps is the file it names, whose
    // content the write replaces, not the link, which would lead to the new content.
    const QString p = given.isSymLink() ? given.canonicalFilePath() : given.absoluteFilePath();
    const QFileInfo info(p);
    if (p.isEmpty() || !info.isFile() || !trashTakes(p)) return false;
    // A second name of the same file where the file system has them (nothing is
    // copied, and the file under its own name is not touched), a copy otherwise.
    const QString copy = nameTemporaryFor(p);
    if (copy.isEmpty()) return false;
    std::error_code ec;
    std::filesystem::create_hard_link(toFsPath(p), toFsPath(copy), ec);
    if (ec) {
        ec.clear();
        std::filesystem::copy_file(toFsPath(p), toFsPath(copy), ec);
    }
    bool kept = false;
    QString there;
    if (!ec && QFile::moveToTrash(copy, &there) && !QFileInfo(there).isRelative()) {
        // A copy the trash keeps without a whole note is no copy kept: it goes.
        kept = noteWhole(there) && nameInTrash(there, info.absoluteFilePath());
        if (!kept) {
            QFile::remove(there);
#ifndef Q_OS_WIN
            QFile::remove(noteOf(there));
#endif
        }
    }
    removeWrittenDown(copy);
    return kept;
}

bool trashCopyBeforeWriting(const QString& path)
{
    const QFileInfo info(resolve(path));
    if (!info.isFile()) return true;
    if (trashCopyOf(info.absoluteFilePath())) return true;
    const QString written = info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath();
    return !written.isEmpty() && !canTrash(written);
}

bool isProtected(const QString& path)
{
    const QString p = QDir::cleanPath(QFileInfo(resolve(path)).absoluteFilePath());
    if (QDir(p).isRoot()) return true;
    return QDir(QFileInfo(p).absolutePath()).isRoot();
}

namespace {

#ifdef Q_OS_WIN
// Why one entry cannot go: another program holds it open, or it may not be deleted.
QString entryStuck(const QString& path, bool)
{
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    HANDLE h = ::CreateFileW(native.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        ::CloseHandle(h);
        return QString();
    }
    switch (::GetLastError()) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return QStringLiteral("他のプログラムが使用しています。");
    case ERROR_ACCESS_DENIED: return QStringLiteral("削除する権限がありません。");
    default: return QString();
    }
}
#else
// Whether the file system marks the entry unchangeable or append-only: such an
// entry can be neither renamed nor deleted, and a folder so marked gives up none of
// its entries.
bool markedUnchangeable(const QString& path)
{
#ifdef Q_OS_LINUX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    const bool got = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return got && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
#else
    Q_UNUSED(path);
    return false;
#endif
}

QString entryStuck(const QString& path, bool folder)
{
    const QString parent = QFileInfo(path).absolutePath();
    if (markedUnchangeable(path) || markedUnchangeable(parent))
        return QStringLiteral("変更も削除もできないように設定されています。");
    const QByteArray up = QFile::encodeName(parent);
    if (::access(up.constData(), W_OK | X_OK) != 0)
        return QStringLiteral("フォルダ「%1」に書き込む権限がありません。").arg(parent);
    // Another user's entry in a folder that keeps each user's own.
    struct stat st {};
    struct stat pst {};
    if (::lstat(up.constData(), &pst) == 0 && (pst.st_mode & S_ISVTX) &&
        ::lstat(QFile::encodeName(path).constData(), &st) == 0 && ::geteuid() != 0 && st.st_uid != ::geteuid() &&
        pst.st_uid != ::geteuid())
        return QStringLiteral("他のユーザーのファイルです。");
    // A folder moved to another folder rewrites its own link to its parent.
    if (folder && ::access(QFile::encodeName(path).constData(), W_OK | X_OK) != 0)
        return QStringLiteral("フォルダに書き込む権限がありません。");
    return QString();
}
#endif

}  // namespace

QString whyStuck(const QString& path)
{
    const QString p = resolve(path);
    const QFileInfo info(p);
    if (!info.exists() && !info.isSymLink()) return QString();
    const bool folder = info.isDir() && !info.isSymLink();
    if (const QString why = entryStuck(info.absoluteFilePath(), folder); !why.isEmpty())
        return QDir::toNativeSeparators(info.absoluteFilePath()) + QStringLiteral("：") + why;
    if (!folder) return QString();
    // A folder that goes for good takes everything in it.
    QDirIterator it(p, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo inner(it.next());
        if (const QString why = entryStuck(inner.absoluteFilePath(), inner.isDir() && !inner.isSymLink());
            !why.isEmpty())
            return QDir::toNativeSeparators(inner.absoluteFilePath()) + QStringLiteral("：") + why;
    }
    return QString();
}

TrashResult moveToTrash(const QString& path, QString* inTrash)
{
    const QString p = resolve(path);
    if (isProtected(p)) return TrashResult::Failed;
    const QFileInfo info(p);
    if (!info.exists() && !info.isSymLink()) return TrashResult::Failed;
    if (trashAvailable(info.absoluteFilePath())) {
        QString there;
        // A trash that refuses is not tried: a move into a notes folder that cannot be
        // written would never end.
        const bool takes = trashTakes(info.absoluteFilePath());
        const bool moved = takes && (info.isSymLink() ? moveLinkToTrash(info.absoluteFilePath(), &there)
                                                      : QFile::moveToTrash(info.absoluteFilePath(), &there));
        if (moved && !QFileInfo(there).isRelative()) {
            // A note the disk had no room for: the trash did not take the entry, which
            // comes back (where it cannot, it stays in the trash, said as taken).
            if (noteWhole(there) || !takeBackFromTrash(there, info.absoluteFilePath())) {
                if (inTrash) *inTrash = there;
                return TrashResult::Trashed;
            }
            return TrashResult::NotTaken;
        }
        if (!QFileInfo::exists(p) && !QFileInfo(p).isSymLink()) return TrashResult::Trashed;
        // An entry that cannot go is no fault of the trash: asking whether to delete
        // it for good would promise what cannot be done.
        if (!whyStuck(p).isEmpty()) return TrashResult::Failed;
        // The user counted on the trash: nothing goes for good unasked.
        return TrashResult::NotTaken;
    }
    return removePermanently(p) ? TrashResult::DeletedPermanently : TrashResult::Failed;
}

TrashResult moveToTrashAs(const QString& path, const QString& shownAs, QString* inTrash)
{
    QString there;
    const QString from = QFileInfo(resolve(path)).absoluteFilePath();
    const TrashResult result = moveToTrash(path, &there);
#ifndef Q_OS_WIN
    // A note that cannot say where the entry lived: the entry comes back, not taken.
    if (result == TrashResult::Trashed && !there.isEmpty() &&
        !noteOrigin(there, QDir::cleanPath(QFileInfo(shownAs).absoluteFilePath())) && takeBackFromTrash(there, from))
        return TrashResult::NotTaken;
#else
    Q_UNUSED(shownAs);
    Q_UNUSED(from);
#endif
    if (inTrash) *inTrash = there;
    return result;
}

bool putBackFromTrash(const QString& inTrash, const QString& path)
{
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) return false;
    if (!rename(inTrash, path)) return false;
#ifndef Q_OS_WIN
    // The desktop's trash keeps a note beside its files/ folder: info/<name>.trashinfo.
    const QFileInfo there(inTrash);
    const QString note = QDir(there.absolutePath() + QStringLiteral("/../info"))
                             .absoluteFilePath(there.fileName() + QStringLiteral(".trashinfo"));
    QFile::remove(QDir::cleanPath(note));
#endif
    return true;
}

bool canTrash(const QString& path) { return !trashTakingFolder(path).isEmpty(); }

QString trashTakingFolder(const QString& path)
{
    const QString existing = nearestExisting(path);
    return existing.isEmpty() ? QString() : takingFolder(QFileInfo(existing).absoluteFilePath());
}

}  // namespace fs
