#pragma once
// Outside web maps and the appraisal web map service, opened in the user's browser
// at a site's position or address.
//
// Their addresses are settings of ZkSystem.ini in the application folder, section
// WebMap, empty by default; nothing is opened while the one needed is empty, and
// only http and https addresses open:
//   SearchUrl      the outside web-map search page ("…/maps")
//   MakerMapUrl    the map page that takes lat and lon ("…/map.php")
//   SampleUrl      the map sample page ("…/point_sample.html")
//   OsmLicenceUrl  the base map's licence page (OpenStreetMap's copyright page
//                  when not set)
//   ServiceUrl     the web map service's page ("…/app_map_disp.php"); its login
//                  is posted, so only an https address opens it
// Every value put into a query is percent-encoded.
//
// The service's login ID is kept in section ValosLogin, key LoginID; its password
// only in the desktop's secret store, never in an INI file.

#include <QString>

#include <utility>
#include <vector>

#include <utility>
#include <vector>

namespace web_maps {

// The address setting of section WebMap when it is a whole http(s) address, else
// "" (fallback: the value when the key is empty).
QString SettingAddress(const QString& key, const QString& fallback = QString());

}  // namespace web_maps

namespace mduPointMap {

// The search address for the query (a position "lat,+lon" whose parts the caller
// encoded) or,
// without one, for the encoded address; "" when the search page is not set or not
// http(s).
QString OutsideMapSearchUrl(const QString& query, const QString& address);
// Opens the search: with a query, or else with the address.
void OpenOutsideMapSearch(const QString& query, const QString& address);
// The position when both latitude and longitude are given, else the address (the
// three parts joined), else nothing.
void ShowAddressOnWebMap(const QString& latitude, const QString& longitude, const QString& part1, const QString& part2,
                         const QString& part3);

}  // namespace mduPointMap

namespace MduZkValos {

// The key under which the secret store keeps the service's password.
QString PasswordAccount();

// The login to the service as a form posted over https: the service address and the
// fields Id, Password and the position (Lat and Lon when both are given, the default
// position 35.681382 / 139.766084 when all three are empty, else Address). No
// action when the service is not set, not an address, or plain http.
struct ValosLoginForm {
    QString action;
    std::vector<std::pair<QString, QString>> fields;
};
ValosLoginForm ValosLogin(const QString& loginId, const QString& password, const QString& latitude,
                          const QString& longitude, const QString& address);
// The page that posts the form as soon as the browser loads it (with a button for a
// browser that runs no script); every value escaped.
QString ValosLoginPage(const ValosLoginForm& form);
// How long the page stays on the disk for the browser to read it (tests shorten it);
// it is also removed when the program ends.
void SetLoginPageLifetime(int milliseconds);
// Removes the login pages a program that ended early left in the temporary folder
// (the system's when none is given): the folders of this user whose program no
// longer runs. The number of folders removed. Called once at the start.
int RemoveStaleLoginPages(const QString& tempFolder = QString());
// The stored login into the texts; asks for it with the login window when nothing is
// stored (or when no store can keep the password). False when the user cancelled.
bool GetStoredLogin(QString& loginId, QString& password);
// Opens the service: the browser gets a page of the user's own, readable by the
// user only, that posts the login over https; the password never stands in an
// address or a command line. An empty login is first taken from what is stored. A
// plain http service address is refused with a message.
void OpenValosMapPage(QString loginId, QString password, const QString& latitude, const QString& longitude,
                      const QString& address);

}  // namespace MduZkValos
