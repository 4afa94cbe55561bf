/*
 * Turns the parts of a site's address into one search text, asks the configured geocoding service
 * for it and reduces the answer to checked decimal texts. GeocodeAddressRetry paces the requests
 * and checks the range; it goes through GeocodeAddress, which shows a failure, to
 * GeocodeAddressQuietly, which reads the setting, builds the URL, fetches and parses. The request
 * and the pauses run nested event loops, so other window handlers can run before a call returns,
 * and the caller's output strings must outlive that. The process-wide time limit is the state
 * shared between calls.
 */
#include "platform/outside_headers.h"

#include "common/geocoding.h"

#include "common/app_folder.h"
#include "common/form_utilities.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "common/value_conversion.h"
#include "platform/net/http_get.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <memory>

namespace MduMap {

namespace {

constexpr double kLatitudeMin = 20.4252777778, kLatitudeMax = 45.5577777778;
constexpr double kLongitudeMin = 122.9336111111, kLongitudeMax = 153.9863888889;

// The leftmost position at which one of the words begins; -1 when none does.
qsizetype firstOf(const QString& text, std::initializer_list<const char16_t*> words)
{
    // -1 means no match yet, so the first hit is taken wherever it lies and later words replace it
    // just when they begin further left.
    qsizetype best = -1;
    for (const char16_t* w : words) {
        const qsizetype at = text.indexOf(QString::fromUtf16(w));
        if (at >= 0 && (best < 0 || at < best)) best = at;
    }
    return best;
}

bool isBlank(QChar c) { return c == u' ' || c == u'　'; }
// Includes the long-vowel mark ー and its half-width form, which look like a hyphen between lot
// numbers.
bool isDash(QChar c) { return c == u'-' || c == u'－' || c == u'ｰ' || c == u'ー'; }

// A text that reads as a number as a whole (blanks around it allowed).
bool isNumberText(const QString& text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

QString decimalText(double v) { return QString::number(v, 'g', 15); }

void pause(int ms) { PauseWithEvents(ms); }

// The process's own time limit in milliseconds; 0 for the setting's.
int timeLimitMsSet = 0;

// The GET on a worker thread; window events run until it is answered.
net::GetResult fetch(const QString& url, int limitMs)
{
    net::GetOptions options;
    // Connecting gets at most 10 seconds and never more than the whole request: a limit of 15000
    // gives 10000, a limit of 300 gives 300.
    options.connectTimeoutMs = std::min<long>(10000, limitMs);
    options.totalTimeoutMs = limitMs;
    options.maxBodyBytes = 1000000;
    auto result = std::make_shared<net::GetResult>();
    QEventLoop loop;
    // The lambda holds its own copies of the URL and options and a share of the result, so the
    // worker uses no local variable of this function by reference.
    QThread* worker = QThread::create([result, url, options] { *result = net::httpGet(url, options); });
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // A worker that ends between this test and exec() is not missed: finished comes from the other
    // thread, so the quit is queued and delivered once the loop runs.
    if (!worker->isFinished()) loop.exec();
    // The thread must have ended before it is deleted and before its result is read.
    worker->wait();
    delete worker;
    return *result;
}

}  // namespace

// ---------------------------------------------------------------- address text

bool IsDigitChar(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'０' && c <= u'９'); }

QString DropTrailingWord(const QString& text, const QString& word)
{
    // The last occurrence counts, so an earlier one inside a place name is kept. With 他, "12番他3筆"
    // leaves the rest "他3筆", which ends in 筆, and gives "12番"; "他田町5" stays whole.
    const qsizetype at = text.lastIndexOf(word);
    if (at < 0) return text;
    const QString rest = text.mid(at);
    if (rest == word || rest.endsWith(u'筆')) return text.left(at);
    return text;
}

QString CutAddressTail(const QString& text)
{
    if (text.isEmpty()) return QString();
    QString t = text;
    const qsizetype cut = firstOf(t, {u"　", u" ", u"，", u",", u"、", u"､", u"・", u"･", u"．", u"."});
    // A text that begins with a separator becomes empty here.
    if (cut >= 0) t = t.left(cut);
    for (const char16_t* w : {u"ほか", u"他", u"のうち", u"外"}) t = DropTrailingWord(t, QString::fromUtf16(w));
    return t;
}

QString RemoveAzaSection(const QString& text)
{
    qsizetype from = 0;
    const qsizetype oaza = text.indexOf(QStringLiteral("大字"));
    // Skips past 大字 so that its own 字 is not taken for the start of the small section.
    if (oaza >= 0) from = oaza + 2;
    const qsizetype aza = text.indexOf(u'字', from);
    if (aza < 0) return text;
    // In these words 字 is part of a name; one of them anywhere in the text turns the removal off.
    if (firstOf(text, {u"文字", u"万字", u"阿字", u"十字", u"和字", u"分字"}) >= 0) return text;
    qsizetype end = aza;
    while (end < text.size() && !IsDigitChar(text[end])) ++end;
    // "大字中字原12" loses "字原" and gives "大字中12". Kanji numerals do not end the section, and without a
    // digit it runs to the end of the text.
    const QString section = text.mid(aza, end - aza);
    QString t = text;
    t.remove(section);
    return vb::Trim(t);
}

QString CutParcelNumber(const QString& text)
{
    // The tests go from the surest mark to the weakest. 丁目 is kept with the text before it, so
    // "中町1丁目2番" gives "中町1丁目".
    qsizetype at = text.indexOf(QStringLiteral("丁目"));
    if (at >= 0) return text.left(at + 2);
    at = text.indexOf(u'番');
    if (at >= 0) {
        // Steps back over the digits in front of 番: "中町12番3" gives "中町".
        qsizetype i = at - 1;
        while (i >= 0 && IsDigitChar(text[i])) --i;
        return text.left(i + 1);
    }
    at = text.indexOf(QStringLiteral("丁田"));
    if (at >= 0) return text.left(at + 2);
    const qsizetype n = vb::RTrim(text).size();
    const qsizetype sep = firstOf(text, {u"，", u"、", u"-", u"ー", u"－", u"のうち", u"ほか", u"他", u"外"});
    // A separator at the very end has no number after it and is left to the trailing scan below.
    // "中町12-3" is cut here to "中町"; "12-3" has nothing but digits before the dash, falls through
    // and ends up empty.
    if (sep >= 0 && sep != n - 1) {
        qsizetype i = sep - 1;
        while (i >= 0 && (IsDigitChar(text[i]) || isBlank(text[i]))) --i;
        if (i >= 0) return text.left(i + 1);
    }
    qsizetype i = n - 1;
    while (i >= 0 && (IsDigitChar(text[i]) || isDash(text[i]))) --i;
    return text.left(i + 1);
}

QString BuildAddressText(const QString& prefecture, const QString& municipality, const QString& address,
                         const QString& location)
{
    QString a = address;
    if (!address.isEmpty()) {
        // The names are put in front again below, so they are taken out here to avoid having them
        // twice.
        if (!prefecture.isEmpty()) a.remove(prefecture);
        if (!municipality.isEmpty()) a.remove(municipality);
    }
    // Without this, RemoveAzaSection would take the leading 字 for a section and delete the place
    // name after it: "字原12" must keep "原12".
    if (a.startsWith(u'字')) a.remove(0, 1);
    QString l = location;
    if (l.startsWith(u'字')) l.remove(0, 1);
    QString text;
    // A cut that changes the text shows that a lot number follows. "中町1丁目" comes back unchanged,
    // so the location is preferred to it.
    if (!a.isEmpty() && CutParcelNumber(a) != a) text = prefecture + municipality + a;
    else if (!l.isEmpty()) text = prefecture + municipality + l;
    else text = prefecture + municipality + location;
    return RemoveAzaSection(CutAddressTail(text));
}

// NaN fails both comparisons and gives 0, and so does a swapped pair: 139.7 is too large for a
// latitude, 35.6 too small for a longitude.
double CheckLatitude(double value) { return value >= kLatitudeMin && value <= kLatitudeMax ? value : 0; }
double CheckLongitude(double value) { return value >= kLongitudeMin && value <= kLongitudeMax ? value : 0; }

QString CheckedLatitudeText(const QString& latitude)
{
    return decimalText(CheckLatitude(DAV_EVI::NullToNumber(vb::Variant(latitude)).numberValue()));
}

QString CheckedLongitudeText(const QString& longitude)
{
    return decimalText(CheckLongitude(DAV_EVI::NullToNumber(vb::Variant(longitude)).numberValue()));
}

void PauseWithEvents(int milliseconds)
{
    // Pauses can nest: if a handler run by this loop pauses too, the outer call returns only after
    // the inner one has.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// ---------------------------------------------------------------- the service

GeocodeService GeocodeServiceSetting()
{
    const QString ini = kelst::SystemSettingsFilePath(app::Folder());
    GeocodeService s;
    s.url = vb::Trim(ZkGlobal::ReadIniString(QStringLiteral("Geocode"), QStringLiteral("Url"), ini));
    // Just the path is compared, so a query string in the setting does not hide the protocol.
    if (QUrl(s.url).path().endsWith(QStringLiteral("AddressSearch"), Qt::CaseInsensitive))
        s.protocol = GeocodeProtocol::AddressSearch;
    const double timeout = DAV_EVI::NullToNumber(vb::Variant(ZkGlobal::ReadIniString(QStringLiteral("Geocode"),
                                                                                     QStringLiteral("Timeout"), ini)))
                               .numberValue();
    // A value outside 1 to 300 leaves the default of 15; a fraction is dropped, so 2.9 gives 2.
    if (timeout >= 1 && timeout <= 300) s.timeoutSeconds = static_cast<int>(timeout);
    s.timeLimitMs = timeLimitMsSet > 0 ? timeLimitMsSet : s.timeoutSeconds * 1000;
    return s;
}

void SetGeocodeTimeLimitMs(int milliseconds) { timeLimitMsSet = std::max(0, milliseconds); }

QString GeocodeRequestUrl(const GeocodeService& service, const QString& address)
{
    const QString key =
        service.protocol == GeocodeProtocol::AddressSearch ? QStringLiteral("q") : QStringLiteral("add");
    // A setting that already has a query is extended with &. Encoding keeps an & or # in the
    // address from ending the parameter.
    return service.url + (service.url.contains(u'?') ? u'&' : u'?') + key + u'=' +
           QString::fromLatin1(QUrl::toPercentEncoding(vb::Trim(address)));
}

GeocodeAnswer ReadGeocodeAnswer(GeocodeProtocol protocol, long httpStatus, const QByteArray& body)
{
    const GeocodeAnswer none{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("ZERO_RESULTS")};
    // The HTTP status is judged before the body, so an error page is never parsed as coordinates.
    if (httpStatus == 429) return {QString(), QString(), QStringLiteral("OVER_QUERY_LIMIT")};
    if (httpStatus == 401 || httpStatus == 403) return {QString(), QString(), QStringLiteral("REQUEST_DENIED")};
    if (httpStatus < 200 || httpStatus > 299) return {QString(), QString(), QStringLiteral("SERVER_ERROR")};
    if (protocol == GeocodeProtocol::AddressSearch) {
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        // A body that is not JSON gives a null document and counts as no point, as does an empty
        // array.
        if (!doc.isArray() || doc.array().isEmpty()) return none;
        const QJsonArray xy = doc.array()
                                  .first()
                                  .toObject()
                                  .value(QStringLiteral("geometry"))
                                  .toObject()
                                  .value(QStringLiteral("coordinates"))
                                  .toArray();
        // Missing or differently shaped members read as empty values in Qt's JSON classes, so they
        // all end at this test.
        if (xy.size() < 2 || !xy[0].isDouble() || !xy[1].isDouble()) return none;
        // The array holds longitude first, hence index 1 for the latitude.
        return {decimalText(xy[1].toDouble()), decimalText(xy[0].toDouble()), QStringLiteral("OK")};
    }
    const QString text = vb::Trim(QString::fromUtf8(body).remove(u'\r').remove(u'\n'));
    if (text == QStringLiteral("address error"))
        return {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("INVALID_REQUEST")};
    const qsizetype comma = text.indexOf(u',');
    if (comma < 0) return none;
    const QString lat = text.left(comma), lon = text.mid(comma + 1);
    // The split is at the first comma, so a third field stays in the longitude text and makes it
    // fail here.
    if (!isNumberText(lat) || !isNumberText(lon)) return none;
    return {lat, lon, QStringLiteral("OK")};
}

bool GeocodeAddressQuietly(const QString& address, QString& latitude, QString& longitude, QString& status,
                           QString& error)
{
    const GeocodeService service = GeocodeServiceSetting();
    if (service.url.isEmpty()) {
        error = QStringLiteral("緯度経度を取得するサービスのアドレスが設定されていません。");
        return false;
    }
    const net::GetResult result = fetch(GeocodeRequestUrl(service, address), service.timeLimitMs);
    if (!result.ok()) {
        error =
            QStringLiteral("緯度経度を取得するサービスから応答がありません。（") + result.error + QStringLiteral("）");
        return false;
    }
    // From here on the result is true even when the service refused or found nothing; callers must
    // look at status. The coordinates are not yet checked against the box.
    const GeocodeAnswer answer = ReadGeocodeAnswer(service.protocol, result.status, result.body);
    latitude = answer.latitude;
    longitude = answer.longitude;
    if (answer.status == u"OK" || answer.status == u"ZERO_RESULTS" || answer.status == u"OVER_QUERY_LIMIT")
        status = answer.status;
    else if (answer.status == u"REQUEST_DENIED") status = QStringLiteral("ジオコーダの利用が許可されていない");
    else if (answer.status == u"INVALID_REQUEST") status = QStringLiteral("リクエストエラー");
    else status = QStringLiteral("サーバエラー");
    return true;
}

bool GeocodeAddress(const QString& address, QString& latitude, QString& longitude, QString& status)
{
    QString error;
    if (GeocodeAddressQuietly(address, latitude, longitude, status, error)) return true;
    ZkGlobal::ShowFatalError(vb::err::DeviceUnavailable, error);
    return false;
}

bool GeocodeAddressRetry(const QString& address, QString& latitude, QString& longitude, QString& status)
{
    latitude.clear();
    longitude.clear();
    status.clear();
    if (address.isEmpty()) return false;
    QString lat, lon, st;
    if (!GeocodeAddress(address, lat, lon, st)) return false;
    // Set before the pause, while latitude and longitude stay empty until it is over.
    status = st;
    if (st == u"OK") {
        pause(100);
    } else if (st == u"OVER_QUERY_LIMIT") {
        // Waits 6.2 seconds in all but does not ask again; the status tells the caller that a
        // repeat is needed.
        for (int i = 0; i < 31; ++i) pause(200);
    } else if (st != u"ZERO_RESULTS") {
        QCoreApplication::processEvents();
    }
    // The empty texts of a refused or throttled request become "0" as well, so status alone tells
    // them from an address without a point.
    latitude = CheckedLatitudeText(lat);
    longitude = CheckedLongitudeText(lon);
    return true;
}

}  // namespace MduMap
