#include "platform/outside_headers.h"

#include "platform/fs/files.h"

#include "platform/fs/path.h"
#include "platform/fs/wildcard.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUrl>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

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

std::filesystem::path toFsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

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

#ifdef Q_OS_UNIX
// The desktop's trash folder for something on this file system: the trash of the
// home folder for its own file system, else the trash folders at the top of the
// file system that holds the path; "" where there is none. (Asked before the move,
// because a move with no trash to go to must not fall back to the working folder.)
QString trashFolderFor(const QString& path)
{
    const QStorageInfo source(path);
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
bool trashTakes(const QString& path)
{
    const QString trash = trashFolderFor(path);
    if (trash.isEmpty()) return false;
    struct stat entry {};
    if (::lstat(QFile::encodeName(path).constData(), &entry) != 0) return false;
    for (const QString& sub : {QStringLiteral("/files"), QStringLiteral("/info")}) {
        const QString folder = trash + sub;
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) return false;
        const QByteArray name = QFile::encodeName(folder);
        struct stat st {};
        if (::stat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != entry.st_dev) return false;
        if (::access(name.constData(), W_OK | X_OK) != 0) return false;
    }
    return true;
}
#else
bool trashAvailable(const QString&) { return true; }
bool trashTakes(const QString&) { return true; }
#endif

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

namespace {

std::function<QString()>& temporaryRecordFolder()
{
    static std::function<QString()> folder;
    return folder;
}

QString randomLetters(int length)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString out;
    for (int i = 0; i < length; ++i) out += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
    return out;
}

// The list this program writes the names into: one file a run, named by a tag the
// run draws once.
const QString& ownListName()
{
    static const QString name = QStringLiteral("temporaries-") + randomLetters(8).toLower() + QStringLiteral(".txt");
    return name;
}

QStringList temporaryLists(const QString& folder)
{
    QStringList out;
    for (const QString& name :
         QDir(folder).entryList({QStringLiteral("temporaries-*.txt")}, QDir::Files | QDir::Hidden, QDir::Name))
        out << QDir(folder).filePath(name);
    return out;
}

// Whether a file name has one of the forms of a temporary file: ".<name>.XXXXXX",
// or "<name>.NNN" where a writer's format fixes the name.
bool temporaryForm(const QString& fileName)
{
    static const QRegularExpression hidden(QStringLiteral("^\\..+\\.[A-Za-z0-9]{6}$"));
    static const QRegularExpression numbered(QStringLiteral("^.+\\.[0-9]{3}$"));
    return hidden.match(fileName).hasMatch() || numbered.match(fileName).hasMatch();
}

// The names a list holds: whole lines only (one cut short names nothing for sure),
// each a full path whose file name has a temporary file's form.
QStringList namesIn(const QString& list)
{
    QByteArray all;
#ifdef Q_OS_UNIX
    // Read as it stands, without the file's own questions to the disk: the start
    // reads every list.
    const int fd = ::open(QFile::encodeName(list).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char chunk[16384];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        all.append(chunk, qsizetype(got));
    }
    ::close(fd);
#else
    QFile f(list);
    if (!f.open(QIODevice::ReadOnly)) return {};
    all = f.readAll();
#endif
    QStringList out;
    qsizetype from = 0;
    for (qsizetype at = all.indexOf('\n'); at >= 0; from = at + 1, at = all.indexOf('\n', from)) {
        const QString name = QString::fromUtf8(all.mid(from, at - from));
        if (QDir::isAbsolutePath(name) && temporaryForm(name.mid(name.lastIndexOf(u'/') + 1))) out << name;
    }
    return out;
}

// What this run knows of its own list: the names it wrote into it and has not taken
// out, in their order, and the list's length with them. Where the list on disk has
// another length (another run's start took it over, a write into it failed), what
// is known is not trusted and the lists are read as they stand.
struct OwnList {
    QString file;
    QStringList names;
    qint64 bytes = 0;
};

OwnList& ownList()
{
    static OwnList list;
    return list;
}

bool appendLine(const QString& list, const QByteArray& line)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(list).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool written = ::write(fd, line.constData(), size_t(line.size())) == line.size();
    return ::close(fd) == 0 && written;
#else
    QFile f(list);
    return f.open(QIODevice::WriteOnly | QIODevice::Append) && f.write(line) == line.size() && f.flush();
#endif
}

bool appendName(const QString& folder, const QString& temporary)
{
    const QString list = QDir(folder).filePath(ownListName());
    OwnList& own = ownList();
    if (own.file != list) own = OwnList{list, {}, 0};
    const QByteArray line = temporary.toUtf8() + '\n';
    const bool written = appendLine(list, line) || (QDir().mkpath(folder) && appendLine(list, line));
    own.names << temporary;
    own.bytes += line.size();
    // A line that may or may not be there: the list's length no longer tells.
    if (!written) own.bytes = -1;
    return written;
}

