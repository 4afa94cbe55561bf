// The map window opened from the site list: modal over the list for its ticked
// sites, page by page (the paging buttons, their bounds, the layer of each page),
// nothing without a tick; and the settings command, whose label and line fonts
// reach the page and whose new points per page refill the list from page 1.

#include "map_window_fixture.h"

#include "common/settings_files.h"
#include "map/frmMapSetting.h"
#include "map/map_point_list.h"
#include "platform/controls/number_field.h"
#include "sites/kl_02_0.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QXmlStreamReader>

#include <functional>

namespace map_window_site_list_test {

namespace {

using namespace sitesfixture;
using mapwindowfixture::MapWindowTest;

class SiteListMapTest : public MapWindowTest {
protected:
    static constexpr int kSites = 65;

    // Site i (1 to 65) of 中央区: number "i", order number i, a position of its own.
    static kelst::SiteKey listSite(int i) { return Key(201, QStringLiteral("中央区"), QString::number(i)); }
    static QString latitudeOf(int i) { return QString::number(35 + i / 1000.0); }
    static QString longitudeOf(int i) { return QString::number(139 + i / 1000.0); }

    // The sites written in one pass over the file.
    static void addListSites()
    {
        makeSiteFile(201);
        auto db = jet::OpenDatabase(siteFile(201));
        for (const QString& table : {QStringLiteral("主テーブル"), QStringLiteral("サブテーブル")}) {
            auto rs = db->OpenRecordset(table, jet::dbOpenTable);
            for (int i = 1; i <= kSites; ++i) {
                const kelst::SiteKey k = listSite(i);
                rs->AddNew();
                rs->SetValue(QStringLiteral("市区町村№"), k.MunicipalityNo);
                rs->SetValue(QStringLiteral("市区町村"), k.Municipality);
                rs->SetValue(QStringLiteral("標準宅地番号"), k.SiteNumber);
                rs->SetValue(QStringLiteral("標準宅地番号1"), 0.0);
                rs->SetValue(QStringLiteral("標準宅地番号2"), 0.0);
                if (table == QStringLiteral("主テーブル")) {
                    rs->SetValue(QStringLiteral("整理番号"), double(i));
                    rs->SetValue(QStringLiteral("所在地番"), QStringLiteral("中央一丁目%1番").arg(i));
                    rs->SetValue(QStringLiteral("緯度"), 35 + i / 1000.0);
                    rs->SetValue(QStringLiteral("経度"), 139 + i / 1000.0);
                }
                rs->Update();
            }
        }
        db->Close();
    }

    // The record window on site 1, the site list opened over it, and the driver run
    // on the list while it is shown.
    void withSiteList(const std::function<void(kl_02_0&)>& driver)
    {
        addListSites();
        kl_02* record = open();
        enterKey(record, listSite(1));
        showSiteList(driver);
    }
    static void showSiteList(const std::function<void(kl_02_0&)>& driver)
    {
        bool ran = false;
        ui::modal::drive([&](QWidget& w) {
            auto* list = qobject_cast<kl_02_0*>(&w);
            ASSERT_NE(list, nullptr);
            ran = true;
            ASSERT_EQ(list->vaSpread1->MaxRows(), kSites);
            driver(*list);
        });
        kl_02_0::Open(0);
        EXPECT_TRUE(ran);
    }

    // Ticks every row and opens the map from the list; the driver runs on the map
    // while it is shown. True when the map was shown and is gone when the list's
    // command returns (the list waited for it).
    bool withMap(kl_02_0& list, const std::function<void(FrmMapDisp&)>& driver)
    {
        list.HandleToolbarCommand(QStringLiteral("ID_全ＯＮ"));
        EXPECT_EQ(list.MarkedCount(), kSites);
        const int shownBefore = ui::modal::shownCount();
        QPointer<FrmMapDisp> seen;
        bool shownModally = false;
        ui::modal::drive([&](QWidget& w) {
            auto* map = qobject_cast<FrmMapDisp*>(&w);
            ASSERT_NE(map, nullptr);
            seen = map;
            shownModally = ui::modal::shownCount() == shownBefore + 1 && map->windowModality() == Qt::ApplicationModal;
            driver(*map);
        });
        list.HandleToolbarCommand(QStringLiteral("ID_地図表示"));
        flush();
        EXPECT_TRUE(shownModally);
        return shownModally && !seen;
    }

