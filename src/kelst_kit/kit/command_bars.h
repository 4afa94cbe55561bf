#pragma once
// The commands of the work windows: a menu bar over a text-only toolbar, both made
// of the same actions, each naming its tool id to the window's handler; pop-up menus
// of the same commands. Every window builds its bars here.

#include <QString>

#include <functional>
#include <vector>

class QMenu;
class QToolBar;
class QWidget;

namespace kelst {

// A command: its caption and tool id; one without a caption is a separator.
struct Command {
    const char16_t* caption = nullptr;
    const char16_t* id = nullptr;
};

// A menu of the menu bar; one without a title puts its commands on the menu bar
// itself. An id names the menu and its entry on the menu bar.
struct CommandMenu {
    const char16_t* title = nullptr;
    std::vector<Command> commands;
    const char16_t* id = nullptr;
};

// Where a window's bars differ from the common ones.
struct CommandBarStyle {
    // The menu bar stays in the window even on a desktop with a menu bar of its own.
    bool menusInWindow = false;
    // The menu bar is the layout's menu bar (QLayout::setMenuBar) rather than its
    // first item.
    bool layoutMenuBar = false;
    // The object names of the menu bar and the toolbar; an empty name names none.
    const char16_t* menuBarName = u"";
    const char16_t* toolbarName = u"SSActiveToolBars1";
};

// The commands with a separator between each two.
std::vector<Command> SetApart(const std::vector<Command>& commands);

// Adds the toolbar (object name SSActiveToolBars1, captions only) to the window's
// layout (a window without a layout yet places it itself); each action belongs to
// the toolbar, is named by its tool id and calls handle with it.
QToolBar* AddToolbar(QWidget* window, const std::vector<Command>& toolbar,
                     const std::function<void(const QString&)>& handle);

// Adds the menu bar and then the toolbar (object name SSActiveToolBars1 unless the
// style names another) to the window's layout, which the window must have; a main
// window takes them as its menu bar and a fixed toolbar. A tool id met more than once
// is one action (with the caption it came with first), so menu and toolbar share it;
// each action belongs to the window, is named by its tool id and calls handle with it.
QToolBar* AddCommandBars(QWidget* window, const std::vector<CommandMenu>& menus, const std::vector<Command>& toolbar,
                         const std::function<void(const QString&)>& handle, const CommandBarStyle& style = {});

// Fills a pop-up menu with the commands; each action belongs to the menu, is named
// by its tool id and calls handle with it.
void FillCommandMenu(QMenu* menu, const std::vector<Command>& commands,
                     const std::function<void(const QString&)>& handle);

// Adds the commands to the window itself, on no bar (the ones run by a shortcut key
// only); each action belongs to the window, is named by its tool id and calls handle
// with it.
void AddWindowCommands(QWidget* window, const std::vector<Command>& commands,
                       const std::function<void(const QString&)>& handle);

}  // namespace kelst
