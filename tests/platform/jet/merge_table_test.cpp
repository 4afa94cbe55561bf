// Merging the rows of a table of another file by the target's primary key.

#include "test_support.h"

#include "jet_fixture.h"
#include "platform/jet/jet.h"

namespace merge_table_test {

using namespace jet;
using jettest::rowsOf;

namespace {

// Gives the merge tests an error probe and a builder for source files. The target is made in each
// test from the shared site table, while the source is a separate file that must be closed again
// before it can be merged.
class JetMerge : public testsupport::PlatformTest {
protected:
    // Only vb::Error is turned into a number; any other exception passes through and fails the
    // test.
    long errorOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const vb::Error& e) {
            return e.number();
        }
        // Zero stands for a call that threw nothing.
        return 0;
    }
    // A source whose fields are spelled half-width where the target's are full-width.
    QString source(const std::vector<jettest::Row>& rows, bool extraField = false)
    {
        const QString p = path(QStringLiteral("src.db"));
        // Every call reuses the same path, so a later source replaces the earlier one, fields
        // included.
        RemoveDatabaseFile(p);
        auto db = CreateDatabase(p);
        TableDef t;
        t.Name = QStringLiteral("主テーブル");
        // The match has to bridge the digit and letter width: 標準宅地番号1 here feeds 標準宅地番号１ in the
        // target.
        t.Fields = {
            {"市区町村№", dbDouble, 0, false, false, ""},     {"市区町村", dbText, 255, true, false, ""},
            {"標準宅地番号", dbText, 255, true, false, ""},   {"標準宅地番号1", dbDouble, 0, false, false, ""},
            {"標準宅地番号2", dbDouble, 0, false, false, ""}, {"最寄駅直線距離m", dbDouble, 0, false, false, ""}};
        // The target has no such field, which is what makes the merge refuse this source.
        if (extraField) t.Fields.push_back({"知らない項目", dbText, 255, true, false, ""});
        db->CreateTable(t);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), dbOpenTable);
        for (const auto& r : rows) jettest::addRow(*rs, r);
        // The recordset and then the database are released on return; a handle still open would
        // make the merge fail with FileInUse.
        return p;
    }
    // Four of the six fields are fixed, so rows differ only by site and distance.
    static jettest::Row row(const QString& site, double distance)
    {
        return {{"市区町村№", 1.0},     {"市区町村", QStringLiteral("区")},
                {"標準宅地番号", site}, {"標準宅地番号1", 0.0},
                {"標準宅地番号2", 0.0}, {"最寄駅直線距離m", distance}};
    }
};

TEST_F(JetMerge, UpdatesRowsOfTheKeyAddsTheOthersAndKeepsFieldsTheSourceLacks)
{
    auto target = CreateDatabase(path(QStringLiteral("target.db")));
    target->CreateTable(jettest::siteTable());
    {
        auto rs = target->OpenRecordset(QStringLiteral("主テーブル"), dbOpenTable);
        // Row A is the one the merge will meet again; its 所在地番 has no counterpart in the source.
        jettest::addRow(*rs, {{"市区町村№", 1.0},
                              {"市区町村", QStringLiteral("区")},
                              {"標準宅地番号", QStringLiteral("A")},
                              {"標準宅地番号１", 0.0},
                              {"標準宅地番号２", 0.0},
                              {"所在地番", QStringLiteral("残る")},
                              {"最寄駅直線距離ｍ", 5.0}});
    }
    const QString src = source({row(QStringLiteral("A"), 700), row(QStringLiteral("B"), 800)});
    // The count takes in both kinds of row: A updated and B added make 2.
    EXPECT_EQ(target->MergeTable(QStringLiteral("主テーブル"), src, QStringLiteral("主テーブル")), 2);
    // A goes from 5 to 700 but keeps 残る, while B, given no 所在地番, shows ~ there.
    EXPECT_EQ(
        rowsOf(*target, QStringLiteral("SELECT 標準宅地番号, 所在地番, 最寄駅直線距離ｍ, 整理番号 FROM 主テーブル "
                                       "ORDER BY 標準宅地番号")),
        (QStringList{QStringLiteral("A|残る|700|0"), QStringLiteral("B|~|800|0")}));
    // A second merge of the same rows changes nothing and adds nothing.
    target->MergeTable(QStringLiteral("主テーブル"), src, QStringLiteral("主テーブル"));
    EXPECT_EQ(rowsOf(*target, QStringLiteral("SELECT Count(*) FROM 主テーブル")), QStringList{QStringLiteral("2")});
    EXPECT_FALSE(IsOpenHere(src));
}

TEST_F(JetMerge, RefusesWhatItCannotDo)
{
    auto target = CreateDatabase(path(QStringLiteral("target.db")));
    target->CreateTable(jettest::siteTable());
    EXPECT_EQ(errorOf([&] {
                  target->MergeTable(QStringLiteral("主テーブル"), source({row(QStringLiteral("A"), 1)}, true),
                                     QStringLiteral("主テーブル"));
              }),
              err::ItemNotFound);
    // Rebuilt without the extra field, so the refusals below have other causes.
    const QString src = source({row(QStringLiteral("A"), 1)});
    EXPECT_EQ(errorOf([&] { target->MergeTable(QStringLiteral("主テーブル"), src, QStringLiteral("ない")); }),
              err::TableNotFound);
    EXPECT_EQ(errorOf([&] {
                  target->MergeTable(QStringLiteral("主テーブル"), path(QStringLiteral("none.db")),
                                     QStringLiteral("主テーブル"));
              }),
              err::FileNotFound);
    {
        // The handle lives only in this block, so the file is free again for the next case.
        auto held = OpenDatabase(src);
        EXPECT_EQ(errorOf([&] { target->MergeTable(QStringLiteral("主テーブル"), src, QStringLiteral("主テーブル")); }),
                  err::FileInUse);
    }
    // A merge is refused while the caller has a transaction open, even with a source that is
    // otherwise good.
    target->BeginTrans();
    EXPECT_EQ(errorOf([&] { target->MergeTable(QStringLiteral("主テーブル"), src, QStringLiteral("主テーブル")); }),
              err::OperationNotSupported);
    target->Rollback();
    // Zero rows shows that no refused merge left part of its work behind.
    EXPECT_EQ(rowsOf(*target, QStringLiteral("SELECT Count(*) FROM 主テーブル")), QStringList{QStringLiteral("0")});
    // After every refusal the source opens exclusively again.
    EXPECT_NE(OpenDatabase(src), nullptr);
}

}  // namespace

}  // namespace merge_table_test
