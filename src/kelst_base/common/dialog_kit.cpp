#include "common/dialog_kit.h"

#include "common/window_positions.h"
#include "platform/ui/modal.h"

#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QWidget>

namespace app {

QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

void CentreOnScreen(QWidget* window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->availableGeometry();
        window->move(s.left() + (s.width() - window->width()) / 2, s.top() + (s.height() - window->height()) / 2);
    }
}

void AddStatusLine(QWidget* dialog, QLayout* layout, QLineEdit*& text, QProgressBar*& meter)
{
    text = new QLineEdit(dialog);
    text->setObjectName(QStringLiteral("Text1"));
    text->setReadOnly(true);
    text->setStyleSheet(QStringLiteral("QLineEdit { color: blue; background: #c0c0c0; }"));
    layout->addWidget(text);
    meter = new QProgressBar(dialog);
    meter->setObjectName(QStringLiteral("CSMeter1"));
    meter->setMinimum(0);
    meter->setValue(0);
    layout->addWidget(meter);
}

DialogKit::DialogKit(QWidget* dialog, int closedResult, Place place)
    : dialog_(dialog), closedResult_(closedResult), result_(closedResult), place_(place)
{}

void DialogKit::RestorePlace()
{
    if (place_ == Place::Kept) MduWnd::RestoreFormPosition(dialog_);
}

int DialogKit::Show()
{
    result_ = closedResult_;
    ui::ShowModal(dialog_);
    return result_;
}

void DialogKit::Finish(int result)
{
    result_ = result;
    dialog_->hide();
}

bool DialogKit::Unload()
{
    if (unloaded_) return false;
    unloaded_ = true;
    if (place_ == Place::Kept) MduWnd::SaveFormPosition(dialog_);
    return true;
}

}  // namespace app
