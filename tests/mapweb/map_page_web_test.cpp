// The map page in a real web view: it loads with the packaged Leaflet, shows the
// points of a layer file, and reports a marker click and a drag back through the
// channel, with a point key full of quotes and markup intact; it prints as shown,
// into a PDF and into its print preview, and says so when a print fails. Needs a
// display and no session bus (CTest runs this program under xvfb-run with
// DBUS_SESSION_BUS_ADDRESS=disabled:, see tests/CMakeLists.txt).

#include "kelst_build_paths.h"
#include "test_support.h"

#include "common/app_folder.h"
#include "map/map_page.h"
#include "mapweb/map_page_web.h"
#include "pdf_text.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cmath>
#include <optional>
#include <vector>

namespace map_page_web_test {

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
        page = std::make_unique<MduMap::WebMapPage>(host.get(), MduMap::PageHost{&ui::ShowModal});
        page->View()->setGeometry(0, 0, 900, 640);
        host->show();
    }
    void TearDown() override
    {
        page.reset();
        host.reset();
        AppTest::TearDown();
    }

    // Waits until the condition holds or the time is up. Between looks the loop
    // sleeps until an event comes: one that only handles what is pending spins a
    // core all the while the web engine's own processes do the work. The tick wakes
    // it for a condition no event of this process announces, and for the time limit.
    static bool waitFor(const std::function<bool()>& condition, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        QTimer tick;
        tick.start(20);
        while (!condition() && t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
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
    // A layer file with one point of that key; moreData goes after the number item.
    void writeLayer(const QString& name, const QString& id, const QString& moreData = {})
    {
        QDir().mkpath(QDir(appFolder()).filePath(QStringLiteral("Map/Xml")));
        QFile f(QDir(appFolder()).filePath(QStringLiteral("Map/Xml/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QString escaped = id;
        escaped.replace(u'&', QStringLiteral("&amp;"))
            .replace(u'<', QStringLiteral("&lt;"))
            .replace(u'>', QStringLiteral("&gt;"))
            .replace(u'"', QStringLiteral("&quot;"));
        f.write(
            QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\r\n"
                "<Document>\r\n<name>対象地</name>\r\n<Style id=\"SYM01_Symbol\">\r\n<IconStyle>\r\n<Icon>\r\n"
                "<href>./Image/対象地.png</href></Icon></IconStyle></Style>\r\n<Folder>\r\n<name>KMLレイヤー</name>\r\n"
                "<Placemark id=\"%1\">\r\n<name>対象地</name>\r\n<description>本町1番</description>\r\n<ExtendedData>\r\n"
                "<Data name=\"ID_Feature\">\r\n<displayName>Feature</displayName>\r\n<value>　%2</value></Data>\r\n"
                "<Data name=\"ID_002\">\r\n<displayName>番号</displayName>\r\n<value>display:1;value:　%2</value></Data>%3</ExtendedData>\r\n"
                "<styleUrl>#SYM01_Symbol</styleUrl>\r\n<Point>\r\n<coordinates>130.401726,33.590361,0</coordinates></Point></Placemark>"
                "</Folder></Document></kml>")
                .arg(escaped, escaped, moreData)
                .toUtf8());
    }

    // Loads the map page and waits until it reports itself ready.
    void loadPage()
    {
        QString loaded;
        page->events.documentComplete = [&](const QString& url) { loaded = url; };
        const QString index = QDir(appFolder()).filePath(QStringLiteral("Map/index.html"));
        page->Navigate(index);
        ASSERT_TRUE(waitFor([&] { return !loaded.isEmpty(); })) << "the page did not report itself loaded";
        page->events.documentComplete = nullptr;
        EXPECT_EQ(QDir::cleanPath(loaded), QDir::cleanPath(index));
    }
    // Shows the one point of a layer file with that key, centred at zoom 16.
    void showPoint(const QString& id, const QString& moreData = {})
    {
        writeLayer(QStringLiteral("key_対象地.xml"), id, moreData);
        ASSERT_TRUE(MduMap::InitLayer(page.get()));
        ASSERT_TRUE(MduMap::LoadLayer(page.get(), QStringLiteral("./Xml/key_対象地.xml"), QStringLiteral("対象地"), 1));
        ASSERT_TRUE(MduMap::AttachEventLayer(page.get(), QStringLiteral("kl_02")));
        ASSERT_TRUE(MduMap::SetZoom(page.get(), 16));
        ASSERT_TRUE(MduMap::SetMapCenter(page.get(), QStringLiteral("33.590361"), QStringLiteral("130.401726")));
        ASSERT_TRUE(MduMap::ChgLatLon(page.get(), 1));
        ASSERT_TRUE(MduMap::GetMapScale(page.get()));
        ASSERT_TRUE(waitFor([&] { return page->Form().boxZoom == QLatin1String("16"); }))
            << page->Form().boxZoom.toStdString();
    }
    // A printer that writes a PDF at the resolution of the print preview.
    static std::unique_ptr<QPrinter> pdfPrinter(const QString& file)
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(file);
        return printer;
    }
    // The first page of a PDF as pdftoppm renders it at 60 dpi; a null image when it
    // cannot. A copy goes to KELST_SCREENSHOT_DIR when that is set.
    QImage renderFirstPage(const QString& pdf, const QString& name)
    {
        const QString stem = QDir(appFolder()).filePath(name);
        QProcess p;
        p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                             QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                             QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, stem});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
        QImage image(stem + QStringLiteral(".png"));
        const QByteArray shots = qgetenv("KELST_SCREENSHOT_DIR");
        if (!shots.isEmpty()) image.save(QDir(QString::fromLocal8Bit(shots)).filePath(name + QStringLiteral(".png")));
        return image;
    }
    // The horizontal resolution (pixels per inch on the sheet) of each image of a PDF,
    // as pdfimages lists them; empty when it cannot.
    static std::vector<int> imageResolutions(const QString& pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
        std::vector<int> out;
        // Two heading lines, then one line per image: x-ppi is the thirteenth column.
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& line : lines.mid(2)) {
            const QStringList columns = line.simplified().split(u' ');
            if (columns.size() > 12) out.push_back(columns[12].toInt());
        }
        return out;
    }
    // The pixels in the red of the site marker, and where they lie across the sheet
    // (0 left edge, 1 right edge).
    struct MarkerRed {
        int pixels = 0;
        double across = 0;
    };
    static MarkerRed markerRed(const QImage& image)
    {
        MarkerRed red;
        double sumX = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 80 && c.blue() < 80) {
                    ++red.pixels;
                    sumX += x;
                }
            }
        if (red.pixels > 0) red.across = sumX / red.pixels / image.width();
        return red;
    }

    std::unique_ptr<QWidget> host;
    std::unique_ptr<MduMap::WebMapPage> page;
};

