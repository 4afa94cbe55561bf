#pragma once
// The application folder: where the shipped Kihon, Cor_V8, Map, CsvTemplate and
// kakaku folders and the application's settings files live. It is
// $KELST_APP_FOLDER when set, otherwise the per-user data folder of kelst.

#include <QString>

namespace app {

// The application folder, without a trailing separator.
QString Folder();

// Overrides the folder (tests); an empty text returns to the default.
void SetFolder(const QString& folder);

// The shipped resources folder the program was built with (or installed beside it).
QString ResourceFolder();

// Copies the shipped resources into the application folder where a file is missing
// or older than the program. Files a user edits (CSV templates) are copied only
// when missing. Returns false when the folder cannot be made.
bool SeedFromResources(const QString& resourceFolder = ResourceFolder());

}  // namespace app
