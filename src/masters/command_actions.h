#pragma once
// Menu and toolbar commands of the master windows: each an action named by its
// command id, kept in the window's list so that it can be found by that id.

#include <QString>

#include <functional>
#include <vector>

class QAction;
class QObject;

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

}  // namespace kl_mst
