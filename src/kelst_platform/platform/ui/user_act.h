#pragma once
// One act of the user: a key, a click, a window closed (by its close box, by a command
// or because the program ends). Everything the program does in answer to the event,
// however many events it sends on the way (the windows a closing frame closes, the
// focus a click moves), belongs to that act. A modal box or dialog the act shows runs
// an event loop of its own: what the user does there is an act of its own, and the
// first act goes on when it returns. Whoever says something about the act (a file
// that failed) can ask which act it is in, to say it once for the act.

#include <QtGlobal>

class QEvent;

namespace ui {

// The act the program is answering: 0 while it answers none (its own timers, its start
// before the first event), else a number no other act had.
quint64 CurrentAct();
// Whether the act of that number is going on (the current one, or one a box of the
// current one was shown from).
bool ActGoingOn(quint64 act);

// Whether the event is the user's (a key, a mouse button, a shortcut, a close).
bool IsUserEvent(const QEvent& event);

// Begins an act for a user event unless one is going on in this event loop (the event
// is then part of it); the act ends with the scope. GuardedApplication::notify holds
// one around every event; a test holds one where it acts as the user acts.
class UserActScope {
public:
    explicit UserActScope(const QEvent& event);
    // An act whatever the event: the program's end asked by the session, a test.
    UserActScope();
    ~UserActScope();
    UserActScope(const UserActScope&) = delete;
    UserActScope& operator=(const UserActScope&) = delete;

private:
    bool began_ = false;
};

}  // namespace ui
