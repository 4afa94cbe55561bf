#include "../masters/master_fixtures.h"
#include "grid_cells.h"
#include "recording.h"
#include "trend_fixture.h"

#include "key_events.h"
#include "real_lengths.h"
#include "text_fit.h"

#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "pdf_text.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/file_dialog.h"
#include "print/kl_Preview.h"
#include "shell/kl_main.h"
#include "trend/kl_04.h"
#include "trend/kl_prn_04.h"
#include "trend/trend_reports.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <set>
#include <vector>

namespace kl_04_test {

using testsupport::cellText;
using testsupport::typeInCell;

namespace {

using namespace trendfixture;

class Kl04Test : public TrendTest {
protected:
    void SetUp() override
    {
        TrendTest::SetUp();
        window = new kl_04;
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->Disp();
        ui::script::reset();
    }
    void TearDown() override
    {
        delete window;
        delete kl_main::Loaded();
        TrendTest::TearDown();
    }

    void enter(int number, const QString& name)
    {
        window->ImNumber1[0]->setValue(number);
        window->ImText1[0]->setText(name);
        window->ImNumber1_Enter();
    }
    // The user types into a cell.
    void type(int col, int row, const QString& text) { typeInCell(window->vaSpread1, col, row, text); }
    QString cell(int col, int row) const { return cellText(window->vaSpread1, col, row); }
    QString stat(int col, int row) const { return cellText(window->vaSpread2, col, row); }
    bool asked(const QString& prompt) const
    {
        const auto p = ui::script::prompts();
        return std::find(p.begin(), p.end(), prompt) != p.end();
    }

    // 中央区 (12): three sites with memo prices, 相乗積にしない and 四捨五入.
    void makeCentral(int sites = 3)
    {
        makeTitle({{1, 12, QStringLiteral("中央区"), 1, QStringLiteral("第1分科会"), QStringLiteral("相乗積にしない"),
                    QStringLiteral("四捨五入")},
                   {2, 13, QStringLiteral("北区"), 2, QStringLiteral("第2分科会"), QStringLiteral("相乗積にする"),
                    QStringLiteral("切り捨て")}});
        addSites(12, QStringLiteral("中央区"), numberedSites(sites));
        std::vector<std::tuple<QString, double, double>> memo;
        for (int i = 1; i <= sites; ++i) memo.emplace_back(QString::number(i), 100000.0 * i, 105000.0 * i);
        addMemo(12, QStringLiteral("中央区"), memo);
    }

    kl_04* window = nullptr;
};

TEST_F(Kl04Test, OpensEmptyWithTheLastMunicipalityAndTheTimePoints)
{
    EXPECT_EQ(window->ImNumber1[0]->value(), 0);
    EXPECT_EQ(window->ImText1[0]->text(), QString());
    EXPECT_EQ(window->vaSpread1->MaxRows(), 0);
    delete window;
    window = nullptr;

    makeCentral();
    ZkGlobal::WriteIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), folder() + QStringLiteral("/Kelst.ini"),
                             QStringLiteral("12"));
    ZkGlobal::WriteIniString(QStringLiteral("SikuMei"), QStringLiteral("Path"), folder() + QStringLiteral("/Kelst.ini"),
                             QStringLiteral("中央区"));
    window = new kl_04;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->Disp();
    EXPECT_EQ(window->ImNumber1[0]->value(), 12);
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("中央区"));
    EXPECT_EQ(window->vaSpread1->MaxRows(), 0);  // loaded only on Enter or 呼出
    // 令和9: A 1 Jan 令和5, B 1 Jul 令和5, C 1 Jul 令和6, D 1 Jul 令和7, E 1 Jan 令和8.
    EXPECT_EQ(window->Label3[0]->text(), QStringLiteral("(A) 令和5.1.1"));
    EXPECT_EQ(window->Label3[1]->text(), QStringLiteral("(B) 令和5.7.1"));
    EXPECT_EQ(window->Label3[3]->text(), QStringLiteral("(D) 令和7.7.1"));
    EXPECT_EQ(window->Label3[4]->text(), QStringLiteral("(E) 令和8.1.1"));
}

