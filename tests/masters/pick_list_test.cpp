// The floating pick list: where it goes beside a field, that it never takes the
// focus, how a line is picked or the list dismissed, and what its buttons refill.

#include "masters/frmListBox.h"

#include "kit/work_windows.h"
#include "master_fixtures.h"
#include "masters/kl_mst.h"
#include "platform/controls/text_field.h"
#include "platform/ui/message.h"
#include "test_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace pick_list_test {

namespace {

using pick_list::Place;
using pick_list::PlaceRequest;

// A screen of 1366 × 768 pixels at 15 twips each.
constexpr int kScreenW = 20490;
constexpr int kScreenH = 11520;

// Only the field's position and size and the screen are set. The other members keep their
// defaults, so each case below changes just what it is about.
PlaceRequest plain(int left, int top, int width, int height)
{
    PlaceRequest r;
    r.originLeft = left;
    r.originTop = top;
    r.controlWidth = width;
    r.controlHeight = height;
    r.screenWidth = kScreenW;
    r.screenHeight = kScreenH;
    return r;
}

TEST(PickListPlacement, BesideTheFieldAtLeastItsMinimumSize)
{
    struct Case {
        const char* what;
        PlaceRequest request;
        Place expected;
    };
    // The request is taken by value and returned changed, so one line of the table cannot affect
    // another.
    auto with = [](PlaceRequest r, auto change) {
        change(r);
        return r;
    };
    // Below a field the top is its own top plus its height, 1000 + 300 = 1300, and the height is
    // 3240 unless one is asked for. From 9000 the list would end at 9000 + 300 + 3240 = 12540,
    // past the foot at 11520, so it goes to 5680 instead. From 7920 it ends at 11460 and stays
    // below. From 19000 a width of 2500 would end at 21500, so the left edge moves back to 17990;
    // a width of 25000 puts it at -4510.
    const Case cases[] = {
        {"a narrow field: 1900, raised to the minimum 2500", plain(1000, 1000, 1500, 300), {1000, 1300, 2500, 3240}},
        {"a wide field gives its own width", plain(1000, 1000, 3000, 300), {1000, 1300, 3000, 3240}},
        {"a width asked below the minimum",
         with(plain(1000, 1000, 1500, 300), [](auto& r) { r.wantedWidth = 1200; }),
         {1000, 1300, 2500, 3240}},
        {"a height asked",
         with(plain(1000, 1000, 1500, 300), [](auto& r) { r.wantedHeight = 5000; }),
         {1000, 1300, 2500, 5000}},
        {"a height asked below the minimum",
         with(plain(1000, 1000, 1500, 300), [](auto& r) { r.wantedHeight = 900; }),
         {1000, 1300, 2500, 2500}},
        {"right of the field",
         with(plain(1000, 1000, 1500, 300), [](auto& r) { r.right = true; }),
         {2500, 1000, 2500, 3240}},
        // Near the foot of the screen the list goes above, its bottom 80 above the field.
        {"flipped above", plain(1000, 9000, 1500, 300), {1000, 9000 - 80 - 3240, 2500, 3240}},
        {"just high enough to stay below", plain(1000, 7920, 1500, 300), {1000, 8220, 2500, 3240}},
        {"moved left to end at the right edge", plain(19000, 1000, 1500, 300), {kScreenW - 2500, 1300, 2500, 3240}},
        {"wider than the screen: a negative left edge",
         with(plain(100, 1000, 1500, 300), [](auto& r) { r.wantedWidth = 25000; }),
         {kScreenW - 25000, 1300, 25000, 3240}},
        {"only moved: the size stays",
         with(plain(1000, 1000, 1500, 300),
              [](auto& r) {
                  // The current size is taken over as it is, in place of the computed 2500 by
                  // 3240, while the position is still worked out from the field.
                  r.topLeftOnly = true;
                  r.currentWidth = 3000;
                  r.currentHeight = 4000;
              }),
         {1000, 1300, 3000, 4000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pick_list::PlaceBeside(c.request), c.expected);
    }
}

TEST(PickListPlacement, AGridAnchorsOnItsCell)
{
    // For a grid the cell is added to the origin: left 500 + 100 = 600, top 500 + 200 + 255 = 955.
    // The width is the cell's own 3000.
    PlaceRequest r;
    r.originLeft = 500;
    r.originTop = 500;
    r.grid = true;
    r.cellX = 100;
    r.cellY = 200;
    r.cellWidth = 3000;
    r.cellHeight = 255;
    r.screenWidth = kScreenW;
    r.screenHeight = kScreenH;
    EXPECT_EQ(pick_list::PlaceBeside(r), (Place{600, 955, 3000, 3240}));
    // A cell near the foot: the list goes above the cell, 200 higher still.
    r.cellY = 9000;
    // Below the cell the list would start at 500 + 9000 + 255 = 9755 and end at 12995, off the
    // screen. Above it the top is 6060 and the bottom 9300, which is 200 over the cell's top edge
    // at 9500.
    EXPECT_EQ(pick_list::PlaceBeside(r), (Place{600, 9755 - 3240 - 255 - 200, 3000, 3240}));
}

TEST(PickListPlacement, WidthAndHeightForAListArea)
{
    // The rule changes at 1800: from there 200 is added, so 1800 gives 2000 and 2800 gives 3000,
    // while 1799 still gives 1900.
    EXPECT_EQ(pick_list::WidthFor(1799), 1900);
    EXPECT_EQ(pick_list::WidthFor(1800), 2000);
    EXPECT_EQ(pick_list::WidthFor(2800), 3000);
    // The height is the list area plus the button strip plus 300: 2500 + 915 + 300 = 3715. For
    // 1000 the sum is 2215, which is raised to the minimum of 2500.
    EXPECT_EQ(pick_list::HeightFor(2500, 915), 3715);
    EXPECT_EQ(pick_list::HeightFor(1000, 915), 2500);
}

// ---- the list over a window ----

class PickListTest : public testsupport::AppTest {
protected:
    // The base set-up runs first because the folders are placed in the application folder. The
    // window must be shown and active before a field can really hold the focus, so setFocus comes
    // late and the events are processed before a test starts.
    void SetUp() override
    {
        AppTest::SetUp();
        masterfixtures::UseFoldersIn(appFolder());
        owner = new QWidget;
        owner->resize(1366, 768);
        auto* v = new QVBoxLayout(owner);
        first = new QLineEdit(owner);
        second = new QLineEdit(owner);
        v->addWidget(first);
        v->addWidget(second);
        // The stretch keeps both fields at the top of the window, which leaves room for the list
        // underneath.
        v->addStretch();
        owner->show();
        owner->activateWindow();
        pick = new frmListBox(owner);
        first->setFocus();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // Deleting the owner also deletes the fields and the list while it is still a child of the
        // owner.
        delete owner;
        // The handler registered by the button test refers to that test's local variables, so it
        // must not stay registered after the test ends.
        app::UnregisterWorkWindow(QStringLiteral("kl_mst1"));
        AppTest::TearDown();
    }

    // The old lines are removed first, so fill({}) leaves an empty list.
    void fill(const QStringList& lines)
    {
        pick->Clear(QString());
        for (const QString& l : lines) pick->List1()->addItem(l);
    }

    QWidget* owner = nullptr;
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
    frmListBox* pick = nullptr;
};

TEST_F(PickListTest, ShownBesideTheFieldOverItsWindowWithoutTakingTheFocus)
{
    // The later focus checks mean something only if the field holds the focus before the list
    // appears.
    ASSERT_EQ(QApplication::focusWidget(), first);
    fill({QStringLiteral("  1|北"), QStringLiteral("  2|南")});
    int col = 0, row = 0, wd = 0, hi = 0;
    pick->SetPos(first, false, col, row, wd, hi, false);
    pick->ShowForm(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(pick->isVisible());
    // The list is a child widget of the owner and not a window of its own.
    EXPECT_FALSE(pick->isWindow());
    EXPECT_EQ(pick->parentWidget(), owner);
    EXPECT_EQ(QApplication::focusWidget(), first);
    // From the field's left edge, just past the second field below it, which it
    // leaves free for a click.
    const QPoint belowSecond = second->mapTo(owner, QPoint(0, second->height()));
    EXPECT_EQ(pick->x(), first->mapTo(owner, QPoint(0, 0)).x());
    EXPECT_GE(pick->y(), belowSecond.y());
    EXPECT_LE(pick->y(), belowSecond.y() + 4);
    EXPECT_EQ(pick->Caption(), QStringLiteral("リスト"));

    // The focus moves on: shown again it follows the focused field and keeps its size.
    const QSize size = pick->size();
    second->setFocus();
    QCoreApplication::processEvents();
    pick->ShowForm(true);
    // The place is now exactly the lower left corner of the focused field, in the owner's
    // coordinates.
    EXPECT_EQ(pick->pos(), second->mapTo(owner, QPoint(0, second->height())));
    EXPECT_EQ(pick->size(), size);
    EXPECT_EQ(QApplication::focusWidget(), second);
}

TEST_F(PickListTest, FollowsItsOwnerIntoAFrame)
{
    QWidget frame;
    frame.resize(1600, 900);
    frame.show();
    // Qt hides a widget when its parent changes, so the owner has to be shown again.
    owner->setParent(&frame);
    owner->show();
    first->setFocus();
    fill({QStringLiteral("  1|北")});
    pick->ShowForm(true);
    // ShowForm moves the list to the window that now contains the owner, so the two become
    // siblings inside the frame.
    EXPECT_EQ(pick->parentWidget(), &frame);
    EXPECT_TRUE(pick->isVisible());
    // The frame is a local and deletes its children when it goes. The owner is taken out first,
    // otherwise TearDown would delete it a second time.
    owner->setParent(nullptr);
    // The list belongs to the frame by now, so deleting the owner in TearDown would not reach it.
    delete pick;
}

TEST_F(PickListTest, PickingALineHidesTheListAndHandsItBack)
{
    QStringList picked;
    QObject::connect(pick, &frmListBox::ListEnter, [&](const QString& l) { picked << l; });
    // The first line ends in blanks and also starts with them. Only the trailing ones are dropped
    // when it is handed back.
    fill({QStringLiteral("  1|北  "), QStringLiteral("  2|南")});
    pick->ShowForm(false);
    // None selected: the first line, its trailing blanks removed.
    pick->Pick();
    EXPECT_FALSE(pick->isVisible());
    pick->ShowForm(false);
    // A click on the second line.
    QListWidget* list = pick->List1();
    // The row is selected first and the click signal is then sent by hand, so no mouse position is
    // involved.
    list->setCurrentRow(1);
    emit list->itemClicked(list->item(1));
    EXPECT_FALSE(pick->isVisible());
    // An empty list hands back an empty line.
    fill({});
    pick->ShowForm(false);
    pick->Pick();
    // One entry for each of the three picks, in order; the empty list still reports, with an empty
    // string.
    EXPECT_EQ(picked, (QStringList{QStringLiteral("  1|北"), QStringLiteral("  2|南"), QString()}));
    EXPECT_EQ(QApplication::focusWidget(), first);
}

TEST_F(PickListTest, ARightClickOnlyHidesIt)
{
    int picks = 0;
    QObject::connect(pick, &frmListBox::ListEnter, [&](const QString&) { ++picks; });
    fill({QStringLiteral("  1|北")});
    pick->ShowForm(false);
    QListWidget* list = pick->List1();
    const QPoint at = list->visualItemRect(list->item(0)).center();
    // A list widget gets its mouse events through its viewport, so the position is in viewport
    // coordinates and the events are sent there. The press names the right button as held, the
    // release names none.
    QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    QApplication::sendEvent(list->viewport(), &release);
    EXPECT_FALSE(pick->isVisible());
    EXPECT_EQ(picks, 0);
}

TEST_F(PickListTest, SizesForTheListAreaAskedAndLaysOutTheList)
{
    // The sizes asked are for the list area, not the whole form: 2800 becomes 3000 wide, and 5000
    // gains the strip of 915 and another 300. They are set before the list is shown.
    pick->ScreenWidth(2800);
    pick->ScreenHeight(5000);
    fill({QStringLiteral("  1|北")});
    pick->ShowForm(false);
    // Whole pixels: within one pixel of the twips asked.
    EXPECT_NEAR(pick->WidthTwips(), 3000, 15);
    EXPECT_NEAR(pick->HeightTwips(), 5000 + 915 + 300, 15);
    // The list leaves room for the strip of buttons below it.
    EXPECT_LE(pick->List1()->geometry().bottom(), pick->picBottom->geometry().top());
    // QRect::bottom() is the last row inside the rectangle, so a strip flush with the lower edge
    // ends at height() - 1.
    EXPECT_EQ(pick->picBottom->geometry().bottom(), pick->height() - 1);
}

TEST_F(PickListTest, FilterAndMasterButtonsRefillTheNumberMaster)
{
    const QString numbers = kelst::State().MasterFolder + QStringLiteral("/mst1_012.MDB");
    masterfixtures::MakeNumberMaster(numbers, {{1, QStringLiteral("上り"), QStringLiteral("ノボリ")},
                                               {2, QStringLiteral("下り"), QStringLiteral("クダリ")}});
    std::vector<int> opened;
    // This handler takes the place of the number master window. It notes the number it was opened
    // with and adds a third item, so a refill from the file can be told from the old lines.
    app::RegisterWorkWindow(QStringLiteral("kl_mst1"), [&](int n) {
        opened.push_back(n);
        // What the user did in the number master shows at once.
        kl_mst::WriteNumberMasterItem(numbers, 3, QStringLiteral("追加"));
    });
    // The list is shown before it is filled, because a hidden list is no target of the filler.
    pick->ShowForm(false);
    kl_mst::FillNumberMasterList(*pick, numbers);
    EXPECT_TRUE(pick->panFillter->isVisibleTo(pick));
    EXPECT_TRUE(pick->cmdShowMst->isEnabled());
    pick->ImText1_0->SetText(QStringLiteral("ク"));
    // ク matches only the second item, through its reading クダリ; neither item text contains it.
    pick->cmdFillter_Click(1);
    EXPECT_EQ(pick->List1()->count(), 1);
    // The text is set again so that button 0 is seen to list both lines even with a filter text
    // entered.
    pick->ImText1_0->SetText(QStringLiteral("ク"));
    pick->cmdFillter_Click(0);
    EXPECT_EQ(pick->List1()->count(), 2);
    pick->cmdShowMst_Click();
    EXPECT_EQ(opened, std::vector<int>{12});
    // The two original lines and the item added by the handler, without a separate call to fill
    // the list.
    EXPECT_EQ(pick->List1()->count(), 3);

    // A code list: the master button does nothing and is disabled.
    const QString codes = kelst::State().CodeFolder + QStringLiteral("/code_313.MDB");
    masterfixtures::MakeCodeMaster(codes, 3, {{1, 101, QStringLiteral("千代田区")}});
    kl_mst::FillCodeList(pick->List1(), codes);
    // The code list was written straight into the list widget, so the button's state is brought up
    // to date by an explicit call.
    pick->SetMstButtomEnablead();
    EXPECT_FALSE(pick->cmdShowMst->isEnabled());
    // Calling the handler directly bypasses the disabled button. The count stays at 1, so the
    // handler itself also declines.
    pick->cmdShowMst_Click();
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(PickListTest, ARefillBeforeAnyMasterWasNamedReportsAMissingFile)
{
    kl_mst::PickList() = kl_mst::PickListState{};
    // The state is shared by the whole program and could still name a master from an earlier test,
    // so it is reset first.
    fill({QStringLiteral("  1|北")});
    pick->ShowForm(false);
    pick->cmdFillter_Click(1);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("対象のファイルが存在しません！")});
    EXPECT_FALSE(pick->isVisible());
    EXPECT_EQ(pick->Caption(), QStringLiteral("マスタ"));
    EXPECT_EQ(kl_mst::PickList().PickListKind, 2);
    EXPECT_EQ(kl_mst::PickList().PickListMasterPath, QString());
    EXPECT_EQ(kl_mst::PickList().PickListMasterNumber, QStringLiteral("0"));
}

TEST_F(PickListTest, NamingAMasterStylesTheList)
{
    // File name and type together decide the styling. The two other.mdb lines differ only in type,
    // 2050 against 0, and get different captions. Only mst_019.mdb shows the filter panel, and its
    // master number is 12.
    struct Case {
        const char* file;
        std::int16_t type;
        const char16_t* caption;
        std::uint32_t back;
        int masterNo;
        bool filter;
    };
    const Case cases[] = {
        {"mst_003_02.mdb", 0, u"県別マスタ", 0x00808000u, 3, false},
        {"mst_019.mdb", 0, u"マスタ", 0x00800000u, 12, true},
        {"mst_010.mdb", 1000, u"直接法マスタ", 0x0080FFFFu, 3, false},
        {"other.mdb", 2050, u"賃貸マスタ", 0x00808000u, 0, false},
        {"other.mdb", 0, u"統一コード", 0x00808000u, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Resetting the state for each line keeps one case from leaning on the master named before
        // it. The form itself is the same throughout, so each call must overwrite the previous
        // styling.
        kl_mst::PickList() = kl_mst::PickListState{};
        // While hidden the list is no target of the filler: the styling stays. No such
        // master file is there, so there is nothing to pick and no list shows.
        pick->hide();
        pick->GET_MST(appFolder() + QStringLiteral("/") + QString::fromUtf8(c.file), c.type, 4);
        EXPECT_FALSE(pick->isVisible());
        EXPECT_EQ(pick->Caption(), QString::fromUtf16(c.caption));
        EXPECT_EQ(pick->ListBackColor(), c.back);
        EXPECT_EQ(pick->MasterNo, c.masterNo);
        // The form is hidden, so isVisible() would be false for the panel in every case.
        // isVisibleTo reports whether it would show together with the form.
        EXPECT_EQ(pick->panFillter->isVisibleTo(pick), c.filter);
    }
    // Naming a master whose file is missing stays silent, unlike a refill through the filter
    // button.
    EXPECT_TRUE(ui::script::prompts().empty());
}

}  // namespace

}  // namespace pick_list_test
