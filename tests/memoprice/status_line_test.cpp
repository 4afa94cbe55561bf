// The memo-price window's status line after the user switches municipality by typing
// its code and pressing Enter: it names the site the cursor stands on in the grid
// now shown, not a site of the municipality before.

#include "code_master.h"
#include "data_file_fixture.h"
#include "grid_cells.h"

#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "masters/code_pick_list.h"
#include "memoprice/kl_03.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "shell/kl_main.h"

#include <QApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QStatusBar>

namespace status_line_test {

using testsupport::cellText;

// Sets up a code master with two municipalities and lets a test add site files for them, so that a
// code typed into the window finds both a name and rows to show.
class StatusLineTest : public testsupport::DataFileTest {
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        useCodeFolder();
        kelst::State().CurrentPrefectureCode = 30;
        // Written only after the code folder and prefecture are set, at the path the pick list
        // itself gives. Each entry is line number, code and name.
        testsupport::WriteCodeMaster(
            3, kl_mst::PickListMasterPath(0),
            {{1, 101, QStringLiteral("千代田町")}, {2, 421, QStringLiteral("東牟婁郡那智勝浦町")}});
    }
    void TearDown() override
    {
        // Deleting a null pointer does nothing, so this also holds for a test that never brought
        // up the main window.
        delete kl_main::Loaded();
        DataFileTest::TearDown();
    }
    void addSites(double number, const QString& name, const QStringList& sites)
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
            rs->SetValue(QStringLiteral("標準宅地番号１"), 1.0);
            // The increment must come before the next line, which uses the same value as the
            // second site number. Two sites both called 千代田 thus become 1 － 1 and 1 － 2 and can be
            // told apart in the status line.
            rs->SetValue(QStringLiteral("整理番号"), ++serial);
            rs->SetValue(QStringLiteral("標準宅地番号２"), serial);
            rs->Update();
        }
    }
};

// The user clicks into the municipality code field, types the code over the old one
// and presses Enter.
void typeCodeAndEnter(QSpinBox* field, int code)
{
    // The events are sent straight to the field, so the window need not be shown or have the real
    // focus.
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(field, &in);
    // Without the selection the digits would be added to the code already there instead of
    // replacing it.
    field->selectAll();
    for (QChar c : QString::number(code)) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + c.digitValue(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(field, &enter);
}

}  // namespace status_line_test

using namespace status_line_test;

TEST_F(StatusLineTest, AfterASwitchByEnterItNamesTheSiteOfTheGridShown)
{
    addSites(101, QStringLiteral("千代田町"), {QStringLiteral("千代田"), QStringLiteral("千代田")});
    addSites(421, QStringLiteral("東牟婁郡那智勝浦町"), {QStringLiteral("那智勝浦"), QStringLiteral("那智勝浦")});
    kl_03 w;
    // The window lives on the stack, so Qt must not delete it when it closes.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.Disp();
    typeCodeAndEnter(w.ImNumber1[0], 101);
    // The name comes from the code master; together with the row count it shows that the switch
    // took place before the status line is judged.
    ASSERT_EQ(w.ImText1[0]->text(), QStringLiteral("千代田町"));
    ASSERT_EQ(w.vaSpread1->MaxRows(), 2);
    const int col = w.vaSpread1->ActiveCol();
    // The status line is the site label, a full-width colon and the heading of the cursor's
    // column.
    const QString head = QStringLiteral("：") + w.vaSpread1->HeaderText(col, 0);
    EXPECT_EQ(w.StatusBar1->currentMessage(), QStringLiteral("千代田 1 － 1") + head);

    typeCodeAndEnter(w.ImNumber1[0], 421);
    ASSERT_EQ(w.ImText1[0]->text(), QStringLiteral("東牟婁郡那智勝浦町"));
    ASSERT_EQ(cellText(w.vaSpread1, 3, w.vaSpread1->ActiveRow()), QStringLiteral("那智勝浦"));
    // The heading from the first switch is used again, so the cursor is also expected in the same
    // column after the second.
    EXPECT_EQ(w.StatusBar1->currentMessage(), QStringLiteral("那智勝浦 1 － 1") + head);
}