    // The placemark ids of the layer file the page was last told to load.
    QStringList loadedPlacemarks() const
    {
        const QStringList loads = page->CallsOf(QStringLiteral("loadLayer"));
        if (loads.isEmpty()) return {};
        const QString relative = loads.last().section(u'"', 1, 1);  // ./Xml/<key>_対象地.xml
        QFile file(QDir(appFolder()).filePath(QStringLiteral("Map/") + relative.mid(2)));
        if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("(no file %1)").arg(relative)};
        QStringList ids;
        QXmlStreamReader xml(&file);
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Placemark")
                ids << xml.attributes().value(QStringLiteral("id")).toString();
        return ids;
    }

    static QStringList numbers(int first, int last)
    {
        QStringList out;
        for (int i = first; i <= last; ++i) out << QString::number(i);
        return out;
    }

    // The page shown: its number, the list rows visible, the layer loaded with its
    // points, and the map recentred on its first point.
    void expectPage(FrmMapDisp& map, int pageNo, int first, int last, const QString& pages)
    {
        SCOPED_TRACE(pageNo);
        EXPECT_EQ(map.CurrentPage(), pageNo);
        EXPECT_EQ(map.lblPage->text(), QString::number(pageNo));
        EXPECT_EQ(map.lblMaxPage->text(), pages);
        QStringList visible;
        for (int r = 1; r <= map.SpdList->MaxRows(); ++r)
            if (!map.SpdList->IsRowHidden(r)) visible << map.SpdList->PointKey(r);
        EXPECT_EQ(visible, numbers(first, last));
        EXPECT_EQ(loadedPlacemarks(), numbers(first, last));
        const QStringList loads = page->CallsOf(QStringLiteral("loadLayer"));
        EXPECT_EQ(loads.value(loads.size() - 1), QStringLiteral("[\"./Xml/65_対象地.xml\",\"対象地\",1]"));
        const QString centre = QStringLiteral("setMapCenter[\"%1\",\"%2\"]").arg(latitudeOf(first), longitudeOf(first));
        EXPECT_TRUE(page->calls.contains(centre)) << page->calls.join(u' ').toStdString();
    }
};

TEST_F(SiteListMapTest, TickedSitesOpenTheMapModallyPageByPage)
{
    withSiteList([&](kl_02_0& list) {
        const bool closedBeforeReturn = withMap(list, [&](FrmMapDisp& map) {
            EXPECT_EQ(map.CallerName(), QStringLiteral("kl_02_0"));
            ASSERT_EQ(map.SpdList->MaxRows(), kSites);
            EXPECT_EQ(map.PointsPerPage(), 30);
            ASSERT_EQ(page->navigations.size(), 1);
            expectPage(map, 1, 1, 30, QStringLiteral("3"));

            // Forward: the page left loses its marks and is hidden; the next page is
            // drawn and shown at the zoom the map had.
            page->calls.clear();
            map.Command2->click();
            EXPECT_EQ(page->navigations.size(), 2);
            expectPage(map, 2, 31, 60, QStringLiteral("3"));
            for (int r = 1; r <= 30; ++r)
                EXPECT_EQ(map.SpdList->GetCellText(r, MapPointList::kColMark), QStringLiteral("0")) << r;
            const QString centre31 = QStringLiteral("setMapCenter[\"%1\",\"%2\"]").arg(latitudeOf(31), longitudeOf(31));
            EXPECT_EQ(page->calls.mid(page->calls.size() - 3),
                      (QStringList{QStringLiteral("setZoom[17]"), centre31, QStringLiteral("setZoom[16]")}));
            EXPECT_EQ(map.SpdList->ActiveRow(), 31);
            const QByteArray shots = qgetenv("KELST_SCREENSHOT_DIR");
            if (!shots.isEmpty()) {
                map.resize(1366, 768);
                QCoreApplication::processEvents();
                map.grab().save(
                    QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("map_window_list_page2.png")));
            }

            map.Command2->click();
            expectPage(map, 3, 61, 65, QStringLiteral("3"));
            // No page 4.
            page->calls.clear();
            map.Command2->click();
            EXPECT_EQ(map.CurrentPage(), 3);
            EXPECT_EQ(map.lblPage->text(), QStringLiteral("3"));
            EXPECT_EQ(page->navigations.size(), 3);
            EXPECT_TRUE(page->calls.isEmpty());

            // Backward to the first page; no page 0.
            map.Command3->click();
            expectPage(map, 2, 31, 60, QStringLiteral("3"));
            for (int r = 61; r <= 65; ++r)
                EXPECT_EQ(map.SpdList->GetCellText(r, MapPointList::kColMark), QStringLiteral("0")) << r;
            map.Command3->click();
            expectPage(map, 1, 1, 30, QStringLiteral("3"));
            page->calls.clear();
            map.Command3->click();
            EXPECT_EQ(map.CurrentPage(), 1);
            EXPECT_EQ(page->navigations.size(), 5);
            EXPECT_TRUE(page->calls.isEmpty());
            EXPECT_TRUE(ui::script::shown().empty());
        });
        EXPECT_TRUE(closedBeforeReturn);
    });
}

