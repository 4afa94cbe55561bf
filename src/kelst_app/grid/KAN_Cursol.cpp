/*
 * Asks for down or right in a modal dialog that has no buttons. Disp checks an option and waits in
 * ui::ShowModal, closeEvent stores the choice in result_, and Disp then returns it.
 */
#include "platform/outside_headers.h"

#include "grid/KAN_Cursol.h"

#include "grid/dialog_font.h"
#include "platform/ui/modal.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

KAN_Cursol::KAN_Cursol(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KAN_Cursol"));
    setWindowTitle(QStringLiteral("カーソルの動き"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(grid_dialogs::DialogFont(11.25));
    auto* frame = new QGroupBox(this);
    Option1[0] = new QRadioButton(QStringLiteral("↓　下に移動"), frame);
    Option1[1] = new QRadioButton(QStringLiteral("→　右に移動"), frame);
    // Stays on when Disp gets a value other than 0 or 1: with 5, closing the dialog untouched
    // gives 0.
    Option1[0]->setChecked(true);
    auto* v = new QVBoxLayout(frame);
    v->addWidget(Option1[0]);
    v->addWidget(Option1[1]);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    adjustSize();
    setFixedSize(size());
    // Uses rect() for the offset, so the size must be fixed by now.
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    result_ = 0;
}

int KAN_Cursol::Open(int intEditAction, QWidget* parent)
{
    KAN_Cursol dialog(parent);
    return dialog.Disp(intEditAction);
}

int KAN_Cursol::Disp(int intEditAction)
{
    result_ = intEditAction;
    if (intEditAction == 0 || intEditAction == 1) Option1[intEditAction]->setChecked(true);
    ui::ShowModal(this);
    return result_;
}

void KAN_Cursol::closeEvent(QCloseEvent* e)
{
    // Stored before the base class handles the close, so that Disp finds the new choice when the
    // modal call returns.
    result_ = Option1[1]->isChecked() ? 1 : 0;
    QDialog::closeEvent(e);
}
