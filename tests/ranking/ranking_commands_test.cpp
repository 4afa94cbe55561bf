/*
 * Drives the shared command handler of the ranking windows with scripted message-box answers in
 * place of a user. The fixture passes it a grid and two callbacks that only count their calls, so
 * a test sees which reload ran without loading anything. The handler's return value tells whether
 * it took the command, separately from whether the user agreed. The last test covers the group
 * check boxes and the names read back from them.
 */
#include "ranking/ranking_commands.h"

#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QWidget>

#include <array>
#include <vector>

namespace ranking_commands_test {

namespace {

class RankingCommandsTest : public testsupport::AppTest {
protected:
    bool run(const char16_t* toolId)
    {
        return ranking::HandleListCommand(
            QString::fromUtf16(toolId), &list, [this] { ++municipalities; }, [this] { ++useClasses; });
    }

    grid::SpreadGrid list;
    int municipalities = 0;
    int useClasses = 0;
};

TEST_F(RankingCommandsTest, ReloadsOnlyWhenTheUserAgrees)
{
    // Each command: Cancel reloads nothing, OK reloads its own list only.
    struct Case {
        const char16_t* toolId;
        const char* question;
        int* reloads;
        int* other;
    };
    // Both counters are named in each case so that callbacks wired the wrong way round fail as
    // well.
    const Case cases[] = {
        {u"ID_市区町村再読込", "市区町村を再読込しても良いですか？", &municipalities, &useClasses},
        {u"ID_用途区分再読込", "用途区分を再読込しても良いですか？", &useClasses, &municipalities},
    };
    for (const Case& c : cases) {
        municipalities = useClasses = 0;
        ui::script::reset();
        ui::script::answer(ui::vbCancel);
        // A cancelled command still counts as handled: true comes back with the counter at 0.
        EXPECT_TRUE(run(c.toolId));
        EXPECT_EQ(*c.reloads, 0);
        ui::script::answer(ui::vbOK);
        EXPECT_TRUE(run(c.toolId));
        EXPECT_EQ(*c.reloads, 1);
        EXPECT_EQ(*c.other, 0);
        // One question per run, the cancelled one included; the reset above keeps the previous
        // case's questions out.
        EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{c.question, c.question}));
    }
}

TEST_F(RankingCommandsTest, CopiesTheListAndLeavesOtherCommands)
{
    list.SetMaxCols(3);
    list.SetMaxRows(1);
    list.SetText(2, 1, QStringLiteral("南村"));
    list.SetText(3, 1, QStringLiteral("11000"));
    // Known text first, so that a copy that does nothing cannot pass on what the clipboard held
    // earlier.
    QApplication::clipboard()->setText("before");
    EXPECT_TRUE(run(u"ID_一覧ｺﾋﾟｰ"));
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("南村\t11000")));

    ui::script::reset();
    EXPECT_FALSE(run(u"ID_戻る"));
    // This id also contains 再読込, so a handler matching on part of an id would wrongly take it.
    EXPECT_FALSE(run(u"ID_集計パターン再読込（用途別変動率表より）"));
    EXPECT_TRUE(ui::script::prompts().empty());
    EXPECT_EQ(municipalities + useClasses, 0);
}

TEST_F(RankingCommandsTest, GroupChecksAndTheTickedNames)
{
    QWidget owner;
    std::array<QCheckBox*, 3> checks{};
    QGroupBox* box = ranking::MakeGroupChecks(&owner, checks);
    EXPECT_EQ(box->title(), QStringLiteral("対象データ(標準地群調書参照)"));
    EXPECT_EQ(checks[0]->text(), QStringLiteral("大代表"));
    EXPECT_EQ(checks[2]->objectName(), QStringLiteral("Check1_2"));
    EXPECT_TRUE(ranking::TickedGroupNames(checks).isEmpty());
    checks[0]->setChecked(true);
    checks[2]->setChecked(true);
    EXPECT_EQ(ranking::TickedGroupNames(checks), (QStringList{"大代表", "標準地"}));
    // A fourth check (the sort caption of a window) is not a group class.
    std::array<QCheckBox*, 4> withCaption{checks[0], checks[1], checks[2], new QCheckBox(&owner)};
    // Ticked on purpose: it must stay out of the names because of its place, not its state.
    withCaption[3]->setChecked(true);
    EXPECT_EQ(ranking::TickedGroupNames(withCaption), (QStringList{"大代表", "標準地"}));
}

}  // namespace

}  // namespace ranking_commands_test
