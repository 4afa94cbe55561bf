// The site-group window: loading a municipality's list, marking, codes, the save
// with its rewrite rule, cut and paste between groups, the save question, the pick
// list and the print command.

#include "code_master.h"
#include "grid_cells.h"
#include "groups_fixture.h"
#include "key_events.h"

#include "groups/kl_08.h"
#include "groups/kl_prn_08.h"
#include "platform/grid/spread_grid.h"
#include "platform/vb/conversion.h"
#include "shell/kl_main.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QStyle>

#include "common/settings_files.h"
#include "data/database_creators.h"

#include <tuple>

namespace kl_08_test {

using testsupport::cellText;
using testsupport::columnTexts;

namespace {

using namespace groupsfixture;

class Kl08Test : public GroupsTest {
protected:
    void SetUp() override
    {
        GroupsTest::SetUp();
        window = new kl_08;
        window->Disp();
        ui::script::reset();
    }
    void TearDown() override
    {
        if (window) {
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            delete window;
        }
        GroupsTest::TearDown();
    }

    // Sites "1" … "n" of 中央区 (12), all of one use class, prices falling.
    void sites(int n, double number = 12, const QString& name = QStringLiteral("中央区"))
    {
        std::vector<Site> list;
        std::vector<Price> prices;
        for (int i = 1; i <= n; ++i) {
            list.push_back(Site{QString::number(i)});
            prices.push_back(Price{QString::number(i), 0, 0, 100000.0 - i * 1000});
        }
        writeSites(number, name, list);
        writePrices(number, name, prices);
    }

    void load(int number, const QString& name)
    {
        window->ImNumber1[0]->setValue(number);
        window->ImText1[0]->setText(name);
        window->CSCmdBtn1_Click(0);
    }

    QString cell(int col, int row) const { return cellText(window->vaSpread1, col, row); }
    // The site numbers (column 6) of rows 1 … MaxRows.
    QStringList order() const { return columnTexts(window->vaSpread1, 6); }
    QStringList codes() const { return columnTexts(window->vaSpread1, 12); }

    void activate(int row)
    {
        window->vaSpread1->SetCol(6);
        window->vaSpread1->SetRow(row);
        window->vaSpread1->Action(grid::kActionActiveCell);
    }
    void selectRows(int first, int last)
    {
        window->vaSpread1->SetCol(1);
        window->vaSpread1->SetCol2(window->vaSpread1->MaxCols());
        window->vaSpread1->SetRow(first);
        window->vaSpread1->SetRow2(last);
        window->vaSpread1->Action(grid::kActionSelectBlock);
    }
    // Marks the row with class n through the window's command.
    // The prefecture's municipality master code_313.MDB: 行番号, コード and name a line.
    void writeMunicipalityMaster(std::initializer_list<std::tuple<double, double, const char*>> lines)
    {
        kelst::State().CodeFolder = path(QStringLiteral("code"));
        kelst::State().CurrentPrefectureCode = 13;
        QDir().mkpath(kelst::State().CodeFolder);
        const QString master = kelst::State().CodeFolder + QStringLiteral("/code_313.MDB");
        std::vector<std::tuple<double, double, QString>> named;
        for (const auto& [line, code, name] : lines) named.emplace_back(line, code, QString::fromUtf8(name));
        testsupport::WriteCodeMaster(3, master, named);
    }

    void markRow(int row, int n)
    {
        window->vaSpread1->ClearSelection();
        activate(row);
        window->SetGroupClass(n);
    }