TEST_F(Kl04Test, TypedRatesRecomputeTheRowAndTheStatistics)
{
    makeCentral();
    enter(12, QStringLiteral("中央区"));
    ASSERT_EQ(window->vaSpread1->MaxRows(), 3);
    EXPECT_EQ(window->Jitenkeisan->text(), QStringLiteral("相乗積にしない"));
    EXPECT_EQ(window->Hasuu->text(), QStringLiteral("四捨五入"));
    EXPECT_EQ(cell(kl_04::kColPriceA, 2), QStringLiteral("200000"));
    EXPECT_EQ(cell(kl_04::kColRatioEA, 2), QStringLiteral("105"));  // computed on entry
    EXPECT_EQ(window->CorrectionRateDirty, 0);

    type(kl_04::kColRateB, 1, QStringLiteral("98.5"));
    EXPECT_EQ(window->CorrectionRateDirty, 1);
    EXPECT_EQ(cell(kl_04::kColPriceB, 1), QStringLiteral("98500"));
    EXPECT_EQ(cell(kl_04::kColPriceD, 1), QString());
    type(kl_04::kColRateD, 1, QStringLiteral("97"));
    // Step: D from B (C has no rate): 98,500 × 0.97 = 95,545 → 95,500.
    EXPECT_EQ(cell(kl_04::kColPriceD, 1), QStringLiteral("95500"));
    EXPECT_EQ(cell(kl_04::kColRatioED, 1), QStringLiteral("109.9"));  // 105,000 ÷ 95,500
    // The statistics follow every change.
    EXPECT_EQ(stat(4, 1), QStringLiteral("98500"));
    EXPECT_EQ(stat(2, 1), QStringLiteral("300000"));
    EXPECT_EQ(stat(2, 2), QStringLiteral("100000"));
    EXPECT_EQ(stat(2, 3), QStringLiteral("200000"));
    EXPECT_EQ(stat(5, 3), QString("0"));  // C: no rate anywhere
}

TEST_F(Kl04Test, MarksDoNotCountAsChangesButEditsAskBeforeLoadAndClose)
{
    makeCentral();
    enter(12, QStringLiteral("中央区"));
    window->HandleToolbarCommand(QStringLiteral("ID_全ON"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("1"));
    EXPECT_EQ(window->CorrectionRateDirty, 0);
    window->HandleToolbarCommand(QStringLiteral("ID_全OFF"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("0"));

    // Load while dirty asks; キャンセル goes back to the edit, いいえ drops it.
    type(kl_04::kColRateB, 2, QStringLiteral("99"));
    ui::script::answer(ui::vbCancel);
    enter(12, QStringLiteral("中央区"));
    EXPECT_TRUE(asked(QStringLiteral("中央区を保存しますか？")));
    EXPECT_EQ(ui::script::shown().back().buttons & 7, ui::vbYesNoCancel);
    EXPECT_EQ(cell(kl_04::kColRateB, 2), QStringLiteral("99"));
    EXPECT_EQ(window->CorrectionRateDirty, 1);
    ui::script::answer(ui::vbNo);
    enter(12, QStringLiteral("中央区"));
    EXPECT_EQ(cell(kl_04::kColRateB, 2), QString());
    EXPECT_FALSE(QFile::exists(file(12, QStringLiteral("d"))));
    EXPECT_EQ(window->CorrectionRateDirty, 0);

    // Edit then close asks; はい saves.
    ui::script::reset();
    type(kl_04::kColRateB, 2, QStringLiteral("99"));
    ui::script::answer(ui::vbYes);
    window->close();
    EXPECT_TRUE(asked(QStringLiteral("中央区を保存しますか？")));
    EXPECT_TRUE(asked(QStringLiteral("中央区を保存しました！")));
    EXPECT_EQ(storedRates(12).at(QStringLiteral("2")).at(QStringLiteral("変動率B")).numberValue(), 99.0);
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"),
                                      folder() + QStringLiteral("/Kelst.ini")),
              QStringLiteral("12"));
}

TEST_F(Kl04Test, SaveRefusalsAndTheFailedSaveKeepTheFlag)
{
    // Nothing loaded: the save says nothing.
    window->CSCmdBtn1_Click(1);
    EXPECT_TRUE(ui::script::prompts().empty());
    makeCentral();
    enter(12, QStringLiteral("中央区"));
    type(kl_04::kColRateB, 1, QStringLiteral("101"));
    window->CSCmdBtn1_Click(1);
    EXPECT_EQ(window->CorrectionRateDirty, 0);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("中央区を保存しました！"));
    // A site number the file cannot take makes the save fail: reported, flag kept.
    type(kl_04::kColRateB, 1, QStringLiteral("102"));
    window->vaSpread1->SetText(kl_04::kColSite, 3, vb::Variant(QString(300, QLatin1Char('Z'))));
    window->CSCmdBtn1_Click(1);
    EXPECT_EQ(window->CorrectionRateDirty, 1);
    EXPECT_EQ(ui::script::prompts().back(),
              QStringLiteral("中央区の時点修正率を保存できませんでした。保存済みの内容は変更していません。"));
    EXPECT_EQ(storedRates(12).at(QStringLiteral("1")).at(QStringLiteral("変動率B")).numberValue(), 101.0);
}

