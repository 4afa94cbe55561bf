// The names of the settings files, a data file's database files, the masters and the
// tables, each kept in one place: the spelling the files are stored under, and the kind
// the upgrade takes a file of that name for.

#include "test_support.h"

#include "common/data_file_folder.h"
#include "common/master_file_names.h"
#include "common/municipality_files.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "data/schema.h"
#include "data/upgrade_routing.h"
#include "platform/fs/wildcard.h"

#include <functional>
#include <utility>

namespace stored_names_test {

namespace {

using upgrade::Kind;

// Pairs a function that builds a path from a folder with the file name expected at its end.
struct SettingsCase {
    std::function<QString(const QString&)> path;
    const char* name;
};

// The comparison minds letter case, so it fixes the spelling under which a new file is created,
// such as the small last letters of SETFOLDER.Ini.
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
        // Both /app and /app/ have to give /app/Kelst.ini.
        EXPECT_EQ(c.path(QStringLiteral("/app")), QStringLiteral("/app/") + QString::fromLatin1(c.name));
        // A folder given with its separator gets no second one.
        EXPECT_EQ(c.path(QStringLiteral("/app/")), QStringLiteral("/app/") + QString::fromLatin1(c.name));
    }
}

// name is the constant the program uses, stored the same name spelt out here. Keeping them apart
// makes a changed constant fail the test; files already on users' disks would no longer be found
// under it.
struct DatabaseCase {
    QString name;
    const char* stored;
    Kind upgradeKind;
};

