#pragma once
// The appraisal price list (鑑定評価価格一覧表) of one municipality, and the list of
// extracted key and representative sites: each one print job of its own over the
// shared page renderer.

#include "pricelist/price_list_pages.h"
#include "print/MduPrint_V7.h"

#include <cstdint>
#include <functional>
#include <vector>

class QProgressBar;
class QWidget;

namespace grid {
class SpreadGrid;
}

namespace kl_print {

// What a list routine uses of the dialog that calls it: the work grid the list is
// written into, the progress meter and the window repainted after every site (each
// may be null).
struct PriceListCaller {
    grid::SpreadGrid* workGrid = nullptr;
    QProgressBar* meter = nullptr;
    QWidget* window = nullptr;
};

struct PriceListOutcome {
    int pagesOut = 0;
    bool formMissing = false;  // the job was abandoned and the user told which form
    bool noData = false;       // no site: the user was told, no job began
};

// Every site of the municipality's site-record file, in print order (市区町村№,
// 市区町村, 整理番号, then the site number), numbered from 1.
std::vector<pricelist::ListSite> ReadMunicipalitySites(double municipalityNumber);

// Prints the list of the municipality (options: style, part, header texts …) in a job
// of its own. The first and last page are clamped in place.
PriceListOutcome PrintAppraisalPriceList(const PriceListCaller& caller, const pricelist::PriceListOptions& options,
                                         double municipalityNumber, std::int16_t& firstPage, std::int16_t& lastPage,
                                         MduPrint_V7::PrintKind kind);

// The municipality name a marked grid row's site is keyed by in the municipality's
// files (the name its site record stores), by grid row.
using RowMunicipality = std::function<QString(int row)>;

// The sites marked (column 1 "1") in the memo-price grid, in grid order: site number
// from columns 3–5, the municipality name the row's site is keyed by, the grid row as
// the running number.
std::vector<pricelist::ListSite> MarkedSites(const grid::SpreadGrid& memoGrid, double municipalityNumber,
                                             const RowMunicipality& municipalityOfRow);

// Prints the list of the sites marked in the memo-price grid in a job of its own; the
// first and last page are clamped in place (0 and 0: every page). With none marked
// the user is told and nothing prints. Without municipalityOfRow every site is keyed
// by the options' municipality name.
PriceListOutcome PrintAppraisalPriceListOfMarkedSites(const PriceListCaller& caller,
                                                      const pricelist::PriceListOptions& options,
                                                      const grid::SpreadGrid& memoGrid, double municipalityNumber,
                                                      std::int16_t& firstPage, std::int16_t& lastPage,
                                                      MduPrint_V7::PrintKind kind,
                                                      const RowMunicipality& municipalityOfRow = {});

// As PrintAppraisalPriceListOfMarkedSites, for sites a window has read from its own
// grid (ListSite::rowNumber the grid row).
PriceListOutcome PrintAppraisalPriceListOfSites(const PriceListCaller& caller,
                                                const pricelist::PriceListOptions& options,
                                                const std::vector<pricelist::ListSite>& sites, std::int16_t& firstPage,
                                                std::int16_t& lastPage, MduPrint_V7::PrintKind kind);

// Prints the extracted sites (each with its group class) as one list in one job.
PriceListOutcome PrintRepresentativePriceList(const PriceListCaller& caller, const pricelist::PriceListOptions& options,
                                              const std::vector<pricelist::ListSite>& sites,
                                              MduPrint_V7::PrintKind kind);

}  // namespace kl_print
