// The map window over a recording page: opening on the site-record window's site,
// the drawing run and its first view, marker clicks and moves written back at once,
// commands, and the busy rules (runs never nest, a close waits for the work).

#include "map_window_fixture.h"

#include "common/settings_files.h"
#include "map/map_point_list.h"
#include "platform/vb/conversion.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include <cmath>

namespace FrmMapDisp_test {

namespace {

using namespace sitesfixture;

using mapwindowfixture::MapWindowTest;

// page->calls is one ordered log with entries such as setZoom[17], so the order of steps can be
// compared by index. CallsOf picks out one function and gives only its arguments, in brackets.
TEST_F(MapWindowTest, OpensOnTheRecordsSiteAndDrawsItsLayer)
{
    // openOnRecord takes this pointer by reference and sets it to the record window, which the
    // test goes on using beside the map window it returns.
    kl_02* record = nullptr;
    FrmMapDisp* map = openOnRecord(record);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->windowTitle(), QStringLiteral("OpenStreetMap地図表示"));
    EXPECT_EQ(map->CallerName(), QStringLiteral("kl_02"));
    EXPECT_EQ(page->navigations, QStringList{FrmMapDisp::PagePath()});
    EXPECT_EQ(map->SpdList->MaxRows(), 1);
    EXPECT_EQ(map->SpdList->PointKey(1), QStringLiteral("12-3"));
    EXPECT_EQ(map->lblMessage->text(), QStringLiteral("表示しました。"));
    EXPECT_FALSE(map->DouleClickPanel->isVisible());

    // The run: labels, the six layers cleared, the layer of the standard sites loaded.
    const QStringList& c = page->calls;
    // indexOf gives the first matching entry, or -1 when the call was never made, so an index of 0
    // or more proves the call.
    const auto at = [&](const QString& call) { return c.indexOf(call); };
    ASSERT_GE(at(QStringLiteral("initLayer[]")), 0);
    // The old distance layer has to be cleared before initLayer builds the layers again.
    EXPECT_LT(at(QStringLiteral("clearLayer[\"対象地までの距離\"]")), at(QStringLiteral("initLayer[]")));
    EXPECT_EQ(page->CallsOf(QStringLiteral("clearLayer")).size(), 6);
    EXPECT_EQ(page->CallsOf(QStringLiteral("setLabelProperty")).size(), 1);
    EXPECT_EQ(page->CallsOf(QStringLiteral("loadLayer")),
              QStringList{QStringLiteral("[\"./Xml/12-3_対象地.xml\",\"対象地\",1]")});
    // The page was given ./Xml/12-3_対象地.xml, which is relative to the page's own folder; on disk
    // the same file has to lie under Map/Xml in the application folder.
    EXPECT_TRUE(QFile::exists(QDir(appFolder()).filePath(QStringLiteral("Map/Xml/12-3_対象地.xml"))));
    EXPECT_EQ(page->CallsOf(QStringLiteral("attachEventLayer")), QStringList{QStringLiteral("[\"kl_02\"]")});
    EXPECT_GE(at(QStringLiteral("ActiveMarker[\"対象地\",\"12-3\",1]")), 0);
    // The first view: the site at zoom 17, then at the zoom of level 3.
    const QString centre = QStringLiteral("setMapCenter[\"33.590361\",\"130.401726\"]");
    // Only the last four entries are compared, so the view has to be set after all the loading.
    // The position is sent twice, once after each zoom.
    EXPECT_EQ(c.mid(c.size() - 4),
              (QStringList{QStringLiteral("setZoom[17]"), centre, QStringLiteral("setZoom[16]"), centre}))
        << c.join(u' ').toStdString();
    // The checked level tool has to agree with the last zoom sent: level 3 goes with zoom 16.
    EXPECT_TRUE(map->Tool(QStringLiteral("ID_ﾚﾍﾞﾙ３"))->isChecked());
    EXPECT_FALSE(map->Tool(QStringLiteral("ID_賃貸事例"))->isEnabled());
    EXPECT_TRUE(ui::script::prompts().empty());

