#include "shell_fixture.h"

#include "data/database_creators.h"
#include "kit/work_windows.h"
#include "shell/MDI.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace main_menu_test {

namespace {

class MainMenuTest : public shellfixture::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        kelst::State().CurrentDataFileNumber = 7;
        // The windows the menu opens are stood in for by recorders.
        for (const char* name :
             {"kl_01", "kl_02", "Kl_MakeData", "Kl_Upload", "FrmCsvImp", "FrmCsvExp", "kl_Ken_01", "kl_Ken_02"}) {
            const QString n = QString::fromUtf8(name);
            app::RegisterWorkWindow(n, [this, n] { opened << n; });
        }
    }
    void TearDown() override
    {
        for (const char* name : {"kl_02", "Kl_MakeData", "Kl_Upload", "FrmCsvImp", "FrmCsvExp"})
            app::UnregisterWorkWindow(QString::fromUtf8(name));
        // The program's own prefecture windows come back for the tests after these.
        app::RegisterProgramWindows();
        ShellTest::TearDown();
    }

    void makeTitle(double prefecture, double year, double appraiser, double eraCode = 5,
                   const QString& prefectureName = QStringLiteral(" 東京都  "),
                   const QString& title = QStringLiteral("  東部地区  "))
    {
        const QString folder = folderOf(7);
        QDir().mkpath(folder);
        QFile::remove(folder + "/kl_01.MDB");
        jet::DatabasePtr slot;
        kelst::CreateHeaderDatabase(7, folder + "/kl_01.MDB", slot);
        slot.reset();
        auto db = jet::OpenDatabase(folder + "/kl_01.MDB");
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        rs->AddNew();
        rs->SetValue(QStringLiteral("頁番号"), vb::Variant(1.0));
        rs->SetValue(QStringLiteral("県コード№"), vb::Variant(prefecture));
        rs->SetValue(QStringLiteral("県コード"), vb::Variant(prefectureName));
        rs->SetValue(QStringLiteral("タイトル"), vb::Variant(title));
        rs->SetValue(QStringLiteral("価格時点№"), vb::Variant(eraCode));
        rs->SetValue(QStringLiteral("価格時点"), vb::Variant(QStringLiteral("令和")));
        rs->SetValue(QStringLiteral("価格年"), vb::Variant(year));
        rs->SetValue(QStringLiteral("担当不動産鑑定士№"), vb::Variant(appraiser));
        rs->Update();
        rs.reset();
        db->Close();
    }

    kl_main* showMenu()
    {
        kl_main::Open();
        return kl_main::Loaded();
    }

    QStringList opened;
};

TEST_F(MainMenuTest, TitleLinesFromTheTitleRecord)
{
    struct Case {
        double year;
        const char* second;
    } cases[] = {
        {1, "基準年度：『 令和元年1月1日 』 "},
        {9, "基準年度：『 令和9年1月1日 』 "},
        {0, "基準年度：『 令和年1月1日 』 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        makeTitle(13, c.year, 0);
        kl_main* menu = showMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->MenuReady(), 1);
        EXPECT_EQ(menu->TitleLine(0), QStringLiteral("№ 0007 ： 東部地区"));
        EXPECT_EQ(menu->TitleLine(1), QString::fromUtf8(c.second));
        EXPECT_EQ(kelst::State().CurrentPrefectureCode, 13);
        EXPECT_EQ(kelst::State().CurrentPrefectureName, QStringLiteral(" 東京都"));
        EXPECT_FALSE(menu->findChild<QMenu*>(QStringLiteral("ID_県全体集計"))->menuAction()->isVisible());
        delete menu;
    }
    EXPECT_TRUE(ui::script::prompts().empty());
}

// Only half-width blanks are trimmed: full-width ones at either end stay in the
// title line and the prefecture name.
TEST_F(MainMenuTest, FullWidthBlanksStayInTheTitleLine)
{
    makeTitle(13, 9, 0, 5, QStringLiteral("\u3000東京都\u3000 "), QStringLiteral(" \u3000東部地区\u3000 "));
    kl_main* menu = showMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->TitleLine(0), QStringLiteral("№ 0007 ： \u3000東部地区\u3000"));
    EXPECT_EQ(kelst::State().CurrentPrefectureName, QStringLiteral("\u3000東京都\u3000"));
    delete menu;
}

