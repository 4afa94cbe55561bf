// The municipality pick list of the analysis windows: the entry of the number field
// fills and shows it, the Page keys move the choice, a double click takes the line's
// own code, and Enter looks the name of a changed number up.

#include "masters/code_pick_list.h"
#include "masters/code_pair.h"
#include "masters/pick_list_placement.h"

#include "common/paths.h"
#include "master_fixtures.h"
#include "masters_fixture.h"
#include "platform/ui/message.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "key_events.h"

#include <QSpinBox>
#include "platform/grid/spread_grid.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace code_pick_list_test {

namespace {

class CodePickListTest : public masters_test::MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        kelst::State().CurrentPrefectureCode = 13;
        window.resize(800, 600);
        number = new QSpinBox(&window);
        number->setRange(0, 999);
        name = new QLineEdit(&window);
        name->setGeometry(100, 10, 150, 24);
        list = new QListWidget(&window);
        picker = new kl_mst::CodePickList(&window, number, name, list);
        QObject::connect(picker, &kl_mst::CodePickList::enterPressed, [this] { ++enters; });
        QObject::connect(picker, &kl_mst::CodePickList::chosen, [this] { ++chosen; });
        ui::script::reset();
    }
    QString master() const { return kelst::State().CodeFolder + QStringLiteral("/code_313.MDB"); }
    void makeMaster(int count)
    {
        std::vector<masterfixtures::CodeRow> rows;
        for (int i = 1; i <= count; ++i) rows.push_back({double(i), double(100 + i), QStringLiteral("市%1").arg(i)});
        masterfixtures::MakeCodeMaster(master(), 3, rows);
    }
    void focusIn(QWidget* w, Qt::FocusReason reason = Qt::TabFocusReason)
    {
        QFocusEvent in(QEvent::FocusIn, reason);
        QApplication::sendEvent(w, &in);
    }
    void focusOut(QWidget* w, Qt::FocusReason reason)
    {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(w, &out);
    }
    void key(int k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(number, &press);
    }

    QWidget window;
    QSpinBox* number = nullptr;
    QLineEdit* name = nullptr;
    QListWidget* list = nullptr;
    kl_mst::CodePickList* picker = nullptr;
    int enters = 0;
    int chosen = 0;
};

TEST_F(CodePickListTest, MasterPathsByIndex)
{
    const QString folder = ZkGlobal::AddTrailingBackslash(kelst::State().CodeFolder);
    EXPECT_EQ(kl_mst::PickListMasterPath(0), folder + QStringLiteral("code_313.MDB"));
    EXPECT_EQ(kl_mst::PickListMasterPath(1), folder + QStringLiteral("code_413.MDB"));
    EXPECT_EQ(kl_mst::PickListMasterPath(2), QString());
}

TEST_F(CodePickListTest, EnteringTheFieldShowsTheListAndPageKeysMoveByTwentyFive)
{
    makeMaster(30);
    EXPECT_TRUE(list->isHidden());
    number->setValue(7);
    focusIn(number);
    EXPECT_EQ(picker->Owner(), 0);
    EXPECT_EQ(picker->EnteredNumber(), 7);
    ASSERT_EQ(list->count(), 30);
    EXPECT_FALSE(list->isHidden());
    // Below the number field the user entered and its name field, from the number's left.
    EXPECT_EQ(list->geometry().topLeft(), QPoint(0, 34));
    // Page Up goes 25 down the list, at most to the last; Page Down 25 up, at least
    // to the first; from no choice Page Up lands on the 25th entry.
    const struct {
        int from;
        int key;
        int to;
    } cases[] = {{-1, Qt::Key_PageUp, 24},
                 {9, Qt::Key_PageUp, 29},
                 {9, Qt::Key_PageDown, 0},
                 {28, Qt::Key_PageDown, 3},
                 {2, Qt::Key_PageUp, 27}};
    for (const auto& c : cases) {
        list->setCurrentRow(c.from);
        key(c.key);
        EXPECT_EQ(list->currentRow(), c.to) << c.from << " " << c.key;
    }
    // Enter runs the window's action for a code the master holds (one it lacks is said
    // by the field and runs nothing).
    number->setValue(107);
    key(Qt::Key_Return);
    key(Qt::Key_Enter);
    EXPECT_EQ(enters, 2);
    EXPECT_TRUE(ui::script::prompts().empty());
    // The name field hides the list.
    focusIn(name);
    EXPECT_TRUE(list->isHidden());
}

