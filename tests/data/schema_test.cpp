// The layouts kept as data, checked against the field tables of each file kind.
#include "test_support.h"

#include "data/schema.h"
#include "layout_cases.h"

#include <iterator>

namespace schema_test {

namespace {

using namespace schema;
using namespace layouts;

// Each LayoutCase names a schema, a table position in it and the expected names as plain lists.
// Describe turns a field into one string, such as タイトル:T20 for a Text of size 20, so one
// comparison covers its name, type and size together.
TEST(SchemaData, EveryTableMatchesItsLayoutTable)
{
    for (const LayoutCase& c : Cases()) {
        SCOPED_TRACE(c.label);
        // Fatal on failure, because the next line indexes the vector with this position.
        ASSERT_LT(c.tablePosition, static_cast<int>(c.schema->tables.size()));
        const TableDef& t = c.schema->tables[static_cast<size_t>(c.tablePosition)];
        EXPECT_EQ(t.name, S(c.tableName));
        // The sizes must agree before the loop runs: it counts over the expected list and uses the
        // same index on the real fields. Equality also catches a field added at the end of the
        // table, which the loop alone would pass over.
        ASSERT_EQ(t.fields.size(), c.fields.size());
        for (size_t i = 0; i < c.fields.size(); ++i) {
            const FieldDef& f = t.fields[i];
            // Messages count fields from 1, so index 0 is reported as field 1.
            EXPECT_EQ(Describe(f), S(c.fields[i])) << "field " << (i + 1);
            // Every text takes "", no number does; nothing is required.
            EXPECT_EQ(f.allowZeroLength, f.type == Text || f.type == Memo) << "field " << (i + 1);
            EXPECT_FALSE(f.required);
        }
        ASSERT_EQ(t.indexes.size(), c.indexes.size());
        for (size_t i = 0; i < c.indexes.size(); ++i) {
            const IndexDef& x = t.indexes[i];
            EXPECT_EQ(x.name, S(c.indexes[i].name));
            EXPECT_EQ(x.primary, c.indexes[i].primary);
            // True inside the brackets only for a secondary index marked unique. A unique primary
            // key passes, and so does a secondary index that accepts duplicates.
            EXPECT_FALSE(x.unique && !x.primary);
            QStringList want;
            for (const char16_t* f : c.indexes[i].fields) want << S(f);
            // The lists are compared element by element, so the order of the key fields counts as
            // well as their names.
            EXPECT_EQ(x.fields, want) << "index " << x.name.toStdString();
        }
        // An empty string from Check means the schema is accepted. A refusal gives some text,
        // which the code master test relies on for kinds it must not accept.
        EXPECT_EQ(Check(*c.schema), QString());
    }
}

// Order matters because other tests reach a table by its position, as in tables[0]. The size check
// makes an extra table fail too.
TEST(SchemaData, TableCountsAndOrderPerKind)
{
    // The schemas are held by address, so these functions have to return references to objects
    // that outlive the loop. The masters built from arguments are kept by value in their own tests
    // instead.
    struct {
        const char* label;
        const DatabaseSchema* schema;
        std::vector<const char16_t*> tables;
    } kinds[] = {
        {"file list", &FileList(), {u"主テーブル"}},
        {"title", &Header(), {u"主テーブル", u"サブテーブル１", u"サブテーブル２"}},
        {"site records", &SiteRecord(), {u"主テーブル", u"サブテーブル"}},
        {"memo", &MemoPrice(), {u"主テーブル"}},
        {"study", &Ranking(), {u"主テーブル"}},
        {"items", &FreeColumn(), {u"主テーブル", u"サブテーブル１"}},
        {"trend", &CorrectionRate(), {u"主テーブル"}},
        {"groups", &Group(), {u"主テーブル"}},
        {"cells", &GridCellStore(), {u"サブテーブル１", u"サブテーブル２"}},
        {"opt1", &Opt1(), {u"主テーブル"}},
        {"opt2", &Opt2(), {u"主テーブル"}},
        {"opt3", &Opt3(), {u"主テーブル"}},
        {"boundary", &BorderAdjustment(), {u"主テーブル"}},
        {"prefecture", &Prefecture(), {u"主テーブル"}},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.label);
        ASSERT_EQ(k.schema->tables.size(), k.tables.size());
        for (size_t i = 0; i < k.tables.size(); ++i) EXPECT_EQ(k.schema->tables[i].name, S(k.tables[i]));
    }
}

TEST(SchemaData, SiteRecordDefaultsAndTheOneIntegerField)
{
    const TableDef& t = SiteRecord().tables[0];
    ASSERT_EQ(t.fields.size(), 152u);
    // Positions count from 1, as n does below: the 7 here is fields[6], whose default must be "0",
    // while fields[7] has n = 8 and must have none.
    const std::vector<int> defaulted = {7, 40, 45, 46, 50, 51, 55, 56, 60, 61, 65, 66, 84, 97};
    for (size_t i = 0; i < t.fields.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        const bool want = std::find(defaulted.begin(), defaulted.end(), n) != defaulted.end();
        // Qt treats a null and an empty QString as equal, so either form passes as no default.
        EXPECT_EQ(t.fields[i].defaultValue, want ? QStringLiteral("0") : QString()) << "field " << n;
        // Compares two conditions, so it fails both when field 152 is not Integer and when another
        // field is.
        EXPECT_EQ(t.fields[i].type == Integer, n == 152) << "field " << n;
    }
    EXPECT_EQ(t.fieldPosition(QStringLiteral("標準宅地番号№")), 2);
    // The position check above proves that the field exists, so its absence from these two indexes
    // cannot come from a misspelt name.
    EXPECT_FALSE(t.indexes[0].fields.contains(QStringLiteral("標準宅地番号№")));
    EXPECT_FALSE(t.indexes[1].fields.contains(QStringLiteral("標準宅地番号№")));
    // The ten item columns: half-width digits, no padding.
    const TableDef& items = FreeColumn().tables[0];
    // Index 5 holds the first item and 5 + 9 = 14 the tenth. Only the two ends of the run are
    // checked by name.
    EXPECT_EQ(items.fields[5].name, QStringLiteral("第1項目"));
    EXPECT_EQ(items.fields[14].name, QStringLiteral("第10項目"));
}

TEST(SchemaData, BoundaryMarkerTableHasOneTextFieldAndNoIndex)
{
    const TableDef& t = BorderMarkerTable();
    EXPECT_EQ(t.name, QStringLiteral("T_VAR"));
    // Fatal, since fields[0] is read next.
    ASSERT_EQ(t.fields.size(), 1u);
    EXPECT_EQ(Describe(t.fields[0]), QStringLiteral("F_VAR:T255"));
    EXPECT_TRUE(t.fields[0].allowZeroLength);
    EXPECT_TRUE(t.indexes.empty());
}

// In mode 1 the content is a Text of the size passed in. In mode 2 it is a Memo and the size has
// no effect, which the 264 and 0 cases show.
TEST(SchemaData, SentenceMasterContentByMode)
{
    struct {
        int mode;
        int size;
        const char* content;
    } cases[] = {
        {1, 160, "内容:T160"},
        {1, 199, "内容:T199"},
        {2, 264, "内容:M"},
        {2, 0, "内容:M"},
    };
    for (const auto& c : cases) {
        // Packs both inputs into one number for the trace: mode 1 with size 199 shows as 1199. The
        // sizes stay below 1000, so the two parts do not run together.
        SCOPED_TRACE(c.mode * 1000 + c.size);
        // The schema is kept in a local because t below refers into it.
        const DatabaseSchema s = TextMaster(c.mode, c.size);
        ASSERT_EQ(s.tables.size(), 1u);
        const TableDef& t = s.tables[0];
        EXPECT_EQ(t.name, QStringLiteral("主テーブル"));
        ASSERT_EQ(t.fields.size(), 3u);
        EXPECT_EQ(Describe(t.fields[0]), QStringLiteral("タイトル:T20"));
        EXPECT_EQ(Describe(t.fields[1]), QString::fromUtf8(c.content));
        EXPECT_EQ(Describe(t.fields[2]), QStringLiteral("行番号:D"));
        EXPECT_TRUE(t.fields[0].allowZeroLength);
        EXPECT_TRUE(t.fields[1].allowZeroLength);
        ASSERT_EQ(t.indexes.size(), 2u);
        EXPECT_TRUE(t.indexes[0].primary);
        EXPECT_EQ(t.indexes[0].fields, QStringList{QStringLiteral("タイトル")});
        EXPECT_FALSE(t.indexes[1].primary);
        // The outer brackets keep the comma of the list from splitting the macro's arguments. The
        // one-field list above has no comma and needs none.
        EXPECT_EQ(t.indexes[1].fields, (QStringList{QStringLiteral("行番号"), QStringLiteral("タイトル")}));
    }
}

TEST(SchemaData, SettingsMasterByKind)
{
    // Kinds 0 and 4 lie just outside the range 1 to 3 and give an empty optional, so a caller has
    // to test the result before using it.
    EXPECT_FALSE(SettingsMaster(0).has_value());
    EXPECT_FALSE(SettingsMaster(4).has_value());
    for (int kind : {1, 2, 3}) {
        SCOPED_TRACE(kind);
        const auto s = SettingsMaster(kind);
        ASSERT_TRUE(s.has_value());
        ASSERT_EQ(s->tables.size(), 1u);
        const TableDef& t = s->tables[0];
        EXPECT_EQ(t.name, QStringLiteral("設定事項"));
        QStringList got;
        for (const FieldDef& f : t.fields) got << Describe(f);
        QStringList want{QStringLiteral("行番号:D:0"), QStringLiteral("内容:D:0")};
        // Kinds 2 and 3 carry a third field for a name and kind 1 has two fields, which is why
        // fields[2] is read below only under the same condition.
        if (kind > 1) want << QStringLiteral("名前:T255");
        EXPECT_EQ(got, want);
        if (kind > 1) {
            EXPECT_TRUE(t.fields[2].allowZeroLength);
        }
        ASSERT_EQ(t.indexes.size(), 1u);
        EXPECT_TRUE(t.indexes[0].primary);
        EXPECT_EQ(t.indexes[0].fields, QStringList{QStringLiteral("行番号")});
    }
}

// The argument sets the size of 項目 only. 項目２ is 100 here although 255 was passed.
TEST(SchemaData, NumberMasterTakesTheItemSize)
{
    const DatabaseSchema s = NumberMaster(255);
    const TableDef& t = s.tables[0];
    EXPECT_EQ(t.name, QStringLiteral("主テーブル"));
    QStringList got;
    for (const FieldDef& f : t.fields) got << Describe(f);
    EXPECT_EQ(got,
              (QStringList{QStringLiteral("行番号:D"), QStringLiteral("項目:T255"), QStringLiteral("項目２:T100")}));
    // The item and its reading take "" like every other text.
    EXPECT_TRUE(t.fields[1].allowZeroLength);
    EXPECT_TRUE(t.fields[2].allowZeroLength);
    ASSERT_EQ(t.indexes.size(), 2u);
    EXPECT_TRUE(t.indexes[0].primary);
    EXPECT_EQ(t.indexes[0].fields, QStringList{QStringLiteral("行番号")});
    EXPECT_FALSE(t.indexes[1].primary);
    EXPECT_EQ(t.indexes[1].fields, QStringList{QStringLiteral("項目")});
    // The temporary schema lives until the end of the whole expression, long enough for Describe
    // to read the field. A second size shows that the 255 above is not fixed.
    EXPECT_EQ(Describe(NumberMaster(40).tables[0].fields[1]), QStringLiteral("項目:T40"));
}

TEST(SchemaData, CodeMasterItemFieldsByKind)
{
    // The fifth item of kind 3 ends in a half-width 5 while the other four have full-width digits.
    // The comparison is exact, so this spelling is part of the layout.
    struct {
        int kind;
        std::vector<const char16_t*> items;
    } cases[] = {
        {1, {u"項目１"}},
        {2, {u"項目１"}},
        {5, {u"項目１"}},
        {3, {u"項目１", u"項目２", u"項目３", u"項目４", u"項目5"}},
        {4, {u"項目１", u"項目２", u"項目３"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const DatabaseSchema s = CodeMaster(c.kind);
        const TableDef& t = s.tables[0];
        // The initial list belongs to want alone; got starts empty and is filled from the table.
        QStringList got, want{QStringLiteral("行番号:D"), QStringLiteral("コード:D")};
        for (const FieldDef& f : t.fields) got << Describe(f);
        for (const char16_t* i : c.items) want << S(i) + QStringLiteral(":T255");
        EXPECT_EQ(got, want);
        // Starts at 2 because the first two fields are numbers, which do not take an empty string.
        for (size_t i = 2; i < t.fields.size(); ++i) EXPECT_TRUE(t.fields[i].allowZeroLength);
        ASSERT_EQ(t.indexes.size(), 3u);
        EXPECT_EQ(t.indexes[0].name, QStringLiteral("IDX1"));
        EXPECT_TRUE(t.indexes[0].primary);
        EXPECT_EQ(t.indexes[1].fields, QStringList{QStringLiteral("コード")});
        // The third index needs 項目１, the one item field that all the kinds listed above have.
        EXPECT_EQ(t.indexes[2].fields, QStringList{QStringLiteral("項目１")});
        EXPECT_EQ(Check(s), QString());
    }
    // A kind without item fields cannot carry IDX3: refused before anything is made.
    for (int kind : {0, 6, 601}) EXPECT_NE(Check(CodeMaster(kind)), QString()) << kind;
}

}  // namespace

}  // namespace schema_test
