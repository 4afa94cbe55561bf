#pragma once
// The application object of the program. A failure (vb::Error or any other
// exception) that leaves a command and reaches the event loop does not end the
// program: it is handed to the uncaught-failure handler, the mouse pointer is given
// back, and the loop goes on with the windows as they are.

#include <QApplication>
#include <QString>

#include <functional>

namespace ui {

class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows a failure that reached the event loop: its number and description. Without
// a handler set, a plain message box shows them.
using UncaughtFailureHandler = std::function<void(long number, const QString& description)>;
void setUncaughtFailureHandler(UncaughtFailureHandler handler);

}  // namespace ui
