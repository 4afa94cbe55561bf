#include "test_support.h"

#include "common/database_access.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "data/database_creation.h"
#include "data/schema_version.h"

#include <QDir>
#include <QFile>

namespace {

class SchemaVersion : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        testsupport::AppTest::SetUp();
        QDir().mkpath(path("DATA/0007"));
        kelst::State().DataFolder = path("DATA");
    }
    QString iniText(const QString& relative) { return QString::fromLatin1(testsupport::readBytes(path(relative))); }
};

TEST_F(SchemaVersion, StampGoesToTheFolderOfTheDataFile)
{
    EXPECT_EQ(kelst::ProgramSchemaStamp(), QStringLiteral("20251101"));
    int seven = 7, zero = 0;
    kelst::WriteDatabaseVersion(seven, "kl_012_h.MDB");
    kelst::WriteDatabaseVersion(zero, "kl_FILE.MDB");
    EXPECT_EQ(seven, 7);
    EXPECT_EQ(ZkGlobal::ReadIniString("kl_012_h.MDB", "Ver", path("DATA/0007/Kelst.ini")), QStringLiteral("20251101"));
    EXPECT_EQ(ZkGlobal::ReadIniString("kl_FILE.MDB", "Ver", path("DATA/Kelst.ini")), QStringLiteral("20251101"));
    EXPECT_EQ(ZkGlobal::ReadIniString("kl_FILE.MDB", "Ver", path("DATA/0007/Kelst.ini")), QString());
    // No such data-file folder: the stamp is lost, nothing is created.
    int missing = 8, negative = -3;
    kelst::WriteDatabaseVersion(missing, "kl_01.MDB");
    kelst::WriteDatabaseVersion(negative, "kl_01.MDB");
    EXPECT_FALSE(QFile::exists(path("DATA/0008")));
    EXPECT_EQ(QDir(path("DATA")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"0007"});
}

TEST_F(SchemaVersion, SectionNamesIgnoreLetterCase)
{
    ZkGlobal::WriteIniString("KL_01.MDB", "Ver", path("DATA/0007/Kelst.ini"), "20130101");
    int seven = 7;
    kelst::WriteDatabaseVersion(seven, "kl_01.MDB");
    EXPECT_EQ(kelst::ReadDatabaseVersion(path("DATA/0007"), "KL_01.MDB"), QStringLiteral("20251101"));
    EXPECT_EQ(iniText("DATA/0007/Kelst.ini").count("Ver="), 1);
}

TEST_F(SchemaVersion, StampsCompareAsText)
{
    const struct {
        const char* stamp;
        const char* required;
        bool upToDate;
    } cases[] = {
        {"20130704", "20130704", true}, {"20130703", "20130704", false}, {"", "20130704", false},
        {"20251101", "", false},        {"20251101", "20251001", true},  {"2025110", "20251001", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kelst::IsSchemaUpToDate(c.stamp, c.required), c.upToDate) << c.stamp << " / " << c.required;
}

TEST_F(SchemaVersion, CreationFollowsTheConventions)
{
    int seven = 7;
    jet::DatabasePtr slot;
    const QString p = path("DATA/0007/kl_012_h.MDB");
    std::vector<kelst::FieldSpec> fields = kelst::SiteKeyFields();
    fields.push_back({"標準宅地番号№", jet::dbDouble});
    fields.push_back({"最寄駅ｍ", jet::dbDouble, 0, true});
    fields.push_back({"確定フラグ", jet::dbInteger});
    fields.push_back({"備考", jet::dbMemo});
    kelst::CreateDatabaseFile(seven, p, slot, {{"主テーブル", fields, kelst::SiteKeyNames(), {"標準宅地番号№"}}}, "kl_012_h.MDB");
    ASSERT_TRUE(slot);
    EXPECT_FALSE(slot->IsOpen());
    EXPECT_EQ(kelst::ReadDatabaseVersion(path("DATA/0007"), "kl_012_h.MDB"), QStringLiteral("20251101"));

    jet::DatabasePtr db;
    ASSERT_EQ(DAV_EVI::OpenDatabase(db, p), -1);  // no password
    const jet::TableDef t = db->GetTableDef("主テーブル");
    ASSERT_EQ(t.Fields.size(), fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(t.Fields[i].Name, fields[i].name);
        EXPECT_EQ(t.Fields[i].Type, fields[i].type);
        EXPECT_EQ(t.Fields[i].AllowZeroLength, fields[i].type == jet::dbText || fields[i].type == jet::dbMemo);
        EXPECT_FALSE(t.Fields[i].Required);
    }
    EXPECT_EQ(t.Fields[1].Size, 255);
    EXPECT_EQ(t.Fields[6].DefaultValue, QStringLiteral("0"));
    ASSERT_EQ(t.Indexes.size(), 2u);
    EXPECT_TRUE(t.Indexes[0].Primary);
    EXPECT_FALSE(t.Indexes[1].Primary || t.Indexes[1].Unique);
    auto rs = db->OpenRecordset("主テーブル");
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_GE(rs->FieldIndex("標準宅地番号1"), 0);
    EXPECT_GE(rs->FieldIndex("最寄駅m"), 0);
    rs->AddNew();
    EXPECT_EQ(rs->Value("最寄駅m"), vb::Variant(0.0));
    rs->CancelUpdate();
    DAV_EVI::CloseDatabase(db);

    // Again over the existing file: refused, file and stamp untouched.
    ZkGlobal::WriteIniString("kl_012_h.MDB", "Ver", path("DATA/0007/Kelst.ini"), "20000101");
    const QByteArray before = testsupport::readBytes(p);
    long error = 0;
    try {
        kelst::CreateDatabaseFile(seven, p, slot, {{"主テーブル", fields, kelst::SiteKeyNames(), {}}}, "kl_012_h.MDB");
    } catch (const vb::Error& e) {
        error = e.number();
    }
    EXPECT_EQ(error, jet::err::DatabaseExists);
    EXPECT_EQ(testsupport::readBytes(p), before);
    EXPECT_EQ(kelst::ReadDatabaseVersion(path("DATA/0007"), "kl_012_h.MDB"), QStringLiteral("20000101"));

    // Without a version key nothing is stamped.
    kelst::CreateDatabaseFile(seven, path("DATA/0007/BUN_001.MDB"), slot, {{"主テーブル", {{"行番号", jet::dbDouble}}, {"行番号"}, {}}}, "");
    EXPECT_EQ(kelst::ReadDatabaseVersion(path("DATA/0007"), "BUN_001.MDB"), QString());
}

}  // namespace
