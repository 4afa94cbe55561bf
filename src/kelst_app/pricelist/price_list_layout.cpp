/*
 * Holds the style-dependent rules of the price list as tables and small text builders that draw
 * nothing themselves. A style number selects form names, list-page columns and site-page columns
 * through separate switches, and an unlisted style falls through to empty names or default
 * columns. The remaining functions turn stored values into the exact strings to print, mostly by
 * trimming trailing blanks before comparing and leaving out parts that are zero or blank. No
 * mutable state is shared, so the functions can be called in any order; PlanPages alone writes
 * back to its arguments.
 */
#include "platform/outside_headers.h"

#include "pricelist/price_list_layout.h"

#include "common/era_text.h"
#include "platform/text/cp932.h"
#include "platform/vb/conversion.h"
#include "platform/vb/variant.h"
#include "print/PRINT_V7.h"
#include "print/kl_print.h"

#include <QStringList>

#include <array>
#include <utility>

namespace pricelist {

// Both limits 0 means the whole list: the plan keeps 1 to pageCount and the caller's values stay
// 0. A first page without a last page also prints everything, because a range takes effect only
// when both are non-zero. With 23 sites there are 3 pages; 0 and 2 become 1 and 2.
PagePlan PlanPages(int siteCount, std::int16_t& firstPage, std::int16_t& lastPage)
{
    PagePlan plan;
    // Rounds up: 10 sites need 1 page, 11 need 2. The test for an empty list is needed because
    // integer division truncates toward zero, so (0 - 1) / 10 + 1 would give 1 page.
    plan.pageCount = siteCount > 0 ? (siteCount - 1) / kSitesPerPage + 1 : 0;
    plan.first = 1;
    plan.last = plan.pageCount;
    if (firstPage == 0 && lastPage != 0) firstPage = 1;
    if (firstPage != 0 && lastPage != 0) {
        // A reversed range collapses onto its first page before the clamping to pageCount. For 3
        // pages, 7 and 2 become 7 and 7, then 3 and 3; clamping afterwards keeps first from
        // exceeding last.
        if (firstPage > lastPage) lastPage = firstPage;
        if (firstPage > plan.pageCount) firstPage = static_cast<std::int16_t>(plan.pageCount);
        if (lastPage > plan.pageCount) lastPage = static_cast<std::int16_t>(plan.pageCount);
        plan.first = firstPage;
        plan.last = lastPage;
    }
    return plan;
}

int MeterMaximum(int siteCount, int part) { return part == 0 ? 2 * siteCount : siteCount; }

// Each style accepted here has its own case in formPair, ColumnsFor and SiteColumnsFor. A style
// added here needs a case in all three, or it gets empty form names and columns at 0.
bool IsPriceListStyle(int style) { return (style >= 1 && style <= 5) || (style >= 8 && style <= 15); }

namespace {

// Returns the list form first and the site form second. The form number can't be computed from the
// style: 10 uses 93 and 94 while 11 uses 83 and 84, styles 12 and 15 share both forms, and 13 and
// 14 differ only in the list form. The title flag matters to style 2 alone.
std::pair<QString, QString> formPair(int style, bool style2PriceTitle)
{
    auto kl = [](int n) { return QStringLiteral("kl_03_%1").arg(n); };
    auto zk = [](int n) { return QStringLiteral("Zkkl_03_%1").arg(n); };
    switch (style) {
    case 1: return {kl(11), kl(12)};
    case 2: return style2PriceTitle ? std::pair{kl(23), kl(24)} : std::pair{kl(21), kl(22)};
    case 3: return {kl(31), kl(32)};
    case 4: return {kl(41), kl(42)};
    case 5: return {kl(51), kl(52)};
    case 8: return {kl(81), kl(82)};
    case 9: return {kl(91), kl(92)};
    case 10: return {kl(93), kl(94)};
    case 11: return {kl(83), kl(84)};
    case 12:
    case 15: return {zk(11), zk(12)};
    case 13: return {zk(51), zk(52)};
    case 14: return {zk(53), zk(52)};
    default: return {};
    }
}

}  // namespace

QString ListFormName(int style, bool style2PriceTitle) { return formPair(style, style2PriceTitle).first; }
QString SiteFormName(int style, bool style2PriceTitle) { return formPair(style, style2PriceTitle).second; }

// Starts from the defaults, where 0 means the column doesn't exist, and each case sets only what
// its form has. In styles 2 to 5 the study lines end left of the municipality column (1900 against
// 2100 in style 2); in style 1 they end at the same edge as the serial number.
StyleColumns ColumnsFor(int style)
{
    StyleColumns c;
    auto prices = [&c](int a, int b, int cc, int d, int r1, int r2) {
        c.priceA = a;
        c.priceB = b;
        c.priceC = cc;
        c.priceD = d;
        c.ratio1 = r1;
        c.ratio2 = r2;
    };
    switch (style) {
    case 1:
        c.serialRight = 2800;
        c.studyRight = 2800;
        c.siteCellX = 3200;
        prices(17300, 19700, 22200, 24600, 26200, 27700);
        break;
    case 2:
        c.municipalityLeft = 2100;
        c.municipalityRight = 5200;
        c.appraiser = AppraiserRule::Always;
        c.serialRight = 6100;
        c.studyRight = 1900;
        c.siteCellX = 6500;
        prices(18500, 20700, 23000, 25200, 26500, 27800);
        break;
    case 3:
        c.municipalityLeft = 2100;
        c.municipalityRight = 5200;
        c.appraiser = AppraiserRule::Always;
        c.serialRight = 6100;
        c.studyRight = 1900;
        c.siteCellX = 6500;
        prices(17500, 19400, 21400, 23300, 24400, 25500);
        c.opinion = true;
        break;
    case 4:
        c.subcommitteeItems = true;
        c.municipalityLeft = 4500;
        c.municipalityRight = 6800;
        c.appraiser = AppraiserRule::Always;
        c.serialRight = 7600;
        c.studyRight = 2300;
        c.siteCellX = 8000;
        prices(17500, 19400, 21400, 23300, 24400, 25500);
        c.opinion = true;
        break;
    case 5:
        c.subcommitteeItems = true;
        c.municipalityLeft = 5100;
        c.municipalityRight = 8100;
        c.appraiser = AppraiserRule::Always;
        c.serialRight = 9000;
        c.studyRight = 2700;
        c.siteCellX = 9300;
        prices(19800, 21700, 23700, 25600, 26700, 27800);
        break;
    case 8:
    case 11:
        c.serialRight = 2800;
        c.studyRight = 2800;
        c.siteCellX = 3200;
        prices(15000, 17400, 19900, 22300, 23600, 24800);
        c.opinion = true;
        break;
    case 9:
    case 10:
        c.serialRight = 2800;
        c.studyRight = 2800;
        c.siteCellX = 3200;
        // These two styles have a single price column, so B, C, D and both ratios stay 0, and the
        // lettering is larger than the default 300.
        c.priceA = 21000;
        c.opinion = true;
        c.priceFontSize = 350;
        break;
    case 12:
    case 15:
    case 13:
    case 14:
        c.appraiser = style == 13 || style == 14 ? AppraiserRule::WhenOpinionTicked : AppraiserRule::Never;
        c.serialRight = 2800;
        c.studyRight = 3300;
        c.siteCellX = 3600;
        prices(15200, 17350, 19550, 21700, 23200, 24600);
        c.opinion = true;
        break;
    default: break;
    }
    return c;
}

// The codes are full-width letters and the match is exact, so a half-width "A" isn't translated.
QString UseClassShortName(const QString& useClass)
{
    static const std::array<std::pair<const char16_t*, const char16_t*>, 20> names{{
        {u"Ａ", u"高商Ⅰ"},  {u"Ｂ", u"高商Ⅱ"}, {u"Ｃ", u"普商Ⅰ"},  {u"Ｄ", u"普商Ⅱ"},  {u"Ｅ", u"普商Ⅲ"},
        {u"Ｆ", u"普商Ⅳ"},  {u"Ｇ", u"路商Ⅰ"}, {u"Ｈ", u"路商Ⅱ"},  {u"Ｉ", u"併住Ⅰ"},  {u"Ｊ", u"併住Ⅱ"},
        {u"Ｋ", u"併住Ⅲ"},  {u"Ｌ", u"高級"},  {u"Ｍ", u"普住Ⅰ"},  {u"Ｎ", u"普住Ⅱ"},  {u"Ｏ", u"普住Ⅲ"},
        {u"Ｐ", u"中小工"}, {u"Ｑ", u"流通"},  {u"Ｒ", u"大工場"}, {u"Ｓ", u"市区村"}, {u"Ｔ", u"調区"},
    }};
    const QString code = vb::RTrim(useClass);
    for (const auto& [from, to] : names)
        if (code == QStringView(from)) return QString::fromUtf16(to);
    // An unknown code goes back as it came, with its trailing blanks, not as the trimmed copy used
    // for the search.
    return useClass;
}

// A shift of 0 only joins the era name to the formatted year. Any other shift goes through the era
// arithmetic, since it may cross into another era: 平成31 moved by one year is 令和2.
QString EraYearText(const QString& era, std::int16_t year, int years)
{
    if (year == 0) return QString();
    if (years == 0) return era + kelst::FormatEraYear(year, QStringLiteral("##"));
    return kelst::AddYearsEraText(era, year, static_cast<std::int16_t>(years));
}

// Builds the line in two parts: the text, which may be shortened, and the number. The prefecture
// suffix goes into a copy of the number used for formatting, while SiteNumberText still gets the
// stored row.number to find where the site's own text ends.
MduPrint_V7::CellText StudyLineOf(const StudyRow& row)
{
    QString number = row.number;
    const QString kind = vb::RTrim(row.kind);
    if (kind == u"基準地" || kind == u"■基準地同一" || kind == u"□基準地状類")
        number = PRINT_V7::AppendPrefectureKind(vb::Variant(number), vb::Variant(row.number1));
    const QString mark = text::midBytes(row.kind, 1, 2);
    double n1 = row.number1, n2 = row.number2;
    const QString site = kl_print::FormatSiteNumber(nullptr, number, n1, n2);
    // The site's text opens the formatted number where it has one; the rest is the number,
    // with the mark of the prefecture's point that names whose number it is.
    MduPrint_V7::CellText parts = kl_print::SiteNumberText(row.number, site);
    static const std::array<const char16_t*, 8> named{u"(内)標準宅地", u"(外)標準宅地", u"相続税路線価", u"▲相続税同一",
                                                      u"△相続税状類",  u"主要接点",     u"内近接接点",   u"外近接接点"};
    QString lead = mark;
    for (const char16_t* k : named)
        if (row.kind == QStringView(k)) lead = mark + row.municipality + u' ';
    // The lead must go at the very front, because spareFrom and spareSize below count from the
    // start of the text. For "▲相続税同一" in 千代田区 the lead is "▲千代田区 ": spareFrom is 1 and spareSize
    // 5, covering the municipality and its blank but not the mark. For kinds that don't name the
    // municipality, spareSize is 0.
    parts.text.prepend(lead);
    // Short of room, the municipality gives way before the site's own text: the point's
    // mark, text and number say which point it is.
    parts.spareFrom = mark.size();
    parts.spareSize = lead.size() - mark.size();
    return parts;
}

QString StudyLine(const StudyRow& row) { return StudyLineOf(row).whole(); }

}  // namespace pricelist

