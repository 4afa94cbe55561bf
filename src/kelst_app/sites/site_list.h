#pragma once
// The list of a municipality's standard sites beside the site-record window: 19
// columns, one row per site, in order of 整理番号 within the municipality. Columns 13,
// 2, 4, 5 and 6 carry a row's site key.

#include "common/runtime_state.h"
#include "platform/vb/variant.h"

#include <QString>

#include <array>
#include <vector>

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

// The filter of the list as the list window's filter panel holds it: the code boxes
// by their index (0 市区町村№, 1 a pick of 標準宅地番号, 2 標準宅地番号１, 3 標準宅地番号２,
// 4 用途区分№, 5 分科会№, 6 担当鑑定士№, 7 a pick of 所在及び地番, 8 a pick of 課税用途区分)
// and the text boxes by theirs (0 市区町村, 1 標準宅地番号, 2 用途区分, 3 分科会,
// 4 担当鑑定士, 5 所在及び地番, 6 課税用途区分). Codes 1, 7 and 8 only serve to pick a
// text; they restrict nothing.
struct SiteFilter {
    static constexpr int kNumbers = 9;
    static constexpr int kTexts = 7;
    std::array<double, kNumbers> number{};
    std::array<QString, kTexts> text;

    // A filter of the municipality's number alone.
    static SiteFilter OfMunicipality(double municipalityNo);
};

// The query of a filter: SQL with a placeholder for every condition, and the values.
struct SiteSearch {
    QString sql;
    std::vector<vb::Variant> params;
};

// Every code other than 0 and every text not empty once right-trimmed gives one
// condition: equality, but a part of 所在地番 for the location text, matched
// literally (the pattern's wildcards taken as plain characters). Sites come in the
// order of 市区町村№, 市区町村, 整理番号 and the site number. With a memo table (a table
// linked from the memo-price file) each row also reads that site's 今回標準価格A,
// Null when the site has no memo row.
SiteSearch BuildSiteSearch(const SiteFilter& filter, const QString& memoTable = QString());

// The site-record window keeps the filter of the last pick in copy mode in a hidden
// grid of 4 columns and 7 rows, one row per filter row: (1, r) the code, (2, r) the
// text, and row 2 also 標準宅地番号１ and ２ in columns 3 and 4. Writing empties the
// grid first; reading takes each number from its cell's text (an empty grid reads
// as no filter at all).
void WriteHandOverFilter(grid::SpreadGrid* grid, const SiteFilter& filter);
SiteFilter ReadHandOverFilter(const grid::SpreadGrid* grid);

// Fills the list with the sites of the municipality's file (the file of
// fileMunicipalityNo) that the filter lets through, one row per site, and their memo
// price (今回標準価格A of kl_<ccc>_m.MDB; empty for none or 0), the first row made
// active. A municipality without a site-record file shows "データが存在しません！"
// and leaves the rows as they were; false then, and when the file could not be read.
bool FillSiteList(grid::SpreadGrid* grid, double fileMunicipalityNo, const SiteFilter& filter);
// Every site of the municipality.
bool FillSiteList(grid::SpreadGrid* grid, double municipalityNo);

// The five key cells of a list row (columns 13, 2, 4, 5 and 6; an empty number cell
// counts as 0).
kelst::SiteKey SiteListRowKey(const grid::SpreadGrid* grid, int row);

}  // namespace sites
