// The map page the map window makes by default: a web view from the library that is
// loaded with the first page. Needs a display (CTest runs this program under xvfb-run).

#include "test_support.h"
#include "kelst_build_paths.h"

#include "common/app_folder.h"
#include "map/web_page_loader.h"

#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWebEngineView>

namespace web_page_loader_test {

namespace {

class WebPageLoaderTest : public testsupport::AppTest {};

TEST_F(WebPageLoaderTest, TheLibraryMakesAPageThatLoadsTheMap)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "the web view needs a display: run this program under xvfb-run -a (CTest does)";
    ASSERT_TRUE(app::SeedFromResources());
    ASSERT_TRUE(app::SeedFromResources(QStringLiteral(KELST_GENERATED_RESOURCE_DIR)));
    QWidget host;
    host.resize(640, 480);
    QString error;
    std::unique_ptr<MduMap::MapPage> page = MduMap::MakeWebMapPage(&host, &error);
    ASSERT_TRUE(page) << error.toStdString();
    EXPECT_TRUE(MduMap::WebMapPageLoaded());
    EXPECT_TRUE(qobject_cast<QWebEngineView*>(page->View()));
    host.show();
    QString loaded;
    QEventLoop wait;
    page->events.documentComplete = [&](const QString& url) {
        loaded = url;
        wait.quit();
    };
    QTimer::singleShot(60000, &wait, &QEventLoop::quit);
    const QString path = QDir(appFolder()).filePath(QStringLiteral("Map/index.html"));
    page->Navigate(path);
    wait.exec();
    EXPECT_EQ(QDir::cleanPath(loaded), QDir::cleanPath(path));
    // A second page comes from the library already loaded.
    EXPECT_TRUE(MduMap::MakeWebMapPage(&host, &error));
}

}  // namespace

}  // namespace web_page_loader_test
