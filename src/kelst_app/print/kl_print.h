#pragma once
// Shared report functions: height-difference, distance, trimmed-number and
// site-number texts, the site-number items and the site-number cells drawn in three
// layouts, the year titles read from the title file kl_01.MDB of the open data file,
// and the municipality's print name from the prefecture's code master.

#include "platform/vb/variant.h"
#include "print/cell_text.h"

#include <QString>

#include <array>
#include <cstdint>

namespace report {
class Form;
}

namespace kl_print {

// True once a report call of the current run has begun the print job: the calling
// dialog sets it false before the run and ends the job afterwards when it is true.
bool& PrintJobOpen();

QString FormatHeightDifference(const vb::Variant& kind, const vb::Variant& from, const vb::Variant& to,
                               const vb::Variant& suffix);
// From 1000 metres the caller's value is turned into kilometres.
QString FormatDistance(double& metres);
QString FormatNumberTrim(double& value);
QString FormatSiteNumber(report::Form* unused, const QString& text, double& first, double& second);

// Sets the items "宅地1" to "宅地4"; items the form lacks stay unfilled.
void SetSiteNumberItems(report::Form& form, QString& text, double& first, double& second);

// A site's number as every report prints it: the site's text, and under it, on a line
// of its own, its number, whole, so that a text ending in a digit ("天満－１２") is never
// read as one with the number after it ("12－999999"). printed is the whole site number
// as the report formats it, starting with the text; a text or a number alone is all
// text or all number. The one cell every report sets a site's number through.
MduPrint_V7::CellText SiteNumberText(const QString& text, const QString& printed);
// The same for the number in the reports' common form (FormatSiteNumber).
MduPrint_V7::CellText SiteNumberText(const QString& text, double first, double second);

// The site number drawn into the cell whose left edge is x and top is y: the text on
// its line, the numbers on theirs under it.
void PrintSiteNumberCell(report::Form& form, double x, double y, const QString& text, double first, double second,
                         const vb::Variant& unused = vb::Variant(), std::int16_t centreFlag = 0);

// The year titles of a report's column heads for the price time point given by its
// era name and era year (as the title record of the data file holds them).
// The dates of the trend table's time points A to E as era text ("gggeee.m.d"): 1
// January four years before the price time point, 1 July four, three and two years
// before it, 1 January one year before it; all empty for year 0 or an unknown era.
std::array<QString, 5> TrendYearTexts(const QString& timePoint, std::int16_t year);
// The trend table's items "年度A" to "年度E" (era dates); nothing is set for year 0.
void SetTrendYearTitlesFor(report::Form& form, const QString& timePoint, std::int16_t year);
// The year-label items of the price-list styles.
void SetPriceYearTitlesFor(report::Form& form, std::int16_t style, const QString& timePoint, std::int16_t year);

// The same titles for the title record (頁番号 1) of the open data file. A missing
// file or record, or any failure while reading it, leaves the items as the form has
// them; the trend titles also stay when the era year is 0.
void SetTrendYearTitles(report::Form& form);
void SetPriceYearTitles(report::Form& form, std::int16_t& style);

// The era name and era year of the title record. The arguments are changed only when
// the record is there with a year other than 0 and an era name; a missing file leaves
// them alone. Database errors reach the caller (vb::Error).
void ReadPriceTimePoint(QString& timePoint, std::int16_t& year);

// The municipality's print name (項目２ of the prefecture's code master, right-trimmed)
// followed by the text, when the flag and both codes are not 0 and the row is found;
// otherwise the text alone. Always a String.
vb::Variant LookupCodeName(std::int16_t& flag, double& prefectureCode, double& municipalityCode, QString& text);

}  // namespace kl_print
