/*
 * Runs the steps the program takes at its start: creating its folders, copying the shipped master
 * sets from Kihon into BUN, CODE and MST, and bringing installed masters to the current layout.
 * The tests plant files and ini stamps below the fixture's application folder, call one step or
 * the whole sequence, and read back file contents, stamps and the prompts recorded by the scripted
 * message boxes. Where copying alone is checked the shipped files are plain bytes named .MDB;
 * where later steps open the tables they are real databases. Folder settings are read into shared
 * state, so a test that changes SETFOLDER.Ini has to load them again before the step it checks.
 */
#include "kit/work_windows.h"
#include "masters/kl_st.h"
#include "masters/master_remake.h"
#include "shell/MDI.h"
#include "shell/kelst_startup.h"

#include "data/schema_version.h"
#include "masters/appraiser_code_tables.h"
#include "platform/jet/jet.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProgressBar>

#include "common/folder_settings.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "data_file_fixture.h"
#include "platform/ui/message.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace startup_test {

namespace {

// A small database with one table of the given text fields and rows.
void makeTable(const QString& path, const QStringList& fields, const std::vector<QStringList>& rows)
{
    // The parent is made first because a path such as Kihon/Bun does not exist yet in a bare
    // application folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Language 0x0411 and code page 932 are the Japanese ones, matching the Japanese table names,
    // field names and values used here.
    jet::DatabasePtr db = jet::CreateDatabase(path, ";LANGID=0x0411;CP=932;COUNTRY=0");
    jet::TableDef t;
    t.Name = "主テーブル";
    // This field comes on top of the ones passed in; column() sorts by it, so a table without it
    // could not be read back.
    t.Fields.push_back({"行番号", jet::dbDouble});
    for (const QString& f : fields) t.Fields.push_back({f, jet::dbText, 255, true});
    t.Indexes = {{"IDX1", true, true, {"行番号"}}};
    db->CreateTable(t);
    auto rs = db->OpenRecordset("主テーブル", jet::dbOpenTable);
    // A double because 行番号 is a dbDouble field. The increment comes before the use, so the first
    // row gets 1.
    double n = 0;
    for (const QStringList& row : rows) {
        rs->AddNew();
        rs->SetValue("行番号", vb::Variant(++n));
        // A row may be shorter than the field list and leaves the remaining fields unset. A longer
        // one would index past the end of fields.
        for (int i = 0; i < row.size(); ++i) rs->SetValue(fields[i], vb::Variant(row[i]));
        rs->Update();
    }
    // The recordset goes first, then its database, so that both are closed before a step under
    // test opens, copies or replaces the file.
    rs->Close();
    db->Close();
}

// Reads one field of 主テーブル in 行番号 order, so the result lines up with the rows as makeTable() wrote
// them. No rows give an empty list, while a row with a blank field gives one empty string:
// QStringList{""} in the tests means one row whose field is blank.
QStringList column(const QString& path, const QString& field)
{
    jet::DatabasePtr db = jet::OpenDatabase(path);
    // The query and Value() below have to match names across character widths: code_402.MDB is
    // made with the field 項目２ and read back as 項目2.
    auto rs = db->OpenRecordset("SELECT " + field + " FROM 主テーブル ORDER BY 行番号", jet::dbOpenSnapshot);
    QStringList out;
    while (!rs->IsEOF()) {
        out << rs->Value(field).toText();
        rs->MoveNext();
    }
    return out;
}

// Surrounds AppTest with a trash of its own and loaded folder settings. The helpers take paths
// relative to the application folder, so a shipped file below Kihon and its installed copy are
// named in the same way.
class StartupTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        // The base class goes first because the trash is built on appFolder() and the settings are
        // loaded for that folder.
        AppTest::SetUp();
        trash_.emplace(appFolder());
        DAV_EVI::LoadFolderSettings();
    }
    void TearDown() override
    {
        // StartOnAnEmptyApplicationFolder registers an opener whose lambda refers to a local
        // vector; left registered, it would point to a dead variable in the next test.
        app::UnregisterWorkWindow(QStringLiteral("kl_file"));
        trash_.reset();
        AppTest::TearDown();
    }
    std::optional<testsupport::OwnTrash> trash_;
    void put(const QString& relative, const QByteArray& content = "kihon")
    {
        // An ASSERT leaves just this helper: after a failed write the calling test is marked as
        // failed but goes on.
        ASSERT_TRUE(testsupport::writeBytes(path(relative), content));
    }
    QByteArray content(const QString& relative) const { return testsupport::readBytes(path(relative)); }
    bool exists(const QString& relative) const { return QFileInfo::exists(path(relative)); }
    // Reads one key of a folder's ZkSystem.ini. A missing file or key comes back as an empty
    // string, which is why checks for "not stamped" compare with QString().
    QString ini(const QString& folder, const char* section, const QString& key) const
    {
        return ZkGlobal::ReadIniString(section, key, path(folder + "/ZkSystem.ini"));
    }
    // A shipped set of each kind made of real database files.
    void shipDatabaseSets()
    {
        // Needed wherever the whole preparation runs, since the steps after the copy open the
        // tables: code_438 gets its appraiser columns cleared, hence its three fields, and BUN_001
        // gets sentence positions.
        makeTable(path("Kihon/Bun/BUN_001.MDB"), {"タイトル", "内容"}, {{"t", "s"}});
        makeTable(path("Kihon/Code/code_001.MDB"), {"項目１"}, {{"令和"}});
        makeTable(path("Kihon/Code/code_438.MDB"), {"項目１", "項目２", "項目３"}, {{"a", "b", "c"}});
        makeTable(path("Kihon/Mst/mst1_001.MDB"), {"項目"}, {{"1"}});
    }
    // A shipped set of each kind.
    void shipSets()
    {
        // The default content "kihon" tells a copied file from one that was there before.
        // code_301, code_438 and mst1_027 have replacement rules of their own, and readme.txt is
        // there to show that it is left behind.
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
    // These steps report success as -1 and failure as 0.
    EXPECT_EQ(kelst::CreateConfiguredFolders(), -1);
    for (const char* sub : {"DATA", "MST", "BUN", "CODE", "MST_KAN"}) EXPECT_TRUE(QFileInfo(path(sub)).isDir()) << sub;
    // The folders come from the defaults held in memory; using them must not write them down as if
    // the user had chosen them.
    EXPECT_FALSE(exists("SETFOLDER.Ini"));
}