    // Opening again from the record window only brings it forward.
    page->calls.clear();
    // The log was emptied just before, so a single page call here would mean that the second
    // command had drawn again.
    record->HandleToolbarCommand(QStringLiteral("ID_地図表示"));
    EXPECT_EQ(mapWindow(), map);
    EXPECT_TRUE(page->calls.isEmpty());
}

TEST_F(MapWindowTest, AMovedMarkerIsStoredAtOnceAndCopiedIntoTheRecordWindow)
{
    kl_02* record = nullptr;
    FrmMapDisp* map = openOnRecord(record);
    ASSERT_TRUE(map);
    // The id comes with blanks around it and must still find the row 12-3. Both coordinates have
    // more than ten decimals, to show how they are cut down before they are stored.
    page->Marker(QStringLiteral("MOVE_MARKER"), QStringLiteral(" 12-3 "), QStringLiteral("33.59036123454321"),
                 QStringLiteral("130.40172612345678"));
    const double lat = vb::CDbl(stored(site(), QStringLiteral("緯度")));
    const double lon = vb::CDbl(stored(site(), QStringLiteral("経度")));
    // Ten decimals are kept, rounded: 33.59036123454321 becomes 33.5903612345, and
    // 130.40172612345678 goes up to 130.4017261235 because the digits after the tenth are 5678.
    EXPECT_NEAR(lat, 33.5903612345, 1e-9);
    EXPECT_NEAR(lon, 130.4017261235, 1e-9);
    // Moving the marker by hand also confirms the position, so the flag is stored as 1 together
    // with the coordinates.
    EXPECT_EQ(vb::CDbl(stored(site(), QStringLiteral("確定フラグ"))), 1.0);
    EXPECT_EQ(map->SpdList->GetCellText(1, MapPointList::kColLatitude), QStringLiteral("33.5903612345"));
    EXPECT_EQ(map->SpdList->GetCellText(1, MapPointList::kColLongitude), QStringLiteral("130.4017261235"));
    // The list also keeps the position in degrees, minutes and seconds. 0.5903612345 of a degree
    // is 35.4217 minutes, and 0.4217 of a minute is 25.3 seconds, which gives 33度35分25秒.
    EXPECT_EQ(map->SpdList->GetCellText(1, MapPointList::kColLatitudeDms), QStringLiteral("33度35分25秒"));
    // The record window gets the same rounded values as the table and the list, so the three agree
    // after one event.
    EXPECT_NEAR(record->Latitude(), 33.5903612345, 1e-9);
    EXPECT_NEAR(record->Longitude(), 130.4017261235, 1e-9);
    EXPECT_TRUE(record->PositionConfirmed());
    // The form's boxes are emptied for the next event.
    EXPECT_TRUE(page->Form().boxID.isEmpty());
    EXPECT_TRUE(page->Form().boxLat.isEmpty());
    // A button left checked would still name the old event when the page next reports one.
    EXPECT_FALSE(page->Form().select_evt[1].checked);
}

// The position the map copies into the record window is what the window shows and
// what its next 保存 stores, with the window's own edits: a moved marker (the map
// stored it at once; the save must not put the loaded position back), and a click on
// the marker over a position typed in the window and not saved (the list's position
// is stored, confirmed, not the typed one).
TEST_F(MapWindowTest, TheRecordWindowsNextSaveKeepsThePositionTheMapCopied)
{
    kl_02* record = nullptr;
    FrmMapDisp* map = openOnRecord(record);
    ASSERT_TRUE(map);
    // Saves through the record window's own command and reads the table back. The script is reset
    // first, so a prompt found afterwards can only come from this save.
    const auto saved = [&](double latitude, double longitude) {
        ui::script::reset();
        record->HandleToolbarCommand(QStringLiteral("ID_保存"));
        EXPECT_TRUE(ui::script::prompts().empty());
        EXPECT_NEAR(vb::CDbl(stored(site(), QStringLiteral("緯度"))), latitude, 1e-9);
        EXPECT_NEAR(vb::CDbl(stored(site(), QStringLiteral("経度"))), longitude, 1e-9);
        EXPECT_EQ(vb::CDbl(stored(site(), QStringLiteral("確定フラグ"))), 1.0);
    };
    {
        SCOPED_TRACE("a moved marker, an edit of the window's own from before");
        // The owner's name is typed before the marker moves. The copy from the map may replace the
        // position only, and this edit has to last until the save.
        record->ImText1[8]->SetText(QStringLiteral("那智 太郎"));
        // These coordinates have exactly ten decimals, so rounding leaves them alone and the same
        // figures can be expected in the window and in the table.
        page->Marker(QStringLiteral("MOVE_MARKER"), QStringLiteral("12-3"), QStringLiteral("33.6012345678"),
                     QStringLiteral("130.4123456789"));
        EXPECT_NEAR(record->Latitude(), 33.6012345678, 1e-9);
        EXPECT_NEAR(record->Longitude(), 130.4123456789, 1e-9);
        saved(33.6012345678, 130.4123456789);
        EXPECT_EQ(stored(site(), QStringLiteral("所有者名")).toText(), QStringLiteral("那智 太郎"));
    }
    {
        SCOPED_TRACE("a click on the marker over a position typed and not saved");
        // The false leaves the typed position unconfirmed, so the confirmed flag seen after the
        // click can only come from the map.
        record->SetPosition(34.5, 135.5, false);
        // A click carries no coordinates. The position comes from the list's row, which still
        // holds the 33.6012345678 of the move above.
        page->Marker(QStringLiteral("SELECT_MARKER"), QStringLiteral("12-3"), QString(), QString());
        EXPECT_NEAR(record->Latitude(), 33.6012345678, 1e-9);
        EXPECT_TRUE(record->PositionConfirmed());
        saved(33.6012345678, 130.4123456789);
    }
}

TEST_F(MapWindowTest, AnEventWithoutAMarkerIdChangesNothing)
{
    kl_02* record = nullptr;
    FrmMapDisp* map = openOnRecord(record);
    ASSERT_TRUE(map);
    // The record window is given 1 and 2, far from the stored site, so that a copy made by mistake
    // would show at once.
    record->SetPosition(1, 2, false);
    page->calls.clear();
    // Both events carry usable coordinates but no id. Without an id no row can be found, so
    // nothing may reach the table, the record window or the page.
    page->Marker(QStringLiteral("MOVE_MARKER"), QString(), QStringLiteral("35"), QStringLiteral("139"));
    page->Marker(QStringLiteral("SELECT_MARKER"), QString(), QStringLiteral("35"), QStringLiteral("139"));
    // Compared exactly and not within a tolerance, because the stored value must not have been
    // written at all.
    EXPECT_EQ(vb::CDbl(stored(site(), QStringLiteral("緯度"))), 33.590361);
    EXPECT_EQ(record->Latitude(), 1);
    EXPECT_FALSE(record->PositionConfirmed());
    EXPECT_TRUE(page->calls.isEmpty());
    EXPECT_TRUE(page->Form().boxLat.isEmpty());

    // A click on the marker copies the list's position into the record window.
    page->Marker(QStringLiteral("SELECT_MARKER"), QStringLiteral("12-3"), QString(), QString());
    // The same event with an id does copy, which shows that it was the missing id, and not the
    // kind of event, that stopped it above.
    EXPECT_EQ(record->Latitude(), 33.590361);
    EXPECT_TRUE(record->PositionConfirmed());
}

TEST_F(MapWindowTest, TheCopyBackIsSkippedWithoutAPointOrAPosition)
{
    kl_02* record = nullptr;
    FrmMapDisp* map = openOnRecord(record);
    ASSERT_TRUE(map);
    // An unconfirmed position unlike the list's, so a copy back would change both the latitude and
    // the flag.
    record->SetPosition(1, 2, false);
    // Only the longitude is emptied and the latitude stays in its cell. Half a position counts as
    // none, and the record window keeps its 1.
    map->SpdList->SetCellText(1, MapPointList::kColLongitude, vb::Variant(QString()));
    // PrepareClose is called directly, so the copy back can be tried twice on the same window. It
    // has to answer true even with nothing to copy, or the window could not close.
    EXPECT_TRUE(map->PrepareClose());
    EXPECT_EQ(record->Latitude(), 1);
    // Now the list has no row at all; reading the point must not fail on an empty list.
    map->SpdList->DeleteGridRow(1);
    EXPECT_TRUE(map->PrepareClose());
    EXPECT_EQ(record->Latitude(), 1);
    EXPECT_FALSE(record->PositionConfirmed());
}

TEST_F(MapWindowTest, AMissingPageIsReportedAndNothingLoads)
{
    // The page file has to be gone before the map window opens, since the window looks for it
    // while opening.
    QFile::remove(FrmMapDisp::PagePath());
    kl_02* record = nullptr;
    // The window still opens without its page, so the pointer is valid and only the loading is
    // left out.
    FrmMapDisp* map = openOnRecord(record);
    ASSERT_TRUE(map);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QDir::toNativeSeparators(FrmMapDisp::PagePath()) +
                                                          QStringLiteral("が存在しません！")});
    // Neither the page is visited nor a point listed: the check on the file comes before both.
    EXPECT_TRUE(page->navigations.isEmpty());
    EXPECT_EQ(map->SpdList->MaxRows(), 0);
}

