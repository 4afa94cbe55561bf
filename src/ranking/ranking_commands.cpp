/*
 * Answers the tool-bar commands that several ranking windows have in common, matching the tool id
 * and running the caller's reload callback only after OK.
 */
#include "ranking/ranking_commands.h"

#include "common/grid_helpers.h"
#include "platform/ui/message.h"

namespace ranking {

bool Ask(const QString& question) { return ui::MsgBox(question, ui::vbOKCancel | ui::vbQuestion) == ui::vbOK; }

// A recognised command returns true even when the user cancels, so false tells the caller only
// that the id is not one of these.
bool HandleListCommand(const QString& toolId, grid::SpreadGrid* list, const std::function<void()>& reloadMunicipalities,
                       const std::function<void()>& reloadUseClasses)
{
    if (toolId == u"ID_市区町村再読込") {
        if (Ask(QStringLiteral("市区町村を再読込しても良いですか？"))) reloadMunicipalities();
    } else if (toolId == u"ID_用途区分再読込") {
        if (Ask(QStringLiteral("用途区分を再読込しても良いですか？"))) reloadUseClasses();
    } else if (toolId == u"ID_一覧ｺﾋﾟｰ") {
        kelst::CopyGridToClipboard(list);
    } else {
        return false;
    }
    return true;
}

}  // namespace ranking