// The menu's own size shows every button without a scroll bar; coming back into a
// frame that a work window left at that window's least size (the frame restored from
// maximised), the menu keeps its own size: the frame grows to it, as far as the
// screen goes.
TEST_F(MainMenuTest, TheMenuComingBackKeepsItsOwnSize)
{
    makeTitle(13, 9, 0);
    {
        kl_main alone;
        alone.resize(alone.sizeHint());
        alone.show();
        QCoreApplication::processEvents();
        auto* area = alone.findChild<QScrollArea*>(QStringLiteral("SSScroll1"));
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
    }
    MDI frame;
    frame.SetDispCloseMsg(false);
    frame.resize(300, 200);
    frame.show();
    QCoreApplication::processEvents();
    auto* work = new QWidget;
    work->setMinimumSize(320, 180);
    app::HostWindow(work);
    frame.resize(1, 1);  // the least size the work window allows
    QCoreApplication::processEvents();
    const QSize least = frame.centralWidget()->size();
    kl_main* menu = showMenu();
    ASSERT_NE(menu, nullptr);
    delete work;
    QCoreApplication::processEvents();
    const QSize hint = menu->sizeHint();
    ASSERT_TRUE(hint.width() > least.width() || hint.height() > least.height());
    const QRect room = frame.screen()->availableGeometry();
    const QRect outer = frame.frameGeometry();
    EXPECT_TRUE(room.contains(outer));
    const QSize now = frame.centralWidget()->size();
    // Each way the frame holds the whole menu, or fills its screen.
    EXPECT_TRUE(now.width() >= hint.width() || outer.width() == room.width())
        << now.width() << " of " << hint.width() << ", room " << room.width();
    EXPECT_TRUE(now.height() >= hint.height() || outer.height() == room.height())
        << now.height() << " of " << hint.height() << ", room " << room.height() << ", frame " << outer.height();
    delete menu;
}

// The memo-price window is opened with an empty text and two zeros.
TEST_F(MainMenuTest, MemoPriceButtonOpensTheMemoPriceWindow)
{
    makeTitle(13, 9, 0);
    QStringList args;
    app::RegisterWorkWindow(QStringLiteral("kl_03"), [&](const QString& name, int a, int b) {
        args << QStringLiteral("%1|%2|%3").arg(name).arg(a).arg(b);
    });
    kl_main* menu = showMenu();
    ASSERT_TRUE(menu->Button(2)->isEnabled());
    menu->SSCommand1_Click(2);
    EXPECT_EQ(args, QStringList{"|0|0"});
    EXPECT_EQ(kelst::State().LastMenuIndex, 2);
    flush();
    EXPECT_EQ(kl_main::Loaded(), nullptr);
    app::RegisterProgramWindows();
}

