// Pictures of the map settings dialog and of the point list beside the property
// grid, at the size of a small screen, for looking at: written into the folder named
// by KELST_SCREENSHOTS when it is set.

#include "map_fixture.h"

#include "map/frmMapSetting.h"
#include "map/map_property_grid.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>

namespace map_screenshots_test {

namespace {

using mapfixture::MapTest;
using mapfixture::Site;

TEST_F(MapTest, SettingsDialogAndPropertyGridPictures)
{
    const QString out = qEnvironmentVariable("KELST_SCREENSHOTS");
    // GTEST_SKIP returns from the test, so an ordinary run makes no folder and no window.
    if (out.isEmpty()) GTEST_SKIP() << "KELST_SCREENSHOTS is not set";
    // Saving a picture does not create its folder, so the folder has to exist first.
    QDir().mkpath(out);

    frmMapSetting dialog;
    // Set up before Disp, which shows the dialog and returns only after it is closed. The save is
    // an EXPECT so that a failure still goes on to the click on Cancel.
    ui::modal::drive([&](QWidget&) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog.grab().save(out + QStringLiteral("/frmMapSetting.png")));
        dialog.cmdCancel->click();
    });
    dialog.Disp(nullptr);

    writeTitle();
    addSite(201, QStringLiteral("中央区"), QStringLiteral("12"), 3, 0,
            {{QStringLiteral("所在地番"), QStringLiteral("中央一丁目12番3")},
             {QStringLiteral("住居表示"), QStringLiteral("中央一丁目12-3")},
             {QStringLiteral("用途区分"), QStringLiteral("住宅")},
             {QStringLiteral("近隣地域"),
              QStringLiteral("中規模一般住宅が建ち並ぶ住宅地域で、駅から徒歩圏内にあり、区画整然とした街並みが続く")},
             {QStringLiteral("緯度"), 35.681236},
             {QStringLiteral("経度"), 139.767125},
             {QStringLiteral("地積"), 165.3},
             {QStringLiteral("道路幅員"), 6.0},
             {QStringLiteral("道路方位"), QStringLiteral("南")},
             {QStringLiteral("最寄駅"), QStringLiteral("中央")},
             {QStringLiteral("最寄駅ｍ"), 850.0},
             {QStringLiteral("対象形状比１"), 1.0},
             {QStringLiteral("対象形状比２"), 1.5}});
    // The same key as the site above, so the prices belong to that point. The rate fits them:
    // 125000 / 123000 is about 1.016, or 101.6 percent.
    addMemo(201, QStringLiteral("中央区"), QStringLiteral("12"), 3, 0,
            {{QStringLiteral("今回標準価格A"), 125000.0},
             {QStringLiteral("前回標準価格B"), 123000.0},
             {QStringLiteral("率1"), 101.6}});
    std::vector<MapSiteKey> sites = {
        Site(QStringLiteral("201"), QStringLiteral("中央区"), QStringLiteral("12"), QStringLiteral("3"))};
    // 28 more sites fill the list. They have no sub-number: 0 in the data, left out of the key.
    for (int i = 13; i <= 40; ++i) {
        addSite(201, QStringLiteral("中央区"), QString::number(i), 0, 0,
                {{QStringLiteral("所在地番"), QStringLiteral("中央二丁目%1番").arg(i)},
                 {QStringLiteral("住居表示"), QStringLiteral("中央二丁目%1-1").arg(i)}});
        sites.push_back(Site(QStringLiteral("201"), QStringLiteral("中央区"), QString::number(i)));
    }

    QWidget window;
    window.resize(1366, 768);
    auto* layout = new QHBoxLayout(&window);
    auto* split = new QSplitter(&window);
    auto* list = new MapPointList(split);
    auto* panel = new QWidget(split);
    // The panel has no layout of its own, as the grid fits itself to the panel's width.
    auto* grid = new MapPropertyGrid(panel);
    split->addWidget(list);
    split->addWidget(panel);
    // The sizes add up to the window's 1366 pixels. QSplitter shares out the slightly smaller real
    // width in this proportion.
    split->setSizes({800, 566});
    layout->addWidget(split);
    window.show();
    // Lets the layout settle, so the grid is filled at its real width.
    QCoreApplication::processEvents();
    ASSERT_TRUE(list->FillPointList(QStringLiteral("kl_02_0"), sites));
    MapPropertyGrid::EnsureTickFile();
    // Row 1 is the site with full data, first in sites. The empty MarkerCalls leave both calls
    // unset, as there is no map here, and the choice must succeed without them.
    ASSERT_TRUE(grid->ShowPointProperties(*list, 1, {}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.grab().save(out + QStringLiteral("/map_point_list_and_properties.png")));
}

}  // namespace

}  // namespace map_screenshots_test
