/*
 * Checks the schema stamp and the making of database files from a schema. A stamp is a date kept
 * as text under Ver, in a section named after the database file, in the Kelst.ini of the folder
 * that file belongs to. The fixture makes DATA/0007 and points the shared state at DATA, so data
 * file 7 has a folder and 8 has none. The last test depends on its order: create, stamp, reopen
 * and compare the layout, then create again over the same file and expect a refusal.
 */
#include "test_support.h"

#include "common/database_access.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "data/database_creators.h"
#include "data/schema_build.h"
#include "data/schema_version.h"

#include <QDir>
#include <QFile>

namespace schema_version_test {

namespace {

class SchemaVersion : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        testsupport::AppTest::SetUp();
        QDir().mkpath(path("DATA/0007"));
        // WriteDatabaseVersion is given only a number and a file name, so the folder it writes
        // under has to come from this shared state.
        kelst::State().DataFolder = path("DATA");
    }
    // Latin-1 turns each byte into one character, so plain ASCII such as Ver= can be counted
    // whatever the encoding of the rest.
    QString iniText(const QString& relative) { return QString::fromLatin1(testsupport::readBytes(path(relative))); }
};

TEST_F(SchemaVersion, StampGoesToTheFolderOfTheDataFile)
{
    EXPECT_EQ(stamps::ProgramSchemaStamp(), QStringLiteral("20251101"));
    int seven = 7, zero = 0;
    kelst::WriteDatabaseVersion(seven, "kl_012_h.MDB");
    // Number 0 stands for the data folder itself: the stamp belongs in DATA/Kelst.ini and must not
    // turn up in DATA/0007.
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
    // The whole listing is compared, so a folder made under some other name, for instance out of
    // -3, would fail here too.
    EXPECT_EQ(QDir(path("DATA")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"0007"});
}

TEST_F(SchemaVersion, SectionNamesIgnoreLetterCase)
{
    // An older stamp under the upper-case section. The write below uses lower case and must
    // replace this value instead of adding a second section.
    ZkGlobal::WriteIniString("KL_01.MDB", "Ver", path("DATA/0007/Kelst.ini"), "20130101");
    int seven = 7;
    kelst::WriteDatabaseVersion(seven, "kl_01.MDB");
    EXPECT_EQ(stamps::ReadDatabaseVersion(path("DATA/0007"), "KL_01.MDB"), QStringLiteral("20251101"));
    EXPECT_EQ(iniText("DATA/0007/Kelst.ini").count("Ver="), 1);
}

TEST_F(SchemaVersion, StampsCompareAsText)
{
    // The last row tells text from number: 2025110 and 20251001 first differ at the sixth
    // character, 1 against 0, so the shorter stamp counts as later although it is the smaller
    // number. An empty stamp or an empty required date is not up to date.
    const struct {
        const char* stamp;
        const char* required;
        bool upToDate;
    } cases[] = {
        {"20130704", "20130704", true}, {"20130703", "20130704", false}, {"", "20130704", false},
        {"20251101", "", false},        {"20251101", "20251001", true},  {"2025110", "20251001", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stamps::IsSchemaUpToDate(c.stamp, c.required), c.upToDate) << c.stamp << " / " << c.required;
}

TEST_F(SchemaVersion, CreationFollowsTheConventions)
{
    using namespace schema::build;
    schema::DatabaseSchema schema;
    schema.tables.push_back({s(u"主テーブル"),
                             SiteKeyFields() + std::vector<schema::FieldDef>{D(u"標準宅地番号№"), D(u"最寄駅ｍ", u"0"),
                                                                             I(u"確定フラグ"), M(u"備考")},
                             {SiteKeyPrimary(), Idx(u"IDX2", false, {u"標準宅地番号№"})}});
    const std::vector<schema::FieldDef>& fields = schema.tables[0].fields;
    jet::DatabasePtr slot;
    const QString p = path("DATA/0007/kl_012_h.MDB");
    schema::CreateDatabaseFromSchema(schema, p, slot);
    ASSERT_TRUE(slot);
    EXPECT_TRUE(slot->IsOpen());
    // The creator hands the database over open, so the caller closes it before the file is opened
    // again below.
    DAV_EVI::CloseDatabase(slot);
    // The layout alone stamps nothing; the stamp is the caller's.
    EXPECT_EQ(stamps::ReadDatabaseVersion(path("DATA/0007"), "kl_012_h.MDB"), QString());
    int seven = 7;
    kelst::WriteDatabaseVersion(seven, "kl_012_h.MDB");
    EXPECT_EQ(stamps::ReadDatabaseVersion(path("DATA/0007"), "kl_012_h.MDB"), QStringLiteral("20251101"));

    jet::DatabasePtr db;
    ASSERT_EQ(DAV_EVI::OpenDatabase(db, p), -1);  // no password
    const jet::TableDef t = db->GetTableDef("主テーブル");
    // Stops the test on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(t.Fields.size(), fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(t.Fields[i].Name, fields[i].name);
        EXPECT_EQ(t.Fields[i].Type, fields[i].type);
        // Text and memo fields accept an empty string; a field of another type must have the flag
        // off.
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
    // The schema spells this field with a full-width ｍ; the lookup with a plain m has to find it.
    EXPECT_GE(rs->FieldIndex("最寄駅m"), 0);
    rs->AddNew();
    // AddNew fills the row with the defaults: the text "0" of the schema arrives as the number
    // 0.0. The row is then dropped unsaved.
    EXPECT_EQ(rs->Value("最寄駅m"), vb::Variant(0.0));
    rs->CancelUpdate();
    DAV_EVI::CloseDatabase(db);

    // Gives the error number, or 0 when nothing was thrown, so a creation that wrongly succeeds
    // fails the comparison.
    auto errorOf = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const vb::Error& e) {
            return e.number();
        }
        // The L matters: both returns of the lambda must have the same type, and number() is a
        // long.
        return 0L;
    };
    // Again over the existing file: refused, the file untouched.
    const QByteArray before = testsupport::readBytes(p);
    EXPECT_EQ(errorOf([&] { schema::CreateDatabaseFromSchema(schema, p, slot); }), jet::err::DatabaseExists);
    EXPECT_EQ(testsupport::readBytes(p), before);

    // A named creator stamps once the file is made and leaves the slot closed;
    // refused over an existing file, it leaves file and stamp as they were.
    const QString h = path("DATA/0007/kl_013_h.MDB");
    kelst::CreateSiteRecordDatabase(seven, h, slot, "kl_013_h.MDB");
    ASSERT_TRUE(slot);
    EXPECT_FALSE(slot->IsOpen());
    EXPECT_EQ(stamps::ReadDatabaseVersion(path("DATA/0007"), "kl_013_h.MDB"), QStringLiteral("20251101"));
    // A stamp the program would not write itself. Were the refused creation to stamp anyway,
    // 20000101 would become 20251101; with the current stamp left in place that would go unseen.
    ZkGlobal::WriteIniString("kl_013_h.MDB", "Ver", path("DATA/0007/Kelst.ini"), "20000101");
    const QByteArray beforeH = testsupport::readBytes(h);
    EXPECT_EQ(errorOf([&] { kelst::CreateSiteRecordDatabase(seven, h, slot, "kl_013_h.MDB"); }),
              jet::err::DatabaseExists);
    EXPECT_EQ(testsupport::readBytes(h), beforeH);
    EXPECT_EQ(stamps::ReadDatabaseVersion(path("DATA/0007"), "kl_013_h.MDB"), QStringLiteral("20000101"));
}

}  // namespace

}  // namespace schema_version_test
