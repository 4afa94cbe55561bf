/*
 * Lists the large representatives found in one municipality's group file, lets the user tick them,
 * and prints a group sheet for each ticked row in one run. Open builds the dialog, Disp fills the
 * list before showing it, and the output buttons lead through CSCmdBtn1_Click to PRN_MAIN. The
 * visible grid carries the data from loading to printing: PRN_MAIN reads the tick, site, numbers
 * and group code back from its cells. A job-open flag shared with the print code decides whether a
 * job must be ended after the last row.
 */
#include "platform/outside_headers.h"

#include "groups/kl_prn_08.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/file_dialogs.h"
#include "common/grid_text.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "groups/group_records.h"
#include "groups/group_sheet.h"
#include "kit/command_bars.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "print/MduPrint_V7.h"
#include "print/PrinterOpt.h"
#include "print/kl_print.h"
#include "print/print_job_state.h"
#include "print/print_progress.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

kl_prn_08::kl_prn_08(double municipalityNumber, const QString& municipalityName, QWidget* parent)
    : QDialog(parent), number_(municipalityNumber), name_(municipalityName), kit_(this, 2)
{
    setObjectName(QStringLiteral("kl_prn_08"));
    setWindowTitle(QStringLiteral("【標準地群調書】"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);

    kelst::AddToolbar(this, {{u"戻る", u"ID_戻る"}, {}, {u"印刷設定", u"ID_印刷設定"}},
                      [this](const QString& tool) { HandleToolbarCommand(tool); });

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* inner = new QVBoxLayout(panel);
    // The index is both the slot in CSCmdBtn1 and the value CSCmdBtn1_Click switches on, so it
    // does not follow the order on screen. Slots 4 and 5 get no button and stay null; check before
    // looping over the array.
    auto makeButton = [&](int index, const QString& caption) {
        CSCmdBtn1[index] = new QPushButton(caption, panel);
        CSCmdBtn1[index]->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(index));
        connect(CSCmdBtn1[index], &QPushButton::clicked, this, [this, index] { CSCmdBtn1_Click(index); });
        return CSCmdBtn1[index];
    };
    auto* ticks = new QHBoxLayout;
    ticks->addWidget(makeButton(1, QStringLiteral("全ON")));
    ticks->addWidget(makeButton(2, QStringLiteral("全OFF")));
    CheckBox1 = new QCheckBox(QStringLiteral("大代表との比率を印刷する"), panel);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    ticks->addSpacing(12);
    ticks->addWidget(CheckBox1);
    ticks->addStretch();
    inner->addLayout(ticks);

    vaSpread1 = new grid::SpreadGrid(panel);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread1->SetMaxCols(5);
    vaSpread1->SetMaxRows(0);
    vaSpread1->SetHeaderText(1, 0, QStringLiteral("印"));
    vaSpread1->SetHeaderText(2, 0, QStringLiteral("大代表標準宅地"));
    vaSpread1->AddHeaderSpan(2, 0, 3, 1);
    vaSpread1->SetHeaderText(5, 0, QStringLiteral("群区分コード"));
    // Entry 0 is a filler, because grid columns count from 1: widths[1] = 3 belongs to the tick
    // column and widths[5] = 13 to the group code.
    const double widths[] = {0, 3, 12, 6, 6, 13};
    for (int c = 1; c <= 5; ++c) {
        vaSpread1->SetColWidth(c, widths[c]);
        vaSpread1->SetCol(c);
        vaSpread1->SetRow(-1);
        vaSpread1->SetCellType(c == 1 ? grid::kTypeCheck : grid::kTypeEdit);
        // Only the tick column can be edited. The other cells must stay as loaded, since PRN_MAIN
        // takes the site and group code to print from them.
        vaSpread1->SetLock(c != 1);
    }
    inner->addWidget(vaSpread1, 1);

    // This second grid stays hidden; PRN_MAIN passes it to the sheet printing as its work list.
    vaSpread2 = new grid::SpreadGrid(panel);
    vaSpread2->setObjectName(QStringLiteral("vaSpread2"));
    vaSpread2->SetMaxCols(5);
    vaSpread2->SetMaxRows(0);
    vaSpread2->SetHeaderText(2, 0, QStringLiteral("標準宅地"));
    vaSpread2->SetHeaderText(5, 0, QStringLiteral("群区分コード"));
    vaSpread2->hide();

    auto* outputs = new QHBoxLayout;
    outputs->addStretch();
    outputs->addWidget(makeButton(0, QStringLiteral("印刷開始")));
    outputs->addWidget(makeButton(6, QStringLiteral("プレビュー")));
    outputs->addWidget(makeButton(3, QStringLiteral("PDF出力")));
    inner->addLayout(outputs);
    layout->addWidget(panel, 1);

    app::AddStatusLine(this, layout, Text1, CSMeter1);
    CSMeter1->setTextVisible(false);

    // Sizes are in twips, 1440 to the inch: at 96 dpi 15 twips make a pixel, so 7200 by 7725 is
    // 480 by 515 pixels.
    resize(app::TwipsToPixels(7200), app::TwipsToPixels(7725));
    app::CentreOnScreen(this);
}

