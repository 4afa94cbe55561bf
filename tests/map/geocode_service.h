#pragma once
// The geocoding service of the tests: a local server set as the service in
// ZkSystem.ini of the test's application folder, the request path the server sees
// for an address, and the addresses it was asked.

#include "local_servers.h"

#include "common/app_folder.h"
#include "common/geocoding.h"
#include "common/settings_files.h"

#include <QUrl>

namespace geocodetest {

// Sets the service's address, and its time limit in seconds when given.
inline void setService(const QString& url, const QString& timeout = QString())
{
    const QString ini = app::Folder() + QStringLiteral("/ZkSystem.ini");
    ZkGlobal::WriteIniString(QStringLiteral("Geocode"), QStringLiteral("Url"), ini, url);
    if (!timeout.isEmpty())
        ZkGlobal::WriteIniString(QStringLiteral("Geocode"), QStringLiteral("Timeout"), ini, timeout);
}

// While it lives, the service's requests run under a limit of a few tenths of a
// second in place of the setting's whole seconds: a service that never answers is
// waited out without the test standing still for seconds.
class ShortTimeLimit {
public:
    explicit ShortTimeLimit(int milliseconds = 300) { MduMap::SetGeocodeTimeLimitMs(milliseconds); }
    ~ShortTimeLimit() { MduMap::SetGeocodeTimeLimitMs(0); }
    ShortTimeLimit(const ShortTimeLimit&) = delete;
    ShortTimeLimit& operator=(const ShortTimeLimit&) = delete;
};

// The request path the service sees for the address.
inline QString pathFor(const testsupport::LocalHttpServer& server, const QString& address)
{
    return MduMap::GeocodeRequestUrl(MduMap::GeocodeServiceSetting(), address).mid(server.base().size() - 1);
}

// The addresses the service was asked, in order.
inline QStringList asked(const testsupport::LocalHttpServer& server)
{
    QStringList out;
    for (const QString& head : server.requests()) {
        const QString target = head.section(u' ', 1, 1);
        out << QUrl::fromPercentEncoding(target.section(QStringLiteral("add="), 1).toUtf8());
    }
    return out;
}

}  // namespace geocodetest
