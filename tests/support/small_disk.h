#pragma once
// A small disk of its own for a test: a memory file system of a given size mounted on
// a folder (in the test program's own mount namespace, see mount_on_itself.h), which
// a test fills to the last bytes it wants left, so that a write runs out of room as
// it does on a full medium: the device's own "no space left" error, part way through.

#include "mount_on_itself.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/statvfs.h>

namespace testsupport {

class SmallDisk {
public:
    // Mounts a memory file system of `bytes` on folder (made by the caller); ok() is
    // false where the run has no right to mount.
    SmallDisk(const QString& folder, qint64 bytes) : folder_(folder)
    {
        const QByteArray name = QFile::encodeName(folder);
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
        mounted_ = ownMountNamespace() && ::mount("tmpfs", name.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted_) ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return mounted_; }

    // The bytes a new file may still take.
    qint64 free() const
    {
        struct statvfs st {};
        if (::statvfs(QFile::encodeName(folder_).constData(), &st) != 0) return -1;
        return qint64(st.f_bavail) * qint64(st.f_frsize);
    }

    // Fills the disk with a file of its own until no more than `left` bytes are free
    // (rounded to the disk's blocks); false when it could not.
    bool leave(qint64 left)
    {
        QFile filler(folder_ + QStringLiteral("/.filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
        const qint64 toFill = free() - left;
        if (toFill > 0 && filler.write(QByteArray(toFill, '\0')) != toFill) return false;
        return filler.flush();
    }

private:
    QString folder_;
    bool mounted_ = false;
};

}  // namespace testsupport
