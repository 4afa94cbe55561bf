#pragma once
// Where a data file's databases, settings and work files live: a folder of the
// data folder named by the data file's number.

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
inline const QString kTitleFileName = QStringLiteral("kl_01.MDB");

// kTitleFileName in the data file's folder.
QString TitleFilePath(const QString& dataFileFolder);

}  // namespace kelst
