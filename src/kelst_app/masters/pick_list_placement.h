#pragma once
// Floating pick lists beside the field they serve: where a list goes, showing it
// there so that it follows its field (a scrolled page, a resized window), and
// closing it when the user clicks elsewhere.
//
// A list lies over no control the user works with: no button, no input field, no
// menu or tool bar and no grid, so that a click or a double click aimed at one of
// them lands there and never picks from the list. Beside its field where there is
// room; where there is none, at the nearest place that has room for five lines (all
// of them when fewer). Only a window without any such room near the field (within a
// few hundred pixels) gets a list over the cells of a grid that take no input, and
// one full to the edges keeps the place the window asked for.

#include <QRect>
#include <QSize>

#include <functional>
#include <vector>

class QListWidget;
class QWidget;

namespace grid {
class SpreadGrid;
}

namespace kl_mst {

// Where a floating pick list goes beside its field, in the coordinates of area (the
// widget the list lies on), width × height pixels at most and minSize at least
// (none given: width × height); list, the list itself when it is shown already. Asked for below the field and its name field (name may be null), from the
// field's left edge, or above them when the room below is too short; with
// toTheRight, from the field's top right of the name field and of clearOf (the
// widest field of the rows around); kept inside the area. Where that place covers a
// control, the nearest place that covers none (PlaceClearOf).
QRect PickListBeside(const QWidget* area, const QWidget* field, const QWidget* name, int width, int height,
                     bool toTheRight = false, const QWidget* clearOf = nullptr, QSize minSize = QSize(),
                     const QWidget* list = nullptr);

// The place of a list (null: none yet shown) in area near anchor (a rectangle of
// area: the field and name the list serves), asked for at preferred and no smaller
// than minSize: preferred when it lies inside the area over no control (the widgets
// of own and the list itself aside); otherwise the free place nearest the anchor,
// as large as preferred where the room allows; where that place is missing or far
// from the anchor (overCellsWithoutInput) the nearest place clear of every grid cell
// that takes input when it is nearer; preferred itself when the area has no room.
QRect PlaceClearOf(const QWidget* area, const QWidget* list, const QRect& anchor, const QRect& preferred, QSize minSize,
                   const std::vector<const QWidget*>& own, bool overCellsWithoutInput = true);

// The smallest size at which list shows five of its lines (all of them when it has
// fewer) whole and wide enough to read, within wanted.
QSize FewLinesSize(const QListWidget* list, QSize wanted);

// While list is shown, a press of a mouse button anywhere but on the list and on
// the widgets of keep (the field it serves) closes it without a pick: close runs,
// or the list hides when close is empty. The press goes on to where it was aimed.
// A second call replaces keep and close.
void CloseOnClickOutside(QWidget* list, const std::vector<QWidget*>& keep, std::function<void()> close = {});

// Where a floating pick list goes for an anchor rectangle in an area of the given
// size: below it from its left edge, or above it when the room below is too short;
// moved left to stay inside the area.
QRect PickListBelowOrAbove(const QRect& anchor, QSize area, int width, int height);

// Shows list for the cell (col, row) of grid, and the name cell to its right when
// withName, and keeps it with the cell while the grid scrolls or moves; a cell out
// of view shows no list. Clear of every grid where the window has room (PlaceClearOf),
// else below or above the cell inside its grid. At most height
// pixels high, and no higher than its items need. A list without items stays
// hidden. A click outside the list closes it. True when shown.
bool ShowPickListAtCell(QListWidget* list, grid::SpreadGrid* grid, int col, int row, bool withName, int width,
                        int height);

// Shows list beside its field (PickListBeside over the list's parent) and keeps it
// there while the field moves (a scrolled page, a resized window) until it is
// shown for another field. No higher than its items need, five lines at least. A
// list without items stays hidden: an empty master offers nothing to pick. A click
// outside the list and its field closes it. True when shown.
bool ShowPickListBeside(QListWidget* list, QWidget* field, QWidget* name, int width, int height,
                        bool toTheRight = false, QWidget* clearOf = nullptr);

// Shows list at the place a window asks for (preferred, in the coordinates of the
// list's parent, no higher than the items need) when that place covers no control,
// else at the nearest free place, as ShowPickListBeside does for field and name.
bool ShowPickListAt(QListWidget* list, QWidget* field, QWidget* name, const QRect& preferred);

}  // namespace kl_mst
