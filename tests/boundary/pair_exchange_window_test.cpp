// The boundary window and the pair exchange it opens: the exchange writes the pair
// file the window shows, so the window saves its edits first (and stays when they
// cannot be saved) and reads the municipality shown again afterwards; the next save
// keeps what was imported.

#include "boundary/kl_Ken_03.h"
#include "boundary/kl_ken_03_fd.h"
#include "grid_cells.h"

#include "boundary_fixture.h"

#include "platform/grid/spread_grid.h"
#include "platform/jet/open_observer.h"
#include "platform/text/cp932.h"

#include <QApplication>
#include <QLineEdit>

namespace pair_exchange_window_test {

using testsupport::shownText;
using testsupport::typeInCell;

namespace {

class PairExchangeWindowTest : public BoundaryTest {
protected:
    void SetUp() override
    {
        BoundaryTest::SetUp();
        addSite(101, QStringLiteral("千代田区"), QStringLiteral("A"), 1, 0,
                {{QStringLiteral("今回標準価格A"), 105000.0}});
        addSite(101, QStringLiteral("千代田区"), QStringLiteral("A'1"), 0, 0, {});
        addSite(102, QStringLiteral("中央区"), QStringLiteral("B"), 2, 0,
                {{QStringLiteral("今回標準価格A"), 100000.0}});
        w = std::make_unique<kl_Ken_03>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1366, 768);
        ui::script::answer(ui::vbNo);  // no rebuild of the prefecture file
        w->Disp();
        QApplication::processEvents();
        w->ImNumber1_0->setText(QStringLiteral("101"));
        ui::script::answer(ui::vbYes);
        w->CSCmdBtn1_Click();
        // The colleague's pair of 千代田区 at the exchange place.
        QDir().mkpath(place());
        ASSERT_TRUE(testsupport::writeBytes(
            place() + QStringLiteral("/kl_ken_03_101.txt"),
            text::toCp932(QStringLiteral(
                "1\r\n13,\"東京都\",1,101,\"千代田区\",\"A\",1,0,102,\"中央区\",\"B\",2,0,\"同僚の調整\"\r\n"))));
        ui::script::reset();
    }
    void TearDown() override
    {
        w.reset();
        BoundaryTest::TearDown();
    }
    QString place() const { return path(QStringLiteral("media")); }
    void type(int col, int row, const QString& text) { typeInCell(w->vaSpread1, col, row, text); }
    QString cell(int col, int row) { return shownText(w->vaSpread1, col, row); }

    // データ授受; the exchange imports 千代田区 from the place when `import` is set and
    // is left by 戻る. True when it came up.
    bool exchangeThroughTheWindow(bool import)
    {
        bool shown = false;
        ui::modal::drive([&](QWidget& shownWindow) {
            auto* exchange = qobject_cast<kl_ken_03_fd*>(&shownWindow);
            if (!exchange) return;
            shown = true;
            if (!import) return exchange->HandleToolbarCommand(QStringLiteral("ID_戻る"));
            exchange->FD_Path->setText(place());
            exchange->vaSpread1->SetText(1, 1, vb::Variant(QStringLiteral("1")));
            ui::script::answer(ui::vbOK);
            exchange->rest_start();
            exchange->HandleToolbarCommand(QStringLiteral("ID_戻る"));
        });
        w->HandleToolbarCommand(QStringLiteral("ID_データ授受"));
        ui::modal::reset();
        return shown;
    }

    std::unique_ptr<kl_Ken_03> w;
};

// Edited and not saved, or untouched: the edits are saved first, the import replaces
// 千代田区's pairs, the window shows the imported pair, and an unrelated edit saved
// after keeps it.
TEST_F(PairExchangeWindowTest, AnImportIntoTheMunicipalityShownIsWhatTheNextSaveKeeps)
{
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited);
        if (edited) {
            type(7, 1, QStringLiteral("A'1"));
            type(28, 1, QStringLiteral("自分の調整"));
        }
        ASSERT_TRUE(exchangeThroughTheWindow(true));
        EXPECT_EQ(storedPairs(QStringLiteral("市町村№A = 101")),
                  QStringList{QStringLiteral("13|101|1|A|1|102|B|2|同僚の調整|<null>")});
        EXPECT_EQ(w->BoundaryDirty, 0);
        EXPECT_EQ(cell(7, 1), QStringLiteral("A"));
        EXPECT_EQ(cell(28, 1), QStringLiteral("同僚の調整"));
        EXPECT_EQ(w->vaSpread1->MaxRows(), 2);  // the pair and the entry row

        type(28, 1, QStringLiteral("同僚の調整・確認済"));
        ASSERT_TRUE(w->SaveBoundaryPairs(false));
        const QStringList stored = storedPairs(QStringLiteral("市町村№A = 101"));
        ASSERT_EQ(stored.size(), 1);
        EXPECT_TRUE(stored[0].startsWith(QStringLiteral("13|101|1|A|1|102|B|2|同僚の調整・確認済|")))
            << stored[0].toStdString();
    }
}

// Edits the pair file cannot take: the exchange does not open and the edits stay.
TEST_F(PairExchangeWindowTest, EditsThatCannotBeSavedKeepTheExchangeClosed)
{
    type(7, 1, QStringLiteral("A'1"));
    type(28, 1, QStringLiteral("自分の調整"));
    ASSERT_TRUE(w->SaveBoundaryPairs(false));
    type(28, 1, QStringLiteral("未保存の調整"));
    const QByteArray before = testsupport::readBytes(pairFile());
    // The system refuses the pair file for writing (its permission taken away).
    jet::SetFileConditions([](const QString& p) {
        return p.endsWith(QStringLiteral("kl_ken_03.mdb"), Qt::CaseInsensitive) ? jet::FileCondition::WriteRefused
                                                                                : jet::FileCondition::AsIs;
    });
    ui::script::reset();
    const bool opened = exchangeThroughTheWindow(false);
    jet::SetFileConditions({});
    EXPECT_FALSE(opened);
    EXPECT_FALSE(ui::script::prompts().empty());
    EXPECT_EQ(testsupport::readBytes(pairFile()), before);
    EXPECT_EQ(w->BoundaryDirty, -1);
    EXPECT_EQ(cell(7, 1), QStringLiteral("A'1"));
    EXPECT_EQ(cell(28, 1), QStringLiteral("未保存の調整"));
}

}  // namespace

}  // namespace pair_exchange_window_test
