// A partial print whose job cannot start (no printer installed) says why, and every
// mark stays for the next try.

#include "trend_fixture.h"

#include "platform/grid/spread_grid.h"
#include "platform/report/control.h"
#include "print/print_job_state.h"
#include "shell/kl_main.h"
#include "trend/kl_04.h"

#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>

namespace print_not_started_test {

using namespace trendfixture;

// Runs the form against an empty printer list. The list is set on report::Control itself, not on
// one instance, so TearDown has to take it back or it would still apply to the next test in the
// process.
class NoPrinterTest : public TrendTest {
protected:
    void SetUp() override
    {
        TrendTest::SetUp();
        installForms();
        report::Control::setPrintToFile(QString());
        report::Control::setInstalledPrinters(QStringList{});
    }
    void TearDown() override
    {
        report::Control::setInstalledPrinters(std::nullopt);
        // Deleting a null pointer does nothing, so this also holds when no main window was loaded.
        delete kl_main::Loaded();
        TrendTest::TearDown();
    }
};

QString markOf(kl_04& w, int row)
{
    vb::Variant v;
    w.vaSpread1->GetText(kl_04::kColMark, row, v);
    return v.toText();
}

}  // namespace print_not_started_test

using namespace print_not_started_test;

TEST_F(NoPrinterTest, PartialPrintKeepsEveryMarkAndSaysThatNoPrinterIsInstalled)
{
    makeTitle({{1, 12, QStringLiteral("東牟婁郡那智勝浦町"), 1, QStringLiteral("第1分科会"),
                QStringLiteral("相乗積にしない"), QStringLiteral("四捨五入")}});
    addSites(12, QStringLiteral("東牟婁郡那智勝浦町"), numberedSites(20));
    std::vector<std::tuple<QString, double, double>> memo;
    for (int i = 1; i <= 20; ++i) memo.emplace_back(QString::number(i), 100000.0 * i, 105000.0 * i);
    addMemo(12, QStringLiteral("東牟婁郡那智勝浦町"), memo);

    kl_04 w;
    // The form lives on the stack; with Qt's delete-on-close attribute set, closing it would
    // delete an object that was never allocated with new.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.Disp();
    w.ImNumber1[0]->setValue(12);
    w.ImText1[0]->setText(QStringLiteral("東牟婁郡那智勝浦町"));
    w.ImNumber1_Enter();
    ASSERT_EQ(w.vaSpread1->MaxRows(), 20);
    w.HandleToolbarCommand(QStringLiteral("ID_全ON"));
    // Row 20 alone is unmarked, so the checks below tell kept marks from marks that were all set
    // or all cleared.
    w.vaSpread1->SetText(kl_04::kColMark, 20, vb::Variant(QStringLiteral("0")));
    ui::script::reset();
    // The answer is queued before the command because the handler asks its question while it runs.
    ui::script::answer(ui::vbOK);  // 印刷を開始しても良いですか？
    w.HandleToolbarCommand(QStringLiteral("ID_部分印刷"));

    EXPECT_TRUE(MduPrint_V7::JobFailed());
    const std::vector<QString> prompts = ui::script::prompts();
    // Counts this text alone, whatever other prompts were recorded.
    EXPECT_EQ(std::count(prompts.begin(), prompts.end(),
                         QStringLiteral("印刷を開始できません。\r\nプリンタがインストールされていません。")),
              1);
    for (int r = 1; r <= 19; ++r) EXPECT_EQ(markOf(w, r), QStringLiteral("1")) << r;
    EXPECT_EQ(markOf(w, 20), QStringLiteral("0"));
}
