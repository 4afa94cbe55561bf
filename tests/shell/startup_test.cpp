#include "shell/kelst_startup.h"
#include "shell/kl_st.h"
#include "shell/MDI.h"

#include <QCoreApplication>
#include <QPointer>

#include "common/folder_settings.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "test_support.h"
#include "ui/message.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class StartupTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        DAV_EVI::LoadFolderSettings();
    }
    void put(const QString& relative, const QByteArray& content = "kihon")
    {
        ASSERT_TRUE(testsupport::writeBytes(path(relative), content));
    }
    QByteArray content(const QString& relative) const { return testsupport::readBytes(path(relative)); }
    bool exists(const QString& relative) const { return QFileInfo::exists(path(relative)); }
    QString ini(const QString& folder, const char* section, const QString& key) const
    {
        return ZkGlobal::ReadIniString(section, key, path(folder + "/ZkSystem.ini"));
    }
    // A shipped set of each kind.
    void shipSets()
    {
        put("Kihon/Bun/BUN_001.MDB");
        put("Kihon/Code/code_001.MDB");
        put("Kihon/Code/code_002.MDB");
        put("Kihon/Code/code_301.MDB");
        put("Kihon/Code/code_438.MDB");
        put("Kihon/Code/readme.txt");
        put("Kihon/Mst/mst1_001.MDB");
        put("Kihon/Mst/mst1_027.MDB");
    }
};

TEST_F(StartupTest, FoldersAreCreatedWithoutWritingSettings)
{
    EXPECT_EQ(kelst::CreateConfiguredFolders(), -1);
    for (const char* sub : {"DATA", "MST", "BUN", "CODE", "MST_KAN"}) EXPECT_TRUE(QFileInfo(path(sub)).isDir()) << sub;
    EXPECT_FALSE(exists("SETFOLDER.Ini"));
}

TEST_F(StartupTest, UncreatableFolderFallsBackToDefaultsAndKeepsTheOldValues)
{
    put("blocker", "a file where a folder would have to be");
    const QString bad = path("blocker/data");
    ZkGlobal::WriteIniString("KAN_SETFOLDER", "データパス", path("SETFOLDER.Ini"), bad);
    DAV_EVI::LoadFolderSettings();
    ASSERT_EQ(kelst::State().DataFolder, bad);
    kelst::PrepareDataFolders();
    const auto prompts = ui::script::prompts();
    ASSERT_GE(prompts.size(), 1u);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("設定されているフォルダが作成できません。\r\n規定値に戻します。")));
    EXPECT_EQ(ui::script::shown()[0].buttons, ui::vbCritical);
    EXPECT_EQ(std::count_if(prompts.begin(), prompts.end(),
                            [](const QString& p) { return p.startsWith(QStringLiteral("設定されているフォルダ")); }),
              1);
    const QString file = path("SETFOLDER.Ini");
    EXPECT_EQ(ZkGlobal::ReadIniString("KAN_SETFOLDER", "データパス", file), appFolder() + "/DATA");
    EXPECT_EQ(ZkGlobal::ReadIniString("KAN_SETFOLDER_BAK", "データパス", file), bad);
    EXPECT_EQ(kelst::State().DataFolder, appFolder() + "/DATA");
    EXPECT_TRUE(QFileInfo(path("DATA")).isDir());
}

TEST_F(StartupTest, MissingKihonIsReported)
{
    kelst::InstallMasters(nullptr);
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_EQ(ui::script::prompts()[0], QStringLiteral("『") + appFolder() + "/Kihon" +
                                            QStringLiteral("』が存在しません。\r\nH18年以降のカルネアンがインストールされていません。\r\n"
                                                           "これ以上動作できませんので処理を終了します。"));
    EXPECT_FALSE(exists("MST/ZkSystem.ini"));
}

