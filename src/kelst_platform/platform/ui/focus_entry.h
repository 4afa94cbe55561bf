#pragma once
// Tells a real entry into a field from the field only getting the focus back.
//
// A field keeps the focus while its window is inactive: when a message box, a popup or
// another window closes, the field receives a focus-in again although the user never
// left it. A got-focus action (filling a pick list, a look-up that may show a message)
// runs once per entry; running it on that reactivation would repeat it, and an action
// that shows a message box would loop for ever.

class QEvent;
class QObject;

namespace ui {

class FocusEntry {
public:
    // Feed every focus event of the watched fields (the rest are ignored). True when the
    // event is a focus-in that enters a field: its first focus-in, or one after the
    // focus went on to another control. False for the focus coming back to the field it
    // never left (window reactivation, a closed popup).
    bool entered(QObject* field, QEvent* event);

    // As entered, but only the user's own move into a field counts (or the window's
    // move on the user's behalf, as Enter going on to the next field): a focus-in that
    // comes with the window's activation or a closed popup is never an entry, also on
    // a field the focus was moved to while the window was inactive (a run that
    // disabled the button under it, the window's first focus). Such a field counts
    // as entered from then on, so its next return is no entry either.
    bool enteredByUser(QObject* field, QEvent* event);

    // True for a focus-out that moves on to another control (not a box or popup opening).
    static bool left(QEvent* event);

    // Forgets the field last entered: its next focus-in counts as an entry.
    void reset() { current_ = nullptr; }

private:
    const QObject* current_ = nullptr;
};

}  // namespace ui
