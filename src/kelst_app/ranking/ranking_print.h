#pragma once
// The partial print of a one-municipality ranking list (by use class or by item):
// the marked sites in the order the list shows them, 16 to a landscape page.

#include <QString>

#include <functional>

namespace grid {
class SpreadGrid;
}
namespace report {
class Form;
}

namespace ranking {

struct RankingPrint {
    grid::SpreadGrid* list = nullptr;  // columns 1 to 13 as the ranking lists have them
    QString form;                      // report form of Cor_V8, without ".crf"
    QString paperKey;                  // the window's name for paper and zoom
    bool paperOncePerRun = false;      // false: read again for every page
    QString municipality;
    bool printSortCaption = false;
    QString sortCaption;
    QString yearA, yearB;      // full-width caption prefixes
    bool standardItem = true;  // the aggregation item "今回標準価格": appraisal columns printed
    bool printDate = true;
    int groupCol = 0;  // 0: the list has no group column
    int appraiserCol = 16;
    // Draws what the page heading holds besides the items (group classes, abbreviation).
    std::function<void(report::Form&)> heading;
};

// The report font of the ranking prints at the size, width and height alike.
void SetReportFont(report::Form& form, int size);
// A cell's text in the number format of PRINT_V7 ("###,###,###", "##0.0" …).
QString FormattedCell(const QString& cell, const char16_t* pattern);
// The value of the form's named item; nothing when the form has no such item.
void SetFormItem(report::Form& form, const QString& name, const QString& value);

// Where a printed ranking row puts its site number: the cell from x to right (100
// before the column's rule), the row from top, height high, and the row's line.
struct SiteCellBox {
    int x = 0;
    int right = 0;
    int top = 0;
    int height = 0;
    int line = 0;
};

// The site number of a ranking row. A text with a number: the text on a line of its
// own over the number, both a little smaller than the row and centred in it, so that
// they stay clear of its rules and are never read as one; a text too long for its line
// takes the row's further lines, smaller as needed, before any of it is cut, and the
// number is never cut. A text or a number alone stands on the row's line in the row's
// lettering (320), set narrower where the cell is narrow for it.
void PrintSiteCell(report::Form& form, const SiteCellBox& box, const QString& site, double first, double second);

// Prints the rows marked "1"; the caller has asked the start question and checked
// that a row is marked.
void PrintRankingList(const RankingPrint& p, int printKind);

}  // namespace ranking