// The page runs its calls after taking them: a call it refuses then is told in the
// fatal-error box, and a drawing run with such a call does not claim to have drawn.
TEST_F(MapWindowTest, CallsThePageRefusesWhenRunAreToldAndNoRunClaimsSuccess)
{
    kl_02* record = nullptr;
    FrmMapDisp* map = openOnRecord(record);
    ASSERT_TRUE(map);
    ASSERT_EQ(map->lblMessage->text(), QStringLiteral("表示しました。"));
    ASSERT_GE(page->settles, 1);
    // One row for each kind of command: the tool clicked, the page function that refuses, and the
    // text lblMessage has to show at the end.
    struct Case {
        const char* tool;
        const char* refused;
        const char* message;  // lblMessage afterwards
    } cases[] = {
        {"ID_再表示", "loadLayer", "エラーが発生したので処理を中断しました。再表示を押してください。"},
        {"ID_ﾚﾍﾞﾙ４", "setZoom", "表示しました。"},
    };
    // 再表示 is a drawing run, so a refused loadLayer replaces its message. ﾚﾍﾞﾙ４ only changes the
    // view: its refused setZoom brings the box but leaves the message alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        // Put back before each case, because the first one leaves the error text behind and the
        // second expects this text untouched.
        map->lblMessage->setText(QStringLiteral("表示しました。"));
        ui::script::reset();
        page->refuseWhenRun = {QString::fromUtf8(c.refused)};
        map->OnToolClick(QString::fromUtf8(c.tool));
        // Cleared as soon as the click is over, so that the refusal does not reach the next case
        // or the clean run at the end.
        page->refuseWhenRun.clear();
        // Exactly one box for one refused call. This is an ASSERT because the next lines read
        // element 0.
        ASSERT_EQ(ui::script::shown().size(), 1u);
        EXPECT_EQ(ui::script::shown()[0].title, QStringLiteral("致命的ｴﾗｰ"));
        EXPECT_TRUE(ui::script::shown()[0].prompt.contains(QString::fromUtf8(c.refused)))
            << ui::script::shown()[0].prompt.toStdString();
        EXPECT_EQ(map->lblMessage->text(), QString::fromUtf8(c.message));
    }
    // Nothing refused: the run draws and says so, and no box.
    ui::script::reset();
    map->OnToolClick(QStringLiteral("ID_再表示"));
    EXPECT_TRUE(ui::script::shown().empty());
    EXPECT_EQ(map->lblMessage->text(), QStringLiteral("表示しました。"));
}