    kl_08* window = nullptr;
};

// The name box shows the longest municipality names whole.
TEST_F(Kl08Test, TheNameBoxShowsALongMunicipalityNameWhole)
{
    const QString name = QStringLiteral("東牟婁郡那智勝浦町");
    window->ImText1[0]->setText(name);
    // The box's frame and the line's own margin of two pixels on either side.
    const int frame = window->ImText1[0]->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    EXPECT_LE(window->ImText1[0]->fontMetrics().horizontalAdvance(name) + 2 * (frame + 2), window->ImText1[0]->width());
}

TEST_F(Kl08Test, LoadListsEverySiteWithItsPriceAndStoredClass)
{
    writeSites(
        12, QStringLiteral("中央区"),
        {Site{QStringLiteral("A"), 3, 0, QStringLiteral("商業"), 2, QStringLiteral("本町1-1"), QStringLiteral("佐藤")},
         Site{QStringLiteral("B"), 0, 0, QStringLiteral("住宅"), 1}, Site{QStringLiteral("C"), 1, 2}});
    writePrices(12, QStringLiteral("中央区"), {Price{QStringLiteral("A"), 3, 0, 250000}});
    writeGroups(12, QStringLiteral("中央区"),
                {Group{QStringLiteral("A"), 3, 0, 2, QStringLiteral("000001000000")},
                 Group{QStringLiteral("C"), 1, 2, 4, QStringLiteral("000001000001")}});
    load(12, QStringLiteral("中央区"));
    ASSERT_EQ(window->vaSpread1->MaxRows(), 3);
    EXPECT_TRUE(ui::script::prompts().empty());
    // Coded rows first in code order, then the unmarked one.
    EXPECT_EQ(order(), (QStringList{"A", "C", "B"}));
    EXPECT_EQ(cell(2, 1), QStringLiteral("●"));
    EXPECT_EQ(cell(1, 1), QString());
    EXPECT_EQ(cell(4, 2), QStringLiteral("○"));
    EXPECT_EQ(cell(5, 1), QStringLiteral("商業"));
    EXPECT_EQ(cell(7, 1), QStringLiteral("3"));
    EXPECT_EQ(cell(8, 1), QString());
    EXPECT_EQ(cell(9, 1), QStringLiteral("本町1-1"));
    EXPECT_EQ(cell(10, 1), QStringLiteral("佐藤"));
    EXPECT_EQ(vb::Val(cell(11, 1)), 250000);
    EXPECT_EQ(cell(11, 2), QString());  // no memo-price row
    EXPECT_EQ(cell(12, 1), QStringLiteral("000001000000"));
    EXPECT_EQ(vb::Val(cell(13, 1)), 2);
    EXPECT_EQ(cell(14, 1), QStringLiteral("0001A000003000000"));
    EXPECT_EQ(cell(14, 2), QStringLiteral("0003C000001000002"));
    EXPECT_EQ(window->GroupDirty(), 0);

    // Under another form of the name nothing of the memo-price or group file is found.
    writeSites(12, QStringLiteral("中央区 "), {Site{QStringLiteral("A"), 3, 0}});
    load(12, QStringLiteral("中央区 "));
    EXPECT_EQ(cell(2, 1), QString());
    EXPECT_EQ(cell(11, 1), QString());
}

// 整理番号 shows the site's text run into its numbers, as the layout has it, and
// 宅地番号順 still orders a text before a longer one it starts, whatever the numbers.
TEST_F(Kl08Test, TheSiteOrderColumnShowsTheLayoutsTextAndSortsTheSitesApart)
{
    writeSites(12, QStringLiteral("中央区"),
               {Site{QStringLiteral("本町1"), 1, 0}, Site{QStringLiteral("本町"), 999999, 0},
                Site{QStringLiteral("Ａ"), 1, 11}});
    {
        auto db = jet::OpenDatabase(file(12, "h"));
        db->Execute(QStringLiteral("UPDATE 主テーブル SET 整理番号 = 41"));
    }
    load(12, QStringLiteral("中央区"));
    window->DATA_SORT(1);
    EXPECT_EQ(order(), (QStringList{"Ａ", "本町", "本町1"}));
    EXPECT_EQ(columnTexts(window->vaSpread1, 14),
              (QStringList{"0041Ａ000001000011", "0041本町999999000000", "0041本町1000001000000"}));
}

TEST_F(Kl08Test, LoadRefusesANumberZeroAndAMissingSiteFile)
{
    load(0, QStringLiteral("中央区"));
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{"市区町村番号を入力して下さい。"});
    ui::script::reset();
    load(45, QStringLiteral("北区"));
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{"北区の標準宅地調書は存在しません！"});
    EXPECT_EQ(window->GroupKey().number, 45);
    EXPECT_EQ(window->vaSpread1->MaxRows(), 0);
    // Saving an empty list is refused.
    ui::script::reset();
    window->CSCmdBtn1_Click(1);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{"データが表示されていないので保存出来ません！"});
    EXPECT_FALSE(QFileInfo::exists(file(45, "8")));
}