enum class Leftover { Gone, Stays };

// Removes one file of a temporary written down. Gone: nothing of it stands (or what
// stands there is no file of ours: a folder, a link).
Leftover removeOne(const QString& file, QStringList& stays)
{
    const QFileInfo info(file);
    if (info.isSymLink() || !info.exists() || !info.isFile()) return Leftover::Gone;
    if (QFile::remove(file)) return Leftover::Gone;
    stays << file;
    return Leftover::Stays;
}

// The folder of a name written down (a full path, "/" between its parts).
QString folderOf(const QString& name)
{
    const qsizetype cut = name.lastIndexOf(u'/');
    // The root keeps its "/" ("/", "C:/").
    const bool root = cut == 0 || (cut > 0 && name.at(cut - 1) == u':');
    return name.left(root ? cut + 1 : cut);
}

// Whether folders can be seen, each asked of the disk once: the names of a medium
// taken out share their few folders, and one look at each tells for all of them.
class FolderSight {
public:
    bool seen(const QString& folder)
    {
        const auto it = seen_.constFind(folder);
        if (it != seen_.constEnd()) return *it;
        const bool there = QFileInfo(folder).isDir();
        seen_.insert(folder, there);
        return there;
    }

private:
    QHash<QString, bool> seen_;
};

// Removes one temporary file written down, with the journals a database engine
// keeps beside it. Gone: nothing of it stands, the name may be forgotten.
Leftover removeTemporary(const QString& temporary, QStringList& stays, FolderSight& folders)
{
    if (!folders.seen(folderOf(temporary))) return Leftover::Stays;
    Leftover out = Leftover::Gone;
    for (const char* journal : {"-journal", "-wal", "-shm"})
        if (removeOne(temporary + QLatin1String(journal), stays) == Leftover::Stays) out = Leftover::Stays;
    if (removeOne(temporary, stays) == Leftover::Stays) out = Leftover::Stays;
    return out;
}

// At most this many names are kept written down, over all the lists: beyond these,
// names whose folder cannot be seen (a medium taken out for good: the file can be
// neither seen nor removed) are let go, the oldest of a list first, so that the
// record and the start's check of it stay small. A name whose folder is there may
// be a writer's file in use, or one that can still be removed: it is never let go.
constexpr qsizetype kMostKept = 500;

// A list settled as a whole is no longer what this run knows of it.
void forgetOwnList(const QString& list)
{
    if (ownList().file == list) ownList() = OwnList{list, {}, 0};
}

// Removes the temporary files written down that `which` picks (with forgetOnly,
// forgets their names without looking at the disk); the lists then hold only the
// names still to be kept. The files that stay.
QStringList settleTemporaries(const std::function<bool(const QString&)>& which, bool forgetOnly = false)
{
    QStringList stays;
    if (!temporaryRecordFolder()) return stays;
    const QString folder = temporaryRecordFolder()();
    if (folder.isEmpty()) return stays;
    struct List {
        QString file;
        QStringList kept;
        bool changed = false;
    };
    std::vector<List> lists;
    qsizetype total = 0;
    FolderSight folders;
    for (const QString& list : temporaryLists(folder)) {
        const QStringList names = namesIn(list);
        if (names.isEmpty()) {
            QFile::remove(list);
            forgetOwnList(list);
            continue;
        }
        List l{list, {}, false};
        for (const QString& name : names) {
            if (!which(name) || (!forgetOnly && removeTemporary(name, stays, folders) == Leftover::Stays))
                l.kept << name;
            else l.changed = true;
        }
        total += l.kept.size();
        lists.push_back(std::move(l));
    }
    for (List& l : lists) {
        if (total <= kMostKept) break;
        QStringList trimmed;
        for (const QString& name : l.kept) {
            if (total > kMostKept && !folders.seen(folderOf(name))) {
                --total;
                l.changed = true;
                continue;
            }
            trimmed << name;
        }
        l.kept = trimmed;
    }
    for (const List& l : lists) {
        if (!l.changed) continue;
        // The names kept go into a list of their own before the old one goes: a cut
        // between the two leaves a name twice, never none.
        if (!l.kept.isEmpty()) {
            const QString fresh = QDir(folder).filePath(QStringLiteral("temporaries-") + randomLetters(8).toLower() +
                                                        QStringLiteral(".txt"));
            QFile f(fresh);
            const QByteArray bytes = (l.kept.join(u'\n') + u'\n').toUtf8();
            if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || f.write(bytes) != bytes.size() || !f.flush()) {
                f.remove();
                continue;
            }
        }
        QFile::remove(l.file);
        forgetOwnList(l.file);
    }
    return stays;
}

