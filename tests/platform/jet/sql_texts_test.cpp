// Statements as the windows write them, each run against a small file with the
// rows it must give.

#include "test_support.h"

#include "jet_fixture.h"
#include "platform/jet/jet.h"

namespace sql_texts_test {

using namespace jet;
using jettest::rowsOf;

namespace {

// Runs SQL texts against a throwaway database and compares the rows, or the error number, with
// what each text must give. SetUp builds a fresh site file for each test, adds four tables and
// fills three of them, so both tests start from the same data. One test walks a table of
// statements through Execute and rowsOf, and its changes pile up from case to case. The other
// opens statements that must be refused and checks the number of the error thrown.
class JetSql : public testsupport::PlatformTest {
protected:
    void SetUp() override
    {
        testsupport::PlatformTest::SetUp();
        db = jettest::makeSiteFile(path("kl_201_h.MDB"));
        // Case values (T) and case records (A) of the look-up queries.
        db->CreateTable(
            {"値表",
             {{"管理１", dbDouble}, {"管理２", dbDouble}, {"頁番号", dbDouble}, {"値番号", dbDouble}, {"値", dbDouble}},
             {}});
        // 管理１ and 管理２ together tie a record here to its rows in 値表; the join cases match on both,
        // since neither number alone tells the records apart.
        db->CreateTable({"事例",
                         {{"管理１", dbDouble},
                          {"管理２", dbDouble},
                          {"評価員", dbText, 255, true},
                          {"番号№", dbDouble},
                          {"日付", dbDate}},
                         {}});
        // 項目２ holds the half-width kana that the pick list's LIKE 'ｱ*' is matched against, while
        // 項目 holds the full-width name it shows.
        db->CreateTable(
            {"マスタ",
             {{"行番号", dbDouble}, {"コード", dbDouble}, {"項目", dbText, 255, true}, {"項目２", dbText, 100, true}},
             {{"IDX1", true, false, {"行番号"}}}});
        // Left empty here: a case inserts code 5, the next deletes it, and MAX over no rows must
        // then give Null, written "~".
        db->CreateTable(
            {"郵便", {{"F_CODE", dbLong}, {"F_NAME", dbText, 50, true}}, {{"IDX1", true, false, {"F_CODE"}}}});
        // With value number 2 equal to 13, pairs (1,1), (1,2) and (1,3) qualify and (2,1), holding
        // 14, does not. Their values under number 3 are 5, 7 and 5, so the self-join must group
        // them down to 5 and 7; the 9 of (2,1) must stay out.
        const char* values[] = {
            // 管理１, 管理２, 頁, 値番号, 値
            "1,1,1,2,13", "1,1,1,3,5", "1,2,1,2,13", "1,2,1,3,7", "2,1,1,2,14", "2,1,1,3,9", "1,3,1,2,13", "1,3,1,3,5",
        };
        // Each string becomes the whole VALUES list, so its five numbers must stand in the column
        // order of 値表.
        for (const char* v : values)
            db->Execute(QStringLiteral("INSERT INTO 値表 VALUES (%1)").arg(QLatin1String(v)), dbFailOnError);
        // The dates sit on both edges of the range case, from 1 April up to but not including 1
        // May: this row and 2 April are in, 31 March and 1 May are out. They are also spelled year
        // first and month first, so both forms of literal get read.
        db->Execute("INSERT INTO 事例 VALUES (1, 1, '佐藤', 3, #2025/04/01#)", dbFailOnError);
        db->Execute("INSERT INTO 事例 VALUES (1, 2, '鈴木', 1, #3/31/2025#)", dbFailOnError);
        db->Execute("INSERT INTO 事例 VALUES (2, 1, '佐藤', 3, #2025/5/1#)", dbFailOnError);
        db->Execute("INSERT INTO 事例 VALUES (1, 3, '佐藤', 2, #2025/4/2#)", dbFailOnError);
        // Three rows in one INSERT, so the list form of VALUES is exercised here too.
        db->Execute("INSERT INTO マスタ VALUES (1, 11, 'アオキ', 'ｱｵｷ'), (2, 12, 'イチ', 'ｲﾁ'), (3, 13, 'アカ', 'ｱｶ')",
                    dbFailOnError);
    }
    void TearDown() override
    {
        // The handle is let go before the base class's teardown, the reverse of SetUp, where the
        // base comes first.
        db.reset();
        testsupport::PlatformTest::TearDown();
    }
    DatabasePtr db;
};

// Texts are UTF-8 bytes, turned into QString only when run, so a failure message can print them as
// they are.
struct SqlCase {
    const char* action;  // run first with Execute (may be empty)
    const char* query;
    // One string per row, fields joined by "|" and Null as "~". The lists compare in order, even
    // for a query without ORDER BY.
    QStringList rows;
};

TEST_F(JetSql, TextsOfTheWindows)
{
    // Order matters, because all cases share one database. Deleting city 202 takes two of the six
    // rows and leaves 4, so an insert into 主テーブル placed earlier would break that count. Cases that
    // only read expect the fixture's rows and stand before the actions that alter them.
    const SqlCase cases[] = {
        // Grouped names in collation order (工 < 住 < 商 by reading).
        {"",
         "SELECT 主テーブル.用途区分 From 主テーブル GROUP BY 主テーブル.用途区分 ORDER BY 主テーブル.用途区分",
         {"工業", "住宅", "商業"}},
        {"",
         "SELECT 所在地番 From 主テーブル GROUP BY 所在地番 Having ((所在地番 <> '')) ORDER BY 所在地番",
         {"西3", "東1-2", "南", "北12-3", "本町12"}},
        {"",
         "SELECT 標準宅地番号, 標準宅地番号1 From 主テーブル WHERE (主テーブル.所在地番 Like '*12*') ORDER BY 整理番号",
         {"B|1", "A|1"}},
        {"",
         "SELECT 整理番号 From 主テーブル WHERE (主テーブル.所在地番 Like '?1-2') OR (所在地番 Like '本町##')",
         {"3", "4"}},
        // Contact points: full-width digits read as numbers, 0 and blank left out.
        {"",
         "SELECT Val((StrConv(([主要接点]),8))) AS 接点番号, First(主テーブル.市区町村№) AS 市区町村№の先頭, "
         "First(主テーブル.標準宅地番号１) AS 標準宅地番号１の先頭 FROM 主テーブル"
         " GROUP BY Val(StrConv([主要接点],8)), 主テーブル.市区町村№"
         " Having (((Val(StrConv([主要接点], 8))) <> 0))"
         " ORDER BY Val(StrConv([主要接点],8)), 主テーブル.市区町村№",
         {"7|201|1", "7|202|1", "12|201|1"}},
        // A table joined with an alias of itself.
        {"",
         " SELECT          値表.値 FROM          値表 AS 値表_1          INNER JOIN 値表          ON (値表_1.管理２ = 値表.管理２) "
         "        AND (値表_1.管理１ = 値表.管理１) WHERE (((値表.頁番号) = 1)     AND ((値表.値番号) = 3)     AND ((値表_1.頁番号) = 1) "
         "    AND ((値表_1.値番号) = 2)     AND ((値表_1.値) = 13)) GROUP BY 値表.値 ORDER BY 値表.値;",
         {"5", "7"}},
        {"",
         " SELECT          事例.評価員 FROM          事例         INNER JOIN 値表          ON (事例.管理２ = 値表.管理２)         "
         "AND (事例.管理１ = 値表.管理１) WHERE ((値表.頁番号 = 1)     AND (値表.値番号 = 2)     AND (値表.値 = 13)) GROUP BY "
         "事例.評価員 ORDER BY 事例.評価員;",
         {"佐藤", "鈴木"}},
        {"",
         " SELECT          事例.番号№ FROM          事例 GROUP BY 事例.番号№ ORDER BY 事例.番号№;",
         {"1", "2", "3"}},
        {"", " SELECT 値 FROM 値表 WHERE        頁番号 = 1   AND 値番号 = 2 GROUP BY 値", {"13", "14"}},
        // Dates.
        {"",
         "SELECT 評価員, 番号№ FROM 事例 WHERE 日付 >= #2025/04/01# AND 日付 < #5/1/2025# ORDER BY 番号№",
         {"佐藤|2", "佐藤|3"}},
        // TOP keeps the rows that tie with the last one.
        {"",
         "SELECT TOP 2 標準宅地番号, 今回標準価格A FROM 主テーブル ORDER BY 今回標準価格A",
         {"C|75000", "A|98000", "B|98000"}},
        {"", "SELECT TOP 1 標準宅地番号 FROM 主テーブル ORDER BY 今回標準価格A DESC;", {"A"}},
        // A "%1" or "%2" inside a literal is data, not a place for the row count.
        {"",
         "SELECT TOP 2 標準宅地番号, 'a%1' & \"%2b\" FROM 主テーブル ORDER BY 今回標準価格A",
         {"C|a%1%2b", "A|a%1%2b", "B|a%1%2b"}},
        {"",
         "SELECT TOP 1 標準宅地番号 FROM 主テーブル WHERE 標準宅地番号 & '%1' = 'A' & '%' & '1' ORDER BY 整理番号",
         {"A"}},
        {"", "SELECT DISTINCTROW 市区町村 FROM 主テーブル WHERE 整理番号 < 3 ORDER BY 整理番号", {"市川市", "市川市"}},
        // Functions, "…" literals and &.
        {"",
         "SELECT IIf(今回標準価格A > 100000, \"高\", \"低\") & Left(市区町村, 2) & Right(標準宅地番号, 1) & Mid(所在地番, 2, 2), "
         "Format(整理番号, \"000\"), Nz(Null, 'x'), Format(今回標準価格A, \"#,##0\") FROM 主テーブル WHERE 整理番号 = 3",
         {"高市川A1-|003|x|120,000"}},
        {"",
         "SELECT 市区町村№ & '-' & 標準宅地番号 & Null & 標準宅地番号1 * 2 AS k, Null & Null FROM 主テーブル WHERE 整理番号 = 1 AND "
         "市区町村 & 標準宅地番号 = '市川市A'",
         {"201-A4|~"}},
        {"", "SELECT\r\n 標準宅地番号\r\n FROM 主テーブル\r\n WHERE 整理番号 = 6;\r\n", {"C"}},
        {"", "SELECT [標準宅地番号2] FROM [主テーブル] WHERE [整理番号]=5", {"1"}},
        {"", "SELECT Avg(主テーブル.今回標準価格A) AS 上昇率の平均 FROM 主テーブル WHERE 市区町村№ = 201", {"116500"}},
        {"UPDATE 主テーブル SET 確定フラグ = True WHERE 整理番号 <= 2",
         "SELECT Count(*) FROM 主テーブル WHERE 確定フラグ = True OR 確定フラグ = False",
         {"2"}},
        // Pick list of a number master filtered by its kana.
        {"",
         " SELECT             *  FROM          マスタ WHERE             項目２ LIKE 'ｱ*'  ORDER BY          行番号 ",
         {"1|11|アオキ|ｱｵｷ", "3|13|アカ|ｱｶ"}},
        {"", "SELECT 項目２ FROM マスタ WHERE コード=13", {"ｱｶ"}},
        // The table-record class.
        {"INSERT INTO 郵便 (F_CODE, F_NAME) VALUES (5, '東京')",
         " SELECT       *  FROM   郵便 WHERE (      (F_CODE = 5)        ) ",
         {"5|東京"}},
        {" DELETE *  FROM   郵便 WHERE (      (F_CODE = 5)        ) ",
         " SELECT       MAX(F_CODE) AS F_MAX  FROM  郵便",
         {"~"}},
        // Bulk replacement of one field's value.
        {"UPDATE 主テーブル SET 用途区分 = '併用' WHERE ((用途区分='工業'))",
         "SELECT 整理番号 FROM 主テーブル WHERE 用途区分 = '併用'",
         {"5"}},
        {"DELETE 主テーブル.* FROM 主テーブル WHERE 市区町村№ = 202", "SELECT Count(*) FROM 主テーブル", {"4"}},
        {"INSERT INTO 主テーブル (\r\n 市区町村№,\r\n 市区町村,\r\n 標準宅地番号,\r\n 標準宅地番号1,\r\n 標準宅地番号2\r\n ) VALUES (\r\n 203,\r\n "
         "'浦安市',\r\n 'D',\r\n 1,\r\n 0\r\n )",
         "SELECT 整理番号, 市区町村 FROM 主テーブル WHERE 市区町村№ = 203",
         {"0|浦安市"}},
    };
    for (const SqlCase& c : cases) {
        const QString query = QString::fromUtf8(c.query);
        // Caught per case, so a statement that throws is recorded as a failure and the remaining
        // cases still run.
        try {
            // An empty action is told by its first character, so a case without one needs "" and
            // not a null pointer.
            if (*c.action) db->Execute(QString::fromUtf8(c.action), dbFailOnError);
            // The translated SQL is worked out only when the rows differ, as the streamed message
            // is evaluated on failure alone.
            EXPECT_EQ(rowsOf(*db, query), c.rows) << c.query << "\n  as " << db->TranslateSql(query).toStdString();
        } catch (const vb::Error& e) {
            ADD_FAILURE() << c.query << ": " << e.number() << " " << e.what();
        }
    }
}

TEST_F(JetSql, RefusedTexts)
{
    // A column the table lacks counts as a parameter without a value, hence TooFewParameters and
    // not an error about a field.
    const struct {
        const char* sql;
        long error;
    } cases[] = {
        {"SELECT * From 主テーブル WHERE (主テーブル.所在地番 >=  And 主テーブル.所在地番 <= )", err::SyntaxError},
        {"SELECT 項目２ FROM 主テーブル WHERE コード=13", err::TooFewParameters},
        {"SELECT * FROM 無いテーブル", err::TableNotFound},
        {"SELECT * FROM 主テーブル WHERE 所在地番 = 'abc", err::SyntaxError},
        {"SELECT Quux(1) FROM 主テーブル", 3085},
    };
    for (const auto& c : cases) {
        // Stays 0 if the statement opens without an error, which the check after the try then
        // reports as a mismatch.
        long got = 0;
        try {
            // No row is read, so the refusal has to come from opening the recordset itself.
            db->OpenRecordset(QString::fromUtf8(c.sql), dbOpenSnapshot);
        } catch (const vb::Error& e) {
            got = e.number();
            EXPECT_EQ(got, c.error) << c.sql << " " << e.what();
            // Skips the check below, so a wrong number is reported once, with the error's own
            // text.
            continue;
        }
        EXPECT_EQ(got, c.error) << c.sql;
    }
}

}  // namespace

}  // namespace sql_texts_test
