// The map window's web part stays out of the program until a map page is made: the
// program's libraries never map the web engine, and the window says its map is
// loading until the page has first loaded.

#include "map_window_fixture.h"

#include "map/web_page_loader.h"

#include <QFile>
#include <QLabel>

namespace map_web_library_test {

namespace {

using namespace sitesfixture;

using mapwindowfixture::MapWindowTest;

// The files this process has mapped (Linux).
QString mappedFiles()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLocal8Bit(maps.readAll());
}

TEST_F(MapWindowTest, AMapWindowWithoutAWebPageLeavesTheWebEngineUnloaded)
{
    if (!QFile::exists(QStringLiteral("/proc/self/maps"))) GTEST_SKIP() << "no /proc/self/maps";
    kl_02* record = nullptr;
    ASSERT_TRUE(openOnRecord(record));
    EXPECT_FALSE(MduMap::WebMapPageLoaded());
    const QString mapped = mappedFiles();
    ASSERT_TRUE(mapped.contains(QStringLiteral("libQt6Widgets")));  // the check can see libraries
    EXPECT_FALSE(mapped.contains(QStringLiteral("libQt6WebEngine")));
}

TEST_F(MapWindowTest, TheMapSaysItIsLoadingUntilItsPageHasLoaded)
{
    kl_02* record = nullptr;
    loadAtOnce = false;
    FrmMapDisp* map = openOnRecord(record);
    ASSERT_TRUE(map);
    auto* loading = map->findChild<QLabel*>(QStringLiteral("lblLoading"));
    ASSERT_TRUE(loading);
    EXPECT_TRUE(loading->isVisibleTo(map));
    EXPECT_EQ(loading->text(), QStringLiteral("地図を読み込んでいます・・・"));
    page->events.documentComplete(FrmMapDisp::PagePath());
    EXPECT_FALSE(loading->isVisibleTo(map));
}

}  // namespace

}  // namespace map_web_library_test
