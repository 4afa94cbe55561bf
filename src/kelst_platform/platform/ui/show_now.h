#pragma once
// Showing a window so that it is on the screen before long work without event
// processing begins, or before a message box is shown over it.

class QWidget;

namespace ui {

// Shows the window and lets the window system map and paint it: events are processed
// until the window is exposed (for at most a moment), then it is painted at once.
void ShowNow(QWidget* window, bool maximised = false);

}  // namespace ui
