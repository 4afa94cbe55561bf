#include "platform/outside_headers.h"

#include "common/database_scope.h"

#include "common/database_access.h"

namespace dbscope {

Transaction::Transaction(jet::Database& db) : db_(db) { db_.BeginTrans(); }

Transaction::~Transaction()
{
    if (!open_) return;
    try {
        db_.Rollback();
    } catch (...) {
        // A transaction the engine has already ended has nothing left to undo.
    }
}

void Transaction::Commit()
{
    db_.CommitTrans();
    open_ = false;
}

void Transaction::Rollback()
{
    open_ = false;
    db_.Rollback();
}

ReadTransaction::ReadTransaction(jet::Database& db) : db_(db) { db_.BeginTrans(); }

ReadTransaction::~ReadTransaction()
{
    try {
        db_.CommitTrans();
    } catch (...) {
        // Nothing was written: a transaction the engine has already ended leaves nothing behind.
    }
}

ScopedDatabase::~ScopedDatabase() { Close(); }

bool ScopedDatabase::Open(const QString& path) { return DAV_EVI::OpenDatabase(db_, path) == -1 && db_; }

void ScopedDatabase::Close() { DAV_EVI::CloseDatabase(db_); }

}  // namespace dbscope