// Without a geocoding service (the default) a site without a position is left off
// the map with a word why; the map is drawn, and no fatal-error box comes.
TEST_F(MapWindowTest, WithoutAGeocodingServiceTheSiteWithoutPositionIsLeftOffAndSaidSo)
{
    // The site gets a lot number but no 緯度 or 経度, so the map would have to look its position up.
    addSite(site(), {{QStringLiteral("所在地番"), QStringLiteral("本町1番")}});
    kl_02* record = open();
    enterKey(record, site());
    record->HandleToolbarCommand(QStringLiteral("ID_地図表示"));
    QCoreApplication::processEvents();
    FrmMapDisp* map = mapWindow();
    ASSERT_TRUE(map);
    ASSERT_EQ(ui::script::shown().size(), 1u);
    // A missing service address is an ordinary notice, so its box must not have the fatal-error
    // title.
    EXPECT_NE(ui::script::shown()[0].title, QStringLiteral("致命的ｴﾗｰ"));
    EXPECT_TRUE(ui::script::shown()[0].prompt.startsWith(
        QStringLiteral("緯度経度を取得するサービスのアドレスが設定されていません。")))
        << ui::script::shown()[0].prompt.toStdString();
    EXPECT_EQ(map->lblMessage->text(), QStringLiteral("表示しました。"));
    // The point stays in the list with its mark at 0, so the row is there but not chosen for
    // drawing.
    EXPECT_EQ(map->SpdList->GetCellText(1, MapPointList::kColMark), QStringLiteral("0"));
    // The run goes on to its last steps in spite of the notice: the events are attached as for a
    // site with a position.
    EXPECT_EQ(page->CallsOf(QStringLiteral("attachEventLayer")), QStringList{QStringLiteral("[\"kl_02\"]")});
}

