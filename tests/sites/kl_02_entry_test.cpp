// The site-record window, part of three (map in kl_02_test.cpp): renumbering,
// the Enter order and codes through the fields, the pages, the sheet layout and the
// depth check.

#include "key_events.h"
#include "kl_02_window_fixture.h"
#include "masters/code_field.h"
#include "masters/code_pair.h"

namespace kl_02_entry_test {

namespace {

using namespace sitesfixture;
using namespace kl_02_window_fixture;

// ---- renumbering ----

TEST_F(SiteWindowTest, RenumberingOrdersByKeyTextsAsTextAndNumbersAsNumbers)
{
    const kelst::SiteKey sites[] = {
        Key(201, QStringLiteral("中央区"), QStringLiteral("2"), 1),
        Key(201, QStringLiteral("中央区"), QStringLiteral("10"), 1),
        Key(201, QStringLiteral("中央区"), QStringLiteral("10"), 9),
        Key(201, QStringLiteral("中央区"), QStringLiteral("10"), 10),
        Key(201, QStringLiteral("中央区"), QStringLiteral("10"), 10, 2),
    };
    for (const auto& k : sites) addSite(k, {{QStringLiteral("整理番号"), vb::Variant(5.0)}});
    kl_02* w = open();
    w->ImNumber1[0]->SetValue(201);
    ui::script::reset();
    EXPECT_TRUE(kelst::RenumberSites());
    EXPECT_EQ(prompts(), (std::vector<QString>{QStringLiteral("全部で、5番まで番号を設定しました。")}));
    // "10" before "2"; 9 before 10 before 10-2.
    const double expected[] = {5, 1, 2, 3, 4};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(stored(sites[i], QStringLiteral("整理番号")).numberValue(), expected[i]) << i;
    // Twice gives the same numbers.
    EXPECT_TRUE(kelst::RenumberSites());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(stored(sites[i], QStringLiteral("整理番号")).numberValue(), expected[i]) << i;
}

TEST_F(SiteWindowTest, RenumberingMessagesForNoMunicipalityNoFileAndNoRows)
{
    kl_02* w = open();
    EXPECT_FALSE(kelst::RenumberSites());
    EXPECT_EQ(prompts(), (std::vector<QString>{QStringLiteral("市区町村コードを入力してください！")}));
    ui::script::reset();
    w->ImNumber1[0]->SetValue(305);
    EXPECT_FALSE(kelst::RenumberSites());
    EXPECT_TRUE(prompts().empty());
    EXPECT_FALSE(QFile::exists(siteFile(305)));
    makeSiteFile(305);
    EXPECT_TRUE(kelst::RenumberSites());
    EXPECT_EQ(prompts(), (std::vector<QString>{QStringLiteral("全部で、番まで番号を設定しました。")}));
}

TEST_F(SiteWindowTest, ARenumberingThatFailsPartWayChangesNoNumber)
{
    for (int i = 1; i <= 4; ++i)
        addSite(Key(201, QStringLiteral("中央区"), QStringLiteral("A"), i),
                {{QStringLiteral("整理番号"), vb::Variant(10.0 * i)}});
    {
        // The file refuses the third number, after two rows have taken theirs.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(siteFile(201).toUtf8().constData(), &raw), SQLITE_OK);
        const char* sql =
            "CREATE TRIGGER refuse BEFORE UPDATE ON \"主テーブル\" WHEN NEW.\"整理番号\" = 3 "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END";
        ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }
    kl_02* w = open();
    w->ImNumber1[0]->SetValue(201);
    ui::script::reset();
    EXPECT_FALSE(kelst::RenumberSites());
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_TRUE(prompts()[0].contains(QStringLiteral("refused"))) << prompts()[0].toStdString();
    EXPECT_TRUE(prompts()[0].contains(QStringLiteral("ｴﾗｰ番号：")));
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(stored(Key(201, QStringLiteral("中央区"), QStringLiteral("A"), i), QStringLiteral("整理番号"))
                      .numberValue(),
                  10.0 * i);
}

TEST_F(SiteWindowTest, MunicipalitiesOfTheDataFileFillTheListBox)
{
    jet::DatabasePtr slot;
    kelst::CreateHeaderDatabase(1, folder() + QStringLiteral("/kl_01.MDB"), slot);
    slot.reset();
    {
        auto db = jet::OpenDatabase(folder() + QStringLiteral("/kl_01.MDB"));
        auto rs = db->OpenRecordset(QStringLiteral("サブテーブル１"), jet::dbOpenTable);
        const std::pair<double, const char16_t*> rows[] = {{201, u"中央区"}, {202, u"北区"}, {0, u"  "},
                                                           {204, u"南区"},   {205, u""},     {123456, u"長い"}};
        for (int r = 0; r < 6; ++r) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("行番号"), vb::Variant(double(r + 1)));
            rs->SetValue(QStringLiteral("市区町村№"), vb::Variant(rows[r].first));
            rs->SetValue(QStringLiteral("市区町村"), vb::Variant(QString::fromUtf16(rows[r].second)));
            rs->Update();
        }
        rs.reset();
        db->Close();
    }
    kl_02* w = open();
    w->kl_01();
    QStringList lines;
    for (int i = 0; i < w->List1->count(); ++i) lines << w->List1->item(i)->text();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("  201|中央区"), QStringLiteral("  202|北区"),
                                  QStringLiteral("  204|南区"), QStringLiteral("23456|長い")}));
    // Without the file the box stays empty.
    QFile::remove(folder() + QStringLiteral("/kl_01.MDB"));
    w->kl_01();
    EXPECT_EQ(w->List1->count(), 0);
}