// Where the name is in this run's own list alone and the list stands as this run
// left it: the name's file goes, and the list is written without it (gone when it
// held nothing else), the other lists not read. False where that cannot be told:
// the lists are then settled as they stand. With look false the disk is not asked
// about the name's files: the caller knows nothing of them stands under the name.
bool removeOwnName(const QString& name, bool look = true)
{
    OwnList& own = ownList();
    // A list grown past the record's bound is settled whole, which keeps the bound.
    if (!temporaryRecordFolder() || own.bytes <= 0 || own.names.size() > kMostKept || !own.names.contains(name))
        return false;
    const QString folder = temporaryRecordFolder()();
    if (folder.isEmpty() || QDir(folder).filePath(ownListName()) != own.file) return false;
    if (QFileInfo(own.file).size() != own.bytes) return false;
    if (look) {
        QStringList stays;
        FolderSight folders;
        if (removeTemporary(name, stays, folders) == Leftover::Stays) return true;
    }
    QStringList rest = own.names;
    rest.removeAll(name);
    if (rest.isEmpty()) {
        if (!QFile::remove(own.file)) return false;
        own.names.clear();
        own.bytes = 0;
        return true;
    }
    // The names kept go into a list of their own that then takes the list's name:
    // a cut between the two leaves a name twice, never none.
    const QByteArray bytes = (rest.join(u'\n') + u'\n').toUtf8();
    const QString fresh =
        QDir(folder).filePath(QStringLiteral("temporaries-") + randomLetters(8).toLower() + QStringLiteral(".txt"));
    QFile f(fresh);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || f.write(bytes) != bytes.size() || !f.flush()) {
        f.remove();
        return false;
    }
    f.close();
    std::error_code ec;
    std::filesystem::rename(toFsPath(fresh), toFsPath(own.file), ec);
    if (ec) {
        QFile::remove(fresh);
        return false;
    }
    own.names = rest;
    own.bytes = bytes.size();
    return true;
}

}  // namespace

void setTemporaryRecordFolder(std::function<QString()> folder) { temporaryRecordFolder() = std::move(folder); }

namespace {

// The names a database engine keeps beside a file of its, with the file's own first.
constexpr const char* kJournalTails[] = {"", "-journal", "-wal", "-shm"};

// Whether anything stands at a path as it is spelt: a file, a folder, a link, even
// one that leads nowhere. On a file system that ignores letter case, that includes
// another spelling.
bool standsAt(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
#else
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
#endif
}

// Whether nothing stands at a name nor at its journal names, as they are spelt.
bool namesFreeAsSpelt(const QString& path)
{
    for (const char* tail : kJournalTails)
        if (standsAt(path + QLatin1String(tail))) return false;
    return true;
}

}  // namespace

bool nameIsFree(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = resolve(info.path());
    const QString name = info.fileName();
    if (!namesFreeAsSpelt(join(folder, name))) return false;
    // Another spelling of any of the four is found by the program's own look-ups
    // (resolve) once the name itself is gone: one pass over the folder for all four.
    QStringList names;
    for (const char* tail : kJournalTails) names << name + QLatin1String(tail);
    for (const QString& other : entriesIgnoringCase(folder, names))
        if (!other.isEmpty()) return false;
    return true;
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

void forgetTemporariesUnder(const QString& folder)
{
    const QString prefix = QDir::cleanPath(folder) + u'/';
    settleTemporaries([&](const QString& temporary) { return temporary.startsWith(prefix); }, true);
}

QStringList writtenDownNames()
{
    QStringList out;
    if (!temporaryRecordFolder()) return out;
    const QString folder = temporaryRecordFolder()();
    if (folder.isEmpty()) return out;
    for (const QString& list : temporaryLists(folder)) out << namesIn(list);
    return out;
}

namespace {

std::function<QString()>& lettersHook()
{
    static std::function<QString()> hook;
    return hook;
}

// The temporary files of this run that makeTemporaryFor made and whose names are
// still written down: files the program fills itself, beside which no database
// engine keeps journals.
QSet<QString>& plainTemporaries()
{
    static QSet<QString> names;
    return names;
}

// Makes a temporary file for target under a fresh name, its name written down first.
// A name another spelling of which stands is taken only where every use of it goes
// by its own spelling (ignoringCase false). With keepOpen the file is left open
// there for writing: a file opened again to be written is cut to nothing first, and
// a file system that delays its writes then writes it out when it is closed.
QString makeTemporary(const QString& target, bool ignoringCase, QFile* keepOpen = nullptr)
{
    const QFileInfo info(target);
    const QString folder = temporaryRecordFolder() ? temporaryRecordFolder()() : QString();
    for (int attempt = 0; attempt < 50; ++attempt) {
        const QString letters = lettersHook() ? lettersHook()() : randomLetters(6);
        const QString temporary = info.absolutePath() + QStringLiteral("/.") + info.fileName() + u'.' + letters;
        if (ignoringCase ? !nameIsFree(temporary) : !namesFreeAsSpelt(temporary)) continue;
        // The name first: a file is never there without its name written down. Where
        // it cannot be written the file is made all the same, and a cut leaves it.
        if (!folder.isEmpty()) appendName(folder, temporary);
        QFile own;
        QFile& f = keepOpen ? *keepOpen : own;
        f.setFileName(temporary);
        errno = 0;
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            if (!ignoringCase) plainTemporaries().insert(temporary);
            return temporary;
        }
        const int why = errno;
        if (why != EEXIST) {
            errno = why;
            return QString();
        }
    }
    errno = EEXIST;
    return QString();
}

}  // namespace

