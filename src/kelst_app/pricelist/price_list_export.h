#pragma once
// The appraisal price list of one municipality written into a spreadsheet: a copy of
// the template workbook (sheet "様式", built here) receives one row per site from
// row 6 on, with row 6's format, the table's borders and the price headings of the
// time point, and is saved under the name the user chooses as an .xlsx file.

#include "pricelist/price_list_pages.h"
#include "pricelist/print_run.h"

#include "platform/spreadsheet/xlsx_workbook.h"

#include <QString>

class QProgressBar;
class QWidget;

namespace grid {
class SpreadGrid;
}

namespace pricelist {

// The template workbook: titles and column headings on rows 1 to 5, the pattern
// row 6 and the formatted rows down to row 15, the column widths and the page set-up.
xlsx::Workbook PriceListWorkbookTemplate();

// The site number as the sheet shows it: ２５ (full-width) for a number that is only
// its second part; otherwise the text, a line break and the first part when it is not
// 0, then " － " and the second part when it is not 0.
QString SheetSiteNumber(const QString& text, double first, double second);

// Gives the memo-price print dialog its spreadsheet export.
void InstallPriceListExport();

}  // namespace pricelist

namespace kl_print {

// What the export uses of the dialog that calls it.
struct PriceListExportCaller {
    grid::SpreadGrid* workGrid = nullptr;  // receives the municipality's site keys
    QProgressBar* meter = nullptr;
    QWidget* window = nullptr;  // owns the save dialog; repainted after every site
    pricelist::UseClassColumn useClass = pricelist::UseClassColumn::Print;
    pricelist::SerialSource serial = pricelist::SerialSource::Position;
};

// Exports one municipality. Returns 1 when a file was written, else 0.
int ExportAppraisalPriceList(const PriceListExportCaller& caller, double municipalityNumber,
                             const QString& municipalityName);

}  // namespace kl_print
