/*
 * Asks before a row is inserted into a grid, and builds the framed grid that shows a master list.
 * ConfirmedInsertRow only answers with the row, or 0 for none; the insertion is left to the
 * caller.
 */
#include "platform/outside_headers.h"

#include "masters/command_actions.h"

#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/variant.h"

#include <QFrame>
#include <QVBoxLayout>

namespace kl_mst {

bool ConfirmRowInsert(int row, bool lastRowHoldsData)
{
    if (lastRowHoldsData) {
        ui::MsgBox(QStringLiteral("最終行にデータがあるため、行を挿入できません。"), ui::vbExclamation);
        return false;
    }
    return ui::MsgBox(QStringLiteral("%1行目に行を挿入しても良いですか？").arg(row), ui::vbQuestion | ui::vbOKCancel) ==
           ui::vbOK;
}

int ConfirmedInsertRow(const grid::SpreadGrid& g, int firstColumn)
{
    const int r = g.ActiveRow();
    if (r < 1) return 0;
    bool lastRowHoldsData = false;
    // One filled cell in the last row is enough, so the scan stops there. With firstColumn 2, text
    // in column 1 alone does not block the insertion.
    for (int c = firstColumn; c <= g.MaxCols() && !lastRowHoldsData; ++c)
        lastRowHoldsData = !g.model()->raw(c, g.MaxRows()).isEmpty();
    return ConfirmRowInsert(r, lastRowHoldsData) ? r : 0;
}

QFrame* MakeMasterList(QWidget* parent, int width, int rows, std::initializer_list<const char16_t*> headings,
                       grid::SpreadGrid*& list)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("SSPanel1"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFixedWidth(width);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    list = new grid::SpreadGrid(panel);
    list->setObjectName(QStringLiteral("vaSpread1"));
    list->SetMaxCols(int(headings.size()));
    list->SetMaxRows(rows);
    int c = 0;
    // Row 0 takes the headings, and counting up before use puts the first one in column 1.
    for (const char16_t* heading : headings) list->SetText(++c, 0, vb::Variant(QString::fromUtf16(heading)));
    column->addWidget(list);
    return panel;
}

}  // namespace kl_mst
