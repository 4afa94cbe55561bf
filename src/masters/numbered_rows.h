#pragma once
// Writing a master grid back to its table, one record a grid row keyed by 行番号.

#include "jet/jet.h"

#include <functional>

namespace kl_mst {

// In one transaction, for each row 1..rows: finds the record of that 行番号 by
// index IDX1 of 主テーブル (adding it when missing), sets 行番号, lets `fill` set the
// other fields, and updates it. On failure rolls back, closes `db` and rethrows;
// closes `db` either way.
void WriteNumberedRows(jet::DatabasePtr& db, int rows, const std::function<void(jet::Recordset&, int)>& fill);

}  // namespace kl_mst
