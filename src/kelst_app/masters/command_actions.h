#pragma once
// Menu and toolbar commands of the master windows: each an action named by its
// command id, kept in the window's list so that it can be found by that id.

#include <QString>

#include <functional>
#include <initializer_list>
#include <vector>

class QAction;
class QFrame;
class QObject;
class QWidget;

namespace grid {
class SpreadGrid;
}

namespace kl_mst {

// A new action of owner captioned caption and named id, added to actions; when
// triggered it passes id to handle (which runs in owner's context).
QAction* MakeCommandAction(QObject* owner, std::vector<QAction*>& actions, const QString& id,
                           const QString& caption, const std::function<void(const QString&)>& handle);

// The action named id in actions; none when there is no such action.
QAction* FindCommandAction(const std::vector<QAction*>& actions, const QString& id);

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
