// Files of the earlier edition turned into the system's own: the real reader on
// public sample files, the field mapping of the system's layouts behind a scripted
// reader, failures that leave the target as it was, and the offer made when such a
// file is opened.

#include "old_edition.h"
#include "test_support.h"

#include "common/database_access.h"
#include "common/runtime_state.h"
#include "data/jet_conversion.h"
#include "data/schema.h"
#include "data/schema_version.h"
#include "platform/ini/ini.h"
#include "platform/ui/message.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace jet_conversion_test {

namespace {

using kelst::jetconv::Outcome;

class JetConversionTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        kelst::State().DataFolder = path(QStringLiteral("DATA"));
        kelst::State().MasterFolder = path(QStringLiteral("MST"));
        kelst::State().TextMasterFolder = path(QStringLiteral("BUN"));
        kelst::State().CodeFolder = path(QStringLiteral("CODE"));
        QDir().mkpath(path(QStringLiteral("DATA/0001")));
    }

    // Copies a sample file into the test's folder under another name.
    QString copyFixture(const QString& name, const QString& as)
    {
        const QString target = path(as);
        QFile::copy(testsupport::jetFixture(name), target);
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return target;
    }
};

TEST_F(JetConversionTest, SampleFileOfUnknownKindKeepsItsTablesDatesAndTexts)
{
    const QString target = path(QStringLiteral("DATA/0001/DateTest.MDB"));
    const Outcome done =
        kelst::jetconv::ConvertFile(testsupport::jetFixture(QStringLiteral("DateTestDatabase.mdb")), target, 1);
    ASSERT_TRUE(done.ok) << done.report.toStdString();
    EXPECT_EQ(done.rows, 6);

    auto db = jet::OpenDatabase(target);
    const jet::TableDef def = db->GetTableDef(QStringLiteral("DateTest"));
    ASSERT_EQ(def.Fields.size(), 6u);
    EXPECT_EQ(def.Fields[1].Type, jet::dbDate);
    EXPECT_EQ(def.Fields[4].Type, jet::dbMemo);
    EXPECT_EQ(def.Fields[5].Type, jet::dbText);
    EXPECT_EQ(def.Fields[5].Size, 255);
    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM DateTest ORDER BY IDCol"), jet::dbOpenSnapshot);
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(rs->Value(QStringLiteral("DateTimeCol")).dateValue().day(), QDate(2021, 12, 2));
    rs->MoveNext();
    EXPECT_EQ(rs->Value(QStringLiteral("DateCol")).dateValue().day(), QDate(9999, 1, 1));
    rs->Move(4);
    EXPECT_EQ(rs->Value(QStringLiteral("LongTextCol")).toText(), QStringLiteral("New line\r\nin field"));
}

TEST_F(JetConversionTest, Jet3SampleKeepsEveryRowAndItsPrimaryKey)
{
    jetread::Database old;
    ASSERT_TRUE(jetread::ReadDatabase(testsupport::jetFixture(QStringLiteral("nwind.mdb")), old).ok);
    const QString target = path(QStringLiteral("DATA/0001/nwind.mdb"));
    const Outcome done = kelst::jetconv::ConvertFile(testsupport::jetFixture(QStringLiteral("nwind.mdb")), target, 1);
    ASSERT_TRUE(done.ok) << done.report.toStdString();
    EXPECT_EQ(done.refused, 0);

    auto db = jet::OpenDatabase(target);
    long total = 0;
    for (const jetread::Table& t : old.tables) {
        ASSERT_TRUE(db->HasTable(t.name)) << t.name.toStdString();
        auto rs = db->OpenRecordset(QStringLiteral("SELECT COUNT(*) AS n FROM [%1]").arg(t.name), jet::dbOpenSnapshot);
        EXPECT_EQ(static_cast<size_t>(rs->Value(0).numberValue()), t.rows.size()) << t.name.toStdString();
        total += static_cast<long>(t.rows.size());
    }
    EXPECT_EQ(done.rows, total);
    const jet::TableDef employees = db->GetTableDef(QStringLiteral("Employees"));
    bool primary = false;
    for (const jet::Index& ix : employees.Indexes)
        if (ix.Primary) primary = ix.Fields == QStringList{QStringLiteral("EmployeeID")};
    EXPECT_TRUE(primary);
    // The key holds: a second row with a taken number is refused.
    auto rs = db->OpenRecordset(QStringLiteral("Employees"), jet::dbOpenTable);
    rs->AddNew();
    rs->SetValue(QStringLiteral("EmployeeID"), vb::Variant(std::int32_t(1)));
    rs->SetValue(QStringLiteral("LastName"), vb::Variant(QStringLiteral("x")));
    try {
        rs->Update();
        ADD_FAILURE() << "a duplicate key was taken";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), jet::err::DuplicateKey);
    }
}

