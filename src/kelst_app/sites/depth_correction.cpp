/*
 * Turns a tax use class and a depth into a cell of a fixed rate table, and supplies the texts and
 * colours for showing that table. Check is the entry that joins the parts: the class gives the
 * column, the depth gives the row, and the rate where they meet decides whether the panel shows.
 * Columns and rows count from 1 with the class columns starting at kFirstClassCol, while the
 * arrays count from 0, hence the subtractions throughout. The tables are constant, so calls may
 * come in any order.
 */
#include "platform/outside_headers.h"

#include "sites/depth_correction.h"

#include <array>

namespace sites::depth {

namespace {

struct Band {
    const char16_t* text;
    // Whole hundredths keep the comparison with 100 exact and let the text be formed without
    // rounding.
    std::array<int, 7> hundredths;  // columns 2 to 8
};

// Rows 1 to 29.
const Band kBands[kRows] = {
    {u"4未満", {80, 90, 90, 90, 90, 85, 85}},
    {u"4以上 6未満", {80, 92, 92, 92, 92, 90, 90}},
    {u"6以上 8未満", {84, 94, 95, 95, 95, 93, 93}},
    {u"8以上 10未満", {88, 96, 97, 97, 97, 95, 95}},
    {u"10以上 12未満", {90, 98, 99, 99, 100, 96, 96}},
    {u"12以上 14未満", {91, 99, 100, 100, 100, 97, 97}},
    {u"14以上 16未満", {92, 100, 100, 100, 100, 98, 98}},
    {u"16以上 20未満", {93, 100, 100, 100, 100, 99, 99}},
    {u"20以上 24未満", {94, 100, 100, 100, 100, 100, 100}},
    {u"24以上 28未満", {95, 100, 100, 100, 97, 100, 100}},
    {u"28以上 32未満", {96, 100, 98, 100, 95, 100, 100}},
    {u"32以上 36未満", {97, 100, 96, 97, 93, 100, 100}},
    {u"36以上 40未満", {98, 100, 94, 95, 92, 100, 100}},
    {u"40以上 44未満", {99, 100, 92, 93, 91, 100, 100}},
    {u"44以上 48未満", {100, 100, 90, 91, 90, 100, 100}},
    {u"48以上 52未満", {100, 99, 88, 89, 89, 100, 100}},
    {u"52以上 56未満", {100, 98, 87, 88, 88, 100, 100}},
    {u"56以上 60未満", {100, 97, 86, 87, 87, 100, 100}},
    {u"60以上 64未満", {100, 96, 85, 86, 86, 99, 100}},
    {u"64以上 68未満", {100, 95, 84, 85, 85, 98, 100}},
    {u"68以上 72未満", {100, 94, 83, 84, 84, 97, 100}},
    {u"72以上 76未満", {100, 93, 82, 83, 83, 96, 100}},
    {u"76以上 80未満", {100, 92, 81, 82, 83, 96, 100}},
    {u"80以上 84未満", {100, 90, 80, 81, 82, 93, 100}},
    {u"84以上 88未満", {100, 88, 80, 80, 82, 93, 100}},
    {u"88以上 92未満", {100, 86, 80, 80, 81, 90, 100}},
    {u"92以上 96未満", {99, 84, 80, 80, 81, 90, 100}},
    {u"96以上 100未満", {97, 82, 80, 80, 81, 90, 100}},
    {u"100以上", {95, 80, 80, 80, 80, 90, 100}},
};

// Each band row r from 2 to 28 holds the depths lower[r] to upper[r] (both in the
// band): a depth between two bands, such as 5.995, holds none.
const double kLower[kRows] = {0,  4,  6,  8,  10, 12, 14, 16, 20, 24, 28, 32, 36, 40, 44,
                              48, 52, 56, 60, 64, 68, 72, 76, 80, 84, 88, 92, 96, 100};
// The first and last entries are placeholders: RowOfDepth settles rows 1 and 29 before it reads
// these bounds.
const double kUpper[kRows] = {0,     5.99,  7.99,  9.99,  11.99, 13.99, 15.99, 19.99, 23.99, 27.99,
                              31.99, 35.99, 39.99, 43.99, 47.99, 51.99, 55.99, 59.99, 63.99, 67.99,
                              71.99, 75.99, 79.99, 83.99, 87.99, 91.99, 95.99, 99.99, 0};

// The rows of each class column's band of 1.00 (columns 2 to 8).
const int kBandFirst[7] = {15, 7, 6, 6, 5, 9, 9};
// These rows repeat what kBands already says, so a changed rate of 100 there must be carried over
// here. The second class column, for example, holds 100 from row 7 to row 15.
const int kBandLast[7] = {26, 15, 10, 11, 9, 18, 29};

// The two header texts are for display only; matching uses the full names in classes, where
// nullptr marks an unused second name.
struct ClassColumn {
    const char16_t* upper;
    const char16_t* lower;
    const char16_t* classes[2];
};
const ClassColumn kColumns[7] = {
    {u"高度商業地区", u"Ⅰ", {u"高度商業地区Ⅰ", nullptr}},
    {u"", u"Ⅱ", {u"高度商業地区Ⅱ", nullptr}},
    {u"繁華街地区", u"", {u"繁華街地区", nullptr}},
    {u"普通商業地区", u"併用住宅地区", {u"普通商業地区", u"併用住宅地区"}},
    {u"普通住宅地区", u"家内工業地区", {u"普通住宅地区", u"家内工業地区"}},
    {u"中小工場地区", u"", {u"中小工場地区", nullptr}},
    {u"大工場地区", u"", {u"大工場地区", nullptr}},
};

bool isClassCell(int col, int row) { return col >= kFirstClassCol && col <= kLastClassCol && row >= 1 && row <= kRows; }

}  // namespace

int ColumnOfClass(const QString& taxUseClass)
{
    // The whole name must match exactly: 高度商業地区 without its numeral finds no column and gives 0.
    // Two classes may share a column, as 普通商業地区 and 併用住宅地区 do.
    for (int i = 0; i < 7; ++i)
        for (const char16_t* c : kColumns[i].classes)
            if (c && taxUseClass == QString::fromUtf16(c)) return kFirstClassCol + i;
    return 0;
}

int RowOfDepth(double depth)
{
    // The open-ended rows come first, so a zero or negative depth also lands in row 1. A depth of
    // 30 passes both tests and stops at row 11, whose bounds are 28 and 31.99.
    if (depth < 4) return 1;
    if (depth >= 100) return kRows;
    for (int r = 2; r < kRows; ++r)
        if (depth >= kLower[r - 1] && depth <= kUpper[r - 1]) return r;
    return 0;
}

double Rate(int col, int row)
{
    // A cell outside the class area gives 0, which no table cell holds, so 0 can be told from a
    // rate. Column 4, row 13 holds 94 and gives 0.94.
    return isClassCell(col, row) ? kBands[row - 1].hundredths[col - kFirstClassCol] / 100.0 : 0;
}

QString RateText(int col, int row)
{
    if (!isClassCell(col, row)) return QString();
    const int h = kBands[row - 1].hundredths[col - kFirstClassCol];
    // The remainder is padded to two digits, so 100 becomes 1.00 rather than 1.0.
    return QStringLiteral("%1.%2").arg(h / 100).arg(h % 100, 2, 10, QChar(u'0'));
}

QString BandText(int row) { return row >= 1 && row <= kRows ? QString::fromUtf16(kBands[row - 1].text) : QString(); }

QString UpperHeader(int col)
{
    return col >= kFirstClassCol && col <= kLastClassCol ? QString::fromUtf16(kColumns[col - kFirstClassCol].upper)
                                                         : QString();
}

QString LowerHeader(int col)
{
    return col >= kFirstClassCol && col <= kLastClassCol ? QString::fromUtf16(kColumns[col - kFirstClassCol].lower)
                                                         : QString();
}

std::uint32_t RestingColor(int col, int row)
{
    if (!isClassCell(col, row)) return kWhite;
    const int i = col - kFirstClassCol;
    return row >= kBandFirst[i] && row <= kBandLast[i] ? kBandColor : kWhite;
}

Mark Check(const QString& taxUseClass, double depth)
{
    Mark m;
    m.col = ColumnOfClass(taxUseClass);
    m.row = RowOfDepth(depth);
    // Depends on the class alone: an unknown class sets it even when the depth has no row either.
    m.rowHighlight = m.col == 0;
    // A header cell carries no rate: with either axis unmarked the panel stays hidden.
    if (m.col != 0 && m.row != 0) m.showPanel = kBands[m.row - 1].hundredths[m.col - kFirstClassCol] != 100;
    return m;
}

}  // namespace sites::depth
