// The partial print of the ranking list: the marked sites in the order the list
// shows them, 16 to a landscape page.

#include "ranking/kl_06.h"

#include "platform/grid/spread_grid.h"
#include "platform/report/form.h"
#include "platform/text/strconv.h"
#include "platform/ui/message.h"
#include "print/MduPrint_V7.h"
#include "ranking/ranking_print.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

// Gathers the list, captions and columns into one RankingPrint and leaves the paging to
// PrintRankingList, which is reached only when at least one row is marked.
void kl_06::kl_06_prn(int nPrintKbn)
{
    if (nPrintKbn != MduPrint_V7::kPdf &&
        ui::MsgBox(QStringLiteral("印刷を開始しても良いですか？"), ui::vbOKCancel | ui::vbQuestion) != ui::vbOK)
        return;
    int marked = 0;
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
        if (cellText(vaSpread1, kColMark, r) == u"1") ++marked;
    if (marked == 0) {
        QApplication::beep();
        ui::MsgBox(QStringLiteral("印刷したい宅地に印をつけて下さい。"), ui::vbExclamation);
        return;
    }
    // The heading joins the ticked groups in fixed order: the first and third boxes give "大代表・
    // 標準地", no ticked box gives an empty text.
    QStringList groups;
    const char16_t* groupNames[3] = {u"大代表", u"代表", u"標準地"};
    for (int k = 0; k < 3; ++k)
        if (Check1[size_t(k)]->isChecked()) groups << QString::fromUtf16(groupNames[k]);
    const QString groupText = groups.join(QStringLiteral("・ "));

    ranking::RankingPrint p;
    p.list = vaSpread1;
    p.form = QStringLiteral("kl_06");
    p.paperKey = objectName();
    p.municipality = ImText1[0]->text();
    p.printSortCaption = Check1[3]->isChecked();
    p.sortCaption = Label1[0]->text();
    p.yearA = text::StrConv(GetPriceCaptionPrefix(), text::vbWide);
    p.yearB = text::StrConv(GetBasePriceCaptionPrefix(), text::vbWide);
    p.standardItem = CachedAggregationItem == u"今回標準価格";
    p.groupCol = kColGroup;
    p.appraiserCol = kColAppraiser;
    // The lambda holds groupText by reference, so it may only run while this method is active;
    // PrintRankingList must therefore be called before returning.
    p.heading = [&](report::Form& form) {
        QString name;
        MduPrint_V7::SetFont(form, 320, 320, name);
        MduPrint_V7::PrintAlignedText(form, 2000, 3300, 5000, 0, 1, groupText);
    };
    ranking::PrintRankingList(p, nPrintKbn);
}
