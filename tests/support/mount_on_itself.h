#pragma once
// A folder made a mount of its own for a test: what a user meets where a folder is a
// mount point (a rename across it fails, though both sides lie on one file system)
// or lies on a medium mounted read-only. Mounting needs the administrator's right; a
// run without it gets false, and the test says so or plays the case otherwise.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

// Binds folder onto itself, a mount of its own, in a mount namespace of this test
// program's own (made at the first call, its mounts private): nothing of it reaches
// the machine. False where the run has no right to mount.
inline bool ownMountNamespace()
{
    static const bool own = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
                            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return own;
}

inline bool mountOnItself(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    return ownMountNamespace() && ::mount(name.constData(), name.constData(), nullptr, MS_BIND, nullptr) == 0;
}

}  // namespace testsupport
