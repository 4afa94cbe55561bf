#pragma once
// The settings files of the system: the general INI readers and writers, the fixed
// small stores (section SpreadDirect of ZkSystem.ini, the per-user values, Drive.txt).
// Missing files, sections and keys read as "": callers apply their own defaults.

#include "common/stored_name.h"

#include <QString>

namespace kelst {

// The names of the settings files, each spelt only here (found in any letter case).
inline constexpr StoredName kSettingsFileName = u"Kelst.ini";
inline constexpr StoredName kSystemSettingsFileName = u"ZkSystem.ini";
inline constexpr StoredName kProgramSettingsFileName = u"ZkKelst.ini";
inline constexpr StoredName kFolderSettingsFileName = u"SETFOLDER.Ini";
inline constexpr StoredName kWindowPositionsFileName = u"WindowPos.ini";

// The settings file Kelst.ini of a folder: the data file's (its window choices and
// title settings) or the application folder's.
QString SettingsFilePath(const QString& folder);

// The other settings files of a folder:
// ZkSystem.ini: the program's switches and the addresses of outside services in the
// application folder; the stamps of a master, code or data folder in that folder.
QString SystemSettingsFilePath(const QString& folder);
// ZkKelst.ini: the program's choices and grid layouts (the application folder's),
// a window's print choices (the data file's).
QString ProgramSettingsFilePath(const QString& folder);
// SETFOLDER.Ini: the six configured folders, in the application folder.
QString FolderSettingsFilePath(const QString& folder);
// WindowPos.ini: the places of the windows, in the application folder.
QString WindowPositionsFilePath(const QString& folder);

}  // namespace kelst

namespace ZkGlobal {

// The stored value, at most 254 bytes of it; "" when missing. An empty iniPath
// means ZkKelst.ini in the application folder.
QString ReadIniString(const QString& section, const QString& key, const QString& iniPath);

// Writes section/key = value, creating the file, section or key as needed. The
// path comes before the value. A file that cannot be written is silently not updated.
void WriteIniString(const QString& section, const QString& key, const QString& iniPath, const QString& value);

// Every entry of the section as key=value, entries separated by one NUL character;
// "" when the section is missing or empty, and on any failure.
QString ReadIniSection(const QString& section, const QString& iniPath);

// Replaces the whole section by the entries of sectionText (key=value per entry,
// entries separated by NUL).
void WriteIniSection(const QString& section, const QString& iniPath, const QString& sectionText);

// ReadIniString on the file fileName in the application folder; the fourth
// argument is not used.
QString ReadAppIniString(const QString& fileName, const QString& section, const QString& key,
                         const QString& unused = QString());

// The value of key in section SpreadDirect of ZkSystem.ini in the application folder.
QString LoadSpreadDirect(const QString& key);

// Writes the value as decimal text into section SpreadDirect of ZkSystem.ini.
void SaveSpreadDirect(const QString& key, qint16 value);

}  // namespace ZkGlobal

namespace MduWnd {

// As ZkGlobal::ReadIniString, without the default file.
QString ReadIniString(const QString& section, const QString& key, const QString& iniPath);

// As ZkGlobal::WriteIniString.
void WriteIniString(const QString& section, const QString& key, const QString& iniPath, const QString& value);

}  // namespace MduWnd

namespace MduFileOperation {

// The program's executable name without extension, under which the per-user
// values are kept (and the section of the PDF folder).
QString ApplicationName();

// The per-user value of section/key; defaultValue when it was never stored.
QString GetAppSetting(const QString& section, const QString& key, const QString& defaultValue = QString());

// Stores the per-user value of section/key.
void SaveAppSetting(const QString& section, const QString& key, const QString& value);

}  // namespace MduFileOperation

namespace DAV_EVI {

// Writes the text, trailing blanks removed, into Drive.txt of the application
// folder, replacing the file. Every failure is ignored.
void SaveLastDrive(const QString& text);

// Sets path to the drive or folder stored in Drive.txt ("" when there is none); a
// bare drive letter with its colon gets a separator appended.
void LoadLastDrive(QString& path);

}  // namespace DAV_EVI
