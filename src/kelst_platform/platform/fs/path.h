#pragma once
// Paths as the system writes them: stored paths may use "\" as separator, and a
// file is found whatever the letter case of its name within its folder
// (kl_012_h.MDB and KL_012_H.MDB are one file).

#include <QString>
#include <QStringList>

#include <vector>

namespace fs {

// The native separator.
QChar separator();

// Turns every "\" and "/" into the native separator.
QString toNative(const QString& path);

// Resolves every component of the path against the disk without regard to letter
// case: each component that exists under another spelling takes that spelling.
// Components from the first one that does not exist on are kept as given, so a new
// file takes the spelling of its first writer. The result uses native separators.
QString resolve(const QString& path);

// resolve for a path the caller found standing nowhere as spelt (not even as a link):
// the disk is not asked that again.
QString resolveAbsent(const QString& path);

// For each of names, the entry of folder that equals it regardless of letter case,
// spelt as the folder lists it; "" where none does (or the folder cannot be read).
// One pass over the folder, whatever the number of names; on a local file system
// the folder's names are kept once listed and followed as the system tells of their
// changes, so that a look-up in a full folder costs what one in an empty folder does.
QStringList entriesIgnoringCase(const QString& folder, const QStringList& names);

// Every spelling of each of names that stands in folder (any letter case, in the
// order the folder's changes came), told from the names kept of a folder on a local
// file system (entriesIgnoringCase) without asking the disk about any of them. False
// where the folder is not kept and cannot be: nothing is listed then, and the caller
// asks the disk itself.
bool keptSpellings(const QString& folder, const QStringList& names, std::vector<QStringList>& spellings);

// Joins a folder and a name with one separator between them.
QString join(const QString& folder, const QString& name);

}  // namespace fs
