// Seeks that read only the fields a caller names, and the whole record when it asks
// for more.

#include "test_support.h"

#include "jet_fixture.h"
#include "platform/jet/jet.h"

namespace seek_fields_test {

using testsupport::errorOf;

using jettest::rowsOf;

namespace {

class SeekFields : public testsupport::PlatformTest {};

QString shown(const vb::Variant& v) { return v.isNull() ? QStringLiteral("~") : v.toText(); }

// Every key of the fixture, as IDX1 orders its fields.
std::vector<std::vector<vb::Variant>> everyKey(jet::Database& db)
{
    std::vector<std::vector<vb::Variant>> keys;
    auto rs = db.OpenRecordset("SELECT 市区町村№, 市区町村, 標準宅地番号, 標準宅地番号1, 標準宅地番号2 FROM 主テーブル",
                               jet::dbOpenSnapshot);
    for (; !rs->IsEOF(); rs->MoveNext()) keys.push_back(rs->Values());
    return keys;
}

TEST_F(SeekFields, ListedAndOtherFieldsReadAsAFullSeekReadsThem)
{
    auto db = jettest::makeSiteFile(path("kl_02.MDB"));
    auto full = db->OpenRecordset("主テーブル", jet::dbOpenTable);
    full->SetIndex("IDX1");
    auto part = db->OpenRecordset("主テーブル", jet::dbOpenTable);
    part->SetIndex("IDX1");
    // Out of table order, with a name in the other width and one named twice.
    part->SetSeekFields({"所在地番", "今回標準価格A", "最寄駅直線距離m", "所在地番"});
    const std::vector<int> listed{part->FieldIndex("所在地番"), part->FieldIndex("今回標準価格A"),
                                  part->FieldIndex("最寄駅直線距離ｍ")};
    const auto keys = everyKey(*db);
    ASSERT_EQ(keys.size(), 6u);
    for (const auto& key : keys) {
        SCOPED_TRACE(key[2].toText().toStdString() + key[3].toText().toStdString() + key[4].toText().toStdString());
        full->Seek("=", key);
        part->Seek("=", key);
        ASSERT_FALSE(part->NoMatch());
        // The listed fields first, then every field, then the listed ones again.
        for (int i : listed) EXPECT_EQ(shown(part->Value(i)), shown(full->Value(i))) << i;
        for (int i = 0; i < part->FieldCount(); ++i) EXPECT_EQ(shown(part->Value(i)), shown(full->Value(i))) << i;
        for (int i : listed) EXPECT_EQ(shown(part->Value(i)), shown(full->Value(i))) << i;
    }
    // The whole record at once, straight after a seek.
    for (const auto& key : keys) {
        full->Seek("=", key);
        part->Seek("=", key);
        QStringList a, b;
        for (const vb::Variant& v : full->Values()) a << shown(v);
        for (const vb::Variant& v : part->Values()) b << shown(v);
        EXPECT_EQ(b, a);
    }
}

TEST_F(SeekFields, AnEditAfterASeekKeepsTheFieldsTheSeekDidNotRead)
{
    auto db = jettest::makeSiteFile(path("kl_02.MDB"));
    auto rs = db->OpenRecordset("主テーブル", jet::dbOpenTable);
    rs->SetIndex("IDX1");
    rs->SetSeekFields({"今回標準価格A"});
    const QString row =
        "SELECT 整理番号, 最寄駅直線距離ｍ, 所在地番, 今回標準価格A, 用途区分, 主要接点 FROM 主テーブル "
        "WHERE 標準宅地番号 = 'B' AND 標準宅地番号1 = 1 AND 標準宅地番号2 = 0";
    ASSERT_EQ(rowsOf(*db, row), QStringList{"2|300|北12-3|150000|商業|7"});

    rs->Seek("=", {201.0, QString("市川市"), QString("B"), 1.0, 0.0});
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Value("今回標準価格A").toText(), "150000");
    rs->Edit();
    EXPECT_EQ(rs->Value("用途区分").toText(), "商業");
    rs->SetValue("今回標準価格A", 151000.0);
    rs->Update();
    EXPECT_EQ(rowsOf(*db, row), QStringList{"2|300|北12-3|151000|商業|7"});

    // The same through the seek-or-add helper.
    EXPECT_TRUE(rs->SeekOrAddNew({201.0, QString("市川市"), QString("B"), 1.0, 0.0}));
    rs->SetValue("主要接点", QString("8"));
    rs->Update();
    EXPECT_EQ(rowsOf(*db, row), QStringList{"2|300|北12-3|151000|商業|8"});
}

TEST_F(SeekFields, ANewListServesTheNextSeekAndTheCurrentRecordStaysWhole)
{
    auto db = jettest::makeSiteFile(path("kl_02.MDB"));
    auto rs = db->OpenRecordset("主テーブル", jet::dbOpenTable);
    rs->SetIndex("IDX1");
    rs->SetSeekFields({"所在地番"});
    rs->Seek("=", {202.0, QString("船橋市"), QString("A"), 1.0, 0.0});
    ASSERT_FALSE(rs->NoMatch());
    rs->SetSeekFields({"用途区分"});
    // The record found before the change: both fields as stored.
    EXPECT_EQ(rs->Value("用途区分").toText(), "商業");
    EXPECT_EQ(rs->Value("所在地番").toText(), "本町12");
    rs->Seek("=", {201.0, QString("市川市"), QString("A"), 2.0, 0.0});
    EXPECT_EQ(rs->Value("用途区分").toText(), "住宅");
    EXPECT_EQ(rs->Value("所在地番").toText(), "西3");
    // A seek that finds nothing leaves the record where it was.
    rs->Seek("=", {209.0, QString("市川市"), QString("Z"), 2.0, 0.0});
    EXPECT_TRUE(rs->NoMatch());
    EXPECT_EQ(rs->Value("整理番号").toText(), "1");
    // An empty list reads every field again.
    rs->SetSeekFields({});
    rs->Seek("=", {201.0, QString("市川市"), QString("B"), 1.0, 1.0});
    EXPECT_EQ(rs->Values().size(), 12u);
    EXPECT_EQ(rs->Value("所在地番").toText(), "南");
    // Moves read whole records whatever the list.
    rs->SetSeekFields({"用途区分"});
    rs->MoveFirst();
    EXPECT_FALSE(rs->Value("所在地番").isNull());
}

TEST_F(SeekFields, AnUnknownNameOrAQueryIsRefused)
{
    auto db = jettest::makeSiteFile(path("kl_02.MDB"));
    auto rs = db->OpenRecordset("主テーブル", jet::dbOpenTable);
    rs->SetIndex("IDX1");
    EXPECT_EQ(errorOf([&] { rs->SetSeekFields({"所在地番", "存在しない"}); }), jet::err::ItemNotFound);
    // The refused list changed nothing: a seek still reads every field.
    rs->Seek("=", {201.0, QString("市川市"), QString("A"), 1.0, 0.0});
    EXPECT_EQ(rs->Value("主要接点").toText(), "１２");
    auto query = db->OpenRecordset("SELECT * FROM 主テーブル", jet::dbOpenSnapshot);
    EXPECT_EQ(errorOf([&] { query->SetSeekFields({"所在地番"}); }), jet::err::OperationNotSupported);
}

}  // namespace

}  // namespace seek_fields_test
