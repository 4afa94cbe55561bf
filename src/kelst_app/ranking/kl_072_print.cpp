// The printed block ranking: the ticked rows of the ranking list, titled by the
// kind of list and the order, with the group classes, use classes and block.

#include "platform/outside_headers.h"

#include "ranking/kl_072.h"

#include "neighbour/list_grids.h"
#include "platform/grid/spread_grid.h"
#include "platform/report/form.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "print/MduPrint_V7.h"
#include "ranking/rank_list_print.h"
#include "ranking/ranking_commands.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

// The label in bname is written only after the start question and the check for ticked rows have
// passed. On an early return the caller's string keeps whatever it held before.
void kl_072::kl_072_prn(int autofg, QString& bname, int nPrintKbn)
{
    // A batch call and PDF output go past the question, because the conditions before the message
    // box already decide the test and the box is not shown.
    if (autofg != 1 && nPrintKbn != MduPrint_V7::kPdf &&
        ui::MsgBox(QStringLiteral("印刷を開始しても良いですか？"), ui::vbOKCancel | ui::vbQuestion) != ui::vbOK)
        return;
    if (!ranking::AnyMarkedToPrint(*vaSpread3)) return;
    const bool block = Option2[0]->isChecked();
    // For the whole prefecture bname is emptied, so a label left from an earlier block in the same
    // batch is not carried over.
    bname = block ? QStringLiteral("  ＜") + vb::RTrim(Combo1->currentText()) + QStringLiteral("＞") : QString();
    const char16_t* orders[4] = {u"価格(降順)順位表", u"価格(昇順)順位表", u"変動率(降順)順位表",
                                 u"変動率(昇順)順位表"};
    QString title = block ? QStringLiteral("ブロック別") : QStringLiteral("県全体");
    // Only the first four options have a title here. With either of the remaining two checked, the
    // title stays the bare block or prefecture prefix.
    for (int i = 0; i < 4; ++i)
        if (Option1[size_t(i)]->isChecked()) title += QString::fromUtf16(orders[i]);
    const QStringList groups = ranking::TickedGroupNames(Check1);
    const int pattern = PatternColumn();
    QStringList classes;
    // The class name comes from column 2, the tick from the pattern's own column. With pattern
    // "①", for example, column 3 is read.
    for (int r = 1; r <= vaSpread2->MaxRows(); ++r)
        if (vb::Val(neighbour::CellText(*vaSpread2, pattern, r)) == 1) classes << neighbour::CellText(*vaSpread2, 2, r);
    // Three ticked classes out of ten are listed by name, joined by ・. Ten out of ten are
    // shortened to the words for all classes.
    const QString useClasses = classes.size() == vaSpread2->MaxRows()
                                   ? QStringLiteral("  ＜全用途＞")
                                   : QStringLiteral("  ＜") + classes.join(u'・') + QStringLiteral("＞");
    const QString subtitle = groups.join(QStringLiteral("・ ")) + useClasses;
    const QString blockLabel = bname;
    const QString price = GetPriceCaption();
    const QString rate = GetRateCaption();

    ranking::RankListLayout layout;
    layout.form = QStringLiteral("kl_072");
    layout.paperKey = objectName();
    layout.groupCol = kColGroup;
    layout.rateCol = kColRate;
    layout.siteRight = 8850;
    layout.bunkakaiCol = kColBunkakai;
    layout.appraiserCol = kColAppraiser;
    // The header captures the local strings by reference, so it must not be kept or called after
    // this function returns.
    layout.header = [&](report::Form& form) {
        auto item = [&](const char16_t* name, const QString& value) {
            if (report::Item* it = form.item(QString::fromUtf16(name))) it->setValue(value);
        };
        item(u"タイトル", title);
        QString font;
        MduPrint_V7::SetFont(form, 320, 320, font);
        MduPrint_V7::PrintAlignedText(form, 2200, 2800, 10000, 0, 1, subtitle);
        MduPrint_V7::PrintAlignedText(form, 1000, 2800, 27000, 0, 2, blockLabel);
        item(u"Label8", price);
        item(u"Label15", rate);
    };
    ranking::PrintRankList(vaSpread3, layout, nPrintKbn);
}