TEST_F(MapPageWebTest, PointsAppearAndMarkerEventsComeBack)
{
    int clicks = 0, mouseUps = 0;
    page->events.click = [&] { ++clicks; };
    page->events.mouseUp = [&] { ++mouseUps; };
    ASSERT_NO_FATAL_FAILURE(loadPage());

    const QString id = QStringLiteral("12'3\\4</script><b>x</b>\"");
    ASSERT_NO_FATAL_FAILURE(showPoint(id));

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

TEST_F(MapPageWebTest, LabelsShowTheItemsThatHaveAValue)
{
    ASSERT_NO_FATAL_FAILURE(loadPage());
    // Memo price A empty, B set, C switched off: the label holds the number and B only.
    const QString data = QStringLiteral(
        "\r\n<Data name=\"ID_008\">\r\n<displayName>A今回メモ標準</displayName>\r\n<value>display:1;value:　</value></Data>"
        "\r\n<Data name=\"ID_009\">\r\n<displayName>B前回メモ標準</displayName>\r\n<value>display:1;value:　125,000円</value></Data>"
        "\r\n<Data name=\"ID_010\">\r\n<displayName>C今回メモ鑑定</displayName>\r\n<value>display:0;value:　130,000円</value></Data>");
    ASSERT_NO_FATAL_FAILURE(showPoint(QStringLiteral("12-3"), data));
    EXPECT_EQ(evaluate(QStringLiteral("document.querySelector('.site-label').innerHTML")).toString(),
              QStringLiteral("　12-3<br>　125,000円"));
    // No English beside the map: the attribution holds the tiles' own text only.
    ASSERT_TRUE(MduMap::SetTileSource(
        page.get(),
        {QStringLiteral("https://tiles.invalid/{z}/{x}/{y}.png"), {}, {}, {}, QStringLiteral("地理院タイル")}));
    ASSERT_TRUE(waitFor([&] {
        return evaluate(QStringLiteral("document.querySelector('.leaflet-control-attribution').textContent"))
                   .toString() == QStringLiteral("地理院タイル");
    })) << evaluate(QStringLiteral("document.querySelector('.leaflet-control-attribution').textContent"))
               .toString()
               .toStdString();
}

TEST_F(MapPageWebTest, PrintsTheMapAsShownIntoAPdf)
{
    ASSERT_NO_FATAL_FAILURE(loadPage());

    // The map without points: no marker on the sheet.
    const QString empty = path(QStringLiteral("empty.pdf"));
    ASSERT_TRUE(page->PrintTo(*pdfPrinter(empty)));
    const QImage emptySheet = renderFirstPage(empty, QStringLiteral("map_print_empty"));
    ASSERT_FALSE(emptySheet.isNull()) << "pdftoppm could not render the print";
    EXPECT_EQ(markerRed(emptySheet).pixels, 0);

    ASSERT_NO_FATAL_FAILURE(showPoint(QStringLiteral("12-3")));
    const QString file = path(QStringLiteral("map.pdf"));
    // A second print asked for while the first is running is refused at once.
    std::optional<bool> nested;
    const QString other = path(QStringLiteral("other.pdf"));
    QTimer::singleShot(0, [&] { nested = page->PrintTo(*pdfPrinter(other)); });
    ASSERT_TRUE(page->PrintTo(*pdfPrinter(file)));
    ASSERT_TRUE(nested.has_value());
    EXPECT_FALSE(*nested);
    EXPECT_FALSE(QFile::exists(other));

    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(testsupport::readBytes(file).startsWith("%PDF-"));
    EXPECT_GE(testsupport::pdfPageCount(file), 1);
    // The printer is set at its finest (1200 dpi); the sheet's map is an image of at
    // most the page's print resolution, finer than the screen's.
    const std::vector<int> resolutions = imageResolutions(file);
    ASSERT_FALSE(resolutions.empty());
    for (const int ppi : resolutions) {
        EXPECT_LE(ppi, MduMap::WebMapPage::kPrintDpi + 1);
        EXPECT_GE(ppi, 150);
    }
    const QImage sheet = renderFirstPage(file, QStringLiteral("map_print"));
    ASSERT_FALSE(sheet.isNull());
    // The marker is 24 px wide on screen; at 60 dpi it still covers a few dozen pixels.
    // The map keeps its place as shown: the point, centred in the view, is centred
    // across the sheet, not pushed aside by a map stretched to the paper.
    const MarkerRed red = markerRed(sheet);
    EXPECT_GE(red.pixels, 20);
    EXPECT_NEAR(red.across, 0.5, 0.05);
}

// A print fills the printable area of the sheet with the map as shown, centred
// across it, one sheet, without the zoom buttons.
TEST_F(MapPageWebTest, APrintFitsTheMapToThePrintableAreaWithoutTheZoomButtons)
{
    // A map smaller than the sheet, as in a window on a small screen.
    page->View()->setGeometry(0, 0, 480, 340);
    ASSERT_NO_FATAL_FAILURE(loadPage());
    ASSERT_NO_FATAL_FAILURE(showPoint(QStringLiteral("12-3")));
    ASSERT_EQ(evaluate(QStringLiteral("document.getElementById('map').clientWidth")).toInt(), 480);
    ASSERT_EQ(evaluate(QStringLiteral("document.querySelectorAll('.leaflet-control-zoom').length")).toInt(), 1);
    const QString file = path(QStringLiteral("fit.pdf"));
    ASSERT_TRUE(page->PrintTo(*pdfPrinter(file)));
    EXPECT_EQ(testsupport::pdfPageCount(file), 1);
    const QImage sheet = renderFirstPage(file, QStringLiteral("map_print_fit"));
    ASSERT_FALSE(sheet.isNull());
    // The map's own background (no tiles are set here) marks where the map lies.
    QRect map;
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x) {
            const QColor c = sheet.pixelColor(x, y);
            if (std::abs(c.red() - 0xf4) <= 3 && std::abs(c.green() - 0xf4) <= 3 && std::abs(c.blue() - 0xf0) <= 3)
                map = map.united(QRect(x, y, 1, 1));
        }
    ASSERT_FALSE(map.isNull());
    EXPECT_GE(double(map.width()) / sheet.width(), 0.85) << map.width() << " of " << sheet.width();
    // The proportions of the map as shown are kept.
    EXPECT_NEAR(double(map.height()) / map.width(), 340.0 / 480.0, 0.03);
    EXPECT_NEAR(markerRed(sheet).across, 0.5, 0.05);
    // No zoom buttons: nothing dark in the map's upper-left corner, where they sit.
    int dark = 0;
    const QRect corner(map.topLeft(), QSize(map.width() / 6, map.height() / 4));
    for (int y = corner.top(); y <= corner.bottom(); ++y)
        for (int x = corner.left(); x <= corner.right(); ++x)
            if (sheet.pixelColor(x, y).lightness() < 100) ++dark;
    EXPECT_EQ(dark, 0);
}

