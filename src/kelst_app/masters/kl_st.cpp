/*
 * Builds a small frameless splash with a title, the version, a status line and a progress bar, and
 * hands out one shared instance of it. Code that reports progress sets the text through DispMsg
 * and drives the bar through the pointer the class exposes. A key press only hides the window, so
 * later messages still reach a live object.
 */
#include "platform/outside_headers.h"

#include "masters/kl_st.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

kl_st::kl_st(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("kl_st"));
    // Closing must not delete the window, because callers hold it by reference from instance().
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(480, 260);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xf4, 0xf6, 0xf9));
    setPalette(p);

    auto* title = new QLabel(QStringLiteral("カルネアン"), this);
    QFont big = title->font();
    big.setPointSize(24);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    auto* year = new QLabel(QStringLiteral("基準年度"), this);
    year->setAlignment(Qt::AlignCenter);

    auto* versionRow = new QHBoxLayout;
    versionRow->addStretch();
    versionRow->addWidget(new QLabel(QStringLiteral("Ver."), this));
    lblVersion_ = new QLabel(this);
    lblVersion_->setObjectName(QStringLiteral("lblVersion"));
    lblVersion_->setText(
        QStringLiteral("%1.%2.%3").arg(KELST_VERSION_MAJOR).arg(KELST_VERSION_MINOR).arg(KELST_VERSION_REVISION));
    versionRow->addWidget(lblVersion_);
    versionRow->addStretch();

    LblMsg_ = new QLabel(QStringLiteral("ただ今、起動中・・・"), this);
    LblMsg_->setObjectName(QStringLiteral("LblMsg"));
    LblMsg_->setAlignment(Qt::AlignCenter);
    CSMeter1_ = new QProgressBar(this);
    CSMeter1_->setObjectName(QStringLiteral("CSMeter1"));
    CSMeter1_->setTextVisible(false);
    CSMeter1_->setValue(0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(title);
    layout->addWidget(year);
    layout->addLayout(versionRow);
    layout->addStretch();
    layout->addWidget(LblMsg_);
    layout->addWidget(CSMeter1_);

    // The size is fixed above, so the window can be centred before it is shown. On a 1920 by 1080
    // screen at the origin the centres are (959, 539) and (239, 129), which puts the corner at
    // (720, 410).
    if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
}

kl_st& kl_st::instance()
{
    // The pointer becomes null if the window is destroyed, and the next call then builds a new
    // one.
    static QPointer<kl_st> window;
    if (!window) window = new kl_st;
    return *window;
}

void kl_st::DispMsg(const QString& szmsg)
{
    LblMsg_->setText(szmsg);
    LblMsg_->repaint();
}

QString kl_st::StatusText() const { return LblMsg_->text(); }

void kl_st::keyPressEvent(QKeyEvent* event)
{
    // Any key closes the splash; start-up goes on without it.
    hide();
    event->accept();
}
