// The site-record window, part of three (map in kl_02_test.cpp): the list beside
// the record.

#include "grid_cells.h"
#include "kl_02_window_fixture.h"

namespace kl_02_list_test {

using testsupport::cellText;

namespace {

using namespace sitesfixture;
using namespace kl_02_window_fixture;

TEST_F(SiteListTest, RebuildingListsTheMunicipalityAndSelectsTheSiteShown)
{
    kl_02* w = open();
    enterKey(w, Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 2));
    w->ZpfSearchReDisp(-1, QString());
    grid::SpreadGrid* g = w->ListGrid();
    ASSERT_EQ(g->MaxRows(), 4);
    // In 整理番号 order.
    EXPECT_EQ(cellText(g, sites::kListSiteNumber1, 1), QStringLiteral("4"));
    EXPECT_EQ(cellText(g, sites::kListShortName, 1), QStringLiteral("第4"));
    EXPECT_EQ(cellText(g, sites::kListMunicipalityNo, 1), QStringLiteral("201"));
    EXPECT_EQ(g->ActiveRow(), 3);
    EXPECT_EQ(kelst::State().CurrentSiteKey, Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 2));
    // The pane opened at its default width.
    EXPECT_TRUE(w->PanLeft->isVisibleTo(w));
    EXPECT_NEAR(w->ListPaneWidthTwips(), 4000, 15);
    EXPECT_TRUE(w->Tool(QStringLiteral("ID_一覧非表示"))->isVisible());
    EXPECT_FALSE(w->Tool(QStringLiteral("ID_一覧表示"))->isVisible());

    // Stepping: next from row 3 loads row 4; next on the last row says so.
    w->ImText1[8]->SetText(QStringLiteral("三の所有者"));
    w->CSCmdBtn1_Click(2);
    EXPECT_EQ(g->ActiveRow(), 4);
    EXPECT_EQ(w->FieldText(2), QStringLiteral("第1"));
    EXPECT_EQ(
        stored(Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 2), QStringLiteral("所有者名")).toText(),
        QStringLiteral("三の所有者"));
    ui::script::reset();
    w->CSCmdBtn1_Click(2);
    EXPECT_EQ(prompts(), (std::vector<QString>{QStringLiteral("最後のデータです。")}));
    EXPECT_EQ(g->ActiveRow(), 4);
    for (int i = 0; i < 3; ++i) w->HandleToolbarCommand(QStringLiteral("ID_前の宅地"));
    EXPECT_EQ(g->ActiveRow(), 1);
    EXPECT_EQ(w->FieldText(2), QStringLiteral("第4"));
    ui::script::reset();
    w->CSCmdBtn1_Click(1);
    EXPECT_EQ(prompts(), (std::vector<QString>{QStringLiteral("最初のデータです。")}));

    // A click on another row saves the shown record and loads the row's site.
    w->ImText1[8]->SetText(QStringLiteral("四の所有者"));
    ASSERT_TRUE(g->userMoveTo(2, 2));
    EXPECT_EQ(w->FieldText(2), QStringLiteral("第3"));
    EXPECT_EQ(
        stored(Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 4), QStringLiteral("所有者名")).toText(),
        QStringLiteral("四の所有者"));
}

TEST_F(SiteListTest, RebuildWithoutTheShownSiteLoadsTheFirstRowOnlyWhenSaving)
{
    kl_02* w = open();
    w->ImNumber1[0]->SetValue(201);
    w->ZpfSearchReDisp(0, QString());
    EXPECT_EQ(w->ListGrid()->MaxRows(), 4);
    EXPECT_EQ(kelst::State().CurrentSiteKey, kelst::SiteKey{});
    w->ZpfSearchReDisp(-1, QString());
    EXPECT_EQ(kelst::State().CurrentSiteKey, Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 4));
    // Municipality 0 leaves the list as it was.
    w->ImNumber1[0]->SetValue(0);
    w->ZpfSearchReDisp(0, QString());
    EXPECT_EQ(w->ListGrid()->MaxRows(), 4);
    // A municipality without a file: the warning, the rows stay.
    w->ImNumber1[0]->SetValue(777);
    ui::script::reset();
    w->ZpfSearchReDisp(0, QString());
    EXPECT_EQ(prompts(), (std::vector<QString>{QStringLiteral("データが存在しません！")}));
    EXPECT_EQ(w->ListGrid()->MaxRows(), 4);
}