TEST_F(SiteWindowTest, RenumberCommandClearsTheWindowWithoutSavingTheOldNumberBack)
{
    const kelst::SiteKey a = Key(201, QStringLiteral("中央区"), QStringLiteral("A"));
    const kelst::SiteKey b = Key(201, QStringLiteral("中央区"), QStringLiteral("B"));
    addSite(b, {{QStringLiteral("整理番号"), vb::Variant(1.0)}});
    addSite(a, {{QStringLiteral("整理番号"), vb::Variant(2.0)}});
    ZkGlobal::WriteIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), settingsFile(), QStringLiteral("201"));
    kl_02* w = open();
    enterKey(w, b);
    EXPECT_EQ(w->ImNumber1[4]->Value(), 1);
    ui::script::answer(ui::vbOK);
    w->HandleToolbarCommand(QStringLiteral("ID_整理番号自動割付"));
    EXPECT_EQ(stored(a, QStringLiteral("整理番号")).numberValue(), 1);
    EXPECT_EQ(stored(b, QStringLiteral("整理番号")).numberValue(), 2);
    EXPECT_EQ(kelst::State().CurrentSiteKey, kelst::SiteKey{});
    EXPECT_EQ(w->ImNumber1[4]->Value(), 0);
    EXPECT_EQ(w->CurrentPageIndex, 0);
    // The list beside the record now holds the municipality's sites in their new order.
    EXPECT_EQ(w->ListGrid()->MaxRows(), 2);
    kelst::SaveSiteRecord(0);
    EXPECT_EQ(stored(b, QStringLiteral("整理番号")).numberValue(), 2);
}

// ---- field entry ----

TEST_F(SiteWindowTest, EnterWalksTheFieldsAndSwitchesPages)
{
    kl_02* w = open();
    struct Step {
        bool number;
        int from;
        double value;
        QWidget* next;
        int page;
    };
    const Step steps[] = {
        {true, 5, 0, w->ImText1[3], 0},     {false, 3, 0, w->ImNumber1[6], 0},  {true, 5, 3, w->ImNumber1[6], 0},
        {true, 30, 0, w->ImNumber1[31], 1}, {true, 46, 0, w->ImText1[40], 1},   {false, 40, 0, w->ImNumber1[47], 2},
        {true, 37, 2, w->ImNumber1[38], 2}, {true, 88, 1, w->ImNumber1[88], 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << (s.number ? "N" : "T") << s.from);
        QWidget* from = s.number ? static_cast<QWidget*>(w->ImNumber1[s.from]) : w->ImText1[s.from];
        ZkGlobal::FocusFormControl(w, from);
        if (s.number) w->ImNumber1[s.from]->SetValue(s.value);
        int enter = 13;
        if (s.number) w->ImNumber1_KeyPress(s.from, enter);
        else w->ImText1_KeyPress(s.from, enter);
        QCoreApplication::processEvents();
        EXPECT_TRUE(hasFocus(s.next));
        EXPECT_EQ(w->CurrentPageIndex, s.page);
    }
}

