// A database file in a folder that takes no new file (the user may read it, not
// write into it), with the file itself writable or not, and on a medium mounted
// read-only: each opens and reads, with nothing made beside it, and a write fails
// naming the file read-only, the file as it was. The engine's journal cannot be made
// there, so such a file is only read; a file in a folder the user writes is written.
// Run as an ordinary user: permission bits do not bind the administrator.

#include "as_ordinary_user.h"
#include "mount_on_itself.h"
#include "test_support.h"

#include "jet_fixture.h"
#include "platform/jet/jet.h"
#include "platform/jet/open_observer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace unwritable_folder_test {

namespace {

using jettest::rowsOf;

constexpr QFileDevice::Permissions kFolderWritable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFileDevice::Permissions kFolderReadOnly = QFile::ReadOwner | QFile::ExeOwner;
constexpr QFileDevice::Permissions kFileWritable = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFileDevice::Permissions kFileReadOnly = QFile::ReadOwner;

class UnwritableFolder : public testsupport::PlatformTest {
protected:
    void TearDown() override
    {
        jet::SetFileConditions({});
        PlatformTest::TearDown();
    }
};

TEST_F(UnwritableFolder, EachStateReadsAndOnlyAWritableFolderTakesAWrite)
{
    if (testsupport::RunAgainAsOrdinaryUser()) return;
    const struct {
        const char* state;
        QFileDevice::Permissions folder, file;
        bool medium;  // the medium mounted read-only (the engine's file layer hands it so)
        bool folderRefuses, writes;
    } cases[] = {
        {"folder read-only, file writable", kFolderReadOnly, kFileWritable, false, true, false},
        {"folder writable, file read-only", kFolderWritable, kFileReadOnly, false, false, false},
        {"folder and file read-only", kFolderReadOnly, kFileReadOnly, false, true, false},
        {"medium mounted read-only", kFolderWritable, kFileWritable, true, true, false},
        {"folder and file writable", kFolderWritable, kFileWritable, false, false, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        const QString folder = path(QStringLiteral("data%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/kl_201_h.MDB");
        jettest::makeSiteFile(file)->Close();
        ASSERT_TRUE(QFile::setPermissions(file, c.file));
        ASSERT_TRUE(QFile::setPermissions(folder, c.folder));
        if (c.medium) {
            const QString target = QFileInfo(file).absoluteFilePath();
            jet::SetFileConditions([target](const QString& p) {
                return p == target ? jet::FileCondition::ReadOnlyMedium : jet::FileCondition::AsIs;
            });
        }
        const QByteArray bytes = testsupport::readBytes(file);
        EXPECT_EQ(jet::FolderRefusesWriting(file), c.folderRefuses);
        {
            jet::DatabasePtr db;
            EXPECT_EQ(testsupport::errorOf([&] { db = jet::OpenDatabase(file); }), 0);
            ASSERT_TRUE(db);
            EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT 所在地番 FROM 主テーブル")).size(), 6);
            // The save: through in a folder the user writes, else refused naming the
            // file read-only.
            try {
                db->Execute(QStringLiteral("UPDATE 主テーブル SET 所在地番 = '書き換え'"), jet::dbFailOnError);
                EXPECT_TRUE(c.writes) << "the write went through";
            } catch (const vb::Error& e) {
                EXPECT_FALSE(c.writes) << e.description().toStdString();
                EXPECT_EQ(e.number(), jet::err::NotUpdatable);
                EXPECT_TRUE(e.description().contains(QStringLiteral("kl_201_h.MDB"))) << e.description().toStdString();
                EXPECT_TRUE(e.description().contains(QStringLiteral("読み取り専用"))) << e.description().toStdString();
            }
            db->Close();
        }
        if (!c.writes) {
            EXPECT_EQ(testsupport::readBytes(file), bytes);
        }
        // Nothing of the engine's stays beside the file.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kl_201_h.MDB")});
        jet::SetFileConditions({});
        QFile::setPermissions(folder, kFolderWritable);
    }
}

// The medium mounted read-only for real, where the run may mount (the file layer's
// condition above plays it everywhere): the folder bound onto itself and made
// read-only in a mount namespace of this program's own. Even the administrator
// cannot write there.
TEST_F(UnwritableFolder, AFolderOnAMediumMountedReadOnlyIsRead)
{
    const QString folder = path(QStringLiteral("medium"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/kl_201_h.MDB");
    jettest::makeSiteFile(file)->Close();
    const QByteArray bytes = testsupport::readBytes(file);
    const QByteArray name = QFile::encodeName(folder);
    if (!testsupport::mountOnItself(folder)) GTEST_SKIP() << "no right to mount here";
    const bool readOnly = ::mount(nullptr, name.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    if (readOnly) {
        EXPECT_TRUE(jet::FolderRefusesWriting(file));
        jet::DatabasePtr db;
        EXPECT_EQ(testsupport::errorOf([&] { db = jet::OpenDatabase(file); }), 0);
        if (db) {
            EXPECT_EQ(rowsOf(*db, QStringLiteral("SELECT 所在地番 FROM 主テーブル")).size(), 6);
            EXPECT_EQ(testsupport::errorOf([&] {
                          db->Execute(QStringLiteral("UPDATE 主テーブル SET 所在地番 = '書き換え'"),
                                      jet::dbFailOnError);
                      }),
                      jet::err::NotUpdatable);
            db->Close();
        }
    }
    ::umount2(name.constData(), MNT_DETACH);
    ASSERT_TRUE(readOnly) << "the bound folder was not made read-only";
    EXPECT_EQ(testsupport::readBytes(file), bytes);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kl_201_h.MDB")});
}

}  // namespace

}  // namespace unwritable_folder_test
