/*
 * Checks a typed number against its master, shows the item's text beside it and holds the user
 * there while the number is unknown. Enter and loss of focus arrive through the event filter,
 * other callers through Settle; both paths take their verdict from Take and leave the message to
 * sayNow. They share the number last taken and the flags for an unknown number, a queued message
 * and one being shown.
 */
#include "platform/outside_headers.h"

#include "rename/number_item_field.h"

#include "common/form_utilities.h"
#include "common/paths.h"
#include "masters/code_pair.h"
#include "masters/kl_mst.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/ui/focus_entry.h"

#include <QKeyEvent>
#include <QTimer>

namespace renaming {

NumberItemField::NumberItemField(const QString& item, std::function<QString()> master, controls::NumberField* number,
                                 controls::TextField* text)
    : kelst::FieldGuard(number), item_(item), master_(std::move(master)), text_(text)
{
    setObjectName(QStringLiteral("NumberItemField"));
    taken_ = value();
    number->installEventFilter(this);
}

double NumberItemField::value() const { return static_cast<controls::NumberField*>(Field())->Value(); }

// Recording the number as taken lets the next Take pass it without a lookup, and clearing pending_
// cancels a message still queued for the former number.
void NumberItemField::SetPair(double number, const QString& text)
{
    static_cast<controls::NumberField*>(Field())->SetValue(number);
    text_->SetText(text);
    taken_ = number;
    unknown_ = false;
    pending_ = false;
}

// The verdict is kept with the number: a 7 the master lacks sets taken_ to 7 and unknown_ to true,
// so a second call returns false without another lookup.
bool NumberItemField::Take()
{
    const double number = value();
    if (number == taken_) return !unknown_;
    taken_ = number;
    unknown_ = false;
    if (number == 0) {
        text_->SetText(QString());
        return true;
    }
    const QString master = master_();
    // Without the master (said when the field was entered) the text beside it stands.
    if (master.isEmpty() || !ZkGlobal::FileExists(master)) return true;
    const QString text = kl_mst::LookupNumberMasterItem(master, number);
    text_->SetText(text);
    unknown_ = text.isEmpty();
    return !unknown_;
}

// Asks the same question as Take but stores nothing and leaves the text alone.
bool NumberItemField::Holding() const
{
    if (unknown_) return true;
    const double number = value();
    if (number == taken_ || number == 0) return false;
    const QString master = master_();
    return !master.isEmpty() && ZkGlobal::FileExists(master) &&
           kl_mst::LookupNumberMasterItem(master, number).isEmpty();
}

void NumberItemField::sayNow()
{
    pending_ = false;
    // While the message is up, settling_ makes the event filter pass focus changes through and
    // Settle answer false, so no second message starts.
    settling_ = true;
    kl_mst::SayUnknownNumber(item_, value());
    settling_ = false;
    auto* number = static_cast<controls::NumberField*>(Field());
    if (!number->isVisible() || !number->isEnabled()) return;
    ZkGlobal::FocusFormControl(number->window(), number);
    number->selectAll();
}

bool NumberItemField::Settle()
{
    if (settling_) return false;
    if (Take()) return true;
    sayNow();
    return false;
}

bool NumberItemField::eventFilter(QObject* watched, QEvent* event)
{
    if (settling_) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !Take()) {
            // The window's own Enter action does not run for a number not taken.
            sayNow();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && ui::FocusEntry::left(event) && !Take() && !pending_) {
        // Said once the focus has moved on, or by the command the user clicked, before
        // it runs, whichever comes first.
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            // Settle may have spoken first; sayNow then cleared pending_ and nothing is left to
            // say.
            if (!pending_) return;
            if (!Field()->isVisible()) {
                pending_ = false;
                return;
            }
            sayNow();
        });
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace renaming