TEST_F(SiteListMapTest, NothingTickedOpensNoMap)
{
    withSiteList([&](kl_02_0& list) {
        list.HandleToolbarCommand(QStringLiteral("ID_全ＯＦＦ"));
        const int shownBefore = ui::modal::shownCount();
        bool mapShown = false;
        ui::modal::drive([&](QWidget&) { mapShown = true; });
        list.HandleToolbarCommand(QStringLiteral("ID_地図表示"));
        EXPECT_FALSE(mapShown);
        EXPECT_EQ(ui::modal::shownCount(), shownBefore);
        EXPECT_EQ(page, nullptr);
        ui::modal::reset();
    });
}

TEST_F(SiteListMapTest, AMapOpenBesideTheRecordWindowIsClosedWithItsWriteBackFirst)
{
    addListSites();
    kl_02* record = open();
    enterKey(record, listSite(1));
    record->HandleToolbarCommand(QStringLiteral("ID_地図表示"));
    QCoreApplication::processEvents();
    QPointer<FrmMapDisp> beside = mapWindow();
    ASSERT_TRUE(beside);
    ASSERT_EQ(beside->CallerName(), QStringLiteral("kl_02"));
    // The point was moved on that map; the record window still shows the old place.
    beside->SpdList->SetCellText(1, MapPointList::kColLatitude, vb::Variant(QStringLiteral("35.25")));
    record->SetPosition(1, 2, false);
    showSiteList([&](kl_02_0& list) {
        withMap(list, [&](FrmMapDisp& map) {
            EXPECT_FALSE(beside);
            EXPECT_EQ(map.CallerName(), QStringLiteral("kl_02_0"));
            EXPECT_EQ(map.SpdList->MaxRows(), kSites);
        });
    });
    EXPECT_FALSE(beside);
    EXPECT_EQ(record->Latitude(), 35.25);
    EXPECT_EQ(record->Longitude(), 139.001);
    EXPECT_TRUE(record->PositionConfirmed());
}

