/*
 * Opens outside web maps and a map service in the browser, with addresses read from the system INI
 * file and checked by SettingAddress. For a search, the position or address becomes part of the
 * URL that OpenDocument is given. For the service, the login becomes form fields, the fields
 * become an HTML page in a private temporary folder, and the browser opens that page, which posts
 * itself. A timer deletes the page, and the folder goes at program end. RemoveStaleLoginPages
 * clears what an earlier process left behind, and shares the page lifetime with the timer.
 */
#include "platform/outside_headers.h"

#include "map/web_maps.h"

#include "common/app_folder.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "common/stored_name.h"
#include "kit/kelst_shell_utilities.h"
#include "map/FrmValosLogin.h"
#include "map/map_page.h"
#include "platform/fs/path.h"
#include "platform/fs/process.h"
#include "platform/secrets/secret_store.h"
#include "platform/ui/message.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

namespace {

QString systemIni() { return kelst::SystemSettingsFilePath(app::Folder()); }

}  // namespace

namespace web_maps {

// The fallback goes through the same check as a stored value, so an unusable one also gives an
// empty text. An entry typed without its scheme has no host for QUrl and is refused.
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

QString searchTail() { return QStringLiteral("&lr=lang_ja&um=1&ie=UTF-8&sa=N&tab=wl&z=20"); }

}  // namespace

namespace mduPointMap {

QString OutsideMapSearchUrl(const QString& query, const QString& address)
{
    const QString page = web_maps::SettingAddress(QStringLiteral("SearchUrl"));
    if (page.isEmpty()) return QString();
    // A page setting that already carries a query is continued with an ampersand, any other gets
    // the question mark: "…/maps" becomes "…/maps?hl=ja&q=".
    const QString start = page + (page.contains(u'?') ? QStringLiteral("&hl=ja&q=") : QStringLiteral("?hl=ja&q="));
    // The query is appended as it stands because its parts are already encoded; encoding it again
    // would spoil the percent signs. Only an address search gets the tail.
    if (!query.isEmpty()) return start + query;
    return start + enc(address) + searchTail();
}

void OpenOutsideMapSearch(const QString& query, const QString& address)
{
    const QString url = OutsideMapSearchUrl(query, address);
    if (!url.isEmpty()) kelst::OpenDocument(url);
}

void ShowAddressOnWebMap(const QString& latitude, const QString& longitude, const QString& part1, const QString& part2,
                         const QString& part3)
{
    const QString address = part1 + part2 + part3;
    if (!latitude.isEmpty() && !longitude.isEmpty()) {
        // Each part is encoded alone so that the ",+" between them stays literal: 35.5 and 139.7
        // give "35.5,+139.7".
        OpenOutsideMapSearch(enc(latitude) + QStringLiteral(",+") + enc(longitude), address);
    } else if (!address.isEmpty()) {
        OpenOutsideMapSearch(QString(), address);
    }
}

}  // namespace mduPointMap

namespace MduZkValos {

QString PasswordAccount() { return QStringLiteral("ValosLogin"); }

ValosLoginForm ValosLogin(const QString& loginId, const QString& password, const QString& latitude,
                          const QString& longitude, const QString& address)
{
    ValosLoginForm form;
    const QString page = web_maps::SettingAddress(QStringLiteral("ServiceUrl"));
    // A login never travels in clear.
    if (page.isEmpty() || QUrl(page).scheme().toLower() != QLatin1String("https")) return form;
    form.action = page;
    form.fields = {{QStringLiteral("Id"), loginId}, {QStringLiteral("Password"), password}};
    if (!latitude.isEmpty() && !longitude.isEmpty()) {
        form.fields.push_back({QStringLiteral("Lat"), latitude});
        form.fields.push_back({QStringLiteral("Lon"), longitude});
    } else if (latitude.isEmpty() && longitude.isEmpty() && address.isEmpty()) {
        form.fields.push_back({QStringLiteral("Lat"), QStringLiteral("35.681382")});
        form.fields.push_back({QStringLiteral("Lon"), QStringLiteral("139.766084")});
    } else {
        // One coordinate without the other also ends here and is left out: Lat 35.5 with an empty
        // Lon sends only Address.
        form.fields.push_back({QStringLiteral("Address"), address});
    }
    return form;
}

QString ValosLoginPage(const ValosLoginForm& form)
{
    QString inputs;
    // Escaping keeps a quote or an angle bracket in a password from ending the attribute. Both
    // texts go into one arg call, which fills the markers in a single pass; with chained calls a
    // "%2" inside the first text would be replaced by the second.
    for (const auto& [name, value] : form.fields)
        inputs += QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">\n")
                      .arg(name.toHtmlEscaped(), value.toHtmlEscaped());
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">"
               "<meta name=\"referrer\" content=\"no-referrer\"><title>ログイン</title></head>\n"
               "<body onload=\"document.forms[0].submit()\">\n"
               "<form method=\"post\" action=\"%1\">\n%2"
               "<noscript><button type=\"submit\">ログイン</button></noscript>\n"
               "</form>\n</body></html>\n")
        .arg(form.action.toHtmlEscaped(), inputs);
}