TEST_F(SiteWindowTest, ATypedCodeIsLookedUpInItsMaster)
{
    masterfixtures::MakeNumberMaster(kelst::State().MasterFolder + QStringLiteral("/mst1_017.MDB"),
                                     {{12, QStringLiteral("公営水道")}});
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_513.MDB"), 5,
                                   {{1, 7, QStringLiteral("東部ブロック")}});
    kl_02* w = open();
    struct Case {
        int number;
        double typed;
        int name;
        const char16_t* expected;
    };
    const Case cases[] = {
        {31, 12, 26, u"公営水道"},   // 上水道№, number master 017
        {31, 13, 26, u""},           // a code the master does not hold empties the name
        {6, 7, 4, u"東部ブロック"},  // 分科会№, the block code master by code
        {31, 0, 26, u""},            // a code cleared to 0 empties its name
        {19, 3, 19, u"前の名前"},    // 最寄駅№: mst1_011 is missing, nothing to take
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        w->ImText1[c.name]->SetText(QStringLiteral("前の名前"));
        ZkGlobal::FocusFormControl(w, w->ImNumber1[c.number]);
        QCoreApplication::processEvents();
        EXPECT_EQ(w->CurrentFieldIndex, c.number);
        w->ImNumber1[c.number]->SetValue(c.typed);
        int enter = 13;
        w->ImNumber1_KeyPress(c.number, enter);
        EXPECT_EQ(w->FieldText(c.name), QString::fromUtf16(c.expected));
    }
    // The list gone while the field keeps the focus (back from another window, a
    // click into the record list): a changed code still brings its name.
    kl_mst::CodeField::Of(w->ImNumber1[6])->SetPair(0, QStringLiteral("前の名前"));
    ZkGlobal::FocusFormControl(w, w->ImNumber1[6]);
    QCoreApplication::processEvents();
    w->HidePickList();
    ASSERT_EQ(w->CurrentFieldIndex, -1);
    w->ImNumber1[6]->SetValue(7);
    {
        int enter = 13;
        w->ImNumber1_KeyPress(6, enter);
    }
    EXPECT_EQ(w->FieldText(4), QStringLiteral("東部ブロック"));
    // The same value as on entry: nothing is looked up.
    w->ImText1[26]->SetText(QStringLiteral("手入力"));
    ZkGlobal::FocusFormControl(w, w->ImNumber1[31]);
    QCoreApplication::processEvents();
    int enter = 13;
    w->ImNumber1_KeyPress(31, enter);
    EXPECT_EQ(w->FieldText(26), QStringLiteral("手入力"));
}

TEST_F(SiteWindowTest, AMandatoryCodeAtZeroKeepsTheFocusAndItsValueOnEntry)
{
    kl_02* w = open();
    w->ImNumber1[5]->SetBackColor(controls::NumberField::kRequiredColor);
    w->ImNumber1[5]->SetValue(4);
    ZkGlobal::FocusFormControl(w, w->ImNumber1[5]);
    QCoreApplication::processEvents();
    w->ImNumber1[5]->SetValue(0);
    int enter = 13;
    w->ImNumber1_KeyPress(5, enter);
    EXPECT_EQ(prompts(), (std::vector<QString>{QStringLiteral("用途区分コードを入力して下さい！")}));
    EXPECT_EQ(w->ImNumber1[5]->Value(), 4);
    EXPECT_TRUE(hasFocus(w->ImNumber1[5]));
}

TEST_F(SiteWindowTest, MapPlaceNeedsAKeyAndAPositionOrAnAddress)
{
    kl_02* w = open();
    app::RegisterWorkWindow(QStringLiteral("FrmMapDisp"), [] {});
    QAction* map = w->Tool(QStringLiteral("ID_地図表示"));
    w->SetPosition(34.7, 135.5, false);
    EXPECT_FALSE(w->HasMapPlace());  // no key
    w->ImNumber1[0]->SetValue(201);
    EXPECT_TRUE(w->HasMapPlace());
    EXPECT_TRUE(map->isEnabled());
    w->ImNumber1[87]->SetValue(0);
    EXPECT_FALSE(w->HasMapPlace());
    EXPECT_FALSE(map->isEnabled());
    w->ImText1[7]->SetText(QStringLiteral("一丁目1番"));
    EXPECT_TRUE(map->isEnabled());
    w->ImText1[7]->SetText(QString());
    w->ImText1[6]->SetText(QStringLiteral("1番地"));
    EXPECT_TRUE(map->isEnabled());
    app::UnregisterWorkWindow(QStringLiteral("FrmMapDisp"));
    w->ImText1[6]->SetText(QStringLiteral("2番地"));
    EXPECT_FALSE(map->isEnabled());
}

