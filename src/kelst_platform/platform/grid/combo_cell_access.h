#pragma once
// The part of the grid control that fills the item list of a combo-box cell:
// address a cell with Col and Row, then append an item by setting the item index to
// -1 and the item text. Code outside the grid layer that fills combo cells (the era
// lists) talks to the grid through this.

#include <QString>

namespace grid {

class ComboCellAccess {
public:
    virtual ~ComboCellAccess() = default;
    virtual void SetCol(int col) = 0;
    virtual void SetRow(int row) = 0;
    // -1 makes the next SetTypeComboBoxString append an item.
    virtual void SetTypeComboBoxIndex(int index) = 0;
    virtual void SetTypeComboBoxString(const QString& item) = 0;
};

}  // namespace grid
