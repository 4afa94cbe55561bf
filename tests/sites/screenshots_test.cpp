// Pictures of the site-record window's three pages at the size of a small screen,
// for looking at: written into the folder named by KELST_SCREENSHOTS when it is set.

#include "sites_fixture.h"

#include "common/form_utilities.h"
#include "common/settings_files.h"
#include "kit/work_windows.h"
#include "masters/frmListBox.h"
#include "masters/kl_bun.h"
#include "masters/master_files.h"
#include "platform/grid/spread_grid.h"
#include "program_windows.h"
#include "sites/kl_02_0.h"
#include "sites/kl_02_Conv.h"
#include "sites/kl_02_Hyo.h"
#include "sites/kl_02_IK.h"

#include <QComboBox>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>

namespace screenshots_test {

namespace {

using namespace sitesfixture;

// Stages the program's windows with sample data and grabs them into PNG files, so most of the work
// is setting a scene rather than checking behaviour. The tests share one path: read the output
// folder from the environment or skip, seed sites and master files, open or build a window, fill
// it, let pending events run, then grab and save. Seeding comes first so that the windows find
// their records and masters when they load. The assertions mainly guard that a window or list
// appeared and that its picture could be written.
class SiteWindowPictures : public SitesTest {};

TEST_F(SiteWindowPictures, ThreePagesAt1366x768)
{
    const QString out = qEnvironmentVariable("KELST_SCREENSHOTS");
    // An unset variable and an empty one both read as an empty string here. GTEST_SKIP returns
    // from the test body, so no site is added and no window opens without a target folder.
    if (out.isEmpty()) GTEST_SKIP() << "KELST_SCREENSHOTS is not set";
    // mkpath creates missing parent folders and accepts one that already exists. If the folder
    // cannot be made, the first save below fails.
    QDir().mkpath(out);
    // Three sites that differ only in the last part of the key, with 整理番号 running 1, 2, 3. The
    // test opens number 2, so the record shown has a neighbour on either side.
    for (int i = 1; i <= 3; ++i)
        addSite(Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), i),
                {{QStringLiteral("整理番号"), vb::Variant(double(i))},
                 {QStringLiteral("略称"), vb::Variant(QStringLiteral("中央%1").arg(i))}});
    const kelst::SiteKey key = Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 2);
    // The settings name the same 201 and 中央区 as the key, and are written before the window opens.
    ZkGlobal::WriteIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), settingsFile(), QStringLiteral("201"));
    ZkGlobal::WriteIniString(QStringLiteral("SikuMei"), QStringLiteral("Path"), settingsFile(),
                             QStringLiteral("中央区"));
    kl_02* w = open();
    enterKey(w, key);
    // Pairs of field index and text. The index picks the box, so the order of the rows carries no
    // meaning.
    const std::pair<int, const char16_t*> texts[] = {
        {3, u"住宅"},
        {4, u"東部"},
        {5, u"鑑定太郎"},
        {60, u"普通住宅地区"},
        {6, u"中央一丁目12番3"},
        {7, u"中央一丁目12-3"},
        {8, u"個人"},
        {10, u"南"},
        {11, u"舗装"},
        {12, u"市道"},
        {13, u"中央通り"},
        {14, u"普通"},
        {9, u"中規模一般住宅が建ち並ぶ住宅地域"},
        {19, u"中央"},
        {20, u"中央二丁目"},
        {26, u"有"},
        {27, u"有"},
        {28, u"有"},
        {36, u"市街化区域"},
        {37, u"第１種住居地域"},
        {38, u"準防火"},
        {41, u"長方形"},
        {44, u"中間画地"},
        {47, u"戸建住宅地"},
        {50, u"長方形"},
        {55, u"住宅"},
        {56, u"木造"},
        {57, u"戸建住宅地"},
        {17, u"特になし"},
    };
    // fromUtf16 gets no length and reads up to the terminating zero, which the u"" literals
    // supply.
    for (const auto& [index, text] : texts) w->SetFieldText(index, QString::fromUtf16(text));
    // These indices count the number boxes, separately from the text fields above: 4 here is
    // ImNumber1[4] and gets 2, while text field 4 got 東部.
    const std::pair<int, double> numbers[] = {{4, 2},     {5, 1},    {6, 3},   {7, 12},     {84, 5},   {8, 1},
                                              {9, 165.3}, {10, 3},   {11, 6},  {19, 4},     {20, 850}, {77, 700},
                                              {47, 165},  {49, 11},  {50, 25}, {58, 165.3}, {59, 11},  {60, 15},
                                              {42, 60},   {43, 200}, {44, 200}};
    for (const auto& [index, value] : numbers) w->ImNumber1[index]->SetValue(value);
    w->SetPosition(35.6812345678, 139.7671234567, true);
    w->ZpfSearchReDisp(-1, QString());
    for (int page = 0; page < kl_02::kPages; ++page) {
        w->SelectPage(page);
        // Showing a page leaves layout and paint work in the event queue. Running it before the
        // grab keeps a half-arranged page out of the picture.
        QCoreApplication::processEvents();
        const QImage image = w->grab().toImage();
        // Fails if a page's contents force the window larger than the small screen. A grab is
        // measured in device pixels, so a scale factor of 2 would give 2732 by 1536 and fail too.
        ASSERT_EQ(image.size(), QSize(1366, 768));
        // Pages count from 0 but file names from 1, so page 0 becomes kl_02_page1.png. The suffix
        // selects the PNG format.
        ASSERT_TRUE(image.save(out + QStringLiteral("/kl_02_page%1.png").arg(page + 1)));
    }
    // The position group at the foot of the first page.
    w->SelectPage(0);
    // With margins of 0 the area scrolls just far enough to bring the box into view. The page is
    // selected first because a widget on a hidden page has no useful place to scroll to.
    w->SSScroll1->ensureWidgetVisible(w->ImNumber1[87], 0, 0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->grab().toImage().save(out + QStringLiteral("/kl_02_page1_position.png")));
    // The depth-correction table further down the third page.
    w->SelectPage(2);
    w->SSScroll1->ensureWidgetVisible(w->fpSpread1, 0, 0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->grab().toImage().save(out + QStringLiteral("/kl_02_page3_depth.png")));
}