// The site-record file of the earlier edition lacks the fields added since and
// carries one the system no longer has: the rows arrive field by field by name, the
// new fields take their defaults, and the file is stamped as current.
TEST_F(JetConversionTest, SiteRecordFileOfTheEarlierLayoutArrivesFieldByField)
{
    const auto& layout = schema::SiteRecord();
    const QStringList added2025 = {QStringLiteral("標準比準高低差№"), QStringLiteral("標準比準高低差"),
                                   QStringLiteral("対象比準高低差№"), QStringLiteral("対象比準高低差"),
                                   QStringLiteral("予備文字"),        QStringLiteral("予備数字")};
    jetread::Database old;
    old.engineVersion = 4;
    old.tables.push_back(oldedition::tableOf(layout.tables[0], added2025, {QStringLiteral("旧備考")}));
    old.tables.push_back(oldedition::tableOf(layout.tables[1]));
    jetread::Table& main = old.tables[0];
    auto key = [](double no, const char16_t* site) {
        return std::map<QString, vb::Variant>{{QStringLiteral("市区町村№"), vb::Variant(no)},
                                              {QStringLiteral("市区町村"), vb::Variant(QStringLiteral("千代田区"))},
                                              {QStringLiteral("標準宅地番号"), vb::Variant(QString::fromUtf16(site))},
                                              {QStringLiteral("標準宅地番号１"), vb::Variant(0.0)},
                                              {QStringLiteral("標準宅地番号２"), vb::Variant(0.0)}};
    };
    auto first = key(101, u"1");
    first[QStringLiteral("旧備考")] = vb::Variant(QStringLiteral("消える"));
    oldedition::addRow(main, first);
    oldedition::addRow(main, key(101, u"2"));

    const QString file = path(QStringLiteral("DATA/0001/kl_101_h.MDB"));
    const Outcome done =
        kelst::jetconv::WriteConverted(old, file, QStringLiteral("kl_101_h.MDB"), path(QStringLiteral("DATA/0001")), 1);
    ASSERT_TRUE(done.ok) << done.report.toStdString();
    EXPECT_EQ(done.rows, 2);
    EXPECT_EQ(done.refused, 0);

    auto db = jet::OpenDatabase(file);
    const jet::TableDef def = db->GetTableDef(QStringLiteral("主テーブル"));
    EXPECT_EQ(def.Fields.size(), layout.tables[0].fields.size());  // the creator's layout, not the old one
    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM 主テーブル ORDER BY 標準宅地番号"), jet::dbOpenSnapshot);
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(rs->Value(QStringLiteral("市区町村")).toText(), QStringLiteral("千代田区"));
    EXPECT_EQ(rs->FieldIndex(QStringLiteral("旧備考")), -1);
    const schema::FieldDef* spare = layout.tables[0].field(QStringLiteral("予備数字"));
    ASSERT_NE(spare, nullptr);
    const vb::Variant fresh = rs->Value(QStringLiteral("予備数字"));
    if (spare->defaultValue.isEmpty()) {
        EXPECT_TRUE(fresh.isNull());
    } else EXPECT_DOUBLE_EQ(fresh.numberValue(), spare->defaultValue.toDouble());
    rs->MoveLast();
    EXPECT_EQ(rs->RecordCount(), 2);
    db->Close();

    const QString stamp = ini::readString(path(QStringLiteral("DATA/0001/Kelst.ini")), QStringLiteral("kl_101_h.MDB"),
                                          QStringLiteral("Ver"));
    EXPECT_EQ(stamp, stamps::ProgramSchemaStamp());
}

