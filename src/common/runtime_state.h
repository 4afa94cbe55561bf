#pragma once
// The small run-time state that the windows share: the six configured folders, the
// data file and prefecture in use, the last pick-list result and the PDF folder.

#include "platform/vb/variant.h"

#include <QString>

#include <cstdint>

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
    QString CurrentPrefectureName;
    int DefaultPrefectureCode = 0;
    QString DefaultPrefectureName;
    QString CurrentSiteKey;

    // The last pick-list result.
    vb::Variant LookupCode;
    vb::Variant LookupName;

    QString PdfOutputPath;

    // 1 while a window that replaces site records in bulk is open (the backup and
    // restore window of a data file); the site-record load and save then take
    // nothing from the site-record window's fields.
    int SiteBatchImportActive = 0;

    // The main menu's last button (its tab on the next opening) and what the title
    // check found: era code + year, era name + year, the appraiser's code.
    std::int16_t LastMenuIndex = 0;
    std::int32_t TitleYear = 0;
    QString TitleYearText;
    std::int32_t TitleAppraiserNo = 0;
};

// The one shared state of the running program.
RuntimeState& State();

// Back to the state of a program that has just started (tests).
void ResetState();

}  // namespace kelst
