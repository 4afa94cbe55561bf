#pragma once
// Whether the desktop's trash takes an entry, found by trying it. A trash whose
// folders pass every check (canTrash) may still refuse the move: its files folder a
// mount of its own, across which a rename fails though both lie on one file system.
// A run that promised the trash asks its one question before its first change, so
// it must know then; a trial moves a small file of its own from the entry's folder
// into the trash's files folder, as the move of the entry would, and takes it out
// again.

#include "platform/fs/files.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace fs {

// True when the trash takes what lives at path (for a path not there yet: what would
// be made in the nearest folder above it): canTrash says so, and a small file made
// beside the entry (".kelst-trash-trial.<six letters>", written down as a temporary
// file is) went into the trash's files folder and was taken out of it again. Where
// no file can be made beside the entry, canTrash's answer stands: nothing can leave
// that folder, and whyStuck says so. A folder is tried once in a run for the trash it
// goes to: asked again, the answer found stands while the folder and the trash's
// files folder are the ones tried (not mounted anew, not another trash), until the
// trials are injected otherwise (setTrashTrialFault), or the trash refused a copy
// (keepOldBeforeWriting false), after which the folder is tried again.
bool trashTakesTried(const QString& path);

// The entries among paths that the trash does not take (trashTakesTried false),
// resolved, each once, in the order given: one trial per folder.
QStringList refusedByTrash(const QStringList& paths);

// What a replacement of target does with the old file: ToTrash where the trash takes
// the file written (through a link: the file it names), Dropped where it does not, a
// loss the caller asked of first (kelst::MayReplaceWithoutTrash). A trash that
// refuses late, after its trial took, still leaves the old file and the write fails.
Replaced replacedOldFor(const QString& target);

// What a writer does before it replaces the content of the file at path: as
// trashCopyBeforeWriting, except where the trash does not take the file written
// (replacedOldFor gives Dropped): true, nothing kept, the caller having asked first.
bool keepOldBeforeWriting(const QString& path);

// For tests: the trials in a folder for which refuses(folder) is true fail as a move
// into a trash on a mount of its own fails (no file leaves the folder); an empty
// function removes it.
void setTrashTrialFault(std::function<bool(const QString& folder)> refuses);

}  // namespace fs
