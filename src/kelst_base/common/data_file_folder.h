#pragma once
// Where a data file's databases, settings and work files live: a folder of the
// data folder named by the data file's number.

#include <QString>

namespace kelst {

// The data files the data-file list holds: numbers 1 to 300.
constexpr int kDataFileCount = 300;

// The folder of a data file: the data folder plus the number in four digits.
QString DataFileFolder(int dataFileNumber);

// The folder of the open data file (State().CurrentDataFileNumber).
QString CurrentDataFileFolder();

}  // namespace kelst
