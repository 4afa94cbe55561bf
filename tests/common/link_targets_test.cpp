// A link at the name a writer writes (a site file kept on another disk through a
// link): every writer writes through it to the file it names, keeps the link, and
// leaves nothing beside either.

#include "own_trash.h"
#include "test_support.h"

#include "common/database_access.h"
#include "no_trash.h"
#include "platform/fs/files.h"
#include "platform/fs/save_file.h"
#include "platform/ini/ini.h"
#include "platform/jet/jet.h"
#include "platform/vb/conversion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace link_targets_test {

namespace {

class LinkTargets : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        testsupport::AppTest::SetUp();
        if (HasFatalFailure()) return;
        trash_.emplace(appFolder());
    }
    void TearDown() override
    {
        trash_.reset();
        testsupport::AppTest::TearDown();
    }
    QString trashed(const QString& name) const { return path(QStringLiteral("home/data/Trash/files/")) + name; }

    std::optional<testsupport::OwnTrash> trash_;
};

// A database file of one table with one row.
void makeDatabase(const QString& file, int value)
{
    jet::DatabasePtr db = jet::CreateDatabase(file, QStringLiteral(";LANGID=0x0411;CP=932;COUNTRY=0"));
    db->Execute("CREATE TABLE 表 (値 LONG)", jet::dbFailOnError);
    db->Execute(QStringLiteral("INSERT INTO 表 VALUES (%1)").arg(value), jet::dbFailOnError);
}

int valueIn(const QString& file)
{
    jet::DatabasePtr db = jet::OpenDatabase(file);
    auto rs = db->OpenRecordset("SELECT 値 FROM 表", jet::dbOpenSnapshot);
    return rs->IsEOF() ? -1 : int(vb::CLng(rs->Value(QStringLiteral("値"))));
}