TEST_F(StartupTest, UncreatableFolderFallsBackToDefaultsAndKeepsTheOldValues)
{
    // A folder below a plain file cannot be created, so the failure does not depend on access
    // rights.
    put("blocker", "a file where a folder would have to be");
    const QString bad = path("blocker/data");
    ZkGlobal::WriteIniString("KAN_SETFOLDER", "データパス", path("SETFOLDER.Ini"), bad);
    // SetUp() loaded the settings before the bad path was written, so without a second load the
    // state would still hold the default folder.
    DAV_EVI::LoadFolderSettings();
    ASSERT_EQ(kelst::State().DataFolder, bad);
    kelst::PrepareDataFolders();
    const auto prompts = ui::script::prompts();
    // A lower bound, because Kihon is missing here as well and may be reported after the fallback.
    // The fallback has to come first.
    ASSERT_GE(prompts.size(), 1u);
    EXPECT_TRUE(
        prompts[0].startsWith(QStringLiteral("設定されているフォルダが作成できません。\r\n規定値に戻します。")));
    EXPECT_EQ(ui::script::shown()[0].buttons, ui::vbCritical);
    // Counted over all prompts: once the defaults are in place the same complaint must not come
    // again.
    EXPECT_EQ(std::count_if(prompts.begin(), prompts.end(),
                            [](const QString& p) { return p.startsWith(QStringLiteral("設定されているフォルダ")); }),
              1);
    const QString file = path("SETFOLDER.Ini");
    // The default takes the place of the bad path, which moves to the _BAK section, so what the
    // user had set can still be looked up.
    EXPECT_EQ(ZkGlobal::ReadIniString("KAN_SETFOLDER", "データパス", file), appFolder() + "/DATA");
    EXPECT_EQ(ZkGlobal::ReadIniString("KAN_SETFOLDER_BAK", "データパス", file), bad);
    // The running program has to change over too, not just the ini file read at the next start.
    EXPECT_EQ(kelst::State().DataFolder, appFolder() + "/DATA");
    EXPECT_TRUE(QFileInfo(path("DATA")).isDir());
}

