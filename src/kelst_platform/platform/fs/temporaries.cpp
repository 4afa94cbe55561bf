#include "platform/outside_headers.h"

#include "platform/fs/temporaries.h"

#include "platform/fs/files_internal.h"
#include "platform/fs/path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs {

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
// out, in their order, where each line starts and how long it is, and the list's
// length with them. Where the list on disk has another length (another run's start
// took it over, a write into it failed), what is known is not trusted and the lists
// are read as they stand.
//
// Where the system gives a descriptor, the list stays open for the run and a name
// taken out is blanked where it stands: a line of blanks names nothing (a name is a
// full path), and one blanked in part names nothing either, as the blanks come first.
// A write then neither makes nor removes a file for its record; a list that names
// nothing any more is emptied once its blanks grow many, and removed when the run
// ends (or by the next start, which removes every list that names nothing).
struct OwnList {
    QString file;
    QStringList names;
    QList<qint64> starts;
    QList<qint64> lengths;
    qint64 bytes = 0;
#ifdef Q_OS_UNIX
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
#endif
};

OwnList& ownList()
{
    static OwnList list;
    return list;
}

// Lets go of the run's own list (closing it where it is kept open) and starts
// knowing list afresh.
void resetOwnList(const QString& list)
{
    OwnList& own = ownList();
#ifdef Q_OS_UNIX
    if (own.fd >= 0) ::close(own.fd);
#endif
    own = OwnList{};
    own.file = list;
}

#ifdef Q_OS_UNIX
// When the run ends, its own list goes where it names nothing and is as the run left it.
void removeOwnListAtExit()
{
    OwnList& own = ownList();
    if (own.fd < 0) return;
    struct stat st {};
    const QByteArray path = QFile::encodeName(own.file);
    if (own.names.isEmpty() && ::stat(path.constData(), &st) == 0 && st.st_dev == own.dev && st.st_ino == own.ino &&
        st.st_size == own.bytes)
        ::unlink(path.constData());
    ::close(own.fd);
    own.fd = -1;
}

// Writes a line at the end of the run's own list, kept open: while its name still
// leads to the file kept open, nothing but one question to the disk; otherwise it is
// opened anew (made where it went). A list of another length than the run left it
// no longer tells what it holds (bytes -1).
bool appendLine(OwnList& own, const QByteArray& line)
{
    const QByteArray path = QFile::encodeName(own.file);
    struct stat st {};
    const bool same = own.fd >= 0 && ::stat(path.constData(), &st) == 0 && st.st_dev == own.dev && st.st_ino == own.ino;
    if (!same) {
        if (own.fd >= 0) ::close(own.fd);
        own.fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (own.fd < 0) return false;
        if (::fstat(own.fd, &st) != 0) {
            ::close(own.fd);
            own.fd = -1;
            return false;
        }
        own.dev = st.st_dev;
        own.ino = st.st_ino;
        static const bool atExit = std::atexit(removeOwnListAtExit) == 0;
        Q_UNUSED(atExit);
    }
    if (st.st_size != own.bytes) own.bytes = -1;
    return ::pwrite(own.fd, line.constData(), size_t(line.size()), st.st_size) == line.size();
}
#else
bool appendLine(OwnList& own, const QByteArray& line)
{
    QFile f(own.file);
    return f.open(QIODevice::WriteOnly | QIODevice::Append) && f.write(line) == line.size() && f.flush();
}
#endif

bool appendName(const QString& folder, const QString& temporary)
{
    const QString list = QDir(folder).filePath(ownListName());
    OwnList& own = ownList();
    if (own.file != list) resetOwnList(list);
    const QByteArray line = temporary.toUtf8() + '\n';
    const qint64 start = own.bytes;
    const bool written = appendLine(own, line) || (QDir().mkpath(folder) && appendLine(own, line));
    own.names << temporary;
    own.starts << start;
    own.lengths << line.size();
    if (own.bytes >= 0) own.bytes += line.size();
    // A line that may or may not be there: the list's length no longer tells.
    if (!written) own.bytes = -1;
    return written;
}

enum class Leftover { Gone, Stays };

