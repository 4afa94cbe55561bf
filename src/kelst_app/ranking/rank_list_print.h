#pragma once
// The printed lists of the two price rankings over several municipalities: the
// ticked rows of the ranking grid, twenty to a landscape page, numbered across the
// pages, each page headed by the window's own items and texts.

#include <QString>

#include <functional>

namespace grid {
class SpreadGrid;
}
namespace report {
class Form;
}

namespace ranking {

struct RankListLayout {
    QString form;      // the report form of Cor_V8, without ".crf"
    QString paperKey;  // the window's name for the paper and zoom
    int groupCol = 0;  // grid columns of the printed cells
    int nameCol = 3;
    int siteCol = 4;
    int addressCol = 7;
    int useClassCol = 8;
    int priceCol = 9;
    int rateCol = 0;  // 0: no rate is printed
    int bunkakaiCol = 0;
    int appraiserCol = 0;
    double siteRight = 8700;      // the rule after the site number
    double addressX = 9000;       // short location
    double addressXLong = 9000;   // location of more than 54 bytes, in small type
    double addressRight = 16300;  // no location runs past this (100 before the column's rule)
    double useClassX = 16600;
    double priceRight = 20000;
    // Draws the page's own header items and texts after the page number and the date.
    std::function<void(report::Form&)> header;
};

// Prints the rows ticked "1" of the grid; the caller has asked and checked.
void PrintRankList(grid::SpreadGrid* g, const RankListLayout& layout, int printKind);

}  // namespace ranking
