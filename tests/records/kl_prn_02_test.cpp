// The record-sheet print dialog: its kept options, the site-record window's print
// command (one site in the window's layout), the site list's (its ticked rows in
// one job), preview, PDF and the messages of an empty list.

#include "records_fixture.h"

#include "common/data_file_folder.h"
#include "common/settings_files.h"
#include "kit/work_windows.h"
#include "platform/ui/file_dialog.h"
#include "print/MduPrint_V7.h"
#include "print/kl_Ctl.h"
#include "program_windows.h"
#include "records/kl_prn_02.h"
#include "records/sheet_request.h"
#include "sites/kl_02_0.h"
#include "sites/site_list.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace kl_prn_02_test {

namespace {

using namespace recordsfixture;

// Opens the print dialog directly or through the site-record window and the site list, then checks
// what was printed, asked and stored. A handler is handed to ui::modal::drive before the call that
// shows the window, because the window runs inside that call; a window opened from another window
// therefore needs a handler set inside the outer handler. Printed sheets gather in the fixture's
// pages and messages in ui::script, and both keep growing until they are cleared, so counts cover
// everything since the last clear. Results seen inside a handler are backed by a ran flag in the
// tests that need proof that the window really appeared.
class PrintDialogTest : public RecordSheetTest {
protected:
    void SetUp() override
    {
        RecordSheetTest::SetUp();
        app::RegisterProgramWindows();
    }
    // Reads the stored value from the settings file instead of the check box, so a test sees
    // whether the dialog really wrote it.
    QString option(const char* key) const
    {
        return ZkGlobal::ReadIniString(QStringLiteral("kl_prn_02"), QString::fromLatin1(key), settingsFile());
    }
    // Ten sites 1 … 10 of 中央区, each with its 所在地番 "地番<n>".
    static void tenSites()
    {
        // Site number, lot text and 整理番号 all carry the same i, so a printed sheet can be traced to
        // its site by either item: site 5 prints "地番5" and "5".
        for (int i = 1; i <= 10; ++i)
            addSite(Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), i),
                    {{QStringLiteral("所在地番"), vb::Variant(QStringLiteral("地番%1").arg(i))},
                     {QStringLiteral("整理番号"), vb::Variant(static_cast<double>(i))}});
    }
};

TEST_F(PrintDialogTest, OptionsStartTickedTickedUntickedAndAreKeptPerDataFile)
{
    bool ran = false;
    {
        kl_prn_02 dialog(nullptr);
        ui::modal::drive([&](QWidget& shown) {
            auto& d = static_cast<kl_prn_02&>(shown);
            ran = true;
            EXPECT_EQ(d.windowTitle(), QStringLiteral("【標準宅地調書印刷】"));
            EXPECT_TRUE(d.Check1->isChecked());
            EXPECT_TRUE(d.Check2->isChecked());
            EXPECT_FALSE(d.Check3->isChecked());
            // The button indices used in these tests: 0 prints and closes, 1 previews and stays
            // open, 2 cancels, 3 writes a PDF and closes once a file has been chosen.
            d.CSCmdBtn1[2]->click();  // キャンセル
        });
        EXPECT_EQ(dialog.Disp(0, QString(), QString(), 0, 0), 2);
    }
    EXPECT_TRUE(ran);
    // The options are stored even though the dialog was cancelled; the three values are the
    // starting ticks written back as 1, 1 and 0.
    EXPECT_EQ(option("Check1"), QStringLiteral("1"));
    EXPECT_EQ(option("Check2"), QStringLiteral("1"));
    EXPECT_EQ(option("Check3"), QStringLiteral("0"));

    // Changed and closed by the toolbar's 戻る: kept for this data file only.
    {
        kl_prn_02 dialog(nullptr);
        ui::modal::drive([&](QWidget& shown) {
            auto& d = static_cast<kl_prn_02&>(shown);
            d.Check1->setChecked(false);
            d.Check3->setChecked(true);
            d.HandleToolbarCommand(QStringLiteral("ID_戻る"));
        });
        dialog.Disp(0, QString(), QString(), 0, 0);
    }
    EXPECT_EQ(option("Check1"), QStringLiteral("0"));
    EXPECT_EQ(option("Check3"), QStringLiteral("1"));
    // The options follow the current data file. Number 2 has nothing stored yet, so the dialog
    // must show the starting ticks again and not the 0 and 1 just kept for file 1.
    kelst::State().CurrentDataFileNumber = 2;
    QDir().mkpath(kelst::DataFileFolder(2));
    kl_prn_02 other(nullptr);
    ui::modal::drive([&](QWidget& shown) {
        auto& d = static_cast<kl_prn_02&>(shown);
        EXPECT_TRUE(d.Check1->isChecked());
        EXPECT_FALSE(d.Check3->isChecked());
    });
    other.Disp(0, QString(), QString(), 0, 0);
    // The current data file is program-wide state, so it is put back to 1.
    kelst::State().CurrentDataFileNumber = 1;
}

