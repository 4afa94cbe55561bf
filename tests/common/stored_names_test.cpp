// The names of the settings files, a data file's database files and the tables, each
// kept in one place: the spelling the files are stored under, and the kind the upgrade
// takes a file of that name for.

#include "test_support.h"

#include "common/data_file_folder.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "data/schema.h"
#include "data/upgrade_routing.h"

#include <functional>

namespace stored_names_test {

namespace {

using upgrade::Kind;

struct SettingsCase {
    std::function<QString(const QString&)> path;
    const char* name;
};

TEST(StoredNames, EachSettingsFileOfAFolderHasItsStoredName)
{
    const SettingsCase cases[] = {
        {kelst::SettingsFilePath, "Kelst.ini"},
        {kelst::SystemSettingsFilePath, "ZkSystem.ini"},
        {kelst::ProgramSettingsFilePath, "ZkKelst.ini"},
        {kelst::FolderSettingsFilePath, "SETFOLDER.Ini"},
        {kelst::WindowPositionsFilePath, "WindowPos.ini"},
    };
    for (const SettingsCase& c : cases) {
        EXPECT_EQ(c.path(QStringLiteral("/app")), QStringLiteral("/app/") + QString::fromLatin1(c.name));
        // A folder given with its separator gets no second one.
        EXPECT_EQ(c.path(QStringLiteral("/app/")), QStringLiteral("/app/") + QString::fromLatin1(c.name));
    }
}

struct DatabaseCase {
    const QString& name;
    const char* stored;
    Kind upgradeKind;
};

TEST(StoredNames, EachDatabaseFileOfADataFileHasItsStoredNameAndItsUpgrade)
{
    const DatabaseCase cases[] = {
        {kelst::kTitleFileName, "kl_01.MDB", Kind::Header},
        {kelst::kFileListName, "kl_FILE.MDB", Kind::FileList},
        {kelst::kChangeRateStoreName, "kl_05.MDB", Kind::Table05},
        {kelst::kRankListStoreName, "kl_07.MDB", Kind::Table07},
        {kelst::kBlockRankStoreName, "kl_072.MDB", Kind::Table072},
        {kelst::kContactPairsName, "kl_opt1.MDB", Kind::Opt1},
        {kelst::kBenchmarkSitesName, "kl_opt2.MDB", Kind::Opt2},
        {kelst::kNeighbourPricesName, "kl_opt3.MDB", Kind::Opt3},
        {kelst::kBoundaryPairsName, "kl_ken_03.MDB", Kind::BorderAdjustment},
        {kelst::kPrintPatternsName, "kl_Ken_02_Pat.MDB", Kind::Unknown},
    };
    for (const DatabaseCase& c : cases) {
        EXPECT_EQ(c.name, QString::fromLatin1(c.stored));
        // Found whatever the letter case of the file on the disk.
        EXPECT_EQ(upgrade::RouteFor(QString::fromLatin1(c.stored).toUpper(), QStringLiteral("/d/DATA/0001")).kind,
                  c.upgradeKind)
            << c.stored;
        EXPECT_EQ(upgrade::RouteFor(QString::fromLatin1(c.stored).toLower(), QStringLiteral("/d/DATA/0001")).kind,
                  c.upgradeKind)
            << c.stored;
    }
}

using DataFileFolders = testsupport::AppTest;

TEST_F(DataFileFolders, AFolderIsTheNumberInFourDigitsUnderTheDataFolder)
{
    kelst::State().DataFolder = QStringLiteral("/d/DATA");
    EXPECT_EQ(kelst::DataFileFolderName(7), QStringLiteral("0007"));
    EXPECT_EQ(kelst::DataFileFolderName(300), QStringLiteral("0300"));
    EXPECT_EQ(kelst::DataFileFolder(12), QStringLiteral("/d/DATA/0012"));
    kelst::State().CurrentDataFileNumber = 5;
    EXPECT_EQ(kelst::TitleFilePath(kelst::CurrentDataFileFolder()), QStringLiteral("/d/DATA/0005/kl_01.MDB"));
}

TEST(StoredNames, TablesAreNamedAsTheFilesStoreThem)
{
    auto names = [](const schema::DatabaseSchema& s) {
        QStringList out;
        for (const schema::TableDef& t : s.tables) out << t.name;
        return out;
    };
    EXPECT_EQ(names(schema::Header()), (QStringList{testsupport::u8("主テーブル"), testsupport::u8("サブテーブル１"),
                                                    testsupport::u8("サブテーブル２")}));
    EXPECT_EQ(names(schema::SiteRecord()), (QStringList{testsupport::u8("主テーブル"), testsupport::u8("サブテーブル")}));
    EXPECT_EQ(names(*schema::SettingsMaster(1)), QStringList{testsupport::u8("設定事項")});
    EXPECT_EQ(schema::BorderMarkerTable().name, QStringLiteral("T_VAR"));
}

}  // namespace

}  // namespace stored_names_test
