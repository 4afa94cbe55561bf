#include "common/data_file_folder.h"

#include "common/paths.h"
#include "common/runtime_state.h"

namespace kelst {

QString DataFileFolder(int dataFileNumber)
{
    return ZkGlobal::AddTrailingBackslash(State().DataFolder) + QStringLiteral("%1").arg(dataFileNumber, 4, 10, QLatin1Char('0'));
}

QString CurrentDataFileFolder() { return DataFileFolder(State().CurrentDataFileNumber); }

}  // namespace kelst
