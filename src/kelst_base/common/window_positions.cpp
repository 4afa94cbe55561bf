/*
 * Carries window geometry and splitter widths between widgets, in pixels, and ini text, in twips.
 * Saving multiplies by a twips-per-pixel factor taken from the form's logical resolution, and
 * restoring divides by it. For a top-level window the stored rectangle includes the frame while Qt
 * resizes the client area, so FrameMargins is applied in both directions. RestoreFormPosition
 * leaves its target rectangle in a dynamic property of the form; SettleRestoredPlace, called once
 * the window is visible, consumes it and corrects size and position with the frame known by then.
 */
#include "platform/outside_headers.h"

#include "common/window_positions.h"

#include "common/app_folder.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace MduWnd {

namespace {

// Text on which Val raises an error counts as 0, so a damaged entry cannot stop a window from
// opening.
double number(const QString& text)
{
    try {
        return vb::Val(text);
    } catch (const vb::Error&) {
        return 0;
    }
}

// lrint follows the current rounding mode, by default ties to even: 2.5 gives 2 and 3.5 gives 4.
// The later step from twips to pixels uses lround, which takes ties away from zero.
long roundHalfEven(double v) { return std::lrint(v); }

// The outer place RestoreFormPosition gave a window, until SettleRestoredPlace.
constexpr const char* kRestoredPlace = "kelstRestoredOuterPlace";

// May still return null when there is no primary screen either, so callers must check.
QScreen* screenOf(QWidget* form)
{
    QScreen* s = form->screen();
    return s ? s : QGuiApplication::primaryScreen();
}

// An inch has 1440 twips, so at 96 dpi a pixel is 15 twips. The lower bound of 1 keeps the
// division defined.
double twipsPerPixelX(QWidget* form) { return 1440.0 / std::max(1, form->logicalDpiX()); }
double twipsPerPixelY(QWidget* form) { return 1440.0 / std::max(1, form->logicalDpiY()); }

// A fixed-size widget has equal minimum and maximum sizes; its width and height are neither stored
// nor restored.
bool sizable(QWidget* form) { return form->minimumSize() != form->maximumSize(); }

QString num(double v) { return QString::number(v, 'g', 15); }

}  // namespace

QString WindowPosFile() { return kelst::WindowPositionsFilePath(app::Folder()); }

QMargins FrameMargins(QWidget* form)
{
    if (!form || !form->isWindow()) return {};
    auto marginsOf = [](const QWidget* w) {
        const QRect outer = w->frameGeometry(), inner = w->geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                        outer.bottom() - inner.bottom());
    };
    // A window that was on the screen keeps the frame it had, also once hidden.
    const QMargins own = marginsOf(form);
    // A visible window with no margins really has no frame, so the empty result stands and no
    // other window is consulted.
    if (!own.isNull() || form->isVisible()) return own;
    // Never on the screen yet: the window manager gives it the frame of the windows
    // that are, which a main window shown earlier in the run tells.
    QWidget* active = QApplication::activeWindow();
    if (active && active != form && active->isVisible()) {
        const QMargins m = marginsOf(active);
        if (!m.isNull()) return m;
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Popups and tooltips are passed over because they carry no window manager frame to copy.
        if (w == form || !w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) continue;
        const QMargins m = marginsOf(w);
        if (!m.isNull()) return m;
    }
    return {};
}

QRect FitIntoArea(const QRect& outer, const QRect& area)
{
    // The size is cut first so that the upper clamp bound below never falls under the lower one,
    // which std::clamp requires. With an area 1920 wide starting at 0, a window 400 wide at x 1800
    // moves to 1520.
    const int w = std::min(outer.width(), area.width());
    const int h = std::min(outer.height(), area.height());
    const int x = std::clamp(outer.x(), area.left(), area.left() + area.width() - w);
    const int y = std::clamp(outer.y(), area.top(), area.top() + area.height() - h);
    return QRect(x, y, w, h);
}

