/*
 * Prints the summary list: one line for each chosen grid row, followed by three lines for minimum,
 * maximum and average, twenty lines to a page. The print loop turns a page position into a running
 * line number and gets that line as pairs of item word and text, from the list cells or from the
 * statistics. The position and the word together name the form item that takes the text, so the
 * words used here have to match the form. The text helpers join several cells into one item, and
 * the page count and the loop both rely on the three extra lines.
 */
#include "platform/outside_headers.h"

#include "prefecture/summary_report.h"

#include "common/data_file_folder.h"
#include "common/paper_settings.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/value_conversion.h"
#include "platform/report/render.h"
#include "platform/vb/conversion.h"
#include "print/PRINT_V7.h"
#include "print/cell_text.h"
#include "print/kl_Ctl.h"
#include "print/kl_print.h"

namespace prefecture {

namespace {

// Only the page count uses this constant; the print loop has its own 20 for positions and line
// numbers. Both must change together, along with the numbered items of the form.
constexpr int kLinesPerPage = 20;

QString formatted(double value, const char16_t* pattern)
{
    QString p = QString::fromUtf16(pattern);
    return PRINT_V7::FormatNumber(vb::Variant(value), p);
}

QString rtrim(const QString& s) { return vb::RTrim(s); }

}  // namespace

// "北" with 6.5 gives "北 6.5ｍ". A width of 0 counts as not entered and is left out, and with no
// direction either the result is empty. "駅前" is the one direction that is reworded.
QString RoadText(const QString& direction, double width)
{
    QString text;
    const QString d = rtrim(direction);
    if (!d.isEmpty()) text = (d == u"駅前" ? QStringLiteral("駅前広場") : d) + u' ';
    if (width != 0) text += formatted(width, u"##.#") + QStringLiteral("ｍ");
    return text;
}

// The letters appear only when both counts are there: "RC" with 5 and 1 gives "RC 5Ｆ 1Ｂ", while 5
// and 0 gives "RC 5". With both at 0 the structure is followed by just the space.
QString StructureText(const QString& structure, double floors, double basements)
{
    QString text = rtrim(structure) + u' ';
    const QString f = rtrim(QString::number(floors)), b = rtrim(QString::number(basements));
    if (floors != 0 && basements != 0) text += f + QStringLiteral("Ｆ ") + b + QStringLiteral("Ｂ");
    else if (floors != 0) text += f;
    else if (basements != 0) text += b;
    return text;
}

// The flag tells the caller whether to set the item at all. The ratio text is built first because
// both groups of areas end with it.
std::pair<bool, QString> ZoningText(const QString& area, const QString& useZone, double coverage, double floorArea)
{
    QString a = rtrim(area), z = rtrim(useZone);
    const QString pair = PRINT_V7::FormatPair(vb::Variant(), vb::Variant(0.0), vb::Variant(0.0), vb::Variant(coverage),
                                              vb::Variant(floorArea), vb::Variant());
    if (a == u"市街化区域" || a == u"市街化調整区域" || a == u"都市計画区域外") {
        const QString text = PRINT_V7::NormalizeAreaText(a, z) + pair;
        return {!text.isEmpty(), text};
    }
    // Four spellings of one kind of area are treated alike. The use zone is added only when one is
    // designated: "商業地域" gives "(都)商業地域" before the ratios, "無指定" or a blank just "(都)" before
    // them.
    if (a == u"未線引都市計画区域" || a == u"未線引き区域" || a == u"非線引都市計画区域" || a == u"非線引き区域") {
        QString text = QStringLiteral("(都)");
        if (!(z == u"指定無" || z == u"無指定" || z.isEmpty())) text += z;
        return {true, text + pair};
    }
    // An area name outside both groups, a blank one included, leaves the item unset.
    return {false, QString()};
}

// Takes its cells by the list's column numbers. The use class stays blank for option 1, comes from
// column 28 for option 2 and from column 22 for any other value. The ratio prints as a dash when
// either price is 0, since there is nothing to compare.
SummaryLine SiteLine(const CellText& list, int row, std::int32_t lineNumber, bool siteNumbers, int useClassOption)
{
    SummaryLine line;
    auto cell = [&](int col) { return list(col, row); };
    // A blank cell reads as 0, so the tests for 0 below cover missing values too.
    auto number = [&](int col) { return vb::CDbl(DAV_EVI::NullToNumber(vb::Variant(cell(col)))); };
    auto set = [&](const char16_t* word, const QString& text) {
        line.items.emplace_back(QString::fromUtf16(word), text);
    };

    set(u"№", QString::number(lineNumber));
    set(u"市区町村", cell(14));
    if (siteNumbers) {
        double first = number(17), second = number(18);
        const QString whole = kl_print::FormatSiteNumber(nullptr, cell(16), first, second);
        set(u"標準宅地番号", whole);
        // This is the text that gets printed; the print loop uses the pair set above only to
        // recognise the item.
        line.siteNumber = kl_print::SiteNumberText(cell(16), whole);
    } else {
        set(u"標準宅地番号", QString());
    }
    const QString location = cell(30);
    // A location of exactly 92 bytes still prints in the form's own type; from 93 on the line is
    // marked for the smaller one.
    line.compressLocation = vb::CLng(GLOBAL::GetByteLength(vb::Variant(location))) > 92;
    set(u"所在", location);
    set(u"用途区分", useClassOption == 1 ? QString() : cell(useClassOption == 2 ? 28 : 22));
    set(u"今回価格", formatted(number(35), u"###,###,###"));
    set(u"前回価格", formatted(number(36), u"###,###,###"));
    set(u"率", number(35) == 0 || number(36) == 0 ? QStringLiteral("－") : formatted(number(39), u"###,##0.0"));
    set(u"地積", formatted(number(41), u"###,###,##0.00") + QStringLiteral("㎡"));
    set(u"形状", cell(143));
    set(u"幅員", RoadText(cell(43), number(44)));
    set(u"道路種別", cell(48));
    set(u"利用の現況", cell(153));
    // The storey counts print only together with a structure; without one the item is not touched.
    if (!rtrim(cell(155)).isEmpty()) set(u"構造", StructureText(cell(155), number(156), number(157)));
    int distanceColumn = 0;
    if (!rtrim(cell(62)).isEmpty()) {
        set(u"交通施設名", rtrim(cell(62)));
        // The name and its distance must come from the same facility: column 62 goes with 63, and
        // the bus stop in 66 with 67. The bus stop is tried only when 62 is blank, and 0 means
        // that neither is there.
        distanceColumn = 63;
    } else if (!rtrim(cell(66)).isEmpty()) {
        set(u"交通施設名", rtrim(cell(66)) + QStringLiteral("バス停"));
        distanceColumn = 67;
    }
    if (distanceColumn != 0) {
        double metres = number(distanceColumn);
        set(u"交通施設距離", kl_print::FormatDistance(metres));
    }
    if (const auto [shown, text] = ZoningText(cell(103), cell(105), number(106), number(107)); shown)
        set(u"区域", text);
    // Two designations are shortened; any other text empties the item.
    const QString fire = rtrim(cell(111));
    set(u"防火", fire == u"防火地域"     ? QStringLiteral("防火")
                 : fire == u"準防火地域" ? QStringLiteral("準防")
                                         : QString());
    return line;
}

// s runs from 1 to 3 for minimum, maximum and average, and picks both the label and the statistics
// row; another value would read outside the labels. The label goes into the location item, as
// these lines have no address.
SummaryLine StatisticLine(const CellText& statistics, int s)
{
    static const char16_t* const kLabels[] = {u"　　　　　　　　　最　小　値", u"　　　　　　　　　最　大　値",
                                              u"　　　　　　　　　平　均　値"};
    SummaryLine line;
    auto number = [&](int col) { return vb::CDbl(DAV_EVI::NullToNumber(vb::Variant(statistics(col, s)))); };
    line.items.emplace_back(QStringLiteral("所在"), QString::fromUtf16(kLabels[s - 1]));
    line.items.emplace_back(QStringLiteral("今回価格"), formatted(number(2), u"###,###,###"));
    line.items.emplace_back(QStringLiteral("前回価格"), formatted(number(3), u"###,###,###"));
    line.items.emplace_back(QStringLiteral("率"),
                            number(6) == 0 ? QStringLiteral("－") : formatted(number(6), u"###,##0.0"));
    return line;
}

std::int32_t SummaryPageCount(std::int32_t rows)
{
    // The three statistic lines count as lines: 17 rows make 20 and fit one page, 18 make 21 and
    // need a second. An empty list still gives one page.
    const std::int32_t total = rows + 3;
    return (total - 1) / kLinesPerPage + 1;
}

}  // namespace prefecture

