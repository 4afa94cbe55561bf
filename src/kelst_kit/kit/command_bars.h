#pragma once
// The commands of the analysis windows: a menu bar over a text-only toolbar, both
// made of the same actions, each naming its tool id to the window's handler.

#include <QString>

#include <functional>
#include <vector>

class QToolBar;
class QWidget;

namespace kelst {

// A command: its caption and tool id; one without a caption is a separator.
struct Command {
    const char16_t* caption = nullptr;
    const char16_t* id = nullptr;
};

struct CommandMenu {
    const char16_t* title = nullptr;
    std::vector<Command> commands;
};

// The commands with a separator between each two.
std::vector<Command> SetApart(const std::vector<Command>& commands);

// Adds the toolbar (object name SSActiveToolBars1, captions only) to the window's
// layout; each action belongs to the toolbar, is named by its tool id and calls
// handle with it.
QToolBar* AddToolbar(QWidget* window, const std::vector<Command>& toolbar,
                     const std::function<void(const QString&)>& handle);

// Adds the menu bar and then the toolbar (object name SSActiveToolBars1) to the
// window's layout. A tool id met more than once is one action (with the caption it
// came with first), so menu and toolbar share it; each action is named by its tool
// id and calls handle with it.
QToolBar* AddCommandBars(QWidget* window, const std::vector<CommandMenu>& menus, const std::vector<Command>& toolbar,
                         const std::function<void(const QString&)>& handle);

}  // namespace kelst
