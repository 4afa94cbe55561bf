#include "as_ordinary_user.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNobodyGroup = 65534;

// The run's temporary folder where the user nobody may pass through every folder to it;
// otherwise (a run's own folder that only root may enter) /tmp.
QString folderNobodyReaches()
{
    const QString temp = QDir::tempPath();
    for (QString p = temp; !p.isEmpty() && p != u'/'; p = QFileInfo(p).path())
        if (!(QFileInfo(p).permissions() & QFileDevice::ExeOther)) return QStringLiteral("/tmp");
    return temp;
}

}  // namespace

bool RunAgainAsOrdinaryUser()
{
    if (::geteuid() != 0) return false;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QString::fromUtf8(test->test_suite_name()) + u'.' + QString::fromUtf8(test->name());
    // A folder of the child's own, where it can reach it.
    QTemporaryDir folder(folderNobodyReaches() + QStringLiteral("/kelst-nobody-XXXXXX"));
    if (!folder.isValid() || ::chown(folder.path().toLocal8Bit().constData(), kNobody, kNobodyGroup) != 0) {
        ADD_FAILURE() << "no temporary folder for the user nobody";
        return true;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), folder.path());
    // The child runs this one test and writes no report of its own.
    for (const char* v : {"GTEST_FILTER", "GTEST_OUTPUT", "GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS"})
        env.remove(QString::fromLatin1(v));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(folder.path());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setChildProcessModifier([] {
        // Groups first: once the user is nobody, it may not change them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobodyGroup) != 0 || ::setuid(kNobody) != 0) ::_exit(126);
    });
    // The program through the process's own link to it, which holds whatever folders lie
    // on its path (a checkout in root's home): the user nobody may run the file itself.
    child.start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--gtest_filter=") + name});
    const bool ended = child.waitForFinished(300000);
    const QString output = QString::fromLocal8Bit(child.readAll());
    const bool passed = ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                        output.contains(QStringLiteral("[       OK ] ") + name);
    EXPECT_TRUE(passed) << name.toStdString() << " as the user nobody"
                        << (ended ? ", exit code " + std::to_string(child.exitCode()) : std::string(", did not end"))
                        << ":\n"
                        << output.toStdString();
    return true;
}

}  // namespace testsupport
