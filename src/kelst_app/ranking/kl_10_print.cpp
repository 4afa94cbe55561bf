// The partial print of the ranking by item: the marked sites in list order, 16 to a
// landscape page, headed by the abbreviation when the list was chosen by one.

#include "platform/outside_headers.h"

#include "ranking/kl_10.h"

#include "neighbour/list_grids.h"
#include "platform/grid/spread_grid.h"
#include "platform/report/form.h"
#include "platform/text/strconv.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "print/MduPrint_V7.h"
#include "ranking/ranking_commands.h"
#include "ranking/ranking_print.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

// The ticks are tested here again although the toolbar command has done so, which keeps the method
// usable when it is called directly.
void kl_10::KL_10_prn(int nPrintKbn)
{
    if (nPrintKbn != MduPrint_V7::kPdf &&
        ui::MsgBox(QStringLiteral("印刷を開始しても良いですか？"), ui::vbOKCancel | ui::vbQuestion) != ui::vbOK)
        return;
    if (!ranking::AnyMarkedToPrint(*vaSpread1)) return;
    const QString abbreviation = Option1[1]->isChecked() ? vb::RTrim(Combo1->currentText()) : QString();
    const bool byAbbreviation = Option1[1]->isChecked();

    ranking::RankingPrint p;
    p.list = vaSpread1;
    p.form = QStringLiteral("KL_10");
    p.paperKey = objectName();
    p.paperOncePerRun = true;
    p.municipality = ListedMunicipality();
    p.printSortCaption = Check1[3]->isChecked();
    p.sortCaption = Label2[2]->text();
    // The caption prefixes are widened to full-width characters before printing, so a digit 6
    // becomes ６.
    p.yearA = text::StrConv(GetPriceCaptionPrefix(), text::vbWide);
    p.yearB = text::StrConv(GetBasePriceCaptionPrefix(), text::vbWide);
    // True also when no aggregation item could be read, since ZpfGetShukeiKomoku sets this very
    // text as its default.
    p.standardItem = CachedAggregationItem == u"今回標準価格";
    p.printDate = false;
    p.appraiserCol = kColAppraiser;
    // The heading captures local variables by reference, so p must not outlive this call. It draws
    // nothing when the list was chosen by use class, even if text is left in Combo1.
    p.heading = [&](report::Form& form) {
        if (!byAbbreviation) return;
        QString name;
        MduPrint_V7::SetFont(form, 350, 350, name);
        MduPrint_V7::PrintAlignedText(form, 2200, 3300, 2000, 0, 1, abbreviation);
    };
    ranking::PrintRankingList(p, nPrintKbn);
}