// Removes one file of a temporary written down. Gone: nothing of it stands (or what
// stands there is no file of ours: a folder, a link).
Leftover removeOne(const QString& file, QStringList& stays)
{
#ifdef Q_OS_UNIX
    // One question to the disk for each name: every write asks it of its journals.
    const QByteArray name = QFile::encodeName(file);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return Leftover::Gone;
    if (::unlink(name.constData()) == 0 || errno == ENOENT) return Leftover::Gone;
#else
    const QFileInfo info(file);
    if (info.isSymLink() || !info.exists() || !info.isFile()) return Leftover::Gone;
    if (QFile::remove(file)) return Leftover::Gone;
#endif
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

// Removes the journals a database engine left beside a file that has gone from its
// name (renamed into place): the names kept of its folder tell which stand, where
// they are kept; the disk is asked of each otherwise. Gone: none of them stands.
Leftover removeJournals(const QString& name, QStringList& stays)
{
    const qsizetype cut = name.lastIndexOf(u'/');
    QStringList journals;
    for (const char* journal : {"-journal", "-wal", "-shm"}) journals << name.mid(cut + 1) + QLatin1String(journal);
    std::vector<QStringList> standing;
    const bool kept = cut > 0 && keptSpellings(name.left(cut), journals, standing);
    Leftover out = Leftover::Gone;
    for (qsizetype i = 0; i < journals.size(); ++i) {
        if (kept && !standing[size_t(i)].contains(journals[i])) continue;
        if (removeOne(name.left(cut + 1) + journals[i], stays) == Leftover::Stays) out = Leftover::Stays;
    }
    return out;
}

// At most this many names are kept written down, over all the lists: beyond these,
// names whose folder cannot be seen (a medium taken out for good: the file can be
// neither seen nor removed) are let go, the oldest of a list first, so that the
// record and the start's check of it stay small. A name whose folder is there may
// be a writer's file in use, or one that can still be removed: it is never let go.
constexpr qsizetype kMostKept = 500;

// A list of the run's own that names nothing is emptied once its blanks take this
// many bytes.
constexpr qint64 kMostBlanks = 64 * 1024;

// A list settled as a whole is no longer what this run knows of it.
void forgetOwnList(const QString& list)
{
    if (ownList().file == list) resetOwnList(list);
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
#ifdef Q_OS_UNIX
    struct stat listed {};
    if (::stat(QFile::encodeName(own.file).constData(), &listed) != 0 || listed.st_size != own.bytes) return false;
    if (own.fd >= 0 && (listed.st_dev != own.dev || listed.st_ino != own.ino)) return false;
#else
    if (QFileInfo(own.file).size() != own.bytes) return false;
#endif
    if (look) {
        QStringList stays;
        FolderSight folders;
        if (removeTemporary(name, stays, folders) == Leftover::Stays) return true;
    }
#ifdef Q_OS_UNIX
    if (own.fd >= 0) {
        const qsizetype i = own.names.indexOf(name);
        const QByteArray blanks(qsizetype(own.lengths[i] - 1), ' ');
        if (::pwrite(own.fd, blanks.constData(), size_t(blanks.size()), own.starts[i]) != blanks.size()) return false;
        own.names.removeAt(i);
        own.starts.removeAt(i);
        own.lengths.removeAt(i);
        if (own.names.isEmpty() && own.bytes >= kMostBlanks && ::ftruncate(own.fd, 0) == 0) own.bytes = 0;
        return true;
    }
#endif
    QStringList rest = own.names;
    rest.removeAll(name);
    if (rest.isEmpty()) {
        if (!QFile::remove(own.file)) return false;
        own.names.clear();
        own.starts.clear();
        own.lengths.clear();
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
    own.starts.clear();
    own.lengths.clear();
    qint64 start = 0;
    for (const QString& kept : rest) {
        const qint64 length = kept.toUtf8().size() + 1;
        own.starts << start;
        own.lengths << length;
        start += length;
    }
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

// A name and its journal names, in the order of kJournalTails.
QStringList withJournals(const QString& name)
{
    QStringList names;
    for (const char* tail : kJournalTails) names << name + QLatin1String(tail);
    return names;
}

// Whether nothing stands at a name nor at its journal names, each asked of the disk.
bool namesFreeOnDisk(const QString& path)
{
    for (const char* tail : kJournalTails)
        if (standsAt(path + QLatin1String(tail))) return false;
    return true;
}

// Whether nothing stands at a name nor at its journal names, as they are spelt: told
// by the names kept of its folder where they are kept (no question to the disk for
// each), asked of the disk otherwise.
bool namesFreeAsSpelt(const QString& path)
{
    const qsizetype cut = path.lastIndexOf(u'/');
    std::vector<QStringList> standing;
    if (cut > 0) {
        const QStringList names = withJournals(path.mid(cut + 1));
        if (keptSpellings(path.left(cut), names, standing)) {
            for (qsizetype i = 0; i < names.size(); ++i)
                if (standing[size_t(i)].contains(names[i])) return false;
            return true;
        }
    }
    return namesFreeOnDisk(path);
}

}  // namespace

namespace {

// nameIsFree for a name in a folder that stands as spelt.
bool nameIsFreeIn(const QString& folder, const QString& name)
{
    const QStringList names = withJournals(name);
    // Where the folder's names are kept, they tell of every spelling of the four at
    // once, as spelt too.
    std::vector<QStringList> standing;
    if (keptSpellings(folder, names, standing))
        return std::all_of(standing.cbegin(), standing.cend(), [](const QStringList& s) { return s.isEmpty(); });
    if (!namesFreeOnDisk(join(folder, name))) return false;
    // Another spelling of any of the four is found by the program's own look-ups
    // (resolve) once the name itself is gone: one pass over the folder for all four.
    for (const QString& other : entriesIgnoringCase(folder, names))
        if (!other.isEmpty()) return false;
    return true;
}

}  // namespace

bool nameIsFree(const QString& path)
{
    const QFileInfo info(path);
    return nameIsFreeIn(resolve(info.path()), info.fileName());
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

}  // namespace

// Makes a temporary file for target under a fresh name, its name written down first.
// A name another spelling of which stands is taken only where every use of it goes
// by its own spelling (ignoringCase false). With keepOpen the file is left open
// there for writing: a file opened again to be written is cut to nothing first, and
// a file system that delays its writes then writes it out when it is closed.
QString makeTemporary(const QString& target, bool ignoringCase, OpenTemporary* keepOpen, bool usersMask)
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
        errno = 0;
#ifdef Q_OS_UNIX
        const int fd = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              usersMask ? 0666 : 0600);
        const bool made = fd >= 0;
        if (made) {
            if (keepOpen) *keepOpen = fd;
            else ::close(fd);
        }
#else
        QFile own;
        QFile& f = keepOpen ? *keepOpen : own;
        f.setFileName(temporary);
        const QFileDevice::Permissions mode = usersMask ? QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                              QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                              QFileDevice::ReadOther | QFileDevice::WriteOther
                                                        : QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const bool made = f.open(QIODevice::WriteOnly | QIODevice::NewOnly, mode);
#endif
        if (made) {
            if (!ignoringCase) plainTemporaries().insert(temporary);
            return temporary;
        }
        const int why = errno;
        // Someone else's file took the name after it was found free: its name leaves
        // the record, so that no start takes that file for a temporary of ours.
        if (!folder.isEmpty() && !removeOwnName(temporary, false))
            settleTemporaries([&](const QString& name) { return name == temporary; }, true);
        if (why != EEXIST) {
            errno = why;
            return QString();
        }
    }
    errno = EEXIST;
    return QString();
}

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
#ifdef Q_OS_UNIX
    // Named, not made: the writer's own creation must find the name free (an engine
    // that makes a database refuses a name where anything stands), and it makes the
    // file where nothing stood. The writer finds the name by the program's look-up,
    // which takes another spelling where the name itself is not there: none may
    // stand. A folder where the writer could not make the file gives no name, as a
    // file made there to try would not be.
    const QFileInfo info(target);
    if (::access(QFile::encodeName(info.absolutePath()).constData(), W_OK) != 0) return QString();
    const QString folder = temporaryRecordFolder() ? temporaryRecordFolder()() : QString();
    for (int attempt = 0; attempt < 50; ++attempt) {
        const QString letters = lettersHook() ? lettersHook()() : randomLetters(6);
        const QString name = u'.' + info.fileName() + u'.' + letters;
        // The folder stands as spelt (the writer may make files there).
        if (!nameIsFreeIn(info.absolutePath(), name)) continue;
        const QString temporary = info.absolutePath() + u'/' + name;
        // The name first: a file is never there without its name written down.
        if (!folder.isEmpty()) appendName(folder, temporary);
        return temporary;
    }
    errno = EEXIST;
    return QString();
#else
    // Made (nothing of anyone else's is there) and removed again, so that the
    // writer's own creation finds the name free.
    const QString temporary = makeTemporary(target, true);
    if (temporary.isEmpty()) return temporary;
    if (!QFile::remove(temporary)) return QString();
    return temporary;
#endif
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

// Forgets the name of a temporary a writer is done with. Once renamed, nothing of it
// stands under its name (what stands there now is someone else's); a file the
// program filled itself (makeTemporaryFor) has no journals beside it either: only
// the record changes. A database's may have them: they go first, and the name stays
// written down while one of them stays.
void forgetServed(const QString& path, bool renamed)
{
    const QString name = QDir::cleanPath(path);
    if (!renamed) {
        removeWrittenDown(name);
        return;
    }
    if (!plainTemporaries().remove(name)) {
        QStringList stays;
        if (removeJournals(name, stays) == Leftover::Stays) return;
    }
    if (!removeOwnName(name, false))
        settleTemporaries([&](const QString& temporary) { return temporary == name; }, true);
}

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
}  // namespace fs