TEST_F(SiteWindowPictures, PickListBesideAFieldAndTheSentenceMaster)
{
    const QString out = qEnvironmentVariable("KELST_SCREENSHOTS");
    if (out.isEmpty()) GTEST_SKIP() << "KELST_SCREENSHOTS is not set";
    QDir().mkpath(out);
    // These entries have only a number and a text. The second master adds a kana reading to each
    // entry, which is what brings up the filter in the second picture.
    masterfixtures::MakeNumberMaster(kelst::State().MasterFolder + QStringLiteral("/mst1_004.MDB"),
                                     {{1, QStringLiteral("北")},
                                      {2, QStringLiteral("北東")},
                                      {3, QStringLiteral("東")},
                                      {4, QStringLiteral("南東")},
                                      {5, QStringLiteral("南")},
                                      {6, QStringLiteral("南西")},
                                      {7, QStringLiteral("西")},
                                      {8, QStringLiteral("北西")}});
    masterfixtures::MakeNumberMaster(kelst::State().MasterFolder + QStringLiteral("/mst1_017.MDB"),
                                     {{1, QStringLiteral("公営水道"), QStringLiteral("コウエイスイドウ")},
                                      {2, QStringLiteral("簡易水道"), QStringLiteral("カンイスイドウ")},
                                      {3, QStringLiteral("井戸"), QStringLiteral("イド")}});
    addSite(Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 1));
    // The sentence button needs this name registered before it is clicked; the entry is taken back
    // at the end of the test.
    app::RegisterWorkWindow(QStringLiteral("kl_bun"), &kl_bun::Open);
    kl_02* w = open();
    enterKey(w, Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 1));
    // Giving the box the focus is what brings up the pick list beside it, so the events must run
    // before its visibility is checked.
    ZkGlobal::FocusFormControl(w, w->ImNumber1[10]);
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->ListBox()->isVisible());
    ASSERT_TRUE(w->grab().toImage().save(out + QStringLiteral("/kl_02_pick_list.png")));
    // A number master with kana readings: the filter below the list.
    w->SelectPage(1);
    ZkGlobal::FocusFormControl(w, w->ImNumber1[31]);
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->ListBox()->isVisible());
    ASSERT_TRUE(w->grab().toImage().save(out + QStringLiteral("/kl_02_pick_list_kana.png")));

    // Button 0 hands text field 9 to the sentence window, so the field is filled before the click.
    w->SetFieldText(9, QStringLiteral("中規模一般住宅が建ち並ぶ住宅地域"));
    w->CSCmdBtn2[0]->click();
    kl_bun* b = kl_bun::Loaded();
    ASSERT_NE(b, nullptr);
    const std::pair<const char16_t*, const char16_t*> sentences[] = {
        {u"住宅地域", u"中規模一般住宅が建ち並ぶ住宅地域"},
        {u"商業地域", u"小売店舗、事務所等が建ち並ぶ駅前の商業地域"},
        {u"混在地域", u"住宅、店舗、小規模工場等が混在する地域"},
    };
    // Box 0 takes the title, box 1 the sentence, and button 3 registers them. The titles differ,
    // so no question about replacing comes up. New titles go on top, leaving 混在地域 in row 1, 商業地域
    // in row 2 and 住宅地域 in row 3.
    for (const auto& [title, text] : sentences) {
        b->ImText1[0]->SetText(QString::fromUtf16(title));
        b->ImText1[1]->SetText(QString::fromUtf16(text));
        b->CSCmdBtn1_Click(3);
    }
    // The column comes before the row: this ticks column 1 of row 2, the 商業地域 sentence.
    b->vaSpread1->SetText(1, 2, vb::Variant(QStringLiteral("1")));
    QCoreApplication::processEvents();
    ASSERT_TRUE(b->grab().toImage().save(out + QStringLiteral("/kl_bun.png")));
    // Closing with text in the sentence box asks whether to hand it back to the caller. The answer
    // must be queued before close(), and No leaves field 9 as it was.
    ui::script::answer(ui::vbNo);
    b->close();
    app::UnregisterWorkWindow(QStringLiteral("kl_bun"));
}

