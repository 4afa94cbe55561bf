#include "platform/outside_headers.h"

#include "exchange/kl_02_rest.h"

#include "common/app_folder.h"
#include "common/data_file_folder.h"
#include "common/file_dialogs.h"
#include "common/file_operations.h"
#include "common/grid_text.h"
#include "common/master_file_names.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/text_code_page.h"
#include "exchange/exchange_archives.h"
#include "exchange/exchange_file.h"
#include "exchange/old_site_import.h"
#include "kit/field_guard.h"
#include "kit/msg1.h"
#include "masters/code_field.h"
#include "masters/code_lists.h"
#include "masters/code_pair.h"
#include "masters/pick_list_placement.h"
#include "platform/fs/path.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/focus_entry.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"
#include "sites/site_record.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The open-error box: OK tries again, Cancel gives up; a full disk where the
// import writes is named with its sizes.
bool askAfterError(const vb::Error& e) { return MduFileOperation::AskContinueAfterError(e.number()); }

}  // namespace

kl_02_rest::kl_02_rest(QWidget* parent) : QDialog(parent), kit_(this, 2)
{
    setObjectName(QStringLiteral("kl_02_rest"));
    setWindowTitle(QStringLiteral("標準宅地調書 ファィル読込"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);

    auto* title = new QLabel(QStringLiteral("標準宅地調書 ファイル読込"), this);
    title->setObjectName(QStringLiteral("Label3"));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    title->setFont(big);
    title->setContentsMargins(12, 4, 12, 4);
    layout->addWidget(title);

    BuildEntryRow(layout);
    SetUpSiteGrid(layout);

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->hide();
    QFont listFont(QStringLiteral("ＭＳ ゴシック"));
    listFont.setPointSizeF(9.75);
    List1->setFont(listFont);
    List1->setStyleSheet(QStringLiteral("QListWidget { color: yellow; background: rgb(0, 128, 128); }"));
    connect(List1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { List1_DblClick(List1->row(item) + 1); });

    BuildBottomRow(layout);

    resize(app::TwipsToPixels(11445), app::TwipsToPixels(7815));
    app::CentreOnScreen(this);
}

// The municipality and the folder read from.
void kl_02_rest::BuildEntryRow(QVBoxLayout* layout)
{
    auto* entry = new QHBoxLayout;
    entry->setContentsMargins(8, 0, 8, 0);
    entry->addWidget(new QLabel(QStringLiteral("市区町村"), this));
    ImNumber1[0] = new QSpinBox(this);
    ImNumber1[0]->setObjectName(QStringLiteral("ImNumber1_0"));
    ImNumber1[0]->setRange(0, 99999);
    ImNumber1[0]->setButtonSymbols(QAbstractSpinBox::NoButtons);
    ImNumber1[0]->installEventFilter(this);
    // A click into the field the focus is in already (put there by the window) is the
    // user going to it as well.
    numberEdit_ = ImNumber1[0]->findChild<QLineEdit*>();
    if (numberEdit_) numberEdit_->installEventFilter(this);
    entry->addWidget(ImNumber1[0]);
    ImText1[0] = new QLineEdit(this);
    ImText1[0]->setObjectName(QStringLiteral("ImText1_0"));
    ImText1[0]->installEventFilter(this);
    // Made after the window's own watch of the field: the number is taken (named, or an
    // unknown one said) before the window's Enter runs.
    field_ = new kl_mst::CodeField(
        kl_mst::CodeKind::Municipality, [this] { return codeMasterPath(); }, ImNumber1[0], ImText1[0]);
    // The municipality whose sites are put back: one merged away since is still reached by
    // the number its stored rows carry, under their name.
    field_->TakeStoredNames(&kl_mst::StoredMunicipalityName);
    entry->addWidget(ImText1[0], 1);
    entry->addSpacing(12);
    entry->addWidget(new QLabel(QStringLiteral("読込元"), this));
    FD_Path = new QLineEdit(this);
    FD_Path->setObjectName(QStringLiteral("FD_Path"));
    entry->addWidget(FD_Path, 2);
    entry->addWidget(makeButton(5, QStringLiteral("参照")));
    entry->addWidget(makeButton(0, QStringLiteral("表示")));
    layout->addLayout(entry);
}

// The sites found, each with its tick.
void kl_02_rest::SetUpSiteGrid(QVBoxLayout* layout)
{
    vaSpread1 = new grid::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread1->SetMaxCols(8);
    vaSpread1->SetMaxRows(0);
    static const char16_t* heads[8] = {u"印",   u"標準宅地", u"番",           u"号",
                                       u"略称", u"用途",     u"所在及び地番", u"担当鑑定士"};
    static const double widths[8] = {2.75, 15.62, 3.75, 5.37, 10, 5.12, 32, 14.87};
    for (int c = 1; c <= 8; ++c) {
        vaSpread1->SetText(c, 0, vb::Variant(QString::fromUtf16(heads[c - 1])));
        vaSpread1->SetColWidth(c, widths[c - 1]);
    }
    vaSpread1->SetRow(-1);
    vaSpread1->SetCol(1);
    vaSpread1->SetCellType(grid::kTypeCheck);
    for (int c = 2; c <= 8; ++c) {
        vaSpread1->SetCol(c);
        vaSpread1->SetLock(true);
    }
    vaSpread1->viewport()->installEventFilter(this);
    vaSpread1->installEventFilter(this);
    connect(vaSpread1, &grid::SpreadGrid::LeaveRow, this, [this](int row, int newRow, bool&) {
        rangeStart_ = row;
        rangeEnd_ = newRow;
    });
    layout->addWidget(vaSpread1, 1);
}

// The tick buttons, the message, the progress and the run buttons.
void kl_02_rest::BuildBottomRow(QVBoxLayout* layout)
{
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 0, 8, 0);
    bottom->addWidget(makeButton(2, QStringLiteral("全ON")));
    bottom->addWidget(makeButton(3, QStringLiteral("全OFF")));
    ImText2[0] = nullptr;
    ImText2[1] = new QLineEdit(this);
    ImText2[1]->setObjectName(QStringLiteral("ImText2_1"));
    ImText2[1]->setReadOnly(true);
    bottom->addWidget(ImText2[1], 1);
    CSMeter1 = new QProgressBar(this);
    CSMeter1->setObjectName(QStringLiteral("CSMeter1"));
    CSMeter1->setMinimum(0);
    CSMeter1->setValue(0);
    bottom->addWidget(CSMeter1, 1);
    bottom->addWidget(makeButton(1, QStringLiteral("読込開始")));
    bottom->addWidget(kelst::LeavingButton(makeButton(4, QStringLiteral("閉じる"))));
    layout->addLayout(bottom);
}

