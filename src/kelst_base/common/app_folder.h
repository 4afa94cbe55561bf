#pragma once
// The application folder: where the shipped Kihon, Cor_V8, Map, CsvTemplate and
// kakaku folders and the application's settings files live. It is
// $KELST_APP_FOLDER when set, otherwise the per-user data folder of kelst.

#include <QString>

namespace app {

// The folders shipped in resources/ and seeded into the application folder, each
// spelt only here.
inline const QString kBaseMastersFolderName = QStringLiteral("Kihon");  // the masters the start installs
// Its sets, each installed into its configured folder and stamped under its name.
inline const QString kSentenceSetName = QStringLiteral("Bun");
inline const QString kCodeSetName = QStringLiteral("Code");
inline const QString kNumberSetName = QStringLiteral("Mst");
inline const QString kFormsFolderName = QStringLiteral("Cor_V8");             // the report forms
inline const QString kMapFolderName = QStringLiteral("Map");                  // the map page and its files
inline const QString kCsvTemplateFolderName = QStringLiteral("CsvTemplate");  // CSV templates (Imp, Exp, ZeVed)
inline const QString kPublishedPricesFolderName = QStringLiteral("kakaku");   // the published land prices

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
