/*
 * Opens a kl_fd window without a parent, hosts it, maximizes it with its other state flags kept,
 * then calls Disp.
 */
#include "exchange/legacy/kl_fd.h"

#include "shell/work_windows.h"

kl_fd::kl_fd(QWidget* parent) : kl_fd_2027(true, parent) {}

kl_fd* kl_fd::Open()
{
    auto* window = new kl_fd;
    app::HostWindow(window);
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
    window->Disp();
    return window;
}