TEST_F(MainMenuTest, LastButtonChoosesTheTabAndPrefecture40ShowsItsPopup)
{
    makeTitle(13, 9, 0);
    struct Case {
        int last;
        int tab;
    } cases[] = {{0, 0}, {5, 0}, {11, 0}, {12, 1}, {14, 1}, {15, 2}, {16, 0}, {18, 0}, {19, 0}, {20, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        kelst::State().LastMenuIndex = static_cast<std::int16_t>(c.last);
        kl_main* menu = showMenu();
        EXPECT_EQ(menu->CurrentTab(), c.tab);
        delete menu;
    }
    for (int code : {40, 0, 13}) {
        SCOPED_TRACE(code);
        kelst::State().DefaultPrefectureCode = code;
        kl_main* menu = showMenu();
        EXPECT_EQ(menu->findChild<QMenu*>(QStringLiteral("ID_鷹越協会様式"))->menuAction()->isVisible(), code == 40);
        delete menu;
    }
}

TEST_F(MainMenuTest, ButtonsOpenTheirWindowsAndRememberTheButton)
{
    makeTitle(13, 9, 0);
    kl_main* menu = showMenu();
    EXPECT_TRUE(menu->Button(1)->isEnabled());
    EXPECT_TRUE(menu->Button(2)->isEnabled());   // the memo-price window
    EXPECT_TRUE(menu->Button(8)->isEnabled());   // the site-group window, from the program's own list
    EXPECT_TRUE(menu->Button(5)->isEnabled());   // the change-rate table by municipality and class
    EXPECT_TRUE(menu->Button(6)->isEnabled());   // the ranking by use class
    EXPECT_TRUE(menu->Button(11)->isEnabled());  // the key and representative site list
    QPointer<kl_main> guard(menu);
    menu->SSCommand1_Click(18);
    EXPECT_EQ(opened, QStringList{"FrmCsvImp"});
    EXPECT_EQ(kelst::State().LastMenuIndex, 18);
    ASSERT_TRUE(guard);  // the CSV windows leave the menu loaded
    menu->SSCommand1_Click(19);
    EXPECT_EQ(opened, (QStringList{"FrmCsvImp", "FrmCsvExp"}));
    EXPECT_EQ(kelst::State().LastMenuIndex, 19);
    flush();
    ASSERT_TRUE(guard);
    EXPECT_TRUE(menu->Button(19)->isEnabled());
    menu->SSCommand1_Click(1);
    EXPECT_EQ(opened, (QStringList{"FrmCsvImp", "FrmCsvExp", "kl_02"}));
    EXPECT_EQ(kelst::State().LastMenuIndex, 1);
    flush();
    EXPECT_FALSE(guard);
    EXPECT_EQ(kl_main::Loaded(), nullptr);
    EXPECT_EQ(kl_file::Loaded(), nullptr);  // handing over: the list does not come back
}

TEST_F(MainMenuTest, PrefectureCommandsOpenTheAggregationWindows)
{
    makeTitle(13, 9, 0);
    kl_main* menu = showMenu();
    EXPECT_TRUE(menu->Button(12)->isEnabled());
    EXPECT_TRUE(menu->Button(13)->isEnabled());
    QPointer<kl_main> guard(menu);
    // The toolbar commands leave the menu loaded.
    menu->HandleToolbarCommand(QStringLiteral("ID_集計ﾌｧｲﾙ作成"));
    menu->HandleToolbarCommand(QStringLiteral("ID_集計ﾃﾞｰﾀ一覧"));
    EXPECT_EQ(opened, (QStringList{"kl_Ken_01", "kl_Ken_02"}));
    ASSERT_TRUE(guard);
    menu->SSCommand1_Click(13);
    EXPECT_EQ(opened, (QStringList{"kl_Ken_01", "kl_Ken_02", "kl_Ken_02"}));
    EXPECT_EQ(kelst::State().LastMenuIndex, 13);
    flush();
    EXPECT_FALSE(guard);
}

// The trend button opens the registered trend window by the name the menu uses,
// and the menu closes behind it.
TEST_F(MainMenuTest, TrendButtonOpensTheTrendTable)
{
    makeTitle(13, 9, 0);
    kl_main* menu = showMenu();
    ASSERT_TRUE(menu->Button(3)->isEnabled());
    QPointer<kl_main> guard(menu);
    app::RegisterWorkWindow(QStringLiteral("kl_04"), [this] { opened << QStringLiteral("kl_04"); });
    menu->SSCommand1_Click(3);
    EXPECT_EQ(opened, QStringList{"kl_04"});
    EXPECT_EQ(kelst::State().LastMenuIndex, 3);
    flush();
    EXPECT_FALSE(guard);
}

TEST_F(MainMenuTest, WebMapDataNeedsYearAndAppraiser)
{
    struct Case {
        const char* what;
        bool title;
        double year, appraiser, eraCode;
        const char* message;
        const char* window;
        int titleYear;
    } cases[] = {
        {"complete", true, 9, 3, 5, nullptr, "Kl_MakeData", 14},
        {"no appraiser", true, 9, 0, 5, "表題入力の担当不動産鑑定士を入力してください。", "kl_01", 14},
        {"no year", true, 0, 3, 5, "表題入力の基準年度を入力してください。", "kl_01", 0},
        {"no title record", false, 9, 3, 5, "表題入力を入力してください。", "kl_01", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeTitle(13, c.year, c.appraiser, c.eraCode);
        kl_main* menu = showMenu();
        if (!c.title) QFile::remove(folderOf(7) + "/kl_01.MDB");
        opened.clear();
        ui::script::reset();
        menu->SSCommand1_Click(15);
        EXPECT_EQ(opened, QStringList{QString::fromUtf8(c.window)});
        if (c.message) {
            EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QString::fromUtf8(c.message)});
        } else EXPECT_TRUE(ui::script::prompts().empty());
        EXPECT_EQ(kelst::State().TitleYear, c.titleYear);
        EXPECT_EQ(kelst::State().LastMenuIndex, 15);
        closeAll();
    }
    EXPECT_EQ(kelst::State().TitleYearText, QString());
}

