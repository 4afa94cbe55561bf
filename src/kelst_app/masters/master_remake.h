#pragma once
// The master folder brought to the program's layout: the numbered masters rebuilt
// to the 2025 layout and every database of the folder remade once per program
// version, the splash's meter (kl_st) following the files. Run at start-up and by
// the migration from the earlier edition.

#include "common/stored_name.h"

#include <QString>

class kl_st;

namespace kelst {

// The section of the master folder's ZkSystem.ini that records the remake, and the
// stamp of a master set installed fresh (it needs no remake).
inline constexpr kelst::StoredName kMasterRemakeSection = u"ReMake";
inline constexpr kelst::StoredName kFreshMasterRemakeStamp = u"202500110001";

// Rebuilds the numbered masters 011-016 that are present to the 2025 layout, then
// remakes the master folder once. The argument is not used.
void UpgradeMasters2025(kl_st* progress = nullptr);

// Remakes every database of the master folder (kind "2") once per program
// version: each is rebuilt and compacted; a database that cannot be remade keeps
// its old file and is reported. The folder is stamped with the program's stamp.
// The number of databases remade.
qint16 RemakeMasterFolder(const QString& version, const QString& kind);
}  // namespace kelst
