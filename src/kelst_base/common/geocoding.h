#pragma once
// Geocoding: the address text built from a site's address parts, and the latitude
// and longitude of such a text asked of the geocoding service.
//
// The service is a setting, key Url of section Geocode in ZkSystem.ini of the
// application folder, answered in one of two ways:
//   - the system's own small protocol: GET <Url>?add=<address> answered by a plain
//     body "<latitude>,<longitude>" in decimal degrees, or "address error";
//   - the public address search of Japan's national mapping agency, chosen by a Url
//     whose path ends in "AddressSearch": GET <Url>?q=<address> answered by a JSON
//     array of points, each with its coordinates longitude first.
// The address travels percent-encoded as UTF-8. The request has a connect and a
// total time limit (key Timeout of the same section, seconds, 15 by default), TLS
// is verified, and it runs off the window thread while window events go on.

#include <QByteArray>
#include <QChar>
#include <QString>

namespace MduMap {

// ---- address text ----

// One address text for geocoding from the prefecture name, the municipality name,
// the residential address and the lot location (Algorithms of the address rules:
// the address when it carries a block or lot number, else the location, each after
// the two names; then the tail cut and the 字 section removed).
QString BuildAddressText(const QString& prefecture, const QString& municipality, const QString& address,
                         const QString& location);
// The text cut before its first separator (blanks, commas, "、", "・", "．" …), then
// a trailing "ほか", "他", "のうち" or "外" (with what follows it when that ends in "筆")
// dropped.
QString CutAddressTail(const QString& text);
// The text cut before the last occurrence of word, when the rest is word itself or
// ends in "筆"; otherwise unchanged.
QString DropTrailingWord(const QString& text, const QString& word);
// The small-section name (from "字" up to the lot number) removed.
QString RemoveAzaSection(const QString& text);
// The text in front of the block or lot number.
QString CutParcelNumber(const QString& text);
// 0–9 in half or full width.
bool IsDigitChar(QChar c);

// The value when it lies in Japan's box (bounds included), else 0.
double CheckLatitude(double value);
double CheckLongitude(double value);
// The latitude or longitude text of an answer as callers keep it: the number it reads
// as (the leading number; "" as 0) inside the box, as a decimal text of at most 15
// significant digits; "0" outside the box.
QString CheckedLatitudeText(const QString& latitude);
QString CheckedLongitudeText(const QString& longitude);

// Lets window events run for the given milliseconds (the pacing of requests).
void PauseWithEvents(int milliseconds);

// ---- the service ----

enum class GeocodeProtocol { Plain, AddressSearch };

struct GeocodeService {
    QString url;  // "" when not set
    GeocodeProtocol protocol = GeocodeProtocol::Plain;
    int timeoutSeconds = 15;
    // The limit the request runs under: the setting's seconds, unless the process set
    // one of its own (SetGeocodeTimeLimitMs).
    int timeLimitMs = 15000;
};
// The service as set in ZkSystem.ini of the application folder.
GeocodeService GeocodeServiceSetting();
// A time limit in milliseconds for the requests of this process in place of the
// setting's whole seconds (0: the setting's again). The tests wait out a service that
// never answers with it.
void SetGeocodeTimeLimitMs(int milliseconds);
// The request address for the address text (trimmed, percent-encoded).
QString GeocodeRequestUrl(const GeocodeService& service, const QString& address);

// One answer: the latitude and longitude texts and the status: "OK", "ZERO_RESULTS"
// (no point; "0" and "0"), "INVALID_REQUEST" (the service refused the address; "0"
// and "0"), "OVER_QUERY_LIMIT" (too many requests), "REQUEST_DENIED", or another
// text for a failing service.
struct GeocodeAnswer {
    QString latitude, longitude, status;
};
// The answer of a response with the given HTTP status and body.
GeocodeAnswer ReadGeocodeAnswer(GeocodeProtocol protocol, long httpStatus, const QByteArray& body);

// Asks the service once. The status as callers see it: "OK", "ZERO_RESULTS",
// "OVER_QUERY_LIMIT", "リクエストエラー" for a refused address,
// "ジオコーダの利用が許可されていない" when the service refuses the program, and
// "サーバエラー" for anything else. False, after the fatal-error box told why, when no
// answer came (no service set, no connection, time limit, TLS refused).
bool GeocodeAddress(const QString& address, QString& latitude, QString& longitude, QString& status);
// The same without the box: false with the reason in `error` when no answer came.
bool GeocodeAddressQuietly(const QString& address, QString& latitude, QString& longitude, QString& status,
                           QString& error);

// Asks once and paces: 100 ms after a point, 31 × 200 ms after "OVER_QUERY_LIMIT",
// window events running meanwhile. True with the latitude and longitude as decimal
// texts ("0" for no point or a point outside Japan's box); false with empty texts
// for an empty address (nothing asked) or a failed request (already shown).
bool GeocodeAddressRetry(const QString& address, QString& latitude, QString& longitude, QString& status);

}  // namespace MduMap
