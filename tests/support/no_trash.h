#pragma once
// The two ways a test takes the desktop's trash away from a trash of its own at
// <folder>/home/data/Trash (HOME <folder>/home, XDG_DATA_HOME <folder>/home/data):
// none can be had at all, or one stands but takes nothing.

#include "mount_on_itself.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <memory>

#include <sys/mount.h>

namespace testsupport {

enum class NoTrash {
    None,          // the data folder the trash lives in cannot be made: a file stands in its way
    Refusing,      // the trash stands, its files/ folder a link to a folder on another file
                   // system: no entry can be renamed into it
    RefusingLate,  // the trash stands and passes every check (fs::canTrash), its files/
                   // folder a mount of its own (bound onto itself): the rename into it
                   // fails across the mount (EXDEV). Needs the administrator's right to
                   // mount, used in a mount namespace of the test program's own.
};

// A folder of its own (name-XXXXXX) on another file system than the folder `than`;
// none where this machine has no second one. The tests' own folders may lie on a
// memory file system (test.sh puts them there) or on the disk, so both kinds are
// tried: /dev/shm, the disk's temporary folders, the test program's folder.
inline std::unique_ptr<QTemporaryDir> folderOnAnotherFileSystem(const QString& than, const QString& name)
{
    const QByteArray device = QStorageInfo(than).device();
    for (const QString& root : {QStringLiteral("/dev/shm"), QStringLiteral("/var/tmp"), QStringLiteral("/tmp"),
                                QCoreApplication::applicationDirPath()}) {
        auto folder = std::make_unique<QTemporaryDir>(root + QLatin1Char('/') + name + QStringLiteral("-XXXXXX"));
        if (folder->isValid() && QStorageInfo(folder->path()).device() != device) return folder;
    }
    return nullptr;
}

inline const char* NameOf(NoTrash how)
{
    switch (how) {
    case NoTrash::None: return "no trash";
    case NoTrash::Refusing: return "a trash that refuses";
    case NoTrash::RefusingLate: return "a trash that passes every check and refuses the move";
    }
    return "";
}

// While it lives, the trash of the test's folder takes nothing, as how says; the
// trash is as it was once it goes. ok() false where that cannot be had here (no
// second file system for Refusing): the test skips.
class TrashTakesNothing {
public:
    TrashTakesNothing(const QString& folder, NoTrash how)
        : folder_(folder), how_(how), oldData_(qgetenv("XDG_DATA_HOME"))
    {
        if (how == NoTrash::None) {
            QFile blocker(folder + QStringLiteral("/no-trash"));
            ok_ = blocker.open(QIODevice::WriteOnly) && blocker.write("x") == 1;
            blocker.close();
            qputenv("XDG_DATA_HOME", (folder + QStringLiteral("/no-trash/data")).toLocal8Bit());
            return;
        }
        if (how == NoTrash::RefusingLate) {
            mounted_ = folder + QStringLiteral("/home/data/Trash/files");
            ok_ = QDir().mkpath(mounted_) && QDir().mkpath(folder + QStringLiteral("/home/data/Trash/info")) &&
                  mountOnItself(mounted_);
            heldBefore_ = held();
            if (!ok_) mounted_.clear();
            return;
        }
        elsewhere_ = folderOnAnotherFileSystem(folder, QStringLiteral("kelst-refusing-trash"));
        if (!elsewhere_) return;
        const QString trash = folder + QStringLiteral("/home/data/Trash");
        QDir().mkpath(trash + QStringLiteral("/info"));
        QDir(trash + QStringLiteral("/files")).removeRecursively();
        QFile::remove(trash + QStringLiteral("/files"));
        ok_ = QFile::link(elsewhere_->path(), trash + QStringLiteral("/files"));
    }
    ~TrashTakesNothing()
    {
        if (how_ == NoTrash::None) {
            QFile::remove(folder_ + QStringLiteral("/no-trash"));
            if (oldData_.isEmpty()) qunsetenv("XDG_DATA_HOME");
            else qputenv("XDG_DATA_HOME", oldData_);
            return;
        }
        if (!mounted_.isEmpty()) ::umount2(QFile::encodeName(mounted_).constData(), MNT_DETACH);
        const QString files = folder_ + QStringLiteral("/home/data/Trash/files");
        if (QFileInfo(files).isSymLink()) QFile::remove(files);
    }
    TrashTakesNothing(const TrashTakesNothing&) = delete;
    TrashTakesNothing& operator=(const TrashTakesNothing&) = delete;

    bool ok() const { return ok_; }
    // Whatever a refusing trash was given: empty, as it takes nothing.
    bool nothingTaken() const
    {
        if (!mounted_.isEmpty()) return held() == heldBefore_;
        return !elsewhere_ || QDir(elsewhere_->path()).isEmpty();
    }

private:
    // What the trash holds (its files and its notes), to see that it took nothing.
    QStringList held() const
    {
        const QString trash = folder_ + QStringLiteral("/home/data/Trash/");
        return QDir(trash + QStringLiteral("files")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) +
               QDir(trash + QStringLiteral("info")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QString folder_;
    NoTrash how_;
    QByteArray oldData_;
    std::unique_ptr<QTemporaryDir> elsewhere_;
    QString mounted_;  // the trash's files/ folder bound onto itself
    QStringList heldBefore_;
    bool ok_ = false;
};

}  // namespace testsupport
