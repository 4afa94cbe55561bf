#include "platform/outside_headers.h"

#include "platform/fs/path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QHash>

#ifndef Q_OS_WIN
#include <dirent.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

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

namespace {

[[maybe_unused]] bool isAscii(const char* s, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
    return true;
}

[[maybe_unused]] bool equalsIgnoringAsciiCase(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

// One pass over the folder's names as the system lists them (a data folder holds
// hundreds of files): names of ASCII letters are compared as bytes, others as
// texts. Of several spellings the first in code order wins.
#ifdef Q_OS_WIN
// The file system itself ignores letter case here: the names as the folder lists them.
QStringList entriesIgnoringCase(const QString& folder, const QStringList& names)
{
    QStringList match(names.size());
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& candidate : entries) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (candidate.compare(names[i], Qt::CaseInsensitive) != 0) continue;
            if (match[i].isEmpty() || candidate < match[i]) match[i] = candidate;
        }
    }
    return match;
}
#else
namespace {

// One pass over the folder for the names, where it is not kept.
void scanFolder(const QString& folder, const QStringList& names, QStringList& match)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return;
    struct Wanted {
        QByteArray bytes;
        bool ascii;
    };
    std::vector<Wanted> wanted;
    for (const QString& name : names) {
        QByteArray bytes = QFile::encodeName(name);
        const bool ascii = isAscii(bytes.constData(), size_t(bytes.size()));
        wanted.push_back({std::move(bytes), ascii});
    }
    while (const dirent* e = ::readdir(dir)) {
        const char* n = e->d_name;
        if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0) continue;
        const size_t len = std::strlen(n);
        const bool ascii = isAscii(n, len);
        QString decoded;
        for (size_t i = 0; i < wanted.size(); ++i) {
            const Wanted& w = wanted[i];
            QString candidate;
            if (w.ascii && ascii) {
                if (len != size_t(w.bytes.size()) || !equalsIgnoringAsciiCase(n, w.bytes.constData(), len)) continue;
                candidate = QString::fromLatin1(n, qsizetype(len));
            } else {
                if (decoded.isEmpty()) decoded = QFile::decodeName(QByteArray(n, qsizetype(len)));
                if (decoded.compare(names[qsizetype(i)], Qt::CaseInsensitive) != 0) continue;
                candidate = decoded;
            }
            QString& m = match[qsizetype(i)];
            if (m.isEmpty() || candidate < m) m = candidate;
        }
    }
    ::closedir(dir);
}

#ifdef Q_OS_LINUX
// A name as the look-ups compare it: names of ASCII letters by their bytes with the
// letters made small, others by their text folded as a comparison that ignores
// letter case folds it.
QString nameKey(const char* n, size_t len)
{
    if (isAscii(n, len)) {
        QString out = QString::fromLatin1(n, qsizetype(len));
        for (QChar& c : out)
            if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() - u'A' + u'a');
        return out;
    }
    return QFile::decodeName(QByteArray(n, qsizetype(len))).toCaseFolded();
}

QString nameKey(const QString& name)
{
    const QByteArray bytes = QFile::encodeName(name);
    return nameKey(bytes.constData(), size_t(bytes.size()));
}

// For each of names, the first in code order of the spellings of its key.
void pickFirst(const QHash<QString, QStringList>& spellings, const QStringList& names, QStringList& match)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        const auto it = spellings.constFind(nameKey(names[i]));
        if (it == spellings.constEnd()) continue;
        for (const QString& candidate : *it)
            if (match[i].isEmpty() || candidate < match[i]) match[i] = candidate;
    }
}

// Every name of a folder by its key; false when the folder cannot be read.
bool listFolder(const QByteArray& folder, QHash<QString, QStringList>& out)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return false;
    while (const dirent* e = ::readdir(dir)) {
        const char* n = e->d_name;
        if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0) continue;
        const size_t len = std::strlen(n);
        out[nameKey(n, len)] << (isAscii(n, len) ? QString::fromLatin1(n, qsizetype(len))
                                                 : QFile::decodeName(QByteArray(n, qsizetype(len))));
    }
    ::closedir(dir);
    return true;
}

