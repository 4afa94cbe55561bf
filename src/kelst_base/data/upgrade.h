#pragma once
// Bringing old database files to the current layout: a file whose schema stamp is
// below the date its kind requires is renamed to Bak<name>, made anew by the
// creator of its kind, and filled with the old rows, matched field by field by
// name. A failure at any step puts the old file back under its name with its old
// stamp and is reported once.

#include "data/upgrade_progress.h"
#include "platform/jet/jet.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace kelst {

// Upgrades every file of the data file's folder whose kind is upgraded on open,
// showing each file in the progress window's panel (when given) and hiding the
// panel at the end.
void UpgradeFileFolderDatabases(UpgradeProgressWindow* progressWindow, std::int32_t dataFileNumber);

// Upgrades one file: folder is the file's folder when not empty, otherwise the
// folder the selector names (-2 TextMasterFolder, -1 MasterFolder, 0 DataFolder, n
// the folder of data file n); the selector also goes to the creators for their
// stamp. An empty requiredDate rebuilds whatever the stamp says.
// -1 when the file was rebuilt; 0 when it was left as it was.
int UpgradeDatabaseFile(UpgradeProgressWindow* progressWindow, std::int32_t folderSelector, const QString& fileName,
                        const QString& requiredDate, const QString& folder = QString());

}  // namespace kelst

namespace upgrade {

struct Route;

// Makes a new empty file of the routed kind at path with the creator of its kind,
// as the creator stamps it (name is the file's name for the stamp); false, with
// nothing made, when the kind is unknown. Errors of the creator reach the caller.
bool CreateOfKind(const Route& route, std::int32_t selector, const QString& path, const QString& name,
                  jet::DatabasePtr& slot);

// Tests only: called at the named steps of a rebuild ("created" after the creator,
// "open" before the new file and the backup are opened, "copied" after the rows are
// in); what it throws counts as a failure of that step.
void SetStepHook(std::function<void(const char* step)> hook);
}  // namespace upgrade
