#include "platform/outside_headers.h"

#include "platform/fs/file_error_text.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QLocale>

namespace fs {

QString FileErrorText(const QFileDevice& file)
{
    switch (file.error()) {
    case QFileDevice::NoError: return QString();
    case QFileDevice::ResourceError: return QStringLiteral("ディスクの空き容量が不足しています。");
    case QFileDevice::PermissionsError: return QStringLiteral("ファイルを読み書きする権限がありません。");
    case QFileDevice::ReadError: return QStringLiteral("ファイルを読み込めません。");
    case QFileDevice::WriteError: return QStringLiteral("ファイルに書き込めません。");
    case QFileDevice::OpenError: {
        const QFileInfo info(file.fileName());
        if (!info.exists()) {
            if (!QFileInfo(info.absolutePath()).isDir()) return QStringLiteral("フォルダが見つかりません。");
            if (!(file.openMode() & QIODevice::WriteOnly)) return QStringLiteral("ファイルが見つかりません。");
            return QStringLiteral("ファイルを作成できません。");
        }
        if (info.isDir()) return QStringLiteral("同じ名前のフォルダがあります。");
        return QStringLiteral("ファイルを開けません（使用中か、開く権限がありません）。");
    }
    default: break;
    }
    return QStringLiteral("ファイルを読み書きできません。");
}

QString SizeText(qint64 bytes)
{
    const QLocale japanese(QLocale::Japanese);
    const QString exact = japanese.toString(bytes) + QStringLiteral(" バイト");
    if (bytes < 1024 * 1024) return exact;
    return QStringLiteral("約 ") + japanese.toString(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 1) +
           QStringLiteral(" MB（") + exact + QStringLiteral("）");
}

QString NoRoomText(const QString& folder, qint64 needed, qint64 free)
{
    return QStringLiteral("ディスクの空き容量が足りません。\r\n場所：") + QDir::toNativeSeparators(folder) +
           (needed < 0 ? QString() : QStringLiteral("\r\n必要な容量：") + SizeText(needed)) +
           QStringLiteral("\r\n空き容量：") + (free < 0 ? QStringLiteral("不明") : SizeText(free));
}

}  // namespace fs
