/*
 * Opens the exchange window in its legacy form, by passing true to the base class constructor, and
 * adds a conversion that upgrades the databases of the ticked municipalities.
 */
#include "platform/outside_headers.h"

#include "exchange/legacy/kl_fd.h"

#include "common/paths.h"
#include "data/field_patches.h"
#include "exchange/exchange_archives.h"
#include "exchange/municipality_grid.h"
#include "exchange/site_exchange.h"
#include "kit/work_windows.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <QLineEdit>

kl_fd::kl_fd(QWidget* parent) : kl_fd_2027(true, parent) {}

kl_fd* kl_fd::Open()
{
    auto* window = new kl_fd;
    app::HostWindow(window);
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
    window->Disp();
    return window;
}

// Kind 1 adds the site record fields to the h databases, kind 2 the correction rate field to the d
// databases; another value does nothing.
void kl_fd::ConvertOldDatabases(int kind)
{
    if (kind != 1 && kind != 2) return;
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) {
        if (!exchange::IsTicked(vaSpread1, r)) continue;
        const QString path = exchange::MunicipalityDatabasePath(vb::Val(exchange::GridText(vaSpread1, 2, r)),
                                                                kind == 1 ? exchange::Kind::h : exchange::Kind::d);
        Text1->setText(QStringLiteral("ただ今、") + path + QStringLiteral("変換中・・・"));
        // The loop does not return to the event loop, so the message has to be painted at once.
        Text1->repaint();
        try {
            if (kind == 1) kelst::UpgradeSiteRecordFields(path);
            else kelst::AddCorrectionRateEField(path);
        } catch (const vb::Error& e) {
            // A database error is shown with its path and the loop goes on with the next
            // municipality.
            ui::MsgBox(path + QStringLiteral("\n") + e.description(), ui::vbExclamation | ui::vbOKOnly);
        }
        exchange::SetTick(vaSpread1, r, false);
    }
    Text1->clear();
    ui::MsgBox(QStringLiteral("処理は終了しました。"), ui::vbInformation | ui::vbOKOnly);
}
