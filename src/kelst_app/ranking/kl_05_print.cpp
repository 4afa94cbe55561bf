// The report of the change-rate table: 20 marked municipalities a page with their
// class averages, the legend of the chosen pattern and the statistics lines after
// the last municipality.

#include "platform/outside_headers.h"

#include "ranking/kl_05.h"

#include "common/paper_settings.h"
#include "platform/grid/spread_grid.h"
#include "platform/report/form.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "print/MduPrint_V7.h"
#include "print/PRINT_V7.h"
#include "print/kl_Ctl.h"
#include "print/print_job_state.h"
#include "ranking/ranking_commands.h"
#include "ranking/ranking_print.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>

namespace {

constexpr int kLinesPerPage = 20;

QString rate(const QString& cell)
{
    QString format = QStringLiteral("##0.0");
    return PRINT_V7::FormatNumber(vb::Variant(cell), format);
}

}  // namespace

void kl_05::kl_05_prn(int autofg, const QString& bname, int nPrintKbn)
{
    const auto kind = MduPrint_V7::PrintKind(nPrintKbn);
    std::vector<int> marked;
    for (int r = kFirstMunicipalityRow; r <= vaSpread1->MaxRows(); ++r)
        if (cellText(vaSpread1, kColMark, r) == u"1") marked.push_back(r);
    if (marked.empty()) {
        QApplication::beep();
        ui::MsgBox(QStringLiteral("印刷したい宅地に印をつけて下さい。"), ui::vbExclamation);
        return;
    }
    if (autofg != 1 && nPrintKbn != MduPrint_V7::kPdf &&
        ui::MsgBox(QStringLiteral("印刷を開始しても良いですか？"), ui::vbOKCancel | ui::vbQuestion) != ui::vbOK)
        return;
    if (!jobOpen_) MduPrint_V7::BeginPrint(kind);
    jobOpen_ = true;

    // The legend of each class: its use classes in list order.
    const int pattern = PatternColumn();
    std::array<QString, ranking::kAggregationClasses> legend;
    for (int n = 1; n <= ranking::kAggregationClasses; ++n) {
        QStringList names;
        for (int r = 1; r <= vaSpread2->DataRowCnt(); ++r)
            if (vb::RTrim(cellText(vaSpread2, pattern, r)) == ranking::ClassLabel(n))
                names << cellText(vaSpread2, 1, r);
        legend[size_t(n - 1)] = names.join(u',');
    }
    const QStringList groups = ranking::TickedGroupNames(Check1);

    QString paper;
    std::int16_t zoom = 100;
    std::unique_ptr<report::Form> form;
    int line = 0;
    int page = 0;
    int sequence = 0;
    auto drawValues = [&](int y, int row) {
        for (int n = 1; n <= ranking::kAggregationClasses; ++n) {
            const int edge = 6800 + 1500 * (n - 1);
            MduPrint_V7::PrintAlignedText(*form, 0, y, edge, 0, 2,
                                          rate(cellText(vaSpread1, kColFirstClass + n - 1, row)));
        }
    };
    for (int row : marked) {
        ++line;
        ++sequence;
        const int y = 5100 + 600 * (line - 1);
        if (line == 1) {
            // A missing form has ended the job with a message naming the form.
            form = MduPrint_V7::LoadPageForm(QStringLiteral("kl_05"), kind);
            if (!form) {
                jobOpen_ = false;
                // A job that could not start stops the batch too: it was told once.
                printFailed_ = MduPrint_V7::JobFailed();
                return;
            }
            ZkGlobal::GetPaperScale(objectName(), paper, zoom);
            MduPrint_V7::SetupPage(kl_Ctl::Load().CrDraw1, *form, paper, QStringLiteral("横"), 500, 500, 0, true, kind,
                                   zoom);
            ++page;
            if (report::Item* it = form->item(QStringLiteral("頁"))) it->setValue(QString::number(page));
            ranking::SetReportFont(*form, 300);
            MduPrint_V7::PrintAlignedText(
                *form, 1000, 1800, 27000, 0, 2,
                QStringLiteral("作成年月日:") + QDate::currentDate().toString(QStringLiteral("MM-dd-yyyy")));
            for (int n = 1; n <= ranking::kAggregationClasses; ++n)
                if (report::Item* it = form->item(QStringLiteral("区分") + QString::number(n)))
                    it->setValue(legend[size_t(n - 1)]);
            ranking::SetReportFont(*form, 350);
            MduPrint_V7::PrintAlignedText(*form, 2000, 2500, 5000, 0, 1, groups.join(QStringLiteral("・ ")));
            if (!bname.isEmpty()) {
                ranking::SetReportFont(*form, 320);
                MduPrint_V7::PrintAlignedText(*form, 1000, 2500, 27000, 0, 2, bname);
            }
        }
        ranking::SetReportFont(*form, 320);
        QString seqFormat = QStringLiteral("####");
        MduPrint_V7::PrintAlignedText(*form, 0, y + 300, 2800, 0, 2,
                                      PRINT_V7::FormatNumber(vb::Variant(double(sequence)), seqFormat));
        // The name column ends at its rule at 5450; the row from y + 160 is 600 high: a
        // name too long for one line even at the narrowest breaks onto a second.
        MduPrint_V7::PrintNameText(*form, 3200, y + 300, 2150, y + 210, 500, cellText(vaSpread1, kColName, row));
        drawValues(y + 300, row);
        const bool last = row == marked.back();
        if (last)
            for (int s = 1; s <= 3; ++s) drawValues(5400 + 600 * (19 + s), s);
        if (line == kLinesPerPage || last) {
            MduPrint_V7::NextPage(*form, kind);
            line = 0;
        }
    }
    if (MduPrint_V7::JobFailed()) {
        // The job could not start and the user has been told so; nothing was printed.
        jobOpen_ = false;
        printFailed_ = true;
        return;
    }
    if (autofg != 1) {
        // The pages are out (the PDF written, the printer job sent) before the
        // user is told so.
        MduPrint_V7::EndPrint(kind);
        jobOpen_ = false;
        if (!MduPrint_V7::JobFailed()) ui::MsgBox(QStringLiteral("印刷は終了しました。"), ui::vbInformation);
    }
}

