#pragma once
// The standard-site price list (標準宅地価格一覧表): its three layouts, the pages a
// municipality prints, and the drawing of one site row.

#include "platform/vb/variant.h"

#include <QString>

#include <array>
#include <utility>

namespace report {
class Form;
}

namespace neighbour {

struct PriceListLayout {
    QString form;         // report form in Cor_V8
    QString orientation;  // "縦" or "横"
    int margin;           // offset passed as x and y
    int rows;             // rows a page
    int firstY;           // y of row 1
    int pitch;            // row pitch
    int kind;             // 0 portrait two-price, 1 landscape two-price, 2 standard price only
};

// The layout of the style (two prices or not) and orientation (portrait or not);
// the orientation counts only with two prices.
PriceListLayout LayoutFor(bool twoPrices, bool portrait);

// The first and last page to print of a municipality of n sites: blank or below 1
// starts at 1, an end blank, below 1 or beyond the last page ends there, a start
// beyond the end starts at the end.
std::pair<int, int> PageRange(int sites, int rowsPerPage, double start, double end);

// One printed row: grid columns 2–11 of a site (index = column), its running number.
void PrintPriceListRow(report::Form& form, const PriceListLayout& layout, int slot, int running,
                       const std::array<vb::Variant, 15>& cells, bool printVolume);

// "年度": the era text followed by "年1月1日" (portrait) or "年１月１日".
QString PriceListYearTitle(const QString& eraText, const PriceListLayout& layout);

}  // namespace neighbour