// The upload window, which no other window opens, has its button beside the web-map
// data creation; the menu closes behind it.
TEST_F(MainMenuTest, UploadButtonOpensTheUploadWindow)
{
    makeTitle(13, 9, 0);
    kl_main* menu = showMenu();
    ASSERT_NE(menu->Button(20), nullptr);
    EXPECT_EQ(menu->Button(20)->text(), QStringLiteral("ファイルアップロード"));
    EXPECT_TRUE(menu->Button(20)->isEnabled());
    EXPECT_EQ(menu->Button(20)->parentWidget(), menu->Button(15)->parentWidget());
    QPointer<kl_main> guard(menu);
    menu->SSCommand1_Click(20);
    EXPECT_EQ(opened, QStringList{"Kl_Upload"});
    EXPECT_EQ(kelst::State().LastMenuIndex, 20);
    flush();
    EXPECT_FALSE(guard);
}

// The web-map page of the menu with its two data buttons, for looking at: written
// into the folder named by KELST_SCREENSHOTS when it is set.
TEST_F(MainMenuTest, WebMapPagePictureAt1366x768)
{
    const QString dir = qEnvironmentVariable("KELST_SCREENSHOTS");
    if (dir.isEmpty()) GTEST_SKIP() << "KELST_SCREENSHOTS is not set";
    QDir().mkpath(dir);
    makeTitle(13, 9, 0);
    kelst::State().LastMenuIndex = 20;
    kl_main* menu = showMenu();
    menu->resize(1366, 768);
    QApplication::processEvents();
    ASSERT_TRUE(menu->grab().toImage().save(dir + QStringLiteral("/kl_main_webmap.png")));
    delete menu;
}

TEST_F(MainMenuTest, WithoutPrefectureTheTitleRecordOpensAtOnce)
{
    makeTitle(0, 9, 0);
    kl_main::Open();
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral("表題入力にて、県コードを登録してください。")});
    EXPECT_EQ(opened, QStringList{"kl_01"});
    flush();
    EXPECT_EQ(kl_main::Loaded(), nullptr);
    EXPECT_EQ(kelst::State().LastMenuIndex, 0);
}

TEST_F(MainMenuTest, BackDeletesWorkFilesAndShowsTheListAgain)
{
    makeTitle(13, 9, 0);
    makeList({{0, "", 0, " 7", ""}});
    testsupport::writeBytes(folderOf(7) + "/export.txt", "x");
    testsupport::writeBytes(folderOf(7) + "/keep.MDB", "x");
    testsupport::writeBytes(path("TMP/t.dat"), "x");
    kl_main* menu = showMenu();
    menu->SSCommand1_Click(18);    // a CSV window leaves the menu loaded and hands over
    ui::script::answer(ui::vbNo);  // the default-prefecture question of the list
    menu->HandleToolbarCommand(QStringLiteral("ID_戻る"));
    flush();
    EXPECT_EQ(kl_main::Loaded(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(folderOf(7) + "/export.txt"));
    EXPECT_TRUE(QFileInfo::exists(folderOf(7) + "/keep.MDB"));
    EXPECT_FALSE(QFileInfo::exists(path("TMP/t.dat")));
    ASSERT_NE(kl_file::Loaded(), nullptr);
    EXPECT_EQ(kl_file::Loaded()->vaSpread1->ActiveRow(), 7);
}

}  // namespace

