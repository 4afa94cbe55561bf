#pragma once
// The program's list of windows that open by name. Only the program's start (and the
// tests that run the program's windows) include this header; a window never does.

namespace app {

// Registers every window of the program with the window registry; once at start.
void RegisterProgramWindows();

}  // namespace app
