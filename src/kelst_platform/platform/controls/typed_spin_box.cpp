#include "platform/outside_headers.h"

#include "platform/controls/typed_spin_box.h"

#include <QAbstractSpinBox>
#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>

#include <memory>

namespace controls {

namespace {

class TypedOnly : public QObject {
public:
    explicit TypedOnly(QAbstractSpinBox* box) : QObject(box), box_(box)
    {
        setObjectName(QStringLiteral("StepOnlyByTyping"));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != box_) return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::Wheel:
            // Not the box's: what lies under it scrolls (the event goes on to the parent).
            event->ignore();
            return true;
        case QEvent::ContextMenu: {
            // The menu of the text typed into the box, without its step entries.
            auto* edit = box_->findChild<QLineEdit*>();
            if (!edit) return true;
            std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
            menu->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractSpinBox* box_;
};

}  // namespace

void StepOnlyByTyping(QAbstractSpinBox* box)
{
    if (!box || StepsOnlyByTyping(box)) return;
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The up and down keys still reach the window's own key handling; the box does not
    // step for them.
    if (auto* spin = qobject_cast<QSpinBox*>(box)) spin->setSingleStep(0);
    else if (auto* real = qobject_cast<QDoubleSpinBox*>(box)) real->setSingleStep(0);
    // The wheel no longer enters the box either: only a click or a key does.
    if (box->focusPolicy() == Qt::WheelFocus) box->setFocusPolicy(Qt::StrongFocus);
    box->installEventFilter(new TypedOnly(box));
}

bool StepsOnlyByTyping(const QAbstractSpinBox* box)
{
    return box && box->findChild<QObject*>(QStringLiteral("StepOnlyByTyping"), Qt::FindDirectChildrenOnly);
}

}  // namespace controls
