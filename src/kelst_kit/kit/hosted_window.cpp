#include "kit/hosted_window.h"

#include "kit/field_guard.h"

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

bool AskToSaveBeforeLeaving(const QString& question, const std::function<bool()>& save)
{
    const bool ending = ProgramEnding();
    const int answer = ui::MsgBox(question, (ending ? ui::vbYesNo : ui::vbYesNoCancel) | ui::vbQuestion);
    if (answer == ui::vbYes) return save();
    return answer == ui::vbNo;
}

bool AskToSaveBeforeLeaving(QWidget* window, const QString& question, const std::function<bool()>& save)
{
    return AskToSaveBeforeLeaving(question, [window, &save] { return kelst::SettleFields(window) && save(); });
}

}  // namespace app
