// The maintenance windows open by name, as the data-file list's and the main
// menu's tools open them, modally, and close again.

#include "maintenance_fixture.h"

#include "kit/work_windows.h"
#include "maintenance/KAN_BAKREST.h"
#include "maintenance/KAN_COPY.h"
#include "maintenance/KL_DEL.h"
#include "maintenance/frmDlgFileRemake.h"
#include "program_windows.h"

#include <QFrame>
#include <QLabel>
#include <QSpinBox>

namespace windows_test {

namespace {

using maintfixture::MaintenanceTest;

// Each callback goes to ui::modal::drive before the matching OpenWorkWindow, because the window is
// modal and its state can only be checked while that call is still running.
TEST_F(MaintenanceTest, ToolsOpenEachWindowModallyByName)
{
    app::RegisterProgramWindows();
    QStringList seen;
    ui::modal::drive([&](QWidget& w) {
        auto* k = qobject_cast<KAN_BAKREST*>(&w);
        // A failed ASSERT leaves only this lambda, not the test. The name is then not added to
        // seen, so the list compared at the end differs too.
        ASSERT_NE(k, nullptr);
        EXPECT_FALSE(k->SSPanel3[1]->isHidden());
        EXPECT_EQ(k->Label3->text(), QStringLiteral("復  元"));
        // The flag is 1 only while the restore window is up; the check after OpenWorkWindow
        // returns expects 0 again.
        EXPECT_EQ(kelst::State().SiteBatchImportActive, 1);
        // The data file the list's active row names comes in through Open.
        EXPECT_EQ(k->DataFileNumber, 3);
        seen << w.objectName();
    });
    EXPECT_TRUE(
        app::OpenWorkWindow(QStringLiteral("KAN_BAKREST"), QStringLiteral("復 元"), QStringLiteral("KL_FILE"), 3));
    EXPECT_EQ(kelst::State().SiteBatchImportActive, 0);

    ui::modal::drive([&](QWidget& w) {
        auto* k = qobject_cast<KAN_COPY*>(&w);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->Kubun->text(), QStringLiteral("メモ価格"));
        // The 4 passed to OpenWorkWindow below has to arrive in the first number box.
        EXPECT_EQ(k->ImNumber1[0]->value(), 4);
        seen << w.objectName();
    });
    EXPECT_TRUE(app::OpenWorkWindow(QStringLiteral("KAN_COPY"), QStringLiteral("メモ価格"), 4, 0));

    ui::modal::drive([&](QWidget& w) { seen << w.objectName(); });
    EXPECT_TRUE(app::OpenWorkWindow(QStringLiteral("frmDlgFileRemake")));
    ui::modal::drive([&](QWidget& w) { seen << w.objectName(); });
    EXPECT_TRUE(app::OpenWorkWindow(QStringLiteral("KL_DEL"), -1));
    // The order counts as well as the names: one entry for each window, in the order they were
    // opened.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("KAN_BAKREST"), QStringLiteral("KAN_COPY"),
                                 QStringLiteral("frmDlgFileRemake"), QStringLiteral("KL_DEL")}));
}

}  // namespace

}  // namespace windows_test