// Calls the page refuses when it runs them come back through Settle, each named
// with its reason; calls that run leave nothing.
TEST_F(MapPageWebTest, CallsThatFailInThePageAreToldBySettle)
{
    ASSERT_NO_FATAL_FAILURE(loadPage());
    EXPECT_TRUE(page->Settle().isEmpty());
    struct Case {
        const char* function;
        QJsonArray arguments;
        const char* failure;  // the start of the failure told; "" none
    } cases[] = {
        {"setZoom", QJsonArray{12}, ""},
        {"loadLayer", QJsonArray{QStringLiteral("./Xml/none.xml"), QStringLiteral("対象地"), 1}, "loadLayer: "},
        {"noSuchFunction", QJsonArray{}, "noSuchFunction: "},
        {"initLayer", QJsonArray{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        QString error;
        ASSERT_TRUE(page->Call(QString::fromUtf8(c.function), c.arguments, &error));
        const QStringList failed = page->Settle();
        if (*c.failure == 0) {
            EXPECT_TRUE(failed.isEmpty()) << failed.join(u' ').toStdString();
        } else {
            ASSERT_EQ(failed.size(), 1);
            EXPECT_TRUE(failed[0].startsWith(QString::fromUtf8(c.failure))) << failed[0].toStdString();
        }
    }
    // A layer file that is there loads without a word.
    writeLayer(QStringLiteral("key_対象地.xml"), QStringLiteral("1"));
    ASSERT_TRUE(MduMap::LoadLayer(page.get(), QStringLiteral("./Xml/key_対象地.xml"), QStringLiteral("対象地"), 1));
    EXPECT_TRUE(page->Settle().isEmpty());
}

// The map window draws as soon as the page reports itself loaded, and answers a
// marker click, each time waiting until the page has run its calls: the page's
// reports must leave the engine free to run them, so the waits end with every call
// run, not at the time limit with the page called unresponsive.
TEST_F(MapPageWebTest, ThePageRunsTheCallsOfItsOwnReportsHandlers)
{
    writeLayer(QStringLiteral("key_対象地.xml"), QStringLiteral("7"));
    std::optional<QStringList> afterLoad;
    page->events.documentComplete = [&](const QString&) {
        EXPECT_TRUE(MduMap::InitLayer(page.get()));
        EXPECT_TRUE(MduMap::LoadLayer(page.get(), QStringLiteral("./Xml/key_対象地.xml"), QStringLiteral("対象地"), 1));
        EXPECT_TRUE(MduMap::AttachEventLayer(page.get(), QStringLiteral("kl_02")));
        afterLoad = page->Settle();
    };
    page->Navigate(QDir(appFolder()).filePath(QStringLiteral("Map/index.html")));
    // A loaded machine may take a while for the engine's first page.
    ASSERT_TRUE(waitFor([&] { return afterLoad.has_value(); }, 60000));
    EXPECT_TRUE(afterLoad->isEmpty()) << afterLoad->join(u' ').toStdString();
    EXPECT_EQ(evaluate(QStringLiteral("document.querySelectorAll('.leaflet-marker-icon').length")).toInt(), 1);

    std::optional<QStringList> afterClick;
    page->events.click = [&] {
        EXPECT_TRUE(MduMap::SetZoom(page.get(), 15));
        afterClick = page->Settle();
    };
    evaluate(QStringLiteral("layers['対象地'].markers['7'].marker.fire('click'); 1"));
    ASSERT_TRUE(waitFor([&] { return afterClick.has_value(); }, 60000));
    EXPECT_TRUE(afterClick->isEmpty()) << afterClick->join(u' ').toStdString();
    // The zoom the page left in its form once the call had run.
    EXPECT_EQ(page->Form().boxZoom, QStringLiteral("15"));
    EXPECT_EQ(page->Form().boxID, QStringLiteral("7"));
}

// A base map whose tiles cannot be fetched leaves a word on the map; tiles that load
// take it away.
TEST_F(MapPageWebTest, TilesThatCannotLoadAreSaidSo)
{
    ASSERT_NO_FATAL_FAILURE(loadPage());
    const QString shown = QStringLiteral("getComputedStyle(document.getElementById('tileNotice')).display");
    EXPECT_EQ(evaluate(shown).toString(), QStringLiteral("none"));
    ASSERT_TRUE(
        MduMap::SetTileSource(page.get(), {QStringLiteral("https://tiles.invalid/{z}/{x}/{y}.png"), {}, {}, {}, {}}));
    ASSERT_TRUE(waitFor([&] { return evaluate(shown).toString() == QLatin1String("block"); }));
    EXPECT_TRUE(evaluate(QStringLiteral("document.getElementById('tileNotice').textContent"))
                    .toString()
                    .startsWith(QStringLiteral("背景地図を読み込めませんでした。")));
    // The word leaves the middle of the map free, where the chosen site and its label show.
    EXPECT_FALSE(evaluate(QStringLiteral(
                              "(function () { var r = document.getElementById('tileNotice').getBoundingClientRect();"
                              " var c = map.getSize().divideBy(2);"
                              " return r.left < c.x && c.x < r.right && r.top < c.y + 60 && c.y - 60 < r.bottom; })()"))
                     .toBool());
    ASSERT_TRUE(MduMap::SetTileSource(page.get(), {QStringLiteral("./Image/対象地.png"), {}, {}, {}, {}}));
    ASSERT_TRUE(waitFor([&] { return evaluate(shown).toString() == QLatin1String("none"); }));
    const QByteArray shots = qgetenv("KELST_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        ASSERT_TRUE(MduMap::SetTileSource(page.get(),
                                          {QStringLiteral("https://tiles.invalid/{z}/{x}/{y}.png"), {}, {}, {}, {}}));
        waitFor([&] { return evaluate(shown).toString() == QLatin1String("block"); });
        host->grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("map_tiles_failed.png")));
    }
}

