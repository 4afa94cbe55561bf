/*
 * Turns a kind name into the folder and base name of a backup set, and holds the rules for the
 * set's file names, manifest, space check and origin record. The base name from KindOf ties the
 * rest together: PieceName, the prefixes and OriginMemberName all build on it. Two pairs must stay
 * in step: ManifestBytes with ManifestPieceCount, and WriteOrigin with ReadOrigin. Packing the
 * archive and moving its pieces are left to the callers.
 */
#include "platform/outside_headers.h"

#include "maintenance/backup_set.h"

#include "common/app_folder.h"
#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "platform/archive/archive.h"
#include "platform/fs/path.h"
#include "platform/text/cp932.h"
#include "platform/vb/conversion.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

namespace kelst::backup {

// Names are compared exactly, case included. The folders are taken from the runtime state at the
// moment of the call, so a Kind kept by a caller does not follow a later change of them. Whether
// the folder exists is not checked here.
std::optional<Kind> KindOf(const QString& kindName, std::int32_t dataFileNumber)
{
    const RuntimeState& s = State();
    const QString appFolder = ZkGlobal::AddTrailingBackslash(app::Folder());
    auto folder = [](const QString& f) { return ZkGlobal::AddTrailingBackslash(f); };
    if (kindName == QStringLiteral("KL_FILE"))
        return Kind{kindName, ZkGlobal::AddTrailingBackslash(kelst::DataFileFolder(dataFileNumber)),
                    QStringLiteral("Zk_Kl_Bk"), QString()};
    if (kindName == QStringLiteral("MST"))
        return Kind{kindName, folder(s.MasterFolder), QStringLiteral("Zk_Kl_Mst_Bk"), QStringLiteral("事例マスタ")};
    if (kindName == QStringLiteral("BUN"))
        return Kind{kindName, folder(s.TextMasterFolder), QStringLiteral("Zk_Kl_Bun_Bk"),
                    QStringLiteral("事例マスタ文章")};
    if (kindName == QStringLiteral("CODE"))
        return Kind{kindName, folder(s.CodeFolder), QStringLiteral("Zk_Kl_CODE_Bk"),
                    QStringLiteral("国土交通省　事例コード")};
    if (kindName == QStringLiteral("CODE_VQ"))
        return Kind{kindName, appFolder + QStringLiteral("CODE_VQ") + ZkGlobal::AddTrailingBackslash(QString()),
                    QStringLiteral("Zk_Kl_CODEKL_Bk"), QStringLiteral("メモコード")};
    if (kindName == QStringLiteral("MST_VQ"))
        return Kind{kindName, appFolder + QStringLiteral("MST_VQ") + ZkGlobal::AddTrailingBackslash(QString()),
                    QStringLiteral("Zk_Kl_MSTKL_Bk"), QStringLiteral("メモマスタ")};
    if (kindName == QStringLiteral("BUN_VQ"))
        return Kind{kindName, appFolder + QStringLiteral("BUN_VQ") + ZkGlobal::AddTrailingBackslash(QString()),
                    QStringLiteral("Zk_Kl_BUNKL_Bk"), QStringLiteral("メモ文章")};
    return std::nullopt;
}

// The order of the lines is part of the format: ManifestPieceCount finds the count by position,
// not by its label. A line break inside the title or version would push the count off the fourth
// line.
QByteArray ManifestBytes(const QString& appTitle, const QString& appVersion, std::int32_t pieceCount)
{
    const QString text = QStringLiteral("AppTitle = ") + appTitle + QStringLiteral("\r\n") +
                         QStringLiteral("AppVersion = ") + appVersion + QStringLiteral("\r\n") +
                         QStringLiteral("FileType = ラドミアバックアップファイル\r\n") +
                         QStringLiteral("BackUpDiskCount = ") + QString::number(pieceCount) + QStringLiteral("\r\n");
    return text::toCp932(text);
}

QByteArray ManifestBytes(std::int32_t pieceCount)
{
    QString title = QCoreApplication::applicationName();
    if (title.isEmpty()) title = QStringLiteral("kelst");
    const QString version =
        QStringLiteral("%1.%2.%3").arg(KELST_VERSION_MAJOR).arg(KELST_VERSION_MINOR).arg(KELST_VERSION_REVISION);
    return ManifestBytes(title, version, pieceCount);
}

std::optional<std::int32_t> ManifestPieceCount(const QByteArray& bytes)
{
    // Lines end in CR LF, LF or CR, as a text reader takes them.
    const QString text = text::fromCp932(bytes);
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines << line;
            line.clear();
            // CR LF is one line end. Counted as two, it would put an empty line after each real
            // one, and lines[3] would be the blank after the second line, which has no "=".
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            line += c;
        }
    }
    // A last line without a line end still counts, while nothing is added after a closing one.
    // Empty lines in between do count towards the four.
    if (!line.isEmpty()) lines << line;
    if (lines.size() < 4) return std::nullopt;
    const QString fourth = lines[3];
    const qsizetype eq = fourth.indexOf(u'=');
    if (eq < 0) return std::nullopt;
    const double value = vb::Val(QStringView(fourth).mid(eq + 1));
    // The range is tested before the cast, because converting a double outside the int32 range is
    // undefined. Such a number gives 0, not nullopt; a negative one within range is returned as it
    // stands.
    if (!std::isfinite(value) || value > 2147483647.0 || value < -2147483648.0) return 0;
    return static_cast<std::int32_t>(vb::roundHalfEven(value));
}

