/*
 * Runs the modal print dialog of a prefecture list and turns its state into a summary print job.
 * Open puts the dialog on the stack; Disp fills it from the list's labels and the data file's
 * settings, shows it, and saves the options once it has closed. A print, preview or PDF click
 * reads the rows from the list again, so rows_ mirrors the list at that moment, and then hands a
 * job to kl_print. unload is called from both Disp and the destructor, and unloaded_ lets it write
 * just once.
 */
#include "platform/outside_headers.h"

#include "prefecture/kl_prn_Ken_02.h"

#include "common/data_file_folder.h"
#include "common/file_dialogs.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/stored_name.h"
#include "kit/field_guard.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "prefecture/kl_Ken_02.h"
#include "prefecture/summary_report.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Both options are read and written under this section name, so changing it would leave settings
// already stored unread.
constexpr kelst::StoredName kSection = u"kl_prn_Ken_02";
}  // namespace

kl_prn_Ken_02::kl_prn_Ken_02(kl_Ken_02& list, QWidget* parent)
    : QDialog(parent), list_(list), kit_(this, 2, app::DialogKit::Place::NotKept)
{
    setObjectName(QStringLiteral("kl_prn_Ken_02"));
    setWindowTitle(QStringLiteral("印刷"));
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QStringLiteral("タイトル名"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* form = new QFormLayout(frame);
    const char16_t* labels[] = {u"保存名", u"印刷タイトル", u"印刷見出し"};
    for (int i = 0; i < 3; ++i) {
        ImText1[i] = new QLineEdit(frame);
        ImText1[i]->setObjectName(QStringLiteral("ImText1_%1").arg(i));
        ImText1[i]->setMaxLength(255);
        ImText1[i]->setMinimumWidth(380);
        form->addRow(QString::fromUtf16(labels[i]), ImText1[i]);
    }
    // The pattern title and the style only travel with the dialog; they do not print.
    form->setRowVisible(0, false);
    Combo1_0 = new QComboBox(frame);
    Combo1_0->setObjectName(QStringLiteral("Combo1_0"));
    Combo1_0->setEditable(true);
    Combo1_0->addItem(QStringLiteral("標準"));
    form->addRow(QStringLiteral("様式"), Combo1_0);
    ChkTakuchi = new QCheckBox(QStringLiteral("標準宅地番号を印刷する。"), frame);
    ChkTakuchi->setObjectName(QStringLiteral("ChkTakuchi"));
    form->addRow(ChkTakuchi);
    auto* use = new QGroupBox(QStringLiteral("用途区分の印刷"), frame);
    use->setObjectName(QStringLiteral("Frame5"));
    auto* useRow = new QHBoxLayout(use);
    auto* group = new QButtonGroup(this);
    // The captions stand in display order, but the number is the identity: it is the place in
    // Option5, the button id and the value stored in the settings. The third button shown, 印刷しない,
    // is therefore 1.
    const std::pair<int, const char16_t*> options[] = {
        {0, u"印刷する"}, {2, u"課税用途区分で印刷する"}, {1, u"印刷しない"}};
    for (const auto& [index, caption] : options) {
        Option5[index] = new QRadioButton(QString::fromUtf16(caption), use);
        Option5[index]->setObjectName(QStringLiteral("Option5_%1").arg(index));
        group->addButton(Option5[index], index);
        useRow->addWidget(Option5[index]);
    }
    Option5[0]->setChecked(true);
    form->addRow(use);
    layout->addWidget(frame);
    auto* buttons = new QHBoxLayout;
    const std::pair<int, const char16_t*> buttonDefs[] = {
        {0, u"印刷開始"}, {1, u"プレビュー"}, {3, u"PDF出力"}, {2, u"閉じる"}};
    for (const auto& [index, caption] : buttonDefs) {
        CSCmdBtn1[index] = new QPushButton(QString::fromUtf16(caption), this);
        if (index == 2) kelst::SetLeavingButton(CSCmdBtn1[index]);
        CSCmdBtn1[index]->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(index));
        // QDialog makes its push buttons auto-default, so without this Enter in a text field could
        // press one instead of only moving the focus along the chain set below.
        CSCmdBtn1[index]->setAutoDefault(false);
        connect(CSCmdBtn1[index], &QPushButton::clicked, this, [this, i = index] { CSCmdBtn1_Click(i); });
        buttons->addWidget(CSCmdBtn1[index]);
    }
    layout->addLayout(buttons);
    connect(ImText1[0], &QLineEdit::returnPressed, ImText1[1], qOverload<>(&QWidget::setFocus));
    connect(ImText1[1], &QLineEdit::returnPressed, ImText1[2], qOverload<>(&QWidget::setFocus));
    connect(ImText1[2], &QLineEdit::returnPressed, Combo1_0, qOverload<>(&QWidget::setFocus));
}