TEST_F(StartupTest, FreshInstallCopiesStampsAndReportsProgress)
{
    shipSets();
    put("CODE/code_399.MDB", "by hand");   // a fresh folder's municipality tables go
    put("CODE/code_002.MDB", "by hand");   // other files stay
    kl_st splash;
    kelst::InstallMasters(&splash);
    EXPECT_TRUE(ui::script::shown().empty());
    for (const char* set : {"Bun", "Code", "Mst"}) {
        const QString folder = QString(set) == "Bun" ? "BUN" : QString(set).toUpper() == "CODE" ? "CODE" : "MST";
        EXPECT_EQ(ini(folder, "ﾊﾞｰｼﾞｮﾝ", set), QStringLiteral("202500110001")) << set;
        EXPECT_EQ(ini(folder, "ReMake", set), QStringLiteral("202500110001")) << set;
    }
    EXPECT_EQ(content("BUN/BUN_001.MDB"), QByteArray("kihon"));
    EXPECT_EQ(content("CODE/code_001.MDB"), QByteArray("kihon"));
    EXPECT_EQ(content("CODE/code_002.MDB"), QByteArray("by hand"));
    EXPECT_FALSE(exists("CODE/code_399.MDB"));
    EXPECT_FALSE(exists("CODE/readme.txt"));
    EXPECT_TRUE(exists("MST/mst1_027.MDB"));
    EXPECT_EQ(splash.StatusText(), QStringLiteral("只今準備中です・・・(mst1_027.MDB:2/2)"));
}

struct StampCase {
    const char* name;
    const char* stamp;  // installed Code stamp; nullptr: ZkSystem.ini without the key
    bool code001Replaced;
    bool code438Replaced;
    bool code3Replaced;
    bool missingCopied;
    const char* stampAfter;
};

TEST_F(StartupTest, InstalledStampDecidesWhatIsReplaced)
{
    const StampCase cases[] = {
        {"key missing", nullptr, true, true, true, true, "202500110001"},
        {"older, below every threshold", "200600010001", true, true, true, true, "202500110001"},
        {"older, between thresholds", "202500050010", true, false, false, true, "202500110001"},
        {"equal", "202500110001", false, false, false, false, "202500110001"},
        {"newer than the program", "209900010001", false, false, false, true, "202500110001"},
    };
    for (const StampCase& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(path("CODE")).removeRecursively();
        QDir(path("Kihon")).removeRecursively();
        shipSets();
        for (const char* f : {"code_001.MDB", "code_438.MDB", "code_301.MDB"}) put(QString("CODE/") + f, "installed");
        ZkGlobal::WriteIniString("other", "x", path("CODE/ZkSystem.ini"), "1");
        if (c.stamp) ZkGlobal::WriteIniString("ﾊﾞｰｼﾞｮﾝ", "Code", path("CODE/ZkSystem.ini"), c.stamp);
        EXPECT_EQ(kelst::InstallMasterFolder(path("Kihon"), "Code", nullptr), -1);
        EXPECT_EQ(content("CODE/code_001.MDB"), QByteArray(c.code001Replaced ? "kihon" : "installed"));
        EXPECT_EQ(content("CODE/code_438.MDB"), QByteArray(c.code438Replaced ? "kihon" : "installed"));
        EXPECT_EQ(content("CODE/code_301.MDB"), QByteArray(c.code3Replaced ? "kihon" : "installed"));
        EXPECT_EQ(exists("CODE/code_002.MDB"), c.missingCopied);
        EXPECT_EQ(ini("CODE", "ﾊﾞｰｼﾞｮﾝ", "Code"), QString(c.stampAfter));
        EXPECT_EQ(ini("CODE", "ReMake", "Code"), QString());  // only fresh folders get it
    }
}

TEST_F(StartupTest, MstThresholdReplacesOnlyItsFile)
{
    shipSets();
    put("MST/mst1_027.MDB", "installed");
    put("MST/mst1_001.MDB", "installed");
    ZkGlobal::WriteIniString("ﾊﾞｰｼﾞｮﾝ", "Mst", path("MST/ZkSystem.ini"), "202500070029");
    EXPECT_EQ(kelst::InstallMasterFolder(path("Kihon"), "mst", nullptr), -1);  // the set name in any case
    EXPECT_EQ(content("MST/mst1_027.MDB"), QByteArray("kihon"));
    EXPECT_EQ(content("MST/mst1_001.MDB"), QByteArray("installed"));
}

TEST_F(StartupTest, AFailedSetStopsTheSetsAfterIt)
{
    shipSets();
    QDir(path("Kihon/Bun")).removeRecursively();
    kelst::InstallMasters(nullptr);
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_TRUE(ui::script::prompts()[0].contains(QStringLiteral("H27年以降のカルネアンがインストールされていません。")));
    EXPECT_FALSE(exists("CODE/code_001.MDB"));
    EXPECT_FALSE(exists("MST/mst1_001.MDB"));
    EXPECT_FALSE(exists("CODE/ZkSystem.ini"));
    EXPECT_FALSE(exists("MST/ZkSystem.ini"));
}

