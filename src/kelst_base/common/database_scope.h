#pragma once
// Guards for the open databases of a piece of work, so that no way out of it
// (a return, an engine error, any other exception) leaves a file open or a
// transaction half done.
//
//     dbscope::ScopedDatabase db;
//     if (!db.Open(path)) return false;      // the failure was shown by the open
//     dbscope::Transaction transaction(*db);
//     … write …
//     transaction.Commit();                  // without it the writes are undone
//
// Declare the guards before the recordsets of the work: these then close first.

#include "platform/jet/jet.h"

#include <QString>

#include <utility>

namespace dbscope {

// A transaction begun on construction and rolled back on destruction unless it was
// committed. The rollback of the destructor never raises; an explicit Rollback does.
class Transaction {
public:
    explicit Transaction(jet::Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Commits the writes; the destructor then undoes nothing. A failed commit raises
    // and leaves the transaction to the destructor.
    void Commit();
    // Undoes the writes now (the engine's error passes on).
    void Rollback();

private:
    jet::Database& db_;
    bool open_ = true;
};

// One read transaction over a run of reads (seeks by the thousand, say), ended on
// destruction. Outside a transaction SQLite begins and ends one for every statement,
// and asks the file system about the file each time. Nothing is written under it;
// ending it never raises.
class ReadTransaction {
public:
    explicit ReadTransaction(jet::Database& db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    jet::Database& db_;
};

// A database handle that is closed (quietly, as DAV_EVI::CloseDatabase does) when it
// goes out of scope, whatever way that happens.
class ScopedDatabase {
public:
    ScopedDatabase() = default;
    explicit ScopedDatabase(jet::DatabasePtr db) : db_(std::move(db)) {}
    ~ScopedDatabase();
    ScopedDatabase(const ScopedDatabase&) = delete;
    ScopedDatabase& operator=(const ScopedDatabase&) = delete;

    // Opens the file exclusively as DAV_EVI::OpenDatabase does (which shows a
    // failure); true when the file is open.
    bool Open(const QString& path);
    // Closes the database now; the handle is empty afterwards.
    void Close();

    // The slot the handle owns, for the procedures that fill one.
    jet::DatabasePtr& slot() { return db_; }
    explicit operator bool() const { return db_ != nullptr; }
    jet::Database* operator->() const { return db_.get(); }
    jet::Database& operator*() const { return *db_; }

private:
    jet::DatabasePtr db_;
};

}  // namespace dbscope
