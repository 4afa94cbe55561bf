/*
 * Pins down how the database layer keeps the Access rules on top of SQLite: folded names, field
 * types and sizes, Japanese collation, index order, error numbers and file locking. Most tests
 * build the six-row site file of the fixture, act on it through SQL or a recordset, and compare
 * rows joined by "|" with Null as "~". Handles matter throughout, since a file stays locked
 * against other processes until its last handle or link goes; scopes and reset() calls are
 * therefore part of what is tested. The locking tests start this same program again as a second
 * process, which runs only JetChild.OpenHeldFile and answers with its exit code.
 */
#include "test_support.h"

#include "jet_fixture.h"
#include "platform/jet/jet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace jet_test {

using testsupport::errorOf;

using namespace jet;
using jettest::addRow;
using jettest::rowsOf;

namespace {

class Jet : public testsupport::PlatformTest {};

TEST(JetNames, FoldingRules)
{
    // Folding joins letter case and the width of Latin letters and digits, and nothing more. A
    // full compatibility normalization would be wrong here: it would also turn № into No, ① into 1
    // and ｱ into ア, and fields that may stand side by side in one table would collide.
    const struct {
        const char16_t* a;
        const char16_t* b;
        bool same;
    } cases[] = {
        {u"標準宅地番号１", u"標準宅地番号1", true},
        {u"最寄駅直線距離ｍ", u"最寄駅直線距離m", true},
        {u"公基Ａ", u"公基a", true},
        {u"IDX1", u"idx１", true},
        {u"担当鑑定士№", u"担当鑑定士No", false},
        {u"率①", u"率1", false},
        {u"ｱ", u"ア", false},  // half-width katakana keeps its own spelling
        {u"サブテーブル２", u"サブテーブル2", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FoldName(QString::fromUtf16(c.a)) == FoldName(QString::fromUtf16(c.b)), c.same)
            << QString::fromUtf16(c.a).toStdString();
}

TEST_F(Jet, FieldsAndSqlReachFoldedNames)
{
    auto db = jettest::makeSiteFile(path("kl_201_h.MDB"));
    auto rs = db->OpenRecordset("主テーブル");
    rs->SetIndex("idx1");
    // Key values follow the field order of IDX1. This is the fixture's second row: A, 2, 0 with
    // distance 1200 and price 98000.
    rs->Seek("=", {201.0, "市川市", "A", 2.0, 0.0});
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Value("標準宅地番号1"), vb::Variant(2.0));
    EXPECT_EQ(rs->Value("最寄駅直線距離m"), vb::Variant(1200.0));
    EXPECT_EQ(rs->Value("今回標準価格Ａ"), vb::Variant(98000.0));
    // A field found by a folded name still reports the spelling it was declared with.
    EXPECT_EQ(rs->FieldAt(rs->FieldIndex("標準宅地番号1")).Name, QStringLiteral("標準宅地番号１"));
    // Looking up an unknown name gives -1, while reading a value by one raises an error.
    EXPECT_EQ(rs->FieldIndex("担当鑑定士No"), -1);
    EXPECT_EQ(errorOf([&] { rs->Value("標準宅地番号３"); }), err::ItemNotFound);

    // Only the row B, 1, 1 has a 1 in the second number field, and its distance is 1500. Plain,
    // bracketed and table-qualified names are all folded inside SQL.
    EXPECT_EQ(rowsOf(*db, "SELECT 標準宅地番号1, [最寄駅直線距離m] FROM 主テーブル WHERE 主テーブル.標準宅地番号2 = 1"),
              QStringList{"1|1500"});
    // A literal is never rewritten.
    EXPECT_EQ(rowsOf(*db, "SELECT '標準宅地番号1' AS x FROM 主テーブル WHERE 整理番号 = 1"),
              QStringList{"標準宅地番号1"});
}

TEST_F(Jet, NamesCollidingAfterFoldingAreRefused)
{
    auto db = CreateDatabase(path("x.MDB"));
    // The two names differ only in the width of the digit, so they are one name.
    TableDef t{"表", {{"率1", dbDouble}, {"率１", dbDouble}}, {}};
    EXPECT_EQ(errorOf([&] { db->CreateTable(t); }), err::DuplicateName);
    // None of these four fold together, so the table is accepted.
    TableDef ok{"表", {{"率1", dbDouble}, {"率①", dbDouble}, {"No", dbDouble}, {"№", dbDouble}}, {}};
    ASSERT_NO_THROW(db->CreateTable(ok));
    // Full-width ｎｏ folds to the same name as No, but not to №.
    EXPECT_EQ(errorOf([&] { db->AppendField("表", {"ｎｏ", dbText}); }), err::DuplicateName);
    EXPECT_EQ(errorOf([&] { db->CreateTable({"表", {{"a", dbDouble}}, {}}); }), err::TableExists);
    TableDef wide{"ｻﾌﾞテーブル１", {{"a", dbDouble}}, {}};
    db->CreateTable(wide);
    // Only the digit's width differs from the table just made, so the name is taken.
    EXPECT_EQ(errorOf([&] { db->CreateTable({"ｻﾌﾞテーブル1", {{"a", dbDouble}}, {}}); }), err::TableExists);
    // Half-width katakana in a table name is not folded to full width, so this spelling finds
    // nothing.
    EXPECT_TRUE(db->HasTable("サブテーブル１") == false);
}

TEST_F(Jet, SeekOnFiveFieldKeyAndIndexOrder)
{
    auto db = jettest::makeSiteFile(path("kl_201_h.MDB"));
    auto rs = db->OpenRecordset("主テーブル", dbOpenTable);
    rs->SetIndex("IDX1");
    EXPECT_EQ(rs->RecordCount(), 6);

    rs->Seek("=", {201.0, "市川市", "B", 1.0, 1.0});
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Value("所在地番"), vb::Variant("南"));
    // The first four key fields match and the last does not; "=" accepts no near match.
    rs->Seek("=", {201.0, "市川市", "B", 1.0, 9.0});
    EXPECT_TRUE(rs->NoMatch());
    // Text key compared by the collation: width and case do not matter.
    rs->Seek("=", {202.0, "船橋市", "ａ", 1.0, 0.0});
    EXPECT_FALSE(rs->NoMatch());
    // A key may name just the leading fields of the index. With three of five given, ">=" stops at
    // the first B row, which is B, 1, 0 and not B, 1, 1.
    rs->Seek(">=", {201.0, "市川市", "B"});
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Value("標準宅地番号２"), vb::Variant(0.0));

    // From here moves follow IDX1, not the order of insertion: the last row is 202, C.
    rs->MoveLast();
    EXPECT_EQ(rs->Value("標準宅地番号"), vb::Variant("C"));
    rs->MoveFirst();
    QStringList order;
    while (!rs->IsEOF()) {
        order << rs->Value("標準宅地番号").toText() + rs->Value("標準宅地番号1").toText() +
                     rs->Value("標準宅地番号2").toText();
        rs->MoveNext();
    }
    // Each entry is the letter and the two numbers run together, so A10 is A, 1, 0. It appears
    // twice because the fifth row belongs to municipality 202.
    EXPECT_EQ(order, (QStringList{"A10", "A20", "B10", "B11", "A10", "C30"}));
    EXPECT_TRUE(rs->IsEOF());
    // Reaching the end is allowed; moving on from there is an error.
    EXPECT_EQ(errorOf([&] { rs->MoveNext(); }), err::NoCurrentRecord);

    rs->SetIndex("IDX2");
    rs->MoveFirst();
    // Changing the index changes the order of the rows, so the first is now the one numbered 1.
    EXPECT_EQ(rs->Value("整理番号"), vb::Variant(1.0));

    // The same key again is refused and nothing is added.
    rs->AddNew();
    rs->SetValue("市区町村№", 201);
    rs->SetValue("市区町村", "市川市");
    rs->SetValue("標準宅地番号", "ａ");  // equal to "A" under the collation
    rs->SetValue("標準宅地番号1", 1);
    rs->SetValue("標準宅地番号2", 0);
    EXPECT_EQ(errorOf([&] { rs->Update(); }), err::DuplicateKey);
    // Drops the row still being added after the refused Update.
    rs->CancelUpdate();
    EXPECT_EQ(rs->RecordCount(), 6);
    // The seek with a single value fits IDX2, still the current index, so the error comes from the
    // unknown index name.
    EXPECT_EQ(errorOf([&] {
                  rs->Seek("=", {1.0});
                  rs->SetIndex("IDX9");
              }),
              err::IndexNotFound);
}

