// The grid dialogs opened through their static Open: shown modally, what the user
// chose comes back typed, and nothing of the dialog is left afterwards.

#include "grid/FrmRow.h"
#include "grid/FrmSort.h"
#include "grid/FrmSpreadCursor.h"
#include "grid/KAN_Cursol.h"
#include "platform/ini/ini.h"
#include "platform/ui/modal.h"
#include "test_support.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace dialog_opens_test {

namespace {

// Resets the modal script and the ini cache around each test, so queued answers, shown counts and
// cached settings do not pass from one test to the next.
class DialogOpenTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ui::modal::reset();
        ini::clearCache();
    }
    void TearDown() override
    {
        ui::modal::reset();
        AppTest::TearDown();
    }
    // Queues the user's part for the next dialog. It has to be called before Open, which returns
    // only once the dialog has been answered.
    template <class D>
    static void drive(std::function<void(D&)> f)
    {
        ui::modal::drive([f = std::move(f)](QWidget& w) {
            // The cast checks that the dialog shown is of the expected type. A failed ASSERT
            // leaves only this lambda, so f is then not run.
            auto* d = qobject_cast<D*>(&w);
            ASSERT_NE(d, nullptr);
            ASSERT_TRUE(d->isVisible());
            f(*d);
        });
    }
    // The top-level list also holds hidden widgets, so a dialog that was closed but not deleted
    // still makes this false.
    static bool noDialogLeft()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w)) return false;
        return true;
    }
};

TEST_F(DialogOpenTest, RowCount)
{
    drive<FrmRow>([](FrmRow& d) {
        d.ImNum0->setValue(3);
        d.cmdOK->click();
    });
    EXPECT_EQ(FrmRow::Open(), std::optional<int>(3));
    drive<FrmRow>([](FrmRow& d) {
        // The 4 is entered and then dropped: the close box gives no value, which keeps it apart
        // from an entered 0.
        d.ImNum0->setValue(4);
        d.close();
    });
    EXPECT_EQ(FrmRow::Open(), std::nullopt);
    EXPECT_EQ(ui::modal::shownCount(), 2);
    EXPECT_TRUE(noDialogLeft());
}

TEST_F(DialogOpenTest, CursorDirections)
{
    drive<FrmSpreadCursor>([](FrmSpreadCursor& d) {
        EXPECT_TRUE(d.OptCur[1]->isChecked());  // 1 preselects up
        // The option index is not the code: index 2 stands for code 5, the result expected below.
        d.OptCur[2]->click();
        d.CmdOK->click();
    });
    EXPECT_EQ(FrmSpreadCursor::Open(1), std::optional<int>(5));
    drive<FrmSpreadCursor>([](FrmSpreadCursor& d) {
        d.OptCur[0]->click();
        d.CmdCancel->click();
    });
    EXPECT_EQ(FrmSpreadCursor::Open(1), std::nullopt);
    // Clicking an option is the whole answer here, with no OK button to press. Open gives a plain
    // int, not an optional.
    drive<KAN_Cursol>([](KAN_Cursol& d) { d.Option1[1]->click(); });
    EXPECT_EQ(KAN_Cursol::Open(0), 1);
    EXPECT_EQ(ui::modal::shownCount(), 3);
    EXPECT_TRUE(noDialogLeft());
}

TEST_F(DialogOpenTest, SortKeys)
{
    const QStringList items = {"番号", "所在", "価格"};
    drive<FrmSort>([](FrmSort& d) {
        // The name must still be among the unused items, since first() needs a match. The add
        // button then appends it as an ascending key.
        d.Lst0->setCurrentItem(d.Lst0->findItems(QStringLiteral("価格"), Qt::MatchExactly).first());
        d.CsCmd[1]->click();
        d.cmdOK->click();
    });
    using Keys = std::vector<FrmSort::SortKey>;
    // The given key keeps its descending order and comes first; the one added in the dialog
    // follows.
    EXPECT_EQ(FrmSort::Open(items, {"所在"}, {false}),
              std::optional<Keys>(Keys{{QStringLiteral("所在"), false}, {QStringLiteral("価格"), true}}));
    drive<FrmSort>([](FrmSort& d) { d.close(); });
    EXPECT_EQ(FrmSort::Open(items, {"所在"}, {false}), std::nullopt);
    EXPECT_TRUE(noDialogLeft());
}

TEST_F(DialogOpenTest, SortKeysChosenFromAndStoredInTheSection)
{
    const QStringList items = {"番号", "所在", "価格"};
    const QString ini = path(QStringLiteral("ZkSystem.ini"));
    const QString section = QStringLiteral("並替");
    FrmSort::WriteStoredKeys(section, ini, {{QStringLiteral("所在"), false}});
    // The lists start with stale entries of unequal length, so the checks show that SplitKeys
    // replaces the contents rather than appending.
    QStringList names = {QStringLiteral("前の")};
    QList<bool> ascending = {true, true};
    FrmSort::SplitKeys(FrmSort::ReadStoredKeys(section, ini), names, ascending);
    EXPECT_EQ(names, QStringList{QStringLiteral("所在")});
    EXPECT_EQ(ascending, QList<bool>{false});

    drive<FrmSort>([](FrmSort& d) {
        d.Lst0->setCurrentItem(d.Lst0->findItems(QStringLiteral("価格"), Qt::MatchExactly).first());
        d.CsCmd[1]->click();
        d.cmdOK->click();
    });
    // Both the caller's lists and the section hold 所在 descending at this point; a choice made with
    // OK updates the two together.
    EXPECT_TRUE(FrmSort::ChooseStoredKeys(items, section, ini, names, ascending, nullptr));
    EXPECT_EQ(names, (QStringList{QStringLiteral("所在"), QStringLiteral("価格")}));
    EXPECT_EQ(ascending, (QList<bool>{false, true}));
    using Keys = std::vector<FrmSort::SortKey>;
    const Keys chosen{{QStringLiteral("所在"), false}, {QStringLiteral("価格"), true}};
    EXPECT_EQ(FrmSort::ReadStoredKeys(section, ini), chosen);

    // Closed: the lists and the stored keys stay.
    drive<FrmSort>([](FrmSort& d) { d.close(); });
    EXPECT_FALSE(FrmSort::ChooseStoredKeys(items, section, ini, names, ascending, nullptr));
    EXPECT_EQ(names, (QStringList{QStringLiteral("所在"), QStringLiteral("価格")}));
    EXPECT_EQ(FrmSort::ReadStoredKeys(section, ini), chosen);
    EXPECT_TRUE(noDialogLeft());
}

}  // namespace

}  // namespace dialog_opens_test