void setTemporaryLettersHook(std::function<QString()> hook) { lettersHook() = std::move(hook); }

QString makeTemporaryFor(const QString& target)
{
    // The file stands under its name from the moment it is made (made only where
    // nothing stands) until it takes the target's name or goes, and whoever writes,
    // renames or removes it, the start included, goes by that spelling: a file of
    // another spelling beside it is never reached, and a look-up of the name never
    // lists the folder. The names are asked as spelt, so a write costs the same
    // beside three thousand files as beside thirty.
    return makeTemporary(target, false);
}

QString nameTemporaryFor(const QString& target)
{
    // Made (NewOnly: nothing of anyone else's is there) and removed again, so that
    // the writer's own creation finds the name free. The writer finds the name by
    // the program's look-up, which takes another spelling where the name itself is
    // not there: none may stand.
    const QString temporary = makeTemporary(target, true);
    if (temporary.isEmpty()) return temporary;
    if (!QFile::remove(temporary)) return QString();
    return temporary;
}

bool writeDownTemporary(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isAbsolute() || !temporaryForm(info.fileName()) || !temporaryRecordFolder()) return false;
    const QString folder = temporaryRecordFolder()();
    return !folder.isEmpty() && appendName(folder, QDir::cleanPath(path));
}

void removeWrittenDown(const QString& path)
{
    const QString name = QDir::cleanPath(path);
    plainTemporaries().remove(name);
    if (removeOwnName(name)) return;
    const QStringList stays = settleTemporaries([&](const QString& temporary) { return temporary == name; });
    // Not written down (no record folder): what the writer made goes all the same.
    if (stays.isEmpty() && QFileInfo(name).isFile() && !QFileInfo(name).isSymLink()) QFile::remove(name);
}

namespace {

// Forgets the name of a temporary a writer is done with. Once renamed, nothing of it
// stands under its name; a file the program filled itself (makeTemporaryFor) has no
// journals beside it either: only the record changes.
void forgetServed(const QString& path, bool renamed)
{
    const QString name = QDir::cleanPath(path);
    if (renamed && plainTemporaries().remove(name)) {
        if (!removeOwnName(name, false))
            settleTemporaries([&](const QString& temporary) { return temporary == name; }, true);
        return;
    }
    removeWrittenDown(name);
}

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
    const uid_t me = ::geteuid();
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

TargetState targetState(const QString& to)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::lstat(QFile::encodeName(to).constData(), &st) != 0) return {};
    return stateOf(to, st);
#else
    TargetState out;
    const QFileInfo info(to);
    out.folder = info.isDir();
    out.present = info.exists() && !info.isSymLink();
    out.regular = out.present && info.isFile();
    if (out.present) out.permissions = QFile::permissions(to);
    return out;
#endif
}

