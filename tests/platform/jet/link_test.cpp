// Linking tables of a file this program does not hold.

#include "test_support.h"

#include "jet_fixture.h"
#include "platform/jet/jet.h"

#include <QDir>

namespace link_test {

using testsupport::errorOf;

using namespace jet;
using jettest::rowsOf;

namespace {

class JetLink : public testsupport::PlatformTest {};

QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A file with two tables in a folder of its own, closed again.
QString makeSource(const QString& dir)
{
    QDir().mkpath(dir);
    const QString file = dir + "/kl_201_m.MDB";
    auto m = CreateDatabase(file);
    m->CreateTable(
        {"主テーブル", {{"市区町村№", dbDouble}, {"標準宅地番号", dbText, 255, true}, {"メモ価格", dbDouble}}, {}});
    m->CreateTable({"副テーブル", {{"市区町村№", dbDouble}, {"群区分", dbInteger}}, {}});
    m->Execute("INSERT INTO 主テーブル VALUES (201, 'B', 155000)", dbFailOnError);
    m->Execute("INSERT INTO 主テーブル VALUES (202, 'C', 99000)", dbFailOnError);
    m->Execute("INSERT INTO 副テーブル VALUES (201, 3)", dbFailOnError);
    return file;
}

TEST_F(JetLink, SeveralTablesOfOneFileLeaveItsFolderAlone)
{
    // The linking database opened exclusively and shared.
    for (const bool exclusive : {true, false}) {
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");
        const QString dir = path(exclusive ? "src_x" : "src_s");
        const QString source = makeSource(dir);
        const QStringList before = filesIn(dir);
        const QByteArray bytes = testsupport::readBytes(source);
        jettest::makeSiteFile(path("kl_201_h.MDB")).reset();
        {
            auto db = OpenDatabase(path("kl_201_h.MDB"), exclusive);
            ASSERT_EQ(errorOf([&] { db->LinkTable("主テーブル2", source, "主テーブル"); }), 0);
            ASSERT_EQ(errorOf([&] { db->LinkTable("副テーブル2", source, "副テーブル"); }), 0);
            ASSERT_EQ(errorOf([&] { db->LinkTable("主テーブル3", source, "主テーブル"); }), 0);
            EXPECT_EQ(db->GetTableDef("副テーブル2").Fields.at(1).Type, dbInteger);
            EXPECT_EQ(errorOf([&] { db->LinkTable("無テーブル", source, "無いテーブル"); }), err::TableNotFound);
            EXPECT_EQ(
                rowsOf(*db,
                       "SELECT 主テーブル2.メモ価格, 副テーブル2.群区分 FROM 主テーブル2 INNER JOIN 副テーブル2 ON "
                       "主テーブル2.市区町村№ = 副テーブル2.市区町村№"),
                QStringList{"155000|3"});
            EXPECT_EQ(filesIn(dir), before);
            // The other tables stay readable while one link goes.
            db->DeleteTable("主テーブル2");
            EXPECT_EQ(rowsOf(*db, "SELECT Count(*) FROM 主テーブル3"), QStringList{"2"});
            EXPECT_EQ(rowsOf(*db, "SELECT 群区分 FROM 副テーブル2"), QStringList{"3"});
            // While linked the file is in use for an exclusive open, here and in
            // another program.
            EXPECT_EQ(errorOf([&] { OpenDatabase(source); }), err::FileInUse);
            EXPECT_EQ(jettest::runChild(source), 42);
            db->DeleteTable("主テーブル3");
            db->DeleteTable("副テーブル2");
            EXPECT_EQ(filesIn(dir), before);
            // The last link gone, the file is free again, and can be linked anew.
            EXPECT_EQ(errorOf([&] { OpenDatabase(source).reset(); }), 0);
            ASSERT_EQ(errorOf([&] { db->LinkTable("副テーブル2", source, "副テーブル"); }), 0);
            EXPECT_EQ(rowsOf(*db, "SELECT 群区分 FROM 副テーブル2"), QStringList{"3"});
        }
        EXPECT_EQ(filesIn(dir), before);
        EXPECT_EQ(testsupport::readBytes(source), bytes);
        QFile::remove(path("kl_201_h.MDB"));
    }
}

}  // namespace

}  // namespace link_test
