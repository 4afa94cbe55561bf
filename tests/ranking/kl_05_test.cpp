/*
 * Drives the window that tabulates change rates by municipality and use, from its opening to the
 * printed page. Kl05Test writes the master, title, site and memo files before it opens the window,
 * because Disp() fills the grids from them; the tests then edit cells, run KEISAN and read the
 * cells back. Kl05PrintTest adds the report form and checks recorded pages instead of reading the
 * PDF. Questions and messages run through ui::script, which is shared state: an answer is queued
 * before the call that asks, and the log is reset where earlier messages would disturb a check.
 */
#include "../trend/trend_fixture.h"
#include "grid_cells.h"
#include "kelst_build_paths.h"

#include "../trend/recording.h"
#include "data/schema.h"
#include "longest_values.h"
#include "masters/master_files.h"
#include "platform/grid/spread_grid.h"
#include "platform/report/control.h"
#include "platform/ui/file_dialog.h"
#include "print/MduPrint_V7.h"
#include "print/kl_Ctl.h"
#include "print/print_job_state.h"
#include "ranking/grid_cell_store.h"
#include "ranking/kl_05.h"
#include "ranking/kl_072.h"
#include "real_lengths.h"
#include "shell/kl_main.h"
#include "text_fit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QRadioButton>
#include <algorithm>

#include <gtest/gtest.h>

namespace kl_05_test {

using testsupport::cellText;
using testsupport::columnTexts;

namespace {

using namespace trendfixture;

// In vaSpread1 rows 1 to 3 hold maximum, minimum and average, and the municipalities start at row
// 6, hence the mid(5) in the tests; the classes start at column 4. In vaSpread2 column 1 is the
// use, column 2 holds the labels of the free pattern, and columns 3 to 5 those of patterns Ａ, Ｂ
// and Ｃ.
class Kl05Test : public TrendTest {
protected:
    void SetUp() override
    {
        TrendTest::SetUp();
        kelst::State().MasterFolder = path(QStringLiteral("mst"));
        QDir().mkpath(kelst::State().MasterFolder);
        kl_mst::EnsureNumberMasterFile(2);
        {
            // The inner block closes the recordset and the database before the window reads the
            // same file.
            auto db = jet::OpenDatabase(kl_mst::NumberMasterPath(2));
            auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
            // The blank item must leave no row and 商業 must lose its trailing blank, so the use
            // table ends up with three rows: 住宅, 商業, 工業.
            const std::pair<double, const char*> items[] = {{1, "住宅"}, {2, " "}, {3, "商業 "}, {4, "工業"}};
            for (const auto& [n, t] : items) {
                rs->AddNew();
                rs->SetValue(QStringLiteral("行番号"), n);
                rs->SetValue(QStringLiteral("項目"), QString::fromUtf8(t));
                rs->Update();
            }
        }
        // Line 2 has no municipality: the table has no gap for it.
        makeTitle({{1, 1, QStringLiteral("中央市"), 1, QStringLiteral("東部")},
                   {2, 0, QString(), 1, QStringLiteral("東部")},
                   {3, 2, QStringLiteral("北町"), 2, QStringLiteral("西部")},
                   {4, 3, QStringLiteral("南村"), 1, QStringLiteral("東部")}});
        {
            auto db = jet::OpenDatabase(folder() + QStringLiteral("/kl_01.MDB"));
            auto sub = db->OpenRecordset(QStringLiteral("サブテーブル２"), jet::dbOpenTable);
            // These two blocks become the choices of Combo1, and the batch tests tick them by row
            // in vaSpread3[0].
            for (const auto& [n, b] : std::vector<std::pair<double, const char*>>{{1, "東部"}, {2, "西部"}}) {
                sub->AddNew();
                sub->SetValue(QStringLiteral("行番号"), n);
                sub->SetValue(QStringLiteral("分科会"), QString::fromUtf8(b));
                sub->Update();
            }
        }
        // The rates are picked for easy means: class 1 gives 102 for 中央市, 99 for 北町 and 105 for
        // 南村. The 0 of 南村 is a site that exists but must yield no average.
        addMunicipality(1, QStringLiteral("中央市"), {{"1", "住宅", 101}, {"2", "住宅", 103}, {"3", "商業", 97}});
        addMunicipality(2, QStringLiteral("北町"), {{"1", "住宅", 99}, {"2", "工業", 104}});
        addMunicipality(3, QStringLiteral("南村"), {{"1", "住宅", 105}, {"2", "商業", 0}});
        window = new kl_05;
        // TearDown deletes the window. With this attribute left on, a test that calls close()
        // would have it deleted a second time.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->Disp();
        // Messages from the opening are dropped, so each test sees what its own steps caused.
        ui::script::reset();
    }
    void TearDown() override
    {
        // Both windows go before the base class takes down the environment they were opened in.
        // Deleting a null pointer does nothing, so no check is needed for a main window that was
        // not loaded.
        delete window;
        delete kl_main::Loaded();
        TrendTest::TearDown();
    }

    struct SiteRate {
        const char* site;
        const char* usage;
        double rate;
    };
    // Writes the same sites to two files, the use into the site file and the rate into 率1 of the
    // memo file. Both rows carry the same municipality and site number, which is what ties a rate
    // to its use.
    void addMunicipality(double number, const QString& name, const std::vector<SiteRate>& rows)
    {
        std::vector<Site> sites;
        for (const SiteRate& r : rows) {
            Site s;
            s.number = QString::fromUtf8(r.site);
            s.usage = QString::fromUtf8(r.usage);
            sites.push_back(s);
        }
        addSites(number, name, sites);
        auto db = openOrCreate(number, QStringLiteral("m"), &kelst::CreateMemoPriceDatabase);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (const SiteRate& r : rows) {
            addKeyed(*rs, number, name, QString::fromUtf8(r.site));
            rs->SetValue(QStringLiteral("率1"), r.rate);
            rs->Update();
        }
    }
    QStringList column(int col) const { return columnTexts(window->vaSpread1, col); }

