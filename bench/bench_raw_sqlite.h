#pragma once
// What the raw references share: the program's own database files opened with plain
// SQLite. Their text columns and indexes are declared with the JAPANESE collation,
// which SQLite lacks; it is registered here straight over ICU ("ja", secondary
// strength, as the files are written), not through the program's database layer.

#include <QByteArray>
#include <QString>

#include <sqlite3.h>
#include <unicode/ucol.h>

#include <cstdlib>

namespace benchraw {

inline UCollator* japanese()
{
    static UCollator* c = [] {
        UErrorCode st = U_ZERO_ERROR;
        UCollator* coll = ucol_open("ja", &st);
        if (U_FAILURE(st)) std::abort();
        ucol_setStrength(coll, UCOL_SECONDARY);
        return coll;
    }();
    return c;
}

inline int compareJapanese(void*, int n1, const void* a, int n2, const void* b)
{
    UErrorCode st = U_ZERO_ERROR;
    const UCollationResult r =
        ucol_strcollUTF8(japanese(), static_cast<const char*>(a), n1, static_cast<const char*>(b), n2, &st);
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

// Opens a file the program wrote, for reading and writing, as the program keeps its
// files (exclusive, write-ahead log, no sync per transaction).
inline sqlite3* open(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) std::abort();
    sqlite3_create_collation(db, "JAPANESE", SQLITE_UTF8, nullptr, compareJapanese);
    sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr,
                 nullptr);
    return db;
}

inline void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

inline sqlite3_stmt* prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) std::abort();
    return st;
}

// A text column as a QString (Null as empty).
inline QString text(sqlite3_stmt* st, int col)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)), sqlite3_column_bytes(st, col));
}

inline void bindText(sqlite3_stmt* st, int at, const QString& s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_bind_text(st, at, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

}  // namespace benchraw