namespace {

int& loginPageLifetime()
{
    // One value serves both the deletion timer and the age test for old folders;
    // SetLoginPageLifetime writes through the returned reference.
    static int ms = 60000;
    return ms;
}

constexpr kelst::StoredName kLoginFolderPrefix = u"kelst-login-";

// The folder of the login pages: the user's alone, gone with the program. Its name
// carries the program's process number, so the next start knows a folder whose
// program is no longer running.
QTemporaryDir& loginPageFolder()
{
    // Created at the first call and removed with its contents when statics are destroyed. Process
    // 4321 gets a name such as "kelst-login-4321-aB3xYz", the form RemoveStaleLoginPages takes
    // apart.
    static QTemporaryDir folder(
        fs::join(QDir::tempPath(),
                 kLoginFolderPrefix + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX")));
    return folder;
}

// Writes the page readable and writable by its owner only; "" when it cannot.
QString writeLoginPage(const QString& html)
{
    QTemporaryDir& folder = loginPageFolder();
    if (!folder.isValid()) return QString();
    // The owner needs the execute right as well, or files inside the folder could not be reached.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QTemporaryFile page(fs::join(folder.path(), QStringLiteral("login-XXXXXX.html")));
    // The file object ends with this function, before the browser has read the page, so it must
    // not take the file with it.
    page.setAutoRemove(false);
    if (!page.open()) return QString();
    // The rights are narrowed before the login is written into the file.
    page.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = html.toUtf8();
    // The flush brings out a write error, such as a full disk, that buffering would otherwise hide
    // until after the check.
    const bool written = page.write(bytes) == bytes.size() && page.flush();
    page.close();
    if (!written) {
        QFile::remove(page.fileName());
        return QString();
    }
    return page.fileName();
}

}  // namespace

void SetLoginPageLifetime(int milliseconds) { loginPageLifetime() = milliseconds; }

int RemoveStaleLoginPages(const QString& tempFolder)
{
    const QString folder = tempFolder.isEmpty() ? QDir::tempPath() : tempFolder;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    int removed = 0;
    const QFileInfoList found =
        QDir(folder).entryInfoList({kLoginFolderPrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : found) {
        // Only a real folder of this user; never one reached through a link.
        if (entry.isSymLink() || !entry.isDir() || !fs::ownedByCurrentUser(entry.absoluteFilePath())) continue;
        // "kelst-login-<process>-XXXXXX"; an earlier edition's folder has no process
        // number and goes once its pages have outlived their minute.
        const QStringList parts = entry.fileName().mid(kLoginFolderPrefix.size()).split(u'-');
        // "4321-aB3xYz" splits into two parts and gives process 4321; "aB3xYz" is one part, so it
        // counts as unnumbered and is judged by age.
        bool numbered = false;
        const qint64 pid = parts.size() == 2 ? parts[0].toLongLong(&numbered) : 0;
        if (numbered) {
            // A process number the system has since given to another program keeps the folder for
            // now; a later start can remove it.
            if (pid == QCoreApplication::applicationPid() || fs::processRuns(pid)) continue;
        } else {
            // One page younger than the lifetime keeps the folder. An empty folder has none and is
            // removed.
            bool fresh = false;
            for (const QFileInfo& page : QDir(entry.absoluteFilePath()).entryInfoList(QDir::Files | QDir::Hidden))
                if (page.lastModified().toUTC().msecsTo(now) < loginPageLifetime()) fresh = true;
            if (fresh) continue;
        }
        if (QDir(entry.absoluteFilePath()).removeRecursively()) ++removed;
    }
    return removed;
}

bool GetStoredLogin(QString& loginId, QString& password)
{
    // Both texts are overwritten before the user is asked, so after a cancel they hold what was
    // stored, not what the caller passed in.
    loginId = ZkGlobal::ReadIniString(QStringLiteral("ValosLogin"), QStringLiteral("LoginID"), systemIni());
    const secrets::Lookup kept = secrets::read(PasswordAccount());
    password = kept.secret;
    const bool storeWorks = kept.status != secrets::Lookup::Status::Unavailable;
    // An ID or a password alone is enough. With the store unavailable the user is asked even when
    // the ID is known.
    if (storeWorks && (!loginId.isEmpty() || !password.isEmpty())) return true;
    // Nothing stored, or a password no store can keep: ask.
    const std::optional<FrmValosLogin::Login> login = FrmValosLogin::AskLogin();
    if (!login) return false;
    loginId = login->loginId;
    password = login->password;
    return true;
}

void OpenValosMapPage(QString loginId, QString password, const QString& latitude, const QString& longitude,
                      const QString& address)
{
    const QString service = web_maps::SettingAddress(QStringLiteral("ServiceUrl"));
    if (service.isEmpty()) return;
    // Tested before the login is looked up, so nobody is asked for a password that would not be
    // sent.
    if (QUrl(service).scheme().toLower() != QLatin1String("https")) {
        ui::MsgBox(
            QStringLiteral("Ｗｅｂ地図サービスのアドレスが https ではないため、ログインしません。\r\n") + service,
            ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    // An ID or a password given alone is used as it is; only when both are empty is the stored
    // login taken.
    if (loginId.isEmpty() && password.isEmpty() && !GetStoredLogin(loginId, password)) return;
    const ValosLoginForm form = ValosLogin(loginId, password, latitude, longitude, address);
    if (form.action.isEmpty()) return;
    const QString page = writeLoginPage(ValosLoginPage(form));
    if (page.isEmpty()) {
        ui::MsgBox(QStringLiteral("ログイン用のページを作成できませんでした。"), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    // The lifetime counts from here. If the program ends before the timer fires, the page goes
    // with its folder.
    kelst::OpenDocument(page);
    // The browser reads the page at once; it does not stay on the disk longer.
    QTimer::singleShot(loginPageLifetime(), [page] { QFile::remove(page); });
}

}  // namespace MduZkValos
