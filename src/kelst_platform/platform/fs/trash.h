#pragma once
// The desktop's trash: moving into it, putting back, a copy of a file a write
// replaces, and whether an entry can go at all.

#include <QString>

namespace fs {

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

// As moveToTrash, the trash's note naming shownAs as where the entry lived: a file a
// run set aside in its work folder goes back, when the user puts it back from the
// trash, where the user knew it.
TrashResult moveToTrashAs(const QString& path, const QString& shownAs, QString* inTrash = nullptr);

// Puts an entry that moveToTrash put at inTrash back at path, where nothing may
// stand; its note in the trash goes. False when it could not.
bool putBackFromTrash(const QString& inTrash, const QString& path);

// True when a move into the desktop's trash can take what lives at the path (or,
// for a path not there yet, in the nearest folder above it): a trash is there and
// takes entries (its folders can be written, on the entry's file system). Where
// none is there moveToTrash deletes for good; where one refuses, it leaves the
// entry (NotTaken). Either way a caller that promised the trash asks first.
bool canTrash(const QString& path);

// The folder a move into the trash of what lives at path goes into (the trash's
// files/ folder; on Windows "*", the recycle bin), "" where canTrash is false.
QString trashTakingFolder(const QString& path);

}  // namespace fs