    kl_05* window = nullptr;
};

TEST_F(Kl05Test, OpeningListsEveryMunicipalityMarkedAndLabelsTheFirstClasses)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("市区町村別・用途別変動率表"));
    EXPECT_EQ(window->vaSpread1->MaxRows(), 8);  // five fixed rows and three municipalities
    EXPECT_EQ(column(kl_05::kColName).mid(5), (QStringList{"中央市", "北町", "南村"}));
    EXPECT_EQ(column(kl_05::kColMark).mid(5), (QStringList{"1", "1", "1"}));
    EXPECT_EQ(column(kl_05::kColBlock).mid(5), (QStringList{"東部", "西部", "東部"}));
    EXPECT_EQ(window->vaSpread2->MaxRows(), 3);
    EXPECT_EQ(cellText(window->vaSpread2, 1, 2), QStringLiteral("商業"));
    // On a first opening each use gets the class of its own row number, so the third use starts as
    // 3区分.
    EXPECT_EQ(cellText(window->vaSpread2, 2, 3), QStringLiteral("3区分"));
    EXPECT_EQ(window->Combo1->count(), 2);
    EXPECT_EQ(window->vaSpread3[1]->MaxRows(), 11);
    EXPECT_FALSE(window->SSPanel1[0]->isHidden());
    EXPECT_TRUE(window->SSPanel1[1]->isHidden());
}

TEST_F(Kl05Test, ComputesMarkedMunicipalitiesAndTheirStatistics)
{
    // 商業 and 工業 under one label.
    window->vaSpread2->SetText(2, 3, vb::Variant(QStringLiteral("2区分")));
    window->vaSpread1->SetText(kl_05::kColMark, 7, vb::Variant(QStringLiteral("0")));  // 北町
    window->vaSpread1->SetText(5, 7, vb::Variant(55.5));                               // an old value
    // The run has to empty the cells of an unmarked municipality as well: the 55.5 typed in for 北町
    // must be gone, or it would enter the minimum of class 2.
    window->KEISAN(0);
    EXPECT_TRUE(ui::script::prompts().empty());
    EXPECT_EQ(column(4).mid(5), (QStringList{"102", "", "105"}));
    EXPECT_EQ(column(5).mid(5), (QStringList{"97", "", ""}));  // 南村's 0 gives no average; 北町 emptied
    // The statistics cover the marked municipalities alone: 105 and 102 give the average 103.5,
    // and the empty cell of 北町 does not count as 0.
    EXPECT_EQ(column(4).mid(0, 3), (QStringList{"105", "102", "103.5"}));
    EXPECT_EQ(column(5).mid(0, 3), (QStringList{"97", "97", "97"}));
    EXPECT_EQ(column(6).mid(0, 3), (QStringList{"", "", ""}));
}

TEST_F(Kl05Test, RefusesWithoutLabelsOrMarks)
{
    // Pattern Ｂ reads its labels from column 4, which is still empty, so the missing labels are
    // reported even though the municipalities are marked.
    window->Combo2->setCurrentText(QStringLiteral("Ｂ"));
    EXPECT_EQ(window->PatternColumn(), 4);
    window->KEISAN(0);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("計算したい用途を設定して下さい。"));
    // After a call with 1 the refusal can be read from SkipFlag().
    window->KEISAN(1);
    EXPECT_TRUE(window->SkipFlag());
    // A text that names no pattern falls back to the free pattern in column 2. That one has
    // labels, so the next refusal can only be about the marks removed by button 2.
    window->Combo2->setCurrentText(QStringLiteral("X"));
    EXPECT_EQ(window->PatternColumn(), 2);
    window->CSCmdBtn1_Click(2);
    window->KEISAN(0);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("計算したい市区町村に印をつけて下さい。"));
}

TEST_F(Kl05Test, BlockChoiceMarksItsMunicipalities)
{
    // A choice replaces the marks instead of adding to them. An empty text is no choice and leaves
    // them as they are, while a block that no municipality belongs to clears them.
    window->Combo1->setCurrentText(QStringLiteral("西部"));
    EXPECT_EQ(column(kl_05::kColMark).mid(5), (QStringList{"0", "1", "0"}));
    window->Combo1->setCurrentText(QString());
    EXPECT_EQ(column(kl_05::kColMark).mid(5), (QStringList{"0", "1", "0"}));
    window->Combo1->setCurrentText(QStringLiteral("どこにもない"));
    EXPECT_EQ(column(kl_05::kColMark).mid(5), (QStringList{"0", "0", "0"}));
}

TEST_F(Kl05Test, SortsMunicipalityRowsBelowTheFixedRows)
{
    window->KEISAN(0);
    // The first argument is the column and the second the direction: 5 sorts downwards (105, 102,
    // 99) and 4 upwards. The statistics rows must keep their place at the top both times.
    window->DATA_SORT(4, 5);
    EXPECT_EQ(column(kl_05::kColName).mid(5), (QStringList{"南村", "中央市", "北町"}));
    EXPECT_EQ(column(kl_05::kColName).mid(0, 3), (QStringList{"最 大 値", "最 小 値", "平 均 値"}));
    window->DATA_SORT(4, 4);
    EXPECT_EQ(column(kl_05::kColName).mid(5), (QStringList{"北町", "中央市", "南村"}));
}

