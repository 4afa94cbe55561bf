/*
 * Prints the price adjustment list for pairs along municipal borders to a printer, a preview or a
 * PDF. Disp() restores choices from the data file's settings, lists the municipalities found in
 * the pair database and shows the dialog; afterwards unload() writes the choices back. The three
 * print buttons lead to PRN_MAIN(), which copies the grid and the radio buttons into one
 * boundary::BoundaryPrint job and hands it over. The grid feeds the job even while hidden, as it
 * is when the dialog is opened for a single municipality.
 */
#include "platform/outside_headers.h"

#include "boundary/kl_prn_Ken_03.h"

#include "boundary/boundary_report.h"
#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/file_dialogs.h"
#include "common/grid_helpers.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/stored_name.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "kit/command_bars.h"
#include "masters/stored_pairs.h"
#include "neighbour/list_grids.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "print/PrinterOpt.h"
#include "print/print_job_state.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Names this dialog's settings section and is also handed to PrinterOpt::Open(); under another
// name the stored choices would no longer be found.
constexpr kelst::StoredName kSection = u"kl_prn_Ken_03";
}

kl_prn_Ken_03::kl_prn_Ken_03(QWidget* parent) : QDialog(parent), kit_(this, 2, app::DialogKit::Place::NotKept)
{
    setObjectName(QStringLiteral("kl_prn_Ken_03"));
    setWindowTitle(QStringLiteral("【市町村境界付近の価格調整一覧表印刷】"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    kelst::AddCommandBars(this, {{u"ﾌｧｲﾙ(&F)", {{u"戻る", u"ID_戻る"}, {u"印刷設定", u"ID_印刷設定"}}}},
                          {{u"戻る", u"ID_戻る"}, {u"印刷設定", u"ID_印刷設定"}},
                          [this](const QString& toolId) { HandleToolbarCommand(toolId); }, {.menusInWindow = true});

    auto* body = new QHBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    // Both builders must run before the loops below, which use all of CSCmdBtn1, Opt and Option5:
    // the first makes buttons 2 and 3, the second makes 0, 1 and 4 and the radio buttons.
    BuildMunicipalityList(body);
    BuildPrintChoices(body);
    layout->addLayout(body, 1);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setStyleSheet(QStringLiteral("background: #c0c0c0; color: blue;"));
    layout->addWidget(Text1);
    CSMeter1 = new QProgressBar(this);
    CSMeter1->setObjectName(QStringLiteral("CSMeter1"));
    CSMeter1->setValue(0);
    layout->addWidget(CSMeter1);
    for (int i = 0; i < 5; ++i) {
        CSCmdBtn1[i]->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(i));
        CSCmdBtn1[i]->setAutoDefault(false);
        connect(CSCmdBtn1[i], &QPushButton::clicked, this, [this, i] { CSCmdBtn1_Click(i); });
    }
    for (int i = 0; i < 6; ++i) Opt[i]->setObjectName(QStringLiteral("Opt_%1").arg(i));
    for (int i = 0; i < 3; ++i) Option5[i]->setObjectName(QStringLiteral("Option5_%1").arg(i));
    resize(520, 560);
}

// The municipalities to print under their tick buttons.
void kl_prn_Ken_03::BuildMunicipalityList(QHBoxLayout* body)
{
    auto* left = new QVBoxLayout;
    auto* ticks = new QHBoxLayout;
    for (int i : {2, 3}) {
        CSCmdBtn1[i] = new QPushButton(i == 2 ? QStringLiteral("全ON") : QStringLiteral("全OFF"), this);
        ticks->addWidget(CSCmdBtn1[i]);
    }
    ticks->addStretch();
    left->addLayout(ticks);
    vaSpread1 = new grid::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    const kelst::TickListColumn columns[] = {
        {u"印", 3, grid::kTypeCheck}, {u"ｺｰﾄﾞ", 5, grid::kTypeNumber}, {u"市区町村", 14, grid::kTypeEdit}};
    kelst::SetupTickList(vaSpread1, columns);
    vaSpread1->setMinimumSize(240, 360);
    left->addWidget(vaSpread1, 1);
    body->addLayout(left);
}

// The print buttons and the choices of the print.
void kl_prn_Ken_03::BuildPrintChoices(QHBoxLayout* body)
{
    auto* right = new QVBoxLayout;
    auto* printRow = new QHBoxLayout;
    for (const auto& [index, caption] :
         {std::pair{0, u"印刷開始"}, std::pair{1, u"プレビュー"}, std::pair{4, u"PDF出力"}}) {
        CSCmdBtn1[index] = new QPushButton(QString::fromUtf16(caption), this);
        CSCmdBtn1[index]->setMinimumHeight(40);
        printRow->addWidget(CSCmdBtn1[index]);
    }
    right->addLayout(printRow);
    // Builds one box of radio buttons. The number in each pair is both the slot in target and the
    // group id, and the first pair listed starts checked: for the page numbers, listed as 5, 4, 3,
    // that is Opt[5]. Each box has its own group, so two boxes can share Opt and still be chosen
    // separately.
    auto frame = [&](const QString& title, std::initializer_list<std::pair<int, const char16_t*>> options,
                     QRadioButton** target) {
        auto* box = new QGroupBox(title, this);
        auto* v = new QVBoxLayout(box);
        auto* group = new QButtonGroup(box);
        for (const auto& [index, caption] : options) {
            target[index] = new QRadioButton(QString::fromUtf16(caption), box);
            group->addButton(target[index], index);
            v->addWidget(target[index]);
        }
        target[options.begin()->first]->setChecked(true);
        right->addWidget(box);
    };
    frame(QStringLiteral("出力様式"), {{0, u"両方印刷"}, {1, u"様式1のみ"}, {2, u"様式2のみ"}}, Opt);
    frame(QStringLiteral("ページ数の印字方法"), {{5, u"市町村毎"}, {4, u"全市町村通し"}, {3, u"なし"}}, Opt);
    // Shown in the order 0, 2, 1; the index, not the position, is what is stored and passed to the
    // print.
    frame(QStringLiteral("用途区分の印刷"), {{0, u"印刷する"}, {2, u"課税用途区分で印刷する"}, {1, u"印刷しない"}},
          Option5);
    ChkOnaji = new QCheckBox(QStringLiteral("上と同じﾃﾞｰﾀの場合、空白にしない。"), this);
    ChkOnaji->setObjectName(QStringLiteral("ChkOnaji"));
    ChkOnaji->setChecked(true);
    right->addWidget(ChkOnaji);
    right->addStretch();
    body->addLayout(right);
}

kl_prn_Ken_03::~kl_prn_Ken_03() { unload(); }

void kl_prn_Ken_03::Open(int nPrnSelect, std::int32_t lnShiCd)
{
    kl_prn_Ken_03 dialog;
    dialog.Disp(nPrnSelect, lnShiCd);
}

// The choices are kept in the data file's folder, so they belong to that data file.
QString kl_prn_Ken_03::iniPath() const { return kelst::SettingsFilePath(kelst::CurrentDataFileFolder()); }

// The list has to be loaded before a municipality can be ticked in it, and both must be done
// before Show(), which holds control until the dialog ends. With PRINT_KBN_SELECT, lnShiCd takes
// the place of the user's ticks. Settings that are empty leave the constructor's defaults.
void kl_prn_Ken_03::Disp(int nPrnSelect, std::int32_t lnShiCd)
{
    printKbn_ = nPrnSelect;
    const QString onaji = ZkGlobal::ReadIniString(kSection, QStringLiteral("ChkOnaji"), iniPath());
    if (!onaji.isEmpty()) ChkOnaji->setChecked(vb::Val(onaji) != 0);
    const QString option = ZkGlobal::ReadIniString(kSection, QStringLiteral("Option5"), iniPath());
    if (!option.isEmpty()) {
        const int index = static_cast<int>(vb::Val(option));
        // Checked before it serves as an index: a stored 2 picks Option5[2], while 7 would lie
        // past the array and leaves the default.
        if (index >= 0 && index <= 2) Option5[index]->setChecked(true);
    }
    LoadMunicipalityList();
    if (nPrnSelect == PRINT_KBN_SELECT) {
        for (QWidget* w : {static_cast<QWidget*>(vaSpread1), static_cast<QWidget*>(CSCmdBtn1[2]),
                           static_cast<QWidget*>(CSCmdBtn1[3])})
            w->hide();
        TickMunicipality(lnShiCd);
    }
    kit_.Show();
    unload();
}

// Gives one row for each combination of number and name on side A, so a number stored under two
// names gives two rows; number 0 is left out. Without the database file the grid stays as it was
// set up.
void kl_prn_Ken_03::LoadMunicipalityList()
{
    const QString path = ZkGlobal::AddTrailingBackslash(kelst::CurrentDataFileFolder()) + kelst::kBoundaryPairsName;
    if (!ZkGlobal::FileExists(path)) return;
    vaSpread1->SetMaxRows(0);
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(QStringLiteral("SELECT 市町村№A, 市町村A FROM %1 WHERE 市町村№A <> 0 "
                                                  "GROUP BY 市町村№A, 市町村A ORDER BY 市町村№A, 市町村A")
                                       .arg(schema::kMainTable),
                                   jet::dbOpenSnapshot);
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const int r = vaSpread1->MaxRows() + 1;
            vaSpread1->SetMaxRows(r);
            vaSpread1->SetText(1, r, vb::Variant(QStringLiteral("0")));
            vaSpread1->SetText(2, r, DAV_EVI::NullToNumber(rs->Value(0)));
            vaSpread1->SetText(3, r, DAV_EVI::NullToEmpty(rs->Value(1)));
        }
    });
}