QPushButton* kl_02_rest::makeButton(int index, const QString& caption)
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(index));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, index] { CSCmdBtn1_Click(index); });
    CSCmdBtn1[static_cast<std::size_t>(index)] = b;
    return b;
}

kl_02_rest::~kl_02_rest() = default;

void kl_02_rest::Open()
{
    kl_02_rest window(QApplication::activeWindow());
    window.Disp();
}

QString kl_02_rest::dataIniPath() const { return kelst::SettingsFilePath(exchange::DataFileFolder()); }

QString kl_02_rest::appIniPath() { return kelst::SettingsFilePath(app::Folder()); }

int kl_02_rest::Disp()
{
    kelst::State().SiteBatchImportActive = 1;
    // The municipality remembered from the last time, as remembered (remembered without
    // its name, named by the master).
    field_->SetCheckedPair(static_cast<int>(vb::Val(ZkGlobal::ReadIniString(QStringLiteral("SikuNo"),
                                                                            QStringLiteral("Path"), dataIniPath()))),
                           ZkGlobal::ReadIniString(QStringLiteral("SikuMei"), QStringLiteral("Path"), dataIniPath()));
    FD_Path->setText(ZkGlobal::ReadIniString(QStringLiteral("FD"), QStringLiteral("Path"), appIniPath()));
    const int result = kit_.Show();
    if (!kit_.Unloaded()) close();
    return result;
}

