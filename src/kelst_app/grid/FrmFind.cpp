/*
 * Runs a modal search box that holds the search settings while its owner does the searching. Disp
 * stores the owner and folder, refills the lists, loads the stored options and then shows the
 * dialog. Each press of the search button hands the dialog to the owner, which reads the text,
 * direction, area and match flag back through the getters. Unload writes the options and drops the
 * owner, so the folder has to be set before loading and kept until then.
 */
#include "platform/outside_headers.h"

#include "grid/FrmFind.h"

#include "common/dialog_kit.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "kit/field_guard.h"
#include "platform/ui/modal.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Text that vb::Val rejects with an error counts as 0, so a damaged settings value cannot stop the
// dialog from opening.
double leadingNumber(const QString& text)
{
    try {
        return vb::Val(text);
    } catch (const vb::Error&) {
        return 0;
    }
}

// The item data 0 and 1 are the values SearchDirect and SearchArea return, so the order of the two
// captions fixes their meaning. The captions are also what SaveOptions stores; after a change of
// wording, values stored earlier no longer match an entry.
void fillTwo(QComboBox* box, const QString& first, const QString& second)
{
    box->clear();
    box->addItem(first, 0);
    box->addItem(second, 1);
}

// An empty value or one that matches no item data leaves the box without a selection. "1" selects
// the second entry made by fillTwo; text with no leading number reads as 0 and selects the first.
void selectByItemData(QComboBox* box, const QString& valueText)
{
    box->setCurrentIndex(-1);
    if (valueText.isEmpty()) return;
    const double v = leadingNumber(valueText);
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).toDouble() == v) {
            box->setCurrentIndex(i);
            return;
        }
}

// The comparison is exact and case-sensitive. A text that matches no entry leaves the box without
// a selection, which selectedItemData then reports as 0.
void selectByText(QComboBox* box, const QString& text)
{
    box->setCurrentIndex(-1);
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i) == text) {
            box->setCurrentIndex(i);
            return;
        }
}

// A box without a selection counts as 0, that is upwards for the direction and the current column
// for the area.
int selectedItemData(const QComboBox* box) { return box->currentIndex() < 0 ? 0 : box->currentData().toInt(); }
QString selectedText(const QComboBox* box) { return box->currentIndex() < 0 ? QString() : box->currentText(); }

}  // namespace

// Ends with RestorePlace, after the controls exist. The object name set here is more than a label:
// LoadOptions and SaveOptions use it as the entry name in the settings file, so renaming the
// dialog loses the stored options.
FrmFind::FrmFind(QWidget* parent) : QDialog(parent), kit_(this, 2, app::DialogKit::Place::Kept)
{
    setObjectName(QStringLiteral("FrmFind"));
    setWindowTitle(QStringLiteral("検索"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("IPAGothic"));
    f.setPointSizeF(11.25);
    setFont(f);
    // Laid out rather than placed: the dialog takes the size its texts need in the
    // font it has, so no caption is cut.
    auto* layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setHorizontalSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("検索する文字列"), this), 0, 0);
    ImTxt0 = new QLineEdit(this);
    ImTxt0->setObjectName(QStringLiteral("ImTxt0"));
    ImTxt0->setMinimumWidth(205);
    layout->addWidget(ImTxt0, 0, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("探す場所"), this), 1, 0);
    Cbo0 = new QComboBox(this);
    Cbo0->setObjectName(QStringLiteral("Cbo0"));
    layout->addWidget(Cbo0, 1, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("検索方向"), this), 2, 0);
    Cbo1 = new QComboBox(this);
    Cbo1->setObjectName(QStringLiteral("Cbo1"));
    Cbo1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    layout->addWidget(Cbo1, 2, 1);
    Chk0 = new QCheckBox(QStringLiteral("完全に一致するものを検索"), this);
    Chk0->setObjectName(QStringLiteral("Chk0"));
    layout->addWidget(Chk0, 3, 0, 1, 3);
    cmdOK = new QPushButton(QStringLiteral("次を検索(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdCancel = kelst::LeavingButton(new QPushButton(QStringLiteral("閉じる(&Q)"), this));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    // The button column spans the four rows of fields, and the stretch between the buttons keeps
    // one at the top and the other at the bottom.
    layout->addLayout(buttons, 0, 3, 4, 1);
    layout->setColumnMinimumWidth(2, 0);
    // A search does not finish the dialog, so the user can press again for the next match. The
    // result 1 is only noted here and takes effect if the close box ends the dialog; the close
    // button finishes with 2 even after a search.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (owner_) owner_->SearchValue(*this);
        kit_.SetResult(1);
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { kit_.Finish(2); });
    kit_.RestorePlace();
}

