/*
 * Shows a small dialog that prints the marked rows of a list grid owned by the caller. A press on
 * one of the output buttons leads to PRN_MAIN, which collects the marked sites in grid order,
 * copies them to a hidden grid and starts the price list job for printer, preview or PDF. The two
 * option controls decide which parts are printed and whether study rows are included. The status
 * line and progress bar are put back at rest when the job returns.
 */
#include "platform/outside_headers.h"

#include "representative/kl_prn_09.h"

#include "common/file_dialogs.h"
#include "common/grid_text.h"
#include "common/runtime_state.h"
#include "kit/command_bars.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "print/MduPrint_V7.h"
#include "print/PrinterOpt.h"
#include "print/print_job_state.h"
#include "representative/representative_price_list.h"
#include "representative/representative_sites.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Keeps only the pointer to the caller's grid, which must outlive the dialog. The marks are read
// at each run, not here.
kl_prn_09::kl_prn_09(grid::SpreadGrid* listGrid, QWidget* parent) : QDialog(parent), listGrid_(listGrid), kit_(this, 2)
{
    setObjectName(QStringLiteral("kl_prn_09"));
    setWindowTitle(QStringLiteral("【基準地・大代表・代表印刷】"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);

    kelst::AddToolbar(this, {{u"戻る", u"ID_戻る"}, {}, {u"印刷設定", u"ID_印刷設定"}},
                      [this](const QString& tool) { HandleToolbarCommand(tool); });

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* inner = new QVBoxLayout(panel);
    auto* frame2 = new QGroupBox(QStringLiteral("出力様式"), panel);
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto* f2 = new QVBoxLayout(frame2);
    // The position is the part number PRN_MAIN passes on: 0 both, 1 prices only, 2 reports only.
    const char16_t* parts[3] = {u"両方印刷", u"（１）価格のみ", u"（２）調書のみ"};
    for (int i = 0; i < 3; ++i) {
        Option2[size_t(i)] = new QRadioButton(QString::fromUtf16(parts[i]), frame2);
        Option2[size_t(i)]->setObjectName(QStringLiteral("Option2_%1").arg(i));
        f2->addWidget(Option2[size_t(i)]);
    }
    Option2[0]->setChecked(true);
    inner->addWidget(frame2);
    Check3 = new QCheckBox(QStringLiteral("検討対象データを印刷する"), panel);
    Check3->setObjectName(QStringLiteral("Check3"));
    inner->addWidget(Check3);
    inner->addStretch();
    auto* outputs = new QHBoxLayout;
    // The numbers are the cases of CSCmdBtn1_Click, not positions in the row; 2 is not used, so no
    // button is created for it.
    const std::pair<int, const char16_t*> buttons[] = {{0, u"印刷開始"}, {1, u"プレビュー"}, {3, u"PDF出力"}};
    for (const auto& [index, caption] : buttons) {
        CSCmdBtn1[size_t(index)] = new QPushButton(QString::fromUtf16(caption), panel);
        CSCmdBtn1[size_t(index)]->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(index));
        // A plain copy for the lambda, since capturing a structured binding is not allowed before
        // C++20.
        const int i = index;
        connect(CSCmdBtn1[size_t(index)], &QPushButton::clicked, this, [this, i] { CSCmdBtn1_Click(i); });
        outputs->addWidget(CSCmdBtn1[size_t(index)]);
    }
    inner->addLayout(outputs);
    layout->addWidget(panel, 1);

    app::AddStatusLine(this, layout, Text1, CSMeter1);
    CSMeter1->setTextVisible(false);

    // Never placed in a layout and hidden below: it is a work table that PRN_MAIN fills and hands
    // to the print job together with the progress bar.
    vaSpread2 = new grid::SpreadGrid(this);
    vaSpread2->setObjectName(QStringLiteral("vaSpread2"));
    vaSpread2->SetMaxCols(11);
    vaSpread2->SetMaxRows(0);
    const char16_t* heads[11] = {u"市区町村", u"市区町村名", u"宅地",   u"番",       u"号",      u"行番号",
                                 u"区分",     u"",           u"基大代", u"分科会NO", u"分科会名"};
    for (int c = 1; c <= 11; ++c) vaSpread2->SetHeaderText(c, 0, QString::fromUtf16(heads[c - 1]));
    vaSpread2->hide();

    resize(app::TwipsToPixels(5520), app::TwipsToPixels(6690));
    app::CentreOnScreen(this);
}

kl_prn_09::~kl_prn_09() = default;

// The dialog lives on the stack, so it is gone as soon as Disp returns.
void kl_prn_09::Open(grid::SpreadGrid* listGrid, QWidget* parent)
{
    kl_prn_09 dialog(listGrid, parent);
    dialog.Disp();
}

