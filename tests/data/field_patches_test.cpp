// The added-field patches on files with rows.
#include "test_support.h"

#include "data/field_patches.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"

#include <QFileInfo>

#include <functional>

namespace field_patches_test {

namespace {

// A field to create, written as a short braced list. The size may be left out because only Text
// fields are given a width; the others keep 0.
struct F {
    const char* name;
    int type;
    int size = 0;
};

// Creates a new database with one or two tables and puts rows only in the first. Each row sets
// field 0 alone, to 1, 2, 3 and so on, so the first field listed must accept a number and the rest
// stay unassigned. The database and recordset are locals, released on return, before a patch opens
// the same path.
void MakeFile(const QString& path, const char* table, const std::vector<F>& fields, int rows,
              const char* otherTable = nullptr)
{
    auto db = jet::CreateDatabase(path);
    auto make = [&](const char* name, const std::vector<F>& fs) {
        jet::TableDef def;
        def.Name = QString::fromUtf8(name);
        for (const F& f : fs) {
            jet::Field jf;
            jf.Name = QString::fromUtf8(f.name);
            jf.Type = f.type;
            jf.Size = f.size;
            jf.AllowZeroLength = true;
            def.Fields.push_back(jf);
        }
        db->CreateTable(def);
    };
    make(table, fields);
    // The second table gets no rows. The title patch extends both 主テーブル and サブテーブル１, so a file
    // meant for it needs the two of them.
    if (otherTable) make(otherTable, {{"行番号", jet::dbDouble}, {"市区町村№", jet::dbDouble}});
    auto rs = db->OpenRecordset(QString::fromUtf8(table));
    for (int r = 0; r < rows; ++r) {
        rs->AddNew();
        rs->SetValue(0, static_cast<double>(r + 1));
        rs->Update();
    }
}

// "name:type:size" of every field of a table.
QStringList Layout(const QString& path, const char* table)
{
    auto db = jet::OpenDatabase(path);
    QStringList out;
    // A width is reported only for Text and is forced to 0 for other types, which matches the
    // default size in L. Fields come out in table order, so comparing two lists also checks where
    // a field was added.
    for (const jet::Field& f : db->GetTableDef(QString::fromUtf8(table)).Fields)
        out << QStringLiteral("%1:%2:%3").arg(f.Name).arg(f.Type).arg(f.Type == jet::dbText ? f.Size : 0);
    return out;
}

// Reads a query through a freshly opened database, so the result is what the patch left in the
// file. No order is imposed on the rows; a caller that cares must say so in the SQL. An empty
// result gives an empty vector.
std::vector<std::vector<vb::Variant>> Values(const QString& path, const QString& sql)
{
    auto db = jet::OpenDatabase(path);
    auto rs = db->OpenRecordset(sql, jet::dbOpenSnapshot);
    std::vector<std::vector<vb::Variant>> out;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        std::vector<vb::Variant> row;
        for (int i = 0; i < rs->FieldCount(); ++i) row.push_back(rs->Value(i));
        out.push_back(row);
    }
    return out;
}

class FieldPatches : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ui::script::enable();
        // The tests below expect an empty prompt list, so prompts recorded earlier must be cleared
        // first.
        ui::script::reset();
    }
};

// Must build the same string as Layout, since the two are compared directly.
QString L(const char* name, int type, int size = 0)
{
    return QStringLiteral("%1:%2:%3").arg(QString::fromUtf8(name)).arg(type).arg(size);
}