TEST_F(Kl08Test, SaveWritesOneRowPerSiteAndRewritesTheFile)
{
    sites(5);
    load(12, QStringLiteral("中央区"));
    ASSERT_EQ(order(), (QStringList{"1", "2", "3", "4", "5"}));
    markRow(2, 2);
    markRow(3, 4);
    markRow(5, 3);
    EXPECT_EQ(window->GroupDirty(), 1);
    window->CSCmdBtn1_Click(1);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("中央区を保存しました！"));
    EXPECT_EQ(window->GroupDirty(), 0);
    using R = StoredRow;
    const std::vector<StoredRow> expected{
        R{1, 12, "中央区", "2", 2, "000001000000"}, R{2, 12, "中央区", "3", 4, "000001000001"},
        R{3, 12, "中央区", "5", 3, "000001001000"}, R{4, 12, "中央区", "1", 0, ""}, R{5, 12, "中央区", "4", 0, ""}};
    EXPECT_EQ(storedGroups(12), expected);
    // Saving again gives the same rows.
    window->CSCmdBtn1_Click(1);
    EXPECT_EQ(storedGroups(12), expected);

    // A site removed from the site records is gone after the next load and save.
    writeSites(
        12, QStringLiteral("中央区"),
        {Site{QStringLiteral("1")}, Site{QStringLiteral("2")}, Site{QStringLiteral("3")}, Site{QStringLiteral("5")}});
    load(12, QStringLiteral("中央区"));
    EXPECT_EQ(order(), (QStringList{"2", "3", "5", "1"}));
    window->CSCmdBtn1_Click(1);
    const auto after = storedGroups(12);
    ASSERT_EQ(after.size(), 4u);
    for (const StoredRow& r : after) EXPECT_NE(r.site, QStringLiteral("4"));
    EXPECT_EQ(after.back(), (R{4, 12, "中央区", "1", 0, ""}));
}

// A save that fails part-way (a site number longer than the file takes) leaves the
// rows saved before; a first save that fails leaves no file.
TEST_F(Kl08Test, AFailedSaveKeepsTheStoredGroups)
{
    sites(3);
    load(12, QStringLiteral("中央区"));
    window->vaSpread1->SetText(6, 3, vb::Variant(QString(300, u'長')));
    window->CSCmdBtn1_Click(1);
    EXPECT_FALSE(QFileInfo::exists(file(12, "8")));
    EXPECT_EQ(ui::script::shown().back().title, QStringLiteral("致命的ｴﾗｰ"));

    load(12, QStringLiteral("中央区"));
    markRow(1, 2);
    window->CSCmdBtn1_Click(1);
    const auto before = storedGroups(12);
    ASSERT_EQ(before.size(), 3u);
    markRow(2, 4);
    window->vaSpread1->SetText(6, 3, vb::Variant(QString(300, u'長')));
    ui::script::reset();
    window->CSCmdBtn1_Click(1);
    EXPECT_EQ(ui::script::shown().back().title, QStringLiteral("致命的ｴﾗｰ"));
    for (const QString& p : ui::script::prompts()) EXPECT_NE(p, QStringLiteral("中央区を保存しました！"));
    EXPECT_EQ(storedGroups(12), before);
    EXPECT_EQ(window->GroupDirty(), 1);
}

