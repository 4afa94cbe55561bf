#include "shell/hosted_window.h"

#include "shell/kl_main.h"

#include <QCloseEvent>

namespace app {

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
    if (!ending) kl_main::Open();
}

}  // namespace app
