/*
 * On an X11 display, an event filter on the application catches each native window as it is
 * created and, if its visual is the screen's, switches it to the screen's default colormap. On
 * other platforms, or in a build without XCB, no filter is installed. Windows created before the
 * call keep the colormap they have.
 */
#include "platform/outside_headers.h"

#include "platform/ui/screen_colormap.h"

#include <QGuiApplication>

#if defined(KELST_HAVE_XCB)
#include <QEvent>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace ui {

#if defined(KELST_HAVE_XCB)
namespace {

// Gives the window the default colormap of its screen where the window has that
// screen's visual; a window of another visual (an OpenGL or translucent one) keeps
// the colormap made for it.
void takeTheScreenColormap(xcb_connection_t* connection, xcb_window_t window)
{
    // Both requests go out before either reply is awaited, so the two questions cost about one
    // round trip to the server.
    const xcb_get_window_attributes_cookie_t attributesAsked = xcb_get_window_attributes(connection, window);
    const xcb_get_geometry_cookie_t geometryAsked = xcb_get_geometry(connection, window);
    // A failed request gives a null reply, and the window is then left as it is.
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, attributesAsked, nullptr);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, geometryAsked, nullptr);
    if (attributes && geometry) {
        for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem;
             xcb_screen_next(&it)) {
            const xcb_screen_t* screen = it.data;
            // The geometry reply names the root of the window's screen, which picks the right one
            // where the display has several.
            if (screen->root != geometry->root) continue;
            // X11 accepts a colormap only for a window of the same visual, so the visuals are
            // compared first.
            if (attributes->visual == screen->root_visual && attributes->colormap != screen->default_colormap) {
                const uint32_t colormap = screen->default_colormap;
                xcb_change_window_attributes(connection, window, XCB_CW_COLORMAP, &colormap);
                // XCB buffers requests; without the flush the change could reach the server late.
                xcb_flush(connection);
            }
            break;
        }
    }
    // XCB replies are allocated with malloc and belong to the caller; free accepts the null ones.
    std::free(attributes);
    std::free(geometry);
}

class ScreenColormapFilter : public QObject {
public:
    ScreenColormapFilter(QObject* parent, xcb_connection_t* connection) : QObject(parent), connection_(connection) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Sent to a window once its native window is made, before it is shown.
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated) {
            if (auto* window = qobject_cast<QWindow*>(watched))
                takeTheScreenColormap(connection_, static_cast<xcb_window_t>(window->winId()));
        }
        return false;
    }

private:
    xcb_connection_t* connection_;
};

}  // namespace
#endif

void UseTheScreenColormap(QGuiApplication& application)
{
#if defined(KELST_HAVE_XCB)
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = application.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    // A filter on the application sees the events of its windows, so one is enough; as the
    // application's child it is deleted with it.
    application.installEventFilter(new ScreenColormapFilter(&application, x11->connection()));
#else
    (void)application;
#endif
}

}  // namespace ui
