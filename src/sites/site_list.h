#pragma once
// The list of a municipality's standard sites beside the site-record window: 19
// columns, one row per site, in order of 整理番号 within the municipality. Columns 13,
// 2, 4, 5 and 6 carry a row's site key.

#include <QString>

namespace grid {
class SpreadGrid;
}

namespace sites {

constexpr int kSiteListCols = 19;

// Columns of the list.
enum SiteListCol : int {
    kListMark = 1,
    kListMunicipality = 2,
    kListOrderNumber = 3,
    kListSiteNumber = 4,
    kListSiteNumber1 = 5,
    kListSiteNumber2 = 6,
    kListShortName = 7,
    kListUseClass = 8,
    kListTaxUseClass = 9,
    kListBlock = 10,
    kListAppraiser = 11,
    kListLocation = 12,
    kListMunicipalityNo = 13,
    kListAddress = 14,
    kListConfirmed = 15,
    kListLatitude = 16,
    kListLongitude = 17,
    kListGeoAddress = 18,
    kListPrice = 19,
};

// Column count, header captions, cell types and widths of the list.
void SetUpSiteListGrid(grid::SpreadGrid* grid);

// Fills the list with every site of the municipality and its memo price (今回標準価格A
// of kl_<ccc>_m.MDB; empty for none or 0), the first row made active. A municipality
// without a site-record file shows "データが存在しません！" and leaves the rows as they
// were; false then, and when the file could not be read.
bool FillSiteList(grid::SpreadGrid* grid, double municipalityNo);

}  // namespace sites
