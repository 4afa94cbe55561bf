// The base-site window and the standard-site price list window.

#include "../groups/groups_fixture.h"

#include "common/paths.h"
#include "common/settings_files.h"
#include "data/database_creators.h"
#include "masters/kl_mst.h"
#include "neighbour/kl_opt2.h"
#include "neighbour/kl_opt3.h"
#include "neighbour/list_grids.h"
#include "neighbour/side_tables.h"
#include "platform/grid/spread_grid.h"
#include "shell/kl_main.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>

namespace kl_opt2_kl_opt3_test {

namespace {

using namespace groupsfixture;
using neighbour::CellText;

// Base for both windows' tests. It gives the folder a header file with one page, prefecture code
// 13, price date 令和 2 and two municipalities, 101 北市 and 102 南町.
class SideWindowsTest : public GroupsTest {
protected:
    void SetUp() override
    {
        GroupsTest::SetUp();
        // Opt3Municipality() holds state that outlives a window, including the changed flag. It is
        // cleared before and after each test so that an unsaved edit in one test cannot make the
        // next one ask about saving.
        Opt3Municipality() = {};
        const QString f = folder() + QStringLiteral("/kl_01.MDB");
        jet::DatabasePtr slot;
        kelst::CreateHeaderDatabase(1, f, slot);
        // Lets go of the creator's handle before the same file is opened by path below.
        slot.reset();
        auto db = jet::OpenDatabase(f);
        auto head = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        head->AddNew();
        head->SetValue(QStringLiteral("頁番号"), 1.0);
        head->SetValue(QStringLiteral("県コード№"), 13.0);
        // 令和 2 is chosen because the year before it falls in the previous era: the price list
        // window must show 平成31, not 令和1.
        head->SetValue(QStringLiteral("価格時点"), QStringLiteral("令和"));
        head->SetValue(QStringLiteral("価格年"), 2.0);
        head->Update();
        auto rs = db->OpenRecordset(QStringLiteral("サブテーブル１"), jet::dbOpenTable);
        for (const auto& [line, n, name] : {std::tuple{1.0, 101.0, "北市"}, std::tuple{2.0, 102.0, "南町"}}) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("行番号"), line);
            rs->SetValue(QStringLiteral("市区町村№"), n);
            rs->SetValue(QStringLiteral("市区町村"), QString::fromUtf8(name));
            rs->Update();
        }
    }
    void TearDown() override
    {
        Opt3Municipality() = {};
        GroupsTest::TearDown();
    }
    // Writes a municipality master from (行番号, コード, 項目1) rows and points the shared CodeFolder at
    // it. Call it before the window's Disp(), since the window fills its list from this master.
    void codeMaster(const std::vector<std::tuple<double, double, QString>>& rows)
    {
        kelst::State().CodeFolder = path(QStringLiteral("CODE"));
        QDir().mkpath(kelst::State().CodeFolder);
        const QString master = kelst::State().CodeFolder + QStringLiteral("/code_313.MDB");
        jet::DatabasePtr db;
        kl_mst::CreateCodeMasterDatabase(3, master, db);
        db = jet::OpenDatabase(master);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (const auto& [line, code, name] : rows) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("行番号"), line);
            rs->SetValue(QStringLiteral("コード"), code);
            rs->SetValue(QStringLiteral("項目1"), name);
            rs->Update();
        }
    }
};

