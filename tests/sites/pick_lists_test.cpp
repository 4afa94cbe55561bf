// The site-record window's pick list: which master a field's list shows, where and
// how it shows without taking the focus, what a picked line writes by the field's
// group, and the new master item typed after the keypad plus.

#include "sites_fixture.h"

#include "pick_list_checks.h"

#include "common/form_utilities.h"
#include "kit/work_windows.h"
#include "masters/code_field.h"
#include "masters/frmListBox.h"
#include "masters/kl_mst.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "shell/MDI.h"

#include <QAction>
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>

namespace pick_lists_test {

namespace {

using namespace sitesfixture;

class SitePickListTest : public SitesTest {
protected:
    void SetUp() override
    {
        SitesTest::SetUp();
        const QString mst = kelst::State().MasterFolder;
        masterfixtures::MakeNumberMaster(
            mst + QStringLiteral("/mst1_004.MDB"),
            {{1, QStringLiteral("北")}, {3, QStringLiteral("南")}, {123, QStringLiteral("北北東")}});
        masterfixtures::MakeNumberMaster(mst + QStringLiteral("/mst1_005.MDB"), {{2, QStringLiteral("未舗装")}});
        masterfixtures::MakeNumberMaster(mst + QStringLiteral("/mst1_006.MDB"), {{1, QStringLiteral("市道")}});
        const QString code = kelst::State().CodeFolder;
        masterfixtures::MakeCodeMaster(code + QStringLiteral("/code_413.MDB"), 4,
                                       {{1, 12, QStringLiteral("鑑定太郎")}, {2, 15, QStringLiteral("鑑定花子")}});
        masterfixtures::MakeCodeMaster(code + QStringLiteral("/code_513.MDB"), 5,
                                       {{1, 7, QStringLiteral("東部ブロック")}});
    }

    static void focusOn(kl_02* w, QWidget* field)
    {
        ZkGlobal::FocusFormControl(w, field);
        QCoreApplication::processEvents();
    }
    static QStringList lines(frmListBox* pick)
    {
        QStringList out;
        for (int i = 0; i < pick->List1()->count(); ++i) out << pick->List1()->item(i)->text();
        return out;
    }
    static void keypadPlus(QWidget* field)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier, QStringLiteral("+"));
        QApplication::sendEvent(field, &press);
    }
};

TEST_F(SitePickListTest, AFieldsListShowsBesideItWithoutTakingTheFocus)
{
    kl_02* w = open();
    frmListBox* pick = w->ListBox();
    QAction* master = w->Tool(QStringLiteral("ID_マスタ登録"));

    // 担当鑑定士№ of prefecture 13: the appraisers, tall, a list that takes no items.
    focusOn(w, w->ImNumber1[7]);
    EXPECT_EQ(w->CurrentFieldIndex, 7);
    EXPECT_TRUE(pick->isVisible());
    EXPECT_FALSE(pick->isWindow());
    EXPECT_EQ(pick->parentWidget(), w->window());
    EXPECT_TRUE(hasFocus(w->ImNumber1[7]));
    EXPECT_EQ(lines(pick), (QStringList{QStringLiteral("   12|鑑定太郎"), QStringLiteral("   15|鑑定花子")}));
    EXPECT_LE(pick->HeightTwips(), pick_list::HeightFor(5000, 915) + 15);
    EXPECT_EQ(pick->ListBackColor(), 0x00808000u);
    EXPECT_FALSE(master->isVisible());
    // Near the field, within the window, over no other field or button, and tall
    // enough to show both its lines.
    const QRect field(w->ImNumber1[7]->mapTo(w->window(), QPoint(0, 0)), w->ImNumber1[7]->size());
    EXPECT_LT((pick->geometry().center() - field.center()).manhattanLength(), 400);
    EXPECT_TRUE(w->window()->rect().contains(pick->geometry()));
    EXPECT_EQ(testsupport::ControlsUnderList(w->window(), pick, {w->ImNumber1[7]}), QStringList{});
    EXPECT_GE(pick->List1()->height(), 2 * pick->List1()->sizeHintForRow(0));

    // 道路方位№: the number master, sized to its name field, open to new items.
    focusOn(w, w->ImNumber1[10]);
    EXPECT_EQ(w->CurrentFieldIndex, 10);
    EXPECT_TRUE(hasFocus(w->ImNumber1[10]));
    EXPECT_EQ(lines(pick),
              (QStringList{QStringLiteral("  1|北"), QStringLiteral("  3|南"), QStringLiteral("123|北北東")}));
    const int nameWidth = static_cast<int>(std::lround(w->ImText1[10]->width() * 15.0));
    EXPECT_NEAR(pick->WidthTwips(), pick_list::WidthFor(nameWidth <= 3200 ? nameWidth + 800 : 3200), 15);
    EXPECT_LE(pick->HeightTwips(), pick_list::HeightFor(2500, 915) + 15);
    EXPECT_EQ(pick->ListBackColor(), 0x00800000u);
    EXPECT_TRUE(master->isVisible());

    // Leaving the field for a text field closes the list and the command.
    focusOn(w, w->ImText1[8]);
    EXPECT_FALSE(pick->isVisible());
    EXPECT_EQ(w->CurrentFieldIndex, -1);
    EXPECT_FALSE(master->isVisible());
    // A field without a list shows none; leaving a field for it closes the list.
    focusOn(w, w->ImNumber1[10]);
    EXPECT_TRUE(pick->isVisible());
    focusOn(w, w->ImNumber1[9]);
    EXPECT_FALSE(pick->isVisible());
    EXPECT_EQ(w->CurrentFieldIndex, -1);
    // Choosing a page hides it too.
    focusOn(w, w->ImNumber1[10]);
    w->SelectPage(1);
    EXPECT_FALSE(pick->isVisible());
}