TEST_F(SiteListTest, PaneWidthFromTheSavedSettingAndTheListTools)
{
    ZkGlobal::WriteIniString(QStringLiteral("Hyoka"), QStringLiteral("SptPanesWidth:Spt:0"),
                             appFolder() + QStringLiteral("/WindowPos.ini"), QStringLiteral("3000"));
    kl_02* w = open();
    w->ImNumber1[0]->SetValue(201);
    w->ZpfSearchReDisp(0, QString());
    EXPECT_NEAR(w->ListPaneWidthTwips(), 3000, 15);
    w->HandleToolbarCommand(QStringLiteral("ID_一覧非表示"));
    EXPECT_EQ(w->DispList, 1);
    EXPECT_EQ(w->ListPaneWidthTwips(), 0);
    EXPECT_TRUE(w->Tool(QStringLiteral("ID_一覧表示"))->isVisible());
    EXPECT_FALSE(w->Tool(QStringLiteral("ID_一覧非表示"))->isVisible());
    w->HandleToolbarCommand(QStringLiteral("ID_一覧表示"));
    EXPECT_EQ(w->DispList, 0);
    EXPECT_NEAR(w->ListPaneWidthTwips(), 3000, 15);
    // 一覧開放 empties the list and closes the pane; both tools go.
    w->PanSearchDisp_Click(3);
    EXPECT_EQ(w->ListGrid()->MaxRows(), 0);
    EXPECT_FALSE(w->PanLeft->isVisibleTo(w));
    EXPECT_FALSE(w->Tool(QStringLiteral("ID_一覧表示"))->isVisible());
    EXPECT_FALSE(w->Tool(QStringLiteral("ID_一覧非表示"))->isVisible());
}

TEST_F(SiteListTest, AListShownClosedStaysClosedWhenDispListIsOne)
{
    ZkGlobal::WriteIniString(QStringLiteral("kl_02"), QStringLiteral("DispList"), settingsFile(), QStringLiteral("1"));
    kl_02* w = open();
    w->ImNumber1[0]->SetValue(201);
    w->ZpfSearchReDisp(0, QString());
    EXPECT_EQ(w->ListGrid()->MaxRows(), 4);
    EXPECT_EQ(w->ListPaneWidthTwips(), 0);
    EXPECT_TRUE(w->Tool(QStringLiteral("ID_一覧表示"))->isVisible());
    EXPECT_FALSE(w->Tool(QStringLiteral("ID_一覧非表示"))->isVisible());
}

TEST_F(SiteListTest, EveryCommandSavesTheShownRecordFirst)
{
    kl_02* w = open();
    const kelst::SiteKey key = Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 1);
    enterKey(w, key);
    w->ImText1[8]->SetText(QStringLiteral("保存前"));
    ui::script::answer(ui::vbCancel);
    w->HandleToolbarCommand(QStringLiteral("ID_画面クリア"));
    EXPECT_EQ(stored(key, QStringLiteral("所有者名")).toText(), QStringLiteral("保存前"));
    EXPECT_EQ(kelst::State().CurrentSiteKey, key);  // Cancel: nothing else
    ui::script::answer(ui::vbOK);
    w->HandleToolbarCommand(QStringLiteral("ID_画面クリア"));
    EXPECT_EQ(kelst::State().CurrentSiteKey, kelst::SiteKey{});
    EXPECT_EQ(w->FieldText(8), QString());
    EXPECT_TRUE(hasFocus(w->ImNumber1[0]));
}

TEST_F(SiteListTest, TheListPaneCaptionsStayWholeInANarrowPane)
{
    kl_02* w = open();
    w->ImNumber1[0]->SetValue(201);
    w->ZpfSearchReDisp(0, QString());
    ASSERT_TRUE(w->PanLeft->isVisibleTo(w));
    for (int width : {165, 190, 215, 266, 330}) {
        SCOPED_TRACE(width);
        w->Spt->setSizes({width, w->Spt->width() - width});
        QCoreApplication::processEvents();
        ASSERT_EQ(w->PanLeft->width(), width);
        const QRect grid = w->ListGrid()->geometry();
        std::vector<QRect> placed;
        for (int i = 1; i <= 3; ++i) {
            QLabel* panel = w->PanSearchDisp[i];
            const QRect at = panel->geometry();
            EXPECT_GE(at.width(), panel->sizeHint().width()) << i;
            EXPECT_GE(at.left(), 0) << i;
            EXPECT_LE(at.right(), w->PanLeft->width() - 1) << i;
            EXPECT_LT(at.bottom(), grid.top()) << i;
            for (const QRect& other : placed) EXPECT_FALSE(at.intersects(other)) << i;
            placed.push_back(at);
        }
    }
}

