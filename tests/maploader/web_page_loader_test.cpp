// The map page the map window makes by default: a web view from the library that is
// loaded with the first page. Needs a display (CTest runs this program under xvfb-run).
// This program links no web engine of its own: the library loads it as the program
// loads it, once the application is running.

#include "kelst_build_paths.h"
#include "program_libraries.h"
#include "test_support.h"

#include "common/app_folder.h"
#include "map/web_page_loader.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QProcess>
#include <QSet>
#include <QTimer>
#include <QWidget>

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

// The global symbols of a library file, as nm lists them (mangled): those it needs
// from elsewhere, or those it defines for good (weak definitions, which every user of
// an inline function makes for itself, aside). A shared library's dynamic ones; a
// static library's, of all its members.
QStringList librarySymbols(const QString& library, bool needed)
{
    const bool shared = !library.endsWith(QStringLiteral(".a"));
    QStringList arguments;
    if (shared) arguments << QStringLiteral("-D");
    arguments << (needed ? QStringLiteral("--undefined-only") : QStringLiteral("--defined-only"))
              << QStringLiteral("--extern-only") << library;
    QProcess nm;
    nm.start(QStringLiteral("nm"), arguments);
    if (!nm.waitForFinished(120000) || nm.exitCode() != 0) return {};
    QStringList symbols;
    for (const QString& line : QString::fromUtf8(nm.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.simplified().split(u' ');
        if (parts.size() < 2) continue;  // a member's heading
        const QString type = parts[parts.size() - 2];
        if (!needed && !QStringLiteral("TDBRG").contains(type)) continue;
        symbols << parts.last().section(u'@', 0, 0);
    }
    return symbols;
}

// The library is loaded by a program that exports nothing (a Windows library could
// not take functions from its program anyway): none of the functions it calls may be
// one of the program's own, whether this build makes the program's libraries static
// (as users build it) or shared. What the page needs of the program comes in with each
// page it is asked for.
TEST(WebPageLibrary, TakesNoFunctionOfTheProgram)
{
    const QString library = QStringLiteral(KELST_MAPWEB_BUILD_DIR "/libkelst_mapweb.so");
    const QStringList needed = librarySymbols(library, true);
    ASSERT_FALSE(needed.isEmpty()) << library.toStdString();
    // The program's own code: the system's libraries of this build.
    QStringList own;
    for (const char* file : {KELST_PROGRAM_LIBRARIES}) {
        const QStringList defined = librarySymbols(QString::fromUtf8(file), false);
        ASSERT_FALSE(defined.isEmpty()) << file;
        own << defined;
    }
    const QSet<QString> ownSet(own.begin(), own.end());
    QStringList fromTheProgram;
    for (const QString& symbol : needed)
        if (ownSet.contains(symbol)) fromTheProgram << symbol;
    EXPECT_EQ(fromTheProgram, QStringList());
}

}  // namespace

}  // namespace web_page_loader_test
