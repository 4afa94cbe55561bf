/*
 * Redraws a meter by whole-percent steps and ticks grid columns, passing over static cells.
 */
#include "platform/outside_headers.h"

#include "webmap/window_parts.h"

#include "platform/grid/spread_grid.h"

#include <QProgressBar>

#include <algorithm>

namespace webmap {

void StepMeter(QProgressBar* meter, int value)
{
    const long long max = std::max(1, meter->maximum());
    const long long before = meter->value();
    meter->setValue(value);
    // Of 400, 3 to 4 goes from 0 to 1 percent and repaints; 4 to 5 does not.
    if (value == max || (value * 100LL / max) != (before * 100LL / max)) meter->repaint();
}

bool IsStaticCell(grid::SpreadGrid& g, int col, int row)
{
    // Moves the grid's current cell and does not put it back.
    g.SetCol(col);
    g.SetRow(row);
    return g.CellType() == grid::kTypeStatic;
}

void SetTicks(grid::SpreadGrid& g, int col, bool on)
{
    const vb::Variant value(on ? QStringLiteral("1") : QStringLiteral("0"));
    for (int r = 1; r <= g.MaxRows(); ++r)
        if (!IsStaticCell(g, col, r)) g.SetText(col, r, value);
}

}  // namespace webmap
