// One program per application folder: a second start finds the folder's lock held and
// is told so; a lock left by a program that no longer runs does not keep the next
// start out.

#include "test_support.h"

#include "common/single_program.h"
#include "platform/ui/message.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <memory>

namespace single_program_test {

namespace {

class SingleProgram : public testsupport::PlatformTest {
protected:
    QString folder() const { return path(QStringLiteral("app")); }
    QString lockFile() const { return path(QStringLiteral("app/kelst.lock")); }
};

TEST_F(SingleProgram, ASecondProgramOnTheFolderIsRefusedUntilTheFirstEnds)
{
    auto first = std::make_unique<app::ProgramLock>(folder());
    EXPECT_FALSE(first->AnotherRuns());
    EXPECT_TRUE(QFile::exists(lockFile()));
    EXPECT_TRUE(app::ProgramLock(folder()).AnotherRuns());
    // However long the first has run.
    QFile held(lockFile());
    ASSERT_TRUE(held.open(QIODevice::Append));
    ASSERT_TRUE(held.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    held.close();
    EXPECT_TRUE(app::ProgramLock(folder()).AnotherRuns());
    // Another application folder is another program's.
    EXPECT_FALSE(app::ProgramLock(path(QStringLiteral("other"))).AnotherRuns());
    // The first has ended: the next start runs.
    first.reset();
    EXPECT_FALSE(QFile::exists(lockFile()));
    EXPECT_FALSE(app::ProgramLock(folder()).AnotherRuns());
}

// A program ended by a crash or a kill leaves its lock behind, naming a process that
// is gone: the next start takes the lock over.
TEST_F(SingleProgram, ALockWhoseProgramHasEndedIsTakenOver)
{
    QProcess gone;
    gone.start(QStringLiteral("true"), QStringList());
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 pid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    QByteArray left;
    {
        app::ProgramLock ended(folder());
        ASSERT_FALSE(ended.AnotherRuns());
        QFile f(lockFile());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        left = f.readAll();
    }
    // The lock as the ended program left it: its own process number on the first line.
    const qsizetype eol = left.indexOf('\n');
    ASSERT_GT(eol, 0);
    left = QByteArray::number(pid) + left.mid(eol);
    ASSERT_TRUE(testsupport::writeBytes(lockFile(), left));
    const app::ProgramLock next(folder());
    EXPECT_FALSE(next.AnotherRuns());
    // And the lock is the next one's own now.
    EXPECT_TRUE(app::ProgramLock(folder()).AnotherRuns());
}

TEST_F(SingleProgram, TheSecondStartIsToldThatTheProgramRuns)
{
    app::SayAlreadyRunning();
    ASSERT_EQ(ui::script::shown().size(), 1u);
    EXPECT_EQ(ui::script::shown()[0].prompt, QStringLiteral("このプログラムは既に起動しています。"));
    EXPECT_EQ(ui::script::shown()[0].buttons, ui::vbExclamation);
}

}  // namespace

}  // namespace single_program_test
