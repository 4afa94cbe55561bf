/*
 * Checks which temporary files are deleted from data file folders and from the application's TMP
 * and ZIP folders, and which must survive. DeleteWorkFiles clears one data file's folder and, with
 * its flag set, the application folders too. PurgeWorkFilesOnce does this across the numbered data
 * folders and leaves a stamp in the data folder's ini file, which keeps later runs from deleting
 * again. The tests create one-byte files, run one of the two and look at what is left.
 */
#include "common/data_file_folder.h"
#include "shell/kelst_work_files.h"

#include "common/folder_settings.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace work_files_test {

namespace {

class WorkFilesTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        DAV_EVI::LoadFolderSettings();
    }

    void touch(const QString& relative) { ASSERT_TRUE(testsupport::writeBytes(path(relative), "x")); }
    bool exists(const QString& relative) const { return QFileInfo::exists(path(relative)); }
    // The mark PurgeWorkFilesOnce leaves behind and looks at before it starts.
    QString stamp() const
    {
        return ZkGlobal::ReadIniString("ﾊﾞｰｼﾞｮﾝ", "Data", kelst::State().DataFolder + "/ZkSystem.ini");
    }
};

TEST_F(WorkFilesTest, PatternsOfADataFileFolder)
{
    // Letter case does not matter, and only the last extension counts, so l.txt.bak stays.
    // Numbered extensions go from 000 to 010: 011 is past the end, and 0001 has a digit too many.
    const QStringList gone = {"a.txt", "B.TXT", "c.csv", "d.zip", "e.lzh", "f.LST", "g.000", "h.005", "i.010"};
    const QStringList kept = {"kl_01.MDB", "Kelst.ini", "j.011", "k.MDB", "l.txt.bak", "Kelst013.ini", "m.0001"};
    for (const QString& f : gone + kept) touch("DATA/0007/" + f);
    touch("DATA/0007/sub/n.txt");
    EXPECT_EQ(kelst::DeleteWorkFiles(kelst::DataFileFolder(7), 0), -1);
    for (const QString& f : gone) EXPECT_FALSE(exists("DATA/0007/" + f)) << f.toStdString();
    for (const QString& f : kept) EXPECT_TRUE(exists("DATA/0007/" + f)) << f.toStdString();
    EXPECT_TRUE(exists("DATA/0007/sub/n.txt"));  // only the folder itself
}

TEST_F(WorkFilesTest, ApplicationWorkFoldersOnlyWithTheFlag)
{
    struct Case {
        int flag;
        bool emptied;
    } cases[] = {{0, false}, {-1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        touch("TMP/t.dat");
        touch("ZIP/z.MDB");
        // Begins like the ZIP folder's name but is neither that folder nor a file named just
        // "zip", so it stays under both flags.
        touch("ZIP.bin");
        kelst::State().CurrentDataFileNumber = 3;
        touch("DATA/0003/x.csv");
        EXPECT_EQ(kelst::DeleteWorkFiles(QString(), c.flag), -1);  // "" is the open data file
        EXPECT_FALSE(exists("DATA/0003/x.csv"));
        EXPECT_EQ(exists("TMP/t.dat"), !c.emptied);
        EXPECT_EQ(exists("ZIP/z.MDB"), !c.emptied);
        // The folders are emptied, not removed.
        EXPECT_TRUE(QFileInfo(path("TMP")).isDir());
        EXPECT_TRUE(QFileInfo(path("ZIP")).isDir());
        EXPECT_TRUE(exists("ZIP.bin"));
    }
}

TEST_F(WorkFilesTest, AFileNamedZipAlwaysGoesAMissingFolderIsNoError)
{
    QDir().mkpath(path("TMP"));
    // Goes even with flag 0, which spares the contents of a real ZIP folder.
    touch("zip");  // a file, in any letter case, where the ZIP folder would be
    EXPECT_EQ(kelst::DeleteWorkFiles(path("DATA/9999"), 0), -1);
    EXPECT_FALSE(exists("zip"));
}

TEST_F(WorkFilesTest, PurgeRunsOncePerDataFolder)
{
    touch("DATA/0001/a.txt");
    touch("DATA/0001/kl_01.MDB");
    // Folder 300 is the last one visited.
    touch("DATA/0300/b.lzh");
    touch("DATA/0301/c.txt");  // beyond the list
    touch("TMP/t.dat");
    kelst::PurgeWorkFilesOnce();
    EXPECT_FALSE(exists("DATA/0001/a.txt"));
    EXPECT_TRUE(exists("DATA/0001/kl_01.MDB"));
    EXPECT_FALSE(exists("DATA/0300/b.lzh"));
    EXPECT_TRUE(exists("DATA/0301/c.txt"));
    // The purge empties the application folders as well, as flag -1 does.
    EXPECT_FALSE(exists("TMP/t.dat"));
    EXPECT_EQ(stamp(), QStringLiteral("20220111"));

    // Stamped: a second run leaves new work files alone.
    touch("DATA/0001/a.txt");
    kelst::PurgeWorkFilesOnce();
    EXPECT_TRUE(exists("DATA/0001/a.txt"));
}

TEST_F(WorkFilesTest, PurgeWithoutDataFilesLeavesWorkFoldersAndStamps)
{
    touch("TMP/t.dat");
    // The data folder exists but holds no data file. The stamp is still written, so data files
    // added later are not purged.
    QDir().mkpath(kelst::State().DataFolder);
    kelst::PurgeWorkFilesOnce();
    EXPECT_TRUE(exists("TMP/t.dat"));
    EXPECT_EQ(stamp(), QStringLiteral("20220111"));
}

// Text order puts "3" after "20220111", so that stamp stops the purge although the number is
// smaller. An equal stamp stops it too.
TEST_F(WorkFilesTest, PurgeStampComparedAsText)
{
    struct Case {
        const char* stamp;
        bool runs;
    } cases[] = {{"", true}, {"20211231", true}, {"20220111", false}, {"20230101", false}, {"3", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        // Replaces the stamp the previous case's purge may have written.
        ZkGlobal::WriteIniString("ﾊﾞｰｼﾞｮﾝ", "Data", kelst::State().DataFolder + "/ZkSystem.ini", c.stamp);
        touch("DATA/0002/a.txt");
        kelst::PurgeWorkFilesOnce();
        EXPECT_EQ(exists("DATA/0002/a.txt"), !c.runs);
    }
}

}  // namespace

}  // namespace work_files_test
