#pragma once
// Helpers that list windows share for their grids: the column layout (hidden
// flags and widths) kept in ZkKelst.ini of the application folder, ticking a
// check-box column, and copying the list to the clipboard.

#include <QString>

#include <functional>
#include <span>

namespace grid {
class SpreadGrid;
}

namespace DAV_EVI {

// Writes <prefix>_MaxCols and <prefix>_Col<i> = "<1 hidden|0 shown>,<width>" for
// every column into the section (one write of the file).
void SaveGridLayout(grid::SpreadGrid* grid, const QString& section, const QString& prefix);

// Applies a stored layout when it was saved with the grid's present column count;
// a column without an entry, or with an entry without a comma, is left as it is.
void RestoreGridLayout(grid::SpreadGrid* grid, const QString& section, const QString& prefix);

// Mode 1 ticks every row of the column, 2 clears it, 3 inverts each row; other
// modes do nothing.
void SetGridCheckColumn(grid::SpreadGrid* grid, int mode, int col);

}  // namespace DAV_EVI

namespace kelst {

// A column of a list headed by its tick: heading, width in characters, cell type.
struct TickListColumn {
    const char16_t* header;
    double width;
    int type;
};

// Sets up an empty list whose column 1 is the tick, a centred check box: headings,
// widths and cell types as given, every column locked but the tick (the tick too
// with lockTick, for a window that ticks by its own click rule), row headers three
// characters wide.
void SetupTickList(grid::SpreadGrid* grid, std::span<const TickListColumn> columns, bool lockTick = false);

// A tick column that the window turns over by its own rule: a click on a row's tick,
// or Space on it, turns "1" into "0" and anything else (an empty tick too) into "1",
// then calls turned with the row. The column is locked so that the grid does not
// tick it as well: the grid's tick and the window's rule would undo each other.
// Should a later setup unlock it, the grid's own tick stands and the rule only
// calls turned.
void TurnTickOnClick(grid::SpreadGrid* grid, int col, std::function<void(int row)> turned = {});

// Copies the header row and every data row, columns 2 to the last, to the
// clipboard and says so; a grid without rows only shows "データがありません。".
void CopyGridToClipboard(grid::SpreadGrid* grid);

}  // namespace kelst