TEST_F(SiteWindowTest, TheWebMapServiceGetsNoTextForACoordinateOfZero)
{
    QStringList handed;
    app::RegisterWorkWindow(QStringLiteral("MduZkValos"),
                            [&](QString login, QString password, QString latitude, QString longitude, QString address) {
                                handed = {login, password, latitude, longitude, address};
                            });
    kl_02* w = open();
    EXPECT_TRUE(w->Tool(QStringLiteral("ID_Zkヴァロス"))->isEnabled());
    w->SetPosition(34.7, 0, false);
    w->HandleToolbarCommand(QStringLiteral("ID_Zkヴァロス"));
    app::UnregisterWorkWindow(QStringLiteral("MduZkValos"));
    EXPECT_EQ(handed, (QStringList{QString(), QString(), QStringLiteral("34.7000000000"), QString(), QString()}));
}

TEST_F(SiteWindowTest, PositionClearAsksFirst)
{
    kl_02* w = open();
    w->ImNumber1[0]->SetValue(201);
    w->SetPosition(35.6, 0, true);
    ui::script::answer(ui::vbCancel);
    w->CSCmdBtn1_Click(4);
    EXPECT_EQ(w->Latitude(), 35.6);
    ui::script::answer(ui::vbOK);
    w->CSCmdBtn1_Click(4);
    EXPECT_EQ(prompts().back(), QStringLiteral("位置情報をクリアします。\r\nよろしいですか？"));
    EXPECT_EQ(w->Latitude(), 0);
    EXPECT_FALSE(w->PositionConfirmed());
    ui::script::reset();
    w->CSCmdBtn1_Click(4);  // nothing to clear
    EXPECT_TRUE(prompts().empty());
}

// ---- pages, layout and depth check ----

TEST_F(SiteWindowTest, ATabScrollsItsPageToTheTopAndMarksItself)
{
    kl_02* w = open();
    w->SelectPage(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->SSScroll1->verticalScrollBar()->value(), w->SSPanelTab[0]->height() + w->SSPanelTab[1]->height());
    EXPECT_EQ(w->TabBackColor(2), 0x0016B5EFu);
    EXPECT_EQ(w->TabBackColor(0), 0x00E0E0E0u);
    EXPECT_TRUE(w->TabTitle[2]->font().bold());
    EXPECT_FALSE(w->TabTitle[0]->font().bold());
    w->TabTitle[1]->click();
    EXPECT_EQ(w->CurrentPageIndex, 1);
    EXPECT_EQ(w->SSScroll1->verticalScrollBar()->value(), w->SSPanelTab[0]->height());
    w->SSPanelTabTitle[0]->click();
    EXPECT_EQ(w->SSScroll1->verticalScrollBar()->value(), 0);
}

TEST_F(SiteWindowTest, SheetLayoutSizesTheLongTexts)
{
    kl_02* w = open();
    w->Opt[0]->click();
    EXPECT_EQ(w->Youshiki(), 1);
    EXPECT_EQ(w->ImText1[9]->size(), QSize(3735 / 15, 855 / 15));
    EXPECT_EQ(w->ImText1[39]->size(), QSize(4815 / 15, 675 / 15));
    w->Opt[1]->click();
    EXPECT_EQ(w->ImText1[9]->size(), QSize(8115 / 15, 465 / 15));
    w->SelectSheetLayout(1);
    kelst::ClearSiteEntryForm(0);
    EXPECT_EQ(w->Youshiki(), 2);
    EXPECT_EQ(kl_02::YOUSHIKI_H21(), 1);
    EXPECT_EQ(kl_02::YOUSHIKI_H23(), 2);
}

