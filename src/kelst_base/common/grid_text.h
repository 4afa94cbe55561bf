#pragma once
// The text of a grid cell as the windows compare, store and print it.

#include <QString>

namespace grid {
class SpreadGrid;
}

namespace kelst {

// The cell's text; "" for an empty or Null cell.
QString CellText(const grid::SpreadGrid& g, int col, int row);

}  // namespace kelst
