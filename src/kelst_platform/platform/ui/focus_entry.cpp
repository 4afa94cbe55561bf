/*
 * Tracks the field last entered in current_ and classifies focus events by their reason. entered
 * clears it when the focus moves on and sets it on an entry; enteredByUser deals with activation
 * and popup returns first and passes the rest to entered.
 */
#include "platform/outside_headers.h"

#include "platform/ui/focus_entry.h"

#include <QEvent>
#include <QFocusEvent>

namespace ui {

namespace {

// Reasons under which the focus leaves or comes back without the user moving on.
bool isReturnOnly(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

}  // namespace

bool FocusEntry::entered(QObject* field, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto* focus = static_cast<QFocusEvent*>(event);
        // Only the current field's own focus-out clears it, so one from another field cannot undo
        // a newer entry.
        if (field == current_ && !isReturnOnly(focus->reason())) current_ = nullptr;
        return false;
    }
    if (event->type() != QEvent::FocusIn) return false;
    const auto* focus = static_cast<QFocusEvent*>(event);
    if (field == current_ && isReturnOnly(focus->reason())) return false;
    current_ = field;
    return true;
}

bool FocusEntry::enteredByUser(QObject* field, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && isReturnOnly(static_cast<QFocusEvent*>(event)->reason())) {
        current_ = field;
        return false;
    }
    return entered(field, event);
}

bool FocusEntry::left(QEvent* event)
{
    return event->type() == QEvent::FocusOut && !isReturnOnly(static_cast<QFocusEvent*>(event)->reason());
}

}  // namespace ui
