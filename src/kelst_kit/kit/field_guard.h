#pragma once
// Fields whose value a window must not act on as it stands: a code its master does
// not hold, a name that is not the code's. Such a field is guarded, and the guard is
// asked before the window does anything with what its fields hold:
//
// - every command of the window's bars (kit/command_bars.h) but those that only leave
//   the window or help the user (IsLeavingCommand);
// - every button of the window clicked or pressed by the user, but the buttons
//   declared as leaving where they are made (LeavingButton);
// - the save of the question before leaving unsaved changes (AskToSaveBeforeLeaving
//   with the window);
// - whatever the window itself runs on Enter, reading the guard first.
//
// A guard settles its field: it takes what was typed, and answers false for a value the
// window must not act on, which it has then said in a box once, with the user taken
// back to the field. A command asked while a guard answers false runs nothing.
//
// The guard belongs to its field (a child of it), so the guards of a window are found
// under the window; a window gets the rule by giving each such field its guard.

#include <QList>
#include <QObject>
#include <QString>

class QWidget;

namespace kelst {

class FieldGuard : public QObject {
    Q_OBJECT
public:
    // field: the control the value is typed into (a child of it owns the guard).
    explicit FieldGuard(QWidget* field);
    ~FieldGuard() override;

    // Takes the value typed into the field. False when the window must not act on what
    // the field holds: said once in a box, and the user taken back to the field.
    virtual bool Settle() = 0;
    // Whether the field holds a value the window must not act on, without saying it.
    virtual bool Holding() const = 0;

    QWidget* Field() const { return field_; }

private:
    QWidget* field_;
};

// Settles every guard of the fields under window, in the order the fields were made;
// the first that answers false stops the rest. True when none holds a value the
// window must not act on. Guards of fields the user cannot reach now (hidden or
// disabled) are settled too: their value is read as well.
bool SettleFields(QWidget* window);

// SettleFields for the window control belongs to: its top-level window, or the work
// window hosted in the main frame that holds it.
bool SettleFieldsOfWindow(QWidget* control);

// One act settles the fields once: while an act runs whose fields were settled before it
// (a command of the window's bars), the act's own settles of that window find them
// settled and read nothing again. A settle that refused ends the act, so none follows it.
class SettledAct {
public:
    // control: a control of the window (its top-level window, or the hosted work window).
    explicit SettledAct(QWidget* control);
    ~SettledAct();
    SettledAct(const SettledAct&) = delete;
    SettledAct& operator=(const SettledAct&) = delete;

private:
    QWidget* window_;
};

// Whether any guard under window holds such a value (nothing is said).
bool AnyFieldHolding(const QWidget* window);

// The guards under window.
QList<FieldGuard*> FieldGuards(const QWidget* window);

// An action that settles the window's fields itself before its command runs (the
// command bars' actions): the button showing it does not settle them a second time.
void MarkSettlingCommand(QObject* action);

// Commands that leave a window or only help the user, run whatever its fields hold.
bool IsLeavingCommand(const QString& toolId);

// A button that leaves its window (戻る, 閉じる, キャンセル, 終了, 中止) or only helps runs
// whatever the fields hold. It is declared so where it is made, not known by its
// caption: LeavingButton(new QPushButton(…)) or SetLeavingButton on a button made
// elsewhere (a tool button of a leaving command).
void SetLeavingButton(QWidget* button);

template <class Button>
Button* LeavingButton(Button* button)
{
    SetLeavingButton(button);
    return button;
}

// Whether the button was declared as leaving.
bool IsLeavingButton(const QWidget* button);

}  // namespace kelst
