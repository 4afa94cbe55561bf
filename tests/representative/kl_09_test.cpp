// The key and representative site list window and its print dialog: the municipality
// list, call-up and sort orders, marks, the hand-over of marked rows to the dialog,
// and a PDF run read back with pdftotext.

#include "grid_cells.h"
#include "representative_fixture.h"

#include "common/settings_files.h"
#include "pdf_text.h"
#include "platform/grid/spread_grid.h"
#include "representative/kl_09.h"
#include "representative/kl_prn_09.h"
#include "shell/kl_main.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace kl_09_test {

using testsupport::cellText;
using testsupport::columnTexts;

namespace {

using namespace representativefixture;

// The two municipalities carry the same three site numbers with prices running in opposite
// directions, so an order by municipality and an order by price cannot be mistaken for each other.
// The tests drive the window through its button handlers and grid signals and read the result back
// from the grid cells.
class Kl09Test : public RepresentativeTest {
protected:
    void SetUp() override
    {
        RepresentativeTest::SetUp();
        // 13 is written before 12. The municipality list is expected in this stored order, while
        // the called-up rows must start with 12.
        writeTitle({Municipality{13, QStringLiteral("港区"), 2, QStringLiteral("第2分科会")},
                    Municipality{12, QStringLiteral("中央区"), 1, QStringLiteral("第1分科会")}});
        for (const auto& [number, name] :
             {std::pair{12.0, QStringLiteral("中央区")}, std::pair{13.0, QStringLiteral("港区")}}) {
            std::vector<Site> sites;
            std::vector<Price> prices;
            for (int i = 1; i <= 3; ++i) {
                sites.push_back(Site{QStringLiteral("本"), double(i), 0});
                // Municipality 12 gets 100,000, 200,000 and 300,000 for sites 1 to 3, municipality
                // 13 gets 450,000, 300,000 and 150,000. Both have a site at 300,000, which gives
                // the price order a tie to settle.
                prices.push_back(
                    Price{QStringLiteral("本"), double(i), 0, number == 12 ? 100000.0 * i : 150000.0 * (4 - i)});
            }
            writeSites(number, name, sites);
            writePrices(number, name, prices);
            // The 代表 site is stored ahead of the 大代表 site although its serial is higher, so the
            // 大代表 row comes first in the list only if the rows are really sorted.
            Site large{QStringLiteral("本"), 1, 0}, rep{QStringLiteral("本"), 2, 0};
            large.serial = 1000000;
            rep.serial = 1001000;
            writeGroups(number, name, {{rep, 3}, {large, 2}});
        }
    }

