#pragma once
// Reading and writing one key of a settings file of the application folder, for the
// paper settings, until the shared settings-file layer is in place.

#include <QString>

namespace settings_access {

// The value, or "" for a missing file, section or key. Names match without regard to case.
QString Read(const QString& fileName, const QString& section, const QString& key);

// Writes the value, creating the file, section or key as needed.
void Write(const QString& fileName, const QString& section, const QString& key, const QString& value);

}  // namespace settings_access
