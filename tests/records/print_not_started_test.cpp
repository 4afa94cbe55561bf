// The site-record print dialog when its job cannot start: it stays open with the
// user's choices, says why, and never says the print finished.

#include "records_fixture.h"

#include "print/print_job_state.h"
#include "program_windows.h"
#include "records/kl_prn_02.h"
#include "sites/kl_02.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace print_not_started_test {

using namespace recordsfixture;

const QString kNoPrinter = QStringLiteral("印刷を開始できません。\r\nプリンタがインストールされていません。");

class NoPrinterTest : public RecordSheetTest {
protected:
    void SetUp() override
    {
        RecordSheetTest::SetUp();
        app::RegisterProgramWindows();
        report::Control::setPrintToFile(QString());
        report::Control::setInstalledPrinters(QStringList{});
    }
    void TearDown() override
    {
        report::Control::setInstalledPrinters(std::nullopt);
        RecordSheetTest::TearDown();
    }
};

}  // namespace print_not_started_test

using namespace print_not_started_test;

TEST_F(NoPrinterTest, TheDialogStaysOpenAndNeverSaysItPrinted)
{
    // The municipality is one the prefecture's master holds: a command of the site
    // window runs nothing for a municipality code its master does not hold.
    QFile::remove(kelst::State().CodeFolder + QStringLiteral("/code_313.MDB"));
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_313.MDB"), 3,
                                   {{1, 201, QStringLiteral("中央区")},
                                    {2, 202, QStringLiteral("北区")},
                                    {3, 301, QStringLiteral("東牟婁郡那智勝浦町")}});
    const kelst::SiteKey key = Key(301, QStringLiteral("東牟婁郡那智勝浦町"), QStringLiteral("那智"), 5);
    addSite(key, {{QStringLiteral("所在地番"), vb::Variant(QStringLiteral("大字浜ノ宮５"))}});
    kl_02* w = open();
    enterKey(w, key);
    bool ran = false;
    ui::modal::drive([&](QWidget& shown) {
        auto& d = static_cast<kl_prn_02&>(shown);
        ran = true;
        d.Check1->setChecked(false);
        d.CSCmdBtn1[0]->click();  // 印刷開始 without a printer
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(d.Check1->isChecked());
        EXPECT_NE(d.Text1->text(), QStringLiteral("印刷終了しました！"));
        const std::vector<QString> p = ui::script::prompts();
        EXPECT_EQ(std::count(p.begin(), p.end(), kNoPrinter), 1);
        // With the printer there, the same button prints and closes the dialog.
        report::Control::setPrintToFile(path(QStringLiteral("printer.pdf")));
        d.CSCmdBtn1[0]->click();
        EXPECT_EQ(d.Text1->text(), QStringLiteral("印刷終了しました！"));
        EXPECT_FALSE(d.isVisible());
    });
    w->HandleToolbarCommand(QStringLiteral("ID_印刷"));
    EXPECT_TRUE(ran);
    EXPECT_EQ(pages.size(), 1u);
}
