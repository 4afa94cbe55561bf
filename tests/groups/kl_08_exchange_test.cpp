// The site-group window and the group-record exchange it opens: the exchange writes
// the group file the window holds, so the window asks about its edits first and reads
// the municipality shown again afterwards; the next save keeps what was imported.

#include "grid_cells.h"
#include "groups_fixture.h"

#include "exchange/kl_fd2.h"
#include "groups/kl_08.h"
#include "kit/work_windows.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/modal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>

namespace kl_08_exchange_test {

using testsupport::columnTexts;

namespace {

using namespace groupsfixture;

class Kl08ExchangeTest : public GroupsTest {
protected:
    void SetUp() override
    {
        GroupsTest::SetUp();
        if (HasFatalFailure()) return;
        app::RegisterWorkWindow(QStringLiteral("kl_fd2"), &kl_fd2::Open);
        testsupport::WriteTitleFile(titleFile(), QStringLiteral("東京都"), 13, QStringLiteral("令和"), 6,
                                    {{12, QStringLiteral("中央区")}});
        std::vector<Site> sites;
        std::vector<Price> prices;
        for (int i = 1; i <= 4; ++i) {
            sites.push_back(Site{QString::number(i)});
            prices.push_back(Price{QString::number(i), 0, 0, 98000000.0 - i * 1000000});
        }
        writeSites(12, kName, sites);
        writePrices(12, kName, prices);
    }
    void TearDown() override
    {
        if (window) {
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            delete window;
        }
        app::UnregisterWorkWindow(QStringLiteral("kl_fd2"));
        GroupsTest::TearDown();
    }

    static inline const QString kName = QStringLiteral("中央区");
    QString place() const { return path(QStringLiteral("place")); }

    // The colleague's groups handed over as 012_8.txt at the place: site 2 the large
    // representative, 3 and 4 under it. Written through the exchange's own export.
    void handOverColleaguesGroups()
    {
        writeGroups(12, kName,
                    {Group{QStringLiteral("2"), 0, 0, 2, QStringLiteral("000001000000")},
                     Group{QStringLiteral("3"), 0, 0, 4, QStringLiteral("000001000001")},
                     Group{QStringLiteral("4"), 0, 0, 4, QStringLiteral("000001000002")}});
        QDir().mkpath(place());
        kl_fd2 exchange;
        exchange.load_kl_01();
        exchange.FD_Path->setText(place());
        exchange.CSCmdBtn1_Click(2);
        exchange.COPY_START();
        ASSERT_TRUE(QFileInfo::exists(place() + QStringLiteral("/012_8.txt")));
        QFile::remove(file(12, "8"));
        ui::script::reset();
    }

    void open()
    {
        window = new kl_08;
        window->Disp();
        window->ImNumber1[0]->setValue(12);
        window->ImText1[0]->setText(kName);
        window->CSCmdBtn1_Click(0);
        ui::script::reset();
    }

    void mark(int row, int n)
    {
        window->vaSpread1->ClearSelection();
        window->vaSpread1->SetCol(6);
        window->vaSpread1->SetRow(row);
        window->vaSpread1->Action(grid::kActionActiveCell);
        window->SetGroupClass(n);
    }
    QString cellText(int col, int row) const { return testsupport::cellText(window->vaSpread1, col, row); }
    int rowOf(const QString& site) const
    {
        return static_cast<int>(columnTexts(window->vaSpread1, 6).indexOf(site)) + 1;
    }

    // データ授受 from the window; the exchange imports what lies at the place when
    // `import` is set, and is left by 戻る. True when the exchange window came up.
    bool exchangeFromWindow(bool import)
    {
        bool shown = false;
        ui::modal::drive([&](QWidget& w) {
            auto* exchange = qobject_cast<kl_fd2*>(&w);
            if (!exchange) return;
            shown = true;
            if (import) {
                exchange->FD_Path->setText(place());
                exchange->CSCmdBtn1_Click(2);
                exchange->rest_start();
            }
            exchange->HandleToolbarCommand(QStringLiteral("ID_戻る"));
        });
        window->HandleToolbarCommand(QStringLiteral("ID_データ授受"));
        ui::modal::reset();
        return shown;
    }

    // The class stored for each site 1–4 (0: none, -1: no row).
    std::vector<double> storedClasses()
    {
        std::vector<double> out(4, -1);
        if (!QFileInfo::exists(file(12, "8"))) return out;
        for (const StoredRow& r : storedGroups(12))
            if (int n = r.site.toInt(); n >= 1 && n <= 4) out[static_cast<std::size_t>(n - 1)] = r.cls;
        return out;
    }