TEST_F(FieldPatches, EachPatchAppendsOnceAndKeepsTheRows)
{
    using jet::dbDouble;
    using jet::dbText;
    // The starting fields are a small part of a real table: enough to hold rows, and without the
    // field the patch tests for.
    struct Case {
        const char* label;
        const char* table;
        std::vector<F> before;
        std::function<void(const QString&)> patch;
        QStringList appended;   // layout of the fields appended, in order
        const char* valuesSql;  // the appended fields of every row, after the patch
        std::vector<vb::Variant> eachRow;
    };
    // The patches differ in what existing rows receive: the site-record patch fills its new fields
    // with 0 and empty text, while the other three leave Null.
    const std::vector<Case> cases = {
        {"title main",
         "主テーブル",
         {{"頁番号", dbDouble}, {"タイトル", dbText, 255}},
         kelst::UpgradeHeaderDatabase,
         {L("集計項目", dbText, 255)},
         "SELECT 集計項目 FROM 主テーブル",
         {vb::Null}},
        {"site records",
         "主テーブル",
         {{"市区町村№", dbDouble}, {"市区町村", dbText, 255}, {"確定フラグ", jet::dbInteger}},
         kelst::UpgradeSiteRecordFields,
         {L("標準比準高低差№", dbDouble), L("標準比準高低差", dbText, 16), L("対象比準高低差№", dbDouble),
          L("対象比準高低差", dbText, 16), L("予備文字", dbText, 255), L("予備数字", dbDouble)},
         "SELECT 標準比準高低差№, 標準比準高低差, 対象比準高低差№, 対象比準高低差, 予備文字, 予備数字 FROM 主テーブル",
         {0.0, "", 0.0, "", "", 0.0}},
        {"correction trend",
         "主テーブル",
         {{"市区町村№", dbDouble}, {"価格E", dbDouble}},
         kelst::AddCorrectionRateEField,
         {L("変動率E", dbDouble)},
         "SELECT 変動率E FROM 主テーブル",
         {vb::Null}},
        {"boundary pairs",
         "主テーブル",
         {{"県コード", dbDouble}, {"備考", dbText, 255}},
         kelst::AddMarkField,
         {L("印", dbDouble)},
         "SELECT 印 FROM 主テーブル",
         {vb::Null}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets its own file, f1.MDB, f2.MDB and so on, so no patch sees the result of
        // another.
        const QString file = path(QStringLiteral("f%1.MDB").arg(++n));
        MakeFile(file, c.table, c.before, 3, "サブテーブル１");
        // Taken from the file before patching, so the later comparison proves that the old fields
        // kept their name, type, width and place, with the new ones following them.
        const QStringList before = Layout(file, c.table);
        c.patch(file);
        EXPECT_EQ(Layout(file, c.table), before + c.appended);
        const auto values = Values(file, QString::fromUtf8(c.valuesSql));
        // Without this count an empty result would pass the loop below, which would then compare
        // nothing.
        ASSERT_EQ(values.size(), 3u);
        for (const auto& row : values) EXPECT_EQ(row, c.eachRow);
        // A second call finds the test field and changes nothing.
        c.patch(file);
        EXPECT_EQ(Layout(file, c.table), before + c.appended);
        EXPECT_EQ(Values(file, QStringLiteral("SELECT * FROM [%1]").arg(QString::fromUtf8(c.table))).size(), 3u);
    }
    // The patches must do their work without showing the user a message.
    EXPECT_TRUE(ui::script::prompts().empty());
}

// The title patch checks its two サブテーブル１ fields separately, so a file that has one still receives
// the other. The field already there keeps its width of 255, although the patch itself would
// create it as Text 20.
TEST_F(FieldPatches, TitleFieldsAreTestedOneByOne)
{
    const QString file = path(QStringLiteral("kl_01.MDB"));
    MakeFile(file, "サブテーブル１", {{"行番号", jet::dbDouble}, {"時点修正率計算方法", jet::dbText, 255}}, 2,
             "主テーブル");
    kelst::UpgradeHeaderDatabase(file);
    EXPECT_EQ(Layout(file, "サブテーブル１"),
              (QStringList{L("行番号", jet::dbDouble), L("時点修正率計算方法", jet::dbText, 255),
                           L("端数処理", jet::dbText, 20)}));
    // The same call also extends 主テーブル, here the companion table without rows.
    EXPECT_EQ(Layout(file, "主テーブル"), (QStringList{L("行番号", jet::dbDouble), L("市区町村№", jet::dbDouble),
                                                       L("集計項目", jet::dbText, 255)}));
    // A title file with neither gets both, in order, as Text 20.
    const QString bare = path(QStringLiteral("kl_01b.MDB"));
    MakeFile(bare, "サブテーブル１", {{"行番号", jet::dbDouble}}, 1, "主テーブル");
    kelst::UpgradeHeaderDatabase(bare);
    EXPECT_EQ(Layout(bare, "サブテーブル１"),
              (QStringList{L("行番号", jet::dbDouble), L("時点修正率計算方法", jet::dbText, 20),
                           L("端数処理", jet::dbText, 20)}));
}

// Field names are matched without regard to full or half width. Otherwise the trend file would end
// up with both 変動率Ｅ and 変動率E.
TEST_F(FieldPatches, PresentUnderAnotherWidthCountsAsPresent)
{
    // 変動率Ｅ written full-width is the field the patch looks for.
    const QString trend = path(QStringLiteral("kl_012_d.MDB"));
    MakeFile(trend, "主テーブル", {{"市区町村№", jet::dbDouble}, {"変動率Ｅ", jet::dbDouble}}, 2);
    kelst::AddCorrectionRateEField(trend);
    EXPECT_EQ(Layout(trend, "主テーブル"), (QStringList{L("市区町村№", jet::dbDouble), L("変動率Ｅ", jet::dbDouble)}));
    // A site file that has 標準比準高低差№ is left alone even without 予備文字.
    const QString site = path(QStringLiteral("kl_012_h.MDB"));
    // Unlike the title patch, the site-record patch lets this one field stand for its whole group
    // of six.
    MakeFile(site, "主テーブル", {{"市区町村№", jet::dbDouble}, {"標準比準高低差№", jet::dbDouble}}, 2);
    kelst::UpgradeSiteRecordFields(site);
    EXPECT_EQ(Layout(site, "主テーブル"),
              (QStringList{L("市区町村№", jet::dbDouble), L("標準比準高低差№", jet::dbDouble)}));
    // The existing Nulls stay Null: the fill with 0 belongs to adding the field and is skipped
    // with it.
    EXPECT_EQ(Values(site, QStringLiteral("SELECT 標準比準高低差№ FROM 主テーブル")),
              (std::vector<std::vector<vb::Variant>>{{vb::Null}, {vb::Null}}));
}

TEST_F(FieldPatches, MissingFileStaysMissingAndMissingTableRaises)
{
    // The braced list compiles with auto only while all four patches share one signature.
    for (auto patch : {kelst::UpgradeHeaderDatabase, kelst::UpgradeSiteRecordFields, kelst::AddCorrectionRateEField,
                       kelst::AddMarkField}) {
        EXPECT_NO_THROW(patch(path(QStringLiteral("none.MDB"))));
        // A patch must not create the file it was asked to upgrade. The name is reused in each
        // round, so a file left by one patch would also disturb the next.
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("none.MDB"))));
    }
    EXPECT_TRUE(ui::script::prompts().empty());
    // A file without the table: the engine's error reaches the caller.
    const QString odd = path(QStringLiteral("odd.MDB"));
    // The only table has another name, so the patch fails after the file has been opened, which is
    // the path where a handle could be left behind.
    MakeFile(odd, "別テーブル", {{"x", jet::dbDouble}}, 1);
    EXPECT_THROW(kelst::AddMarkField(odd), vb::Error);
    // The file is closed again: it opens afresh.
    EXPECT_EQ(Layout(odd, "別テーブル"), QStringList{L("x", jet::dbDouble)});
}

}  // namespace

}  // namespace field_patches_test