// The comparison the queries make of text fields, for code that groups their rows
// itself: case and width are not told apart, different texts are ordered.
TEST(JetCompareText, AsTheFieldsCompare)
{
    EXPECT_EQ(CompareText("ａ", "A"), 0);
    EXPECT_EQ(CompareText("ＡＢ１", "ab1"), 0);
    EXPECT_EQ(CompareText("住宅", "住宅"), 0);
    EXPECT_LT(CompareText("工業", "住宅"), 0);  // by reading: こう < じゅう
    // By reading again: しょう comes after じゅう.
    EXPECT_GT(CompareText("商業", "住宅"), 0);
    // A text that merely begins with the other is not equal to it.
    EXPECT_NE(CompareText("住宅", "住宅地"), 0);
    EXPECT_NE(CompareText(QString(), "住宅"), 0);
}

TEST_F(Jet, TypeRulesSqliteDoesNotKeep)
{
    auto db = CreateDatabase(path("t.MDB"));
    db->CreateTable({"表",
                     {{"番号", dbDouble, 0, false, false, "0"},
                      {"名前", dbText, 20, true},
                      {"必須", dbText, 10, false},
                      {"フラグ", dbInteger},
                      {"長", dbLong},
                      {"メモ", dbMemo, 0, true}},
                     {{"IDX1", true, false, {"番号"}}}});
    auto rs = db->OpenRecordset("表");
    const QString twenty(20, QChar(u'あ'));
    // Each value is judged as it is set, not when the row is saved. 32767.4 fits a 16-bit field
    // because it becomes 32767 as a whole number, while 40000 overflows. The name ending in
    // U+2000B has 21 UTF-16 units but 20 characters, so it fits a size of 20.
    const struct {
        const char* field;
        vb::Variant value;
        long error;
    } cases[] = {
        {"名前", twenty + "い", err::FieldTooSmall},
        {"名前", twenty, 0},
        {"名前", QString(19, QChar(u'a')) + QString::fromUtf16(u"\U0002000B"),
         0},  // a character outside the BMP counts once
        {"フラグ", 40000, err::Overflow},
        {"フラグ", -32768, 0},
        {"フラグ", 32767.4, 0},
        {"長", 3e9, err::Overflow},
        {"番号", "abc", err::TypeConversion},
        {"番号", "12.5", 0},
        {"番号", vb::Null, 0},
        {"メモ", QString(300, QChar('m')), 0},
    };
    // One pending row serves for every case, as a refused value does not end the adding.
    rs->AddNew();
    for (const auto& c : cases) EXPECT_EQ(errorOf([&] { rs->SetValue(c.field, c.value); }), c.error) << c.field;
    rs->CancelUpdate();

    // Defaults for fields left out; "" and Null stay apart; zero-length refused where not allowed.
    rs->AddNew();
    // The default shows in the new row at once, before anything is saved.
    EXPECT_EQ(rs->Value("番号"), vb::Variant(0.0));
    rs->SetValue("名前", "");
    rs->SetValue("必須", "");
    // 名前 allows zero length and 必須 does not, so only the second is the cause.
    EXPECT_EQ(errorOf([&] { rs->Update(); }), err::ZeroLength);
    // The refused Update leaves the new row open, so correcting the field and calling Update again
    // saves it.
    rs->SetValue("必須", "x");
    rs->Update();
    // 名前 is left out and has no default, so it is stored as Null, next to the "" of the first row.
    db->Execute("INSERT INTO 表 (番号, 必須) VALUES (2, 'y')", dbFailOnError);
    // Eleven characters into a size of 10. SQL statements are held to the same field rules as
    // recordsets.
    EXPECT_EQ(errorOf([&] { db->Execute("INSERT INTO 表 (番号, 必須) VALUES (3, 'abcdefghijk')", dbFailOnError); }),
              err::FieldTooSmall);
    EXPECT_EQ(errorOf([&] { db->Execute("INSERT INTO 表 (番号, フラグ) VALUES (4, 99999)", dbFailOnError); }),
              err::Overflow);
    // SQLite by itself would keep the text in a numeric column.
    EXPECT_EQ(errorOf([&] { db->Execute("INSERT INTO 表 (番号) VALUES ('abc')", dbFailOnError); }),
              err::TypeConversion);
    // Closes the file, so that what follows is read from disk.
    db.reset();

    auto again = OpenDatabase(path("t.MDB"));
    // The first row shows "" as nothing between the bars, the second shows Null as "~"; the
    // refused codes 3 and 4 are absent.
    EXPECT_EQ(rowsOf(*again, "SELECT 番号, 名前, 必須 FROM 表 ORDER BY 番号"), (QStringList{"0||x", "2|~|y"}));
    EXPECT_EQ(rowsOf(*again, "SELECT Count(*) FROM 表 WHERE 名前 IS NULL"), QStringList{"1"});
    EXPECT_EQ(rowsOf(*again, "SELECT Count(*) FROM 表 WHERE 名前 = ''"), QStringList{"1"});
}

