// The map's point list: the site-number text, the value formats, the fill from the
// record window's site and from the marked sites of the list (record, memo prices,
// pages), the page change, and the write-backs into the data file.

#include "map_fixture.h"

#include "map/MduMap.h"
#include "map/kml_layer.h"
#include "platform/vb/error.h"

namespace map_point_list_test {

namespace {

using mapfixture::MapTest;
using mapfixture::Site;

// One sub number is joined to the number by a hyphen; with both present a space sets the number
// apart, as in "12 3-4". Which of the two was given is lost when only one is: sub number 2 alone
// gives "12-4", the same form that sub number 1 alone takes in "12-3". Empty text counts as absent
// just like "0".
TEST(MapPointTextTest, SiteNumberText)
{
    struct Case {
        const char *number, *sub1, *sub2, *expected;
    } cases[] = {
        {"12", "0", "0", "12"},
        {"12", "3", "0", "12-3"},
        {"12", "0", "4", "12-4"},
        {"12", "3", "4", "12 3-4"},
        {"12", "", "", "12"},
        {"12", "3", "", "12-3"},
        {"", "", "", ""},
        {"A5", "10", "2", "A5 10-2"},
        // Only the text "0" counts as absent.
        {"12", "00", "0", "12-00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapPointList::SiteNumberText(QString::fromUtf8(c.number), QString::fromUtf8(c.sub1),
                                               QString::fromUtf8(c.sub2)),
                  QString::fromUtf8(c.expected))
            << c.number << "/" << c.sub1 << "/" << c.sub2;
}

// Covers the three helpers that turn stored values into cell text. What they share is that a zero
// or missing value becomes empty text, so a cell stays blank instead of showing a figure nobody
// entered.
TEST(MapPointTextTest, CurrencyAndNumberFormats)
{
    EXPECT_EQ(MapPointList::fStringCurrencyFormat(vb::Variant(125000.0)), QStringLiteral("125,000円"));
    EXPECT_EQ(MapPointList::fStringCurrencyFormat(vb::Variant(1234567890.0)), QStringLiteral("1,234,567,890円"));
    // Fractions of a yen are rounded away, and numeric text, as in the next check, is formatted
    // like a number.
    EXPECT_EQ(MapPointList::fStringCurrencyFormat(vb::Variant(980.4)), QStringLiteral("980円"));
    EXPECT_EQ(MapPointList::fStringCurrencyFormat(vb::Variant(QStringLiteral("125000"))), QStringLiteral("125,000円"));
    // Number zero, empty text, the text "0" and an Empty variant are the four forms in which a
    // price can be absent here.
    for (const vb::Variant& none :
         {vb::Variant(0.0), vb::Variant(QString()), vb::Variant(QStringLiteral("0")), vb::Variant()})
        EXPECT_EQ(MapPointList::fStringCurrencyFormat(none), QString());
    // The pattern's zeros after the point fix the decimals and its unit is copied behind them; no
    // thousands separator is added, so 1200.55 gives 1200.6ｍ. Halves round away from zero: 1.25
    // gives 1.3, not 1.2. The blank for zero is decided on the value before rounding, so 0 gives
    // nothing but 0.04 gives "0.0".
    struct Case {
        double value;
        const char16_t* pattern;
        const char16_t* expected;
    } cases[] = {
        {165.3, u"0.00㎡", u"165.30㎡"}, {6, u"0.0ｍ", u"6.0ｍ"}, {1200.55, u"0.0ｍ", u"1200.6ｍ"},
        {1.25, u"0.0", u"1.3"},          {0, u"0.00㎡", u""},     {0.04, u"0.0", u"0.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapPointList::fStringNumberFormat(vb::Variant(c.value), QString::fromUtf16(c.pattern)),
                  QString::fromUtf16(c.expected))
            << c.value;
    EXPECT_EQ(MapPointList::NonZeroOrEmpty(vb::Variant(3.0)).toText(), QStringLiteral("3"));
    EXPECT_EQ(MapPointList::NonZeroOrEmpty(vb::Variant(0.0)).toText(), QString());
    // Text that is no number, and Null below, count as nothing instead of raising an error.
    EXPECT_EQ(MapPointList::NonZeroOrEmpty(vb::Variant(QStringLiteral("abc"))).toText(), QString());
    EXPECT_EQ(MapPointList::NonZeroOrEmpty(vb::Variant::null()).toText(), QString());
}

// Follows one site from the stored fields to the texts of the list row. The zeros among the stored
// values are deliberate: they show which columns fall back to blank.
TEST_F(MapTest, TheRecordWindowsSiteFillsOneRowFromRecordAndMemoPrices)
{
    writeTitle();
    addSite(201, QStringLiteral("中央区"), QStringLiteral("12"), 3, 0,
            {{QStringLiteral("所在地番"), QStringLiteral("本町1丁目2番")},
             {QStringLiteral("住居表示"), QStringLiteral("本町1-2-3")},
             {QStringLiteral("用途区分"), QStringLiteral("住宅地")},
             {QStringLiteral("緯度"), 35.5},
             {QStringLiteral("経度"), 139.766084},
             {QStringLiteral("地積"), 165.3},
             {QStringLiteral("道路幅員"), 6.0},
             {QStringLiteral("最寄駅ｍ"), 0.0},
             {QStringLiteral("対象形状比１"), 0.0},
             {QStringLiteral("対象形状比２"), 1.5},
             {QStringLiteral("対象間口"), 12.0}});
    // The memo record carries the same key as the site record (201, 中央区, 12, 3, 0), which is what
    // ties its prices and opinion to the row.
    addMemo(201, QStringLiteral("中央区"), QStringLiteral("12"), 3, 0,
            {{QStringLiteral("今回標準価格A"), 125000.0},
             {QStringLiteral("前回標準価格B"), 0.0},
             {QStringLiteral("率1"), 98.5},
             {QStringLiteral("率2"), 0.0},
             {QStringLiteral("代表不動産鑑定士意見"), QStringLiteral("意見")}});
    MapPointList list;
    // The key arrives as texts, while the sub numbers are stored as doubles; "3" has to find the
    // row stored with 3.0.
    ASSERT_TRUE(list.FillPointList(QStringLiteral("kl_02"), {Site(QStringLiteral("201"), QStringLiteral("中央区"),
                                                                  QStringLiteral("12"), QStringLiteral("3"))}));
    ASSERT_EQ(list.MaxRows(), 1);
    const MapPoint p = list.Point(1);
    // Several texts are derived. Latitude 35.5 becomes 35度30分00秒. Longitude 139.766084 leaves
    // 0.766084 × 60 = 45.965 minutes, and 0.965 × 60 = 57.9 seconds, shown as 58秒. Sub number 2 is
    // 0, so column 7 is blank, as are the columns of the zero price, rate and station distance.
    // Column 8 comes from the title record, and columns 38 and 39 repeat the address texts of 10
    // and 11.
    const std::map<int, QString> expected = {
        {1, QStringLiteral("1")},
        {2, QStringLiteral("対象地")},
        {3, QString()},
        {4, QStringLiteral("201")},
        {5, QStringLiteral("12")},
        {6, QStringLiteral("3")},
        {7, QString()},
        {8, QStringLiteral("東京都")},
        {9, QStringLiteral("中央区")},
        {10, QStringLiteral("本町1丁目2番")},
        {11, QStringLiteral("本町1-2-3")},
        {23, QStringLiteral("35度30分00秒")},
        {24, QStringLiteral("139度45分58秒")},
        {25, QStringLiteral("35.5")},
        {26, QStringLiteral("139.766084")},
        {27, QStringLiteral("125,000円")},
        {28, QString()},
        {31, QStringLiteral("98.5%")},
        {32, QString()},
        {33, QStringLiteral("意見")},
        {37, QStringLiteral("住宅地")},
        {38, QStringLiteral("本町1丁目2番")},
        {39, QStringLiteral("本町1-2-3")},
        {41, QStringLiteral("165.30㎡")},
        {44, QStringLiteral("6.0ｍ")},
        {49, QString()},
        {55, QStringLiteral("：1.5")},
        {57, QStringLiteral("12.0ｍ")},
        {67, QString()},
    };
    for (const auto& [col, text] : expected) EXPECT_EQ(p[col], text) << "column " << col;
    // The key is the site-number text of 12, 3 and 0, so the zero sub number leaves no trace in
    // it.
    EXPECT_EQ(list.MainKey(), QStringLiteral("12-3"));
    EXPECT_EQ(list.PageCount(), 1);
    EXPECT_TRUE(ui::script::shown().empty());
}

// A missing site file is not an error: the fill succeeds, the row is still made, and no message is
// required for it.
TEST_F(MapTest, AMunicipalityWithoutSiteFileGivesTheCallersTextsOnly)
{
    writeTitle();
    MapPointList list;
    ASSERT_TRUE(list.FillPointList(QStringLiteral("kl_02"),
                                   {Site(QStringLiteral("205"), QStringLiteral("西区"), QStringLiteral("7"))}));
    const MapPoint p = list.Point(1);
    for (int c = 1; c <= MapPoint::kColumns; ++c) {
        // Only the row's mark, the layer, the municipality's number and name, and the prefecture
        // from the title record are filled. Looping over every column catches a value that slips
        // into one of the others. Column 5 stays blank although the caller gave "7", because the
        // site number is written only from a found record.
        const bool written = c == 1 || c == 2 || c == 4 || c == 8 || c == 9;
        EXPECT_EQ(p[c].isEmpty(), !written) << "column " << c;
    }
    // The main key does come from the caller's key, which is why it is "7" while the number column
    // is blank.
    EXPECT_EQ(list.MainKey(), QStringLiteral("7"));
}

TEST_F(MapTest, ATitleWithoutRecordIsToldAndTheFillFails)
{
    // The title file and its table exist but hold no record, so this is the empty-table case and
    // not the missing-file one.
    writeTitle(false);
    MapPointList list;
    EXPECT_FALSE(list.FillPointList(QStringLiteral("kl_02_0"),
                                    {Site(QStringLiteral("201"), QStringLiteral("中央区"), QStringLiteral("1"))}));
    ASSERT_EQ(ui::script::shown().size(), 1u);
    EXPECT_EQ(ui::script::shown()[0].prompt, QStringLiteral("表題が存在しません！"));
    // Even a failed fill leaves the page count at 1, never 0.
    EXPECT_EQ(list.PageCount(), 1);
}

TEST_F(MapTest, AnotherCallerLeavesTheListEmpty)
{
    writeTitle();
    MapPointList list;
    // Rows put in beforehand make the clearing visible; without them a fill that did nothing would
    // pass as well.
    list.SetMaxRows(3);
    // The result is true because nothing failed: this caller simply has no points to show, which
    // is different from the failure when the title record is missing.
    EXPECT_TRUE(list.FillPointList(QStringLiteral("kl_03"),
                                   {Site(QStringLiteral("201"), QStringLiteral("中央区"), QStringLiteral("1"))}));
    EXPECT_EQ(list.MaxRows(), 0);
    // No marked site: an empty list on one page.
    EXPECT_TRUE(list.FillPointList(QStringLiteral("kl_02_0"), {}));
    EXPECT_EQ(list.MaxRows(), 0);
    EXPECT_EQ(list.PageCount(), 1);
}

TEST_F(MapTest, MarkedSitesArePagedByThePageSize)
{
    writeTitle();
    QStringList numbers;
    for (int i = 1; i <= 65; ++i) numbers << QString::number(i);
    // One set of 65 stored sites serves the four cases, each of which takes its sites from the
    // front.
    addSites(201, QStringLiteral("中央区"), numbers);
    // A page holds 30 rows and the count is rounded up. The cases sit on both sides of the edge:
    // 30 still fits one page, 31 needs a second, 60 fills two exactly and 65 leaves 5 rows on a
    // third.
    struct Case {
        int sites, pages;
    } cases[] = {{30, 1}, {31, 2}, {60, 2}, {65, 3}};
    for (const Case& c : cases) {
        std::vector<MapSiteKey> sites;
        for (int i = 1; i <= c.sites; ++i)
            sites.push_back(Site(QStringLiteral("201"), QStringLiteral("中央区"), QString::number(i)));
        // A new list for each case keeps pages and hidden rows of the case before from carrying
        // over.
        MapPointList list;
        std::vector<int> pages;
        QObject::connect(&list, &MapPointList::PageCountChanged, [&pages](int n) { pages.push_back(n); });
        ASSERT_TRUE(list.FillPointList(QStringLiteral("kl_02_0"), sites)) << c.sites;
        EXPECT_EQ(list.MaxRows(), c.sites);
        EXPECT_EQ(list.PageCount(), c.pages) << c.sites;
        ASSERT_FALSE(pages.empty());
        // Only the last announced count is checked, so the signal may come more than once during a
        // fill as long as it ends on the right number.
        EXPECT_EQ(pages.back(), c.pages);
        // After a fill just the first page shows: rows count from 1, so rows 31 and up are hidden.
        for (int r = 1; r <= c.sites; ++r) EXPECT_EQ(list.IsRowHidden(r), r > 30) << c.sites << " row " << r;
        // The main key belongs to the last site of the list, not the first; with 31 sites it is
        // "31".
        EXPECT_EQ(list.MainKey(), QString::number(c.sites));
    }
}

// Guards against mixing up records when the fill moves between municipalities and files. The order
// of the rows must be that of the ticks, and a row must hold nothing from the row before it, even
// when its own record or price is missing.
TEST_F(MapTest, TickedSitesOfSeveralMunicipalitiesKeepTheirOrderAndTheirOwnRecords)
{
    writeTitle();
    // The same site numbers in two municipalities, with places and prices of their own;
    // the ticks come in neither key nor file order.
    struct Stored {
        int no;
        const char16_t* name;
        const char16_t* number;
        double sub1;
        double latitude;
        double price;  // 0: no memo-price record
    };
    // The keys are chosen to collide: numbers 5 and 12 exist in both municipalities, and 201 has
    // 12 both with and without sub number 3. The latitudes all differ, so a value read from the
    // wrong record shows at once.
    const Stored stored[] = {
        {201, u"中央区", u"5", 0, 35.01, 0},    {201, u"中央区", u"12", 3, 35.02, 111000},
        {201, u"中央区", u"12", 0, 35.03, 0},   {201, u"中央区", u"30", 0, 35.04, 133000},
        {202, u"北区", u"5", 0, 36.01, 222000}, {202, u"北区", u"12", 0, 36.02, 0},
    };
    for (const Stored& s : stored) {
        const QString name = QString::fromUtf16(s.name), number = QString::fromUtf16(s.number);
        // Place and area are built from the key and the latitude, so each can be traced to its
        // record: sub number 3 of 中央区 12 gives the place 中央区12-3, and latitude 35.02 gives the
        // area 350.20㎡.
        addSite(s.no, name, number, s.sub1, 0,
                {{QStringLiteral("所在地番"), QStringLiteral("%1%2-%3").arg(name, number).arg(s.sub1)},
                 {QStringLiteral("緯度"), s.latitude},
                 {QStringLiteral("地積"), s.latitude * 10}});
        // Sites with price 0 get no memo record at all. In the ticked order some of them directly
        // follow a site with a price, which would reveal a price or opinion left standing.
        if (s.price != 0)
            addMemo(
                s.no, name, number, s.sub1, 0,
                {{QStringLiteral("今回標準価格A"), s.price}, {QStringLiteral("代表不動産鑑定士意見"), name + number}});
    }
    struct Expected {
        MapSiteKey site;
        QString place, latitude, area, price, opinion;
    };
    // 201 and 202 alternate, so the fill has to return to a municipality it has already left. An
    // empty place marks a site that has no record.
    const Expected expected[] = {
        {Site(QStringLiteral("201"), QStringLiteral("中央区"), QStringLiteral("30")), QStringLiteral("中央区30-0"),
         QStringLiteral("35.04"), QStringLiteral("350.40㎡"), QStringLiteral("133,000円"), QStringLiteral("中央区30")},
        {Site(QStringLiteral("202"), QStringLiteral("北区"), QStringLiteral("12")), QStringLiteral("北区12-0"),
         QStringLiteral("36.02"), QStringLiteral("360.20㎡"), QString(), QString()},
        {Site(QStringLiteral("201"), QStringLiteral("中央区"), QStringLiteral("12"), QStringLiteral("3")),
         QStringLiteral("中央区12-3"), QStringLiteral("35.02"), QStringLiteral("350.20㎡"), QStringLiteral("111,000円"),
         QStringLiteral("中央区12")},
        // Not in the site file: the caller's texts only, nothing of the row before.
        {Site(QStringLiteral("201"), QStringLiteral("中央区"), QStringLiteral("99")), QString(), QString(), QString(),
         QString(), QString()},
        {Site(QStringLiteral("202"), QStringLiteral("北区"), QStringLiteral("5")), QStringLiteral("北区5-0"),
         QStringLiteral("36.01"), QStringLiteral("360.10㎡"), QStringLiteral("222,000円"), QStringLiteral("北区5")},
        {Site(QStringLiteral("201"), QStringLiteral("中央区"), QStringLiteral("12")), QStringLiteral("中央区12-0"),
         QStringLiteral("35.03"), QStringLiteral("350.30㎡"), QString(), QString()},
        // A municipality without files.
        {Site(QStringLiteral("203"), QStringLiteral("東区"), QStringLiteral("5")), QString(), QString(), QString(),
         QString(), QString()},
        {Site(QStringLiteral("201"), QStringLiteral("中央区"), QStringLiteral("5")), QStringLiteral("中央区5-0"),
         QStringLiteral("35.01"), QStringLiteral("350.10㎡"), QString(), QString()},
    };
    std::vector<MapSiteKey> ticked;
    for (const Expected& e : expected) ticked.push_back(e.site);
    MapPointList list;
    ASSERT_TRUE(list.FillPointList(QStringLiteral("kl_02_0"), ticked));
    // Ticked sites without a record keep their row, so row r always belongs to tick r.
    ASSERT_EQ(list.MaxRows(), int(std::size(expected)));
    for (int r = 1; r <= list.MaxRows(); ++r) {
        const Expected& e = expected[r - 1];
        const MapPoint p = list.Point(r);
        // Whether the record was found decides more than the looked-up fields: the site number
        // columns are filled only then, while the municipality's number and name always come from
        // the caller.
        const bool found = !e.place.isEmpty();
        EXPECT_EQ(p[MapPointList::kColMunicipalityCode], e.site.municipalityNo) << r;
        EXPECT_EQ(p[MapPointList::kColMunicipality], e.site.municipality) << r;
        EXPECT_EQ(p[MapPointList::kColNumber1], found ? e.site.siteNumber : QString()) << r;
        // A sub number of "0" is shown as a blank cell.
        EXPECT_EQ(p[MapPointList::kColNumber2], found && e.site.subNumber1 != u"0" ? e.site.subNumber1 : QString())
            << r;
        EXPECT_EQ(p[MapPointList::kColPlace], e.place) << r;
        EXPECT_EQ(p[38], e.place) << r;
        EXPECT_EQ(p[MapPointList::kColLatitude], e.latitude) << r;
        EXPECT_EQ(p[41], e.area) << r;
        EXPECT_EQ(p[MapPointList::kColMemoA], e.price) << r;
        EXPECT_EQ(p[MapPointList::kColOpinion], e.opinion) << r;
    }
    // This is the number of the last tick, 中央区 5; the main key does not name the municipality.
    EXPECT_EQ(list.MainKey(), QStringLiteral("5"));
    EXPECT_TRUE(ui::script::shown().empty());
}

// Municipality 201 has no site file here. Paging works on the rows alone, so the rows made from
// the caller's keys are enough.
TEST_F(MapTest, PagesChangeForwardAndBack)
{
    writeTitle();
    std::vector<MapSiteKey> sites;
    for (int i = 1; i <= 65; ++i)
        sites.push_back(Site(QStringLiteral("201"), QStringLiteral("中央区"), QString::number(i)));
    MapPointList list;
    ASSERT_TRUE(list.FillPointList(QStringLiteral("kl_02_0"), sites));
    // The result is the first row of the page shown: (2 − 1) × 30 + 1 = 31.
    EXPECT_EQ(list.ShowListPage(2, true), 31);
    for (int r = 1; r <= 65; ++r) {
        EXPECT_EQ(list.IsRowHidden(r), r <= 30 || r > 60) << r;
        // Leaving a page sets the marks of its rows to "0". Rows 61 to 65 are hidden too but keep
        // their "1", so being hidden does not by itself clear a mark.
        EXPECT_EQ(list.GetCellText(r, MapPointList::kColMark), r <= 30 ? QStringLiteral("0") : QStringLiteral("1"))
            << r;
    }
    // The last page is short: it starts at row 61 and ends at 65, and both earlier pages are now
    // hidden.
    EXPECT_EQ(list.ShowListPage(3, true), 61);
    for (int r = 1; r <= 65; ++r) EXPECT_EQ(list.IsRowHidden(r), r <= 60) << r;
    // Beyond the last page nothing changes.
    EXPECT_EQ(list.ShowListPage(4, true), 0);
    // Row 65 is still visible: the refused change to page 4 returned 0 and left page 3 in place
    // instead of hiding everything.
    EXPECT_FALSE(list.IsRowHidden(65));
    // The flag is true for the steps forward and false for this step back; the returned first row
    // is worked out the same way.
    EXPECT_EQ(list.ShowListPage(2, false), 31);
    for (int r = 1; r <= 65; ++r) EXPECT_EQ(list.IsRowHidden(r), r <= 30 || r > 60) << r;
    // Row 61 was on the page just left, so going back clears marks just as going forward does.
    EXPECT_EQ(list.GetCellText(61, MapPointList::kColMark), QStringLiteral("0"));
}

// Both sites have a placemark in the saved file, found by its id in the form of the site-number
// text ("12-3", "13"). Its position is taken only if the description equals the stored 所在地番, so a
// position saved for an address that has since changed is not reused.
TEST_F(MapTest, SavedPositionsReplaceTheStoredOnesWhenThePlaceMatches)
{
    writeTitle();
    addSite(201, QStringLiteral("中央区"), QStringLiteral("12"), 3, 0,
            {{QStringLiteral("所在地番"), QStringLiteral("本町1丁目2番")},
             {QStringLiteral("緯度"), 35.1},
             {QStringLiteral("経度"), 139.1}});
    addSite(201, QStringLiteral("中央区"), QStringLiteral("13"), 0, 0,
            {{QStringLiteral("所在地番"), QStringLiteral("北原5番")},
             {QStringLiteral("緯度"), 35.2},
             {QStringLiteral("経度"), 139.2}});
    QDir().mkpath(mapFolder() + QStringLiteral("/SaveXml/0001"));
    // The file is named after the last site of the list (MainKey "13").
    testsupport::writeBytes(
        mapFolder() + QStringLiteral("/SaveXml/0001/13_対象地.xml"),
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">"
            "<Document><Folder>"
            "<Placemark id=\"12-3\"><description>本町1丁目2番</description><Point><coordinates>130.40,33.59,0</coordinates></Point></Placemark>"
            "<Placemark id=\"13\"><description>北原6番</description><Point><coordinates>131,34,0</coordinates></Point></Placemark>"
            "</Folder></Document></kml>")
            .toUtf8());
    MapPointList list;
    ASSERT_TRUE(list.FillPointList(
        QStringLiteral("kl_02_0"),
        {Site(QStringLiteral("201"), QStringLiteral("中央区"), QStringLiteral("12"), QStringLiteral("3")),
         Site(QStringLiteral("201"), QStringLiteral("中央区"), QStringLiteral("13"))}));
    // KML writes longitude first: "130.40,33.59,0" puts 33.59 into the latitude column 25 and
    // 130.40 into the longitude column 26.
    EXPECT_EQ(list.GetCellText(1, 25), QStringLiteral("33.59"));
    // The trailing zero survives, so the saved text is copied as it stands and not turned into a
    // number and back.
    EXPECT_EQ(list.GetCellText(1, 26), QStringLiteral("130.40"));
    EXPECT_EQ(list.GetCellText(1, 23), MduMap::DegreesToDmsText(QStringLiteral("33.59")));
    // The degree texts have to follow the replaced position: 130.40 leaves 0.40 × 60 = 24 minutes
    // and no seconds.
    EXPECT_EQ(list.GetCellText(1, 24), QStringLiteral("130度24分00秒"));
    // Another description: the stored position stays.
    EXPECT_EQ(list.GetCellText(2, 25), QStringLiteral("35.2"));
    // The placemark for 13 says 北原6番 while the record says 北原5番, so its 131 and 34 are ignored.
    EXPECT_EQ(list.GetCellText(2, 26), QStringLiteral("139.2"));
}

TEST_F(MapTest, ASavedPlacemarkWithoutCoordinatesIsAFailure)
{
    writeTitle();
    addSite(201, QStringLiteral("中央区"), QStringLiteral("12"), 0, 0,
            {{QStringLiteral("所在地番"), QStringLiteral("本町")}});
    QDir().mkpath(mapFolder() + QStringLiteral("/SaveXml/0001"));
    // The description matches the record, so the coordinates do get read, and "130.4" has no
    // second part to serve as latitude.
    testsupport::writeBytes(
        mapFolder() + QStringLiteral("/SaveXml/0001/12_対象地.xml"),
        QStringLiteral("<kml><Document><Folder><Placemark id=\"12\"><description>本町</description>"
                       "<Point><coordinates>130.4</coordinates></Point></Placemark></Folder></Document></kml>")
            .toUtf8());
    MapPointList list;
    EXPECT_FALSE(list.FillPointList(QStringLiteral("kl_02"),
                                    {Site(QStringLiteral("201"), QStringLiteral("中央区"), QStringLiteral("12"))}));
    // A broken saved position fails the whole fill with one message; it does not quietly fall back
    // to the stored position.
    ASSERT_EQ(ui::script::shown().size(), 1u);
    EXPECT_EQ(ui::script::shown()[0].title, QStringLiteral("致命的ｴﾗｰ"));
}

// The position goes from the list's cells into the record: columns 25 and 26 of the row are the
// source, so they have to be set before the call.
TEST_F(MapTest, APositionIsWrittenIntoTheSiteRecord)
{
    writeTitle();
    // The flag starts at 0, so the 1 read back further down must come from the write itself.
    addSite(201, QStringLiteral("中央区"), QStringLiteral("12"), 3, 0, {{QStringLiteral("確定フラグ"), 0}});
    MapPointList list;
    ASSERT_TRUE(list.FillPointList(QStringLiteral("kl_02"), {Site(QStringLiteral("201"), QStringLiteral("中央区"),
                                                                  QStringLiteral("12"), QStringLiteral("3"))}));
    list.SetCellText(1, 25, vb::Variant(QStringLiteral("33.5903612345")));
    list.SetCellText(1, 26, vb::Variant(QStringLiteral("130.4017123456")));
    EXPECT_TRUE(list.WriteSitePosition(1));
    // The helper opens the file anew, so this reads what was stored and not the list's cells. The
    // tolerance of 1e-9 requires double precision; single precision would already be off by about
    // a millionth of a degree.
    EXPECT_NEAR(stored(201, QStringLiteral("中央区"), QStringLiteral("12"), 3, 0, QStringLiteral("緯度")).numberValue(),
                33.5903612345, 1e-9);
    EXPECT_NEAR(stored(201, QStringLiteral("中央区"), QStringLiteral("12"), 3, 0, QStringLiteral("経度")).numberValue(),
                130.4017123456, 1e-9);
    EXPECT_EQ(
        stored(201, QStringLiteral("中央区"), QStringLiteral("12"), 3, 0, QStringLiteral("確定フラグ")).numberValue(),
        1);
    // A row of another layer, or a municipality without a file, writes nothing.
    list.SetCellText(1, 2, vb::Variant(QStringLiteral("取引事例")));
    // A different latitude makes an unwanted write visible; with the old value it would go
    // unnoticed.
    list.SetCellText(1, 25, vb::Variant(QStringLiteral("34")));
    // Having nothing to write is not a failure, so the result is true here and for the
    // municipality without a file.
    EXPECT_TRUE(list.WriteSitePosition(1));
    // The layer is set back so that only the unknown municipality 299 can stop the next write.
    list.SetCellText(1, 2, vb::Variant(QStringLiteral("対象地")));
    list.SetCellText(1, 4, vb::Variant(QStringLiteral("299")));
    EXPECT_TRUE(list.WriteSitePosition(1));
    EXPECT_NEAR(stored(201, QStringLiteral("中央区"), QStringLiteral("12"), 3, 0, QStringLiteral("緯度")).numberValue(),
                33.5903612345, 1e-9);
    // The write must not create a site file for a municipality that has none.
    EXPECT_FALSE(QFile::exists(file(299, "h")));
}

TEST_F(MapTest, AGeocodedAddressGoesIntoTheCaseFile)
{
    const QString path = folder() + QStringLiteral("/VQ_T01.MDB");
    // No file: nothing happens.
    MapPointList::WriteCaseGeoAddress(QStringLiteral("A1"), 2, QStringLiteral("東京都中央区本町1"));
    // The call opens an existing case file only and must not leave a new one behind.
    EXPECT_FALSE(QFile::exists(path));
    {
        // The table is made by hand with just the two key columns and the address.
        auto db = jet::CreateDatabase(path);
        jet::TableDef t;
        t.Name = QStringLiteral("取引宅地１");
        t.Fields = {jet::Field{QStringLiteral("事例番号"), jet::dbText, 20},
                    jet::Field{QStringLiteral("事例番号2"), jet::dbLong},
                    jet::Field{QStringLiteral("GEO住所"), jet::dbText, 255, true}};
        t.Indexes = {
            jet::Index{QStringLiteral("IDX1"), true, true, {QStringLiteral("事例番号"), QStringLiteral("事例番号2")}}};
        db->CreateTable(t);
        auto rs = db->OpenRecordset(QStringLiteral("取引宅地１"), jet::dbOpenTable);
        rs->AddNew();
        rs->SetValue(QStringLiteral("事例番号"), QStringLiteral("A1"));
        rs->SetValue(QStringLiteral("事例番号2"), 2);
        rs->Update();
        // The recordset is released before its database is closed, and both before the next call,
        // which opens the same file by itself.
        rs.reset();
        db->Close();
    }
    MapPointList::WriteCaseGeoAddress(QStringLiteral("A1"), 2, QStringLiteral("東京都中央区本町1"));
    // An empty address or an empty case writes nothing.
    MapPointList::WriteCaseGeoAddress(QStringLiteral("A1"), 2, QString());
    // A blank case number together with 0 stands for no case at all.
    MapPointList::WriteCaseGeoAddress(QStringLiteral(" "), 0, QStringLiteral("別"));
    auto db = jet::OpenDatabase(path);
    auto rs = db->OpenRecordset(QStringLiteral("SELECT GEO住所 FROM 取引宅地１"), jet::dbOpenSnapshot);
    ASSERT_FALSE(rs->IsEOF());
    // The first address is still there, so the later call with an empty address did not wipe it.
    EXPECT_EQ(rs->Value(0).toText(), QStringLiteral("東京都中央区本町1"));
    rs.reset();
    db->Close();
}

// Reads outside the list give empty text and writes give false. The last check requires that none
// of this shows a message, so callers can probe a row without testing the range first.
TEST_F(MapTest, CellAccessOutsideTheListFailsQuietly)
{
    MapPointList list;
    EXPECT_EQ(list.GetCellText(5, 2), QString());
    EXPECT_FALSE(list.SetCellText(5, 2, vb::Variant(QStringLiteral("x"))));
    EXPECT_FALSE(list.SetListCellForeColor(5, -1, 255));
    EXPECT_FALSE(list.DeleteGridRow(1));
    addRow(list, {{5, QStringLiteral("1")}});
    addRow(list, {{5, QStringLiteral("2")}});
    addRow(list, {{5, QStringLiteral("3")}});
    // Deleting a row moves the following ones up: "3" goes from row 3 to row 2, so row numbers
    // held from before the call are no longer valid.
    EXPECT_TRUE(list.DeleteGridRow(2));
    EXPECT_EQ(list.MaxRows(), 2);
    EXPECT_EQ(list.GetCellText(2, 5), QStringLiteral("3"));
    EXPECT_TRUE(ui::script::shown().empty());
}

}  // namespace

}  // namespace map_point_list_test
