// The guards of an open database: a transaction that is undone unless committed, a
// read transaction over a run of reads, and a handle that is closed on every way out.

#include "test_support.h"

#include "common/database_scope.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"

#include <stdexcept>

namespace database_scope_test {

namespace {

class DatabaseScope : public testsupport::AppTest {
protected:
    // A file with one table of one row.
    QString makeFile()
    {
        const QString p = path(QStringLiteral("kl_FILE.MDB"));
        auto db = jet::CreateDatabase(p);
        db->CreateTable(
            {"主テーブル", {{"行番号", jet::dbDouble, 0, false, false, ""}}, {{"IDX1", true, false, {"行番号"}}}});
        db->Execute("INSERT INTO 主テーブル VALUES (1)", jet::dbFailOnError);
        db->Close();
        return p;
    }
    static int rowCount(jet::Database& db)
    {
        auto rs = db.OpenRecordset("SELECT Count(*) FROM 主テーブル", jet::dbOpenSnapshot);
        return static_cast<int>(rs->Value(0).numberValue());
    }
    static void insert(jet::Database& db, int row)
    {
        db.Execute(QStringLiteral("INSERT INTO 主テーブル VALUES (%1)").arg(row), jet::dbFailOnError);
    }
};

TEST_F(DatabaseScope, WritesWithoutCommitAreUndoneWhenTheTransactionGoes)
{
    auto db = jet::OpenDatabase(makeFile());
    {
        dbscope::Transaction transaction(*db);
        insert(*db, 2);
        EXPECT_EQ(rowCount(*db), 2);
    }
    EXPECT_EQ(rowCount(*db), 1);
    {
        dbscope::Transaction transaction(*db);
        insert(*db, 3);
        transaction.Commit();
    }
    EXPECT_EQ(rowCount(*db), 2);
    // Committed for good: no transaction is left open.
    EXPECT_THROW(db->Rollback(), vb::Error);
}

TEST_F(DatabaseScope, AnErrorPartWayUndoesTheWritesAndPassesOn)
{
    auto db = jet::OpenDatabase(makeFile());
    try {
        dbscope::Transaction transaction(*db);
        insert(*db, 2);
        insert(*db, 1);  // a duplicate key
        transaction.Commit();
        ADD_FAILURE() << "the duplicate key was taken";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), jet::err::DuplicateKey);
    }
    EXPECT_EQ(rowCount(*db), 1);
}

TEST_F(DatabaseScope, AnInnerTransactionUndoesOnlyItsOwnWrites)
{
    auto db = jet::OpenDatabase(makeFile());
    dbscope::Transaction outer(*db);
    insert(*db, 2);
    {
        dbscope::Transaction inner(*db);
        insert(*db, 3);
        inner.Rollback();
        EXPECT_EQ(rowCount(*db), 2);
    }
    // The inner guard undid nothing more on its way out: the outer one still commits.
    outer.Commit();
    EXPECT_EQ(rowCount(*db), 2);
}

TEST_F(DatabaseScope, AReadTransactionEndsWithItsScopeAndLeavesAnOuterOneOpen)
{
    auto db = jet::OpenDatabase(makeFile());
    {
        dbscope::ReadTransaction reading(*db);
        auto rs = db->OpenRecordset("主テーブル", jet::dbOpenTable);
        rs->SetIndex("IDX1");
        rs->Seek("=", {vb::Variant(1.0)});
        EXPECT_FALSE(rs->NoMatch());
    }
    // Ended, not left open for the writes that follow.
    EXPECT_THROW(db->CommitTrans(), vb::Error);
    {
        dbscope::ReadTransaction reading(*db);
        // Open while the guard lives; ended here, the guard's own end finds nothing
        // left and stays silent.
        EXPECT_NO_THROW(db->CommitTrans());
    }
    EXPECT_THROW(db->CommitTrans(), vb::Error);
    EXPECT_THROW(
        {
            dbscope::ReadTransaction reading(*db);
            throw std::runtime_error("not the engine");
        },
        std::runtime_error);
    EXPECT_THROW(db->CommitTrans(), vb::Error);

    // Inside a transaction of writes it ends only itself: the writes stay undoable.
    {
        dbscope::Transaction outer(*db);
        insert(*db, 2);
        {
            dbscope::ReadTransaction reading(*db);
            EXPECT_EQ(rowCount(*db), 2);
        }
        outer.Rollback();
    }
    EXPECT_EQ(rowCount(*db), 1);
    db->Close();
    // Nothing was left behind in the file either.
    auto again = jet::OpenDatabase(path(QStringLiteral("kl_FILE.MDB")));
    EXPECT_EQ(rowCount(*again), 1);
}

TEST_F(DatabaseScope, TheHandleIsClosedOnEveryWayOut)
{
    const QString p = makeFile();
    {
        dbscope::ScopedDatabase db;
        ASSERT_TRUE(db.Open(p));
        EXPECT_TRUE(jet::IsOpenHere(p));
        EXPECT_EQ(rowCount(*db), 1);
    }
    EXPECT_FALSE(jet::IsOpenHere(p));
    EXPECT_THROW(
        {
            dbscope::ScopedDatabase db;
            ASSERT_TRUE(db.Open(p));
            dbscope::Transaction transaction(*db);
            insert(*db, 2);
            throw std::runtime_error("not the engine");
        },
        std::runtime_error);
    EXPECT_FALSE(jet::IsOpenHere(p));
    auto db = jet::OpenDatabase(p);
    EXPECT_EQ(rowCount(*db), 1);
    EXPECT_TRUE(ui::script::shown().empty());
}

TEST_F(DatabaseScope, AFileThatDoesNotOpenLeavesTheHandleEmpty)
{
    dbscope::ScopedDatabase db;
    EXPECT_FALSE(db.Open(path(QStringLiteral("none.MDB"))));
    EXPECT_FALSE(db);
    ASSERT_EQ(ui::script::shown().size(), 1u);
    EXPECT_TRUE(ui::script::shown()[0].prompt.contains(QStringLiteral("3024")));
}

}  // namespace

}  // namespace database_scope_test