TEST_F(Kl05Test, ClearingLabelsAsksFirst)
{
    // The answer has to be queued before the click. Cancel must leave the labels alone; OK then
    // empties those of the current pattern.
    ui::script::answer(ui::vbCancel);
    window->CSCmdBtn1_Click(3);
    EXPECT_EQ(cellText(window->vaSpread2, 2, 1), QStringLiteral("1区分"));
    ui::script::answer(ui::vbOK);
    window->CSCmdBtn1_Click(3);
    EXPECT_EQ(cellText(window->vaSpread2, 2, 1), QString());
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("要素をクリアしても良いですか？"));
}

TEST_F(Kl05Test, ClosingSavesTheStateAndTheNextOpeningRestoresIt)
{
    // This box is ticked here and unticked again below, so a state saved at the first change
    // instead of at the close would show up as a tick in the next window.
    window->Check1[1]->setChecked(true);
    window->Combo2->setCurrentText(QStringLiteral("Ｃ"));
    window->vaSpread2->SetText(5, 2, vb::Variant(QStringLiteral("7区分")));
    window->vaSpread2->SetText(2, 1, vb::Variant(QString()));
    window->Check1[1]->setChecked(false);
    window->vaSpread1->SetText(kl_05::kColMark, 7, vb::Variant(QStringLiteral("0")));
    window->vaSpread1->SetText(10, 6, vb::Variant(101.5));
    window->Check1[2]->setChecked(true);
    window->close();
    ASSERT_TRUE(QFileInfo::exists(folder() + QStringLiteral("/kl_05.MDB")));
    // A municipality added since: the saved row count wins.
    {
        auto db = jet::OpenDatabase(folder() + QStringLiteral("/kl_01.MDB"));
        db->Execute(QStringLiteral("INSERT INTO サブテーブル１ (行番号, 市区町村№, 市区町村) VALUES (?, ?, ?)"),
                    {vb::Variant(5.0), vb::Variant(4.0), vb::Variant(QStringLiteral("新町"))});
    }
    // A second window stands for the next opening. It must show the saved eight rows, five fixed
    // and three municipalities, although the title file now lists a fourth.
    kl_05 again;
    again.Disp();
    EXPECT_EQ(again.vaSpread1->MaxRows(), 8);
    EXPECT_FALSE(again.Check1[0]->isChecked());
    EXPECT_FALSE(again.Check1[1]->isChecked());
    EXPECT_TRUE(again.Check1[2]->isChecked());
    EXPECT_EQ(again.Combo2->currentText(), QStringLiteral("Ｃ"));
    EXPECT_EQ(again.PatternColumn(), 5);
    EXPECT_EQ(cellText(again.vaSpread2, 5, 2), QStringLiteral("7区分"));
    EXPECT_EQ(cellText(again.vaSpread2, 2, 1), QString());  // an empty label comes back empty
    EXPECT_EQ(cellText(again.vaSpread1, kl_05::kColName, 7), QStringLiteral("北町"));
    EXPECT_EQ(cellText(again.vaSpread1, kl_05::kColMark, 6), QStringLiteral("1"));
    EXPECT_NE(cellText(again.vaSpread1, kl_05::kColMark, 7), QStringLiteral("1"));  // unticked is not written back
    EXPECT_EQ(cellText(again.vaSpread1, 10, 6), QStringLiteral("101.5"));
}

// The block ranking takes its aggregation patterns from the file of this window:
// the first close makes that file, the table only looked at (the defaults: every
// use class in the free pattern); a close left as the window opened on the file
// writes nothing; a close after an edit writes the edit.
TEST_F(Kl05Test, TheFirstCloseMakesTheFileTheBlockRankingTakesItsPatternsFrom)
{
    const QString store = folder() + QStringLiteral("/kl_05.MDB");
    // What the block ranking shows after taking over the patterns: the questions asked, the use
    // names of column 2, the ticks of the free pattern in column 1 and those of pattern Ａ in
    // column 3.
    struct Reload {
        std::vector<QString> said;
        QStringList names, free, patternA;
    };
    // Works on a fresh ranking window each time, so no tick from an earlier reload can be mistaken
    // for a new one. The log is reset after Disp(), which leaves the reload question alone in it.
    auto reloadInBlockRanking = [] {
        kl_072 ranking;
        ranking.setAttribute(Qt::WA_DeleteOnClose, false);
        ranking.Disp();
        ui::script::reset();
        ui::script::answer(ui::vbOK);
        ranking.HandleToolbarCommand(QStringLiteral("ID_集計パターン再読込（用途別変動率表より）"));
        Reload r{ui::script::prompts(), columnTexts(ranking.vaSpread2, 2), columnTexts(ranking.vaSpread2, 1),
                 columnTexts(ranking.vaSpread2, 3)};
        ui::script::reset();
        return r;
    };
    const std::vector<QString> question{QStringLiteral("用途別変動率表の集計パターンを再読込しても良いですか？")};

    // No file: the window closed as it opened makes it, asking nothing.
    ASSERT_FALSE(QFileInfo::exists(store));
    window->close();
    EXPECT_TRUE(ui::script::prompts().empty());
    ASSERT_TRUE(QFileInfo::exists(store));
    Reload r = reloadInBlockRanking();
    EXPECT_EQ(r.said, question);
    EXPECT_EQ(r.names, (QStringList{"住宅", "商業", "工業"}));
    EXPECT_EQ(r.free, (QStringList{"1", "1", "1"}));
    EXPECT_EQ(r.patternA, (QStringList{"0", "0", "0"}));

    // The file there, the window left as it opened on it: nothing written.
    const QByteArray made = testsupport::readBytes(store);
    {
        kl_05 again;
        again.Disp();
        again.close();
    }
    EXPECT_TRUE(ui::script::prompts().empty());
    EXPECT_EQ(testsupport::readBytes(store), made);

    // An edit: 商業 in pattern Ａ; the close writes it and the ranking takes it.
    {
        kl_05 edited;
        edited.Disp();
        // Column 3 is pattern Ａ and row 2 is 商業. The ranking turns the label into a tick, so the
        // second entry of patternA becomes 1 while the free pattern keeps its own column.
        edited.vaSpread2->SetText(3, 2, vb::Variant(QStringLiteral("1区分")));
        edited.close();
    }
    EXPECT_NE(testsupport::readBytes(store), made);
    r = reloadInBlockRanking();
    EXPECT_EQ(r.said, question);
    EXPECT_EQ(r.names, (QStringList{"住宅", "商業", "工業"}));
    EXPECT_EQ(r.patternA, (QStringList{"0", "1", "0"}));
}