TEST_F(CodePickListTest, TheFocusComingBackAfterAMessageDoesNotRefill)
{
    makeMaster(3);
    focusIn(number);
    EXPECT_EQ(picker->EnteredNumber(), 0);
    number->setValue(5);
    focusOut(number, Qt::ActiveWindowFocusReason);
    focusIn(number, Qt::ActiveWindowFocusReason);
    EXPECT_EQ(picker->EnteredNumber(), 0);
    focusOut(number, Qt::TabFocusReason);
    focusIn(number);
    EXPECT_EQ(picker->EnteredNumber(), 5);
}

// The window put the focus into the field: no list. A click into the field is the
// user going there: the list shows, and a number typed before is still taken when
// the field is left.
TEST_F(CodePickListTest, AClickIntoTheFieldTheWindowFocusedShowsTheList)
{
    makeMaster(3);
    auto* other = new QLineEdit(&window);
    other->setGeometry(300, 10, 80, 24);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    picker->FocusWithoutOpening();
    QCoreApplication::processEvents();
    ASSERT_TRUE(number->hasFocus());
    EXPECT_TRUE(list->isHidden());
    number->clear();
    for (const QChar d : QStringLiteral("102")) testsupport::key(number, Qt::Key_0 + d.digitValue(), QString(d));
    testsupport::click(number->findChild<QLineEdit*>());
    QCoreApplication::processEvents();
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{});
    // A click with the list shown keeps it.
    testsupport::click(number->findChild<QLineEdit*>());
    EXPECT_TRUE(list->isVisible());
    other->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(name->text(), QStringLiteral("市2"));
    EXPECT_TRUE(list->isHidden());
}

TEST_F(CodePickListTest, DoubleClickTakesTheCodeOfTheLineDespiteGapsInTheRows)
{
    masterfixtures::MakeCodeMaster(
        master(), 3,
        {{1, 101, QStringLiteral("千代田区")}, {2, 102, QStringLiteral("中央区")}, {4, 104, QStringLiteral("新宿区")}});
    // No choice open: nothing is taken.
    list->addItem(QStringLiteral("  999|外"));
    list->setCurrentRow(0);
    picker->Choose();
    EXPECT_EQ(number->value(), 0);
    EXPECT_EQ(chosen, 0);

    focusIn(number);
    ASSERT_EQ(list->count(), 3);
    list->setCurrentRow(2);
    emit list->itemDoubleClicked(list->item(2));
    EXPECT_EQ(number->value(), 104);
    EXPECT_EQ(name->text(), QStringLiteral("新宿区"));
    EXPECT_EQ(picker->EnteredNumber(), 104);
    EXPECT_TRUE(list->isHidden());
    EXPECT_EQ(chosen, 1);
}

// The chosen municipality stands as a typed one: the field takes it (and the window
// loads it) when it is left or Enter is pressed, not at the double click.
TEST_F(CodePickListTest, AChoiceIsTakenWhenTheFieldIsLeftOrEnterIsPressed)
{
    makeMaster(3);
    std::vector<double> taken;
    QObject::connect(picker->Field(), &kl_mst::CodeField::taken, [&taken](double code) { taken.push_back(code); });
    picker->Field()->SetPair(101, QStringLiteral("市1"));
    for (const char* how : {"leave", "Enter"}) {
        SCOPED_TRACE(how);
        taken.clear();
        focusIn(number);
        list->setCurrentRow(2);
        emit list->itemDoubleClicked(list->item(2));
        EXPECT_EQ(number->value(), 103);
        EXPECT_EQ(name->text(), QStringLiteral("市3"));
        EXPECT_TRUE(taken.empty());
        if (std::string(how) == "leave") focusOut(number, Qt::TabFocusReason);
        else key(Qt::Key_Return);
        EXPECT_EQ(taken, std::vector<double>{103});
        EXPECT_EQ(name->text(), QStringLiteral("市3"));
        picker->Field()->SetPair(101, QStringLiteral("市1"));
    }
}

