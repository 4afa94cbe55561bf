/*
 * Keeps, for each database file, a record of the program version whose layout it has. A data file
 * number or selector is turned into a folder, the folder into its settings file, and the
 * database's file name picks the section there. Writers store the running program's stamp; the
 * upgrade compares a stored stamp with a required date, and can save a stamp and put it back when
 * a rebuild fails.
 */
#include "platform/outside_headers.h"

#include "data/schema_version.h"

#include "common/data_file_folder.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/value_conversion.h"
#include "platform/fs/path.h"
#include "platform/ini/ini.h"
#include "platform/vb/conversion.h"

#include <QDir>
#include <QFileInfo>

namespace kelst {

void WriteDatabaseVersion(int& dataFileNumber, const QString& key)
{
    const QString folder = stamps::DatabaseVersionFolder(dataFileNumber);
    if (!QFileInfo(fs::resolve(folder)).isDir()) return;
    ZkGlobal::WriteIniString(key, QStringLiteral("Ver"), stamps::KelstIniOf(folder), stamps::ProgramSchemaStamp());
}

}  // namespace kelst

namespace stamps {

QString ProgramSchemaStamp()
{
    // The zero padding keeps text order equal to version order: unpadded, 2025.9.1 would give
    // "202591", which sorts above "20251101".
    return QStringLiteral("%1%2%3")
        .arg(KELST_VERSION_MAJOR, 4, 10, QChar('0'))
        .arg(KELST_VERSION_MINOR, 2, 10, QChar('0'))
        .arg(KELST_VERSION_REVISION, 2, 10, QChar('0'));
}

QString ProgramStamp()
{
    return ZkGlobal::FormatVersionNumber(KELST_VERSION_MAJOR, KELST_VERSION_MINOR, KELST_VERSION_REVISION);
}

QString DatabaseVersionFolder(int dataFileNumber)
{
    const QString data = kelst::State().DataFolder;
    if (dataFileNumber == 0) return data;
    return kelst::DataFileFolder(dataFileNumber);
}

QString SelectorFolder(std::int32_t selector)
{
    if (selector == -2) return kelst::State().TextMasterFolder;
    if (selector == -1) return kelst::State().MasterFolder;
    return DatabaseVersionFolder(selector);
}

QString KelstIniOf(const QString& folder) { return kelst::SettingsFilePath(folder); }

void StampCurrentLayout(const QString& fullPath)
{
    const QFileInfo file(fs::resolve(fullPath));
    // Checks the folder only; the database file itself need not exist.
    if (!file.absoluteDir().exists()) return;
    ZkGlobal::WriteIniString(file.fileName(), QStringLiteral("Ver"), KelstIniOf(file.absolutePath()),
                             ProgramSchemaStamp());
}

QString ReadDatabaseVersion(const QString& folder, const QString& key)
{
    return ZkGlobal::ReadIniString(key, QStringLiteral("Ver"), KelstIniOf(folder));
}

bool IsSchemaUpToDate(const QString& stamp, const QString& requiredDate)
{
    if (requiredDate.isEmpty()) return false;
    // An equal stamp counts as current: "20251101" against "20251101" compares as 0.
    return QString::compare(stamp, requiredDate, Qt::CaseSensitive) >= 0;
}

std::optional<QString> ReadStamp(const QString& folder, const QString& fileName)
{
    // Unlike ReadDatabaseVersion, this tells a missing key from an empty one, which RestoreStamp
    // needs to choose between writing and removing.
    return ini::find(KelstIniOf(folder), fileName, QStringLiteral("Ver"));
}

void RestoreStamp(const QString& folder, const QString& fileName, const std::optional<QString>& stamp)
{
    const QString iniPath = KelstIniOf(folder);
    if (stamp) {
        ini::writeString(iniPath, fileName, QStringLiteral("Ver"), *stamp);
        return;
    }
    if (!ini::find(iniPath, fileName, QStringLiteral("Ver"))) return;
    // Drop the key the rebuild wrote, keeping the rest of the section.
    const QStringList entries = ini::readSection(iniPath, fileName).split(QChar(0), Qt::SkipEmptyParts);
    QStringList kept;
    // Entries look like "Ver=20251101"; the part before the first "=" is compared without regard
    // to case, and other entries are kept in order.
    for (const QString& e : entries)
        if (e.section(QLatin1Char('='), 0, 0).trimmed().compare(QStringLiteral("Ver"), Qt::CaseInsensitive) != 0)
            kept << e;
    ini::writeSection(iniPath, fileName, kept.join(QChar(0)));
}

}  // namespace stamps
