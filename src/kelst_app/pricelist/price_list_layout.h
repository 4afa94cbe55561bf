#pragma once
// The fixed layout of the appraisal price list (鑑定評価価格一覧表): page plan, form
// names by style and part, the list-page columns of each style, the era-year texts
// of the column heads and the short lines of a site's study rows. Pure functions:
// the page renderer and its tests share them.

#include "print/cell_text.h"

#include <QString>

#include <cstdint>

namespace pricelist {

inline constexpr int kSitesPerPage = 10;
// Row tops in 0.01 mm on the landscape page: rows are 12 mm apart.
inline constexpr int kListRowTop = 5350;
inline constexpr int kSiteRowTop = 5400;
inline constexpr int kRowPitch = 1200;

inline int ListRowTop(int slot) { return kListRowTop + kRowPitch * (slot - 1); }
inline int SiteRowTop(int slot) { return kSiteRowTop + kRowPitch * (slot - 1); }

// Which pages of an n-site list print, after the caller's first and last page are
// clamped (the clamped values go back to the caller).
struct PagePlan {
    int pageCount = 0;
    int first = 1;
    int last = 0;
};
PagePlan PlanPages(int siteCount, std::int16_t& firstPage, std::int16_t& lastPage);

// The progress meter's maximum: n for one part, 2n for both.
int MeterMaximum(int siteCount, int part);

// True for the styles the price-list pages serve (1–5, 8–15).
bool IsPriceListStyle(int style);

// Form file names without ".crf": part 1 list pages, part 2 site pages; the style-2
// title choice "鑑定価格一覧表" picks the second pair of style 2.
QString ListFormName(int style, bool style2PriceTitle);
QString SiteFormName(int style, bool style2PriceTitle);

// Who fills the appraiser item of a list row.
enum class AppraiserRule {
    Never,
    Always,             // unless style 2 and the dialog says not to print it
    WhenOpinionTicked,  // styles 13 and 14: only with "意見欄に鑑定士名を印刷する"
};

// The list-page columns of one style (0.01 mm; 0: the style has no such column).
struct StyleColumns {
    bool subcommitteeItems = false;  // 分科会n, 代表鑑定士n
    int municipalityLeft = 0;        // 市区町村, left-aligned in a box 3500 wide
    int municipalityRight = 0;       // where that column's texts end, its appraiser's among them
    AppraiserRule appraiser = AppraiserRule::Never;
    int serialRight = 0;                                 // 整理番号, right edge
    int studyRight = 0;                                  // where the study lines end (the column's rule − 100)
    int siteCellX = 0;                                   // left edge of the site-number cell
    int priceA = 0, priceB = 0, priceC = 0, priceD = 0;  // right edges
    int ratio1 = 0, ratio2 = 0;                          // right edges
    bool opinion = false;                                // 意見n
    int priceFontSize = 300;                             // lettering of prices and ratios (width = height)
};
StyleColumns ColumnsFor(int style);

// The printed short name of a use-class code (styles 9 and 10); other values as
// given. Trailing blanks are dropped before the comparison.
QString UseClassShortName(const QString& useClass);

// The era-year text of the column heads: the title era and year moved by years,
// era name and era year without a blank ("元" for year 1): 令和7, 令和元, 平成31.
// "" when the year is 0 or the era is not one the system knows.
QString EraYearText(const QString& era, std::int16_t year, int years);

// The site-page columns of one style (0.01 mm; 0: the style draws no such column).
// Styles 12–15 draw nothing at coordinates: their forms carry named items instead.
struct SiteColumns {
    bool subcommitteeItems = false;  // 分科会n, 代表鑑定士n
    int municipalityLeft = 0;        // 市区町村, left-aligned in a box 3500 wide
    int municipalityRight = 0;       // where that column's texts end, its appraiser's among them
    bool appraiser = false;          // 鑑定士n
    int serialRight = 0;             // 整理番号, right edge (styles 12–15: the item 整理番号n)
    int siteCellX = 0;
    int areaRight = 0;
    int shape = 0;
    int use = 0;
    int road = 0;
    int services = 0;
    int transport = 0;
    int distanceSpan = 0;  // transport + span = right edge of the distance
    int planning = 0;
    int letterWidth = 280;
    int letterHeight = 280;
    bool namedItems = false;  // styles 12–15
};
SiteColumns SiteColumnsFor(int style);

// The computed texts of a site-page row. Texts come as stored (Null as empty),
// numbers with Null as 0.

// Structure and floors: "" for a blank structure (the floors alone never print).
QString StructureText(const QString& structure, double floors, double basements);
// The shape ratio "1：1.5"; "" when either term is 0.
QString ShapeRatioText(double first, double second);
// Road line 1: direction ("駅前" reads "駅前広場") and a blank, then the width in ｍ.
QString RoadLine(const QString& direction, double width);
// Road line 3: the side road's direction and a blank, then its state.
QString SideRoadLine(const QString& direction, const QString& state);
// "水道，ガス，下水" for the services present ("有").
QString UtilitiesText(const QString& water, const QString& gas, const QString& sewer);
// The fire-zone mark: "防火", "準防" or "".
QString FireZoneMark(const QString& fireZone);

// Lines 1 and 2 of the planning column.
struct PlanningLines {
    QString line1;         // printed only when not empty
    bool circled = false;  // "○" drawn over the first character of line 1
    QString line2;
};
PlanningLines PlanningText(const QString& area, const QString& zoning, double coverage, double floorArea,
                           bool bothRatios);

// The site-number item of the named-item forms (styles 12–15).
QString NamedSiteNumberText(const QString& text, double first, double second);
// The road-width item: "" for 0, else "6ｍ", "0.5ｍ".
QString RoadWidthText(double width);
// A station or bus stop and its distance on a second line.
QString StopWithDistanceText(const QString& stop, double metres);
// A designated ratio item: "" for 0, else "1,000".
QString RatioItemText(double ratio);
// An area item: "" for 0, else "1,234.57".
QString AreaItemText(double area);

// One study row of a listed site, as the study file holds it.
struct StudyRow {
    QString kind;          // 行種別
    QString municipality;  // 行市区町村
    QString number;        // 行宅地番号
    double number1 = 0;    // 行宅地番号１
    double number2 = 0;    // 行宅地番号２
};

// The printed line: the kind's mark (its first two bytes in code page 932), for the
// kinds that name it the municipality and a blank, then the site number; the kinds
// of the prefectural land-price points carry the suffix of the default prefecture.
QString StudyLine(const StudyRow& row);
// The same line as a cell text: what gives way where the line is short of room (mark,
// municipality and the site's text) and the site's number, printed whole; a site's text
// and its number stand apart as every report's site cell sets them (kl_print::SiteNumberText).
MduPrint_V7::CellText StudyLineOf(const StudyRow& row);

// Study lines of a site start 100 below the row top and are 260 apart.
inline int StudyLineY(int rowTop, int line) { return rowTop + 100 + 260 * line; }

}  // namespace pricelist
