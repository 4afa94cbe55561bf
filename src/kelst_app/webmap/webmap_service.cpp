/*
 * Turns one ini setting into the import page's address and opens it through the shell utilities;
 * an empty address is the only failure signal, upon which the refusal text reads the same setting
 * again to tell the cause.
 */
#include "platform/outside_headers.h"

#include "webmap/webmap_service.h"

#include "common/app_folder.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "kit/kelst_shell_utilities.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QUrl>

namespace webmap {

namespace {

QString serviceSetting()
{
    return vb::Trim(ZkGlobal::ReadIniString(QStringLiteral("Maker"), QStringLiteral("WebMapServiceUrl"),
                                            kelst::SystemSettingsFilePath(app::Folder())));
}

}  // namespace

QString ImportPageRefusal(const QString& site)
{
    // Meant for after ImportPageUrl has returned empty: any non-empty setting is reported as a bad
    // address without being checked again.
    const QString set = serviceSetting();
    if (set.isEmpty()) return site + QStringLiteral("のアドレスが設定されていません。");
    return site + QStringLiteral("のアドレス「") + set +
           QStringLiteral("」は http または https のアドレスではないため、開きません。\r\n") +
           QString(kelst::kSystemSettingsFileName) +
           QStringLiteral(" の [Maker] WebMapServiceUrl を確かめてください。");
}

QString ImportPageUrl(int type)
{
    QString base = serviceSetting();
    const QUrl check(base, QUrl::StrictMode);
    const QString scheme = check.scheme().toLower();
    // A setting without a scheme, such as "host/app", parses as a bare path with neither scheme
    // nor host and is refused.
    if (base.isEmpty() || !check.isValid() || check.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return QString();
    // A setting ending in "/app" and one ending in "/app/" give the same page address.
    if (!base.endsWith(u'/')) base += u'/';
    return base + QStringLiteral("DoVez2027/ZeVedImportLogin.html?type=") +
           QString::fromLatin1(QUrl::toPercentEncoding(QString::number(type)));
}

void OpenImportPage(int type)
{
    const QString url = ImportPageUrl(type);
    if (url.isEmpty()) {
        ui::MsgBox(ImportPageRefusal(QStringLiteral("アップロードサイト")), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    kelst::OpenDocument(url);
}

}  // namespace webmap
