/*
 * Lets the user edit the paper, zoom and X/Y shift stored under a form name, and writes them back
 * only on OK. Open builds a dialog for one use and calls Disp, which fills the controls through
 * LoadSettings and then runs the dialog modally; Command1_Click saves or discards. LoadSettings
 * has to run before OK is handled, since it sets the key_ under which the values are saved.
 */
#include "platform/outside_headers.h"

#include "print/PrinterOpt.h"

#include "common/paper_settings.h"
#include "kit/field_guard.h"
#include "platform/ui/modal.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

// Only builds the controls; the stored values come in with LoadSettings. The widgets are owned by
// their Qt parents and go with the dialog, so the member pointers need no deleting.
PrinterOpt::PrinterOpt(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PrinterOpt"));
    setWindowTitle(QStringLiteral("印刷設定"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    QFont f(QStringLiteral("IPAGothic"));
    f.setPointSize(9);
    setFont(f);

    auto* root = new QVBoxLayout(this);
    Frame1 = new QGroupBox(QStringLiteral("印刷設定"), this);
    auto* grid = new QGridLayout(Frame1);
    Combo1 = new QComboBox(Frame1);
    imNumber1_0 = new QSpinBox(Frame1);
    // The spin box pulls values outside 50 to 400 to the nearest limit, so a stored zoom of 30
    // shows as 50 and OK then saves 50. The range also keeps the later cast to int16 from
    // overflowing.
    imNumber1_0->setRange(50, 400);
    // Both shifts share these limits: 50 mm either way, in steps no finer than 0.1 mm, to which a
    // loaded value is rounded.
    auto shift = [this] {
        auto* b = new QDoubleSpinBox(Frame1);
        b->setRange(-50, 50);
        b->setDecimals(1);
        return b;
    };
    imNumber1_1 = shift();
    imNumber1_2 = shift();
    grid->addWidget(new QLabel(QStringLiteral("用紙選択"), Frame1), 0, 0);
    grid->addWidget(Combo1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("印刷倍率設定"), Frame1), 1, 0);
    grid->addWidget(imNumber1_0, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("%"), Frame1), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("(50%～400%)"), Frame1), 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("X座標"), Frame1), 2, 0);
    grid->addWidget(imNumber1_1, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("㎜移動"), Frame1), 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("(ﾏｲﾅｽの場合は左へ移動、ﾌﾟﾗｽは右へ移動)"), Frame1), 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("Ｙ座標"), Frame1), 3, 0);
    grid->addWidget(imNumber1_2, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("㎜移動"), Frame1), 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("(ﾏｲﾅｽの場合は上へ移動、ﾌﾟﾗｽは下へ移動)"), Frame1), 3, 3);
    root->addWidget(Frame1);

    auto* buttons = new QHBoxLayout;
    Command1_0 = new QPushButton(QStringLiteral("OK"), this);
    Command1_1 = kelst::LeavingButton(new QPushButton(QStringLiteral("キャンセル"), this));
    buttons->addStretch();
    buttons->addWidget(Command1_0);
    buttons->addWidget(Command1_1);
    root->addLayout(buttons);
    connect(Command1_0, &QPushButton::clicked, this, [this] { Command1_Click(0); });
    connect(Command1_1, &QPushButton::clicked, this, [this] { Command1_Click(1); });
}

void PrinterOpt::LoadSettings(const QString& szFormName)
{
    key_ = szFormName;
    // Emptied first, so that loading again for another form does not list the papers twice.
    Combo1->clear();
    Combo1->addItems({QStringLiteral("A4"), QStringLiteral("B4"), QStringLiteral("A3")});
    imNumber1_0->setValue(100);
    imNumber1_1->setValue(0);
    imNumber1_2->setValue(0);

    // These starting values are what the controls show for anything LoadPaperSettings leaves
    // untouched.
    QString paper;
    std::int16_t zoom = 100;
    double x = 0, y = 0;
    ZkGlobal::LoadPaperSettings(szFormName, paper, zoom, x, y);
    Combo1->setCurrentIndex(Combo1->findText(paper, Qt::MatchExactly));  // -1: nothing selected
    imNumber1_0->setValue(zoom);
    imNumber1_1->setValue(x);
    imNumber1_2->setValue(y);
}

// The dialog lives on the stack for this one call; an edit outlasts it only through the save on
// OK.
int PrinterOpt::Open(const QString& szFormName, QWidget* parent)
{
    PrinterOpt dialog(parent);
    return dialog.Disp(szFormName);
}

// The return value does not tell OK from Cancel, so a caller that needs the outcome has to read
// the settings again.
int PrinterOpt::Disp(const QString& szFormName)
{
    LoadSettings(szFormName);
    ui::ShowModal(this);
    return 0;
}

void PrinterOpt::Command1_Click(int index)
{
    if (index == 0) {
        // With no paper selected, as after loading a name not in the list, an empty name is saved.
        const QString paper = Combo1->currentIndex() >= 0 ? Combo1->currentText() : QString();
        ZkGlobal::SavePaperSettings(key_, paper, static_cast<std::int16_t>(imNumber1_0->value()), imNumber1_1->value(),
                                    imNumber1_2->value());
        // Closes the dialog only after the values are stored, so they are in place when Open
        // returns.
        accept();
    } else {
        reject();
    }
}

void PrinterOpt::closeEvent(QCloseEvent* e)
{
    // The close box counts as Cancel.
    e->ignore();
    // reject does the closing itself, which is why the event is ignored first; nothing is saved on
    // this path.
    reject();
}