TEST_F(StartupTest, MissingKihonIsReported)
{
    // nullptr stands for no splash window; the installation runs the same without showing
    // progress.
    kelst::InstallMasters(nullptr);
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_EQ(ui::script::prompts()[0],
              QStringLiteral("『") + appFolder() + "/Kihon" +
                  QStringLiteral("』が存在しません。\r\nH18年以降のカルネアンがインストールされていません。\r\n"
                                 "これ以上動作できませんので処理を終了します。"));
    // No stamp may be left behind, or the next start could take the missing set for installed.
    EXPECT_FALSE(exists("MST/ZkSystem.ini"));
}

TEST_F(StartupTest, FreshInstallCopiesStampsAndReportsProgress)
{
    // CODE will hold two files but no ZkSystem.ini, and the missing ini is what makes a folder
    // count as fresh, not its being empty.
    shipSets();
    put("CODE/code_301.MDB", "by hand");  // a fresh folder's municipality tables are replaced
    put("CODE/code_002.MDB", "by hand");  // other files stay
    kl_st splash;
    kelst::InstallMasters(&splash);
    // One message for three sets: BUN and MST had nothing to replace, and in CODE code_301 was
    // replaced while code_002 was kept.
    EXPECT_EQ(
        ui::script::prompts(),
        std::vector<QString>{QStringLiteral("『") + path("CODE") +
                             QStringLiteral("』のファイルを、新しい基本マスタに置き換えました。\r\n\r\n"
                                            "置き換える前の次のファイルは、ごみ箱に移しました。\r\ncode_301.MDB")});
    EXPECT_EQ(content("home/data/Trash/files/code_301.MDB"), QByteArray("by hand"));
    for (const char* set : {"Bun", "Code", "Mst"}) {
        // The folder is in capitals but the ini key keeps the spelling of the set, so Bun is
        // stamped in BUN under the key Bun.
        const QString folder = QString(set) == "Bun" ? "BUN" : QString(set).toUpper() == "CODE" ? "CODE" : "MST";
        EXPECT_EQ(ini(folder, "ﾊﾞｰｼﾞｮﾝ", set), QStringLiteral("202500110001")) << set;
        // Masters just copied need no remake. With ReMake at the program's own stamp
        // RemakeMasterFolder() finds nothing to do, as its "stamped by this program" case shows.
        EXPECT_EQ(ini(folder, "ReMake", set), QStringLiteral("202500110001")) << set;
    }
    EXPECT_EQ(content("BUN/BUN_001.MDB"), QByteArray("kihon"));
    EXPECT_EQ(content("CODE/code_001.MDB"), QByteArray("kihon"));
    EXPECT_EQ(content("CODE/code_002.MDB"), QByteArray("by hand"));
    EXPECT_EQ(content("CODE/code_301.MDB"), QByteArray("kihon"));
    EXPECT_FALSE(exists("CODE/readme.txt"));
    EXPECT_TRUE(exists("MST/mst1_027.MDB"));
    // Mst is the last set and the splash keeps its last status: mst1_027 is the second of two
    // files.
    EXPECT_EQ(splash.StatusText(), QStringLiteral("只今準備中です・・・(mst1_027.MDB:2/2)"));
}

// One stamp found in CODE and its effect on three installed files under different rules and on one
// file that is not installed.
struct StampCase {
    const char* name;
    const char* stamp;  // installed Code stamp; nullptr: ZkSystem.ini without the key
    bool code001Replaced;
    bool code438Replaced;
    bool code3Replaced;
    // Whether code_002.MDB, shipped but not installed, turns up in CODE.
    bool missingCopied;
    const char* stampAfter;
};

