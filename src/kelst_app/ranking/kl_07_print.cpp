// The printed municipality price ranking: the ticked rows of the ranking list,
// headed by the group classes and the price order.

#include "platform/outside_headers.h"

#include "ranking/kl_07.h"

#include "neighbour/list_grids.h"
#include "platform/grid/spread_grid.h"
#include "platform/report/form.h"
#include "platform/ui/message.h"
#include "print/MduPrint_V7.h"
#include "ranking/rank_list_print.h"
#include "ranking/ranking_commands.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>

void kl_07::kl_07_prn(int nPrintKbn)
{
    // The question is skipped for PDF output. Any answer but OK ends here, before the list or the
    // form is touched.
    if (nPrintKbn != MduPrint_V7::kPdf &&
        ui::MsgBox(QStringLiteral("印刷を開始しても良いですか？"), ui::vbOKCancel | ui::vbQuestion) != ui::vbOK)
        return;
    if (!ranking::AnyMarkedToPrint(*vaSpread3)) return;
    const QStringList groups = ranking::TickedGroupNames(Check1);
    QString heading = groups.join(QStringLiteral("・ "));
    // The price order is added behind the group names. If neither of the two options is checked,
    // the heading holds the group names alone.
    if (Option1[0]->isChecked()) heading += QStringLiteral("　価格順(高)");
    else if (Option1[1]->isChecked()) heading += QStringLiteral("　価格順(低)");
    const QString caption = GetPriceCaption();

    ranking::RankListLayout layout;
    layout.form = QStringLiteral("kl_07");
    layout.paperKey = objectName();
    layout.groupCol = kColGroup;
    layout.bunkakaiCol = kColBunkakai;
    layout.appraiserCol = kColAppraiser;
    layout.addressX = 9000;
    layout.addressXLong = 8800;
    layout.addressRight = 17700;
    layout.useClassX = 18000;
    layout.priceRight = 21500;
    // The captured heading and caption are locals of this function, so the layout and its header
    // may be used only until it returns.
    layout.header = [&](report::Form& form) {
        // A form without a Label9 item is printed without the price caption, since the pointer is
        // tested before it is used.
        if (report::Item* it = form.item(QStringLiteral("Label9"))) it->setValue(caption);
        QString name;
        // The font is set before the text is placed, so that the heading is drawn with it.
        MduPrint_V7::SetFont(form, 320, 320, name);
        MduPrint_V7::PrintAlignedText(form, 2200, 2800, 10000, 0, 1, heading);
    };
    ranking::PrintRankList(vaSpread3, layout, nPrintKbn);
}
