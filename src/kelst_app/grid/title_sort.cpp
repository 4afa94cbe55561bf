/*
 * Turns column titles into numbered sort keys, then sorts the row block in one grid action.
 */
#include "platform/outside_headers.h"

#include "grid/title_sort.h"

#include "platform/grid/spread_grid.h"

namespace grid_sort {

void SortRowsByTitles(grid::SpreadGrid& g, int lastRow, const QStringList& titles, const QList<bool>& ascending)
{
    if (lastRow < 1) return;
    g.ClearSortKeys();
    int n = 0;
    for (int i = 0; i < titles.size(); ++i) {
        int col = 0;
        for (int c = 1; c <= g.MaxCols() && col == 0; ++c)
            if (g.HeaderText(c, 0) == titles[i]) col = c;
        if (col == 0) continue;
        // Counts found titles only, so keys have no gaps: if the second of three titles is
        // missing, the third becomes key 2 but keeps flag 2.
        ++n;
        g.SetSortKey(n, col);
        g.SetSortKeyOrder(n, ascending.value(i, true) ? 1 : 2);
    }
    if (n == 0) return;
    g.SetCol(1);
    g.SetCol2(g.MaxCols());
    g.SetRow(1);
    g.SetRow2(lastRow);
    g.Action(grid::kActionSort);
}

}  // namespace grid_sort
