#pragma once
// What the ranking windows across municipalities share of their commands: the
// question before a command that changes the list, and the reload and copy commands
// that end their tool bars.

#include <QString>

#include <QStringList>

#include <array>
#include <functional>
#include <span>

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace grid {
class SpreadGrid;
}

namespace ranking {

// "対象データ(標準地群調書参照)" with the checks of the three group classes
// (大代表, 代表, 標準地), named Check1_0 … Check1_2.
QGroupBox* MakeGroupChecks(QWidget* parent, std::array<QCheckBox*, 3>& checks);
// The names of the group classes ticked in the first three checks, in that order,
// as the print headings list them.
QStringList TickedGroupNames(std::span<QCheckBox* const> checks);

// A row of two buttons side by side at its left end (全ON and 全OFF as a rule).
QHBoxLayout* ButtonPair(QPushButton* first, QPushButton* second);

// Asks the question with OK and Cancel: true for OK.
bool Ask(const QString& question);

// Whether a row of the list is marked for printing; false, with a beep and the
// message, when none is.
bool AnyMarkedToPrint(const grid::SpreadGrid& list);

// "ID_市区町村再読込" and "ID_用途区分再読込" reload the municipalities or the use
// classes when the user agrees, "ID_一覧ｺﾋﾟｰ" copies the list to the clipboard; false
// for any other command.
bool HandleListCommand(const QString& toolId, grid::SpreadGrid* list, const std::function<void()>& reloadMunicipalities,
                       const std::function<void()>& reloadUseClasses);

}  // namespace ranking