Room RoomFor(std::int64_t archiveLength, double freeBytes)
{
    Room room;
    // Negative free space counts as none. The comparison below is strict: with 1,000,000 bytes
    // free the piece size is 900,000, so an archive of 899,999 bytes fits and one of 900,000 does
    // not.
    room.pieceSize = 0.9 * std::max(0.0, freeBytes);
    room.fits = room.pieceSize > static_cast<double>(archiveLength);
    // neededMB stays 0 when the archive fits. Otherwise 2.5 MB rounds to 2 and gives 3, and 2.6 MB
    // rounds to 3 and gives 4; the added 1 keeps the figure above the archive's own size.
    if (!room.fits)
        room.neededMB =
            static_cast<std::int64_t>(vb::roundHalfEven(static_cast<double>(archiveLength) / 1024.0 / 1024.0)) + 1;
    return room;
}

// Three digits are a minimum width: 12 gives ".012", 1000 gives ".1000".
QString PieceName(const QString& baseName, int k)
{
    return baseName + QStringLiteral(".") + QStringLiteral("%1").arg(k, 3, 10, QChar(u'0'));
}

QString NewSetPrefix() { return QStringLiteral("~"); }

// This prefix also begins with "~", so a test for NewSetPrefix() alone would match an earlier
// set's files too.
QString EarlierSetPrefix() { return QStringLiteral("~old_"); }

std::optional<QString> WholeSetPrefix(const QString& folder, const QString& baseName)
{
    const QString at = ZkGlobal::AddTrailingBackslash(folder);
    // Both files must stand under the same prefix; a manifest under one and a first piece under
    // another make no set. The set's own names give an empty prefix, which is a success, so
    // callers must test the optional and not the string.
    for (const QString& prefix : {QString(), NewSetPrefix(), EarlierSetPrefix()}) {
        const QFileInfo manifest(fs::resolve(at + prefix + baseName + QStringLiteral(".LST")));
        const QFileInfo first(fs::resolve(at + prefix + PieceName(baseName, 0)));
        if (manifest.isFile() && first.isFile()) return prefix;
    }
    return std::nullopt;
}

QString OriginMemberName(const QString& baseName) { return baseName + QStringLiteral(".INF"); }

QString DataFileTitle(std::int32_t number)
{
    const QString header = kelst::TitleFilePath(DataFileFolder(number));
    if (number < 1 || !ZkGlobal::FileExists(header)) return QString();
    QString title;
    DAV_EVI::WithDatabase(header, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        // Seek searches the current index of a table-type recordset, hence dbOpenTable and
        // SetIndex before it. With no record under key 1 the title stays empty.
        rs->SetIndex(QStringLiteral("IDX1"));
        rs->Seek(QStringLiteral("="), {vb::Variant(1.0)});
        if (!rs->NoMatch()) title = vb::RTrim(DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("タイトル"))).toText());
    });
    return title;
}

bool WriteOrigin(const QString& path, const Origin& origin)
{
    ZkGlobal::WriteIniString(QStringLiteral("Backup"), QStringLiteral("DataFileNumber"), path,
                             QString::number(origin.number));
    ZkGlobal::WriteIniString(QStringLiteral("Backup"), QStringLiteral("Title"), path, origin.title);
    // Success is judged by reading the number back from the file.
    return ZkGlobal::ReadIniString(QStringLiteral("Backup"), QStringLiteral("DataFileNumber"), path) ==
           QString::number(origin.number);
}

std::optional<Origin> ReadOrigin(const QString& archivePath, const QString& baseName)
{
    // The extracted file lives only as long as this directory object, so both values are read
    // before the function returns.
    QTemporaryDir work;
    if (!work.isValid()) return std::nullopt;
    const QString file = work.filePath(OriginMemberName(baseName));
    if (!archive::extractMember(archivePath, OriginMemberName(baseName), file, QString()).ok) return std::nullopt;
    bool ok = false;
    const int number =
        ZkGlobal::ReadIniString(QStringLiteral("Backup"), QStringLiteral("DataFileNumber"), file).toInt(&ok);
    // A missing or non-numeric number means no origin; a missing title does not.
    if (!ok) return std::nullopt;
    return Origin{number, ZkGlobal::ReadIniString(QStringLiteral("Backup"), QStringLiteral("Title"), file)};
}

QString OriginText(const Origin& origin)
{
    return QString::number(origin.number) + QStringLiteral("行目「") + origin.title + QStringLiteral("」");
}

}  // namespace kelst::backup
