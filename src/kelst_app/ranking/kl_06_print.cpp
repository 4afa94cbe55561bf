// The partial print of the ranking list (the marked sites in the order the list
// shows them, 16 to a landscape page) and the separate sheet of its statistics.

#include "platform/outside_headers.h"

#include "ranking/kl_06.h"

#include "common/paper_settings.h"
#include "platform/grid/spread_grid.h"
#include "platform/report/form.h"
#include "platform/text/cp932.h"
#include "platform/text/strconv.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "print/MduPrint_V7.h"
#include "print/PRINT_V7.h"
#include "print/cell_text.h"
#include "print/kl_Ctl.h"
#include "print/kl_print.h"
#include "ranking/ranking_commands.h"
#include "ranking/ranking_print.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>

namespace {

// The sort caption when it is to be printed, and the year titles; the appraisal
// columns carry a year only for the standard-price item.
void setTitles(const kl_06& window, report::Form& form)
{
    // The caption goes on the form only when the fourth check box is ticked; otherwise this
    // function leaves the item 並替 untouched.
    if (window.Check1[3]->isChecked()) ranking::SetFormItem(form, QStringLiteral("並替"), window.Label1[0]->text());
    const QString yearA = text::StrConv(window.GetPriceCaptionPrefix(), text::vbWide);
    const QString yearB = text::StrConv(window.GetBasePriceCaptionPrefix(), text::vbWide);
    const bool standard = window.CachedAggregationItem == u"今回標準価格";
    ranking::SetFormItem(form, QStringLiteral("年度A"), yearA);
    ranking::SetFormItem(form, QStringLiteral("年度B"), yearB);
    // Years C and D are set in either case: with any item but 今回標準価格 they get an empty text, so
    // the appraisal columns show no year.
    ranking::SetFormItem(form, QStringLiteral("年度C"), standard ? yearA : QString());
    ranking::SetFormItem(form, QStringLiteral("年度D"), standard ? yearB : QString());
}

}  // namespace

// Gathers the settings of the window into one RankingPrint and hands it to PrintRankingList, which
// does the printing. The question comes before the check for marked rows, and either one can end
// the call before anything is printed.
void kl_06::kl_06_prn(int nPrintKbn)
{
    // PDF output skips this question; printer and preview both ask, and any answer but OK ends the
    // call.
    if (nPrintKbn != MduPrint_V7::kPdf &&
        ui::MsgBox(QStringLiteral("印刷を開始しても良いですか？"), ui::vbOKCancel | ui::vbQuestion) != ui::vbOK)
        return;
    if (!ranking::AnyMarkedToPrint(*vaSpread1)) return;
    const QStringList groups = ranking::TickedGroupNames(Check1);

    ranking::RankingPrint p;
    p.list = vaSpread1;
    p.form = QStringLiteral("kl_06");
    p.paperKey = objectName();
    p.municipality = ListedMunicipality();
    p.printSortCaption = Check1[3]->isChecked();
    p.sortCaption = Label1[0]->text();
    p.yearA = text::StrConv(GetPriceCaptionPrefix(), text::vbWide);
    p.yearB = text::StrConv(GetBasePriceCaptionPrefix(), text::vbWide);
    p.standardItem = CachedAggregationItem == u"今回標準価格";
    p.groupCol = kColGroup;
    p.appraiserCol = kColAppraiser;
    // The heading holds the ticked group names by reference, so it may run only while this
    // function is still active; p must not be kept beyond the call below.
    p.heading = [&](report::Form& form) {
        ranking::SetReportFont(form, 320);
        MduPrint_V7::PrintAlignedText(form, 2000, 3300, 5000, 0, 1, groups.join(QStringLiteral("・ ")));
    };
    ranking::PrintRankingList(p, nPrintKbn);
}

