// Tables linked from other files: a file this program does not hold is attached
// read-only and held against exclusive opens by a lock of its own; a file it holds
// is read through its connection into a temporary copy.

#include "platform/outside_headers.h"

#include "platform/jet/file_lock.h"
#include "platform/jet/jet_internal.h"

#include "platform/fs/path.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace jet {

namespace {

// The definition of a table of an attached file, from that file's own catalogue.
bool readAttachedTable(const Connection& c, const QString& schema, const QString& name, TableInfo& t)
{
    bool hasCatalog = false;
    QString stored;
    {
        // The schema name is joined into the text because SQLite cannot bind an identifier. All
        // table names are read and compared here, since the folded comparison is done by FoldName
        // and not by the query.
        StmtGuard g{c.prepare("SELECT name FROM " + schema + ".sqlite_master WHERE type='table'")};
        int rc;
        while ((rc = sqlite3_step(g.s)) == SQLITE_ROW) {
            const QString n = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(g.s, 0)));
            if (n == "kelst_fields")
                hasCatalog = true;
            else if (n != "kelst_indexes" && !n.startsWith("sqlite_") && FoldName(n) == FoldName(name))
                stored = n;
        }
        if (rc != SQLITE_DONE)
            raiseSqlite(c.db, rc, c.path);
    }
    // Nothing has been written to t yet, so a caller that gets false still has its definition as
    // it was.
    if (stored.isEmpty())
        return false;
    t.name = stored;
    {
        // First pass: the columns as SQLite declares them. These types stand for any field that
        // the file's own catalogue does not describe.
        StmtGuard g{c.prepare("SELECT name, type FROM pragma_table_info(?1, ?2)")};
        bindValue(g.s, 1, stored);
        bindValue(g.s, 2, schema);
        while (sqlite3_step(g.s) == SQLITE_ROW) {
            Field f;
            f.Name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(g.s, 0)));
            f.Type = typeFromDecl(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(g.s, 1))));
            f.AllowZeroLength = true;
            // The size before the push is the position the field is about to take, so the lookup
            // and the vector stay in step.
            t.fieldByFold.insert(FoldName(f.Name), int(t.fields.size()));
            t.fields.push_back(f);
        }
    }
    // Second pass: rows of kelst_fields overwrite the guessed type and fill in size, rules and
    // default. Rows of other tables, and rows naming a field that is not a column, are skipped.
    if (hasCatalog) {
        StmtGuard g{
            c.prepare("SELECT tbl, name, type, size, zero_len, required, dflt FROM " + schema + ".kelst_fields")};
        while (sqlite3_step(g.s) == SQLITE_ROW) {
            if (FoldName(columnValue(g.s, 0, dbText).toText()) != FoldName(stored))
                continue;
            const int k = t.fieldIndex(columnValue(g.s, 1, dbText).toText());
            if (k < 0)
                continue;
            Field& f = t.fields[size_t(k)];
            f.Type = sqlite3_column_int(g.s, 2);
            f.Size = sqlite3_column_int(g.s, 3);
            f.AllowZeroLength = sqlite3_column_int(g.s, 4) != 0;
            f.Required = sqlite3_column_int(g.s, 5) != 0;
            f.DefaultValue = columnValue(g.s, 6, dbText).toText();
        }
    }
    return true;
}

}  // namespace

