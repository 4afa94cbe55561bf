// Menu and toolbar commands of the master windows: named actions that report their id.

#include "masters/command_actions.h"

#include <QAction>
#include <QObject>

#include <gtest/gtest.h>

// Builds two actions through MakeCommandAction with one shared handler, then checks that they join
// the caller's vector, can be found again by id, and hand that id to the handler when triggered.
TEST(CommandActions, TriggeringPassesTheIdAndTheActionIsFoundByIt)
{
    QObject owner;
    std::vector<QAction*> actions;
    QStringList handled;
    auto handle = [&handled](const QString& id) { handled << id; };
    QAction* back = kl_mst::MakeCommandAction(&owner, actions, QStringLiteral("ID_戻る"), QStringLiteral("戻る"), handle);
    QAction* insert =
        kl_mst::MakeCommandAction(&owner, actions, QStringLiteral("ID_行挿入"), QStringLiteral("行挿入"), handle);

    EXPECT_EQ(back->text(), QStringLiteral("戻る"));
    EXPECT_EQ(back->parent(), &owner);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(kl_mst::FindCommandAction(actions, QStringLiteral("ID_行挿入")), insert);
    EXPECT_EQ(kl_mst::FindCommandAction(actions, QStringLiteral("ID_行削除")), nullptr);

    // Triggered in the reverse of creation order, so the expected list shows that an action
    // reports its own id and not its position.
    insert->trigger();
    back->trigger();
    EXPECT_EQ(handled, (QStringList{QStringLiteral("ID_行挿入"), QStringLiteral("ID_戻る")}));
}
