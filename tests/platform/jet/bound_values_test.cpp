#include "test_support.h"

#include "platform/jet/jet.h"

namespace {

using namespace jet;

class BoundValues : public testsupport::PlatformTest {
protected:
    DatabasePtr makeFile()
    {
        auto db = CreateDatabase(path("bound.MDB"));
        Field code;
        code.Name = "コード";
        code.Type = dbDouble;
        Field item;
        item.Name = "項目１";
        item.Type = dbText;
        item.Size = 20;
        item.AllowZeroLength = true;
        TableDef t{"主テーブル", {code, item}, {{"IDX1", true, true, {"コード"}}}};
        db->CreateTable(t);
        return db;
    }
};

long errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const vb::Error& e) {
        return e.number();
    }
    return 0;
}

TEST_F(BoundValues, ValuesWithQuotesAndMarksTravelAsValues)
{
    auto db = makeFile();
    const QString tricky = QStringLiteral("O'Neil ?\"x\" -- ;");
    db->Execute("INSERT INTO 主テーブル (コード, 項目１) VALUES (?, ?)", {1.0, tricky}, dbFailOnError);
    db->Execute("INSERT INTO 主テーブル (コード, 項目１) VALUES (?, ?)", {2.0, vb::Null}, dbFailOnError);

    auto rs = db->OpenRecordset("SELECT コード FROM 主テーブル WHERE 項目1 = ?", dbOpenSnapshot, {tricky});
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(rs->Value("コード"), vb::Variant(1.0));
    EXPECT_EQ(rs->RecordCount(), 1);

    db->Execute("UPDATE 主テーブル SET 項目１ = ? WHERE コード = ?", {QStringLiteral("a'b"), 2.0}, dbFailOnError);
    EXPECT_EQ(db->RecordsAffected(), 1);
    rs = db->OpenRecordset("SELECT 項目１ FROM 主テーブル WHERE コード = ?", dbOpenSnapshot, {2.0});
    EXPECT_EQ(rs->Value("項目１"), vb::Variant("a'b"));

    // The field's rules still hold for bound values.
    EXPECT_NE(errorOf([&] {
                  db->Execute("UPDATE 主テーブル SET 項目１ = ? WHERE コード = 1", {QString(21, u'x')}, dbFailOnError);
              }),
              0);
    rs = db->OpenRecordset("SELECT 項目１ FROM 主テーブル WHERE コード = 1", dbOpenSnapshot);
    EXPECT_EQ(rs->Value("項目１"), vb::Variant(tricky));
}

TEST_F(BoundValues, CountMustMatchTheMarks)
{
    auto db = makeFile();
    EXPECT_EQ(errorOf([&] { db->Execute("DELETE FROM 主テーブル WHERE コード = ?", {}, dbFailOnError); }),
              err::TooFewParameters);
    EXPECT_EQ(errorOf([&] { db->OpenRecordset("SELECT * FROM 主テーブル WHERE コード = ?", dbOpenSnapshot, {1.0, 2.0}); }),
              err::TooFewParameters);
}

}  // namespace