TEST_F(SiteWindowTest, DepthCheckMarksTheCellAsClassAndDepthChange)
{
    kl_02* w = open();
    w->ImText1[60]->SetText(QStringLiteral("繁華街地区"));
    w->ImNumber1[50]->SetValue(30);
    grid::SpreadGrid* g = w->fpSpread1;
    auto back = [g](int c, int r) {
        g->SetCol(c);
        g->SetRow(r);
        return g->BackColor();
    };
    EXPECT_EQ(back(4, 11), sites::depth::kMarkColor);
    EXPECT_TRUE(w->OkuyukiPanel->isVisibleTo(w));
    EXPECT_EQ(w->KazeiYouto->text(), QStringLiteral("課税用途：繁華街地区"));
    // The class changes: the mark moves, the old cell rests again.
    w->ImText1[60]->SetText(QStringLiteral("中小工場地区"));
    EXPECT_EQ(back(7, 11), sites::depth::kMarkColor);
    EXPECT_EQ(back(4, 11), sites::depth::kWhite);
    EXPECT_EQ(back(7, 12), sites::depth::kBandColor);
    EXPECT_FALSE(w->OkuyukiPanel->isVisibleTo(w));
    EXPECT_EQ(g->OperationMode(), grid::kModeNormal);
    // No class: the depth row is highlighted and its header cell coloured.
    w->ImText1[60]->SetText(QString());
    w->ImNumber1[50]->SetValue(20);
    EXPECT_EQ(g->OperationMode(), grid::kModeRowHighlight);
    EXPECT_EQ(g->ActiveRow(), 9);
    EXPECT_EQ(back(0, 9), sites::depth::kMarkColor);
    EXPECT_FALSE(w->OkuyukiPanel->isVisibleTo(w));
    EXPECT_EQ(w->KazeiYouto->text(), QStringLiteral("課税用途："));
}

TEST_F(SiteWindowTest, AMinusIsRefusedWhereAFieldCannotBeNegative)
{
    kl_02* w = open();
    struct Case {
        int field;
        const char* typed;
        bool accepted;
    } cases[] = {
        {4, "-001", false},   // 整理番号
        {4, "001", true},     //
        {9, "-12.5", false},  // 地積
        {10, "-3", false},    // 道路方位№
        {11, "-4.0", false},  // 道路幅員
        {42, "-60", false},   // 指定建ぺい率
        {52, "-1.5", true},   // 標準高低差1: a site below the road
        {62, "-0.5", true},   // 対象高低差1
    };
    for (const Case& c : cases)
        EXPECT_EQ(w->ImNumber1[c.field]->AcceptsTyped(QString::fromUtf8(c.typed)), c.accepted)
            << c.field << " " << c.typed;
    // Typed at the keyboard, the minus does not get in.
    controls::NumberField* order = w->ImNumber1[4];
    ZkGlobal::FocusFormControl(w, order);
    QCoreApplication::processEvents();
    for (QChar ch : QStringLiteral("-001")) {
        const int key = ch == u'-' ? Qt::Key_Minus : Qt::Key_0 + ch.digitValue();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(order, &press);
    }
    EXPECT_EQ(order->Value(), 1);
}

TEST_F(SiteWindowTest, ACodeLeftWithoutEnterBringsItsName)
{
    masterfixtures::MakeNumberMaster(kelst::State().MasterFolder + QStringLiteral("/mst1_017.MDB"),
                                     {{12, QStringLiteral("公営水道")}});
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_513.MDB"), 5,
                                   {{1, 7, QStringLiteral("東部ブロック")}});
    kl_02* w = open();
    struct Case {
        const char* how;
        int number;
        const char* typed;  // "" keeps the code the field was entered with
        int name;
        const char16_t* expected;
        std::optional<kl_mst::CodeKind> unknown;  // said, and the focus back in the field
    } cases[] = {
        {"tab", 6, "7", 4, u"東部ブロック", {}},                      // 分科会№, a code master
        {"click", 31, "12", 26, u"公営水道", {}},                     // 上水道№, a number master
        {"tab", 0, "202", 0, u"北区", {}},                            // 市区町村№
        {"click", 6, "8", 4, u"", kl_mst::CodeKind::Block},           // a code the master does not hold
        {"tab", 0, "999", 0, u"", kl_mst::CodeKind::Municipality},    // nor this municipality
        {"enter", 0, "998", 0, u"", kl_mst::CodeKind::Municipality},  // left by Enter
        {"click", 31, "13", 26, u"", {}},                             // a number master's item list: emptied
        {"tab", 31, "", 26, u"前の名前", {}},                         // unchanged: the name stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.how << " " << c.number << " " << c.typed);
        ui::script::reset();
        controls::NumberField* field = w->ImNumber1[c.number];
        w->ImText1[c.name]->SetText(QStringLiteral("前の名前"));
        ZkGlobal::FocusFormControl(w, field);
        QCoreApplication::processEvents();  // the entry selects the field's text
        ASSERT_TRUE(hasFocus(field));
        typeDigits(field, QString::fromUtf8(c.typed));
        if (QByteArray(c.how) == "tab") {
            pressKey(field, Qt::Key_Tab);
        } else if (QByteArray(c.how) == "enter") {
            pressKey(field, Qt::Key_Return);
        } else {
            w->ImText1[2]->setFocus(Qt::MouseFocusReason);  // what a click into 略称 does
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(w->FieldText(c.name), QString::fromUtf16(c.expected));
        if (c.unknown) {
            EXPECT_EQ(prompts(),
                      std::vector<QString>{kl_mst::UnknownCodeText(*c.unknown, QString::fromUtf8(c.typed).toDouble())});
            EXPECT_TRUE(hasFocus(field));
        } else {
            EXPECT_TRUE(prompts().empty());
            EXPECT_FALSE(hasFocus(field));
            EXPECT_FALSE(w->ListBox()->isVisible());
        }
    }
    // A code typed and the 保存 button (which takes no focus) pressed at once: the
    // record is saved with the code's name.
    // The unknown block code of the cases above is still held, and a held code
    // refuses the key entry: it is put away first.
    kl_mst::CodeField::Of(w->ImNumber1[6])->SetPair(0, QString());
    enterKey(w, Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 1));
    ZkGlobal::FocusFormControl(w, w->ImNumber1[6]);
    QCoreApplication::processEvents();
    ui::script::reset();
    typeDigits(w->ImNumber1[6], QStringLiteral("7"));
    w->CSCmdBtn1[3]->click();
    EXPECT_EQ(prompts(), std::vector<QString>{});
    EXPECT_EQ(w->FieldText(4), QStringLiteral("東部ブロック"));
    EXPECT_EQ(stored(Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 1), QStringLiteral("分科会")).toText(),
              QStringLiteral("東部ブロック"));
}