void kl_02_rest::closeEvent(QCloseEvent* event)
{
    if (kit_.Unload()) {
        ZkGlobal::WriteIniString(QStringLiteral("FD"), QStringLiteral("Path"), appIniPath(), FD_Path->text());
        // The number typed is remembered with its master's name; one the master does
        // not hold is not remembered: the last one stays.
        field_->Take();
        if (!field_->Holding()) {
            ZkGlobal::WriteIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), dataIniPath(),
                                     QString::number(ImNumber1[0]->value()));
            ZkGlobal::WriteIniString(QStringLiteral("SikuMei"), QStringLiteral("Path"), dataIniPath(),
                                     ImText1[0]->text());
        }
        kelst::State().SiteBatchImportActive = 0;
    }
    QDialog::closeEvent(event);
}

QString kl_02_rest::codeMasterPath() const
{
    return kelst::CodeMasterFilePath(kelst::State().CodeFolder, 3, kelst::State().CurrentPrefectureCode);
}

void kl_02_rest::ImNumber1_GotFocus() { showList(); }

void kl_02_rest::showList()
{
    List1->hide();
    kl_mst::FillCodeList(List1, codeMasterPath());
    if (ZkGlobal::FileExists(codeMasterPath()) != -1) return;
    // Top 1000, width 3200 (or the name field's width and 800), height 5000, right
    // edge at 11000 twips; where that covers a field or button, the nearest free place.
    const int w = std::max(app::TwipsToPixels(3200), ImText1[0]->width() + app::TwipsToPixels(800));
    kl_mst::ShowPickListAt(List1, ImNumber1[0], ImText1[0],
                           QRect(app::TwipsToPixels(11000) - w, app::TwipsToPixels(1000), w, app::TwipsToPixels(5000)));
}

void kl_02_rest::ImNumber1_KeyDown(int keyCode)
{
    if (List1->isHidden() || List1->count() == 0) return;
    const int at = List1->currentRow();  // -1 with nothing selected
    if (keyCode == 33) List1->setCurrentRow(std::min(at + 25, List1->count() - 1));
    else if (keyCode == 34) List1->setCurrentRow(std::max(at - 25, 0));
}

void kl_02_rest::ImNumber1_Enter()
{
    // The field took the number on the key already; called on its own, it takes it here.
    if (!field_->Take()) field_->Settle();
}

void kl_02_rest::focusNumberBack()
{
    returningFocus_ = true;
    ImNumber1[0]->setFocus(Qt::OtherFocusReason);
    returningFocus_ = false;
}

void kl_02_rest::List1_DblClick(int n)
{
    List1->hide();
    if (n <= 0) return;
    kl_mst::LookupCodeName(codeMasterPath(), n, QStringLiteral("IDX1"));
    const vb::Variant& name = kelst::State().LookupName;
    field_->SetPair(kelst::State().LookupCode.numberValue(),
                    name.isEmpty() || name.isNull() ? QString() : name.toText());
}

void kl_02_rest::vaSpread1_MouseUp(int shift)
{
    if (shift != 1 || vaSpread1->ActiveCol() != 1 || rangeStart_ > rangeEnd_) return;
    for (int r = std::max(rangeStart_, 1); r <= std::min(rangeEnd_, vaSpread1->MaxRows()); ++r)
        if (mark(r) == u"0" || mark(r).isEmpty()) vaSpread1->SetText(1, r, vb::Variant(QStringLiteral("1")));
}

