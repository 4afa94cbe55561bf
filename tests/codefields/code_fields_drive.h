#pragma once
// The explorer of the code-field test: opens a window, finds its code fields (and the
// controls that look like code fields without being one), drives each as the user
// does and keeps the table of what it found with the faults. Finding the windows and
// the fields is in code_fields_explore.cpp, driving a field in code_fields_drive.cpp.

#include "code_fields_controls.h"
#include "code_fields_files.h"
#include "key_events.h"

#include "common/master_file_names.h"
#include "common/runtime_state.h"
#include "masters/code_field.h"
#include "masters/code_pair.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"

#include <QAbstractButton>
#include <QAction>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace codefields {

// A field left out of the rule: its window, its control (or grid and column) and why.
struct LeftOut {
    const char* window;
    const char* control;
    const char* reason;
};

// An owner's command that shows a dialog only that window opens.
struct NestedDialog {
    const char* owner;    // the window (or dialog class) that shows it
    const char* command;  // tool id of its command, or object name of its button
    const char* dialog;   // the class of the dialog shown
};

class Explorer {
public:
    struct Row {
        QString window;
        QString control;
        QString kind;
        QString master;
        QString how;
        QStringList faults;
    };

    Explorer(const QString& appFolder, std::vector<LeftOut> leftOut, std::vector<NestedDialog> nested)
        : files_(appFolder), pristine_(appFolder), leftOut_(std::move(leftOut)), nested_(std::move(nested))
    {
        pristineState_ = kelst::State();
        const kelst::RuntimeState& st = kelst::State();
        for (const QString& m :
             {kelst::CodeMasterFilePath(st.CodeFolder, 1), kelst::CodeMasterFilePath(st.CodeFolder, 2),
              kelst::CodeMasterFilePath(st.CodeFolder, 3, st.CurrentPrefectureCode),
              kelst::CodeMasterFilePath(st.CodeFolder, 4, st.CurrentPrefectureCode),
              kelst::CodeMasterFilePath(st.CodeFolder, 5, st.CurrentPrefectureCode)})
            masters_.push_back(kl_mst::MasterNames(m));
    }

    // Opens the named window with open (false: the registry refused) and examines
    // every window and dialog it shows; then everything it left open goes, and the
    // files and the shared state are put back.
    void Open(const QString& name, const std::function<bool()>& open, bool showsNoWindow = false);

    // Each dialog only another window shows was reached through its owner's command.
    void CheckNestedDialogs();

    // From now on each window is walked with stored pairs its masters renamed or dropped
    // since, nothing typed (code_fields_stored.cpp), in place of the typed codes. Every
    // code column found is driven, its grid filled first where it shows no row; notDriven:
    // the columns that are not (window, grid and column, why), each of which must be met.
    void WalkStoredPairs(std::vector<LeftOut> notDriven = {})
    {
        storedPairs_ = true;
        storedNotDriven_ = std::move(notDriven);
    }

    // Each column left out of the stored-pair walk was found where it was said to be.
    void CheckStoredNotDriven();

    // From now on each municipality field of each window is given a number its master
    // dropped whose rows the data file still holds (code_fields_keys.cpp), in place of
    // the typed codes; keysLeftOut: the municipality fields that are no key (with why).
    void WalkStoredKeys(double code, const QString& storedName, std::vector<LeftOut> keysLeftOut)
    {
        storedKey_ = code;
        storedKeyName_ = storedName;
        keysLeftOut_ = std::move(keysLeftOut);
    }

    // From now on each window whose grid with a code column is filled again by calling up
    // another record through one of its code fields is walked through that refill
    // (code_fields_refill.cpp), in place of the typed codes.
    void WalkRefills() { refills_ = true; }

    const std::vector<Row>& Rows() const { return rows_; }
    const QStringList& Faults() const { return faults_; }

    QString Table() const;

private:
    // ---- windows ----

    // The top-level windows shown since the window was opened.
    std::vector<QWidget*> NewWindows() const;

    // Every dialog shown from now on goes to the examiner (each class once); a dialog
    // shown while a field is driven is only noted (a command that should not have run).
    void Arm();

    void CloseAll();

    // ---- one window ----

    void Examine(QWidget* window, const QString& label);

    void RunNestedCommands(QWidget* window, const QString& label);

    static bool RunCommandNamed(QWidget* window, const QString& id);

    // Every input control with its label, and every grid column with its heading (to
    // see what the search below looks at).
    static void Dump(QWidget* window, const QString& label);

    // ---- looking without the code field ----

    struct Candidate {
        QString name;
        QString kind;
        QString why;
    };

    bool KnownPair(double code, const QString& name) const;

