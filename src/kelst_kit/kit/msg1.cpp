/*
 * Shows a modal question with four buttons and passes text and answer through two program-wide
 * variables. The text moves from OverwriteMessage into the label as the box is shown, and a button
 * press stores its index in OverwriteChoice before the box closes. So the message must be set
 * before Open is called, and the choice read after it returns.
 */
#include "platform/outside_headers.h"

#include "kit/msg1.h"

#include "kit/field_guard.h"

#include "platform/ui/modal.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace kelst {
QString& OverwriteMessage()
{
    // Made on first use, so it is ready however early a caller asks; empty until someone sets it.
    static QString text;
    return text;
}
qint16& OverwriteChoice()
{
    static qint16 choice = 0;
    return choice;
}
}  // namespace kelst

// Without a parent, as in Open, the box belongs to the window active at that moment, if there is
// one.
msg1::msg1(QWidget* parent) : QDialog(parent ? parent : QApplication::activeWindow())
{
    setObjectName(QStringLiteral("msg1"));
    setWindowTitle(QStringLiteral("メッセージ"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    Label1_ = new QLabel(this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->setTextFormat(Qt::PlainText);
    Label1_->setWordWrap(true);
    Label1_->setMinimumWidth(320);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(8);
    top->addWidget(Label1_, 1);

    auto* buttons = new QHBoxLayout;
    // The position in this list is the answer callers read, so reordering the captions changes
    // what each button means.
    const char16_t* captions[4] = {u"上書き", u"無視", u"すべて上書き", u"ｷｬﾝｾﾙ"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromUtf16(captions[i]), this);
        if (i == 3) kelst::SetLeavingButton(b);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        // The only auto-default button becomes the dialog's default, so Enter answers 上書き.
        b->setAutoDefault(i == 0);
        connect(b, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(10);
    layout->addLayout(buttons);
    // The box follows its layout's size hint, and so fits the text that arrives only at show time.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void msg1::Open()
{
    msg1 box;
    if (QScreen* screen = QGuiApplication::primaryScreen()) box.move(screen->geometry().center() - box.rect().center());
    ui::ShowModal(&box);
}

QString msg1::Label1() const { return Label1_->text(); }

void msg1::Form_Activate() { Label1_->setText(kelst::OverwriteMessage()); }

void msg1::showEvent(QShowEvent* event)
{
    Form_Activate();
    QDialog::showEvent(event);
}

void msg1::Command1_Click(int index)
{
    // Stored before done ends the modal loop. The dialog's own result could not serve: index 0
    // equals QDialog::Rejected, which closing the box also gives.
    kelst::OverwriteChoice() = static_cast<qint16>(index);
    done(index);
}
