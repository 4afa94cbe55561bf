#pragma once
// Path texts, existence tests and folder trees. Stored paths may hold "\" as their
// separator: every "\" or "/" is read as a separator, and files are found
// regardless of the letter case of their names. Yes/no results are -1 and 0.

#include <QString>

namespace ZkGlobal {

// path + the native separator unless the right-trimmed path already ends in a
// separator; the untrimmed path is what is returned or extended. "" gives the separator.
QString AddTrailingBackslash(const QString& path);

// The extension without its dot: walking back from the end, the text after the
// first "." met; "" when a separator comes first; the whole text when neither occurs.
QString GetFileExtension(const QString& fileName);
QString ExtractExtension(const QString& fileName);

// -1 when the path is a folder; 0 otherwise and on any error.
int FolderExists(const QString& path);
int IsDirectory(const QString& path);

// -1 when the path is a file (not a folder); 0 otherwise and on any error.
int FileExists(const QString& path);
int IsExistingFile(const QString& path);

// Creates every missing level of the folder path, walking down from its first
// element, which must itself be a folder. -1 when the folder exists afterwards
// (or already did); 0 on any failure, with the levels made so far left in place.
int CreateFolderTree(const QString& path);
int MakeFolderLevels(const QString& path);
// Creates one folder level; -1 when made.
int MakeFolder(const QString& path);

}  // namespace ZkGlobal

namespace MduFileOperation {

// The part after the last separator (forward scan); the whole text when there is none.
QString GetFileName(const QString& path);
// The part before the last separator, without it (forward scan); "" when there is none.
QString GetFolderName(const QString& path);
// The shared worker of the two: wantFolder -1 gives the folder, 0 the name.
QString SplitAtLastBackslash(const QString& path, int wantFolder);

// The text after the last separator (backward scan); "" when there is none.
QString GetFileNamePart(const QString& path);

// The text before the last "." anywhere in the text; the whole text when there is none.
QString RemoveExtension(const QString& path);

// The root of the drive that holds the path: "C:\" for "c", the first three
// characters when ":\" stands at the second and third, and for an absolute path of
// this system the mount point that holds it; "" otherwise.
QString GetDriveRoot(const QString& path);

// The length of the text in code page 932 bytes; above 32,767 raises overflow (6).
qint16 GetAnsiLength(const QString& text);

// -1 when the path is a folder; 0 otherwise and on any error.
int FolderExists(const QString& path);

// -1 when the path is a file, or a folder carrying the archive attribute (folders
// here carry none); 0 otherwise and on any error.
int FileExists(const QString& path);

// Climbs up from the full path to the first level that exists (as a file or a
// folder), then creates every level below it. -1 when done or already a folder; 0
// on any failure, including a climb that runs out of levels.
int CreateFolderTree(const QString& path);

}  // namespace MduFileOperation

namespace DAV_EVI {

// The text up to and including the last separator; "" when there is none.
QString GetFolderPart(const QString& path);

// As MduFileOperation::RemoveExtension.
QString RemoveExtension(const QString& path);

}  // namespace DAV_EVI
