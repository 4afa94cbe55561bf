#include "memoprice/kl_03.h"

#include "memoprice/memo_csv.h"
#include "platform/ui/file_dialog.h"
#include "common/settings_files.h"

#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "grid/FrmSort.h"
#include "masters/master_files.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "platform/vb/conversion.h"
#include "shell/kl_main.h"
#include "program_windows.h"
#include "kit/work_windows.h"
#include "data_file_fixture.h"
#include "test_support.h"
#include "key_events.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRadioButton>
#include <QSpinBox>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>

#include <memory>

namespace kl_03_test {

using testsupport::sendKeyTo;

namespace {

class Kl03Test : public testsupport::DataFileTest {
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        window = new kl_03;
        window->Disp();
    }
    void TearDown() override
    {
        if (window) {
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            delete window;
        }
        DataFileTest::TearDown();
    }

    void addSites(double number, const QString& name, const std::vector<QString>& sites)
    {
        const QString f = file(number, QStringLiteral("h"));
        jet::DatabasePtr slot;
        kelst::CreateSiteRecordDatabase(1, f, slot, QFileInfo(f).fileName());
        slot.reset();
        auto db = jet::OpenDatabase(f);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        double serial = 0;
        for (const QString& s : sites) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("市区町村№"), number);
            rs->SetValue(QStringLiteral("市区町村"), name);
            rs->SetValue(QStringLiteral("標準宅地番号"), s);
            rs->SetValue(QStringLiteral("標準宅地番号１"), 0.0);
            rs->SetValue(QStringLiteral("標準宅地番号２"), 0.0);
            rs->SetValue(QStringLiteral("整理番号"), ++serial);
            rs->Update();
        }
    }

    struct Site {
        QString text;
        double n1 = 0;
        double n2 = 0;
        double serial = 0;
        QString spare{};  // 予備文字, the taxation use class
    };
    void addSiteRows(double number, const QString& name, const std::vector<Site>& sites)
    {
        const QString f = file(number, QStringLiteral("h"));
        jet::DatabasePtr slot;
        kelst::CreateSiteRecordDatabase(1, f, slot, QFileInfo(f).fileName());
        slot.reset();
        auto db = jet::OpenDatabase(f);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (const Site& s : sites) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("市区町村№"), number);
            rs->SetValue(QStringLiteral("市区町村"), name);
            rs->SetValue(QStringLiteral("標準宅地番号"), s.text);
            rs->SetValue(QStringLiteral("標準宅地番号１"), s.n1);
            rs->SetValue(QStringLiteral("標準宅地番号２"), s.n2);
            rs->SetValue(QStringLiteral("整理番号"), s.serial);
            if (!s.spare.isEmpty()) rs->SetValue(QStringLiteral("予備文字"), s.spare);
            rs->Update();
        }
    }
    // A loaded municipality with a memo-price file (saved once) and the given sites.
    void loadSaved(const std::vector<Site>& sites)
    {
        addSiteRows(12, QStringLiteral("中央区"), sites);
        enter(12, QStringLiteral("中央区"));
        window->CSCmdBtn1_Click(1);
        enter(12, QStringLiteral("中央区"));
    }
    void setSetting(int index, int col, int row, const QString& text)
    {
        window->vaSpread2[index]->SetText(col, row, vb::Variant(text));
        emit window->vaSpread2[index]->Change(col, row);
    }
    // Column col of every row, top to bottom.
    QStringList column(int col)
    {
        QStringList out;
        for (int r = 1; r <= window->vaSpread1->MaxRows(); ++r) out << cell(col, r);
        return out;
    }
    bool locked(grid::SpreadGrid* g, int col, int row)
    {
        g->SetCol(col);
        g->SetRow(row);
        return g->Lock();
    }

    void enter(int number, const QString& name)
    {
        window->ImNumber1[0]->setValue(number);
        window->ImText1[0]->setText(name);
        window->ImNumber1_Enter();
    }

    // The user types into a cell.
    void type(int col, int row, const QString& text)
    {
        window->vaSpread1->SetText(col, row, vb::Variant(text));
        emit window->vaSpread1->Change(col, row);
    }

    QString cell(int col, int row)
    {
        vb::Variant v;
        window->vaSpread1->GetText(col, row, v);
        return v.toText();
    }

    kl_03* window = nullptr;
};

TEST_F(Kl03Test, TypedPricesGiveRatiosAndAreSavedAndLoadedAgain)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1"), QStringLiteral("2")});
    enter(12, QStringLiteral("中央区"));
    ASSERT_EQ(window->vaSpread1->MaxRows(), 2);
    EXPECT_EQ(window->MemoPriceDirty(), 0);
    type(6, 1, QStringLiteral("123456"));
    type(7, 1, QStringLiteral("118000"));
    EXPECT_EQ(window->MemoPriceDirty(), 1);
    EXPECT_EQ(cell(10, 1), QStringLiteral("104.6"));
    type(7, 1, QString());
    EXPECT_EQ(cell(10, 1), QString());
    type(7, 1, QStringLiteral("118000"));

    window->CSCmdBtn1_Click(1);
    EXPECT_EQ(window->MemoPriceDirty(), 0);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("中央区を保存しました！"));

    window->vaSpread1->SetMaxRows(0);
    enter(12, QStringLiteral("中央区"));
    EXPECT_EQ(cell(6, 1), QStringLiteral("123456"));
    EXPECT_EQ(cell(10, 1), QStringLiteral("104.6"));
}

TEST_F(Kl03Test, SwitchSavesTheShownMunicipalityWithItsOptionsBeforeReadingTheNext)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1")});
    addSites(13, QStringLiteral("北区"), {QStringLiteral("7")});
    const QString ini13 = folder() + QStringLiteral("/Kelst013.ini");
    ASSERT_TRUE(testsupport::writeBytes(ini13, "[kl_03]\r\nOption3(0)=0\r\nOption3(2)=0\r\nOption3(3)=0\r\n"
                                               "Option3(9)=1\r\nHasuOpt=5\r\n"));
    enter(12, QStringLiteral("中央区"));
    window->SelectOption3(2);  // ChainProduct for 12
    type(6, 1, QStringLiteral("5000"));
    ui::script::answer(ui::vbYes);
    enter(13, QStringLiteral("北区"));

    const auto prompts = ui::script::prompts();
    ASSERT_GE(prompts.size(), 2u);
    EXPECT_EQ(prompts[prompts.size() - 2], QStringLiteral("中央区を保存しますか？"));
    EXPECT_EQ(prompts.back(), QStringLiteral("中央区を保存しました！"));
    // 12 kept its own choice; 13's choice is shown now with 13's sites.
    const auto back = memoprice::ReadCorrectionOptions(folder() + QStringLiteral("/Kelst012.ini"));
    EXPECT_EQ(back.method, memoprice::CorrectionCalcMethod::ChainProduct);
    EXPECT_EQ(window->CorrectionChoice().method, memoprice::CorrectionCalcMethod::StandardTimesEachRate);
    EXPECT_EQ(window->CorrectionChoice().rounding, memoprice::CorrectionRoundingOption::TruncateThreeSignificant);
    EXPECT_EQ(cell(3, 1), QStringLiteral("7"));
    EXPECT_EQ(window->MemoSiteKey().name, QStringLiteral("北区"));

    // The save of 12 holds the typed price.
    enter(12, QStringLiteral("中央区"));
    EXPECT_EQ(cell(6, 1), QStringLiteral("5000"));
}

