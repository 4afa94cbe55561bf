#include "platform/outside_headers.h"

#include "common/app_folder.h"
#include "common/settings_files.h"
#include "kelst_build_paths.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace app {

namespace {

QString& overrideFolder()
{
    static QString f;
    return f;
}

QString stripSeparator(QString f)
{
    while (f.size() > 1 && (f.endsWith(u'/') || f.endsWith(u'\\'))) f.chop(1);
    return f;
}

// Files under these folders belong to the user once copied.
bool isUserEdited(const QString& relative)
{
    return relative.startsWith(kCsvTemplateFolderName + QLatin1Char('/'), Qt::CaseInsensitive);
}

}  // namespace

QString Folder()
{
    if (!overrideFolder().isEmpty()) return overrideFolder();
    const QByteArray env = qgetenv("KELST_APP_FOLDER");
    if (!env.isEmpty()) return stripSeparator(QString::fromLocal8Bit(env));
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) base = fs::join(QDir::homePath(), QStringLiteral(".local/share"));
    return stripSeparator(fs::join(base, QStringLiteral("kelst")));
}

void SetFolder(const QString& folder) { overrideFolder() = stripSeparator(folder); }

QString ResourceFolder()
{
    // Installed beside the program first, then the source tree it was built from.
    const QString beside = fs::join(QCoreApplication::applicationDirPath(), QStringLiteral("resources"));
    if (QFileInfo(beside).isDir()) return beside;
    return QStringLiteral(KELST_SOURCE_RESOURCES);
}

bool SeedFromResources(const QString& resourceFolder)
{
    const QString target = Folder();
    if (!QDir().mkpath(target)) return false;
    // The system settings hold the database and archive passwords: whoever made
    // the file, only its owner reads it.
    const QString system = kelst::SystemSettingsFilePath(target);
    if (QFileInfo(system).isFile())
        QFile::setPermissions(
            system, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    if (!QFileInfo(resourceFolder).isDir()) return true;
    const QDateTime programTime = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    const QDir source(resourceFolder);
    QDirIterator it(resourceFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    bool ok = true;
    while (it.hasNext()) {
        const QString from = it.next();
        const QString relative = source.relativeFilePath(from);
        const QString to = fs::join(target, relative);
        const QFileInfo existing(to);
        if (existing.exists()) {
            if (isUserEdited(relative)) continue;
            if (!programTime.isValid() || existing.lastModified() >= programTime) continue;
        }
        QDir().mkpath(QFileInfo(to).absolutePath());
        // An older copy keeps its name until the new one takes it in one rename.
        if (fs::copyFile(from, to) != fs::FileError::None) ok = false;
        QFile(to).setPermissions(QFile(to).permissions() | QFileDevice::WriteOwner);
    }
    return ok;
}

}  // namespace app