TEST_F(Kl04Test, SortButtonsAndSiteOrder)
{
    makeCentral();
    enter(12, QStringLiteral("中央区"));
    type(kl_04::kColRateB, 1, QStringLiteral("100"));
    type(kl_04::kColRateB, 2, QStringLiteral("90"));
    type(kl_04::kColRateB, 3, QStringLiteral("95"));
    window->HandleToolbarCommand(QStringLiteral("ID_全ON"));
    window->vaSpread1->SetText(1, 2, vb::Variant(QStringLiteral("0")));
    // 昇順 of statistics column 4 sorts on the B price (trend column 8).
    window->DATA_SORT(4, 4);
    EXPECT_EQ(cell(kl_04::kColSite, 1), QStringLiteral("1"));  // 100,000
    EXPECT_EQ(cell(kl_04::kColSite, 2), QStringLiteral("2"));  // 180,000
    EXPECT_EQ(cell(kl_04::kColSite, 3), QStringLiteral("3"));  // 285,000
    window->DATA_SORT(3, 5);                                   // rate B descending
    EXPECT_EQ(cell(kl_04::kColSite, 1), QStringLiteral("1"));
    EXPECT_EQ(cell(kl_04::kColSite, 2), QStringLiteral("3"));
    EXPECT_EQ(cell(kl_04::kColSite, 3), QStringLiteral("2"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("0"));  // the mark travelled with its row
    window->HandleToolbarCommand(QStringLiteral("ID_標準宅地番号順並替"));
    EXPECT_EQ(cell(kl_04::kColSite, 2), QStringLiteral("2"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("0"));
}

TEST_F(Kl04Test, ShiftClickMarksFromTheRowLeftDownToTheRowEntered)
{
    makeCentral(5);
    enter(12, QStringLiteral("中央区"));
    window->HandleToolbarCommand(QStringLiteral("ID_全OFF"));
    ASSERT_TRUE(window->vaSpread1->userMoveTo(1, 2));
    ASSERT_TRUE(window->vaSpread1->userMoveTo(1, 4));
    window->vaSpread1_MouseUp(1);
    EXPECT_EQ(cell(1, 1), QStringLiteral("0"));
    for (int r = 2; r <= 4; ++r) EXPECT_EQ(cell(1, r), QStringLiteral("1")) << r;
    EXPECT_EQ(cell(1, 5), QStringLiteral("0"));
    // Upwards marks nothing.
    window->HandleToolbarCommand(QStringLiteral("ID_全OFF"));
    ASSERT_TRUE(window->vaSpread1->userMoveTo(1, 1));
    window->vaSpread1_MouseUp(1);
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(cell(1, r), QStringLiteral("0")) << r;
}

// The batch asks once about the edits on screen, then loads, computes and saves
// every municipality of the title file, saying nothing per municipality but the
// load's own messages; closing afterwards asks nothing.
TEST_F(Kl04Test, BatchAsksOnceThenComputesAndSavesEveryMunicipality)
{
    makeCentral();
    addSites(13, QStringLiteral("北区"), numberedSites(1));
    addMemo(13, QStringLiteral("北区"), {{QStringLiteral("1"), 123456, 0}});
    addRates(13, QStringLiteral("北区"), {{QStringLiteral("1"), {{QStringLiteral("変動率B"), 98.5}}}});
    enter(12, QStringLiteral("中央区"));
    type(kl_04::kColRateB, 1, QStringLiteral("98"));
    ui::script::reset();
    ui::script::answer(ui::vbOK);   // start
    ui::script::answer(ui::vbYes);  // save the edits first
    window->HandleToolbarCommand(QStringLiteral("ID_全市区町村一括計算"));
    const auto prompts = ui::script::prompts();
    ASSERT_EQ(prompts.size(), 4u);
    EXPECT_EQ(prompts[0], QStringLiteral("全市区町村の一括計算を開始しても良いですか？"));
    EXPECT_EQ(prompts[1], QStringLiteral("中央区を保存しますか？"));
    EXPECT_EQ(prompts[2], QStringLiteral("中央区を保存しました！"));
    EXPECT_EQ(prompts[3], QStringLiteral("処理は終了しました。"));
    EXPECT_EQ(storedRates(12).at(QStringLiteral("1")).at(QStringLiteral("価格B")).numberValue(), 98000);
    // 北区 with its own choice: 123,456 × 0.985 = 121,604 truncated to 121,000.
    EXPECT_EQ(storedRates(13).at(QStringLiteral("1")).at(QStringLiteral("価格B")).numberValue(), 121000);
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("北区"));
    EXPECT_EQ(window->CorrectionRateDirty, 0);
    ui::script::reset();
    window->close();
    EXPECT_FALSE(asked(QStringLiteral("北区を保存しますか？")));
}

TEST_F(Kl04Test, BatchReportsRowsWithoutNumberOrSitesAndGoesOn)
{
    makeTitle({{1, 12, QStringLiteral("中央区")}, {2, 0, QStringLiteral("空行")}, {3, 14, QStringLiteral("南区")}});
    addSites(12, QStringLiteral("中央区"), numberedSites(1));
    ui::script::answer(ui::vbOK);
    window->HandleToolbarCommand(QStringLiteral("ID_全市区町村一括計算"));
    EXPECT_TRUE(asked(QStringLiteral("市区町村番号を入力して下さい。")));
    EXPECT_TRUE(asked(QStringLiteral("南区の標準宅地調書は存在しません！")));
    EXPECT_EQ(storedRates(12).size(), 1u);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("処理は終了しました。"));
}