TEST_F(Kl03Test, ChoosingAMethodRecomputesEveryRowAndFreesTheRates)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1"), QStringLiteral("2")});
    enter(12, QStringLiteral("中央区"));
    window->vaSpread1->SetCol(39);
    window->vaSpread1->SetRow(1);
    EXPECT_TRUE(window->vaSpread1->Lock());
    for (int r = 1; r <= 2; ++r) {
        type(6, r, QStringLiteral("123456"));
        type(39, r, QStringLiteral("102.35"));
    }
    EXPECT_EQ(cell(40, 1), QString());  // Locked computes nothing
    window->SelectOption3(9);
    EXPECT_EQ(cell(40, 1), QStringLiteral("126000"));
    EXPECT_EQ(cell(40, 2), QStringLiteral("126000"));
    window->vaSpread1->SetCol(39);
    window->vaSpread1->SetRow(1);
    EXPECT_FALSE(window->vaSpread1->Lock());
    window->SelectOption3(10);
    EXPECT_EQ(cell(40, 2), QStringLiteral("126418"));
}

TEST_F(Kl03Test, CommandsThatChangeTheGridMarkItChangedAndPrintingIsOffered)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1")});
    enter(12, QStringLiteral("中央区"));
    // The print commands are offered exactly when their dialogs are part of the program.
    EXPECT_EQ(window->findChild<QAction*>(QStringLiteral("ID_メモ価格印刷"))->isEnabled(),
              app::IsWorkWindowAvailable(QStringLiteral("kl_prn_03")));
    EXPECT_EQ(window->findChild<QAction*>(QStringLiteral("ID_部分印刷"))->isEnabled(),
              app::IsWorkWindowAvailable(QStringLiteral("kl_prn_03_2")));
    window->vaSpread1->SetText(6, 1, vb::Variant(QStringLiteral("2000")));
    ui::script::answer(ui::vbYes);
    window->HandleToolbarCommand(QStringLiteral("ID_今回の価格を前回価格へ移動"));
    EXPECT_EQ(cell(6, 1), QString());
    EXPECT_EQ(cell(7, 1), QStringLiteral("2000"));
    EXPECT_EQ(window->MemoPriceDirty(), 1);
}

TEST_F(Kl03Test, ANumberOfZeroIsRefused)
{
    enter(0, QString());
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("市区町村コードを入力して下さい！"));
    EXPECT_EQ(window->ImNumber1[0]->maximum(), 999);
}

TEST_F(Kl03Test, CsvExportWritesTheListOnceAndKeepsAnOldFileOnCancel)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1"), QStringLiteral("2")});
    enter(12, QStringLiteral("中央区"));
    type(6, 1, QStringLiteral("123456"));
    type(12, 2, QStringLiteral("角地 \"南\""));
    const QString out = path(QStringLiteral("out"));
    QDir().mkpath(out);
    ui::script::answerPath(out);
    window->HandleToolbarCommand(QStringLiteral("ID_CSV出力"));
    const QByteArray written = testsupport::readBytes(out + QStringLiteral("/メモ価格.CSV"));
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(written.count('\n'), 3);
    EXPECT_TRUE(written.contains(QStringLiteral(",123456,").toLatin1()));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("完了しました！"));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("kl_03"), QStringLiteral("CSVPath"),
                                      folder() + QStringLiteral("/Kelst.ini")),
              out);

    // Into the data file's own folder: the one file stays.
    ui::script::answerPath(folder());
    window->HandleToolbarCommand(QStringLiteral("ID_CSV出力"));
    EXPECT_EQ(testsupport::readBytes(folder() + QStringLiteral("/メモ価格.CSV")), written);

    // Declining to overwrite leaves the old file as it was.
    ASSERT_TRUE(testsupport::writeBytes(out + QStringLiteral("/メモ価格.CSV"), "old"));
    ui::script::answerPath(out);
    ui::script::answer(ui::vbCancel);
    window->HandleToolbarCommand(QStringLiteral("ID_CSV出力"));
    EXPECT_EQ(testsupport::readBytes(out + QStringLiteral("/メモ価格.CSV")), QByteArray("old"));
}

TEST_F(Kl03Test, ClosingWithChangesAsksAndSavesOnYes)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1")});
    enter(12, QStringLiteral("中央区"));
    type(6, 1, QStringLiteral("4000"));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    ui::script::answer(ui::vbYes);
    window->close();
    // The main menu comes back afterwards (with its own messages).
    delete kl_main::Loaded();
    const auto prompts = ui::script::prompts();
    const auto asked = std::find(prompts.begin(), prompts.end(), QStringLiteral("中央区を保存しますか？"));
    ASSERT_NE(asked, prompts.end());
    ASSERT_NE(asked + 1, prompts.end());
    EXPECT_EQ(*(asked + 1), QStringLiteral("中央区を保存しました！"));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), folder() + QStringLiteral("/Kelst.ini")),
              QStringLiteral("12"));
    memoprice::MemoSheet sheet;
    sheet.municipalityNumber = 12;
    sheet.municipalityName = QStringLiteral("中央区");
    memoprice::LoadMemoSheet(folder(), 1, sheet);
    EXPECT_EQ(sheet.rows[0].priceA, 4000.0);
}


