#pragma once
// The last guard of the event loop: a failure that no command caught is shown in
// the fatal-error box, as the windows' own error handlers show theirs, and the
// program goes on.

namespace ZkGlobal {

// From now on a failure that reaches the event loop of a ui::GuardedApplication
// shows in the fatal-error box (ShowFatalError).
void ShowFatalErrorsFromTheEventLoop();

}  // namespace ZkGlobal
