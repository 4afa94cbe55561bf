#pragma once
// Work files: texts, CSV files, archives, lists and numbered pieces that collect in
// a data file's folder, and everything in the application's TMP and ZIP folders.
// Databases and settings files are never touched.

#include <QString>

namespace kelst {

// Deletes the work files of the folder ("" = the open data file's folder); with
// alsoAppFolders -1 the files of the application's TMP and ZIP folders too. A file
// named ZIP in the application folder always goes. Returns -1.
int DeleteWorkFiles(const QString& folder, int alsoAppFolders);

// Once per data folder: the work files of every data file, stamped in the data
// folder's ZkSystem.ini.
void PurgeWorkFilesOnce();

}  // namespace kelst