TEST_F(Kl03Test, ItemSettingsSetUpTheItemColumnsAndAreSavedWithThePrices)
{
    loadSaved({{QStringLiteral("1"), 0, 0, 1}, {QStringLiteral("2"), 0, 0, 2}});
    EXPECT_EQ(window->MemoPriceDirty(), 0);
    // Stored nothing yet: every item column shown under its own title.
    window->SS_INIT();
    for (int n = 1; n <= 10; ++n) {
        window->vaSpread1->SetCol(18 + n);
        window->vaSpread1->SetRow(-1);
        EXPECT_FALSE(window->vaSpread1->ColHidden()) << n;
    }
    EXPECT_EQ(window->vaSpread1->HeaderText(21, 0), QStringLiteral("第3項目"));

    setSetting(0, 1, 1, QStringLiteral("1"));  // hide item 1
    EXPECT_EQ(window->MemoPriceDirty(), 1);
    setSetting(0, 2, 2, QStringLiteral("地域"));
    setSetting(0, 2, 3, QStringLiteral("A"));
    setSetting(0, 2, 5, QStringLiteral(" "));
    setSetting(0, 2, 6, QStringLiteral("B"));
    setSetting(1, 1, 1, QStringLiteral("今回標準価格A"));
    setSetting(1, 2, 1, QStringLiteral("降順"));
    window->SS_INIT();
    window->vaSpread1->SetCol(19);
    window->vaSpread1->SetRow(-1);
    EXPECT_TRUE(window->vaSpread1->ColHidden());
    window->vaSpread1->SetCol(20);
    EXPECT_FALSE(window->vaSpread1->ColHidden());
    EXPECT_EQ(window->vaSpread1->HeaderText(20, 0), QStringLiteral("地域"));
    // An empty first choice, then the non-blank texts in row order.
    EXPECT_EQ(window->vaSpread1->ComboList(), QStringLiteral("\tA\tB"));

    type(20, 2, QStringLiteral("B"));
    window->CSCmdBtn1_Click(1);
    EXPECT_EQ(window->MemoPriceDirty(), 0);
    window->vaSpread2[0]->SetText(2, 2, vb::Variant(QString()));
    enter(12, QStringLiteral("中央区"));
    vb::Variant v;
    window->vaSpread2[0]->GetText(2, 2, v);
    EXPECT_EQ(v.toText(), QStringLiteral("地域"));
    window->vaSpread2[0]->GetText(1, 1, v);
    EXPECT_EQ(v.toText(), QStringLiteral("1"));
    window->vaSpread2[1]->GetText(2, 1, v);
    EXPECT_EQ(v.toText(), QStringLiteral("降順"));
    EXPECT_EQ(cell(20, 2), QStringLiteral("B"));

    // 非表示全On / Off change the settings (and so the data) but not the list yet.
    window->CSCmdBtn1_Click(4);
    EXPECT_EQ(window->MemoPriceDirty(), 1);
    window->vaSpread1->SetCol(20);
    window->vaSpread1->SetRow(-1);
    EXPECT_FALSE(window->vaSpread1->ColHidden());
    window->SSCommand1_Click(0);
    EXPECT_TRUE(window->vaSpread1->ColHidden());
    window->CSCmdBtn1_Click(5);
    window->SSCommand1_Click(3);
    EXPECT_FALSE(window->vaSpread1->ColHidden());
    EXPECT_EQ(window->vaSpread1->LeftCol(), 39);
}

TEST_F(Kl03Test, TaxUseTitleFillsTheChoicesFromTheMasterAndTheColumnFromTheSiteRecords)
{
    kelst::State().MasterFolder = path(QStringLiteral("mst"));
    QDir().mkpath(kelst::State().MasterFolder);
    kl_mst::EnsureNumberMasterFile(44);
    {
        auto db = jet::OpenDatabase(kl_mst::NumberMasterPath(44));
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        const std::pair<double, const char*> items[] = {{2, " 併用住宅 "}, {1, "住宅"}, {3, " "}, {4, "商業"}};
        for (const auto& [n, t] : items) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("行番号"), n);
            rs->SetValue(QStringLiteral("項目"), QString::fromUtf8(t));
            rs->Update();
        }
    }
    loadSaved({{QStringLiteral("1"), 0, 0, 1, QStringLiteral("住宅")}, {QStringLiteral("2"), 0, 0, 2}});
    type(21, 2, QStringLiteral("手入力"));
    window->CSCmdBtn1_Click(1);
    setSetting(0, 3, 4, QStringLiteral("古い選択肢"));
    setSetting(0, 3, 2, QStringLiteral("課税用途区分"));
    EXPECT_EQ(window->MemoPriceDirty(), 1);
    vb::Variant v;
    QStringList choices;
    for (int r = 3; r <= 6; ++r) {
        window->vaSpread2[0]->GetText(3, r, v);
        choices << v.toText();
    }
    EXPECT_EQ(choices, (QStringList{"住宅", "併用住宅", "商業", ""}));
    // Row 1 has a record with a class; row 2's record has none, so its cell empties.
    EXPECT_EQ(column(21), (QStringList{"住宅", ""}));

    // The same import on demand, through the pop-up, for the active column.
    window->CSCmdBtn1_Click(1);
    window->vaSpread1->userMoveTo(22, 1);
    ui::script::answer(ui::vbOK);
    window->HandleToolbarCommand(QStringLiteral("ID_課税用途区分取込"));
    EXPECT_EQ(column(22), (QStringList{"住宅", ""}));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("取込が完了しました！"));
    EXPECT_EQ(window->MemoPriceDirty(), 1);

    // Outside the item columns nothing changes and nothing is reported.
    window->CSCmdBtn1_Click(1);
    const auto before = ui::script::prompts().size();
    window->FillItemColumnFromSiteRecord(6, QStringLiteral("予備文字"));
    window->FillItemColumnFromSiteRecord(18, QStringLiteral("予備文字"));
    EXPECT_EQ(ui::script::prompts().size(), before);
    EXPECT_EQ(window->MemoPriceDirty(), 0);
    // Cancel leaves the column as it is.
    window->vaSpread1->userMoveTo(23, 1);
    ui::script::answer(ui::vbCancel);
    window->HandleToolbarCommand(QStringLiteral("ID_課税用途区分取込"));
    EXPECT_EQ(column(23), (QStringList{"", ""}));
}

