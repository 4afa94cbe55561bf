#pragma once
// The municipality list of the exchange windows: a grid of five columns (the tick,
// the municipality number and name, the subcommittee or block number and name),
// filled from the title database's rows 1 to 150, one grid row per municipality
// without gaps; the ticks kept in the data file's Kelst.ini under the window's
// section as Siku<ccc>.

#include "exchange/exchange_context.h"

#include <QString>

#include <vector>

namespace grid {
class SpreadGrid;
}

namespace exchange {

// Captions, widths, the check-box column and the locked columns 2 to 5.
void SetUpMunicipalityGrid(grid::SpreadGrid* g);

// Empties the grid and lists the municipalities of the open data file's
// kl_01.MDB, every row unticked. Warns "初期設定を先に行ってください！" when the file
// is missing. read, when given, receives the title record (row 1 of 主テーブル)
// before the list is read; without a title record the list stays empty. Returns
// the number of rows listed.
struct TitleFields {
    double prefectureCode = 0;
    QString prefectureName;  // right-trimmed
    double appraiserNumber = 0;
    QString appraiserName;  // right-trimmed
    bool found = false;
};
int LoadMunicipalities(grid::SpreadGrid* g, TitleFields* title = nullptr);

// The cell's text ("" for an empty cell).
QString GridText(const grid::SpreadGrid* g, int col, int row);
bool IsTicked(const grid::SpreadGrid* g, int row);
void SetTick(grid::SpreadGrid* g, int row, bool ticked);
// Every row ticked or unticked.
void SetAllTicks(grid::SpreadGrid* g, bool ticked);
// Ticks every unticked row from first to last (nothing when first > last).
void TickRange(grid::SpreadGrid* g, int first, int last);

// The rows top to bottom, as the runs take them.
std::vector<MunicipalityRow> MunicipalityRows(const grid::SpreadGrid* g);

// The ticks of the rows from and to the data file's Kelst.ini, section given: a
// row is ticked when its Siku<ccc> reads the number 1.
void RestoreTicks(grid::SpreadGrid* g, const QString& section);
void SaveTicks(const grid::SpreadGrid* g, const QString& section);

// The data file's Kelst.ini, and the application folder's.
QString DataFileIniPath();
QString AppIniPath();

}  // namespace exchange
