#include "platform/outside_headers.h"

#include "masters/code_pick_list.h"

#include "common/dialog_kit.h"
#include "common/form_utilities.h"
#include "common/master_file_names.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "kit/hosted_window.h"
#include "masters/code_lists.h"
#include "masters/code_pair.h"
#include "masters/kl_mst.h"
#include "masters/pick_list_placement.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>

#include <algorithm>
#include <vector>

namespace kl_mst {

QString PickListMasterPath(int index)
{
    if (index != 0 && index != 1) return QString();
    const kelst::RuntimeState& st = kelst::State();
    return kelst::CodeMasterFilePath(st.CodeFolder, index == 0 ? 3 : 4, st.CurrentPrefectureCode);
}

CodePickList::CodePickList(QWidget* window, QSpinBox* number, QLineEdit* name, QListWidget* list)
    : QObject(window), window_(window), number_(number), name_(name), list_(list)
{
    list_->hide();
    // The list never takes the focus: the user goes on typing in the number field, and
    // leaving that field is leaving the list.
    list_->setFocusPolicy(Qt::NoFocus);
    number_->installEventFilter(this);
    // A click into the field the focus is in already (put there by the window) is the
    // user going to it as well: it shows the list.
    numberEdit_ = number_->findChild<QLineEdit*>();
    if (numberEdit_) numberEdit_->installEventFilter(this);
    name_->installEventFilter(this);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { Choose(); });
    // Made after this list's own watch of the fields, so its look-up on Enter and on
    // leaving comes first.
    field_ = new CodeField(
        CodeKind::Municipality, [] { return PickListMasterPath(0); }, number_, name_);
    // The municipality whose rows the window reads: one merged away since its rows were
    // stored is still reached by its number, under the name its rows carry.
    field_->TakeStoredNames(&StoredMunicipalityName);
}

void CodePickList::Open()
{
    enteredNumber_ = number_->value();
    showList();
}

void CodePickList::showList()
{
    list_->hide();
    owner_ = -1;
    masterPath_ = PickListMasterPath(0);
    FillCodeList(list_, masterPath_);
    owner_ = 0;
    if (!ZkGlobal::FileExists(masterPath_)) return;
    if (placement_) {
        ShowPickListAt(list_, number_, name_, placement_());
        return;
    }
    const QRect place = defaultPlacement();
    ShowPickListBeside(list_, number_, name_, place.width(), place.height());
}

QRect CodePickList::defaultPlacement() const
{
    // Beside the number field the user entered and its name field: 3200 twips wide
    // or 800 wider than a wider name field, at most 7000 twips high.
    const int nameTwips = name_->width() * 15;
    const int width = app::TwipsToPixels(nameTwips < 3200 ? 3200 : nameTwips + 800);
    return QRect(0, 0, width, app::TwipsToPixels(7000));
}

void CodePickList::FocusWithoutOpening()
{
    quiet_ = true;
    ZkGlobal::FocusFormControl(window_, number_);
    quiet_ = false;
}

void CodePickList::Hide() { list_->hide(); }

void CodePickList::Close()
{
    list_->hide();
    owner_ = -1;
}

void CodePickList::PageKey(int keyCode)
{
    if (owner_ == -1 || list_->count() == 0) return;
    // From no choice (-1) Page Up lands on the 25th entry.
    const int at = list_->currentRow();
    if (keyCode == 33) list_->setCurrentRow(std::min(at + 25, list_->count() - 1));
    else if (keyCode == 34) list_->setCurrentRow(std::max(at - 25, 0));
}

void CodePickList::Choose()
{
    const QListWidgetItem* line = list_->currentItem();
    const bool take = owner_ == 0 && line;
    const QString lineText = line ? line->text() : QString();
    // Hiding the list while it has the focus hands the focus back to the number
    // field; that return is no entry into the field and must not refill and reopen
    // the list under the choice.
    hiding_ = true;
    list_->hide();
    hiding_ = false;
    if (!take) return;
    const QString lineName = ParseCodeListItem(lineText);
    const double code = kelst::State().LookupCode.numberValue();
    const QString found = LookupCodeName(masterPath_, code, QStringLiteral("IDX2"));
    // The chosen pair stands in the fields as a typed one does: Enter, or leaving the
    // field, takes it (and runs what the window does for a municipality entered).
    field_->ShowChoice(code, found.isEmpty() ? lineName : found);
    enteredNumber_ = number_->value();
    emit chosen();
}

bool CodePickList::LookUpTypedNumber()
{
    const int number = number_->value();
    if (number == enteredNumber_) return false;
    enteredNumber_ = number;
    const bool changed = field_->Value() != field_->TakenCode();
    field_->Take();
    return changed && ZkGlobal::FileExists(PickListMasterPath(0));
}

bool CodePickList::Commit()
{
    enteredNumber_ = number_->value();
    return field_->Settle();
}

bool CodePickList::CheckShownPair()
{
    // The field checks the name beside the number too.
    return Commit();
}

void CodePickList::CheckRemembered()
{
    enteredNumber_ = number_->value();
    field_->SetCheckedPair(number_->value(), name_->text());
}

void CodePickList::Restore(int number, const QString& name)
{
    field_->SetPair(number, name);
    enteredNumber_ = number;
    masterPath_ = PickListMasterPath(0);
    owner_ = 0;
}

bool CodePickList::AskToSaveShown(const QString& question, const std::function<bool()>& save)
{
    return app::AskToSaveBeforeLeaving(question, [this, &save] { return SettleFieldsButNumber() && save(); });
}

bool CodePickList::SettleFieldsButNumber() const { return SettleFieldsButKey(window_, field_); }

bool CodePickList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == numberEdit_ && event->type() == QEvent::MouseButtonPress && number_->hasFocus() &&
        list_->isHidden() && !hiding_ && ZkGlobal::FileExists(PickListMasterPath(0))) {
        // The number typed so far stays the one to take when the field is left.
        showList();
    } else if (watched == number_) {
        // Only the user's entry into the field opens the list: not the focus coming
        // back after a message box or with the window, nor the window's own first focus.
        if (focusEntry_.enteredByUser(watched, event)) {
            if (!hiding_ && !quiet_) Open();
        } else if (ui::FocusEntry::left(event)) {
            // Moved on to another control: the list it served would only cover what
            // the user goes to next (the code field takes the number typed).
            Hide();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                emit enterPressed();
                return true;
            }
            if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
                PageKey(key == Qt::Key_PageUp ? 33 : 34);
                return true;
            }
        }
    } else if (watched == name_ && event->type() == QEvent::FocusIn) {
        list_->hide();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kl_mst