// Returns a schema name ready for reading, either the one already attached for this file or a new
// one. The order is lock, attach, test read, record; a failure at any step undoes the earlier
// ones, so the map holds only attachments that could be read.
QString Connection::attachForLink(const QString& key, const QString& shownPath)
{
    auto it = attachments.find(key);
    if (it != attachments.end())
        return it->schema;
    Attachment a;
    // Reading an immutable attachment takes no lock and writes no journal or
    // index file beside the user's file. The file is held instead through a lock
    // of its own descriptor (not dropped when SQLite closes other descriptors of
    // the file), which an exclusive open runs into like into any reader's lock.
    switch (lockSharedRange(key, kSharedFirst, kSharedSize, a.lock)) {
    case LockResult::Locked: break;
    // Neither this case nor the next needs a break, as raiseFileFault does not return.
    case LockResult::CannotOpen:
        raiseFileFault(err::CannotOpenFile, QStringLiteral("ファイル '%1' を開けません。").arg(shownPath), shownPath);
    case LockResult::InUse:
        raiseFileFault(err::FileInUse, QStringLiteral("ファイル '%1' は既に使用されています。").arg(shownPath),
                       shownPath);
    }
    // The counter only goes up and LinkTable draws its copy numbers from it too. On a new
    // connection the first attached file becomes kelst_link1 and that link uses up 2, so a held
    // file linked next is copied to kelst_linkcopy3.
    a.schema = "kelst_link" + QString::number(++linkCount);
    // Full encoding keeps a "?" or "#" in the file's path from being read as the start of the
    // URI's query or fragment.
    const QString uri = QUrl::fromLocalFile(key).toString(QUrl::FullyEncoded) + "?mode=ro&immutable=1";
    clearCache();
    try {
        {
            StmtGuard g{prepare("ATTACH DATABASE ?1 AS " + a.schema)};
            bindValue(g.s, 1, uri);
            if (sqlite3_step(g.s) != SQLITE_DONE)
                raiseSqlite(db, sqlite3_extended_errcode(db), shownPath);
        }
        try {
            // The first read finds a damaged file.
            StmtGuard g{prepare("SELECT count(*) FROM " + a.schema + ".sqlite_master")};
            const int rc = sqlite3_step(g.s);
            if (rc != SQLITE_ROW)
                raiseSqlite(db, sqlite3_extended_errcode(db), shownPath);
        } catch (...) {
            // Unwinding has already finalized the test read, which would otherwise keep the schema
            // busy and make DETACH fail.
            exec("DETACH DATABASE " + a.schema);
            throw;
        }
    } catch (...) {
        // The lock is not in the map yet, so no later detach would release it.
        releaseLock(a.lock);
        throw;
    }
    // From here the map owns the lock, and detachUnusedLink gives it back.
    attachments.insert(key, a);
    return a.schema;
}

void Connection::detachUnusedLink(const QString& key)
{
    auto it = attachments.find(key);
    if (it == attachments.end())
        return;
    // Comparing the schema as well leaves out links that read a temporary copy: they carry the
    // same path but an empty schema and do not need the attachment.
    for (const TableInfo& t : tables)
        if (t.linked && t.linkPath == key && t.linkSchema == it->schema)
            return;
    clearCache();
    // The lock is released only after the detach, so the file stays held for as long as it can be
    // read. If DETACH throws, both the lock and the map entry remain.
    exec("DETACH DATABASE " + it->schema);
    releaseLock(it->lock);
    attachments.erase(it);
}

