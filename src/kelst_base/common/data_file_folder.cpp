/*
 * Builds the paths of the numbered data folders and their title file from the data folder held in
 * State(), without checking that they exist.
 */
#include "platform/outside_headers.h"

#include "common/data_file_folder.h"

#include "common/paths.h"
#include "common/runtime_state.h"

namespace kelst {

QString DataFileFolderName(int dataFileNumber)
{
    // Pads with zeros but never cuts: 300 gives "0300", 12345 keeps five digits.
    return QStringLiteral("%1").arg(dataFileNumber, 4, 10, QLatin1Char('0'));
}

QString DataFileFolder(int dataFileNumber)
{
    return ZkGlobal::AddTrailingBackslash(State().DataFolder) + DataFileFolderName(dataFileNumber);
}

QString CurrentDataFileFolder() { return DataFileFolder(State().CurrentDataFileNumber); }

QString TitleFilePath(const QString& dataFileFolder)
{
    return ZkGlobal::AddTrailingBackslash(dataFileFolder) + kTitleFileName;
}

}  // namespace kelst
