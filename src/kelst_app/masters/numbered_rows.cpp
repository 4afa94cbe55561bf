/*
 * Common frame for grids whose table rows carry a number: one function runs a fill and tidies up
 * after it, one reads rows by number and one writes them in a transaction. The callers supply only
 * the field access.
 */
#include "platform/outside_headers.h"

#include "masters/numbered_rows.h"

#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "platform/grid/spread_grid.h"
#include "platform/vb/conversion.h"

namespace kl_mst {

void FillGridFrom(grid::SpreadGrid& g, jet::DatabasePtr& db, const std::function<void()>& fill)
{
    try {
        fill();
    } catch (...) {
        // Closing and repainting happen before the error travels on, so a failed fill leaves no
        // open file and no frozen grid.
        DAV_EVI::CloseDatabase(db);
        g.SetReDraw(true);
        throw;
    }
    DAV_EVI::CloseDatabase(db);
    g.SetCol(1);
    g.SetRow(1);
    g.Action(grid::kActionActiveCell);
    g.SetReDraw(true);
}

void ReadNumberedRows(jet::Recordset& rs, int rows, const std::function<void(int)>& read)
{
    if (rs.RecordCount() > 0) rs.MoveFirst();
    while (!rs.IsEOF()) {
        const double k = vb::CDbl(DAV_EVI::NullToNumber(rs.Value(QStringLiteral("行番号"))));
        // With 100 rows, the numbers 0, 2.5 and 101 are passed over. The range is tested before
        // the cast, which a huge number would overflow.
        if (k >= 1 && k <= rows && k == static_cast<int>(k)) read(static_cast<int>(k));
        rs.MoveNext();
    }
}

void WriteNumberedRows(jet::DatabasePtr& db, int rows, const std::function<void(jet::Recordset&, int)>& fill)
{
    // The caller's database is closed here on every way out.
    dbscope::ScopedDatabase handle(std::move(db));
    // Declared after the handle and so destroyed before it: the transaction ends while the
    // database is still open.
    dbscope::Transaction transaction(*handle);
    auto rs = handle->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
    rs->SetIndex(QStringLiteral("IDX1"));
    for (int i = 1; i <= rows; ++i) {
        // An existing row is changed and a missing one added; no row is deleted.
        rs->SeekOrAddNew({vb::Variant(static_cast<double>(i))});
        fill(*rs, i);
        rs->Update();
    }
    rs->Close();
    transaction.Commit();
}

}  // namespace kl_mst