TEST_F(Kl03Test, PopupEntriesFollowTheClickedColumnAndItsCommandsMarkTheDataChanged)
{
    loadSaved({{QStringLiteral("1"), 0, 0, 1}, {QStringLiteral("2"), 0, 0, 2}, {QStringLiteral("3"), 0, 0, 3}});
    const std::pair<int, bool> cases[] = {{6, false}, {17, false}, {18, false}, {19, true}, {28, true}, {29, false}};
    for (const auto& [col, on] : cases) {
        window->PrepareGridPopup(col);
        EXPECT_EQ(window->Tool(QStringLiteral("ID_クリア"))->isEnabled(), on) << col;
        EXPECT_EQ(window->Tool(QStringLiteral("ID_課税用途区分取込"))->isEnabled(), on) << col;
    }
    grid::SpreadGrid* g = window->vaSpread1;
    auto select = [&](int c1, int r1, int c2, int r2) {
        g->SetCol(c1);
        g->SetRow(r1);
        g->SetCol2(c2);
        g->SetRow2(r2);
        g->Action(grid::kActionSelectBlock);
    };
    // 複写 over two columns is refused.
    select(19, 1, 20, 3);
    window->HandleToolbarCommand(QStringLiteral("ID_複写"));
    EXPECT_EQ(ui::script::prompts().back(),
              QStringLiteral("複数の列を選択できません! 番号の列のみ範囲指定をしてください。"));
    EXPECT_EQ(window->MemoPriceDirty(), 0);
    // One column: the top text goes down the block.
    g->SetText(19, 1, vb::Variant(QStringLiteral("角地")));
    select(19, 1, 19, 3);
    ui::script::answer(ui::vbOK);
    window->HandleToolbarCommand(QStringLiteral("ID_複写"));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("「角地」を複写しても良いですか？"));
    EXPECT_EQ(column(19), (QStringList{"角地", "角地", "角地"}));
    EXPECT_EQ(window->MemoPriceDirty(), 1);
    window->CSCmdBtn1_Click(1);

    // クリア empties the block but never the locked site-number cells.
    type(6, 2, QStringLiteral("1000"));
    window->CSCmdBtn1_Click(1);
    select(3, 2, 19, 3);
    ui::script::answer(ui::vbOK);
    window->HandleToolbarCommand(QStringLiteral("ID_クリア"));
    EXPECT_EQ(column(19), (QStringList{"角地", "", ""}));
    EXPECT_EQ(cell(6, 2), QString());
    EXPECT_EQ(column(3), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(window->MemoPriceDirty(), 1);
    // The save still finds every row's site.
    window->CSCmdBtn1_Click(1);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("中央区を保存しました！"));
}

TEST_F(Kl03Test, EnterMovesTheCursorAsTheCursorChoiceSays)
{
    loadSaved({{QStringLiteral("1"), 0, 0, 1}, {QStringLiteral("2"), 0, 0, 2}});
    struct Case {
        int option;
        int col;
        int toCol;
        int toRow;
    };
    const Case cases[] = {{0, 6, 8, 1},  {0, 8, 6, 2},  {0, 7, 9, 1},   {0, 9, 7, 2},  {0, 12, 12, 2},
                          {0, 19, 19, 1}, {1, 6, 7, 1},  {1, 9, 6, 2},   {1, 12, 12, 2}, {2, 9, 9, 2},
                          {2, 25, 25, 2}, {2, 40, 40, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.option << " " << c.col);
        window->Option1[c.option]->setChecked(true);
        window->vaSpread1->userMoveTo(c.col, 1);
        int key = 13;
        emit window->vaSpread1->KeyPress(key);
        EXPECT_EQ(window->vaSpread1->ActiveCol(), c.toCol);
        EXPECT_EQ(window->vaSpread1->ActiveRow(), c.toRow);
    }
}

TEST_F(Kl03Test, DetailStripAndStatusBarFollowTheCursor)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1"), QStringLiteral("2")});
    enter(12, QStringLiteral("中央区"));
    window->vaSpread1->SetText(16, 2, vb::Variant(QStringLiteral("中央一丁目1番")));
    window->vaSpread1->SetText(14, 2, vb::Variant(QStringLiteral("第1分科会")));
    window->line_color(0, 2);
    EXPECT_EQ(window->Text1[0]->text(), QString());
    window->line_color(1, 2);
    EXPECT_EQ(window->Text1[0]->text(), QStringLiteral("中央一丁目1番"));
    EXPECT_EQ(window->Text1[2]->text(), QStringLiteral("第1分科会"));
    window->ShowCellSiteInStatusBar(6, 2);
    EXPECT_EQ(window->StatusBar1->currentMessage(), QStringLiteral("2：（今回メモ）標準価格Ａ"));
    window->ShowCellSiteInStatusBar(6, 3);
    EXPECT_EQ(window->StatusBar1->currentMessage(), QString());
}


class Kl03SortTest : public Kl03Test {
protected:
    void SetUp() override
    {
        Kl03Test::SetUp();
        loadSaved({{QStringLiteral("A"), 1, 0, 1},
                   {QStringLiteral("A"), 2, 0, 2},
                   {QStringLiteral("B"), 0, 0, 3},
                   {QStringLiteral("C"), 0, 0, 4}});
        // Rows by 整理番号: A1, A2, B, C.
        const char* a[] = {"200", "100", "300", ""};
        const char* b[] = {"10", "10", "5", "10"};
        for (int r = 1; r <= 4; ++r) {
            type(6, r, QString::fromUtf8(a[r - 1]));
            type(7, r, QString::fromUtf8(b[r - 1]));
        }
        window->vaSpread1->SetText(40, 4, vb::Variant(500.0));
    }
    QStringList order()
    {
        QStringList out;
        for (int r = 1; r <= window->vaSpread1->MaxRows(); ++r) out << cell(3, r) + cell(4, r);
        return out;
    }
};

TEST_F(Kl03SortTest, QuickSortPutsTheChosenPriceFirstAndTheSiteNumberLast)
{
    const std::pair<const char*, QStringList> cases[] = {
        {"標準宅地番号", {"A1", "A2", "B", "C"}},
        {"価格Ａ昇順", {"A2", "A1", "B", "C"}},  // the row without a price last
        {"価格Ａ降順", {"B", "A1", "A2", "C"}},
        {"価格Ｂ降順", {"A1", "A2", "C", "B"}},  // equal prices in site-number order
        {"①時点価格昇順", {"C", "A1", "A2", "B"}},
    };
    for (const auto& [choice, expected] : cases) {
        window->Combo2->setCurrentText(QString::fromUtf8(choice));
        window->CSCmdBtn1_Click(7);
        EXPECT_EQ(order(), expected) << choice;
    }
    EXPECT_EQ(window->MemoPriceDirty(), 1);  // from the typing; sorting changes nothing
    window->Combo2->setEditable(true);
    window->Combo2->setCurrentText(QStringLiteral(" "));
    window->SS_Sort();
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("並替設定が選択されていません！"));
}

TEST_F(Kl03SortTest, SortedRowsAreSavedWithTheirOwnSites)
{
    window->Combo2->setCurrentText(QStringLiteral("価格Ａ降順"));
    window->SS_Sort();
    ASSERT_EQ(order(), (QStringList{"B", "A1", "A2", "C"}));
    type(12, 1, QStringLiteral("Ｂの意見"));
    type(8, 4, QStringLiteral("777"));
    window->CSCmdBtn1_Click(1);
    enter(12, QStringLiteral("中央区"));  // load order: 整理番号
    EXPECT_EQ(order(), (QStringList{"A1", "A2", "B", "C"}));
    EXPECT_EQ(column(12), (QStringList{"", "", "Ｂの意見", ""}));
    EXPECT_EQ(column(8), (QStringList{"", "", "", "777"}));
    EXPECT_EQ(column(6), (QStringList{"200", "100", "300", ""}));
}

