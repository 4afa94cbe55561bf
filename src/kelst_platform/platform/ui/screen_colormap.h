#pragma once
// The program's windows on an X11 display take the screen's own colormap.
//
// Qt gives every window it makes a colormap of its own, even where the window has the
// screen's visual and the screen's colormap would show it the same. Tools that read a
// part of the screen with the windows in it (screen captures, magnifiers, remote
// desktops that read the screen through the X server) take all windows of one
// colormap as one region and read it through the first of them: a message box or a
// menu over a window of the program is then read through that window and comes out
// black, while the window manager's frames around it, on the screen's colormap, read
// well. With the screen's colormap the program's windows and the frames are one region
// and every window reads as it is shown.

class QGuiApplication;

namespace ui {

// From now on, each window the application makes with the screen's visual takes the
// screen's default colormap before it is shown. Does nothing on other platforms.
void UseTheScreenColormap(QGuiApplication& application);

}  // namespace ui