TEST_F(MapWindowTest, APageLoadDuringARunWaitsForItsEnd)
{
    kl_02* record = nullptr;
    // Set before the window opens, so that the page does not report itself loaded and the test
    // decides when each documentComplete comes.
    loadAtOnce = false;
    FrmMapDisp* map = openOnRecord(record);
    ASSERT_TRUE(map);
    int loads = 0;
    std::function<void()> during;
    // A plain first load, run to its end, to show that one documentComplete gives one initLayer.
    page->events.documentComplete(FrmMapDisp::PagePath());
    ASSERT_EQ(page->CallsOf(QStringLiteral("initLayer")).size(), 1);
    // A second load arrives while the run lets events through.
    page->calls.clear();
    RecordingPage* p = page;
    // Only the first initLayer sends another load. The first run raises loads from 0 to 1 and
    // reloads; the waiting run finds 1 and does not. Without the counter each run would ask for
    // one more, without end.
    const auto reload = [p, &loads] {
        if (loads++ == 0) p->events.documentComplete(FrmMapDisp::PagePath());
    };
    // The page calls this from inside the run, so the second load really arrives while the first
    // is still working.
    page->onCall = [reload](const QString& function) {
        if (function == QLatin1String("initLayer")) reload();
    };
    page->events.documentComplete(FrmMapDisp::PagePath());
    const QStringList& c = page->calls;
    // Two runs: the load that came too early is put off, not lost.
    ASSERT_EQ(page->CallsOf(QStringLiteral("initLayer")).size(), 2);
    // The second run starts only after the first has attached its events.
    EXPECT_LT(c.indexOf(QStringLiteral("attachEventLayer[\"kl_02\"]")), c.lastIndexOf(QStringLiteral("initLayer[]")));
    EXPECT_EQ(map->lblMessage->text(), QStringLiteral("表示しました。"));
}

TEST_F(MapWindowTest, ACloseDuringARunWaitsForTheWriteBack)
{
    kl_02* record = nullptr;
    loadAtOnce = false;
    // The QPointer turns null when the window is deleted, which is how the end of the delayed
    // close is seen further down.
    QPointer<FrmMapDisp> map = openOnRecord(record);
    ASSERT_TRUE(map);
    // Changed in the list only. A 35.25 in the record window at the end can therefore come only
    // from the copy made on closing.
    map->SpdList->SetCellText(1, MapPointList::kColLatitude, vb::Variant(QStringLiteral("35.25")));
    record->SetPosition(1, 2, false);
    bool visibleAfterClose = false;
    // The hook uses a plain pointer. It runs inside the drawing run, while the window must still
    // exist.
    FrmMapDisp* raw = map.data();
    page->onCall = [raw, &visibleAfterClose](const QString& function) {
        if (function != QLatin1String("loadLayer")) return;
        // Closing in the middle of loadLayer is only noted; the window has to be visible right
        // after, since the run still works with it.
        raw->close();
        visibleAfterClose = raw->isVisible();
    };
    page->events.documentComplete(FrmMapDisp::PagePath());
    EXPECT_TRUE(visibleAfterClose);
    // The put-off close needs the event loop, perhaps more than once. The loop ends early when the
    // window is gone, and after five rounds at the latest, so a window that never closes fails the
    // test and does not hang it.
    for (int i = 0; i < 5 && map; ++i) {
        QCoreApplication::processEvents();
        flush();
    }
    EXPECT_FALSE(map);
    // The copy back was made before the window went away, although the close had been asked for
    // during the run.
    EXPECT_EQ(record->Latitude(), 35.25);
    EXPECT_TRUE(record->PositionConfirmed());
}