TEST_F(Jet, DefinitionsSurviveReopenAndGrowWithRows)
{
    {
        auto db = jettest::makeSiteFile(path("kl_201_h.MDB"));
        db->AppendField("主テーブル", {"追加項目", dbText, 40, true, false, ""});
        db->AppendField("主テーブル", {"追加数値", dbDouble, 0, false, false, "0"});
        db->AppendIndex("主テーブル", {"IDX3", false, false, {"追加項目", "整理番号"}});
        // idx３ folds to the name of the index just added.
        EXPECT_EQ(errorOf([&] { db->AppendIndex("主テーブル", {"idx３", false, false, {"整理番号"}}); }), 3284);
        auto rs = db->OpenRecordset("主テーブル");
        rs->MoveFirst();
        rs->Edit();
        rs->SetValue("追加項目", "あ");
        rs->Update();
    }
    auto db = OpenDatabase(path("KL_201_H.mdb"));  // any letter case reaches the file
    const TableDef def = db->GetTableDef("主テーブル");
    const TableDef want = jettest::siteTable();
    // The two appended fields come after the twelve of the site table, so they stand at positions
    // 12 and 13.
    ASSERT_EQ(def.Fields.size(), want.Fields.size() + 2);
    for (size_t i = 0; i < want.Fields.size(); ++i) {
        EXPECT_EQ(def.Fields[i].Name, want.Fields[i].Name);
        EXPECT_EQ(def.Fields[i].Type, want.Fields[i].Type);
        // Only text fields report a size.
        EXPECT_EQ(def.Fields[i].Size, want.Fields[i].Type == dbText ? want.Fields[i].Size : 0);
        EXPECT_EQ(def.Fields[i].AllowZeroLength, want.Fields[i].AllowZeroLength);
    }
    EXPECT_EQ(def.Fields[12].Name, QStringLiteral("追加項目"));
    EXPECT_EQ(def.Fields[12].Size, 40);
    ASSERT_EQ(def.Indexes.size(), 3u);
    EXPECT_TRUE(def.Indexes[0].Primary);
    EXPECT_EQ(def.Indexes[0].Fields, want.Indexes[0].Fields);
    EXPECT_FALSE(def.Indexes[1].Primary);
    EXPECT_EQ(def.Indexes[2].Fields, (QStringList{"追加項目", "整理番号"}));
    // Appending a field with a default fills the rows already there, all six of them.
    EXPECT_EQ(rowsOf(*db, "SELECT Count(*) FROM 主テーブル WHERE 追加数値 = 0"), QStringList{"6"});
    // Only the edited row holds the text; the others did not get one.
    EXPECT_EQ(rowsOf(*db, "SELECT Count(*) FROM 主テーブル WHERE 追加項目 = 'あ'"), QStringList{"1"});
}