TEST_F(Kl03SortTest, PatternsSortItemsByTheirChoiceOrderAndPricesWithBlanksAsZero)
{
    setSetting(0, 1, 3, QStringLiteral("住宅"));
    setSetting(0, 1, 4, QStringLiteral("商業"));
    const char* items[] = {"商業", "", "工業", " 住宅"};
    for (int r = 1; r <= 4; ++r) type(19, r, QString::fromUtf8(items[r - 1]));
    setSetting(1, 1, 1, QStringLiteral("第1項目"));
    setSetting(1, 3, 1, QStringLiteral("今回標準価格A"));
    setSetting(1, 4, 1, QStringLiteral("降順"));
    setSetting(1, 5, 2, QStringLiteral("前回鑑定価格D"));  // row 1 empty: skipped
    setSetting(1, 5, 3, QStringLiteral("第99項目"));      // unknown: skipped
    setSetting(1, 6, 3, QStringLiteral("降順"));

    window->Option2[1]->setChecked(true);
    window->CSCmdBtn1_Click(2);
    // Blank first, then the choices in list order, then other texts.
    EXPECT_EQ(order(), (QStringList{"A2", "C", "A1", "B"}));
    EXPECT_EQ(column(29), (QStringList{"0", "03", "04", "工業"}));

    window->DATA_SORT(2);
    EXPECT_EQ(order(), (QStringList{"B", "A1", "A2", "C"}));
    EXPECT_EQ(cell(6, 4), QStringLiteral("0"));  // the blank price A became 0

    type(9, 4, QStringLiteral("1"));  // D of C
    window->DATA_SORT(3);
    EXPECT_EQ(order(), (QStringList{"A1", "A2", "B", "C"}));
    // 整理番号 and no choice give the site-number order.
    window->Combo2->setCurrentText(QStringLiteral("価格Ａ降順"));
    window->SS_Sort();
    window->DATA_SORT(0);
    EXPECT_EQ(order(), (QStringList{"A1", "A2", "B", "C"}));
    window->Option2[0]->setChecked(true);
    window->SS_Sort();
    window->DATA_SORT(-1);
    EXPECT_EQ(order(), (QStringList{"A1", "A2", "B", "C"}));
}

TEST_F(Kl03SortTest, FreeSortKeysWithGapsAndTheSiteNumberTextWithItsNumbers)
{
    const std::pair<const char*, const char*> stored[] = {
        {"項目1", "（前回）　　標準価格Ｂ"}, {"ソート順1", "降順"}, {"項目2", ""},          {"ソート順2", "昇順"},
        {"項目3", "標準宅地"},               {"ソート順3", "降順"}, {"項目4", "もうない列"}};
    for (const auto& [key, value] : stored)
        ZkGlobal::WriteIniString(QStringLiteral("Sort(kl_03)"), QString::fromUtf8(key),
                                 folder() + QStringLiteral("/ZkSystem.ini"), QString::fromUtf8(value));
    // A hidden key column still sorts.
    window->vaSpread1->SetCol(7);
    window->vaSpread1->SetRow(-1);
    window->vaSpread1->SetColHidden(true);
    window->Combo2->setCurrentText(QStringLiteral("自由並替"));
    EXPECT_TRUE(window->CSCmdBtn1[6]->isEnabled());
    window->SS_Sort();
    EXPECT_EQ(order(), (QStringList{"C", "A2", "A1", "B"}));
    // Without stored keys: the site-number order alone.
    ZkGlobal::WriteIniSection(QStringLiteral("Sort(kl_03)"), folder() + QStringLiteral("/ZkSystem.ini"), QString());
    window->ApplyFreeSort();
    EXPECT_EQ(order(), (QStringList{"A1", "A2", "B", "C"}));
}

TEST_F(Kl03SortTest, FreeSortDialogStoresAllHundredPairsOnOkAndNothingOnCancel)
{
    const QString ini = folder() + QStringLiteral("/ZkSystem.ini");
    ui::modal::drive([](QWidget& w) {
        auto& d = dynamic_cast<FrmSort&>(w);
        QStringList offered;
        for (int i = 0; i < d.Lst0->count(); ++i) offered << d.Lst0->item(i)->text();
        EXPECT_TRUE(offered.contains(QStringLiteral("標準宅地")));
        EXPECT_TRUE(offered.contains(QStringLiteral("備　考")));
        for (const char* left : {"印", "番", "号", "検討対象", ""})
            EXPECT_FALSE(offered.contains(QString::fromUtf8(left))) << left;
        d.Lst0->setCurrentItem(d.Lst0->findItems(QStringLiteral("（今回メモ）標準価格Ａ"), Qt::MatchExactly).first());
        d.CsCmd[1]->click();
        d.Lve0->setCurrentItem(d.Lve0->topLevelItem(0));
        emit d.Lve0->itemClicked(d.Lve0->topLevelItem(0), 0);
        d.Opt[1]->click();
        d.cmdOK->click();
    });
    window->EditFreeSort();
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("Sort(kl_03)"), QStringLiteral("項目1"), ini),
              QStringLiteral("（今回メモ）標準価格Ａ"));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("Sort(kl_03)"), QStringLiteral("ソート順1"), ini),
              QStringLiteral("降順"));
    const QString section = ZkGlobal::ReadIniSection(QStringLiteral("Sort(kl_03)"), ini);
    EXPECT_EQ(section.split(QChar(u'\0'), Qt::SkipEmptyParts).size(), 200);
    EXPECT_TRUE(section.contains(QStringLiteral("項目100=")));
    EXPECT_EQ(order(), (QStringList{"B", "A1", "A2", "C"}));  // applied at once

    const QByteArray before = testsupport::readBytes(ini);
    window->Combo2->setCurrentText(QStringLiteral("標準宅地番号"));
    window->SS_Sort();
    ui::modal::drive([](QWidget& w) { dynamic_cast<FrmSort&>(w).cmdCancel->click(); });
    window->EditFreeSort();
    EXPECT_EQ(testsupport::readBytes(ini), before);
    EXPECT_EQ(order(), (QStringList{"A1", "A2", "B", "C"}));  // not sorted
}

