#pragma once
// Small pieces the two web-map windows share.

class QProgressBar;

namespace grid {
class SpreadGrid;
}

namespace webmap {

// Sets the meter to value. Repainting for every site would cost more than the
// writing: the meter is redrawn at once only when it moves by a visible step.
void StepMeter(QProgressBar* meter, int value);

// True when the cell is a static-text cell (a tick the row does not offer).
bool IsStaticCell(grid::SpreadGrid& g, int col, int row);

// Ticks ("1") or clears ("0") the column in every row that offers a tick there.
void SetTicks(grid::SpreadGrid& g, int col, bool on);

}  // namespace webmap