// Reads the two statistics grids as they stand on the screen and computes nothing anew. Everything
// is placed by fixed coordinates on one page, so a moved column or line on the form needs its
// numbers changed here as well.
void kl_06::kl_06_2_prn(int nPrintKbn)
{
    const auto kind = MduPrint_V7::PrintKind(nPrintKbn);
    const QString municipality = ListedMunicipality();
    // An empty or blank name means no municipality has been called up, so there are no statistics
    // to print.
    if (vb::RTrim(municipality).isEmpty()) {
        ui::MsgBox(QStringLiteral("印刷したい市区町村を呼び出して下さい。"), ui::vbExclamation);
        return;
    }
    if (nPrintKbn != MduPrint_V7::kPdf &&
        ui::MsgBox(QStringLiteral("印刷を開始しても良いですか？"), ui::vbOKCancel | ui::vbQuestion) != ui::vbOK)
        return;
    // Both refusals stand above this call, so that declining leaves no print job open. Once the
    // form is loaded, the way out is through EndPrint.
    MduPrint_V7::BeginPrint(kind);
    // A missing form has ended the job with a message naming the form.
    const std::unique_ptr<report::Form> form = MduPrint_V7::LoadPageForm(QStringLiteral("kl_06_2"), kind);
    if (!form) return;
    QString paper;
    std::int16_t zoom = 100;
    ZkGlobal::GetPaperScale(objectName(), paper, zoom);
    MduPrint_V7::SetupPage(kl_Ctl::Load().CrDraw1, *form, paper, QStringLiteral("横"), 500, 500, 0, true, kind, zoom);
    MduPrint_V7::SetNameItemInHead(*form, QStringLiteral("市区町村"), municipality);
    setTitles(*this, *form);
    ranking::SetReportFont(*form, 320);
    using MduPrint_V7::PrintAlignedText;
    const bool standard = CachedAggregationItem == u"今回標準価格";
    struct StatisticsField {
        int column;
        const char16_t* format;
        int edge;
        bool appraisal;
    };
    // Each entry gives the column of vaSpread2, the number format, the horizontal position and
    // whether it is an appraisal column. Columns 5, 6 and 8 are appraisal columns and stay blank
    // unless the item is 今回標準価格.
    static constexpr StatisticsField kStatistics[] = {
        {3, u"###,###,###", 6500, false}, {4, u"###,###,###", 8900, false}, {7, u"##0.0", 15300, false},
        {5, u"###,###,###", 11400, true}, {6, u"###,###,###", 13800, true}, {8, u"##0.0", 16700, true},
    };
    for (int i = 1; i <= 3; ++i) {
        const int y = 5600 + 900 * (i - 1);
        for (const StatisticsField& f : kStatistics)
            if (!f.appraisal || standard)
                PrintAlignedText(*form, 0, y, f.edge, 0, 2,
                                 ranking::FormattedCell(cellText(vaSpread2, f.column, i), f.format));
    }
    // Forty-five numbered lines in three blocks of fifteen, whatever the number of
    // use classes; classes beyond the forty-fifth are not on the sheet.
    const int classes = vaSpread3->MaxRows();
    // i is the line within a block and k the block, so numbers run down and then across: i = 2, k
    // = 3 gives number 32 at y = 11000 and x = 19200.
    for (int i = 1; i <= 15; ++i) {
        const int y = 10400 + 600 * (i - 1);
        for (int k = 1; k <= 3; ++k) {
            const int r = i + 15 * (k - 1);
            const int x = 3200 + 8000 * (k - 1);
            PrintAlignedText(*form, 0, y, x, 0, 2, ranking::FormattedCell(QString::number(r), u"####"));
            // A number past the last row of the grid yields empty text without reading the grid;
            // its line then carries the number alone.
            const auto cell = [&](int col) { return r <= classes ? cellText(vaSpread3, col, r) : QString(); };
            PrintAlignedText(*form, x + 400, y, x + 400, 0, 1, cell(1));
            PrintAlignedText(*form, 0, y, x + 3000, 0, 2, ranking::FormattedCell(cell(2), u"###,###,###"));
            PrintAlignedText(*form, 0, y, x + 5000, 0, 2, ranking::FormattedCell(cell(3), u"###,###,###"));
            PrintAlignedText(*form, 0, y, x + 7000, 0, 2, ranking::FormattedCell(cell(4), u"###,###,###"));
        }
    }
    MduPrint_V7::NextPage(*form, kind);
    MduPrint_V7::EndPrint(kind);
}
