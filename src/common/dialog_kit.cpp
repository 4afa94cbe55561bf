#include "common/dialog_kit.h"

#include "common/window_positions.h"
#include "platform/ui/modal.h"

#include <QWidget>

namespace app {

QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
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
