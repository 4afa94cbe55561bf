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

#include <sys/stat.h>

#include <map>

namespace codefields {

// ---- the files of the application folder ----------------------------------------------

// Every file under the folder with its bytes; the stamp and size tell a file that may
// have changed from one that cannot have (its bytes are then compared).
class Files {
public:
    struct File {
        qint64 size = 0;
        qint64 stamp = 0;
        QByteArray bytes;
    };

    static std::map<QString, File> Read(const QString& root, bool withBytes)
    {
        std::map<QString, File> files;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The trash and the window places are not data (a place is kept on every close).
            if (path.contains(QStringLiteral("/home/"))) continue;
            const QFileInfo info(path);
            File f;
            f.size = info.size();
            struct stat st {};
            if (::stat(QFile::encodeName(path).constData(), &st) == 0)
                f.stamp = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
            if (withBytes) f.bytes = testsupport::readBytes(path);
            files.emplace(QDir(root).relativeFilePath(path), std::move(f));
        }
        return files;
    }

    explicit Files(QString root) : root_(std::move(root)) { Take(); }

    // The files as they are now become the ones compared against.
    void Take() { files_ = Read(root_, true); }

    // The files that differ from those taken, byte for byte (added and removed ones too).
    QStringList Changed() const
    {
        QStringList changed;
        const std::map<QString, File> now = Read(root_, false);
        for (const auto& [name, f] : now) {
            const auto was = files_.find(name);
            if (was == files_.end()) {
                changed << name + QStringLiteral(" (made)");
                continue;
            }
            if (f.size == was->second.size && f.stamp == was->second.stamp &&
                testsupport::readBytes(root_ + u'/' + name) == was->second.bytes)
                continue;
            if (testsupport::readBytes(root_ + u'/' + name) != was->second.bytes) changed << name;
        }
        for (const auto& [name, f] : files_)
            if (!now.count(name)) changed << name + QStringLiteral(" (removed)");
        return changed;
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
        const std::map<QString, File> now = Read(root_, false);
        for (const auto& [name, f] : now)
            if (!files_.count(name)) QFile::remove(root_ + u'/' + name);
        for (const auto& [name, f] : files_) {
            const QString path = root_ + u'/' + name;
            if (QFileInfo::exists(path) && testsupport::readBytes(path) == f.bytes) continue;
            QDir().mkpath(QFileInfo(path).absolutePath());
            testsupport::writeBytes(path, f.bytes);
        }
    }

private:
    QString root_;
    std::map<QString, File> files_;
};

}  // namespace codefields