// Checks the names and the file, then takes one of three ways: share the target of an existing
// link, copy the rows from a connection that holds the file, or attach the file. Each way ends in
// a temporary view under the local name, and the table joins the catalogue only once that view
// exists.
void Database::LinkTable(const QString& localName, const QString& sourcePath, const QString& sourceTable)
{
    Connection& c = conn();
    if (c.table(localName))
        raise(err::TableExists, QStringLiteral("テーブル '%1' は既に存在します。").arg(localName));
    const QString p = fs::resolve(sourcePath);
    if (!QFileInfo::exists(p))
        raise(err::FileNotFound, QStringLiteral("ファイル '%1' が見つかりませんでした。").arg(sourcePath));
    // Tested ahead of requireDatabaseHeader so that an old-format file gets its own error, 3041,
    // and not the general 3343.
    if (HasForeignSignature(p))
        raise(err::ForeignFormat,
              QStringLiteral(
                  "'%1' は旧形式のデータベースファイルです。このままでは開けません。変換してから使用してください。")
                  .arg(sourcePath));
    const QString key = canonicalKey(p);
    if (key == c.key)
        raise(err::OperationNotSupported, QStringLiteral("データベース自身のテーブルはリンクできません。"));

    // A second name for a table already linked shares it.
    for (const TableInfo& t : c.tables) {
        if (!t.linked || t.linkPath != key || FoldName(t.linkSource) != FoldName(sourceTable))
            continue;
        // The entry is copied before the push, because push_back may move the vector and leave t
        // dangling. Returning straight afterwards also keeps the loop from going on with invalid
        // iterators.
        TableInfo copy = t;
        copy.name = localName;
        c.clearCache();
        c.exec(QStringLiteral("CREATE TEMP VIEW %1 AS SELECT * FROM %2").arg(quoteIdent(localName), t.linkTarget));
        c.tables.push_back(std::move(copy));
        c.rebuildNames();
        return;
    }

    // The lambda always throws, and the code after each call relies on that; st, for one, is
    // dereferenced right after the check.
    auto notFound = [&] {
        raise(err::TableNotFound,
              QStringLiteral("入力テーブルまたはクエリ '%1' が見つかりませんでした。").arg(sourceTable));
    };
    TableInfo t;
    std::shared_ptr<Connection> holder = findOpen(key);
    if (holder) {
        const TableInfo* st = holder->table(sourceTable);
        // A table that is itself a link in the holding connection counts as not found, as its rows
        // are not in this file.
        if (!st || st->linked)
            notFound();
        t = *st;
    } else {
        requireDatabaseHeader(p, sourcePath);
        // linkSchema is set only on this way. It stays empty for a copy, and the cleanup below
        // uses that to tell the two apart.
        t.linkSchema = c.attachForLink(key, sourcePath);
        bool found = false;
        try {
            found = readAttachedTable(c, t.linkSchema, sourceTable, t);
        } catch (...) {
            // t is not in c.tables yet, so the attachment goes unless another linked table is
            // reading from it.
            c.detachUnusedLink(key);
            throw;
        }
        if (!found) {
            c.detachUnusedLink(key);
            notFound();
        }
    }
    // Must come before the name is replaced: it keeps the source's stored spelling, which the
    // queries below read from.
    t.linkSource = t.name;
    t.name = localName;
    t.linked = true;
    t.linkPath = key;
    // The link is read through a view, which has no indexes of its own, so the source's index
    // definitions are dropped.
    t.indexes.clear();
    t.indexSqlNames.clear();
    const QString n = QString::number(++c.linkCount);
    c.clearCache();
    try {
        if (holder) {
            // A file this program holds open keeps its exclusive lock: the link reads
            // its rows through that connection into a temporary table of this one.
            t.linkTarget = "temp.kelst_linkcopy" + n;
            // The three lists grow together in field order, so positions agree: two fields give
            // the marks ?1 and ?2, for columns 0 and 1 of the read.
            QStringList cols, names, params;
            for (const Field& f : t.fields) {
                cols << quoteIdent(f.Name) + " " + sqlTypeOf(f.Type) + (isTextType(f.Type) ? " COLLATE JAPANESE" : "");
                names << quoteIdent(f.Name);
                params << QStringLiteral("?%1").arg(params.size() + 1);
            }
            c.exec(QStringLiteral("CREATE TEMP TABLE kelst_linkcopy%1(%2)").arg(n, cols.join(',')));
            StmtGuard rd{
                holder->prepare(QStringLiteral("SELECT %1 FROM %2").arg(names.join(','), quoteIdent(t.linkSource)))};
            StmtGuard wr{c.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(t.linkTarget, params.join(',')))};
            int rc;
            while ((rc = sqlite3_step(rd.s)) == SQLITE_ROW) {
                for (int i = 0; i < int(t.fields.size()); ++i)
                    bindValue(wr.s, i + 1, columnValue(rd.s, i, t.fields[size_t(i)].Type));
                if (sqlite3_step(wr.s) != SQLITE_DONE)
                    raiseSqlite(c.db, sqlite3_extended_errcode(c.db));
                // A statement must be reset before it can be bound again. The old bindings need no
                // clearing, as each row sets every mark.
                sqlite3_reset(wr.s);
            }
            // The reading statement belongs to the holder, so its error is taken from that
            // connection and not from this one.
            if (rc != SQLITE_DONE)
                raiseSqlite(holder->db, rc, sourcePath);
        } else {
            t.linkTarget = t.linkSchema + "." + quoteIdent(t.linkSource);
        }
        c.exec(QStringLiteral("CREATE TEMP VIEW %1 AS SELECT * FROM %2").arg(quoteIdent(localName), t.linkTarget));
    } catch (...) {
        // The failure may have come before either object was made, hence IF EXISTS. Errors of the
        // cleanup itself are swallowed so that the throw below passes on the original one.
        try {
            c.exec("DROP VIEW IF EXISTS temp." + quoteIdent(localName));
            if (t.linkSchema.isEmpty())
                c.exec("DROP TABLE IF EXISTS temp.kelst_linkcopy" + n);
            else
                c.detachUnusedLink(key);
        } catch (...) {
        }
        throw;
    }
    c.tables.push_back(std::move(t));
    c.rebuildNames();
}

