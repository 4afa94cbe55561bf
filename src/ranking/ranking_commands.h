#pragma once
// What the ranking windows across municipalities share of their commands: the
// question before a command that changes the list, and the reload and copy commands
// that end their tool bars.

#include <QString>

#include <functional>

namespace grid {
class SpreadGrid;
}

namespace ranking {

// Asks the question with OK and Cancel: true for OK.
bool Ask(const QString& question);

// "ID_市区町村再読込" and "ID_用途区分再読込" reload the municipalities or the use
// classes when the user agrees, "ID_一覧ｺﾋﾟｰ" copies the list to the clipboard; false
// for any other command.
bool HandleListCommand(const QString& toolId, grid::SpreadGrid* list, const std::function<void()>& reloadMunicipalities,
                       const std::function<void()>& reloadUseClasses);

}  // namespace ranking