TEST_F(Kl03SortTest, ColumnFreezeFollowsTheChoice)
{
    const std::pair<const char*, int> cases[] = {{"標準宅地番号", 5}, {"今回メモ標準Ａ", 6}, {"前回鑑定価格Ｄ", 9},
                                                 {"A/B", 10},           {"C/D", 11},           {"代表不動産鑑定士意見", 12}};
    for (const auto& [choice, frozen] : cases) {
        window->Combo1->setCurrentText(QString::fromUtf8(choice));
        window->SS_ColLock();
        EXPECT_EQ(window->vaSpread1->ColsFrozen(), frozen) << choice;
    }
}

TEST_F(Kl03SortTest, RankViewRanksEqualPricesAlikeAndColoursChangesWithKeysStillLocked)
{
    const char* a[] = {"300", "200", "200", "100"};
    const char* b[] = {"100", "300", "200", ""};
    for (int r = 1; r <= 4; ++r) {
        type(6, r, QString::fromUtf8(a[r - 1]));
        type(7, r, QString::fromUtf8(b[r - 1]));
    }
    window->Combo2->setCurrentText(QStringLiteral("価格Ａ昇順"));
    window->SS_Sort();
    window->HandleToolbarCommand(QStringLiteral("ID_価格順位変動ON"));
    EXPECT_EQ(window->MemoPriceDirty(), 0);
    grid::SpreadGrid* rank = window->vaSpread1Rank;
    ASSERT_EQ(rank->MaxRows(), 4);
    QStringList current, previous, sites;
    for (int r = 1; r <= 4; ++r) {
        vb::Variant v;
        rank->GetText(7, r, v);
        current << v.toText();
        rank->GetText(8, r, v);
        previous << v.toText();
        rank->GetText(2, r, v);
        sites << v.toText();
    }
    EXPECT_EQ(current, (QStringList{"1", "2", "2", "4"}));
    EXPECT_EQ(sites, (QStringList{"A", "A", "B", "C"}));
    EXPECT_EQ(previous, (QStringList{"3", "1", "2", "0"}));
    // Reloaded in 整理番号 order: A1 rose (blue), A2 fell (red), B and C unchanged.
    ASSERT_EQ(order(), (QStringList{"A1", "A2", "B", "C"}));
    grid::SpreadGrid* g = window->vaSpread1;
    auto back = [&](int row) {
        g->SetCol(6);
        g->SetRow(row);
        return g->BackColor();
    };
    EXPECT_EQ(back(1), 0xFF0000u);
    EXPECT_EQ(back(2), 0x0000FFu);
    EXPECT_NE(back(3), 0xFF0000u);
    EXPECT_NE(back(3), 0x0000FFu);
    EXPECT_NE(back(4), 0x0000FFu);
    for (int r = 1; r <= 4; ++r)
        for (int c : {2, 3, 4, 5}) EXPECT_TRUE(locked(g, c, r)) << c << "," << r;
    for (int c : {1, 2, 3, 4}) EXPECT_TRUE(locked(rank, c, 1));

    window->HandleToolbarCommand(QStringLiteral("ID_価格順位変動OFF"));
    EXPECT_EQ(back(1), 0xFFFFFFu);
    EXPECT_EQ(back(2), 0xFFFFFFu);
}

TEST_F(Kl03Test, WindowChoicesAreKeptInKelstIni)
{
    window->Option1[2]->setChecked(true);
    window->Option2[3]->setChecked(true);
    window->Combo1->setCurrentText(QStringLiteral("A/B"));
    window->Combo2->setCurrentText(QStringLiteral("価格Ｂ降順"));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->close();
    delete kl_main::Loaded();
    const QString ini = folder() + QStringLiteral("/Kelst.ini");
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("KL_03"), QStringLiteral("Option1(2)"), ini), QStringLiteral("True"));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("KL_03"), QStringLiteral("Option1(0)"), ini), QStringLiteral("False"));
    delete window;
    window = new kl_03;
    EXPECT_TRUE(window->Option1[2]->isChecked());
    EXPECT_TRUE(window->Option2[3]->isChecked());
    EXPECT_TRUE(window->CSCmdBtn1[2]->isEnabled());
    EXPECT_EQ(window->Combo1->currentText(), QStringLiteral("A/B"));
    EXPECT_EQ(window->Combo2->currentText(), QStringLiteral("価格Ｂ降順"));
    EXPECT_FALSE(window->CSCmdBtn1[6]->isEnabled());
}


TEST_F(Kl03Test, ListCopyPutsTheGridOnTheClipboard)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1"), QStringLiteral("2")});
    enter(12, QStringLiteral("中央区"));
    type(6, 2, QStringLiteral("45000"));
    QApplication::clipboard()->clear();
    window->HandleToolbarCommand(QStringLiteral("ID_一覧ｺﾋﾟｰ"));
    const QStringList lines = QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("整理番号\t標準宅地\t番\t号\t（今回メモ）標準価格Ａ")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("45000")) || lines[2].contains(QStringLiteral("45,000")));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("現在の一覧データをクリップボードへコピーしました。"));
}