TEST_F(CodePickListTest, EnterLooksUpAChangedNumberWhetherOrNotTheListWasOpened)
{
    makeMaster(3);
    number->setValue(101);
    name->setText(QStringLiteral("手書き"));
    // Never entered (the window put the focus in itself): the number is still looked up.
    EXPECT_TRUE(picker->LookUpTypedNumber());
    EXPECT_EQ(name->text(), QStringLiteral("市1"));
    name->setText(QStringLiteral("手書き"));
    focusIn(number);
    EXPECT_FALSE(picker->LookUpTypedNumber());  // the number it had
    EXPECT_EQ(name->text(), QStringLiteral("手書き"));
    number->setValue(103);
    EXPECT_TRUE(picker->LookUpTypedNumber());
    EXPECT_EQ(name->text(), QStringLiteral("市3"));
    number->setValue(150);
    EXPECT_TRUE(picker->LookUpTypedNumber());
    EXPECT_EQ(name->text(), QString());  // not in the master; the look-up itself says nothing
    EXPECT_TRUE(ui::script::prompts().empty());
    number->setValue(151);
    EXPECT_FALSE(picker->Commit());  // Commit says it
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{kl_mst::UnknownCodeText(kl_mst::CodeKind::Municipality, 151)});
    picker->Close();
    number->setValue(102);
    EXPECT_TRUE(picker->LookUpTypedNumber());
    EXPECT_EQ(name->text(), QStringLiteral("市2"));
}

TEST_F(CodePickListTest, LeavingTheFieldTakesTheTypedNumberAndSaysAnUnknownOneOnceTheFocusMovedOn)
{
    makeMaster(3);
    window.show();
    focusIn(number);
    number->setValue(102);
    focusOut(number, Qt::ActiveWindowFocusReason);  // a box over the window is no leave
    EXPECT_EQ(name->text(), QString());
    focusOut(number, Qt::TabFocusReason);
    EXPECT_EQ(name->text(), QStringLiteral("市2"));
    focusIn(number);
    number->setValue(150);
    focusOut(number, Qt::MouseFocusReason);
    EXPECT_EQ(name->text(), QString());
    EXPECT_TRUE(ui::script::prompts().empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{kl_mst::UnknownCodeText(kl_mst::CodeKind::Municipality, 150)});
    EXPECT_TRUE(list->isHidden());  // the window's return of the focus opens no list
    // Nothing is read for it: the check before a read refuses the pair.
    ui::script::reset();
    EXPECT_FALSE(picker->CheckShownPair());
    // Said as the field says it wherever it is asked: one box, the same words.
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{kl_mst::UnknownCodeText(kl_mst::CodeKind::Municipality, 150)});
    // A name typed over the master's is refused; the master's pair passes.
    number->setValue(101);
    EXPECT_TRUE(picker->CheckShownPair());
    EXPECT_EQ(name->text(), QStringLiteral("市1"));
    name->setText(QStringLiteral("市3"));
    ui::script::reset();
    EXPECT_FALSE(picker->CheckShownPair());
    EXPECT_EQ(ui::script::prompts().size(), 1u);
}

TEST_F(CodePickListTest, AMissingMasterIsReportedAndTheTypedNameStands)
{
    focusIn(number);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("対象のファイルが存在しません！")});
    EXPECT_TRUE(list->isHidden());
    number->setValue(12);
    name->setText(QStringLiteral("手書き"));
    EXPECT_FALSE(picker->LookUpTypedNumber());
    EXPECT_EQ(name->text(), QStringLiteral("手書き"));
}

TEST_F(CodePickListTest, LeavingTheFieldHidesTheListAndKeepsItsChoiceForEnter)
{
    makeMaster(3);
    focusIn(number);
    ASSERT_FALSE(list->isHidden());
    EXPECT_EQ(list->focusPolicy(), Qt::NoFocus);  // a click in it leaves the field focused
    // A message box or popup over the window: the list stays.
    focusOut(number, Qt::ActiveWindowFocusReason);
    EXPECT_FALSE(list->isHidden());
    focusOut(number, Qt::PopupFocusReason);
    EXPECT_FALSE(list->isHidden());
    for (Qt::FocusReason reason : {Qt::TabFocusReason, Qt::MouseFocusReason}) {
        focusIn(number);
        ASSERT_FALSE(list->isHidden());
        focusOut(number, reason);
        EXPECT_TRUE(list->isHidden()) << reason;
    }
    EXPECT_EQ(picker->Owner(), 0);
    number->setValue(102);
    EXPECT_TRUE(picker->LookUpTypedNumber());
    EXPECT_EQ(name->text(), QStringLiteral("市2"));
}

