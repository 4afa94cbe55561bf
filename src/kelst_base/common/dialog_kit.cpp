#include "platform/outside_headers.h"

#include "common/dialog_kit.h"

#include "common/window_positions.h"
#include "platform/ui/modal.h"

#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace app {

QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

namespace {

// The frame the window system draws around a window: the window's own once it has
// been shown, before that the frame of a window already on the screen.
QMargins frameOf(const QWidget* window)
{
    if (window->isVisible() && window->windowHandle()) return window->windowHandle()->frameMargins();
    for (const QWindow* other : QGuiApplication::topLevelWindows())
        if (other->isVisible() && !other->frameMargins().isNull()) return other->frameMargins();
    return {};
}

}  // namespace

void CentreOnScreen(QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect s = screen->availableGeometry();
    // The window with its frame lies on the screen: the title bar counts, and a
    // window taller or wider than the room is made to fit.
    const QMargins frame = frameOf(window);
    const int roomW = s.width() - frame.left() - frame.right();
    const int roomH = s.height() - frame.top() - frame.bottom();
    if (window->width() > roomW || window->height() > roomH)
        window->resize(std::min(window->width(), roomW), std::min(window->height(), roomH));
    const int outerW = window->width() + frame.left() + frame.right();
    const int outerH = window->height() + frame.top() + frame.bottom();
    window->move(s.left() + std::max(0, (s.width() - outerW) / 2), s.top() + std::max(0, (s.height() - outerH) / 2));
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
