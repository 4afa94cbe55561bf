#pragma once
// The group sheet (標準地群調書) of one large representative: its part of the group
// tree drawn as boxes, 15 a portrait page, with site texts from the site records and
// prices from the memo prices, on the form "kl_08".

#include "print/MduPrint_V7.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace grid {
class SpreadGrid;
}

namespace kl_print {

// One row of a sheet's work list, in group-code order.
struct GroupSheetRow {
    int groupClass = 0;
    QString siteNumber;
    double siteNumber1 = 0;
    double siteNumber2 = 0;
    QString code;
};

// What a sheet run asks of the sheet: the caller's name (the key of its paper and
// zoom) and, when given, the grid the work list is shown in.
struct GroupSheetCaller {
    QString name = QStringLiteral("kl_prn_08");
    grid::SpreadGrid* workList = nullptr;
};

enum class SheetOutcome {
    Printed,   // the sheet's pages went into the job (or the group file was missing)
    JobEnded,  // the form is missing: the job was abandoned and the user told; stop the run
};

// Prints the sheet of the large representative whose group code is given into the
// current job, beginning the job when PrintJobOpen() is false. The ratio flag 1
// adds each site's current price as a percentage of the large representative's.
SheetOutcome PrintSiteGroupSheet(const GroupSheetCaller& caller, double municipalityNumber,
                                 const QString& municipalityName, const QString& groupCode, MduPrint_V7::PrintKind kind,
                                 std::int16_t ratioFlag);

// The group of the code, read from the group file: the large representative, its
// own members, then each representative with its members ("" prefix characters are
// compared as text). Empty when the file is missing.
std::vector<GroupSheetRow> ReadSheetGroup(const QString& groupFilePath, const QString& groupCode);

}  // namespace kl_print
