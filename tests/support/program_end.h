#pragma once
// The ways the user ends the program, each as the frame receives it: the frame closed
// by a command (the data-file list's 終了), the frame's close button or Alt+F4 (the
// window system's close of the frame's window), and the desktop's session ending.
// Each answers whether the program ended.

#include "shell/MDI.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWindow>

#include <functional>

namespace testsupport {

struct ProgramEndWay {
    const char* what;
    std::function<bool(MDI&)> end;
};

inline std::vector<ProgramEndWay> ProgramEndWays()
{
    return {
        {"the menu's 終了 (the frame closed by a command)", [](MDI& frame) { return frame.close(); }},
        {"the close button or Alt+F4",
         [](MDI& frame) {
             QCloseEvent close;
             QCoreApplication::sendEvent(frame.windowHandle(), &close);
             return close.isAccepted();
         }},
        {"the desktop's session ending", [](MDI& frame) { return frame.EndForSession(true); }},
    };
}

}  // namespace testsupport
