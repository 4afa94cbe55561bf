#pragma once
// The user's paste into a grid's selected cells (Ctrl+V with no editor open) is the
// user's typing: the grid sends Change for each cell the paste changed, then tells the
// paste as a whole here, for whatever takes typed cells as the user leaves them (a code
// column looks a pasted code up at once, as nothing is left after a paste).

#include <QObject>

namespace grid {

class SpreadGrid;

class UserPastes : public QObject {
    Q_OBJECT
public:
    // The one object that tells every user paste of the program's grids.
    static UserPastes& Instance();

signals:
    // The block of cells the user pasted into, after the Change of each cell it changed.
    void pasted(grid::SpreadGrid* grid, int col, int row, int col2, int row2);
};

}  // namespace grid