TEST_F(PrintDialogTest, TheRecordWindowPrintsItsSiteInItsLayout)
{
    const kelst::SiteKey key = Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 5);
    addSite(key, {{QStringLiteral("所在地番"), vb::Variant(QStringLiteral("本町5"))}});
    kl_02* w = open();
    enterKey(w, key);
    for (int layout : {2, 1}) {
        SCOPED_TRACE(layout);
        w->SelectSheetLayout(layout);
        // Both rounds share the list; without this the second round would find two sheets and fail
        // the count of one.
        pages.clear();
        bool ran = false;
        ui::modal::drive([&](QWidget& shown) {
            auto& d = static_cast<kl_prn_02&>(shown);
            ran = true;
            // The layout picked in the site window has to reach the dialog, which has no selection
            // of its own made here.
            EXPECT_EQ(d.Youshiki(), layout);
            d.Check1->setChecked(false);
            d.CSCmdBtn1[0]->click();  // 印刷開始: prints, then closes
            // Closing only hides the dialog at this point, as the object lives until the handler
            // is done, so its text can still be read.
            EXPECT_EQ(d.Text1->text(), QStringLiteral("印刷終了しました！"));
            EXPECT_FALSE(d.isVisible());
        });
        w->HandleToolbarCommand(QStringLiteral("ID_印刷"));
        EXPECT_TRUE(ran);
        ASSERT_EQ(pages.size(), 1u);
        // Layout 1 is the landscape sheet and layout 2 the portrait one.
        EXPECT_EQ(pages[0].settings.orientation,
                  layout == 1 ? report::Orientation::Landscape : report::Orientation::Portrait);
        EXPECT_EQ(value(pages[0], "所在"), QStringLiteral("本町5"));
        EXPECT_EQ(value(pages[0], "宅地1"), QStringLiteral("中央"));
        EXPECT_EQ(value(pages[0], "宅地2"), QStringLiteral("5"));
    }
}

// A missing report form prints nothing and is named to the user; the dialog never
// says the printing finished.
TEST_F(PrintDialogTest, AMissingFormIsNamedAndNotReportedAsPrinted)
{
    const kelst::SiteKey key = Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 5);
    addSite(key, {{QStringLiteral("所在地番"), vb::Variant(QStringLiteral("本町5"))}});
    kl_02* w = open();
    enterKey(w, key);
    w->SelectSheetLayout(2);
    // Files are removed after the window is open and the site entered, so the print step is the
    // first to miss them.
    for (const char* form : {"kl_02_1", "Zkkl_02_1"}) QFile::remove(MduPrint_V7::FormPath(QString::fromLatin1(form)));
    pages.clear();
    // Drops earlier messages, so that the single prompt counted below can only come from this
    // preview.
    ui::script::reset();
    bool ran = false;
    ui::modal::drive([&](QWidget& shown) {
        auto& d = static_cast<kl_prn_02&>(shown);
        ran = true;
        d.CSCmdBtn1[1]->click();  // プレビュー: the dialog stays
        EXPECT_EQ(d.Text1->text(), QString());
        d.CSCmdBtn1[2]->click();
    });
    w->HandleToolbarCommand(QStringLiteral("ID_印刷"));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(pages.empty());
    const std::vector<QString> prompts = ui::script::prompts();
    ASSERT_EQ(prompts.size(), 1u);
    // Only the start and the end are compared, because the folder in between depends on where the
    // test runs.
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("帳票ファイルがありません。印刷を中止します。")))
        << prompts[0].toStdString();
    EXPECT_TRUE(prompts[0].endsWith(QStringLiteral("Zkkl_02_1.crf"))) << prompts[0].toStdString();
}

