/*
 * Grid helpers the neighbour windows share: they fill the municipality list, change and read its
 * marks, and switch between two panels. The selection lives in the grid itself, as the text "0" or
 * "1" in column 1, so FillMunicipalityList starts it at "0", the marking functions rewrite it and
 * MarkedRows collects it. Rows and columns count from 1.
 */
#include "platform/outside_headers.h"

#include "neighbour/list_grids.h"

#include "common/dialog_kit.h"
#include "common/grid_text.h"
#include "common/tab_pages.h"
#include "platform/grid/spread_grid.h"
#include "platform/vb/conversion.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>

namespace neighbour {

namespace {
constexpr std::uint32_t kBlue = 0xFF0000;  // BGR: pure blue text
}

QString CellText(const grid::SpreadGrid& g, int col, int row) { return kelst::CellText(g, col, row); }

void SetCell(grid::SpreadGrid& g, int col, int row, const vb::Variant& value) { g.SetText(col, row, value); }

void FillMunicipalityList(grid::SpreadGrid& g, const std::vector<TitleMunicipality>& municipalities)
{
    g.SetReDraw(false);
    g.SetMaxRows(0);
    g.SetMaxRows(static_cast<int>(municipalities.size()));
    int r = 0;
    for (const TitleMunicipality& m : municipalities) {
        ++r;
        g.SetRowValues(
            r, {vb::Variant(QStringLiteral("0")), vb::Variant(m.number), vb::Variant(m.name), vb::Variant(m.block)});
    }
    // The block spans columns 2–4, so the mark column keeps its own colour. For an empty list r is
    // 0: the block end is held at row 1 and the colouring is skipped.
    g.SetCol(2);
    g.SetCol2(4);
    g.SetRow(1);
    g.SetRow2(std::max(r, 1));
    g.SetBlockMode(true);
    if (r > 0) g.SetForeColor(kBlue);
    g.SetBlockMode(false);
    g.SetReDraw(true);
}

void MarkAll(grid::SpreadGrid& g, bool on)
{
    for (int r = 1; r <= g.MaxRows(); ++r) g.SetText(1, r, vb::Variant(on ? QStringLiteral("1") : QStringLiteral("0")));
}

void MarkBlock(grid::SpreadGrid& g, const QString& block)
{
    // A blank text has to stop here; further on it would match the rows without a block and unmark
    // the rest.
    const QString wanted = vb::RTrim(block);
    if (wanted.isEmpty()) return;
    int first = 0;
    for (int r = 1; r <= g.MaxRows(); ++r) {
        const bool on = vb::RTrim(CellText(g, 4, r)) == wanted;
        g.SetText(1, r, vb::Variant(on ? QStringLiteral("1") : QStringLiteral("0")));
        // With matches in rows 4 and 9, first stays 4, and the view and the active cell go there.
        if (on && first == 0) first = r;
    }
    g.Refresh();
    if (first == 0) return;
    g.SetTopRow(first);
    g.SetCol(1);
    g.SetRow(first);
    g.Action(grid::kActionActiveCell);
}

void MarkRange(grid::SpreadGrid& g, int left, int entered)
{
    // With left 3 and entered 6, rows 3–6 are handled; a left below 1 is no row.
    if (left < 1 || entered < left) return;
    for (int r = left; r <= entered && r <= g.MaxRows(); ++r)
        if (CellText(g, 1, r) == u"0") g.SetText(1, r, vb::Variant(QStringLiteral("1")));
}

Marked MarkedRows(const grid::SpreadGrid& g)
{
    Marked m;
    for (int r = 1; r <= g.MaxRows(); ++r) {
        if (CellText(g, 1, r) != u"1") continue;
        ++m.count;
        m.rows.push_back(r);
        // rows and numbers grow together, so one index names the same municipality in both.
        m.numbers.push_back(vb::Val(CellText(g, 2, r)));
    }
    return m;
}

QHBoxLayout* MakeTabButtons(QWidget* owner, std::array<QPushButton*, 2>& buttons,
                            const std::function<void(int)>& clicked)
{
    auto* tabs = new QHBoxLayout;
    const char16_t* captions[] = {u"　入 力", u"　 印　刷"};
    for (int i = 0; i < 2; ++i) {
        buttons[static_cast<std::size_t>(i)] = new QPushButton(QString::fromUtf16(captions[i]), owner);
        QPushButton* b = buttons[static_cast<std::size_t>(i)];
        b->setObjectName(QStringLiteral("SSCommand1_%1").arg(i));
        b->setFixedWidth(app::TwipsToPixels(1800));
        // clicked is copied into the connection, so the caller's function object may go, but
        // whatever it refers to must live as long as the buttons can be pressed.
        QObject::connect(b, &QPushButton::clicked, owner, [clicked, i] { clicked(i); });
        tabs->addWidget(b);
    }
    tabs->addStretch();
    return tabs;
}

void ShowTab(const std::array<QPushButton*, 2>& buttons, const std::array<QFrame*, 2>& panels, int index)
{
    kelst::ShowTabPage(buttons, panels, index);
}

}  // namespace neighbour
