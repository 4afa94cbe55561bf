/*
 * Builds the print dialog in code and runs its print jobs. Open creates the dialog for one call,
 * Disp stores the site key, restores the options from the settings file and shows it modally, and
 * the buttons lead to PRN_MAIN or close it. PRN_MAIN begins a job, hands the single site or each
 * ticked one to PrintSiteRecordByLayout and ends the job. The dialog passes itself along as the
 * SheetForm, from which the sheet code reads the layout, the options and the name for the paper
 * settings. The destructor goes through Form_Unload, which writes the options back.
 */
#include "platform/outside_headers.h"

#include "records/kl_prn_02.h"

#include "common/data_file_folder.h"
#include "common/file_dialogs.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "kit/command_bars.h"
#include "kit/field_guard.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "print/MduPrint_V7.h"
#include "print/PrinterOpt.h"
#include "print/print_job_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {

// Serves as object name, as settings section of the options and as the name given to PrinterOpt.
// The sheet code gets it through Name() to look up paper and zoom, so these uses have to stay
// equal.
const QString kSection = QStringLiteral("kl_prn_02");

int checkValue(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }

// The mask adds no leading zeros and prints nothing for 0: 12 gives "12", 0 the empty text.
QString sixDigits(double v) { return vb::Format(vb::Variant(v), u"######"); }

}  // namespace

kl_prn_02::kl_prn_02(QWidget* parent, records::SheetRequest request)
    : QDialog(parent), request_(std::move(request)), kit_(this, 2)
{
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("【標準宅地調書印刷】"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 8);
    root->setSpacing(6);

    SSActiveToolBars1 = kelst::AddToolbar(this, {{u"戻る", u"ID_戻る"}, {u"印刷設定", u"ID_印刷設定"}},
                                          [this](const QString& toolId) { HandleToolbarCommand(toolId); });

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 0, 12, 0);
    body->setSpacing(6);
    Label1 = new QLabel(QStringLiteral("標準宅地調書印刷"), this);
    QFont titleFont = Label1->font();
    titleFont.setPointSize(titleFont.pointSize() + 4);
    titleFont.setBold(true);
    Label1->setFont(titleFont);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFrameShape(QFrame::Panel);
    Label1->setFrameShadow(QFrame::Raised);
    Label1->setMinimumHeight(36);
    body->addWidget(Label1);
    Label2 = new QLabel(QStringLiteral("（チェック）したデータを印刷します。"), this);
    body->addWidget(Label2);

    BuildOptionBox(body);

    // Shows the progress and closing messages of PRN_MAIN; it takes neither input nor focus.
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setFocusPolicy(Qt::NoFocus);
    Text1->setStyleSheet(QStringLiteral("QLineEdit { background: #d4d0c8; color: #0000ff; }"));
    body->addWidget(Text1);
    CSMeter1 = new QProgressBar(this);
    CSMeter1->setObjectName(QStringLiteral("CSMeter1"));
    // A range of 0 to 0 would make QProgressBar show its busy animation. PRN_MAIN sets the real
    // range for a list.
    CSMeter1->setRange(0, 1);
    CSMeter1->setValue(0);
    CSMeter1->setTextVisible(false);
    CSMeter1->setMaximumHeight(14);
    body->addWidget(CSMeter1);

    BuildButtons(body);
    root->addLayout(body);

    // The height comes from the layout's size hint, so this must follow the adding of all the
    // widgets.
    resize(440, sizeHint().height());
    app::CentreOnScreen(this);
}

// How the records are printed.
void kl_prn_02::BuildOptionBox(QVBoxLayout* body)
{
    auto* options = new QGroupBox(this);
    auto* optionsLayout = new QVBoxLayout(options);
    Check1 = new QCheckBox(QStringLiteral("市区町村名＋所在地で印刷する"), options);
    Check2 = new QCheckBox(QStringLiteral("整理番号(頁番号)印刷する。"), options);
    Check3 = new QCheckBox(QStringLiteral("都市ガスのタイトルをガスで印刷する"), options);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check2->setObjectName(QStringLiteral("Check2"));
    Check3->setObjectName(QStringLiteral("Check3"));
    // These are the defaults for a data file with no stored options; Disp overrides them where a
    // value is stored.
    Check1->setChecked(true);
    Check2->setChecked(true);
    for (QCheckBox* c : {Check1, Check2, Check3}) optionsLayout->addWidget(c);
    body->addWidget(options);
}