// Ticks the first row with the number and stops. If the number has no row, nothing is ticked and
// saidNoneTicked() later stops the print.
void kl_prn_Ken_03::TickMunicipality(std::int32_t number)
{
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
        if (vb::Val(neighbour::CellText(*vaSpread1, 2, r)) == number) {
            vaSpread1->SetText(1, r, vb::Variant(QStringLiteral("1")));
            return;
        }
}

// True means the print must not go on and the user has been told why.
bool kl_prn_Ken_03::saidNoneTicked()
{
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
        if (vb::Val(neighbour::CellText(*vaSpread1, 1, r)) == 1) return false;
    QApplication::beep();
    ui::MsgBox(QStringLiteral("印刷したい標準宅地に印をつけて下さい。"), ui::vbExclamation);
    return true;
}

// Checks the ticks, builds the job, asks about left-out pairs and then prints. Unticked rows go
// into the job too, with the tick as a flag.
void kl_prn_Ken_03::PRN_MAIN(MduPrint_V7::PrintKind kind)
{
    if (saidNoneTicked()) return;
    boundary::BoundaryPrint job;
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) {
        boundary::ReportMunicipality m;
        m.ticked = vb::Val(neighbour::CellText(*vaSpread1, 1, r)) == 1;
        m.number = vb::Val(neighbour::CellText(*vaSpread1, 2, r));
        m.name = neighbour::CellText(*vaSpread1, 3, r);
        job.municipalities.push_back(m);
    }
    Text1->clear();
    // Here and for the numbering, the last branch stands for the remaining button, so a further
    // radio button would need a branch before it.
    job.layout = Opt[IDX_OPT_1]->isChecked()   ? boundary::Layout::First
                 : Opt[IDX_OPT_2]->isChecked() ? boundary::Layout::Second
                                               : boundary::Layout::Both;
    job.numbering = Opt[IDX_OPT_SHI]->isChecked()   ? boundary::Numbering::PerMunicipality
                    : Opt[IDX_OPT_NON]->isChecked() ? boundary::Numbering::None
                                                    : boundary::Numbering::Continuous;
    // The value is the index of the chosen button: 課税用途区分で印刷する is Option5[2] and gives 2.
    job.useClassOption = Option5[1]->isChecked() ? 1 : Option5[2]->isChecked() ? 2 : 0;
    job.repeatSame = ChkOnaji->isChecked();
    job.markedOnly = printKbn_ == PRINT_KBN_SELECT;
    // A pair whose site A names no site is not printed: named first, the user prints the
    // others or stops.
    kl_mst::StoredPairList leftOut;
    // The left-out pairs are worked out from the job, so the municipalities and choices must be
    // set before this call. A refusal returns before anything is printed.
    for (const auto& [record, why] : boundary::PairsLeftOutOfPrint(job)) leftOut.Leave(record, why);
    if (!leftOut.AskToSend(QStringLiteral("印刷"))) return;
    // At least 1, since QProgressBar shows a busy indicator for a range of 0 to 0.
    CSMeter1->setRange(0, std::max(1, vaSpread1->MaxRows()));
    job.progress = [this](int done) {
        CSMeter1->setValue(done);
        repaint();
    };
    kl_print::PrintBoundaryPriceAdjustmentList(job, kind);
    // A job that could not start has said why in its box; nothing was printed.
    Text1->setText(MduPrint_V7::JobFailed() ? QString() : QStringLiteral("印刷終了しました！"));
    CSMeter1->setValue(0);
}

