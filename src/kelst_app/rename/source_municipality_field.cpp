/*
 * Keeps the name beside a municipality number in step with that number. Enter, the loss of focus
 * and Settle all lead to take, which asks the data file for the name first and the master second.
 * taken_ and typed_ decide whether a lookup is due, and SetPair resets both so that a pair put in
 * by the window keeps its name.
 */
#include "platform/outside_headers.h"

#include "rename/source_municipality_field.h"

#include "masters/code_pair.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/ui/focus_entry.h"

#include <QKeyEvent>

namespace renaming {

SourceMunicipalityField::SourceMunicipalityField(std::function<QString(double)> storedName,
                                                 std::function<QString()> master, controls::NumberField* number,
                                                 controls::TextField* name)
    : kelst::FieldGuard(number), storedName_(std::move(storedName)), master_(std::move(master)), name_(name)
{
    setObjectName(QStringLiteral("SourceMunicipalityField"));
    // The number already in the field counts as taken, so merely passing through it looks nothing
    // up.
    taken_ = value();
    number->installEventFilter(this);
}

double SourceMunicipalityField::value() const { return static_cast<controls::NumberField*>(Field())->Value(); }

void SourceMunicipalityField::SetPair(double number, const QString& name)
{
    static_cast<controls::NumberField*>(Field())->SetValue(number);
    name_->SetText(name);
    taken_ = number;
    typed_ = false;
}

void SourceMunicipalityField::take()
{
    const double number = value();
    // A number typed again, even the same, is looked up again.
    if (number == taken_ && !typed_) return;
    taken_ = number;
    typed_ = false;
    // Zero clears the name without asking the data file or the master.
    if (number == 0) {
        name_->SetText(QString());
        return;
    }
    QString name = storedName_ ? storedName_(number) : QString();
    if (name.isEmpty()) name = kl_mst::MasterNameOf(master_(), number).value_or(QString());
    // Neither the data file nor the master knows the number: the name typed stands.
    if (!name.isEmpty()) name_->SetText(name);
}

bool SourceMunicipalityField::Settle()
{
    take();
    return true;
}

bool SourceMunicipalityField::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) take();
        else if (!static_cast<QKeyEvent*>(event)->text().isEmpty()) typed_ = true;
    } else if (event->type() == QEvent::FocusOut && ui::FocusEntry::left(event)) {
        take();
    }
    // The base filter returns false, so the number field still receives the key or focus event
    // after the name has been settled.
    return QObject::eventFilter(watched, event);
}

}  // namespace renaming