// The site list's map asked for while the map beside the record window is at work
// (here: in its drawing run, as when a slow geocoding lets events through): that
// map is not pulled from under its work; it ends the run, writes its position back
// and closes, and the site list's map follows.
TEST_F(SiteListMapTest, ABusyMapBesideTheRecordWindowEndsItsWorkBeforeTheListsMapOpens)
{
    addListSites();
    kl_02* record = open();
    enterKey(record, listSite(1));
    record->HandleToolbarCommand(QStringLiteral("ID_地図表示"));
    QCoreApplication::processEvents();
    QPointer<FrmMapDisp> beside = mapWindow();
    ASSERT_TRUE(beside);
    RecordingPage* besidePage = page;
    record->SetPosition(1, 2, false);
    bool besideAliveAfterCommand = false;
    QString besideMessage;
    bool listMapShown = false;
    int listMapRows = 0;
    showSiteList([&](kl_02_0& list) {
        list.HandleToolbarCommand(QStringLiteral("ID_全ＯＮ"));
        ui::modal::drive([&](QWidget& w) {
            auto* map = qobject_cast<FrmMapDisp*>(&w);
            ASSERT_TRUE(map);
            listMapShown = true;
            listMapRows = map->SpdList->MaxRows();
        });
        bool asked = false;
        besidePage->onCall = [&](const QString& function) {
            if (asked || function != QLatin1String("initLayer")) return;
            asked = true;
            // The point was moved on that map; the record window still shows the old place.
            beside->SpdList->SetCellText(1, MapPointList::kColLatitude, vb::Variant(QStringLiteral("35.25")));
            list.HandleToolbarCommand(QStringLiteral("ID_地図表示"));
            besideAliveAfterCommand = !beside.isNull();
        };
        beside->RefreshData();
        besidePage->onCall = nullptr;
        ASSERT_TRUE(asked);
        besideMessage = beside ? beside->lblMessage->text() : QString();
        for (int i = 0; i < 10 && (beside || !listMapShown); ++i) {
            QCoreApplication::processEvents();
            flush();
        }
    });
    EXPECT_TRUE(besideAliveAfterCommand);
    EXPECT_EQ(besideMessage, QStringLiteral("表示しました。"));  // the run went to its end
    EXPECT_FALSE(beside);
    // The position was written back before the map went.
    EXPECT_EQ(record->Latitude(), 35.25);
    EXPECT_TRUE(record->PositionConfirmed());
    // Then the list's map was shown, on the ticked sites.
    EXPECT_TRUE(listMapShown);
    EXPECT_EQ(listMapRows, kSites);
}

// ---- the settings command ----

class MapSettingsCommandTest : public SiteListMapTest {
protected:
    static QString ini() { return frmMapSetting::SettingsFilePath(); }
    // The settings command of the map on page 2, its dialog answered by answer.
    void runSettingsFromPageTwo(FrmMapDisp& map, int& navigations, const std::function<void(frmMapSetting&)>& answer)
    {
        map.Command2->click();
        navigations = page->navigations.size();
        page->calls.clear();
        ui::modal::drive([answer](QWidget& w) {
            auto* d = qobject_cast<frmMapSetting*>(&w);
            ASSERT_NE(d, nullptr);
            answer(*d);
        });
        map.OnToolClick(QStringLiteral("ID_設定"));
    }
};

TEST_F(MapSettingsCommandTest, NewFontsReachThePageAndANewPageSizeRefillsFromPageOne)
{
    withSiteList([&](kl_02_0& list) {
        withMap(list, [&](FrmMapDisp& map) {
            map.Command2->click();
            ASSERT_EQ(map.CurrentPage(), 2);
            page->calls.clear();
            bool dialogShown = false;
            ui::modal::drive([&](QWidget& w) {
                auto* d = qobject_cast<frmMapSetting*>(&w);
                ASSERT_NE(d, nullptr);
                dialogShown = true;
                d->cmbLabelName->setCurrentIndex(2);  // ＭＳ 明朝
                d->imnLabelSize->SetValue(16);
                d->sscLabelL->setChecked(false);
                frmMapSetting::SetBoxColor(d->picLabelColor, 255);
                d->imnCount->SetValue(10);
                d->cmdOK->click();
            });
            map.OnToolClick(QStringLiteral("ID_設定"));
            ASSERT_TRUE(dialogShown);
            const QStringList& c = page->calls;
            ASSERT_GE(c.size(), 4);
            // The zoom is taken before the dialog; the new label and the line fonts
            // follow the dialog at once.
            EXPECT_EQ(
                c.mid(0, 4),
                (QStringList{QStringLiteral("getMapScale[]"),
                             QStringLiteral("setLabelProperty[\"ＭＳ 明朝\",16,0,0,0,0,\"#FF0000\"]"),
                             QStringLiteral("refreshProperty[]"),
                             QStringLiteral("setLineProperty[\"ＭＳ ゴシック\",12,0,0,0,0,\"#FF0080\",\"#008000\"]")}));
            // The drawing run hands the page the same label font again.
            EXPECT_EQ(page->CallsOf(QStringLiteral("setLabelProperty")).value(1),
                      QStringLiteral("[\"ＭＳ 明朝\",16,0,0,0,0,\"#FF0000\"]"));
            // Ten points a page: the list starts again from page 1 of 7, redrawn
            // and recentred on its first point at the zoom the map had.
            EXPECT_EQ(map.PointsPerPage(), 10);
            EXPECT_EQ(page->CallsOf(QStringLiteral("loadLayer")).size(), 1);
            expectPage(map, 1, 1, 10, QStringLiteral("7"));
            EXPECT_EQ(map.SpdList->ActiveRow(), 1);
            const QString centre1 = QStringLiteral("setMapCenter[\"%1\",\"%2\"]").arg(latitudeOf(1), longitudeOf(1));
            EXPECT_EQ(c.mid(c.size() - 3),
                      (QStringList{QStringLiteral("setZoom[17]"), centre1, QStringLiteral("setZoom[16]")}));
            map.Command2->click();
            expectPage(map, 2, 11, 20, QStringLiteral("7"));
            EXPECT_TRUE(ui::script::shown().empty());
        });
    });
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("ToriJireiSetting"), QStringLiteral("TORI_COUNT"), ini()),
              QStringLiteral("10"));
}

