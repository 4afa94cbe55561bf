#include "masters/command_actions.h"

#include <QAction>

namespace kl_mst {

QAction* MakeCommandAction(QObject* owner, std::vector<QAction*>& actions, const QString& id,
                           const QString& caption, const std::function<void(const QString&)>& handle)
{
    auto* a = new QAction(caption, owner);
    a->setObjectName(id);
    QObject::connect(a, &QAction::triggered, owner, [handle, id] { handle(id); });
    actions.push_back(a);
    return a;
}

QAction* FindCommandAction(const std::vector<QAction*>& actions, const QString& id)
{
    for (QAction* a : actions)
        if (a->objectName() == id) return a;
    return nullptr;
}

}  // namespace kl_mst