// The main menu's name opens the window; 戻る closes it and brings the menu back.
// The pick list of the prefecture's municipalities: a double click fills the fields
// without loading; Enter looks a typed number's name up and loads.
TEST_F(Kl04Test, PickListFillsTheFieldsAndEnterLooksTheNameUp)
{
    makeCentral();
    kelst::State().CodeFolder = path(QStringLiteral("code"));
    kelst::State().CurrentPrefectureCode = 13;
    QDir().mkpath(kelst::State().CodeFolder);
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_313.MDB"), 3,
                                   {{1, 12, QStringLiteral("中央区")}, {2, 13, QStringLiteral("北区")}});
    window->ImNumber1_GotFocus();
    ASSERT_EQ(window->List1->count(), 2);
    EXPECT_EQ(window->List1->item(0)->text(), QStringLiteral("   12|中央区"));
    EXPECT_FALSE(window->List1->isHidden());
    window->List1->setCurrentRow(1);
    window->List1_DblClick();
    EXPECT_EQ(window->ImNumber1[0]->value(), 13);
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("北区"));
    EXPECT_TRUE(window->List1->isHidden());
    EXPECT_EQ(window->vaSpread1->MaxRows(), 0);

    window->ImNumber1[0]->setValue(12);
    window->ImNumber1_Enter();
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("中央区"));
    EXPECT_EQ(window->vaSpread1->MaxRows(), 3);
    EXPECT_EQ(window->CorrectionRateKey.number, 12);
    // An empty number is refused and the remembered one comes back.
    window->ImNumber1[0]->setValue(0);
    window->ImNumber1_Enter();
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("市区町村コードを入力して下さい！"));
    EXPECT_EQ(window->ImNumber1[0]->value(), 12);
}

// The field shows 203 久留米市; 216 is typed over it and left by Tab: the name is 216's
// at once, 呼出 reads 216's prices by that name, and 保存 rewrites 216's rates under
// 216's own name with their values, never under 久留米市.
TEST_F(Kl04Test, ACodeTypedOverAnotherAndLeftByTabLoadsAndSavesItsOwnMunicipality)
{
    useCodeFolder();
    kelst::State().CurrentPrefectureCode = 40;
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_340.MDB"), 3,
                                   {{1, 203, QStringLiteral("久留米市")}, {2, 216, QStringLiteral("小郡市")}});
    makeTitle({{1, 203, QStringLiteral("久留米市")}, {2, 216, QStringLiteral("小郡市")}});
    addSites(203, QStringLiteral("久留米市"), numberedSites(2));
    addMemo(203, QStringLiteral("久留米市"),
            {{QStringLiteral("1"), 90000, 91000}, {QStringLiteral("2"), 92000, 93000}});
    addSites(216, QStringLiteral("小郡市"), numberedSites(3));
    addMemo(216, QStringLiteral("小郡市"),
            {{QStringLiteral("1"), 100000, 103000},
             {QStringLiteral("2"), 200000, 206000},
             {QStringLiteral("3"), 300000, 309000}});
    addRates(216, QStringLiteral("小郡市"),
             {{QStringLiteral("1"), {{QStringLiteral("変動率B"), vb::Variant(98.0)}}},
              {QStringLiteral("2"), {{QStringLiteral("変動率B"), vb::Variant(99.0)}}},
              {QStringLiteral("3"), {{QStringLiteral("変動率B"), vb::Variant(101.0)}}}});
    enter(203, QStringLiteral("久留米市"));
    ASSERT_EQ(window->vaSpread1->MaxRows(), 2);
    window->activateWindow();
    QApplication::setActiveWindow(window);
    window->ImNumber1[0]->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), window->ImNumber1[0]);
    window->ImNumber1[0]->clear();
    for (QChar d : QStringLiteral("216"))
        testsupport::key(window->ImNumber1[0], Qt::Key_0 + d.digitValue(), QString(d));
    testsupport::key(window->ImNumber1[0], Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), window->ImNumber1[0]);
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("小郡市"));

    ui::script::reset();
    window->CSCmdBtn1[0]->click();  // 呼出
    ASSERT_EQ(window->vaSpread1->MaxRows(), 3);
    EXPECT_EQ(window->CorrectionRateKey.number, 216);
    EXPECT_EQ(window->CorrectionRateKey.name, QStringLiteral("小郡市"));
    EXPECT_EQ(cell(kl_04::kColPriceA, 3), QStringLiteral("300000"));  // matched by number and name
    window->CSCmdBtn1[1]->click();                                    // 保存
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("小郡市を保存しました！")});
    const auto stored = storedRates(216);
    ASSERT_EQ(stored.size(), 3u);
    const std::pair<const char*, double> expected[] = {{"1", 98}, {"2", 99}, {"3", 101}};
    for (const auto& [site, rate] : expected) {
        SCOPED_TRACE(site);
        const auto& row = stored.at(QString::fromUtf8(site));
        EXPECT_EQ(row.at(QStringLiteral("市区町村")).toText(), QStringLiteral("小郡市"));
        EXPECT_EQ(row.at(QStringLiteral("変動率B")).numberValue(), rate);
        EXPECT_EQ(row.at(QStringLiteral("価格A")).numberValue(), 100000.0 * QString::fromUtf8(site).toDouble());
    }
    // 203's own file was never touched.
    EXPECT_FALSE(QFile::exists(file(203, QStringLiteral("d"))));
}