int kl_prn_09::Disp() { return kit_.Show(); }

// The column numbers read here are those of kl_09's Column enum and must change with it. A null
// grid gives 0 rows, so cell, which dereferences the pointer, is not called and the run ends with
// the message for no marks.
void kl_prn_09::PRN_MAIN(int nPrintKbn)
{
    auto cell = [this](int col, int row) { return kelst::CellText(*listGrid_, col, row); };
    std::vector<pricelist::ListSite> sites;
    vaSpread2->SetMaxRows(0);
    const int rows = listGrid_ ? listGrid_->MaxRows() : 0;
    for (int r = 1; r <= rows; ++r) {
        if (cell(1, r) != u"1") continue;
        pricelist::ListSite s;
        // Val turns an empty cell into 0, which undoes the blanks the list shows for zero site
        // numbers.
        s.key.MunicipalityNo = vb::Val(cell(2, r));
        s.key.Municipality = cell(3, r);
        s.key.SiteNumber = cell(4, r);
        s.key.SiteNumber1 = vb::Val(cell(5, r));
        s.key.SiteNumber2 = vb::Val(cell(6, r));
        // The list holds the class as text, so it is converted back to its value here; the hidden
        // grid then gets it as a number in column 9.
        s.groupClass = representative::GroupClassOfText(cell(10, r));
        s.subcommittee = cell(12, r);
        s.rowNumber = 0;
        sites.push_back(s);
        // The hidden grid grows with the vector, so its row n always holds sites[n - 1]: marks on
        // list rows 2, 5 and 9 become rows 1, 2 and 3.
        const int row = int(sites.size());
        vaSpread2->SetMaxRows(row);
        vaSpread2->SetRowValues(
            row, {vb::Variant(s.key.MunicipalityNo), vb::Variant(s.key.Municipality), vb::Variant(s.key.SiteNumber),
                  vb::Variant(s.key.SiteNumber1), vb::Variant(s.key.SiteNumber2), vb::Variant(QString()),
                  vb::Variant(QString()), vb::Variant(QString()), vb::Variant(double(s.groupClass)),
                  vb::Variant(QString()), vb::Variant(s.subcommittee)});
    }
    // Ends before any job starts, leaving the status line as it was; the hidden grid is already
    // empty by then.
    if (sites.empty()) {
        QApplication::beep();
        ui::MsgBox(QStringLiteral("印刷したい標準宅地に印をつけて下さい。"), ui::vbExclamation);
        return;
    }
    pricelist::PriceListOptions o;
    // The same name goes to PrinterOpt::Open in HandleToolbarCommand, so settings dialog and job
    // must keep using one key.
    o.reportKey = objectName();
    o.style = 2;
    // The radio buttons exclude each other; if neither the second nor the third is checked, both
    // parts are printed.
    o.part = Option2[1]->isChecked() ? 1 : Option2[2]->isChecked() ? 2 : 0;
    o.studyRows = Check3->isChecked();
    o.serial = pricelist::SerialSource::Position;
    o.useClass = pricelist::UseClassColumn::Print;
    o.shapeRatio = true;
    const kl_print::PriceListCaller caller{vaSpread2, CSMeter1, this};
    const kl_print::PriceListOutcome out =
        representative::PrintRepresentativePriceList(caller, o, sites, static_cast<MduPrint_V7::PrintKind>(nPrintKbn));
    // A job ended for a missing form has told the user so; it did not finish.
    // Back at rest: no "0%" beside the word that the run is over.
    // A job that could not start has said so in its box; it did not finish either.
    Text1->setText(out.formMissing || MduPrint_V7::JobFailed() ? QString() : QStringLiteral("印刷終了しました！"));
    CSMeter1->setValue(0);
    CSMeter1->setTextVisible(false);
}

void kl_prn_09::CSCmdBtn1_Click(int index)
{
    switch (index) {
    case 0: PRN_MAIN(MduPrint_V7::kPrinter); break;
    case 1: PRN_MAIN(MduPrint_V7::kPreview); break;
    case 3: {
        // The output must be chosen before the job runs; if the choice is cancelled, nothing is
        // collected or printed.
        if (!MduFileOperation::ChoosePdfOutput(this)) return;
        PRN_MAIN(MduPrint_V7::kPdf);
        break;
    }
    default: break;
    }
}

void kl_prn_09::HandleToolbarCommand(const QString& id)
{
    if (id == u"ID_戻る") {
        // The dialog is finished only if Unload agrees; otherwise it stays open.
        if (kit_.Unload()) kit_.Finish(2);
    } else if (id == u"ID_印刷設定") {
        PrinterOpt::Open(objectName(), this);
    }
}