TEST_F(SitePickListTest, AMissingMasterIsReportedAndNoListShows)
{
    kl_02* w = open();
    focusOn(w, w->ImNumber1[19]);  // 最寄駅№: mst1_011 is missing
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("対象のファイルが存在しません！")});
    EXPECT_FALSE(w->ListBox()->isVisible());
    EXPECT_EQ(w->CurrentFieldIndex, 19);
    // The next field's list shows its lines again.
    focusOn(w, w->ImNumber1[10]);
    EXPECT_TRUE(w->ListBox()->isVisible());
    EXPECT_TRUE(w->ListBox()->List1()->isVisible());
}

TEST_F(SitePickListTest, APickedLineWritesByTheFieldsGroup)
{
    kl_02* w = open();
    const QString longName = QString(50, QChar(u'あ'));  // 100 bytes
    struct Case {
        const char* what;
        int field;
        QString line;
        double code;
        int nameField;
        QString name;
    };
    const Case cases[] = {
        {"code master: code and name from the line", 6, QStringLiteral("    7|東部ブロック"), 7, 4,
         QStringLiteral("東部ブロック")},
        {"use class: looked up", 5, QStringLiteral("  3|商業地"), 3, 3, QStringLiteral("商業地")},
        {"looked up in the master", 10, QStringLiteral("  3|みなみ"), 3, 10, QStringLiteral("南")},
        {"not in the master by the number: its first three bytes", 10, QStringLiteral("12345|x"), 123, 10,
         QStringLiteral("北北東")},
        {"parsed: the text of the line, not the master's", 12, QStringLiteral("  2|舗装済"), 2, 11,
         QStringLiteral("舗装済")},
        {"parsed: at most 99 bytes from the fifth, a split character dropped", 13, QStringLiteral("  5|") + longName, 5,
         12, QString(49, QChar(u'あ'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        focusOn(w, w->ImNumber1[c.field]);
        ASSERT_EQ(w->CurrentFieldIndex, c.field);
        ASSERT_TRUE(w->ListBox()->isVisible());
        w->ListBox()->List1()->clear();
        w->ListBox()->List1()->addItem(c.line);
        w->ListBox()->Pick();
        // Any list shown now is the next field's.
        EXPECT_NE(w->CurrentFieldIndex, c.field);
        EXPECT_EQ(w->ImNumber1[c.field]->Value(), c.code);
        EXPECT_EQ(w->FieldText(c.nameField), c.name);
        // On as Enter goes: past the name field, with a code in the field.
        EXPECT_FALSE(hasFocus(w->ImNumber1[c.field]));
        EXPECT_FALSE(hasFocus(w->ImText1[c.nameField]));
    }

    // A line without a number hides the list and writes nothing; the focus stays.
    for (const QString& line : {QStringLiteral("  0|無"), QString()}) {
        focusOn(w, w->ImNumber1[10]);
        w->ImNumber1[10]->SetValue(1);
        w->ImText1[10]->SetText(QStringLiteral("北"));
        w->ListBox_ListEnter(line);
        EXPECT_FALSE(w->ListBox()->isVisible());
        EXPECT_EQ(w->ImNumber1[10]->Value(), 1);
        EXPECT_EQ(w->FieldText(10), QStringLiteral("北"));
        EXPECT_TRUE(hasFocus(w->ImNumber1[10]));
    }
}

TEST_F(SitePickListTest, KeypadPlusRegistersTheTypedNumberWhenTheNameFieldIsLeft)
{
    const QString kinds = kelst::State().MasterFolder + QStringLiteral("/mst1_006.MDB");
    kl_02* w = open();
    focusOn(w, w->ImNumber1[13]);  // 道路種別№
    w->ImNumber1[13]->SetValue(15);
    keypadPlus(w->ImNumber1[13]);
    QCoreApplication::processEvents();
    EXPECT_TRUE(hasFocus(w->ImText1[12]));
    EXPECT_EQ(w->PendingItemFieldIndex, 13);
    EXPECT_FALSE(w->ListBox()->isVisible());
    w->ImText1[12]->SetText(QStringLiteral("私道"));
    EXPECT_EQ(kl_mst::LookupNumberMasterItem(kinds, 15), QString());  // not before the field is left
    focusOn(w, w->ImNumber1[14]);
    EXPECT_EQ(kl_mst::LookupNumberMasterItem(kinds, 15), QStringLiteral("私道"));
    EXPECT_EQ(w->PendingItemFieldIndex, -1);
    // The next list of the field offers it.
    focusOn(w, w->ImNumber1[13]);
    EXPECT_TRUE(w->ListBox()->List1()->findItems(QStringLiteral(" 15|私道"), Qt::MatchExactly).size() == 1);

    // The command does the same for the field whose list is shown; a field at 0 does nothing.
    w->ImNumber1[13]->SetValue(0);
    w->HandleToolbarCommand(QStringLiteral("ID_マスタ登録"));
    EXPECT_TRUE(hasFocus(w->ImNumber1[13]));
    EXPECT_EQ(w->PendingItemFieldIndex, -1);
    w->ImNumber1[13]->SetValue(16);
    w->HandleToolbarCommand(QStringLiteral("ID_マスタ登録"));
    EXPECT_TRUE(hasFocus(w->ImText1[12]));
    focusOn(w, w->ImText1[13]);
    EXPECT_EQ(kl_mst::LookupNumberMasterItem(kinds, 16), QStringLiteral("私道"));

    // Code masters and 用途区分 take no new items.
    for (int field : {6, 5}) {
        SCOPED_TRACE(field);
        ui::script::reset();
        focusOn(w, w->ImNumber1[field]);
        w->ImNumber1[field]->SetValue(9);
        keypadPlus(w->ImNumber1[field]);
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("この項目は逆登録できません！")});
        EXPECT_EQ(w->PendingItemFieldIndex, -1);
        EXPECT_TRUE(hasFocus(w->ImNumber1[field]));
        // A code its master does not hold would be said when the field is left: put away.
        if (kl_mst::CodeField* code = kl_mst::CodeField::Of(w->ImNumber1[field])) code->SetPair(0, QString());
        else w->ImNumber1[field]->SetValue(0);
    }
    EXPECT_EQ(kl_mst::LookupNumberMasterItem(kelst::State().MasterFolder + QStringLiteral("/mst1_002.MDB"), 9),
              QString());
}

TEST_F(SitePickListTest, TheListStaysWhileTheUserFiltersItAndThePickStillFillsTheField)
{
    masterfixtures::MakeNumberMaster(kelst::State().MasterFolder + QStringLiteral("/mst1_017.MDB"),
                                     {{1, QStringLiteral("公営水道"), QStringLiteral("コウエイ")},
                                      {2, QStringLiteral("簡易水道"), QStringLiteral("カンイ")}});
    kl_02* w = open();
    focusOn(w, w->ImNumber1[31]);  // 上水道№
    frmListBox* pick = w->ListBox();
    ASSERT_TRUE(pick->isVisible());
    ASSERT_TRUE(pick->panFillter->isVisible());
    // A click into the list's own filter: the field is left, but not for another field.
    pick->ImText1_0->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(hasFocus(pick->ImText1_0));
    EXPECT_TRUE(pick->isVisible());
    EXPECT_EQ(w->CurrentFieldIndex, 31);
    pick->ImText1_0->SetText(QStringLiteral("カ"));
    pick->cmdFillter_Click(1);
    EXPECT_EQ(lines(pick), QStringList{QStringLiteral("  2|簡易水道")});
    pick->Pick();
    EXPECT_EQ(w->ImNumber1[31]->Value(), 2);
    EXPECT_EQ(w->FieldText(26), QStringLiteral("簡易水道"));
    EXPECT_TRUE(hasFocus(w->ImNumber1[32]));
}

TEST_F(SitePickListTest, InTheMainFrameTheListLiesOverTheFrame)
{
    auto* frame = new MDI;
    frame->resize(1366, 768);
    frame->show();
    auto* w = new kl_02;
    app::HostWindow(w);
    w->Disp();
    QCoreApplication::processEvents();
    focusOn(w, w->ImNumber1[10]);
    frmListBox* pick = w->ListBox();
    ASSERT_TRUE(pick->isVisible());
    EXPECT_EQ(pick->parentWidget(), frame);
    EXPECT_FALSE(pick->isWindow());
    // Near the field, over none of the frame's bars or the window's controls.
    const QRect field(w->ImNumber1[10]->mapTo(frame, QPoint(0, 0)), w->ImNumber1[10]->size());
    EXPECT_LT((pick->geometry().center() - field.center()).manhattanLength(), 400);
    EXPECT_EQ(testsupport::ControlsUnderList(frame, pick, {w->ImNumber1[10]}), QStringList{});
    EXPECT_TRUE(hasFocus(w->ImNumber1[10]));
    // Closing the window takes its list with it; the frame stays.
    QPointer<frmListBox> gone(pick);
    w->close();
    flush();
    EXPECT_TRUE(gone.isNull());
    closeAll();
    delete frame;
}

}  // namespace

