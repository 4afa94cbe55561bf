#pragma once
// Preparing the configured folders and the installed master sets: at start-up and
// again after the folder settings are saved.

#include <QString>

class kl_st;

namespace kelst {

// The program's start: the splash, the configured folders, their preparation, then
// the main frame (maximised when Shift is held as the splash closes). The frame
// deletes itself when it closes.
void Main();

// Creates every configured folder that is missing, with the levels above it. -1
// when all exist afterwards, 0 when at least one could not be made.
int CreateConfiguredFolders();

// Folders, master sets and the once-only fixes, in the order start-up needs them.
// Progress goes to the splash window, shown or not.
void PrepareDataFolders();

// Installs the sets Bun, Code and Mst from the application's Kihon folder, each
// only when the one before succeeded.
void InstallMasters(kl_st* progress);

// Installs one set into its configured folder when the installed set is older
// than the program: the files a newer set replaces (by thresholds) make way for
// the shipped ones, the user's going to the trash or staying under a visible name,
// as a box says; such a file the set does not ship stays, brought to the current
// layout with its rows. Missing files are copied, existing ones never overwritten.
// -1 when installed or already current; 0 after a failure message (the set is not
// stamped then).
int InstallMasterFolder(const QString& kihonFolder, const QString& setName, kl_st* progress);

// Copies the .MDB files of the source folder that the target lacks. The names of
// the files that could not be copied are returned.
QStringList CopyMasterFiles(const QString& sourceFolder, const QString& targetFolder, kl_st* progress);

}  // namespace kelst