TEST_F(Jet, JapaneseCollation)
{
    auto db = CreateDatabase(path("c.MDB"));
    db->CreateTable({"表", {{"名", dbText, 50, true}}, {{"IDX1", true, false, {"名"}}}});
    db->Execute("INSERT INTO 表 VALUES ('カ')", dbFailOnError);
    // Unlike names, text values match across half-width and full-width katakana and across
    // hiragana and katakana; a voiced sound stays different.
    const struct {
        const char* other;
        bool equal;
    } cases[] = {{"ｶ", true}, {"か", true}, {"ガ", false}, {"カ", true}, {"キ", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(
            rowsOf(*db, QStringLiteral("SELECT Count(*) FROM 表 WHERE 名 = '%1'").arg(QString::fromUtf8(c.other))),
            QStringList{c.equal ? "1" : "0"})
            << c.other;
    }
    db->Execute("INSERT INTO 表 VALUES ('abc')", dbFailOnError);
    // The collation holds for the primary key too: full-width capitals repeat the key abc.
    EXPECT_EQ(errorOf([&] { db->Execute("INSERT INTO 表 VALUES ('ＡＢＣ')", dbFailOnError); }), err::DuplicateKey);
}

TEST_F(Jet, TransactionsKeepOrUndoRows)
{
    auto db = jettest::makeSiteFile(path("kl_201_h.MDB"));
    db->BeginTrans();
    // The Access form with fields named after DELETE, which SQLite's own grammar does not have.
    db->Execute("DELETE 主テーブル.* FROM 主テーブル");
    EXPECT_EQ(rowsOf(*db, "SELECT Count(*) FROM 主テーブル"), QStringList{"0"});
    db->Rollback();
    EXPECT_EQ(rowsOf(*db, "SELECT Count(*) FROM 主テーブル"), QStringList{"6"});
    db->BeginTrans();
    db->Execute("DELETE * FROM 主テーブル WHERE 市区町村№ = 202");
    db->CommitTrans();
    // The count is still that of the DELETE, the two rows of 202; committing does not reset it.
    EXPECT_EQ(db->RecordsAffected(), 2);
    EXPECT_EQ(rowsOf(*db, "SELECT Count(*) FROM 主テーブル"), QStringList{"4"});
    // Committing with no transaction open is an error.
    EXPECT_EQ(errorOf([&] { db->CommitTrans(); }), 3034);
}

TEST_F(Jet, ExecuteSkipsRefusedRowsUnlessToldToFail)
{
    auto db = jettest::makeSiteFile(path("kl_201_h.MDB"));
    // Renumbering 整理番号 to the same value in IDX1 duplicates: without the option
    // the clashing rows are skipped, with it nothing changes.
    const QString clash =
        "UPDATE 主テーブル SET 標準宅地番号 = 'A', 標準宅地番号１ = 1, 標準宅地番号2 = 0 WHERE 市区町村№ = 201";
    // The statement would give all four rows of 201 the key A, 1, 0. With the option, the first
    // clash undoes everything, so just the original two rows have an A.
    EXPECT_EQ(errorOf([&] { db->Execute(clash, dbFailOnError); }), err::DuplicateKey);
    EXPECT_EQ(rowsOf(*db, "SELECT Count(*) FROM 主テーブル WHERE 標準宅地番号 = 'A' AND 市区町村№ = 201"),
              QStringList{"2"});
    db->Execute(clash);
    EXPECT_EQ(db->RecordsAffected(), 1);  // only the row that already had that key
    EXPECT_EQ(rowsOf(*db, "SELECT Count(*) FROM 主テーブル WHERE 標準宅地番号 = 'A' AND 市区町村№ = 201"),
              QStringList{"2"});
    // IDX2 is not unique, so renumbering touches every row without a clash.
    db->Execute("UPDATE 主テーブル SET 整理番号 = 整理番号 + 10");
    EXPECT_EQ(db->RecordsAffected(), 6);
    // Syntax errors raise with or without the option.
    for (int opt : {0, int(dbFailOnError)}) {
        EXPECT_EQ(errorOf([&] { db->Execute("UPDATE 主テーブル SET 整理番号 = = 1", opt); }), err::SyntaxError);
        EXPECT_EQ(errorOf([&] { db->Execute("DELETE * FROM 無いテーブル", opt); }), err::TableNotFound);
        // An unknown field name is taken for a parameter without a value, as Access does, so the
        // error is not one of syntax.
        EXPECT_EQ(errorOf([&] { db->Execute("UPDATE 主テーブル SET 無い項目 = 1", opt); }), err::TooFewParameters);
    }
}

TEST_F(Jet, UpdatableQueryRenumbersSites)
{
    auto db = jettest::makeSiteFile(path("kl_201_h.MDB"));
    auto rs = db->OpenRecordset(
        "SELECT * From 主テーブル  ORDER BY 市区町村№, 市区町村, 標準宅地番号, 標準宅地番号１, 標準宅地番号２",
        dbOpenDynaset);
    double n = 0;
    while (!rs->IsEOF()) {
        rs->Edit();
        // The field written is not among those the query sorts by, so the walk visits each row
        // once and numbers them 10 to 60.
        rs->SetValue("整理番号", ++n * 10);
        rs->Update();
        rs->MoveNext();
    }
    // 市区町村 can be left out of the order here because each code has one municipality.
    EXPECT_EQ(
        rowsOf(*db, "SELECT 整理番号 FROM 主テーブル ORDER BY 市区町村№, 標準宅地番号, 標準宅地番号1, 標準宅地番号2"),
        (QStringList{"10", "20", "30", "40", "50", "60"}));
    // A query over aggregates is read-only.
    auto agg = db->OpenRecordset("SELECT Count(*) AS n FROM 主テーブル", dbOpenDynaset);
    EXPECT_EQ(errorOf([&] { agg->Edit(); }), err::NotUpdatable);
    auto snap = db->OpenRecordset("SELECT * FROM 主テーブル", dbOpenSnapshot);
    EXPECT_EQ(errorOf([&] { snap->AddNew(); }), err::NotUpdatable);

    // Delete through a dynaset and walk on.
    rs->MoveFirst();
    rs->Delete();
    // After a delete the move goes to the row that followed the deleted one, numbered 20, without
    // skipping it.
    rs->MoveNext();
    EXPECT_EQ(rs->Value("整理番号"), vb::Variant(20.0));
    EXPECT_EQ(rs->RecordCount(), 5);
}

TEST_F(Jet, FindFirstOnCriteria)
{
    auto db = jettest::makeSiteFile(path("kl_201_h.MDB"));
    auto rs = db->OpenRecordset("SELECT * FROM 主テーブル ORDER BY 整理番号", dbOpenSnapshot);
    // Criteria compare text by the collation, so a small c finds C.
    rs->FindFirst("市区町村№ = 202 AND 標準宅地番号 = 'c'");
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Value("整理番号"), vb::Variant(6.0));
    // Two rows have this price, numbered 1 and 5. FindFirst starts from the top, each FindNext
    // from behind the current row, and the third search finds nothing.
    rs->FindFirst("主テーブル.今回標準価格A = 98000");
    EXPECT_EQ(rs->Value("整理番号"), vb::Variant(1.0));
    rs->FindNext("今回標準価格A = 98000");
    EXPECT_EQ(rs->Value("整理番号"), vb::Variant(5.0));
    rs->FindNext("今回標準価格A = 98000");
    EXPECT_TRUE(rs->NoMatch());
    // The asterisk is the Access wildcard. 北12-3 and 本町12 both match, and the first in this order
    // is number 2.
    rs->FindFirst("所在地番 Like '*12*'");
    EXPECT_EQ(rs->Value("整理番号"), vb::Variant(2.0));
    EXPECT_EQ(errorOf([&] { rs->FindFirst("無い項目 = 1"); }), err::TooFewParameters);
}

