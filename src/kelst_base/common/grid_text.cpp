#include "common/grid_text.h"

#include "platform/grid/spread_grid.h"
#include "platform/vb/variant.h"

namespace kelst {

QString CellText(const grid::SpreadGrid& g, int col, int row)
{
    vb::Variant v;
    g.GetText(col, row, v);
    return v.isEmpty() || v.isNull() ? QString() : v.toText();
}

}  // namespace kelst
