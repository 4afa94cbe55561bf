#pragma once
// The standard-site record sheet (標準宅地調書): one page per site, filled from the
// site's rows in the municipality's site-record file, on the landscape H21 form
// (kl_02_1) or the portrait H23 form (Zkkl_02_1) with the road and straight-line
// markers of its access block. The layout dispatch chooses the form by the layout
// the calling window offers. Each call adds at most one page to the print job its
// caller has begun and will end.

#include "print/MduPrint_V7.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace records {

// The window a sheet is printed for, as the sheets read it.
class SheetForm {
public:
    virtual ~SheetForm() = default;
    // The report key under which paper and zoom are read.
    virtual QString Name() const = 0;
    virtual int Youshiki() const = 0;
    virtual int YOUSHIKI_H21() const = 0;
    virtual int YOUSHIKI_H23() const = 0;
    // The value of the window's check box Check<index> (1 ticked); nothing when the
    // window has no such box, which the sheets read as ticked.
    virtual std::optional<int> CheckValue(int index) const = 0;
};

}  // namespace records

namespace kl_print {

// How one site's sheet went.
enum class RecordSheetOutcome {
    Printed,          // the page went into the job
    SiteFileMissing,  // the municipality has no site-record file: named to the user, no page
    JobEnded,         // the report form is missing or the job could not start: abandoned and said
    NoSheet,          // the form's layout is neither sheet
};

// Prints the site on the sheet of the form's layout: H21 when Youshiki equals
// YOUSHIKI_H21, H23 when it equals YOUSHIKI_H23, else nothing.
RecordSheetOutcome PrintSiteRecordByLayout(const records::SheetForm& form, double municipalityNo,
                                           const QString& municipality, const QString& siteNumber, double siteNumber1,
                                           double siteNumber2, std::int16_t locationFlag, MduPrint_V7::PrintKind kind);

// One site on the landscape sheet; a missing form or site-record file is told to the
// user, every other failure is absorbed.
RecordSheetOutcome PrintSiteRecordSheetH21(const records::SheetForm& form, double municipalityNo,
                                           const QString& municipality, const QString& siteNumber, double siteNumber1,
                                           double siteNumber2, std::int16_t locationFlag, MduPrint_V7::PrintKind kind);

// One site on the portrait sheet; as the landscape sheet.
RecordSheetOutcome PrintSiteRecordSheetH23(const records::SheetForm& form, double municipalityNo,
                                           const QString& municipality, const QString& siteNumber, double siteNumber1,
                                           double siteNumber2, std::int16_t locationFlag, MduPrint_V7::PrintKind kind);

}  // namespace kl_print
