/*
 * Exercises a row object for the 16-column KEN_ALL table against scratch databases. The fixture
 * creates the table and fills rows with predictable values. Tests then write through ClsTPost or
 * MduClsTSub and mostly check the result with separate SQL, so that the row object's own state is
 * not the only evidence. A row needs a value in its number columns before it can be inserted, and
 * a key in F_CODE before it can be read, updated or deleted. Two further routes, copying from
 * another table-format object and passing through a text file, are checked by comparing row
 * objects.
 */
#include "jet_fields.h"
#include "test_support.h"

#include "common/cls_tpost.h"
#include "common/table_format.h"
#include "platform/jet/jet.h"

namespace cls_tpost_test {

using testsupport::errorOf;
using testsupport::fieldOf;

namespace {

using namespace jet;

// F_CODE comes first in the table, so field(i) is column i + 1 for the 1-based selectors but index
// i in the list from stored(). For example, field(3) is column 4 and stored(...)[3].
QString field(int i) { return QStringLiteral("フィールド%1").arg(i); }

class TPost : public testsupport::AppTest {
protected:
    // KEN_ALL as the bulk registration keeps it.
    DatabasePtr makeDatabase(const QString& name = QStringLiteral("post.MDB"))
    {
        auto db = CreateDatabase(path(name));
        TableDef t{
            "KEN_ALL", {fieldOf("F_CODE", dbLong), fieldOf("フィールド1", dbLong)}, {{"IDX1", true, true, {"F_CODE"}}}};
        // Fields are appended in column order because stored() reads them by position. Fields 2 to
        // 9 are text of at most 255 characters, the others Long.
        for (int i = 2; i <= 9; ++i) t.Fields.push_back(fieldOf(field(i), dbText, 255));
        for (int i = 10; i <= 15; ++i) t.Fields.push_back(fieldOf(field(i), dbLong));
        db->CreateTable(t);
        return db;
    }

    // A cleared row with a value in every column.
    static void fill(ClsTPost& row, int seed, const QString& text)
    {
        // Clear also sets F_CODE to 0 and nothing below changes it, so a test that needs a certain
        // key must set it after calling fill.
        row.Clear();
        row.SetCOLDATA(field(1), std::int32_t(1000 + seed));
        for (int i = 2; i <= 9; ++i) row.SetCOLDATA(field(i), text + QString::number(i));
        // Values differ by column, so a swapped column shows up: seed 1 gives 110 to 115 here and
        // 1001 in field 1.
        for (int i = 10; i <= 15; ++i) row.SetCOLDATA(field(i), std::int32_t(seed * 100 + i));
    }

    static long rowCount(Database& db)
    {
        auto rs = db.OpenRecordset("SELECT COUNT(*) AS n FROM KEN_ALL", dbOpenSnapshot);
        return long(rs->Value(0).numberValue());
    }

