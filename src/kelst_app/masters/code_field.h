#pragma once
// The one code field of the program: a code typed into a field (or a grid's code
// column) and the name shown beside it, held against the master that names the code.
//
// The moment a typed code is left (Tab, Enter, a click elsewhere, a command or a button
// of the window, the save before closing) the master's name of it goes beside it; 0
// empties the name. A code the master does not hold is said at once, the user is taken
// back to it, and the field holds it as not taken: every command of the window (and
// every button but those that leave) asks the field first, says it once and runs
// nothing (kit/field_guard.h). Before a command runs, the field also checks that the
// name shown is the one the master gives the code (a name typed or pasted beside it).
// Without the master nothing can be looked up: the name typed beside the code stands.
//
// Only what the user typed or changed is held. A pair the window shows of its own (a
// stored record, a remembered setting) stands as it was stored though the master has
// since renamed or dropped its code: it never stops a save, a step, a clear or a close,
// and is written back as it was shown. A code typed again, even the same one, is looked
// up again. A pair is looked up only when it changed: a settle with nothing typed since
// reads no master.
//
// A window gives each code field of its own one of these, made after its other event
// filters on the field (the field's look-up then comes before the window's own Enter
// action):
//
//     code_ = new kl_mst::CodeField(kl_mst::CodeKind::Prefecture, [] { return …code_002… }, ImNumber1_0, ImText1_0);
//     connect(code_, &kl_mst::CodeField::taken, this, [this](double code) { … the window's Enter action … });
//
// and each code column of its grids a CodeColumn.

#include "kit/field_guard.h"
#include "masters/code_pair.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace grid {
class SpreadGrid;
}

namespace kl_mst {

// The path of the master that names the codes (asked at each look-up: the current
// prefecture may change while the window is open).
using MasterPath = std::function<QString()>;

// The master path of a kind in the code folder for the current prefecture: code_3pp
// (Municipality), code_002 (Prefecture), code_001 (Era), code_4pp (Appraiser); a block
// master depends on its window (its number) and has none here.
QString CodeMasterOf(CodeKind kind);

// Every code of a master with its trimmed name (rows with an empty name left out), read
// in one pass; empty when the master is missing.
std::map<double, QString> MasterNames(const QString& master);

// The check before codes read from stored rows are written on (an export, a print):
// each code with the name stored beside it is the master's pair, the master read once.
// Code 0 and a missing master pass. False, with a box naming the first code that is
// not, when any is not.
bool StoredPairsAgree(CodeKind kind, const QString& master, const std::vector<std::pair<double, QString>>& pairs);

// The settle before the rows a window shows are saved under the municipality they were
// loaded under (the question before leaving them, a close, the program's end): every
// field of window but key, the field of that municipality. A number typed in key since is
// no part of that save and never stops it, whatever its master says of it; it is looked
// up when the window goes on to it. True when none of the others holds.
bool SettleFieldsButKey(QWidget* window, const kelst::FieldGuard* key);

class CodeField : public kelst::FieldGuard {
    Q_OBJECT
public:
    // number: the control the code is typed into (a QSpinBox, a QLineEdit or
    // controls::NumberField, or a controls::TextField); name: the control the name is
    // shown in (a QLineEdit, controls::TextField or QLabel), or nullptr when the window
    // shows it otherwise (showName then gets it).
    CodeField(CodeKind kind, MasterPath master, QWidget* number, QWidget* name,
              std::function<void(const QString&)> showName = {});

    // The code field of a number control; nullptr when it has none.
    static CodeField* Of(const QWidget* number);

    CodeKind Kind() const { return kind_; }
    QString Master() const { return master_ ? master_() : QString(); }
    QWidget* NumberControl() const { return Field(); }
    QWidget* NameControl() const { return name_; }

    // The code as typed now.
    double Value() const;
    // The name shown beside it.
    QString ShownName() const;
    // The code last taken (looked up and named, or 0).
    double TakenCode() const { return taken_; }
    // The code the field stands for: the one last taken, or shown by the window, that is
    // not held. What hangs on the field (another field's master) follows this code, never
    // a number typed and not taken.
    double KnownCode() const { return known_; }

