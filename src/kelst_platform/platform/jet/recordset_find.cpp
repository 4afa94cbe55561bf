// Recordsets, part of three (map in recordset.cpp): the index and Seek,
// FindFirst/FindNext on a criteria, reading and setting the fields.

#include "platform/outside_headers.h"

#include "platform/jet/recordset_impl.h"

#include <algorithm>

namespace jet {

// ---------------------------------------------------------------- seek and find

void Recordset::SetIndex(const QString& indexName)
{
    if (!d_->table)
        raise(err::OperationNotSupported, QStringLiteral("この種類のオブジェクトでは操作を実行できません。"));
    const TableInfo& t = d_->tinfo();
    for (const jet::Index& ix : t.indexes) {
        // The name is matched folded. A name that matches nothing raises at the end, with the
        // index in use before still in place.
        if (FoldName(ix.Name) == FoldName(indexName)) {
            QStringList cols;
            d_->indexFields.clear();
            for (const QString& f : ix.Fields) {
                int k = t.fieldIndex(f);
                // Field numbers in index order: Seek pairs its keys with them, and SeekOrAddNew
                // uses them to fill in the key of a new row.
                d_->indexFields.push_back(k);
                cols << quoteIdent(t.fields[size_t(k)].Name);
            }
            d_->orderBy = cols.join(',');
            // The kept Seek statements are filed by operator and key count only, so those of the
            // former index would otherwise be used for this one.
            d_->seekSql.clear();
            indexName_ = ix.Name;
            // The order has to be read under the new index before the position is set; 0 is then
            // the first row of that index.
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
    // Fewer keys than the index has fields are allowed; they are compared with the leading fields.
    if (keys.empty() || keys.size() > d_->indexFields.size())
        raise(3013, QStringLiteral("Seek のキーの数がインデックスと合いません。"));
    const TableInfo& t = d_->tinfo();
    // The operator and key count settle the text, as in >=2 for two keys; the values are bound on
    // each call.
    const QString cacheKey = op + QString::number(keys.size());
    QString sql = d_->seekSql.value(cacheKey);
    if (sql.isEmpty()) {
        // The row comes with the match: one statement per seek.
        QStringList lhs, rhs, order, all;
        // For < and <= the index is read backwards, so that LIMIT 1 gives the nearest row. With
        // 10, 20 and 30 in the table, seeking < 25 must give 20; in rising order it would give 10.
        const bool desc = op.startsWith('<');
        for (size_t i = 0; i < keys.size(); ++i) {
            lhs << quoteIdent(t.fields[size_t(d_->indexFields[i])].Name);
            rhs << QStringLiteral("?%1").arg(i + 1);
        }
        // Sorted by all the index's fields and then the rowid, so that among rows with equal keys
        // the same one is found each time.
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
        // Keys are compared as a row value, field by field: against (1, 3) with >, both (1, 5) and
        // (2, 0) match. All parts go into a single arg call, so a percent sign in a field name is
        // not taken for a placeholder.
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
            // Keys are brought to the field's type first, so that a number given as text is
            // compared as the field stores it.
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
            // Positions are looked up only while the order is current. Otherwise the rowid in
            // curId says which row was found, and its position waits for the next reading of the
            // order.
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
                // Column 0 is the rowid, so field i comes from column i + 1. The smaller count
                // keeps the loop inside both the row and the statement's columns.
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
            // Marks that only the seek fields were read, so that asking for another field fetches
            // the whole row first.
            d_->curPartial = !d_->seekFields.empty();
        }
    } else if (rc == SQLITE_DONE) {
        // The current row and position stay where they were; the caller has to look at the
        // no-match flag before using the row.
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
    // One flag per table field, which also drops repeats: A, B, A gives two fields. An unknown
    // name raises before any state is changed. An empty list makes Seek read whole rows again.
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
    // The field list is part of each kept statement's text but not of its key, so the old texts
    // must go.
    d_->seekSql.clear();
}

bool Recordset::SeekOrAddNew(const std::vector<vb::Variant>& keys)
{
    // Either way an edit is left open and the caller ends it with Update; the result only says
    // whether the row was there.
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
        // Named after the query's first table, so that a criteria may write a field with the
        // table's name before it.
        const QString alias = table.isEmpty() ? QStringLiteral("kelst_row") : table;
        g.s = c.prepare(
            QStringLiteral("SELECT 1 FROM (SELECT %1) AS %2 WHERE %3").arg(sel.join(','), quoteIdent(alias), where));
    }
    bool matches(Connection& c, const std::vector<vb::Variant>& row)
    {
        // After a match the statement is still in the middle of its run, and SQLite refuses to
        // bind values until it is reset.
        sqlite3_reset(g.s);
        for (int i = 0; i < n; ++i)
            bindValue(g.s, i + 1, row[size_t(i)]);
        int rc = sqlite3_step(g.s);
        // A row comes back only when the criteria is true; false and Null both give none, so a
        // comparison with Null does not match.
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
    // Tests the rows in memory one by one with the same prepared statement, so the search sees
    // what this recordset holds and not what the table holds by now.
    for (long i = 0; i < d_->size(); ++i) {
        if (!d_->isGone(i) && test.matches(d_->c(), d_->rows[size_t(i)])) {
            noMatch_ = false;
            d_->setPos(i);
            return;
        }
    }
    // Without a match the current row stays as it was; the same holds for FindNext.
    noMatch_ = true;
}

void Recordset::FindNext(const QString& criteria)
{
    if (d_->table || d_->streaming)
        raise(err::OperationNotSupported, QStringLiteral("この種類のオブジェクトでは操作を実行できません。"));
    CriteriaTest test(d_->c(), d_->cols, d_->firstTable, criteria);
    // Starts after the current row: from position 1 at row 2, from before the first row at row 0.
    // At the end the loop does not run and there is no match.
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
    // Gives -1 for an unknown name and raises nothing; the callers by name turn that into an
    // error.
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
    // While a row is being added or edited the buffer answers, even if there is no current row, as
    // with AddNew on an empty table.
    if (editMode_ != dbEditNone)
        return d_->buf[size_t(i)];
    if (d_->streaming) {
        d_->requireStreamRow();
        return d_->cur[size_t(i)];
    }
    auto& self = const_cast<Impl&>(*d_);
    // Table type reads its current row without settling the order first, so reading fields after
    // an Update does not bring on a re-read of the whole order.
    if (!self.table)
        self.refreshOrder();
    return self.currentValue(size_t(i));
}

const std::vector<vb::Variant>& Recordset::Values() const
{
    // Hands out a reference to the recordset's own storage, chosen as in Value. Copy it if it must
    // outlast a move, SetValue or Update: Update, for one, clears the buffer.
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
        raise(err::UpdateWithoutEdit,
              QStringLiteral("AddNew または Edit を実行せずに Update または CancelUpdate を実行しようとしました。"));
    const int bf = d_->baseField[size_t(i)];
    // A computed column, or one from a table other than the one being updated, has no field to
    // write to.
    if (bf < 0)
        raise(3164, QStringLiteral("フィールド '%1' は更新できません。").arg(d_->cols[size_t(i)].Name));
    const Field& f = d_->tinfo().fields[size_t(bf)];
    // The value is coerced now, so an unsuitable one raises here and not in Update. Since that
    // happens before the assignment and the mark, a refused value leaves the buffer and the list
    // of changed fields as they were.
    d_->buf[size_t(i)] = coerce(f, v);
    d_->dirty[size_t(i)] = true;
}

}  // namespace jet