// A row the new table refuses (the same key twice, a key without its value) is
// not dropped without a word: the file is not converted, as when a table cannot be
// read whole, and the report names the table. Opened where it stands, the old file
// stays as it was and no new file or stamp is left.
TEST_F(JetConversionTest, ARowTheNewTableRefusesRefusesTheConversionAndNamesTheTable)
{
    const auto& layout = schema::SiteRecord();
    auto site = [](const char16_t* number) {
        return std::map<QString, vb::Variant>{
            {QStringLiteral("市区町村№"), vb::Variant(101.0)},
            {QStringLiteral("市区町村"), vb::Variant(QStringLiteral("東牟婁郡那智勝浦町"))},
            {QStringLiteral("標準宅地番号"), vb::Variant(QString::fromUtf16(number))},
            {QStringLiteral("標準宅地番号１"), vb::Variant(0.0)},
            {QStringLiteral("標準宅地番号２"), vb::Variant(0.0)}};
    };
    struct Case {
        const char* what;
        std::vector<std::map<QString, vb::Variant>> rows;
        int refused;
    };
    auto withoutKey = site(u"3");
    withoutKey.erase(QStringLiteral("標準宅地番号"));
    const Case cases[] = {
        {"the same key twice", {site(u"1"), site(u"2"), site(u"1")}, 1},
        {"a key without its value", {site(u"1"), withoutKey}, 1},
        {"every row after the first refused", {site(u"1"), site(u"1"), site(u"1")}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jetread::Database old;
        old.engineVersion = 4;
        old.tables.push_back(oldedition::tableOf(layout.tables[0]));
        for (const auto& row : c.rows) oldedition::addRow(old.tables[0], row);
        const QString file = path(QStringLiteral("DATA/0001/kl_101_h.MDB"));
        const Outcome done = kelst::jetconv::WriteConverted(old, file, QStringLiteral("kl_101_h.MDB"),
                                                            path(QStringLiteral("DATA/0001")), 1);
        EXPECT_FALSE(done.ok);
        EXPECT_EQ(done.refused, c.refused);
        EXPECT_EQ(
            done.report,
            QStringLiteral(
                "kl_101_h.MDB を新しい形式に変換できませんでした。\r\n\r\n表「主テーブル」の %1 行のうち %2 行を新しい形式の表に書き込めませんでした（同じキーの行があるか、キーの値がありません）。")
                .arg(c.rows.size())
                .arg(c.refused));
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_TRUE(ini::readString(path(QStringLiteral("DATA/0001/Kelst.ini")), QStringLiteral("kl_101_h.MDB"),
                                    QStringLiteral("Ver"))
                        .isEmpty());
    }

    // Opened where it stands: the old file stays, the user reads which table.
    const QString file = copyFixture(QStringLiteral("DateTestDatabase.mdb"), QStringLiteral("DATA/0001/kl_101_h.MDB"));
    const QByteArray before = testsupport::readBytes(file);
    jetread::Database twice;
    twice.engineVersion = 4;
    twice.tables.push_back(oldedition::tableOf(layout.tables[0]));
    oldedition::addRow(twice.tables[0], site(u"1"));
    oldedition::addRow(twice.tables[0], site(u"1"));
    kelst::jetconv::SetReader([&](const QString&, jetread::Database& out) {
        out = twice;
        return jetread::Result{true, QString()};
    });
    ui::script::answer(ui::vbYes);
    jet::DatabasePtr slot;
    EXPECT_EQ(DAV_EVI::OpenDatabase(slot, file), 0);
    kelst::jetconv::SetReader({});
    EXPECT_FALSE(slot);
    EXPECT_EQ(testsupport::readBytes(file), before);
    // Nothing beside it: no kept copy, no new file, no work folder (the settings file
    // holds the stamps the attempts above put back as they were).
    EXPECT_EQ(QDir(path(QStringLiteral("DATA/0001"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("Kelst.ini"), QStringLiteral("kl_101_h.MDB")}));
    ASSERT_EQ(ui::script::prompts().size(), 2u);
    EXPECT_TRUE(ui::script::prompts()[1].contains(
        QStringLiteral("表「主テーブル」の 2 行のうち 1 行を新しい形式の表に書き込めませんでした")))
        << ui::script::prompts()[1].toStdString();
}

// A table of the old file that the kind's new file has no place for: its rows would
// be left out without a word, so the file is not converted, the report names the
// table and its rows, and the old file stays as it was. An empty such table is no
// loss and does not stop the conversion.
TEST_F(JetConversionTest, ATableTheNewFileHasNoPlaceForRefusesTheConversion)
{
    const auto& layout = schema::SiteRecord();
    jetread::Database old;
    old.engineVersion = 4;
    old.tables.push_back(oldedition::tableOf(layout.tables[0]));
    oldedition::addRow(old.tables[0], {{QStringLiteral("市区町村№"), vb::Variant(101.0)},
                                       {QStringLiteral("市区町村"), vb::Variant(QStringLiteral("那智勝浦町"))},
                                       {QStringLiteral("標準宅地番号"), vb::Variant(QStringLiteral("1"))},
                                       {QStringLiteral("標準宅地番号１"), vb::Variant(0.0)},
                                       {QStringLiteral("標準宅地番号２"), vb::Variant(0.0)}});
    jetread::Table extra;
    extra.name = QStringLiteral("旧集計");
    extra.columns.push_back({QStringLiteral("件数"), jet::dbDouble, 0});
    old.tables.push_back(extra);
    // Empty: converted.
    const QString emptyOne = path(QStringLiteral("DATA/0001/kl_102_h.MDB"));
    EXPECT_TRUE(kelst::jetconv::WriteConverted(old, emptyOne, QStringLiteral("kl_102_h.MDB"),
                                               path(QStringLiteral("DATA/0001")), 1)
                    .ok);
    // Holding rows: refused, nothing left behind.
    old.tables[1].rows = {{vb::Variant(3.0)}, {vb::Variant(4.0)}};
    const QString target = path(QStringLiteral("DATA/0001/kl_103_h.MDB"));
    const Outcome done = kelst::jetconv::WriteConverted(old, target, QStringLiteral("kl_103_h.MDB"),
                                                        path(QStringLiteral("DATA/0001")), 1);
    EXPECT_FALSE(done.ok);
    EXPECT_EQ(done.report,
              QStringLiteral("kl_103_h.MDB を新しい形式に変換できませんでした。\r\n\r\n"
                             "表「旧集計」の 2 行は、新しい形式のファイルに同じ名前の表がないため書き込めません。"));
    EXPECT_FALSE(QFileInfo::exists(target));

    // Converted where it stands: the old file stays as it was, the user reads why.
    const QString file = copyFixture(QStringLiteral("DateTestDatabase.mdb"), QStringLiteral("DATA/0001/kl_104_h.MDB"));
    const QByteArray before = testsupport::readBytes(file);
    kelst::jetconv::SetReader([&](const QString&, jetread::Database& out) {
        out = old;
        return jetread::Result{true, QString()};
    });
    const Outcome inPlace = kelst::jetconv::ConvertInPlace(file);
    kelst::jetconv::SetReader({});
    EXPECT_FALSE(inPlace.ok);
    EXPECT_TRUE(inPlace.report.contains(QStringLiteral("表「旧集計」の 2 行"))) << inPlace.report.toStdString();
    EXPECT_EQ(testsupport::readBytes(file), before);
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".old")));
}

