#pragma once
// The floating pick list of a municipality number field and its name field, as the
// analysis windows share it: the field's entry fills the list from the prefecture's
// municipality master and shows it, Page Up and Page Down move the choice 25 entries,
// a double click takes the chosen municipality, and a typed number is taken the
// moment it is left (Tab, Enter, a click elsewhere, a command of the window): its name
// comes from the master, and a number the master does not hold is said at once, unless
// the data file holds rows for it (a municipality merged away since): that number is
// taken with the name its rows carry (kl_mst::StoredMunicipalityName), nothing said.
//
// A window builds one with its fields and its list box and connects what follows
// for it:
//
//     pickList_ = new kl_mst::CodePickList(this, ImNumber1[0], ImText1[0], List1);
//     connect(pickList_, &kl_mst::CodePickList::enterPressed, this, [this] { ImNumber1_Enter(); });
//     connect(pickList_, &kl_mst::CodePickList::chosen, this, [this] { … focus on … });
//     void ImNumber1_Enter() { if (!pickList_->CheckShownPair()) return; … load … }

#include <QObject>
#include <QRect>
#include <QString>

#include "masters/code_field.h"
#include "masters/code_pair.h"
#include "platform/ui/focus_entry.h"

#include <functional>
#include <utility>

class QLineEdit;
class QListWidget;
class QSpinBox;
class QWidget;

namespace kl_mst {

// The code master behind a pick list in the code folder: index 0 the prefecture's
// municipality master code_3pp.MDB, 1 its appraiser master code_4pp.MDB (pp the
// current prefecture code in two digits); any other index "".
QString PickListMasterPath(int index);

class CodePickList : public QObject {
    Q_OBJECT
public:
    // Watches the number and name fields and the list (which the window owns and
    // styles); the list stays hidden until the number field is entered, takes no
    // focus, and hides when the number field is left for another control (its
    // choice stays open for Enter).
    CodePickList(QWidget* window, QSpinBox* number, QLineEdit* name, QListWidget* list);

    // Where the list is shown, in the window's coordinates. By default below the
    // name field, 3200 twips wide or 800 twips wider than a wider name field, at
    // most 7000 twips high and inside the window.
    void SetPlacement(std::function<QRect()> placement) { placement_ = std::move(placement); }

    // The entry of the number field: keeps its value for the look-up on Enter,
    // fills the list from the municipality master and shows it. A missing master
    // is reported by the fill; the list then stays hidden.
    void Open();
    // The window puts the focus into the number field for the user (at its opening):
    // that is no entry, and the list stays closed until the user enters the field or
    // clicks into it.
    void FocusWithoutOpening();
    // Hides the list; the choice it served stays open for Enter.
    void Hide();
    // Hides the list and ends its choice: Enter looks nothing up until the next entry.
    void Close();
    // Page keys while the choice is open: 33 (Page Up) selects the entry 25 further
    // down the list, at most the last; 34 (Page Down) the entry 25 further up, at
    // least the first. Other keys do nothing.
    void PageKey(int keyCode);
    // The double click: hides the list and, while the choice is open, puts the
    // chosen line's code into the number field and its name from the master (the
    // line's own name when the master has none) into the name field, then emits
    // chosen. The code is the line's own, so a gap in the master's rows shifts nothing.
    // The pair is not yet taken: Enter or leaving the field takes it as a typed one
    // (the field's taken signal), so a window that loads on that never shows a chosen
    // municipality over the rows of another.
    void Choose();
    // Enter, or the number field left: when the number differs from the one the field
    // last took (entered with, chose, or looked up), the master's name of the number
    // goes into the name field (emptied for 0 and for a number the master does not
    // hold; without the master the typed name stands). True when looked up. The
    // number is the field's last taken one from here on. Says nothing.
    bool LookUpTypedNumber();
    // The typed number taken as on Enter; a number the master does not hold is said
    // in a box at once. False for such a number.
    bool Commit();
    // Before the window reads, prints or saves for the municipality in the fields: the
    // typed number is taken (Commit), then the number and the name beside it must be
    // the master's pair (kl_mst::CodePairAgrees); false, with a box, when not.
    bool CheckShownPair();
    // The pair a window puts into the fields when it opens (remembered from the last
    // time): the master's name replaces the remembered one, and a number the master
    // does not hold is said. The number is the field's last taken one.
    void CheckRemembered();
    // The window puts the municipality it still shows back into the fields (a switch
    // the user went back from): that number is the field's last taken one, and the
    // choice is open again, so a number typed next has its name looked up on Enter
    // rather than standing beside the name put back.
    void Restore(int number, const QString& name);

    // The question before the rows shown are left (the window closed, the program ended,
    // another municipality called up): はい runs save, which writes them under the
    // municipality they were loaded under. A number typed since in the number field is no
    // part of that save and never stops it, whatever its master says of it (it is looked
    // up when the window goes on to it); every other field of the window is settled first
    // (SettleFieldsButKey). いいえ drops the changes, キャンセル stays. True when the window
    // may go on.
    bool AskToSaveShown(const QString& question, const std::function<bool()>& save);
    // The settle before the rows shown are saved under the municipality they were loaded
    // under, asked or not (a window that saves them as it closes): every field of the
    // window but the number field (SettleFieldsButKey). True when none of them holds.
    bool SettleFieldsButNumber() const;

    // -1 while no choice is open, else 0 (the number field the list serves).
    int Owner() const { return owner_; }
    // The master the open choice reads; "" while none is open.
    QString MasterPath() const { return masterPath_; }
    // The number the field had when entered, or last took from the list or by Enter.
    int EnteredNumber() const { return enteredNumber_; }
    // The code field the list serves (kl_mst::CodeField): the look-up when the number is
    // left, and the guard every command of the window asks.
    CodeField* Field() const { return field_; }
    // The window keeps a municipality's rows in a file of its own as well: a number the
    // master dropped is taken wherever those rows are, under the name they carry.
    void TakeOwnRows(OwnRowsFile own) { field_->TakeStoredNames(StoredMunicipalityNames(std::move(own))); }

signals:
    // Enter or Return in the number field.
    void enterPressed();
    // A municipality was taken from the list.
    void chosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect defaultPlacement() const;
    // Fills the list from the master and shows it beside the field.
    void showList();

    QWidget* window_;
    QSpinBox* number_;
    QLineEdit* name_;
    QListWidget* list_;
    QLineEdit* numberEdit_ = nullptr;  // the number field's own text field
    std::function<QRect()> placement_;
    ui::FocusEntry focusEntry_;
    int owner_ = -1;
    bool hiding_ = false;  // the list is being hidden by a choice
    bool quiet_ = false;   // the window itself is putting the focus into the field
    CodeField* field_ = nullptr;
    QString masterPath_;
    int enteredNumber_ = 0;
};

}  // namespace kl_mst
