// The connection of one open file: its statements and the catalogue of its tables,
// fields and indexes as the layer's own catalogue tables record them.

#include "platform/outside_headers.h"

#include "platform/jet/jet_internal.h"

namespace jet {

// Keeps one open SQLite file's statements and an in-memory list of its tables. loadCatalog builds
// that list in layers: table names from sqlite_master, columns with types guessed by typeFromDecl,
// then the exact types, flags and indexes from the kelst_ tables where the file has them. The
// rebuild functions derive the look-ups by folded name from the list, so they must run again after
// tables are added, removed or moved. Failures that are checked go to raiseSqlite.
int typeFromDecl(const QString& decl)
{
    const QString d = decl.toUpper();
    // The tests match substrings and the first hit wins: BIGINT gives dbLong, VARCHAR(50) gives
    // dbMemo, and NUMERIC or an empty declaration falls through to dbDouble.
    if (d.contains("INT"))
        return dbLong;
    if (d.contains("CHAR") || d.contains("TEXT") || d.contains("CLOB"))
        return dbMemo;
    if (d.contains("BLOB"))
        return dbLongBinary;
    return dbDouble;
}

// ---------------------------------------------------------------- connection

Connection::~Connection()
{
    // Statements go before the connection, since sqlite3_close_v2 puts off the real close while
    // any remain. The locks go last, so they cover the file until SQLite has finished with it.
    clearCache();
    for (sqlite3_stmt* s : std::as_const(prepared))
        sqlite3_finalize(s);
    if (db)
        sqlite3_close_v2(db);
    for (const Attachment& a : std::as_const(attachments))
        releaseLock(a.lock);
    releaseLock(readLock);
}

sqlite3_stmt* Connection::prepare(const QString& sql) const
{
    sqlite3_stmt* s = nullptr;
    // The length is in bytes, two for each UTF-16 unit. With no tail pointer, only the first
    // statement in the text is compiled; the caller must finalize the result.
    int rc = sqlite3_prepare16_v2(db, sql.utf16(), int(sql.size() * 2), &s, nullptr);
    if (rc != SQLITE_OK) {
        if (s)
            sqlite3_finalize(s);
        raiseSqlite(db, rc);
    }
    return s;
}

sqlite3_stmt* Connection::cached(const QString& sql)
{
    auto it = cache.find(sql);
    if (it != cache.end()) {
        // The cache keeps ownership, so callers must not finalize what they get. Asking again for
        // the same text rewinds the same statement, ending a read still under way on it.
        sqlite3_reset(it.value());
        sqlite3_clear_bindings(it.value());
        return it.value();
    }
    sqlite3_stmt* s = prepare(sql);
    cache.insert(sql, s);
    return s;
}

void Connection::clearCache()
{
    for (auto* s : std::as_const(cache))
        sqlite3_finalize(s);
    cache.clear();
}

void Connection::exec(const QString& sql) const
{
    QByteArray u = sql.toUtf8();
    // Unlike prepare, this runs every statement in the text, which lets kCatalogSql create both
    // tables in one call.
    int rc = sqlite3_exec(db, u.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        raiseSqlite(db, sqlite3_extended_errcode(db), path);
}

TableInfo* Connection::table(const QString& name)
{
    int i = tableIndex(name);
    // Points into the vector: adding or erasing tables, or loadCatalog, can leave it dangling.
    // Keep the name and look it up again after such a change.
    return i < 0 ? nullptr : &tables[size_t(i)];
}

const TableInfo* Connection::table(const QString& name) const
{
    int i = tableIndex(name);
    return i < 0 ? nullptr : &tables[size_t(i)];
}

void Connection::rebuildLookups()
{
    tableByFold.clear();
    for (size_t i = 0; i < tables.size(); ++i) {
        TableInfo& t = tables[i];
        tableByFold.insert(FoldName(t.name), int(i));
        t.fieldByFold.clear();
        for (size_t k = 0; k < t.fields.size(); ++k)
            t.fieldByFold.insert(FoldName(t.fields[k].Name), int(k));
    }
}

void Connection::rebuildNames()
{
    rebuildLookups();
    names.clear();
    auto add = [&](const QString& n) {
        // Distinct spellings that fold to one key are all kept, in the order met.
        QStringList& l = names[FoldName(n)];
        if (!l.contains(n))
            l.append(n);
    };
    for (const TableInfo& t : tables) {
        add(t.name);
        for (const Field& f : t.fields)
            add(f.Name);
        for (const Index& ix : t.indexes)
            add(ix.Name);
    }
}

void Connection::loadCatalog()
{
    // Linked tables are temporary views and do not appear in sqlite_master, so they are set aside
    // here and put back at the end.
    std::vector<TableInfo> linked;
    for (auto& t : tables)
        if (t.linked)
            linked.push_back(std::move(t));
    tables.clear();

    bool hasCatalog = false;
    {
        // The escape makes the underscore literal; unescaped it would match any character and hide
        // a table named sqliteXdata.
        StmtGuard g{
            prepare("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"
                    " ORDER BY rowid")};
        int rc;
        while ((rc = sqlite3_step(g.s)) == SQLITE_ROW) {
            QString n = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(g.s, 0)));
            if (n == "kelst_fields" || n == "kelst_indexes") {
                hasCatalog = true;
                continue;
            }
            TableInfo t;
            t.name = n;
            tables.push_back(std::move(t));
        }
        if (rc != SQLITE_DONE)
            raiseSqlite(db, rc, path);
    }
    {
        // One statement for every table, rebound for each: a file opens without a
        // parse per table.
        StmtGuard g{prepare("SELECT name, type FROM pragma_table_info(?1)")};
        for (TableInfo& t : tables) {
            // SQLite refuses to bind to a statement that has been stepped and not reset.
            sqlite3_reset(g.s);
            bindValue(g.s, 1, t.name);
            while (sqlite3_step(g.s) == SQLITE_ROW) {
                Field f;
                f.Name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(g.s, 0)));
                f.Type = typeFromDecl(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(g.s, 1))));
                f.AllowZeroLength = true;
                t.fields.push_back(f);
            }
        }
    }
    if (hasCatalog) {
        // Only the look-ups of tables and fields by name are needed to read our own
        // catalogue; the names of everything are gathered once, at the end.
        rebuildLookups();
        {
            StmtGuard g{prepare("SELECT tbl, name, type, size, zero_len, required, dflt FROM kelst_fields")};
            while (sqlite3_step(g.s) == SQLITE_ROW) {
                TableInfo* t = table(columnValue(g.s, 0, dbText).toText());
                if (!t)
                    continue;
                // Catalogue rows only refine columns SQLite reported; a row for an unknown table
                // or field is skipped.
                int k = t->fieldIndex(columnValue(g.s, 1, dbText).toText());
                if (k < 0)
                    continue;
                Field& f = t->fields[size_t(k)];
                f.Type = sqlite3_column_int(g.s, 2);
                f.Size = sqlite3_column_int(g.s, 3);
                f.AllowZeroLength = sqlite3_column_int(g.s, 4) != 0;
                f.Required = sqlite3_column_int(g.s, 5) != 0;
                f.DefaultValue = columnValue(g.s, 6, dbText).toText();
            }
        }
        StmtGuard g{
            prepare("SELECT tbl, name, sqlname, is_primary, is_unique, fields FROM kelst_indexes ORDER BY tbl, ord")};
        while (sqlite3_step(g.s) == SQLITE_ROW) {
            TableInfo* t = table(columnValue(g.s, 0, dbText).toText());
            if (!t)
                continue;
            Index ix;
            ix.Name = columnValue(g.s, 1, dbText).toText();
            ix.Primary = sqlite3_column_int(g.s, 3) != 0;
            ix.Unique = sqlite3_column_int(g.s, 4) != 0;
            // Empty text yields no fields rather than one with an empty name.
            ix.Fields = columnValue(g.s, 5, dbText).toText().split(kFieldSep, Qt::SkipEmptyParts);
            t->indexes.push_back(ix);
            // Runs parallel to indexes: the same position in both describes one index.
            t->indexSqlNames.push_back(columnValue(g.s, 2, dbText).toText());
        }
    }
    // Linked tables stay last; CreateTable inserts before the first of them.
    for (auto& l : linked)
        tables.push_back(std::move(l));
    rebuildNames();
}
}  // namespace jet
