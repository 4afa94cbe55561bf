// Positions for the listed points, asked of a geocoding service on 127.0.0.1: found
// points go into the list and the site record, a second ask with the lot location,
// not-found marking, the box of Japan, retries of failing answers, and a service
// that never answers.

#include "geocode_service.h"
#include "map_fixture.h"

#include "common/geocoding.h"
#include "common/settings_files.h"
#include "map/point_geocoding.h"

#include <QElapsedTimer>
#include <QUrl>

namespace point_geocoding_test {

namespace {

using geocodetest::asked;
using geocodetest::pathFor;
using geocodetest::setService;
using mapfixture::MapTest;

class PointGeocodingTest : public MapTest {
protected:
    void SetUp() override
    {
        // Comes first: the lines below need the code folder that the base fixture prepares.
        MapTest::SetUp();
        // The municipality's text used in addresses comes from the code master.
        masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_313.MDB"), 3,
                                       {{1, 201, QStringLiteral("中央区")}});
        auto db = jet::OpenDatabase(kelst::State().CodeFolder + QStringLiteral("/code_313.MDB"));
        db->Execute(QStringLiteral("UPDATE 主テーブル SET 項目２ = '中央区' WHERE コード = 201"));
        db->Close();
    }
    // Adds a row marked as shown. The address asked is columns 8 and 9 followed by column 11, for
    // example 東京都 + 中央区 + 本町1丁目2番3号; column 10 holds the lot location for the second ask. With lat
    // and lon left empty the row counts as having no position.
    static int siteRow(MapPointList& list, const QString& number, const QString& address, const QString& place,
                       const QString& lat = QString(), const QString& lon = QString())
    {
        return addRow(list, {{1, QStringLiteral("1")},
                             {2, QStringLiteral("対象地")},
                             {4, QStringLiteral("201")},
                             {5, number},
                             {8, QStringLiteral("東京都")},
                             {9, QStringLiteral("中央区")},
                             {10, place},
                             {11, address},
                             {25, lat},
                             {26, lon}});
    }
};

TEST_F(PointGeocodingTest, PointsWithoutPositionAreAskedAndWrittenBack)
{
    testsupport::LocalHttpServer server;
    setService(server.base() + QStringLiteral("latlon"));
    writeTitle();
    // Records for the write-back to find; the same key, with its two zeros, is passed to stored
    // below. Row 6 gets no record, as it is hidden and must not be looked up.
    for (const char* n : {"1", "2", "3", "4", "5"})
        addSite(201, QStringLiteral("中央区"), QString::fromLatin1(n), 0, 0);
    MapPointList list;
    // 1: found by its address.
    siteRow(list, QStringLiteral("1"), QStringLiteral("本町1丁目2番3号"), QStringLiteral("本町10番"));
    server.set(pathFor(server, QStringLiteral("東京都中央区本町1丁目2番3号")), {200, "35.6812,139.7671"});
    // 2: nothing for the address; the lot location finds it.
    siteRow(list, QStringLiteral("2"), QStringLiteral("北原5番"), QStringLiteral("字北原123番4ほか"));
    server.set(pathFor(server, QStringLiteral("東京都中央区北原5番")), {200, "no such place"});
    // The lot location is asked without its closing ほか, so the answer is set for the shortened
    // text.
    server.set(pathFor(server, QStringLiteral("東京都中央区字北原123番4")), {200, "35.7,139.8"});
    // 3: nothing at all.
    siteRow(list, QStringLiteral("3"), QStringLiteral("海上1番"), QStringLiteral("海上1番"));
    // Address and lot location are the same text here, and it is still asked twice.
    server.set(pathFor(server, QStringLiteral("東京都中央区海上1番")), {200, "no such place"});
    // 4: outside Japan's box.
    siteRow(list, QStringLiteral("4"), QStringLiteral("遠方1番"), QString());
    // Latitude 10.5 lies outside the box while longitude 139.5 lies within it. With no lot
    // location there is no second ask.
    server.set(pathFor(server, QStringLiteral("東京都中央区遠方1番")), {200, "10.5,139.5"});
    // 5: has a position; 6: on another page.
    siteRow(list, QStringLiteral("5"), QStringLiteral("西町1番"), QString(), QStringLiteral("35.1"),
            QStringLiteral("139.1"));
    const int hidden = siteRow(list, QStringLiteral("6"), QStringLiteral("東町1番"), QString());
    // The hidden flag is what puts a row on another page; such rows are left for later.
    list.SetRowHiddenFlag(hidden, true);

    // The result is true although points 3 and 4 end without a usable position.
    ASSERT_TRUE(MapPointGeocoder::fAddressToLatLon(list));
    // Rows are asked in list order, the address before the lot location: one request for row 1,
    // two each for rows 2 and 3, one for row 4, none for rows 5 and 6.
    EXPECT_EQ(asked(server),
              (QStringList{QStringLiteral("東京都中央区本町1丁目2番3号"), QStringLiteral("東京都中央区北原5番"),
                           QStringLiteral("東京都中央区字北原123番4"), QStringLiteral("東京都中央区海上1番"),
                           QStringLiteral("東京都中央区海上1番"), QStringLiteral("東京都中央区遠方1番")}));
    EXPECT_TRUE(ui::script::shown().empty());

    EXPECT_EQ(list.GetCellText(1, 25), QStringLiteral("35.6812"));
    EXPECT_EQ(list.GetCellText(1, 26), QStringLiteral("139.7671"));
    // 0.6812 * 60 = 40.872 minutes, and 0.872 * 60 = 52.32 seconds, rounded to 52.
    EXPECT_EQ(list.GetCellText(1, 23), QStringLiteral("35度40分52秒"));
    EXPECT_EQ(list.GetCellText(1, 1), QStringLiteral("1"));
    EXPECT_NEAR(stored(201, QStringLiteral("中央区"), QStringLiteral("1"), 0, 0, QStringLiteral("緯度")).numberValue(),
                35.6812, 1e-9);
    // Writing the position back also sets the confirmed flag of the record.
    EXPECT_EQ(
        stored(201, QStringLiteral("中央区"), QStringLiteral("1"), 0, 0, QStringLiteral("確定フラグ")).numberValue(),
        1);

    // A hit by the lot location counts in full: the row keeps its mark and is not greyed.
    EXPECT_EQ(list.GetCellText(2, 25), QStringLiteral("35.7"));
    EXPECT_EQ(list.GetCellText(2, 1), QStringLiteral("1"));
    // ForeColor reads the cell chosen by SetCol and SetRow, so both must be set before it.
    list.SetCol(5);
    list.SetRow(2);
    EXPECT_NE(list.ForeColor(), MapPointList::kGreyText);

    // A point not found gets this text in place of its degrees, loses its mark and has its number
    // greyed.
    EXPECT_EQ(list.GetCellText(3, 23), QStringLiteral("NOT DATA"));
    EXPECT_EQ(list.GetCellText(3, 1), QStringLiteral("0"));
    list.SetCol(5);
    list.SetRow(3);
    EXPECT_EQ(list.ForeColor(), MapPointList::kGreyText);

    // Outside the box: no position, not shown, grey, and the record keeps its own.
    EXPECT_EQ(list.GetCellText(4, 25), QStringLiteral("0"));
    // Only the coordinate outside its range becomes 0; the longitude stays as answered.
    EXPECT_EQ(list.GetCellText(4, 26), QStringLiteral("139.5"));
    EXPECT_EQ(list.GetCellText(4, 1), QStringLiteral("0"));
    // The flag still 0 shows that nothing was written to the record.
    EXPECT_EQ(
        stored(201, QStringLiteral("中央区"), QStringLiteral("4"), 0, 0, QStringLiteral("確定フラグ")).numberValue(),
        0);

    EXPECT_EQ(list.GetCellText(5, 25), QStringLiteral("35.1"));
    EXPECT_TRUE(list.GetCellText(hidden, 25).isEmpty());
}

TEST_F(PointGeocodingTest, FailingAnswersAreAskedAgainAtMostThreeTimes)
{
    testsupport::LocalHttpServer server;
    setService(server.base() + QStringLiteral("latlon"));
    writeTitle();
    MapPointList list;
    siteRow(list, QStringLiteral("1"), QStringLiteral("本町1番"), QString());
    // Two kinds of failure are retried: an HTTP error, and a normal reply whose text reports an
    // address error. A reply such as "no such place" is taken as final instead.
    server.set(pathFor(server, QStringLiteral("東京都中央区本町1番")), {500, "busy"});
    siteRow(list, QStringLiteral("2"), QStringLiteral("北原1番"), QString());
    server.set(pathFor(server, QStringLiteral("東京都中央区北原1番")), {200, "address error"});
    siteRow(list, QStringLiteral("3"), QStringLiteral("東町1番"), QString());
    server.set(pathFor(server, QStringLiteral("東京都中央区東町1番")), {200, "35.5,139.5"});
    ASSERT_TRUE(MapPointGeocoder::fAddressToLatLon(list));
    const QStringList a = asked(server);
    // Four requests are the first attempt plus three retries. The rows have no lot location, so no
    // second text adds to the count.
    EXPECT_EQ(a.count(QStringLiteral("東京都中央区本町1番")), 4);
    EXPECT_EQ(a.count(QStringLiteral("東京都中央区北原1番")), 4);
    EXPECT_EQ(a.count(QStringLiteral("東京都中央区東町1番")), 1);
    for (int r : {1, 2}) {
        EXPECT_EQ(list.GetCellText(r, 23), QStringLiteral("NOT DATA")) << r;
        EXPECT_EQ(list.GetCellText(r, 1), QStringLiteral("0")) << r;
    }
    // Rows that failed do not keep a later row from getting its position.
    EXPECT_EQ(list.GetCellText(3, 25), QStringLiteral("35.5"));
    // Failing answers are marked in the list without a box; the box is kept for a service that
    // does not answer.
    EXPECT_TRUE(ui::script::shown().empty());
}

TEST_F(PointGeocodingTest, AServiceThatNeverAnswersIsToldOnceAndTheRunGoesOn)
{
    testsupport::LocalHttpServer server;
    setService(server.base() + QStringLiteral("latlon"), QStringLiteral("1"));
    // Has to exist before the run starts and stay alive through it.
    const geocodetest::ShortTimeLimit limit;
    writeTitle();
    MapPointList list;
    siteRow(list, QStringLiteral("1"), QStringLiteral("本町1番"), QString());
    // The last value makes the server take the request and never answer. Row 2 needs no answer
    // set, because the run must not ask for it.
    server.set(pathFor(server, QStringLiteral("東京都中央区本町1番")), {200, QByteArray(), true});
    siteRow(list, QStringLiteral("2"), QStringLiteral("北原1番"), QString());
    siteRow(list, QStringLiteral("3"), QStringLiteral("西町1番"), QString(), QStringLiteral("35.1"),
            QStringLiteral("139.1"));
    QElapsedTimer clock;
    clock.start();
    // The run reports success even after the timeout, where the jump to a prefecture returns
    // false.
    EXPECT_TRUE(MapPointGeocoder::fAddressToLatLon(list));
    // An upper bound for all four attempts together, wide enough for a slow machine.
    EXPECT_LT(clock.elapsed(), 20000);
    // Four attempts for the first point, none for the rest.
    EXPECT_EQ(asked(server), QStringList(4, QStringLiteral("東京都中央区本町1番")));
    ASSERT_EQ(ui::script::shown().size(), 1u);
    EXPECT_EQ(ui::script::shown()[0].title, QStringLiteral("致命的ｴﾗｰ"));
    EXPECT_TRUE(ui::script::shown()[0].prompt.contains(QStringLiteral("応答がありません")));
    EXPECT_EQ(list.GetCellText(1, 23), QStringLiteral("NOT DATA"));
    EXPECT_EQ(list.GetCellText(1, 1), QStringLiteral("0"));
    // Never asked, yet its mark is taken off as well, since it has no position to show.
    EXPECT_EQ(list.GetCellText(2, 1), QStringLiteral("0"));
    // The point with a position stays shown.
    EXPECT_EQ(list.GetCellText(3, 1), QStringLiteral("1"));
}

TEST_F(PointGeocodingTest, RowsWithoutAnyAddressAreNotAsked)
{
    testsupport::LocalHttpServer server;
    setService(server.base() + QStringLiteral("latlon"));
    MapPointList list;
    // Columns 8 to 11 stay empty, so there is no text to ask for.
    addRow(list, {{1, QStringLiteral("1")}, {2, QStringLiteral("対象地")}, {5, QStringLiteral("1")}});
    EXPECT_TRUE(MapPointGeocoder::fAddressToLatLon(list));
    EXPECT_TRUE(server.requests().isEmpty());
    // The mark stays, unlike that of a point that was asked and not found.
    EXPECT_EQ(list.GetCellText(1, 1), QStringLiteral("1"));
}

}  // namespace

}  // namespace point_geocoding_test
