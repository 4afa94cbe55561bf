#pragma once
// Schema version stamps: the eight-digit program version under key Ver of the
// section named after a database file, in the Kelst.ini of the folder that holds it;
// and the twelve-digit stamp of installed master sets.

#include <QString>

#include <cstdint>
#include <optional>

namespace kelst {

// Writes the program's stamp under the key (the file name as the caller spells it;
// sections match without regard to letter case). A folder that does not exist, or a
// file that cannot be written, loses the stamp without a report.
void WriteDatabaseVersion(int& dataFileNumber, const QString& key);

}  // namespace kelst

// What the creators, the upgrade and the start-up share about stamps.
namespace stamps {

// The stamp of this program: major "0000", minor "00", revision "00" ("20251101").
QString ProgramSchemaStamp();

// The program's twelve-digit stamp of installed master sets ("202500110001").
QString ProgramStamp();

// The folder whose Kelst.ini holds the stamps of a data file's databases: DataFolder
// for 0, DataFolder\NNNN otherwise.
QString DatabaseVersionFolder(int dataFileNumber);

// The folder a selector names: -2 TextMasterFolder, -1 MasterFolder, otherwise the
// folder of that data file (DataFolder itself for 0).
QString SelectorFolder(std::int32_t selector);

// Kelst.ini of a folder.
QString KelstIniOf(const QString& folder);

// Writes the program's stamp for a file this program made or copied in the current
// layout (a shipped master put in place, a new data-file list), in the Kelst.ini of
// the file's folder under its name, so that no later start rebuilds it. A stamp that
// cannot be written is lost without a report, as WriteDatabaseVersion's is.
void StampCurrentLayout(const QString& fullPath);

// The stamp of a file name in the Kelst.ini of a folder; "" when there is none.
QString ReadDatabaseVersion(const QString& folder, const QString& key);

// Whether a file with this stamp is up to date for the required date: never for an
// empty required date; otherwise when the stamp is not below the date, comparing
// the texts by code value (an empty stamp is below every date).
bool IsSchemaUpToDate(const QString& stamp, const QString& requiredDate);

// The stamp of a file as stored (nullopt when there is none), and putting back a
// stamp read that way (nullopt removes it).
std::optional<QString> ReadStamp(const QString& folder, const QString& fileName);
void RestoreStamp(const QString& folder, const QString& fileName, const std::optional<QString>& stamp);

}  // namespace stamps
