#pragma once
// Where a data file's databases, settings and work files live: a folder of the
// data folder named by the data file's number.

#include "common/stored_name.h"

#include <QString>

namespace kelst {

// The data files the data-file list holds: numbers 1 to 300.
constexpr int kDataFileCount = 300;

// The name of a data file's folder: its number in four digits ("0012").
QString DataFileFolderName(int dataFileNumber);

// The folder of a data file: the data folder plus DataFileFolderName.
QString DataFileFolder(int dataFileNumber);

// The folder of the open data file (State().CurrentDataFileNumber).
QString CurrentDataFileFolder();

// The title file of a data file (title record, municipalities, appraisers), the one
// spelling of its name.
inline constexpr StoredName kTitleFileName = u"kl_01.MDB";

// kTitleFileName in the data file's folder.
QString TitleFilePath(const QString& dataFileFolder);

// The other database files of a data file's folder, and the list of data files in
// the data folder, each name spelt only here (found regardless of letter case).
inline constexpr StoredName kFileListName = u"kl_FILE.MDB";             // the data folder's list
inline constexpr StoredName kChangeRateStoreName = u"kl_05.MDB";        // grid cells of kl_05
inline constexpr StoredName kRankListStoreName = u"kl_07.MDB";          // grid cells of kl_07
inline constexpr StoredName kBlockRankStoreName = u"kl_072.MDB";        // grid cells of kl_072
inline constexpr StoredName kContactPairsName = u"kl_opt1.MDB";         // neighbour pairs
inline constexpr StoredName kBenchmarkSitesName = u"kl_opt2.MDB";       // registered benchmark sites
inline constexpr StoredName kNeighbourPricesName = u"kl_opt3.MDB";      // the price list's side values
inline constexpr StoredName kBoundaryPairsName = u"kl_ken_03.MDB";      // boundary price pairs
inline constexpr StoredName kPrintPatternsName = u"kl_Ken_02_Pat.MDB";  // saved list patterns

}  // namespace kelst