// The names of the folders looked in, kept while the system tells of every change
// in them: a write that asks whether another spelling of its name stands (every
// write of a name not there yet, every database's work file) then costs the same
// beside three thousand files as beside thirty, where listing the folder each time
// grew with it. A folder is listed once, after its watch is set: the changes made
// while it is listed are applied after it, in their order, so the last word on a
// name is always the system's. Only folders on a local file system are kept (a
// share's changes made elsewhere are told to nobody here), and a folder whose
// identity changed under its path, that went, or whose changes overflowed the
// system's queue is listed again.
class FolderIndex {
public:
    // Fills match as entriesIgnoringCase does; false where the folder is not kept
    // and cannot be (the caller lists it).
    bool lookUp(const QString& folder, const QStringList& names, QStringList& match)
    {
        return withNames(folder, [&](const QHash<QString, QStringList>& kept) { pickFirst(kept, names, match); });
    }

    // Every spelling that stands of each of names; false where the folder is not
    // kept and cannot be.
    bool spellings(const QString& folder, const QStringList& names, std::vector<QStringList>& out)
    {
        return withNames(folder, [&](const QHash<QString, QStringList>& kept) {
            out.assign(size_t(names.size()), QStringList());
            for (qsizetype i = 0; i < names.size(); ++i) out[size_t(i)] = kept.value(nameKey(names[i]));
        });
    }

private:
    // Calls use with the kept names of folder, kept from now on where it was not;
    // false where it cannot be kept.
    template <typename Use>
    bool withNames(const QString& folder, const Use& use)
    {
        const std::lock_guard lock(mutex_);
        if (fd_ == -2) fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0) return false;
        drain();
        const QByteArray path = QFile::encodeName(folder);
        struct stat st {};
        if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        auto at = byPath_.constFind(path);
        if (at != byPath_.constEnd()) {
            const auto kept = folders_.constFind(*at);
            if (kept != folders_.constEnd() && kept->dev == st.st_dev && kept->ino == st.st_ino) {
                use(kept->names);
                return true;
            }
            byPath_.erase(at);
        }
        if (!local(path)) return false;
        if (byPath_.size() >= kMostFolders) dropAll();
        const int wd = ::inotify_add_watch(
            fd_, path.constData(),
            IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
        if (wd < 0) return false;
        Folder& f = folders_[wd];
        if (f.dev != st.st_dev || f.ino != st.st_ino) {
            // A new watch, or one of the same folder under another path: listed anew.
            f = Folder{st.st_dev, st.st_ino, {}};
            if (!listFolder(path, f.names)) {
                forget(wd, true);
                return false;
            }
        }
        byPath_.insert(path, wd);
        drain();
        const auto kept = folders_.constFind(wd);
        if (kept == folders_.constEnd()) return false;
        use(kept->names);
        return true;
    }

    struct Folder {
        dev_t dev = 0;
        ino_t ino = 0;
        QHash<QString, QStringList> names;
    };

    static constexpr qsizetype kMostFolders = 64;

    // Folders on file systems whose every change passes through this machine.
    static bool local(const QByteArray& path)
    {
        struct statfs fs {};
        if (::statfs(path.constData(), &fs) != 0) return false;
        switch (static_cast<unsigned long>(fs.f_type)) {
        case 0xEF53:      // ext2, ext3, ext4
        case 0x01021994:  // tmpfs
        case 0x58465342:  // XFS
        case 0x9123683E:  // Btrfs
        case 0xF2F52010:  // F2FS
            return true;
        default: return false;
        }
    }

    void forget(int wd, bool unwatch)
    {
        if (unwatch) ::inotify_rm_watch(fd_, wd);
        folders_.remove(wd);
        for (auto it = byPath_.begin(); it != byPath_.end();) it = it.value() == wd ? byPath_.erase(it) : std::next(it);
    }

    void dropAll()
    {
        for (auto it = folders_.constBegin(); it != folders_.constEnd(); ++it) ::inotify_rm_watch(fd_, it.key());
        folders_.clear();
        byPath_.clear();
    }

