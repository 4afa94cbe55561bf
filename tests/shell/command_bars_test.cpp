// The command bars every window builds with the kit: one action per tool id, named
// by it and reporting it; the style's names and places; pop-up menus and commands
// on no bar.

#include "kit/command_bars.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace command_bars_test {

namespace {

// Separators come out as "|", so one list comparison checks both the titles and where the
// separators stand. Hidden actions are listed too.
QStringList TitlesOf(const QList<QAction*>& actions)
{
    QStringList titles;
    for (QAction* a : actions) titles << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return titles;
}

}  // namespace

TEST(CommandBars, MenuAndToolbarShareOneActionThatReportsItsId)
{
    QWidget window;
    new QVBoxLayout(&window);
    QStringList handled;
    // An empty entry {} makes a separator, as the expected "|" below shows. The two commands stand
    // in opposite order in the menu and on the toolbar, so the shared action must turn up last in
    // one and first in the other.
    QToolBar* tools = kelst::AddCommandBars(
        &window, {{u"ﾌｧｲﾙ(&F)", {{u"印刷", u"ID_印刷"}, {}, {u"戻る", u"ID_戻る"}}}},
        {{u"戻る", u"ID_戻る"}, {}, {u"印刷", u"ID_印刷"}}, [&handled](const QString& id) { handled << id; });

    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->objectName(), QStringLiteral("SSActiveToolBars1"));
    EXPECT_EQ(TitlesOf(tools->actions()),
              (QStringList{QStringLiteral("戻る"), QStringLiteral("|"), QStringLiteral("印刷")}));
    // The search stops at direct children, so it finds the action only if the window itself owns
    // it, not the toolbar or the menu. The pointer comparisons that follow then prove that both
    // bars hold this same object.
    auto* back = window.findChild<QAction*>(QStringLiteral("ID_戻る"), Qt::FindDirectChildrenOnly);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(tools->actions().first(), back);
    auto* bar = window.findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->actions().first()->menu()->actions().last(), back);
    // Without style options the bars are ordinary items of the window's layout, the menu bar above
    // the toolbar.
    EXPECT_EQ(window.layout()->indexOf(bar), 0);
    EXPECT_EQ(window.layout()->indexOf(tools), 1);

    // Each trigger must add exactly one id. An action connected once per bar would report twice
    // and lengthen the list.
    window.findChild<QAction*>(QStringLiteral("ID_印刷"))->trigger();
    back->trigger();
    EXPECT_EQ(handled, (QStringList{QStringLiteral("ID_印刷"), QStringLiteral("ID_戻る")}));
}

// What the user sees of a toolbar whose window hides some of its tools: each
// shown tool, and a separator only where a shown tool follows a shown tool.
static QStringList ShownOn(const QToolBar* tools)
{
    QStringList shown;
    // The visible flag of an action does not depend on its window being on screen, so this works
    // although the test never shows the window. A separator has a flag of its own, which has to
    // follow the tools around it.
    for (QAction* a : tools->actions())
        if (a->isVisible()) shown << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return shown;
}

TEST(CommandBars, AToolHiddenTakesItsSeparatorAlong)
{
    QWidget window;
    new QVBoxLayout(&window);
    // SetApart puts a separator between neighbouring tools, so five tools give the four "|" of the
    // full text.
    QToolBar* tools = kelst::AddCommandBars(&window, {},
                                            kelst::SetApart({{u"戻る", u"ID_戻る"},
                                                             {u"一覧表示", u"ID_一覧表示"},
                                                             {u"一覧非表示", u"ID_一覧非表示"},
                                                             {u"前の宅地", u"ID_前の宅地"},
                                                             {u"地図表示", u"ID_地図表示"}}),
                                            [](const QString&) {});
    auto tool = [&](const char* id) { return window.findChild<QAction*>(QString::fromUtf8(id)); };
    const QString all = QStringLiteral("戻る|一覧表示|一覧非表示|前の宅地|地図表示");
    EXPECT_EQ(ShownOn(tools).join(QString()), all);

    // The cases cover a gap of two tools in the middle, one tool in the middle, the first, the
    // last and all of them. Hiding the middle two must leave two of the four separators, not a run
    // of three between 戻る and 前の宅地.
    const struct {
        std::vector<const char*> hidden;
        const char* shown;
    } cases[] = {
        {{"ID_一覧表示", "ID_一覧非表示"}, "戻る|前の宅地|地図表示"},
        {{"ID_一覧表示"}, "戻る|一覧非表示|前の宅地|地図表示"},
        {{"ID_戻る"}, "一覧表示|一覧非表示|前の宅地|地図表示"},
        {{"ID_地図表示"}, "戻る|一覧表示|一覧非表示|前の宅地"},
        {{"ID_戻る", "ID_一覧表示", "ID_一覧非表示", "ID_前の宅地", "ID_地図表示"}, ""},
    };
    for (const auto& c : cases) {
        for (const char* id : c.hidden) tool(id)->setVisible(false);
        EXPECT_EQ(ShownOn(tools).join(QString()), QString::fromUtf8(c.shown)) << c.shown;
        // The cases share one toolbar, so each must bring every tool and separator back before the
        // next one starts.
        for (const char* id : c.hidden) tool(id)->setVisible(true);
        EXPECT_EQ(ShownOn(tools).join(QString()), all) << c.shown;
    }
}

