#include "platform/outside_headers.h"

#include "common/grid_text.h"

#include "platform/grid/spread_grid.h"
#include "platform/grid/spread_model.h"
#include "platform/vb/variant.h"

#include <algorithm>

namespace kelst {

QString CellText(const grid::SpreadGrid& g, int col, int row)
{
    vb::Variant v;
    g.GetText(col, row, v);
    return v.isEmpty() || v.isNull() ? QString() : v.toText();
}

QStringList GridTexts(const grid::SpreadGrid& g, int col1, int col2)
{
    QStringList texts;
    const grid::SpreadModel& m = *g.model();
    const int last = std::min(col2, g.MaxCols());
    texts.reserve(std::max(0, last - col1 + 1) * std::max(0, g.MaxRows()) + 1);
    // The row count first, so that rows added empty at the end read as a change.
    texts << QString::number(g.MaxRows());
    for (int row = 1; row <= g.MaxRows(); ++row)
        for (int col = std::max(col1, 1); col <= last; ++col) texts << m.raw(col, row);
    return texts;
}

}  // namespace kelst