TEST_F(Jet, FieldTypeCodes)
{
    auto db = CreateDatabase(path("types.MDB"));
    const int codes[] = {dbBoolean, dbByte, dbInteger, dbLong,      dbCurrency, dbSingle,  dbDouble,
                         dbDate,    dbText, dbMemo,    dbVarBinary, dbNumeric,  dbDecimal, dbFloat};
    TableDef t{"表", {}, {}};
    // Each field is named after its type code, so f3 is the 16-bit integer and f10 the text field.
    for (int c : codes) t.Fields.push_back({QStringLiteral("f%1").arg(c), c, c == dbText ? 50 : 0, true});
    db->CreateTable(t);
    db->Execute("INSERT INTO 表 (f1, f3, f7, f10) VALUES (True, 5, 1.5, 'x')", dbFailOnError);
    // Reopened so that the types have to come from the file and not from memory.
    db.reset();
    auto again = OpenDatabase(path("types.MDB"));
    auto rs = again->OpenRecordset("SELECT * FROM 表", dbOpenSnapshot);
    ASSERT_EQ(rs->FieldCount(), int(std::size(codes)));
    for (int i = 0; i < rs->FieldCount(); ++i) EXPECT_EQ(rs->FieldAt(i).Type, codes[i]);
    EXPECT_EQ(rs->Value("f1"), vb::Variant(true));
    // The value comes back as a 16-bit integer, not merely as an equal number of another type.
    EXPECT_EQ(rs->Value("f3"), vb::Variant(std::int16_t(5)));
    // Computed columns have no declared type: a count gives a long, an average a double, and the
    // maximum of a text field stays text.
    auto q = again->OpenRecordset("SELECT Count(*) AS n, Avg(f7) AS a, Max(f10) AS m FROM 表", dbOpenSnapshot);
    EXPECT_EQ(q->FieldAt(0).Type, dbLong);
    EXPECT_EQ(q->FieldAt(1).Type, dbDouble);
    EXPECT_EQ(q->FieldAt(2).Type, dbText);
}

TEST_F(Jet, FilesMissingForeignOrDamaged)
{
    EXPECT_EQ(errorOf([&] { OpenDatabase(path("none.MDB")); }), err::FileNotFound);
    // The old Windows engine's signature: refused, never written.
    QByteArray old(4096, '\0');
    // The length is given because the signature begins with a NUL, which would otherwise end the
    // string at once.
    old.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard Jet DB", 19));
    ASSERT_TRUE(testsupport::writeBytes(path("old.MDB"), old));
    try {
        OpenDatabase(path("old.MDB"));
        FAIL() << "opened";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), err::ForeignFormat);
        EXPECT_TRUE(e.description().contains("old.MDB"));
    }
    // Compacting must refuse the file as well, and leave no half-made target behind.
    EXPECT_EQ(errorOf([&] { CompactDatabase(path("old.MDB"), path("old.000")); }), err::ForeignFormat);
    EXPECT_EQ(testsupport::readBytes(path("old.MDB")), old);
    EXPECT_FALSE(QFile::exists(path("old.000")));
    // Not even a log file may appear beside a file that was only looked at.
    EXPECT_FALSE(QFile::exists(path("old.MDB-wal")));

    ASSERT_TRUE(testsupport::writeBytes(path("junk.MDB"), QByteArray(8192, 'x')));
    EXPECT_EQ(errorOf([&] { OpenDatabase(path("junk.MDB")); }), err::UnrecognizedFormat);
    // Creating never replaces a file already there, even one that is no database.
    EXPECT_EQ(errorOf([&] { CreateDatabase(path("junk.MDB")); }), err::DatabaseExists);
    // An empty file is not taken for an empty database, and stays empty.
    ASSERT_TRUE(testsupport::writeBytes(path("empty.MDB"), QByteArray()));
    // SQLite alone would open a file of zero bytes as a new, empty database.
    EXPECT_EQ(errorOf([&] { OpenDatabase(path("empty.MDB")); }), err::UnrecognizedFormat);
    EXPECT_EQ(errorOf([&] { CompactDatabase(path("empty.MDB"), path("empty.000")); }), err::UnrecognizedFormat);
    EXPECT_EQ(QFileInfo(path("empty.MDB")).size(), 0);
    EXPECT_FALSE(QFile::exists(path("empty.000")));
}

TEST_F(Jet, SameProgramSharesTheConnection)
{
    auto a = jettest::makeSiteFile(path("kl_201_h.MDB"));
    // A second open in the same program gets its own handle on the shared connection, so a
    // deletion through one is seen through the other.
    auto b = OpenDatabase(path("kl_201_h.MDB"));
    b->Execute("DELETE * FROM 主テーブル WHERE 整理番号 = 1");
    EXPECT_EQ(rowsOf(*a, "SELECT Count(*) FROM 主テーブル"), QStringList{"5"});
    a->Close();
    a->Close();  // twice is harmless
    // Closing one handle leaves the other working; the file is let go with the last one.
    EXPECT_TRUE(IsOpenHere(path("kl_201_h.MDB")));
    EXPECT_EQ(rowsOf(*b, "SELECT Count(*) FROM 主テーブル"), QStringList{"5"});
    b.reset();
    EXPECT_FALSE(IsOpenHere(path("kl_201_h.MDB")));
}

