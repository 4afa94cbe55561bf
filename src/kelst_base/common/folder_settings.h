#pragma once
// The six configured folders, kept in section KAN_SETFOLDER of SETFOLDER.Ini in the
// application folder and held in the shared run-time state while the program runs.

#include "common/stored_name.h"

#include <QString>

namespace kelst {

// The default names of the configured folders under the application folder, each
// spelt only here. The upgrade also tells a master folder's kind by them.
inline constexpr StoredName kDefaultDataFolderName = u"DATA";
inline constexpr StoredName kDefaultMasterFolderName = u"MST";
inline constexpr StoredName kDefaultSentenceMasterFolderName = u"BUN";
inline constexpr StoredName kDefaultCodeFolderName = u"CODE";
inline constexpr StoredName kDefaultCaseMasterFolderName = u"MST_KAN";

}  // namespace kelst

namespace DAV_EVI {

// Reads the six folders into kelst::State(); a missing or empty key gives the
// default (the application folder, or a folder named under it). -1 when
// SETFOLDER.Ini exists, 0 when it does not; the six folders are set either way.
int LoadFolderSettings();

// Writes the six default folders into SETFOLDER.Ini; the run-time state is not changed.
void WriteDefaultFolderSettings();

}  // namespace DAV_EVI
