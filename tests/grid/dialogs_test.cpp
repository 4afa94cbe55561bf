// The shared grid dialogs, answered through the scripted modal display: each test
// queues what the user does in the dialog and checks what Disp and the properties
// give back, and what is left in the settings files.

#include "common/settings_files.h"
#include "grid/FrmFind.h"
#include "grid/FrmRow.h"
#include "grid/FrmSort.h"
#include "grid/FrmSpreadCursor.h"
#include "grid/KAN_Cursol.h"
#include "platform/ini/ini.h"
#include "platform/ui/modal.h"
#include "test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

namespace dialogs_test {

namespace {

class DialogTest : public testsupport::AppTest {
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
};

void key(QWidget* target, int k, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

void type(QWidget* target, const QString& text)
{
    for (QChar ch : text)
        key(target, ch.isDigit() ? Qt::Key_0 + ch.digitValue() : (ch == u'-' ? Qt::Key_Minus : Qt::Key_A), QString(ch));
}

template <class D>
void drive(std::function<void(D&)> f)
{
    ui::modal::drive([f](QWidget& w) { f(static_cast<D&>(w)); });
}

// ------------------------------------------------------------ cursor direction

TEST_F(DialogTest, CursorDirectionPreselectsAndReturnsTheCode)
{
    struct Case {
        int given;
        int expected;
    };
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{5, 5}, Case{4, 2}, Case{0, 2}, Case{-1, 2}}) {
        FrmSpreadCursor dlg;
        drive<FrmSpreadCursor>([](FrmSpreadCursor& d) { d.CmdOK->click(); });
        EXPECT_EQ(dlg.Disp(c.given), 1) << c.given;
        EXPECT_EQ(dlg.CursorDirect(), c.expected) << c.given;
    }
    // Another option, then cancel: 2, and the option still reads.
    FrmSpreadCursor dlg;
    drive<FrmSpreadCursor>([](FrmSpreadCursor& d) {
        d.OptCur[2]->click();
        d.CmdCancel->click();
    });
    EXPECT_EQ(dlg.Disp(1), 2);
    EXPECT_EQ(dlg.CursorDirect(), 5);
    // The close box hides the dialog with 2 and keeps the option.
    drive<FrmSpreadCursor>([](FrmSpreadCursor& d) {
        d.OptCur[0]->click();
        d.close();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(dlg.Disp(2), 2);
    EXPECT_EQ(dlg.CursorDirect(), 3);
}

TEST_F(DialogTest, CursorDirectionKeepsItsPlace)
{
    {
        FrmSpreadCursor dlg;
        dlg.move(40, 60);
        drive<FrmSpreadCursor>([](FrmSpreadCursor& d) { d.CmdOK->click(); });
        dlg.Disp(2);
    }
    const QString file = appFolder() + QStringLiteral("/WindowPos.ini");
    EXPECT_FALSE(ZkGlobal::ReadIniString("FrmSpreadCursor", "FormTop", file).isEmpty());
    EXPECT_EQ(ZkGlobal::ReadIniString("FrmSpreadCursor", "FormState", file), "0");
    // A fixed dialog keeps its own size: no width or height stored.
    EXPECT_EQ(ZkGlobal::ReadIniString("FrmSpreadCursor", "FormWidth", file), "");
    FrmSpreadCursor again;
    EXPECT_EQ(again.pos(), QPoint(40, 60));
}

TEST_F(DialogTest, CursorDownOrRight)
{
    {
        KAN_Cursol dlg;
        EXPECT_EQ(dlg.Disp(1), 1);  // closed at once
    }
    {
        KAN_Cursol dlg;
        drive<KAN_Cursol>([](KAN_Cursol& d) {
            EXPECT_TRUE(d.Option1[1]->isChecked());
            d.Option1[0]->click();
        });
        EXPECT_EQ(dlg.Disp(1), 0);
    }
    {
        KAN_Cursol dlg;
        drive<KAN_Cursol>([](KAN_Cursol& d) { d.Option1[1]->click(); });
        EXPECT_EQ(dlg.Disp(0), 1);
    }
}

// ------------------------------------------------------------ row count

TEST_F(DialogTest, RowCount)
{
    {
        FrmRow dlg;
        drive<FrmRow>([](FrmRow& d) { d.cmdOK->click(); });
        EXPECT_EQ(dlg.Disp(), 1);
        EXPECT_EQ(dlg.EntryRow(), 0);
        EXPECT_EQ(dlg.windowTitle(), "行数指定");
    }
    {
        // Typed, then Enter: OK is the default button.
        FrmRow dlg;
        drive<FrmRow>([](FrmRow& d) {
            d.ImNum0->setFocus();
            type(d.ImNum0, "250");
            key(d.ImNum0, Qt::Key_Return, "\r");
        });
        EXPECT_EQ(dlg.Disp(), 1);
        EXPECT_EQ(dlg.EntryRow(), 250);
    }
    {
        // Esc does nothing (no cancel button); the close box gives 2.
        FrmRow dlg;
        drive<FrmRow>([](FrmRow& d) {
            key(&d, Qt::Key_Escape);
            EXPECT_TRUE(d.isVisible());
            d.close();
        });
        EXPECT_EQ(dlg.Disp(), 2);
    }
    {
        // No number above 99999, none below 0; each opening starts at 0.
        FrmRow dlg;
        drive<FrmRow>([](FrmRow& d) {
            type(d.ImNum0, "123456");
            d.cmdOK->click();
        });
        EXPECT_EQ(dlg.Disp(), 1);
        EXPECT_LE(dlg.EntryRow(), 99999);
        EXPECT_GE(dlg.EntryRow(), 12345);
        drive<FrmRow>([](FrmRow& d) {
            EXPECT_EQ(d.EntryRow(), 0);
            type(d.ImNum0, "-7");
            d.cmdCancel->click();
        });
        EXPECT_EQ(dlg.Disp(), 2);
        EXPECT_GE(dlg.EntryRow(), 0);
    }
}

// ------------------------------------------------------------ find

struct RecordingOwner : FrmFindOwner {
    int highlights = 0;
    struct Seen {
        QString text;
        int direct, area, match;
    };
    std::vector<Seen> searches;
    void DispHighlightBar() override { ++highlights; }
    void SearchValue(FrmFind& d) override
    {
        searches.push_back({d.SearchString(), d.SearchDirect(), d.SearchArea(), d.MatchJyoken()});
    }
};

TEST_F(DialogTest, FindDialogCutsNoCaption)
{
    RecordingOwner owner;
    FrmFind dlg;
    drive<FrmFind>([](FrmFind& d) {
        // Every caption and list text gets the width it needs, inside the dialog.
        for (QWidget* w : d.findChildren<QWidget*>()) {
            if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLabel*>(w) && !qobject_cast<QComboBox*>(w))
                continue;
            SCOPED_TRACE(w->objectName().toStdString() + " " + w->property("text").toString().toStdString());
            EXPECT_GE(w->width(), w->sizeHint().width());
            EXPECT_TRUE(d.rect().contains(w->geometry())) << "outside the dialog";
        }
    });
    dlg.Disp(&owner, appFolder(), QStringLiteral("タイトル検索"));
}

TEST_F(DialogTest, FindFirstUseDefaultsAndCallsTheOwner)
{
    RecordingOwner owner;
    FrmFind dlg;
    drive<FrmFind>([](FrmFind& d) {
        EXPECT_EQ(d.Cbo1->currentText(), "下へ");
        EXPECT_EQ(d.Cbo0->currentText(), "現在の列");
        EXPECT_FALSE(d.Chk0->isChecked());
        EXPECT_EQ(d.windowTitle(), "検索");
        d.ImTxt0->setText("横浜");
        key(d.ImTxt0, Qt::Key_Return, "\r");  // Enter searches
        d.cmdOK->click();
        EXPECT_TRUE(d.isVisible());  // stays open
        key(&d, Qt::Key_Escape);     // Esc closes
    });
    EXPECT_EQ(dlg.Disp(&owner, appFolder(), QString()), 2);
    EXPECT_EQ(owner.highlights, 1);
    ASSERT_EQ(owner.searches.size(), 2u);
    EXPECT_EQ(owner.searches[0].text, "横浜");
    EXPECT_EQ(owner.searches[0].direct, 1);
    EXPECT_EQ(owner.searches[0].area, 0);
    EXPECT_EQ(owner.searches[0].match, 0);

    // Close box after a search: 1.
    drive<FrmFind>([](FrmFind& d) {
        d.cmdOK->click();
        d.close();
    });
    EXPECT_EQ(dlg.Disp(&owner, appFolder(), QStringLiteral("タイトル検索")), 1);
    EXPECT_EQ(dlg.windowTitle(), "タイトル検索");
}

TEST_F(DialogTest, FindOptionsRoundTripInTheOwnersFolder)
{
    const QString folder = path("data");
    QDir().mkpath(folder);
    RecordingOwner owner;
    {
        FrmFind dlg;
        drive<FrmFind>([](FrmFind& d) {
            d.Cbo1->setCurrentIndex(0);  // 上へ
            d.Cbo0->setCurrentIndex(1);  // 全体
            d.Chk0->setChecked(true);
            d.ImTxt0->setText("x");
            d.cmdOK->click();
            d.cmdCancel->click();
        });
        EXPECT_EQ(dlg.Disp(&owner, folder, QString()), 2);
        ASSERT_EQ(owner.searches.size(), 1u);
        EXPECT_EQ(owner.searches[0].direct, 0);
        EXPECT_EQ(owner.searches[0].area, 1);
        EXPECT_EQ(owner.searches[0].match, 1);
    }  // unloaded: options written
    const QString file = folder + QStringLiteral("/ZkSystem.ini");
    EXPECT_EQ(ZkGlobal::ReadIniString("SearchDirect", "FrmFind", file), "上へ");
    EXPECT_EQ(ZkGlobal::ReadIniString("SearchArea", "FrmFind", file), "全体");
    EXPECT_EQ(ZkGlobal::ReadIniString("Match", "FrmFind", file), "1");
    // Not in the application folder.
    EXPECT_EQ(ZkGlobal::ReadIniString("Match", "FrmFind", appFolder() + "/ZkSystem.ini"), "");

    // Read back, the folder given with a trailing separator; the text starts empty.
    FrmFind dlg;
    drive<FrmFind>([](FrmFind& d) {
        EXPECT_EQ(d.Cbo1->currentText(), "上へ");
        EXPECT_EQ(d.Cbo0->currentText(), "全体");
        EXPECT_TRUE(d.Chk0->isChecked());
        EXPECT_EQ(d.ImTxt0->text(), "");
        d.cmdCancel->click();
    });
    dlg.Disp(&owner, folder + QStringLiteral("/"), QString());

    // A stored text that matches no entry leaves no choice: the properties give 0.
    ZkGlobal::WriteIniString("SearchDirect", "FrmFind", file, "斜め");
    FrmFind odd;
    drive<FrmFind>([](FrmFind& d) {
        EXPECT_EQ(d.Cbo1->currentIndex(), -1);
        EXPECT_EQ(d.SearchDirect(), 0);
        d.cmdCancel->click();
    });
    odd.Disp(&owner, folder, QString());
}

// ------------------------------------------------------------ sort keys

QStringList itemNames(const FrmSort& d)
{
    QStringList out;
    for (int i = 0; i < d.Lst0->count(); ++i) out << d.Lst0->item(i)->text();
    return out;
}

QStringList keyRows(const FrmSort& d)
{
    QStringList out;
    for (int i = 0; i < d.Lve0->topLevelItemCount(); ++i)
        out << d.Lve0->topLevelItem(i)->text(0) + u':' + d.Lve0->topLevelItem(i)->text(1);
    return out;
}

void selectItem(FrmSort& d, const QString& name)
{
    d.Lst0->setCurrentItem(d.Lst0->findItems(name, Qt::MatchExactly).first());
}

void selectKeys(FrmSort& d, const QList<int>& rows)
{
    d.Lve0->clearSelection();
    for (int r : rows) d.Lve0->topLevelItem(r)->setSelected(true);
    if (!rows.isEmpty()) d.Lve0->setCurrentItem(d.Lve0->topLevelItem(rows.first()), 0, QItemSelectionModel::NoUpdate);
}

TEST_F(DialogTest, SortKeysAreBuiltAndReadBack)
{
    const QStringList items = {"番号", "所在", "価格", "地積", "用途"};
    FrmSort dlg;
    drive<FrmSort>([&](FrmSort& d) {
        EXPECT_EQ(d.windowTitle(), "並び替え指定");
        EXPECT_EQ(itemNames(d), items);
        EXPECT_EQ(d.Lve0->topLevelItemCount(), 0);
        EXPECT_TRUE(d.Lst0->selectedItems().isEmpty());
        // Adds take the following items in turn.
        selectItem(d, "所在");
        d.CsCmd[1]->click();
        d.CsCmd[1]->click();
        EXPECT_EQ(keyRows(d), (QStringList{"所在:昇順", "価格:昇順"}));
        EXPECT_EQ(itemNames(d), (QStringList{"番号", "地積", "用途"}));
        // The clicked key's panel and its order.
        d.Lve0->setCurrentItem(d.Lve0->topLevelItem(1));
        emit d.Lve0->itemClicked(d.Lve0->topLevelItem(1), 0);
        EXPECT_EQ(d.ImTxt0->text(), "価格");
        d.Opt[1]->click();
        EXPECT_EQ(keyRows(d), (QStringList{"所在:昇順", "価格:降順"}));
        // Up on the first key changes nothing; up on the second swaps them.
        selectKeys(d, {0});
        d.CsCmd[3]->click();
        EXPECT_EQ(keyRows(d), (QStringList{"所在:昇順", "価格:降順"}));
        selectKeys(d, {1});
        d.CsCmd[3]->click();
        EXPECT_EQ(keyRows(d), (QStringList{"価格:降順", "所在:昇順"}));
        // Down on the last key changes nothing.
        selectKeys(d, {1});
        d.CsCmd[4]->click();
        EXPECT_EQ(keyRows(d), (QStringList{"価格:降順", "所在:昇順"}));
        d.cmdOK->click();
    });
    EXPECT_EQ(dlg.Disp(items, {}, {}), 1);
    ASSERT_EQ(dlg.SortKomokuCnt(), 2);
    EXPECT_EQ(dlg.SortKomoku(1), "価格");
    EXPECT_FALSE(dlg.SortAsc(1));
    EXPECT_EQ(dlg.SortKomoku(2), "所在");
    EXPECT_TRUE(dlg.SortAsc(2));
}

TEST_F(DialogTest, SortKeysRemovedReturnToTheirPlace)
{
    const QStringList items = {"A", "B", "C", "D", "B"};
    FrmSort dlg;
    drive<FrmSort>([&](FrmSort& d) {
        // Current keys: B descending, an unknown key, D.
        EXPECT_EQ(itemNames(d), (QStringList{"A", "C", "B"}));
        EXPECT_EQ(keyRows(d), (QStringList{"B:降順", "Z:昇順", "D:昇順"}));
        // Several selected: all are removed; each returns to its own place.
        selectKeys(d, {0, 2});
        d.CsCmd[2]->click();
        EXPECT_EQ(itemNames(d), (QStringList{"A", "B", "C", "D", "B"}));
        EXPECT_EQ(keyRows(d), (QStringList{"Z:昇順"}));
        // The unknown key disappears from both lists.
        selectKeys(d, {0});
        d.CsCmd[2]->click();
        EXPECT_EQ(d.Lve0->topLevelItemCount(), 0);
        EXPECT_EQ(itemNames(d), (QStringList{"A", "B", "C", "D", "B"}));
        // Either "B" marks the first one used.
        d.Lst0->setCurrentRow(4);
        d.CsCmd[1]->click();
        EXPECT_EQ(itemNames(d), (QStringList{"A", "C", "D", "B"}));
        d.close();  // close box: result 2
    });
    EXPECT_EQ(dlg.Disp(items, {"B", "Z", "D"}, {false, true, true}), 2);

    // OK with every key removed gives a count of 0.
    FrmSort again;
    drive<FrmSort>([&](FrmSort& d) {
        selectKeys(d, {0});
        d.CsCmd[2]->click();
        d.cmdOK->click();
    });
    EXPECT_EQ(again.Disp(items, {"A"}, {true}), 1);
    EXPECT_EQ(again.SortKomokuCnt(), 0);
}

}  // namespace

}  // namespace dialogs_test
