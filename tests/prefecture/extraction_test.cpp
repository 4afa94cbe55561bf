/*
 * Checks how condition rows typed by the user become an extraction query. Rows built by list and
 * range go into BuildExtraction, which returns the kind of extraction, the SQL with a ? for each
 * value, and the values in the same order. MissingBound is checked on its own and gives the index
 * of the first row whose operator lacks a bound, or -1. The last test runs the built queries
 * against a real database file, because the handling of wildcard characters shows only in the rows
 * found.
 */
#include "prefecture/extraction.h"

#include "prefecture_fixture.h"

namespace extraction_test {

namespace {

using prefecture::Condition;
using prefecture::ConditionKind;
using prefecture::Extraction;

// Positions in values count from 1 while cells counts from 0, so {3, x} fills cells[2]. Positions
// not named keep their empty default, which lets a case leave gaps in a row.
Condition list(const QString& field, std::initializer_list<std::pair<int, QString>> values)
{
    Condition c;
    c.field = field;
    c.kind = ConditionKind::List;
    for (const auto& [n, v] : values) c.cells[n - 1] = v;
    return c;
}

// A range keeps its operator between its bounds: cells[0] is the lower bound, cells[1] the
// operator and cells[2] the upper bound. One-sided operators such as 以上 leave the upper bound
// empty.
Condition range(const QString& field, const QString& op, const QString& lower, const QString& upper = QString())
{
    Condition c;
    c.field = field;
    c.kind = ConditionKind::Range;
    c.cells[0] = lower;
    c.cells[1] = op;
    c.cells[2] = upper;
    return c;
}

TEST(ConditionRows, AreTheFixedGrid)
{
    // Each comparison adds 0 or 1, so one pass tallies the four kinds. The expected counts add up
    // to 76 rows, which makes index 75, checked below, the last row.
    const auto& rows = prefecture::ConditionRows();
    int headings = 0, lists = 0, texts = 0, ranges = 0;
    for (const auto& r : rows) {
        headings += r.kind == ConditionKind::Heading;
        lists += r.kind == ConditionKind::List;
        texts += r.kind == ConditionKind::Text;
        ranges += r.kind == ConditionKind::Range;
    }
    EXPECT_EQ(headings, 8);
    EXPECT_EQ(lists, 49);
    EXPECT_EQ(texts, 2);
    EXPECT_EQ(ranges, 17);
    EXPECT_EQ(QString::fromUtf16(rows[19].field), QStringLiteral("最寄駅m"));
    EXPECT_EQ(QString::fromUtf16(rows[75].field), QStringLiteral("第10項目"));
}

TEST(Kensaku, WorkedExamples)
{
    struct Case {
        std::vector<Condition> rows;
        QString sql;
        std::vector<vb::Variant> params;
    };
    // Values of one row are joined with OR and the rows themselves with and. Parameters must
    // follow the placeholders from left to right: the second case yields the pattern, then 800,
    // then 100 and 200. The address field is sought with Like and an asterisk on both sides, so a
    // typed 12* is passed as *12*.
    const Case cases[] = {
        {{list(QStringLiteral("市区町村"), {{1, QStringLiteral("中央区")}, {2, QStringLiteral("北区")}})},
         QStringLiteral("SELECT * From 主テーブル WHERE ((主テーブル.市区町村 = ?) OR (主テーブル.市区町村 = ?))"),
         {vb::Variant(QStringLiteral("中央区")), vb::Variant(QStringLiteral("北区"))}},
        {{list(QStringLiteral("所在地番"), {{1, QStringLiteral("12*")}}),
          range(QStringLiteral("最寄駅m"), QStringLiteral("以下"), QStringLiteral("800")),
          range(QStringLiteral("指定容積率"), QStringLiteral("～"), QStringLiteral("100"), QStringLiteral("200"))},
         QStringLiteral(
             "SELECT * From 主テーブル WHERE ((主テーブル.所在地番 Like ?)) and ((主テーブル.最寄駅m <= ?)) and "
             "((主テーブル.指定容積率 >= ? And 主テーブル.指定容積率 <= ?))"),
         {vb::Variant(QStringLiteral("*12*")), vb::Variant(800.0), vb::Variant(100.0), vb::Variant(200.0)}},
        {{range(QStringLiteral("指定建ぺい率"), QStringLiteral("以上"), QStringLiteral("60"))},
         QStringLiteral("SELECT * From 主テーブル WHERE ((主テーブル.指定建ぺい率 >= ?))"),
         {vb::Variant(60.0)}},
        // 以下 reads the first bound; the second is ignored.
        {{range(QStringLiteral("地積"), QStringLiteral("以下"), QStringLiteral("500"), QStringLiteral("900"))},
         QStringLiteral("SELECT * From 主テーブル WHERE ((主テーブル.地積 <= ?))"),
         {vb::Variant(500.0)}},
        // Values of a row are joined in column order across empty cells.
        {{list(QStringLiteral("区域"), {{1, QStringLiteral("市街化区域")}, {3, QStringLiteral("調整区域")}})},
         QStringLiteral("SELECT * From 主テーブル WHERE ((主テーブル.区域 = ?) OR (主テーブル.区域 = ?))"),
         {vb::Variant(QStringLiteral("市街化区域")), vb::Variant(QStringLiteral("調整区域"))}},
        // Blanks between the asterisks and the text stay.
        {{list(QStringLiteral("所在地番"), {{1, QStringLiteral(" *12 3* ")}})},
         QStringLiteral("SELECT * From 主テーブル WHERE ((主テーブル.所在地番 Like ?))"),
         {vb::Variant(QStringLiteral("*12 3*"))}},
    };
    for (const Case& c : cases) {
        const Extraction e = prefecture::BuildExtraction(c.rows);
        EXPECT_EQ(e.kind, Extraction::Kind::Query);
        EXPECT_EQ(e.sql, c.sql);
        // A differing count ends the test here, since the loop below indexes both vectors by the
        // expected size.
        ASSERT_EQ(e.params.size(), c.params.size()) << c.sql.toStdString();
        for (size_t i = 0; i < c.params.size(); ++i) EXPECT_EQ(e.params[i].toText(), c.params[i].toText()) << i;
    }
}

TEST(Kensaku, NothingSetMeansTheWholeFile)
{
    Condition heading;
    heading.kind = ConditionKind::Heading;
    // None of the three rows yields a condition: a heading holds no values, ** has no text besides
    // its asterisks, and the range has a bound but no operator.
    const std::vector<Condition> rows = {heading, list(QStringLiteral("所在地番"), {{1, QStringLiteral("**")}}),
                                         range(QStringLiteral("地積"), QString(), QStringLiteral("5"))};
    const Extraction e = prefecture::BuildExtraction(rows);
    EXPECT_EQ(e.kind, Extraction::Kind::Whole);
    EXPECT_TRUE(e.params.empty());
}

TEST(Kensaku, AnOperatorWithAnEmptyBoundIsFound)
{
    // The result is the row's index in the vector, so 0 here means the first row is at fault.
    EXPECT_EQ(prefecture::MissingBound({range(QStringLiteral("地積"), QStringLiteral("～"), QString(), QString())}), 0);
    // The unfilled list before the range is passed over but still counted, hence 1. ～ needs both
    // bounds and only the lower one is given.
    EXPECT_EQ(prefecture::MissingBound({list(QStringLiteral("区域"), {}),
                                        range(QStringLiteral("地積"), QStringLiteral("～"), QStringLiteral("1"))}),
              1);
    // A typed 0 is a bound like any other number; only an empty cell counts as missing.
    EXPECT_EQ(prefecture::MissingBound({range(QStringLiteral("地積"), QStringLiteral("以上"), QStringLiteral("0"))}),
              -1);
    // Without an operator the empty bounds are no error, as the row takes no part in the
    // extraction.
    EXPECT_EQ(prefecture::MissingBound({range(QStringLiteral("地積"), QString(), QString())}), -1);
}

class ExtractionQueryTest : public PrefectureTest {};

// Values run against a prefecture file: each typed character matches itself.
TEST_F(ExtractionQueryTest, TypedValuesMatchLiterally)
{
    const QString p = file(QStringLiteral("kl_東京都.mdb"));
    jet::DatabasePtr slot;
    kelst::CreatePrefectureDatabase(1, p, slot, QStringLiteral("kl_東京都.MDB"));
    // The reference left from creating the file is dropped before the file is opened again by its
    // path.
    slot.reset();
    auto db = jet::OpenDatabase(p);
    {
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        // The places come in near pairs. Read as wildcards, ? would also find 1x2, # would also
        // find 75, and [b] would stand for the single letter b.
        const QString places[] = {QStringLiteral("O'Brien"), QStringLiteral("1?2"), QStringLiteral("1x2"),
                                  QStringLiteral("a[b]c"),   QStringLiteral("#5"),  QStringLiteral("75")};
        int n = 0;
        for (const QString& place : places) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("市区町村№"), 1.0);
            rs->SetValue(QStringLiteral("市区町村"), QStringLiteral("区"));
            // The running number gives each row its own site number, and the queries below sort by
            // it, so matches come back in the order of places.
            rs->SetValue(QStringLiteral("標準宅地番号"), QString::number(++n));
            rs->SetValue(QStringLiteral("標準宅地番号１"), 0.0);
            rs->SetValue(QStringLiteral("標準宅地番号２"), 0.0);
            rs->SetValue(QStringLiteral("所在地番"), place);
            rs->Update();
        }
    }
    // Runs one typed value through BuildExtraction and the database, passing the values as
    // parameters beside the SQL, and returns the addresses found.
    auto matches = [&](const QString& typed) {
        const Extraction e = prefecture::BuildExtraction({list(QStringLiteral("所在地番"), {{1, typed}})});
        QStringList found;
        auto rs = db->OpenRecordset(e.sql + QStringLiteral(" ORDER BY 標準宅地番号"), jet::dbOpenSnapshot, e.params);
        for (; !rs->IsEOF(); rs->MoveNext()) found << rs->Value(QStringLiteral("所在地番")).toText();
        return found;
    };
    EXPECT_EQ(matches(QStringLiteral("O'Brien")), QStringList{QStringLiteral("O'Brien")});
    EXPECT_EQ(matches(QStringLiteral("*'Bri*")), QStringList{QStringLiteral("O'Brien")});
    EXPECT_EQ(matches(QStringLiteral("*1?2*")), QStringList{QStringLiteral("1?2")});
    EXPECT_EQ(matches(QStringLiteral("*[b]*")), QStringList{QStringLiteral("a[b]c")});
    EXPECT_EQ(matches(QStringLiteral("*#*")), QStringList{QStringLiteral("#5")});
    // The text is sought anywhere in the address, and the two hits come in the order they were
    // added, fifth and sixth.
    EXPECT_EQ(matches(QStringLiteral("*5")), (QStringList{QStringLiteral("#5"), QStringLiteral("75")}));
    // The quote and the dashes stay part of the text sought, which no row holds.
    EXPECT_TRUE(matches(QStringLiteral("1?2'--")).isEmpty());
}

}  // namespace

}  // namespace extraction_test