// The site list (its list page and its filter page) and the registration window.
TEST_F(SiteWindowPictures, SiteListAndRegistrationAt1366x768)
{
    const QString out = qEnvironmentVariable("KELST_SCREENSHOTS");
    if (out.isEmpty()) GTEST_SKIP() << "KELST_SCREENSHOTS is not set";
    QDir().mkpath(out);
    ui::script::enable();
    app::RegisterProgramWindows();
    const char16_t* uses[] = {u"住宅", u"商業", u"併用住宅"};
    // The use class cycles with i % 3: site 1 gets 商業, site 2 併用住宅, site 3 住宅. Numbers 1 to 40 are
    // then taken, which the registration window below relies on.
    for (int i = 1; i <= 40; ++i)
        addSite(Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), i),
                {{QStringLiteral("整理番号"), vb::Variant(double(i))},
                 {QStringLiteral("略称"), vb::Variant(QStringLiteral("中央%1").arg(i))},
                 {QStringLiteral("用途区分"), vb::Variant(QString::fromUtf16(uses[i % 3]))},
                 {QStringLiteral("予備文字"), vb::Variant(QStringLiteral("普通住宅地区"))},
                 {QStringLiteral("分科会"), vb::Variant(QStringLiteral("東部ブロック"))},
                 {QStringLiteral("担当鑑定士"), vb::Variant(QStringLiteral("鑑定太郎"))},
                 {QStringLiteral("所在地番"), vb::Variant(QStringLiteral("中央一丁目%1番%2").arg(i).arg(i + 3))},
                 {QStringLiteral("住居表示"), vb::Variant(QStringLiteral("中央1-%1-%2").arg(i).arg(i + 3))},
                 {QStringLiteral("緯度"), vb::Variant(35.68 + i * 0.001)},
                 {QStringLiteral("経度"), vb::Variant(139.76 + i * 0.001)}});
    QFile::remove(kl_mst::CodeMasterPath(3, 13));
    masterfixtures::MakeCodeMaster(kl_mst::CodeMasterPath(3, 13), 3,
                                   {{1, 101, QStringLiteral("千代田区")}, {2, 201, QStringLiteral("中央区")}});
    kl_02* w = open();
    enterKey(w, Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 1));
    // The callback is set up before the toolbar command because that command opens the list as a
    // modal window and does not return until it ends. The cast holds only while ID_抽出 opens a
    // kl_02_0.
    ui::modal::drive([&](QWidget& d) {
        auto& list = static_cast<kl_02_0&>(d);
        // A maximised window would not keep the size asked for, so the state is cleared before
        // resizing.
        list.setWindowState(Qt::WindowNoState);
        list.resize(1366, 768);
        for (int r : {2, 3, 7}) list.SetMark(r, true);
        QCoreApplication::processEvents();
        EXPECT_TRUE(list.grab().toImage().save(out + QStringLiteral("/kl_02_0_list.png")));
        list.SSCommand1_Click(0);
        list.ImText1[5]->SetText(QStringLiteral("一丁目"));
        // The handler is called directly, so the picture does not depend on the box really
        // receiving the focus.
        list.ImNumber1_GotFocus(0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(list.grab().toImage().save(out + QStringLiteral("/kl_02_0_filter.png")));
    });
    w->HandleToolbarCommand(QStringLiteral("ID_抽出"));

    // The masters for use class, block and appraiser are in place before PrepareWindow runs. Their
    // entries match the cell texts typed into the grid further down.
    QFile::remove(kl_mst::NumberMasterPath(2));
    masterfixtures::MakeNumberMaster(kl_mst::NumberMasterPath(2),
                                     {{1, QStringLiteral("住宅地"), {}}, {2, QStringLiteral("商業地"), {}}});
    masterfixtures::MakeCodeMaster(kl_mst::CodeMasterPath(5, 13), 5,
                                   {{1, 10, QStringLiteral("東部ブロック")}, {2, 20, QStringLiteral("西部ブロック")}});
    masterfixtures::MakeCodeMaster(kl_mst::CodeMasterPath(4, 13), 4, {{1, 7, QStringLiteral("鑑定太郎")}});
    kl_02_IK ik;
    ik.PrepareWindow(201, QStringLiteral("中央区"));
    ik.resize(1366, 768);
    ik.show();
    for (int r = 1; r <= 4; ++r) {
        ik.Spd->SetText(kl_02_IK::kSiteNumber, r, vb::Variant(QStringLiteral("中央")));
        // Rows 1 to 3 get the free numbers 41, 42 and 43. Row 4 gets 1, which is already
        // registered, so the picture shows a refused row as well.
        ik.Spd->SetText(kl_02_IK::kSiteNumber1, r, vb::Variant(QString::number(r == 4 ? 1 : 40 + r)));
        ik.Spd->SetText(kl_02_IK::kShortName, r, vb::Variant(QStringLiteral("新%1").arg(r)));
        ik.Spd->SetText(kl_02_IK::kOrderNumber, r, vb::Variant(QString::number(40 + r)));
        // The choice cells hold a right-aligned number, a full-width colon and the name. The
        // number is padded to 3 characters here and to 5 for the block and the appraiser.
        ik.Spd->SetText(kl_02_IK::kUseClass, r, vb::Variant(QStringLiteral("  1：住宅地")));
        ik.Spd->SetText(kl_02_IK::kBlock, r, vb::Variant(QStringLiteral("   10：東部ブロック")));
        ik.Spd->SetText(kl_02_IK::kAppraiser, r, vb::Variant(QStringLiteral("    7：鑑定太郎")));
        // The change handler is called by hand for the site-number column, once the row's other
        // cells are filled.
        ik.Spd_Change(kl_02_IK::kSiteNumber, r);
    }
    // The registration command asks before it goes on, so Yes is queued ahead of it.
    ui::script::answer(ui::vbYes);
    ik.HandleToolbarCommand(QStringLiteral("ID_FILE_HOME"));  // row 4 exists: red
    QCoreApplication::processEvents();
    EXPECT_TRUE(ik.grab().toImage().save(out + QStringLiteral("/kl_02_IK.png")));
    app::UnregisterWorkWindow(QStringLiteral("kl_02_0"));
    app::UnregisterWorkWindow(QStringLiteral("kl_02_IK"));
}

}  // namespace

