#pragma once
// What the three neighbour windows share of their grids: cell texts, the
// municipality list with its marks, block marking and the shift-click range, and
// the tab buttons over two panels. Their columns are set up from a table with
// grid::SetupColumns (platform/grid/spread_grid.h).

#include "neighbour/side_tables.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

class QFrame;
class QHBoxLayout;
class QWidget;
class QPushButton;

namespace grid {
class SpreadGrid;
}

namespace neighbour {

QString CellText(const grid::SpreadGrid& g, int col, int row);
void SetCell(grid::SpreadGrid& g, int col, int row, const vb::Variant& value);

// One row per municipality of the title record, packed: mark "0", number, name,
// block in columns 1–4.
void FillMunicipalityList(grid::SpreadGrid& g, const std::vector<TitleMunicipality>& municipalities);

// Every row "1" or "0".
void MarkAll(grid::SpreadGrid& g, bool on);

// Marks the rows whose block (column 4, right-trimmed) is the text and unmarks the
// others; a blank text changes nothing. Scrolls to the first marked row.
void MarkBlock(grid::SpreadGrid& g, const QString& block);

// Rows from left down to entered that are "0" become "1" (none when entered is above).
void MarkRange(grid::SpreadGrid& g, int left, int entered);

// The rows whose column 1 is "1" and the leading numbers of their column 2.
struct Marked {
    int count = 0;
    std::vector<double> numbers;
    std::vector<int> rows;
};
Marked MarkedRows(const grid::SpreadGrid& g);

// The row of the two tab buttons ("入 力", "印　刷"), each calling clicked with its
// index; the caller adds the row to its layout.
QHBoxLayout* MakeTabButtons(QWidget* owner, std::array<QPushButton*, 2>& buttons,
                            const std::function<void(int)>& clicked);

// Paints the tab buttons and shows the panel of the one chosen.
void ShowTab(const std::array<QPushButton*, 2>& buttons, const std::array<QFrame*, 2>& panels, int index);

}  // namespace neighbour
