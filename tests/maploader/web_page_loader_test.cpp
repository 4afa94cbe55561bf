// The map page the map window makes by default: a web view from the library that is
// loaded with the first page. Needs a display (CTest runs this program under xvfb-run).
// This program links no web engine of its own: the library loads it as the program
// loads it, once the application is running.

#include "test_support.h"
#include "kelst_build_paths.h"

#include "common/app_folder.h"
#include "map/web_page_loader.h"

#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QTimer>

namespace web_page_loader_test {

// The warnings and other messages Qt prints while it lives.
class Messages {
public:
    Messages() : previous_(qInstallMessageHandler(&Messages::record)) { seen().clear(); }
    ~Messages() { qInstallMessageHandler(previous_); }
    static QStringList& seen()
    {
        static QStringList list;
        return list;
    }

private:
    static void record(QtMsgType, const QMessageLogContext&, const QString& text) { seen() << text; }
    QtMessageHandler previous_;
};

}  // namespace web_page_loader_test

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
    std::unique_ptr<MduMap::MapPage> page;
    {
        // The first page loads the library and shares one OpenGL context with the
        // engine, without a word in the program's output.
        web_page_loader_test::Messages messages;
        page = MduMap::MakeWebMapPage(&host, &error);
        EXPECT_EQ(messages.seen().filter(QStringLiteral("AA_ShareOpenGLContexts")), QStringList());
    }
    ASSERT_TRUE(page) << error.toStdString();
    EXPECT_TRUE(MduMap::WebMapPageLoaded());
    ASSERT_TRUE(page->View());
    EXPECT_TRUE(page->View()->inherits("QWebEngineView"));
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
