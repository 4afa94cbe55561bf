#pragma once
// A number box whose value changes only by what the user types into it: the mouse
// wheel, the up and down keys, its arrows and the step entries of its right-click
// menu do not step it. A code or a row number stepped by the wheel over the box would
// change what the window reads or writes with nothing typed and nothing left.

class QAbstractSpinBox;

namespace controls {

// The box keeps what is typed into it; the wheel scrolls what lies under the box
// instead, and the right-click menu is the one of its text (undo, cut, copy, paste,
// delete, select all).
void StepOnlyByTyping(QAbstractSpinBox* box);

// Whether StepOnlyByTyping was given to the box.
bool StepsOnlyByTyping(const QAbstractSpinBox* box);

}  // namespace controls
