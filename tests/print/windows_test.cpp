/*
 * Drives the preview window and the printer settings dialog through their own widgets and
 * handlers. The preview tests page through a recorded job, change the zoom and print pages to PDF
 * files, whose words are then read back. The dialog tests go through the stored settings: they
 * write values and look at what the dialog shows, or let the dialog save and load the result
 * again. Where a window runs modally, the callback given to ui::modal::drive must be set before
 * the window is opened, and it has to close the window for the test to go on.
 */
#include "pdf_text.h"
#include "print_fixture.h"

#include "common/paper_settings.h"
#include "common/settings_files.h"
#include "platform/fs/shell.h"
#include "platform/report/preview_view.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "print/PrinterOpt.h"
#include "print/kl_Preview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPdfWriter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

namespace windows_test {

namespace {

using namespace MduPrint_V7;

class PreviewWindowTest : public PrintTest {};

TEST_F(PreviewWindowTest, OnePageDisablesThePageButtons)
{
    kl_Preview& w = preview(1);
    EXPECT_EQ(w.lblPage->text(), QStringLiteral("1"));
    EXPECT_EQ(w.lblMaxPage->text(), QStringLiteral("1"));
    for (QToolButton* b : {w.Command1, w.Command2, w.Command3, w.Command4}) EXPECT_FALSE(b->isEnabled());
}

// The steps form one sequence and cannot be reordered: each starts from the page and the button
// states that the step before it left behind.
TEST_F(PreviewWindowTest, PagingThroughThreePages)
{
    kl_Preview& w = preview(3);
    struct Step {
        // A pointer to member, so the table can name a button without a window; the loop applies
        // it to w.
        QToolButton* kl_Preview::*button;
        int page;
        bool previous, next;
    };
    const Step steps[] = {
        {&kl_Preview::Command1, 3, true, true},   // last leaves Next as it was
        {&kl_Preview::Command2, 3, true, false},  // next at the end keeps page 3
        {&kl_Preview::Command3, 2, true, true},  {&kl_Preview::Command3, 1, false, true},
        {&kl_Preview::Command3, 1, false, true}, {&kl_Preview::Command2, 2, true, true},
        {&kl_Preview::Command4, 1, true, true},  // first leaves Previous as it was
    };
    for (const Step& s : steps) {
        (w.*(s.button))->click();
        EXPECT_EQ(w.VsP->previewPage(), s.page);
        EXPECT_EQ(w.lblPage->text(), QString::number(s.page));
        EXPECT_EQ(w.Command3->isEnabled(), s.previous) << s.page;
        EXPECT_EQ(w.Command2->isEnabled(), s.next) << s.page;
    }
}

TEST_F(PreviewWindowTest, ZoomChoices)
{
    kl_Preview& w = preview(2);
    // Set near the end of the callback and checked after Disp returns. Without it the test would
    // pass even if the callback never ran or an ASSERT left it early.
    bool done = false;
    ui::modal::drive([&](QWidget& shown) {
        EXPECT_EQ(&shown, &w);
        EXPECT_EQ(w.cmbZoomMode->count(), 6);
        EXPECT_EQ(w.cmbZoomMode->itemText(3), QStringLiteral("ページ全体"));
        EXPECT_EQ(w.cmbZoom->itemText(0), QString::number(report::PreviewView::kMinZoom));
        EXPECT_EQ(w.cmbZoom->itemText(w.cmbZoom->count() - 1), QString::number(report::PreviewView::kMaxZoom));
        EXPECT_EQ(w.VsP->zoom(), 100);  // Disp ends with the zoom at 100
        EXPECT_EQ(w.cmbZoom->currentText(), QStringLiteral("100"));

        w.cmbZoomMode->setCurrentIndex(3);
        // The handler is called after the new index is set, because it works from the current
        // choice.
        w.cmbZoomMode_Click();
        EXPECT_EQ(w.VsP->zoomMode(), 3);

        w.cmbZoom->setEditText(QStringLiteral("150"));
        w.cmbZoom_Click();
        EXPECT_EQ(w.VsP->zoom(), 150);
        // Typing a percentage ends the whole-page mode chosen above and brings the mode back to 0.
        EXPECT_EQ(w.VsP->zoomMode(), 0);

        // An empty entry is ignored: the zoom stays at 150 and no message appears.
        w.cmbZoom->setEditText(QString());
        w.cmbZoom_Click();
        EXPECT_EQ(w.VsP->zoom(), 150);
        // No message so far, which makes the single one counted below the answer to the refused
        // zoom.
        EXPECT_TRUE(ui::script::shown().empty());

        // A zoom the control refuses is reported and the window stays open.
        w.cmbZoom->setEditText(QStringLiteral("5000"));
        w.cmbZoom_Click();
        ASSERT_EQ(ui::script::shown().size(), 1u);
        EXPECT_TRUE(ui::script::shown()[0].prompt.startsWith(QStringLiteral("エラー番号：380 ")));
        EXPECT_EQ(ui::script::shown()[0].buttons, ui::vbCritical);
        EXPECT_TRUE(w.isVisible());
        done = true;
        w.close();
    });
    w.Disp();
    EXPECT_TRUE(done);
}

// Printing from the preview puts out the recorded pages, all or the one shown.
TEST_F(PreviewWindowTest, PrintsAllOrThePageShown)
{
    kl_Preview& w = preview(3);
    // Moves to page 2, so that printing the page shown can be told from printing the first page.
    w.Command2->click();
    const QString single = path(QStringLiteral("single.pdf"));
    {
        // The writer lives only in this block. The PDF is closed when it goes out of scope, before
        // the file is read back.
        QPdfWriter out(single);
        ASSERT_TRUE(w.VsP->printPages(w.VsP->previewPage(), w.VsP->previewPage(), &out));
    }
    const QString all = path(QStringLiteral("all.pdf"));
    {
        QPdfWriter out(all);
        ASSERT_TRUE(w.VsP->printPages(1, w.VsP->pageCount(), &out));
    }
    EXPECT_EQ(testsupport::pdfPageCount(single), 1);
    const auto singleWords = testsupport::pdfWords(single);
    const auto* shown = testsupport::findWord(singleWords, QStringLiteral("2頁目"));
    // Must hold before the pointer is used. The position checked next is in hundredths of a
    // millimetre, 500 being the 5 mm, so the edge lies 236 mm from the left, about 669 points.
    ASSERT_NE(shown, nullptr);
    // Where the job put it: the page item's right edge plus the 5 mm offset.
    EXPECT_NEAR(shown->xMax, testsupport::toPoints(23100 + 500), 0.6);
    // The page before the one shown must not have been printed in its place.
    EXPECT_EQ(testsupport::findWord(testsupport::pdfWords(single), QStringLiteral("1頁目")), nullptr);
    EXPECT_EQ(testsupport::pdfPageCount(all), 3);
    const auto words = testsupport::pdfWords(all);
    EXPECT_NE(testsupport::findWord(words, QStringLiteral("3頁目"), 3), nullptr);
}

class PrinterOptTest : public testsupport::AppTest {};

// The settings stay stored from one case to the next, so the case with nothing stored has to come
// first to show the defaults. A stored zoom of 30 is shown as 100, while 250 is taken as it is. An
// empty shift shows as 0, and a paper that is not in the list gives index -1.
TEST_F(PrinterOptTest, LoadsWhatIsStored)
{
    struct Case {
        const char* paper;
        const char* zoom;
        const char* x;
        int index;
        int shownZoom;
        double shownX;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, 0, 100, 0},
        {"B4", "30", "-5", 1, 100, -5},
        {"A3", "250", "2.5", 2, 250, 2.5},
        {"B5", "100", "", -1, 100, 0},
    };
    for (const Case& c : cases) {
        // Only the paper is tested for nullptr, so a case that names a paper must also give a zoom
        // and a shift.
        if (c.paper) {
            writeKelst(QStringLiteral("PaperSize"), QStringLiteral("kl_04"), QString::fromUtf8(c.paper));
            writeKelst(QStringLiteral("PaperScale"), QStringLiteral("kl_04"), QString::fromUtf8(c.zoom));
            // The shift is stored without a report name, unlike the paper and the zoom.
            writeKelst(QStringLiteral("PaperXidou"), QString(), QString::fromUtf8(c.x));
        }
        PrinterOpt dlg;
        dlg.LoadSettings(QStringLiteral("kl_04"));
        EXPECT_EQ(dlg.Combo1->currentIndex(), c.index) << (c.paper ? c.paper : "none");
        EXPECT_EQ(dlg.imNumber1_0->value(), c.shownZoom);
        EXPECT_EQ(dlg.imNumber1_1->value(), c.shownX);
        EXPECT_EQ(dlg.imNumber1_2->value(), 0);
    }
}

TEST_F(PrinterOptTest, OkSavesCancelAndCloseBoxDoNot)
{
    struct Case {
        int action;  // 0 OK, 1 Cancel, 2 close box
        bool saved;
    };
    // OK comes last because its values stay stored; the two cases before it must still read back
    // the defaults.
    for (const Case c : {Case{1, false}, Case{2, false}, Case{0, true}}) {
        bool ended = false;
        // Must be in place before Open, which shows the dialog and returns only after it has
        // ended.
        ui::modal::drive([&](QWidget& w) {
            auto* dlg = qobject_cast<PrinterOpt*>(&w);
            ASSERT_NE(dlg, nullptr);
            dlg->Combo1->setCurrentIndex(2);
            dlg->imNumber1_0->setValue(80);
            dlg->imNumber1_1->setValue(-3);
            dlg->imNumber1_2->setValue(4);
            if (c.action == 0) dlg->Command1_0->click();
            else if (c.action == 1) dlg->Command1_1->click();
            else dlg->close();
            ended = !dlg->isVisible();
        });
        // Open gives 0 for all three actions, so its result does not tell OK from Cancel. Only the
        // stored settings do.
        EXPECT_EQ(PrinterOpt::Open(QStringLiteral("kl_10")), 0);
        EXPECT_TRUE(ended) << c.action;
        QString paper;
        // The zoom starts at 0, which neither outcome expects, so the load has to fill it in: 80
        // after OK, otherwise the default 100.
        std::int16_t zoom = 0;
        double x = 0, y = 0;
        ZkGlobal::LoadPaperSettings(QStringLiteral("kl_10"), paper, zoom, x, y);
        EXPECT_EQ(paper, c.saved ? QStringLiteral("A3") : QStringLiteral("A4")) << c.action;
        EXPECT_EQ(zoom, c.saved ? 80 : 100);
        EXPECT_EQ(x, c.saved ? -3 : 0);
        EXPECT_EQ(y, c.saved ? 4 : 0);
    }
    // The shift is shared: another report's dialog shows it, with its own paper.
    PrinterOpt other;
    other.LoadSettings(QStringLiteral("kl_11"));
    EXPECT_EQ(other.Combo1->currentText(), QStringLiteral("A4"));
    EXPECT_EQ(other.imNumber1_1->value(), -3);
    EXPECT_EQ(other.imNumber1_2->value(), 4);
}

// A paper the dialog does not list selects nothing; OK then stores the empty paper,
// which reads back as A4.
TEST_F(PrinterOptTest, UnknownPaperStoresEmpty)
{
    writeKelst(QStringLiteral("PaperSize"), QStringLiteral("kl_12"), QStringLiteral("B5"));
    PrinterOpt dlg;
    dlg.LoadSettings(QStringLiteral("kl_12"));
    EXPECT_EQ(dlg.Combo1->currentIndex(), -1);
    // Index 0 is the OK button. Its handler saves even though the dialog was never shown.
    dlg.Command1_Click(0);
    // The empty text replaces the stored B5, so the paper the dialog did not know is lost once OK
    // is pressed.
    EXPECT_EQ(readKelst(QStringLiteral("PaperSize"), QStringLiteral("kl_12")), QString());
    QString paper;
    std::int16_t zoom = 0;
    ZkGlobal::GetPaperScale(QStringLiteral("kl_12"), paper, zoom);
    EXPECT_EQ(paper, QStringLiteral("A4"));
}

}  // namespace

}  // namespace windows_test