TEST_F(Kl08Test, MarkingTheSelectedBlockOrTheActiveRow)
{
    sites(10);
    load(12, QStringLiteral("中央区"));
    markRow(6, 1);
    selectRows(5, 8);
    window->HandleToolbarCommand(QStringLiteral("ID_3.代表に設定"));
    for (int r = 5; r <= 8; ++r) {
        EXPECT_EQ(cell(3, r), QStringLiteral("◎")) << r;
        EXPECT_EQ(cell(1, r), QString()) << r;
    }
    EXPECT_EQ(cell(3, 4), QString());
    EXPECT_EQ(cell(3, 9), QString());
    // Without a block only the active row changes.
    window->vaSpread1->ClearSelection();
    activate(9);
    window->HandleToolbarCommand(QStringLiteral("ID_4.標準地に設定"));
    EXPECT_EQ(cell(4, 9), QStringLiteral("○"));
    EXPECT_EQ(cell(4, 10), QString());
    // Clearing leaves the code until the next assignment.
    window->CSCmdBtn2_Click(1);
    EXPECT_EQ(cell(12, 1), QStringLiteral("000000001000"));
    selectRows(1, 1);
    window->HandleToolbarCommand(QStringLiteral("ID_群区分クリア"));
    EXPECT_EQ(cell(3, 1), QString());
    EXPECT_EQ(cell(12, 1), QStringLiteral("000000001000"));
    window->code_in();
    EXPECT_EQ(cell(12, 1), QString());
}

TEST_F(Kl08Test, CutRowsMoveAboveTheActiveRow)
{
    sites(12);
    load(12, QStringLiteral("中央区"));
    ASSERT_EQ(order().size(), 12);
    selectRows(3, 4);
    window->HandleToolbarCommand(QStringLiteral("ID_切り取り"));
    EXPECT_EQ(window->CutFirst(), 3);
    EXPECT_EQ(window->CutLast(), 4);
    activate(10);
    ASSERT_TRUE(window->MoveCutRows(3, 4));
    EXPECT_EQ(window->vaSpread1->MaxRows(), 14);
    window->vaSpread1->SetMaxRows(window->vaSpread1->DataRowCnt());
    EXPECT_EQ(order(), (QStringList{"1", "2", "5", "6", "7", "8", "9", "3", "4", "10", "11", "12"}));

    // With row 1 active they become rows 1 and 2.
    load(12, QStringLiteral("中央区"));
    activate(1);
    ASSERT_TRUE(window->MoveCutRows(4, 3));
    window->vaSpread1->SetMaxRows(window->vaSpread1->DataRowCnt());
    EXPECT_EQ(order(), (QStringList{"3", "4", "1", "2", "5", "6", "7", "8", "9", "10", "11", "12"}));
}

// Moved members join the group they are pasted into; the codes and the order follow.
TEST_F(Kl08Test, PastedRowsJoinTheirNewGroup)
{
    sites(6);
    load(12, QStringLiteral("中央区"));
    markRow(1, 2);  // 1 ●
    markRow(2, 4);  // 2 ○ under 1
    markRow(3, 4);  // 3 ○ under 1
    markRow(4, 2);  // 4 ●
    markRow(5, 4);  // 5 ○ under 4
    window->code_in();
    selectRows(2, 3);
    window->HandleToolbarCommand(QStringLiteral("ID_切り取り"));
    window->vaSpread1->ClearSelection();
    activate(6);
    window->HandleToolbarCommand(QStringLiteral("ID_貼り付け"));
    EXPECT_EQ(window->CutFirst(), 0);
    EXPECT_EQ(window->vaSpread1->MaxRows(), 6);
    EXPECT_EQ(order(), (QStringList{"1", "4", "5", "2", "3", "6"}));
    EXPECT_EQ(codes(),
              (QStringList{"000001000000", "000002000000", "000002000001", "000002000002", "000002000003", ""}));
    EXPECT_EQ(window->GroupDirty(), 1);  // from the marking; the paste itself changes nothing
}