TEST_F(MapWindowTest, CommandsOnThePoint)
{
    kl_02* record = nullptr;
    FrmMapDisp* map = openOnRecord(record);
    ASSERT_TRUE(map);
    // The search address is read from ZkSystem.ini, so it has to be written before the tool is
    // clicked.
    ZkGlobal::WriteIniString(QStringLiteral("WebMap"), QStringLiteral("SearchUrl"),
                             QDir(appFolder()).filePath(QStringLiteral("ZkSystem.ini")),
                             QStringLiteral("https://maps.example.test/maps"));
    map->OnToolClick(QStringLiteral("ID_Google"));
    // The position is added to the configured address as q=latitude,+longitude, and the result
    // goes to the outside browser hook, not to the map page.
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://maps.example.test/maps?hl=ja&q=33.590361,+130.401726")});

    page->calls.clear();
    map->OnToolClick(QStringLiteral("ID_ﾚﾍﾞﾙ４"));
    // One level further than the 16 of level 3 gives zoom 15, and the site is centred again
    // afterwards.
    EXPECT_EQ(page->calls, (QStringList{QStringLiteral("setZoom[15]"),
                                        QStringLiteral("setMapCenter[\"33.590361\",\"130.401726\"]")}));
    page->calls.clear();
    map->OnToolClick(QStringLiteral("ID_全印Off"));
    // The marker is hidden by the final 0 before the layers are drawn again.
    EXPECT_EQ(page->calls.value(0), QStringLiteral("displayFeature[\"対象地\",\"12-3\",0]"));
    EXPECT_EQ(page->CallsOf(QStringLiteral("LayerRedraw")).size(), 5);
    EXPECT_EQ(map->SpdList->GetCellText(1, MapPointList::kColMark), QStringLiteral("0"));

    page->calls.clear();
    map->OnToolClick(QStringLiteral("ID_日本全体"));
    // The view of the whole country sends the zoom alone, with no setMapCenter after it.
    EXPECT_EQ(page->calls, QStringList{QStringLiteral("setZoom[6]")});

    // Measuring takes the place of moving points.
    map->Tool(QStringLiteral("ID_ポイント移動"))->setChecked(true);
    page->calls.clear();
    map->Tool(QStringLiteral("ID_距離計測"))->trigger();
    EXPECT_FALSE(map->Tool(QStringLiteral("ID_ポイント移動"))->isChecked());
    // Moving is switched off on the page first, then the measure opens. The other way round, both
    // would be active for a moment.
    EXPECT_EQ(page->calls, (QStringList{QStringLiteral("ChgLatlon[0]"), QStringLiteral("openMeasure[]")}));
    map->Tool(QStringLiteral("ID_距離計測"))->trigger();
    EXPECT_EQ(map->lblMessage->text(), QStringLiteral("距離計測を終了しました。"));

    // Deleting the marked points asks first; the database keeps the site.
    map->SpdList->SetCellText(1, MapPointList::kColMark, vb::Variant(QStringLiteral("1")));
    // With No the row must stay, which also shows that the question comes before anything is
    // removed.
    ui::script::answer(ui::vbNo);
    map->OnToolClick(QStringLiteral("ID_ﾃﾞｰﾀ削除"));
    EXPECT_EQ(map->SpdList->MaxRows(), 1);
    page->calls.clear();
    ui::script::answer(ui::vbYes);
    map->OnToolClick(QStringLiteral("ID_ﾃﾞｰﾀ削除"));
    EXPECT_EQ(map->SpdList->MaxRows(), 0);
    // The marker goes from the page along with the row from the list.
    EXPECT_EQ(page->calls.value(0), QStringLiteral("deleteFeature[\"対象地\",\"12-3\"]"));
    // Only the map's list lost the point: the table still has its one site.
    EXPECT_EQ(rowCount(201), 1);
}

