#pragma once
// Writing through a temporary file that then takes the target's name: a copy, a
// whole-file write and the replacement of a file a writer filled itself.
//
// Every one of them follows the same three rules. A file standing at the target that
// this user may not write (made read-only) is not replaced: the write fails
// (AccessDenied, errno EACCES) and the file stays, as the databases refuse it. A
// link standing at the target is written through: the file it names (followed to
// the end) is replaced, its earlier content to the trash where the writer keeps it,
// and the link stays as it was. And
// the new content is on the disk before it takes the name (the temporary file
// synced, then renamed, then its folder synced), as a safe save does: after a power
// cut the name holds the whole old file or the whole new one, never an empty one,
// also on a file system that does not keep the order of its writes.

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>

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

// Writes bytes as the whole of a file, through a temporary file beside it that then
// takes its name: the file is the old one or the new one, never half of one. False
// when it could not be written (the old file is as it was). A new file gets a new
// file's permissions for its secrecy (newFilePermissions).
bool writeFileReplacing(const QString& target, const QByteArray& bytes);
bool writeFileReplacing(const QString& target, const QByteArray& bytes, Secrecy secrecy);

// Whether a file stands at target (through a link: the file it names) that this user
// may not write, which every writer here refuses: a writer that does work first (a
// copy to the trash, a question) asks this before it.
bool isReadOnlyFile(const QString& target);

// The file a write to target replaces: where a link stands at target, the file it
// names (a link to a link followed to the end), which need not stand yet; target
// itself otherwise.
QString writtenPath(const QString& target);

// Tools that stop a run inside a copy (the kill runs under bench/): called once the
// data is in copyFile's temporary file, before it takes the target's name. An empty
// function removes it.
void setCopyHook(std::function<void(const QString& temporary, const QString& target)> hook);

}  // namespace fs
