#include "grid_cells.h"
#include "shell_fixture.h"

#include "shell/MDI.h"

#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>

namespace start_to_work_test {

using testsupport::cellText;

namespace {

// From a fresh start through the frame: a new data file, its title record filled
// from the pick lists, the main menu, and back to the list.
class StartToWorkTest : public shellfixture::ShellTest {
protected:
    void TearDown() override
    {
        MDI::SetCommandLine(QString());
        ShellTest::TearDown();
    }
};

TEST_F(StartToWorkTest, NewDataFileTitleMenuAndBack)
{
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + "/code_001.MDB", 1, {{1, 5, QStringLiteral("令和")}});
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + "/code_002.MDB", 2,
                                   {{1, 9, QStringLiteral("栃木県")}, {2, 13, QStringLiteral("東京都")}});
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + "/code_313.MDB", 3,
                                   {{1, 101, QStringLiteral("千代田区")}});

    MDI::SetCommandLine(QString());
    MDI frame;
    ui::script::answer(ui::vbNo);  // no default prefecture for now
    frame.Disp(false);
    kl_file* list = kl_file::Loaded();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(frame.CurrentWindow(), list);

    // A double-click on an empty row opens a new data file.
    emit list->vaSpread1->DblClick(1, 250);
    flush();
    EXPECT_TRUE(QFileInfo(folderOf(250)).isDir());
    EXPECT_EQ(kelst::State().CurrentDataFileNumber, 250);
    EXPECT_EQ(kl_file::Loaded(), nullptr);
    // No prefecture yet: the menu sends the user to the title record.
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("表題入力にて、県コードを登録してください。"));
    auto* title = qobject_cast<kl_01*>(frame.CurrentWindow());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(kl_main::Loaded(), nullptr);

    // The prefecture from its pick list, a municipality from the grid's.
    title->ImNumber1_GotFocus(2);
    ASSERT_EQ(title->List1->count(), 2);
    title->List1->setCurrentRow(1);
    title->List1_Click();
    EXPECT_EQ(title->ImNumber1[2]->value(), 13);
    EXPECT_EQ(title->ImText1[1]->text(), QStringLiteral("東京都"));
    title->ImText1[2]->setText(QStringLiteral("都心部"));
    title->LeaveCell(100, 1);
    title->vaSpread1->SetCol(1);
    title->vaSpread1->SetRow(1);
    title->vaSpread1->Action(grid::kActionActiveCell);
    title->List1->setCurrentRow(0);
    title->List1_Click();
    EXPECT_EQ(cellText(title->vaSpread1, 2, 1), QStringLiteral("千代田区"));

    title->HandleToolbarCommand(QStringLiteral("ID_戻る"));
    flush();
    kl_main* menu = kl_main::Loaded();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(frame.CurrentWindow(), menu);
    EXPECT_EQ(menu->MenuReady(), 1);
    EXPECT_EQ(menu->TitleLine(0), QStringLiteral("№ 0250 ： 都心部"));
    EXPECT_EQ(kelst::State().CurrentPrefectureCode, 13);

    ui::script::answer(ui::vbNo);
    menu->HandleToolbarCommand(QStringLiteral("ID_戻る"));
    flush();
    list = kl_file::Loaded();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(frame.CurrentWindow(), list);
    EXPECT_EQ(list->vaSpread1->ActiveRow(), 250);
    EXPECT_EQ(cellText(list->vaSpread1, 3, 250), QStringLiteral("都心部"));

    frame.SetDispCloseMsg(false);
    frame.close();
    EXPECT_EQ(listRows().front().section(u'|', 3, 3), QStringLiteral(" 250"));
}

}  // namespace

namespace {

TEST_F(StartToWorkTest, EndingTheProgramBringsNoWindowBack)
{
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + "/code_001.MDB", 1, {{1, 5, QStringLiteral("令和")}});
    makeList({{0, "", 0, " 4", ""}});
    MDI::SetCommandLine(QStringLiteral("4"));
    MDI frame;
    ui::script::answer(ui::vbNo);
    frame.Disp(false);  // data file 4 opens at once; without a prefecture the title record follows
    flush();
    auto* title = qobject_cast<kl_01*>(frame.CurrentWindow());
    ASSERT_NE(title, nullptr);
    title->ImNumber1[1]->setValue(0);  // an incomplete base year cannot hold the program back
    frame.SetDispCloseMsg(false);
    ui::script::reset();
    frame.close();
    flush();
    EXPECT_TRUE(frame.Ended());
    EXPECT_EQ(kl_main::Loaded(), nullptr);
    EXPECT_EQ(kl_file::Loaded(), nullptr);
    EXPECT_TRUE(ui::script::prompts().empty());
    EXPECT_TRUE(frame.Windows().empty());
    // What the title record showed is kept, and the list remembers data file 4.
    auto db = jet::OpenDatabase(folderOf(4) + "/kl_01.MDB");
    auto rs =
        db->OpenRecordset(QStringLiteral("SELECT 価格時点 FROM 主テーブル WHERE 頁番号 = 1"), jet::dbOpenSnapshot);
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(rs->Value(0).toText(), QStringLiteral("令和"));
    rs.reset();
    db->Close();
    EXPECT_EQ(listRows().front().section(u'|', 3, 3), QStringLiteral(" 4"));
}

}  // namespace

}  // namespace start_to_work_test