void SaveFormPosition(QWidget* form)
{
    if (!form) return;
    const QString file = WindowPosFile();
    const QString section = form->objectName();
    const double tx = twipsPerPixelX(form), ty = twipsPerPixelY(form);
    const Qt::WindowStates st = form->windowState();
    QRect g = form->geometry();
    if (form->isWindow()) {
        // The place is the outer one, frame and title bar included, as it is restored.
        // A maximised or minimised window keeps the place it goes back to.
        const bool normal = !(st & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
        const QRect back = form->normalGeometry();
        // normalGeometry is a client rectangle like geometry, so the frame is added to whichever
        // is chosen.
        g = (normal || !back.isValid() ? form->geometry() : back).marginsAdded(FrameMargins(form));
    }
    WriteIniString(section, QStringLiteral("FormTop"), file, num(g.y() * ty));
    WriteIniString(section, QStringLiteral("FormLeft"), file, num(g.x() * tx));
    if (sizable(form)) {
        WriteIniString(section, QStringLiteral("FormWidth"), file, num(g.width() * tx));
        WriteIniString(section, QStringLiteral("FormHeight"), file, num(g.height() * ty));
    }
    // Minimized wins when both flags are set, and a full-screen window without either flag is
    // stored as 0.
    const int state = (st & Qt::WindowMinimized) ? 1 : ((st & Qt::WindowMaximized) ? 2 : 0);
    WriteIniString(section, QStringLiteral("FormState"), file, QString::number(state));
}

void RestoreFormPosition(QWidget* form)
{
    if (!form) return;
    const QString file = WindowPosFile();
    const QString section = form->objectName();
    const int mode = static_cast<int>(roundHalfEven(number(ReadIniString(section, QStringLiteral("FormState"), file))));
    const QString topText = ReadIniString(section, QStringLiteral("FormTop"), file);
    // FormTop alone decides whether a place is stored; without it the left, width and height
    // entries have no effect.
    const bool noPlace = topText.isEmpty();
    const long top = roundHalfEven(number(topText));
    const long left = roundHalfEven(number(ReadIniString(section, QStringLiteral("FormLeft"), file)));

    const double tx = twipsPerPixelX(form), ty = twipsPerPixelY(form);
    QScreen* screen = screenOf(form);
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QMargins frame = FrameMargins(form);
    const QSize outerNow = form->size().grownBy(frame);

    QSize outer = outerNow;
    if (sizable(form) && !noPlace) {
        const QString wt = ReadIniString(section, QStringLiteral("FormWidth"), file);
        const QString ht = ReadIniString(section, QStringLiteral("FormHeight"), file);
        // A size that was never stored keeps the designed size.
        if (!wt.isEmpty()) outer.setWidth(static_cast<int>(std::lround(roundHalfEven(number(wt)) / tx)));
        if (!ht.isEmpty()) outer.setHeight(static_cast<int>(std::lround(roundHalfEven(number(ht)) / ty)));
    }

    if (mode == 0 || mode == 2) {
        // A window larger than the room gets offset 0 here but keeps its full size; FitIntoArea
        // trims it afterwards.
        auto centredIn = [&](const QRect& room) {
            return QRect(room.left() + (room.width() - std::min(outer.width(), room.width())) / 2,
                         room.top() + (room.height() - std::min(outer.height(), room.height())) / 2, outer.width(),
                         outer.height());
        };
        QRect target = noPlace ? centredIn(area)
                               : QRect(static_cast<int>(std::lround(left / tx)),
                                       static_cast<int>(std::lround(top / ty)), outer.width(), outer.height());
        QRect room = area;
        if (!noPlace) {
            // A stored place is where the window was: on the screen it lies on, or centred
            // on the window's own screen when it lies on none.
            QScreen* on = nullptr;
            // The first screen in Qt's list that the target touches wins, even if more of the
            // window lies on another. Full geometry is tested, so a place under a taskbar still
            // counts as on that screen.
            for (QScreen* s : QGuiApplication::screens())
                if (s->geometry().intersects(target)) {
                    on = s;
                    break;
                }
            if (on) room = on->availableGeometry();
            else target = centredIn(area);
        }
        // The whole window, frame and title bar included, lies within the room.
        target = FitIntoArea(target, room);
        // resize takes the client size while move places the outer corner of a window, hence the
        // frame is subtracted only here. The size stays at least 1 by 1.
        form->resize(target.size().shrunkBy(frame).expandedTo(QSize(1, 1)));
        form->move(target.topLeft());
        // A window not on the screen yet may not know its frame; it settles the place
        // once it does.
        form->setProperty(kRestoredPlace, target);
    } else if (mode == 1) {
        // The size is left alone and no place is remembered, so SettleRestoredPlace has nothing to
        // do for this case.
        form->move(area.topLeft());
    }
    // Set after the move and resize, so the saved place is what the window returns to when it
    // leaves the maximized state.
    if (mode == 2) form->setWindowState((form->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    else form->setWindowState(form->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
}

void SettleRestoredPlace(QWidget* form)
{
    if (!form) return;
    const QVariant saved = form->property(kRestoredPlace);
    // While the window is still hidden the remembered place is kept, so a later call can apply it.
    if (!saved.isValid() || !form->isVisible()) return;
    // Cleared before the state check: the place is used at most once, and a window found maximized
    // or minimized drops it instead of jumping back later.
    form->setProperty(kRestoredPlace, QVariant());
    if (form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    const QRect outer = saved.toRect();
    // An outer size of 800 by 600 with margins of 8 left, right and bottom and 31 on top gives a
    // client of 784 by 561.
    const QSize client = outer.size().shrunkBy(FrameMargins(form)).expandedTo(QSize(1, 1));
    if (form->size() != client) form->resize(client);
    if (form->pos() != outer.topLeft()) form->move(outer.topLeft());
}

namespace {
// Save and restore both build their key here, so the two cannot drift apart. Kind 1 ignores
// paneIndex.
QString paneKey(QSplitter* splitter, int kind, int paneIndex)
{
    if (kind == 1) return QStringLiteral("PanWidth:") + splitter->objectName();
    return QStringLiteral("SptPanesWidth:%1:%2").arg(splitter->objectName()).arg(paneIndex);
}
}  // namespace

void SavePaneWidths(QWidget* form, QSplitter* splitter, int kind, int paneIndex, const QString& section)
{
    if (!form || !splitter || (kind != 1 && kind != 2)) return;
    const QString sec = section.isEmpty() ? form->objectName() : section;
    const double tx = twipsPerPixelX(form);
    double width = 0;
    if (kind == 1) width = splitter->width() * tx;
    else {
        const QList<int> sizes = splitter->sizes();
        // An index outside the splitter writes nothing, leaving any earlier entry as it was.
        if (paneIndex < 0 || paneIndex >= sizes.size()) return;
        width = sizes[paneIndex] * tx;
    }
    WriteIniString(sec, paneKey(splitter, kind, paneIndex), WindowPosFile(), num(width));
}

void RestorePaneWidths(QWidget* form, QSplitter* splitter, int kind, int paneIndex, const QString& section)
{
    if (!form || !splitter || (kind != 1 && kind != 2)) return;
    const QString sec = section.isEmpty() ? form->objectName() : section;
    const QString text = ReadIniString(sec, paneKey(splitter, kind, paneIndex), WindowPosFile());
    // With nothing stored, the widths the form was designed with remain.
    if (text.isEmpty()) return;
    const int px = static_cast<int>(std::lround(number(text) / twipsPerPixelX(form)));
    if (kind == 1) {
        splitter->resize(px, splitter->height());
        return;
    }
    QList<int> sizes = splitter->sizes();
    if (paneIndex < 0 || paneIndex >= sizes.size()) return;
    int total = 0;
    for (int s : sizes) total += s;
    const int delta = px - sizes[paneIndex];
    sizes[paneIndex] = px;
    // The neighbour gives or takes the difference, so the splitter keeps its width.
    const int other = paneIndex + 1 < sizes.size() ? paneIndex + 1 : paneIndex - 1;
    // With panes of 200 and 600 and a stored 300, delta is 100 and the panes become 300 and 500.
    // The neighbour stops at 0, and setSizes then spreads any mismatch over the panes. A total of
    // 0 means the panes have no widths yet, so there is nothing to take from.
    if (other >= 0 && total > 0) sizes[other] = std::max(0, sizes[other] - delta);
    splitter->setSizes(sizes);
}

}  // namespace MduWnd