namespace {

TEST_F(SitePickListTest, AMasterWithoutItemsShowsNoList)
{
    const QString roads = kelst::State().MasterFolder + QStringLiteral("/mst1_004.MDB");
    ASSERT_TRUE(QFile::remove(roads));
    masterfixtures::MakeNumberMaster(roads, {});
    kl_02* w = open();
    focusOn(w, w->ImNumber1[10]);  // 道路方位№: its master holds no item
    EXPECT_TRUE(hasFocus(w->ImNumber1[10]));
    EXPECT_EQ(w->ListBox()->List1()->count(), 0);
    EXPECT_FALSE(w->ListBox()->isVisible());
    // A master with items still shows its list.
    focusOn(w, w->ImNumber1[12]);
    EXPECT_TRUE(w->ListBox()->isVisible());
}

TEST_F(SitePickListTest, TheListFollowsItsFieldWhenThePageScrolls)
{
    kl_02* w = open();
    focusOn(w, w->ImNumber1[10]);
    frmListBox* pick = w->ListBox();
    ASSERT_TRUE(pick->isVisible());
    auto field = [&] { return w->ImNumber1[10]->mapTo(w->window(), QPoint(0, 0)); };
    const QPoint offset = pick->pos() - field();
    QScrollBar* bar = w->SSScroll1->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 40);
    const QPoint before = field();
    bar->setValue(bar->value() + 40);
    QCoreApplication::processEvents();
    ASSERT_NE(field(), before);
    // Placed again for the field where it is now: beside it as before, over nothing
    // that scrolled under it.
    EXPECT_EQ(pick->pos() - field(), offset);
    EXPECT_EQ(testsupport::ControlsUnderList(w->window(), pick, {w->ImNumber1[10]}), QStringList{});
    EXPECT_TRUE(hasFocus(w->ImNumber1[10]));
}

}  // namespace

}  // namespace pick_lists_test
