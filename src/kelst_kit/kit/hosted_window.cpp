#include "platform/outside_headers.h"

#include "kit/hosted_window.h"

#include "kit/field_guard.h"

#include "common/form_utilities.h"

#include "platform/jet/jet.h"
#include "platform/ui/message.h"

#include <QCloseEvent>

namespace app {

void ShowMainMenu() { OpenWorkWindow(QStringLiteral("kl_main")); }

void CloseHostedWindow(QCloseEvent* event, bool& closed, const std::function<void()>& keep)
{
    if (closed) {
        event->accept();
        return;
    }
    closed = true;
    const bool ending = ProgramEnding();
    keep();
    event->accept();
    if (!ending) ShowMainMenu();
}

void CloseHostedWindowIf(QCloseEvent* event, bool& closed, const std::function<bool()>& mayLeave,
                         const std::function<void()>& keep)
{
    if (!closed && !mayLeave()) {
        event->ignore();
        return;
    }
    CloseHostedWindow(event, closed, keep);
}

namespace {

// What a question "…を保存しますか？" asks to save.
QString savedThingOf(const QString& question)
{
    const QString asked = QStringLiteral("を保存しますか？");
    const QString what = question.endsWith(asked) ? question.left(question.size() - asked.size()).trimmed() : QString();
    return what.isEmpty() ? QStringLiteral("変更した内容") : what;
}

}  // namespace

namespace {

// After a save its file refused: whether the user goes on without it. A folder or
// file the user can put right is named with what to do (ZkGlobal::FileStateText).
bool leaveUnsaved(const QString& what)
{
    const vb::Error cause = jet::LastFileFault();
    const QString state = ZkGlobal::FileStateText(cause.number(), jet::LastFileFaultFile());
    return AskToLeaveUnsaved(what, what + QStringLiteral("を保存できません。\r\n") + state +
                                       QStringLiteral("\r\nｴﾗｰ番号：") + QString::number(cause.number()) +
                                       QStringLiteral("\r\nｴﾗｰ原因：") + cause.description());
}

// The save on the way out: a file that refuses it is said by the question alone, which
// names the cause, not first by a box of its own.
bool saveOnTheWayOut(const std::function<bool()>& save)
{
    const ZkGlobal::FileFaultsToTheQuestion toTheQuestion;
    return save();
}

}  // namespace

bool AskToLeaveUnsaved(const QString& what, const QString& why)
{
    const QString question = why + QStringLiteral("\r\n\r\n") + what +
                             (ProgramEnding() ? QStringLiteral("を保存しないで終了しますか？")
                                              : QStringLiteral("を保存しないで続けますか？（変更は失われます）"));
    return ui::MsgBox(question, ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2) == ui::vbYes;
}

bool SaveOrLeaveUnsaved(const QString& what, const std::function<bool()>& save)
{
    const unsigned long long faults = jet::FileFaultCount();
    if (saveOnTheWayOut(save)) return true;
    return jet::FileFaultCount() != faults && leaveUnsaved(what);
}

bool SaveOnLeaving(const QString& what, const std::function<bool()>& save)
{
    const unsigned long long faults = jet::FileFaultCount();
    if (saveOnTheWayOut(save)) return true;
    return jet::FileFaultCount() == faults || leaveUnsaved(what);
}

bool AskToSaveBeforeLeaving(const QString& question, const std::function<bool()>& save)
{
    const bool ending = ProgramEnding();
    const int answer = ui::MsgBox(question, (ending ? ui::vbYesNo : ui::vbYesNoCancel) | ui::vbQuestion);
    if (answer == ui::vbYes) return SaveOrLeaveUnsaved(savedThingOf(question), save);
    return answer == ui::vbNo;
}

bool AskToSaveBeforeLeaving(QWidget* window, const QString& question, const std::function<bool()>& save)
{
    return AskToSaveBeforeLeaving(question, [window, &save] { return kelst::SettleFields(window) && save(); });
}

}  // namespace app