TEST_F(StartupTest, InstalledStampDecidesWhatIsReplaced)
{
    // Traced for 202500050010: it is below the program's 202500110001, so code_001 is replaced and
    // code_002 added, but it is past the thresholds of code_438 and code_301, which stay. An equal
    // stamp skips the set, even its missing file. A newer stamp replaces nothing, yet missing
    // files are added and the stamp is set to the program's.
    const StampCase cases[] = {
        {"key missing", nullptr, true, true, true, true, "202500110001"},
        {"older, below every threshold", "200600010001", true, true, true, true, "202500110001"},
        {"older, between thresholds", "202500050010", true, false, false, true, "202500110001"},
        {"equal", "202500110001", false, false, false, false, "202500110001"},
        {"newer than the program", "209900010001", false, false, false, true, "202500110001"},
    };
    for (const StampCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left copies and a stamp, which would decide the outcome of this one.
        QDir(path("CODE")).removeRecursively();
        QDir(path("Kihon")).removeRecursively();
        shipSets();
        for (const char* f : {"code_001.MDB", "code_438.MDB", "code_301.MDB"}) put(QString("CODE/") + f, "installed");
        // An unrelated key makes ZkSystem.ini exist without a stamp. Without the file CODE would
        // count as fresh and would get a ReMake stamp as well.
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
    // Older than the program's stamp, which is enough to replace code_001 in the Code set but not
    // a file here: mst1_027 goes because of its own threshold, while mst1_001 keeps the installed
    // content.
    ZkGlobal::WriteIniString("ﾊﾞｰｼﾞｮﾝ", "Mst", path("MST/ZkSystem.ini"), "202500070029");
    EXPECT_EQ(kelst::InstallMasterFolder(path("Kihon"), "mst", nullptr), -1);  // the set name in any case
    EXPECT_EQ(content("MST/mst1_027.MDB"), QByteArray("kihon"));
    EXPECT_EQ(content("MST/mst1_001.MDB"), QByteArray("installed"));
}

TEST_F(StartupTest, AFailedSetStopsTheSetsAfterIt)
{
    shipSets();
    // Bun is the first set to be installed, so its failure has to keep Code and Mst from being
    // touched.
    QDir(path("Kihon/Bun")).removeRecursively();
    kelst::InstallMasters(nullptr);
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_TRUE(
        ui::script::prompts()[0].contains(QStringLiteral("H27年以降のカルネアンがインストールされていません。")));
    EXPECT_FALSE(exists("CODE/code_001.MDB"));
    EXPECT_FALSE(exists("MST/mst1_001.MDB"));
    // Missing stamps matter as much as missing files: a current stamp would make the next start
    // skip these sets.
    EXPECT_FALSE(exists("CODE/ZkSystem.ini"));
    EXPECT_FALSE(exists("MST/ZkSystem.ini"));
}

TEST_F(StartupTest, AFileThatCannotBeCopiedIsReportedAndTheSetNotStamped)
{
    shipSets();
    // The link is found among the files of the set, but its target does not exist, so copying it
    // fails.
    ASSERT_TRUE(QFile::link(path("Kihon/nowhere.MDB"), path("Kihon/Mst/mst1_009.MDB")));  // a dangling link
    EXPECT_EQ(kelst::InstallMasterFolder(path("Kihon"), "Mst", nullptr), 0);
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_TRUE(ui::script::prompts()[0].contains(QStringLiteral("mst1_009.MDB")));
    // One bad file does not hold back the others of its set.
    EXPECT_TRUE(exists("MST/mst1_001.MDB"));
    // Without a stamp the next start goes through the set again, which the second half of this
    // test relies on.
    EXPECT_EQ(ini("MST", "ﾊﾞｰｼﾞｮﾝ", "Mst"), QString());
    // Mended by the next start.
    put("Kihon/nowhere.MDB");
    // Drops the message of the failed run, so that the check for no prompts speaks of the second
    // run.
    ui::script::reset();
    EXPECT_EQ(kelst::InstallMasterFolder(path("Kihon"), "Mst", nullptr), -1);
    EXPECT_TRUE(ui::script::prompts().empty());
    EXPECT_EQ(ini("MST", "ﾊﾞｰｼﾞｮﾝ", "Mst"), QStringLiteral("202500110001"));
    EXPECT_TRUE(exists("MST/mst1_009.MDB"));
}

TEST_F(StartupTest, ASetWithoutDatabaseFilesDeletesAndStampsNothing)
{
    // The folder of the set exists but has no .MDB file in it, which is not treated as an error:
    // the result is -1 and nothing is said.
    put("Kihon/Code/code_001.tsv", "rows not yet built");
    put("CODE/code_001.MDB", "installed");
    // A stamp this old would have code_001 replaced. With nothing to put in its place the file
    // must stay, and so must the old stamp, so that a complete set is still installed later.
    ZkGlobal::WriteIniString("ﾊﾞｰｼﾞｮﾝ", "Code", path("CODE/ZkSystem.ini"), "201000010001");
    EXPECT_EQ(kelst::InstallMasterFolder(path("Kihon"), "Code", nullptr), -1);
    EXPECT_EQ(content("CODE/code_001.MDB"), QByteArray("installed"));
    EXPECT_EQ(ini("CODE", "ﾊﾞｰｼﾞｮﾝ", "Code"), QStringLiteral("201000010001"));
    EXPECT_TRUE(ui::script::shown().empty());
}

TEST_F(StartupTest, PreparationTwiceFindsEverythingCurrent)
{
    shipDatabaseSets();
    kelst::PrepareDataFolders();
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{});
    QFile::remove(path("MST/mst1_001.MDB"));
    // makeTable() writes no schema version, so the second run has work to do on this file although
    // the stamp of the MST folder is already current.
    makeTable(path("MST/mst1_001.MDB"), {"項目"}, {{"edited by the user"}});
    // Put in after the first run, because the purge of the data folder belongs to that run.
    put("DATA/0001/a.txt");
    kelst::PrepareDataFolders();
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{});
    // Brought to its layout with the user's rows, not replaced by the shipped one.
    EXPECT_EQ(column(path("MST/mst1_001.MDB"), "項目"), QStringList{"edited by the user"});
    EXPECT_EQ(stamps::ReadDatabaseVersion(path("MST"), "MST1_001.MDB"), stamps::ProgramSchemaStamp());
    EXPECT_TRUE(exists("DATA/0001/a.txt"));  // the purge ran once already
}