TEST(CommandBars, TheStyleNamesTheBarsAndPlacesTheMenuBar)
{
    QWidget window;
    new QVBoxLayout(&window);
    // The menu bar gets the name that the toolbar bears by default, so the toolbar is given
    // another. The second menu has no title and begins with a separator.
    QToolBar* tools = kelst::AddCommandBars(
        &window,
        {{u"ﾌｧｲﾙ(&F)", {{u"戻る", u"ID_戻る"}}, u"ID_ﾌｧｲﾙ"}, {nullptr, {{}, {u"マスタ登録(&F1)", u"ID_マスタ登録"}}}},
        {{u"戻る", u"ID_戻る"}}, [](const QString&) {},
        {.menusInWindow = true,
         .layoutMenuBar = true,
         .menuBarName = u"SSActiveToolBars1",
         .toolbarName = u"ToolBar1"});

    auto* bar = window.findChild<QMenuBar*>(QStringLiteral("SSActiveToolBars1"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isNativeMenuBar());
    // With layoutMenuBar the bar sits in the layout's own menu bar slot instead of being its first
    // item.
    EXPECT_EQ(window.layout()->menuBar(), bar);
    EXPECT_EQ(tools->objectName(), QStringLiteral("ToolBar1"));
    // A menu without a title puts its commands on the menu bar itself.
    EXPECT_EQ(TitlesOf(bar->actions()),
              (QStringList{QStringLiteral("ﾌｧｲﾙ(&F)"), QStringLiteral("|"), QStringLiteral("マスタ登録(&F1)")}));
    // The id names the menu and its entry on the menu bar.
    auto* file = window.findChild<QMenu*>(QStringLiteral("ID_ﾌｧｲﾙ"));
    ASSERT_NE(file, nullptr);
    // A menu and the action that opens it are separate objects, so the name has to be set on both.
    EXPECT_EQ(file->menuAction()->objectName(), QStringLiteral("ID_ﾌｧｲﾙ"));
}

TEST(CommandBars, PopUpMenusAndWindowCommandsHoldTheirOwnActions)
{
    QWidget window;
    QStringList handled;
    const auto handle = [&handled](const QString& id) { handled << id; };
    auto* popUp = new QMenu(&window);
    kelst::FillCommandMenu(popUp, kelst::SetApart({{u"記憶", u"ID_記憶"}, {u"クリア", u"ID_クリア"}}), handle);
    kelst::AddWindowCommands(&window, {{u"マスタ登録(&F1)", u"ID_マスタ登録"}}, handle);

    EXPECT_EQ(TitlesOf(popUp->actions()),
              (QStringList{QStringLiteral("記憶"), QStringLiteral("|"), QStringLiteral("クリア")}));
    // The menu owns its actions, so they are deleted together with it.
    EXPECT_EQ(popUp->actions().first()->parent(), popUp);
    auto* master = window.findChild<QAction*>(QStringLiteral("ID_マスタ登録"), Qt::FindDirectChildrenOnly);
    ASSERT_NE(master, nullptr);
    // A command on no bar must still be among the window's actions, since Qt handles an action's
    // shortcut only through a widget it was added to.
    EXPECT_TRUE(window.actions().contains(master));

    popUp->actions().last()->trigger();
    master->trigger();
    EXPECT_EQ(handled, (QStringList{QStringLiteral("ID_クリア"), QStringLiteral("ID_マスタ登録")}));
}

TEST(CommandBars, AToolbarWaitsForItsPlaceOrTakesTheMainWindows)
{
    // A window without a layout yet places the toolbar itself.
    QWidget window;
    QToolBar* tools = kelst::AddToolbar(&window, {{u"戻る", u"ID_戻る"}}, [](const QString&) {});
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->parentWidget(), &window);
    // Here the toolbar owns its action, whereas AddCommandBars gives shared actions to the window.
    EXPECT_EQ(tools->actions().first()->parent(), tools);

    // A main window takes the bars as its menu bar and a fixed toolbar.
    QMainWindow main;
    QToolBar* mainTools = kelst::AddCommandBars(&main, {{u"ﾌｧｲﾙ(&F)", {{u"戻る", u"ID_戻る"}}}},
                                                {{u"戻る", u"ID_戻る"}}, [](const QString&) {});
    // QMainWindow::menuBar() creates an empty bar when there is none, so only the count shows that
    // the menu went into it.
    EXPECT_EQ(main.menuBar()->actions().size(), 1);
    EXPECT_EQ(main.toolBarArea(mainTools), Qt::TopToolBarArea);
    EXPECT_FALSE(mainTools->isMovable());
    EXPECT_EQ(mainTools->windowTitle(), QStringLiteral("SSActiveToolBars1"));
}

}  // namespace command_bars_test