TEST_F(Kl08Test, APasteIntoTheCutRowsIsRefusedAndLosesNothing)
{
    sites(6);
    load(12, QStringLiteral("中央区"));
    const QStringList before = order();
    selectRows(2, 4);
    window->HandleToolbarCommand(QStringLiteral("ID_切り取り"));
    for (int target : {2, 3, 4}) {
        ui::script::reset();
        window->vaSpread1->ClearSelection();
        activate(target);
        window->HandleToolbarCommand(QStringLiteral("ID_貼り付け"));
        EXPECT_EQ(ui::script::prompts(),
                  std::vector<QString>{"切り取った行の中には貼り付けできません。\r\n別の行を選択してください。"});
        EXPECT_EQ(order(), before) << target;
        EXPECT_EQ(window->vaSpread1->MaxRows(), 6);
    }
    // Still cut: the paste on another row then goes through; 選択解除 forgets the cut.
    activate(6);
    window->HandleToolbarCommand(QStringLiteral("ID_選択解除"));
    ui::script::reset();
    window->HandleToolbarCommand(QStringLiteral("ID_貼り付け"));
    EXPECT_EQ(order(), before);
    EXPECT_TRUE(ui::script::prompts().empty());
}

// Loading another municipality asks about the changed one: OK writes it under its
// own number and name; Cancel drops the marks and keeps the window changed.
TEST_F(Kl08Test, LoadWithUnsavedMarksAsksFirst)
{
    sites(3, 12, QStringLiteral("中央区"));
    sites(2, 13, QStringLiteral("北区"));
    load(12, QStringLiteral("中央区"));
    markRow(1, 2);
    window->code_in();
    markRow(2, 4);  // marked after the last code assignment: saved with an empty code
    ui::script::reset();
    ui::script::answer(ui::vbYes);
    load(13, QStringLiteral("北区"));
    ASSERT_GE(ui::script::prompts().size(), 2u);
    EXPECT_EQ(ui::script::prompts()[0], QStringLiteral("中央区を保存しますか？"));
    EXPECT_EQ(ui::script::prompts()[1], QStringLiteral("中央区を保存しました！"));
    using R = StoredRow;
    EXPECT_EQ(storedGroups(12),
              (std::vector<StoredRow>{R{1, 12, "中央区", "1", 2, "000001000000"}, R{2, 12, "中央区", "2", 4, ""},
                                      R{3, 12, "中央区", "3", 0, ""}}));
    EXPECT_FALSE(QFileInfo::exists(file(13, "8")));
    EXPECT_EQ(order(), (QStringList{"1", "2"}));
    EXPECT_EQ(window->GroupKey().number, 13);
    EXPECT_EQ(window->GroupDirty(), 0);

    // キャンセル goes back to 北区 and its marks; nothing is written.
    markRow(1, 2);
    ui::script::reset();
    ui::script::answer(ui::vbCancel);
    load(12, QStringLiteral("中央区"));
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{"北区を保存しますか？"});
    EXPECT_EQ(ui::script::shown().back().buttons & 7, ui::vbYesNoCancel);
    EXPECT_FALSE(QFileInfo::exists(file(13, "8")));
    EXPECT_EQ(window->GroupKey().name, QStringLiteral("北区"));
    EXPECT_EQ(window->ImNumber1[0]->value(), 13);
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("北区"));
    EXPECT_EQ(window->GroupDirty(), 1);

    // いいえ throws the marks away and loads 中央区.
    ui::script::reset();
    ui::script::answer(ui::vbNo);
    load(12, QStringLiteral("中央区"));
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{"北区を保存しますか？"});
    EXPECT_FALSE(QFileInfo::exists(file(13, "8")));
    EXPECT_EQ(window->GroupKey().name, QStringLiteral("中央区"));
    EXPECT_EQ(window->GroupDirty(), 0);
    EXPECT_EQ(cell(2, 1), QStringLiteral("●"));  // 中央区 as saved
}

TEST_F(Kl08Test, OpensWithTheRememberedMunicipalityAndClosingOnNoWritesNothing)
{
    EXPECT_EQ(window->ImNumber1[0]->value(), 0);
    EXPECT_EQ(window->ImText1[0]->text(), QString());
    EXPECT_EQ(window->vaSpread1->MaxRows(), 0);
    sites(2);
    load(12, QStringLiteral("中央区"));
    markRow(1, 2);
    window->CSCmdBtn1_Click(1);
    const auto saved = storedGroups(12);
    markRow(2, 2);
    ui::script::reset();
    ui::script::answer(ui::vbNo);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->close();
    ASSERT_FALSE(ui::script::prompts().empty());
    EXPECT_EQ(ui::script::prompts()[0], QStringLiteral("中央区を保存しますか？"));
    EXPECT_EQ(storedGroups(12), saved);
    delete kl_main::Loaded();

    kl_08 again;
    again.Disp();
    EXPECT_EQ(again.ImNumber1[0]->value(), 12);
    EXPECT_EQ(again.ImText1[0]->text(), QStringLiteral("中央区"));
    EXPECT_EQ(again.GroupDirty(), 0);
    again.setAttribute(Qt::WA_DeleteOnClose, false);
}

