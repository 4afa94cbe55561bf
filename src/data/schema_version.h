#pragma once
// Schema version stamps: the eight-digit program version under key Ver of the
// section named after a database file, in the Kelst.ini of the folder that holds it.

#include <QString>

namespace kelst {

// The stamp of this program: major "0000", minor "00", revision "00" ("20251101").
QString ProgramSchemaStamp();

// The folder whose Kelst.ini holds the stamps of a data file's databases: DataFolder
// for 0, DataFolder\NNNN otherwise.
QString DatabaseVersionFolder(int dataFileNumber);

// Writes the program's stamp under the key (the file name as the caller spells it;
// sections match without regard to letter case). A folder that does not exist, or a
// file that cannot be written, loses the stamp without a report.
void WriteDatabaseVersion(int& dataFileNumber, const QString& key);

// Writes the program's stamp for a file this program made or copied in the current
// layout (a shipped master put in place, a new data-file list), in the Kelst.ini of
// the file's folder under its name, so that no later start rebuilds it. As above, a
// stamp that cannot be written is lost without a report.
void StampCurrentLayout(const QString& fullPath);

// The stamp of a file name in the Kelst.ini of a folder; "" when there is none.
QString ReadDatabaseVersion(const QString& folder, const QString& key);

// Whether a file with this stamp is up to date for the required date: never for an
// empty required date; otherwise when the stamp is not below the date, comparing
// the texts by code value (an empty stamp is below every date).
bool IsSchemaUpToDate(const QString& stamp, const QString& requiredDate);

}  // namespace kelst
