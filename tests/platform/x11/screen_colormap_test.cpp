// The program's windows on an X11 display. CTest runs this program under xvfb-run;
// without an X11 display the tests say so and skip.

#include "platform/ui/screen_colormap.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace screen_colormap_test {

struct NativeLook {
    xcb_colormap_t colormap = 0;
    xcb_visualid_t visual = 0;
};

xcb_connection_t* connection() { return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection(); }

const xcb_screen_t* firstScreen() { return xcb_setup_roots_iterator(xcb_get_setup(connection())).data; }

NativeLook lookOf(const QWidget& widget)
{
    NativeLook look;
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
        connection(), xcb_get_window_attributes(connection(), static_cast<xcb_window_t>(widget.winId())), nullptr);
    if (reply) {
        look.colormap = reply->colormap;
        look.visual = reply->visual;
    }
    std::free(reply);
    return look;
}

void waitUntilExposed(const QList<QWidget*>& widgets)
{
    QElapsedTimer timer;
    timer.start();
    auto allExposed = [&] {
        for (QWidget* w : widgets)
            if (!w->windowHandle() || !w->windowHandle()->isExposed()) return false;
        return true;
    };
    while (!allExposed() && timer.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 50);
}

class ScreenColormapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X11 display (CTest runs this program under xvfb-run)";
        static const bool installed = [] {
            ui::UseTheScreenColormap(*qApp);
            return true;
        }();
        (void)installed;
    }
};

// The case screen captures read black: a question box and a menu over a large window.
// Each of them, and the window, must be on the screen's colormap, as the window
// manager's frames are.
TEST_F(ScreenColormapTest, AWindowItsQuestionBoxAndItsMenuTakeTheScreenColormap)
{
    QMainWindow main;
    main.resize(900, 600);
    main.show();
    QMessageBox box(QMessageBox::Question, QStringLiteral("カルネアン"), QStringLiteral("一括複写しますか？"),
                    QMessageBox::Yes | QMessageBox::No, &main);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    QMenu menu;
    menu.addAction(QStringLiteral("記憶"));
    menu.addAction(QStringLiteral("貼り付け"));
    menu.popup(main.geometry().center());
    waitUntilExposed({&main, &box, &menu});

    const xcb_screen_t* screen = firstScreen();
    for (QWidget* widget : QList<QWidget*>{&main, &box, &menu}) {
        SCOPED_TRACE(widget->metaObject()->className());
        const NativeLook look = lookOf(*widget);
        ASSERT_EQ(look.visual, screen->root_visual);
        EXPECT_EQ(look.colormap, screen->default_colormap);
    }
    menu.close();
    box.close();
}

// A window of another visual (a translucent one) cannot take the screen's colormap:
// it keeps the one made for its visual and still shows.
TEST_F(ScreenColormapTest, ATranslucentWindowKeepsTheColormapOfItsOwnVisual)
{
    QWidget translucent;
    translucent.setAttribute(Qt::WA_TranslucentBackground);
    translucent.resize(200, 100);
    translucent.show();
    waitUntilExposed({&translucent});

    const xcb_screen_t* screen = firstScreen();
    const NativeLook look = lookOf(translucent);
    if (look.visual == screen->root_visual) GTEST_SKIP() << "this display has no visual with an alpha channel";
    EXPECT_NE(look.colormap, screen->default_colormap);
    EXPECT_NE(look.colormap, 0u);
    EXPECT_TRUE(translucent.windowHandle()->isExposed());
}

}  // namespace screen_colormap_test