// ---- codes of the code masters ----

class SiteCodeTest : public SiteWindowTest {
protected:
    void SetUp() override
    {
        SiteWindowTest::SetUp();
        // The site window is opened on its own here: its closing brings no main menu
        // back (which would take the focus and the keys typed next), whatever the tests
        // before this one left registered.
        mainMenuKnown_ = app::IsWorkWindowAvailable(QStringLiteral("kl_main"));
        app::UnregisterWorkWindow(QStringLiteral("kl_main"));
        masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_513.MDB"), 5,
                                       {{1, 1, QStringLiteral("都心")}, {2, 2, QStringLiteral("郊外")}});
        masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_413.MDB"), 4,
                                       {{1, 2, QStringLiteral("鈴木花子")}, {2, 3, QStringLiteral("佐藤一郎")}});
        masterfixtures::MakeNumberMaster(kelst::State().MasterFolder + QStringLiteral("/mst1_017.MDB"),
                                         {{12, QStringLiteral("公営水道")}});
        addShownSite();
    }
    void TearDown() override
    {
        SiteWindowTest::TearDown();
        if (mainMenuKnown_) app::RegisterWorkWindow(QStringLiteral("kl_main"), &kl_main::Open);
    }
    bool mainMenuKnown_ = false;
    static kelst::SiteKey shown() { return Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 1); }
    // The site shown, with block 1 都心, appraiser 2 鈴木花子 and water 12 公営水道.
    static void addShownSite()
    {
        QFile::remove(siteFile(201));
        addSite(shown(), {{QStringLiteral("分科会№"), vb::Variant(1.0)},
                          {QStringLiteral("分科会"), vb::Variant(QStringLiteral("都心"))},
                          {QStringLiteral("担当鑑定士№"), vb::Variant(2.0)},
                          {QStringLiteral("担当鑑定士"), vb::Variant(QStringLiteral("鈴木花子"))},
                          {QStringLiteral("上水道№"), vb::Variant(12.0)},
                          {QStringLiteral("上水道"), vb::Variant(QStringLiteral("公営水道"))}});
    }
    static QByteArray bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The window showing the site, the user having typed digits into ImNumber1(index).
    static kl_02* typedInto(int index, const QString& digits)
    {
        kl_02* w = open();
        enterKey(w, shown());
        ZkGlobal::FocusFormControl(w, w->ImNumber1[index]);
        QCoreApplication::processEvents();  // the entry selects the field's text
        typeDigits(w->ImNumber1[index], digits);
        ui::script::reset();
        return w;
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    static void closeWindow(kl_02* w)
    {
        w->close();
        flush();
    }
};

