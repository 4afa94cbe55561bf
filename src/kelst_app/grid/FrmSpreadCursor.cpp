/*
 * Lets the user pick one of four cursor directions in a modal dialog. Open builds the dialog on
 * the stack, Disp turns the incoming code into a checked option and shows the dialog, and
 * CursorDirect turns the checked option back into a code afterwards. Option indexes and codes
 * differ: indexes 0 to 3 stand for codes 3, 1, 5 and 2, so the mappings in Disp and CursorDirect
 * have to change together.
 */
#include "platform/outside_headers.h"

#include "grid/FrmSpreadCursor.h"

#include "common/dialog_kit.h"
#include "grid/dialog_font.h"
#include "kit/field_guard.h"
#include "platform/ui/modal.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

FrmSpreadCursor::FrmSpreadCursor(QWidget* parent) : QDialog(parent), kit_(this, 2, app::DialogKit::Place::Kept)
{
    setObjectName(QStringLiteral("FrmSpreadCursor"));
    setWindowTitle(QStringLiteral("Enter押下後のｶｰｿﾙ方向設定"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(grid_dialogs::DialogFont(12));

    auto* frame = new QGroupBox(QStringLiteral("ｶｰｿﾙの方向"), this);
    OptCur[0] = new QRadioButton(QStringLiteral("←左"), frame);
    OptCur[1] = new QRadioButton(QStringLiteral("↑上"), frame);
    OptCur[2] = new QRadioButton(QStringLiteral("右→"), frame);
    OptCur[3] = new QRadioButton(QStringLiteral("下↓"), frame);
    for (int i = 0; i < 4; ++i) OptCur[i]->setObjectName(QStringLiteral("OptCur%1").arg(i));
    auto* cross = new QGridLayout(frame);
    // Each option sits on the side of the cross it points to; the centre and corner cells stay
    // empty.
    cross->addWidget(OptCur[1], 0, 1);
    cross->addWidget(OptCur[0], 1, 0);
    cross->addWidget(OptCur[2], 1, 2);
    cross->addWidget(OptCur[3], 2, 1);

    CmdOK = new QPushButton(QStringLiteral("OK(&O)"), this);
    CmdCancel = kelst::LeavingButton(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this));
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(CmdOK);
    buttons->addWidget(CmdCancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    connect(CmdOK, &QPushButton::clicked, this, [this] { kit_.Finish(1); });
    connect(CmdCancel, &QPushButton::clicked, this, [this] { kit_.Finish(2); });
    adjustSize();
    // Comes after adjustSize, which fits the dialog to its layout, and before the centring, which
    // reads the final rect().
    setFixedSize(size());
    // Centred on the owner unless a saved place applies.
    if (parent) move(parent->window()->geometry().center() - rect().center());
    // Has to follow the move, which would otherwise overwrite a restored place.
    kit_.RestorePlace();
}

FrmSpreadCursor::~FrmSpreadCursor() { Unload(); }

std::optional<int> FrmSpreadCursor::Open(int nDirect, QWidget* parent)
{
    FrmSpreadCursor dialog(parent);
    // The dialog object outlives Disp, so its options can still be read once it is off the screen.
    if (dialog.Disp(nDirect) != 1) return std::nullopt;
    return dialog.CursorDirect();
}

void FrmSpreadCursor::Unload()
{
    if (!kit_.Unload()) return;
}

int FrmSpreadCursor::Disp(int nDirect)
{
    // Code 2 has no case of its own and shares the default with 0 and unknown codes, so one option
    // is on whenever the dialog appears.
    switch (nDirect) {
    case 1: OptCur[1]->setChecked(true); break;
    case 3: OptCur[0]->setChecked(true); break;
    case 5: OptCur[2]->setChecked(true); break;
    default: OptCur[3]->setChecked(true); break;
    }
    return kit_.Show();
}

int FrmSpreadCursor::CursorDirect() const
{
    // The options share one parent and so exclude each other; the order of these tests does not
    // affect the answer.
    if (OptCur[3]->isChecked()) return 2;
    if (OptCur[2]->isChecked()) return 5;
    if (OptCur[1]->isChecked()) return 1;
    if (OptCur[0]->isChecked()) return 3;
    return 0;
}

void FrmSpreadCursor::closeEvent(QCloseEvent* e)
{
    // The close box only hides the dialog; the result stays as it was.
    e->ignore();
    hide();
}

void FrmSpreadCursor::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!activated_) {
        activated_ = true;
        update();
    }
}