TEST_F(Kl05Test, ZeroNumbersAndUntickedBoxesAreNotWrittenBack)
{
    grid::SpreadGrid* g = window->vaSpread1;
    // An unticked box and an empty number are stored first, then both cells get other values.
    // Restoring must leave those alone, because a zero is not written back.
    g->SetText(kl_05::kColMark, 6, vb::Variant(QStringLiteral("0")));
    g->SetText(4, 6, vb::Variant(QString()));
    kelst::CellStore store;
    kelst::StoreGrid(g, 1, store);
    // The key ends in row and column; row 0 with column 0 holds the row count, here five fixed
    // rows and three municipalities.
    EXPECT_EQ(store.numbers.value({1, 1, 0, 0}), 8);
    EXPECT_EQ(store.numbers.value({1, 1, 6, 4}), 0);
    EXPECT_TRUE(store.texts.contains({1, 1, 6, kl_05::kColName}));
    EXPECT_FALSE(store.numbers.contains({1, 1, 4, 4}));  // a button cell is not kept
    g->SetText(kl_05::kColMark, 6, vb::Variant(QStringLiteral("1")));
    g->SetText(4, 6, vb::Variant(88.8));
    kelst::RestoreGrid(g, 1, store);
    EXPECT_EQ(cellText(g, kl_05::kColMark, 6), QStringLiteral("1"));
    EXPECT_EQ(cellText(g, 4, 6), QStringLiteral("88.8"));
}

class Kl05PrintTest : public Kl05Test {
protected:
    void SetUp() override
    {
        Kl05Test::SetUp();
        // The print looks for its form below the test's own folder, so the real form is copied
        // there. A test can then delete the copy without touching the source resources.
        ASSERT_TRUE(testsupport::writeBytes(
            path(QStringLiteral("Cor_V8/kl_05.crf")),
            testsupport::readBytes(QStringLiteral(KELST_SOURCE_RESOURCES) + QStringLiteral("/Cor_V8/kl_05.crf"))));
        kelst::State().PdfOutputPath = path(QStringLiteral("out.pdf"));
    }
    // n marked municipalities "市1" … with class 1 = 100 + k / 10, each after an unmarked one.
    void fill(int n)
    {
        grid::SpreadGrid* g = window->vaSpread1;
        // Two rows are needed per printed municipality: for n = 21 the grid ends at row 47, that
        // is 5 fixed rows and 42 others.
        g->SetMaxRows(kl_05::kFirstMunicipalityRow - 1 + 2 * n);
        for (int k = 1; k <= n; ++k) {
            const int r = kl_05::kFirstMunicipalityRow + 2 * (k - 1);
            g->SetText(kl_05::kColMark, r, vb::Variant(QStringLiteral("0")));
            g->SetText(kl_05::kColName, r, vb::Variant(QStringLiteral("外%1").arg(k)));
            g->SetText(kl_05::kColMark, r + 1, vb::Variant(QStringLiteral("1")));
            g->SetText(kl_05::kColName, r + 1, vb::Variant(QStringLiteral("市%1").arg(k)));
            g->SetText(kl_05::kColFirstClass, r + 1, vb::Variant(100 + k / 10.0));
        }
        // KEISAN is not run for these rows, so the statistics are typed in: the maximum of class 1
        // and the average of class 15, the two outer columns of the page.
        g->SetText(kl_05::kColFirstClass, 1, vb::Variant(102.1));
        g->SetText(kl_05::kColFirstClass + 14, 3, vb::Variant(99.5));
    }
    // The marked municipalities named, each with class 1 = 101.5, every column printed:
    // the one page the print makes, recorded.
    std::vector<report::RecordedPage> printNamed(const QStringList& names)
    {
        grid::SpreadGrid* g = window->vaSpread1;
        g->SetMaxRows(kl_05::kFirstMunicipalityRow - 1 + int(names.size()));
        for (qsizetype k = 0; k < names.size(); ++k) {
            const int r = kl_05::kFirstMunicipalityRow + int(k);
            g->SetText(kl_05::kColMark, r, vb::Variant(QStringLiteral("1")));
            g->SetText(kl_05::kColName, r, vb::Variant(names[k]));
            g->SetText(kl_05::kColFirstClass, r, vb::Variant(QStringLiteral("101.5")));
        }
        // This puts 工業 into class 1 next to 住宅, so the legend of that class has two uses to print.
        window->vaSpread2->SetText(2, 3, vb::Variant(QStringLiteral("1区分")));
        for (QCheckBox* box : window->Check1) box->setChecked(true);
        std::vector<report::RecordedPage> pages;
        // The recorder keeps the address of the local vector. It must be taken off before the
        // return, or a later print would write to an object that no longer exists.
        report::Control::setRecorder(&pages);
        window->kl_05_prn(0, QString(), MduPrint_V7::kPdf);
        report::Control::setRecorder(nullptr);
        return pages;
    }
    // Goes the way of the user, through the toolbar command, unlike the tests that call kl_05_prn
    // directly.
    void print() { window->HandleToolbarCommand(QStringLiteral("ID_市区町村別用途別変動率PDF出力")); }
};