TEST_F(SideWindowsTest, BaseSitesListTheMasterUpToItsFirstBlankNameAndCloseSavesEveryLine)
{
    codeMaster({{1, 101, QStringLiteral("北市")},
                {3, 103, QStringLiteral("西村")},
                {4, 104, QStringLiteral(" ")},
                {5, 105, QStringLiteral("東町")}});
    // Stored before the window opens, so Disp() has to find this record for 北市 and fill columns 3
    // to 5 with 住, 7 and, for the zero, an empty cell.
    ASSERT_TRUE(neighbour::WriteBaseSites(folder(), 1, {{101, QStringLiteral("北市"), QStringLiteral("住"), 7, 0}}));
    auto* w = new kl_opt2;
    w->Disp();
    EXPECT_EQ(w->ImNumber1[0]->value(), 13);
    ASSERT_EQ(w->vaSpread1->MaxRows(), 3);
    EXPECT_EQ(CellText(*w->vaSpread1, 2, 2), QString());  // 行番号 2 is missing
    EXPECT_EQ(CellText(*w->vaSpread1, 2, 3), QStringLiteral("西村"));
    EXPECT_EQ(CellText(*w->vaSpread1, 3, 1), QStringLiteral("住"));
    EXPECT_EQ(CellText(*w->vaSpread1, 4, 1), QStringLiteral("7"));
    EXPECT_EQ(CellText(*w->vaSpread1, 5, 1), QString());
    // Enter in the code column goes on to the site number.
    w->vaSpread1->userMoveTo(1, 3);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w->vaSpread1, &enter);
    EXPECT_EQ(w->vaSpread1->ActiveCol(), 3);
    EXPECT_EQ(w->vaSpread1->ActiveRow(), 3);
    // Row 3 is 西村, which had no base site yet; row 1 stays untouched. Leaving the window must
    // store the new record and keep the old one.
    w->vaSpread1->SetText(3, 3, vb::Variant(QStringLiteral("商")));
    w->vaSpread1->SetText(5, 3, vb::Variant(2.0));
    w->HandleToolbarCommand(QStringLiteral("ID_戻る"));
    // The window deletes itself with deleteLater, and no event loop runs here, so the pending
    // deletion has to be delivered by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Going back can load the main window, which nobody else would free. Deleting a null pointer
    // is harmless if none was loaded.
    delete kl_main::Loaded();
    // The results follow the order of the request, not of the grid: 西村 is asked first and comes
    // back as found[0].
    const auto found =
        neighbour::ReadBaseSites(folder(), 1, {{103, QStringLiteral("西村")}, {101, QStringLiteral("北市")}});
    ASSERT_TRUE(found[0]);
    EXPECT_EQ(found[0]->site, QStringLiteral("商"));
    EXPECT_EQ(found[0]->site2, 2);
    ASSERT_TRUE(found[1]);
    EXPECT_EQ(found[1]->site1, 7);
}

// Opens the price list window on 北市 with three sites whose orders all differ: C, A, B as numbered,
// B, C, A by falling price and A, B, C by key. A wrong sort therefore cannot pass by chance.
class Kl_opt3Test : public SideWindowsTest {
protected:
    void SetUp() override
    {
        SideWindowsTest::SetUp();
        writeSites(101, QStringLiteral("北市"),
                   {Site{QStringLiteral("C")}, Site{QStringLiteral("A")}, Site{QStringLiteral("B")}});
        writePrices(101, QStringLiteral("北市"),
                    {Price{QStringLiteral("A"), 0, 0, 30000}, Price{QStringLiteral("B"), 0, 0, 90000},
                     Price{QStringLiteral("C"), 0, 0, 60000}});
        // Only A belongs to a group. It gets the mark 主 and is the one row with a group code.
        writeGroups(101, QStringLiteral("北市"), {Group{QStringLiteral("A"), 0, 0, 1, QStringLiteral("001000000000")}});
        window = new kl_opt3;
        window->Disp();
        // Fills in the number and name fields as if 北市 had been chosen. Each test then starts the
        // load itself, through ImNumber1_Enter() or button 0.
        window->ImNumber1[0]->setValue(101);
        window->ImText1[0]->setText(QStringLiteral("北市"));
    }
    void TearDown() override
    {
        // The window goes before the base class clears the shared state. A test that lets the
        // window delete itself must set this pointer to null first.
        delete window;
        SideWindowsTest::TearDown();
    }
    // Reads one column of the price grid from top to bottom; grid rows count from 1.
    QStringList column(int col) const
    {
        QStringList out;
        for (int r = 1; r <= window->vaSpread2->MaxRows(); ++r) out << CellText(*window->vaSpread2, col, r);
        return out;
    }
    kl_opt3* window = nullptr;
};

