// Recordsets, part of three (map in recordset.cpp): adding, editing, updating
// and deleting rows.

#include "platform/outside_headers.h"

#include "platform/jet/recordset_impl.h"

#include <algorithm>

namespace jet {

// ---------------------------------------------------------------- changes

void Recordset::AddNew()
{
    // Nothing reaches the database here: the buffer is filled with the defaults and Update does
    // the insert. The current row and position are left alone.
    d_->c();
    if (!d_->updatable)
        raise(err::NotUpdatable,
              QStringLiteral("データベースまたはオブジェクトは読み取り専用なので、更新できません。"));
    const TableInfo& t = d_->tinfo();
    // The defaults are worked out once for each recordset, and later calls copy them, which
    // matters when many rows are added in a loop.
    if (!d_->defaultsMade) {
        d_->defaults.assign(d_->cols.size(), vb::Null);
        for (size_t i = 0; i < d_->cols.size(); ++i) {
            const int bf = d_->baseField[i];
            if (bf < 0)
                continue;
            const Field& f = t.fields[size_t(bf)];
            if (!f.DefaultValue.isEmpty()) {
                QString dv = f.DefaultValue.trimmed();
                // A default may be stored as a quoted literal: 'abc' becomes abc. The length check
                // keeps a lone quote mark from being taken for both ends of a pair.
                if (dv.size() >= 2 && (dv.startsWith('"') || dv.startsWith('\'')) && dv.endsWith(dv[0]))
                    dv = dv.mid(1, dv.size() - 2);
                d_->defaults[i] = coerce(f, dv);
            }
        }
        d_->defaultsMade = true;
    }
    // A copy, so values set for this row do not leak into the defaults of the next one.
    d_->buf = d_->defaults;
    d_->dirty.assign(d_->cols.size(), false);
    editMode_ = dbEditAdd;
}

void Recordset::Edit()
{
    d_->c();
    if (!d_->updatable)
        raise(err::NotUpdatable,
              QStringLiteral("データベースまたはオブジェクトは読み取り専用なので、更新できません。"));
    // A dynaset or snapshot settles its order first; table type goes straight to the current row,
    // so a pending re-read of the order does not slow an edit.
    if (!d_->table)
        d_->refreshOrder();
    // From here on Value and Values read this copy, so the caller sees its own changes before
    // Update.
    d_->buf = d_->current();
    // SetValue marks the fields it touches, and Update writes only those.
    d_->dirty.assign(d_->cols.size(), false);
    editMode_ = dbEditInProgress;
}

void Recordset::CancelUpdate()
{
    // Only memory is cleared, since nothing has been written yet. With no edit under way this does
    // nothing and raises nothing.
    editMode_ = dbEditNone;
    d_->buf.clear();
    d_->dirty.clear();
}

void Recordset::Update()
{
    Connection& c = d_->c();
    if (editMode_ == dbEditNone)
        raise(err::UpdateWithoutEdit,
              QStringLiteral("AddNew または Edit を実行せずに Update または CancelUpdate を実行しようとしました。"));
    const TableInfo& t = d_->tinfo();
    // Rules SQLite does not see the way the engine does.
    for (size_t i = 0; i < d_->cols.size(); ++i) {
        const int bf = d_->baseField[i];
        if (bf < 0)
            continue;
        const Field& f = t.fields[size_t(bf)];
        // Every table-backed field is checked, not just the changed ones, so an Edit can fail on a
        // value that was already in the row. A required key field left Null is reported here and
        // not as a key error below.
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
        // The text is built once and kept. For the columns A, a computed one and B it names A and
        // B as ?1 and ?2, and insertCols becomes {0, 2}, which tells the binding loop which buffer
        // entry goes with which parameter.
        if (d_->insertSql.isEmpty()) {
            QStringList names, params;
            for (size_t i = 0; i < d_->cols.size(); ++i) {
                if (d_->baseField[i] < 0)
                    continue;
                names << quoteIdent(t.fields[size_t(d_->baseField[i])].Name);
                params << QStringLiteral("?%1").arg(names.size());
                d_->insertCols.push_back(i);
            }
            // Without a table-backed column there is no list to write, and SQLite does not take an
            // empty one, hence the other form.
            d_->insertSql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdent(t.name))
                                            : QStringLiteral("INSERT INTO %1(%2) VALUES (%3)")
                                                  .arg(quoteIdent(t.name), names.join(','), params.join(','));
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
        // Read right after the insert, since another insert on this connection would replace it.
        const sqlite3_int64 id = sqlite3_last_insert_rowid(c.db);
        if (d_->table) {
            // The index decides where the new row belongs, so the order is marked for reading
            // again instead of being patched.
            d_->orderDirty = true;
            if (d_->ids.empty() && d_->pos <= 0) {
                // Nothing was current: the new row becomes reachable on the next move.
            }
        } else {
            // The row goes to the end of the rows in memory, whatever order the query asked for,
            // and the current position does not move.
            d_->rows.push_back(d_->buf);
            d_->ids.push_back(id);
            // gone stays empty until the first Delete; once it is in use it must keep one entry
            // per row.
            if (!d_->gone.empty())
                d_->gone.push_back(0);
            d_->posOf.emplace(id, long(d_->rows.size() - 1));
        }
    } else {
        std::vector<size_t> bound;
        for (size_t i = 0; i < d_->cols.size(); ++i) {
            // Fields not set since Edit are left out, so a change made to them elsewhere is not
            // overwritten. If none was set, no statement runs and the edit simply ends.
            if (!d_->dirty[i] || d_->baseField[i] < 0)
                continue;
            bound.push_back(i);
        }
        if (!bound.empty()) {
            // The text is reused while the same fields are changed and the catalog stands. Setting
            // Name and Age gives SET Name = ?1, Age = ?2 WHERE rowid = ?3, with the names quoted.
            if (d_->updateVersion != c.catalogVersion || d_->updateCols != bound) {
                QStringList sets;
                for (size_t k = 0; k < bound.size(); ++k)
                    sets << QStringLiteral("%1 = ?%2")
                                .arg(quoteIdent(t.fields[size_t(d_->baseField[bound[k]])].Name))
                                .arg(k + 1);
                d_->updateSql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                                    .arg(quoteIdent(t.name), sets.join(','))
                                    .arg(bound.size() + 1);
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
                // A changed index field may move the row, so the order is read again when next
                // needed, and the row itself is no longer taken as loaded.
                d_->orderDirty = true;
                d_->curLoaded = false;
            } else {
                // The copy in memory must follow the table, since moves and finds read it. The row
                // keeps its place even if a sort field changed.
                d_->rows[size_t(d_->pos)] = d_->buf;
            }
        }
    }
    // Reached only on success. A failure above leaves the mode and buffer as they were, so the
    // caller can correct a value and call Update again, or call CancelUpdate.
    editMode_ = dbEditNone;
    d_->buf.clear();
    d_->dirty.clear();
}

void Recordset::Delete()
{
    Connection& c = d_->c();
    if (!d_->updatable)
        raise(err::NotUpdatable,
              QStringLiteral("データベースまたはオブジェクトは読み取り専用なので、更新できません。"));
    // The order comes first, so the position and rowid used below belong to the row the caller is
    // on.
    d_->refreshOrder();
    d_->requireRow();
    const TableInfo& t = d_->tinfo();
    sqlite3_stmt* s = c.cached(QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(quoteIdent(t.name)));
    StmtGuard g{s, false};
    sqlite3_bind_int64(s, 1, d_->curId);
    if (sqlite3_step(s) != SQLITE_DONE)
        raiseSqlite(c.db, sqlite3_extended_errcode(c.db));
    // The marks are made on the first Delete, so a recordset that deletes nothing does not pay for
    // them.
    if (d_->gone.size() != size_t(d_->size()))
        d_->gone.resize(size_t(d_->size()), 0);
    // The row is marked and not taken out, so the positions of the others stay valid during a loop
    // that deletes as it moves.
    d_->gone[size_t(d_->pos)] = 1;
    ++d_->goneCount;
    // SQLite may give this rowid to a later row. If the entry stayed, emplace would keep the old
    // position and a Seek to the new row would land on the deleted one.
    d_->posOf.erase(d_->curId);
    // Tells MoveNext that the position stands on a deleted row.
    d_->deletedCurrent = true;
    d_->curLoaded = false;
}

}  // namespace jet