    // Column values of the stored row with the key, as texts.
    static QStringList stored(Database& db, double key)
    {
        auto rs = db.OpenRecordset("SELECT * FROM KEN_ALL WHERE F_CODE = ?", dbOpenSnapshot, {key});
        QStringList out;
        // A missing row gives an empty list, which differs from a row of Nulls: that one has a
        // "<null>" entry for each column.
        if (rs->IsEOF()) return out;
        for (int i = 0; i < rs->FieldCount(); ++i)
            out << (rs->Value(i).isNull() ? QStringLiteral("<null>") : rs->Value(i).toText());
        return out;
    }
};

TEST_F(TPost, ColumnDescription)
{
    ClsTPost row;
    EXPECT_EQ(row.ItemCount(), 16);
    EXPECT_EQ(row.TableName(), QStringLiteral("KEN_ALL"));

    const struct {
        // A number selects by 1-based position and a text by column name, but the text "16" also
        // works as a position. Fractions are rounded: 2.6 selects column 3, which is フィールド2, where
        // cutting off would give フィールド1.
        vb::Variant selector;
        // F_CODE is the one column listed here whose title differs from its name.
        const char16_t* title;
        const char16_t* type;
        std::int32_t length;
        std::int16_t dbType;
    } columns[] = {
        {std::int32_t(1), u"ｺｰﾄﾞ", u"Long", 0, 4},           {"F_CODE", u"ｺｰﾄﾞ", u"Long", 0, 4},
        {std::int32_t(2), u"フィールド1", u"Long", 0, 4},    {std::int32_t(3), u"フィールド2", u"String", 255, 10},
        {"フィールド5", u"フィールド5", u"String", 255, 10}, {"16", u"フィールド15", u"Long", 0, 4},
        {2.6, u"フィールド2", u"String", 255, 10},
    };
    for (const auto& c : columns) {
        SCOPED_TRACE(c.selector.toText().toStdString());
        EXPECT_EQ(row.ColTitle(c.selector), QString::fromUtf16(c.title));
        EXPECT_EQ(row.ColType(c.selector), QString::fromUtf16(c.type));
        EXPECT_EQ(row.FieldLength(c.selector), c.length);
        EXPECT_EQ(row.FieldDBLength(c.selector), c.length);
        EXPECT_EQ(row.ColTypeDB(c.selector), c.dbType);
        EXPECT_TRUE(row.CheckIndex(c.selector));
        // Nothing has been cleared or set yet, so even the Long columns hold Empty and not 0.
        EXPECT_TRUE(row.COLDATA(c.selector).isEmpty());
    }

    // Selectors that name no column.
    const vb::Variant none[] = {std::int32_t(0), std::int32_t(17), "f_code", "フィールド１", "", vb::Null, 1e12};
    // 0 and 17 lie just outside the range 1 to 16. "f_code" shows that names are case-sensitive,
    // the full-width digit that it is not folded to the ASCII one, and 1e12 is too large for a
    // 32-bit position.
    for (const auto& s : none) {
        SCOPED_TRACE(s.isNull() ? std::string("Null") : s.toText().toStdString());
        EXPECT_FALSE(row.CheckIndex(s));
        // CheckIndex and ColTypeDB answer a bad selector with false and 0, while the calls below
        // raise error 9, so callers can test a selector without catching anything.
        EXPECT_EQ(row.ColTypeDB(s), 0);
        EXPECT_EQ(errorOf([&] { row.ColTitle(s); }), 9);
        EXPECT_EQ(errorOf([&] { row.ColType(s); }), 9);
        EXPECT_EQ(errorOf([&] { row.COLDATA(s); }), 9);
        EXPECT_EQ(errorOf([&] { row.FieldLength(s); }), 9);
    }
    EXPECT_EQ(errorOf([&] { row.ColName(0); }), 9);
    EXPECT_EQ(errorOf([&] { row.ColName(17); }), 9);
    EXPECT_EQ(row.ColName(16), QStringLiteral("フィールド15"));
    EXPECT_EQ(row.ColIndex(QStringLiteral("フィールド15")), 16);
    // An unknown name raises no error but gives ItemCount() + 1, here 17, a position that ColName
    // refuses.
    EXPECT_EQ(row.ColIndex(QStringLiteral("郵便番号")), 17);
}

TEST_F(TPost, ClearAndChangeNotification)
{
    ClsTPost row;
    QStringList changed;
    row.ChangeData = [&](const QString& name) { changed << name; };

    row.Clear();
    // Clear reports a change for each of the 16 columns, not one for the whole row.
    EXPECT_EQ(changed.size(), 16);
    EXPECT_EQ(changed.first(), QStringLiteral("F_CODE"));
    for (int i = 1; i <= 16; ++i) {
        const vb::Variant v = row.COLDATA(std::int32_t(i));
        // Positions 3 to 10 are the text columns フィールド2 to フィールド9, which Clear sets to ""; the
        // rest become 0.
        if (i >= 3 && i <= 10) {
            EXPECT_EQ(v, vb::Variant(QString())) << i;
        } else EXPECT_TRUE(v.isNumber() && v.numberValue() == 0) << i;
    }

    changed.clear();
    row.SetCOLDATA("フィールド3", "東京都");
    EXPECT_EQ(changed, QStringList{"フィールド3"});
    // Writing to an unknown column is silently ignored, unlike reading one, which raises error 9.
    // The count therefore stays at the one event from the valid write above.
    row.SetCOLDATA("存在しない", "x");
    row.SetCOLDATA(std::int32_t(99), "x");
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(row.COLDATA("フィールド3"), vb::Variant("東京都"));

    changed.clear();
    // The switch silences the event only; values are still stored, as the last check shows.
    row.SetDitryEvent(false);
    row.Clear();
    row.SetCOLDATA(std::int32_t(4), "x");
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(row.COLDATA(std::int32_t(4)), vb::Variant("x"));
}

TEST(TableFormatConversions, ToNumberAndToText)
{
    const struct {
        vb::Variant in;
        double out;
    } numbers[] = {
        {"1,234", 1234},    {"12abc", 12},   {"", 0},    {vb::Null, 0},
        {vb::Variant(), 0}, {" -3.5", -3.5}, {"abc", 0}, {7.25, 7.25},
    };
    // Conversion takes the leading number and ignores what follows: "12abc" gives 12, and "1,234"
    // gives 1234 because the comma is skipped. Text without a leading number, Null and Empty all
    // give 0 and raise no error.
    for (const auto& c : numbers)
        EXPECT_EQ(MduClsTSub::ToNumber(c.in), c.out) << (c.in.isNull() ? "Null" : c.in.toText().toStdString());
    EXPECT_EQ(MduClsTSub::ToText(vb::Null), vb::Variant(QString()));
    // A number passes through as a number; it is not turned into the text "5".
    EXPECT_EQ(MduClsTSub::ToText(vb::Variant(5.0)), vb::Variant(5.0));
}

TEST_F(TPost, RoundTripThroughTheDatabase)
{
    auto db = makeDatabase();
    ClsTPost row;
    EXPECT_EQ(MduClsTSub::NextKey(*db, row), 1);

    // Apostrophes and statement text inside values are stored as written.
    fill(row, 1, QStringLiteral("O'Reilly'; DELETE FROM KEN_ALL; --"));
    ASSERT_TRUE(row.InsertRec(*db));
    // InsertRec chooses the key itself and writes it back into the row, replacing the 0 left by
    // fill.
    EXPECT_EQ(row.COLDATA("F_CODE").numberValue(), 1);
    fill(row, 2, QStringLiteral("二行目'"));
    ASSERT_TRUE(row.InsertRec(*db));
    EXPECT_EQ(row.COLDATA("F_CODE").numberValue(), 2);
    EXPECT_EQ(rowCount(*db), 2);

    ClsTPost back;
    back.SetCOLDATA("F_CODE", std::int32_t(1));
    ASSERT_TRUE(back.ReadPrimary(*db));
    EXPECT_EQ(back.COLDATA("フィールド2"), vb::Variant("O'Reilly'; DELETE FROM KEN_ALL; --2"));
    EXPECT_EQ(back.COLDATA("フィールド9"), vb::Variant("O'Reilly'; DELETE FROM KEN_ALL; --9"));
    EXPECT_EQ(back.COLDATA("フィールド1").numberValue(), 1001);
    EXPECT_EQ(back.COLDATA("フィールド15").numberValue(), 115);

    back.SetCOLDATA("フィールド3", "it's changed");
    back.SetCOLDATA("フィールド10", "4,321");  // a number column takes the number of the text
    // This replaces the text set just above before UpdateRec runs, so the stored 4321 comes from
    // this number.
    back.SetCOLDATA("フィールド10", std::int32_t(4321));
    ASSERT_TRUE(back.UpdateRec(*db));
    const QStringList one = stored(*db, 1);
    ASSERT_EQ(one.size(), 16);
    EXPECT_EQ(one[3], QStringLiteral("it's changed"));
    EXPECT_EQ(one[10], QStringLiteral("4321"));
    EXPECT_EQ(one[2], QStringLiteral("O'Reilly'; DELETE FROM KEN_ALL; --2"));
    EXPECT_EQ(stored(*db, 2)[3], QStringLiteral("二行目'3"));  // the other row untouched

    ASSERT_TRUE(back.DeleteRec(*db));
    // The row object still holds key 1 after the delete, so this read looks for the same row and
    // finds none.
    EXPECT_FALSE(back.ReadPrimary(*db));
    EXPECT_EQ(rowCount(*db), 1);

    // The next key follows the highest one, gaps or not.
    db->Execute("INSERT INTO KEN_ALL (F_CODE) VALUES (7)", dbFailOnError);
    db->Execute("INSERT INTO KEN_ALL (F_CODE) VALUES (3)", dbFailOnError);
    // Keys 2, 7 and 3 are stored, in that order. The highest gives 8, while counting rows or
    // following the last one inserted would give 4.
    EXPECT_EQ(MduClsTSub::NextKey(*db, row), 8);

    ClsTPost noKey;
    EXPECT_FALSE(noKey.ReadPrimary(*db));
}

TEST_F(TPost, RefusedStatementsReportFalseAndChangeNothing)
{
    auto db = makeDatabase();
    ClsTPost row;
    fill(row, 1, QStringLiteral("元"));
    ASSERT_TRUE(row.InsertRec(*db));
    // Kept so that each refusal below can be compared with the whole row, not just the column that
    // caused it.
    const QStringList before = stored(*db, 1);

    struct Case {
        const char* what;
        std::function<void(ClsTPost&)> change;
    };
    // Each case spoils one column in a different way; 256 characters is one more than the field
    // holds.
    const Case updates[] = {
        {"text longer than the field", [](ClsTPost& r) { r.SetCOLDATA("フィールド4", QString(256, u'長')); }},
        {"text in a number column", [](ClsTPost& r) { r.SetCOLDATA("フィールド11", "abc"); }},
        {"number column without a value", [](ClsTPost& r) { r.SetCOLDATA("フィールド12", vb::Null); }},
    };
    for (const auto& c : updates) {
        SCOPED_TRACE(c.what);
        ClsTPost r;
        r.SetCOLDATA("F_CODE", std::int32_t(1));
        ASSERT_TRUE(r.ReadPrimary(*db));
        // A valid change goes along with the bad one, so an update that wrote only some of the
        // columns would differ from the saved copy.
        r.SetCOLDATA("フィールド2", "変更");
        c.change(r);
        EXPECT_FALSE(r.UpdateRec(*db));
        EXPECT_EQ(stored(*db, 1), before);

        // The same row added anew is refused as a whole: no key row stays behind.
        r.SetCOLDATA("F_CODE", std::int32_t(1));
        EXPECT_FALSE(r.InsertRec(*db));
        EXPECT_EQ(rowCount(*db), 1);
        // A refused insert must also leave the key in the object alone; the next free key would
        // have been 2.
        EXPECT_EQ(r.COLDATA("F_CODE"), vb::Variant(std::int32_t(1)));
    }

    // A row that was never cleared has nothing in its number columns.
    ClsTPost fresh;
    EXPECT_FALSE(fresh.InsertRec(*db));
    EXPECT_EQ(rowCount(*db), 1);
    EXPECT_TRUE(fresh.COLDATA("F_CODE").isEmpty());
    // Without a key no row can be named.
    EXPECT_FALSE(fresh.UpdateRec(*db));
    EXPECT_FALSE(fresh.DeleteRec(*db));

    // A database without the table refuses everything.
    auto other = CreateDatabase(path("empty.MDB"));
    EXPECT_FALSE(row.InsertRec(*other));
    EXPECT_FALSE(row.UpdateRec(*other));
    EXPECT_FALSE(row.DeleteRec(*other));
    EXPECT_FALSE(row.ReadPrimary(*other));
    // Keys start at 1, so 0 can stand for failure.
    EXPECT_EQ(MduClsTSub::NextKey(*other, row), 0);
    EXPECT_EQ(stored(*db, 1), before);
}

TEST_F(TPost, FullRowInsertAndSetClauses)
{
    auto db = makeDatabase();
    ClsTPost row;
    fill(row, 3, QStringLiteral("全'"));
    ASSERT_TRUE(MduClsTSub::InsertRecord(*db, row, true));
    EXPECT_EQ(row.COLDATA("F_CODE"), vb::Variant(std::int32_t(1)));
    EXPECT_EQ(stored(*db, 1)[5], QStringLiteral("全'5"));

    // One statement covers every column but the key.
    std::int32_t n = 0;
    std::vector<vb::Variant> values;
    const QString set = MduClsTSub::BuildSetList(row, n, values);
    // The counter ends one past the last of the 16 columns, while only 15 values are collected
    // because the key is left out.
    EXPECT_EQ(n, 17);
    EXPECT_EQ(values.size(), 15u);
    EXPECT_FALSE(set.contains("F_CODE"));
    EXPECT_EQ(set.count(u'?'), 15);
    // The row's texts contain an apostrophe, so finding one here would mean that a value had been
    // written into the statement instead of being bound to a placeholder.
    EXPECT_FALSE(set.contains(u'\''));
}

TEST_F(TPost, RecordsetCopies)
{
    auto db = makeDatabase();
    db->Execute("INSERT INTO KEN_ALL (F_CODE, フィールド1, フィールド2, フィールド3) VALUES (5, 13101, '100', Null)",
                dbFailOnError);
    ClsTPost row;
    // Set before the handler is attached, so this write is not counted among the events.
    row.SetCOLDATA("フィールド4", "前の値");
    int events = 0;
    row.ChangeData = [&](const QString&) { ++events; };
    {
        // A query without フィールド4 leaves that column as it was.
        auto rs = db->OpenRecordset("SELECT F_CODE, フィールド1, フィールド2, フィールド3, フィールド10 FROM KEN_ALL",
                                    dbOpenSnapshot);
        EXPECT_TRUE(row.RsToObj(*rs));
    }
    EXPECT_EQ(events, 0);
    // Numbers come back from the recordset as Double, whatever integer type was written.
    EXPECT_EQ(row.COLDATA("F_CODE"), vb::Variant(5.0));
    EXPECT_EQ(row.COLDATA("フィールド1"), vb::Variant(13101.0));
    EXPECT_EQ(row.COLDATA("フィールド2"), vb::Variant("100"));
    EXPECT_EQ(row.COLDATA("フィールド3"), vb::Variant(QString()));  // Null as ""
    EXPECT_EQ(row.COLDATA("フィールド10"), vb::Variant(0.0));       // Null as 0
    EXPECT_EQ(row.COLDATA("フィールド4"), vb::Variant("前の値"));

    // Into a new row of a table recordset; Empty numbers go in as 0.
    row.SetCOLDATA("F_CODE", std::int32_t(6));
    auto rs = db->OpenRecordset("KEN_ALL", dbOpenTable);
    // AddNew starts the new row, ObjToRs fills it and Update stores it, so the order is fixed. The
    // key was changed to 6 above so as not to repeat the stored 5.
    rs->AddNew();
    EXPECT_TRUE(row.ObjToRs(*rs));
    rs->Update();
    const QStringList six = stored(*db, 6);
    ASSERT_EQ(six.size(), 16);
    EXPECT_EQ(six[1], QStringLiteral("13101"));
    EXPECT_EQ(six[4], QStringLiteral("前の値"));
    // フィールド12 was neither set on the object nor part of the query, so this is the Empty case.
    EXPECT_EQ(six[12], QStringLiteral("0"));
}

// Another table-format object with a few of the same column names.
class SmallFormat : public TableFormat {
public:
    // The name 郵便番号 does not exist in ClsTPost, so CopyDataETC has to skip it while still taking
    // the columns on either side.
    std::vector<std::pair<QString, vb::Variant>> cols{
        {"フィールド2", "東京都"}, {"郵便番号", "1000001"}, {"F_CODE", 42.0}};
    bool sw = true;
    std::int32_t ItemCount() const override { return std::int32_t(cols.size()); }
    QString TableName() const override { return "SMALL"; }
    QString ColName(std::int32_t i) const override { return cols.at(size_t(i - 1)).first; }
    QString ColType(const vb::Variant&) const override { return "String"; }
    vb::Variant COLDATA(const vb::Variant& s) const override
    {
        if (s.isNumber()) return cols.at(size_t(s.numberValue() - 1)).second;
        // Reading by name fails here, so values can reach the other object only if the copy reads
        // this one by position.
        throw vb::Error(9, "range");
    }
    void SetCOLDATA(const vb::Variant&, const vb::Variant&) override {}
    bool CheckIndex(const vb::Variant&) override { return true; }
    bool DitryEvent() const override { return sw; }
    void SetDitryEvent(bool b) override { sw = b; }
};

TEST_F(TPost, CopiesRaiseNoChangeData)
{
    ClsTPost source;
    fill(source, 4, QStringLiteral("元"));
    source.SetCOLDATA("F_CODE", std::int32_t(9));
    ClsTPost dest;
    int events = 0;
    dest.ChangeData = [&](const QString&) { ++events; };

    dest.CopyData(source);
    EXPECT_EQ(events, 0);
    // Copying must leave the event switch as it found it: on here, and off after CopyDataETC
    // below.
    EXPECT_TRUE(dest.DitryEvent());
    for (int i = 1; i <= 16; ++i) EXPECT_EQ(dest.COLDATA(std::int32_t(i)), source.COLDATA(std::int32_t(i))) << i;

    // By name: only names this object has; a source column that fails is passed over.
    SmallFormat small;
    dest.SetDitryEvent(false);
    dest.CopyDataETC(small);
    EXPECT_FALSE(dest.DitryEvent());
    EXPECT_EQ(dest.COLDATA("フィールド2"), vb::Variant("東京都"));
    EXPECT_EQ(dest.COLDATA("F_CODE"), vb::Variant(42.0));
    // A column that the small source lacks keeps the value brought by the earlier CopyData.
    EXPECT_EQ(dest.COLDATA("フィールド3"), source.COLDATA("フィールド3"));
    EXPECT_EQ(events, 0);
}

TEST_F(TPost, RowTravelsThroughATextFile)
{
    ClsTPost row;
    // The comma, quotes and space would split or alter a field if the file held the text without
    // protecting it.
    fill(row, 5, QStringLiteral("a,\"b\" "));
    row.SetCOLDATA("F_CODE", std::int32_t(12));
    bool newFile = true;
    ASSERT_TRUE(row.WriteOpenText(path("rows.txt"), newFile));
    EXPECT_TRUE(row.FileWrite());
    // FileWrite puts out the current values, so changing the key between the two calls gives two
    // lines that differ only in F_CODE.
    row.SetCOLDATA("F_CODE", std::int32_t(13));
    EXPECT_TRUE(row.FileWrite());
    row.CloseText();

    ClsTPost back;
    ASSERT_TRUE(back.ReadOpenText(path("rows.txt")));
    bool skip = false;
    // 0 means that a row was read, for FileReadEx and FileRead alike.
    ASSERT_EQ(back.FileReadEx(skip), 0);
    EXPECT_EQ(back.COLDATA("F_CODE").numberValue(), 12);
    // The comparison starts at column 2 because the row object has held key 13 since the second
    // write, while this line has 12.
    for (int i = 2; i <= 16; ++i)
        EXPECT_EQ(back.COLDATA(std::int32_t(i)).toText(), row.COLDATA(std::int32_t(i)).toText()) << i;
    ASSERT_EQ(back.FileRead(), 0);
    EXPECT_EQ(back.COLDATA("F_CODE").numberValue(), 13);
    // The end is reported as soon as the last row has been read, without a further read that
    // fails.
    EXPECT_TRUE(back.EOFText());
    back.CloseText();
}

}  // namespace

}  // namespace cls_tpost_test
