// The property grid: the three layouts with their ticks from FrmMapDisp.ini and the
// red label price, the values of a chosen point, and the marker calls that choosing
// makes.

#include "grid_cells.h"
#include "map_fixture.h"

#include "common/settings_files.h"
#include "map/map_property_grid.h"

namespace map_property_grid_test {

using testsupport::cellText;

namespace {

using mapfixture::MapTest;

// Cell attributes are read through the grid's current cell, so each helper sets column and row
// before it asks. The helpers leave the current cell where they put it, so a test that reads an
// attribute directly has to set both itself first.
class PropertyGridTest : public MapTest {
protected:
    // Stands in for the map page by writing both kinds of call into one log, so a test can check
    // their order against each other. The lambdas capture this, so a Calls object has to stay in
    // place for as long as the MarkerCalls made from it are used.
    struct Calls {
        QStringList log;
        MapPropertyGrid::MarkerCalls calls()
        {
            MapPropertyGrid::MarkerCalls c;
            c.activateMarker = [this](const QString& layer, const QString& key, bool on) {
                // The two-string arg fills %1 and %2 in one pass and the second arg fills %3,
                // giving for example "ActiveMarker 対象地 12-3 1".
                log << QStringLiteral("ActiveMarker %1 %2 %3").arg(layer, key).arg(on ? 1 : 0);
                return true;
            };
            c.layerRedraw = [this](const QString& layer) {
                log << QStringLiteral("LayerRedraw ") + layer;
                return true;
            };
            return c;
        }
    };
    static bool rowHidden(MapPropertyGrid& g, int row)
    {
        g.SetCol(1);
        g.SetRow(row);
        return g.RowHidden();
    }
    // The captions stand in column 3. A result of 255 is the red that the tests look for.
    static std::uint32_t captionColor(MapPropertyGrid& g, int row)
    {
        g.SetCol(3);
        g.SetRow(row);
        return g.ForeColor();
    }
    // The log entries of a completed choice after its marker calls: one redraw for each of the
    // five layers in this fixed order, whether or not the list holds a point of that layer.
    static QStringList redraws()
    {
        QStringList out;
        for (const char16_t* l : {u"対象地", u"公示地", u"基準地", u"取引事例", u"賃貸事例"})
            out << QStringLiteral("LayerRedraw ") + QString::fromUtf16(l);
        return out;
    }
};

TEST_F(PropertyGridTest, TheSiteLayoutWithItsTicks)
{
    // The ticks are written before the layout is set up, because the test makes no later call that
    // would load them. Row 14 gets no key at all, to cover a missing entry beside the empty one of
    // 013.
    const QString ini = MapPropertyGrid::TickFilePath();
    for (const auto& [key, v] : std::vector<std::pair<const char*, const char*>>{{"002", "1"},
                                                                                 {"003", "1"},
                                                                                 {"008", "01"},
                                                                                 {"009", "1.0"},
                                                                                 {"010", "0"},
                                                                                 {"011", "2"},
                                                                                 {"012", "-1"},
                                                                                 {"013", ""}})
        ZkGlobal::WriteIniString(QStringLiteral("対象地"), QString::fromLatin1(key), ini, QString::fromLatin1(v));
    MapPropertyGrid g;
    ASSERT_TRUE(g.SetupSitePropertyGrid());
    EXPECT_EQ(g.MaxRows(), 37);
    EXPECT_EQ(cellText(g, 3, 1), QStringLiteral("区分"));
    EXPECT_EQ(cellText(g, 3, 17), QStringLiteral("近隣地域の範囲"));
    EXPECT_EQ(cellText(g, 3, 33), QStringLiteral("接面関係"));
    EXPECT_EQ(cellText(g, 3, 34), QString());
    // The key is the row number padded to three digits, so row 8 has "008", the same form as the
    // keys in the tick file.
    for (int r = 1; r <= 37; ++r) EXPECT_EQ(g.ItemKey(r), QStringLiteral("%1").arg(r, 3, 10, QLatin1Char('0')));
    // Row 2 has no box to tick; 003, 008 ("01") and 009 ("1.0") are ticked.
    EXPECT_FALSE(g.ItemTicked(2));
    // Key 002 was written as "1", so the file value alone must not make a row ticked: the cell in
    // column 1 is static text.
    g.SetCol(1);
    g.SetRow(2);
    EXPECT_EQ(g.CellType(), grid::kTypeStatic);
    for (int r : {3, 8, 9}) EXPECT_TRUE(g.ItemTicked(r)) << r;
    // Only a value equal to 1 as a number ticks a row: "0", "2", "-1", an empty value and a
    // missing key all leave it clear.
    for (int r : {10, 11, 12, 13, 14}) EXPECT_FALSE(g.ItemTicked(r)) << r;
    for (int r = 1; r <= 37; ++r) EXPECT_EQ(rowHidden(g, r), r == 22) << r;
    // Row -1 stands for no single row, so the question goes to column 2 as a whole.
    g.SetCol(2);
    g.SetRow(-1);
    EXPECT_TRUE(g.ColHidden());
    for (int r = 1; r <= 37; ++r) EXPECT_NE(captionColor(g, r), 255u) << r;
}

TEST_F(PropertyGridTest, TheLabelPriceCaptionIsRed)
{
    // The price number goes to the setup call, and redRow is the row whose caption must turn red.
    // A redRow of 0 means none, since the rows are counted from 1.
    struct Case {
        bool transaction;
        int price;
        int redRow;
    } cases[] = {{true, 6, 10},  {true, 7, 15},   {true, 8, 17}, {true, 9, 0},
                 {false, 10, 9}, {false, 11, 10}, {false, 12, 0}};
    for (const Case& c : cases) {
        // A new grid for each case keeps a red caption of the case before from being counted.
        MapPropertyGrid g;
        ASSERT_TRUE(c.transaction ? g.SetupTransactionPropertyGrid(c.price) : g.SetupPublicPricePropertyGrid(c.price));
        EXPECT_EQ(g.MaxRows(), c.transaction ? 36 : 19);
        // Comparing the two conditions checks both directions: the expected row is red and the
        // others are not.
        for (int r = 1; r <= g.MaxRows(); ++r)
            EXPECT_EQ(captionColor(g, r) == 255u, r == c.redRow) << c.price << " row " << r;
    }
}

TEST_F(PropertyGridTest, ChoosingAPointShowsItsValuesAndSelectsItsMarkers)
{
    MapPointList list;
    // The numbers are columns of the point list. Columns 5 and 6 join to the key "12-3", and
    // columns 9 and 38 to the address "中央区本町1番".
    addRow(list, {{2, QStringLiteral("対象地")},
                  {5, QStringLiteral("12")},
                  {6, QStringLiteral("3")},
                  {9, QStringLiteral("中央区")},
                  {25, QStringLiteral("35.5")},
                  {27, QStringLiteral("125,000円")},
                  {38, QStringLiteral("本町1番")},
                  {42, QStringLiteral("駅前の住宅地で、中規模の一般住宅が建ち並び、区画の整った街並みが北へ続く地域")},
                  {57, QStringLiteral("12.0ｍ")}});
    addRow(list, {{2, QStringLiteral("対象地")}, {5, QStringLiteral("7")}});
    // The same point again (a sub-number "0" counts as none).
    addRow(
        list,
        {{2, QStringLiteral("対象地")}, {5, QStringLiteral("12")}, {6, QStringLiteral("3")}, {7, QStringLiteral("0")}});
    QWidget panel;
    panel.resize(400, 600);
    auto* g = new MapPropertyGrid(&panel);
    panel.show();
    Calls calls;
    ASSERT_TRUE(g->ShowPointProperties(list, 1, calls.calls()));
    EXPECT_FALSE(g->isHidden());
    EXPECT_EQ(cellText(*g, 4, 1), QStringLiteral("対象地"));
    EXPECT_EQ(cellText(*g, 4, 2), QStringLiteral("12-3"));
    EXPECT_EQ(cellText(*g, 4, 4), QStringLiteral("中央区本町1番"));
    EXPECT_EQ(cellText(*g, 4, 6), QStringLiteral("35.5"));
    EXPECT_EQ(cellText(*g, 4, 8), QStringLiteral("125,000円"));
    EXPECT_TRUE(cellText(*g, 4, 17).startsWith(QStringLiteral("駅前の住宅地で、")));
    EXPECT_EQ(cellText(*g, 4, 31), QStringLiteral("12.0ｍ"));
    // Each list row gets one call, matched by layer and key and not by row number. Row 3 repeats
    // the chosen point, so it must be switched on too: a 0 there would turn off the marker that
    // the first call had turned on.
    QStringList expected = {QStringLiteral("ActiveMarker 対象地 12-3 1"), QStringLiteral("ActiveMarker 対象地 7 0"),
                            QStringLiteral("ActiveMarker 対象地 12-3 1")};
    expected += redraws();
    EXPECT_EQ(calls.log, expected);
    // Column 4 fills the panel beside columns 1 and 3, and the long text of row 17
    // gets the rows it needs.
    EXPECT_EQ(g->width(), 400);
    EXPECT_GT(g->ColWidth(4), 20);
    // Column widths are in characters, so charPixels turns the sum into pixels. Column 2 is left
    // out because it is hidden.
    EXPECT_LE((g->ColWidth(1) + g->ColWidth(3) + g->ColWidth(4)) * g->charPixels(), 400);
    EXPECT_GT(g->RowHeight(17), 1.5 * g->RowHeight(16));
    // Resized, it fits its columns again.
    const double before = g->ColWidth(4);
    // The grid is visible by now, so Qt delivers the resize event within this call and the new
    // width can be read at once. The panel grew by 200 pixels' worth of grid, which is over 10
    // characters if one takes less than 20 pixels.
    g->resize(600, 600);
    EXPECT_GT(g->ColWidth(4), before + 10);
}

TEST_F(PropertyGridTest, RowsWithoutALayoutAndAnEmptyList)
{
    MapPointList list;
    MapPropertyGrid g;
    Calls calls;
    // An empty list counts as success but makes no page call, not even the redraws.
    ASSERT_TRUE(g.ShowPointProperties(list, 1, calls.calls()));
    EXPECT_TRUE(g.isHidden());
    EXPECT_EQ(g.MaxRows(), 0);
    EXPECT_TRUE(calls.log.isEmpty());

    addRow(list, {{2, QStringLiteral("賃貸事例")}, {5, QStringLiteral("4")}});
    addRow(list, {{2, QStringLiteral("対象地")}, {5, QStringLiteral("5")}});
    // 賃貸事例 has no property layout, so the grid stays empty and hidden, yet the markers are still
    // switched and the layers redrawn.
    ASSERT_TRUE(g.ShowPointProperties(list, 1, calls.calls()));
    EXPECT_TRUE(g.isHidden());
    EXPECT_EQ(g.MaxRows(), 0);
    QStringList expected = {QStringLiteral("ActiveMarker 賃貸事例 4 1"), QStringLiteral("ActiveMarker 対象地 5 0")};
    expected += redraws();
    EXPECT_EQ(calls.log, expected);

    // A row that holds no point: every marker off.
    calls.log.clear();
    ASSERT_TRUE(g.ShowPointProperties(list, 9, calls.calls()));
    EXPECT_EQ(calls.log.mid(0, 2),
              (QStringList{QStringLiteral("ActiveMarker 賃貸事例 4 0"), QStringLiteral("ActiveMarker 対象地 5 0")}));

    // A failing page call ends it: no redraw.
    calls.log.clear();
    MapPropertyGrid::MarkerCalls failing = calls.calls();
    // Only activateMarker is replaced, so a redraw would still reach the log. The list has two
    // rows, so a single "fail" also shows that the second marker call is not made.
    failing.activateMarker = [&](const QString&, const QString&, bool) {
        calls.log << QStringLiteral("fail");
        return false;
    };
    EXPECT_FALSE(g.ShowPointProperties(list, 2, failing));
    EXPECT_EQ(calls.log, QStringList{QStringLiteral("fail")});
}

TEST_F(PropertyGridTest, APrefecturalPointTakesThePublicLandTicks)
{
    // The tick goes into the 公示地 section although the point below is a 基準地, which shares that
    // section and the 19-row layout.
    ZkGlobal::WriteIniString(QStringLiteral("公示地"), QStringLiteral("003"), MapPropertyGrid::TickFilePath(),
                             QStringLiteral("1"));
    MapPointList list;
    addRow(list, {{2, QStringLiteral("基準地")},
                  {5, QStringLiteral("1")},
                  {9, QStringLiteral("中央区")},
                  {10, QStringLiteral("本町")},
                  {14, QStringLiteral("300,000円")}});
    MapPropertyGrid g;
    Calls calls;
    ASSERT_TRUE(g.ShowPointProperties(list, 1, calls.calls()));
    EXPECT_EQ(g.MaxRows(), 19);
    EXPECT_TRUE(g.ItemTicked(3));
    EXPECT_EQ(cellText(g, 4, 4), QStringLiteral("中央区本町"));
    EXPECT_EQ(cellText(g, 4, 9), QStringLiteral("300,000円"));
    // The test passes no price number here, and the red caption still falls on row 9, the row that
    // price 10 gives.
    EXPECT_EQ(captionColor(g, 9), 255u);
    EXPECT_EQ(MapPropertyGrid::TickSection(QStringLiteral("基準地")), QStringLiteral("公示地"));
    EXPECT_EQ(MapPropertyGrid::TickSection(QStringLiteral("賃貸事例")), QString());
}

TEST_F(PropertyGridTest, TheTickFileGetsItsDefaultsOnlyWhenMissing)
{
    const QString ini = MapPropertyGrid::TickFilePath();
    MapPropertyGrid::EnsureTickFile();
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("対象地"), QStringLiteral("002"), ini), QStringLiteral("1"));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("対象地"), QStringLiteral("003"), ini), QStringLiteral("1"));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("取引事例"), QStringLiteral("017"), ini), QStringLiteral("1"));
    // The defaults hold no entry for an unticked row, so 008 reads as empty and not as "0".
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("対象地"), QStringLiteral("008"), ini), QString());
    MapPropertyGrid::StoreTick(QStringLiteral("対象地"), QStringLiteral("003"), false);
    MapPropertyGrid::StoreTick(QStringLiteral("対象地"), QStringLiteral("008"), true);
    // The file exists now, so this second call must leave it alone. Writing the defaults again
    // would turn 003 back to "1".
    MapPropertyGrid::EnsureTickFile();
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("対象地"), QStringLiteral("003"), ini), QStringLiteral("0"));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("対象地"), QStringLiteral("008"), ini), QStringLiteral("1"));
}

}  // namespace

}  // namespace map_property_grid_test
