#pragma once
// The sort the sort-key dialog's callers run: rows of a grid ordered by the columns
// their titles name.

#include <QList>
#include <QStringList>

namespace grid {
class SpreadGrid;
}

namespace grid_sort {

// Sorts rows 1 to lastRow (all columns) by the columns whose heading is one of the
// titles, in their order, each ascending unless its flag is false; a title that
// heads no column is passed over. Nothing happens without rows or without a column.
void SortRowsByTitles(grid::SpreadGrid& g, int lastRow, const QStringList& titles, const QList<bool>& ascending);

}  // namespace grid_sort
