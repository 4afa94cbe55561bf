#pragma once
// The state behind a Recordset, shared by the files that implement it
// (recordset.cpp and its neighbours); nothing outside platform/jet includes it.

#include "platform/jet/jet_internal.h"

#include <unordered_map>

namespace jet {

struct Recordset::Impl {
    // Closing the last handle of the database closes its recordsets too.
    std::weak_ptr<Connection> conn;
    bool table = false;
    QString tableName;   // base table (table type, or updatable query)
    QString firstTable;  // the first table the columns come from (criteria may name it)
    std::vector<FieldInfo> cols;
    std::vector<int> baseField;  // column -> field of the base table, -1 none
    QHash<QString, int> byFold;
    bool updatable = false;

    // Table type: row ids in index order; query: materialised rows.
    std::vector<sqlite3_int64> ids;
    std::vector<std::vector<vb::Variant>> rows;
    std::unordered_map<sqlite3_int64, long> posOf;
    bool orderDirty = true;
    QString orderBy;  // index fields
    std::vector<int> indexFields;
    QHash<QString, QString> seekSql;    // by comparison and key count
    std::vector<vb::Variant> defaults;  // a new row's values, made once
    bool defaultsMade = false;
    QString insertSql;
    std::vector<size_t> insertCols;

    long pos = 0;  // -1 BOF, size() EOF
    bool deletedCurrent = false;
    std::vector<char> gone;  // rows deleted through this recordset
    long goneCount = 0;
    sqlite3_int64 curId = 0;
    std::vector<vb::Variant> cur;  // table type: current row
    bool curLoaded = false;
    // Table type: the fields a seek reads (empty: every field); the current row
    // holds only those until another field is asked for.
    std::vector<int> seekFields;
    std::vector<char> isSeekField;  // by field
    bool curPartial = false;

    std::vector<vb::Variant> buf;
    std::vector<bool> dirty;
    long savedPos = 0;

    // Forward-only: the statement read row by row into `cur`, nothing kept behind.
    bool streaming = false;
    sqlite3_stmt* stream = nullptr;
    std::vector<int> streamCols;   // statement column of each field
    std::vector<int> streamTypes;  // the type each column is read as (0: as stored)
    std::vector<size_t> untyped;   // fields still waiting for their first value
    bool streamEnd = false;
    long streamRead = 0;

    ~Impl() { endStream(); }
    void endStream()
    {
        if (stream)
            sqlite3_finalize(stream);
        stream = nullptr;
        streamEnd = true;
    }
    void stepStream()
    {
        Connection& cn = c();
        const int rc = sqlite3_step(stream);
        if (rc != SQLITE_ROW) {
            endStream();
            pos = streamRead;
            if (rc != SQLITE_DONE)
                raiseSqlite(cn.db, sqlite3_extended_errcode(cn.db));
            return;
        }
        cur.resize(cols.size());
        for (size_t k = 0; k < cols.size(); ++k)
            cur[k] = columnValue(stream, streamCols[k], streamTypes[k]);
        for (size_t i = 0; i < untyped.size();) {
            const size_t k = untyped[i];
            if (cur[k].isNull()) {
                ++i;
                continue;
            }
            setKindOf(cols[k], cur[k]);
            untyped.erase(untyped.begin() + long(i));
        }
        pos = streamRead++;
    }
    void requireStreamRow() const
    {
        if (streamEnd)
            raise(err::NoCurrentRecord, QStringLiteral("カレント レコードがありません。"));
    }
    [[noreturn]] static void notForwardOnly()
    {
        raise(err::OperationNotSupported, QStringLiteral("この種類のオブジェクトでは操作を実行できません。"));
    }

    // A column no table names takes the kind of its first value that is not Null.
    static void setKindOf(FieldInfo& f, const vb::Variant& v)
    {
        const int ty = v.isString()                    ? (v.stringRef().size() > 255 ? dbMemo : dbText)
                       : v.type() == vb::VarType::Long ? dbLong
                                                       : dbDouble;
        f.Type = ty;
        f.Size = ty == dbText ? 255 : 0;
    }

