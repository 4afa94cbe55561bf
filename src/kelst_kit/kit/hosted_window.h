#pragma once
// How a work window hosted in the main frame opens and closes: maximised and then
// shown by its Disp; closed once, keeping what it keeps, with the main menu back
// unless the program is ending.

#include "kit/work_windows.h"

#include <QString>

#include <functional>

class QCloseEvent;

namespace app {

// Hosts the window, maximises it and calls its Disp.
template <class Window>
void HostMaximised(Window* window)
{
    HostWindow(window);
    window->showMaximized();
    window->Disp();
}

// Brings the main menu back: the window registered as "kl_main".
void ShowMainMenu();

// The first close runs keep and then brings the main menu back unless the program
// is ending; a later close is only accepted.
void CloseHostedWindow(QCloseEvent* event, bool& closed, const std::function<void()>& keep);

// As CloseHostedWindow, but mayLeave is asked first: false keeps the window open (the
// close is ignored and a later close asks again). So also while the program ends: a
// window that stays (a save the user asked for was refused) calls the end off.
void CloseHostedWindowIf(QCloseEvent* event, bool& closed, const std::function<bool()>& mayLeave,
                         const std::function<void()>& keep);

// The question before leaving unsaved changes: はい saves, いいえ throws the changes
// away, キャンセル goes back to the window. True when the window may go on (saved, or
// thrown away); a save refused for what the window holds keeps the window (and calls
// off the program's end). A save its file refused goes as SaveOrLeaveUnsaved says.
// While the program ends only はい and いいえ are offered: the user asked to end it.
bool AskToSaveBeforeLeaving(const QString& question, const std::function<bool()>& save);
// The same for a window with guarded fields (kit/field_guard.h): はい saves only when
// the window's fields hold nothing it must not act on; else the box of the field is
// said and the window stays.
bool AskToSaveBeforeLeaving(QWidget* window, const QString& question, const std::function<bool()>& save);

// A save before leaving what (a record, a table, the window; "…を保存しますか？" names
// it): true when it may be left. A save refused because its file cannot be opened or
// written (damaged past repair, read-only, no room on the disk, held elsewhere: a file
// fault of the database layer, jet::FileFaultCount) never holds the user, who cannot
// put the file right from the window: the save has said the cause, and the user is
// asked, naming the cause again, whether to go on without saving what; はい leaves it
// unsaved (so also at the program's end), いいえ stays. Asked each time the user
// leaves. Any other refusal keeps the window as before.
bool SaveOrLeaveUnsaved(const QString& what, const std::function<bool()>& save);
// The question itself: why (the lines that say why what cannot be saved), then whether
// to go on without saving what ("…を保存しないで続けますか？（変更は失われます）", while
// the program ends "…を保存しないで終了しますか？"); はい/いいえ, いいえ first. True on はい.
bool AskToLeaveUnsaved(const QString& what, const QString& why);
// The same for a window that saves at every close and goes whatever else its save
// answers (it says its own refusals): only a save its file refused asks, and いいえ
// keeps the window.
bool SaveOnLeaving(const QString& what, const std::function<bool()>& save);

}  // namespace app