TEST_F(MapSettingsCommandTest, TheSamePageSizeKeepsThePageAndRedraws)
{
    withSiteList([&](kl_02_0& list) {
        withMap(list, [&](FrmMapDisp& map) {
            int navigations = 0;
            runSettingsFromPageTwo(map, navigations, [](frmMapSetting& d) {
                d.imnLabelSize->SetValue(9);
                d.cmdOK->click();
            });
            EXPECT_EQ(page->CallsOf(QStringLiteral("setLabelProperty")).value(0),
                      QStringLiteral("[\"ＭＳ ゴシック\",9,1,0,0,0,\"#FF0080\"]"));
            // The run redraws the page shown without reloading the page.
            EXPECT_EQ(page->navigations.size(), navigations);
            expectPage(map, 2, 31, 60, QStringLiteral("3"));
        });
    });
}

TEST_F(MapSettingsCommandTest, CancelChangesNothing)
{
    ZkGlobal::WriteIniString(QStringLiteral("LabelSetting"), QStringLiteral("FontSize"), ini(), QStringLiteral("14"));
    const QByteArray before = testsupport::readBytes(ini());
    withSiteList([&](kl_02_0& list) {
        withMap(list, [&](FrmMapDisp& map) {
            int navigations = 0;
            runSettingsFromPageTwo(map, navigations, [](frmMapSetting& d) {
                d.imnLabelSize->SetValue(18);
                d.imnCount->SetValue(5);
                d.cmdCancel->click();
            });
            // Only the zoom was asked, before the dialog opened.
            EXPECT_EQ(page->calls, QStringList{QStringLiteral("getMapScale[]")});
            EXPECT_EQ(page->navigations.size(), navigations);
            EXPECT_EQ(map.PointsPerPage(), 30);
            EXPECT_EQ(map.CurrentPage(), 2);
            EXPECT_EQ(map.lblMaxPage->text(), QStringLiteral("3"));
            EXPECT_FALSE(map.Busy());
        });
    });
    EXPECT_EQ(testsupport::readBytes(ini()), before);
}

TEST_F(MapSettingsCommandTest, APageThatCannotTellItsZoomOpensNoDialog)
{
    withSiteList([&](kl_02_0& list) {
        withMap(list, [&](FrmMapDisp& map) {
            page->refuse.insert(QStringLiteral("getMapScale"));
            page->calls.clear();
            const int shownBefore = ui::modal::shownCount();
            bool dialogShown = false;
            ui::modal::drive([&](QWidget&) { dialogShown = true; });
            EXPECT_FALSE(map.fssToolBarsToolClick(QStringLiteral("ID_設定")));
            EXPECT_FALSE(dialogShown);
            EXPECT_EQ(ui::modal::shownCount(), shownBefore);
            EXPECT_TRUE(page->calls.isEmpty());
            ASSERT_EQ(ui::script::shown().size(), 1u);
            EXPECT_EQ(ui::script::shown()[0].title, QStringLiteral("致命的ｴﾗｰ"));
            ui::modal::reset();
        });
    });
}

}  // namespace

}  // namespace map_window_site_list_test
