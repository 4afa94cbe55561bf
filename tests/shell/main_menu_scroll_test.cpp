// The main menu scrolls only what it holds: on a screen of 1366 × 768 every button
// shows and neither scroll bar offers room the menu does not fill.

#include "shell_fixture.h"

#include "shell/kl_main.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace main_menu_scroll_test {

class MainMenuScrollTest : public shellfixture::ShellTest {};

TEST_F(MainMenuScrollTest, NoScrollBarsOverEmptyRoom)
{
    kl_main menu;
    // The menu's place in the main frame of a 1366 × 768 screen.
    menu.resize(1366, 680);
    menu.show();
    QCoreApplication::processEvents();
    auto* area = menu.findChild<QScrollArea*>(QStringLiteral("SSScroll1"));
    ASSERT_NE(area, nullptr);
    for (const auto& [name, bar] :
         {std::pair{"vertical", area->verticalScrollBar()}, std::pair{"horizontal", area->horizontalScrollBar()}}) {
        EXPECT_EQ(bar->maximum(), 0) << name;
        EXPECT_FALSE(bar->isVisible()) << name;
    }
    // Every button of the menu still lies inside what is shown.
    const QRect shown = area->viewport()->rect();
    for (QPushButton* b : area->widget()->findChildren<QPushButton*>()) {
        if (!b->isVisibleTo(area->widget())) continue;
        const QRect at(b->mapTo(area->viewport(), QPoint(0, 0)), b->size());
        EXPECT_TRUE(shown.contains(at)) << b->text().toStdString();
    }
}

}  // namespace main_menu_scroll_test