TEST_F(Kl_opt3Test, EnterKeepsPriceOrderAndTheLoadButtonSortsByTheChosenOrder)
{
    EXPECT_EQ(window->PreviousYearEraText, QStringLiteral("平成31"));
    // The number is the one the field had on focus: no name look-up, the load.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(window->ImNumber1[0], &in);
    window->ImText1[0]->setText(QStringLiteral("北市"));
    window->ImNumber1_Enter();
    // Falling price: B 90000, C 60000, A 30000.
    EXPECT_EQ(column(3), (QStringList{"B", "C", "A"}));
    // B stands in no group row, yet as the dearest site it carries 基; A has 主 from its group.
    EXPECT_EQ(column(14), (QStringList{"基", "", "主"}));
    // No volume number has been stored, so each row shows the default 1.
    EXPECT_EQ(column(11), (QStringList{"1", "1", "1"}));
    window->CSCmdBtn1_Click(0);  // 整理番号順: C 1, A 2, B 3
    EXPECT_EQ(column(3), (QStringList{"C", "A", "B"}));
    window->Option1[2]->setChecked(true);
    window->DATA_SORT();  // group code first (the grid puts blank codes last), then the site key
    // A comes first as the only site with a group code; B and C have blank codes and follow in key
    // order.
    EXPECT_EQ(column(3), (QStringList{"A", "B", "C"}));
}

// The key column shows the site's text run into its numbers, as the layout has it,
// and the site-number order still puts a text before a longer one it starts.
TEST_F(Kl_opt3Test, TheKeyColumnShowsTheLayoutsTextAndSortsTheSitesApart)
{
    writeSites(101, QStringLiteral("北市"),
               {Site{QStringLiteral("本町1"), 1, 0}, Site{QStringLiteral("本町"), 999999, 0}});
    writePrices(101, QStringLiteral("北市"),
                {Price{QStringLiteral("本町1"), 1, 0, 90000}, Price{QStringLiteral("本町"), 999999, 0, 30000}});
    window->ImNumber1_Enter();
    EXPECT_EQ(column(3), (QStringList{"本町1", "本町"}));  // by price
    window->Option1[1]->setChecked(true);
    window->DATA_SORT();
    EXPECT_EQ(column(3), (QStringList{"本町", "本町1"}));
    // Each number is padded to six digits. Sorted as plain text, 本町1000001… would come before
    // 本町999999…, because 1 is less than 9. The order expected above is the reverse, so the sort
    // must compare the site's parts and not this text.
    EXPECT_EQ(column(13), (QStringList{"本町999999000000", "本町1000001000000"}));
}

// Printing reloads the grid: unsaved volumes are asked about first, and キャンセル
// prints nothing and keeps them. A save that fails leaves them marked changed, so
// closing still asks; キャンセル there keeps the window.
TEST_F(Kl_opt3Test, PrintingAsksFirstAndAFailedSaveKeepsTheChangedFlag)
{
    window->CSCmdBtn1_Click(0);
    // Column 11 is the volume number. userEdit stands for typing, and it is what sets the changed
    // flag.
    window->vaSpread2->userMoveTo(11, 1);
    window->vaSpread2->userEdit(QStringLiteral("2"));
    ASSERT_EQ(Opt3Municipality().changed, 1);
    ui::script::reset();
    ui::script::answer(ui::vbCancel);
    window->CSCmdBtn1_Click(12);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("北市を保存しますか？")});
    // The low three bits of a message box's flags hold its button set; the mask drops icon and
    // default-button bits.
    EXPECT_EQ(ui::script::shown().back().buttons & 7, ui::vbYesNoCancel);
    EXPECT_EQ(CellText(*window->vaSpread2, 11, 1), QStringLiteral("2"));
    EXPECT_EQ(Opt3Municipality().changed, 1);

    // The volume file cannot be written: no "保存しました", the flag stays.
    ASSERT_TRUE(testsupport::writeBytes(neighbour::Opt3Path(folder()), "not a database"));
    ui::script::reset();
    window->CSCmdBtn1_Click(1);
    for (const QString& p : ui::script::prompts())
        EXPECT_FALSE(p.endsWith(QStringLiteral("を保存しました！"))) << p.toStdString();
    EXPECT_EQ(Opt3Municipality().changed, 1);

    // A QPointer turns null when its object is destroyed, so it shows whether the refused close
    // still deleted the window. Pending deletions are delivered first, or a late one would go
    // unseen.
    QPointer<kl_opt3> alive(window);
    ui::script::reset();
    ui::script::answer(ui::vbCancel);
    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("北市を保存しますか？")});
    EXPECT_EQ(Opt3Municipality().changed, 1);
}