TEST_F(Kl03Test, PickListOffersTheMunicipalitiesAndEnterTakesTheNameOfAChangedNumber)
{
    kelst::State().CodeFolder = path(QStringLiteral("CODE"));
    kelst::State().CurrentPrefectureCode = 13;
    QDir().mkpath(kelst::State().CodeFolder);
    const QString master = kelst::State().CodeFolder + QStringLiteral("/code_313.MDB");
    {
        jet::DatabasePtr db;
        kl_mst::CreateCodeMasterDatabase(3, master, db);
        db = jet::OpenDatabase(master);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (int i = 1; i <= 30; ++i) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("行番号"), static_cast<double>(i));
            rs->SetValue(QStringLiteral("コード"), static_cast<double>(100 + i));
            rs->SetValue(QStringLiteral("項目1"), QStringLiteral("市%1").arg(i));
            rs->Update();
        }
    }
    addSites(102, QStringLiteral("市2"), {QStringLiteral("1")});
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(window->ImNumber1[0], &in);
    EXPECT_EQ(window->PickListFile(), master);
    EXPECT_EQ(window->PickListOwner(), 0);
    ASSERT_EQ(window->List1->count(), 30);
    EXPECT_EQ(window->List1->item(1)->text(), QStringLiteral("  102|市2"));
    EXPECT_FALSE(window->List1->isHidden());

    // Page Up goes 25 down, at most to the last; Page Down 25 up, at least to the first.
    auto key = [&](int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(window->ImNumber1[0], &press);
        return window->List1->currentRow();
    };
    window->List1->setCurrentRow(-1);
    EXPECT_EQ(key(Qt::Key_PageUp), 24);
    EXPECT_EQ(key(Qt::Key_PageUp), 29);
    window->List1->setCurrentRow(2);
    EXPECT_EQ(key(Qt::Key_PageDown), 0);

    // A double-click fills number and name without loading.
    window->List1->setCurrentRow(1);
    emit window->List1->itemDoubleClicked(window->List1->item(1));
    EXPECT_EQ(window->ImNumber1[0]->value(), 102);
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("市2"));
    EXPECT_TRUE(window->List1->isHidden());
    EXPECT_EQ(window->vaSpread1->MaxRows(), 0);

    // Enter with the number the field had on focus: no look-up, the load.
    QApplication::sendEvent(window->ImNumber1[0], &in);
    window->ImText1[0]->setText(QStringLiteral("市2"));
    window->ImNumber1_Enter();
    EXPECT_EQ(window->vaSpread1->MaxRows(), 1);
    // A number typed over it: its name from the master, then the load.
    addSites(103, QStringLiteral("市3"), {QStringLiteral("1"), QStringLiteral("2")});
    QApplication::sendEvent(window->ImNumber1[0], &in);
    window->ImNumber1[0]->setValue(103);
    window->ImText1[0]->setText(QStringLiteral("手で書いた名前"));
    window->ImNumber1_Enter();
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("市3"));
    EXPECT_EQ(window->vaSpread1->MaxRows(), 2);

    // On a shown window, a real double-click takes the line and the list stays closed.
    window->resize(1366, 768);
    window->show();
    window->activateWindow();
    window->CSCmdBtn1[0]->setFocus();
    QApplication::processEvents();
    window->ImNumber1[0]->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(window->List1->isHidden());
    window->List1->setFocus();  // as the click into the list gives it
    QApplication::processEvents();
    QWidget* lines = window->List1->viewport();
    const QPointF at = window->List1->visualItemRect(window->List1->item(4)).center();
    const QPointF global = lines->mapToGlobal(at);
    auto mouse = [&](QEvent::Type type) {
        QMouseEvent e(type, at, global, Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(lines, &e);
        QApplication::processEvents();
    };
    mouse(QEvent::MouseButtonPress);
    mouse(QEvent::MouseButtonRelease);
    mouse(QEvent::MouseButtonDblClick);
    mouse(QEvent::MouseButtonRelease);
    EXPECT_EQ(window->ImNumber1[0]->value(), 105);
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("市5"));
    EXPECT_TRUE(window->List1->isHidden());
}

TEST_F(Kl03Test, GridLayoutIsKeptAndShiftClickTicksTheSelectedRows)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    enter(12, QStringLiteral("中央区"));
    grid::SpreadGrid* g = window->vaSpread1;
    // Shift held on release in the mark column: the block's rows get their mark.
    g->SetText(1, 3, vb::Variant(QStringLiteral("1")));
    g->SetCol(1);
    g->SetRow(2);
    g->SetCol2(1);
    g->SetRow2(3);
    g->Action(grid::kActionSelectBlock);
    g->userMoveTo(1, 2);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::ShiftModifier);
    QApplication::sendEvent(g->viewport(), &release);
    EXPECT_EQ(column(1), (QStringList{"", "1", "1"}));

    g->SetColWidth(16, 30);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->close();
    delete kl_main::Loaded();
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("kl_03"), QStringLiteral("vaSpread1_MaxCols"), QString()),
              QStringLiteral("44"));
    delete window;
    window = new kl_03;
    window->Disp();
    EXPECT_DOUBLE_EQ(window->vaSpread1->ColWidth(16), 30);
    EXPECT_EQ(window->vaSpread1->ColsFrozen(), 5);
    EXPECT_EQ(window->vaSpread1->LeftCol(), 6);
}
TEST_F(Kl03Test, SwitchWritesThePreviousOptionsAsExactlyFiveKeysEvenWhenThePricesAreThrownAway)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1")});
    addSites(13, QStringLiteral("北区"), {QStringLiteral("7")});
    enter(12, QStringLiteral("中央区"));
    window->SelectOption3(3);
    window->SelectOption3(8);
    type(6, 1, QStringLiteral("5000"));
    ui::script::answer(ui::vbNo);
    enter(13, QStringLiteral("北区"));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("中央区を保存しますか？"));
    EXPECT_EQ(ui::script::shown().back().buttons & 7, ui::vbYesNoCancel);
    EXPECT_EQ(window->MemoSiteKey().name, QStringLiteral("北区"));
    EXPECT_EQ(window->MemoPriceDirty(), 0);
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/kl_012_m.MDB")));
    const QStringList lines =
        QString::fromLatin1(testsupport::readBytes(folder() + QStringLiteral("/Kelst012.ini"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("[kl_03]"), QStringLiteral("Option3(0)=0"), QStringLiteral("Option3(2)=0"),
                                  QStringLiteral("Option3(3)=1"), QStringLiteral("Option3(9)=0"), QStringLiteral("HasuOpt=8")}));
    // 13 had no settings: Locked and half-up, and nothing written for it yet.
    EXPECT_EQ(window->CorrectionChoice().method, memoprice::CorrectionCalcMethod::Locked);
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/Kelst013.ini")));
}

// The leave question offers はい (save), いいえ (throw away) and キャンセル (back): back
// keeps the window, its municipality and its unsaved prices; nothing is written.
TEST_F(Kl03Test, CancelOnTheLeaveQuestionGoesBackToTheUnsavedPrices)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1")});
    addSites(13, QStringLiteral("北区"), {QStringLiteral("7")});
    enter(12, QStringLiteral("中央区"));
    type(6, 1, QStringLiteral("5000"));

    // Switching: back to 中央区 with the typed price, the fields show it again.
    ui::script::answer(ui::vbCancel);
    enter(13, QStringLiteral("北区"));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("中央区を保存しますか？"));
    EXPECT_EQ(window->MemoSiteKey().name, QStringLiteral("中央区"));
    EXPECT_EQ(window->ImNumber1[0]->value(), 12);
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("中央区"));
    EXPECT_EQ(cell(6, 1), QStringLiteral("5000"));
    EXPECT_EQ(window->MemoPriceDirty(), 1);
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/kl_012_m.MDB")));

    // Closing (戻る): back keeps the window open and the prices unsaved.
    QPointer<kl_03> kept = window;
    ui::script::answer(ui::vbCancel);
    window->HandleToolbarCommand(QStringLiteral("ID_戻る"));
    ASSERT_TRUE(kept);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(cell(6, 1), QStringLiteral("5000"));
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/kl_012_m.MDB")));

    // いいえ closes without saving.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    ui::script::answer(ui::vbNo);
    window->close();
    delete kl_main::Loaded();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/kl_012_m.MDB")));
}

