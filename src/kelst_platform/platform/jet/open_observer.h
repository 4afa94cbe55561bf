#pragma once
// Watching the opens of database files: the observer hears the path of every open
// asked of jet::OpenDatabase, before it is tried. Lets a test see which files a run
// opens; an empty observer tells nobody.
//
// And, for tests, files in the conditions a user's system can put them in that a
// test run cannot make (it may run with every right): the engine meets them where it
// meets the real ones, in its own file layer.

#include <QString>

#include <functional>

namespace jet {

void SetOpenObserver(std::function<void(const QString& path)> observer);

enum class FileCondition {
    AsIs,
    // The system refuses to open the file for writing (its write permission taken
    // away, made immutable, on a read-only medium): it opens for reading only, as
    // the engine then opens such a file.
    WriteRefused,
    // The file lies on a medium mounted read-only: it opens for reading only, and
    // its folder takes no new file (FolderRefusesWriting).
    ReadOnlyMedium,
    // Every write into the file or its log fails as on a full disk.
    DiskFull,
};

// The condition of each database file opened or created from now on, by its absolute
// path; an empty function puts every file back as it is.
void SetFileConditions(std::function<FileCondition(const QString& path)> conditions);

}  // namespace jet