TEST_F(StartupTest, ShippedMastersAreStampedSoTheNextStartLeavesThemAlone)
{
    shipDatabaseSets();
    kelst::PrepareDataFolders();
    const QStringList installed = {"MST/mst1_001.MDB", "BUN/BUN_001.MDB", "CODE/code_001.MDB"};
    // Whole files are compared, so a second run that rewrote a master with the same rows would be
    // noticed too.
    std::vector<QByteArray> before;
    for (const QString& f : installed) before.push_back(content(f));
    EXPECT_EQ(stamps::ReadDatabaseVersion(path("MST"), "MST1_001.MDB"), stamps::ProgramSchemaStamp());
    EXPECT_EQ(stamps::ReadDatabaseVersion(path("BUN"), "BUN_001.MDB"), stamps::ProgramSchemaStamp());
    kelst::PrepareDataFolders();
    for (qsizetype i = 0; i < installed.size(); ++i)
        EXPECT_EQ(content(installed[i]), before[static_cast<std::size_t>(i)]) << installed[i].toStdString();
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{});
}

}  // namespace

namespace {

TEST_F(StartupTest, StartOnAnEmptyApplicationFolder)
{
    shipDatabaseSets();
    std::vector<int> listOpened;
    // Stands for the list window and records the number that each opening passes.
    app::RegisterWorkWindow(QStringLiteral("kl_file"), [&](int number) { listOpened.push_back(number); });
    MDI::SetCommandLine(QString());
    kelst::Main();
    MDI* frame = MDI::instance();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->isMaximized());  // no WindowPos.ini yet
    EXPECT_FALSE(kl_st::instance().isVisible());
    // With an empty command line the list is opened once, with 0 for no data file.
    EXPECT_EQ(listOpened, std::vector<int>{0});
    EXPECT_TRUE(ui::script::shown().empty());
    for (const char* sub : {"DATA", "MST", "BUN", "CODE", "MST_KAN"}) EXPECT_TRUE(QFileInfo(path(sub)).isDir()) << sub;
    EXPECT_FALSE(exists("SETFOLDER.Ini"));
    EXPECT_EQ(ini("MST", "ﾊﾞｰｼﾞｮﾝ", "Mst"), QStringLiteral("202500110001"));
    EXPECT_EQ(ini("CODE", "ﾊﾞｰｼﾞｮﾝ", "Code"), QStringLiteral("202500110001"));
    EXPECT_EQ(ini("BUN", "ﾊﾞｰｼﾞｮﾝ", "Bun"), QStringLiteral("202500110001"));
    // DATA carries a stamp of its own, independent of the one the three master sets share.
    EXPECT_EQ(ini("DATA", "ﾊﾞｰｼﾞｮﾝ", "Data"), QStringLiteral("20220111"));
    EXPECT_TRUE(exists("MST/mst1_001.MDB"));
    EXPECT_EQ(column(path("CODE/code_438.MDB"), "項目2"), QStringList{""});  // appraiser columns cleared
    EXPECT_EQ(column(path("BUN/BUN_001.MDB"), "行番号"), QStringList{"1"});  // sentence positions added
    // A fresh installation needs no remake: the last status is the installer's.
    EXPECT_EQ(kl_st::instance().StatusText(), QStringLiteral("只今準備中です・・・(mst1_001.MDB:1/1)"));
    // Otherwise close() would ask whether to end the program.
    frame->SetDispCloseMsg(false);
    QPointer<MDI> watch(frame);
    frame->close();
    // The frame is deleted through a deferred delete, and no event loop runs here to deliver it.
    // Once it is sent, the QPointer turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}

}  // namespace