// 216 小郡市 called up with its statistics; 217 typed over it and left by Tab, Enter,
// a click into the table or on "保存": 217's sites are loaded at once, the statistics
// of 216 go with 216's rows, and 保存 writes 217 and leaves 216's file as it was.
TEST_F(Kl04Test, ANumberLeftAnyWayLoadsItsTableAndClearsTheStatisticsOfTheOneBefore)
{
    useCodeFolder();
    kelst::State().CurrentPrefectureCode = 40;
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_340.MDB"), 3,
                                   {{1, 216, QStringLiteral("小郡市")}, {2, 217, QStringLiteral("筑紫野市")}});
    makeTitle({{1, 216, QStringLiteral("小郡市")}, {2, 217, QStringLiteral("筑紫野市")}});
    addSites(216, QStringLiteral("小郡市"), numberedSites(3));
    addMemo(216, QStringLiteral("小郡市"),
            {{QStringLiteral("1"), 100000, 103000},
             {QStringLiteral("2"), 200000, 206000},
             {QStringLiteral("3"), 300000, 309000}});
    std::vector<Site> chikushino = numberedSites(2);
    chikushino[0].address = QStringLiteral("筑紫野市二日市中央六丁目１２３４番５");
    chikushino[0].bunkakai = QStringLiteral("郊外");
    addSites(217, QStringLiteral("筑紫野市"), chikushino);
    addMemo(217, QStringLiteral("筑紫野市"),
            {{QStringLiteral("1"), 50000, 51000}, {QStringLiteral("2"), 60000, 61000}});
    window->resize(1366, 700);
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();

    for (const char* how : {"Tab", "Enter", "grid", "保存"}) {
        SCOPED_TRACE(how);
        QFile::remove(file(217, QStringLiteral("d")));
        window->ImNumber1[0]->setValue(216);
        window->CSCmdBtn1_Click(0);  // 呼出: 216 with its statistics
        ASSERT_EQ(window->vaSpread1->MaxRows(), 3);
        ASSERT_EQ(stat(2, 1), QStringLiteral("300000"));
        QCoreApplication::processEvents();
        ASSERT_EQ(window->Text1[0]->text(), QStringLiteral("中央町1番"));
        window->CSCmdBtn1_Click(1);
        const QByteArray ogori = testsupport::readBytes(file(216, QStringLiteral("d")));
        ui::script::reset();

        window->ImNumber1[0]->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        window->ImNumber1[0]->clear();
        for (QChar d : QStringLiteral("217"))
            testsupport::key(QApplication::focusWidget(), Qt::Key_0 + d.digitValue(), QString(d));
        const std::string way = how;
        if (way == "Tab") testsupport::key(QApplication::focusWidget(), Qt::Key_Tab);
        else if (way == "Enter") testsupport::key(QApplication::focusWidget(), Qt::Key_Return, QStringLiteral("\r"));
        else if (way == "grid") testsupport::clickCell(window->vaSpread1, kl_04::kColSite, 1);
        else testsupport::click(window->CSCmdBtn1[1]);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();

        EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("筑紫野市"));
        EXPECT_EQ(window->CorrectionRateKey.number, 217);
        EXPECT_EQ(window->vaSpread1->MaxRows(), 2);
        EXPECT_EQ(cell(kl_04::kColPriceA, 2), QStringLiteral("60000"));
        // No figure of 216's rows stands under 217's, nor the facts of 216's row beside them.
        for (int c = 2; c <= 11; ++c)
            for (int r = 1; r <= 3; ++r) EXPECT_EQ(stat(c, r), QString()) << c << "," << r;
        EXPECT_EQ(window->Text1[0]->text(), QStringLiteral("筑紫野市二日市中央六丁目１２３４番５"));
        EXPECT_EQ(window->Text1[2]->text(), QStringLiteral("郊外"));
        if (way != "保存") window->CSCmdBtn1_Click(1);
        EXPECT_TRUE(asked(QStringLiteral("筑紫野市を保存しました！")));
        EXPECT_FALSE(asked(QStringLiteral("小郡市を保存しました！")));
        EXPECT_EQ(storedRates(217).size(), 2u);
        EXPECT_EQ(testsupport::readBytes(file(216, QStringLiteral("d"))), ogori);
        // MAX,MIN,AVE再計算 computes them for the rows shown.
        window->CSCmdBtn1_Click(2);
        EXPECT_EQ(stat(2, 1), QStringLiteral("60000"));
    }
}

