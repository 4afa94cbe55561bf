#pragma once
// The summary data list: the prefecture list printed 20 lines a page on the forms
// kl_Ken_02_01 (without site numbers) and kl_Ken_02_02 (with them), closed by the
// lines of the list's minimum, maximum and average prices and ratio.

#include "print/MduPrint_V7.h"
#include "print/cell_text.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace prefecture {

// A cell of a grid by column and row, as its stored text.
using CellText = std::function<QString(int col, int row)>;

// Items of one printed line, by their column word ("所在", "今回価格" …).
struct SummaryLine {
    std::vector<std::pair<QString, QString>> items;
    // A location longer than 92 bytes is printed in the smaller type.
    bool compressLocation = false;
    // The site number's text and its number, printed whole.
    MduPrint_V7::CellText siteNumber;
};

// Use-class option of the print dialog: 0 the use class, 1 nothing, 2 the tax use class.
SummaryLine SiteLine(const CellText& list, int row, std::int32_t lineNumber, bool siteNumbers, int useClassOption);
// Statistic row 1 (minimum), 2 (maximum) or 3 (average) of the statistics grid.
SummaryLine StatisticLine(const CellText& statistics, int statisticRow);

QString RoadText(const QString& direction, double width);
QString StructureText(const QString& structure, double floors, double basements);
// The zoning item; nullopt-like empty pair first = false when the item is not set.
std::pair<bool, QString> ZoningText(const QString& area, const QString& useZone, double coverage, double floorArea);

// Pages of a list of n rows (n + 3 lines, 20 a page).
std::int32_t SummaryPageCount(std::int32_t rows);

struct SummaryPrint {
    CellText list;                   // the list grid
    CellText statistics;             // the statistics grid
    std::vector<std::int32_t> rows;  // list rows to print, in order
    QString title;
    QString heading;
    int useClassOption = 0;
    std::function<void()> repaint;  // after each printed line
};

}  // namespace prefecture

namespace kl_print {

// Prints the list to the printer, the preview or the PDF at PdfOutputPath. The
// site-number option is key ChkTakuchi of section kl_prn_Ken_02 in the data file's
// kelst.ini. A missing form ends the job.
void PrintSummaryDataList(const prefecture::SummaryPrint& job, MduPrint_V7::PrintKind kind);

}  // namespace kl_print
