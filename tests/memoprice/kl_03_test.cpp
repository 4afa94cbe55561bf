#include "memoprice/kl_03.h"

#include "memoprice/memo_csv.h"
#include "platform/ui/file_dialog.h"
#include "common/settings_files.h"

#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "shell/kl_main.h"
#include "shell/program_windows.h"
#include "shell/work_windows.h"
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRadioButton>
#include <QSpinBox>
#include <QLineEdit>

namespace {

class Kl03Test : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        kelst::State().DataFolder = path(QStringLiteral("data"));
        kelst::State().CurrentDataFileNumber = 1;
        QDir().mkpath(folder());
        ui::script::enable();
        window = new kl_03;
        window->Disp();
    }
    void TearDown() override
    {
        if (window) {
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            delete window;
        }
        AppTest::TearDown();
    }
    QString folder() const { return path(QStringLiteral("data/0001")); }

    void addSites(double number, const QString& name, const std::vector<QString>& sites)
    {
        const QString f = folder() + QStringLiteral("/kl_%1_h.MDB").arg(static_cast<int>(number), 3, 10, QLatin1Char('0'));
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
    ui::script::answer(ui::vbOK);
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
    EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("ID_メモ価格印刷"))->isEnabled());
    EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("ID_部分印刷"))->isEnabled());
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

TEST_F(Kl03Test, ClosingWithChangesAsksAndSavesOnOk)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1")});
    enter(12, QStringLiteral("中央区"));
    type(6, 1, QStringLiteral("4000"));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    ui::script::answer(ui::vbOK);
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

TEST_F(Kl03Test, SwitchWritesThePreviousOptionsAsExactlyFiveKeysEvenWhenTheSaveIsDeclined)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1")});
    addSites(13, QStringLiteral("北区"), {QStringLiteral("7")});
    enter(12, QStringLiteral("中央区"));
    window->SelectOption3(3);
    window->SelectOption3(8);
    type(6, 1, QStringLiteral("5000"));
    ui::script::answer(ui::vbCancel);
    enter(13, QStringLiteral("北区"));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("中央区を保存しますか？"));
    EXPECT_EQ(window->MemoPriceDirty(), 1);
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/kl_012_m.MDB")));
    const QStringList lines =
        QString::fromLatin1(testsupport::readBytes(folder() + QStringLiteral("/Kelst012.ini"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("[kl_03]"), QStringLiteral("Option3(0)=0"), QStringLiteral("Option3(2)=0"),
                                  QStringLiteral("Option3(3)=1"), QStringLiteral("Option3(9)=0"), QStringLiteral("HasuOpt=8")}));
    // 13 had no settings: Locked and half-up, and nothing written for it yet.
    EXPECT_EQ(window->CorrectionChoice().method, memoprice::CorrectionCalcMethod::Locked);
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/Kelst013.ini")));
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

}  // namespace
