#pragma once
// Filling a master grid from its table and writing it back, one record a grid row
// keyed by 行番号.

#include "platform/jet/jet.h"

#include <functional>

namespace grid {
class SpreadGrid;
}

namespace kl_mst {

// In one transaction, for each row 1..rows: finds the record of that 行番号 by
// index IDX1 of 主テーブル (adding it when missing), sets 行番号, lets `fill` set the
// other fields, and updates it. On failure rolls back, closes `db` and rethrows;
// closes `db` either way.
// Runs fill, which fills g from db with drawing off. Closes db either way; on failure
// turns drawing back on and rethrows; else makes cell (1, 1) the active one and turns
// drawing back on.
void FillGridFrom(grid::SpreadGrid& g, jet::DatabasePtr& db, const std::function<void()>& fill);

// Hands each record of rs whose 行番号 is a whole number from 1 to rows to `read`,
// with that number, in the order rs gives them.
void ReadNumberedRows(jet::Recordset& rs, int rows, const std::function<void(int)>& read);

void WriteNumberedRows(jet::DatabasePtr& db, int rows, const std::function<void(jet::Recordset&, int)>& fill);

}  // namespace kl_mst