namespace {

using namespace sitesfixture;

// A suite name of its own lets these pictures be run alone with a test filter; all set-up comes
// from SitesTest.
class BulkGridPictures : public SitesTest {};

TEST_F(BulkGridPictures, BulkGridScrolledPastItsFrozenKeyAndTheReplacementDialog)
{
    const QString out = qEnvironmentVariable("KELST_SCREENSHOTS");
    if (out.isEmpty()) GTEST_SKIP() << "KELST_SCREENSHOTS is not set";
    QDir().mkpath(out);
    masterfixtures::MakeNumberMaster(
        kl_mst::NumberMasterPath(11),
        {{1, QStringLiteral("中央駅"), {}}, {2, QStringLiteral("北駅"), {}}, {3, QStringLiteral("南口駅"), {}}});
    // Values vary by row so that neighbouring rows can be told apart: site 1 has 地積 151.25, 最寄駅№ 2
    // and 最寄駅直線印刷 1, while site 2 has 152.25, 3 and 0.
    for (int i = 1; i <= 40; ++i)
        addSite(Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), i),
                {{QStringLiteral("整理番号"), vb::Variant(double(i))},
                 {QStringLiteral("略称"), vb::Variant(QStringLiteral("中央%1").arg(i))},
                 {QStringLiteral("用途区分№"), vb::Variant(1.0)},
                 {QStringLiteral("用途区分"), vb::Variant(QStringLiteral("住宅"))},
                 {QStringLiteral("所在地番"), vb::Variant(QStringLiteral("中央一丁目%1番").arg(i))},
                 {QStringLiteral("地積"), vb::Variant(150.25 + i)},
                 {QStringLiteral("最寄駅№"), vb::Variant(double(i % 3 + 1))},
                 {QStringLiteral("最寄駅"), vb::Variant(QStringLiteral("中央駅"))},
                 {QStringLiteral("最寄駅ｍ"), vb::Variant(1200.0 + i)},
                 {QStringLiteral("最寄駅直線印刷"), vb::Variant(double(i % 2))}});
    kl_02_Hyo w;
    ASSERT_TRUE(w.Prepare(201, QStringLiteral("中央区")));
    w.resize(1366, 768);
    w.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(w.grab().toImage().save(out + QStringLiteral("/kl_02_Hyo.png")));
    // Scrolled to the 交通 group: the key stays at the left; the station list beside.
    w.HandleToolbarCommand(QStringLiteral("ID_交通"));
    // Moves the active cell to column 53, row 3 as a user would, after the toolbar command has
    // gone to the group.
    w.vaSpread1->userMoveTo(53, 3);
    QCoreApplication::processEvents();
    ASSERT_TRUE(w.grab().toImage().save(out + QStringLiteral("/kl_02_Hyo_frozen.png")));

    // The dialog takes no key as an argument, so the current site is put into the shared state
    // before it is built.
    kelst::State().CurrentSiteKey = Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 1);
    kl_02_Conv d;
    // The combo box is filled before a choice is made: on a list that cannot be edited,
    // setCurrentText does nothing when no entry matches.
    d.Set_Combo();
    d.Combo1->setCurrentText(QStringLiteral("舗装の有無"));
    // show() returns at once, where a modal run would hold the test before the grab.
    d.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(d.grab().toImage().save(out + QStringLiteral("/kl_02_Conv.png")));
}

}  // namespace

}  // namespace screenshots_test