void kl_05::keisan_auto(int index, int nPrintKbn)
{
    jobOpen_ = false;
    printFailed_ = false;
    const bool byBlock = index == 10;
    if (ui::MsgBox(byBlock ? QStringLiteral("ブロック別に一括集計・印刷をしても良いですか？")
                           : QStringLiteral("県全体の一括集計・印刷をしても良いですか？"),
                   ui::vbOKCancel | ui::vbQuestion) != ui::vbOK)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto patterns = [&](const QString& heading) {
        for (int k = 1; k <= vaSpread3[1]->MaxRows(); ++k) {
            if (cellText(vaSpread3[1], 1, k) != u"1") continue;
            Combo2->setCurrentText(vb::RTrim(cellText(vaSpread3[1], 2, k)));
            KEISAN(1);
            if (!skip_ && !printFailed_) kl_05_prn(1, heading, nPrintKbn);
        }
    };
    if (byBlock) {
        for (int j = 1; j <= vaSpread3[0]->MaxRows(); ++j) {
            if (cellText(vaSpread3[0], 1, j) != u"1") continue;
            Combo1->setCurrentText(vb::RTrim(cellText(vaSpread3[0], 2, j)));
            Combo1_Change();
            patterns(QStringLiteral("  ＜") + vb::RTrim(Combo1->currentText()) + QStringLiteral("＞"));
        }
    } else {
        CSCmdBtn1_Click(1);
        patterns(QStringLiteral("＜県全体＞"));
    }
    if (jobOpen_) MduPrint_V7::EndPrint(MduPrint_V7::PrintKind(nPrintKbn));
    jobOpen_ = false;
    QApplication::restoreOverrideCursor();
    // A job that could not start printed none of the run's tables: the end is no
    // success to report.
    if (printFailed_) {
        ui::MsgBox(QStringLiteral("印刷を開始できなかったため、一括処理では何も印刷されていません。"),
                   ui::vbExclamation);
        return;
    }
    ui::MsgBox(QStringLiteral("一括処理は終了しました。"), ui::vbInformation);
}