TEST_F(SiteListTest, TheListFollowsSavesAndASwitchOfMunicipality)
{
    addSite(Key(202, QStringLiteral("北区"), QStringLiteral("北"), 1));
    addSite(Key(202, QStringLiteral("北区"), QStringLiteral("北"), 2));
    kl_02* w = open();
    enterKey(w, Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 2));
    w->ZpfSearchReDisp(-1, QString());
    grid::SpreadGrid* g = w->ListGrid();
    ASSERT_EQ(g->MaxRows(), 4);
    ASSERT_EQ(g->ActiveRow(), 3);
    g->SetText(sites::kListMark, 1, vb::Variant(QStringLiteral("1")));  // a tick the user set

    // 保存: the row shows the saved value; the tick stays with its site.
    w->ImText1[2]->SetText(QStringLiteral("二を保存"));
    w->CSCmdBtn1_Click(3);
    EXPECT_EQ(cellText(g, sites::kListShortName, 3), QStringLiteral("二を保存"));
    EXPECT_EQ(g->ActiveRow(), 3);
    EXPECT_EQ(cellText(g, sites::kListMark, 1), QStringLiteral("1"));

    // A click on another row saves the site left: its row shows that at once.
    w->ImText1[2]->SetText(QStringLiteral("二を離れる"));
    ASSERT_TRUE(g->userMoveTo(2, 4));
    EXPECT_EQ(w->FieldText(2), QStringLiteral("第1"));
    EXPECT_EQ(cellText(g, sites::kListShortName, 3), QStringLiteral("二を離れる"));
    EXPECT_EQ(g->ActiveRow(), 4);

    // A saved 整理番号 moves its site up the list; the site then loaded keeps the
    // active row, wherever it now stands.
    w->ImNumber1[4]->SetValue(0);  // site 1 (row 4) now comes first
    g->userMoveTo(2, 3);           // to site 2, which moves down to row 4
    EXPECT_EQ(kelst::State().CurrentSiteKey, Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 2));
    EXPECT_EQ(cellText(g, sites::kListSiteNumber1, 1), QStringLiteral("1"));
    EXPECT_EQ(cellText(g, sites::kListSiteNumber1, 4), QStringLiteral("2"));
    EXPECT_EQ(g->ActiveRow(), 4);

    // Enter on the last key field of a new key: the site left shows as saved.
    w->ImText1[2]->SetText(QStringLiteral("二をEnterで離れる"));
    enterKey(w, Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 3));
    EXPECT_EQ(w->FieldText(2), QStringLiteral("第3"));
    EXPECT_EQ(cellText(g, sites::kListShortName, 4), QStringLiteral("二をEnterで離れる"));
    EXPECT_EQ(cellText(g, sites::kListSiteNumber1, g->ActiveRow()), QStringLiteral("3"));

    // Another municipality typed and left: the list holds its sites, none loaded.
    ZkGlobal::FocusFormControl(w, w->ImNumber1[0]);
    QCoreApplication::processEvents();
    typeDigits(w->ImNumber1[0], QStringLiteral("202"));
    pressKey(w->ImNumber1[0], Qt::Key_Tab);
    ASSERT_EQ(w->FieldText(0), QStringLiteral("北区"));
    ASSERT_EQ(g->MaxRows(), 2);
    EXPECT_EQ(cellText(g, sites::kListMunicipalityNo, 1), QStringLiteral("202"));
    EXPECT_EQ(cellText(g, sites::kListSiteNumber, 2), QStringLiteral("北"));
    EXPECT_EQ(kelst::State().CurrentSiteKey, Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 3));
    EXPECT_TRUE(w->PanLeft->isVisibleTo(w));

    // Released by 一覧開放, the list stays empty through saves.
    w->PanSearchDisp_Click(3);
    w->CSCmdBtn1_Click(3);
    EXPECT_EQ(g->MaxRows(), 0);
    EXPECT_FALSE(w->PanLeft->isVisibleTo(w));
}

}  // namespace

}  // namespace kl_02_list_test