namespace {

TEST_F(StartupTest, AppraiserTablesAreClearedOnce)
{
    // The first field, the name, survives the clearing; the second and third are emptied.
    const QStringList fields = {"項目１", "項目２", "項目３"};
    makeTable(path("CODE/code_401.MDB"), fields, {{"山田", "011-000", "札幌市"}});
    // A name in capitals and two rows: the table is found in either spelling and cleared in both
    // rows.
    makeTable(path("CODE/CODE_440.MDB"), fields, {{"佐藤", "092-000", "福岡市"}, {"鈴木", "x", "y"}});
    makeTable(path("CODE/code_413.MDB"), fields, {{"田中", "03-000", "千代田区"}});
    ZkGlobal::WriteIniString("CODE_413", "Ver", path("CODE/ZkSystem.ini"), "20220111");  // cleared before

    // The argument -1 leaves tables alone that are already stamped in ZkSystem.ini; 0, used
    // further down, ignores the stamps.
    EXPECT_EQ(kelst::UpgradeAppraiserCodeTables(-1), -1);
    EXPECT_EQ(column(path("CODE/code_401.MDB"), "項目2"), QStringList{""});
    EXPECT_EQ(column(path("CODE/code_401.MDB"), "項目1"), QStringList{"山田"});
    EXPECT_EQ(column(path("CODE/CODE_440.MDB"), "項目3"), (QStringList{"", ""}));
    EXPECT_EQ(column(path("CODE/code_413.MDB"), "項目2"), QStringList{"03-000"});
    // The 47 sections run from CODE_401 to CODE_447. Just three of the tables exist here, so a
    // missing table is stamped as well.
    for (int p = 1; p <= 47; ++p) {
        const QString section = QStringLiteral("CODE_4%1").arg(p, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(ZkGlobal::ReadIniString(section, "Ver", path("CODE/ZkSystem.ini")), QStringLiteral("20220111"));
    }
    // The maintenance window's command clears every table, whatever its stamp.
    makeTable(path("CODE/code_402.MDB"), fields, {{"高橋", "017", "青森市"}});
    // code_402 was stamped while it did not exist, so the table made afterwards keeps its values
    // until the call with 0.
    EXPECT_EQ(kelst::UpgradeAppraiserCodeTables(-1), -1);
    EXPECT_EQ(column(path("CODE/code_402.MDB"), "項目2"), QStringList{"017"});
    EXPECT_EQ(kelst::UpgradeAppraiserCodeTables(0), -1);
    EXPECT_EQ(column(path("CODE/code_402.MDB"), "項目2"), QStringList{""});
    EXPECT_EQ(column(path("CODE/code_413.MDB"), "項目2"), QStringList{""});
    EXPECT_TRUE(ui::script::shown().empty());
}

TEST_F(StartupTest, MasterFolderRemake)
{
    makeTable(path("MST/mst1_001.MDB"), {"項目"}, {{"1-1"}, {"1-2"}});
    makeTable(path("MST/MST1_002.mdb"), {"項目"}, {{"Ａ"}});
    put("MST/notes.txt", "not a database");
    put("MST/broken.MDB", "not a database either");
    const struct {
        const char* name;
        const char* stamp;  // nullptr: no ZkSystem.ini
        // The number of files remade, which is also the return value. In the "older" case that is
        // the two real databases; broken.MDB is not counted.
        int count;
    } cases[] = {
        {"no stamp file", nullptr, 0},
        {"stamped by this program", "202500110001", 0},
        {"stamped later", "202600010001", 0},
        {"older", "202500100001", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::script::reset();
        // The case before may have left a stamp, and the first case needs the ini file to be
        // absent.
        QFile::remove(path("MST/ZkSystem.ini"));
        if (c.stamp) ZkGlobal::WriteIniString("ReMake", "Mst", path("MST/ZkSystem.ini"), c.stamp);
        EXPECT_EQ(kelst::RemakeMasterFolder("202500110001", "2"), c.count);
        if (c.count == 0) {
            EXPECT_TRUE(ui::script::shown().empty());
            continue;
        }
        EXPECT_EQ(column(path("MST/mst1_001.MDB"), "項目"), (QStringList{"1-1", "1-2"}));
        EXPECT_EQ(column(path("MST/MST1_002.mdb"), "項目"), QStringList{"Ａ"});
        // The file that could not be remade is kept as it was, and reported.
        EXPECT_EQ(content("MST/broken.MDB"), QByteArray("not a database either"));
        ASSERT_EQ(ui::script::prompts().size(), 1u);
        EXPECT_TRUE(ui::script::prompts()[0].contains("broken.MDB"));
        // The folder is stamped although broken.MDB failed.
        EXPECT_EQ(ini("MST", "ReMake", "Mst"), QStringLiteral("202500110001"));
        // The five files are the two databases, broken.MDB, notes.txt and ZkSystem.ini itself.
        EXPECT_EQ(kl_st::instance().CSMeter1()->maximum(), 5 + 10);  // every file of the folder counts
        // No backup copy of a remade master stays behind.
        EXPECT_FALSE(exists("MST/bak_mst1_001.MDB"));
    }
    ui::script::reset();
    // Neither call remakes anything, and together they give a single message.
    EXPECT_EQ(kelst::RemakeMasterFolder("", "2"), 0);
    EXPECT_EQ(kelst::RemakeMasterFolder("202600010001", "1"), 0);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("フォルダを指定してください。")});
}

}  // namespace