// 印刷開始, プレビュー, PDF出力 and キャンセル.
void kl_prn_02::BuildButtons(QVBoxLayout* body)
{
    auto* buttons = new QHBoxLayout;
    // The order on screen differs from the numbering: PDF is 3 but stands before cancel, which is
    // 2. The number picks the array slot, the object name and the case in CSCmdBtn1_Click.
    const std::pair<int, const char16_t*> order[] = {
        {0, u"印刷開始"}, {1, u"プレビュー"}, {3, u"PDF出力"}, {2, u"キャンセル"}};
    for (const auto& [index, caption] : order) {
        auto* b = new QPushButton(QString::fromUtf16(caption), this);
        if (index == 2) kelst::SetLeavingButton(b);
        b->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(index));
        b->setMinimumHeight(32);
        CSCmdBtn1[index] = b;
        // The number is copied into the lambda, because the loop variable is gone by the time the
        // button is clicked.
        connect(b, &QPushButton::clicked, this, [this, i = index] { CSCmdBtn1_Click(i); });
        buttons->addWidget(b);
    }
    body->addLayout(buttons);
}

// The check boxes can still be read here: as child widgets they are deleted by the base class
// destructor, which runs after this body.
kl_prn_02::~kl_prn_02() { Form_Unload(); }

void kl_prn_02::Open(records::SheetRequest request)
{
    // Copied before the request is moved into the dialog on the next line.
    const kelst::SiteKey site = request.site;
    kl_prn_02 dialog(QApplication::activeWindow(), std::move(request));
    dialog.Disp(site.MunicipalityNo, site.Municipality, site.SiteNumber, site.SiteNumber1, site.SiteNumber2);
}

// Worked out anew at each call, so reading and writing follow the data file folder that is current
// at that moment.
QString kl_prn_02::dataIni() const { return kelst::SettingsFilePath(kelst::CurrentDataFileFolder()); }

int kl_prn_02::Disp(double dLoadName1, const QString& szLoadName2, const QString& szLoadName3, double dLoadName4,
                    double dLoadName5)
{
    dLoadName1_ = dLoadName1;
    szLoadName2_ = szLoadName2;
    szLoadName3_ = szLoadName3;
    dLoadName4_ = dLoadName4;
    dLoadName5_ = dLoadName5;
    const QString ini = dataIni();
    const std::pair<const char*, QCheckBox*> boxes[] = {{"Check1", Check1}, {"Check2", Check2}, {"Check3", Check3}};
    for (const auto& [key, box] : boxes) {
        const QString stored = ZkGlobal::ReadIniString(kSection, QString::fromLatin1(key), ini);
        // A missing or empty entry keeps the constructor's default. A stored value of 1 ticks the
        // box and any other clears it.
        if (!stored.isEmpty()) box->setChecked(vb::Val(stored) == 1);
    }
    return kit_.Show();
}

// PrintSiteRecordByLayout compares this with the two layout numbers below. A layout of 0 matches
// neither and gives the outcome NoSheet, without a page.
int kl_prn_02::Youshiki() const { return request_.layout; }

int kl_prn_02::YOUSHIKI_H21() const { return records::kLayoutH21; }

int kl_prn_02::YOUSHIKI_H23() const { return records::kLayoutH23; }

// The sheet code takes an empty result as ticked, so an index without a box here switches its
// option on.
std::optional<int> kl_prn_02::CheckValue(int index) const
{
    switch (index) {
    case 1: return checkValue(Check1);
    case 2: return checkValue(Check2);
    case 3: return checkValue(Check3);
    default: return std::nullopt;
    }
}

void kl_prn_02::CSCmdBtn1_Click(int index)
{
    switch (index) {
    case 0:
        // A print that could not start keeps the dialog and its choices open.
        if (PRN_MAIN(MduPrint_V7::kPrinter)) kit_.Finish(1);
        break;
    // The result is ignored: the dialog stays open after a preview, so that the user can go on to
    // print.
    case 1: PRN_MAIN(MduPrint_V7::kPreview); break;
    case 3: {
        // Without a chosen file no job is begun and the dialog stays open.
        if (!MduFileOperation::ChoosePdfOutput(this)) return;
        if (PRN_MAIN(MduPrint_V7::kPdf)) kit_.Finish(1);
        break;
    }
    case 2: kit_.Finish(2); break;
    default: break;
    }
}

void kl_prn_02::HandleToolbarCommand(const QString& toolId)
{
    if (toolId == u"ID_印刷設定") PrinterOpt::Open(kSection, this);
    else if (toolId == u"ID_戻る") kit_.Finish(2);
}

