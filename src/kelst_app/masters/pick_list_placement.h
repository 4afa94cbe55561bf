#pragma once
// Floating pick lists beside the field they serve: where a list goes, and showing
// it there so that it follows its field (a scrolled page, a resized window).

#include <QRect>

class QListWidget;
class QWidget;
class QSize;

namespace grid {
class SpreadGrid;
}

namespace kl_mst {

// Where a floating pick list goes beside its field, in the coordinates of area (the
// widget the list lies on), width × height pixels. Below the field and its name
// field (name may be null), from the field's left edge, or above them when the room
// below is too short; with toTheRight, from the field's top right of the name field
// and of clearOf (the widest field of the rows around, so the list covers none of
// them), moved up when the room below is too short. Either way moved left to stay
// inside the area, and kept off the buttons of the area that it would run onto
// below (or above) its field while a few lines remain.
QRect PickListBeside(const QWidget* area, const QWidget* field, const QWidget* name, int width, int height,
                     bool toTheRight = false, const QWidget* clearOf = nullptr);

// The place of a list in area cut or moved so that it lies over none of the buttons
// and input fields of the area but field and name (either may be null); anchor is
// the rectangle the list was placed for.
QRect ClearOfControls(const QWidget* area, QRect place, const QRect& anchor, const QWidget* field, const QWidget* name);

// Where a floating pick list goes for an anchor rectangle in an area of the given
// size: below it from its left edge, or above it when the room below is too short;
// moved left to stay inside the area.
QRect PickListBelowOrAbove(const QRect& anchor, QSize area, int width, int height);

// Shows list below (or above) the cell (col, row) of grid, and of the name cell to
// its right when withName, inside the grid, and keeps it there while the grid
// scrolls or moves; a cell out of view shows no list. At most height pixels
// high, and no higher than its items need. A list without items stays hidden.
// True when shown.
bool ShowPickListAtCell(QListWidget* list, grid::SpreadGrid* grid, int col, int row, bool withName, int width,
                        int height);

// Shows list beside its field (PickListBeside over the list's parent) and keeps it
// there while the field moves (a scrolled page, a resized window) until it is
// shown for another field. No higher than its items need. A list without items
// stays hidden: an empty master offers nothing to pick. True when shown.
bool ShowPickListBeside(QListWidget* list, QWidget* field, QWidget* name, int width, int height,
                        bool toTheRight = false, QWidget* clearOf = nullptr);

}  // namespace kl_mst