namespace pricelist {

// The distance has no column of its own: its right edge is transport plus distanceSpan, 21200 +
// 3300 = 24500 in style 1, which must stay left of planning at 25300. Moving transport therefore
// moves the distance too.
SiteColumns SiteColumnsFor(int style)
{
    SiteColumns c;
    auto record = [&c](int area, int shape, int use, int road, int services, int transport, int span, int planning) {
        c.areaRight = area;
        c.shape = shape;
        c.use = use;
        c.road = road;
        c.services = services;
        c.transport = transport;
        c.distanceSpan = span;
        c.planning = planning;
    };
    switch (style) {
    case 1:
        c.serialRight = 2300;
        c.siteCellX = 2600;
        record(7700, 8200, 10600, 14200, 17500, 21200, 3300, 25300);
        break;
    case 2:
    case 3:
        c.municipalityLeft = 1600;
        c.municipalityRight = 3800;
        c.appraiser = true;
        c.serialRight = 4800;
        c.siteCellX = 5000;
        record(9700, 10000, 12000, 15500, 18400, 21800, 3300, 25700);
        break;
    case 4:
    case 5:
        c.subcommitteeItems = true;
        c.municipalityLeft = 3900;
        c.municipalityRight = 6000;
        c.appraiser = true;
        c.serialRight = 7100;
        c.siteCellX = 7500;
        record(11700, 12000, 14000, 17000, 19700, 22800, 3000, 26000);
        c.letterWidth = 250;
        break;
    case 8:
    case 9:
    case 10:
    case 11:
        // In these styles the site number and serial stand at the right end of the row, after the
        // planning column, so their values exceed all those of the record.
        c.serialRight = 28000;
        c.siteCellX = 24400;
        record(3500, 4300, 6800, 10300, 13700, 17200, 3300, 21500);
        break;
    case 12:
    case 13:
    case 14:
    case 15:
        // Coordinates stay 0 here; namedItems tells the caller to fill form items instead.
        c.namedItems = true;
        c.letterWidth = 250;
        break;
    default: break;
    }
    return c;
}

namespace {

// The pattern is read as Latin-1, so full-width signs such as ｍ and ： are joined on by the callers
// and can't be part of it.
QString formatted(double v, const char* pattern)
{
    QString format = QString::fromLatin1(pattern);
    return PRINT_V7::FormatNumber(vb::Variant(v), format);
}

}  // namespace

// The letters Ｆ and Ｂ appear only when both counts are present: RC with 5 and 1 gives "RC 5Ｆ 1Ｂ",
// while RC with 5 and 0 gives "RC 5". With both 0 the structure keeps its trailing blank.
QString StructureText(const QString& structure, double floors, double basements)
{
    const QString s = vb::RTrim(structure);
    if (s.isEmpty()) return QString();
    const QString f = vb::RTrim(vb::Variant(floors).toText());
    const QString b = vb::RTrim(vb::Variant(basements).toText());
    QString out = s + u' ';
    if (floors != 0 && basements != 0) out += f + QStringLiteral("Ｆ ") + b + QStringLiteral("Ｂ");
    else if (floors != 0) out += f;
    else if (basements != 0) out += b;
    return out;
}

QString ShapeRatioText(double first, double second)
{
    if (first == 0 || second == 0) return QString();
    return formatted(first, "##.#") + QStringLiteral("：") + formatted(second, "##.#");
}

// Either half may be missing: 南 and 6 give "南 6ｍ", a blank direction leaves the width alone, and
// width 0 leaves the direction with its blank.
QString RoadLine(const QString& direction, double width)
{
    QString out;
    if (!vb::RTrim(direction).isEmpty()) out = (direction == u"駅前" ? QStringLiteral("駅前広場") : direction) + u' ';
    if (width != 0) out += formatted(width, "##.#") + QStringLiteral("ｍ");
    return out;
}

QString SideRoadLine(const QString& direction, const QString& state)
{
    QString out;
    if (!vb::RTrim(direction).isEmpty()) out = direction + u' ';
    return out + state;
}

// Only 有 counts as present; blanks and other values are skipped. Joining a list puts the comma
// just between present services, so 有, 無, 有 gives "水道，下水".
QString UtilitiesText(const QString& water, const QString& gas, const QString& sewer)
{
    QStringList parts;
    if (vb::RTrim(water) == u"有") parts << QStringLiteral("水道");
    if (vb::RTrim(gas) == u"有") parts << QStringLiteral("ガス");
    if (vb::RTrim(sewer) == u"有") parts << QStringLiteral("下水");
    return parts.join(QStringLiteral("，"));
}

QString FireZoneMark(const QString& fireZone)
{
    const QString f = vb::RTrim(fireZone);
    if (f == u"防火地域") return QStringLiteral("防火");
    if (f == u"準防火地域") return QStringLiteral("準防");
    return QString();
}

// The trimmed area name picks one of three outcomes: a named planning area, an unzoned area shown
// by a circled 都, or, for any other name, two empty lines and no circle.
PlanningLines PlanningText(const QString& area, const QString& zoning, double coverage, double floorArea,
                           bool bothRatios)
{
    PlanningLines out;
    const QString a = vb::RTrim(area);
    const vb::Variant c(coverage), f(floorArea), none;
    const auto pair = [&] { return PRINT_V7::FormatPair(none, c, f, none, none, none); };
    const auto ratios = [&] {
        // With bothRatios the two stored ratios are printed as a plain pair; otherwise zoning and
        // area also take part in forming the text.
        if (bothRatios) return pair();
        vb::Variant z(zoning);
        return PRINT_V7::FormatZoningRatios(z, c, f, none, none, vb::Variant(area));
    };
    const auto normalised = [&] {
        // Passes copies, so the stored area and zoning reach the ratio text unchanged.
        QString ar = area, z = zoning;
        return PRINT_V7::NormalizeAreaText(ar, z);
    };
    static const QStringList unzoned = {QStringLiteral("未線引都市計画区域"), QStringLiteral("未線引き区域"),
                                        QStringLiteral("非線引都市計画区域"), QStringLiteral("非線引き区域")};
    if (a == u"市街化区域" || a == u"市街化調整区域" || a == u"都市計画区域外") {
        out.line1 = normalised();
        out.line2 = ratios();
    } else if (unzoned.contains(a)) {
        const QString z = vb::RTrim(zoning);
        out.circled = true;
        if (z.isEmpty() || z == u"無指定" || z == u"指定無") {
            out.line1 = QStringLiteral("都");
            out.line2 = bothRatios ? pair() : QString();
        } else {
            out.line1 = QStringLiteral("都") + zoning;
            out.line2 = ratios();
        }
    }
    return out;
}

// A bare second part prints full-width, 25 as "２５". Otherwise the parts follow the text: 中央, 5 and
// 3 give 中央, a line break and "5 － 3". With first 0 no break is added, so the second part stays on
// the text's line.
QString NamedSiteNumberText(const QString& text, double first, double second)
{
    if (vb::RTrim(text).isEmpty() && first == 0 && second != 0)
        return print_format::toWide(vb::Trim(formatted(second, "######")));
    QString out = text;
    if (first != 0) out += QStringLiteral("\r\n") + vb::Variant(first).toText();
    if (second != 0) out += QStringLiteral(" － ") + vb::Trim(formatted(second, "######"));
    return out;
}

QString RoadWidthText(double width) { return width == 0 ? QString() : formatted(width, "##.#") + QStringLiteral("ｍ"); }

// The line break is added even when the stop is empty, which keeps the distance on the second
// line.
QString StopWithDistanceText(const QString& stop, double metres)
{
    return stop + QStringLiteral("\r\n") + kl_print::FormatDistance(metres);
}

QString RatioItemText(double ratio) { return ratio == 0 ? QString() : formatted(ratio, "###,##0"); }

// Zero is caught before formatting because the pattern's fixed digits would print it as "0.00"
// instead of leaving the item blank.
QString AreaItemText(double area) { return area == 0 ? QString() : formatted(area, "###,###,##0.00"); }

}  // namespace pricelist
