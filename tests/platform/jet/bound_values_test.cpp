/*
 * Checks that values handed to the database beside the SQL text reach the fields as they are,
 * whichever way they come in. The fixture builds a small file, and each test writes through bound
 * marks, a prepared statement or a table recordset, then reads the rows back through snapshots.
 * Along the way the tests pin down which error a wrong value or a wrong number of values raises,
 * and that a refused run leaves earlier rows alone.
 */
#include "test_support.h"

#include "platform/jet/jet.h"

namespace bound_values_test {

using testsupport::errorOf;

namespace {

using namespace jet;

class BoundValues : public testsupport::PlatformTest {
protected:
    // コード is the primary key, so a repeated code raises a duplicate, and the text takes at most 20
    // characters; the refusals tested below rest on these two limits.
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
        // Without this the empty text added as the fourth row further down would be refused.
        item.AllowZeroLength = true;
        TableDef t{"主テーブル", {code, item}, {{"IDX1", true, true, {"コード"}}}};
        db->CreateTable(t);
        return db;
    }
};

TEST_F(BoundValues, ValuesWithQuotesAndMarksTravelAsValues)
{
    auto db = makeFile();
    // Pasted into the SQL, the apostrophe would end the literal and the question mark could count
    // as one more mark.
    const QString tricky = QStringLiteral("O'Neil ?\"x\" -- ;");
    db->Execute("INSERT INTO 主テーブル (コード, 項目１) VALUES (?, ?)", {1.0, tricky}, dbFailOnError);
    db->Execute("INSERT INTO 主テーブル (コード, 項目１) VALUES (?, ?)", {2.0, vb::Null}, dbFailOnError);

    // The field is written here with a half-width 1 though it was declared with a full-width one;
    // names are folded, values are not.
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
                  // 21 characters against a size of 20.
                  db->Execute("UPDATE 主テーブル SET 項目１ = ? WHERE コード = 1", {QString(21, u'x')}, dbFailOnError);
              }),
              0);
    // The refused update must leave the first text in place.
    rs = db->OpenRecordset("SELECT 項目１ FROM 主テーブル WHERE コード = 1", dbOpenSnapshot);
    EXPECT_EQ(rs->Value("項目１"), vb::Variant(tricky));
}

TEST_F(BoundValues, RowsAddedOneAfterAnotherKeepTheirOwnTexts)
{
    auto db = makeFile();
    auto rs = db->OpenRecordset("主テーブル", dbOpenTable);
    // Plain, with a character beyond the basic plane, with a NUL inside, empty; then a
    // row whose text is left Null after rows that gave one.
    const QStringList texts{QStringLiteral("中央区"), QStringLiteral("𠮷野家"),
                            QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QString("")};
    // Codes run from 1 to 4, so the text with the NUL inside gets code 3, which the last query
    // relies on.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        rs->AddNew();
        rs->SetValue("コード", double(i + 1));
        rs->SetValue("項目１", texts[i]);
        rs->Update();
    }
    rs->AddNew();
    rs->SetValue("コード", 9.0);
    rs->Update();
    auto back = db->OpenRecordset("SELECT コード, 項目１ FROM 主テーブル ORDER BY コード", dbOpenSnapshot);
    for (qsizetype i = 0; i < texts.size(); ++i, back->MoveNext()) {
        ASSERT_FALSE(back->IsEOF());
        EXPECT_EQ(back->Value("項目１").toText(), texts[i]) << i;
        // Compared by length too, so that a text cut at its NUL shows up: "a", NUL, "b" must come
        // back as 3.
        EXPECT_EQ(back->Value("項目１").toText().size(), texts[i].size()) << i;
    }
    ASSERT_FALSE(back->IsEOF());
    EXPECT_EQ(back->Value("コード"), vb::Variant(9.0));
    EXPECT_TRUE(back->Value("項目１").isNull());
    // SQLite's length() of a text stops at the first NUL; as a BLOB every stored byte counts,
    // which gives 3.
    auto nul =
        db->OpenRecordset("SELECT length(CAST(項目１ AS BLOB)) AS n FROM 主テーブル WHERE コード = 3", dbOpenSnapshot);
    EXPECT_EQ(nul->Value("n").numberValue(), 3.0);
}

TEST_F(BoundValues, CountMustMatchTheMarks)
{
    auto db = makeFile();
    // Too few values and too many raise the same number.
    EXPECT_EQ(errorOf([&] { db->Execute("DELETE FROM 主テーブル WHERE コード = ?", {}, dbFailOnError); }),
              err::TooFewParameters);
    EXPECT_EQ(errorOf([&] {
                  db->OpenRecordset("SELECT * FROM 主テーブル WHERE コード = ?", dbOpenSnapshot, {1.0, 2.0});
              }),
              err::TooFewParameters);
}

TEST_F(BoundValues, PreparedStatementRunsOnceForEveryRow)
{
    auto db = makeFile();
    auto insert = db->Prepare("INSERT INTO 主テーブル (コード, 項目１) VALUES (?, ?)", dbFailOnError);
    db->BeginTrans();
    for (int i = 1; i <= 3; ++i) insert->Execute({double(i), QStringLiteral("名'%1").arg(i)});
    // A refused row raises, and the statement is ready for the next one.
    EXPECT_EQ(errorOf([&] { insert->Execute({2.0, QStringLiteral("重複")}); }), err::DuplicateKey);
    // One value for two marks is refused, and code 4 stays free for the next run.
    EXPECT_EQ(errorOf([&] { insert->Execute({4.0}); }), err::TooFewParameters);
    insert->Execute({4.0, vb::Null});
    EXPECT_EQ(insert->RecordsAffected(), 1);
    db->CommitTrans();
    auto rs = db->OpenRecordset("SELECT コード, 項目１ FROM 主テーブル ORDER BY コード", dbOpenSnapshot);
    QStringList rows;
    for (; !rs->IsEOF(); rs->MoveNext())
        rows << rs->Value("コード").toText() + u'=' +
                    (rs->Value("項目１").isNull() ? QStringLiteral("Null") : rs->Value("項目１").toText());
    // The two refused runs neither added a row nor undid the three before them in the transaction.
    EXPECT_EQ(rows, (QStringList{"1=名'1", "2=名'2", "3=名'3", "4=Null"}));
    // Without dbFailOnError a refused row is skipped, as Execute does.
    auto lenient = db->Prepare("INSERT INTO 主テーブル (コード, 項目１) VALUES (?, ?)");
    // Code 1 is taken, so the row is dropped without an error and the count is 0.
    lenient->Execute({1.0, QStringLiteral("重複")});
    EXPECT_EQ(lenient->RecordsAffected(), 0);
    // Closed with its connection: the file opens again exclusively.
    db->Close();
    // The statement object outlives its connection but can no longer run.
    EXPECT_EQ(errorOf([&] { lenient->Execute({5.0, QStringLiteral("後")}); }), err::ObjectClosed);
    auto again = OpenDatabase(path("bound.MDB"), true);
    auto rest = again->OpenRecordset("SELECT コード FROM 主テーブル", dbOpenSnapshot);
    rest->MoveLast();
    // Codes 1 to 4; neither the skipped duplicate nor the run after the close added a row.
    EXPECT_EQ(rest->RecordCount(), 4);
}

}  // namespace

}  // namespace bound_values_test
