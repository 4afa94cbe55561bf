// Recordsets: table type (index order, Seek) and query results (dynaset, snapshot),
// with AddNew/Edit/Update/Delete and FindFirst.

#include "platform/jet/jet_internal.h"

#include <QRegularExpression>

#include <algorithm>
#include <unordered_map>

namespace jet {

struct Recordset::Impl {
    // Closing the last handle of the database closes its recordsets too.
    std::weak_ptr<Connection> conn;
    bool table = false;
    QString tableName;  // base table (table type, or updatable query)
    QString firstTable; // the first table the columns come from (criteria may name it)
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
    QHash<QString, QString> seekSql;  // by comparison and key count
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
            raise(err::TableNotFound, QStringLiteral("入力テーブルまたはクエリ '%1' が見つかりませんでした。").arg(tableName));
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
        const QString sql = QStringLiteral("SELECT rowid FROM %1 ORDER BY %2").arg(quoteIdent(t.name), orderBy.isEmpty() ? "rowid" : orderBy + ", rowid");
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

Recordset::Recordset(std::unique_ptr<Impl> impl, int type) : d_(std::move(impl)), type_(type) {}

Recordset::~Recordset() = default;

void Recordset::Close()
{
    if (d_) {
        d_->endStream();
        d_->conn.reset();
    }
}

bool Recordset::IsOpen() const
{
    return d_ && !d_->conn.expired();
}

// ---------------------------------------------------------------- opening

std::unique_ptr<Recordset> Database::OpenRecordset(const QString& source, int type)
{
    return OpenRecordset(source, type, std::vector<vb::Variant>{});
}

std::unique_ptr<Recordset> Database::OpenRecordset(const QString& source, int type, const std::vector<vb::Variant>& params)
{
    Connection& c = conn();
    auto d = std::make_unique<Recordset::Impl>();
    d->conn = conn_;
    const TableInfo* t = c.table(source.trimmed());
    if (t && params.empty() && (type == 0 || type == dbOpenTable) && !t->linked) {
        d->table = true;
        d->updatable = true;
        d->tableName = t->name;
        for (size_t i = 0; i < t->fields.size(); ++i) {
            d->cols.push_back({t->fields[i].Name, t->fields[i].Type, t->fields[i].Size});
            d->baseField.push_back(int(i));
            d->byFold.insert(FoldName(t->fields[i].Name), int(i));
        }
        auto rs = std::unique_ptr<Recordset>(new Recordset(std::move(d), dbOpenTable));
        rs->d_->refreshOrder();
        rs->d_->setPos(rs->d_->ids.empty() ? 0 : 0);
        return rs;
    }
    if (type == dbOpenTable)
        raise(err::TableNotFound, QStringLiteral("入力テーブルまたはクエリ '%1' が見つかりませんでした。").arg(source));
    if (type == 0)
        type = dbOpenDynaset;
    QString sql = t ? "SELECT * FROM " + quoteIdent(t->name) : translateSql(c, source);
    SimpleSelect simple;
    if (type == dbOpenDynaset) {
        simple = simpleSelect(c, sql);
        if (!simple.table.isEmpty()) {
            sql.insert(simple.insertPos, " " + quoteIdent(simple.alias) + ".rowid AS kelst_rowid__,");
            d->updatable = true;
            d->tableName = simple.table;
        }
    }
    StmtGuard g{c.prepare(sql)};
    bindParams(g.s, params);
    const int n = sqlite3_column_count(g.s);
    const TableInfo* base = d->updatable ? c.table(d->tableName) : nullptr;
    const int first = d->updatable ? 1 : 0;
    std::vector<int> visible;
    for (int i = first; i < n; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(g.s, i));
        if (name.startsWith("kelst_rank__") || name.startsWith("kelst_row__"))
            continue;
        FieldInfo fi{name, 0, 0};
        int bf = -1;
        const char* tn = sqlite3_column_table_name(g.s, i);
        const char* on = sqlite3_column_origin_name(g.s, i);
        if (tn && on) {
            if (const TableInfo* ot = c.table(QString::fromUtf8(tn))) {
                if (d->firstTable.isEmpty())
                    d->firstTable = ot->name;
                int k = ot->fieldIndex(QString::fromUtf8(on));
                if (k >= 0) {
                    fi.Type = ot->fields[size_t(k)].Type;
                    fi.Size = ot->fields[size_t(k)].Size;
                    if (base && ot == base)
                        bf = k;
                }
            }
        }
        visible.push_back(i);
        d->cols.push_back(fi);
        d->baseField.push_back(bf);
        if (!d->byFold.contains(FoldName(name)))
            d->byFold.insert(FoldName(name), int(d->cols.size() - 1));
    }
    if (type == dbOpenForwardOnly) {
        d->streaming = true;
        d->stream = g.s;
        g.s = nullptr;
        d->streamCols = visible;
        for (size_t k = 0; k < d->cols.size(); ++k) {
            d->streamTypes.push_back(d->cols[k].Type);
            if (d->cols[k].Type == 0)
                d->untyped.push_back(k);
        }
        d->stepStream();
        return std::unique_ptr<Recordset>(new Recordset(std::move(d), type));
    }
    int rc;
    while ((rc = sqlite3_step(g.s)) == SQLITE_ROW) {
        std::vector<vb::Variant> row(visible.size());
        for (size_t k = 0; k < visible.size(); ++k)
            row[k] = columnValue(g.s, visible[k], d->cols[k].Type);
        if (d->updatable)
            d->ids.push_back(sqlite3_column_int64(g.s, 0));
        d->rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        raiseSqlite(c.db, sqlite3_extended_errcode(c.db));
    // Columns that no table names take the kind of their first value (text when
    // every value is Null).
    for (size_t k = 0; k < d->cols.size(); ++k) {
        if (d->cols[k].Type != 0)
            continue;
        d->cols[k].Type = dbText;
        d->cols[k].Size = 255;
        for (const auto& row : d->rows) {
            if (!row[k].isNull()) {
                Recordset::Impl::setKindOf(d->cols[k], row[k]);
                break;
            }
        }
    }
    for (size_t i = 0; i < d->ids.size(); ++i)
        d->posOf.emplace(d->ids[i], long(i));
    auto rs = std::unique_ptr<Recordset>(new Recordset(std::move(d), type));
    rs->d_->setPos(0);
    return rs;
}

// ---------------------------------------------------------------- navigation

bool Recordset::IsEOF() const
{
    d_->c();
    if (d_->streaming)
        return d_->streamEnd;
    if (d_->table && d_->onRow())
        return false;
    const_cast<Impl&>(*d_).refreshOrder();
    return d_->live() == 0 || d_->pos >= d_->size();
}

bool Recordset::IsBOF() const
{
    d_->c();
    if (d_->streaming)
        return d_->streamEnd && d_->streamRead == 0;
    if (d_->table && d_->onRow())
        return false;
    const_cast<Impl&>(*d_).refreshOrder();
    return d_->live() == 0 || d_->pos < 0;
}

long Recordset::RecordCount() const
{
    d_->c();
    if (d_->streaming)
        return d_->streamRead;  // the rows reached so far
    const_cast<Impl&>(*d_).refreshOrder();
    return d_->live();
}

long Recordset::AbsolutePosition() const
{
    if (d_->streaming)
        return d_->streamEnd ? -1 : d_->pos;
    const_cast<Impl&>(*d_).refreshOrder();
    return d_->onRow() ? d_->pos : -1;
}

void Recordset::MoveFirst()
{
    d_->c();
    if (d_->streaming) {
        // Only as a no-op on the first row: the rows behind are gone.
        if (d_->streamRead == 0)
            raise(err::NoCurrentRecord, QStringLiteral("カレント レコードがありません。"));
        if (d_->streamRead == 1 && !d_->streamEnd)
            return;
        Impl::notForwardOnly();
    }
    d_->refreshOrder();
    if (d_->live() == 0)
        raise(err::NoCurrentRecord, QStringLiteral("カレント レコードがありません。"));
    d_->setPos(d_->nextLive(0));
}

void Recordset::MoveLast()
{
    d_->c();
    if (d_->streaming)
        Impl::notForwardOnly();
    d_->refreshOrder();
    if (d_->live() == 0)
        raise(err::NoCurrentRecord, QStringLiteral("カレント レコードがありません。"));
    d_->setPos(d_->prevLive(d_->size() - 1));
}

void Recordset::MoveNext()
{
    d_->c();
    if (d_->streaming) {
        d_->requireStreamRow();
        d_->stepStream();
        return;
    }
    d_->refreshOrder();
    if (d_->deletedCurrent) {
        d_->setPos(d_->nextLive(d_->pos));
        return;
    }
    if (d_->pos >= d_->size())
        raise(err::NoCurrentRecord, QStringLiteral("カレント レコードがありません。"));
    d_->setPos(d_->nextLive(d_->pos + 1));
}

void Recordset::MovePrevious()
{
    d_->c();
    if (d_->streaming)
        Impl::notForwardOnly();
    d_->refreshOrder();
    if (d_->pos < 0 || d_->live() == 0)
        raise(err::NoCurrentRecord, QStringLiteral("カレント レコードがありません。"));
    d_->setPos(d_->prevLive(std::min(d_->pos, d_->size()) - 1));
}

void Recordset::Move(long rows)
{
    d_->c();
    if (d_->streaming) {
        if (rows < 0)
            Impl::notForwardOnly();
        for (long k = 0; k < rows; ++k) {
            d_->requireStreamRow();
            d_->stepStream();
        }
        return;
    }
    d_->refreshOrder();
    long p = d_->pos;
    for (long k = 0; k < rows && p < d_->size(); ++k)
        p = d_->nextLive(p + 1);
    for (long k = 0; k > rows && p >= 0; --k)
        p = d_->prevLive(p - 1);
    d_->setPos(std::clamp<long>(p, -1, d_->size()));
}

// ---------------------------------------------------------------- seek and find

void Recordset::SetIndex(const QString& indexName)
{
    if (!d_->table)
        raise(err::OperationNotSupported, QStringLiteral("この種類のオブジェクトでは操作を実行できません。"));
    const TableInfo& t = d_->tinfo();
    for (const jet::Index& ix : t.indexes) {
        if (FoldName(ix.Name) == FoldName(indexName)) {
            QStringList cols;
            d_->indexFields.clear();
            for (const QString& f : ix.Fields) {
                int k = t.fieldIndex(f);
                d_->indexFields.push_back(k);
                cols << quoteIdent(t.fields[size_t(k)].Name);
            }
            d_->orderBy = cols.join(',');
            d_->seekSql.clear();
            indexName_ = ix.Name;
            d_->orderDirty = true;
            d_->refreshOrder();
            d_->setPos(0);
            return;
        }
    }
    raise(err::IndexNotFound, QStringLiteral("'%1' はこのテーブルのインデックスではありません。").arg(indexName));
}

void Recordset::Seek(const QString& comparison, const std::vector<vb::Variant>& keys)
{
    if (!d_->table)
        raise(err::OperationNotSupported, QStringLiteral("この種類のオブジェクトでは操作を実行できません。"));
    if (d_->indexFields.empty())
        raise(err::NoIndexSet, QStringLiteral("インデックスが設定されていないため、操作は無効です。"));
    const QString op = comparison.trimmed();
    if (op != "=" && op != ">=" && op != ">" && op != "<=" && op != "<")
        raise(err::SyntaxError, QStringLiteral("Seek の比較演算子 '%1' は使えません。").arg(comparison));
    if (keys.empty() || keys.size() > d_->indexFields.size())
        raise(3013, QStringLiteral("Seek のキーの数がインデックスと合いません。"));
    const TableInfo& t = d_->tinfo();
    const QString cacheKey = op + QString::number(keys.size());
    QString sql = d_->seekSql.value(cacheKey);
    if (sql.isEmpty()) {
        // The row comes with the match: one statement per seek.
        QStringList lhs, rhs, order, all;
        const bool desc = op.startsWith('<');
        for (size_t i = 0; i < keys.size(); ++i) {
            lhs << quoteIdent(t.fields[size_t(d_->indexFields[i])].Name);
            rhs << QStringLiteral("?%1").arg(i + 1);
        }
        for (int k : d_->indexFields)
            order << quoteIdent(t.fields[size_t(k)].Name) + (desc ? " DESC" : "");
        order << (desc ? "rowid DESC" : "rowid");
        if (d_->seekFields.empty()) {
            for (const Field& f : t.fields)
                all << quoteIdent(f.Name);
        } else {
            for (int k : d_->seekFields)
                all << quoteIdent(t.fields[size_t(k)].Name);
        }
        sql = QStringLiteral("SELECT rowid, %6 FROM %1 WHERE (%2) %3 (%4) ORDER BY %5 LIMIT 1")
                  .arg(quoteIdent(t.name), lhs.join(','), op, rhs.join(','), order.join(','), all.join(','));
        d_->seekSql.insert(cacheKey, sql);
    }
    sqlite3_stmt* s = d_->c().cached(sql);
    StmtGuard g{s, false};
    for (size_t i = 0; i < keys.size(); ++i) {
        const Field& f = t.fields[size_t(d_->indexFields[i])];
        vb::Variant k;
        try {
            k = coerce(f, keys[i]);
        } catch (const vb::Error&) {
            if (f.Type == dbText)
                k = keys[i].toText();  // longer than the field: finds nothing
            else
                throw;
        }
        bindValue(s, int(i + 1), k);
    }
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        const sqlite3_int64 id = sqlite3_column_int64(s, 0);
        noMatch_ = false;
        {
            if (!d_->orderDirty) {
                auto it = d_->posOf.find(id);
                if (it != d_->posOf.end())
                    d_->pos = it->second;
                else
                    d_->orderDirty = true;  // added by a statement since the order was read
            }
            d_->curId = id;
            d_->deletedCurrent = false;
            if (d_->seekFields.empty()) {
                d_->cur.assign(t.fields.size(), vb::Null);
                const size_t n = std::min(t.fields.size(), size_t(sqlite3_column_count(s) - 1));
                for (size_t i = 0; i < n; ++i)
                    d_->cur[i] = columnValue(s, int(i + 1), t.fields[i].Type);
            } else {
                // Only the fields read are set: the others are not looked at while the
                // row is partial (any of them reads the whole row first), and clearing
                // every field of a wide table would cost a seek more than the read.
                if (d_->cur.size() != t.fields.size())
                    d_->cur.assign(t.fields.size(), vb::Null);
                for (size_t j = 0; j < d_->seekFields.size(); ++j) {
                    const size_t k = size_t(d_->seekFields[j]);
                    d_->cur[k] = columnValue(s, int(j + 1), t.fields[k].Type);
                }
            }
            d_->curLoaded = true;
            d_->curPartial = !d_->seekFields.empty();
        }
    } else if (rc == SQLITE_DONE) {
        noMatch_ = true;
    } else {
        raiseSqlite(d_->c().db, sqlite3_extended_errcode(d_->c().db));
    }
}

void Recordset::SetSeekFields(const QStringList& names)
{
    if (!d_->table)
        raise(err::OperationNotSupported, QStringLiteral("この種類のオブジェクトでは操作を実行できません。"));
    const TableInfo& t = d_->tinfo();
    std::vector<int> fields;
    std::vector<char> in(t.fields.size(), 0);
    for (const QString& name : names) {
        const int k = t.fieldIndex(name);
        if (k < 0)
            raise(err::ItemNotFound, QStringLiteral("このコレクションには項目 '%1' がありません。").arg(name));
        if (!in[size_t(k)])
            fields.push_back(k);
        in[size_t(k)] = 1;
    }
    // The row read so far stays what it was; the next seek reads the new list.
    if (d_->curPartial)
        d_->curLoaded = false;
    d_->seekFields = std::move(fields);
    d_->isSeekField = std::move(in);
    d_->seekSql.clear();
}

bool Recordset::SeekOrAddNew(const std::vector<vb::Variant>& keys)
{
    Seek(QStringLiteral("="), keys);
    if (!noMatch_) {
        Edit();
        return true;
    }
    AddNew();
    // Table type: a column is the table field of the same number.
    for (size_t i = 0; i < keys.size(); ++i)
        SetValue(d_->indexFields[i], keys[i]);
    return false;
}

namespace {

// Evaluates a criteria on rows: one prepared statement over bound values that
// carry the recordset's field names.
struct CriteriaTest {
    StmtGuard g;
    int n = 0;
    CriteriaTest(Connection& c, const std::vector<FieldInfo>& cols, const QString& table, const QString& criteria)
    {
        QStringList sel;
        for (size_t i = 0; i < cols.size(); ++i)
            sel << QStringLiteral("?%1%2 AS %3")
                       .arg(i + 1)
                       .arg(isTextType(cols[i].Type) ? " COLLATE JAPANESE" : "")
                       .arg(quoteIdent(cols[i].Name));
        n = int(cols.size());
        const QString where = translateSql(c, criteria);
        const QString alias = table.isEmpty() ? QStringLiteral("kelst_row") : table;
        g.s = c.prepare(QStringLiteral("SELECT 1 FROM (SELECT %1) AS %2 WHERE %3").arg(sel.join(','), quoteIdent(alias), where));
    }
    bool matches(Connection& c, const std::vector<vb::Variant>& row)
    {
        sqlite3_reset(g.s);
        for (int i = 0; i < n; ++i)
            bindValue(g.s, i + 1, row[size_t(i)]);
        int rc = sqlite3_step(g.s);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            raiseSqlite(c.db, sqlite3_extended_errcode(c.db));
        return false;
    }
};

}  // namespace

void Recordset::FindFirst(const QString& criteria)
{
    if (d_->table || d_->streaming)
        raise(err::OperationNotSupported, QStringLiteral("この種類のオブジェクトでは操作を実行できません。"));
    CriteriaTest test(d_->c(), d_->cols, d_->firstTable, criteria);
    for (long i = 0; i < d_->size(); ++i) {
        if (!d_->isGone(i) && test.matches(d_->c(), d_->rows[size_t(i)])) {
            noMatch_ = false;
            d_->setPos(i);
            return;
        }
    }
    noMatch_ = true;
}

void Recordset::FindNext(const QString& criteria)
{
    if (d_->table || d_->streaming)
        raise(err::OperationNotSupported, QStringLiteral("この種類のオブジェクトでは操作を実行できません。"));
    CriteriaTest test(d_->c(), d_->cols, d_->firstTable, criteria);
    for (long i = std::max<long>(d_->pos + 1, 0); i < d_->size(); ++i) {
        if (!d_->isGone(i) && test.matches(d_->c(), d_->rows[size_t(i)])) {
            noMatch_ = false;
            d_->setPos(i);
            return;
        }
    }
    noMatch_ = true;
}

// ---------------------------------------------------------------- fields

int Recordset::FieldCount() const
{
    return int(d_->cols.size());
}

FieldInfo Recordset::FieldAt(int i) const
{
    if (i < 0 || i >= int(d_->cols.size()))
        raise(err::ItemNotFound, QStringLiteral("このコレクションには項目 %1 がありません。").arg(i));
    return d_->cols[size_t(i)];
}

int Recordset::FieldIndex(const QString& name) const
{
    return d_->byFold.value(FoldName(name), -1);
}

vb::Variant Recordset::Value(const QString& name) const
{
    const int i = FieldIndex(name);
    if (i < 0)
        raise(err::ItemNotFound, QStringLiteral("このコレクションには項目 '%1' がありません。").arg(name));
    return Value(i);
}

vb::Variant Recordset::Value(int i) const
{
    d_->c();
    if (i < 0 || i >= int(d_->cols.size()))
        raise(err::ItemNotFound, QStringLiteral("このコレクションには項目 %1 がありません。").arg(i));
    if (editMode_ != dbEditNone)
        return d_->buf[size_t(i)];
    if (d_->streaming) {
        d_->requireStreamRow();
        return d_->cur[size_t(i)];
    }
    auto& self = const_cast<Impl&>(*d_);
    if (!self.table)
        self.refreshOrder();
    return self.currentValue(size_t(i));
}

const std::vector<vb::Variant>& Recordset::Values() const
{
    d_->c();
    if (editMode_ != dbEditNone)
        return d_->buf;
    if (d_->streaming) {
        d_->requireStreamRow();
        return d_->cur;
    }
    auto& self = const_cast<Impl&>(*d_);
    if (!self.table)
        self.refreshOrder();
    return self.current();
}

void Recordset::SetValue(const QString& name, const vb::Variant& v)
{
    const int i = FieldIndex(name);
    if (i < 0)
        raise(err::ItemNotFound, QStringLiteral("このコレクションには項目 '%1' がありません。").arg(name));
    SetValue(i, v);
}

void Recordset::SetValue(int i, const vb::Variant& v)
{
    d_->c();
    if (i < 0 || i >= int(d_->cols.size()))
        raise(err::ItemNotFound, QStringLiteral("このコレクションには項目 %1 がありません。").arg(i));
    if (editMode_ == dbEditNone)
        raise(err::UpdateWithoutEdit, QStringLiteral("AddNew または Edit を実行せずに Update または CancelUpdate を実行しようとしました。"));
    const int bf = d_->baseField[size_t(i)];
    if (bf < 0)
        raise(3164, QStringLiteral("フィールド '%1' は更新できません。").arg(d_->cols[size_t(i)].Name));
    const Field& f = d_->tinfo().fields[size_t(bf)];
    d_->buf[size_t(i)] = coerce(f, v);
    d_->dirty[size_t(i)] = true;
}

// ---------------------------------------------------------------- changes

void Recordset::AddNew()
{
    d_->c();
    if (!d_->updatable)
        raise(err::NotUpdatable, QStringLiteral("データベースまたはオブジェクトは読み取り専用なので、更新できません。"));
    const TableInfo& t = d_->tinfo();
    if (!d_->defaultsMade) {
        d_->defaults.assign(d_->cols.size(), vb::Null);
        for (size_t i = 0; i < d_->cols.size(); ++i) {
            const int bf = d_->baseField[i];
            if (bf < 0)
                continue;
            const Field& f = t.fields[size_t(bf)];
            if (!f.DefaultValue.isEmpty()) {
                QString dv = f.DefaultValue.trimmed();
                if (dv.size() >= 2 && (dv.startsWith('"') || dv.startsWith('\'')) && dv.endsWith(dv[0]))
                    dv = dv.mid(1, dv.size() - 2);
                d_->defaults[i] = coerce(f, dv);
            }
        }
        d_->defaultsMade = true;
    }
    d_->buf = d_->defaults;
    d_->dirty.assign(d_->cols.size(), false);
    editMode_ = dbEditAdd;
}

void Recordset::Edit()
{
    d_->c();
    if (!d_->updatable)
        raise(err::NotUpdatable, QStringLiteral("データベースまたはオブジェクトは読み取り専用なので、更新できません。"));
    if (!d_->table)
        d_->refreshOrder();
    d_->buf = d_->current();
    d_->dirty.assign(d_->cols.size(), false);
    editMode_ = dbEditInProgress;
}

void Recordset::CancelUpdate()
{
    editMode_ = dbEditNone;
    d_->buf.clear();
    d_->dirty.clear();
}

void Recordset::Update()
{
    Connection& c = d_->c();
    if (editMode_ == dbEditNone)
        raise(err::UpdateWithoutEdit, QStringLiteral("AddNew または Edit を実行せずに Update または CancelUpdate を実行しようとしました。"));
    const TableInfo& t = d_->tinfo();
    // Rules SQLite does not see the way the engine does.
    for (size_t i = 0; i < d_->cols.size(); ++i) {
        const int bf = d_->baseField[i];
        if (bf < 0)
            continue;
        const Field& f = t.fields[size_t(bf)];
        const vb::Variant& v = d_->buf[i];
        if (v.isNull() && f.Required)
            raise(err::NullNotAllowed, QStringLiteral("フィールド '%1' に Null 値は入力できません。").arg(f.Name));
        if (v.isString() && v.stringRef().isEmpty() && isTextType(f.Type) && !f.AllowZeroLength)
            raise(err::ZeroLength, QStringLiteral("フィールド '%1' に長さ 0 の文字列は入力できません。").arg(f.Name));
    }
    // The primary key's columns are found by name once per catalog, not on every row.
    if (d_->primaryVersion != c.catalogVersion) {
        d_->primaryCols.clear();
        for (const jet::Index& ix : t.indexes) {
            if (!ix.Primary)
                continue;
            for (const QString& fn : ix.Fields) {
                const int bf = t.fieldIndex(fn);
                for (size_t i = 0; i < d_->cols.size(); ++i)
                    if (d_->baseField[i] == bf)
                        d_->primaryCols.push_back(i);
            }
        }
        d_->primaryVersion = c.catalogVersion;
    }
    for (size_t i : d_->primaryCols)
        if (d_->buf[i].isNull())
            raise(err::NullInIndex, QStringLiteral("インデックスまたは主キーには Null 値を使用できません。"));
    if (editMode_ == dbEditAdd) {
        if (d_->insertSql.isEmpty()) {
            QStringList names, params;
            for (size_t i = 0; i < d_->cols.size(); ++i) {
                if (d_->baseField[i] < 0)
                    continue;
                names << quoteIdent(t.fields[size_t(d_->baseField[i])].Name);
                params << QStringLiteral("?%1").arg(names.size());
                d_->insertCols.push_back(i);
            }
            d_->insertSql = names.isEmpty()
                                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdent(t.name))
                                : QStringLiteral("INSERT INTO %1(%2) VALUES (%3)").arg(quoteIdent(t.name), names.join(','), params.join(','));
        }
        // The cached statement comes with every parameter Null: only the values that
        // are not are bound (most fields of a new row are left Null).
        sqlite3_stmt* s = c.cached(d_->insertSql);
        StmtGuard g{s, false};
        for (size_t k = 0; k < d_->insertCols.size(); ++k) {
            const vb::Variant& v = d_->buf[d_->insertCols[k]];
            if (!v.isNull() && !v.isEmpty())
                bindValue(s, int(k + 1), v);
        }
        int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE)
            raiseSqlite(c.db, sqlite3_extended_errcode(c.db));
        const sqlite3_int64 id = sqlite3_last_insert_rowid(c.db);
        if (d_->table) {
            d_->orderDirty = true;
            if (d_->ids.empty() && d_->pos <= 0) {
                // Nothing was current: the new row becomes reachable on the next move.
            }
        } else {
            d_->rows.push_back(d_->buf);
            d_->ids.push_back(id);
            if (!d_->gone.empty())
                d_->gone.push_back(0);
            d_->posOf.emplace(id, long(d_->rows.size() - 1));
        }
    } else {
        std::vector<size_t> bound;
        for (size_t i = 0; i < d_->cols.size(); ++i) {
            if (!d_->dirty[i] || d_->baseField[i] < 0)
                continue;
            bound.push_back(i);
        }
        if (!bound.empty()) {
            if (d_->updateVersion != c.catalogVersion || d_->updateCols != bound) {
                QStringList sets;
                for (size_t k = 0; k < bound.size(); ++k)
                    sets << QStringLiteral("%1 = ?%2").arg(quoteIdent(t.fields[size_t(d_->baseField[bound[k]])].Name)).arg(k + 1);
                d_->updateSql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3").arg(quoteIdent(t.name), sets.join(',')).arg(bound.size() + 1);
                d_->updateCols = bound;
                d_->updateVersion = c.catalogVersion;
            }
            const QString& sql = d_->updateSql;
            sqlite3_stmt* s = c.cached(sql);
            StmtGuard g{s, false};
            for (size_t k = 0; k < bound.size(); ++k)
                bindValue(s, int(k + 1), d_->buf[bound[k]]);
            sqlite3_bind_int64(s, int(bound.size() + 1), d_->curId);
            int rc = sqlite3_step(s);
            if (rc != SQLITE_DONE)
                raiseSqlite(c.db, sqlite3_extended_errcode(c.db));
            if (d_->table) {
                d_->orderDirty = true;
                d_->curLoaded = false;
            } else {
                d_->rows[size_t(d_->pos)] = d_->buf;
            }
        }
    }
    editMode_ = dbEditNone;
    d_->buf.clear();
    d_->dirty.clear();
}

void Recordset::Delete()
{
    Connection& c = d_->c();
    if (!d_->updatable)
        raise(err::NotUpdatable, QStringLiteral("データベースまたはオブジェクトは読み取り専用なので、更新できません。"));
    d_->refreshOrder();
    d_->requireRow();
    const TableInfo& t = d_->tinfo();
    sqlite3_stmt* s = c.cached(QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(quoteIdent(t.name)));
    StmtGuard g{s, false};
    sqlite3_bind_int64(s, 1, d_->curId);
    if (sqlite3_step(s) != SQLITE_DONE)
        raiseSqlite(c.db, sqlite3_extended_errcode(c.db));
    if (d_->gone.size() != size_t(d_->size()))
        d_->gone.resize(size_t(d_->size()), 0);
    d_->gone[size_t(d_->pos)] = 1;
    ++d_->goneCount;
    d_->posOf.erase(d_->curId);
    d_->deletedCurrent = true;
    d_->curLoaded = false;
}

}  // namespace jet
