// The municipality merge and the site-number conversion keep what a single file's
// write kept: rows a killed run left saved in a file's log go with the file into the
// run, and each file the run replaces keeps the mode the user gave it (also through a
// link).

#include "rename_fixture.h"
#include "saved_in_log.h"

#include "kit/field_guard.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "rename/Kl_Rename.h"
#include "shell/kl_main.h"

#include <QApplication>
#include <QPointer>

#include <sys/stat.h>

namespace rename_rules_test {

namespace {

using namespace renamefixture;
using renaming::Kind;

const QString kMain = QStringLiteral("主テーブル");

class RenameRules : public RenameTest {
protected:
    void SetUp() override
    {
        RenameTest::SetUp();
        for (const auto& [site, serial] :
             {std::pair{QStringLiteral("A"), 1}, {QStringLiteral("B"), 2}, std::pair{QStringLiteral("C"), 3}})
            addSite(Key(101, QStringLiteral("中央区"), site, serial, 0), QString(), serial);
        addRow(101, Kind::MemoPrices, kMain, Key(101, QStringLiteral("中央区"), QStringLiteral("A"), 1, 0));
        addSite(port);
        jet::DatabasePtr slot;
        kelst::CreatePrefectureDatabase(1, prefectureFile(), slot, QFileInfo(prefectureFile()).fileName());
        slot.reset();
        for (const auto& [site, serial] :
             {std::pair{QStringLiteral("A"), 1}, {QStringLiteral("B"), 2}, std::pair{QStringLiteral("C"), 3}})
            addRowTo(prefectureFile(), kMain, Key(101, QStringLiteral("中央区"), site, serial, 0));
        addRowTo(prefectureFile(), kMain, port);
        w = new Kl_Rename;
        w->setAttribute(Qt::WA_DeleteOnClose);
    }
    void TearDown() override
    {
        if (w) delete w.data();
        QApplication::processEvents();
        delete kl_main::Loaded();
        RenameTest::TearDown();
    }
    // Every question answered OK.
    void merge()
    {
        for (int i = 0; i < 3; ++i) ui::script::answer(ui::vbOK);
        w->SSCommand1_Click(2);
        w->ImNumber1[17]->SetValue(101);
        w->GuardOf(17)->Settle();
        w->ImText1[13]->SetText(QStringLiteral("中央区"));
        w->ImNumber1[18]->SetValue(102);
        w->GuardOf(18)->Settle();
        w->ImText1[14]->SetText(QStringLiteral("東区"));
        w->CSCmdBtn1_Click(5);
    }
    // Site B-2 of 中央区 becomes B-7, and C-3 moves to 港区 as C-3.
    void convertSites()
    {
        w->ImNumber1[16]->SetValue(101);
        w->CSCmdBtn1_Click(2);
        for (int r = 1; r <= w->vaSpread1[1]->MaxRows(); ++r) {
            const QString site = w->Cell(1, 5, r);
            const auto set = [&](int col, const QString& text) {
                ASSERT_TRUE(w->vaSpread1[1]->SetText(col, r, vb::Variant(text)));
                w->vaSpread1_Change(1, col, r);
            };
            if (site == u"B") set(6, QStringLiteral("7"));
            if (site == u"C") {
                set(2, QStringLiteral("103"));
                set(3, QStringLiteral("港区"));
            }
        }
        ui::script::answer(ui::vbYes);
        w->CSCmdBtn1_Click(3);
    }

    const kelst::SiteKey port = Key(103, QStringLiteral("港区"), QStringLiteral("P"), 1, 0);
    QPointer<Kl_Rename> w;
};

enum class Pass { Merge, Sites };

// 中央区's site file holds saves of a run killed after them, made as the run begins
// (the window's own reads before it would take a log in): the merge carries them into
// 東区's file, the conversion keeps them in 中央区's.
TEST_F(RenameRules, RowsSavedInALogGoWithTheFile)
{
    for (Pass run : {Pass::Merge, Pass::Sites}) {
        SCOPED_TRACE(run == Pass::Merge ? "merge" : "sites");
        if (run == Pass::Sites) {
            // The merge took 中央区's files: they are made again.
            TearDown();
            SetUp();
        }
        // The saves reach the log as the run begins, after the window's own reads.
        ASSERT_TRUE(testsupport::makeSavedTable(file(101, Kind::SiteRecords)));
        ui::script::reset();
        {
            testsupport::SavesAtRunStart saves(file(101, Kind::SiteRecords));
            if (run == Pass::Merge) merge();
            else convertSites();
            EXPECT_TRUE(saves.done());
        }
        const QString into = file(run == Pass::Merge ? 102 : 101, Kind::SiteRecords);
        EXPECT_EQ(testsupport::savedRows(into), testsupport::savedRowsExpected());
        EXPECT_FALSE(QFileInfo(into + QStringLiteral("-wal")).size() > 0);
        EXPECT_FALSE(QFileInfo(file(101, Kind::SiteRecords) + QStringLiteral("-wal")).size() > 0);
    }
}

// Each file the run replaces keeps its mode: 東区's site file for the merge (which 中央区's
// replaces), 中央区's for the conversion; 0600, 0604, and a link to a 0600 file.
TEST_F(RenameRules, EachReplacedFileKeepsItsMode)
{
    struct State {
        const char* name;
        mode_t mode;
        bool link;
    };
    for (Pass run : {Pass::Merge, Pass::Sites})
        for (const State& state : {State{"0600", 0600, false}, State{"0604", 0604, false}, State{"link", 0600, true}}) {
            SCOPED_TRACE(std::string(run == Pass::Merge ? "merge " : "sites ") + state.name);
            TearDown();
            SetUp();
            const QString elsewhere = path(QStringLiteral("elsewhere"));
            ASSERT_TRUE(QDir().mkpath(elsewhere));
            if (run == Pass::Merge) addSite(Key(102, QStringLiteral("東区"), QStringLiteral("X"), 0, 0));
            const QString at = file(run == Pass::Merge ? 102 : 101, Kind::SiteRecords);
            QString real = at;
            if (state.link) {
                real = elsewhere + u'/' + QFileInfo(at).fileName();
                QFile::remove(real);
                ASSERT_TRUE(QFile::rename(at, real));
                ASSERT_TRUE(QFile::link(real, at));
            }
            ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), state.mode), 0);
            const QByteArray before = testsupport::readBytes(real);
            ui::script::reset();
            if (run == Pass::Merge) merge();
            else convertSites();
            EXPECT_NE(testsupport::readBytes(real), before);
            EXPECT_EQ(QFileInfo(at).isSymLink(), state.link);
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, state.mode);
        }
}

}  // namespace

}  // namespace rename_rules_test
