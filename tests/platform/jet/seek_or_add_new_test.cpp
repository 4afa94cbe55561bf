// The record of a key, found and edited or added with its key fields.

#include "test_support.h"

#include "jet_fixture.h"
#include "platform/jet/jet.h"

namespace seek_or_add_new_test {

using testsupport::errorOf;

using jettest::rowsOf;

namespace {

class SeekOrAddNew : public testsupport::PlatformTest {};

TEST_F(SeekOrAddNew, EditsTheRecordOfTheKeysOrAddsOneWithThem)
{
    auto db = jettest::makeSiteFile(path("kl_02.MDB"));
    auto rs = db->OpenRecordset("主テーブル", jet::dbOpenTable);
    rs->SetIndex("IDX1");
    const QString key =
        "SELECT 市区町村№, 市区町村, 標準宅地番号, 標準宅地番号1, 標準宅地番号2, 整理番号, 所在地番, 今回標準価格A "
        "FROM 主テーブル WHERE 市区町村№ = %1 AND 標準宅地番号 = '%2' AND 標準宅地番号1 = %3 AND 標準宅地番号2 = 0";
    const struct {
        const char* what;
        std::vector<vb::Variant> keys;
        bool found;
        int rowsAfter;
        QString row;  // the record after the write
    } cases[] = {
        // The other fields keep their values.
        {"there", {201.0, QString("市川市"), QString("A"), 2.0, 0.0}, true, 6, "201|市川市|A|2|0|1|西3|55000"},
        // Keys compare as the index does (the width of a Latin letter is not told).
        {"there, other width",
         {201.0, QString("市川市"), QString("Ｂ"), 1.0, 0.0},
         true,
         6,
         "201|市川市|B|1|0|2|北12-3|55000"},
        // Added: the key fields from the keys, the others their defaults.
        {"not there", {203.0, QString("松戸市"), QString("D"), 4.0, 0.0}, false, 7, "203|松戸市|D|4|0|0|~|55000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rs->SeekOrAddNew(c.keys), c.found);
        EXPECT_EQ(rs->EditMode(), c.found ? jet::dbEditInProgress : jet::dbEditAdd);
        rs->SetValue("今回標準価格A", 55000.0);
        rs->Update();
        EXPECT_EQ(rowsOf(*db, "SELECT Count(*) FROM 主テーブル"), QStringList{QString::number(c.rowsAfter)});
        const QString number = QString::number(c.keys[0].toText().toDouble());
        EXPECT_EQ(rowsOf(*db, key.arg(number, c.row.section(u'|', 2, 2), c.keys[3].toText())), QStringList{c.row});
    }
    // The same keys again find the record that was added.
    EXPECT_TRUE(rs->SeekOrAddNew({203.0, QString("松戸市"), QString("D"), 4.0, 0.0}));
    rs->CancelUpdate();
}

TEST_F(SeekOrAddNew, NeedsATableWithItsIndex)
{
    auto db = jettest::makeSiteFile(path("kl_02.MDB"));
    auto table = db->OpenRecordset("主テーブル", jet::dbOpenTable);
    EXPECT_EQ(errorOf([&] { table->SeekOrAddNew({201.0}); }), jet::err::NoIndexSet);
    auto query = db->OpenRecordset("SELECT * FROM 主テーブル", jet::dbOpenDynaset);
    EXPECT_EQ(errorOf([&] { query->SeekOrAddNew({201.0}); }), jet::err::OperationNotSupported);
    table->SetIndex("IDX1");
    // More keys than the index has fields.
    EXPECT_NE(errorOf([&] { table->SeekOrAddNew({201.0, QString("市川市"), QString("A"), 1.0, 0.0, 9.0}); }), 0);
    EXPECT_EQ(table->EditMode(), jet::dbEditNone);
    EXPECT_EQ(rowsOf(*db, "SELECT Count(*) FROM 主テーブル"), QStringList{"6"});
}

}  // namespace

}  // namespace seek_or_add_new_test