TEST_F(CodePickListTest, AnEmptyMasterShowsNoList)
{
    makeMaster(0);
    focusIn(number);
    EXPECT_EQ(picker->Owner(), 0);
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(list->isHidden());
}

TEST(PickListBesideTest, BesideTheFieldWhereThatCoversNoControl)
{
    QWidget area;
    area.resize(400, 300);
    auto* field = new QLineEdit(&area);
    auto* name = new QLineEdit(&area);
    auto* wide = new QLineEdit(&area);
    name->resize(100, 20);
    field->resize(40, 20);
    wide->setGeometry(10, 200, 250, 20);
    struct Case {
        const char* what;
        QPoint field;
        bool right;
        QWidget* clearOf;
        QRect expected;
    } cases[] = {
        {"below", {10, 10}, false, nullptr, {10, 30, 120, 100}},
        {"kept inside at the right edge", {350, 10}, false, nullptr, {280, 30, 120, 100}},
        {"right of the name", {10, 10}, true, nullptr, {150, 10, 120, 100}},
        {"right of a wider field", {10, 10}, true, wide, {264, 10, 120, 100}},
        // Above the field near the foot it would cover the wide field: the nearest
        // free place is above that field.
        {"above near the foot, clear of another field", {10, 250}, false, nullptr, {10, 98, 120, 100}},
    };
    for (const Case& c : cases) {
        field->move(c.field);
        name->move(c.field + QPoint(40, 0));
        EXPECT_EQ(kl_mst::PickListBeside(&area, field, name, 120, 100, c.right, c.clearOf), c.expected) << c.what;
    }
}