TEST_F(JetConversionTest, AFailedReadLeavesTheTargetAsItWas)
{
    const QString bad = path(QStringLiteral("bad.mdb"));
    ASSERT_TRUE(oldedition::writeMarker(bad));  // the signature, and nothing behind it
    const QString target = path(QStringLiteral("DATA/0001/kl_01.MDB"));
    ASSERT_TRUE(testsupport::writeBytes(target, QByteArray("keep me")));
    const Outcome done = kelst::jetconv::ConvertFile(bad, target, 1);
    EXPECT_FALSE(done.ok);
    EXPECT_TRUE(done.report.contains(QStringLiteral("kl_01.MDB"))) << done.report.toStdString();
    EXPECT_EQ(testsupport::readBytes(target), QByteArray("keep me"));
    EXPECT_EQ(QDir(path(QStringLiteral("DATA/0001"))).entryList(QDir::Files), QStringList{QStringLiteral("kl_01.MDB")});
}

TEST_F(JetConversionTest, OpeningAnOldFileOffersTheConversion)
{
    const QString file = copyFixture(QStringLiteral("DateTestDatabase.mdb"), QStringLiteral("DATA/0001/kl_opt9.MDB"));

    // Declined: nothing opens and the file stays as it was.
    ui::script::answer(ui::vbNo);
    jet::DatabasePtr slot;
    EXPECT_EQ(DAV_EVI::OpenDatabase(slot, file), 0);
    EXPECT_FALSE(slot);
    EXPECT_TRUE(jet::HasForeignSignature(file));
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_TRUE(ui::script::prompts()[0].contains(QStringLiteral("以前の版")));

    // Accepted: converted, the old file kept beside it, and opened.
    ui::script::answer(ui::vbYes);
    EXPECT_EQ(DAV_EVI::OpenDatabase(slot, file), -1);
    ASSERT_TRUE(slot);
    EXPECT_TRUE(slot->HasTable(QStringLiteral("DateTest")));
    DAV_EVI::CloseDatabase(slot);
    EXPECT_FALSE(jet::HasForeignSignature(file));
    EXPECT_TRUE(jet::HasForeignSignature(file + QStringLiteral(".old")));
}