// Run in a second process by the test below: opens the file named in the
// environment and reports the engine's answer as the exit code.
TEST(JetChild, OpenHeldFile)
{
    // The variable is set just for the child process, so an ordinary run of all tests skips this
    // one.
    const QString file = qEnvironmentVariable("KELST_JET_CHILD_FILE");
    if (file.isEmpty()) GTEST_SKIP() << "runs only as the second process";
    long code = 0;
    try {
        OpenDatabase(file);
    } catch (const vb::Error& e) {
        code = e.number();
    }
    // Leaves at once, so that the test framework cannot put its own result in place of the exit
    // code. 42 stands for a held file alone; a successful open and any other error both give 1.
    std::_Exit(code == err::FileInUse ? 42 : 1);
}

using jettest::runChild;

TEST_F(Jet, ExclusiveOpenShutsOutOtherProcesses)
{
    {
        // The handle is not used again, but its life keeps the file locked until the scope ends.
        auto db = jettest::makeSiteFile(path("kl_201_h.MDB"));
        EXPECT_EQ(runChild(path("kl_201_h.MDB")), 42);
    }
    // Closed: the other process gets in (and exits with 1 as it found no lock).
    EXPECT_EQ(runChild(path("kl_201_h.MDB")), 1);
}

TEST_F(Jet, CompactionCopiesEverything)
{
    {
        auto db = jettest::makeSiteFile(path("kl_201_h.MDB"));
        db->Execute("DELETE * FROM 主テーブル WHERE 市区町村№ = 202");
    }
    // Source and target are the same path, so the target already exists and the file is not
    // touched.
    EXPECT_EQ(errorOf([&] { CompactDatabase(path("kl_201_h.MDB"), path("kl_201_h.MDB")); }), err::DatabaseExists);
    CompactDatabase(path("kl_201_h.MDB"), path("copy.MDB"));
    auto db = OpenDatabase(path("copy.MDB"));
    EXPECT_EQ(rowsOf(*db, "SELECT Count(*) FROM 主テーブル"), QStringList{"4"});
    EXPECT_EQ(db->GetTableDef("主テーブル").Indexes.size(), 2u);
    // A file open in this program cannot be compacted.
    EXPECT_EQ(errorOf([&] { CompactDatabase(path("copy.MDB"), path("copy2.MDB")); }), 3356);
    // Closing the database closes its recordsets, and the file is free again.
    auto rs = db->OpenRecordset("主テーブル");
    // The recordset object is still there afterwards, but closed, and it does not keep the file
    // open.
    db.reset();
    EXPECT_FALSE(rs->IsOpen());
    EXPECT_EQ(errorOf([&] { rs->MoveFirst(); }), err::ObjectClosed);
    EXPECT_FALSE(IsOpenHere(path("copy.MDB")));
}

TEST_F(Jet, DatabaseFilesMoveAndGoWithTheirJournals)
{
    const auto write = testsupport::writeBytes;
    // The returned handle is dropped at once, so the file is closed before it is renamed.
    jettest::makeSiteFile(path("a.MDB"));
    ASSERT_TRUE(write(path("a.MDB-wal"), "wal"));
    ASSERT_TRUE(write(path("a.MDB-shm"), "shm"));
    // Renamed with its log; the shared-memory index is dropped.
    EXPECT_TRUE(RenameDatabaseFile(path("A.mdb"), path("Baka.MDB")));
    EXPECT_FALSE(QFileInfo::exists(path("a.MDB")));
    EXPECT_FALSE(QFileInfo::exists(path("a.MDB-wal")));
    EXPECT_FALSE(QFileInfo::exists(path("a.MDB-shm")));
    EXPECT_EQ(testsupport::readBytes(path("Baka.MDB-wal")), QByteArray("wal"));
    EXPECT_FALSE(QFileInfo::exists(path("Baka.MDB-shm")));
    // The moved database still opens with all its rows, with the renamed log beside it.
    EXPECT_EQ(rowsOf(*OpenDatabase(path("Baka.MDB")), "SELECT Count(*) FROM 主テーブル"), QStringList{"6"});

    // Never over another file, never from a missing one.
    jettest::makeSiteFile(path("c.MDB"));
    // A refused rename leaves the source where it was.
    EXPECT_FALSE(RenameDatabaseFile(path("c.MDB"), path("Baka.MDB")));
    EXPECT_TRUE(QFileInfo::exists(path("c.MDB")));
    EXPECT_FALSE(RenameDatabaseFile(path("missing.MDB"), path("d.MDB")));
    EXPECT_FALSE(QFileInfo::exists(path("d.MDB")));

    ASSERT_TRUE(write(path("c.MDB-journal"), "j"));
    EXPECT_TRUE(RemoveDatabaseFile(path("C.MDB")));
    // Nothing whose name begins with "c." may remain, which covers the journal as well as the
    // database.
    EXPECT_EQ(QDir(path("")).entryList({"c.*"}, QDir::Files), QStringList());
    // Removing a file that is not there counts as done, whereas renaming one fails.
    EXPECT_TRUE(RemoveDatabaseFile(path("missing.MDB")));
}