TEST_F(Kl05PrintTest, TwentyOneMunicipalitiesTakeTwoPagesWithTheStatisticsAfterTheLast)
{
    fill(21);
    window->Check1[0]->setChecked(true);
    window->Check1[2]->setChecked(true);
    window->vaSpread2->SetText(2, 3, vb::Variant(QStringLiteral("1区分")));
    trendfixture::PageRecording rec;
    // With 0 as first argument the call counts as the user's own and closes its job with an end
    // message; a batch passes 1.
    window->kl_05_prn(0, QStringLiteral("＜県全体＞"), MduPrint_V7::kPdf);
    // A call of the user's own ends its job: the file is finished before the end message.
    EXPECT_FALSE(window->JobOpen());
    const std::vector<QString> prompts = ui::script::prompts();
    ASSERT_GE(prompts.size(), 2u);
    EXPECT_TRUE(prompts[prompts.size() - 2].contains(QStringLiteral("ＰＤＦファイルを作成しました。")));
    EXPECT_EQ(prompts.back(), QStringLiteral("印刷は終了しました。"));
    EXPECT_GT(QFileInfo(path(QStringLiteral("out.pdf"))).size(), 0);
    ASSERT_EQ(rec.pages.size(), 2u);
    const trendfixture::RecordedPage p1 = rec.pages[0];
    EXPECT_EQ(p1.item(QStringLiteral("頁")), QStringLiteral("1"));
    EXPECT_EQ(p1.item(QStringLiteral("区分1")), QStringLiteral("住宅,工業"));
    {
        const QDate today = QDate::currentDate();
        // The date is set as month, day and year. Its box is aligned right and ends at 28000, so
        // the text grows to the left.
        const auto header = p1.at(1800);
        ASSERT_EQ(header.size(), 1u);
        EXPECT_EQ(header.front()->text,
                  QStringLiteral("作成年月日:") +
                      QString::asprintf("%02d-%02d-%04d", today.month(), today.day(), today.year()));
        EXPECT_EQ(header.front()->align, report::Align::Right);
        EXPECT_EQ(header.front()->x + header.front()->w, 28000);
    }
    EXPECT_EQ(p1.item(QStringLiteral("区分2")), QStringLiteral("商業"));
    EXPECT_EQ(p1.item(QStringLiteral("区分4")), QString());
    // Rows are 600 apart from 5400 on, so the twentieth is at 5400 + 600 * 19 = 16800 and the
    // statistics follow at 17400, 18000 and 18600. Class columns are 1500 apart, from 6800 for
    // class 1 to 27800 for class 15.
    EXPECT_EQ(p1.rightAt(2800, 5400), QStringLiteral("1"));
    EXPECT_EQ(p1.rightAt(6800, 5400), QStringLiteral("100.1"));
    EXPECT_EQ(p1.rightAt(2800, 5400 + 600 * 19), QStringLiteral("20"));
    EXPECT_EQ(p1.rightAt(6800, 17400), QStringLiteral("<none>"));  // no statistics before the last
    std::vector<QString> left;
    for (const report::TextBox* t : p1.at(2500)) left.push_back(t->text);
    EXPECT_EQ(left, (std::vector<QString>{"大代表・ 標準地", "＜県全体＞"}));
    // Entry 0 of a row is its running number and entry 1 the name. The unmarked 外1 stands above 市1
    // in the grid, yet the print starts with 市1.
    EXPECT_EQ(p1.at(5400).at(1)->text, QStringLiteral("市1"));
    const trendfixture::RecordedPage p2 = rec.pages[1];
    EXPECT_EQ(p2.item(QStringLiteral("頁")), QStringLiteral("2"));
    EXPECT_EQ(p2.rightAt(2800, 5400), QStringLiteral("21"));
    // The last municipality opens the second page: k = 21 gives 100 + 21 / 10 = 102.1, and its
    // number runs on from the first page.
    EXPECT_EQ(p2.rightAt(6800, 5400), QStringLiteral("102.1"));
    EXPECT_EQ(p2.rightAt(6800, 17400), QStringLiteral("102.1"));
    EXPECT_EQ(p2.rightAt(27800, 18600), QStringLiteral("99.5"));
    EXPECT_EQ(p2.rightAt(8300, 18000), QString());
}

TEST_F(Kl05PrintTest, TwentyMunicipalitiesFitOnePage)
{
    fill(20);
    trendfixture::PageRecording rec;
    window->kl_05_prn(1, QString(), MduPrint_V7::kPdf);
    // A batch call leaves the job open for the next report, so the test has to end it before it
    // looks at the pages.
    MduPrint_V7::EndPrint(MduPrint_V7::kPdf);
    ASSERT_EQ(rec.pages.size(), 1u);
    EXPECT_EQ(rec.pages[0].rightAt(2800, 5400 + 600 * 19), QStringLiteral("20"));
    EXPECT_EQ(rec.pages[0].rightAt(6800, 17400), QStringLiteral("102.1"));
    // A batch call asks and tells nothing of its own.
    for (const QString& prompt : ui::script::prompts())
        EXPECT_TRUE(prompt != u"印刷を開始しても良いですか？" && prompt != u"印刷は終了しました。")
            << prompt.toStdString();
}

