/*
 * Maps a folder selector to a path and handles what a rebuild must carry along: the version stamp
 * in Kelst.ini and the database file with its journals. ReadStamp and RestoreStamp work as a pair,
 * the result of the first being the argument of the second. The file operations resolve their
 * paths first and report failure through the return value.
 */
#include "data/data_detail.h"

#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "data/schema_version.h"
#include "platform/fs/path.h"
#include "platform/ini/ini.h"

#include <QFile>
#include <QFileInfo>

namespace kelst::detail {

QString SelectorFolder(std::int32_t selector)
{
    if (selector == -2) return kelst::State().TextMasterFolder;
    if (selector == -1) return kelst::State().MasterFolder;
    return DatabaseVersionFolder(selector);
}

QString KelstIniOf(const QString& folder) { return ZkGlobal::AddTrailingBackslash(folder) + QStringLiteral("Kelst.ini"); }

std::optional<QString> ReadStamp(const QString& folder, const QString& fileName)
{
    return ini::find(KelstIniOf(folder), fileName, QStringLiteral("Ver"));
}

// A stamp that was stored empty is still a value and is written back as an empty Ver; nullopt
// alone takes the key out.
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
    for (const QString& e : entries)
        if (e.section(QLatin1Char('='), 0, 0).trimmed().compare(QStringLiteral("Ver"), Qt::CaseInsensitive) != 0) kept << e;
    ini::writeSection(iniPath, fileName, kept.join(QChar(0)));
}

bool RemoveDatabaseFile(const QString& path)
{
    const QString p = fs::resolve(path);
    // Missing side files are no failure: the result depends on the database file alone, which may
    // be gone already.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) QFile::remove(p + QLatin1String(suffix));
    return !QFileInfo::exists(p) || QFile::remove(p);
}

bool RenameDatabaseFile(const QString& from, const QString& to)
{
    const QString f = fs::resolve(from);
    const QString t = fs::resolve(to);
    if (!QFileInfo::exists(f) || QFileInfo::exists(t)) return false;
    if (!QFile::rename(f, t)) return false;
    QFile::remove(f + QStringLiteral("-shm"));
    if (QFileInfo::exists(f + QStringLiteral("-wal"))) {
        // QFile::rename does not replace an existing file, so a log left at the target must go
        // before the source's log can take its name.
        QFile::remove(t + QStringLiteral("-wal"));
        QFile::rename(f + QStringLiteral("-wal"), t + QStringLiteral("-wal"));
    }
    return true;
}

}  // namespace kelst::detail