TEST_F(Jet, LinkedTableLeavesFilesUntouched)
{
    jettest::makeSiteFile(path("kl_201_h.MDB")).reset();
    {
        auto m = CreateDatabase(path("kl_201_m.MDB"));
        m->CreateTable(
            {"主テーブル", {{"市区町村№", dbDouble}, {"標準宅地番号", dbText, 255, true}, {"メモ価格", dbDouble}}, {}});
        m->Execute("INSERT INTO 主テーブル VALUES (201, 'B', 155000)", dbFailOnError);
    }
    // Taken once both files are closed, so that the comparison at the end covers everything the
    // links do.
    const QByteArray before = testsupport::readBytes(path("kl_201_m.MDB"));
    const QByteArray beforeH = testsupport::readBytes(path("kl_201_h.MDB"));
    {
        auto db = OpenDatabase(path("kl_201_h.MDB"));
        // Takes the name the table gets here, the file, and the table's name in that file. Both
        // files call it 主テーブル, so the link needs a name of its own.
        db->LinkTable("主テーブル2", path("kl_201_m.MDB"), "主テーブル");
        // The linked table's one row is 201, B. Two sites share that code and letter, those
        // numbered 2 and 5, and both get its price.
        EXPECT_EQ(
            rowsOf(
                *db,
                "SELECT 主テーブル.整理番号, 主テーブル2.メモ価格 FROM 主テーブル INNER JOIN 主テーブル2 ON "
                "(主テーブル.市区町村№ = 主テーブル2.市区町村№) AND (主テーブル.標準宅地番号 = 主テーブル2.標準宅地番号) "
                "ORDER BY 主テーブル.整理番号;"),
            (QStringList{"2|155000", "5|155000"}));
        // No linked row belongs to 202, so the left join keeps both sites with Null as the price.
        EXPECT_EQ(
            rowsOf(
                *db,
                "SELECT 主テーブル.整理番号, 主テーブル2.メモ価格 FROM 主テーブル LEFT JOIN 主テーブル2 ON "
                "(主テーブル.市区町村№ = 主テーブル2.市区町村№) AND (主テーブル.標準宅地番号 = 主テーブル2.標準宅地番号) "
                "WHERE 主テーブル.市区町村№ = 202 ORDER BY 主テーブル.整理番号"),
            (QStringList{"4|~", "6|~"}));
        // Two linked files, the joins nested in parentheses.
        db->LinkTable("主テーブル1", path("kl_201_m.MDB"), "主テーブル");
        // Sorted by price downwards: number 2 at 150000 comes before number 5 at 98000.
        EXPECT_EQ(
            rowsOf(
                *db,
                "SELECT 主テーブル.整理番号, 主テーブル1.メモ価格, 主テーブル2.メモ価格 FROM (主テーブル LEFT JOIN 主テーブル1 ON "
                "(主テーブル.標準宅地番号 = 主テーブル1.標準宅地番号) AND (主テーブル.市区町村№ = 主テーブル1.市区町村№)) "
                "LEFT JOIN 主テーブル2 ON (主テーブル1.標準宅地番号 = 主テーブル2.標準宅地番号) "
                "WHERE (主テーブル.今回標準価格A) <> 0 AND (主テーブル1.メモ価格) > 0 ORDER BY 主テーブル.今回標準価格A DESC"),
            (QStringList{"2|155000|155000", "5|155000|155000"}));
        db->DeleteTable("主テーブル1");
        EXPECT_TRUE(db->HasTable("主テーブル２"));
        // A linked file counts as in use even for this program. One of its two links is gone, but
        // the other still holds it.
        EXPECT_EQ(errorOf([&] { OpenDatabase(path("kl_201_m.MDB")); }), err::FileInUse);
        db->DeleteTable("主テーブル2");
        EXPECT_FALSE(db->HasTable("主テーブル2"));
        // With the last link deleted the file can be opened again. Deleting a link removes only
        // the name; the table in the other file stays.
        EXPECT_NO_THROW(OpenDatabase(path("kl_201_m.MDB")));
    }
    EXPECT_EQ(testsupport::readBytes(path("kl_201_m.MDB")), before);
    EXPECT_FALSE(QFile::exists(path("kl_201_m.MDB-wal")));
    auto db = OpenDatabase(path("kl_201_h.MDB"));
    // A link lives no longer than the connection that made it and is not written into the
    // database.
    EXPECT_FALSE(db->HasTable("主テーブル2"));
    db.reset();
    EXPECT_EQ(testsupport::readBytes(path("kl_201_h.MDB")), beforeH);
}

}  // namespace

