/*
 * Builds actions that carry their command id as object name, which the lookup later compares, and
 * asks before a row insert.
 */
#include "masters/command_actions.h"

#include "platform/ui/message.h"

#include <QAction>

namespace kl_mst {

QAction* MakeCommandAction(QObject* owner, std::vector<QAction*>& actions, const QString& id,
                           const QString& caption, const std::function<void(const QString&)>& handle)
{
    auto* a = new QAction(caption, owner);
    a->setObjectName(id);
    // The lambda copies handle and id because the references may be gone when the action triggers;
    // with owner as context, the connection ends with it.
    QObject::connect(a, &QAction::triggered, owner, [handle, id] { handle(id); });
    actions.push_back(a);
    return a;
}

QAction* FindCommandAction(const std::vector<QAction*>& actions, const QString& id)
{
    // With duplicate ids the one added first wins.
    for (QAction* a : actions)
        if (a->objectName() == id) return a;
    return nullptr;
}

bool ConfirmRowInsert(int row, bool lastRowHoldsData)
{
    if (lastRowHoldsData) {
        ui::MsgBox(QStringLiteral("最終行にデータがあるため、行を挿入できません。"), ui::vbExclamation);
        return false;
    }
    return ui::MsgBox(QStringLiteral("%1行目に行を挿入しても良いですか？").arg(row), ui::vbQuestion | ui::vbOKCancel) ==
           ui::vbOK;
}

}  // namespace kl_mst
