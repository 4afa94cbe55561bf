#include "common/command_bars.h"

#include <QAction>
#include <QLayout>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>

#include <map>

namespace kelst {

QToolBar* AddCommandBars(QWidget* window, const std::vector<CommandMenu>& menus, const std::vector<Command>& toolbar,
                         const std::function<void(const QString&)>& handle)
{
    std::map<QString, QAction*> actions;
    auto action = [&](const Command& c) {
        const QString tool = QString::fromUtf16(c.id);
        if (auto found = actions.find(tool); found != actions.end()) return found->second;
        auto* a = new QAction(QString::fromUtf16(c.caption), window);
        a->setObjectName(tool);
        QObject::connect(a, &QAction::triggered, window, [handle, tool] { handle(tool); });
        actions.emplace(tool, a);
        return a;
    };
    auto* bar = new QMenuBar(window);
    for (const CommandMenu& m : menus) {
        QMenu* menu = bar->addMenu(QString::fromUtf16(m.title));
        for (const Command& c : m.commands) {
            if (c.caption) menu->addAction(action(c));
            else menu->addSeparator();
        }
    }
    window->layout()->addWidget(bar);
    auto* tools = new QToolBar(window);
    tools->setObjectName(QStringLiteral("SSActiveToolBars1"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const Command& c : toolbar) {
        if (c.caption) tools->addAction(action(c));
        else tools->addSeparator();
    }
    window->layout()->addWidget(tools);
    return tools;
}

}  // namespace kelst
