// Forward-only recordsets: a query read row by row as SQLite gives the rows, with
// the same values a snapshot of the query holds.

#include "test_support.h"

#include "jet_fixture.h"
#include "platform/jet/jet.h"

namespace forward_only_test {

using testsupport::errorOf;

using namespace jet;

namespace {

class ForwardOnly : public testsupport::PlatformTest {};

// Every row of a recordset from where it stands, values joined as rowsOf joins them.
QStringList rest(Recordset& rs)
{
    QStringList out;
    while (!rs.IsEOF()) {
        QStringList vals;
        for (const vb::Variant& v : rs.Values()) vals << (v.isNull() ? QStringLiteral("~") : v.toText());
        out << vals.join('|');
        rs.MoveNext();
    }
    return out;
}

TEST_F(ForwardOnly, GivesTheRowsAndFieldsOfASnapshot)
{
    auto db = jettest::makeSiteFile(path("kl_201_h.MDB"));
    for (const QString& sql :
         {QStringLiteral("SELECT * FROM 主テーブル ORDER BY 整理番号"),
          QStringLiteral("SELECT 市区町村, Count(*) AS n, Max(今回標準価格A) AS m FROM 主テーブル GROUP BY 市区町村"),
          QStringLiteral("主テーブル")}) {
        SCOPED_TRACE(sql.toStdString());
        auto snap = db->OpenRecordset(sql, dbOpenSnapshot);
        auto fwd = db->OpenRecordset(sql, dbOpenForwardOnly);
        EXPECT_EQ(fwd->Type(), dbOpenForwardOnly);
        ASSERT_EQ(fwd->FieldCount(), snap->FieldCount());
        const QStringList expected = jettest::rowsOf(*db, sql);
        EXPECT_EQ(rest(*fwd), expected);
        // Fields by position and folded name, with the snapshot's types once every row is read.
        for (int i = 0; i < snap->FieldCount(); ++i) {
            EXPECT_EQ(fwd->FieldAt(i).Name, snap->FieldAt(i).Name);
            EXPECT_EQ(fwd->FieldAt(i).Type, snap->FieldAt(i).Type) << i;
        }
    }
}

TEST_F(ForwardOnly, MovesForwardOnlyAndCountsTheRowsReached)
{
    auto db = jettest::makeSiteFile(path("kl_201_h.MDB"));
    auto rs = db->OpenRecordset("SELECT 整理番号 FROM 主テーブル ORDER BY 整理番号", dbOpenForwardOnly);
    EXPECT_FALSE(rs->IsBOF());
    EXPECT_EQ(rs->RecordCount(), 1);
    rs->MoveFirst();  // already there
    EXPECT_EQ(rs->Value("整理番号"), vb::Variant(1.0));
    rs->Move(2);
    EXPECT_EQ(rs->Value(0), vb::Variant(3.0));
    EXPECT_EQ(rs->AbsolutePosition(), 2);
    EXPECT_EQ(rs->RecordCount(), 3);
    for (const auto& step : std::vector<std::function<void()>>{
             [&] { rs->MoveFirst(); }, [&] { rs->MoveLast(); }, [&] { rs->MovePrevious(); }, [&] { rs->Move(-1); },
             [&] { rs->FindFirst("整理番号 = 1"); }, [&] { rs->AddNew(); }, [&] { rs->Edit(); }})
        EXPECT_NE(errorOf(step), 0);
    EXPECT_EQ(rs->Value(0), vb::Variant(3.0));  // a refused move leaves the row as it was
    while (!rs->IsEOF()) rs->MoveNext();
    EXPECT_EQ(rs->RecordCount(), 6);
    EXPECT_EQ(errorOf([&] { rs->MoveNext(); }), err::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs->Value(0); }), err::NoCurrentRecord);

    auto none = db->OpenRecordset("SELECT * FROM 主テーブル WHERE 整理番号 > 100", dbOpenForwardOnly);
    EXPECT_TRUE(none->IsEOF());
    EXPECT_TRUE(none->IsBOF());
    EXPECT_EQ(none->RecordCount(), 0);
    EXPECT_EQ(errorOf([&] { none->MoveFirst(); }), err::NoCurrentRecord);
}

TEST_F(ForwardOnly, AColumnNoTableNamesIsTypedByItsFirstValue)
{
    auto db = jettest::makeSiteFile(path("kl_201_h.MDB"));
    auto rs = db->OpenRecordset(
        "SELECT IIf(整理番号 > 4, 整理番号 * 2, Null) AS x, IIf(整理番号 > 5, '後', Null) AS y FROM 主テーブル ORDER "
        "BY 整理番号",
        dbOpenForwardOnly);
    EXPECT_EQ(rs->FieldAt(0).Type, 0);  // nothing but Null read so far
    while (!rs->IsEOF() && rs->Value(0).isNull()) rs->MoveNext();
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(rs->FieldAt(0).Type, dbDouble);
    EXPECT_EQ(rs->FieldAt(1).Type, 0);
    while (!rs->IsEOF()) rs->MoveNext();
    EXPECT_EQ(rs->FieldAt(1).Type, dbText);
    EXPECT_EQ(rs->FieldAt(1).Size, 255);
}

TEST_F(ForwardOnly, AFileClosedUnderAReadIsFreeAgainOnceTheRecordsetCloses)
{
    const QString file = path("kl_201_h.MDB");
    auto db = jettest::makeSiteFile(file);
    auto rs = db->OpenRecordset("SELECT * FROM 主テーブル", dbOpenForwardOnly);
    db->Close();
    EXPECT_EQ(errorOf([&] { rs->MoveNext(); }), err::ObjectClosed);
    rs->Close();
    auto again = OpenDatabase(file);
    EXPECT_EQ(jettest::rowsOf(*again, "SELECT * FROM 主テーブル").size(), 6);
    // The same with the recordset dropped without a close.
    auto rs2 = again->OpenRecordset("SELECT * FROM 主テーブル", dbOpenForwardOnly);
    again->Close();
    rs2.reset();
    EXPECT_EQ(jettest::rowsOf(*OpenDatabase(file), "SELECT * FROM 主テーブル").size(), 6);
}

}  // namespace

}  // namespace forward_only_test
