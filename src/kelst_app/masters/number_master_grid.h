#pragma once
// The number masters in the maintenance grid: grid row k is item k (1 to 100);
// column 2 holds the item, and for the masters with readings (11 to 16) column 3
// the kana. Column 1 belongs to the window.

#include <QString>

namespace grid {
class SpreadGrid;
}

namespace kl_mst {

// Masters 11 to 16 keep a kana reading of each item.
bool NumberMasterHasKana(int masterNumber);

// Lays the grid out for the master with item width byteWidth (code page 932 bytes)
// and clears it.
void SetUpNumberMasterGrid(grid::SpreadGrid& g, int masterNumber, int byteWidth);

// Creates the master file when missing and loads its items; returns the path.
QString LoadNumberMasterGrid(grid::SpreadGrid& g, int masterNumber, int byteWidth);

// Writes every grid row i as item i in one transaction; the kana only for the
// masters that show it, the stored kana of the others stays. Items above the
// grid's row count are left alone. A missing file raises vb::Error.
void SaveNumberMasterGrid(const grid::SpreadGrid& g, int masterNumber);

}  // namespace kl_mst
