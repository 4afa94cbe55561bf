// A database opened for one piece of work: the failure to open shown once, the work's
// engine errors shown, and the file closed on every way out.

#include "test_support.h"

#include "common/database_access.h"
#include "common/form_utilities.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"

#include <QDir>
#include <QFileInfo>

#include <optional>
#include <stdexcept>

namespace with_database_test {

namespace {

class WithDatabase : public testsupport::AppTest {
protected:
    // A file with one table of two rows.
    QString makeFile(const QString& name)
    {
        const QString p = path(name);
        auto db = jet::CreateDatabase(p);
        db->CreateTable(
            {"主テーブル", {{"行番号", jet::dbDouble, 0, false, false, ""}}, {{"IDX1", true, false, {"行番号"}}}});
        db->Execute("INSERT INTO 主テーブル VALUES (1)", jet::dbFailOnError);
        db->Execute("INSERT INTO 主テーブル VALUES (2)", jet::dbFailOnError);
        db->Close();
        return p;
    }
    static int rowCount(jet::Database& db)
    {
        auto rs = db.OpenRecordset("SELECT Count(*) FROM 主テーブル", jet::dbOpenSnapshot);
        return static_cast<int>(rs->Value(0).numberValue());
    }
    static std::vector<QString> fatalBoxes()
    {
        std::vector<QString> out;
        for (const ui::Shown& s : ui::script::shown())
            if (s.title == QStringLiteral("致命的ｴﾗｰ")) out.push_back(s.prompt);
        return out;
    }
};

TEST_F(WithDatabase, AFileThatDoesNotOpenIsShownOnceAndTheWorkDoesNotRun)
{
    bool ran = false;
    EXPECT_FALSE(DAV_EVI::WithDatabase(path("none.MDB"), [&](jet::Database&) { ran = true; }));
    EXPECT_FALSE(ran);
    const auto boxes = fatalBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("ｴﾗｰ番号：3024\r\n")));
    EXPECT_EQ(ui::script::shown().size(), 1u);
}

TEST_F(WithDatabase, TheWorkRunsOnTheOpenFileWhichIsClosedAfterwards)
{
    const QString p = makeFile("kl_FILE.MDB");
    int rows = 0;
    bool heldWhileWorking = false;
    EXPECT_TRUE(DAV_EVI::WithDatabase(p, [&](jet::Database& db) {
        heldWhileWorking = jet::IsOpenHere(p);
        rows = rowCount(db);
    }));
    EXPECT_TRUE(heldWhileWorking);
    EXPECT_EQ(rows, 2);
    EXPECT_FALSE(jet::IsOpenHere(p));
    // Work that answers says whether it succeeded.
    for (const bool answer : {true, false}) {
        EXPECT_EQ(DAV_EVI::WithDatabase(p, [answer](jet::Database&) { return answer; }), answer);
        EXPECT_FALSE(jet::IsOpenHere(p));
    }
    EXPECT_TRUE(ui::script::shown().empty());
}

TEST_F(WithDatabase, AnEngineErrorIsShownOnceAndUndoesTheOpenTransaction)
{
    const QString p = makeFile("kl_FILE.MDB");
    bool after = false;
    EXPECT_FALSE(DAV_EVI::WithDatabase(p, [&](jet::Database& db) {
        db.BeginTrans();
        db.Execute("INSERT INTO 主テーブル VALUES (3)", jet::dbFailOnError);
        db.Execute("INSERT INTO 主テーブル VALUES (1)", jet::dbFailOnError);  // a duplicate key
        after = true;
    }));
    EXPECT_FALSE(after);
    const auto boxes = fatalBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("ｴﾗｰ番号：3022\r\n")));
    EXPECT_FALSE(jet::IsOpenHere(p));
    // Closed with its transaction open: the first row went with it.
    auto db = jet::OpenDatabase(p);
    EXPECT_EQ(rowCount(*db), 2);
}

// The engine's full disk is no fault to report: said in the engine's words (they name
// the file), with the file's folder and what is free there.
TEST_F(WithDatabase, AFullDiskIsNamedWithItsFolderAndFreeSpace)
{
    const QString p = makeFile("kl_FILE.MDB");
    fs::setFreeBytesHook([](const QString&) -> std::optional<qint64> { return 1234; });
    EXPECT_FALSE(DAV_EVI::WithDatabase(
        p, [](jet::Database&) { throw vb::Error(3026, QStringLiteral("ディスクに十分な空き領域がありません。")); }));
    fs::setFreeBytesHook({});
    EXPECT_TRUE(fatalBoxes().empty());
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral("ディスクに十分な空き領域がありません。\r\n場所：") +
                                   QDir::toNativeSeparators(QFileInfo(fs::resolve(p)).absolutePath()) +
                                   QStringLiteral("\r\n空き容量：1,234 バイト")});
    // Outside such work the same error is reported as before.
    ZkGlobal::ShowFatalError(3026, QStringLiteral("ディスクに十分な空き領域がありません。"));
    ASSERT_EQ(fatalBoxes().size(), 1u);
    EXPECT_TRUE(fatalBoxes()[0].contains(QStringLiteral("ｴﾗｰ番号：3026\r\n")));
}

TEST_F(WithDatabase, AnyOtherExceptionPassesOnAfterTheClose)
{
    const QString p = makeFile("kl_FILE.MDB");
    EXPECT_THROW(DAV_EVI::WithDatabase(p, [](jet::Database&) { throw std::runtime_error("not the engine"); }),
                 std::runtime_error);
    EXPECT_FALSE(jet::IsOpenHere(p));
    EXPECT_TRUE(ui::script::shown().empty());
}

}  // namespace

}  // namespace with_database_test
