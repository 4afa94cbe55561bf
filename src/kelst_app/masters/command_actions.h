#pragma once
// What the master windows share beside their command bars (kit/command_bars.h): the
// question before a row is inserted, the row height of the item grids and the
// framed list of masters.

#include <initializer_list>

class QFrame;
class QWidget;

namespace grid {
class SpreadGrid;
}

namespace kl_mst {

// Asks whether a row may be inserted at row of a grid that keeps its row count:
// refused with a message when the last row holds data (the insert would push it
// out), otherwise the user confirms. True when the insert may go ahead.
bool ConfirmRowInsert(int row, bool lastRowHoldsData);

// The row height of the item grids of the code and number masters.
constexpr double kMasterRowHeight = 11.59;

// The active row of an item grid that keeps its row count, once ConfirmRowInsert
// lets a row be inserted there (the cells from firstColumn on tell whether the last
// row holds data); 0 when there is no active row or the insert is refused.
int ConfirmedInsertRow(const grid::SpreadGrid& g, int firstColumn);

// The framed panel SSPanel1 of the given width holding the master list vaSpread1
// with its rows and the headings of its columns.
QFrame* MakeMasterList(QWidget* parent, int width, int rows, std::initializer_list<const char16_t*> headings,
                       grid::SpreadGrid*& list);

}  // namespace kl_mst
