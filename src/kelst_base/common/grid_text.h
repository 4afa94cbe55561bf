#pragma once
// The text of a grid cell as the windows compare, store and print it.

#include <QString>
#include <QStringList>

namespace grid {
class SpreadGrid;
}

namespace kelst {

// The cell's text; "" for an empty or Null cell.
QString CellText(const grid::SpreadGrid& g, int col, int row);

// The texts of the grid's columns col1 to col2 (those the grid has) in every row, row
// by row: what a window loaded, to be held against what it shows when it would store
// it. A value typed again, or a change taken back, reads the same; a row put in or
// taken out does not.
QStringList GridTexts(const grid::SpreadGrid& g, int col1, int col2);

}  // namespace kelst
