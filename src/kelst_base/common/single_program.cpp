/*
 * Decides whether the program may start, by means of a lock file in the application folder. The
 * ProgramLock constructor tries the lock once and records who holds it. MayStart turns that record
 * into a start, a refusal or a question, and calls TakeOver only after a yes.
 */
#include "platform/outside_headers.h"

#include "common/single_program.h"

#include "platform/fs/path.h"
#include "platform/ui/message.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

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
    if (lock_.tryLock(0)) return;
    // Other errors, such as a missing write permission, leave another_ false, so MayStart lets the
    // program run without a lock.
    another_ = lock_.error() == QLockFile::LockFailedError;
    if (!another_) return;
    qint64 pid = 0;
    QString host, application;
    // When the holder cannot be read or is this computer, otherComputer_ stays empty; MayStart
    // then refuses without asking and TakeOver does nothing.
    if (lock_.getLockInfo(&pid, &host, &application) && !host.isEmpty() && host != QSysInfo::machineHostName()) {
        otherComputer_ = host;
        since_ = QFileInfo(lock_.fileName()).lastModified();
    }
}

bool ProgramLock::TakeOver()
{
    if (!another_ || otherComputer_.isEmpty()) return !another_;
    lock_.removeStaleLockFile();
    // Another program may have taken the lock since the question was shown, so this attempt
    // decides, and a failure leaves the recorded holder unchanged.
    if (!lock_.tryLock(0)) return false;
    another_ = false;
    otherComputer_.clear();
    return true;
}

QString OtherComputerQuestion(const QString& computer, const QDateTime& since)
{
    return QStringLiteral(
               "このデータは、別のコンピュータ「%1」で%2から使用中になっています。\r\n\r\n"
               "そのコンピュータでこのプログラムが動いていないこと（停電や強制終了で止まったこと）を"
               "確かめてから起動してください。両方で同時に使うと、データが壊れるおそれがあります。\r\n\r\n"
               "このまま起動しますか？")
        .arg(computer, since.isValid() ? since.toString(QStringLiteral("yyyy年M月d日 H時mm分")) : QString());
}

bool MayStart(ProgramLock& lock)
{
    if (!lock.AnotherRuns()) return true;
    if (lock.OtherComputer().isEmpty()) {
        SayAlreadyRunning();
        return false;
    }
    // No is the default button, so a hasty Enter does not take over the lock.
    if (ui::MsgBox(OtherComputerQuestion(lock.OtherComputer(), lock.HeldSince()),
                   ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2) != ui::vbYes)
        return false;
    if (lock.TakeOver()) return true;
    SayAlreadyRunning();
    return false;
}

void SayAlreadyRunning() { ui::MsgBox(QStringLiteral("このプログラムは既に起動しています。"), ui::vbExclamation); }

}  // namespace app
