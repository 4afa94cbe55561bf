#pragma once
// Ranks of prices and the sort keys of item columns, as the memo-price window sorts.

#include <QString>
#include <QStringList>

#include <vector>

namespace memoprice {

// Ranks of prices already sorted high to low: equal prices share the rank of the
// first of them and the next price skips ahead (300, 200, 200, 100 → 1, 2, 2, 4);
// a price of 0 (none) gets rank 0.
std::vector<int> AssignPriceRanks(const std::vector<double>& pricesDescending);

// The sort key of an item cell: "0" for a blank cell, the two-digit position of the
// first choice (settings rows 3…, numbered from 3) whose trimmed text equals the
// cell's trimmed text, else the cell's own text. choices[0] is settings row 3.
QString ItemSortKey(const QString& cell, const QStringList& choices);

}  // namespace memoprice

namespace kelst {

// The label of a site for the status bar: the number text (trailing blanks removed),
// " " and number1, " － " and number2 where given; number2 alone in full-width digits
// ("12", 3, 4 → "12 3 － 4"; "", 0, 4 → "４").
QString FormatSiteNumberForDisplay(const QString& text, double number1, double number2);

}  // namespace kelst