// The tools shown without a command: GoogleEarth表示 last on the bar of outside maps,
// and the menu 事例選択(&J) last on the menu bar with its five case tools. Each is
// there, enabled, and a click (from the bar, the menu or the dispatcher) does nothing:
// no page call, no outside page, no question, the list and the message as they were.
TEST_F(MapWindowTest, TheToolsWithoutACommandAreShownAndDoNothing)
{
    kl_02* record = nullptr;
    FrmMapDisp* map = openOnRecord(record);
    ASSERT_TRUE(map);
    // Separators are left out, so the lists below compare the tools and their order and not the
    // grouping.
    auto captions = [](const QList<QAction*>& actions) {
        QStringList out;
        for (const QAction* a : actions)
            if (!a->isSeparator()) out << a->text();
        return out;
    };
    EXPECT_EQ(captions(map->ssToolBars[3]->actions()),
              (QStringList{QStringLiteral("再表示"), QStringLiteral("Google表示"), QStringLiteral("地理院タイル"),
                           QStringLiteral("ゼンリン地図"), QStringLiteral("GoogleEarth表示")}));
    EXPECT_EQ(captions(map->ssMenu->actions()),
              (QStringList{QStringLiteral("ファイル(&F)"), QStringLiteral("編集(&E)"), QStringLiteral("ｽﾞｰﾑ(&Z)"),
                           QStringLiteral("地図選択(&M)"), QStringLiteral("都道府県(&K)"), QStringLiteral("表示(&D)"),
                           QStringLiteral("ﾂｰﾙ(&T)"), QStringLiteral("ヘルプ(&H)"), QStringLiteral("事例選択(&J)")}));
    // The menu is taken by its place, last on the bar, and its captions then show that it is the
    // right one.
    const QMenu* cases = map->ssMenu->actions().constLast()->menu();
    ASSERT_TRUE(cases);
    EXPECT_EQ(captions(cases->actions()),
              (QStringList{QStringLiteral("ａ事例を選択"), QStringLiteral("b事例を選択"), QStringLiteral("c事例を選択"),
                           QStringLiteral("予備1を選択"), QStringLiteral("予備2を選択")}));
    const QStringList ids{QStringLiteral("ID_Earth"),       QStringLiteral("ID_a事例に選択"),
                          QStringLiteral("ID_b事例に選択"), QStringLiteral("ID_c事例に選択"),
                          QStringLiteral("ID_予備1に選択"), QStringLiteral("ID_予備2に選択")};
    QList<QAction*> shown = cases->actions();
    // The bar's last tool goes to the front, so that shown[0] is ID_Earth and shown[1] to shown[5]
    // are the menu's tools, in step with ids.
    shown.prepend(map->ssToolBars[3]->actions().constLast());
    for (qsizetype i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(shown[i]->objectName(), ids[i]);
        EXPECT_EQ(map->Tool(ids[i]), shown[i]);
        EXPECT_TRUE(shown[i]->isEnabled()) << ids[i].toStdString();
        EXPECT_TRUE(shown[i]->isVisible()) << ids[i].toStdString();
        // A checkable tool would change its look on a click, and that would already be an effect.
        EXPECT_FALSE(shown[i]->isCheckable()) << ids[i].toStdString();
    }
    // Every button of the four bars stands on the window 1366 wide, none behind "»".
    for (QToolBar* bar : map->ssToolBars) {
        for (QAction* a : bar->actions()) {
            // Qt hides a tool button that does not fit and offers it behind the extension button,
            // so isVisible on the button itself tells whether it has its place on the bar.
            const QWidget* button = bar->widgetForAction(a);
            ASSERT_TRUE(button) << a->text().toStdString();
            EXPECT_TRUE(button->isVisible()) << a->text().toStdString();
        }
    }
    // For looking at: the window with the menu open, into KELST_SCREENSHOTS when set.
    if (const QString out = qEnvironmentVariable("KELST_SCREENSHOTS"); !out.isEmpty()) {
        QDir().mkpath(out);
        QCoreApplication::processEvents();
        EXPECT_TRUE(map->grab().save(out + QStringLiteral("/map_window_tools.png")));
        QMenu* open = map->ssMenu->actions().constLast()->menu();
        // popup returns at once, where exec would wait for a choice and hold up the test.
        open->popup(
            map->ssMenu->mapToGlobal(map->ssMenu->actionGeometry(map->ssMenu->actions().constLast()).bottomLeft()));
        QCoreApplication::processEvents();
        EXPECT_TRUE(open->grab().save(out + QStringLiteral("/map_window_case_menu.png")));
        open->hide();
    }

    // The message and the row count are taken just before the clicks and compared with the state
    // after them.
    const QString message = map->lblMessage->text();
    const int rows = map->SpdList->MaxRows();
    page->calls.clear();
    // Each id goes three ways: the action itself, the tool bar's handler and the dispatcher. The
    // handler has to answer true, although there is nothing to do.
    for (const QString& id : ids) {
        map->Tool(id)->trigger();
        EXPECT_TRUE(map->fssToolBarsToolClick(id)) << id.toStdString();
        map->OnToolClick(id);
    }
    // Work put off by a click gets its chance to run here, before the checks that nothing
    // happened.
    flush();
    EXPECT_TRUE(page->calls.isEmpty()) << page->calls.join(u' ').toStdString();
    // The one navigation is the page load from opening the window.
    EXPECT_EQ(page->navigations.size(), 1) << page->navigations.join(u' ').toStdString();
    EXPECT_TRUE(opened.isEmpty()) << opened.join(u' ').toStdString();
    EXPECT_TRUE(ui::script::prompts().empty());
    EXPECT_EQ(map->lblMessage->text(), message);
    EXPECT_EQ(map->SpdList->MaxRows(), rows);
    EXPECT_EQ(mapWindow(), map);
    EXPECT_TRUE(map->isVisible());
}