TEST_F(Kl05PrintTest, NothingMarkedOrNoFormPrintsNothing)
{
    window->CSCmdBtn1_Click(2);
    trendfixture::PageRecording rec;
    print();
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("印刷したい宅地に印をつけて下さい。"));
    // Button 1 marks the municipalities again, so that the form deleted next is the one thing that
    // can stop the print. The message must then name that form.
    window->CSCmdBtn1_Click(1);
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("Cor_V8/kl_05.crf"))));
    window->kl_05_prn(1, QString(), MduPrint_V7::kPdf);
    EXPECT_FALSE(window->JobOpen());
    EXPECT_TRUE(rec.pages.empty());
    EXPECT_TRUE(ui::script::prompts().back().contains(QStringLiteral("kl_05")));
}

TEST_F(Kl05PrintTest, BatchOfTwoBlocksAndThreePatternsPrintsSixReportsInOneJob)
{
    // Patterns Ａ and Ｂ get one label each, for 住宅. The free pattern needs nothing, since the
    // opening has already labelled it.
    for (int c = 3; c <= 4; ++c) window->vaSpread2->SetText(c, 1, vb::Variant(QStringLiteral("1区分")));
    for (int j = 1; j <= 2; ++j) window->vaSpread3[0]->SetText(1, j, vb::Variant(QStringLiteral("1")));
    // Rows 1 to 3 of this list are the free pattern, Ａ and Ｂ. Together with the two ticked blocks
    // that makes 2 * 3 = 6 reports.
    for (int k = 1; k <= 3; ++k) window->vaSpread3[1]->SetText(1, k, vb::Variant(QStringLiteral("1")));
    ui::script::answer(ui::vbOK);
    trendfixture::PageRecording rec;
    // 10 runs the batch by block; 11, used further down, runs it for the whole prefecture.
    window->keisan_auto(10, MduPrint_V7::kPdf);
    ASSERT_EQ(rec.pages.size(), 6u);
    QStringList headings;
    for (size_t i = 0; i < rec.pages.size(); ++i) {
        // All reports share one job, but each starts its page number at 1 again.
        EXPECT_EQ(rec.pages[i].item(QStringLiteral("頁")), QStringLiteral("1")) << i;
        headings << rec.pages[i].at(2500).back()->text;
    }
    EXPECT_EQ(headings,
              (QStringList{"  ＜東部＞", "  ＜東部＞", "  ＜東部＞", "  ＜西部＞", "  ＜西部＞", "  ＜西部＞"}));
    // 東部: 中央市 and 南村; pattern Ｂ (the third) labels only 住宅.
    EXPECT_EQ(rec.pages[2].at(5400).at(1)->text, QStringLiteral("中央市"));
    EXPECT_EQ(rec.pages[2].at(6000).at(1)->text, QStringLiteral("南村"));
    EXPECT_EQ(rec.pages[2].rightAt(6800, 5400), QStringLiteral("102.0"));
    EXPECT_EQ(rec.pages[2].item(QStringLiteral("区分1")), QStringLiteral("住宅"));
    EXPECT_FALSE(window->JobOpen());
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("一括処理は終了しました。"));
    // Setting KELST_SHOT to a folder runs the batch once more and leaves its PDF there to look at.
    // Without the variable nothing more happens.
    if (!qEnvironmentVariableIsEmpty("KELST_SHOT")) {
        kelst::State().PdfOutputPath = qEnvironmentVariable("KELST_SHOT") + QStringLiteral("/kl_05.pdf");
        ui::script::answer(ui::vbOK);
        window->keisan_auto(10, MduPrint_V7::kPdf);
    }
}

TEST_F(Kl05PrintTest, PrefectureBatchWithoutPatternsPrintsNothing)
{
    window->CSCmdBtn1_Click(2);
    ui::script::answer(ui::vbOK);
    trendfixture::PageRecording rec;
    window->keisan_auto(11, MduPrint_V7::kPdf);
    EXPECT_TRUE(rec.pages.empty());
    // The marks were removed at the start. The prefecture batch sets them for all three
    // municipalities, even though no pattern is ticked and no page comes out.
    EXPECT_EQ(column(kl_05::kColMark).mid(5), (QStringList{"1", "1", "1"}));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("一括処理は終了しました。"));
}

// A batch whose print job cannot start says that nothing was printed, with a warning,
// not that the run ended well.
TEST_F(Kl05PrintTest, ABatchThatCouldNotPrintSaysSo)
{
    for (int j = 1; j <= 2; ++j) window->vaSpread3[0]->SetText(1, j, vb::Variant(QStringLiteral("1")));
    for (int k = 1; k <= 3; ++k) window->vaSpread3[1]->SetText(1, k, vb::Variant(QStringLiteral("1")));
    // The printer's output is sent to a file in a folder that does not exist, so the job fails at
    // its start and needs no real printer for it.
    report::Control::setPrintToFile(path(QStringLiteral("no/such/folder/p.pdf")));
    ui::script::answer(ui::vbOK);  // the batch question
    ui::script::answer(ui::vbOK);  // the start question of the printer
    window->keisan_auto(10, MduPrint_V7::kPrinter);
    // The redirection is global. It is put back before the checks, because a failing ASSERT leaves
    // the test at once and would pass it on to later tests.
    report::Control::setPrintToFile(QString());
    const std::vector<QString> prompts = ui::script::prompts();
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(prompts.back(), QStringLiteral("印刷を開始できなかったため、一括処理では何も印刷されていません。"));
    // The mask 0x70 takes the icon bits out of the box's button value, so the check does not
    // depend on which buttons are shown.
    EXPECT_EQ(ui::script::shown().back().buttons & 0x70, ui::vbExclamation);
    for (const QString& p : prompts) EXPECT_NE(p, QStringLiteral("一括処理は終了しました。"));
    EXPECT_FALSE(window->JobOpen());
}

