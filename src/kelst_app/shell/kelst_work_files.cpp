/*
 * Clears leftover work files by wildcard: one function empties a single folder on request, and the
 * other runs it over the numbered data folders once, guarded by a stamp in the data folder's
 * settings file.
 */
#include "platform/outside_headers.h"

#include "shell/kelst_work_files.h"

#include "common/app_folder.h"
#include "common/data_file_folder.h"
#include "common/file_operations.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "platform/fs/path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace kelst {

namespace {

constexpr kelst::StoredName kStampSection = u"ﾊﾞｰｼﾞｮﾝ";
constexpr kelst::StoredName kStampKey = u"Data";
// Compared as text, which sorts correctly while stamps keep eight digits: "20211231" is below
// "20220111", so the purge runs. A greater value here makes it run once more.
constexpr kelst::StoredName kPurgeStamp = u"20220111";

QStringList workPatterns()
{
    QStringList patterns = {QStringLiteral("*.txt"), QStringLiteral("*.csv"), QStringLiteral("*.zip"),
                            QStringLiteral("*.lzh"), QStringLiteral("*.lst")};
    // Zero-padded to three digits: 0 gives "*.000" and 10 gives "*.010", so a file ending in
    // ".011" stays.
    for (int i = 0; i <= 10; ++i) patterns << QStringLiteral("*.%1").arg(i, 3, 10, QLatin1Char('0'));
    return patterns;
}

// Removes the files of the folder that match the pattern (any letter case); a file
// that cannot be removed stays.
void deleteMatching(const QString& folder, const QString& pattern)
{
    ZkGlobal::DeleteFiles(ZkGlobal::AddTrailingBackslash(folder) + pattern);
}

QString appSubFolder(const QString& name)
{
    const QString wanted = ZkGlobal::AddTrailingBackslash(app::Folder()) + name;
    return fs::resolve(fs::toNative(wanted));
}

}  // namespace

int DeleteWorkFiles(const QString& folder, int alsoAppFolders)
{
    QString target = folder.isEmpty() ? CurrentDataFileFolder() : folder;
    target = fs::resolve(fs::toNative(target));
    // A missing folder skips only this step; the application's own folders below are still
    // handled.
    if (ZkGlobal::FolderExists(target)) {
        for (const QString& pattern : workPatterns()) deleteMatching(target, pattern);
    }
    if (alsoAppFolders == -1) {
        for (const char16_t* name : {u"TMP", u"ZIP"}) {
            const QString sub = appSubFolder(QString::fromUtf16(name));
            if (ZkGlobal::FolderExists(sub)) deleteMatching(sub, QStringLiteral("*"));
        }
    }
    const QString zipFile = appSubFolder(QStringLiteral("ZIP"));
    if (ZkGlobal::FileExists(zipFile)) QFile::remove(zipFile);
    return -1;
}

void PurgeWorkFilesOnce()
{
    const QString stampFile = kelst::SystemSettingsFilePath(State().DataFolder);
    if (ZkGlobal::ReadIniString(kStampSection, kStampKey, stampFile) >= QString(kPurgeStamp)) return;
    bool first = true;
    for (int number = 1; number <= 300; ++number) {
        const QString folder = DataFileFolder(number);
        if (!MduFileOperation::FolderExists(folder)) continue;
        // TMP and ZIP belong to the application, not to a data file, so they are emptied only with
        // the first folder found.
        DeleteWorkFiles(folder, first ? -1 : 0);
        first = false;
    }
    // Written after the loop, so a run cut off midway starts again from number 1.
    ZkGlobal::WriteIniString(kStampSection, kStampKey, stampFile, kPurgeStamp);
}

}  // namespace kelst
