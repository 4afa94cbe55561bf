// The map page in a real web view: it loads with the packaged Leaflet, shows the
// points of a layer file, and reports a marker click and a drag back through the
// channel, with a point key full of quotes and markup intact. Needs a display
// (CTest runs this program under xvfb-run).

#include "test_support.h"

#include "common/app_folder.h"
#include "map/map_page.h"
#include "map/map_page_web.h"
#include "platform/ui/message.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

class MapPageWebTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (HasFatalFailure()) return;
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "the web view needs a display: run this program under xvfb-run -a (CTest does)";
        ASSERT_TRUE(app::SeedFromResources());
        ASSERT_TRUE(app::SeedFromResources(QStringLiteral(KELST_GENERATED_RESOURCE_DIR)));
        ASSERT_TRUE(QFile::exists(QDir(appFolder()).filePath(QStringLiteral("Map/leaflet/leaflet.js"))));
        host = std::make_unique<QWidget>();
        host->resize(900, 640);
        page = std::make_unique<MduMap::WebMapPage>(host.get());
        page->View()->setGeometry(0, 0, 900, 640);
        host->show();
    }
    void TearDown() override
    {
        page.reset();
        host.reset();
        AppTest::TearDown();
    }

    // Waits until the condition holds or the time is up.
    static bool waitFor(const std::function<bool()>& condition, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (!condition() && t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return condition();
    }
    // A script result of the page, for looking at what it shows.
    QVariant evaluate(const QString& script)
    {
        QVariant result;
        bool done = false;
        auto* view = static_cast<QWebEngineView*>(page->View());
        view->page()->runJavaScript(script, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        waitFor([&] { return done; });
        return result;
    }
    void writeLayer(const QString& name, const QString& id)
    {
        QDir().mkpath(QDir(appFolder()).filePath(QStringLiteral("Map/Xml")));
        QFile f(QDir(appFolder()).filePath(QStringLiteral("Map/Xml/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QString escaped = id;
        escaped.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"))
            .replace(u'"', QStringLiteral("&quot;"));
        f.write(QStringLiteral(
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\r\n"
                    "<Document>\r\n<name>対象地</name>\r\n<Style id=\"SYM01_Symbol\">\r\n<IconStyle>\r\n<Icon>\r\n"
                    "<href>./Image/対象地.png</href></Icon></IconStyle></Style>\r\n<Folder>\r\n<name>KMLレイヤー</name>\r\n"
                    "<Placemark id=\"%1\">\r\n<name>対象地</name>\r\n<description>本町1番</description>\r\n<ExtendedData>\r\n"
                    "<Data name=\"ID_Feature\">\r\n<displayName>Feature</displayName>\r\n<value>　%2</value></Data>\r\n"
                    "<Data name=\"ID_002\">\r\n<displayName>番号</displayName>\r\n<value>display:1;value:　%2</value></Data></ExtendedData>\r\n"
                    "<styleUrl>#SYM01_Symbol</styleUrl>\r\n<Point>\r\n<coordinates>130.401726,33.590361,0</coordinates></Point></Placemark>"
                    "</Folder></Document></kml>")
                    .arg(escaped, escaped)
                    .toUtf8());
    }

    std::unique_ptr<QWidget> host;
    std::unique_ptr<MduMap::WebMapPage> page;
};

TEST_F(MapPageWebTest, PointsAppearAndMarkerEventsComeBack)
{
    QString loaded;
    int clicks = 0, mouseUps = 0;
    page->events.documentComplete = [&](const QString& url) { loaded = url; };
    page->events.click = [&] { ++clicks; };
    page->events.mouseUp = [&] { ++mouseUps; };
    const QString index = QDir(appFolder()).filePath(QStringLiteral("Map/index.html"));
    page->Navigate(index);
    ASSERT_TRUE(waitFor([&] { return !loaded.isEmpty(); })) << "the page did not report itself loaded";
    EXPECT_EQ(QDir::cleanPath(loaded), QDir::cleanPath(index));

    const QString id = QStringLiteral("12'3\\4</script><b>x</b>\"");
    writeLayer(QStringLiteral("key_対象地.xml"), id);
    ASSERT_TRUE(MduMap::InitLayer(page.get()));
    ASSERT_TRUE(MduMap::LoadLayer(page.get(), QStringLiteral("./Xml/key_対象地.xml"), QStringLiteral("対象地"), 1));
    ASSERT_TRUE(MduMap::AttachEventLayer(page.get(), QStringLiteral("kl_02")));
    ASSERT_TRUE(MduMap::SetZoom(page.get(), 16));
    ASSERT_TRUE(MduMap::SetMapCenter(page.get(), QStringLiteral("33.590361"), QStringLiteral("130.401726")));
    ASSERT_TRUE(MduMap::ChgLatLon(page.get(), 1));
    ASSERT_TRUE(MduMap::GetMapScale(page.get()));
    ASSERT_TRUE(waitFor([&] { return page->Form().boxZoom == QLatin1String("16"); })) << page->Form().boxZoom.toStdString();

    EXPECT_EQ(evaluate(QStringLiteral("document.querySelectorAll('.leaflet-marker-icon').length")).toInt(), 1);
    // The label shows the key as text, not as markup.
    EXPECT_EQ(evaluate(QStringLiteral("document.querySelector('.site-label').textContent")).toString(),
              QStringLiteral("　") + id);
    EXPECT_TRUE(page->TakeFailures().isEmpty());

    const QString key = QString::fromUtf8(QJsonDocument(QJsonArray{id}).toJson(QJsonDocument::Compact));
    evaluate(QStringLiteral("layers['対象地'].markers[%1[0]].marker.fire('click'); 1").arg(key));
    ASSERT_TRUE(waitFor([&] { return clicks == 1; }));
    EXPECT_EQ(page->Form().boxID, id);
    EXPECT_TRUE(page->Form().select_evt[0].checked);

    evaluate(QStringLiteral("(function(){ var m = layers['対象地'].markers[%1[0]].marker;"
                            " m.setLatLng([33.5903612345, 130.4017261234]); m.fire('dragend'); return 1; })()")
                 .arg(key));
    ASSERT_TRUE(waitFor([&] { return mouseUps == 1; }));
    EXPECT_EQ(page->Form().boxID, id);
    EXPECT_EQ(page->Form().boxLat, QStringLiteral("33.5903612345"));
    EXPECT_EQ(page->Form().boxLon, QStringLiteral("130.4017261234"));
    EXPECT_TRUE(page->Form().select_evt[1].checked);

    // A function the page does not have is refused and reported back.
    QString error;
    ASSERT_TRUE(page->Call(QStringLiteral("noSuchFunction"), {}, &error));
    QStringList failures;
    ASSERT_TRUE(waitFor([&] {
        failures += page->TakeFailures();
        return !failures.isEmpty();
    }));
    EXPECT_TRUE(failures.value(0).startsWith(QStringLiteral("noSuchFunction: ")));

    const QByteArray shots = qgetenv("KELST_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        waitFor([] { return false; }, 1500);
        host->grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("map_page.png")));
    }
}

}  // namespace