TEST_F(PrintDialogTest, ThreeTickedOfTenGiveAThreePageJob)
{
    tenSites();
    kl_02* w = open();
    enterKey(w, Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 1));
    w->SelectSheetLayout(2);
    bool ran = false;
    ui::modal::drive([&](QWidget& list) {
        auto& l = static_cast<kl_02_0&>(list);
        // A failed ASSERT leaves only this handler, not the test; the check of ran after the
        // command then stops the test.
        ASSERT_EQ(l.vaSpread1->MaxRows(), 10);
        // Rows follow the site numbers, so ticking rows 2, 5 and 9 must print 地番2, 地番5 and 地番9 in
        // that order.
        for (int r : {2, 5, 9}) l.SetMark(r, true);
        ui::modal::drive([&](QWidget& shown) {
            auto& d = static_cast<kl_prn_02&>(shown);
            ran = true;
            EXPECT_EQ(d.Youshiki(), 2);
            d.CSCmdBtn1[0]->click();
            // The meter's maximum is the number of ticked sites, 3, not the 10 rows listed, and
            // its value is back at 0 once the job ends.
            EXPECT_EQ(d.CSMeter1->maximum(), 3);
            EXPECT_EQ(d.CSMeter1->value(), 0);
            EXPECT_EQ(d.Text1->text(), QStringLiteral("印刷終了しました！"));
        });
        l.HandleToolbarCommand(QStringLiteral("ID_印刷"));
    });
    w->HandleToolbarCommand(QStringLiteral("ID_抽出"));
    ASSERT_TRUE(ran);
    ASSERT_EQ(pages.size(), 3u);
    QStringList printed;
    for (const report::RecordedPage& p : pages) printed << value(p, "所在");
    EXPECT_EQ(printed, (QStringList{"地番2", "地番5", "地番9"}));
    // The list has no options of its own; the dialog's serve: 整理 printed.
    EXPECT_EQ(value(pages[1], "整理"), QStringLiteral("5"));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("printer.pdf"))));
}

