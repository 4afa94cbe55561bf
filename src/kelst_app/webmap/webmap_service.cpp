#include "webmap/webmap_service.h"

#include "common/app_folder.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "kit/kelst_shell_utilities.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QUrl>

namespace webmap {

QString ImportPageUrl(int type)
{
    QString base = vb::Trim(ZkGlobal::ReadIniString(QStringLiteral("Maker"), QStringLiteral("WebMapServiceUrl"),
                                                    kelst::SystemSettingsFilePath(app::Folder())));
    const QUrl check(base, QUrl::StrictMode);
    const QString scheme = check.scheme().toLower();
    if (base.isEmpty() || !check.isValid() || check.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return QString();
    if (!base.endsWith(u'/')) base += u'/';
    return base + QStringLiteral("DoVez2027/ZeVedImportLogin.html?type=") +
           QString::fromLatin1(QUrl::toPercentEncoding(QString::number(type)));
}

void OpenImportPage(int type)
{
    const QString url = ImportPageUrl(type);
    if (url.isEmpty()) {
        ui::MsgBox(QStringLiteral("アップロードサイトのアドレスが設定されていません。"),
                   ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    kelst::OpenDocument(url);
}

}  // namespace webmap
