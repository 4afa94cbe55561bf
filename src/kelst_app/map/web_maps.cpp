#include "map/web_maps.h"

#include "common/app_folder.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "map/FrmValosLogin.h"
#include "map/map_page.h"
#include "platform/secrets/secret_store.h"
#include "kit/kelst_shell_utilities.h"

#include <QUrl>

namespace {

QString systemIni() { return ZkGlobal::AddTrailingBackslash(app::Folder()) + QStringLiteral("ZkSystem.ini"); }

}  // namespace

namespace web_maps {

QString SettingAddress(const QString& key, const QString& fallback)
{
    QString text = ZkGlobal::ReadIniString(QStringLiteral("WebMap"), key, systemIni()).trimmed();
    if (text.isEmpty()) text = fallback;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    return text;
}

}  // namespace web_maps

namespace {

// A query value as it travels.
QString enc(const QString& value) { return MduMap::EncodeUriComponent(value); }

const QString kSearchTail = QStringLiteral("&lr=lang_ja&um=1&ie=UTF-8&sa=N&tab=wl&z=20");

}  // namespace

namespace mduPointMap {

QString OutsideMapSearchUrl(const QString& query, const QString& address)
{
    const QString page = web_maps::SettingAddress(QStringLiteral("SearchUrl"));
    if (page.isEmpty()) return QString();
    const QString start = page + (page.contains(u'?') ? QStringLiteral("&hl=ja&q=") : QStringLiteral("?hl=ja&q="));
    if (!query.isEmpty()) return start + query;
    return start + enc(address) + kSearchTail;
}

void OpenOutsideMapSearch(const QString& query, const QString& address)
{
    const QString url = OutsideMapSearchUrl(query, address);
    if (!url.isEmpty()) kelst::OpenDocument(url);
}

void ShowAddressOnWebMap(const QString& latitude, const QString& longitude, const QString& part1,
                         const QString& part2, const QString& part3)
{
    const QString address = part1 + part2 + part3;
    if (!latitude.isEmpty() && !longitude.isEmpty()) {
        OpenOutsideMapSearch(enc(latitude) + QStringLiteral(",+") + enc(longitude), address);
    } else if (!address.isEmpty()) {
        OpenOutsideMapSearch(QString(), address);
    }
}

}  // namespace mduPointMap

namespace MduZkValos {

QString PasswordAccount() { return QStringLiteral("ValosLogin"); }

QString ValosMapUrl(const QString& loginId, const QString& password, const QString& latitude,
                    const QString& longitude, const QString& address)
{
    const QString page = web_maps::SettingAddress(QStringLiteral("ServiceUrl"));
    if (page.isEmpty()) return QString();
    QString url = page + QStringLiteral("?Id=") + enc(loginId) + QStringLiteral("&Password=") + enc(password);
    if (!latitude.isEmpty() && !longitude.isEmpty()) {
        url += QStringLiteral("&Lat=") + enc(latitude) + QStringLiteral("&Lon=") + enc(longitude);
    } else if (latitude.isEmpty() && longitude.isEmpty() && address.isEmpty()) {
        url += QStringLiteral("&Lat=35.681382&Lon=139.766084");
    } else {
        url += QStringLiteral("&Address=") + enc(address);
    }
    return url;
}

bool GetStoredLogin(QString& loginId, QString& password)
{
    loginId = ZkGlobal::ReadIniString(QStringLiteral("ValosLogin"), QStringLiteral("LoginID"), systemIni());
    const secrets::Lookup kept = secrets::read(PasswordAccount());
    password = kept.secret;
    const bool storeWorks = kept.status != secrets::Lookup::Status::Unavailable;
    if (storeWorks && (!loginId.isEmpty() || !password.isEmpty())) return true;
    // Nothing stored, or a password no store can keep: ask.
    FrmValosLogin login;
    if (login.Disp() != 1) return false;
    loginId = login.TypedLoginId();
    password = login.TypedPassword();
    return true;
}

void OpenValosMapPage(QString loginId, QString password, const QString& latitude, const QString& longitude,
                      const QString& address)
{
    if (loginId.isEmpty() && password.isEmpty() && !GetStoredLogin(loginId, password)) return;
    const QString url = ValosMapUrl(loginId, password, latitude, longitude, address);
    if (!url.isEmpty()) kelst::OpenDocument(url);
}

}  // namespace MduZkValos
