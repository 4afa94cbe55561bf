#pragma once
// Window places and splitter pane widths in WindowPos.ini of the application
// folder, one section per window (named after the window's object name), in twips
// at the screen's logical resolution.

#include <QMargins>
#include <QRect>
#include <QString>

class QWidget;
class QSplitter;

namespace MduWnd {

// FormTop, FormLeft, FormWidth and FormHeight (the last two only for a window
// whose size the user can change) and FormState (0 normal, 1 minimized,
// 2 maximized). A top-level window's place is its outer one, frame and title bar
// included; a maximized or minimized one stores the place it returns to. Failures
// are ignored.
void SaveFormPosition(QWidget* form);

// Puts the window at its saved place: centred when none is saved, at the top-left
// corner when it was saved minimized, maximized (over its saved place) when it was
// saved maximized. The whole window, frame and title bar included, lies within the
// available area of the screen its place is on: a place too large is made smaller,
// one partly off the area moves in. A saved place that lies off every screen is
// centred on the window's screen instead.
void RestoreFormPosition(QWidget* form);

// Once a restored window is on the screen and its frame is known: the outer place
// RestoreFormPosition gave it, applied again with that frame (before it was shown,
// the frame was a guess). Nothing for a window maximized or minimized meanwhile or
// restored by nothing.
void SettleRestoredPlace(QWidget* form);

// The frame around a top-level window's client area: its own once it has been on
// the screen, before that the frame of a window that is (the window manager gives
// them the same); none for a child or when no window shows one.
QMargins FrameMargins(QWidget* form);

// The outer rectangle moved, and made smaller where it must, to lie within area.
QRect FitIntoArea(const QRect& outer, const QRect& area);

// The whole splitter's width (kind 1) or the width of pane paneIndex (kind 2),
// under the key PanWidth:<name> or SptPanesWidth:<name>:<pane>. An empty section
// means the form's name.
void SavePaneWidths(QWidget* form, QSplitter* splitter, int kind, int paneIndex, const QString& section);
void RestorePaneWidths(QWidget* form, QSplitter* splitter, int kind, int paneIndex, const QString& section);

// Path of WindowPos.ini in the application folder.
QString WindowPosFile();

}  // namespace MduWnd
