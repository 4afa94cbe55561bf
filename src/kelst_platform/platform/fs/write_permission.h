#pragma once
// Whether a file's permissions let this user write it, asked of the system before a
// run that would write it begins (defined with the other file operations, files.cpp).

#include <QString>

namespace fs {

// Whether a file's permissions refuse this user's writes: its mode for this user (the
// administrator passes over it), on Windows its read-only mark. A file the system
// marks unchangeable, or one on a medium mounted read-only, is refused for another
// cause: false for it, as for a path where no file stands.
bool permissionsRefuseWrites(const QString& path);

}  // namespace fs