// Qt deletes the child widgets in the base class destructor, after this body, so unload can still
// read them here.
kl_prn_Ken_02::~kl_prn_Ken_02() { unload(); }

void kl_prn_Ken_02::Open(kl_Ken_02& list)
{
    kl_prn_Ken_02 dialog(list, &list);
    dialog.Disp();
}

QString kl_prn_Ken_02::iniPath() const { return kelst::SettingsFilePath(kelst::CurrentDataFileFolder()); }

std::int32_t kl_prn_Ken_02::fillRowList()
{
    rows_ = list_.ListRows();
    return static_cast<std::int32_t>(rows_.size());
}

void kl_prn_Ken_02::Disp()
{
    fillRowList();
    ImText1[0]->setText(list_.Labels.title);
    ImText1[1]->setText(list_.Labels.printTitle);
    ImText1[2]->setText(list_.Labels.heading);
    Combo1_0->setCurrentText(list_.Labels.styleName.isEmpty() ? QStringLiteral("標準") : list_.Labels.styleName);
    const QString takuchi = ZkGlobal::ReadIniString(kSection, QStringLiteral("ChkTakuchi"), iniPath());
    if (!takuchi.isEmpty()) ChkTakuchi->setChecked(vb::Val(takuchi) != 0);
    const QString option = ZkGlobal::ReadIniString(kSection, QStringLiteral("Option5"), iniPath());
    // No stored value, or a number outside 0 to 2, leaves the button the constructor checked: a
    // stored 7 shows Option5[0].
    if (!option.isEmpty()) {
        const int index = static_cast<int>(vb::Val(option));
        if (index >= 0 && index <= 2) Option5[index]->setChecked(true);
    }
    kit_.Show();
    unload();
}

// Called before each print as well as on unload. PRN_MAIN puts no value of this box into the job,
// so the settings file is where its state goes.
void kl_prn_Ken_02::writeTakuchi()
{
    ZkGlobal::WriteIniString(kSection, QStringLiteral("ChkTakuchi"), iniPath(),
                             ChkTakuchi->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// Refills rows_ as a side effect, and PRN_MAIN relies on that: it copies rows_ after this returns
// false.
bool kl_prn_Ken_02::saidNoneTicked()
{
    if (fillRowList() != 0) return false;
    QApplication::beep();
    ui::MsgBox(QStringLiteral("印刷したい標準宅地に印をつけて下さい。"), ui::vbExclamation);
    return true;
}

void kl_prn_Ken_02::PRN_MAIN(MduPrint_V7::PrintKind kind)
{
    if (saidNoneTicked()) return;
    prefecture::SummaryPrint job = list_.SummaryPrintOfList();
    job.rows = rows_;
    job.title = ImText1[1]->text();
    job.heading = ImText1[2]->text();
    job.useClassOption = Option5[1]->isChecked() ? 1 : Option5[2]->isChecked() ? 2 : 0;
    kl_print::PrintSummaryDataList(job, kind);
}

void kl_prn_Ken_02::CSCmdBtn1_Click(int index)
{
    switch (index) {
    case 0:
    case 1:
        writeTakuchi();
        PRN_MAIN(index == 0 ? MduPrint_V7::kPrinter : MduPrint_V7::kPreview);
        break;
    case 3: {
        writeTakuchi();
        // Nothing ticked is said before the file is asked for.
        if (saidNoneTicked()) break;
        const QString pdf = MduFileOperation::AskPdfFileName(this);
        // PRN_MAIN takes no path, so the chosen name is left in the shared state before the call.
        // Cancelling stores an empty path and prints nothing.
        kelst::State().PdfOutputPath = pdf;
        if (!pdf.isEmpty()) PRN_MAIN(MduPrint_V7::kPdf);
        break;
    }
    case 2: kit_.Finish(2); break;
    default: break;
    }
}

void kl_prn_Ken_02::closeEvent(QCloseEvent* event)
{
    // The window's close box takes the same way out as button 2, so the kit ends the dialog and
    // Disp goes on to unload.
    event->ignore();
    kit_.Finish(2);
}

void kl_prn_Ken_02::unload()
{
    if (unloaded_) return;
    // Set before the writing, so the destructor's call after Disp returns at once and does not
    // write again.
    unloaded_ = true;
    writeTakuchi();
    const int selected = Option5[1]->isChecked() ? 1 : Option5[2]->isChecked() ? 2 : 0;
    ZkGlobal::WriteIniString(kSection, QStringLiteral("Option5"), iniPath(), QString::number(selected));
}