namespace {

// Looks in the table definition, so a missing field gives false and not a failed query. Names are
// compared exactly, with the full-width digit in 項目２.
bool hasField(const QString& path, const QString& field)
{
    jet::DatabasePtr db = jet::OpenDatabase(path);
    for (const jet::Field& f : db->GetTableDef("主テーブル").Fields)
        if (f.Name == field) return true;
    return false;
}

TEST_F(StartupTest, NumberedMasters11To16GetTheNewLayout)
{
    // 11 and 16 are the ends of the range, 10 and 17 their neighbours just outside it.
    for (const char* name : {"mst1_011.MDB", "mst1_016.MDB", "mst1_017.MDB", "mst1_010.MDB"})
        makeTable(path(QString("MST/") + name), {"項目"}, {{"駅"}, {"バス停"}});
    // With this stamp the folder remake has nothing to do, so the new field can come from
    // UpgradeMasters2025() alone.
    ZkGlobal::WriteIniString("ReMake", "Mst", path("MST/ZkSystem.ini"), "202500110001");  // remade already
    kelst::UpgradeMasters2025();
    for (const char* name : {"mst1_011.MDB", "mst1_016.MDB"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(hasField(path(QString("MST/") + name), "項目２"));
        EXPECT_EQ(column(path(QString("MST/") + name), "項目"), (QStringList{"駅", "バス停"}));
    }
    for (const char* name : {"mst1_017.MDB", "mst1_010.MDB"})
        EXPECT_FALSE(hasField(path(QString("MST/") + name), "項目２")) << name;
    EXPECT_FALSE(exists("MST/mst1_012.MDB"));  // a missing master is not created
    EXPECT_TRUE(ui::script::shown().empty());
}

}  // namespace

}  // namespace startup_test
