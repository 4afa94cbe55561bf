/*
 * Runs the settings readers and writers against real files in the application folder of the test,
 * then the seeding done at the start of the program. Values are mostly written through one
 * function and read through another, or compared as bytes on the disk, so both the value and its
 * stored form are held fast. Names of files, sections and keys are spelt differently on the two
 * sides on purpose, since they must meet whatever their letter case. The seeding tests check the
 * rights of the system settings and the replacement of an outdated shipped file, once cut off in
 * the middle and once run through.
 */
#include "test_support.h"

#include "common/app_folder.h"
#include "common/settings_files.h"
#include "cut_off.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/text/cp932.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace settings_files_test {

namespace {

using SettingsFiles = testsupport::AppTest;

TEST_F(SettingsFiles, ReadIniStringDefaultsToZkKelstOfTheApplicationFolder)
{
    // File name, section and key each differ in letter case from what the reads below ask for, so
    // a lookup that minds the case anywhere on the way gives an empty string.
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("zkkelst.INI")), "[kl_file]\r\nMode=2\r\n"));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("KL_FILE"), QStringLiteral("mode"), QString()),
              QStringLiteral("2"));
    // The last argument must not affect the result while the key exists: the value still comes
    // from the file.
    EXPECT_EQ(ZkGlobal::ReadAppIniString(QStringLiteral("ZkKelst.ini"), QStringLiteral("kl_file"),
                                         QStringLiteral("Mode"), QStringLiteral("ignored")),
              QStringLiteral("2"));
    // With a path given, that file and no other.
    EXPECT_EQ(
        ZkGlobal::ReadIniString(QStringLiteral("kl_file"), QStringLiteral("Mode"), path(QStringLiteral("Kelst.ini"))),
        QString());
    // The private copy has no default file.
    EXPECT_EQ(MduWnd::ReadIniString(QStringLiteral("kl_file"), QStringLiteral("Mode"), QString()), QString());
}

TEST_F(SettingsFiles, WritersAndReadersMeetInOneFileWhateverItsSpelling)
{
    // Version stamps written to Kelst.ini and window options to kelst.ini: one file.
    const QString folder = path(QStringLiteral("DATA/0001"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // One writer gets a backslash before the file name and the other a slash; both have to end in
    // the same folder.
    ZkGlobal::WriteIniString(QStringLiteral("kl_01.MDB"), QStringLiteral("Ver"), folder + QStringLiteral("\\Kelst.ini"),
                             QStringLiteral("20251101"));
    MduWnd::WriteIniString(QStringLiteral("kl_02"), QStringLiteral("市区町村"), folder + QStringLiteral("/kelst.ini"),
                           QStringLiteral("012"));
    // The first write fixes the spelling on the disk. Where the file system tells letter case
    // apart, a second writer that took its name literally would add kelst.ini beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Kelst.ini")});
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("KL_01.mdb"), QStringLiteral("ver"),
                                      folder + QStringLiteral("/KELST.INI")),
              QStringLiteral("20251101"));
    EXPECT_EQ(MduWnd::ReadIniString(QStringLiteral("kl_02"), QStringLiteral("市区町村"),
                                    folder + QStringLiteral("\\Kelst.ini")),
              QStringLiteral("012"));

    // A section travels as one string with a NUL between entries and none at the end: a=1, NUL,
    // b=2 is seven characters and has to come back as the same seven.
    const QString entries = QStringLiteral("a=1") + QChar(u'\0') + QStringLiteral("b=2");
    ZkGlobal::WriteIniSection(QStringLiteral("sec"), folder + QStringLiteral("/Kelst.ini"), entries);
    EXPECT_EQ(ZkGlobal::ReadIniSection(QStringLiteral("SEC"), folder + QStringLiteral("/kelst.ini")), entries);
    // A section that does not exist reads as an empty string, not as an error.
    EXPECT_EQ(ZkGlobal::ReadIniSection(QStringLiteral("none"), folder + QStringLiteral("/kelst.ini")), QString());
}

