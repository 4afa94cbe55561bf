#pragma once
// One program per application folder. A second program on the same folder would take
// the first one's running restore or copy for work a crash cut off and settle it under
// its feet; a second start says that the program runs already and ends before it
// settles anything.

#include <QLockFile>
#include <QString>

namespace app {

// The lock file in the application folder, held while the program runs.
inline constexpr char16_t kProgramLockName[] = u"kelst.lock";

// Takes the application folder's lock for as long as it lives. A lock left by a
// program that no longer runs (a crash, a kill) is taken over.
class ProgramLock {
public:
    explicit ProgramLock(const QString& applicationFolder);
    ProgramLock(const ProgramLock&) = delete;
    ProgramLock& operator=(const ProgramLock&) = delete;

    // True when another program running on this folder holds the lock: this one
    // must end. A folder where no lock can be made at all does not stop a start.
    bool AnotherRuns() const { return another_; }

private:
    QLockFile lock_;
    bool another_ = false;
};

// The box of a second start, before it ends.
void SayAlreadyRunning();

}  // namespace app
