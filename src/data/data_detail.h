#pragma once
// Helpers the schema procedures share: the folders behind a folder selector, the
// stamp of a file as stored, and the file operations of a rebuild.

#include <QString>

#include <cstdint>
#include <optional>

namespace kelst::detail {

// The folder a selector names: -2 TextMasterFolder, -1 MasterFolder, otherwise the
// folder of that data file (DataFolder itself for 0).
QString SelectorFolder(std::int32_t selector);

// Kelst.ini of a folder.
QString KelstIniOf(const QString& folder);

// The stamp of a file as stored (nullopt when there is none), and putting back a
// stamp read that way (nullopt removes it).
std::optional<QString> ReadStamp(const QString& folder, const QString& fileName);
void RestoreStamp(const QString& folder, const QString& fileName, const std::optional<QString>& stamp);

// A database file and the journal files the engine keeps beside it.
bool RemoveDatabaseFile(const QString& path);
// Renames a database file with its write-ahead log (a shared-memory index beside it
// is dropped); false when the source is missing, the target exists or the rename
// fails.
bool RenameDatabaseFile(const QString& from, const QString& to);

}  // namespace kelst::detail
