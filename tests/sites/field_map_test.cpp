// The field map against the site-record file: every bound field exists in the
// schema, and a record goes out and comes back through both tables unchanged.

#include "sites_fixture.h"

#include "data/schema.h"
#include "sites/site_record_io.h"

#include <set>

namespace field_map_test {

namespace {

using namespace sitesfixture;

class FieldMapTest : public SitesTest {};

TEST_F(FieldMapTest, MapCoversTheSchemaButTheTwoUnshownFields)
{
    std::set<QString> mapped;
    int numbers = 0, texts = 0, checks = 0, confirmed = 0;
    for (const sites::FieldEntry& e : sites::FieldMap()) {
        EXPECT_TRUE(mapped.insert(jet::FoldName(e.field)).second) << e.field.toStdString();
        numbers += e.control == sites::Control::Number;
        texts += e.control == sites::Control::Text;
        checks += e.control == sites::Control::Check;
        confirmed += e.control == sites::Control::Confirmed;
    }
    EXPECT_EQ(numbers, 88);
    EXPECT_EQ(texts, 63);
    EXPECT_EQ(checks, 5);
    EXPECT_EQ(confirmed, 1);
    // Every field of both tables is bound, except 入力済 and 住居表示№; the key of
    // サブテーブル is the key of 主テーブル.
    std::set<QString> unbound;
    for (const auto& table : schema::SiteRecord().tables)
        for (const auto& f : table.fields)
            if (!mapped.count(jet::FoldName(f.name))) unbound.insert(f.name);
    EXPECT_EQ(unbound, (std::set<QString>{QStringLiteral("入力済"), QStringLiteral("住居表示№")}));
    // Each mapped name is one the schema has (written half-width in the map).
    for (const sites::FieldEntry& e : sites::FieldMap()) {
        const auto* table = schema::SiteRecord().table(e.table == sites::Table::Main ? QStringLiteral("主テーブル")
                                                                                     : QStringLiteral("サブテーブル"));
        bool found = false;
        for (const auto& f : table->fields) found = found || jet::FoldName(f.name) == jet::FoldName(e.field);
        EXPECT_TRUE(found) << e.field.toStdString();
    }
    EXPECT_FALSE(sites::NumberFieldExists(83));
    EXPECT_TRUE(sites::NumberFieldExists(116));
    EXPECT_EQ(sites::NumberEntry(116), nullptr);
}

// Values that differ in every bound field, texts with blanks around them.
sites::SiteRecordValues distinctValues(const kelst::SiteKey& key)
{
    sites::SiteRecordValues v;
    for (const sites::FieldEntry& e : sites::FieldMap()) {
        switch (e.control) {
        case sites::Control::Number: v.numbers[e.index] = e.index + 0.25; break;
        case sites::Control::Text: v.texts[e.index] = QStringLiteral(" 値%1　 ").arg(e.index); break;
        case sites::Control::Check: v.checks[e.index] = e.index % 2; break;
        case sites::Control::Confirmed: v.confirmed = 1; break;
        }
    }
    v.numbers[0] = key.MunicipalityNo;
    v.texts[0] = key.Municipality;
    v.texts[1] = key.SiteNumber;
    v.numbers[2] = key.SiteNumber1;
    v.numbers[3] = key.SiteNumber2;
    return v;
}

TEST_F(FieldMapTest, RoundTripOverBothTablesThroughFullWidthNames)
{
    const kelst::SiteKey key = Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 3, 1);
    makeSiteFile(201);
    const sites::SiteRecordValues written = distinctValues(key);
    {
        auto db = jet::OpenDatabase(siteFile(201));
        sites::WriteSiteRecord(*db, key, written, false);
        sites::SiteRecordValues read;
        ASSERT_TRUE(sites::ReadSiteRecord(*db, key, read));
        for (int i = 0; i < sites::kNumberSlots; ++i)
            if (sites::NumberEntry(i)) {
                EXPECT_EQ(read.numbers[i], written.numbers[i]) << "ImNumber1 " << i;
            }
        EXPECT_EQ(read.texts, written.texts);
        EXPECT_EQ(read.checks, written.checks);
        EXPECT_EQ(read.confirmed, 1);
        db->Close();
    }
    // The file keeps the creator's full-width names; half-width names reach them.
    auto db = jet::OpenDatabase(siteFile(201));
    const jet::TableDef def = db->GetTableDef(QStringLiteral("主テーブル"));
    QStringList names;
    for (const auto& f : def.Fields) names << f.Name;
    EXPECT_TRUE(names.contains(QStringLiteral("最寄駅ｍ")));
    EXPECT_TRUE(names.contains(QStringLiteral("対象階層Ｆ")));
    db->Close();
    EXPECT_EQ(stored(key, QStringLiteral("最寄駅ｍ")).numberValue(), 20.25);
    EXPECT_EQ(stored(key, QStringLiteral("対象階層Ｆ")).numberValue(), 72.25);
    EXPECT_EQ(stored(key, QStringLiteral("標準宅地番号№")).numberValue(), 1.25);
    EXPECT_EQ(stored(key, QStringLiteral("予備文字")).toText(), QStringLiteral(" 値60　 "));
    EXPECT_EQ(stored(key, QStringLiteral("対象その他特記"), QStringLiteral("サブテーブル")).toText(),
              QStringLiteral(" 値54　 "));
    EXPECT_EQ(stored(key, QStringLiteral("確定フラグ")).type(), vb::VarType::Integer);
    // Check boxes are Doubles of 0 or 1.
    EXPECT_EQ(stored(key, QStringLiteral("最寄バス停直線印刷")), vb::Variant(1.0));
    EXPECT_EQ(stored(key, QStringLiteral("最寄駅直線印刷")), vb::Variant(0.0));
}

TEST_F(FieldMapTest, NullsReadAsZeroAndEmptyAndTheUnshownFieldsAreNeverWritten)
{
    const kelst::SiteKey key = Key(12, QStringLiteral("西市"), QStringLiteral("西"), 1);
    // A row with nothing but its key and the two unshown fields.
    addSite(key,
            {{QStringLiteral("入力済"), vb::Variant(1.0)},
             {QStringLiteral("住居表示№"), vb::Variant(7.0)},
             {QStringLiteral("地積"), vb::Null},
             {QStringLiteral("確定フラグ"), vb::Null}},
            false);
    auto db = jet::OpenDatabase(siteFile(12));
    sites::SiteRecordValues read = distinctValues(key);
    ASSERT_TRUE(sites::ReadSiteRecord(*db, key, read));
    for (const sites::FieldEntry& e : sites::FieldMap()) {
        if (e.key) continue;
        if (e.control == sites::Control::Number) {
            EXPECT_EQ(read.numbers[e.index], 0) << e.field.toStdString();
        }
        if (e.control == sites::Control::Text) {
            EXPECT_EQ(read.texts[e.index], QString()) << e.field.toStdString();
        }
    }
    EXPECT_EQ(read.confirmed, 0);
    // No サブテーブル row: the seven long texts are empty whatever the values held.
    for (int j : {17, 24, 34, 39, 45, 52, 54}) EXPECT_TRUE(read.texts[j].isEmpty());

    sites::SiteRecordValues values = distinctValues(key);
    sites::WriteSiteRecord(*db, key, values, false);
    sites::WriteSiteRecord(*db, key, values, false);
    db->Close();
    EXPECT_EQ(stored(key, QStringLiteral("入力済")), vb::Variant(1.0));
    EXPECT_EQ(stored(key, QStringLiteral("住居表示№")), vb::Variant(7.0));
    EXPECT_EQ(rowCount(12), 1);
    EXPECT_EQ(rowCount(12, QStringLiteral("サブテーブル")), 1);

    // A new row takes 入力済 0 and leaves 住居表示№ empty.
    const kelst::SiteKey other = Key(12, QStringLiteral("西市"), QStringLiteral("西"), 2);
    db = jet::OpenDatabase(siteFile(12));
    sites::WriteSiteRecord(*db, other, distinctValues(other), false);
    db->Close();
    EXPECT_EQ(stored(other, QStringLiteral("入力済")), vb::Variant(0.0));
    EXPECT_TRUE(stored(other, QStringLiteral("住居表示№")).isNull());
}

TEST_F(FieldMapTest, TextsLongerThanTheirFieldAreNamed)
{
    const kelst::SiteKey key = Key(1, QStringLiteral("市"), QStringLiteral("A"));
    sites::SiteRecordValues v;
    EXPECT_EQ(sites::OverlongTextField(key, v, false), QString());
    v.texts[9] = QString(255, u'地');
    EXPECT_EQ(sites::OverlongTextField(key, v, false), QString());
    v.texts[9] += u'地';
    EXPECT_EQ(sites::OverlongTextField(key, v, false), QStringLiteral("近隣地域"));
    // A surrogate pair counts as one character, as the file counts it.
    v.texts[9] = QString(254, u'地') + QString::fromUtf16(u"𠮷");
    EXPECT_EQ(sites::OverlongTextField(key, v, false), QString());
    // The copy keeps 略称 as stored, so its length does not matter then.
    v.texts[2] = QString(300, u'a');
    EXPECT_EQ(sites::OverlongTextField(key, v, false), QStringLiteral("略称"));
    EXPECT_EQ(sites::OverlongTextField(key, v, true), QString());
    v.texts[54] = QString(256, u'b');
    EXPECT_EQ(sites::OverlongTextField(key, v, true), QStringLiteral("対象その他特記"));
}

}  // namespace

}  // namespace field_map_test