// The municipality list opened by the number field does not stay over the grid when
// the user answers キャンセル to the leave question and goes back to the prices shown.
TEST_F(Kl03Test, TheMunicipalityListGoesWhenTheSwitchIsCancelled)
{
    kelst::State().CodeFolder = path(QStringLiteral("CODE"));
    kelst::State().CurrentPrefectureCode = 13;
    QDir().mkpath(kelst::State().CodeFolder);
    {
        jet::DatabasePtr db;
        const QString master = kelst::State().CodeFolder + QStringLiteral("/code_313.MDB");
        kl_mst::CreateCodeMasterDatabase(3, master, db);
        db = jet::OpenDatabase(master);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (int i = 12; i <= 13; ++i) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("行番号"), static_cast<double>(i));
            rs->SetValue(QStringLiteral("コード"), static_cast<double>(100 + i));
            rs->SetValue(QStringLiteral("項目1"), i == 12 ? QStringLiteral("中央区") : QStringLiteral("北区"));
            rs->Update();
        }
    }
    addSites(112, QStringLiteral("中央区"), {QStringLiteral("1")});
    addSites(113, QStringLiteral("北区"), {QStringLiteral("7")});
    window->resize(1366, 768);
    window->show();
    enter(112, QStringLiteral("中央区"));
    type(6, 1, QStringLiteral("5000"));

    // The user enters the number field (the list opens), types 113 and presses Enter.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(window->ImNumber1[0], &in);
    ASSERT_FALSE(window->List1->isHidden());
    window->ImNumber1[0]->setValue(113);
    ui::script::answer(ui::vbCancel);
    QKeyEvent enterKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(window->ImNumber1[0], &enterKey);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("中央区を保存しますか？"));
    EXPECT_TRUE(window->List1->isHidden());
    EXPECT_EQ(window->ImNumber1[0]->value(), 112);
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("中央区"));
    EXPECT_EQ(cell(6, 1), QStringLiteral("5000"));

    // The focus came back from the box, so the field is not entered anew: the same
    // number typed again still has its own name looked up, and いいえ shows 北区
    // under its own name rather than 113 beside the name put back.
    window->ImNumber1[0]->setValue(113);
    ui::script::answer(ui::vbNo);
    QApplication::sendEvent(window->ImNumber1[0], &enterKey);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("中央区を保存しますか？"));
    EXPECT_EQ(window->ImNumber1[0]->value(), 113);
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("北区"));
    EXPECT_EQ(cell(3, 1), QStringLiteral("7"));
    EXPECT_EQ(window->MemoSiteKey().name, QStringLiteral("北区"));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->close();
    delete kl_main::Loaded();
}

TEST_F(Kl03Test, BlankPricesOverAMemoFileOfAnotherSpellingAreNotSaved)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1")});
    {
        const QString f = folder() + QStringLiteral("/kl_012_m.MDB");
        jet::DatabasePtr slot;
        kelst::CreateMemoPriceDatabase(1, f, slot, QStringLiteral("kl_012_m.MDB"));
        slot.reset();
        auto db = jet::OpenDatabase(f);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        rs->AddNew();
        rs->SetValue(QStringLiteral("市区町村№"), 12.0);
        rs->SetValue(QStringLiteral("市区町村"), QStringLiteral("旧中央区"));
        rs->SetValue(QStringLiteral("標準宅地番号"), QStringLiteral("1"));
        rs->SetValue(QStringLiteral("標準宅地番号１"), 0.0);
        rs->SetValue(QStringLiteral("標準宅地番号２"), 0.0);
        rs->SetValue(QStringLiteral("今回標準価格A"), 5000.0);
        rs->Update();
    }
    enter(12, QStringLiteral("中央区"));
    EXPECT_EQ(cell(6, 1), QString());
    type(12, 1, QString());  // an edit that leaves every price blank
    window->CSCmdBtn1_Click(1);
    EXPECT_TRUE(ui::script::prompts().back().endsWith(QStringLiteral("保存を中止しました！")));
    EXPECT_EQ(window->MemoPriceDirty(), 1);
    auto db = jet::OpenDatabase(folder() + QStringLiteral("/kl_012_m.MDB"));
    auto rs = db->OpenRecordset(QStringLiteral("SELECT 市区町村, 今回標準価格A FROM 主テーブル"), jet::dbOpenSnapshot);
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(rs->Value(0).toText(), QStringLiteral("旧中央区"));
    EXPECT_EQ(vb::CDbl(rs->Value(1)), 5000.0);
}

TEST_F(Kl03Test, LettersInAPriceCellAreRefusedAsTheyAreTyped)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1"), QStringLiteral("2")});
    enter(12, QStringLiteral("中央区"));
    ASSERT_EQ(window->vaSpread1->MaxRows(), 2);
    grid::SpreadGrid* g = window->vaSpread1;
    struct Case {
        const char* typed;
        const char* kept;
    } cases[] = {{"12a", "12"}, {"a12", "12"}, {"1x2y3", "123"}};
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        row = row % 2 + 1;
        g->userMoveTo(6, row);
        for (QChar ch : QString::fromUtf8(c.typed)) {
            const int key = ch.isDigit() ? Qt::Key_0 + ch.digitValue() : Qt::Key_A + (ch.toUpper().unicode() - u'A');
            QWidget* editor = g->viewport()->findChild<QLineEdit*>();
            sendKeyTo(editor ? static_cast<QWidget*>(editor) : g, key, QString(ch));
        }
        QLineEdit* editor = g->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), QString::fromUtf8(c.kept));
        sendKeyTo(editor, Qt::Key_Return);
        EXPECT_EQ(cell(6, row).remove(u','), QString::fromUtf8(c.kept));
    }
}

TEST_F(Kl03Test, AfterCallingUpTheStatusLineNamesTheSiteUnderTheCursor)
{
    // Filed in the order 3, 1, 2: the call-up sorts them, so row 1 holds another
    // site than the first one read.
    addSiteRows(12, QStringLiteral("中央区"),
                {{QStringLiteral("3"), 0, 0, 3}, {QStringLiteral("1"), 0, 0, 1}, {QStringLiteral("2"), 0, 0, 2}});
    window->ImNumber1[0]->setValue(12);
    window->ImText1[0]->setText(QStringLiteral("中央区"));
    window->CSCmdBtn1_Click(0);
    ASSERT_EQ(window->vaSpread1->MaxRows(), 3);
    ASSERT_EQ(window->vaSpread1->ActiveRow(), 1);
    EXPECT_EQ(window->StatusBar1->currentMessage(),
              cell(3, window->vaSpread1->ActiveRow()) + QStringLiteral("：") +
                  window->vaSpread1->HeaderText(window->vaSpread1->ActiveCol(), 0));
}

}  // namespace

}  // namespace kl_03_test