namespace {

// The whole current record at once holds what Value gives field by field, in a
// query and in a table, while editing too; without a current record it is refused.
TEST_F(Jet, ValuesOfTheCurrentRecordAtOnce)
{
    auto db = jettest::makeSiteFile(path("kl_201_h.MDB"));
    auto check = [](Recordset& rs) {
        // The values are compared at once, before any move changes the current record.
        const std::vector<vb::Variant>& all = rs.Values();
        ASSERT_EQ(int(all.size()), rs.FieldCount());
        for (int k = 0; k < rs.FieldCount(); ++k) EXPECT_EQ(all[size_t(k)], rs.Value(k)) << k;
    };
    auto q =
        db->OpenRecordset("SELECT 整理番号, 所在地番, 市区町村 FROM 主テーブル ORDER BY 整理番号 DESC", dbOpenSnapshot);
    check(*q);
    EXPECT_EQ(q->Values()[0], vb::Variant(6.0));
    q->MoveNext();
    check(*q);
    EXPECT_EQ(q->Values()[0], vb::Variant(5.0));
    auto t = db->OpenRecordset("主テーブル");
    t->SetIndex("IDX2");
    t->MoveLast();
    check(*t);
    t->Edit();
    t->SetValue("整理番号", 8);
    // While editing, both ways of reading show the pending value 8, not the stored 6.
    EXPECT_EQ(t->Values()[size_t(t->FieldIndex("整理番号"))], t->Value("整理番号"));
    check(*t);
    t->CancelUpdate();
    // The current row is the last under IDX2, so this steps past the end, where there is no record
    // to read.
    t->MoveNext();
    EXPECT_EQ(errorOf([&] { t->Values(); }), err::NoCurrentRecord);
}

TEST_F(Jet, TableRecordsetChangesKeepIndexOrder)
{
    auto db = jettest::makeSiteFile(path("kl_201_h.MDB"));
    auto rs = db->OpenRecordset("主テーブル");
    rs->SetIndex("IDX2");  // 整理番号 1..6
    rs->MoveFirst();
    rs->MoveNext();  // 整理番号 2
    // An added row does not move the current one; it shows up in index order.
    addRow(*rs, {{"市区町村№", 203},
                 {"市区町村", "浦安市"},
                 {"標準宅地番号", "Z"},
                 {"標準宅地番号1", 1},
                 {"標準宅地番号2", 0},
                 {"整理番号", 1.5}});
    // The new row sorts before the current one, yet the position stays on number 2; MovePrevious
    // then finds 1.5 instead of 1.
    EXPECT_EQ(rs->Value("整理番号"), vb::Variant(2.0));
    rs->MovePrevious();
    EXPECT_EQ(rs->Value("整理番号"), vb::Variant(1.5));
    // An edited key moves the row; the row stays current.
    rs->Edit();
    // Going from 1.5 to 9 takes the row from second place to last. It stays current, so the next
    // move reaches the end.
    rs->SetValue("整理番号", 9);
    rs->Update();
    EXPECT_EQ(rs->Value("標準宅地番号"), vb::Variant("Z"));
    rs->MoveNext();
    EXPECT_TRUE(rs->IsEOF());
    // Delete, then the next row in order.
    rs->MoveFirst();
    rs->Delete();
    // The deleted row leaves a gap: nothing can be read until a move, which then lands on number
    // 2.
    EXPECT_EQ(errorOf([&] { rs->Value("整理番号"); }), err::NoCurrentRecord);
    rs->MoveNext();
    EXPECT_EQ(rs->Value("整理番号"), vb::Variant(2.0));
    // Six rows, one added and one deleted.
    EXPECT_EQ(rs->RecordCount(), 6);
    // A value can be set only after Edit or AddNew.
    EXPECT_EQ(errorOf([&] { rs->SetValue("整理番号", 1); }), err::UpdateWithoutEdit);
    rs->MoveLast();
    rs->MovePrevious();
    // Number 9 is last now, so the row before it is 6.
    EXPECT_EQ(rs->Value("整理番号"), vb::Variant(6.0));
    // A seek right after an addition finds its row, and moving on follows the index.
    rs->SetIndex("IDX1");
    addRow(*rs, {{"市区町村№", 201},
                 {"市区町村", "市川市"},
                 {"標準宅地番号", "A"},
                 {"標準宅地番号1", 1},
                 {"標準宅地番号2", 5},
                 {"整理番号", 7}});
    rs->Seek("=", {201.0, "市川市", "A", 1.0, 5.0});
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_FALSE(rs->IsEOF());
    EXPECT_EQ(rs->Value("整理番号"), vb::Variant(7.0));
    // A, 1, 5 is followed directly by B, 1, 0.
    rs->MoveNext();  // A-2-0 was deleted above
    EXPECT_EQ(rs->Value("標準宅地番号"), vb::Variant("B"));
    rs->MovePrevious();
    // Two steps back from B, 1, 0 pass A, 1, 5 and reach A, 1, 0.
    rs->MovePrevious();
    EXPECT_EQ(rs->Value("標準宅地番号2"), vb::Variant(0.0));
    EXPECT_EQ(rs->Value("標準宅地番号1"), vb::Variant(1.0));
    // Null in a key field is refused before the engine sees it.
    rs->AddNew();
    // Only the first of the five key fields is filled in; the others have no default and stay
    // Null.
    rs->SetValue("市区町村№", 1);
    EXPECT_EQ(errorOf([&] { rs->Update(); }), err::NullInIndex);
}

}  // namespace

namespace {

TEST_F(Jet, LinkingAFileThisProgramHolds)
{
    auto work = jettest::makeSiteFile(path("kl_201_h.MDB"));
    {
        auto g = CreateDatabase(path("kl_201_8.MDB"));
        g->CreateTable(
            {"主テーブル", {{"市区町村№", dbDouble}, {"標準宅地番号", dbText, 255, true}, {"群区分", dbDouble}}, {}});
        g->Execute("INSERT INTO 主テーブル VALUES (201, 'B', 2)", dbFailOnError);
    }
    // The order matters: a file already open here may be linked, while one that is linked cannot
    // then be opened, as the test of linked tables shows.
    auto held = OpenDatabase(path("kl_201_8.MDB"));  // held open, nothing read through it
    EXPECT_EQ(runChild(path("kl_201_8.MDB")), 42);
    ASSERT_NO_THROW(work->LinkTable("主テーブル2", path("kl_201_8.MDB"), "主テーブル"));
    // The condition on the linked field drops sites without a partner, so the left join leaves
    // just numbers 2 and 5.
    EXPECT_EQ(
        rowsOf(
            *work,
            "SELECT 主テーブル.整理番号 FROM 主テーブル LEFT JOIN 主テーブル2 ON (主テーブル.市区町村№ = 主テーブル2.市区町村№) "
            "AND (主テーブル.標準宅地番号 = 主テーブル2.標準宅地番号) WHERE (主テーブル2.群区分 = 2) ORDER BY 主テーブル.整理番号"),
        (QStringList{"2", "5"}));
    EXPECT_EQ(runChild(path("kl_201_8.MDB")), 42);                                  // other programs stay out
    EXPECT_EQ(rowsOf(*held, "SELECT Count(*) FROM 主テーブル"), QStringList{"1"});  // its own handle still reads
    work->DeleteTable("主テーブル2");
    EXPECT_FALSE(work->HasTable("主テーブル2"));
    // The link is gone, but the first handle still keeps other processes out.
    EXPECT_EQ(runChild(path("kl_201_8.MDB")), 42);
    held.reset();
    // With that handle released nothing holds the file, and the second process opens it.
    EXPECT_EQ(runChild(path("kl_201_8.MDB")), 1);
}

}  // namespace

}  // namespace jet_test