TEST_F(Kl_opt3Test, VolumesSaveAndClosingAsksAndWritesTheSettings)
{
    window->CSCmdBtn1_Click(0);
    window->vaSpread2->userMoveTo(11, 1);
    window->vaSpread2->userEdit(QStringLiteral("2"));
    EXPECT_EQ(Opt3Municipality().changed, 1);
    // The index of the chosen button is what gets stored: Option3 must read back as 1 and Option4
    // as 0.
    window->Option3[1]->setChecked(true);
    window->Option4[0]->setChecked(true);
    ui::script::reset();
    ui::script::answer(ui::vbYes);
    window->close();
    // After an accepted close the window deletes itself, so the pointer is cleared to keep
    // TearDown() from deleting it again.
    window = nullptr;
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_GE(ui::script::prompts().size(), 2u);
    EXPECT_EQ(ui::script::prompts()[0], QStringLiteral("北市を保存しますか？"));
    EXPECT_EQ(ui::script::prompts()[1], QStringLiteral("北市を保存しました！"));
    delete kl_main::Loaded();
    const QString ini = folder() + QStringLiteral("/Kelst.ini");
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("印刷様式"), QStringLiteral("Option3"), ini), QStringLiteral("1"));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("印刷向き"), QStringLiteral("Option4"), ini), QStringLiteral("0"));
    const neighbour::SiteList list = neighbour::ReadSiteList(folder(), 1, 101, QStringLiteral("北市"));
    std::map<QString, double> volumes;
    // Line cells use the grid's column numbers: 3 is the site, 11 the volume. C was in row 1 and
    // got the 2; A was not edited and keeps 1.
    for (const auto& l : list.lines) volumes[l[3].toText()] = l[11].numberValue();
    EXPECT_EQ(volumes[QStringLiteral("C")], 2);
    EXPECT_EQ(volumes[QStringLiteral("A")], 1);
}

TEST_F(Kl_opt3Test, NumberingAsksThenNumbersTheMarkedMunicipalities)
{
    // A "1" in the first column marks the municipality in that row of the list for numbering.
    window->vaSpread1->SetText(1, 1, vb::Variant(QStringLiteral("1")));
    ui::script::reset();
    ui::script::answer(ui::vbCancel);
    window->HandleToolbarCommand(QStringLiteral("ID_整理番号自動割付"));
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("自動的に整理番号を振っても良いですか？")});
    // isVisibleTo asks whether the panel would show within the window, so the answer does not
    // depend on the window itself being on screen.
    EXPECT_TRUE(window->SSPanel1[1]->isVisibleTo(window));
    ui::script::answer(ui::vbOK);
    window->HandleToolbarCommand(QStringLiteral("ID_整理番号自動割付"));
    EXPECT_EQ(window->Text1->toPlainText(), QStringLiteral("処理は終了しました。"));
    // Numbering changes the stored site records, so the grid must be loaded again to show it. The
    // sites now run A 1, B 2, C 3 instead of the stored order C, A, B.
    window->CSCmdBtn1_Click(0);
    EXPECT_EQ(column(3), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(column(2), (QStringList{"1", "2", "3"}));
    ui::script::answer(ui::vbOK);
    window->HandleToolbarCommand(QStringLiteral("ID_整理番号自動取消"));
    window->CSCmdBtn1_Click(0);
    // Cancelled numbers show as empty cells, not as 0.
    EXPECT_EQ(column(2), (QStringList{"", "", ""}));
}

}  // namespace

}  // namespace kl_opt2_kl_opt3_test