TEST_F(SettingsFiles, SpreadDirectIsKeptInZkSystemOfTheApplicationFolder)
{
    // Nothing is saved for kl_07 yet, and the caller gets an empty string.
    EXPECT_EQ(ZkGlobal::LoadSpreadDirect(QStringLiteral("kl_07")), QString());
    ZkGlobal::SaveSpreadDirect(QStringLiteral("kl_07"), 2);
    ZkGlobal::SaveSpreadDirect(QStringLiteral("kl_08"), -1);
    EXPECT_EQ(ZkGlobal::LoadSpreadDirect(QStringLiteral("kl_07")), QStringLiteral("2"));
    // The exact bytes count: one section for both keys, in the order they were saved, CRLF line
    // ends, and the sign of -1 kept.
    EXPECT_EQ(testsupport::readBytes(path(QStringLiteral("ZkSystem.ini"))),
              QByteArray("[SpreadDirect]\r\nkl_07=2\r\nkl_08=-1\r\n"));
}

TEST_F(SettingsFiles, PerUserValuesStayInTheApplicationFolder)
{
    const QString app = MduFileOperation::ApplicationName();
    EXPECT_EQ(MduFileOperation::GetAppSetting(app, QStringLiteral("PDF保存場所"), QStringLiteral("default")),
              QStringLiteral("default"));
    // 307 characters with a blank at the end: a fixed buffer of 255 would cut the value and a
    // trimming reader would lose the blank.
    const QString longPath = QStringLiteral("/data/") + QString(300, u'x') + QStringLiteral(" ");
    MduFileOperation::SaveAppSetting(app, QStringLiteral("PDF保存場所"), longPath);
    MduFileOperation::SaveAppSetting(QStringLiteral("FrmCsvImp"), QStringLiteral("CsvPath"), QString());
    // Windows strips a pair of quotes around an ini value when reading it. Here they belong to the
    // value and must survive the round trip.
    MduFileOperation::SaveAppSetting(QStringLiteral("FrmVerCheck"), QStringLiteral("ExeOpen"), QStringLiteral("\"1\""));
    EXPECT_EQ(MduFileOperation::GetAppSetting(app, QStringLiteral("PDF保存場所"), QStringLiteral("default")), longPath);
    // Stored empty is stored: the default does not apply.
    EXPECT_EQ(
        MduFileOperation::GetAppSetting(QStringLiteral("FrmCsvImp"), QStringLiteral("CsvPath"), QStringLiteral("d")),
        QString());
    EXPECT_EQ(MduFileOperation::GetAppSetting(QStringLiteral("FrmVerCheck"), QStringLiteral("ExeOpen")),
              QStringLiteral("\"1\""));
    // Values saved under three different names share a single file. Subfolders and hidden files
    // are not in this listing.
    const QStringList files = QDir(appFolder()).entryList(QDir::Files);
    EXPECT_EQ(files.size(), 1) << files.join(u',').toStdString();
}

TEST_F(SettingsFiles, LastDriveRoundTrips)
{
    struct Case {
        const char* name;
        QByteArray file;
        bool missing;
        QString expected;
    };
    // Only a drive letter with its colon gets a separator, after trailing blanks are dropped: "E:
    // " becomes E: and then E: with the separator, while E:\backup stays as it is. Without quotes
    // the item ends at the comma, so /mnt/usb,x gives /mnt/usb.
    const Case cases[] = {
        {"bare drive letter gets a separator", "\"E:\"\r\n", false, QStringLiteral("E:") + fs::separator()},
        {"drive letter with blanks", "\"E:  \"\r\n", false, QStringLiteral("E:") + fs::separator()},
        {"folder path unchanged", "\"E:\\backup\"\r\n", false, QStringLiteral("E:\\backup")},
        {"unquoted item up to the comma", "/mnt/usb,x\r\n", false, QStringLiteral("/mnt/usb")},
        {"empty file", "", false, QString()},
        {"missing file", "", true, QString()},
    };
    for (const auto& c : cases) {
        // Removes the file of the case before, or the missing-file case would read that one.
        QFile::remove(path(QStringLiteral("Drive.txt")));
        if (!c.missing) {
            ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("Drive.txt")), c.file));
        }
        // Filled beforehand so that the empty and the missing file prove that the variable is
        // cleared and not just left alone.
        QString loaded = QStringLiteral("stale");
        DAV_EVI::LoadLastDrive(loaded);
        EXPECT_EQ(loaded, c.expected) << c.name;
    }

    DAV_EVI::SaveLastDrive(QStringLiteral("/media/ＵＳＢ   "));
    // Saving drops the trailing blanks, puts the path in quotes and stores it in code page 932,
    // where each full-width letter takes two bytes.
    EXPECT_EQ(testsupport::readBytes(path(QStringLiteral("Drive.txt"))),
              text::toCp932(QStringLiteral("\"/media/ＵＳＢ\"\r\n")));
    QString loaded;
    DAV_EVI::LoadLastDrive(loaded);
    EXPECT_EQ(loaded, QStringLiteral("/media/ＵＳＢ"));
}

