#pragma once
// A grid cell as a test reads it and as the user or the program changes it: its
// stored text, a column of them, the text as the grid shows it, typing into it,
// storing a text, and a click of the left button on it.

#include "platform/grid/spread_grid.h"
#include "platform/vb/variant.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMouseEvent>
#include <QStringList>

namespace testsupport {

// The stored text of a cell ("" for an empty cell and for one outside the grid).
inline QString cellText(const grid::SpreadGrid& g, int col, int row)
{
    vb::Variant v;
    g.GetText(col, row, v);
    return v.toText();
}
inline QString cellText(const grid::SpreadGrid* g, int col, int row) { return cellText(*g, col, row); }

// The stored texts of a column, rows 1 … MaxRows, top to bottom.
inline QStringList columnTexts(const grid::SpreadGrid& g, int col)
{
    QStringList out;
    for (int r = 1; r <= g.MaxRows(); ++r) out << cellText(g, col, r);
    return out;
}
inline QStringList columnTexts(const grid::SpreadGrid* g, int col) { return columnTexts(*g, col); }

// The cell as the grid shows it (number cells formatted); it becomes the grid's
// current cell.
inline QString shownText(grid::SpreadGrid& g, int col, int row)
{
    g.SetCol(col);
    g.SetRow(row);
    return g.Text();
}
inline QString shownText(grid::SpreadGrid* g, int col, int row) { return shownText(*g, col, row); }

// The user goes to the cell and types text into it; the test fails where the cell
// cannot be reached or edited.
inline void typeInCell(grid::SpreadGrid& g, int col, int row, const QString& text)
{
    ASSERT_TRUE(g.userMoveTo(col, row)) << col << "," << row;
    ASSERT_TRUE(g.userEdit(text)) << col << "," << row;
}
inline void typeInCell(grid::SpreadGrid* g, int col, int row, const QString& text) { typeInCell(*g, col, row, text); }

// The text stored into a cell as the program stores it: no event.
inline void putCellText(grid::SpreadGrid& g, int col, int row, const QString& text)
{
    g.SetText(col, row, vb::Variant(text));
}
inline void putCellText(grid::SpreadGrid* g, int col, int row, const QString& text) { putCellText(*g, col, row, text); }

// The text stored into a cell with the change notice an edit in the grid raises.
inline void changeCellText(grid::SpreadGrid& g, int col, int row, const QString& text)
{
    g.SetText(col, row, vb::Variant(text));
    emit g.Change(col, row);
}
inline void changeCellText(grid::SpreadGrid* g, int col, int row, const QString& text)
{
    changeCellText(*g, col, row, text);
}

// A press and release of the left button in the middle of a cell, with the keys
// given held; the test fails where the cell is out of view.
inline void clickCell(grid::SpreadGrid& g, int col, int row, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QRect cell = g.cellRect(col, row);
    ASSERT_FALSE(cell.isNull()) << col << "," << row << " is out of view";
    const QPointF at = cell.center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, g.viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, mods);
        QApplication::sendEvent(g.viewport(), &e);
    }
}
inline void clickCell(grid::SpreadGrid* g, int col, int row, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    clickCell(*g, col, row, mods);
}

// A double click of the left button in the middle of a cell, as the windowing system
// sends it: press, release, double-click press, release.
inline void doubleClickCell(grid::SpreadGrid& g, int col, int row)
{
    const QRect cell = g.cellRect(col, row);
    ASSERT_FALSE(cell.isNull()) << col << "," << row << " is out of view";
    const QPointF at = cell.center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, g.viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(g.viewport(), &e);
    }
}

}  // namespace testsupport