// The rates loaded are saved only under the name the master gives their number: a
// name changed by hand is refused before anything is written.
TEST_F(Kl04Test, ASaveUnderANameTheMasterDoesNotGiveIsRefused)
{
    useCodeFolder();
    kelst::State().CurrentPrefectureCode = 40;
    makeTitle({{1, 216, QStringLiteral("小郡市")}});
    addSites(216, QStringLiteral("久留米市"), numberedSites(2));
    // Loaded while there was no master to ask: the name typed stood.
    window->ImNumber1[0]->setValue(216);
    window->ImText1[0]->setText(QStringLiteral("久留米市"));
    window->CSCmdBtn1[0]->click();
    ASSERT_EQ(window->vaSpread1->MaxRows(), 2);
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_340.MDB"), 3,
                                   {{1, 216, QStringLiteral("小郡市")}});
    ui::script::reset();
    window->CSCmdBtn1[1]->click();
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral(
                                         "市区町村コード「216」と名称「久留米市」が市区町村マスタと一致しません"
                                         "（市区町村マスタの名称は「小郡市」）。\r\n処理を中止しました。")});
    EXPECT_FALSE(QFile::exists(file(216, QStringLiteral("d"))));
}

// The print command opens the print dialog over the window with the municipalities
// of the data file; printing from it leaves the municipality on screen as it was.
TEST_F(Kl04Test, PrintCommandOpensTheDialogModally)
{
    makeCentral();
    installForms();
    enter(12, QStringLiteral("中央区"));
    int listed = -1;
    bool modal = false;
    ui::modal::drive([&](QWidget& shown) {
        auto* d = qobject_cast<kl_prn_04*>(&shown);
        ASSERT_NE(d, nullptr);
        modal = d->isModal();
        listed = d->vaSpread1->MaxRows();
        d->CSCmdBtn1_Click(1);
        d->vaSpread1->SetText(1, 1, vb::Variant(QStringLiteral("0")));
        kelst::State().PdfOutputPath = path(QStringLiteral("dialog.pdf"));
        d->PRN_MAIN(MduPrint_V7::kPdf);  // 北区 has no site records: said and skipped
    });
    window->HandleToolbarCommand(QStringLiteral("ID_時点修正率推移表印刷"));
    EXPECT_TRUE(modal);
    EXPECT_EQ(listed, 2);
    EXPECT_TRUE(asked(QStringLiteral("北区の標準宅地調書ファィルが存在しません！")));
    EXPECT_EQ(window->CorrectionRateKey.number, 12);
    EXPECT_EQ(window->CorrectionRateKey.name, QStringLiteral("中央区"));
    EXPECT_EQ(window->vaSpread1->MaxRows(), 3);
}

TEST_F(Kl04Test, CopyWithoutRowsSaysSo)
{
    window->HandleToolbarCommand(QStringLiteral("ID_一覧ｺﾋﾟｰ"));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("データがありません。"));
}

class Kl04PrintTest : public Kl04Test {
protected:
    void SetUp() override
    {
        Kl04Test::SetUp();
        installForms();
        kelst::State().PdfOutputPath = path(QStringLiteral("out.pdf"));
    }
};

// 18 marked rows: two pages, 17 rows from base y 4700, then one on a page of its own;
// every mark is cleared.
TEST_F(Kl04PrintTest, MarkedRowsPrintSeventeenToAPage)
{
    makeCentral(20);
    enter(12, QStringLiteral("中央区"));
    window->HandleToolbarCommand(QStringLiteral("ID_全ON"));
    window->vaSpread1->SetText(1, 19, vb::Variant(QStringLiteral("0")));
    window->vaSpread1->SetText(1, 20, vb::Variant(QStringLiteral("0")));
    type(kl_04::kColRateB, 1, QStringLiteral("102.5"));
    type(kl_04::kColRateC, 1, QStringLiteral("97.5"));
    type(kl_04::kColRateD, 1, QStringLiteral("100"));
    PageRecording rec;
    window->kl_04_prn(MduPrint_V7::kPdf);
    ASSERT_EQ(rec.pages.size(), 2u);
    const RecordedPage& p1 = rec.pages[0];
    EXPECT_EQ(p1.item(QStringLiteral("頁")), QStringLiteral("1"));
    EXPECT_EQ(p1.item(QStringLiteral("市区町村")), QStringLiteral("中央区"));
    EXPECT_EQ(p1.item(QStringLiteral("分科会名")), QStringLiteral("第1分科会"));
    EXPECT_EQ(p1.item(QStringLiteral("年度A")), QStringLiteral("令和5.1.1"));
    EXPECT_EQ(p1.item(QStringLiteral("所在1")), QStringLiteral("中央町1番"));
    EXPECT_EQ(p1.item(QStringLiteral("鑑定士17")), QStringLiteral("鑑定一郎"));
    EXPECT_EQ(p1.settings().orientation, report::Orientation::Landscape);
    // Row 1 at base y 4700: number, price A, rates with their change texts.
    EXPECT_EQ(p1.rightAt(4500, 5200), QStringLiteral("1"));
    EXPECT_EQ(p1.rightAt(14900, 5200), QStringLiteral("100,000"));
    EXPECT_EQ(p1.rightAt(16000, 4950), QStringLiteral("102.5"));
    EXPECT_EQ(p1.rightAt(16100, 5300), QStringLiteral("(+2.5)"));
    EXPECT_EQ(p1.rightAt(18800, 5300), QStringLiteral("(-2.5)"));
    EXPECT_EQ(p1.rightAt(21400, 4950), QStringLiteral("100.0"));
    EXPECT_EQ(p1.rightAt(21500, 5300), QStringLiteral("(0.0)"));
    EXPECT_EQ(p1.rightAt(17600, 5200), QStringLiteral("103,000"));  // 102,500 → 103,000
    // Row 2 has no rates: blank rate and change texts.
    EXPECT_EQ(p1.rightAt(16000, 5750), QString());
    EXPECT_EQ(p1.rightAt(16100, 6100), QString());
    // The 17th row stands at 4700 + 16 × 800.
    EXPECT_EQ(p1.rightAt(4500, 4700 + 16 * 800 + 500), QStringLiteral("17"));
    const RecordedPage& p2 = rec.pages[1];
    EXPECT_EQ(p2.item(QStringLiteral("頁")), QStringLiteral("2"));
    EXPECT_EQ(p2.rightAt(4500, 5200), QStringLiteral("18"));
    EXPECT_EQ(p2.rightAt(4500, 6000), QStringLiteral("<none>"));
    for (int r = 1; r <= 20; ++r) EXPECT_EQ(cell(1, r), QStringLiteral("0")) << r;
    EXPECT_EQ(window->CorrectionRateDirty, 1);  // printing leaves the flag alone
}

