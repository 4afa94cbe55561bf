// Files that cannot be written: a file the system lets us read but not write opens and
// reads, and a write into it fails as read-only, naming the file; a full disk fails a
// write as a full disk. Every failure of the file itself is counted and named with the
// error number the engine gives it, never as a query's syntax error.

#include "as_ordinary_user.h"
#include "test_support.h"

#include "jet_fixture.h"
#include "platform/jet/jet.h"
#include "platform/jet/jet_internal.h"
#include "platform/jet/open_observer.h"

#include <QFile>
#include <QFileInfo>

namespace file_faults_test {

namespace {

using jettest::rowsOf;

class FileFaults : public testsupport::PlatformTest {
protected:
    void TearDown() override
    {
        jet::SetFileConditions({});
        PlatformTest::TearDown();
    }
    // A site file with one row, closed again.
    QString makeFile(const QString& name)
    {
        const QString p = path(name);
        auto db = jettest::makeSiteFile(p);
        db->Close();
        return p;
    }
    static void conditionOf(const QString& file, jet::FileCondition condition)
    {
        const QString target = QFileInfo(file).absoluteFilePath();
        jet::SetFileConditions(
            [target, condition](const QString& p) { return p == target ? condition : jet::FileCondition::AsIs; });
    }
    // The failure of a write into the file, after the reads the user's window does.
    static vb::Error writeFails(const QString& file)
    {
        auto db = jet::OpenDatabase(file);
        EXPECT_FALSE(rowsOf(*db, QStringLiteral("SELECT 所在地番 FROM 主テーブル")).isEmpty());
        const unsigned long long before = jet::FileFaultCount();
        try {
            db->Execute(QStringLiteral("UPDATE 主テーブル SET 所在地番 = '書き換え'"));
        } catch (const vb::Error& e) {
            EXPECT_EQ(jet::FileFaultCount(), before + 1);
            EXPECT_EQ(jet::LastFileFault().number(), e.number());
            EXPECT_EQ(jet::LastFileFault().description(), e.description());
            return e;
        }
        ADD_FAILURE() << "the write went through";
        return vb::Error(0, QString());
    }
};

// The file's write permission taken away as the engine's file layer is handed it (the
// next case has the system refuse it): the rows are read and the write is refused
// naming the file read-only.
TEST_F(FileFaults, AReadOnlyFileIsReadAndAWriteNamesItReadOnly)
{
    const QString p = makeFile(QStringLiteral("kl_201_h.MDB"));
    const QByteArray bytes = testsupport::readBytes(p);
    conditionOf(p, jet::FileCondition::WriteRefused);
    const vb::Error e = writeFails(p);
    EXPECT_EQ(e.number(), jet::err::NotUpdatable);
    EXPECT_TRUE(e.description().contains(QStringLiteral("kl_201_h.MDB"))) << e.description().toStdString();
    EXPECT_TRUE(e.description().contains(QStringLiteral("読み取り専用"))) << e.description().toStdString();
    EXPECT_EQ(testsupport::readBytes(p), bytes);
}

// The same as the system hands it: the file's write permission taken away from a user
// who is not the administrator (where the tests run as root, the test runs again as
// such a user).
TEST_F(FileFaults, AFileWithoutWritePermissionIsReadAndAWriteNamesItReadOnly)
{
    if (testsupport::RunAgainAsOrdinaryUser()) return;
    const QString p = makeFile(QStringLiteral("kl_202_h.MDB"));
    ASSERT_TRUE(QFile::setPermissions(p, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_FALSE(QFileInfo(p).isWritable());
    const vb::Error e = writeFails(p);
    QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(e.number(), jet::err::NotUpdatable);
    EXPECT_TRUE(e.description().contains(QStringLiteral("kl_202_h.MDB"))) << e.description().toStdString();
}

TEST_F(FileFaults, AFullDiskFailsAWriteAsAFullDisk)
{
    const QString p = makeFile(QStringLiteral("kl_203_h.MDB"));
    conditionOf(p, jet::FileCondition::DiskFull);
    const vb::Error e = writeFails(p);
    EXPECT_EQ(e.number(), jet::err::DiskFull);
    EXPECT_TRUE(e.description().contains(QStringLiteral("ディスクの空き容量が不足しています。")))
        << e.description().toStdString();
    EXPECT_TRUE(e.description().contains(QStringLiteral("kl_203_h.MDB"))) << e.description().toStdString();
}

// A damaged file is a fault of the file: counted, and named.
TEST_F(FileFaults, ADamagedFileIsAFaultOfTheFile)
{
    const QString p = makeFile(QStringLiteral("kl_204_h.MDB"));
    ASSERT_TRUE(testsupport::writeBytes(p, QByteArray(8192, char(0x5A))));
    const unsigned long long before = jet::FileFaultCount();
    EXPECT_EQ(testsupport::errorOf([&] { jet::OpenDatabase(p); }), jet::err::UnrecognizedFormat);
    EXPECT_EQ(jet::FileFaultCount(), before + 1);
    EXPECT_TRUE(jet::LastFileFault().description().contains(QStringLiteral("kl_204_h.MDB")));
}

// Each failure the engine reports as its number; only a statement the engine cannot
// read is a syntax error, and none is counted as the file's.
TEST(FileFaultNumbers, EachEngineFailureHasItsOwnNumber)
{
    const struct {
        int rc;
        long number;
    } cases[] = {
        {SQLITE_READONLY, jet::err::NotUpdatable},
        {SQLITE_READONLY_DBMOVED, jet::err::NotUpdatable},
        {SQLITE_FULL, jet::err::DiskFull},
        {SQLITE_IOERR_WRITE, jet::err::DiskOrNetwork},
        {SQLITE_IOERR_FSYNC, jet::err::DiskOrNetwork},
        {SQLITE_IOERR_LOCK, jet::err::CannotLock},
        {SQLITE_IOERR_NOMEM, jet::err::OutOfMemory},
        {SQLITE_NOMEM, jet::err::OutOfMemory},
        {SQLITE_CORRUPT, jet::err::NotADatabase},
        {SQLITE_NOTADB, jet::err::UnrecognizedFormat},
        {SQLITE_CANTOPEN, jet::err::CannotOpenFile},
        {SQLITE_PERM, jet::err::CannotOpenFile},
        {SQLITE_BUSY, jet::err::FileInUse},
        {SQLITE_LOCKED, jet::err::FileInUse},
        {SQLITE_INTERRUPT, jet::err::Reserved},
        {SQLITE_ERROR, jet::err::SyntaxError},
    };
    for (const auto& c : cases) {
        QString text;
        EXPECT_EQ(jet::mapSqliteError(nullptr, c.rc, &text), c.number) << sqlite3_errstr(c.rc);
        // Japanese, as every text the user sees.
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(text.contains(QLatin1String("error"), Qt::CaseInsensitive)) << text.toStdString();
    }
}

}  // namespace

}  // namespace file_faults_test