// The toolbar's PDF command: when the end message shows, the file is whole.
TEST_F(Kl05PrintTest, TheEndMessageComesAfterThePdfIsWritten)
{
    fill(3);
    // The toolbar command asks where to save; this path answers that question.
    ui::script::answerPath(path(QStringLiteral("out.pdf")));
    print();
    const std::vector<QString> prompts = ui::script::prompts();
    ASSERT_GE(prompts.size(), 2u);
    EXPECT_TRUE(prompts[prompts.size() - 2].contains(QStringLiteral("ＰＤＦファイルを作成しました。")));
    EXPECT_EQ(prompts.back(), QStringLiteral("印刷は終了しました。"));
    // The message about the finished file may come just once; a second one would mean that the job
    // was ended twice.
    EXPECT_EQ(std::count(prompts.begin(), prompts.end(), prompts[prompts.size() - 2]), 1);
    EXPECT_TRUE(testsupport::readBytes(path(QStringLiteral("out.pdf"))).startsWith("%PDF"));
    EXPECT_FALSE(window->JobOpen());
}

// A job that cannot start is told in a box, prints nothing and says nothing of an
// end; the window goes on and the next job prints.
TEST_F(Kl05PrintTest, APrintThatCannotStartIsReportedAndTheWindowGoesOn)
{
    fill(3);
    struct Case {
        const char* what;
        QString printToFile;  // "" : the machine's own printer
        int kind;
    };
    std::vector<Case> cases = {
        {"a printer that refuses the first page", path(QStringLiteral("no/such/folder/p.pdf")), MduPrint_V7::kPrinter},
        {"a PDF file that cannot be made", QString(), MduPrint_V7::kPdf},
    };
    // With an empty redirection the output would go to the machine's own printer, so this case
    // joins in only where there is none.
    if (QPrinterInfo::availablePrinters().isEmpty())
        cases.push_back({"no printer at all", QString(), MduPrint_V7::kPrinter});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::script::reset();
        report::Control::setPrintToFile(c.printToFile);
        // Only the PDF case gets a path that cannot be made. The printer cases get a good one, so
        // that their failure can come from the printer alone.
        kelst::State().PdfOutputPath = c.kind == MduPrint_V7::kPdf ? path(QStringLiteral("no/such/folder/out.pdf"))
                                                                   : path(QStringLiteral("out.pdf"));
        trendfixture::PageRecording rec;
        ui::script::answer(ui::vbOK);  // the start question of the printer
        window->kl_05_prn(0, QString(), c.kind);
        report::Control::setPrintToFile(QString());
        const std::vector<QString> prompts = ui::script::prompts();
        ASSERT_FALSE(prompts.empty());
        EXPECT_TRUE(prompts.back().startsWith(c.kind == MduPrint_V7::kPdf
                                                  ? QStringLiteral("PDFファイルを作成できません。")
                                                  : QStringLiteral("印刷を開始できません。")))
            << prompts.back().toStdString();
        for (const QString& p : prompts) EXPECT_NE(p, QStringLiteral("印刷は終了しました。"));
        EXPECT_FALSE(window->JobOpen());
        // The failed start must not leave the print control window behind, and the failure stays
        // readable through JobFailed() until the next job begins.
        EXPECT_EQ(kl_Ctl::Loaded(), nullptr);
        EXPECT_TRUE(MduPrint_V7::JobFailed());
    }
    // The next job starts afresh and prints.
    ui::script::reset();
    ui::script::answerPath(path(QStringLiteral("out.pdf")));
    // The same window prints again without being reopened, which shows that the failures above
    // left no job or flag that blocks it.
    print();
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("印刷は終了しました。"));
    EXPECT_FALSE(MduPrint_V7::JobFailed());
    EXPECT_TRUE(testsupport::readBytes(path(QStringLiteral("out.pdf"))).startsWith("%PDF"));
}