// Every writer of a file the user keeps, over a link in each of the states a link
// may be in: it names a file in another folder, a link that names one, a file on
// another file system, or a file not there yet. The file named takes the new
// content with its permissions kept (a new one: a new file's), the link stays as it
// was, a writer that keeps the old content keeps it in the trash under the file's
// own name, and no temporary stands beside the link or the file.
TEST_F(LinkTargets, EveryWriterWritesThroughALinkAndKeepsIt)
{
    struct Writer {
        const char* what;
        bool database;  // the file is a database: the old and the new are told by a row
        bool keepsOld;  // a copy of the old content goes to the trash
        bool makesNew;  // writes a file the link names that is not there yet
        std::function<bool(const QString& target)> write;
        QByteArray written;  // what a writer of bytes leaves in a file not there before
        QByteArray overOld;  // and in one that held "old" (empty: the same)
    };
    const QString source = path(QStringLiteral("source.bin"));
    const std::vector<Writer> writers{
        {"general write",
         false,
         false,
         true,
         [](const QString& t) { return fs::writeFileReplacing(t, "new"); },
         "new",
         {}},
        {"settings write", false, false, true,
         [](const QString& t) {
             return ini::writeString(t, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("new"));
         },
         "[s]\r\nk=new\r\n", "old\r\n[s]\r\nk=new\r\n"},
        {"saved file (exports, archives)",
         false,
         false,
         true,
         [](const QString& t) {
             fs::SaveFile f(t);
             return f.open(QIODevice::WriteOnly) && f.write("new") == 3 && f.commit();
         },
         "new",
         {}},
        {"copy kept in the trash (merge)",
         false,
         true,
         true,
         [&](const QString& t) {
             return testsupport::writeBytes(source, "new") &&
                    fs::copyFile(source, t, fs::Replaced::ToTrash) == fs::FileError::None;
         },
         "new",
         {}},
        {"database rebuild",
         true,
         true,
         false,
         [](const QString& t) {
             return DAV_EVI::ReplaceWithBuilt(
                 t, [](const QString& building) { makeDatabase(building, 2); }, fs::Replaced::ToTrash);
         },
         {},
         {}},
        {"compaction",
         true,
         false,
         false,
         [](const QString& t) { return DAV_EVI::CompactDatabaseFile(t) == -1; },
         {},
         {}},
    };
    enum class Link { ToFile, ToLink, ToFileElsewhere, ToNothing };
    const auto elsewhere = testsupport::folderOnAnotherFileSystem(appFolder(), QStringLiteral("kelst-linked"));
    const mode_t mask = ::umask(022);
    int run = 0;
    for (const Writer& w : writers) {
        for (const Link link : {Link::ToFile, Link::ToLink, Link::ToFileElsewhere, Link::ToNothing}) {
            if (link == Link::ToFileElsewhere && !elsewhere) continue;
            if (link == Link::ToNothing && !w.makesNew) continue;
            // The trash of another file system lies at its top, which a test does
            // not touch: a writer that keeps the old content is walked on this one.
            if (link == Link::ToFileElsewhere && w.keepsOld) continue;
            SCOPED_TRACE(std::string(w.what) + ", link state " + std::to_string(int(link)));
            ++run;
            const QString at = path(QStringLiteral("data%1")).arg(run);
            const QString kept = link == Link::ToFileElsewhere ? elsewhere->path() + QStringLiteral("/kept%1").arg(run)
                                                               : path(QStringLiteral("kept%1")).arg(run);
            ASSERT_TRUE(QDir().mkpath(at));
            ASSERT_TRUE(QDir().mkpath(kept));
            const QString target = at + QStringLiteral("/kl_201_h.MDB");
            const QString named = kept + QStringLiteral("/site_201.MDB");
            if (link != Link::ToNothing) {
                if (w.database) makeDatabase(named, 1);
                else ASSERT_TRUE(testsupport::writeBytes(named, "old"));
                ASSERT_EQ(::chmod(QFile::encodeName(named).constData(), 0604), 0);
            }
            QStringList inFolder{QStringLiteral("kl_201_h.MDB")};
            if (link == Link::ToLink) {
                ASSERT_TRUE(QFile::link(named, at + QStringLiteral("/between")));
                ASSERT_TRUE(QFile::link(at + QStringLiteral("/between"), target));
                inFolder << QStringLiteral("between");
            } else {
                ASSERT_TRUE(QFile::link(named, target));
            }
            const QString linkedTo = QFileInfo(target).symLinkTarget();

            EXPECT_TRUE(w.write(target));

            EXPECT_TRUE(QFileInfo(target).isSymLink());
            EXPECT_EQ(QFileInfo(target).symLinkTarget(), linkedTo);
            if (w.database) EXPECT_EQ(valueIn(named), 2 - int(std::string(w.what) == "compaction"));
            else
                EXPECT_EQ(testsupport::readBytes(named),
                          link == Link::ToNothing || w.overOld.isEmpty() ? w.written : w.overOld);
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(named).constData(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            // A settings file may hold a password: a new one is its owner's alone.
            const mode_t fresh = std::string(w.what) == "settings write" ? 0600 : 0644;
            EXPECT_EQ(st.st_mode & 0777, link == Link::ToNothing ? fresh : 0604u);
            if (w.keepsOld && link != Link::ToNothing) {
                // The trash of the file's own file system keeps it: here the home's.
                if (w.database) EXPECT_EQ(valueIn(trashed(QStringLiteral("site_201.MDB"))), 1);
                else EXPECT_EQ(testsupport::readBytes(trashed(QStringLiteral("site_201.MDB"))), QByteArray("old"));
                QDir(trashed(QString())).removeRecursively();
                QDir(path(QStringLiteral("home/data/Trash/info"))).removeRecursively();
            }
            inFolder.sort();
            EXPECT_EQ(
                QDir(at).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
                inFolder);
            EXPECT_EQ(QDir(kept).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                      QStringList{QStringLiteral("site_201.MDB")});
            EXPECT_TRUE(fs::writtenDownNames().isEmpty()) << fs::writtenDownNames().join(u' ').toStdString();
        }
    }
    ::umask(mask);
    EXPECT_GE(run, 16);
}

}  // namespace

}  // namespace link_targets_test
