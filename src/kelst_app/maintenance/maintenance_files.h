#pragma once
// File handling the maintenance runs share: the ordinary files of a folder, moving
// files to the trash by pattern, the checks that keep an emptying run inside the
// folder it is meant for, and the retry question after a failed file operation.

#include "common/trash_question.h"
#include "platform/fs/file_error_text.h"
#include "platform/fs/files.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kelst::maintenance {

// The ordinary files directly in a folder (no folders, no hidden files), full paths
// in name order.
QStringList OrdinaryFiles(const QString& folder);

// True when the folder holds anything besides hidden entries.
bool HoldsAnything(const QString& folder);

// Whether the user was already asked about deleting for good.
enum class WithoutTrash { Ask, Agreed };

// The one question before what was meant for the trash goes for good, and whether
// the user agreed (common/trash_question.h).
using kelst::MayDeleteWithoutTrash;
using kelst::PermanentDeletionQuestion;

// Moves the files (never folders) the pattern names to the trash. Where no trash
// takes them (none there, or one that refuses when tried: fs::trashTakesTried) they are deleted for
// good only when the user agrees (asked here unless the caller asked already);
// where a trash that takes files failed to take one, the same question comes once
// the move failed. False when one of them stays.
bool TrashFiles(const QString& pattern, WithoutTrash how = WithoutTrash::Ask);

// The same for one file or folder with everything in it.
bool TrashEntry(const QString& path, WithoutTrash how = WithoutTrash::Ask);

// How a removal of several entries ended.
enum class Disposal { Done, Declined, Failed, Stuck };

// The first of the entries that can be neither moved nor deleted, with why
// (fs::whyStuck); empty when every one can go.
QString FirstStuck(const QStringList& entries);

// Moves the entries (files or folders) to the trash together. Stuck, with nothing
// touched and stuck set to FirstStuck, when one of them cannot go. A trash that
// was there but does not take one leads to one question, at once, whether they go
// for good, unless the user agreed already (agreed true: they go without it); a
// yes sets agreed. Declined: everything as it was (those already in the trash are
// put back). Failed: one of them stays.
Disposal TrashTogether(const QStringList& entries, bool& agreed, QString* stuck = nullptr);

// How a copy of one data file's folder into another's ended.
enum class FolderCopy { Copied, Failed, Declined };

// Copies the ordinary files of sourceFolder into targetFolder through a recorded
// work folder beside it (common/work_records.h) whose copy takes the target's place
// once every file arrived: files of the target that the source lacks stay, and so
// do its sub-folders; the target's files that the copy replaces go to the trash
// (where none can take them, the user is asked first: Declined when the user keeps
// them, nothing changed; where the trash fails to take them, the user is asked then, and kept files
// stay in the earlier folder, which is given a visible name beside the target and
// set in keptEarlier). Failed: the target is as it was. copying runs once the
// questions are over, before the first file is copied.
FolderCopy CopyDataFileFolder(const QString& sourceFolder, const QString& targetFolder,
                              const std::function<void()>& copying = {}, QString* keptEarlier = nullptr);

// True when folder is the folder of data file n: directly inside the data folder,
// named by n in four digits (1 ≤ n), and no link.
bool IsDataFileFolder(const QString& folder);

// True when folder is exactly the expected folder (the same place on disk once
// resolved), no link, and not the root or an entry directly in it.
bool IsExpectedFolder(const QString& folder, const QString& expected);

// The number of the error a failed copy stands for (71 no medium, 76 no path, 61
// disk full, 70 no permission, 57 device error, 75 any other).
int ErrorNumberOf(fs::FileError error);

// The question after a failed file operation, titled "オープンエラー": true to try
// again, false to give up.
bool AskRetry(int errorNumber);

// A size for the user and the lines that say a disk has no room: the program's
// one wording of them (platform/fs/file_error_text.h).
using fs::NoRoomText;
using fs::SizeText;

// Copies a file, asking to try again after a failure; false when the user gave up.
// A target whose disk has no room for the file is said as such, with the sizes.
bool CopyWithRetry(const QString& source, const QString& target);

}  // namespace kelst::maintenance
