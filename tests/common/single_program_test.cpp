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

// An application folder on a medium or a shared folder, locked by another computer
// whose program was killed or lost power: that lock cannot be told stale from here.
// The start names the computer and since when, and asks; いいえ ends it, はい takes
// the lock over and the start goes on.
TEST_F(SingleProgram, ALockOfAnotherComputerIsNamedAndMayBeTakenOver)
{
    QDir().mkpath(folder());
    const QDateTime since(QDate(2026, 3, 4), QTime(9, 5));
    for (const int answer : {ui::vbNo, ui::vbYes}) {
        SCOPED_TRACE(answer);
        ui::script::reset();
        ASSERT_TRUE(testsupport::writeBytes(lockFile(), "4242\nkelst\n会計室のパソコン\n"));
        QFile held(lockFile());
        ASSERT_TRUE(held.open(QIODevice::Append));
        ASSERT_TRUE(held.setFileTime(since, QFileDevice::FileModificationTime));
        held.close();
        app::ProgramLock lock(folder());
        ASSERT_TRUE(lock.AnotherRuns());
        EXPECT_EQ(lock.OtherComputer(), QStringLiteral("会計室のパソコン"));
        ui::script::answer(answer);
        EXPECT_EQ(app::MayStart(lock), answer == ui::vbYes);
        ASSERT_EQ(ui::script::prompts().size(), 1u);
        EXPECT_EQ(
            ui::script::prompts()[0],
            QStringLiteral(
                "このデータは、別のコンピュータ「会計室のパソコン」で2026年3月4日 9時05分から使用中になっています。\r\n\r\n"
                "そのコンピュータでこのプログラムが動いていないこと（停電や強制終了で止まったこと）を"
                "確かめてから起動してください。両方で同時に使うと、データが壊れるおそれがあります。\r\n\r\n"
                "このまま起動しますか？"));
        if (answer == ui::vbYes) {
            // The lock is this program's now: a further start here is refused.
            app::ProgramLock next(folder());
            EXPECT_TRUE(next.AnotherRuns());
            EXPECT_TRUE(next.OtherComputer().isEmpty());
        }
    }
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
