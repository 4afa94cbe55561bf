#pragma once
// The six configured folders, kept in section KAN_SETFOLDER of SETFOLDER.Ini in the
// application folder and held in the shared run-time state while the program runs.

namespace DAV_EVI {

// Reads the six folders into kelst::State(); a missing or empty key gives the
// default (the application folder, or a folder named under it). -1 when
// SETFOLDER.Ini exists, 0 when it does not; the six folders are set either way.
int LoadFolderSettings();

// Writes the six default folders into SETFOLDER.Ini; the run-time state is not changed.
void WriteDefaultFolderSettings();

}  // namespace DAV_EVI
