// The preview's zoom-mode list names the way the page is shown: it never says
// "ページ全体" while the page is shown at a zoom set by number.

#include "key_events.h"
#include "print_fixture.h"

#include "platform/report/preview_view.h"
#include "platform/ui/modal.h"
#include "print/kl_Preview.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>

namespace preview_zoom_test {

using testsupport::click;
using testsupport::key;

using namespace MduPrint_V7;

class PreviewZoomTest : public PrintTest {};

TEST_F(PreviewZoomTest, TheModeListNamesTheWayThePageIsShown)
{
    kl_Preview& w = preview(1);
    bool done = false;
    ui::modal::drive([&](QWidget&) {
        // As opened: the list names the control's mode.
        EXPECT_EQ(w.cmbZoomMode->currentIndex(), w.VsP->zoomMode()) << w.cmbZoomMode->currentText().toStdString();
        if (w.VsP->zoomMode() == report::PreviewView::ZoomPercent) {
            EXPECT_EQ(w.cmbZoomMode->currentText(), QStringLiteral("表示倍率"));
        }

        // The whole page chosen from the list, then a zoom chosen by number.
        w.cmbZoomMode->setFocus();
        w.cmbZoomMode->setCurrentIndex(2);
        key(w.cmbZoomMode, Qt::Key_Down);
        EXPECT_EQ(w.VsP->zoomMode(), report::PreviewView::ZoomWholePage);
        EXPECT_EQ(w.cmbZoomMode->currentText(), QStringLiteral("ページ全体"));

        w.cmbZoom->setFocus();
        key(w.cmbZoom, Qt::Key_Down);
        EXPECT_EQ(w.VsP->zoomMode(), report::PreviewView::ZoomPercent);
        EXPECT_EQ(w.cmbZoomMode->currentText(), QStringLiteral("表示倍率"));
        done = true;
        w.close();
    });
    w.Disp();
    EXPECT_TRUE(done);
}

}  // namespace preview_zoom_test