// The target as the program's look-ups find it (resolve) and its state, asked of the
// disk once where the name stands as spelt.
QString resolveTarget(const QString& target, TargetState& state)
{
#ifdef Q_OS_UNIX
    const QString native = toNative(target);
    struct stat st {};
    if (!native.isEmpty() && ::lstat(QFile::encodeName(native).constData(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        state = stateOf(native, st);
        return native;
    }
#endif
    const QString to = resolve(target);
    state = targetState(to);
    return to;
}

}  // namespace

void removeCutOffCopies(const QString& target)
{
    const QFileInfo info(resolve(target));
    const QString name = info.fileName();
    if (name.isEmpty()) return;
    const QString folder = QDir::cleanPath(info.absolutePath());
    const QString prefix = u'.' + name + u'.';
    settleTemporaries([&](const QString& temporary) {
        const QFileInfo t(temporary);
        return QDir::cleanPath(t.absolutePath()) == folder && t.fileName().size() == prefix.size() + 6 &&
               t.fileName().startsWith(prefix, Qt::CaseInsensitive);
    });
}

QStringList removeRecordedTemporaries()
{
    return settleTemporaries([](const QString&) { return true; });
}

bool writeFileReplacing(const QString& target, const QByteArray& bytes)
{
    TargetState state;
    const QString to = resolveTarget(target, state);
    if (state.folder) return false;
    QFile f;
    const QString temporary = makeTemporary(to, false, &f);
    if (temporary.isEmpty()) return false;
    // What replaceFile does, the target asked of once: the old file's permissions or
    // a new file's (where the file system keeps any: a medium's may refuse), then one
    // rename over the old file.
    const bool written = f.write(bytes) == bytes.size() && f.flush();
    if (written) f.setPermissions(state.present ? state.permissions : newFilePermissions());
    f.close();
    const bool renamed = written && rename(temporary, to);
    forgetServed(temporary, renamed);
    return renamed;
}

namespace {

#ifndef Q_OS_WIN
// A copy the trash took under its temporary name gets the name of the file it was
// copied from, and the trash's note says where that file lives: what the user finds
// in the trash, and where putting it back puts it.
void nameInTrash(const QString& there, const QString& original)
{
    const QFileInfo t(there);
    const QString files = t.absolutePath();
    const QString notes = QDir::cleanPath(files + QStringLiteral("/../info"));
    const QString oldNote = notes + u'/' + t.fileName() + QStringLiteral(".trashinfo");
    QFile in(oldNote);
    if (!in.open(QIODevice::ReadOnly)) return;
    QList<QByteArray> lines = in.readAll().split('\n');
    in.close();
    for (QByteArray& line : lines)
        if (line.startsWith("Path=")) line = "Path=" + QUrl::toPercentEncoding(original, "/");
    const QByteArray note = lines.join('\n');
    const QString base = QFileInfo(original).fileName();
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(n);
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
            return;
        }
        QFile::remove(oldNote);
        return;
    }
}
#else
void nameInTrash(const QString&, const QString&) {}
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
        kept = true;
        nameInTrash(there, info.absoluteFilePath());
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

namespace {

// What every replacement does before the new file takes the target's name: the new
// file gets the old one's permissions (a file of the user's keeps what the user
// chose), or a new file's where no file stands there; with ToTrash a copy of the
// old file goes to the trash first. Where no trash takes copies of it (canTrash) the
// caller asked first whether it may go for good; where the trash should take it but
// did not, nobody was asked, and the old file stays: false.
bool readyToReplace(const QString& replacement, const QString& to, const TargetState& state, Replaced old,
                    Secrecy secrecy)
{
    QFile::setPermissions(replacement, state.present ? state.permissions : newFilePermissions(secrecy));
    if (old != Replaced::ToTrash || !state.present || !state.regular) return true;
    return trashCopyBeforeWriting(to);
}

}  // namespace

bool replaceFile(const QString& replacement, const QString& target, Replaced old, Secrecy secrecy)
{
    TargetState state;
    const QString to = resolveTarget(target, state);
    if (state.folder) {
        removeWrittenDown(replacement);
        return false;
    }
    const bool renamed = readyToReplace(replacement, to, state, old, secrecy) && rename(replacement, to);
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
    const QString to = resolve(target);
    const QFileInfo dst(to);
    if (dst.isDir()) return FileError::TargetIsFolder;
    if (!QFileInfo(dst.absolutePath()).isDir()) return FileError::PathMissing;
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
    if (!readyToReplace(temporary, to, targetState(to), old, Secrecy::Plain)) {
        removeWrittenDown(temporary);
        return FileError::Other;
    }
    std::filesystem::rename(toFsPath(temporary), toFsPath(to), ec);
    // Its name has served, whether it now stands under the target's or is gone.
    forgetServed(temporary, !ec);
    if (!ec) return FileError::None;
    return fromErrno(ec.value());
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
        if (takes && QFile::moveToTrash(info.absoluteFilePath(), &there) && !QFileInfo(there).isRelative()) {
            if (inTrash) *inTrash = there;
            return TrashResult::Trashed;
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

bool canTrash(const QString& path)
{
    const QString existing = nearestExisting(path);
    return !existing.isEmpty() && trashTakes(QFileInfo(existing).absoluteFilePath());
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