TEST_F(MapPageWebTest, AFailedPrintIsNotReportedAsDone)
{
    struct Case {
        const char* name;
        bool load;
        const char* file;  // inside the test folder
        int limitMs;
    } cases[] = {
        // First, while the page has not been loaded yet.
        {"page never loaded", false, "blank.pdf", MduMap::WebMapPage::kPrintLimitMs},
        {"printer that cannot be written", true, "no/such/folder/map.pdf", MduMap::WebMapPage::kPrintLimitMs},
        {"time up before the engine reports", true, "late.pdf", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.load) {
            ASSERT_NO_FATAL_FAILURE(loadPage());
        }
        {
            auto printer = pdfPrinter(path(QString::fromUtf8(c.file)));
            EXPECT_FALSE(page->PrintTo(*printer, c.limitMs));
        }
        if (!c.load) {
            EXPECT_FALSE(QFile::exists(path(QString::fromUtf8(c.file))));
            continue;
        }
        // The page is not left busy: the next print goes through.
        const QString good = path(QStringLiteral("after.pdf"));
        QFile::remove(good);
        EXPECT_TRUE(page->PrintTo(*pdfPrinter(good)));
        EXPECT_GE(testsupport::pdfPageCount(good), 1);
    }
}

TEST_F(MapPageWebTest, PrintPreviewShowsTheMapAndCloses)
{
    // The preview of a page that never loaded has nothing to show: a failure.
    int pages = -1;
    auto countPages = [&](QWidget& dialog) {
        ASSERT_NE(qobject_cast<QPrintPreviewDialog*>(&dialog), nullptr);
        auto* preview = dialog.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr);
        pages = preview->pageCount();
    };
    ui::modal::drive(countPages);
    EXPECT_FALSE(page->PrintPreview(host.get()));
    EXPECT_EQ(ui::modal::shownCount(), 1);

    ASSERT_NO_FATAL_FAILURE(loadPage());
    ASSERT_NO_FATAL_FAILURE(showPoint(QStringLiteral("12-3")));
    ui::modal::drive(countPages);
    EXPECT_TRUE(page->PrintPreview(host.get()));
    EXPECT_EQ(ui::modal::shownCount(), 2);
    EXPECT_GE(pages, 1);
}

}  // namespace

}  // namespace map_page_web_test