    kl_08* window = nullptr;
};

// The user's own groups before the exchange: none (no group file), or site 1 as the
// large representative (a group file). The edit before it: none, or site 1 marked
// as a key site, answered はい / いいえ when asked. Each time the colleague's groups
// are imported, then the user marks site 1 as a member site and saves: the import
// stays whole.
TEST_F(Kl08ExchangeTest, AnImportIntoTheMunicipalityShownIsWhatTheNextSaveKeeps)
{
    struct Case {
        const char* what;
        bool ownFile;
        bool edited;
        int answer;
    };
    for (const Case& c :
         {Case{"no group file, untouched", false, false, 0}, Case{"a group file, untouched", true, false, 0},
          Case{"a group file, edited, saved first", true, true, ui::vbYes},
          Case{"a group file, edited, edits dropped", true, true, ui::vbNo}}) {
        SCOPED_TRACE(c.what);
        handOverColleaguesGroups();
        if (c.ownFile) writeGroups(12, kName, {Group{QStringLiteral("1"), 0, 0, 2, QStringLiteral("000001000000")}});
        open();
        if (c.edited) mark(rowOf(QStringLiteral("1")), 1);
        if (c.answer != 0) ui::script::answer(c.answer);
        ASSERT_TRUE(exchangeFromWindow(true));
        const std::vector<QString> asked = ui::script::prompts();
        if (c.edited) {
            ASSERT_FALSE(asked.empty());
            EXPECT_EQ(asked[0], QStringLiteral("中央区を保存しますか？"));
            if (c.answer == ui::vbYes) {
                EXPECT_EQ(asked[1], QStringLiteral("中央区を保存しました！"));
            }
        } else {
            EXPECT_EQ(std::count(asked.begin(), asked.end(), QStringLiteral("中央区を保存しますか？")), 0);
        }
        // The window shows the imported groups, unchanged.
        EXPECT_EQ(window->GroupDirty(), 0);
        EXPECT_EQ(cellText(2, rowOf(QStringLiteral("2"))), QStringLiteral("●"));
        EXPECT_EQ(cellText(1, rowOf(QStringLiteral("1"))), QString());
        EXPECT_EQ(cellText(12, rowOf(QStringLiteral("2"))), QStringLiteral("000001000000"));
        if (!c.ownFile && !qEnvironmentVariableIsEmpty("KELST_SCREENSHOTS")) {
            // The window after the import, at the size of a small screen, for looking at.
            window->resize(1366, 768);
            window->show();
            const QString shot = qEnvironmentVariable("KELST_SCREENSHOTS") + QStringLiteral("/kl_08_imported.png");
            EXPECT_TRUE(window->grab().save(shot));
        }

        // An unrelated edit and 保存.
        mark(rowOf(QStringLiteral("1")), 4);
        ui::script::reset();
        window->CSCmdBtn1_Click(1);
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{"中央区を保存しました！"});
        EXPECT_EQ(storedClasses(), (std::vector<double>{4, 2, 4, 4}));
        const auto stored = storedGroups(12);
        const auto large =
            std::find_if(stored.begin(), stored.end(), [](const StoredRow& r) { return r.site == u"2"; });
        ASSERT_NE(large, stored.end());
        EXPECT_EQ(large->code, QStringLiteral("000001000000"));

        window->setAttribute(Qt::WA_DeleteOnClose, false);
        delete window;
        window = nullptr;
        QFile::remove(file(12, "8"));
        ui::script::reset();
    }
}

// Edits answered キャンセル: no exchange, the edits stay unsaved. An export after はい
// carries the saved edits, and the window still shows them afterwards.
TEST_F(Kl08ExchangeTest, CancelKeepsTheEditsAndAnExportCarriesTheSavedOnes)
{
    writeGroups(12, kName, {Group{QStringLiteral("1"), 0, 0, 2, QStringLiteral("000001000000")}});
    open();
    mark(rowOf(QStringLiteral("3")), 2);
    ui::script::answer(ui::vbCancel);
    EXPECT_FALSE(exchangeFromWindow(false));
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{"中央区を保存しますか？"});
    EXPECT_EQ(window->GroupDirty(), 1);
    EXPECT_EQ(storedClasses(), (std::vector<double>{2, -1, -1, -1}));

    ui::script::reset();
    ui::script::answer(ui::vbYes);
    ui::modal::drive([&](QWidget& w) {
        auto* exchange = qobject_cast<kl_fd2*>(&w);
        if (!exchange) return;
        QDir().mkpath(place());
        exchange->FD_Path->setText(place());
        exchange->CSCmdBtn1_Click(2);
        exchange->COPY_START();
        exchange->HandleToolbarCommand(QStringLiteral("ID_戻る"));
    });
    window->HandleToolbarCommand(QStringLiteral("ID_データ授受"));
    ui::modal::reset();
    EXPECT_EQ(storedClasses(), (std::vector<double>{2, 0, 2, 0}));
    EXPECT_EQ(window->GroupDirty(), 0);
    EXPECT_EQ(cellText(2, rowOf(QStringLiteral("3"))), QStringLiteral("●"));
    // The colleague reads what was exported: site 3 is a large representative there.
    QFile::remove(file(12, "8"));
    kl_fd2 reader;
    reader.load_kl_01();
    reader.FD_Path->setText(place());
    reader.CSCmdBtn1_Click(2);
    reader.rest_start();
    EXPECT_EQ(storedClasses(), (std::vector<double>{2, 0, 2, 0}));
}

}  // namespace

}  // namespace kl_08_exchange_test
