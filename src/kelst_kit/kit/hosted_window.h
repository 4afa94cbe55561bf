#pragma once
// How a work window hosted in the main frame opens and closes: maximised and then
// shown by its Disp; closed once, keeping what it keeps, with the main menu back
// unless the program is ending.

#include "kit/work_windows.h"

#include <functional>

class QCloseEvent;

namespace app {

// Hosts the window, maximises it and calls its Disp.
template <class Window>
void HostMaximised(Window* window)
{
    HostWindow(window);
    window->showMaximized();
    window->Disp();
}

// Brings the main menu back: the window registered as "kl_main".
void ShowMainMenu();

// The first close runs keep and then brings the main menu back unless the program
// is ending; a later close is only accepted.
void CloseHostedWindow(QCloseEvent* event, bool& closed, const std::function<void()>& keep);

}  // namespace app