TEST_F(JetConversionTest, ADamagedOldFileIsReportedWhenOpened)
{
    const QByteArray whole = testsupport::readBytes(testsupport::jetFixture(QStringLiteral("nwind.mdb")));
    const QString file = path(QStringLiteral("DATA/0001/kl_opt8.MDB"));
    ASSERT_TRUE(testsupport::writeBytes(file, whole.left(300000)));
    ui::script::answer(ui::vbYes);
    jet::DatabasePtr slot;
    EXPECT_EQ(DAV_EVI::OpenDatabase(slot, file), 0);
    ASSERT_EQ(ui::script::prompts().size(), 2u);
    EXPECT_TRUE(ui::script::prompts()[1].contains(QStringLiteral("変換できませんでした")))
        << ui::script::prompts()[1].toStdString();
    EXPECT_EQ(testsupport::readBytes(file), whole.left(300000));
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".old")));
}

}  // namespace

// nwind.mdb's table "Order Details": 2,155 rows on the data pages of the table
// definition at page 415 (pages of 2,048 bytes, the old engine's third version).
constexpr int kPage = 2048;
constexpr int kOrderDetails = 415;

void putLittle(QByteArray& bytes, qsizetype at, quint32 value, int size)
{
    for (int i = 0; i < size; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

quint32 little(const QByteArray& bytes, qsizetype at, int size)
{
    quint32 v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | quint8(bytes[at + i]);
    return v;
}

namespace {

// A damaged file whose reader hands over fewer rows than the table holds, without a
// word from the library: a data page that lists three rows fewer than it holds, and
// a table whose count says two more. Either is said, and the file is not converted:
// the original stays untouched, with no .old beside it and no half-built file.
TEST_F(JetConversionTest, RowsMissingFromADamagedOldFileAreSaidAndNothingIsConverted)
{
    using namespace jet_conversion_test;
    const QByteArray whole = testsupport::readBytes(testsupport::jetFixture(QStringLiteral("nwind.mdb")));
    ASSERT_EQ(little(whole, qsizetype(kOrderDetails) * kPage + 12, 4), 2155u);
    // The first data page of the table's rows beyond its third.
    int dataPage = -1;
    for (int p = 0, seen = 0; p < whole.size() / kPage && dataPage < 0; ++p)
        if (quint8(whole[qsizetype(p) * kPage]) == 1 &&
            little(whole, qsizetype(p) * kPage + 4, 4) == quint32(kOrderDetails) && ++seen == 4)
            dataPage = p;
    ASSERT_GT(dataPage, 0);
    const quint32 onPage = little(whole, qsizetype(dataPage) * kPage + 8, 2);
    struct Case {
        const char* what;
        qsizetype at;
        quint32 value;
        int size;
        QString said;
    };
    const Case cases[] = {
        {"a page lists fewer rows", qsizetype(dataPage) * kPage + 8, onPage - 3, 2,
         QStringLiteral("表「Order Details」の 2155 行のうち 2152 行しか読み取れませんでした。")},
        {"the table counts more rows", qsizetype(kOrderDetails) * kPage + 12, 2157, 4,
         QStringLiteral("表「Order Details」の 2157 行のうち 2155 行しか読み取れませんでした。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray damaged = whole;
        putLittle(damaged, c.at, c.value, c.size);
        const QString file = path(QStringLiteral("DATA/0001/kl_opt8.MDB"));
        ASSERT_TRUE(testsupport::writeBytes(file, damaged));
        jetread::Database read;
        const jetread::Result r = jetread::ReadDatabase(file, read);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.report.contains(c.said)) << r.report.toStdString();

        ui::script::reset();
        ui::script::answer(ui::vbYes);
        jet::DatabasePtr slot;
        EXPECT_EQ(DAV_EVI::OpenDatabase(slot, file), 0);
        ASSERT_EQ(ui::script::prompts().size(), 2u);
        EXPECT_TRUE(ui::script::prompts()[1].contains(c.said)) << ui::script::prompts()[1].toStdString();
        EXPECT_EQ(testsupport::readBytes(file), damaged);
        EXPECT_EQ(QDir(path(QStringLiteral("DATA/0001"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("kl_opt8.MDB")});
    }
}

}  // namespace

}  // namespace jet_conversion_test
