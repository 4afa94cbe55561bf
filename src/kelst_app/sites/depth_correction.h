#pragma once
// The depth price correction rates by depth band and district class, shown on the
// third page of the site-record window, and the check that marks the rate of the
// standard plot's depth and tax-use class. A standard site is meant to need no
// depth correction, so a marked rate other than 1.00 is pointed out.
//
// Grid positions: column 1 holds the depth bands, columns 2 to 8 the district
// classes; rows 1 to 29 the bands. Column 0 and row 0 are the header cells.

#include <QString>

#include <cstdint>

namespace sites::depth {

constexpr int kFirstClassCol = 2;
constexpr int kLastClassCol = 8;
constexpr int kRows = 29;

// Resting and marking colours (0x00BBGGRR).
constexpr std::uint32_t kWhite = 0x00FFFFFFu;
constexpr std::uint32_t kBandColor = 0x00FFFFC0u;  // the band of 1.00 rates
constexpr std::uint32_t kMarkColor = 0x00C0C0FFu;

// The column whose tax-use classes hold the class (compared exactly); 0 when none.
int ColumnOfClass(const QString& taxUseClass);
// The row whose depth band holds the depth; 0 for a depth between two bands.
int RowOfDepth(double depth);

// The rate of a class column and band row.
double Rate(int col, int row);
// The rate as the grid shows it ("0.95").
QString RateText(int col, int row);
// The band's text in column 1 ("4以上 6未満").
QString BandText(int row);
// The two header rows of a class column (upper and lower text).
QString UpperHeader(int col);
QString LowerHeader(int col);

// The resting colour of a rate cell.
std::uint32_t RestingColor(int col, int row);

// What one check marks: the cell (column and row; 0 for the header cell of the other
// axis; both 0 when nothing is marked), whether the depth row is highlighted as a
// whole (no class column), and whether the "注意！" panel shows.
struct Mark {
    int col = 0;
    int row = 0;
    bool rowHighlight = false;
    bool showPanel = false;
    bool marked() const { return col != 0 || row != 0; }
};
Mark Check(const QString& taxUseClass, double depth);

}  // namespace sites::depth
