#pragma once
// What the memo-price print runs share: the row-kind condition of the study-object
// list, the PDF file of each municipality, the joined names of a municipality's
// evaluators, and the reports of other subsystems the runs hand a municipality to.

#include "pricelist/appraisal_price_list.h"
#include "print/MduPrint_V7.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace pricelist {

// The nine review-point kinds in the order of the dialog's boxes.
inline constexpr int kRowKindCount = 9;
const std::array<QString, kRowKindCount>& RowKinds();

// (( 主テーブル.行種別='●公示地同一') OR ( 主テーブル.行種別='主要接点')) for the ticked
// kinds; "" when none is ticked.
QString BuildRowKindFilter(const std::array<bool, kRowKindCount>& ticked);

// The PDF file of one municipality of a run: the chosen file itself when the run
// prints one municipality; with several, the chosen name with "_" and the
// municipality's number in three digits before ".pdf", so that no file overwrites
// another.
QString PdfPathForMunicipality(const QString& chosenPath, double municipalityNumber, bool severalMunicipalities);

// The evaluators' names that are not empty, trimmed, joined by "，" with a line break
// (CR LF) after every third name.
QString JoinAppraiserNames(const std::array<QString, 10>& names);

// A municipality handed to a report of another subsystem.
struct MunicipalityReportCall {
    QString callerName;
    int style = 0;
    std::int16_t firstPage = 0;
    std::int16_t lastPage = 0;
    double municipalityNumber = 0;
    QString municipalityName;
    int part = 0;
    MduPrint_V7::PrintKind kind = MduPrint_V7::kPrinter;
    QString rowKindFilter;
    // The sites to print, in this order (the dialog of marked sites gives them);
    // empty: every site of the municipality.
    std::vector<ListSite> sites;
    // The calling dialog's work grid, meter and window.
    kl_print::PriceListCaller caller;
    // The calling dialog's choices for the spreadsheet export: the use-class column
    // and where the serial numbers come from.
    UseClassColumn useClass = UseClassColumn::Print;
    SerialSource serial = SerialSource::Position;
    int rateRemarks = 0;  // the correction-rate list's remarks column: 0 none, 1 prices, 2 remarks
};
// Returns the pages it put out (a spreadsheet export counts as one).
using MunicipalityReport = std::function<int(const MunicipalityReportCall&)>;

// The reports the memo-price print dialog also starts; a report not set here is not
// part of the program yet and the dialog offers its command disabled.
struct OtherMunicipalityReports {
    MunicipalityReport studyPriceList;          // styles 6, 7 and the row-kind print
    MunicipalityReport timeCorrectionRateList;  // style 16
    MunicipalityReport exportPriceList;         // the spreadsheet export
};
OtherMunicipalityReports& OtherReports();

}  // namespace pricelist
