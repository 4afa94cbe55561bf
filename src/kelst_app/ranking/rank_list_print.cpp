#include "platform/outside_headers.h"

#include "ranking/rank_list_print.h"

#include "common/paper_settings.h"
#include "neighbour/list_grids.h"
#include "platform/grid/spread_grid.h"
#include "platform/report/form.h"
#include "platform/text/cp932.h"
#include "platform/vb/conversion.h"
#include "print/MduPrint_V7.h"
#include "print/PRINT_V7.h"
#include "print/kl_Ctl.h"
#include "ranking/ranking_print.h"

#include <QDate>

namespace ranking {

namespace {

constexpr int kRowsPerPage = 20;

}  // namespace

void PrintRankList(grid::SpreadGrid* g, const RankListLayout& layout, int printKind)
{
    using MduPrint_V7::PrintAlignedText;
    using neighbour::CellText;
    const auto kind = MduPrint_V7::PrintKind(printKind);
    MduPrint_V7::BeginPrint(kind);
    QString paper;
    std::int16_t zoom = 100;
    std::unique_ptr<report::Form> form;
    int page = 0;
    int k = 0;
    int n = 0;
    const int rows = g->MaxRows();
    for (int i = 1; i <= rows; ++i) {
        if (CellText(*g, 1, i) == u"1") {
            ++k;
            ++n;
            const int y = 4500 + 700 * (k - 1);
            if (k == 1) {
                // A missing form has ended the job with a message naming the form.
                form = MduPrint_V7::LoadPageForm(layout.form, kind);
                if (!form) return;
                ZkGlobal::GetPaperScale(layout.paperKey, paper, zoom);
                MduPrint_V7::SetupPage(kl_Ctl::Load().CrDraw1, *form, paper, QStringLiteral("横"), 500, 500, 0, true,
                                       kind, zoom);
                ++page;
                if (report::Item* it = form->item(QStringLiteral("頁"))) it->setValue(QString::number(page));
                SetReportFont(*form, 300);
                PrintAlignedText(
                    *form, 1000, 1800, 27000, 0, 2,
                    QStringLiteral("作成年月日:") + QDate::currentDate().toString(QStringLiteral("MM-dd-yyyy")));
                if (layout.header) layout.header(*form);
            }
            SetReportFont(*form, 300);
            PrintAlignedText(*form, 800, y + 200, 3500, 0, 1, CellText(*g, layout.groupCol, i));
            SetReportFont(*form, 320);
            PrintAlignedText(*form, 0, y + 200, 2800, 0, 2, FormattedCell(QString::number(n), u"####"));
            // The municipality column ends at 5050: a longer name is set narrower, and one
            // that even the narrowest lettering cannot hold breaks onto the row's second line.
            MduPrint_V7::PrintNameText(*form, 3200, y + 200, 1750, y + 50, 600, CellText(*g, layout.nameCol, i));
            PrintSiteCell(*form, {5200, static_cast<int>(layout.siteRight) - 100, y, 700, y + 200},
                          CellText(*g, layout.siteCol, i), vb::Val(CellText(*g, layout.siteCol + 1, i)),
                          vb::Val(CellText(*g, layout.siteCol + 2, i)));
            // No location runs into 用途: one of up to 54 bytes keeps its line, set
            // narrower where the column is too narrow for it; a longer one is set in
            // small type, centred in the row like the others, and wraps in the row (set
            // smaller still when needed) when even that is too long for the column.
            const QString address = CellText(*g, layout.addressCol, i);
            if (text::byteLength(address) > 54) {
                SetReportFont(*form, 240);
                const int x = static_cast<int>(layout.addressXLong);
                MduPrint_V7::PrintColumnText(*form, x, y + 230, static_cast<int>(layout.addressRight) - x, y + 50, 600,
                                             address);
            } else {
                SetReportFont(*form, 320);
                const int x = static_cast<int>(layout.addressX);
                MduPrint_V7::PrintFittedText(*form, x, y + 200, static_cast<int>(layout.addressRight) - x, address);
            }
            SetReportFont(*form, 320);
            PrintAlignedText(*form, layout.useClassX, y + 200, 3500, 0, 1, CellText(*g, layout.useClassCol, i));
            PrintAlignedText(*form, 0, y + 200, layout.priceRight, 0, 2,
                             FormattedCell(CellText(*g, layout.priceCol, i), u"###,###,###"));
            if (layout.rateCol != 0)
                PrintAlignedText(*form, 0, y + 200, 21700, 0, 2,
                                 FormattedCell(CellText(*g, layout.rateCol, i), u"##0.0"));
            // The block and the appraiser by the names rule, each in its column (rules at
            // 25000 and the frame at 28000).
            MduPrint_V7::PrintNameText(*form, 22200, y + 200, 2700, y + 50, 600, CellText(*g, layout.bunkakaiCol, i));
            MduPrint_V7::PrintNameText(*form, 25200, y + 200, 2700, y + 50, 600, CellText(*g, layout.appraiserCol, i),
                                       MduPrint_V7::NameBreak::BetweenNames);
        }
        if (i == rows && k != 0) k = kRowsPerPage;
        if (k == kRowsPerPage) {
            MduPrint_V7::NextPage(*form, kind);
            k = 0;
        }
    }
    MduPrint_V7::EndPrint(kind);
}

}  // namespace ranking