    // Applies every change the system has told of, in order. A read that left room
    // for one more change of the longest name took all there were: no second read
    // is asked to say so.
    void drain()
    {
        alignas(struct inotify_event) char buffer[16384];
        constexpr size_t kLongest = sizeof(struct inotify_event) + NAME_MAX + 1;
        for (bool more = true; more;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0) return;
            more = size_t(got) + kLongest > sizeof buffer;
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const struct inotify_event*>(buffer + at);
                at += ssize_t(sizeof(struct inotify_event) + e->len);
                if (e->mask & IN_Q_OVERFLOW) {
                    dropAll();
                    continue;
                }
                const auto it = folders_.find(e->wd);
                if (it == folders_.end()) continue;
                if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
                    forget(e->wd, !(e->mask & IN_IGNORED));
                    continue;
                }
                if (e->len == 0) continue;
                const size_t len = std::strlen(e->name);
                const QString spelt = isAscii(e->name, len) ? QString::fromLatin1(e->name, qsizetype(len))
                                                            : QFile::decodeName(QByteArray(e->name, qsizetype(len)));
                const QString key = nameKey(e->name, len);
                if (e->mask & (IN_CREATE | IN_MOVED_TO)) {
                    QStringList& spellings = it->names[key];
                    if (!spellings.contains(spelt)) spellings << spelt;
                } else if (e->mask & (IN_DELETE | IN_MOVED_FROM)) {
                    const auto named = it->names.find(key);
                    if (named == it->names.end()) continue;
                    named->removeAll(spelt);
                    if (named->isEmpty()) it->names.erase(named);
                }
            }
        }
    }

    std::mutex mutex_;
    int fd_ = -2;
    QHash<int, Folder> folders_;
    QHash<QByteArray, int> byPath_;
};

FolderIndex& folderIndex()
{
    static FolderIndex index;
    return index;
}
#endif

}  // namespace

QStringList entriesIgnoringCase(const QString& folder, const QStringList& names)
{
    QStringList match(names.size());
#ifdef Q_OS_LINUX
    if (folderIndex().lookUp(folder, names, match)) return match;
#endif
    scanFolder(folder, names, match);
    return match;
}
#endif

bool keptSpellings(const QString& folder, const QStringList& names, std::vector<QStringList>& spellings)
{
#ifdef Q_OS_LINUX
    return folderIndex().spellings(folder, names, spellings);
#else
    Q_UNUSED(folder);
    Q_UNUSED(names);
    Q_UNUSED(spellings);
    return false;
#endif
}

namespace {

// The name in the folder that equals `name` regardless of letter case; empty when none.
QString entryIgnoringCase(const QString& folder, const QString& name)
{
    return entriesIgnoringCase(folder, {name}).constFirst();
}

}  // namespace

QString resolve(const QString& path)
{
    const QString native = toNative(path);
    if (native.isEmpty()) return native;
    if (QFileInfo::exists(native)) return native;
    return resolveAbsent(native);
}

QString resolveAbsent(const QString& path)
{
    const QString native = toNative(path);
    if (native.isEmpty()) return native;

    const QChar sep = separator();
    const QStringList parts = native.split(sep);
    // A name not there in a folder that is there as spelt (a new file's, a work
    // file's): only the name is looked up, not every folder above it.
    const bool plain =
        std::none_of(parts.cbegin(), parts.cend(), [](const QString& p) { return p == u"." || p == u".."; });
    const qsizetype cut = native.lastIndexOf(sep);
    if (plain && cut > 0 && cut < native.size() - 1) {
        // A folder whose names are kept is one that is there: no question to the disk
        // beyond the one the kept names ask.
        std::vector<QStringList> spellings;
        const QString folder = native.left(cut);
        const QString name = native.mid(cut + 1);
        if (keptSpellings(folder, {name}, spellings)) {
            // Of several spellings the first in code order, as entriesIgnoringCase.
            const QStringList& found = spellings.front();
            if (found.isEmpty()) return native;
            return native.left(cut + 1) + *std::min_element(found.cbegin(), found.cend());
        }
        if (QFileInfo(folder).isDir()) {
            const QString match = entryIgnoringCase(folder, name);
            return match.isEmpty() ? native : native.left(cut + 1) + match;
        }
    }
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
            const QString match = entryIgnoringCase(current.isEmpty() ? QStringLiteral(".") : current, part);
            if (match.isEmpty()) missing = true;
            else
                candidate =
                    current.isEmpty() ? match : (current.endsWith(sep) ? current + match : current + sep + match);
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