TEST_F(Kl04PrintTest, SeventeenMarkedRowsFillOnePageAndGapsKeepGridNumbers)
{
    makeCentral(20);
    enter(12, QStringLiteral("中央区"));
    window->HandleToolbarCommand(QStringLiteral("ID_全ON"));
    for (int r : {18, 19, 20}) window->vaSpread1->SetText(1, r, vb::Variant(QStringLiteral("0")));
    {
        PageRecording rec;
        window->kl_04_prn(MduPrint_V7::kPdf);
        EXPECT_EQ(rec.pages.size(), 1u);
    }
    window->vaSpread1->SetText(1, 3, vb::Variant(QStringLiteral("1")));
    window->vaSpread1->SetText(1, 10, vb::Variant(QStringLiteral("1")));
    PageRecording rec;
    window->kl_04_prn(MduPrint_V7::kPdf);
    ASSERT_EQ(rec.pages.size(), 1u);
    EXPECT_EQ(rec.pages[0].rightAt(4500, 5200), QStringLiteral("3"));
    EXPECT_EQ(rec.pages[0].rightAt(4500, 6000), QStringLiteral("10"));
}

TEST_F(Kl04PrintTest, PreviewShowsTheMarkedRowsPages)
{
    makeCentral(20);
    enter(12, QStringLiteral("中央区"));
    window->HandleToolbarCommand(QStringLiteral("ID_全ON"));
    QString pages;
    ui::modal::drive([&](QWidget& shown) {
        if (auto* p = qobject_cast<kl_Preview*>(&shown)) pages = p->lblMaxPage->text();
    });
    window->HandleToolbarCommand(QStringLiteral("ID_部分印刷プレビュー"));
    EXPECT_EQ(pages, QStringLiteral("2"));
    EXPECT_EQ(cell(1, 20), QStringLiteral("0"));
}

TEST_F(Kl04PrintTest, NothingMarkedOrCancelledPrintsNothing)
{
    makeCentral();
    enter(12, QStringLiteral("中央区"));
    PageRecording rec;
    window->kl_04_prn(MduPrint_V7::kPdf);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("印刷したい宅地に印をつけて下さい。"));
    window->HandleToolbarCommand(QStringLiteral("ID_全ON"));
    ui::script::answer(ui::vbCancel);
    window->kl_04_prn(MduPrint_V7::kPdf);
    EXPECT_TRUE(rec.pages.empty());
    EXPECT_EQ(cell(1, 2), QStringLiteral("1"));  // marks stay after Cancel
}

// Each partial print with nothing marked says so first and alone: no question, no file
// asked for; with a mark the PDF command asks the file first, then the question.
TEST_F(Kl04PrintTest, NothingMarkedIsSaidBeforeAnyQuestionOrFile)
{
    makeCentral();
    enter(12, QStringLiteral("中央区"));
    PageRecording rec;
    for (const char16_t* command : {u"ID_部分印刷", u"ID_部分印刷プレビュー", u"ID_部分印刷PDF出力"}) {
        SCOPED_TRACE(QString::fromUtf16(command).toStdString());
        ui::script::reset();
        ui::script::answerPath(kelst::State().PdfOutputPath);
        window->HandleToolbarCommand(QString::fromUtf16(command));
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("印刷したい宅地に印をつけて下さい。")});
        EXPECT_TRUE(ui::script::dialogs().empty());
    }
    EXPECT_TRUE(rec.pages.empty());
    window->vaSpread1->SetText(1, 2, vb::Variant(QStringLiteral("1")));
    ui::script::reset();
    ui::script::answerPath(kelst::State().PdfOutputPath);
    ui::script::answer(ui::vbCancel);
    window->HandleToolbarCommand(QStringLiteral("ID_部分印刷PDF出力"));
    EXPECT_EQ(ui::script::dialogs().size(), 1u);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("印刷を開始しても良いですか？")});
    EXPECT_TRUE(rec.pages.empty());
}

