#pragma once
// Shared report functions: height-difference, distance, trimmed-number and
// site-number texts, the site-number items and the site-number cells drawn in three
// layouts.

#include "vb/variant.h"

#include <QString>

#include <cstdint>

namespace report {
class Form;
}

namespace kl_print {

QString FormatHeightDifference(const vb::Variant& kind, const vb::Variant& from, const vb::Variant& to,
                               const vb::Variant& suffix);
// From 1000 metres the caller's value is turned into kilometres.
QString FormatDistance(double& metres);
QString FormatNumberTrim(double& value);
QString FormatSiteNumber(report::Form* unused, const QString& text, double& first, double& second);

// Sets the items "宅地1" to "宅地4"; items the form lacks stay unfilled.
void SetSiteNumberItems(report::Form& form, QString& text, double& first, double& second);

// The site number drawn into the cell whose left edge is x and top is y.
void PrintSiteNumberCell(report::Form& form, double x, double y, const QString& text, double first, double second,
                         const vb::Variant& unused = vb::Variant(), std::int16_t centreFlag = 0);
void PrintSiteNumberCellRank(report::Form& form, double x, double y, const QString& text, double first,
                             double second);
void PrintSiteNumberCellBlock(report::Form& form, double x, double y, const QString& text, double first,
                              double second);

// The year titles of a report's column heads for the price time point given by its
// era name and era year (as the title record of the data file holds them).
// The trend table's items "年度A" to "年度E" (era dates); nothing is set for year 0.
void SetTrendYearTitlesFor(report::Form& form, const QString& timePoint, std::int16_t year);
// The year-label items of the price-list styles.
void SetPriceYearTitlesFor(report::Form& form, std::int16_t style, const QString& timePoint, std::int16_t year);

}  // namespace kl_print
