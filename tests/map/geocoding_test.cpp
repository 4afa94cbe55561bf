// The geocoder: the address text built from a site's address parts, the answers of
// the two services, and requests to a service on 127.0.0.1 (a point, no point, a
// refused address, a service that never answers, the agency's JSON search).

#include "geocode_service.h"
#include "test_support.h"

#include "common/app_folder.h"
#include "common/geocoding.h"
#include "common/settings_files.h"
#include "platform/ui/message.h"

#include <QElapsedTimer>

namespace geocoding_test {

namespace {

using geocodetest::pathFor;
using geocodetest::setService;
using MduMap::GeocodeProtocol;

// The address text is the residential address when that reaches down to a number, and otherwise
// the lot location. The prefecture and city stand in front exactly once, whether or not the chosen
// part already carries them: in the first case the address brings its own, in the second they are
// put before the location.
TEST(GeocodingAddressTest, AddressTextFromItsParts)
{
    struct Case {
        const char16_t *pref, *city, *address, *location, *expected;
    } cases[] = {
        // The residential address carries its block and number.
        {u"鷹越県", u"南浦市", u"鷹越県南浦市本町1丁目2番3号", u"字北原123番4", u"鷹越県南浦市本町1丁目2番3号"},
        // It ends with its block: the lot location is taken.
        {u"鷹越県", u"南浦市", u"本町1丁目", u"北原123番4", u"鷹越県南浦市北原123番4"},
        // No address: the location, its tail and its 字 section cut.
        {u"鷹越県", u"南浦市", u"", u"大字東田字西123番外2筆", u"鷹越県南浦市大字東田123番"},
        {u"鷹越県", u"南浦市", u"本町", u"北原123番4ほか", u"鷹越県南浦市北原123番4"},
        // A leading 字 of the location is dropped.
        {u"鷹越県", u"南浦市", u"", u"字北原5番", u"鷹越県南浦市北原5番"},
        // Only the prefecture.
        {u"鷹越県", u"", u"", u"", u"鷹越県"},
        {u"", u"", u"", u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MduMap::BuildAddressText(QString::fromUtf16(c.pref), QString::fromUtf16(c.city),
                                           QString::fromUtf16(c.address), QString::fromUtf16(c.location)),
                  QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.location).toStdString();
}

// Tests singly the cutting steps that work on address text, so a wrong result can be traced to one
// rule.
TEST(GeocodingAddressTest, StepsOfTheAddressRules)
{
    // The text ends at the first separator, such as a comma, a middle dot or a blank, which is why
    // a leading blank leaves nothing. The words for "and others" cut only behind a number:
    // "123番外3筆" becomes "123番", while the 外 that opens the place name "外山1" stays.
    const std::pair<const char16_t*, const char16_t*> tails[] = {
        {u"本町1丁目2番3号、4号", u"本町1丁目2番3号"},
        {u" 本町1", u""},
        {u"123番外3筆", u"123番"},
        {u"123番地外", u"123番地"},
        {u"外山1", u"外山1"},
        {u"北原12番のうち", u"北原12番"},
        {u"本町1・2", u"本町1"},
        {u"", u""},
    };
    for (const auto& [in, out] : tails)
        EXPECT_EQ(MduMap::CutAddressTail(QString::fromUtf16(in)), QString::fromUtf16(out))
            << QString::fromUtf16(in).toStdString();
    // A 字 section runs from its 字 up to the first digit, or to the end when no digit follows. The
    // 字 inside 大字 does not open a section. "文字町字西1" comes back whole, although a second 字 follows
    // the one in the town's name.
    const std::pair<const char16_t*, const char16_t*> aza[] = {
        {u"東田字西123", u"東田123"},
        {u"大字東田123", u"大字東田123"},
        {u"文字町字西1", u"文字町字西1"},
        {u"東田字西", u"東田"},
    };
    for (const auto& [in, out] : aza)
        EXPECT_EQ(MduMap::RemoveAzaSection(QString::fromUtf16(in)), QString::fromUtf16(out))
            << QString::fromUtf16(in).toStdString();
    // The parcel number is cut from its first digit on, in half or full width. A number that
    // belongs to 丁目 is part of the place and stays, so "本町1丁目2番" loses only "2番". A text that is
    // nothing but a parcel number becomes empty.
    const std::pair<const char16_t*, const char16_t*> parcels[] = {
        {u"本町123番4", u"本町"}, {u"北原１２３－４", u"北原"}, {u"東田町", u"東田町"}, {u"本町1丁目2番", u"本町1丁目"},
        {u"123番", u""},          {u"西丁田5", u"西丁田"},      {u"北原12-3", u"北原"}, {u"北原12", u"北原"},
    };
    for (const auto& [in, out] : parcels)
        EXPECT_EQ(MduMap::CutParcelNumber(QString::fromUtf16(in)), QString::fromUtf16(out))
            << QString::fromUtf16(in).toStdString();
}

// The bounds themselves are inside the box. A value outside becomes 0, and a value inside comes
// back unchanged, so comparing the doubles exactly is sound here.
TEST(GeocodingAddressTest, JapansBoxKeepsItsBounds)
{
    EXPECT_EQ(MduMap::CheckLatitude(20.4252777778), 20.4252777778);
    EXPECT_EQ(MduMap::CheckLatitude(45.5577777778), 45.5577777778);
    EXPECT_EQ(MduMap::CheckLatitude(20.42), 0);
    EXPECT_EQ(MduMap::CheckLatitude(45.6), 0);
    EXPECT_EQ(MduMap::CheckLongitude(122.93), 0);
    EXPECT_EQ(MduMap::CheckLongitude(139.5), 139.5);
    EXPECT_EQ(MduMap::CheckLongitude(154.0), 0);
}

// Two kinds of failure are told apart. An answer with HTTP 200 but no point gives "0" for both
// coordinates, while any of the HTTP errors tried leaves both empty.
TEST(GeocodingAnswerTest, AnswersOfTheTwoServices)
{
    // The HTTP code is judged before the body, so a 500 gives SERVER_ERROR even with a well-formed
    // point behind it. In a plain answer the line end is dropped, but the blank after the comma
    // stays in the longitude, as " 139.5". Both halves must be numbers: "35.5,東" counts as no
    // result, not as half a point.
    struct Case {
        GeocodeProtocol protocol;
        long http;
        const char* body;
        const char *lat, *lon, *status;
    } cases[] = {
        {GeocodeProtocol::Plain, 200, "35.5,139.5", "35.5", "139.5", "OK"},
        {GeocodeProtocol::Plain, 200, "35.5, 139.5\r\n", "35.5", " 139.5", "OK"},
        {GeocodeProtocol::Plain, 200, "35.5", "0", "0", "ZERO_RESULTS"},
        {GeocodeProtocol::Plain, 200, "35.5,東", "0", "0", "ZERO_RESULTS"},
        {GeocodeProtocol::Plain, 200, "address error", "0", "0", "INVALID_REQUEST"},
        {GeocodeProtocol::Plain, 429, "", "", "", "OVER_QUERY_LIMIT"},
        {GeocodeProtocol::Plain, 403, "", "", "", "REQUEST_DENIED"},
        {GeocodeProtocol::Plain, 500, "35.5,139.5", "", "", "SERVER_ERROR"},
        // The agency's search: longitude first.
        {GeocodeProtocol::AddressSearch, 200,
         R"([{"geometry":{"coordinates":[139.691711,35.689488],"type":"Point"},"type":"Feature","properties":{"title":"東京都新宿区"}}])",
         "35.689488", "139.691711", "OK"},
        {GeocodeProtocol::AddressSearch, 200, "[]", "0", "0", "ZERO_RESULTS"},
        {GeocodeProtocol::AddressSearch, 200, "<html>", "0", "0", "ZERO_RESULTS"},
    };
    for (const Case& c : cases) {
        const MduMap::GeocodeAnswer a = MduMap::ReadGeocodeAnswer(c.protocol, c.http, QByteArray(c.body));
        EXPECT_EQ(a.latitude, QString::fromUtf8(c.lat)) << c.body;
        EXPECT_EQ(a.longitude, QString::fromUtf8(c.lon)) << c.body;
        EXPECT_EQ(a.status, QString::fromUtf8(c.status)) << c.body;
    }
}

// Puts the message boxes under script control, so a test can count what the user would have been
// told and no box waits for a click. The reset keeps messages of an earlier test out of that
// count.
class GeocodingServiceTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ui::script::enable();
        ui::script::reset();
    }
};

TEST_F(GeocodingServiceTest, SettingChoosesTheProtocolAndTheAddressTravelsEncoded)
{
    // Nothing is sent in this test. The setting is read and request addresses are built from it,
    // so the host need not exist.
    setService(QStringLiteral("https://geo.example/latlon"));
    MduMap::GeocodeService s = MduMap::GeocodeServiceSetting();
    EXPECT_EQ(s.protocol, GeocodeProtocol::Plain);
    // No timeout was given, so this is the default.
    EXPECT_EQ(s.timeoutSeconds, 15);
    // Blanks at both ends are trimmed and the inner one becomes %20. The & must become %26, or the
    // service would take the rest of the address for another parameter.
    EXPECT_EQ(MduMap::GeocodeRequestUrl(s, QStringLiteral(" 鷹越県 1&2 ")),
              QStringLiteral("https://geo.example/latlon?add=%E9%B7%B9%E8%B6%8A%E7%9C%8C%201%262"));
    setService(QStringLiteral("https://search.example/address-search/AddressSearch"), QStringLiteral("3"));
    s = MduMap::GeocodeServiceSetting();
    // The protocol follows from the service's URL alone; there is no key of its own for it. It
    // also decides the parameter's name, add for the plain service and q for the search.
    EXPECT_EQ(s.protocol, GeocodeProtocol::AddressSearch);
    EXPECT_EQ(s.timeoutSeconds, 3);
    EXPECT_EQ(s.timeLimitMs, 3000);
    {
        // The process's own limit stands in for the setting's seconds while set.
        geocodetest::ShortTimeLimit limit(250);
        s = MduMap::GeocodeServiceSetting();
        EXPECT_EQ(s.timeoutSeconds, 3);
        EXPECT_EQ(s.timeLimitMs, 250);
    }
    // Leaving the block sets the process's limit back to 0, and 0 means that the setting's seconds
    // count again: 3 times 1000.
    EXPECT_EQ(MduMap::GeocodeServiceSetting().timeLimitMs, 3000);
    EXPECT_EQ(MduMap::GeocodeRequestUrl(s, QStringLiteral("本町")),
              QStringLiteral("https://search.example/address-search/AddressSearch?q=%E6%9C%AC%E7%94%BA"));
}

TEST_F(GeocodingServiceTest, PointsNoPointsAndRefusedAddresses)
{
    testsupport::LocalHttpServer server;
    setService(server.base() + QStringLiteral("latlon"));
    // A true result means that the service answered, not that there is a point. The third case
    // shows what callers must watch for: latitude 10.5 lies south of the box and becomes "0",
    // while the longitude stays and the status is still "OK". They have to look at the coordinates
    // too.
    struct Case {
        const char16_t* address;
        const char* body;
        const char *lat, *lon, *status;
    } cases[] = {
        {u"鷹越県南浦市本町1丁目", "35.5,139.5", "35.5", "139.5", "OK"},
        {u"鷹越県南浦市北原", "34.123456789012,135.25\n", "34.123456789012", "135.25", "OK"},
        // A point outside Japan's box counts as none.
        {u"鷹越県南浦市海上", "10.5,139.5", "0", "139.5", "OK"},
        {u"鷹越県南浦市不明", "no such place", "0", "0", "ZERO_RESULTS"},
        {u"鷹越県南浦市誤り", "address error", "0", "0", "リクエストエラー"},
    };
    for (const Case& c : cases) {
        const QString address = QString::fromUtf16(c.address);
        // The path is built from the stored setting, so setService has to come first. The server's
        // base ends in a slash, and cutting all but its last character leaves a path that begins
        // with "/latlon".
        server.set(pathFor(server, address), {200, QByteArray(c.body)});
        QString lat, lon, status;
        EXPECT_TRUE(MduMap::GeocodeAddressRetry(address, lat, lon, status)) << c.body;
        EXPECT_EQ(lat, QString::fromUtf8(c.lat)) << c.body;
        EXPECT_EQ(lon, QString::fromUtf8(c.lon)) << c.body;
        EXPECT_EQ(status, QString::fromUtf8(c.status)) << c.body;
    }
    // None of these outcomes raises a message, not even the refused address, which is told through
    // the status text alone.
    EXPECT_TRUE(ui::script::shown().empty());
    // The address reached the service as UTF-8, percent-encoded.
    EXPECT_TRUE(server.requests().first().startsWith(
        QStringLiteral("GET /latlon?add=%E9%B7%B9%E8%B6%8A%E7%9C%8C%E5%8D%97%E6%B5%A6%E5%B8%82")));
    // An empty address asks nothing.
    QString lat = QStringLiteral("x"), lon = QStringLiteral("x"), status = QStringLiteral("x");
    // The outputs start as "x" to show that they are cleared even though nothing is asked.
    EXPECT_FALSE(MduMap::GeocodeAddressRetry(QString(), lat, lon, status));
    EXPECT_TRUE(lat.isEmpty() && lon.isEmpty() && status.isEmpty());
    // Five addresses made five requests: no answer led to a second try, and the empty address
    // added none.
    EXPECT_EQ(server.requests().size(), 5);
}

TEST_F(GeocodingServiceTest, TheAgencysSearchAnswersLongitudeFirst)
{
    testsupport::LocalHttpServer server;
    setService(server.base() + QStringLiteral("address-search/AddressSearch"));
    const QString address = QStringLiteral("東京都新宿区西新宿2丁目8番1号");
    server.set(
        pathFor(server, address),
        {200, QByteArray(R"([{"geometry":{"coordinates":[139.6917,35.6894],"type":"Point"},"type":"Feature"}])")});
    QString lat, lon, status;
    ASSERT_TRUE(MduMap::GeocodeAddressRetry(address, lat, lon, status));
    // The answer holds 139.6917 first, and the two are exchanged on the way out.
    EXPECT_EQ(lat, QStringLiteral("35.6894"));
    EXPECT_EQ(lon, QStringLiteral("139.6917"));
    EXPECT_EQ(status, QStringLiteral("OK"));
    EXPECT_TRUE(server.requests().first().startsWith(QStringLiteral("GET /address-search/AddressSearch?q=")));
}

TEST_F(GeocodingServiceTest, NoAnswerWithinTheTimeLimitIsToldAndGivesNothing)
{
    testsupport::LocalHttpServer server;
    setService(server.base() + QStringLiteral("latlon"), QStringLiteral("1"));
    const QString address = QStringLiteral("鷹越県南浦市本町");
    // The third value makes the server hold the request open without answering.
    server.set(pathFor(server, address), {200, QByteArray(), true});
    QElapsedTimer clock;
    clock.start();
    QString lat, lon, status;
    EXPECT_FALSE(MduMap::GeocodeAddressRetry(address, lat, lon, status));
    // The setting's whole second is waited out, and no more than that by much.
    EXPECT_GE(clock.elapsed(), 950);
    EXPECT_LT(clock.elapsed(), 8000);
    EXPECT_TRUE(lat.isEmpty() && lon.isEmpty());
    ASSERT_EQ(ui::script::shown().size(), 1u);
    EXPECT_TRUE(ui::script::shown()[0].prompt.contains(QStringLiteral("応答がありません")));
    // No service set: told, nothing asked.
    setService(QString());
    EXPECT_FALSE(MduMap::GeocodeAddressRetry(address, lat, lon, status));
    // Two in all, since the list still holds the timeout's message from above.
    EXPECT_EQ(ui::script::shown().size(), 2u);
}

}  // namespace

}  // namespace geocoding_test
