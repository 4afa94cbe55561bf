#pragma once
// What the raw references share: the program's own database files opened with plain
// SQLite. Their text columns and indexes are declared with the JAPANESE collation,
// which SQLite lacks; it is registered here straight over ICU ("ja", secondary
// strength, as the files are written), not through the program's database layer,
// with the one shortcut any comparison may take: the same bytes are the same text.

#include <QByteArray>
#include <QString>

#include <sqlite3.h>
#include <unicode/ucol.h>

#include <cstdlib>
#include <cstring>
#include <string>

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
    if (n1 == n2 && std::memcmp(a, b, size_t(n1)) == 0) return 0;
    UErrorCode st = U_ZERO_ERROR;
    const UCollationResult r =
        ucol_strcollUTF8(japanese(), static_cast<const char*>(a), n1, static_cast<const char*>(b), n2, &st);
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

// Texts the collation finds equal have equal sort keys: a site's key (its text's
// sort key, then its two numbers' bytes, -0 as 0) matches rows in a hash as an index
// seek on the collated columns matches them.
inline void appendSortKey(std::string& key, const void* utf16, int units)
{
    const size_t at = key.size();
    int32_t room = 16 + 4 * units;
    key.resize(at + size_t(room));
    auto* out = reinterpret_cast<uint8_t*>(key.data() + at);
    int32_t needed = ucol_getSortKey(japanese(), static_cast<const UChar*>(utf16), units, out, room);
    if (needed > room) {
        key.resize(at + size_t(needed));
        needed = ucol_getSortKey(japanese(), static_cast<const UChar*>(utf16), units,
                                 reinterpret_cast<uint8_t*>(key.data() + at), needed);
    }
    key.resize(at + size_t(needed));
}

inline void appendNumberKey(std::string& key, double v)
{
    if (v == 0) v = 0;
    char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    key.append(bytes, sizeof bytes);
}

inline std::string siteKey(const QString& site, double n1, double n2)
{
    std::string key;
    appendSortKey(key, site.utf16(), int(site.size()));
    appendNumberKey(key, n1);
    appendNumberKey(key, n2);
    return key;
}

// The same key of the row a statement stands on: the site text at col (read as
// UTF-16 by SQLite), its two numbers after it.
inline std::string siteKey(sqlite3_stmt* st, int col)
{
    std::string key;
    const void* text = sqlite3_column_text16(st, col);
    appendSortKey(key, text, sqlite3_column_bytes16(st, col) / 2);
    appendNumberKey(key, sqlite3_column_double(st, col + 1));
    appendNumberKey(key, sqlite3_column_double(st, col + 2));
    return key;
}

// Opens a file the program wrote, for reading and writing, as the program keeps its
// files (exclusive, write-ahead log, no sync per transaction).
inline sqlite3* open(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) std::abort();
    sqlite3_create_collation(db, "JAPANESE", SQLITE_UTF8, nullptr, compareJapanese);
    sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr,
                 nullptr, nullptr);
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
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)),
                             sqlite3_column_bytes(st, col));
}

inline void bindText(sqlite3_stmt* st, int at, const QString& s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_bind_text(st, at, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

}  // namespace benchraw
