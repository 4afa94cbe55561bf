#pragma once
// The ways the user ends the program, each as the frame receives it: the frame closed
// by a command (the data-file list's 終了), the frame's close button or Alt+F4 (the
// window system's close of the frame's window), and the desktop's session ending.
// Each answers whether the program ended.

#include "shell/MDI.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <set>
#include <vector>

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

// After a walk: whatever it left goes, the windows no other window owns (each with what
// it owns) that were not there before, then the frame.
inline void DeleteWindowsLeftSince(const std::set<QWidget*>& before, MDI* frame)
{
    std::vector<QPointer<QWidget>> left;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!before.count(w) && w != frame && !w->parentWidget()) left.emplace_back(w);
    for (const QPointer<QWidget>& w : left)
        if (w) delete w.data();
    delete frame;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}  // namespace testsupport
