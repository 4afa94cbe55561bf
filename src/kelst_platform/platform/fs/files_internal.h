#pragma once
// What the parts of the file operations share (files.cpp, temporaries.cpp,
// replacing.cpp, trash.cpp): not for callers outside them.

#include <QFile>
#include <QString>

#include <filesystem>

namespace fs {

// A path as the standard library's file functions take it.
std::filesystem::path toFsPath(const QString& path);

// The nearest existing folder at or above an absolute path.
QString nearestExisting(const QString& path);

// A file left open for writing: the system's descriptor of it where there is one to
// write through without more questions to the disk, the file otherwise.
#ifdef Q_OS_UNIX
using OpenTemporary = int;
#else
using OpenTemporary = QFile;
#endif

// Makes a temporary file for target under a fresh name, its name written down first
// (temporaries.cpp says how); with keepOpen the file is left open there for writing.
// It is readable by its owner alone, or, with usersMask, made as a new file of the
// user's is (read and write for all less the user's file-creation mask: what
// newFilePermissions gives, without asking the system for the mask).
QString makeTemporary(const QString& target, bool ignoringCase, OpenTemporary* keepOpen = nullptr,
                      bool usersMask = false);

// Forgets the name of a temporary a writer is done with, renamed into place or not.
void forgetServed(const QString& path, bool renamed);

}  // namespace fs