bool kl_prn_02::PRN_MAIN(int nPrintKbn)
{
    const auto kind = static_cast<MduPrint_V7::PrintKind>(nPrintKbn);
    const bool list = request_.fromList;
    std::vector<kelst::SiteKey> sites;
    // The ticked sites are checked before BeginPrint, so an empty list leaves no job to be ended.
    if (list) {
        sites = request_.ticked;
        if (sites.empty()) {
            QApplication::beep();
            ui::MsgBox(QStringLiteral("印刷したい様式に印をつけて下さい。"), ui::vbExclamation);
            return true;
        }
    }
    MduPrint_V7::BeginPrint(kind);
    // Only a run that put out every page it was asked for is reported as done; a
    // missing form ends the job (the form was named), a missing site-record file was
    // named and leaves its site out.
    bool complete = true;
    if (!list) {
        const auto outcome =
            kl_print::PrintSiteRecordByLayout(*this, dLoadName1_, szLoadName2_, szLoadName3_, dLoadName4_, dLoadName5_,
                                              static_cast<std::int16_t>(checkValue(Check1)), kind);
        // The job is already over here, by a missing form or a failed start, so the method leaves
        // without EndPrint.
        if (outcome == kl_print::RecordSheetOutcome::JobEnded) {
            Text1->clear();
            return !MduPrint_V7::JobFailed();
        }
        // A missing site-record file or no matching layout also clears the flag, and then no
        // closing message appears.
        complete = outcome == kl_print::RecordSheetOutcome::Printed;
    } else {
        // The list is not empty here, so the range has at least one step.
        CSMeter1->setRange(0, static_cast<int>(sites.size()));
        int sent = 0;
        for (const kelst::SiteKey& key : sites) {
            dLoadName1_ = key.MunicipalityNo;
            szLoadName2_ = key.Municipality;
            szLoadName3_ = key.SiteNumber;
            dLoadName4_ = key.SiteNumber1;
            dLoadName5_ = key.SiteNumber2;
            // For site "天満" with the numbers 1 and 5 the message names 「天満1－5」.
            Text1->setText(QStringLiteral("ただ今、「") + key.SiteNumber + sixDigits(key.SiteNumber1) +
                           QStringLiteral("－") + sixDigits(key.SiteNumber2) + QStringLiteral("」印刷中・・・"));
            const auto outcome = kl_print::PrintSiteRecordByLayout(*this, key.MunicipalityNo, key.Municipality,
                                                                   key.SiteNumber, key.SiteNumber1, key.SiteNumber2,
                                                                   static_cast<std::int16_t>(checkValue(Check1)), kind);
            // Ends the whole run; the remaining sites are not tried.
            if (outcome == kl_print::RecordSheetOutcome::JobEnded) {
                CSMeter1->setValue(0);
                Text1->clear();
                return !MduPrint_V7::JobFailed();
            }
            // A site left out does not stop the run, it only suppresses the closing message.
            if (outcome != kl_print::RecordSheetOutcome::Printed) complete = false;
            // Counts the sites left out too, so the bar reaches its end after the last one.
            CSMeter1->setValue(++sent);
            // Paints at once, whereas update() would wait for the event loop, which this loop
            // holds up.
            repaint();
        }
        CSMeter1->setValue(0);
    }
    // A job that could not start has said so in its box; it did not finish.
    const bool started = !MduPrint_V7::JobFailed();
    // Set before EndPrint and cleared again below if the job turns out to have failed on ending.
    Text1->setText(complete && started ? QStringLiteral("印刷終了しました！") : QString());
    MduPrint_V7::EndPrint(kind);
    // A PDF whose pages did not reach their file whole said so in its box: nothing
    // was made, and the dialog stays with its choices.
    if (MduPrint_V7::JobFailed()) {
        Text1->clear();
        return false;
    }
    // Holds the answer from before EndPrint, so a failure seen at either moment returns false.
    return started;
}

// Can be called directly as well as from the destructor; the options are written only when
// kit_.Unload() returns true. They are stored as "1" or "0", the form Disp reads back.
void kl_prn_02::Form_Unload()
{
    if (!kit_.Unload()) return;
    const QString ini = dataIni();
    ZkGlobal::WriteIniString(kSection, QStringLiteral("Check1"), ini, QString::number(checkValue(Check1)));
    ZkGlobal::WriteIniString(kSection, QStringLiteral("Check2"), ini, QString::number(checkValue(Check2)));
    ZkGlobal::WriteIniString(kSection, QStringLiteral("Check3"), ini, QString::number(checkValue(Check3)));
}
