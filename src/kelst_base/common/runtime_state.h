#pragma once
// The small run-time state that the windows share: the six configured folders, the
// data file and prefecture in use, the last pick-list result and the PDF folder.

#include "platform/vb/variant.h"

#include <QString>

#include <cstdint>

namespace kelst {

// The five fields that identify a standard site in every per-site table, in the
// order of their primary index.
struct SiteKey {
    double MunicipalityNo = 0;  // 市区町村№
    QString Municipality;       // 市区町村
    QString SiteNumber;         // 標準宅地番号
    double SiteNumber1 = 0;     // 標準宅地番号１
    double SiteNumber2 = 0;     // 標準宅地番号２

    // Whether the key names a site at all: a site number in text or in either number.
    bool HasSiteNumber() const { return !SiteNumber.isEmpty() || SiteNumber1 != 0 || SiteNumber2 != 0; }
    friend bool operator==(const SiteKey&, const SiteKey&) = default;
};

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
    // The site whose record the site-record window shows; saving writes under it.
    SiteKey CurrentSiteKey;
    // While not 0, loading a site does not save the record shown first.
    std::int16_t SiteAutoSaveSuppressed = 0;
    // 1 while a window that imports site records in bulk is open: saving a site
    // record then does nothing.
    std::int16_t SiteBatchImportActive = 0;

    // The last pick-list result.
    vb::Variant LookupCode;
    vb::Variant LookupName;

    QString PdfOutputPath;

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