TEST_F(StartupTest, AFileThatCannotBeCopiedIsReportedAndTheSetNotStamped)
{
    shipSets();
    ASSERT_TRUE(QFile::link(path("Kihon/nowhere.MDB"), path("Kihon/Mst/mst1_009.MDB")));  // a dangling link
    EXPECT_EQ(kelst::InstallMasterFolder(path("Kihon"), "Mst", nullptr), 0);
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_TRUE(ui::script::prompts()[0].contains(QStringLiteral("mst1_009.MDB")));
    EXPECT_TRUE(exists("MST/mst1_001.MDB"));
    EXPECT_EQ(ini("MST", "ﾊﾞｰｼﾞｮﾝ", "Mst"), QString());
    // Mended by the next start.
    put("Kihon/nowhere.MDB");
    ui::script::reset();
    EXPECT_EQ(kelst::InstallMasterFolder(path("Kihon"), "Mst", nullptr), -1);
    EXPECT_TRUE(ui::script::prompts().empty());
    EXPECT_EQ(ini("MST", "ﾊﾞｰｼﾞｮﾝ", "Mst"), QStringLiteral("202500110001"));
    EXPECT_TRUE(exists("MST/mst1_009.MDB"));
}

TEST_F(StartupTest, ASetWithoutDatabaseFilesDeletesAndStampsNothing)
{
    put("Kihon/Code/code_001.tsv", "rows not yet built");
    put("CODE/code_001.MDB", "installed");
    ZkGlobal::WriteIniString("ﾊﾞｰｼﾞｮﾝ", "Code", path("CODE/ZkSystem.ini"), "201000010001");
    EXPECT_EQ(kelst::InstallMasterFolder(path("Kihon"), "Code", nullptr), -1);
    EXPECT_EQ(content("CODE/code_001.MDB"), QByteArray("installed"));
    EXPECT_EQ(ini("CODE", "ﾊﾞｰｼﾞｮﾝ", "Code"), QStringLiteral("201000010001"));
    EXPECT_TRUE(ui::script::shown().empty());
}

TEST_F(StartupTest, PreparationTwiceFindsEverythingCurrent)
{
    shipSets();
    kelst::PrepareDataFolders();
    EXPECT_TRUE(ui::script::shown().empty());
    put("MST/mst1_001.MDB", "edited by the user");
    put("DATA/0001/a.txt");
    kelst::PrepareDataFolders();
    EXPECT_TRUE(ui::script::shown().empty());
    EXPECT_EQ(content("MST/mst1_001.MDB"), QByteArray("edited by the user"));
    EXPECT_TRUE(exists("DATA/0001/a.txt"));  // the purge ran once already
}

}  // namespace

namespace {

TEST_F(StartupTest, StartOnAnEmptyApplicationFolder)
{
    shipSets();
    std::vector<int> listOpened;
    MDI::SetFileListOpener([&](MDI&, int number) { listOpened.push_back(number); });
    MDI::SetCommandLine(QString());
    kelst::Main();
    MDI* frame = MDI::instance();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->isMaximized());  // no WindowPos.ini yet
    EXPECT_FALSE(kl_st::instance().isVisible());
    EXPECT_EQ(listOpened, std::vector<int>{0});
    EXPECT_TRUE(ui::script::shown().empty());
    for (const char* sub : {"DATA", "MST", "BUN", "CODE", "MST_KAN"}) EXPECT_TRUE(QFileInfo(path(sub)).isDir()) << sub;
    EXPECT_FALSE(exists("SETFOLDER.Ini"));
    EXPECT_EQ(ini("MST", "ﾊﾞｰｼﾞｮﾝ", "Mst"), QStringLiteral("202500110001"));
    EXPECT_EQ(ini("CODE", "ﾊﾞｰｼﾞｮﾝ", "Code"), QStringLiteral("202500110001"));
    EXPECT_EQ(ini("BUN", "ﾊﾞｰｼﾞｮﾝ", "Bun"), QStringLiteral("202500110001"));
    EXPECT_EQ(ini("DATA", "ﾊﾞｰｼﾞｮﾝ", "Data"), QStringLiteral("20220111"));
    EXPECT_TRUE(exists("MST/mst1_001.MDB"));
    frame->SetDispCloseMsg(false);
    QPointer<MDI> watch(frame);
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    MDI::SetFileListOpener({});
}

}  // namespace