// A block or appraiser the master does not hold, typed and followed at once by a
// command, the 保存 button or closing: said once, the user back at it, and nothing
// written (the file stays as it was, byte for byte).
TEST_F(SiteCodeTest, AnUnknownCodeIsSaidAndNothingIsWritten)
{
    struct Case {
        int index;
        const char* typed;
        kl_mst::CodeKind kind;
        const char* how;
    };
    const Case cases[] = {
        {6, "99", kl_mst::CodeKind::Block, "button"},    {6, "99", kl_mst::CodeKind::Block, "tool"},
        {6, "99", kl_mst::CodeKind::Block, "next"},      {6, "99", kl_mst::CodeKind::Block, "close"},
        {7, "9", kl_mst::CodeKind::Appraiser, "button"}, {7, "9", kl_mst::CodeKind::Appraiser, "tool"},
        {7, "9", kl_mst::CodeKind::Appraiser, "back"},   {7, "9", kl_mst::CodeKind::Appraiser, "click"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.how);
        addShownSite();
        const QByteArray before = bytes(siteFile(201));
        kl_02* w = typedInto(c.index, QString::fromUtf8(c.typed));
        const std::string how = c.how;
        if (how == "button") {
            testsupport::click(w->CSCmdBtn1[3]);
        } else if (how == "tool") {
            w->Tool(QStringLiteral("ID_保存"))->trigger();
        } else if (how == "next") {
            w->Tool(QStringLiteral("ID_次の宅地"))->trigger();
        } else if (how == "back") {
            w->Tool(QStringLiteral("ID_戻る"))->trigger();
        } else if (how == "close") {
            w->close();
        } else {
            // Left by a click into 略称 (said), then 保存 clicked (said again).
            w->ImText1[2]->setFocus(Qt::MouseFocusReason);
            settle();
            testsupport::click(w->CSCmdBtn1[3]);
        }
        settle();
        const QString said = kl_mst::UnknownCodeText(c.kind, QString::fromUtf8(c.typed).toDouble());
        const std::vector<QString> expected(how == "click" ? 2 : 1, said);
        EXPECT_EQ(prompts(), expected);
        EXPECT_EQ(bytes(siteFile(201)), before);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(hasFocus(w->ImNumber1[c.index]));
        // The name of the code before goes: no name stands beside a code it is not of.
        EXPECT_EQ(w->FieldText(c.index == 6 ? 4 : 5), QString());
        // Put right, the window saves as it closes.
        ui::script::reset();
        typeDigits(w->ImNumber1[c.index], QStringLiteral("2"));
        closeWindow(w);
        EXPECT_TRUE(prompts().empty());
        EXPECT_EQ(stored(shown(), c.index == 6 ? QStringLiteral("分科会") : QStringLiteral("担当鑑定士")).toText(),
                  c.index == 6 ? QStringLiteral("郊外") : QStringLiteral("鈴木花子"));
    }
}

// A municipality the master does not hold is said at every leave of its field, and
// neither the key entered after it nor closing makes anything of it: no site-record
// file, no remembered municipality.
TEST_F(SiteCodeTest, AnUnknownMunicipalityIsSaidAtEveryLeaveAndNothingIsMadeForIt)
{
    ZkGlobal::WriteIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), settingsFile(), QStringLiteral("201"));
    ZkGlobal::WriteIniString(QStringLiteral("SikuMei"), QStringLiteral("Path"), settingsFile(),
                             QStringLiteral("中央区"));
    kl_02* w = open();
    ZkGlobal::FocusFormControl(w, w->ImNumber1[0]);
    QCoreApplication::processEvents();
    typeDigits(w->ImNumber1[0], QStringLiteral("999"));
    ui::script::reset();
    const QString said = kl_mst::UnknownCodeText(kl_mst::CodeKind::Municipality, 999);
    for (int tab = 1; tab <= 2; ++tab) {
        SCOPED_TRACE(tab);
        pressKey(w->ImNumber1[0], Qt::Key_Tab);
        settle();
        EXPECT_EQ(prompts(), std::vector<QString>(static_cast<size_t>(tab), said));
        EXPECT_TRUE(hasFocus(w->ImNumber1[0]));
        EXPECT_EQ(w->MunicipalityName(), QString());
    }
    // The rest of the key typed and Enter pressed on its last part.
    w->ImText1[1]->SetText(QStringLiteral("中央"));
    w->ImNumber1[2]->SetValue(1);
    ui::script::reset();
    int enter = 13;
    w->ImNumber1_KeyPress(3, enter);
    EXPECT_EQ(prompts(), std::vector<QString>{said});
    EXPECT_FALSE(QFile::exists(siteFile(999)));
    EXPECT_FALSE(kelst::State().CurrentSiteKey.HasSiteNumber());
    // 保存 has no site to write; closing remembers the municipality last held.
    w->Tool(QStringLiteral("ID_保存"))->trigger();
    closeWindow(w);
    EXPECT_FALSE(QFile::exists(siteFile(999)));
    EXPECT_EQ(ini("SikuNo", "Path", settingsFile()), QStringLiteral("201"));
    EXPECT_EQ(ini("SikuMei", "Path", settingsFile()), QStringLiteral("中央区"));
}

