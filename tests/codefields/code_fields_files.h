#pragma once
// The files of the application folder the code-field test watches: taken before a
// field is driven, compared byte for byte after, and put back.

#include "test_support.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <set>

namespace codefields {

// ---- the files of the application folder ----------------------------------------------

// Every file under the folder with its bytes. The kernel tells which files were written,
// made, removed or renamed since they were taken (a watch on each folder), so only those
// are read again and compared byte for byte; where it cannot tell (no watch, its queue
// ran over, a folder made, moved or removed) every file is.
class Files {
public:
    struct File {
        QByteArray bytes;
    };

    static std::map<QString, File> Read(const QString& root, bool withBytes)
    {
        std::map<QString, File> files;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (Ignored(path)) continue;
            File f;
            if (withBytes) f.bytes = testsupport::readBytes(path);
            files.emplace(QDir(root).relativeFilePath(path), std::move(f));
        }
        return files;
    }

    explicit Files(QString root) : root_(std::move(root)) { Take(); }
    ~Files() { Unwatch(); }
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    // The files as they are now become the ones compared against.
    void Take()
    {
        Drain();
        if (allDirty_) {
            Watch();
            files_ = Read(root_, true);
            return;
        }
        for (const QString& name : touched_) {
            const QString path = root_ + u'/' + name;
            if (QFileInfo(path).isFile()) files_[name].bytes = testsupport::readBytes(path);
            else files_.erase(name);
        }
        touched_.clear();
    }

    // The files that differ from those taken, byte for byte (added and removed ones too).
    QStringList Changed() const
    {
        QStringList changed;
        QStringList removed;
        for (const QString& name : Candidates()) {
            const QString path = root_ + u'/' + name;
            const auto was = files_.find(name);
            if (!QFileInfo(path).isFile()) {
                if (was != files_.end()) removed << name + QStringLiteral(" (removed)");
                continue;
            }
            if (was == files_.end()) changed << name + QStringLiteral(" (made)");
            else if (testsupport::readBytes(path) != was->second.bytes) changed << name;
        }
        return changed + removed;
    }

    // The files changed since they were taken (made ones too) whose bytes hold the text,
    // as the data files store it (UTF-8) or as UTF-16.
    QStringList ChangedHolding(const QString& text) const
    {
        QStringList holding;
        const QByteArray utf8 = text.toUtf8();
        const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        for (QString name : Changed()) {
            if (name.endsWith(QStringLiteral(" (removed)"))) continue;
            name.remove(QStringLiteral(" (made)"));
            const QByteArray bytes = testsupport::readBytes(root_ + u'/' + name);
            if (bytes.contains(utf8) || bytes.contains(utf16)) holding << name;
        }
        return holding;
    }

    // Puts the files back as they were taken.
    void Restore() const
    {
        for (const QString& name : Candidates()) {
            const QString path = root_ + u'/' + name;
            const auto was = files_.find(name);
            if (was == files_.end()) {
                if (QFileInfo(path).isFile()) QFile::remove(path);
                continue;
            }
            if (QFileInfo(path).isFile() && testsupport::readBytes(path) == was->second.bytes) continue;
            QDir().mkpath(QFileInfo(path).absolutePath());
            testsupport::writeBytes(path, was->second.bytes);
        }
        // What was just written back is as taken.
        Drain();
        if (allDirty_) Watch();
        touched_.clear();
    }

private:
    // The trash and the window places are not data (a place is kept on every close), nor
    // is the program's list of the temporaries it makes, which stays open for its run.
    static bool Ignored(const QString& path)
    {
        return path.contains(QStringLiteral("/home/")) || path.contains(QStringLiteral("/.work_records/temporaries-"));
    }

    // The files that may differ from those taken. A database's shared index is written
    // through a mapping, which the kernel does not report: it is always looked at.
    std::set<QString> Candidates() const
    {
        Drain();
        std::set<QString> names = touched_;
        for (const auto& [name, f] : files_)
            if (name.endsWith(QStringLiteral("-shm"))) names.insert(name);
        if (allDirty_) {
            for (const auto& [name, f] : Read(root_, false)) names.insert(name);
            for (const auto& [name, f] : files_) names.insert(name);
        }
        return names;
    }

    // A new watch on every folder under the root; nothing is known to have changed only
    // where the watch holds.
    void Watch() const
    {
        Unwatch();
        touched_.clear();
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        allDirty_ = fd_ < 0;
        if (fd_ < 0) return;
        constexpr uint32_t mask = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                  IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
        QStringList folders{root_};
        QDirIterator it(root_, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) folders << it.next();
        for (const QString& folder : folders) {
            const int wd = ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), mask);
            if (wd < 0) {
                allDirty_ = true;
                return;
            }
            folders_[wd] = folder;
        }
    }

    void Unwatch() const
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        folders_.clear();
    }

    // Takes what the kernel has told since the last time.
    void Drain() const
    {
        if (fd_ < 0) {
            allDirty_ = true;
            return;
        }
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                if (e->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                    allDirty_ = true;
                    continue;
                }
                if (e->len == 0) continue;
                const auto folder = folders_.find(e->wd);
                if (folder == folders_.end() || (e->mask & IN_ISDIR)) {
                    // A folder made, moved or removed under a watched one.
                    if (e->mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO) || folder == folders_.end())
                        allDirty_ = true;
                    continue;
                }
                const QString path = folder->second + u'/' + QFile::decodeName(e->name);
                if (!Ignored(path)) touched_.insert(QDir(root_).relativeFilePath(path));
            }
        }
    }

    QString root_;
    std::map<QString, File> files_;
    mutable int fd_ = -1;
    mutable std::map<int, QString> folders_;
    mutable std::set<QString> touched_;
    mutable bool allDirty_ = true;
};

}  // namespace codefields
