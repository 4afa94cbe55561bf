#include "platform/outside_headers.h"

#include "platform/ui/show_now.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

namespace ui {

void ShowNow(QWidget* window, bool maximised)
{
    if (!window) return;
    if (maximised) window->showMaximized();
    else window->show();
    // A window shown but not yet mapped stays blank (or absent) while the program
    // works without returning to the event loop.
    QElapsedTimer clock;
    clock.start();
    constexpr int kLongestWaitMs = 1000;
    do {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    } while (window->windowHandle() && !window->windowHandle()->isExposed() && clock.elapsed() < kLongestWaitMs);
    window->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
}

}  // namespace ui
