#pragma once
// The application folder: where the shipped Kihon, Cor_V8, Map, CsvTemplate and
// kakaku folders and the application's settings files live. It is
// $KELST_APP_FOLDER when set, otherwise the per-user data folder of kelst.

#include "common/stored_name.h"

#include <QString>

namespace app {

// The folders shipped in resources/ and seeded into the application folder, each
// spelt only here.
inline constexpr kelst::StoredName kBaseMastersFolderName = u"Kihon";  // the masters the start installs
// Its sets, each installed into its configured folder and stamped under its name.
inline constexpr kelst::StoredName kSentenceSetName = u"Bun";
inline constexpr kelst::StoredName kCodeSetName = u"Code";
inline constexpr kelst::StoredName kNumberSetName = u"Mst";
inline constexpr kelst::StoredName kFormsFolderName = u"Cor_V8";             // the report forms
inline constexpr kelst::StoredName kMapFolderName = u"Map";                  // the map page and its files
inline constexpr kelst::StoredName kCsvTemplateFolderName = u"CsvTemplate";  // CSV templates (Imp, Exp, ZeVed)
inline constexpr kelst::StoredName kPublishedPricesFolderName = u"kakaku";   // the published land prices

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