    void TearDown() override
    {
        // This goes before the base fixture is torn down. Deleting a null pointer does nothing, so
        // a test that never loaded kl_main passes through here unharmed.
        delete kl_main::Loaded();
        RepresentativeTest::TearDown();
    }
};

TEST_F(Kl09Test, CallUpSortsAndMarks)
{
    kl_09 window;
    // The window lives on the stack, so Qt must not delete it when it closes.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.Disp();
    ASSERT_EQ(window.vaSpread1->MaxRows(), 2);
    EXPECT_EQ(columnTexts(window.vaSpread1, 3), (QStringList{"港区", "中央区"}));
    EXPECT_EQ(columnTexts(window.vaSpread1, 5), (QStringList{"第2分科会", "第1分科会"}));
    EXPECT_EQ(columnTexts(window.vaSpread1, 1), (QStringList{"0", "0"}));

    // Before any call-up the list page is shown empty.
    window.CSCmdBtn1_Click(3);
    EXPECT_TRUE(window.SSPanel1[1]->isVisibleTo(&window));
    EXPECT_EQ(window.vaSpread2->MaxRows(), 0);

    window.CSCmdBtn1_Click(1);  // every municipality
    for (QCheckBox* c : window.Check1) c->setChecked(true);
    window.CSCmdBtn1_Click(0);
    // Two municipalities with three rows each: the key site, the 大代表 and the 代表.
    ASSERT_EQ(window.vaSpread2->MaxRows(), 6);
    // 群調書順: municipality, then group code; the key site's code comes first.
    EXPECT_EQ(columnTexts(window.vaSpread2, kl_09::kColNumber), (QStringList{"12", "12", "12", "13", "13", "13"}));
    EXPECT_EQ(columnTexts(window.vaSpread2, kl_09::kColClass),
              (QStringList{"基準地", "大代表", "代表", "基準地", "大代表", "代表"}));
    EXPECT_EQ(cellText(window.vaSpread2, kl_09::kColCode, 1), QStringLiteral("000000000000"));
    // Site 3 is the dearest of municipality 12. In 13 the dearest is site 1, which is also its
    // 大代表, so that site stands in the list twice and 450,000 appears twice in the price order
    // below.
    EXPECT_EQ(cellText(window.vaSpread2, kl_09::kColNumber1, 1), QStringLiteral("3"));
    EXPECT_EQ(cellText(window.vaSpread2, kl_09::kColNumber2, 1), QString());
    EXPECT_EQ(cellText(window.vaSpread2, kl_09::kColBlock, 4), QString());  // the site record's empty block
    EXPECT_EQ(cellText(window.vaSpread2, kl_09::kColAppraiser, 1), QStringLiteral("山田太郎"));

    // A click on the mark switches it; the header row is no row.
    emit window.vaSpread2->Click(1, 2);
    emit window.vaSpread2->Click(1, 0);
    EXPECT_EQ(cellText(window.vaSpread2, 1, 2), QStringLiteral("1"));

    // 標準価格降順, ties by municipality number; the mark moves with its row.
    window.Option1[1]->setChecked(true);
    window.CSCmdBtn1_Click(3);
    EXPECT_EQ(columnTexts(window.vaSpread2, kl_09::kColPrice),
              (QStringList{"450000", "450000", "300000", "300000", "200000", "100000"}));
    EXPECT_EQ(columnTexts(window.vaSpread2, kl_09::kColNumber), (QStringList{"13", "13", "12", "13", "12", "12"}));
    // The marked row 2 was the 大代表 of 12, site 1 at 100,000. That is the lowest price, so its mark
    // must now stand in row 6.
    EXPECT_EQ(columnTexts(window.vaSpread2, 1), (QStringList{"0", "0", "0", "0", "0", "1"}))
        << columnTexts(window.vaSpread2, kl_09::kColClass).join(u',').toStdString();

    // Range marking: rows entered from 2 to 4 with Shift.
    window.CSCmdBtn1_Click(5);
    bool cancel = false;
    emit window.vaSpread2->LeaveRow(2, 4, cancel);
    window.MouseUp(window.vaSpread2, 1);
    // Both ends of the range are included, giving rows 2, 3 and 4. The earlier mark in row 6 is no
    // longer set after these steps.
    EXPECT_EQ(columnTexts(window.vaSpread2, 1), (QStringList{"0", "1", "1", "1", "0", "0"}));
    emit window.vaSpread2->LeaveRow(5, 1, cancel);
    window.MouseUp(window.vaSpread2, 1);
    // Going upwards from 5 to 1 neither adds marks nor takes any away.
    EXPECT_EQ(columnTexts(window.vaSpread2, 1), (QStringList{"0", "1", "1", "1", "0", "0"}));
}

TEST_F(Kl09Test, PrintDialogTakesTheMarkedRowsInListOrder)
{
    kl_09 window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.Disp();
    window.CSCmdBtn1_Click(1);
    // Without the key sites four rows remain, by falling price 450,000, 300,000, 200,000 and
    // 100,000.
    window.Check1[1]->setChecked(true);
    window.Check1[2]->setChecked(true);
    window.Option1[1]->setChecked(true);
    window.CSCmdBtn1_Click(0);
    ASSERT_EQ(window.vaSpread2->MaxRows(), 4);

    // The dialog is built before any row is marked, yet the second run finds the marks set later,
    // so the rows have to be read from the window's grid when printing starts, not when the dialog
    // is created.
    kl_prn_09 dialog(window.vaSpread2);
    dialog.PRN_MAIN(MduPrint_V7::kPdf);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("印刷したい標準宅地に印をつけて下さい。"));
    EXPECT_TRUE(pages.empty());

