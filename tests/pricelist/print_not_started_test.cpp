// A memo-price print whose job cannot start: the box says why when it is known (no
// printer installed), the status line never says the print finished, and the run
// stops at the first municipality instead of failing once more for each.

#include "pricelist_fixture.h"

#include "platform/grid/spread_grid.h"
#include "pricelist/kl_prn_03.h"
#include "print/print_job_state.h"

#include <QLineEdit>

#include <algorithm>

namespace print_not_started_test {

using namespace pricelistfixture;

const QString kNoPrinter = QStringLiteral("印刷を開始できません。\r\nプリンタがインストールされていません。");

class NoPrinterTest : public PriceListTest {
protected:
    void SetUp() override
    {
        PriceListTest::SetUp();
        report::Control::setPrintToFile(QString());
        report::Control::setInstalledPrinters(QStringList{});
    }
    void TearDown() override
    {
        report::Control::setInstalledPrinters(std::nullopt);
        PriceListTest::TearDown();
    }
    long told(const QString& text) const
    {
        const std::vector<QString> p = ui::script::prompts();
        return std::count(p.begin(), p.end(), text);
    }
};

}  // namespace print_not_started_test

using namespace print_not_started_test;

TEST_F(NoPrinterTest, AJobWithoutAPrinterFailsAtOnceSayingWhy)
{
    MduPrint_V7::BeginPrint(MduPrint_V7::kPrinter);
    EXPECT_TRUE(MduPrint_V7::JobFailed());
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{kNoPrinter});
    EXPECT_EQ(MduPrint_V7::LoadPageForm(QStringLiteral("kl_03_1"), MduPrint_V7::kPrinter), nullptr);
    MduPrint_V7::EndPrint(MduPrint_V7::kPrinter);
    EXPECT_TRUE(pages.empty());

    // With a printer installed the job starts (the test's printer writes a file).
    report::Control::setPrintToFile(path(QStringLiteral("printer.pdf")));
    ui::script::reset();
    MduPrint_V7::BeginPrint(MduPrint_V7::kPrinter);
    EXPECT_FALSE(MduPrint_V7::JobFailed());
    EXPECT_TRUE(ui::script::prompts().empty());
    MduPrint_V7::AbandonPrint();
}

TEST_F(NoPrinterTest, MemoPricePrintIsNeverCalledFinished)
{
    const Municipality nachi{13, QStringLiteral("東牟婁郡那智勝浦町"), 1, QStringLiteral("第1分科会")};
    writeTitle({kChuo, nachi});
    municipalityWithSites(12, QStringLiteral("中央区"), 3);
    municipalityWithSites(13, QStringLiteral("東牟婁郡那智勝浦町"), 3);
    kl_prn_03 dialog;
    dialog.load_kl_01();
    for (int r = 1; r <= 2; ++r) dialog.vaSpread1->SetText(1, r, vb::Variant(QStringLiteral("1")));
    dialog.HandleToolbarCommand(QStringLiteral("ID_印刷"));
    EXPECT_EQ(told(kNoPrinter), 1);
    EXPECT_NE(dialog.Text1->text(), QStringLiteral("印刷終了しました！"));
    EXPECT_TRUE(pages.empty());

    // The same run with the printer there ends as finished.
    report::Control::setPrintToFile(path(QStringLiteral("printer.pdf")));
    ui::script::reset();
    dialog.HandleToolbarCommand(QStringLiteral("ID_印刷"));
    EXPECT_EQ(told(kNoPrinter), 0);
    EXPECT_EQ(dialog.Text1->text(), QStringLiteral("印刷終了しました！"));
}
