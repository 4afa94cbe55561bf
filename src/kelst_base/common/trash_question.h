#pragma once
// The one question before what a run promised to the trash goes for good instead:
// where no trash can take a file the run deletes, or the old file a replacement
// would keep in the trash (fs::Replaced::ToTrash, fs::trashCopyOf), the run asks
// once, before the first of them goes, naming every one; いいえ leaves every one.

#include "platform/fs/files.h"

#include <QString>
#include <QStringList>

namespace kelst {

// The question asked before files meant for the trash are deleted for good, naming
// each of them: each folder on a line of its own, its files under it; past the
// tenth file they are counted ("ほか2件").
QString PermanentDeletionQuestion(const QStringList& entries = {});

// Whether the trash takes an entry is found by trying it (fs::trashTakesTried): a
// trash that passes every check and still refuses the move is asked of as none is.

// True when the trash can take each of the entries, or when the user, asked here
// once with every entry no trash can take named, agreed to delete them for good.
// Asked before any of them goes: いいえ leaves every one.
bool MayDeleteWithoutTrash(const QStringList& entries);
bool MayDeleteWithoutTrash(const QString& path);

// How a replacement meets a target that is a link: Replaced puts the new file in
// the link's place, and what the link leads to stays; WrittenThrough writes the file
// the link names, whose old content is what the trash would keep (fs::trashCopyOf).
enum class Links { Replaced, WrittenThrough };

// The files among targets that a replacement would replace for good: each that
// stands as a file (a link only where it is written through, named as given) where
// no trash can take a copy of it, resolved, each once, in the order given. Targets
// not there yet replace nothing.
QStringList ReplacedForGood(const QStringList& targets, Links links = Links::Replaced);

// The one question, naming files already found to go for good (ReplacedForGood, or
// entries the trash refuses: fs::refusedByTrash); none asks nothing. True for はい, or with none.
bool MayLoseForGood(const QStringList& files);

// True when no target would be replaced for good (ReplacedForGood), or when the
// user, asked here once with every one named, agreed. Asked before the run writes
// anything: いいえ leaves every file as it was.
bool MayReplaceWithoutTrash(const QStringList& targets, Links links = Links::Replaced);

// Why a copy over target failed, where the old file was to go to the trash first
// (old ToTrash) and the trash did not take it: fs::copyFile gave Other with the old
// file still standing. "元のファイルをごみ箱に移せません。", as the split and the
// join say it; empty for any other failure.
QString TrashRefusalCause(fs::FileError error, fs::Replaced old, const QString& target);

}  // namespace kelst
