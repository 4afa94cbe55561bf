#pragma once
// What a shown pick list lies over, as the user would click it: the controls of its
// window under the list (buttons, input fields, menu and tool bars, item views, the
// cells and headers of grids), found by the widget at each point of a fine raster
// over the list with the list taken away; and the user's clicks at a point of a
// window, delivered to the widget that is there, as the window system does.

#include "platform/grid/spread_grid.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextEdit>
#include <QToolBar>
#include <QWidget>

#include <algorithm>

namespace testsupport {

// The control at point p of area (area coordinates) that a click there would reach,
// the list not counted; null where there is none (a label, an empty panel, the
// empty ground of a grid).
inline QWidget* ControlAt(QWidget* area, const QWidget* list, QPoint p)
{
    const_cast<QWidget*>(list)->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QWidget* w = area->childAt(p);
    const_cast<QWidget*>(list)->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    const QWidget* hit = w;
    for (; w && w != area; w = w->parentWidget()) {
        if (w == list || list->isAncestorOf(w)) return nullptr;
        if (auto* g = qobject_cast<grid::SpreadGrid*>(w)) {
            // The grid's own frame line is no part the user works with.
            if (hit == g) return nullptr;
            const QPoint in = g->viewport()->mapFrom(area, p);
            return g->viewport()->rect().contains(in) && !g->cellsArea().contains(in) ? nullptr : g;
        }
        if (auto* e = qobject_cast<QLineEdit*>(w); e && e->isReadOnly()) return nullptr;
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
            qobject_cast<QComboBox*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
            qobject_cast<QMenuBar*>(w) || qobject_cast<QToolBar*>(w) || qobject_cast<QAbstractItemView*>(w))
            return w;
    }
    return nullptr;
}

// The controls under the shown list, but the widgets of own (the field it serves and
// its name) and their parts, by object name, each once.
inline QStringList ControlsUnderList(QWidget* area, const QWidget* list, std::initializer_list<const QWidget*> own = {})
{
    QStringList out;
    const QRect at(list->mapTo(area, QPoint(0, 0)), list->size());
    for (int y = at.top(); y <= at.bottom(); y += 4) {
        for (int x = at.left(); x <= at.right(); x += 4) {
            QWidget* c = ControlAt(area, list, QPoint(x, y));
            if (!c) continue;
            bool mine = false;
            for (const QWidget* o : own)
                if (o && (o == c || o->isAncestorOf(c) || c->isAncestorOf(o))) mine = true;
            const QString name =
                c->objectName().isEmpty() ? QString::fromLatin1(c->metaObject()->className()) : c->objectName();
            if (!mine && !out.contains(name)) out << name;
        }
    }
    return out;
}

// The middle of the cell (col, row) of a grid in the coordinates of top.
inline QPoint CellMiddle(QWidget* top, grid::SpreadGrid* g, int col, int row)
{
    return g->cellRect(col, row).translated(g->viewport()->mapTo(top, QPoint(0, 0))).center();
}

// The gap in pixels between the shown list and its field (a rectangle of area): 0
// where they touch. Where the room beside a field is taken by other controls, the
// nearest free place may lie a little away, but never across the window.
inline int GapToField(QWidget* area, const QWidget* list, const QRect& field)
{
    const QRect a(list->mapTo(area, QPoint(0, 0)), list->size());
    const int dx = std::max(0, std::max(field.left() - a.right(), a.left() - field.right()) - 1);
    const int dy = std::max(0, std::max(field.top() - a.bottom(), a.top() - field.bottom()) - 1);
    return dx + dy;
}

// The rectangle of a widget, or of the cell (col, row) of a grid, in area.
inline QRect RectIn(QWidget* area, const QWidget* w) { return QRect(w->mapTo(area, QPoint(0, 0)), w->size()); }
inline QRect CellIn(QWidget* area, grid::SpreadGrid* g, int col, int row)
{
    return g->cellRect(col, row).translated(g->viewport()->mapTo(area, QPoint(0, 0)));
}

// A press and release (twice with a double click between, for doubleClick) of the
// left button at point p of the top-level window top, delivered to the widget there.
inline void ClickAt(QWidget* top, QPoint p, bool doubleClick = false)
{
    auto send = [&](QEvent::Type type) {
        QWidget* w = top->childAt(p);
        if (!w) w = top;
        const QPointF local = w->mapFrom(top, QPointF(p));
        QMouseEvent e(type, local, w->mapToGlobal(local), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    if (!doubleClick) return;
    send(QEvent::MouseButtonDblClick);
    send(QEvent::MouseButtonRelease);
}

}  // namespace testsupport
