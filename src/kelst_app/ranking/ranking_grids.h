#pragma once
// What the two one-municipality ranking windows share of their grids: the
// statistics and sort grid, and the ranking list filled from the loaded sites in
// their present order.

#include "neighbour/list_grids.h"
#include "ranking/ranking_sites.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class QComboBox;
class QEvent;
class QObject;

namespace grid {
class SpreadGrid;
struct ColumnDef;
}  // namespace grid

namespace ranking {

// What the aggregation item changes in a one-municipality ranking window: the
// headings of the current and base price columns (8 and 9 of the list) with their
// prefixes, and, for any item but the standard price, the appraisal columns hidden
// (10, 11 and 13 of the list, 5, 6 and 8 of the statistics grid).
void ShowAggregationItem(grid::SpreadGrid* list, grid::SpreadGrid* statistics, const QString& item,
                         const QString& pricePrefix, const QString& basePricePrefix);

// A mouse button released over the viewport of one of the grids: that grid, and 1
// when exactly Shift was held (else 0); no grid for any other event.
std::pair<grid::SpreadGrid*, int> ReleasedOver(QObject* watched, QEvent* event,
                                               std::initializer_list<grid::SpreadGrid*> grids);

// The 8 × 7 grid of maximum, minimum and average of every price and rate column
// over the whole list, with the sort buttons of rows 4 to 7.
void SetupStatisticsGrid(grid::SpreadGrid* g);
void WriteWholeStatistics(grid::SpreadGrid* g, const std::array<ColumnStatistics, kRankValues>& whole);

// A column of a ranking list: heading, cell type and width in characters.
struct ListColumnHead {
    const char16_t* header;
    int type;
    double width;
};

// The ranking list of a one-municipality ranking window, a heading three rows high:
// only the mark (column 1) can be changed; whole numbers run to ±999999999, with
// separators from the first value (column 8) to column separatedThrough; rates have
// one decimal, in green; the rank (column 2) is dark blue; the last two columns, the
// sort ranks, are hidden.
void SetupRankList(grid::SpreadGrid* g, std::span<const ListColumnHead> columns, int separatedThrough);

// The ranking list of a ranking window across municipalities, with the columns as
// given, a heading two rows high and separators in the price column; the window's
// use-class grid gets the same two-row heading.
void SetupAcrossRankList(grid::SpreadGrid* list, grid::SpreadGrid* useClasses, std::span<const grid::ColumnDef> columns,
                         int priceColumn);

// Columns of a ranking list after the six values; 0 where the list has none.
struct ListColumns {
    int group = 0;
    int bunkakai = 0;
    int appraiser = 0;
    int siteKey = 0;
    int classKey = 0;
    int wholeRank = 0;
    int classRank = 0;
    int count = 0;
};

// Writes the rows (source = index into sites) with their marks and the ranks the
// scope shows into the list, columns 1 to count.
void ShowRankRows(grid::SpreadGrid* g, const ListColumns& columns, const std::vector<RankSite>& sites,
                  const std::vector<RankRow>& rows, const std::vector<QString>& marks, SortScope scope);

// The municipalities and blocks of the title file kl_01.MDB of the data-file folder;
// nothing, after the message, when the file is missing.
std::optional<neighbour::TitleLists> ReadTitleFile(const QString& dataFileFolder);

// The municipalities one after another from firstRow (whatever gaps the title
// file's line numbers have): number, name and, unless blockColumn is 0, block; the
// marks stay on their rows.
void FillMunicipalityRows(grid::SpreadGrid& g, const std::vector<neighbour::TitleMunicipality>& municipalities,
                          int firstRow, int numberColumn, int nameColumn, int blockColumn);

// The blocks into the block choice (left empty, without signals) and column 2 of the
// block grid.
void FillBlocks(QComboBox* choice, grid::SpreadGrid& g, const std::vector<QString>& blocks);

// The non-empty use-class names of the use-class master (trailing blanks cut), in
// its line order, at most limit of them; none when the master is missing.
QStringList UseClassNames(int limit = 50);

}  // namespace ranking