namespace {

TEST_F(MainMenuTest, MapSiteWithoutAnAddressSaysSo)
{
    makeTitle(13, 9, 0);
    kl_main* menu = showMenu();
    ASSERT_NE(menu, nullptr);
    ui::script::reset();
    menu->SSCommand1_Click(16);
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral("地図閲覧サイトのアドレスが設定されていません。")});
    EXPECT_TRUE(opened.isEmpty());
}

}  // namespace

namespace {

// Button 8 opens the site-group window of the program's list, hosted, and the menu
// closes; the window brings the menu back when it closes.
TEST_F(MainMenuTest, ButtonEightOpensTheSiteGroupWindow)
{
    makeTitle(13, 9, 0);
    kl_main* menu = showMenu();
    QPointer<kl_main> guard(menu);
    ASSERT_TRUE(menu->Button(8)->isEnabled());
    menu->SSCommand1_Click(8);
    EXPECT_EQ(kelst::State().LastMenuIndex, 8);
    flush();
    EXPECT_FALSE(guard);
    QWidget* window = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QStringLiteral("kl_08") && w->isVisible()) window = w;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("標準地群調書"));
    window->close();
    flush();
    EXPECT_NE(kl_main::Loaded(), nullptr);
    delete kl_main::Loaded();
}

}  // namespace

namespace {

// The three neighbour tools of the toolbar open their windows hosted and leave the
// menu loaded; each window closes back to a menu.
TEST_F(MainMenuTest, NeighbourToolsOpenTheirWindowsBesideTheMenu)
{
    makeTitle(13, 9, 0);
    const std::pair<const char*, const char*> tools[] = {
        {"ID_接点標準宅地価格検討", "kl_opt1"}, {"ID_基準地登録", "kl_opt2"}, {"ID_標準宅地価格一覧", "kl_opt3"}};
    for (const auto& [tool, name] : tools) {
        kl_main* menu = showMenu();
        ASSERT_NE(menu, nullptr);
        QAction* action = menu->findChild<QAction*>(QString::fromUtf8(tool));
        ASSERT_NE(action, nullptr) << tool;
        EXPECT_TRUE(action->isEnabled()) << tool;
        ui::script::reset();
        ui::script::answer(ui::vbOK);
        action->trigger();
        flush();
        EXPECT_EQ(kl_main::Loaded(), menu) << tool;
        QWidget* window = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QString::fromUtf8(name) && w->isVisible()) window = w;
        ASSERT_NE(window, nullptr) << name;
        ui::script::answer(ui::vbOK);
        window->close();
        flush();
        EXPECT_NE(kl_main::Loaded(), nullptr);
        delete kl_main::Loaded();
    }
}

}  // namespace

namespace {

// The earlier exchange window, which nothing else opens, has its command beside the
// current exchange command; the menu closes and comes back when the window closes.
TEST_F(MainMenuTest, EarlierExchangeCommandOpensItsWindow)
{
    makeTitle(13, 9, 0);
    kl_main* menu = showMenu();
    QPointer<kl_main> guard(menu);
    ASSERT_NE(menu->Button(17), nullptr);
    EXPECT_EQ(menu->Button(17)->text(), QStringLiteral("データ授受【旧形式】"));
    ASSERT_TRUE(menu->Button(17)->isEnabled());
    menu->SSCommand1_Click(17);
    flush();
    EXPECT_FALSE(guard);
    QWidget* window = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QStringLiteral("kl_fd") && w->isVisible()) window = w;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("データ授受"));
    window->close();
    flush();
    EXPECT_NE(kl_main::Loaded(), nullptr);
    delete kl_main::Loaded();
}

}  // namespace

}  // namespace main_menu_test