void kl_prn_Ken_03::CSCmdBtn1_Click(int index)
{
    switch (index) {
    case 0: PRN_MAIN(MduPrint_V7::kPrinter); break;
    case 1: PRN_MAIN(MduPrint_V7::kPreview); break;
    case 2: neighbour::MarkAll(*vaSpread1, true); break;
    case 3: neighbour::MarkAll(*vaSpread1, false); break;
    case 4: {
        // Nothing ticked is said before the file is asked for.
        if (saidNoneTicked()) break;
        const QString pdf = MduFileOperation::AskPdfFileName(this);
        // Set before PRN_MAIN() and also on cancel, when the empty name replaces the path of an
        // earlier output.
        kelst::State().PdfOutputPath = pdf;
        if (!pdf.isEmpty()) PRN_MAIN(MduPrint_V7::kPdf);
        break;
    }
    default: break;
    }
}

void kl_prn_Ken_03::HandleToolbarCommand(const QString& toolId)
{
    if (toolId == u"ID_戻る") kit_.Finish(2);
    else if (toolId == u"ID_印刷設定") PrinterOpt::Open(kSection, this);
}

// ignore() keeps Qt from closing the window itself; Finish(2) ends it the same way as the 戻る
// command.
void kl_prn_Ken_03::closeEvent(QCloseEvent* event)
{
    event->ignore();
    kit_.Finish(2);
}

// Runs after Show() and again in the destructor; the kit's answer decides whether anything is
// written. Only ChkOnaji and Option5 are kept, so the Opt choices start from their defaults in
// each new dialog.
void kl_prn_Ken_03::unload()
{
    if (!kit_.Unload()) return;
    ZkGlobal::WriteIniString(kSection, QStringLiteral("ChkOnaji"), iniPath(),
                             ChkOnaji->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    const int selected = Option5[1]->isChecked() ? 1 : Option5[2]->isChecked() ? 2 : 0;
    ZkGlobal::WriteIniString(kSection, QStringLiteral("Option5"), iniPath(), QString::number(selected));
}