    std::vector<Candidate> FindCandidates(QWidget* window, const std::vector<kl_mst::CodeField*>& fields,
                                          const std::vector<kl_mst::CodeColumn*>& columns) const;

    static QString Heading(const grid::SpreadGrid& g, int col);

    static QString GridName(const grid::SpreadGrid* g, int col);

    static bool ColumnTakesInput(const grid::SpreadGrid& g, int col);

    const LeftOut* LeftOutOf(const QString& window, const QString& control) const;

    // ---- driving ----

    void Fault(const QString& window, const QString& control, const QString& what);

    // A command of the window to run right after a code is typed: the one that acts on
    // what the fields hold (save, print, read …) before any other; a tool-bar command
    // if the window has one, else a button.
    struct Command {
        QPointer<QAction> action;
        QPointer<QAbstractButton> button;
        QString caption;
        explicit operator bool() const { return action || button; }
        void Run() const
        {
            if (action) action->trigger();
            else if (button) testsupport::clickInto(button);
        }
    };

    // A command run right after an unknown code is held: it says the code's box, once,
    // and nothing else.
    template <typename Fault>
    void CommandSaysOnce(const Command& command, const QString& unknownBox, const QString& what, Fault& fault)
    {
        if (!command) return;
        ui::script::reset();
        command.Run();
        Settle();
        if (Count(unknownBox) != 1 || ui::script::prompts().size() != 1)
            fault(what + QStringLiteral("then the command said ") + Prompts());
    }

    static int Rank(const QString& caption);

    static Command ChooseCommand(QWidget* window);

    // Another control of the window to click (not a code field's): a text or number
    // field, a list, a grid.
    static QWidget* OtherControl(QWidget* window, const std::set<const QWidget*>& codeControls);

    static std::set<const QWidget*> CodeControls(QWidget* window);

    static void Settle();

    static bool Typeable(QWidget* control, double code);

    static void TypeCode(QWidget* number, double code);

    // A record called up as the user does: its code typed into the key and Enter; where
    // Enter takes the user on to a button of the window (the call-up's), that button
    // pressed.
    void CallUp(QWidget* window, QWidget* number, double code);

    // ClickOut: a grid's code typed into its cell's open editor, then a click on a
    // control outside the grid.
    enum class Leave { Tab, Enter, Click, Command, ClickOut };
    static QString LeaveName(Leave l);

    // What the user's last step left behind that must not be: a window shown, a box
    // other than the one expected, a file written, the window gone.
    struct Watch {
        int modal = ui::modal::shownCount();
        size_t windows = 0;
    };

    int Count(const QString& text) const;
    static int CountContaining(const QString& text);
    static QString Prompts();

    QStringList NothingRan(const QPointer<QWidget>& window, int modal, size_t windows) const;

    void DriveField(QWidget* window, const QString& label, kl_mst::CodeField* f);

    void DriveColumn(QWidget* window, const QString& label, kl_mst::CodeColumn* c);

    void DriveStoredPairs(QWidget* window, const QString& label, const std::vector<kl_mst::CodeField*>& fields,
                          const std::vector<kl_mst::CodeColumn*>& columns);

    // The grids of columns that show no row to hold a stored pair, filled as the user fills
    // them: a record called up through a key of the window, else its call-up button too.
    // What called them up; empty when nothing did.
    QString FillGrids(QWidget* window, const std::vector<kl_mst::CodeColumn*>& columns);

    void DriveStoredKeys(QWidget* window, const QString& label, const std::vector<kl_mst::CodeField*>& fields);
    void DriveRefills(QWidget* window, const QString& label, const std::vector<kl_mst::CodeField*>& fields,
                      const std::vector<kl_mst::CodeColumn*>& columns);

    Files files_;
    Files pristine_;
    kelst::RuntimeState pristineState_;
    std::vector<LeftOut> leftOut_;
    std::vector<NestedDialog> nested_;
    std::vector<std::map<double, QString>> masters_;

    std::set<QWidget*> before_;
    std::set<QWidget*> examined_;
    std::set<QString> examinedClasses_;
    std::set<QString> reachedDialogs_;
    QString context_;
    int examinedInOpen_ = 0;
    bool driving_ = false;
    bool storedPairs_ = false;
    std::vector<LeftOut> storedNotDriven_;
    std::set<QString> storedNotDrivenMet_;
    double storedKey_ = 0;
    QString storedKeyName_;
    std::vector<LeftOut> keysLeftOut_;

    bool refills_ = false;
    QStringList dialogsWhileDriving_;
    std::vector<Row> rows_;
    QStringList faults_;
};

}  // namespace codefields