kl_prn_08::~kl_prn_08() = default;

void kl_prn_08::Open(double municipalityNumber, const QString& municipalityName, QWidget* parent)
{
    kl_prn_08 dialog(municipalityNumber, municipalityName, parent);
    dialog.Disp();
}

int kl_prn_08::Disp()
{
    load_kl_08();
    return kit_.Show();
}

QString kl_prn_08::cellText(int col, int row) const { return kelst::CellText(*vaSpread1, col, row); }

// Rebuilds the list from the group file. The list is emptied first, so a municipality without that
// file shows no rows. Column 1 is not filled here, so a reload also drops earlier ticks.
void kl_prn_08::load_kl_08()
{
    vaSpread1->SetMaxRows(0);
    const QString path = groups::GroupFilePath(kelst::CurrentDataFileFolder(), number_);
    if (!ZkGlobal::FileExists(path)) return;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(QStringLiteral("SELECT * From %1 Where ((%1.群区分) = 2) ORDER BY "
                                                  "%1.群区分コード1")
                                       .arg(schema::kMainTable),
                                   jet::dbOpenDynaset);
        auto textOf = [&](const QString& field) { return vb::CStr(DAV_EVI::NullToEmpty(rs->Value(field))); };
        // Blanks a text whose numeric value is 0, so a site without a branch number shows an empty
        // cell instead of 0. PRN_MAIN turns the blank back into 0 with Val.
        auto unlessZero = [](const QString& t) { return vb::Val(t) == 0 ? QString() : t; };
        int r = 0;
        for (; !rs->IsEOF(); rs->MoveNext()) {
            // The row must exist before its cells are set, so the grid grows by one for each
            // record; r ends as the number of records read.
            vaSpread1->SetMaxRows(++r);
            vaSpread1->SetText(2, r, vb::Variant(textOf(QStringLiteral("標準宅地番号"))));
            vaSpread1->SetText(3, r, vb::Variant(unlessZero(textOf(QStringLiteral("標準宅地番号1")))));
            vaSpread1->SetText(4, r, vb::Variant(unlessZero(textOf(QStringLiteral("標準宅地番号2")))));
            vaSpread1->SetText(5, r, vb::Variant(unlessZero(textOf(QStringLiteral("群区分コード1")))));
        }
    });
}

