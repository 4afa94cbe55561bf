#pragma once
// Permission bits bind every user but the administrator, and the tests may run as the
// administrator (the build machines do). A test of what a user meets where a folder
// or a file withholds writing runs its body as an ordinary user: in an
// administrator's run the same test program is started again for that one test,
// through setpriv as the user nobody (65534, no groups), and this process asserts
// that it passed; in anyone else's run the body runs here.
//
//     TEST_F(Suite, Name)
//     {
//         if (testsupport::ranAsOrdinaryUser()) return;
//         ... the body, with its own expectations ...
//     }
//
// The child gets a temporary folder of nobody's own (TMPDIR, under which its fixture
// folders and its home lie) and nothing else of this process: what a test needs it
// makes itself.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <unistd.h>

namespace testsupport {

inline constexpr int kOrdinaryUser = 65534;

// True in the process a test started as the ordinary user.
inline bool isOrdinaryUserChild() { return qEnvironmentVariableIsSet("KELST_TEST_AS_ORDINARY_USER"); }

// In an administrator's run: runs the current test again as the ordinary user, adds
// a failure when it did not pass (its output with it), and returns true: the caller
// returns. False where the body is to run in this process (no administrator, or the
// child itself).
inline bool ranAsOrdinaryUser()
{
    if (::geteuid() != 0 || isOrdinaryUserChild()) return false;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QString::fromUtf8(info->test_suite_name()) + u'.' + QString::fromUtf8(info->name());
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) {
        ADD_FAILURE() << "setpriv (util-linux) is needed to run " << name.toStdString() << " as an ordinary user";
        return true;
    }
    QTemporaryDir own;
    if (!own.isValid() || ::chown(QFile::encodeName(own.path()).constData(), kOrdinaryUser, kOrdinaryUser) != 0) {
        ADD_FAILURE() << "no folder for the ordinary user";
        return true;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), own.path());
    env.insert(QStringLiteral("KELST_TEST_AS_ORDINARY_USER"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv, {QStringLiteral("--reuid=%1").arg(kOrdinaryUser),
                          QStringLiteral("--regid=%1").arg(kOrdinaryUser), QStringLiteral("--clear-groups"),
                          QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + name});
    const bool ended = child.waitForFinished(180000);
    const QByteArray output = child.readAll();
    // A filter that selected nothing passes too: the one test must have run.
    EXPECT_TRUE(ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                output.contains("[  PASSED  ] 1 test"))
        << "as the ordinary user:\n"
        << output.toStdString();
    return true;
}

}  // namespace testsupport
