/*
 * Produces, stores, reads and compares the version stamps of database files. The writers find the
 * folder, check that it exists and put ProgramSchemaStamp into its Kelst.ini. ReadDatabaseVersion
 * fetches a stamp that IsSchemaUpToDate can then hold against a required date.
 */
#include "data/schema_version.h"

#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "platform/fs/path.h"
#include "platform/vb/conversion.h"

#include <QDir>
#include <QFileInfo>

namespace kelst {

QString ProgramSchemaStamp()
{
    // The zero padding is what lets stamps be compared as text: 2025, 3, 1 gives "20250301", below
    // "20251101", while an unpadded "202531" would sort above it.
    return QStringLiteral("%1%2%3")
        .arg(KELST_VERSION_MAJOR, 4, 10, QChar('0'))
        .arg(KELST_VERSION_MINOR, 2, 10, QChar('0'))
        .arg(KELST_VERSION_REVISION, 2, 10, QChar('0'));
}

QString DatabaseVersionFolder(int dataFileNumber)
{
    const QString data = State().DataFolder;
    if (dataFileNumber == 0)
        return data;
    // Data file 12 lives in the subfolder 0012 of DataFolder.
    return ZkGlobal::AddTrailingBackslash(data) + vb::Format(vb::Variant(std::int32_t(dataFileNumber)), u"0000");
}

void WriteDatabaseVersion(int& dataFileNumber, const QString& key)
{
    const QString folder = DatabaseVersionFolder(dataFileNumber);
    if (!QFileInfo(fs::resolve(folder)).isDir())
        return;
    ZkGlobal::WriteIniString(key, QStringLiteral("Ver"), ZkGlobal::AddTrailingBackslash(folder) + QStringLiteral("Kelst.ini"),
                             ProgramSchemaStamp());
}

void StampCurrentLayout(const QString& fullPath)
{
    const QFileInfo file(fs::resolve(fullPath));
    if (!file.absoluteDir().exists())
        return;
    ZkGlobal::WriteIniString(file.fileName(), QStringLiteral("Ver"),
                             ZkGlobal::AddTrailingBackslash(file.absolutePath()) + QStringLiteral("Kelst.ini"), ProgramSchemaStamp());
}

QString ReadDatabaseVersion(const QString& folder, const QString& key)
{
    return ZkGlobal::ReadIniString(key, QStringLiteral("Ver"), ZkGlobal::AddTrailingBackslash(folder) + QStringLiteral("Kelst.ini"));
}

bool IsSchemaUpToDate(const QString& stamp, const QString& requiredDate)
{
    if (requiredDate.isEmpty())
        return false;
    // Equal counts as up to date: "20251101" passes for "20251101" but fails for "20260101",
    // decided at the fourth character.
    return QString::compare(stamp, requiredDate, Qt::CaseSensitive) >= 0;
}

}  // namespace kelst
