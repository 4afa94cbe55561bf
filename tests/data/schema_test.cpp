// The layouts kept as data, checked against the field tables of each file kind.
#include "test_support.h"

#include "data/schema.h"
#include "expected_layouts.h"

#include <iterator>

namespace {

using namespace kelst::schema;

QString S(const char16_t* s) { return QString::fromUtf16(s); }

// "name:type[:0]" of a field as the expected tables write it.
QString Describe(const FieldDef& f)
{
    QString t;
    switch (f.type) {
    case Double: t = QStringLiteral("D"); break;
    case Integer: t = QStringLiteral("I"); break;
    case Memo: t = QStringLiteral("M"); break;
    case Text: t = QStringLiteral("T") + QString::number(f.size); break;
    default: t = QStringLiteral("?"); break;
    }
    QString out = f.name + QLatin1Char(':') + t;
    if (!f.defaultValue.isEmpty()) out += QLatin1Char(':') + f.defaultValue;
    return out;
}

struct IndexExpect {
    const char16_t* name;
    bool primary;
    std::vector<const char16_t*> fields;
};

struct LayoutCase {
    const char* label;
    const DatabaseSchema* schema;
    int tablePosition;
    const char16_t* tableName;
    std::vector<const char16_t*> fields;
    std::vector<IndexExpect> indexes;
};

template <size_t N>
std::vector<const char16_t*> V(const char16_t* const (&a)[N])
{
    return std::vector<const char16_t*>(std::begin(a), std::end(a));
}

const std::vector<const char16_t*> kSiteKey = {u"市区町村№", u"市区町村", u"標準宅地番号", u"標準宅地番号１",
                                               u"標準宅地番号２"};
std::vector<const char16_t*> SiteKeyPlus(const char16_t* f)
{
    auto v = kSiteKey;
    v.push_back(f);
    return v;
}

std::vector<LayoutCase> Cases()
{
    using namespace expected;
    return {
        {"file list", &FileList(), 0, u"主テーブル", V(kFileListMain), {{u"IDX1", true, {u"行番号"}}}},
        {"title main", &Header(), 0, u"主テーブル", V(kTitleMain), {{u"IDX1", true, {u"頁番号"}}}},
        {"title municipalities", &Header(), 1, u"サブテーブル１", V(kTitleSub1),
         {{u"IDX1", true, {u"行番号"}}, {u"IDX2", false, {u"市区町村№"}}}},
        {"title blocks", &Header(), 2, u"サブテーブル２", V(kTitleSub2),
         {{u"IDX1", true, {u"行番号"}}, {u"IDX2", false, {u"分科会№"}}}},
        {"site records", &SiteRecord(), 0, u"主テーブル", V(kSiteMain),
         {{u"IDX1", true, kSiteKey}, {u"IDX2", false, {u"市区町村№", u"市区町村", u"整理番号"}}}},
        {"site remarks", &SiteRecord(), 1, u"サブテーブル", V(kSiteSub), {{u"IDX1", true, kSiteKey}}},
        {"memo prices", &MemoPrice(), 0, u"主テーブル", V(kMemoMain), {{u"IDX1", true, kSiteKey}}},
        {"study points", &Ranking(), 0, u"主テーブル", V(kStudyMain), {{u"IDX1", true, SiteKeyPlus(u"行番号")}}},
        {"item contents", &FreeColumn(), 0, u"主テーブル", V(kItemMain), {{u"IDX1", true, kSiteKey}}},
        {"item settings", &FreeColumn(), 1, u"サブテーブル１", V(kItemSub1),
         {{u"IDX1", true, {u"市区町村№", u"市区町村", u"SS番号", u"行番号", u"列番号"}}}},
        {"correction trend", &ChangeRate(), 0, u"主テーブル", V(kTrendMain), {{u"IDX1", true, kSiteKey}}},
        {"site groups", &Group(), 0, u"主テーブル", V(kGroupMain), {{u"IDX1", true, kSiteKey}}},
        {"numeric cells", &GridCellStore(), 0, u"サブテーブル１", V(kCellsSub1),
         {{u"IDX1", true, {u"頁番号", u"SS番号", u"行番号", u"列番号"}}}},
        {"text cells", &GridCellStore(), 1, u"サブテーブル２", V(kCellsSub2),
         {{u"IDX1", true, {u"頁番号", u"SS番号", u"行番号", u"列番号"}}}},
        {"contact pairs", &Opt1(), 0, u"主テーブル", V(kOpt1Main), {{u"IDX1", true, SiteKeyPlus(u"行番号")}}},
        {"base sites", &Opt2(), 0, u"主テーブル", V(kOpt2Main), {{u"IDX1", true, {u"市区町村№", u"市区町村"}}}},
        {"volume numbers", &Opt3(), 0, u"主テーブル", V(kOpt3Main), {{u"IDX1", true, kSiteKey}}},
        {"boundary pairs", &BorderAdjustment(), 0, u"主テーブル", V(kBorderMain),
         {{u"IDX1", true, {u"県コード", u"市町村№A", u"行番号"}}}},
        {"prefecture", &Prefecture(), 0, u"主テーブル", V(kPrefectureMain),
         {{u"IDX1", true, kSiteKey}, {u"IDX2", false, {u"市区町村№", u"市区町村", u"整理番号"}}}},
    };
}

TEST(SchemaData, EveryTableMatchesItsLayoutTable)
{
    for (const LayoutCase& c : Cases()) {
        SCOPED_TRACE(c.label);
        ASSERT_LT(c.tablePosition, static_cast<int>(c.schema->tables.size()));
        const TableDef& t = c.schema->tables[static_cast<size_t>(c.tablePosition)];
        EXPECT_EQ(t.name, S(c.tableName));
        ASSERT_EQ(t.fields.size(), c.fields.size());
        for (size_t i = 0; i < c.fields.size(); ++i) {
            const FieldDef& f = t.fields[i];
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
            EXPECT_FALSE(x.unique && !x.primary);
            QStringList want;
            for (const char16_t* f : c.indexes[i].fields) want << S(f);
            EXPECT_EQ(x.fields, want) << "index " << x.name.toStdString();
        }
        EXPECT_EQ(Check(*c.schema), QString());
    }
}

TEST(SchemaData, TableCountsAndOrderPerKind)
{
    struct { const char* label; const DatabaseSchema* schema; std::vector<const char16_t*> tables; } kinds[] = {
        {"file list", &FileList(), {u"主テーブル"}},
        {"title", &Header(), {u"主テーブル", u"サブテーブル１", u"サブテーブル２"}},
        {"site records", &SiteRecord(), {u"主テーブル", u"サブテーブル"}},
        {"memo", &MemoPrice(), {u"主テーブル"}},
        {"study", &Ranking(), {u"主テーブル"}},
        {"items", &FreeColumn(), {u"主テーブル", u"サブテーブル１"}},
        {"trend", &ChangeRate(), {u"主テーブル"}},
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
    const std::vector<int> defaulted = {7, 40, 45, 46, 50, 51, 55, 56, 60, 61, 65, 66, 84, 97};
    for (size_t i = 0; i < t.fields.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        const bool want = std::find(defaulted.begin(), defaulted.end(), n) != defaulted.end();
        EXPECT_EQ(t.fields[i].defaultValue, want ? QStringLiteral("0") : QString()) << "field " << n;
        EXPECT_EQ(t.fields[i].type == Integer, n == 152) << "field " << n;
    }
    EXPECT_EQ(t.fieldPosition(QStringLiteral("標準宅地番号№")), 2);
    EXPECT_FALSE(t.indexes[0].fields.contains(QStringLiteral("標準宅地番号№")));
    EXPECT_FALSE(t.indexes[1].fields.contains(QStringLiteral("標準宅地番号№")));
    // The ten item columns: half-width digits, no padding.
    const TableDef& items = FreeColumn().tables[0];
    EXPECT_EQ(items.fields[5].name, QStringLiteral("第1項目"));
    EXPECT_EQ(items.fields[14].name, QStringLiteral("第10項目"));
}

TEST(SchemaData, BoundaryMarkerTableHasOneTextFieldAndNoIndex)
{
    const TableDef& t = BorderMarkerTable();
    EXPECT_EQ(t.name, QStringLiteral("T_VAR"));
    ASSERT_EQ(t.fields.size(), 1u);
    EXPECT_EQ(Describe(t.fields[0]), QStringLiteral("F_VAR:T255"));
    EXPECT_TRUE(t.fields[0].allowZeroLength);
    EXPECT_TRUE(t.indexes.empty());
}

TEST(SchemaData, SentenceMasterContentByMode)
{
    struct { int mode; int size; const char* content; } cases[] = {
        {1, 160, "内容:T160"}, {1, 199, "内容:T199"}, {2, 264, "内容:M"}, {2, 0, "内容:M"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode * 1000 + c.size);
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
        EXPECT_EQ(t.indexes[1].fields, (QStringList{QStringLiteral("行番号"), QStringLiteral("タイトル")}));
    }
}

TEST(SchemaData, SettingsMasterByKind)
{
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

TEST(SchemaData, NumberMasterTakesTheItemSize)
{
    const DatabaseSchema s = NumberMaster(255);
    const TableDef& t = s.tables[0];
    EXPECT_EQ(t.name, QStringLiteral("主テーブル"));
    QStringList got;
    for (const FieldDef& f : t.fields) got << Describe(f);
    EXPECT_EQ(got, (QStringList{QStringLiteral("行番号:D"), QStringLiteral("項目:T255"), QStringLiteral("項目２:T100")}));
    ASSERT_EQ(t.indexes.size(), 2u);
    EXPECT_TRUE(t.indexes[0].primary);
    EXPECT_EQ(t.indexes[0].fields, QStringList{QStringLiteral("行番号")});
    EXPECT_FALSE(t.indexes[1].primary);
    EXPECT_EQ(t.indexes[1].fields, QStringList{QStringLiteral("項目")});
    EXPECT_EQ(Describe(NumberMaster(40).tables[0].fields[1]), QStringLiteral("項目:T40"));
}

TEST(SchemaData, CodeMasterItemFieldsByKind)
{
    struct { int kind; std::vector<const char16_t*> items; } cases[] = {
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
        QStringList got, want{QStringLiteral("行番号:D"), QStringLiteral("コード:D")};
        for (const FieldDef& f : t.fields) got << Describe(f);
        for (const char16_t* i : c.items) want << S(i) + QStringLiteral(":T255");
        EXPECT_EQ(got, want);
        for (size_t i = 2; i < t.fields.size(); ++i) EXPECT_TRUE(t.fields[i].allowZeroLength);
        ASSERT_EQ(t.indexes.size(), 3u);
        EXPECT_EQ(t.indexes[0].name, QStringLiteral("IDX1"));
        EXPECT_TRUE(t.indexes[0].primary);
        EXPECT_EQ(t.indexes[1].fields, QStringList{QStringLiteral("コード")});
        EXPECT_EQ(t.indexes[2].fields, QStringList{QStringLiteral("項目１")});
        EXPECT_EQ(Check(s), QString());
    }
    // A kind without item fields cannot carry IDX3: refused before anything is made.
    for (int kind : {0, 6, 601}) EXPECT_NE(Check(CodeMaster(kind)), QString()) << kind;
}

}  // namespace