TEST_F(MapWindowTest, HoldingAPanButtonRepeatsTheStep)
{
    kl_02* record = nullptr;
    FrmMapDisp* map = openOnRecord(record);
    ASSERT_TRUE(map);
    page->calls.clear();
    // The press is followed by no release yet, so the steps go on for as long as events are
    // processed.
    map->OnPanPressed(QStringLiteral("左上"));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 450) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    map->OnPanReleased();
    const int steps = page->CallsOf(QStringLiteral("setMove")).size();
    // A range and not an exact count, because timers run late on a busy machine. Fewer than three
    // would mean that holding does not repeat.
    EXPECT_GE(steps, 3);
    EXPECT_LE(steps, 5);
    EXPECT_EQ(page->calls.value(0), QStringLiteral("setMove[\"左上\"]"));
    t.restart();
    while (t.elapsed() < 250) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Another 250 ms with events running add no step, so the release really stopped the repeats.
    EXPECT_EQ(page->CallsOf(QStringLiteral("setMove")).size(), steps);
}

TEST_F(MapWindowTest, TheRecordWindowsNextSiteIsFollowed)
{
    kl_02* record = nullptr;
    FrmMapDisp* map = openOnRecord(record);
    ASSERT_TRUE(map);
    const kelst::SiteKey other = Key(201, QStringLiteral("中央区"), QStringLiteral("15"));
    // The second site is stored before its key is entered, as the record window loads it from the
    // table and the map takes its position from there.
    addSite(other, {{QStringLiteral("緯度"), 35.5}, {QStringLiteral("経度"), 139.5}});
    page->calls.clear();
    enterKey(record, other);
    // The map follows the record window through the event loop, so the events have to run before
    // the list is looked at.
    QCoreApplication::processEvents();
    EXPECT_EQ(map->SpdList->PointKey(1), QStringLiteral("15"));
    // Once for opening and once for the new site: the page is loaded anew, not just centred
    // elsewhere.
    EXPECT_EQ(page->navigations.size(), 2);
    EXPECT_EQ(page->CallsOf(QStringLiteral("loadLayer")),
              QStringList{QStringLiteral("[\"./Xml/15_対象地.xml\",\"対象地\",1]")});
    // The zoom is kept: level 16 through 17 and back.
    EXPECT_EQ(page->calls.mid(page->calls.size() - 3),
              (QStringList{QStringLiteral("setZoom[17]"), QStringLiteral("setMapCenter[\"35.5\",\"139.5\"]"),
                           QStringLiteral("setZoom[16]")}));
}

TEST_F(MapWindowTest, ThePanButtonsFrameTheMap)
{
    kl_02* record = nullptr;
    FrmMapDisp* map = openOnRecord(record);
    ASSERT_TRUE(map);
    // A fixed size makes the layout repeatable; the geometry is read only after the resize events
    // have been handled.
    map->resize(1366, 768);
    QCoreApplication::processEvents();
    const int W = map->SSPanel_Map->width(), H = map->SSPanel_Map->height();
    // The sums below take up to 160 from the width, so a panel that has not been laid out would
    // give meaningless rectangles.
    ASSERT_GT(W, 200);
    // The side buttons are 20 thick and leave 80 free at each corner. With W at 1000, CmdUp runs
    // from 80 to 920 and is 840 wide.
    EXPECT_EQ(map->CmdUp->geometry(), QRect(80, 0, W - 160, 20));
    EXPECT_EQ(map->CmdRight->geometry(), QRect(W - 20, 80, 20, H - 160));
    EXPECT_EQ(map->CmdRightDown->geometry(), QRect(W - 80, H - 80, 80, 80));
    // The page is inset by 20 on each side, the thickness of the side buttons: 960 wide when W is
    // 1000.
    EXPECT_EQ(map->WebKokudo->geometry(), QRect(20, 20, W - 40, H - 40));
    const QByteArray shots = qgetenv("KELST_SCREENSHOT_DIR");
    // The picture is saved only when the variable names a folder, so an ordinary run writes no
    // file.
    if (!shots.isEmpty())
        map->grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("map_window.png")));
}

}  // namespace

}  // namespace FrmMapDisp_test
