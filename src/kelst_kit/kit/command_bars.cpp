#include "platform/outside_headers.h"

#include "kit/command_bars.h"

#include "kit/field_guard.h"

#include <QAction>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>

#include <map>

namespace kelst {

namespace {

// One action per tool id, so that a menu and the toolbar share it.
class ActionSet {
public:
    ActionSet(QWidget* window, const std::function<void(const QString&)>& handle)
        : window_(window), owner_(window), handle_(handle)
    {}

    QAction* of(const Command& c)
    {
        const QString tool = QString::fromUtf16(c.id);
        if (auto found = actions_.find(tool); found != actions_.end()) return found->second;
        auto* a = new QAction(QString::fromUtf16(c.caption), owner_);
        a->setObjectName(tool);
        // A command acts on what the window's fields hold: a field holding a value the
        // window must not act on is said first, and the command does not run.
        // The window's own settles within the command find the fields settled (once per act).
        QObject::connect(a, &QAction::triggered, window_, [window = window_, handle = handle_, tool] {
            QWidget* scope = window;
            if (auto* menu = qobject_cast<QMenu*>(window); menu && menu->parentWidget()) scope = menu->parentWidget();
            if (IsLeavingCommand(tool)) {
                handle(tool);
                return;
            }
            if (!SettleFieldsOfWindow(scope)) return;
            const SettledAct act(scope);
            handle(tool);
        });
        MarkSettlingCommand(a);
        actions_.emplace(tool, a);
        return a;
    }

    // The commands into a menu or onto the menu bar, a separator for each without a
    // caption.
    template <class Menu>
    void fill(Menu* menu, const std::vector<Command>& commands)
    {
        for (const Command& c : commands) {
            if (c.caption) menu->addAction(of(c));
            else menu->addSeparator();
        }
    }

    // ownsActions: the actions made here belong to the toolbar rather than the window.
    QToolBar* toolbar(const std::vector<Command>& commands, const QString& name, bool ownsActions = false)
    {
        auto* tools = new QToolBar(window_);
        if (!name.isEmpty()) tools->setObjectName(name);
        tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
        if (ownsActions) owner_ = tools;
        for (const Command& c : commands) {
            if (!c.caption) {
                tools->addSeparator();
                continue;
            }
            QAction* action = of(c);
            tools->addAction(action);
            // The button of a command that leaves or helps is a leaving button.
            if (IsLeavingCommand(action->objectName())) SetLeavingButton(tools->widgetForAction(action));
        }
        // A tool the window hides takes its separator along: a separator stands only
        // between two shown tools, so no two meet and none opens or ends the bar.
        const auto tidy = [tools] {
            QAction* pending = nullptr;
            bool toolShown = false;
            for (QAction* a : tools->actions()) {
                if (a->isSeparator()) {
                    a->setVisible(false);
                    if (toolShown && !pending) pending = a;
                } else if (a->isVisible()) {
                    if (pending) pending->setVisible(true);
                    pending = nullptr;
                    toolShown = true;
                }
            }
        };
        for (QAction* a : tools->actions())
            if (!a->isSeparator()) QObject::connect(a, &QAction::visibleChanged, tools, tidy);
        tidy();
        if (auto* main = qobject_cast<QMainWindow*>(window_)) {
            // Fixed in the main window's toolbar area, named in its menu of toolbars.
            tools->setWindowTitle(name);
            tools->setMovable(false);
            main->addToolBar(tools);
        } else if (QLayout* layout = window_->layout()) {
            layout->addWidget(tools);
        }
        return tools;
    }

private:
    QWidget* window_;
    QObject* owner_;
    std::function<void(const QString&)> handle_;
    std::map<QString, QAction*> actions_;
};

}  // namespace

std::vector<Command> SetApart(const std::vector<Command>& commands)
{
    std::vector<Command> out;
    for (const Command& c : commands) {
        if (!out.empty()) out.push_back({});
        out.push_back(c);
    }
    return out;
}

QToolBar* AddToolbar(QWidget* window, const std::vector<Command>& toolbar,
                     const std::function<void(const QString&)>& handle)
{
    return ActionSet(window, handle).toolbar(toolbar, QStringLiteral("SSActiveToolBars1"), true);
}

QToolBar* AddCommandBars(QWidget* window, const std::vector<CommandMenu>& menus, const std::vector<Command>& toolbar,
                         const std::function<void(const QString&)>& handle, const CommandBarStyle& style)
{
    ActionSet actions(window, handle);
    auto* bar = new QMenuBar(window);
    if (*style.menuBarName) bar->setObjectName(QString::fromUtf16(style.menuBarName));
    if (style.menusInWindow) bar->setNativeMenuBar(false);
    for (const CommandMenu& m : menus) {
        if (!m.title) {
            actions.fill(bar, m.commands);
            continue;
        }
        QMenu* menu = bar->addMenu(QString::fromUtf16(m.title));
        if (m.id) {
            menu->setObjectName(QString::fromUtf16(m.id));
            menu->menuAction()->setObjectName(QString::fromUtf16(m.id));
        }
        actions.fill(menu, m.commands);
    }
    if (auto* main = qobject_cast<QMainWindow*>(window)) main->setMenuBar(bar);
    else if (style.layoutMenuBar) window->layout()->setMenuBar(bar);
    else window->layout()->addWidget(bar);
    return actions.toolbar(toolbar, QString::fromUtf16(style.toolbarName));
}

void FillCommandMenu(QMenu* menu, const std::vector<Command>& commands,
                     const std::function<void(const QString&)>& handle)
{
    ActionSet(menu, handle).fill(menu, commands);
}

void AddWindowCommands(QWidget* window, const std::vector<Command>& commands,
                       const std::function<void(const QString&)>& handle)
{
    ActionSet actions(window, handle);
    for (const Command& c : commands)
        if (c.caption) window->addAction(actions.of(c));
}

}  // namespace kelst