namespace kl_print {

void PrintSummaryDataList(const prefecture::SummaryPrint& job, MduPrint_V7::PrintKind kind)
{
    using namespace prefecture;
    const QString ini = kelst::SettingsFilePath(kelst::CurrentDataFileFolder());
    const QString option = ZkGlobal::ReadIniString(QStringLiteral("kl_prn_Ken_02"), QStringLiteral("ChkTakuchi"), ini);
    // Only a stored 1 turns the site numbers on. The same flag picks the form and the content of
    // the lines, so the two stay in step.
    const bool siteNumbers = !option.isEmpty() && vb::Val(option) == 1;
    const QString formName = siteNumbers ? QStringLiteral("kl_Ken_02_02") : QStringLiteral("kl_Ken_02_01");

    const std::int32_t rows = static_cast<std::int32_t>(job.rows.size());
    const std::int32_t total = rows + 3;
    const std::int32_t pages = SummaryPageCount(rows);
    MduPrint_V7::BeginPrint(kind);
    QString paper;
    std::int16_t zoom = 100;
    ZkGlobal::GetPaperScale(QStringLiteral("kl_prn_Ken_02"), paper, zoom);
    for (std::int32_t page = 1; page <= pages; ++page) {
        // A missing form ends the job where it is; the framework tells which form.
        auto form = MduPrint_V7::LoadPageForm(formName, kind);
        if (!form) return;
        MduPrint_V7::SetupPage(kl_Ctl::Load().CrDraw1, *form, paper, QStringLiteral("横"), 0, 0, 0, true, kind, zoom);
        // A name the form does not have is skipped, so a line may carry words that are not on the
        // chosen form.
        auto setItem = [&](const QString& name, const QString& text) {
            if (report::Item* it = form->item(name)) it->setValue(text);
        };
        setItem(QStringLiteral("タイトル"), job.title);
        setItem(QStringLiteral("見出し"), job.heading);
        setItem(QStringLiteral("頁"), QString::number(page));
        std::int16_t style = 0;
        kl_print::SetPriceYearTitles(*form, style);
        QString font;
        MduPrint_V7::SetFont(*form, 250, 300, font);
        for (int p = 1; p <= 20; ++p) {
            const std::int32_t L = p + 20 * (page - 1);
            if (L > total) continue;
            const SummaryLine line = L >= total - 2
                                         ? StatisticLine(job.statistics, L - (total - 3))
                                         : SiteLine(job.list, job.rows[L - 1], L, siteNumbers, job.useClassOption);
            const QString prefix = QString::number(p);
            if (line.compressLocation) {
                // The smaller type is the floor every report keeps (6 pt): three of its
                // lines fill the cell, narrower as needed, and hold an address of 80
                // characters with its lot number whole.
                if (report::Item* it = form->item(prefix + QStringLiteral("所在"))) {
                    it->setMember(report::MemberCharHeight, report::kFloorHeight);
                    it->setMember(report::MemberCharWidth, report::kFloorHeight);
                    it->setMember(report::MemberPitch, report::kFloorHeight);
                    it->setMember(report::MemberLinePitch, 230);
                    it->setMember(report::MemberFitWidth, 200);
                    it->setMember(report::MemberHalfPitch, report::kFloorHeight / 2);
                }
            }
            for (const auto& [word, text] : line.items) {
                // A site's number is printed whole: a long site text gives way to it.
                if (word == u"標準宅地番号") MduPrint_V7::SetItemKeepingEnd(*form, prefix + word, line.siteNumber);
                else setItem(prefix + word, text);
            }
            // Called after each printed line, so the caller's window can refresh during a long
            // job; the callback may be left empty.
            if (job.repaint) job.repaint();
        }
        MduPrint_V7::NextPage(*form, kind);
    }
    MduPrint_V7::EndPrint(kind);
}

}  // namespace kl_print
