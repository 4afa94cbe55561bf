#pragma once
// Modal display of the system's own dialogs. A dialog's Disp shows it through
// ShowModal, which returns once the dialog is hidden.
//
// In the scripted mode of the tests (ui::script::enabled()) nothing waits for a
// user: the dialog is shown, the next queued driver runs against it (clicking its
// buttons, filling its fields as a user would), and a dialog still visible after the
// driver is closed with its close box.

#include <QString>

#include <functional>

class QWidget;

namespace ui {

void ShowModal(QWidget* dialog);

namespace modal {
// Queues the driver of the next dialog shown.
void drive(std::function<void(QWidget&)> driver);
// Drops queued drivers.
void reset();
// Number of dialogs shown so far in the scripted mode.
int shownCount();
}  // namespace modal

}  // namespace ui
