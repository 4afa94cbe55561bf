#pragma once
// One program per application folder. A second program on the same folder would take
// the first one's running restore or copy for work a crash cut off and settle it under
// its feet; a second start says that the program runs already and ends before it
// settles anything. An application folder on a medium or a shared folder may be
// locked by another computer whose program was killed or lost power: that lock
// cannot be told stale from here, so the user is asked.

#include <QDateTime>
#include <QLockFile>
#include <QString>

namespace app {

// The lock file in the application folder, held while the program runs.
inline constexpr char16_t kProgramLockName[] = u"kelst.lock";

// Takes the application folder's lock for as long as it lives. A lock left by a
// program of this computer that no longer runs (a crash, a kill) is taken over.
class ProgramLock {
public:
    explicit ProgramLock(const QString& applicationFolder);
    ProgramLock(const ProgramLock&) = delete;
    ProgramLock& operator=(const ProgramLock&) = delete;

    // True when another program holds the lock: this one must end unless the lock is
    // taken over. A folder where no lock can be made at all does not stop a start.
    bool AnotherRuns() const { return another_; }

    // The computer another computer's lock names, "" when the lock is free or of
    // this computer; and when that lock was taken.
    QString OtherComputer() const { return otherComputer_; }
    QDateTime HeldSince() const { return since_; }

    // Takes over the lock of another computer (the user knows that no program runs
    // there); true when it is this program's now.
    bool TakeOver();

private:
    QLockFile lock_;
    bool another_ = false;
    QString otherComputer_;
    QDateTime since_;
};

// The start's answer: true when this program may run. A lock of a program running
// on this computer ends the start with the box that says so; a lock of another
// computer names that computer and the time and asks whether to start anyway.
bool MayStart(ProgramLock& lock);

// The box of a second start, before it ends.
void SayAlreadyRunning();

// The question before a lock of another computer is taken over.
QString OtherComputerQuestion(const QString& computer, const QDateTime& since);

}  // namespace app
