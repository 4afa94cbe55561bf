// Recordsets: table type (index order, Seek) and query results (dynaset, snapshot),
// with AddNew/Edit/Update/Delete and FindFirst. One class in three files:
//   recordset.cpp          opening a recordset from a table or SQL text; moving through it
//   recordset_find.cpp     the index and Seek, FindFirst/FindNext, reading and setting fields
//   recordset_changes.cpp  AddNew, Edit, Update, CancelUpdate and Delete
// Its state (Recordset::Impl) lives in recordset_impl.h.

#include "platform/outside_headers.h"

#include "platform/jet/recordset_impl.h"

#include <QRegularExpression>

#include <algorithm>

namespace jet {

Recordset::Recordset(std::unique_ptr<Impl> impl, int type) : d_(std::move(impl)), type_(type) {}

Recordset::~Recordset() = default;

void Recordset::Close()
{
    // The state object stays after closing: the running statement ends and the link to the
    // connection is dropped, which is what IsOpen looks at. Closing twice does no harm to the
    // check of d_.
    if (d_) {
        d_->endStream();
        d_->conn.reset();
    }
}

bool Recordset::IsOpen() const
{
    // The recordset does not keep its connection alive, so this turns false after Close and also
    // once the connection itself is gone.
    return d_ && !d_->conn.expired();
}

// ---------------------------------------------------------------- opening

std::unique_ptr<Recordset> Database::OpenRecordset(const QString& source, int type)
{
    return OpenRecordset(source, type, std::vector<vb::Variant>{});
}

std::unique_ptr<Recordset> Database::OpenRecordset(const QString& source, int type,
                                                   const std::vector<vb::Variant>& params)
{
    Connection& c = conn();
    auto d = std::make_unique<Recordset::Impl>();
    d->conn = conn_;
    // Null when the source is SQL text and not a table's name; the choices below all hang on this.
    const TableInfo* t = c.table(source.trimmed());
    // Table type needs a local table and no parameters. With type 0 a linked table falls through
    // and is opened as a dynaset; asked for as dbOpenTable, it ends in the error below.
    if (t && params.empty() && (type == 0 || type == dbOpenTable) && !t->linked) {
        d->table = true;
        d->updatable = true;
        d->tableName = t->name;
        for (size_t i = 0; i < t->fields.size(); ++i) {
            d->cols.push_back({t->fields[i].Name, t->fields[i].Type, t->fields[i].Size});
            // Here column i is table field i, one to one. SeekOrAddNew counts on this when it
            // passes field numbers as column numbers.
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
    // A bare table name is turned into a full SELECT, so from here on tables and queries take the
    // same path.
    QString sql = t ? "SELECT * FROM " + quoteIdent(t->name) : translateSql(c, source);
    SimpleSelect simple;
    // A dynaset can be changed only when simpleSelect names the one table behind it. The rowid is
    // then spliced in as the first result column, which is how Update and Delete later find the
    // row; other results stay read-only.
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
    // Column 0 of an updatable result is the spliced rowid, not a field of the caller's query.
    const int first = d->updatable ? 1 : 0;
    std::vector<int> visible;
    for (int i = first; i < n; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(g.s, i));
        // Helper columns are hidden from the caller, so field numbers and statement columns can
        // differ. With the columns rowid, A, kelst_rank__1, B, visible becomes {1, 3}: B is field
        // 1 but is read from column 3.
        if (name.startsWith("kelst_rank__") || name.startsWith("kelst_row__"))
            continue;
        FieldInfo fi{name, 0, 0};
        int bf = -1;
        const char* tn = sqlite3_column_table_name(g.s, i);
        const char* on = sqlite3_column_origin_name(g.s, i);
        // SQLite gives no table or origin name for a computed column. Such a column keeps type 0
        // and base field -1, and SetValue refuses it.
        if (tn && on) {
            if (const TableInfo* ot = c.table(QString::fromUtf8(tn))) {
                if (d->firstTable.isEmpty())
                    d->firstTable = ot->name;
                int k = ot->fieldIndex(QString::fromUtf8(on));
                if (k >= 0) {
                    fi.Type = ot->fields[size_t(k)].Type;
                    fi.Size = ot->fields[size_t(k)].Size;
                    // Only columns of the table being updated get a base field; a column from
                    // another table takes its type and size from there but cannot be written.
                    if (base && ot == base)
                        bf = k;
                }
            }
        }
        visible.push_back(i);
        d->cols.push_back(fi);
        d->baseField.push_back(bf);
        // When two columns share a name, the name finds the first; the second can still be reached
        // by number.
        if (!d->byFold.contains(FoldName(name)))
            d->byFold.insert(FoldName(name), int(d->cols.size() - 1));
    }
    if (type == dbOpenForwardOnly) {
        d->streaming = true;
        d->stream = g.s;
        // The statement now belongs to the recordset. Without clearing the guard's pointer, the
        // guard would end a statement that is still being read.
        g.s = nullptr;
        d->streamCols = visible;
        for (size_t k = 0; k < d->cols.size(); ++k) {
            d->streamTypes.push_back(d->cols[k].Type);
            if (d->cols[k].Type == 0)
                d->untyped.push_back(k);
        }
        // Steps to the first row at once, so IsEOF answers rightly before any move.
        d->stepStream();
        return std::unique_ptr<Recordset>(new Recordset(std::move(d), type));
    }
    int rc;
    // Other types read the whole result into memory here. For an updatable one, ids and rows grow
    // together: ids[i] is the rowid of rows[i].
    while ((rc = sqlite3_step(g.s)) == SQLITE_ROW) {
        std::vector<vb::Variant> row(visible.size());
        for (size_t k = 0; k < visible.size(); ++k)
            row[k] = columnValue(g.s, visible[k], d->cols[k].Type);
        if (d->updatable)
            d->ids.push_back(sqlite3_column_int64(g.s, 0));
        d->rows.push_back(std::move(row));
    }
    // The loop also stops on an error; without this check a result cut short would pass for a
    // complete one.
    if (rc != SQLITE_DONE)
        raiseSqlite(c.db, sqlite3_extended_errcode(c.db));
    // Columns that no table names take the kind of their first value (text when
    // every value is Null).
    for (size_t k = 0; k < d->cols.size(); ++k) {
        if (d->cols[k].Type != 0)
            continue;
        // The values were read above with type 0 and stay as they are; only the column's
        // description is filled in.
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
    // With no rows, position 0 is already past the end, so IsEOF and IsBOF are both true.
    rs->d_->setPos(0);
    return rs;
}

// ---------------------------------------------------------------- navigation

bool Recordset::IsEOF() const
{
    d_->c();
    if (d_->streaming)
        return d_->streamEnd;
    // On a current row the answer is known, so an order marked dirty by Update need not be read
    // again just for this question.
    if (d_->table && d_->onRow())
        return false;
    const_cast<Impl&>(*d_).refreshOrder();
    // With three rows, position 3 is the end and -1 the beginning (see IsBOF). When no live row is
    // left both are true, whatever the position.
    return d_->live() == 0 || d_->pos >= d_->size();
}

bool Recordset::IsBOF() const
{
    d_->c();
    // True only for a result that had no rows at all: once a row has been read, a stream cannot
    // stand before it.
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
        // Raises when the stream has already ended, so a loop that misses IsEOF fails instead of
        // running on.
        d_->requireStreamRow();
        d_->stepStream();
        return;
    }
    d_->refreshOrder();
    // After Delete the position still stands on the deleted row. The search starts there: with row
    // 1 of four deleted, the move lands on row 2.
    if (d_->deletedCurrent) {
        d_->setPos(d_->nextLive(d_->pos));
        return;
    }
    if (d_->pos >= d_->size())
        raise(err::NoCurrentRecord, QStringLiteral("カレント レコードがありません。"));
    // From before the first row (-1) this searches from 0, so the move lands on the first live
    // row.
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
    // From the end the search starts at the last row: with three rows and position 3 it begins at
    // min(3, 3) - 1 = 2.
    d_->setPos(d_->prevLive(std::min(d_->pos, d_->size()) - 1));
}

void Recordset::Move(long rows)
{
    d_->c();
    if (d_->streaming) {
        if (rows < 0)
            Impl::notForwardOnly();
        // On a stream each step needs a current row, so moving too far raises; the other types
        // stop at the end below without an error.
        for (long k = 0; k < rows; ++k) {
            d_->requireStreamRow();
            d_->stepStream();
        }
        return;
    }
    d_->refreshOrder();
    long p = d_->pos;
    // Counts live rows only, stepping over deleted ones. With three rows at position 1, Move(5)
    // stops at 3, the end; a large negative count stops at -1. The sign of rows decides which of
    // the two loops runs.
    for (long k = 0; k < rows && p < d_->size(); ++k)
        p = d_->nextLive(p + 1);
    for (long k = 0; k > rows && p >= 0; --k)
        p = d_->prevLive(p - 1);
    d_->setPos(std::clamp<long>(p, -1, d_->size()));
}

}  // namespace jet