// Where the place asked for covers a control, the list goes to the nearest place that
// covers none, as tall as asked where there is room, and never shorter than asked
// for the least.
TEST(PickListBesideTest, ANearFreePlaceWhereTheAskedOneCoversAControl)
{
    QWidget area;
    area.resize(400, 300);
    auto* field = new QLineEdit(&area);
    auto* name = new QLineEdit(&area);
    field->setGeometry(10, 10, 40, 20);
    name->setGeometry(50, 10, 100, 20);
    auto* button = new QPushButton(QStringLiteral("行挿入"), &area);
    auto* grid = new grid::SpreadGrid(&area);
    grid->SetMaxCols(2);
    grid->SetMaxRows(40);
    area.show();
    struct Case {
        const char* what;
        QRect button;
        QRect grid;
        QSize least;
    } cases[] = {
        {"a button under the list", {20, 110, 60, 24}, {}, {120, 100}},
        {"a button under the list, a few lines enough", {20, 110, 60, 24}, {}, {120, 60}},
        {"a grid below the fields", {}, {0, 40, 400, 260}, {120, 60}},
        {"a grid whose cells leave ground to their right", {}, {0, 40, 200, 260}, {120, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        button->setGeometry(c.button);
        button->setVisible(!c.button.isNull());
        grid->setGeometry(c.grid);
        grid->setVisible(!c.grid.isNull());
        QCoreApplication::processEvents();
        const QRect place = kl_mst::PickListBeside(&area, field, name, 120, 100, false, nullptr, c.least);
        EXPECT_TRUE(area.rect().contains(place));
        EXPECT_GE(place.height(), c.least.height());
        EXPECT_FALSE(place.intersects(QRect(10, 10, 140, 20))) << "its own field and name";
        if (button->isVisible()) {
            EXPECT_FALSE(place.intersects(button->geometry()));
        }
        if (grid->isVisible()) {
            EXPECT_FALSE(place.intersects(grid->cellsArea().translated(grid->viewport()->mapTo(&area, QPoint(0, 0)))));
        }
    }
    // Nothing in the way: the place asked for.
    button->hide();
    grid->hide();
    EXPECT_EQ(kl_mst::PickListBeside(&area, field, name, 120, 100), QRect(10, 30, 120, 100));
    // Only grid cells without input left: over those, clear of the columns that take input.
    grid->setGeometry(0, 40, 400, 260);
    grid->show();
    grid->SetCol(2);
    grid->SetRow(-1);
    grid->SetLock(true);
    grid->SetCol(1);
    grid->SetRow(-1);
    grid->SetCellType(grid::kTypeEdit);
    grid->SetLock(false);
    QCoreApplication::processEvents();
    const QRect overLocked = kl_mst::PickListBeside(&area, field, name, 120, 200, false, nullptr, QSize(120, 150));
    const QRect firstColumn = grid->cellRect(1, 0).translated(grid->viewport()->mapTo(&area, QPoint(0, 0)));
    EXPECT_GT(overLocked.left(), firstColumn.right());
    EXPECT_GE(overLocked.height(), 150);
}

// A window that shows a list while it opens, in the same turn as it fills and shows
// its parts: the boxes' layouts have not run again yet and their fields still stand
// where they were. The list is placed clear of where the fields are once laid out.
TEST(PickListBesideTest, AListShownAsTheWindowOpensIsClearOfTheFieldsItsLayoutsPlaceAfterwards)
{
    QWidget area;
    area.resize(400, 300);
    auto* field = new QLineEdit(&area);
    field->setGeometry(10, 10, 40, 20);
    auto* box = new QGroupBox(QStringLiteral("近隣地域"), &area);
    box->setGeometry(0, 40, 400, 260);
    auto* boxLayout = new QVBoxLayout(box);
    auto* upperPart = new QLabel(box);
    boxLayout->addWidget(upperPart);
    auto* situation = new QLineEdit(box);
    boxLayout->addWidget(situation);
    boxLayout->addStretch();
    area.show();
    QCoreApplication::processEvents();
    const QRect before(situation->mapTo(&area, QPoint(0, 0)), situation->size());
    // The window fills its upper part and, before returning to the event loop, shows
    // the list of the field that has the focus.
    upperPart->setText(QStringLiteral("一\n二\n三\n四\n五\n六\n七\n八"));
    const QRect place = kl_mst::PickListBeside(&area, field, nullptr, 120, 240, false, nullptr, QSize(120, 60));
    QCoreApplication::processEvents();
    const QRect laidOut(situation->mapTo(&area, QPoint(0, 0)), situation->size());
    ASSERT_GT(laidOut.top(), before.top() + 60) << "the box's layout has moved the field down";
    EXPECT_FALSE(place.intersects(laidOut)) << "list " << place.x() << "," << place.y() << " " << place.width() << "x"
                                            << place.height() << " over the field at " << laidOut.y();
    EXPECT_GE(place.height(), 60);
}

// Clear of every grid where that is near the field; where the only such room lies
// across the window, at the field over grid cells that take no input, clear of the
// column that does.
TEST(PickListBesideTest, AtTheFieldOverCellsWithoutInputRatherThanAcrossTheWindow)
{
    QWidget area;
    area.resize(1300, 600);
    auto* field = new QLineEdit(&area);
    auto* name = new QLineEdit(&area);
    field->setGeometry(10, 10, 40, 20);
    name->setGeometry(50, 10, 100, 20);
    auto* grid = new grid::SpreadGrid(&area);
    grid->SetMaxCols(3);
    grid->SetMaxRows(60);
    grid->SetColWidth(1, 10);
    for (int c = 2; c <= 3; ++c) {
        grid->SetColWidth(c, 80);
        grid->SetCol(c);
        grid->SetRow(-1);
        grid->SetLock(true);
    }
    grid->SetCol(1);
    grid->SetRow(-1);
    grid->SetCellType(grid::kTypeEdit);
    grid->SetLock(false);
    area.show();
    const QRect anchor(10, 10, 140, 20);
    auto gap = [&](const QRect& r) {
        return std::max(0, r.left() - anchor.right() - 1) + std::max(0, r.top() - anchor.bottom() - 1);
    };
    // The grid leaves free ground beside it within reach: there, over no cell.
    grid->setGeometry(0, 40, 500, 560);
    QCoreApplication::processEvents();
    ASSERT_GT(grid->cellsArea().width(), 480);
    const QRect beside = kl_mst::PickListBeside(&area, field, name, 120, 200, false, nullptr, QSize(120, 150));
    EXPECT_FALSE(beside.intersects(grid->cellsArea().translated(grid->viewport()->mapTo(&area, QPoint(0, 0)))));
    EXPECT_LE(gap(beside), 400);
    // The free ground only at the far side of the window: over the locked cells under
    // the field instead.
    grid->setGeometry(0, 40, 900, 560);
    QCoreApplication::processEvents();
    ASSERT_GT(grid->cellsArea().width(), 880);
    const QRect near = kl_mst::PickListBeside(&area, field, name, 120, 200, false, nullptr, QSize(120, 150));
    const QRect firstColumn = grid->cellRect(1, 0).translated(grid->viewport()->mapTo(&area, QPoint(0, 0)));
    EXPECT_GT(near.left(), firstColumn.right());
    EXPECT_LE(gap(near), 400);
    EXPECT_GE(near.height(), 150);
}

TEST(PickListBesideTest, TheShownListFollowsItsFieldAndAnEmptyOneStaysHidden)
{
    QWidget area;
    area.resize(400, 300);
    auto* page = new QWidget(&area);
    page->setGeometry(0, 0, 400, 300);
    auto* field = new QLineEdit(page);
    field->setGeometry(20, 40, 60, 20);
    auto* list = new QListWidget(&area);
    list->hide();
    EXPECT_FALSE(kl_mst::ShowPickListBeside(list, field, nullptr, 100, 80));
    EXPECT_TRUE(list->isHidden());
    // More lines than 80 pixels show: the list is as high as asked.
    for (int i = 1; i <= 10; ++i) list->addItem(QStringLiteral("  %1|北").arg(i));
    area.show();
    ASSERT_TRUE(kl_mst::ShowPickListBeside(list, field, nullptr, 100, 80));
    EXPECT_EQ(list->geometry(), QRect(20, 60, 100, 80));
    // The page scrolls up by 30: the list goes with its field.
    page->move(0, -30);
    EXPECT_EQ(list->geometry(), QRect(20, 30, 100, 80));
    field->move(50, 40);
    EXPECT_EQ(list->geometry(), QRect(50, 30, 100, 80));
    // A list of one line is no higher than that line.
    list->clear();
    list->addItem(QStringLiteral("  1|北"));
    ASSERT_TRUE(kl_mst::ShowPickListBeside(list, field, nullptr, 100, 80));
    EXPECT_LT(list->height(), 40);
}

// A list filled while it still stood at a narrower, lower place (its first one) shows
// its few lines whole at the place it is shown at, with no scroll bar.
TEST(PickListBesideTest, AShortListShowsNoScrollBarItDoesNotNeed)
{
    QWidget area;
    area.resize(600, 400);
    auto* field = new QLineEdit(&area);
    field->setGeometry(20, 40, 60, 20);
    auto* list = new QListWidget(&area);
    list->setGeometry(300, 300, 100, 30);
    area.show();
    QApplication::processEvents();
    const QStringList lines{QStringLiteral("    1|東牟婁郡那智勝浦町ブロック"), QStringLiteral("    2|西ブロック")};
    using Show = std::function<bool()>;
    const std::pair<const char*, Show> shows[] = {
        {"beside", [&] { return kl_mst::ShowPickListBeside(list, field, nullptr, 300, 200); }},
        {"at", [&] { return kl_mst::ShowPickListAt(list, field, nullptr, QRect(20, 60, 300, 200)); }},
    };
    for (const auto& [how, show] : shows) {
        SCOPED_TRACE(how);
        list->hide();
        list->setGeometry(300, 300, 100, 30);
        list->clear();
        list->addItems(lines);
        // A window colours its list before it shows it.
        list->setStyleSheet(QStringLiteral("QListWidget { background: rgb(0,128,128); color: white; }"));
        ASSERT_TRUE(show());
        QApplication::processEvents();
        EXPECT_FALSE(list->verticalScrollBar()->isVisible());
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
        EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(1))));
    }
}

}  // namespace

}  // namespace code_pick_list_test
