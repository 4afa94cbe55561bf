#include "platform/outside_headers.h"

#include "ranking/ranking_print.h"

#include "common/paper_settings.h"
#include "neighbour/list_grids.h"
#include "platform/grid/spread_grid.h"
#include "platform/report/form.h"
#include "platform/text/cp932.h"
#include "platform/vb/conversion.h"
#include "print/MduPrint_V7.h"
#include "print/PRINT_V7.h"
#include "print/cell_text.h"
#include "print/kl_Ctl.h"
#include "print/kl_print.h"

#include <QDate>

namespace ranking {

namespace {

constexpr int kRowsPerPage = 16;

}  // namespace

void SetReportFont(report::Form& form, int size)
{
    QString name;
    MduPrint_V7::SetFont(form, size, size, name);
}

QString FormattedCell(const QString& cell, const char16_t* pattern)
{
    QString f = QString::fromUtf16(pattern);
    return PRINT_V7::FormatNumber(vb::Variant(cell), f);
}

void SetFormItem(report::Form& form, const QString& name, const QString& value)
{
    if (report::Item* it = form.item(name)) it->setValue(value);
}

void PrintSiteCell(report::Form& form, const SiteCellBox& box, const QString& site, double first, double second)
{
    const int width = box.right - box.x;
    const MduPrint_V7::CellText parts = kl_print::SiteNumberText(site, first, second);
    const QString& text = parts.text;
    const QString& number = parts.end;
    SetReportFont(form, 320);
    if (!parts.endOnOwnLine) {
        MduPrint_V7::PrintNameText(form, box.x, box.line, width, box.top + 50, box.height - 100, parts.whole());
        return;
    }
    // The text and its number on lines of their own, so that a text ending in a digit
    // never runs on into the number ("天満－１２" and "2－999999" are not read as one).
    // Two lines of 280 a line 310 apart take 590 of the row, 60 clear of its top in a
    // 700-high row; a text its line cannot hold takes the row's further lines, smaller
    // as needed, before any of it is cut, and the number keeps a line of its own whole.
    const int firstLine = box.top + (box.height - 580) / 2;
    SetReportFont(form, 280);
    MduPrint_V7::PrintStackedTexts(
        form, {box.x, width, box.top + 50, box.height - 90},
        {{{text, {}}, firstLine, 280, 280, {}}, {{number, {}}, firstLine + 310, 280, 280, {}}},
        MduPrint_V7::OneLine::Smaller);
    SetReportFont(form, 320);
}

void PrintRankingList(const RankingPrint& p, int printKind)
{
    using MduPrint_V7::PrintAlignedText;
    grid::SpreadGrid* g = p.list;
    auto cell = [g](int col, int row) { return neighbour::CellText(*g, col, row); };
    const auto kind = MduPrint_V7::PrintKind(printKind);
    const int rows = g->MaxRows();
    MduPrint_V7::BeginPrint(kind);
    QString paper;
    std::int16_t zoom = 100;
    if (p.paperOncePerRun) ZkGlobal::GetPaperScale(p.paperKey, paper, zoom);
    std::unique_ptr<report::Form> form;
    int page = 0;
    int n = 0;
    int serial = 0;
    for (int r = 1; r <= rows; ++r) {
        if (cell(1, r) == u"1") {
            ++n;
            ++serial;
            const int y = 5400 + 800 * (n - 1);
            if (n == 1) {
                // A missing form has ended the job with a message naming the form.
                form = MduPrint_V7::LoadPageForm(p.form, kind);
                if (!form) return;
                if (!p.paperOncePerRun) ZkGlobal::GetPaperScale(p.paperKey, paper, zoom);
                MduPrint_V7::SetupPage(kl_Ctl::Load().CrDraw1, *form, paper, QStringLiteral("横"), 500, 500, 0, true,
                                       kind, zoom);
                ++page;
                SetFormItem(*form, QStringLiteral("頁"), QString::number(page));
                MduPrint_V7::SetNameItemInHead(*form, QStringLiteral("市区町村"), p.municipality);
                if (p.printSortCaption) SetFormItem(*form, QStringLiteral("並替"), p.sortCaption);
                if (p.printDate) {
                    SetReportFont(*form, 300);
                    PrintAlignedText(
                        *form, 1000, 1800, 27000, 0, 2,
                        QStringLiteral("作成年月日:") + QDate::currentDate().toString(QStringLiteral("MM-dd-yyyy")));
                }
                SetFormItem(*form, QStringLiteral("年度A"), p.yearA);
                SetFormItem(*form, QStringLiteral("年度B"), p.yearB);
                SetFormItem(*form, QStringLiteral("年度C"), p.standardItem ? p.yearA : QString());
                SetFormItem(*form, QStringLiteral("年度D"), p.standardItem ? p.yearB : QString());
                if (p.heading) p.heading(*form);
            }
            if (p.groupCol != 0) {
                SetReportFont(*form, 300);
                PrintAlignedText(*form, 800, y + 300, 3500, 0, 1, cell(p.groupCol, r));
            }
            SetReportFont(*form, 320);
            // The running number ends 150 before the No column's rule (2800).
            PrintAlignedText(*form, 0, y + 300, 2650, 0, 2, FormattedCell(QString::number(serial), u"####"));
            PrintAlignedText(*form, 0, y + 300, 3800, 0, 2, FormattedCell(cell(2, r), u"####"));
            // The site number column ends at its rule at 7100.
            PrintSiteCell(*form, {4100, 7000, y, 800, y + 300}, cell(3, r), vb::Val(cell(4, r)), vb::Val(cell(5, r)));
            SetReportFont(*form, 320);
            const QString address = cell(6, r);
            // A long location wraps onto the two lines of its row, set narrower where needed.
            if (report::Item* item = form->item(QStringLiteral("所在") + QString::number(n))) item->setValue(address);
            PrintAlignedText(*form, 12450, y + 300, 3500, 0, 1, cell(7, r));
            PrintAlignedText(*form, 0, y + 300, 15300, 0, 2, FormattedCell(cell(8, r), u"###,###,###"));
            PrintAlignedText(*form, 0, y + 300, 17700, 0, 2, FormattedCell(cell(9, r), u"###,###,###"));
            PrintAlignedText(*form, 0, y + 300, 24100, 0, 2, FormattedCell(cell(12, r), u"##0.0"));
            if (p.standardItem) {
                PrintAlignedText(*form, 0, y + 300, 20200, 0, 2, FormattedCell(cell(10, r), u"###,###,###"));
                PrintAlignedText(*form, 0, y + 300, 22700, 0, 2, FormattedCell(cell(11, r), u"###,###,###"));
                PrintAlignedText(*form, 0, y + 300, 25700, 0, 2, FormattedCell(cell(13, r), u"##0.0"));
            }
            // A long name breaks onto the row's second line rather than losing its end.
            MduPrint_V7::SetNameItem(*form, QStringLiteral("鑑定士") + QString::number(n), cell(p.appraiserCol, r));
        }
        if (r == rows && n != 0) n = kRowsPerPage;
        if (n == kRowsPerPage) {
            MduPrint_V7::NextPage(*form, kind);
            n = 0;
        }
    }
    MduPrint_V7::EndPrint(kind);
}

}  // namespace ranking