// A full page of the longest values: one municipality name as long as its stored
// width, the others of 9 and of 10 characters (the 20 bytes a municipality's name is
// kept in), the largest rate the table takes in every class, every legend filled with
// long use classes and the longest heading. No text leaves its cell, crosses a rule or
// another text, none is set below the floor and only the longest name is cut.
TEST_F(Kl05PrintTest, TheLongestValuesStayInTheirColumns)
{
    const QString longest = testsupport::LongestValue(schema::Header(), QStringLiteral("サブテーブル１"),
                                                      QStringLiteral("市区町村"), QStringLiteral("東牟婁郡那智勝浦町"));
    grid::SpreadGrid* g = window->vaSpread1;
    g->SetMaxRows(kl_05::kFirstMunicipalityRow - 1 + 20);
    // Rows 0 to 18 alternate between the two real names, ten of the one and nine of the other,
    // which gives the 19 counted at the end. Row 19 gets the overlong one, and 20 rows fill the
    // page exactly.
    for (int k = 0; k < 20; ++k) {
        const int r = kl_05::kFirstMunicipalityRow + k;
        g->SetText(kl_05::kColMark, r, vb::Variant(QStringLiteral("1")));
        g->SetText(kl_05::kColName, r,
                   vb::Variant(k == 19 ? longest
                               : k % 2 ? QStringLiteral("北海道虻田郡ニセコ町")
                                       : QStringLiteral("東牟婁郡那智勝浦町")));
        for (int c = 0; c < 15; ++c) g->SetText(kl_05::kColFirstClass + c, r, vb::Variant(QStringLiteral("999.9")));
    }
    // The three statistics rows get the widest number as well, so that the foot of the table is
    // tested as tightly as its body.
    for (int s = 1; s <= 3; ++s)
        for (int c = 0; c < 15; ++c) g->SetText(kl_05::kColFirstClass + c, s, vb::Variant(QStringLiteral("999.9")));
    // Three long use classes in each of the fifteen classes.
    grid::SpreadGrid* labels = window->vaSpread2;
    // Three rows go to each class: (r - 1) / 3 + 1 is 1 for rows 1 to 3 and 15 for rows 43 to 45.
    // The wide digit at the end keeps the three uses of a class apart.
    labels->SetMaxRows(45);
    for (int r = 1; r <= 45; ++r) {
        labels->SetText(1, r, vb::Variant(QStringLiteral("中高層併用住宅%1").arg(QChar(u'０' + (r % 10)))));
        labels->SetText(2, r, vb::Variant(QStringLiteral("%1区分").arg((r - 1) / 3 + 1)));
    }
    for (QCheckBox* box : window->Check1) box->setChecked(true);
    std::vector<report::RecordedPage> pages;
    report::Control::setRecorder(&pages);
    window->kl_05_prn(0, QStringLiteral("  ＜東牟婁・那智勝浦分科会＞"), MduPrint_V7::kPdf);
    report::Control::setRecorder(nullptr);
    ASSERT_EQ(pages.size(), 1u);
    // The function passed in names the one text that is allowed to be cut; a cut in another text
    // counts as a fault.
    const testsupport::PageFit fit =
        testsupport::CheckPage(pages[0].form, pages[0].settings, [&](const QString& t) { return t == longest; });
    EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
    int names = 0, cut = 0;
    for (const auto& t : fit.texts) {
        if (t.text == u"東牟婁郡那智勝浦町" || t.text == u"北海道虻田郡ニセコ町") ++names;
        // The longest gives way to "…" only once its row's lines are full: cut by the page,
        // or on the last of those lines where its report draws them one by one.
        const QString kept = QString(t.text).remove(QChar(0x2026));
        // A shortened piece is recognised by what remains without the "…". The test for empty is
        // needed because an empty string is contained in any text, so a lone "…" would pass as
        // part of the longest name.
        if (t.text == longest || (t.text.contains(QChar(0x2026)) && !kept.isEmpty() && longest.contains(kept))) {
            cut += t.cut || t.lines.join(QString()).contains(QChar(0x2026));
            continue;
        }
        EXPECT_FALSE(t.cut) << t.text.toStdString() << ": " << t.lines.join(u'/').toStdString();
    }
    EXPECT_EQ(names, 19);
    EXPECT_EQ(cut, 1);
}

// A municipality of 23 characters beside ones of 9: longer than its line holds even at
// the narrowest, it breaks onto the row's second line and prints whole; a name ends in
// "…" only where its row has no room for another line.
TEST_F(Kl05PrintTest, ALongMunicipalityTakesTheRowsSecondLine)
{
    using namespace testsupport::real;
    // The long name stands between two short ones, so that a second line running out of its row
    // would meet the text of a neighbour.
    const std::vector<report::RecordedPage> pages = printNamed({kMunicipality, kLongMunicipality, kMunicipality});
    ASSERT_EQ(pages.size(), 1u);
    const testsupport::PageFit fit = testsupport::CheckPage(pages[0].form, pages[0].settings);
    EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
    EXPECT_TRUE(testsupport::CutsWithRoomLeft(pages[0].form, fit).isEmpty());
    int whole = 0;
    for (const auto& t : fit.texts)
        if (t.text == kLongMunicipality) {
            ++whole;
            // Joining the lines must give back the full name: nothing is lost at the break and no
            // "…" is added.
            EXPECT_EQ(t.lines.join(QString()), kLongMunicipality);
            EXPECT_EQ(t.lines.size(), 2);
        }
    EXPECT_EQ(whole, 1);
}

// Municipalities of every length from 9 characters to 23: each prints whole, on one
// line or on the row's second, and none ends in "…" while its row has room.
TEST_F(Kl05PrintTest, EveryLengthOfAMunicipalityPrintsWhole)
{
    using namespace testsupport::real;
    QStringList names;
    // The names are the first 9, 10 and so on up to 23 characters of one long name. That makes 15
    // rows, fewer than the 20 a page holds, so a single page is expected.
    for (int n = kMunicipality.size(); n <= kLongMunicipality.size(); ++n) names << kLongMunicipality.left(n);
    const std::vector<report::RecordedPage> pages = printNamed(names);
    ASSERT_EQ(pages.size(), 1u);
    const testsupport::PageFit fit = testsupport::CheckPage(pages[0].form, pages[0].settings);
    EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
    const QStringList room = testsupport::CutsWithRoomLeft(pages[0].form, fit);
    EXPECT_TRUE(room.isEmpty()) << room.join(u'\n').toStdString();
    QStringList seen;
    for (const auto& t : fit.texts)
        if (names.contains(t.text)) {
            seen << t.text;
            EXPECT_EQ(t.lines.join(QString()), t.text) << t.lines.join(u'/').toStdString();
        }
    // Names are compared as whole texts, so a short one is not also found inside the longer ones
    // that begin with it. A count of 0 means that a name was altered or left out.
    for (const QString& name : names) EXPECT_EQ(seen.count(name), 1) << name.toStdString();
}

}  // namespace

}  // namespace kl_05_test