TEST_F(Kl08Test, ClosingSavesOnYesAndRemembersTheMunicipality)
{
    sites(2);
    load(12, QStringLiteral("中央区"));
    markRow(2, 2);
    // Typing another number without loading still saves the shown municipality.
    window->ImNumber1[0]->setValue(13);
    window->ImText1[0]->setText(QStringLiteral("北区"));
    ui::script::answer(ui::vbYes);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->close();
    EXPECT_EQ(ui::script::prompts()[0], QStringLiteral("中央区を保存しますか？"));
    const auto stored = storedGroups(12);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].cls, 2);
    EXPECT_EQ(stored[1].code, QString());  // written as the code column showed it
    const QString ini = folder() + QStringLiteral("/Kelst.ini");
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), ini), QStringLiteral("13"));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("SikuMei"), QStringLiteral("Path"), ini), QStringLiteral("北区"));
    delete kl_main::Loaded();
}

// The pick list line carries its code: a master with a gap in its rows still gives
// the municipality of the line chosen.
TEST_F(Kl08Test, PickListChoosesByTheCodeOfTheLine)
{
    writeMunicipalityMaster({{1, 101, "千代田区"}, {2, 102, "中央区"}, {4, 104, "新宿区"}});
    window->ImNumber1_GotFocus();
    ASSERT_EQ(window->List1->count(), 3);
    EXPECT_TRUE(window->List1->isVisibleTo(window));
    // Page Up steps down the list, Page Down up, within its ends.
    window->List1->setCurrentRow(0);
    window->ImNumber1_KeyDown(33);
    EXPECT_EQ(window->List1->currentRow(), 2);
    window->ImNumber1_KeyDown(34);
    EXPECT_EQ(window->List1->currentRow(), 0);
    window->List1->setCurrentRow(2);
    window->List1_DblClick();
    EXPECT_EQ(window->ImNumber1[0]->value(), 104);
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("新宿区"));
    EXPECT_FALSE(window->List1->isVisibleTo(window));
    EXPECT_EQ(window->vaSpread1->MaxRows(), 0);  // the double-click does not load

    // Enter on a changed number looks its name up; on the same number it does not.
    window->ImNumber1_GotFocus();
    window->ImNumber1[0]->setValue(102);
    window->ImNumber1_Enter();
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("中央区"));
    window->ImText1[0]->setText(QStringLiteral("別名"));
    window->ImNumber1_Enter();
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("別名"));
}