// Counts the ticks first, because the meter needs its maximum before the loop and a run without
// ticks must stop before any print state is touched. The sheets are then printed in list order
// until the rows run out or a sheet reports that the job has ended.
void kl_prn_08::PRN_MAIN(int nPrintKbn)
{
    CSMeter1->setMinimum(0);
    const int rows = vaSpread1->MaxRows();
    int ticked = 0;
    for (int r = 1; r <= rows; ++r)
        if (cellText(1, r) == u"1") ++ticked;
    if (ticked == 0) {
        QApplication::beep();
        ui::MsgBox(QStringLiteral("印刷したい代表標準地に印をつけて下さい。"), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    CSMeter1->setMaximum(ticked);
    CSMeter1->setValue(0);
    // Cleared before the loop so that a true value afterwards can only come from this run's sheet
    // printing.
    kl_print::PrintJobOpen() = false;
    const auto kind = static_cast<MduPrint_V7::PrintKind>(nPrintKbn);
    const QString folder = kelst::CurrentDataFileFolder();
    bool abandoned = false;
    for (int r = 1; r <= rows && !abandoned; ++r) {
        const QString site = cellText(2, r);
        const double n1 = vb::Val(cellText(3, r));
        const double n2 = vb::Val(cellText(4, r));
        const QString code = cellText(5, r);
        if (cellText(1, r) != u"1") continue;
        if (!ZkGlobal::FileExists(kelst::FindMunicipalityFile(folder, number_, kelst::SiteRecordFile))) {
            // A missing site record file does not stop the run: the message appears for the row,
            // and the meter below still moves on.
            ui::MsgBox(name_ + QStringLiteral("の標準宅地調書ファィルが存在しません！"), ui::vbExclamation);
        } else {
            Text1->setText(QStringLiteral("ただ今、「") + site + vb::Format(vb::Variant(n1), u"######") +
                           QStringLiteral("－") + vb::Format(vb::Variant(n2), u"######") +
                           QStringLiteral("」印刷中・・・"));
            MduPrint_V7::SetProgressLine(Text1);
            const std::int16_t ratioFlag = CheckBox1->isChecked() ? 1 : 0;
            kl_print::GroupSheetCaller caller;
            caller.name = objectName();
            caller.workList = vaSpread2;
            // JobEnded makes the loop condition fail, so later ticked rows are skipped; other
            // outcomes let the run continue.
            abandoned = kl_print::PrintSiteGroupSheet(caller, number_, name_, code, kind, ratioFlag) ==
                        kl_print::SheetOutcome::JobEnded;
        }
        // Counts ticked rows only, as the others have left the loop body through continue. With 3
        // ticks among 10 rows the maximum is 3 and the meter goes 1, 2, 3.
        CSMeter1->setValue(CSMeter1->value() + 1);
        repaint();
    }
    // The job is ended once, after all sheets, and only if one was opened; this also covers a run
    // that was abandoned halfway.
    if (kl_print::PrintJobOpen()) {
        MduPrint_V7::EndPrint(kind);
        kl_print::PrintJobOpen() = false;
    }
    Text1->clear();
    if (!abandoned && !MduPrint_V7::JobFailed()) Text1->setText(QStringLiteral("印刷終了しました！"));
    CSMeter1->setValue(0);
}

void kl_prn_08::CSCmdBtn1_Click(int index)
{
    switch (index) {
    case 0: PRN_MAIN(MduPrint_V7::kPrinter); break;
    case 6: PRN_MAIN(MduPrint_V7::kPreview); break;
    case 3: {
        // The output file is settled before printing starts, so backing out here leaves the ticks
        // and the print state as they were.
        if (!MduFileOperation::ChoosePdfOutput(this)) return;
        PRN_MAIN(MduPrint_V7::kPdf);
        break;
    }
    case 1:
    case 2:
        // Buttons 1 and 2 share the loop: 1 writes "1" into each tick cell and 2 writes "0".
        // PRN_MAIN compares with the text "1", so these cells must hold exactly that.
        for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
            vaSpread1->SetText(1, r, vb::Variant(index == 1 ? QStringLiteral("1") : QStringLiteral("0")));
        break;
    default: break;
    }
}

void kl_prn_08::HandleToolbarCommand(const QString& id)
{
    if (id == u"ID_戻る") {
        // Finish runs only when Unload agrees; otherwise the dialog stays open.
        if (kit_.Unload()) kit_.Finish(2);
    } else if (id == u"ID_印刷設定") {
        PrinterOpt::Open(objectName(), this);
    }
}