FrmFind::~FrmFind() { Unload(); }

int FrmFind::Open(FrmFindOwner* obFrm, const QString& szPath, const QString& szTitle, QWidget* parent)
{
    FrmFind dialog(parent);
    const int result = dialog.Disp(obFrm, szPath, szTitle);
    dialog.Unload();
    return result;
}

QString FrmFind::settingsFile() const { return kelst::SystemSettingsFilePath(path_); }

int FrmFind::Disp(FrmFindOwner* obFrm, const QString& szPath, const QString& szTitle)
{
    // Owner and folder are set before LoadOptions and Show, since the settings path is built from
    // path_ and the first showEvent already calls the owner.
    owner_ = obFrm;
    path_ = szPath;
    if (!szTitle.isEmpty()) setWindowTitle(szTitle);
    // Fresh controls, the two lists, the stored options.
    ImTxt0->clear();
    Chk0->setChecked(false);
    fillTwo(Cbo1, QStringLiteral("上へ"), QStringLiteral("下へ"));
    fillTwo(Cbo0, QStringLiteral("現在の列"), QStringLiteral("全体"));
    Cbo0->setCurrentIndex(-1);
    Cbo1->setCurrentIndex(-1);
    LoadOptions();
    return kit_.Show();
}

// A missing direction falls back to item data 1, downwards, and a missing area to 0, the current
// column. Stored captions are matched by text, so an unknown caption selects nothing instead of
// the default.
void FrmFind::LoadOptions()
{
    // Without a folder there is no settings file: the first-use defaults apply.
    if (path_.isEmpty()) {
        selectByItemData(Cbo1, QStringLiteral("1"));
        selectByItemData(Cbo0, QStringLiteral("0"));
        return;
    }
    const QString file = settingsFile();
    const QString key = objectName();
    const QString direct = ZkGlobal::ReadIniString(QStringLiteral("SearchDirect"), key, file);
    if (direct.isEmpty()) selectByItemData(Cbo1, QStringLiteral("1"));
    else selectByText(Cbo1, direct);
    const QString area = ZkGlobal::ReadIniString(QStringLiteral("SearchArea"), key, file);
    if (area.isEmpty()) selectByItemData(Cbo0, QStringLiteral("0"));
    else selectByText(Cbo0, area);
    const QString match = ZkGlobal::ReadIniString(QStringLiteral("Match"), key, file);
    // The stored text is rounded before the comparison: "1" and "1.2" tick the box, while "0", "2"
    // and an empty entry leave it clear.
    Chk0->setChecked(!match.isEmpty() && std::nearbyint(leadingNumber(match)) == 1);
}

// Each option has its own section, with the dialog's object name as the entry. A list without a
// selection is written as an empty text, which LoadOptions takes as not stored, so the default
// returns at the next opening.
void FrmFind::SaveOptions()
{
    const QString file = settingsFile();
    const QString key = objectName();
    ZkGlobal::WriteIniString(QStringLiteral("SearchDirect"), key, file, selectedText(Cbo1));
    ZkGlobal::WriteIniString(QStringLiteral("SearchArea"), key, file, selectedText(Cbo0));
    ZkGlobal::WriteIniString(QStringLiteral("Match"), key, file,
                             Chk0->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

QString FrmFind::SearchString() const { return ImTxt0->text(); }
int FrmFind::SearchDirect() const { return selectedItemData(Cbo1); }
int FrmFind::SearchArea() const { return selectedItemData(Cbo0); }
int FrmFind::MatchJyoken() const { return Chk0->isChecked() ? 1 : 0; }

void FrmFind::Unload()
{
    // Both Open and the destructor come through here. When the kit answers false, the options are
    // not written and the owner is left as it is.
    if (!kit_.Unload()) return;
    // Options are written only for a dialog that was opened on a folder (an empty
    // folder would name a file at the root of the file system).
    if (!path_.isEmpty()) SaveOptions();
    owner_ = nullptr;
}

// Hides the window without setting a result, so a 1 noted by an earlier search stands.
void FrmFind::closeEvent(QCloseEvent* e)
{
    e->ignore();
    hide();
}

void FrmFind::reject()
{
    // Esc is the "閉じる(&Q)" button.
    cmdCancel->click();
}

void FrmFind::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Focus and the owner's highlight bar are set at the first showing only; a later show event
    // must not move the focus or call the owner again.
    if (activated_) return;
    activated_ = true;
    setFocus();
    ImTxt0->setFocus();
    if (owner_) owner_->DispHighlightBar();
    update();
}
