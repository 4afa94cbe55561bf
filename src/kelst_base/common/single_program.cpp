#include "common/single_program.h"

#include "platform/fs/path.h"
#include "platform/ui/message.h"

#include <QDir>

namespace app {

namespace {

// The lock's path, its folder made when it is not there yet.
QString lockPath(const QString& folder)
{
    QDir().mkpath(folder);
    return fs::join(folder, QString::fromUtf16(kProgramLockName));
}

}  // namespace

ProgramLock::ProgramLock(const QString& applicationFolder) : lock_(lockPath(applicationFolder))
{
    // Only a lock whose program has ended is stale, however long it has been held.
    lock_.setStaleLockTime(0);
    if (!lock_.tryLock(0)) another_ = lock_.error() == QLockFile::LockFailedError;
}

void SayAlreadyRunning() { ui::MsgBox(QStringLiteral("このプログラムは既に起動しています。"), ui::vbExclamation); }

}  // namespace app