bool kl_02_rest::eventFilter(QObject* watched, QEvent* event)
{
    // Events reach the filter while the window is still being built (the number field
    // first): nothing of it applies before the grid is there.
    if (!vaSpread1) return QDialog::eventFilter(watched, event);
    if (watched == vaSpread1->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto mods =
            static_cast<QMouseEvent*>(event)->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        vaSpread1_MouseUp(mods == Qt::ShiftModifier ? 1 : 0);
    }
    // The name field or the grid taking the focus puts the list away: it would only
    // cover what the user goes to.
    if ((watched == vaSpread1 || watched == ImText1[0]) && event->type() == QEvent::FocusIn) List1->hide();
    if (watched == numberEdit_ && event->type() == QEvent::MouseButtonPress && ImNumber1[0]->hasFocus() &&
        List1->isHidden())
        showList();  // the number typed so far stays the one to take when the field is left
    if (watched == ImNumber1[0]) {
        // Only the user's entry opens the list: not the focus coming back with the window
        // after a box, nor the window or the code field putting it back to a number to
        // put right.
        const bool putBack = event->type() == QEvent::FocusIn &&
                             static_cast<QFocusEvent*>(event)->reason() == Qt::OtherFocusReason && field_->Holding();
        if (focusEntry_.enteredByUser(watched, event) && !returningFocus_ && !putBack) ImNumber1_GotFocus();
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_PageUp) ImNumber1_KeyDown(33);
            else if (key == Qt::Key_PageDown) ImNumber1_KeyDown(34);
            else if (key == Qt::Key_Return || key == Qt::Key_Enter) ImNumber1_Enter();
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString kl_02_rest::mark(int row) const { return kelst::CellText(*vaSpread1, 1, row); }

void kl_02_rest::CSCmdBtn1_Click(int index)
{
    List1->hide();
    switch (index) {
    case 0: LOAD_DATA(); break;
    case 1: cnv_main(); break;
    case 2:
    case 3:
        for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
            vaSpread1->SetText(1, r, vb::Variant(index == 2 ? QStringLiteral("1") : QStringLiteral("0")));
        break;
    case 4: close(); break;
    case 5: {
        const QString chosen = ZkGlobal::BrowseFolderFrom(this, QString(), FD_Path->text(), 0);
        if (!chosen.isEmpty()) FD_Path->setText(chosen);
        break;
    }
    default: break;
    }
}

void kl_02_rest::LOAD_DATA()
{
    // What is read is the municipality the fields name: a number the master does not
    // hold, or a name beside it that is not the number's, is said and nothing is read.
    if (!kelst::SettleFields(this)) return;
    if (ImText1[0]->text().isEmpty() || ImNumber1[0]->value() == 0) {
        QApplication::beep();
        ui::MsgBox(QStringLiteral("市区町村を選択して下さい！"), ui::vbExclamation | ui::vbOKOnly);
        focusNumberBack();
        return;
    }
    listedFolder_ = FD_Path->text();
    if (listedFolder_.isEmpty()) {
        ui::MsgBox(QStringLiteral("読込元を指定してください。"), ui::vbExclamation | ui::vbOKOnly);
        CSCmdBtn1_Click(5);
        return;
    }
    if (ui::MsgBox(MduFileOperation::ReadFromFolderQuestion(listedFolder_), ui::vbOKCancel | ui::vbQuestion) !=
        ui::vbOK)
        return;
    const QString file = ZkGlobal::AddTrailingBackslash(listedFolder_) +
                         exchange::MunicipalityCode(ImNumber1[0]->value()) + QStringLiteral("_h.txt");
    if (ZkGlobal::FileExists(file) != -1) {
        ui::MsgBox(ImText1[0]->text() + QStringLiteral("のファイルが存在しません！"), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    exchange::OldSiteListing listing;
    for (;;) {
        try {
            listing = exchange::ListOldSiteFile(file);
            break;
        } catch (const textio::FileRefused& e) {
            ui::MsgBox(e.description(), ui::vbExclamation | ui::vbOKOnly);
            return;
        } catch (const vb::Error& e) {
            if (!askAfterError(e)) return;
        }
    }
    listedEdition_ = listing.edition;
    listedNumber_ = ImNumber1[0]->value();
    // A new listing starts from empty rows: one for each record the file holds. The
    // count on its line 1 is only the file's word (a file that ends before it lists
    // what it holds), never more rows than its records.
    vaSpread1->SetMaxRows(0);
    vaSpread1->SetMaxRows(
        static_cast<int>(std::min<long>(std::max<long>(listing.count, 0), static_cast<long>(listing.sites.size()))));
    for (std::size_t i = 0; i < listing.sites.size(); ++i) {
        const auto& s = listing.sites[i];
        const int r = static_cast<int>(i) + 1;
        vaSpread1->SetText(1, r, vb::Variant(QStringLiteral("0")));
        vaSpread1->SetText(2, r, vb::Variant(s.site));
        if (s.n1 != 0) vaSpread1->SetText(3, r, vb::Variant(exchange::NumberText(s.n1)));
        if (s.n2 != 0) vaSpread1->SetText(4, r, vb::Variant(exchange::NumberText(s.n2)));
        vaSpread1->SetText(5, r, vb::Variant(s.shortName));
        vaSpread1->SetText(6, r, vb::Variant(s.use));
        vaSpread1->SetText(7, r, vb::Variant(s.location));
        vaSpread1->SetText(8, r, vb::Variant(s.appraiser));
    }
    if (listing.error != 0) {
        // The file ended (or failed) before the count it promised: what was read stays.
        askAfterError(vb::Error(listing.error, listing.errorText));
        return;
    }
    if (listing.count > 0) {
        vaSpread1->SetCol(1);
        vaSpread1->SetRow(1);
        vaSpread1->Action(grid::kActionActiveCell);
    }
    ui::MsgBox(
        (listing.count > 0 ? QString::number(listing.count) : QString()) + QStringLiteral("件のデータを表示しました！"),
        ui::vbInformation | ui::vbOKOnly);
}

void kl_02_rest::cnv_main()
{
    kelst::OverwriteMessage().clear();
    kelst::OverwriteChoice() = 0;
    kelst::ClearSiteEntryForm(0);
    std::vector<bool> marked(static_cast<std::size_t>(vaSpread1->MaxRows()));
    long count = 0;
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) {
        marked[static_cast<std::size_t>(r - 1)] = mark(r) == u"1";
        count += marked[static_cast<std::size_t>(r - 1)] ? 1 : 0;
    }
    if (count == 0) {
        ui::MsgBox(QStringLiteral("取り込みたい宅地にチェックして下さい！"), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    // The sites marked are those listed: read from the file listed and written into the
    // municipality it was listed for. A number typed since in the municipality field is
    // no part of the import and never stops it; every other field is settled first.
    if (!kl_mst::SettleFieldsButKey(this, field_)) return;
    if (listedNumber_ == 0) {
        QApplication::beep();
        ui::MsgBox(QStringLiteral("市区町村を選択して下さい！"), ui::vbExclamation | ui::vbOKOnly);
        focusNumberBack();
        return;
    }
    CSMeter1->setMaximum(static_cast<int>(count));
    const double number = listedNumber_;
    const QString file =
        ZkGlobal::AddTrailingBackslash(listedFolder_) + exchange::MunicipalityCode(number) + QStringLiteral("_H.txt");
    auto ask = [](const QString& message) {
        kelst::OverwriteMessage() = message;
        const qint16 before = kelst::OverwriteChoice();
        kelst::OverwriteChoice() = -1;
        msg1::Open();
        const int answer = kelst::OverwriteChoice();
        // Closed by its frame: the shared answer keeps what it held.
        if (answer < 0) kelst::OverwriteChoice() = before;
        return answer;
    };
    // The import writes into the data file's folder what the file brings.
    const MduFileOperation::WritingInto writing(kelst::CurrentDataFileFolder(), QFileInfo(fs::resolve(file)).size());
    for (;;) {
        try {
            exchange::ImportOldSites(file, listedEdition_, marked, number, ask);
            for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
                if (marked[static_cast<std::size_t>(r - 1)]) vaSpread1->SetText(1, r, vb::Variant(QStringLiteral("0")));
            CSMeter1->setValue(static_cast<int>(count));
            break;
        } catch (const textio::FileRefused& e) {
            ui::MsgBox(e.description(), ui::vbExclamation | ui::vbOKOnly);
            break;
        } catch (const vb::Error& e) {
            if (!askAfterError(e)) break;
        }
    }
    ImText2[1]->setText(QStringLiteral("終了しました。"));
    CSMeter1->setValue(0);
}