TEST_F(PrintDialogTest, AnEmptyListPreviewAndAnUnchosenPdf)
{
    tenSites();
    kl_02* w = open();
    enterKey(w, Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 1));
    w->SelectSheetLayout(1);
    ui::modal::drive([&](QWidget& list) {
        auto& l = static_cast<kl_02_0&>(list);
        // Nothing ticked (the list itself opens no dialog then): a warning, no job.
        {
            // The request is built by hand and PRN_MAIN called directly, which reaches the
            // dialog's own check for an empty selection.
            records::SheetRequest nothingTicked;
            nothingTicked.layout = l.Youshiki();
            nothingTicked.fromList = true;
            kl_prn_02 dialog(&l, nothingTicked);
            ui::modal::drive([&](QWidget& shown) {
                auto& d = static_cast<kl_prn_02&>(shown);
                d.PRN_MAIN(MduPrint_V7::kPrinter);
                EXPECT_EQ(ui::script::prompts(),
                          std::vector<QString>{QStringLiteral("印刷したい様式に印をつけて下さい。")});
                EXPECT_TRUE(pages.empty());
                EXPECT_EQ(kl_Ctl::Loaded(), nullptr);
                d.CSCmdBtn1[2]->click();  // キャンセル
            });
            dialog.Disp(0, QString(), QString(), 0, 0);
        }
        // One ticked: two previews, two jobs; the dialog stays open.
        l.SetMark(3, true);
        ui::modal::drive([&](QWidget& shown) {
            auto& d = static_cast<kl_prn_02&>(shown);
            for (int i = 0; i < 2; ++i) {
                // Set again in each round, before the click, since every click opens a new preview
                // window.
                ui::modal::drive([](QWidget&) {});  // the preview window, closed again
                d.CSCmdBtn1[1]->click();
                EXPECT_TRUE(d.isVisible());
            }
            EXPECT_EQ(pages.size(), 2u);
            // PDF without a file chosen: nothing happens.
            ui::script::cancelDialog();
            d.CSCmdBtn1[3]->click();
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(pages.size(), 2u);
            // PDF to a file: printed, then closed.
            ui::script::answerPath(path(QStringLiteral("sheets.pdf")));
            ui::script::answer(ui::vbNo);  // do not open the file
            d.CSCmdBtn1[3]->click();
            EXPECT_FALSE(d.isVisible());
        });
        l.HandleToolbarCommand(QStringLiteral("ID_印刷"));
    });
    w->HandleToolbarCommand(QStringLiteral("ID_抽出"));
    // Two previews and one PDF make three pages; the cancelled PDF added none.
    EXPECT_EQ(pages.size(), 3u);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("sheets.pdf"))));
}

TEST_F(PrintDialogTest, ARightClickOnARowsMarkPreviewsThatOneSitesSheet)
{
    tenSites();
    kl_02* w = open();
    enterKey(w, Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 1));
    w->SelectSheetLayout(1);
    // Sends a press and a release to the middle of a cell, in the coordinates of the viewport,
    // which is the widget that receives a table's mouse events. The release reports no button
    // held, as Qt does once the button is up. sendEvent delivers at once, so a preview opened by
    // the click has come and gone when the helper returns.
    auto rightClick = [](kl_02_0& l, int col, int row) {
        const QPoint at = l.vaSpread1->cellRect(col, row).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, l.vaSpread1->viewport()->mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(l.vaSpread1->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, l.vaSpread1->viewport()->mapToGlobal(at), Qt::RightButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(l.vaSpread1->viewport(), &release);
    };
    QStringList previews;
    bool ran = false;
    ui::modal::drive([&](QWidget& list) {
        auto& l = static_cast<kl_02_0&>(list);
        ran = true;
        ASSERT_EQ(l.vaSpread1->MaxRows(), 10);
        // A right-click beside the mark column prints nothing.
        rightClick(l, sites::kListShortName, 4);
        EXPECT_TRUE(pages.empty());
        EXPECT_TRUE(previews.empty());
        // Set only after the click beside the column, which must open no window. It notes the name
        // of what appears, so the check at the end proves that the preview came up directly, with
        // no print dialog before it.
        ui::modal::drive([&](QWidget& shown) { previews << shown.objectName(); });
        rightClick(l, sites::kListMark, 4);
        // The mark itself stays as it was.
        EXPECT_FALSE(l.IsMarked(4));
        l.HandleToolbarCommand(QStringLiteral("ID_戻る"));
    });
    w->HandleToolbarCommand(QStringLiteral("ID_抽出"));
    ASSERT_TRUE(ran);
    EXPECT_EQ(previews, QStringList{QStringLiteral("kl_Preview")});
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(value(pages[0], "所在").contains(QStringLiteral("地番4"))) << value(pages[0], "所在").toStdString();
    EXPECT_EQ(value(pages[0], "整理"), QStringLiteral("4"));
}

}  // namespace

}  // namespace kl_prn_02_test
