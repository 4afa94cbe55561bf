#pragma once
// File operations over the disk: copying with a replace in one step, deleting into
// the desktop's trash, free space, and the files a wildcard pattern names. Paths
// are resolved regardless of letter case (fs::resolve).

#include <QString>
#include <QStringList>

namespace fs {

// Why a copy failed.
enum class FileError {
    None,
    SourceMissing,   // the source file is not there
    PathMissing,     // the target's folder is not there
    AccessDenied,    // the target or its folder cannot be written
    TargetIsFolder,  // a folder stands where the target file would go
    DiskFull,
    DeviceError,     // input/output error of the device
    NotReady,        // no medium in the device
    Other,
};

// Copies one file, replacing an existing target: the copy is written beside the
// target and then takes its place, so a failed copy leaves the old target intact.
FileError copyFile(const QString& source, const QString& target);

// Copies a file or a folder with everything in it, replacing existing files.
FileError copyTree(const QString& source, const QString& target);

// The outcome of a delete that asked for the trash.
enum class TrashResult {
    Trashed,             // in the desktop's trash
    DeletedPermanently,  // no trash can take it (removable media and the like): deleted for good
    Failed,              // still there
};

// True for the root of the file system and the entries directly in it: a path
// built from an empty folder setting lands there, and nothing of it is ever deleted.
bool isProtected(const QString& path);

// Moves a file or folder into the desktop's trash; where no trash can take it,
// deletes it permanently and says so. Protected paths are refused (Failed).
TrashResult moveToTrash(const QString& path);

// Deletes a file or a folder with everything in it; false when something is left
// and for protected paths.
bool removePermanently(const QString& path);

// Free bytes of the file system that holds the path (the nearest existing folder
// above it when the path itself does not exist yet); -1 when it cannot be told.
qint64 freeBytes(const QString& path);

// The mount point of the file system that holds an absolute path; "" when unknown.
QString mountRoot(const QString& path);

// The entries a path names: its last element may hold "*" and "?", matched
// regardless of letter case. A path without wildcards names itself when it
// exists. Full paths, sorted by name.
QStringList matchingEntries(const QString& pathPattern, bool filesOnly);

}  // namespace fs