    // A control that sets this field, or the one its master hangs on: the user goes there
    // (a click, or Shift+Tab) from this field while it holds a code, nothing said and not
    // brought back (the field still holds until it is put right).
    void ReachableWhileHeld(QWidget* control) { reachable_.push_back(control); }
    // Whether control (or the control it is in) is such a control.
    bool ReachesWhileHeld(const QWidget* control) const;

    // The window shows a code and name of its own (a record loaded, a pair remembered
    // from the last time): taken as it stands, nothing looked up or said, and never held
    // until the user changes it.
    void SetPair(double code, const QString& name);
    // A pair remembered from the last time (a setting, not a stored record): the master
    // names the code; a code the master no longer holds is shown as given, neither said
    // nor held.
    void SetCheckedPair(double code, const QString& name);

    // The master that names the code changed under it (another prefecture taken for an
    // appraiser field): the code shown is looked up again. Its name follows the new
    // master; a code that master does not hold loses its name, is held as not taken and
    // is said once the focus has settled, with the user taken back to it.
    void MasterChanged();
    // A pair chosen from a list shows as a typed one does: not taken until Enter or
    // the field is left, and its name is the program's, looked up again at the take.
    void ShowChoice(double code, const QString& name);
    // A field whose typed number is a short form of the code (1 for 101): the master is
    // asked, and the box names, the code codeOf gives for the number typed.
    void SetCodeOfTyped(std::function<double(double)> codeOf) { codeOf_ = std::move(codeOf); }

    // A key field (the municipality whose stored rows the window reads): a code the master
    // no longer holds is taken with the name storedName gives it (the name the data
    // file's rows carry, "" for none), nothing said, so the rows stored under it stay
    // reachable by their key; a code neither knows is held as any unknown code.
    void TakeStoredNames(std::function<QString(double)> storedName) { storedName_ = std::move(storedName); }
    bool TakesStoredNames() const { return static_cast<bool>(storedName_); }
    // The names given (empty when none): the window's check before it reads or writes
    // (kl_mst::MunicipalityKeyAgrees) asks the same rows the field took the number from.
    const std::function<QString(double)>& StoredNames() const { return storedName_; }
    // The name the field gives a code: the master's, else the stored one (TakeStoredNames);
    // "" for a code neither holds, no value without the master.
    std::optional<QString> NameOf(double code) const;

    // Looks up the code typed when it differs from the one last taken or was typed again.
    // False when the master does not hold it (nothing said).
    bool Take();

    // The code typed is taken; false (said once in a box, the user back at the field)
    // for a code the master does not hold or a name beside it that is not the code's.
    bool Settle() override;
    bool Holding() const override;

    // True while the code is taken by Enter in the field: the window's own Enter action
    // follows, so a window that runs that action on taken leaves it to Enter then.
    bool TakingOnEnter() const { return onEnter_; }

signals:
    // A code other than the one last taken was taken by the user: looked up and named
    // (or 0). Emitted on Enter, on leaving the field, and when a command settles it.
    void taken(double code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showName(const QString& name);
    void sayLater();
    void sayNow();
    void backToField();
    bool nameTyped() const;
    // The pair the window showed, with nothing typed or changed in it since.
    bool asShown() const;
    // The code the master is asked for the number typed.
    double codeOf(double typed) const { return codeOf_ ? codeOf_(typed) : typed; }

    CodeKind kind_;
    MasterPath master_;
    QWidget* name_;
    std::function<void(const QString&)> showName_;
    std::function<double(double)> codeOf_;
    std::function<QString(double)> storedName_;
    double taken_ = 0;
    QString takenName_;     // the name shown when the code was taken
    double shownCode_ = 0;  // the pair the window showed (SetPair, or as made)
    QString shownName_;
    bool typed_ = false;           // the user typed in the code since the window showed it
    bool typedSinceTake_ = false;  // … since the last look-up
    double known_ = 0;
    std::vector<QPointer<QWidget>> reachable_;
    bool choiceShown_ = false;  // the name shown is one a list choice put there
    bool unknown_ = false;      // the code typed is one the master does not hold
    bool pending_ = false;      // left with such a code, the box not yet said
    bool settling_ = false;     // a box of this field is open
    bool onEnter_ = false;      // the code is being taken by Enter in the field
    // The number last said unknown, and whether the user typed or clicked in the field
    // since: a window that moves the focus on its own after the box (a list it opens on
    // entry) must not bring the same box back.
    double said_ = 0;
    bool saidOnce_ = false;
    bool inputSinceSaid_ = false;
};

// A grid column of codes, the names beside them in another column (0: none).
class CodeColumn : public kelst::FieldGuard {
    Q_OBJECT
public:
    enum class Mode {
        // An unknown code or a name that is not the code's holds the grid as the field does.
        Strict,
        // A code the user typed that the master does not hold is said when its cell is
        // left, and the name typed beside it stands: for columns whose names the user may
        // type where the master lacks them (a partner in another prefecture). A code the
        // user did not type (a stored pair) is left as it stands with its name. Never
        // holds.
        SayOnly,
    };

