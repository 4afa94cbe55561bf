// A file the program only reads is left as it was found: nothing beside it (no log,
// no index of the log) once it is closed, whichever way it was opened for reading,
// and held against another program's exclusive open while it is read. A file written
// keeps what was written, and a log that holds pages of another writer is read.

#include "test_support.h"

#include "jet_fixture.h"
#include "platform/jet/jet.h"
#include "platform/jet/open_observer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace read_only_opens_test {

namespace {

using jettest::rowsOf;

class ReadOnlyOpens : public testsupport::PlatformTest {
protected:
    void TearDown() override
    {
        jet::SetFileConditions({});
        PlatformTest::TearDown();
    }
    QString makeFile(const QString& name)
    {
        const QString p = path(name);
        auto db = jettest::makeSiteFile(p);
        db->Close();
        return p;
    }
    // What stands in the folder beside the file (its name's own companions).
    static QStringList beside(const QString& file)
    {
        const QFileInfo fi(file);
        QStringList out;
        for (const QString& name : QDir(fi.absolutePath()).entryList(QDir::Files))
            if (name != fi.fileName() && name.startsWith(fi.fileName())) out << name;
        return out;
    }
    static void refuseWrites(const QString& file)
    {
        const QString target = QFileInfo(file).absoluteFilePath();
        jet::SetFileConditions([target](const QString& p) {
            return p == target ? jet::FileCondition::WriteRefused : jet::FileCondition::AsIs;
        });
    }
};

const QString kAllRows = QStringLiteral("SELECT 所在地番 FROM 主テーブル ORDER BY 整理番号");

TEST_F(ReadOnlyOpens, AFileOnlyReadIsLeftWithNothingBesideIt)
{
    const struct {
        const char* what;
        bool refused;    // the system will not let us write the file
        bool exclusive;  // as the caller asks
        bool readOnly;
    } cases[] = {
        {"opened read-only", false, false, true},
        {"opened read-only and exclusive", false, true, true},
        {"refused writing, opened as for a write", true, true, false},
        {"refused writing, opened shared", true, false, false},
        {"refused writing, opened read-only", true, false, true},
        {"writable, opened as for a write and only read", false, true, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString p = makeFile(QStringLiteral("kl_%1_h.MDB").arg(210 + n++));
        const QByteArray bytes = testsupport::readBytes(p);
        if (c.refused) refuseWrites(p);
        {
            auto db = jet::OpenDatabase(p, c.exclusive, c.readOnly);
            EXPECT_EQ(rowsOf(*db, kAllRows).size(), 6);
            // A second handle of the same file reads through the same connection.
            auto again = jet::OpenDatabase(p, false, true);
            EXPECT_EQ(rowsOf(*again, kAllRows).size(), 6);
            again->Close();
            // Another program cannot take the file for itself while it is read.
            if (c.readOnly || c.refused || c.exclusive) {
                EXPECT_EQ(jettest::runChild(p), 42);
            }
            db->Close();
        }
        jet::SetFileConditions({});
        EXPECT_EQ(beside(p), QStringList{});
        EXPECT_EQ(testsupport::readBytes(p), bytes);
        // Closed, the file is free again.
        EXPECT_EQ(jettest::runChild(p), 1);
    }
}

// A write into a file read as it stands is refused, naming the file read-only, and
// leaves nothing beside it either.
TEST_F(ReadOnlyOpens, AWriteIntoAFileOpenedReadOnlyIsRefusedAndLeavesNothing)
{
    const QString p = makeFile(QStringLiteral("kl_201_h.MDB"));
    const QByteArray bytes = testsupport::readBytes(p);
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused writing" : "opened read-only");
        if (refused) refuseWrites(p);
        auto db = jet::OpenDatabase(p, false, !refused);
        const long number = testsupport::errorOf(
            [&] { db->Execute(QStringLiteral("UPDATE 主テーブル SET 所在地番 = '書き換え'"), jet::dbFailOnError); });
        EXPECT_EQ(number, jet::err::NotUpdatable);
        EXPECT_TRUE(jet::LastFileFault().description().contains(QStringLiteral("kl_201_h.MDB")));
        EXPECT_TRUE(jet::LastFileFault().description().contains(QStringLiteral("読み取り専用")));
        db->Close();
        jet::SetFileConditions({});
        EXPECT_EQ(beside(p), QStringList{});
        EXPECT_EQ(testsupport::readBytes(p), bytes);
    }
}

// A file written keeps what was written, and is left with nothing beside it; read
// afterwards for reading only, it shows the write.
TEST_F(ReadOnlyOpens, AFileWrittenKeepsItsDataAndNothingBesideIt)
{
    const QString p = makeFile(QStringLiteral("kl_201_h.MDB"));
    {
        auto db = jet::OpenDatabase(p);
        db->Execute(QStringLiteral("UPDATE 主テーブル SET 所在地番 = '書き換え' WHERE 整理番号 = 1"));
        db->Close();
    }
    EXPECT_EQ(beside(p), QStringList{});
    auto db = jet::OpenDatabase(p, false, true);
    EXPECT_EQ(rowsOf(*db, kAllRows).first(), QStringLiteral("書き換え"));
    db->Close();
    EXPECT_EQ(beside(p), QStringList{});
}

// Pages another writer left in the log (it still holds the file, or was cut off) are
// part of the file: a read-only open reads them.
TEST_F(ReadOnlyOpens, AReadOnlyOpenReadsWhatAnotherWriterLeftInTheLog)
{
    const QString p = makeFile(QStringLiteral("kl_201_h.MDB"));
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(p).constData(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                           " UPDATE 主テーブル SET 所在地番 = '書き換え' WHERE 整理番号 = 1",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_GT(QFileInfo(p + QStringLiteral("-wal")).size(), 0);
    {
        auto db = jet::OpenDatabase(p, false, true);
        EXPECT_EQ(rowsOf(*db, kAllRows).first(), QStringLiteral("書き換え"));
        db->Close();
    }
    sqlite3_close_v2(writer);
    EXPECT_EQ(beside(p), QStringList{});
    auto db = jet::OpenDatabase(p, false, true);
    EXPECT_EQ(rowsOf(*db, kAllRows).first(), QStringLiteral("書き換え"));
}

}  // namespace

}  // namespace read_only_opens_test
