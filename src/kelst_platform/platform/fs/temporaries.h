#pragma once
// Temporary files: how they are named, written down and settled. A copy
// (copyFile), a whole-file write (writeFileReplacing) and a settings file's write
// first fill a temporary file beside the target, ".<name>.<six letters or digits>",
// which then takes the target's name. Before such a file is made, its full name is
// written down in the folder the program names here (its record folder; none:
// nothing is written down). What a cut (a kill, a power loss) leaves is removed by
// those names alone: a file that merely looks like a temporary one, whoever made
// it, is never touched.

#include <QString>
#include <QStringList>

#include <functional>

namespace fs {

// Names the record folder (above), asked each time a name is written down.
void setTemporaryRecordFolder(std::function<QString()> folder);

// Whether a name is free for a file a writer makes: nothing stands at it, nor at
// the names a database engine keeps beside it ("-journal", "-wal", "-shm"), which
// go with what the writer made, in any letter case. A name taken by any of them is
// someone else's. Told by the folder's kept names (fs::keptSpellings) where they are
// kept; the folder is listed once otherwise.
bool nameIsFree(const QString& path);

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
// at the name yet, nor at another spelling of it (nameIsFree), and nothing is made
// there. The journals beside a name written down go with it. "" when no name could
// be had (errno tells why), also where the writer could not make a file in the folder.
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

}  // namespace fs