// A municipality merged away (the master no longer holds 219, the data file still holds
// its site under 219 大野城市): typed and left, it takes the name its site carries, nothing
// said; the site is called up by its key and saved back under it.
TEST_F(SiteCodeTest, AMunicipalityMergedAwayIsCalledUpAndSavedUnderItsStoredKey)
{
    const kelst::SiteKey merged = Key(219, QStringLiteral("大野城市"), QStringLiteral("東"), 1);
    addSite(merged, {{QStringLiteral("略称"), vb::Variant(QStringLiteral("旧"))}});
    kl_02* w = open();
    ZkGlobal::FocusFormControl(w, w->ImNumber1[0]);
    QCoreApplication::processEvents();
    w->ImNumber1[0]->selectAll();
    typeDigits(w->ImNumber1[0], QStringLiteral("219"));
    ui::script::reset();
    pressKey(w->ImNumber1[0], Qt::Key_Tab);
    settle();
    EXPECT_EQ(prompts(), std::vector<QString>{});
    EXPECT_EQ(w->MunicipalityName(), QStringLiteral("大野城市"));
    w->ImText1[1]->SetText(QStringLiteral("東"));
    w->ImNumber1[2]->SetValue(1);
    int enter = 13;
    w->ImNumber1_KeyPress(3, enter);
    settle();
    EXPECT_EQ(prompts(), std::vector<QString>{});
    EXPECT_EQ(kelst::State().CurrentSiteKey.MunicipalityNo, 219);
    EXPECT_EQ(kelst::State().CurrentSiteKey.Municipality, QStringLiteral("大野城市"));
    EXPECT_EQ(w->ImText1[2]->Text(), QStringLiteral("旧"));
    w->ImText1[2]->SetText(QStringLiteral("新"));
    w->Tool(QStringLiteral("ID_保存"))->trigger();
    settle();
    EXPECT_EQ(prompts(), std::vector<QString>{});
    EXPECT_EQ(stored(merged, QStringLiteral("略称")).toText(), QStringLiteral("新"));
    closeWindow(w);
    auto db = jet::OpenDatabase(siteFile(219));
    auto rs =
        db->OpenRecordset(QStringLiteral("SELECT DISTINCT 市区町村№, 市区町村 FROM 主テーブル"), jet::dbOpenSnapshot);
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(rs->Value(0).numberValue(), 219);
    EXPECT_EQ(rs->Value(1).toText(), QStringLiteral("大野城市"));
    rs->MoveNext();
    EXPECT_TRUE(rs->IsEOF());
}

// A code taken away (0), left by Tab or Enter, takes its name with it: the name of
// a code field and of a number master's item alike, and so does the stored record.
TEST_F(SiteCodeTest, ACodeClearedToZeroEmptiesItsName)
{
    struct Case {
        int index, name;
        const char* field;
        int key;
    };
    const Case cases[] = {
        {6, 4, "分科会", Qt::Key_Tab},
        {7, 5, "担当鑑定士", Qt::Key_Return},
        {31, 26, "上水道", Qt::Key_Tab},
        {31, 26, "上水道", Qt::Key_Return},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " " << c.key);
        addShownSite();
        kl_02* w = typedInto(c.index, QStringLiteral("0"));
        pressKey(w->ImNumber1[c.index], c.key);
        settle();
        EXPECT_EQ(w->ImNumber1[c.index]->Value(), 0);
        EXPECT_EQ(w->FieldText(c.name), QString());
        EXPECT_TRUE(prompts().empty());
        w->Tool(QStringLiteral("ID_保存"))->trigger();
        EXPECT_EQ(stored(shown(), QString::fromUtf8(c.field)).toText(), QString());
        closeWindow(w);
    }
}

}  // namespace

}  // namespace kl_02_entry_test