    Connection& c() const
    {
        auto p = conn.lock();
        if (!p)
            raise(err::ObjectClosed, QStringLiteral("オブジェクトは閉じられています。"));
        return *p;
    }
    mutable int cachedVersion = -1;
    mutable int cachedTable = -1;
    // The text of the row read and of the last row update, kept while the catalogue
    // and the set of written columns stay: rows written one after another in a loop
    // do not build the same statement again.
    QString rowSql;
    int rowSqlVersion = -1;
    QString updateSql;
    std::vector<size_t> updateCols;
    int updateVersion = -1;
    std::vector<size_t> primaryCols;  // columns of the primary key's fields
    int primaryVersion = -1;
    const TableInfo& tinfo() const
    {
        Connection& cn = c();
        if (cachedVersion != cn.catalogVersion) {
            cachedTable = cn.tableIndex(tableName);
            cachedVersion = cn.catalogVersion;
        }
        if (cachedTable < 0)
            raise(err::TableNotFound,
                  QStringLiteral("入力テーブルまたはクエリ '%1' が見つかりませんでした。").arg(tableName));
        return cn.tables[size_t(cachedTable)];
    }
    long size() const { return table ? long(ids.size()) : long(rows.size()); }
    long live() const { return size() - goneCount; }
    bool isGone(long p) const { return p >= 0 && p < long(gone.size()) && gone[size_t(p)]; }
    long nextLive(long p) const
    {
        while (p < size() && isGone(p))
            ++p;
        return p;
    }
    long prevLive(long p) const
    {
        while (p >= 0 && isGone(p))
            --p;
        return p;
    }

    void refreshOrder()
    {
        if (!table || !orderDirty)
            return;
        const TableInfo& t = tinfo();
        const QString sql = QStringLiteral("SELECT rowid FROM %1 ORDER BY %2")
                                .arg(quoteIdent(t.name), orderBy.isEmpty() ? "rowid" : orderBy + ", rowid");
        sqlite3_stmt* s = c().cached(sql);
        StmtGuard g{s, false};
        ids.clear();
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(s, 0));
        if (rc != SQLITE_DONE)
            raiseSqlite(c().db, sqlite3_extended_errcode(c().db));
        gone.clear();
        goneCount = 0;
        posOf.clear();
        posOf.reserve(ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
            posOf.emplace(ids[i], long(i));
        orderDirty = false;
        if (curId != 0) {
            auto it = posOf.find(curId);
            if (it != posOf.end()) {
                pos = it->second;
            } else {
                pos = std::min<long>(pos, long(ids.size()));
                curId = 0;
                deletedCurrent = true;
            }
        }
    }

    void setPos(long p)
    {
        pos = p;
        deletedCurrent = false;
        curLoaded = false;
        curPartial = false;
        curId = 0;
        if (p >= 0 && p < long(ids.size()))
            curId = ids[size_t(p)];
    }

    // A table-type recordset knows its current row by id, so that a seek or an
    // added row does not force the index order to be read again.
    bool onRow() const
    {
        if (table)
            return !deletedCurrent && curId != 0;
        return !deletedCurrent && pos >= 0 && pos < size() && !isGone(pos);
    }

    void requireRow() const
    {
        if (!onRow())
            raise(err::NoCurrentRecord, QStringLiteral("カレント レコードがありません。"));
    }

    // The current row with every field read.
    const std::vector<vb::Variant>& current()
    {
        requireRow();
        if (!table)
            return rows[size_t(pos)];
        if (!curLoaded || curPartial) {
            const TableInfo& t = tinfo();
            if (rowSqlVersion != c().catalogVersion) {
                QStringList names;
                for (const Field& f : t.fields)
                    names << quoteIdent(f.Name);
                rowSql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1").arg(names.join(','), quoteIdent(t.name));
                rowSqlVersion = c().catalogVersion;
            }
            sqlite3_stmt* s = c().cached(rowSql);
            StmtGuard g{s, false};
            sqlite3_bind_int64(s, 1, curId);
            if (sqlite3_step(s) != SQLITE_ROW)
                raise(err::NoCurrentRecord, QStringLiteral("カレント レコードがありません。"));
            cur.resize(t.fields.size());
            for (size_t i = 0; i < t.fields.size(); ++i)
                cur[i] = columnValue(s, int(i), t.fields[i].Type);
            curLoaded = true;
            curPartial = false;
        }
        return cur;
    }

    // One value of the current row: a field the last seek read is taken as it
    // stands, any other reads the whole row.
    const vb::Variant& currentValue(size_t i)
    {
        if (table && curLoaded && curPartial && onRow() && isSeekField[i])
            return cur[i];
        return current()[i];
    }
};

}  // namespace jet
