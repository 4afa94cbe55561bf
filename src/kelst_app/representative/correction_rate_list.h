#pragma once
// The correction-rate list (時点修正率一覧表) of one municipality: its sites eight to a
// landscape page with memo prices, the three time-point correction rates and the
// dates of their periods, and by choice the corrected prices or the representative
// appraiser's opinion; one print job a call.

#include "pricelist/appraisal_price_list.h"
#include "pricelist/price_list_pages.h"
#include "print/MduPrint_V7.h"
#include "print/cell_text.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace representative {

// One of the seven date slots of the page head: era name, era year ("元" for 1),
// month and day.
struct DateSlot {
    QString era;
    QString year;
    QString month;
    QString day;
};

// The time point (1 January of the era year) and the from and to dates of the three
// correction periods; with the method flag every period starts at the time point.
// Each slot takes its era from its own Western date. All empty for an era year 0 or
// an era the system does not know.
std::array<DateSlot, 7> RateListDateSlots(const QString& era, std::int16_t eraYear, bool priceTimesEachRate);

// True when the municipality's correction method is "標準価格×各修正率": the
// memo-price window's option "ロックする（規定値）" is not switched off in
// Kelst<ccc>.ini, and the title file's municipality row names that method.
bool UsesPriceTimesEachRate(double municipalityNumber);

// The site-number text of a row: "12", CR LF, six blanks, "3 － 4" and the other forms.
QString RateListSiteNumber(const QString& text, double first, double second);
// The same in two parts: the text, which gives way where the cell is short of room,
// and the numbers, printed whole (under it where the text is followed by a line break).
MduPrint_V7::CellText RateListSiteNumberParts(const QString& text, double first, double second);

// 0 "印刷しない", 1 "価格を印刷", 2 "備考を印刷".
enum class Remarks { None = 0, Prices = 1, Opinion = 2 };

struct RateListRequest {
    QString reportKey = QStringLiteral("kl_prn_03");
    double municipalityNumber = 0;
    QString municipalityName;
    Remarks remarks = Remarks::None;
    // The sites in print order; empty: every site of the municipality's site records.
    std::vector<pricelist::ListSite> sites;
    bool sitesGiven = false;
};

// Prints the list; the first and last page are clamped in place. No site: the
// warning "<name>の印刷対象データは存在しません！" and no job. A missing form ends the
// job and names the form.
kl_print::PriceListOutcome PrintTimeCorrectionRateList(const kl_print::PriceListCaller& caller,
                                                       const RateListRequest& request, std::int16_t& firstPage,
                                                       std::int16_t& lastPage, MduPrint_V7::PrintKind kind);

}  // namespace representative