    CodeColumn(CodeKind kind, MasterPath master, grid::SpreadGrid* grid, int codeCol, int nameCol,
               Mode mode = Mode::Strict);
    // A column whose master depends on the row (a municipality code whose prefecture
    // is another column of the same row): master(row) gives it.
    using RowMasterPath = std::function<QString(int row)>;
    CodeColumn(CodeKind kind, RowMasterPath master, grid::SpreadGrid* grid, int codeCol, int nameCol,
               Mode mode = Mode::Strict);

    // The code column of a grid; nullptr when it has none at col.
    static CodeColumn* Of(const grid::SpreadGrid* grid, int col);

    CodeKind Kind() const { return kind_; }
    // The master of the active row's code.
    QString Master() const;
    // The master that names row's code.
    QString MasterOfRow(int row) const;
    grid::SpreadGrid* Grid() const;
    int CodeCol() const { return codeCol_; }
    int NameCol() const { return nameCol_; }
    Mode GetMode() const { return mode_; }

    // Only the rows for which held(row) answers true are held against the master when a
    // command asks (the rows the window writes, where the others stay as they were
    // stored); every row when none is given. Either way only a row whose code or name
    // the user changed is held: a stored pair the master renamed or dropped since stands.
    void SetRowsHeld(std::function<bool(int row)> held) { held_ = std::move(held); }

    // Looks the row's code up and puts its name beside it when the user changed the
    // row's code or name; false for a code the master does not hold (nothing said). A
    // row the user did not change takes nothing and answers true: its pair stands as
    // the window showed it (Enter, a double click, F2 then Esc, a cell passed through).
    bool TakeRow(int row);

    // Every row's code agrees with the master and with the name beside it; else the
    // first that does not is said, the user taken to it, and false.
    bool Settle() override;
    bool Holding() const override;

signals:
    void taken(int row, double code);

private:
    void leaveCell(int col, int row, int newCol, int newRow, bool& cancel);
    // The first row holding a code the master does not hold or another name; 0 none.
    int firstBadRow(QString* message) const;

    CodeKind kind_;
    RowMasterPath master_;
    int codeCol_;
    int nameCol_;
    Mode mode_;
    std::function<bool(int row)> held_;
    // TakeRow without asking whether the user changed the row.
    bool lookUpRow(int row);
    // Rows whose code the user typed and that were not taken since, with the code typed.
    QHash<int, QString> edited_;
    bool typedAt(int row);
    // Whether the user changed the row's code or name. The grid keeps that mark with the
    // cell (grid::SpreadGrid::UserChanged) and forgets it when the program writes the
    // cell or sets its rows anew: a column forgets its changes whenever the window loads
    // rows, however it loads them, and the mark follows a row inserted, deleted or sorted.
    bool changedAt(int row) const;
    bool filling_ = false;
    bool pending_ = false;
};

}  // namespace kl_mst
