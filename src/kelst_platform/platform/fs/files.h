#pragma once
// File operations over the disk: copying with a replace in one step, renaming and
// moving, replacing a whole folder, deleting into the desktop's trash or for good,
// free space, and the files a wildcard pattern names. Paths are resolved
// regardless of letter case (fs::resolve), except where a function says otherwise.
//
// The temporary files (temporaries.h), the writes through them (replacing.h) and the
// trash (trash.h) have headers of their own, included here.

#include "platform/fs/replacing.h"
#include "platform/fs/temporaries.h"
#include "platform/fs/trash.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace fs {

// Copies a file or a folder with everything in it, replacing existing files.
FileError copyTree(const QString& source, const QString& target);

// Deletes a file or a folder with everything in it; false when something is left
// and for protected paths. The temporary files written down inside a folder removed
// whole are forgotten with it.
bool removePermanently(const QString& path);

// Renames a file or a folder in one step; a file standing at the target is replaced
// (a folder replaces only an empty folder). The paths are taken as given, without
// letter-case resolution, so that a new spelling of the same name is a rename too.
// False when nothing was renamed.
bool rename(const QString& from, const QString& to);

// Puts what was written into the file at path, or the names made and renamed in the
// folder at path, on the disk (fsync; on Windows a file's buffers are flushed and a
// folder needs nothing, its file system keeping the order of a rename). False when
// the disk did not say it holds them.
bool putOnDisk(const QString& path);

// Tools that stop a run at a chosen rename (the kill runs under bench/): called
// before each rename (done false) and after a successful one (done true). An empty
// function removes it.
void setRenameHook(std::function<void(const QString& from, const QString& to, bool done)> hook);

// Moves a file to a path where nothing stands yet: renamed where the file system
// allows it, otherwise copied and the source removed. False when something stands
// at the target or the file did not get there.
bool moveFile(const QString& from, const QString& to);

// Replaces a folder in one step. fill writes the new content into a fresh staging
// folder beside the target; only when it returns true does the staging folder take
// the target's place (a missing target is simply made). With keepSubfolders the old
// target's sub-folders move into the new one; one that cannot move stays in the old
// folder, which is then kept beside the target. The old folder, once the new one
// stands, goes to dispose (deleted for good without one). False when fill or the
// swap failed, or when an old folder of an earlier run still stands beside the
// target: the target is then as it was, and the staging folder is gone.
bool replaceFolder(const QString& target, const std::function<bool(const QString& staging)>& fill, bool keepSubfolders,
                   const std::function<void(const QString& previous)>& dispose = {});

// Free bytes of the file system that holds the path (the nearest existing folder
// above it when the path itself does not exist yet) that this user may write: room
// kept for the administrator does not count. -1 when it cannot be told.
qint64 freeBytes(const QString& path);

// Tests and tools that play a full disk: the hook answers freeBytes in place of the
// file system, given the nearest existing folder; std::nullopt leaves the answer to
// the file system. An empty function removes it.
void setFreeBytesHook(std::function<std::optional<qint64>(const QString& folder)> hook);

// The mount point of the file system that holds an absolute path; "" when unknown.
QString mountRoot(const QString& path);

// The entries a path names: its last element may hold "*" and "?", matched
// regardless of letter case. A path without wildcards names itself when it
// exists. Full paths, sorted by name.
QStringList matchingEntries(const QString& pathPattern, bool filesOnly);

}  // namespace fs
