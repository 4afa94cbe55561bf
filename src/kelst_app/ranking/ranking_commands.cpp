/*
 * Builds small widgets and answers tool-bar commands for the ranking windows. Each yes/no function
 * returns a bool the caller uses to go on or stop, and the user is asked through Ask before either
 * reload callback runs. The windows keep the reload work to themselves: it arrives here as
 * callbacks.
 */
#include "platform/outside_headers.h"

#include "ranking/ranking_commands.h"

#include "common/grid_helpers.h"
#include "neighbour/list_grids.h"
#include "platform/ui/message.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace ranking {

// The group box owns the checks as their Qt parent; the array receives plain pointers, valid while
// the box lives. The caption order must match the name order in TickedGroupNames.
QGroupBox* MakeGroupChecks(QWidget* parent, std::array<QCheckBox*, 3>& checks)
{
    auto* groups = new QGroupBox(QStringLiteral("対象データ(標準地群調書参照)"), parent);
    auto* groupRow = new QHBoxLayout(groups);
    const char16_t* groupCaptions[3] = {u"大代表", u"代表", u"標準地"};
    for (int i = 0; i < 3; ++i) {
        checks[size_t(i)] = new QCheckBox(QString::fromUtf16(groupCaptions[i]), groups);
        checks[size_t(i)]->setObjectName(QStringLiteral("Check1_%1").arg(i));
        groupRow->addWidget(checks[size_t(i)]);
    }
    return groups;
}

QStringList TickedGroupNames(std::span<QCheckBox* const> checks)
{
    QStringList groups;
    const char16_t* groupNames[3] = {u"大代表", u"代表", u"標準地"};
    // A shorter span is read to its end; with the first and third ticked, the result is 大代表, 標準地.
    for (size_t k = 0; k < 3 && k < checks.size(); ++k)
        if (checks[k]->isChecked()) groups << QString::fromUtf16(groupNames[k]);
    return groups;
}

QHBoxLayout* ButtonPair(QPushButton* first, QPushButton* second)
{
    auto* row = new QHBoxLayout;
    row->addWidget(first);
    row->addWidget(second);
    row->addStretch();
    return row;
}

bool Ask(const QString& question) { return ui::MsgBox(question, ui::vbOKCancel | ui::vbQuestion) == ui::vbOK; }

bool AnyMarkedToPrint(const grid::SpreadGrid& list)
{
    if (neighbour::MarkedRows(list).count != 0) return true;
    QApplication::beep();
    ui::MsgBox(QStringLiteral("印刷したい宅地に印をつけて下さい。"), ui::vbExclamation);
    return false;
}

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
    // A declined question also ends here: true means the command was recognised, not that a reload
    // took place.
    return true;
}

}  // namespace ranking