TEST(StoredNames, EachDatabaseFileOfADataFileHasItsStoredNameAndItsUpgrade)
{
    // The print patterns file has a stored name but no upgrade of its own, so its route is
    // expected to be Unknown. The other rows each lead to a kind of their own.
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

TEST(StoredNames, EachMunicipalityFileIsUpgradedAsItsKind)
{
    // Ties the kind used for building a file name to the kind the upgrade recognises from that
    // name. A new municipality file has to be known on both sides, or its name would be built but
    // not routed.
    const std::pair<kelst::MunicipalityFileKind, Kind> cases[] = {
        {kelst::SiteRecordFile, Kind::SiteRecord},         {kelst::MemoPriceFile, Kind::MemoPrice},
        {kelst::FreeColumnFile, Kind::FreeColumn},         {kelst::RankingFile, Kind::Ranking},
        {kelst::CorrectionRateFile, Kind::CorrectionRate}, {kelst::GroupFile, Kind::Group},
    };
    for (const auto& [fileKind, upgradeKind] : cases) {
        // Three- and four-digit municipality numbers, in any letter case on the disk.
        for (const double number : {12.0, 1201.0}) {
            // The number is padded to at least three digits and not cut: 12 becomes 012, while
            // 1201 keeps its four.
            const QString name = kelst::MunicipalityFileName(number, fileKind);
            EXPECT_EQ(upgrade::RouteFor(name.toUpper(), QStringLiteral("/d/DATA/0001")).kind, upgradeKind)
                << name.toStdString();
            EXPECT_EQ(upgrade::RouteFor(name.toLower(), QStringLiteral("/d/DATA/0001")).kind, upgradeKind)
                << name.toStdString();
            // A required date must exist for each of these files; without one there would be
            // nothing to compare its stamp with.
            EXPECT_TRUE(upgrade::RequiredDateInDataFile(name).has_value()) << name.toStdString();
        }
    }
    // The loop above would still pass if the builder and the router changed together. These two
    // literals pin the actual spelling, with the kind at the end as a letter or a digit.
    EXPECT_EQ(kelst::MunicipalityFileName(12, kelst::SiteRecordFile), QStringLiteral("kl_012_h.MDB"));
    EXPECT_EQ(kelst::MunicipalityFileName(1201, kelst::GroupFile), QStringLiteral("kl_1201_8.MDB"));
}

// The route depends on the folder as well as the name, so each master carries its own. codeKind is
// the number of the code master and 0 for a master of another sort.
struct MasterCase {
    QString name;
    const char* stored;
    const char* folder;  // the default folder the master is kept in
    Kind upgradeKind;
    int codeKind;
};

TEST(StoredNames, EachMasterHasItsStoredNameAndIsUpgradedByItsFolder)
{
    // For code masters 3 to 5 the first digit is the kind and the next two are the second
    // argument: 3 and 9 give code_309, 4 and 47 give code_447. For kind 2 the second argument
    // leaves no trace: 2 and 13 still give code_002.
    const MasterCase cases[] = {
        {kelst::CodeMasterFileName(1), "code_001.MDB", "CODE", Kind::CodeMaster, 1},
        {kelst::CodeMasterFileName(2, 13), "code_002.MDB", "CODE", Kind::CodeMaster, 2},
        {kelst::CodeMasterFileName(3, 9), "code_309.MDB", "CODE", Kind::CodeMaster, 3},
        {kelst::CodeMasterFileName(4, 47), "code_447.MDB", "CODE", Kind::CodeMaster, 4},
        {kelst::CodeMasterFileName(5, 12), "code_512.MDB", "CODE", Kind::CodeMaster, 5},
        {kelst::NumberMasterFileName(27), "mst1_027.MDB", "MST", Kind::NumberMaster, 0},
        {kelst::kSettingsMasterName, "SET_001.MDB", "MST", Kind::SettingsMaster, 0},
        {kelst::SentenceMasterFileName(8), "BUN_008.MDB", "BUN", Kind::TextMaster, 0},
    };
    for (const MasterCase& c : cases) {
        EXPECT_EQ(c.name, QString::fromLatin1(c.stored));
        const QString folder = QStringLiteral("/app/") + QString::fromLatin1(c.folder);
        for (const QString& onDisk : {c.name.toUpper(), c.name.toLower()}) {
            // One lookup gives both answers. For code_309.MDB in CODE the kind is CodeMaster and
            // codeKind is 3, read the same from capitals and small letters.
            const upgrade::Route route = upgrade::RouteFor(onDisk, folder);
            EXPECT_EQ(route.kind, c.upgradeKind) << c.stored;
            EXPECT_EQ(route.codeKind, c.codeKind) << c.stored;
        }
    }
    // The folder is given once without its separator and once with it; neither path may lack one
    // or get two.
    EXPECT_EQ(kelst::CodeMasterFilePath(QStringLiteral("/app/CODE"), 3, 9), QStringLiteral("/app/CODE/code_309.MDB"));
    EXPECT_EQ(kelst::NumberMasterFilePath(QStringLiteral("/app/MST/"), 1), QStringLiteral("/app/MST/mst1_001.MDB"));
    // The name alone, without the .MDB that the file name of the same master has.
    EXPECT_EQ(kelst::SentenceMasterName(3), QStringLiteral("BUN_003"));
}

TEST(StoredNames, AMasterPatternTakesItsOwnFilesOnly)
{
    struct Case {
        QString pattern;
        QString name;
        bool taken;
    };
    // A pattern with a kind takes only names with that digit after code_: with 3 it accepts
    // code_312 and refuses code_412, and also code_001, whose first digit is 0. The mixed letter
    // case in the names checks that matching ignores it.
    const Case cases[] = {
        {kelst::CodeMasterPattern(), QStringLiteral("CODE_001.mdb"), true},
        {kelst::CodeMasterPattern(), QStringLiteral("mst1_001.MDB"), false},
        {kelst::CodeMasterPattern(3), QStringLiteral("code_312.MDB"), true},
        {kelst::CodeMasterPattern(3), QStringLiteral("code_412.MDB"), false},
        {kelst::CodeMasterPattern(3), QStringLiteral("code_001.MDB"), false},
        {kelst::CodeMasterPattern(4), QStringLiteral("code_438.mdb"), true},
        {kelst::NumberMasterPattern(), QStringLiteral("MST1_027.MDB"), true},
        {kelst::NumberMasterPattern(), QStringLiteral("SET_001.MDB"), false},
        {kelst::SentenceMasterPattern(), QStringLiteral("bun_001.mdb"), true},
        {kelst::SentenceMasterPattern(), QStringLiteral("VQBN_001.MDB"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fs::fileWildcardMatch(c.name, c.pattern), c.taken)
            << c.pattern.toStdString() << " " << c.name.toStdString();
}

using DataFileFolders = testsupport::AppTest;

TEST_F(DataFileFolders, AFolderIsTheNumberInFourDigitsUnderTheDataFolder)
{
    // These functions only put text together, so the folder need not exist. The padding is to four
    // digits: 7 gives 0007 and 300 gives 0300.
    kelst::State().DataFolder = QStringLiteral("/d/DATA");
    EXPECT_EQ(kelst::DataFileFolderName(7), QStringLiteral("0007"));
    EXPECT_EQ(kelst::DataFileFolderName(300), QStringLiteral("0300"));
    EXPECT_EQ(kelst::DataFileFolder(12), QStringLiteral("/d/DATA/0012"));
    // The current folder follows the number in the shared state at the time of the call: 5 leads
    // to /d/DATA/0005, and the title file is then looked for inside it.
    kelst::State().CurrentDataFileNumber = 5;
    EXPECT_EQ(kelst::TitleFilePath(kelst::CurrentDataFileFolder()), QStringLiteral("/d/DATA/0005/kl_01.MDB"));
}

// Names and routes taken while the program starts, before main: a table of another
// file built at start reads them so. (This file's objects are made before those of
// the libraries it links statically.)
const QString kCodeMastersAtStart = kelst::CodeMasterPattern(3);
const QString kNumberMasterAtStart = kelst::NumberMasterFileName(27);
const QString kSentenceMasterAtStart = kelst::SentenceMasterFileName(8);
// A route is worked out once, here, and the constant keeps it. If the lookup relied on a table
// that is itself built during the start, it could find that table still empty and the wrong kind
// would stay for the whole run.
const Kind kTitleFileKindAtStart = upgrade::RouteFor(QStringLiteral("kl_01.MDB"), QStringLiteral("/d/DATA/0001")).kind;
const Kind kSiteRecordKindAtStart =
    upgrade::RouteFor(QStringLiteral("kl_012_h.MDB"), QStringLiteral("/d/DATA/0001")).kind;

// Compares the constants taken before main. Calling the functions again here would prove nothing,
// since by now everything they rely on has been built.
TEST(StoredNames, NamesAndRoutesAreWholeWhileTheProgramStarts)
{
    EXPECT_EQ(kCodeMastersAtStart, QStringLiteral("code_3*.MDB"));
    EXPECT_EQ(kNumberMasterAtStart, QStringLiteral("mst1_027.MDB"));
    EXPECT_EQ(kSentenceMasterAtStart, QStringLiteral("BUN_008.MDB"));
    EXPECT_EQ(kTitleFileKindAtStart, Kind::Header);
    EXPECT_EQ(kSiteRecordKindAtStart, Kind::SiteRecord);
}

TEST(StoredNames, TablesAreNamedAsTheFilesStoreThem)
{
    // Lists the table names in the order the schema holds them, so the comparisons below also fail
    // when tables change places.
    auto names = [](const schema::DatabaseSchema& s) {
        QStringList out;
        for (const schema::TableDef& t : s.tables) out << t.name;
        return out;
    };
    // The digits in the subtable names are full-width. A plain 1 or 2 would be a different string
    // here and fail.
    EXPECT_EQ(names(schema::Header()), (QStringList{testsupport::u8("主テーブル"), testsupport::u8("サブテーブル１"),
                                                    testsupport::u8("サブテーブル２")}));
    EXPECT_EQ(names(schema::SiteRecord()),
              (QStringList{testsupport::u8("主テーブル"), testsupport::u8("サブテーブル")}));
    // The result is dereferenced unchecked, so 1 has to be a number that has a schema.
    EXPECT_EQ(names(*schema::SettingsMaster(1)), QStringList{testsupport::u8("設定事項")});
    EXPECT_EQ(schema::BorderMarkerTable().name, QStringLiteral("T_VAR"));
}

}  // namespace

}  // namespace stored_names_test