    window.vaSpread2->SetText(1, 1, vb::Variant(QStringLiteral("1")));
    window.vaSpread2->SetText(1, 4, vb::Variant(QStringLiteral("1")));
    const QString pdf = path(QStringLiteral("代表.pdf"));
    kelst::State().PdfOutputPath = pdf;
    // The answer is queued before the run, which asks whether to open the finished PDF and would
    // otherwise find no reply waiting.
    ui::script::answer(ui::vbNo);
    dialog.Check3->setChecked(true);
    dialog.PRN_MAIN(MduPrint_V7::kPdf);
    // Two sites fit on one list page and one site page.
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(dialog.vaSpread2->MaxRows(), 2);
    // Price order: 港区 1 (450,000, 大代表) first, then 中央区 1 (100,000, 大代表).
    EXPECT_EQ(cellText(dialog.vaSpread2, 2, 1), QStringLiteral("港区"));
    EXPECT_EQ(cellText(dialog.vaSpread2, 2, 2), QStringLiteral("中央区"));
    EXPECT_EQ(cellText(dialog.vaSpread2, 9, 1), QStringLiteral("2"));
    EXPECT_EQ(cellText(dialog.vaSpread2, 11, 2), QString());  // the site record's empty block
    EXPECT_EQ(textAt(pages[0], 2100, 5400 + 100), QStringLiteral("(大代表)"));
    // Rows are 1200 apart, so 6600 is the top of the second row, after 5400 for the first.
    EXPECT_EQ(textEndingAt(pages[0], 6100, 6600 + 500), QStringLiteral("2"));
    EXPECT_EQ(dialog.Text1->text(), QStringLiteral("印刷終了しました！"));
    EXPECT_EQ(dialog.CSMeter1->value(), 0);
    // The meter at rest shows no "0%" beside the word that the run is over.
    EXPECT_FALSE(dialog.CSMeter1->isTextVisible());
    EXPECT_EQ(testsupport::pdfPageCount(pdf), 2);
    const auto words = testsupport::pdfWords(pdf);
    EXPECT_NE(testsupport::findWord(words, QStringLiteral("450,000")), nullptr);
    EXPECT_NE(testsupport::findWord(words, QStringLiteral("(大代表)")), nullptr);

    // Site pages alone with their form missing: the run ends, names the form and does
    // not say it finished.
    dialog.Option2[2]->setChecked(true);
    QFile::remove(path(QStringLiteral("Cor_V8/kl_03_22.crf")));
    // The recorded pages add up over runs, so they are emptied to let the check below speak for
    // this run alone.
    pages.clear();
    dialog.PRN_MAIN(MduPrint_V7::kPdf);
    EXPECT_TRUE(pages.empty());
    EXPECT_TRUE(ui::script::prompts().back().contains(QStringLiteral("kl_03_22.crf")));
    EXPECT_EQ(dialog.Text1->text(), QString());
    // A run that ends early must still close the data files it opened.
    EXPECT_FALSE(jet::IsOpenHere(file(12, "h")));
    EXPECT_FALSE(jet::IsOpenHere(file(13, "m")));
}

TEST_F(Kl09Test, MissingTitleFileAndTheSavedLayout)
{
    {
        // The inner scope ends the first window's life before the second one opens, so the width
        // can only reach the second through the saved settings.
        kl_09 window;
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.Disp();
        window.vaSpread2->SetColWidth(7, 40);
        window.close();
    }
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("kl_09"), QStringLiteral("vaSpread2_MaxCols"), QString()),
              QStringLiteral("13"));
    kl_09 again;
    again.setAttribute(Qt::WA_DeleteOnClose, false);
    again.Disp();
    EXPECT_NEAR(again.vaSpread2->ColWidth(7), 40, 0.5);

    // Without this file Disp asks for the initial settings and leaves the municipality list empty.
    jet::RemoveDatabaseFile(folder() + QStringLiteral("/kl_01.MDB"));
    kl_09 empty;
    empty.setAttribute(Qt::WA_DeleteOnClose, false);
    empty.Disp();
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("初期設定を先に行ってください！"));
    EXPECT_EQ(empty.vaSpread1->MaxRows(), 0);
}

}  // namespace

}  // namespace kl_09_test
