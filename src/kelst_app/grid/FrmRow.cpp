/*
 * Asks for a row count in a small modal dialog and hands it back to the caller, without touching a
 * grid itself. Open builds the dialog, Disp resets and shows it, and the buttons finish it with 1
 * or 2. The number is read from the spin box after the dialog has closed, while the object still
 * exists.
 */
#include "platform/outside_headers.h"

#include "grid/FrmRow.h"

#include "common/dialog_kit.h"
#include "kit/field_guard.h"
#include "platform/ui/modal.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

FrmRow::FrmRow(QWidget* parent) : QDialog(parent), kit_(this, 2, app::DialogKit::Place::Kept)
{
    setObjectName(QStringLiteral("FrmRow"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("IPAGothic"));
    f.setPointSizeF(11.25);
    setFont(f);
    // Places in twips at 15 twips a pixel.
    const auto px = app::TwipsToPixels;
    // At 15 twips a pixel the window is 4260 / 15 = 284 wide and 2565 / 15 - 30 = 141 high.
    setFixedSize(px(4260), px(2565) - 30);
    auto* rowsLabel = new QLabel(QStringLiteral("行数"), this);
    rowsLabel->setGeometry(px(495), px(585), px(780), px(285));
    ImNum0 = new QSpinBox(this);
    ImNum0->setObjectName(QStringLiteral("ImNum0"));
    // The spin box itself keeps the entry within these limits, so EntryRow needs no check of its
    // own.
    ImNum0->setRange(0, 99999);
    ImNum0->setButtonSymbols(QAbstractSpinBox::NoButtons);  // no spin buttons
    ImNum0->setAlignment(Qt::AlignRight);
    ImNum0->setGeometry(px(1305), px(540), px(1545), px(330));
    auto* unit = new QLabel(QStringLiteral("行"), this);
    unit->setGeometry(px(2925), px(585), px(780), px(285));
    auto* note = new QLabel(
        QStringLiteral(
            "挿入したい行数を入力して『OK』ﾎﾞﾀﾝを押してください。『閉じる』を押した場合は何も実行しません。"),
        this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #C00000"));
    note->setGeometry(px(45), px(1080), px(4200), px(735));
    cmdOK = new QPushButton(QStringLiteral("OK(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(px(900), px(1905) + px(135), px(1215), px(375));
    cmdOK->setDefault(true);
    cmdCancel = kelst::LeavingButton(new QPushButton(QStringLiteral("閉じる(&Q)"), this));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(px(2205), px(1905) + px(135), px(1215), px(375));
    connect(cmdOK, &QPushButton::clicked, this, [this] { kit_.Finish(1); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { kit_.Finish(2); });
    kit_.RestorePlace();
}

FrmRow::~FrmRow() { Unload(); }

// OK with the field untouched returns 0, which differs from the empty optional of a closed dialog;
// callers have to tell the two apart.
std::optional<int> FrmRow::Open(QWidget* parent)
{
    FrmRow dialog(parent);
    if (dialog.Disp() != 1) return std::nullopt;
    return dialog.EntryRow();
}

void FrmRow::Unload()
{
    if (!kit_.Unload()) return;
}

int FrmRow::Disp()
{
    ImNum0->setValue(0);
    setWindowTitle(QStringLiteral("行数指定"));
    return kit_.Show();
}

int FrmRow::EntryRow() const { return ImNum0->value(); }

// The close box ends the dialog through the kit with the same result as the close button. The
// event is ignored so that Qt does not close the window itself.
void FrmRow::closeEvent(QCloseEvent* e)
{
    e->ignore();
    kit_.Finish(2);
}

void FrmRow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!activated_) {
        activated_ = true;
        ImNum0->setFocus();
        // The 0 put in by Disp is selected, so the first digit typed replaces it.
        ImNum0->selectAll();
    }
}
