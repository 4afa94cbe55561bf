#pragma once
// The spreadsheet run of the one report that is written into a workbook instead of
// being printed: a copy of the template workbook is opened, a worksheet selected,
// cells and borders set through it, the workbook saved under the user's name as an
// .xlsx file, and the run closed. One run at a time; the template is never written.

#include "platform/spreadsheet/xlsx_workbook.h"

#include <QString>

#include <cstdint>

namespace MduExcel {

// Line styles and weights as the callers pass them.
constexpr std::int32_t xlContinuous = 1;
constexpr std::int32_t xlLineStyleNone = -4142;
constexpr int xlHairline = 1;
constexpr int xlThin = 2;
constexpr int xlMedium = -4138;
constexpr int xlThick = 4;

// Starts a run on a copy of the template; a run still open is replaced. True.
bool OpenWorkbook(const xlsx::Workbook& templateBook);
// The worksheet of that name becomes the current one; false (and none current)
// when the workbook has no such sheet or no run is open.
bool SelectSheet(const QString& sheetName);
// The current worksheet, or nullptr.
xlsx::Sheet* CurrentSheet();
// Saves the workbook as fileName, the file it replaces to the trash first. A name that
// is blank saves nothing and gives true; false when the file could not be written
// (why, when given, then says why: a read-only file, no permission).
bool SaveWorkbookAs(const QString& fileName, QString* why = nullptr);
// Ends the run; the workbook and the sheet are released.
void CloseExcel();

// The edges of first:last: each edge whose flag is set gets the line; with clear the
// others lose theirs, without they stay. around sets all four edges and the inside
// lines. Nothing happens without a current sheet or with a blank cell text.
void SetRangeBorders(const QString& first, const QString& last, bool top, bool bottom, bool left, bool right,
                     std::int32_t lineStyle, int weight, bool clearOthers, bool around);
// The inside vertical and horizontal lines of first:last, in the same manner;
// nothing for a single cell.
void SetInsideBorders(const QString& first, const QString& last, bool vertical, bool horizontal, std::int32_t lineStyle,
                      int weight, bool clearOthers);

// 1 → "A" … 26 → "Z", 27 → "AA" … 256 → "IV"; any other number throws vb::Error 9.
QString ColumnLetters(std::int32_t column);

// The border style a line style and weight draw.
xlsx::BorderStyle BorderFor(std::int32_t lineStyle, int weight);

}  // namespace MduExcel
