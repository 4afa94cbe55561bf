#include "kit/hosted_window.h"

#include <QCloseEvent>

namespace app {

void ShowMainMenu() { OpenWorkWindow(QStringLiteral("kl_main")); }

void CloseHostedWindow(QCloseEvent* event, bool& closed, const std::function<void()>& keep)
{
    if (closed) {
        event->accept();
        return;
    }
    closed = true;
    const bool ending = ProgramEnding();
    keep();
    event->accept();
    if (!ending) ShowMainMenu();
}

}  // namespace app
