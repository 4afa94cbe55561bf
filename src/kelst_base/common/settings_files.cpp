#include "platform/outside_headers.h"

#include "common/settings_files.h"

#include "common/app_folder.h"
#include "common/paths.h"
#include "platform/fs/path.h"
#include "platform/fs/save_file.h"
#include "platform/ini/ini.h"
#include "platform/text/cp932.h"
#include "platform/vb/conversion.h"

#include <QFile>

#include <limits>

namespace {

QString appFile(const QString& name) { return ZkGlobal::AddTrailingBackslash(app::Folder()) + name; }

// The per-user values live in a settings file of the application folder.
QString userStorePath() { return appFile(QStringLiteral("UserSettings.ini")); }

// The last drive or folder chosen, a text file of the application folder.
QString lastDrivePath() { return appFile(QStringLiteral("Drive.txt")); }

// The first item of a line written by a quoted text write: the text between the
// quotes, or an unquoted item up to a comma or the line end.
QString firstItem(const QString& content)
{
    qsizetype i = 0;
    while (i < content.size() && (content[i] == u' ' || content[i] == u'\t')) ++i;
    if (i < content.size() && content[i] == u'"') {
        qsizetype end = i + 1;
        while (end < content.size() && content[end] != u'"' && content[end] != u'\r' && content[end] != u'\n') ++end;
        return content.mid(i + 1, end - i - 1);
    }
    qsizetype end = i;
    while (end < content.size() && content[end] != u',' && content[end] != u'\r' && content[end] != u'\n') ++end;
    return content.mid(i, end - i).trimmed();
}

}  // namespace

namespace kelst {

QString SettingsFilePath(const QString& folder) { return ZkGlobal::AddTrailingBackslash(folder) + kSettingsFileName; }
QString SystemSettingsFilePath(const QString& folder)
{
    return ZkGlobal::AddTrailingBackslash(folder) + kSystemSettingsFileName;
}
QString ProgramSettingsFilePath(const QString& folder)
{
    return ZkGlobal::AddTrailingBackslash(folder) + kProgramSettingsFileName;
}
QString FolderSettingsFilePath(const QString& folder)
{
    return ZkGlobal::AddTrailingBackslash(folder) + kFolderSettingsFileName;
}
QString WindowPositionsFilePath(const QString& folder)
{
    return ZkGlobal::AddTrailingBackslash(folder) + kWindowPositionsFileName;
}

}  // namespace kelst

namespace ZkGlobal {

QString ReadIniString(const QString& section, const QString& key, const QString& iniPath)
{
    const QString path = iniPath.isEmpty() ? kelst::ProgramSettingsFilePath(app::Folder()) : iniPath;
    return ini::readString(path, section, key);
}

void WriteIniString(const QString& section, const QString& key, const QString& iniPath, const QString& value)
{
    ini::writeString(iniPath, section, key, value);
}

QString ReadIniSection(const QString& section, const QString& iniPath) { return ini::readSection(iniPath, section); }

void WriteIniSection(const QString& section, const QString& iniPath, const QString& sectionText)
{
    ini::writeSection(iniPath, section, sectionText);
}

QString ReadAppIniString(const QString& fileName, const QString& section, const QString& key, const QString&)
{
    return ini::readString(appFile(fileName), section, key);
}

QString LoadSpreadDirect(const QString& key)
{
    return ini::readString(kelst::SystemSettingsFilePath(app::Folder()), QStringLiteral("SpreadDirect"), key);
}

void SaveSpreadDirect(const QString& key, qint16 value)
{
    ini::writeString(kelst::SystemSettingsFilePath(app::Folder()), QStringLiteral("SpreadDirect"), key,
                     QString::number(value));
}

}  // namespace ZkGlobal

namespace MduWnd {

QString ReadIniString(const QString& section, const QString& key, const QString& iniPath)
{
    return ini::readString(iniPath, section, key);
}

void WriteIniString(const QString& section, const QString& key, const QString& iniPath, const QString& value)
{
    ini::writeString(iniPath, section, key, value);
}

}  // namespace MduWnd

namespace MduFileOperation {

QString ApplicationName() { return QStringLiteral("kelst"); }

QString GetAppSetting(const QString& section, const QString& key, const QString& defaultValue)
{
    // Values are kept whole (no 254-byte cut) and quoted, so that blanks at their
    // ends survive the trimming of the reader.
    return ini::find(userStorePath(), section, key, std::numeric_limits<qsizetype>::max()).value_or(defaultValue);
}

void SaveAppSetting(const QString& section, const QString& key, const QString& value)
{
    ini::writeString(userStorePath(), section, key, u'"' + value + u'"');
}

}  // namespace MduFileOperation

namespace DAV_EVI {

void SaveLastDrive(const QString& text)
{
    fs::SaveFile f(fs::resolve(lastDrivePath()));
    if (!f.open(QIODevice::WriteOnly)) return;
    // A drive not written whole is not remembered: the file keeps the last one.
    const QByteArray line = text::toCp932(u'"' + vb::RTrim(text) + u'"') + "\r\n";
    if (f.write(line) != line.size()) f.cancelWriting();
    f.commit();
}

void LoadLastDrive(QString& path)
{
    path.clear();
    const QString file = lastDrivePath();
    if (ZkGlobal::FileExists(file) != -1) return;
    QFile f(fs::resolve(file));
    if (!f.open(QIODevice::ReadOnly)) return;
    path = firstItem(text::fromCp932(f.readAll()));
    const QString trimmed = vb::RTrim(path);
    if (!path.isEmpty() && trimmed.endsWith(u':')) path = trimmed + fs::separator();
}

}  // namespace DAV_EVI
