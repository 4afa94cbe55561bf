#pragma once
// Window places and splitter pane widths in WindowPos.ini of the application
// folder, one section per window (named after the window's object name), in twips
// at the screen's logical resolution.

#include <QString>

class QWidget;
class QSplitter;

namespace MduWnd {

// FormTop, FormLeft, FormWidth and FormHeight (the last two only for a window
// whose size the user can change) and FormState (0 normal, 1 minimized,
// 2 maximized). Failures are ignored.
void SaveFormPosition(QWidget* form);

// Puts the window at its saved place: centred when none is saved, clamped to the
// screen, at the top-left corner when it was saved minimized, maximized when it
// was saved maximized. A saved place that lies off every screen is centred on the
// window's screen instead.
void RestoreFormPosition(QWidget* form);

// The whole splitter's width (kind 1) or the width of pane paneIndex (kind 2),
// under the key PanWidth:<name> or SptPanesWidth:<name>:<pane>. An empty section
// means the form's name.
void SavePaneWidths(QWidget* form, QSplitter* splitter, int kind, int paneIndex, const QString& section);
void RestorePaneWidths(QWidget* form, QSplitter* splitter, int kind, int paneIndex, const QString& section);

// Path of WindowPos.ini in the application folder.
QString WindowPosFile();

}  // namespace MduWnd
