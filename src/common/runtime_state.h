#pragma once
// The small run-time state that the windows share: the six configured folders, the
// data file and prefecture in use, the last pick-list result and the PDF folder.

#include "vb/variant.h"

#include <QString>

namespace kelst {

struct RuntimeState {
    // Configured folders (SETFOLDER.Ini).
    QString RootFolder;
    QString DataFolder;
    QString MasterFolder;
    QString TextMasterFolder;
    QString CodeFolder;
    QString CaseMasterFolder;

    int CurrentDataFileNumber = 0;
    int CurrentPrefectureCode = 0;
    int DefaultPrefectureCode = 0;
    QString DefaultPrefectureName;
    QString CurrentSiteKey;

    // The last pick-list result.
    vb::Variant LookupCode;
    vb::Variant LookupName;

    QString PdfOutputPath;
};

// The one shared state of the running program.
RuntimeState& State();

// Back to the state of a program that has just started (tests).
void ResetState();

}  // namespace kelst
