#pragma once
// How every window that shows a site of another municipality (a partner's price, its
// appraiser, its details) finds it in that municipality's files.

#include "common/runtime_state.h"

#include "platform/jet/jet.h"

#include <QString>
#include <QStringList>

#include <map>

namespace kelst {

// A site is found by its municipality's number and its text and two numbers. The rows
// keep the municipality's name they were stored under, and the master may have renamed
// it since: the pair or the window asking may hold either name, or none. The name
// asked for is tried first; then the other names the table holds under the number, in
// the index's order, so the name decides only between rows of one number stored under
// two names. The table's index IDX1 is (市区町村№, 市区町村, 標準宅地番号,
// 標準宅地番号１, 標準宅地番号２).
class SiteSeek {
public:
    // table: a table-type recordset of db on tableName; its index is set here.
    SiteSeek(jet::Database& db, jet::Recordset& table, QString tableName);

    // Positions the table on the site; false when no row of the number holds it (the
    // table's position is then undefined, as after any seek that finds nothing).
    bool seek(const SiteKey& key);

private:
    // The names the table holds under the number, read once a number.
    const QStringList& namesOf(double municipality);

    jet::Database& db_;
    jet::Recordset& table_;
    QString tableName_;
    std::map<double, QStringList> names_;
};

}  // namespace kelst
