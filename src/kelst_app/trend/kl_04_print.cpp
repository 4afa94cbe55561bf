// The partial print of the trend window: the marked rows as they stand on screen.

#include "platform/outside_headers.h"

#include "trend/kl_04.h"

#include "common/paper_settings.h"
#include "platform/grid/spread_grid.h"
#include "platform/report/form.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "print/cell_text.h"
#include "print/kl_print.h"
#include "print/print_job_state.h"
#include "trend/trend_reports.h"

#include <QApplication>
#include <QLineEdit>

#include <vector>

bool kl_04::saidNoneMarked()
{
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
        if (cellText(kColMark, r) == u"1") return false;
    QApplication::beep();
    ui::MsgBox(QStringLiteral("印刷したい宅地に印をつけて下さい。"), ui::vbExclamation);
    return true;
}

void kl_04::kl_04_prn(MduPrint_V7::PrintKind nPrintKbn)
{
    // Nothing marked is said before the question, which would ask to print nothing.
    if (saidNoneMarked()) return;
    if (ui::MsgBox(QStringLiteral("印刷を開始しても良いですか？"), ui::vbOKCancel | ui::vbQuestion) != ui::vbOK) return;
    const int rows = vaSpread1->MaxRows();
    MduPrint_V7::BeginPrint(nPrintKbn);
    int page = 0, k = 0;
    std::unique_ptr<report::Form> form;
    // The rows passed since the last page went out: their marks clear once their page
    // has gone out, so a job that could not start leaves every mark as it was.
    std::vector<int> passed;
    auto clearPassed = [&] {
        for (int r : passed) vaSpread1->SetText(kColMark, r, vb::Variant(QStringLiteral("0")));
        passed.clear();
    };
    for (int i = 1; i <= rows; ++i) {
        if (cellText(kColMark, i) == u"1") {
            ++k;
            const int top = trend::SlotTop(k);
            if (k == 1) {
                ++page;
                QString paper;
                std::int16_t zoom = 100;
                ZkGlobal::GetPaperScale(objectName(), paper, zoom);
                form = trend::StartPage(QStringLiteral("kl_04"), paper, zoom, nPrintKbn);
                // A missing form ends the job (already said); rows not yet passed keep their marks.
                if (!form) return;
                trend::SetItem(*form, QStringLiteral("頁"), QString::number(page));
                // The municipality whose rows are listed, not a code typed since.
                MduPrint_V7::SetNameItemInHead(*form, QStringLiteral("市区町村"), CorrectionRateKey.name);
                MduPrint_V7::SetNameItemInHead(*form, QStringLiteral("分科会名"), cellText(kColBunkakai, i));
                kl_print::SetTrendYearTitles(*form);
            }
            trend::SetReportFont(*form, 250);
            trend::SetItem(*form, QStringLiteral("鑑定士%1").arg(k), cellText(kColAppraiser, i));
            trend::DrawSite(*form, top, i, cellText(kColSite, i), cellNumber(kColSite1, i), cellNumber(kColSite2, i),
                            trend::kTrendLayout);
            trend::SetItem(*form, QStringLiteral("所在%1").arg(k), cellText(kColAddress, i));
            trend::DrawUsage(*form, top, cellText(kColUsage, i), trend::kTrendLayout);
            trend::SetReportFont(*form, 300);
            trend::ValueRow values{};
            for (int c = 0; c < trend::kValueColumns; ++c) values[c] = cellNumber(kColPriceA + c, i);
            trend::DrawValues(*form, top, values, trend::kTrendLayout);
        }
        passed.push_back(i);
        if (form && (k == trend::kRowsPerPage || (i == rows && k > 0))) {
            MduPrint_V7::NextPage(*form, nPrintKbn);
            form.reset();
            k = 0;
            if (MduPrint_V7::JobFailed()) break;
            clearPassed();
        }
    }
    if (!MduPrint_V7::JobFailed()) clearPassed();
    MduPrint_V7::EndPrint(nPrintKbn);
}
