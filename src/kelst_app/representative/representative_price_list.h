#pragma once
// The representative price list: the chosen key, large-representative and
// representative sites ten to a page, each ten as a list page (prices, with the
// sites' review rows on request) and a site page (parcel, road, services, transport
// and zoning), in one print job.

#include "pricelist/appraisal_price_list.h"
#include "pricelist/price_list_layout.h"
#include "pricelist/price_list_pages.h"
#include "print/MduPrint_V7.h"

#include <vector>

namespace jet {
class Database;
}

namespace representative {

// The y of slot k (1 … 10): the row bands are 1200 high from 5400.
inline int RowTop(int slot) { return 5400 + 1200 * (slot - 1); }

// Prints the sites in list order. The options give the report key (paper and zoom),
// the part (0 both, 1 list pages, 2 site pages) and the dialog's choices; the title
// time point is read from the data file's Kelst.ini. The meter's maximum is 2n for
// both parts, else n. A missing form ends the job and names the form.
kl_print::PriceListOutcome PrintRepresentativePriceList(const kl_print::PriceListCaller& caller,
                                                        const pricelist::PriceListOptions& options,
                                                        const std::vector<pricelist::ListSite>& sites,
                                                        MduPrint_V7::PrintKind kind);

// The review rows of a site with a kind, in 行番号 order, from the open study-point
// file. The site number is bound, so a number holding an apostrophe finds its rows
// too; a failing query gives no rows.
std::vector<pricelist::StudyRow> ReadReviewRows(jet::Database& study, const kelst::SiteKey& key);

// The label of a site's group kind: "(基準宅地)", "(大代表)", "(代表)", else "".
QString GroupLabel(int groupKind);

}  // namespace representative