TEST_F(Kl04PrintTest, MissingFormEndsTheJobNamingTheForm)
{
    makeCentral();
    enter(12, QStringLiteral("中央区"));
    QFile::remove(path(QStringLiteral("Cor_V8/kl_04.crf")));
    window->HandleToolbarCommand(QStringLiteral("ID_全ON"));
    window->kl_04_prn(MduPrint_V7::kPdf);
    EXPECT_TRUE(ui::script::prompts().back().contains(QStringLiteral("kl_04.crf")));
    EXPECT_FALSE(QFile::exists(kelst::State().PdfOutputPath));
    EXPECT_EQ(cell(1, 1), QStringLiteral("1"));  // not passed: the mark stays
}

// The window's own print of numbered sites whose texts need one line, two, or more than
// two hold: each text keeps to its own row, clear of the number of the row before; every
// text two lines hold prints whole, in one lettering, and every number prints whole.
TEST_F(Kl04PrintTest, SiteTextsOnTwoLinesKeepToTheirRows)
{
    makeCentral(5);
    enter(12, QStringLiteral("中央区"));
    QStringList texts;
    for (int n : {10, 35, 48, 60, 120}) texts << testsupport::real::SiteTextOfLength(n);
    for (int r = 1; r <= 5; ++r) {
        window->vaSpread1->SetText(kl_04::kColSite, r, vb::Variant(texts[r - 1]));
        window->vaSpread1->SetText(kl_04::kColSite1, r, vb::Variant(QString::number(r)));
        window->vaSpread1->SetText(kl_04::kColSite2, r, vb::Variant(QStringLiteral("999999")));
    }
    window->HandleToolbarCommand(QStringLiteral("ID_全ON"));
    PageRecording rec;
    window->kl_04_prn(MduPrint_V7::kPdf);
    ASSERT_EQ(rec.pages.size(), 1u);
    const report::Form& form = rec.pages[0].page->form;
    const testsupport::PageFit fit =
        testsupport::CheckPage(form, rec.pages[0].page->settings, [&](const QString& t) { return t == texts.back(); });
    EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
    const QStringList room = testsupport::CutsWithRoomLeft(form, fit);
    EXPECT_TRUE(room.isEmpty()) << room.join(u'\n').toStdString();
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(testsupport::PrintsWholeText(fit, texts[i])) << texts[i].size();
    for (int r = 1; r <= 5; ++r) {
        // The lines of the row's text, over its numbers: from the second row on, two, in
        // one lettering.
        std::vector<const testsupport::FittedText*> lines;
        for (const auto& t : fit.texts)
            if (t.box.left() >= 4800 && t.box.left() < 4900 && t.box.top() >= trend::SlotTop(r) &&
                t.box.top() < trend::SlotTop(r) + 600)
                lines.push_back(&t);
        ASSERT_EQ(lines.size(), r == 1 ? 1u : 2u) << r;
        std::set<int> widths;
        for (const auto* t : lines) widths.insert(t->minWidth);
        EXPECT_EQ(widths.size(), 1u) << r;
    }
    EXPECT_EQ(std::count_if(fit.texts.begin(), fit.texts.end(),
                            [](const auto& t) { return !t.cut && t.text == u" － 999999"; }),
              5);
}

// The PDF of a partial print read back: the texts stand where the layout puts them.
TEST_F(Kl04PrintTest, PdfReadBackPlacesTheValues)
{
    makeCentral();
    enter(12, QStringLiteral("中央区"));
    type(kl_04::kColRateB, 2, QStringLiteral("103.2"));
    window->vaSpread1->SetText(1, 2, vb::Variant(QStringLiteral("1")));
    ui::script::answerPath(kelst::State().PdfOutputPath);
    window->HandleToolbarCommand(QStringLiteral("ID_部分印刷PDF出力"));
    ASSERT_TRUE(QFile::exists(kelst::State().PdfOutputPath));
    const auto words = testsupport::pdfWords(kelst::State().PdfOutputPath);
    const auto* rate = testsupport::findWord(words, QStringLiteral("103.2"));
    const auto* change = testsupport::findWord(words, QStringLiteral("(+3.2)"));
    const auto* price = testsupport::findWord(words, QStringLiteral("200,000"));
    const auto* title = testsupport::findWord(words, QStringLiteral("時点修正率推移表"));
    ASSERT_TRUE(rate && change && price && title);
    // Right edges (plus the page offset of 500) and tops as laid out.
    EXPECT_NEAR(rate->xMax, testsupport::toPoints(16000 + 500), 3);
    EXPECT_NEAR(change->xMax, testsupport::toPoints(16100 + 500), 3);
    EXPECT_NEAR(price->xMax, testsupport::toPoints(14900 + 500), 3);
    EXPECT_LT(rate->yMax, change->yMin + 1);  // the rate above its change
    EXPECT_NEAR(rate->yMin, testsupport::toPoints(4700 + 250 + 500), 3);
    EXPECT_NEAR(price->yMin, testsupport::toPoints(4700 + 500 + 500), 3);
}

}  // namespace

}  // namespace kl_04_test
