#pragma once
// File operations over the disk: copying with a replace in one step, renaming and
// moving, replacing a whole folder, deleting into the desktop's trash or for good,
// free space, and the files a wildcard pattern names. Paths are resolved
// regardless of letter case (fs::resolve), except where a function says otherwise.

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace fs {

// Why a copy failed.
enum class FileError {
    None,
    SourceMissing,   // the source file is not there
    PathMissing,     // the target's folder is not there
    AccessDenied,    // the target or its folder cannot be written
    TargetIsFolder,  // a folder stands where the target file would go
    DiskFull,
    DeviceError,  // input/output error of the device
    NotReady,     // no medium in the device
    Other,
};

// Copies one file, replacing an existing target: the copy is written beside the
// target and then takes its place, so a failed copy leaves the old target intact.
// DiskFull, before anything is written, when the target's disk has less room than
// the source's length; any failure of a copy that did not fit counts as DiskFull.
// With Replaced::ToTrash a copy of the file replaced goes to the trash first
// (trashCopyOf), as every replacement of the user's data keeps what it replaces;
// where the trash should take it (canTrash) but does not, nothing is copied and the
// old target stays (Other).
// The copy gets what replaceFile gives a replacement: the replaced file's
// permissions, or a new file's (newFilePermissions), never the source's.
enum class Replaced;
FileError copyFile(const QString& source, const QString& target);
FileError copyFile(const QString& source, const QString& target, Replaced old);

// Temporary files. A copy (copyFile), a whole-file write (writeFileReplacing) and a
// settings file's write first fill a temporary file beside the target,
// ".<name>.<six letters or digits>", which then takes the target's name. Before such
// a file is made, its full name is written down in the folder the program names
// here (its record folder; none: nothing is written down). What a cut (a kill, a
// power loss) leaves is removed by those names alone: a file that merely looks like
// a temporary one, whoever made it, is never touched.
void setTemporaryRecordFolder(std::function<QString()> folder);

// Whether a name is free for a file a writer makes: nothing stands at it, nor at
// the names a database engine keeps beside it ("-journal", "-wal", "-shm"), which
// go with what the writer made, in any letter case. A name taken by any of them is
// someone else's. Lists the name's folder once.
bool nameIsFree(const QString& path);

// Whether a file holds a secret (a password): a new one is for its owner's eyes only.
enum class Secrecy { Plain, Secret };

// The permissions a new file of the user's gets: read and write for all, less what
// the user's file-creation mask withholds; read and write for its owner alone for a
// Secret.
QFileDevice::Permissions newFilePermissions(Secrecy secrecy = Secrecy::Plain);

// What a replacement does with the file it replaces.
enum class Replaced { Dropped, ToTrash };

// Gives replacement (a temporary file beside target, from makeTemporaryFor or
// nameTemporaryFor) the target's name in one rename over the old file: the old never
// leaves its name before the new one has it, so a cut leaves the whole old file or
// the whole new one under the name. With ToTrash a copy of the old file goes to the
// desktop's trash first, under the target's name. Where no trash takes copies of it
// (canTrash false: none there, or one that refuses) none is kept: the caller asked
// first whether it may go for good (kelst::MayReplaceWithoutTrash). Where the trash
// should take it but does not, the old file stays and nothing is renamed. The new
// file gets the old one's permissions, or a new file's (newFilePermissions). Once
// renamed the replacement's name is forgotten; when the rename fails the
// replacement is removed with its name, and the target is as it was. False then.
bool replaceFile(const QString& replacement, const QString& target, Replaced old = Replaced::Dropped,
                 Secrecy secrecy = Secrecy::Plain);

// Sends a copy of the file at path to the desktop's trash under its own name, the
// file staying where it is; true when a copy is in the trash. A link is followed:
// the trash gets a copy of the file it names, under that file's name, as a write
// through the link replaces that file's content.
bool trashCopyOf(const QString& path);

// What a writer does before it replaces the content of the file at path (through a
// link: the file the link names): a copy of it to the trash (trashCopyOf). True
// when the copy went, when no file is there, or when no trash takes copies of it
// (canTrash of the file written false: the caller asked first whether it may go
// for good); false when a trash that takes files did not take it, and the write
// must leave the old file as it is.
bool trashCopyBeforeWriting(const QString& path);

// Forgets the names written down for temporary files inside folder, a folder the
// program made and has removed with everything in it.
void forgetTemporariesUnder(const QString& folder);

// The names written down and not yet forgotten, in every list (for tests and the
// start's check).
QStringList writtenDownNames();

// Makes a new, empty temporary file for target (beside it, readable by its owner
// only), its name written down first, where nothing stands at the name nor at its
// journal names as they are spelt (the folder is not listed). Its full path; "" when
// it cannot be made (errno tells why).
QString makeTemporaryFor(const QString& target);

// Names a temporary file for target as makeTemporaryFor does, its name written down
// first, for a writer that makes the file itself (a database, whose engine makes the
// file and the journals beside it: "<name>-journal", "-wal", "-shm"). Nothing stands
// at the name yet, nor at another spelling of it (nameIsFree). The journals beside a
// name written down go with it. "" when no name could be had (errno tells why).
QString nameTemporaryFor(const QString& target);

// Tests that choose the six letters or digits of the temporary names drawn from now
// on: the hook gives them for each draw. An empty function removes it.
void setTemporaryLettersHook(std::function<QString()> hook);

// Writes down the name of a temporary file whose name its format fixes (a
// compaction's "<name>.000", ".001" …: a full stop and three digits), before the
// writer makes it at a name where nothing stands; it is then removed as the others
// are. Names of any other form are not taken. False when it was not written down.
bool writeDownTemporary(const QString& path);

// Removes one temporary file written down, with its journals, and forgets its name
// once nothing of it stands: for a writer done with its temporary (renamed into
// place or given up), so that the record holds only what a cut may leave and a file
// the user puts there later is never taken for it.
void removeWrittenDown(const QString& path);

// Removes what a copy to target or a write of it that was cut off left beside it:
// the temporary files written down for target that still stand. Nothing else is
// touched.
void removeCutOffCopies(const QString& target);

// Removes every temporary file written down that still stands. A name is forgotten
// once its file is gone; it stays written down while its folder cannot be seen (a
// medium taken out) or the file cannot be removed. Returns the files that stay.
QStringList removeRecordedTemporaries();

// Writes bytes as the whole of a file, through a temporary file beside it that then
// takes its name: the file is the old one or the new one, never half of one. False
// when it could not be written (the old file is as it was).
bool writeFileReplacing(const QString& target, const QByteArray& bytes);

// Tools that stop a run inside a copy (the kill runs under bench/): called once the
// data is in copyFile's temporary file, before it takes the target's name. An empty
// function removes it.
void setCopyHook(std::function<void(const QString& temporary, const QString& target)> hook);

// Copies a file or a folder with everything in it, replacing existing files.
FileError copyTree(const QString& source, const QString& target);

// The outcome of a delete that asked for the trash.
enum class TrashResult {
    Trashed,             // in the desktop's trash
    DeletedPermanently,  // no trash can take it (removable media and the like): deleted for good
    NotTaken,            // a trash was there but the move into it failed (its folder on
                         // another file system, full, not writable) while the entry
                         // itself could go: still there, untouched
    Failed,              // still there: the entry itself cannot be moved or deleted
                         // (whyStuck says why), or the path is protected or missing
};

// Why the entry at path can be neither moved nor deleted, in Japanese (held open by
// another program, marked unchangeable, no permission in its folder); for a folder,
// the first entry inside that cannot go is named. Empty when it can go (or is not
// there). Asked before anything is moved, so that a run stops with nothing changed.
QString whyStuck(const QString& path);

// True for the root of the file system and the entries directly in it: a path
// built from an empty folder setting lands there, and nothing of it is ever deleted.
bool isProtected(const QString& path);

// Moves a file or folder into the desktop's trash; where no trash can take it,
// deletes it permanently and says so. A move into a trash that fails deletes
// nothing (NotTaken): the caller asks as it asks where no trash is. Protected paths
// and entries that cannot go (whyStuck) are refused (Failed). inTrash, when given,
// gets where a trashed entry now lies.
TrashResult moveToTrash(const QString& path, QString* inTrash = nullptr);

// Puts an entry that moveToTrash put at inTrash back at path, where nothing may
// stand; its note in the trash goes. False when it could not.
bool putBackFromTrash(const QString& inTrash, const QString& path);

// True when a move into the desktop's trash can take what lives at the path (or,
// for a path not there yet, in the nearest folder above it): a trash is there and
// takes entries (its folders can be written, on the entry's file system). Where
// none is there moveToTrash deletes for good; where one refuses, it leaves the
// entry (NotTaken). Either way a caller that promised the trash asks first.
bool canTrash(const QString& path);

// Deletes a file or a folder with everything in it; false when something is left
// and for protected paths. The temporary files written down inside a folder removed
// whole are forgotten with it.
bool removePermanently(const QString& path);

// Renames a file or a folder in one step; a file standing at the target is replaced
// (a folder replaces only an empty folder). The paths are taken as given, without
// letter-case resolution, so that a new spelling of the same name is a rename too.
// False when nothing was renamed.
bool rename(const QString& from, const QString& to);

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