// The municipality typed and left by Tab or a click lists as Enter does: the save
// question first for unsaved marks, キャンセル back to the rows' municipality, a number 0
// said with the fields back to the rows' municipality, いいえ lists the new one.
TEST_F(Kl08Test, AMunicipalityLeftByTabOrAClickListsAsEnterDoes)
{
    writeMunicipalityMaster({{1, 101, "千代田区"}, {2, 102, "中央区"}});
    sites(2, 101, QStringLiteral("千代田区"));
    sites(1, 102, QStringLiteral("中央区"));
    window->resize(1366, 700);
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    load(101, QStringLiteral("千代田区"));
    markRow(1, 2);
    QSpinBox* number = window->ImNumber1[0];
    auto settle = [] {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    };
    auto typeNumber = [&](const QString& digits) {
        number->setFocus(Qt::TabFocusReason);
        settle();
        number->clear();
        QWidget* keys = QApplication::focusWidget();
        for (QChar d : digits) testsupport::key(keys, Qt::Key_0 + d.digitValue(), QString(d));
    };
    enum class Leave { Tab, Click };
    auto leave = [&](Leave how) {
        if (how == Leave::Tab) testsupport::key(QApplication::focusWidget(), Qt::Key_Tab);
        else testsupport::click(window->vaSpread1->viewport(), QPoint(5, 5));
        settle();
    };
    for (const Leave how : {Leave::Tab, Leave::Click}) {
        SCOPED_TRACE(int(how));
        ui::script::reset();
        ui::script::answer(ui::vbCancel);
        typeNumber(QStringLiteral("102"));
        leave(how);
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{"千代田区を保存しますか？"});
        EXPECT_EQ(number->value(), 101);
        EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("千代田区"));
        EXPECT_EQ(window->GroupKey().number, 101);
        EXPECT_EQ(window->GroupDirty(), 1);
        ui::script::reset();
        typeNumber(QStringLiteral("0"));
        leave(how);
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{"市区町村番号を入力して下さい。"});
        EXPECT_EQ(number->value(), 101);
        EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("千代田区"));
        EXPECT_EQ(window->vaSpread1->MaxRows(), 2);
    }
    ui::script::reset();
    ui::script::answer(ui::vbNo);
    typeNumber(QStringLiteral("102"));
    leave(Leave::Tab);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{"千代田区を保存しますか？"});
    EXPECT_EQ(window->GroupKey().number, 102);
    EXPECT_EQ(window->GroupKey().name, QStringLiteral("中央区"));
    EXPECT_EQ(window->vaSpread1->MaxRows(), 1);
    EXPECT_FALSE(QFileInfo::exists(file(101, "8")));
}

// Going back from a switch puts the municipality shown back into the fields, and
// the field is not entered anew: the number typed next still has its own name
// looked up, so its groups are never shown, and saved, under the name put back.
TEST_F(Kl08Test, ANumberTypedAfterAnAbandonedSwitchLoadsUnderItsOwnName)
{
    writeMunicipalityMaster({{1, 101, "千代田区"}, {2, 102, "中央区"}});
    sites(2, 101, QStringLiteral("千代田区"));
    sites(1, 102, QStringLiteral("中央区"));
    load(101, QStringLiteral("千代田区"));
    markRow(1, 2);
    window->ImNumber1_GotFocus();

    window->ImNumber1[0]->setValue(102);
    ui::script::reset();
    ui::script::answer(ui::vbCancel);
    window->ImNumber1_Enter();
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{"千代田区を保存しますか？"});
    EXPECT_EQ(window->ImNumber1[0]->value(), 101);
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("千代田区"));

    window->ImNumber1[0]->setValue(102);
    ui::script::reset();
    ui::script::answer(ui::vbNo);
    window->ImNumber1_Enter();
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{"千代田区を保存しますか？"});
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("中央区"));
    EXPECT_EQ(window->GroupKey().number, 102);
    EXPECT_EQ(window->GroupKey().name, QStringLiteral("中央区"));
}

TEST_F(Kl08Test, PrintCommandSavesFirstThenOpensTheDialog)
{
    window->ImNumber1[0]->setValue(0);
    window->HandleToolbarCommand(QStringLiteral("ID_群調書印刷"));
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{"市区町村を入力して下さい。"});

    sites(3);
    writeGroups(12, QStringLiteral("中央区"), {Group{QStringLiteral("2"), 0, 0, 2, QStringLiteral("000001000000")}});
    load(12, QStringLiteral("中央区"));
    ui::script::reset();
    int listed = -1;
    ui::modal::drive([&](QWidget& shown) {
        auto* dialog = qobject_cast<kl_prn_08*>(&shown);
        ASSERT_NE(dialog, nullptr);
        listed = dialog->vaSpread1->MaxRows();
        dialog->HandleToolbarCommand(QStringLiteral("ID_戻る"));
    });
    window->HandleToolbarCommand(QStringLiteral("ID_群調書印刷"));
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{"中央区を保存しました！"});
    EXPECT_EQ(listed, 1);
}

}  // namespace

}  // namespace kl_08_test