// The system settings hold the passwords: a file made by hand with rights for all
// is its owner's alone after the start.
TEST_F(SettingsFiles, TheSystemSettingsAreNarrowedToTheirOwnerAtTheStart)
{
    const QString system = path(QStringLiteral("ZkSystem.ini"));
    ASSERT_TRUE(testsupport::writeBytes(system, "[Database]\r\nPassword=secret\r\n"));
    // Mode 0644: group and others can read the passwords until the start narrows it.
    ASSERT_TRUE(QFile::setPermissions(system, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                                  QFileDevice::WriteUser | QFileDevice::ReadGroup |
                                                  QFileDevice::ReadOther));
    // The resource folder does not exist. Seeding still has to succeed, and the narrowing must not
    // depend on there being files to copy.
    ASSERT_TRUE(app::SeedFromResources(path(QStringLiteral("no-resources"))));
    // For a file of the current user Qt on Unix reports the owner's rights as both Owner and User,
    // so these four flags together mean mode 0600.
    EXPECT_EQ(QFile::permissions(system),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(testsupport::readBytes(system), QByteArray("[Database]\r\nPassword=secret\r\n"));
}

// A shipped file older than the program replaces its copy in the application folder
// in one step: cut off inside the copy, the older copy is whole under its name and the
// next start removes what was written beside it by its name alone, leaving a file of
// the user's that looks like it.
TEST_F(SettingsFiles, AnOlderCopyOfAShippedFileKeepsItsNameUntilTheNewOneTakesIt)
{
    const QString resources = path(QStringLiteral("shipped"));
    ASSERT_TRUE(testsupport::writeBytes(resources + QStringLiteral("/forms/a.crf"), "new"));
    const QString target = path(QStringLiteral("forms/a.crf"));
    // A cleanup going by a pattern such as .a.crf.* would delete this file as well; only one that
    // goes by recorded names leaves it.
    const QString own = path(QStringLiteral("forms/.a.crf.abcdef"));
    ASSERT_TRUE(testsupport::writeBytes(own, "the user's"));
    // Puts the target back to its outdated state. The time is set after the bytes, because writing
    // would renew it, and a copy dated now would not count as older than the shipped file.
    const auto older = [&] {
        ASSERT_TRUE(testsupport::writeBytes(target, "old"));
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
    };
    const auto beside = [&] {
        // Hidden is needed: names with a leading dot are left out of a plain listing, and a
        // forgotten temporary would go unnoticed.
        QStringList there = QDir(path(QStringLiteral("forms"))).entryList(QDir::Files | QDir::Hidden);
        there.sort();
        return there;
    };
    const QStringList alone{QStringLiteral(".a.crf.abcdef"), QStringLiteral("a.crf")};
    older();
    {
        testsupport::CutOff cut(appFolder());
        cut.atCopy(QStringLiteral("a.crf"), 1);
        EXPECT_TRUE(app::SeedFromResources(resources));
        // Without this check the test could pass with the copy never interrupted.
        ASSERT_TRUE(cut.taken());
        ASSERT_TRUE(cut.putBack());
    }
    // The next start.
    EXPECT_TRUE(fs::removeRecordedTemporaries().isEmpty());
    EXPECT_EQ(testsupport::readBytes(target), QByteArray("old"));
    EXPECT_EQ(beside(), alone);
    // Run through.
    older();
    EXPECT_TRUE(app::SeedFromResources(resources));
    EXPECT_EQ(testsupport::readBytes(target), QByteArray("new"));
    EXPECT_EQ(beside(), alone);
    EXPECT_EQ(testsupport::readBytes(own), QByteArray("the user's"));
    // A finished replacement must leave no name on record, or a later start would still have
    // something to remove.
    EXPECT_TRUE(fs::writtenDownNames().isEmpty());
}

}  // namespace

}  // namespace settings_files_test