// Attaches the source for the length of one upsert and detaches it on success and failure alike,
// unless a linked table still reads from that file.
long Database::MergeTable(const QString& table, const QString& sourcePath, const QString& sourceTable)
{
    Connection& c = conn();
    // This pointer, and primary below, point into c.tables, so nothing may add to or reload the
    // catalogue before the merge is done.
    const TableInfo* target = c.table(table);
    if (!target || target->linked)
        raise(err::TableNotFound, QStringLiteral("入力テーブルまたはクエリ '%1' が見つかりませんでした。").arg(table));
    // SQLite will not detach a database that an open transaction has read, so the detach at the
    // end needs there to be none.
    if (c.transDepth > 0)
        raise(err::OperationNotSupported, QStringLiteral("トランザクションの中では他のファイルの行を取り込めません。"));
    const QString p = fs::resolve(sourcePath);
    if (!QFileInfo::exists(p))
        raise(err::FileNotFound, QStringLiteral("ファイル '%1' が見つかりませんでした。").arg(sourcePath));
    if (HasForeignSignature(p))
        raise(err::ForeignFormat,
              QStringLiteral(
                  "'%1' は旧形式のデータベースファイルです。このままでは開けません。変換してから使用してください。")
                  .arg(sourcePath));
    const QString key = canonicalKey(p);
    // There is no fallback to reading through the holding connection, as LinkTable has.
    if (key == c.key || findOpen(key))
        raiseFileFault(err::FileInUse, QStringLiteral("ファイル '%1' は既に使用されています。").arg(sourcePath),
                       sourcePath);
    const Index* primary = nullptr;
    for (const Index& i : target->indexes)
        if (i.Primary)
            primary = &i;
    if (!primary)
        raise(err::IndexNotFound, QStringLiteral("テーブル '%1' に主キーがありません。").arg(table));

    requireDatabaseHeader(p, sourcePath);
    const QString schema = c.attachForLink(key, sourcePath);
    long merged = 0;
    try {
        TableInfo source;
        if (!readAttachedTable(c, schema, sourceTable, source))
            raise(err::TableNotFound,
                  QStringLiteral("入力テーブルまたはクエリ '%1' が見つかりませんでした。").arg(sourceTable));
        // Matching entries pair the target's spelling with the source's. For fields K and V with
        // key K, the statement inserts K and V and, on conflict over K, sets both from excluded,
        // the row that could not be inserted.
        QStringList into, from, set;
        for (const Field& f : source.fields) {
            const int k = target->fieldIndex(f.Name);
            if (k < 0)
                raise(err::ItemNotFound, QStringLiteral("このコレクションには項目 '%1' がありません。").arg(f.Name));
            const QString name = quoteIdent(target->fields[size_t(k)].Name);
            into << name;
            from << quoteIdent(f.Name);
            set << name + " = excluded." + name;
        }
        QStringList conflict;
        // SQLite accepts these columns only if they match a unique index of the target, so they
        // must name the whole primary key.
        for (const QString& f : primary->Fields) {
            const int k = target->fieldIndex(f);
            conflict << quoteIdent(k >= 0 ? target->fields[size_t(k)].Name : f);
        }
        // "WHERE true" keeps the parser from reading ON CONFLICT as a join's ON.
        const QString sql =
            QStringLiteral("INSERT INTO %1(%2) SELECT %3 FROM %4.%5 WHERE true ON CONFLICT(%6) DO UPDATE SET %7")
                .arg(quoteIdent(target->name), into.join(','), from.join(','), schema, quoteIdent(source.name),
                     conflict.join(','), set.join(','));
        c.clearCache();
        StmtGuard g{c.prepare(sql)};
        const int rc = sqlite3_step(g.s);
        if (rc != SQLITE_DONE)
            raiseSqlite(c.db, sqlite3_extended_errcode(c.db), sourcePath);
        // Counts added and updated rows alike: three new keys and two existing ones give 5.
        merged = sqlite3_changes(c.db);
    } catch (...) {
        c.detachUnusedLink(key);
        throw;
    }
    // The statement was finalized when the try block ended, so it no longer keeps the schema busy.
    c.detachUnusedLink(key);
    return merged;
}

}  // namespace jet
