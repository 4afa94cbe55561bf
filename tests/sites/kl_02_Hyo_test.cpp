// The bulk grid of site records: the load (Null and 0, load rules, order, the long
// texts), the save of changed rows only (columns that never reach the file, a site
// gone meanwhile, a file gone meanwhile), what marks a row changed, clear and paste,
// the sort with its stored keys, and the master list with code acceptance and
// registration.

#include "grid_cells.h"
#include "sites_fixture.h"

#include "common/settings_files.h"
#include "grid/FrmSort.h"
#include "kit/work_windows.h"
#include "masters/kl_mst.h"
#include "masters/master_files.h"
#include "program_windows.h"
#include "sites/bulk_grid.h"
#include "sites/kl_02_Hyo.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace kl_02_Hyo_test {

using testsupport::typeInCell;

namespace {

using namespace sitesfixture;
namespace bulk = sites::bulk;

// The helpers are static so that the captureless lambdas in the case tables can call them without
// a fixture object.
class BulkGridTest : public SitesTest {
protected:
    // The base set-up runs first. The reset then drops answers and recorded prompts left by an
    // earlier test, since several tests check the exact list of prompts.
    void SetUp() override
    {
        SitesTest::SetUp();
        ui::script::enable();
        ui::script::reset();
    }

    // Both trailing numbers belong to the key, so a look-up of A needs 12 and one of B needs 3 and
    // 4; leaving them out names a different site.
    static kelst::SiteKey site(const QString& number, double n1 = 0, double n2 = 0)
    {
        return Key(201, QStringLiteral("中央区"), number, n1, n2);
    }
    static vb::Variant n(double v) { return vb::Variant(v); }
    static vb::Variant t(const char16_t* s) { return vb::Variant(QString::fromUtf16(s)); }

    // Three sites: A (codes 0, numbers Null, no long texts), B (filled), C (order Null).
    static void addSites()
    {
        // 整理番号 2 puts A last, in row 3. 住居表示№, 入力済 and 確定フラグ are non-zero so that a save which
        // wrote over them would show. The closing false leaves A without a サブテーブル row, which lets
        // a test watch the save add one.
        addSite(site(QStringLiteral("A"), 12),
                {{QStringLiteral("整理番号"), n(2)},
                 {QStringLiteral("道路方位№"), n(0)},
                 {QStringLiteral("道路方位"), t(u"南")},
                 {QStringLiteral("住居表示№"), n(7)},
                 {QStringLiteral("入力済"), n(1)},
                 {QStringLiteral("確定フラグ"), n(1)},
                 {QStringLiteral("所在地番"), t(u"本町1番")}},
                false);
        // 整理番号 1 puts B in row 2. Its 予備数字 is a stored 0, unlike A's Null, and B is the site with
        // long texts, so loading and round trips are checked on it.
        addSite(site(QStringLiteral("B"), 3, 4),
                {{QStringLiteral("整理番号"), n(1)},
                 {QStringLiteral("道路方位№"), n(3)},
                 {QStringLiteral("道路方位"), t(u"北")},
                 {QStringLiteral("地積"), n(123.45)},
                 {QStringLiteral("予備数字"), n(0)},
                 {QStringLiteral("予備文字"), t(u"普通住宅")},
                 {QStringLiteral("最寄駅直線印刷"), n(1)},
                 {QStringLiteral("緯度"), n(35.5)},
                 {QStringLiteral("経度"), n(139.25)}},
                true, {{QStringLiteral("街路その他"), t(u"街路の話")}, {QStringLiteral("対象その他特記"), t(u"特記")}});
        // With no 整理番号, C is sorted before the others and is row 1 wherever a test names rows by
        // number.
        addSite(site(QStringLiteral("C")), {{QStringLiteral("略称"), t(u"シー")}});
        // Another municipality name in the same file stays out.
        addSite(Key(201, QStringLiteral("あ区"), QStringLiteral("X")), {});
    }

    static QString cell(kl_02_Hyo& w, int col, int row) { return w.Cell(col, row); }
    static int rowOf(kl_02_Hyo& w, const QString& siteNumber)
    {
        // Grid rows count from 1, so 0 can stand for a site that is not listed. Tests look rows up
        // this way because 整理番号, not the order of adding, decides the position.
        for (int r = 1; r <= w.vaSpread1->MaxRows(); ++r)
            if (w.Cell(bulk::kSiteNumber, r) == siteNumber) return r;
        return 0;
    }
    static void select(kl_02_Hyo& w, int c1, int r1, int c2, int r2)
    {
        // The active cell is moved first, as a user starting the block would do. The block action
        // works on the four corner properties, so they must all be set before it is called.
        w.vaSpread1->userMoveTo(c1, r1);
        w.vaSpread1->SetCol(c1);
        w.vaSpread1->SetRow(r1);
        w.vaSpread1->SetCol2(c2);
        w.vaSpread1->SetRow2(r2);
        w.vaSpread1->Action(grid::kActionSelectBlock);
    }
    static void enter(kl_02_Hyo& w)
    {
        // The handler takes the key by reference and may change it, so it needs a variable. This
        // calls the handler directly with 13, the carriage return, while holdReturn sends real key
        // events through the grid.
        int key = 13;
        w.vaSpread1_KeyPress(key);
    }
    // Filled for 201 中央区 and shown at the size of a small screen, as the user has it.
    static bool prepare(kl_02_Hyo& w)
    {
        // The pending show and resize events are handled before the rows are loaded, so the grid
        // already has its final size when it is filled.
        w.resize(1366, 768);
        w.show();
        QCoreApplication::processEvents();
        return w.Prepare(201, QStringLiteral("中央区"));
    }
    // A site whose code fields hold no code (Null) beside names typed as free text.
    static kelst::SiteKey freeTextSite() { return Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 1); }
    static void addFreeTextSite()
    {
        auto t = [](const char16_t* s) { return vb::Variant(QString::fromUtf16(s)); };
        // Only names are given, so 所在地番№, 用途区分№ and the other code fields stay Null. A test can
        // then tell whether a row was written, because a save turns Null numbers into 0.
        addSite(freeTextSite(), {{QStringLiteral("整理番号"), vb::Variant(1.0)},
                                 {QStringLiteral("用途区分"), t(u"住宅")},
                                 {QStringLiteral("分科会"), t(u"東牟婁郡那智勝浦町分科会")},
                                 {QStringLiteral("担当鑑定士"), t(u"那智勝浦太郎")},
                                 {QStringLiteral("予備文字"), t(u"併用住宅")},
                                 {QStringLiteral("所在地番"), t(u"東牟婁郡那智勝浦町大字天満字中央１２３４番５６")},
                                 {QStringLiteral("道路方位"), t(u"南")}});
    }

    // The masters of the code columns 21 to 34, each with items 1 and 3.
    static void makeMastersOfTheFirstCodes()
    {
        // A number master is looked up by its item number, so both its items are found as 1 and 3.
        for (int n : {2, 3, 4, 44})
            masterfixtures::MakeNumberMaster(kl_mst::NumberMasterPath(n),
                                             {{1, QStringLiteral("一"), {}}, {3, QStringLiteral("中央市町中央"), {}}});
        for (int kind : {4, 5})
            masterfixtures::MakeCodeMaster(kl_mst::CodeMasterPath(static_cast<std::int16_t>(kind), 13), kind,
                                           {{1, 1, QStringLiteral("一")}, {2, 3, QStringLiteral("中央市町中央")}});
    }

    // Return held down on the grid: the keyboard repeats the key, nothing is typed.
    static void holdReturn(kl_02_Hyo& w, int presses)
    {
        // The flags copy a real held key: the first press is not a repeat and the later ones are,
        // and each release but the last is marked as a repeat. With 12 presses, releases 1 to 11
        // are repeats and the 12th is the real one.
        for (int i = 0; i < presses; ++i) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), i > 0);
            QApplication::sendEvent(w.vaSpread1, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                              i + 1 < presses);
            QApplication::sendEvent(w.vaSpread1, &release);
        }
    }
    static QString dataSettings() { return folder() + QStringLiteral("/ZkSystem.ini"); }
};

TEST_F(BulkGridTest, LoadFollowsTheLoadRulesAndTheWorkingOrder)
{
    addSites();
    kl_02_Hyo w;
    // The name is passed with a trailing blank, while the sites are stored without it; the three
    // rows must be found all the same.
    ASSERT_TRUE(w.Prepare(201, QStringLiteral("中央区 ")));
    grid::SpreadGrid& g = *w.vaSpread1;
    EXPECT_EQ(g.MaxCols(), 172);
    // 整理番号 Null first, then 1 and 2; the site of あ区 is not listed.
    ASSERT_EQ(g.MaxRows(), 3);
    // C has a Null 整理番号, B has 1 and A has 2, which gives rows 1, 2 and 3. The indexes a, b and c
    // below rest on this order.
    EXPECT_EQ(cell(w, 16, 1), QStringLiteral("C"));
    EXPECT_EQ(cell(w, 16, 2), QStringLiteral("B"));
    EXPECT_EQ(cell(w, 16, 3), QStringLiteral("A"));
    const int a = 3, b = 2, c = 1;
    for (int r = 1; r <= 3; ++r)
        for (int col : {1, 2, 12}) EXPECT_EQ(cell(w, col, r), QStringLiteral("0")) << col << "," << r;
    // Codes of 0 show empty; numbers that are Null show 0; column 27 shows 0.
    EXPECT_EQ(cell(w, 34, a), QString());
    // The code 0 beside it is shown as empty, yet the stored name 南 still appears: the name is
    // read from its own field and not derived from the code.
    EXPECT_EQ(cell(w, 35, a), QStringLiteral("南"));
    EXPECT_EQ(cell(w, 34, b), QStringLiteral("3"));
    // 地積 was never set for A. A measured number that is Null shows as 0, where a code of 0 shows
    // as nothing.
    EXPECT_EQ(cell(w, 33, a), QStringLiteral("0"));
    EXPECT_EQ(cell(w, 33, b), QStringLiteral("123.45"));
    // 予備数字 sits beside a name like a code does, but its stored 0 is shown. This is the exception
    // to the rule for codes.
    EXPECT_EQ(cell(w, 27, b), QStringLiteral("0"));
    EXPECT_EQ(cell(w, 28, b), QStringLiteral("普通住宅"));
    EXPECT_EQ(cell(w, 17, c), QStringLiteral("0"));
    // 住居表示№ is loaded into a hidden column, although the save never writes it back.
    EXPECT_EQ(cell(w, 3, a), QStringLiteral("7"));
    EXPECT_EQ(cell(w, 57, b), QStringLiteral("1"));
    EXPECT_EQ(cell(w, 57, a), QStringLiteral("0"));  // the field's default
    EXPECT_EQ(cell(w, 171, b), QStringLiteral("35.5"));
    // The long texts of サブテーブル; none for a site without its row.
    EXPECT_EQ(cell(w, 5, b), QStringLiteral("街路の話"));
    EXPECT_EQ(cell(w, 11, b), QStringLiteral("特記"));
    // A has no サブテーブル row, so the long text has to come out empty and the site must still be
    // listed.
    EXPECT_EQ(cell(w, 5, a), QString());
    // The set-up: hidden, locked, frozen, coloured.
    g.SetRow(-1);
    // With the row at -1 the properties are read for the whole column rather than for one cell.
    for (int col : {1, 3, 11, 12}) {
        g.SetCol(col);
        EXPECT_TRUE(g.ColHidden()) << col;
    }
    for (int col : {13, 18, 81, 92}) {
        g.SetCol(col);
        EXPECT_TRUE(g.Lock()) << col;
    }
    g.SetCol(19);
    EXPECT_FALSE(g.Lock());
    g.SetCol(13);
    // Colours have their bytes in the order blue, green, red, so this value is pure blue and
    // 0x00C0FFFF below is a light yellow.
    EXPECT_EQ(g.ForeColor(), 0x00FF0000u);
    g.SetCol(53);
    EXPECT_EQ(g.BackColor(), 0x00C0FFFFu);
    EXPECT_EQ(g.ColsFrozen(), 18);
    // Columns 124 and 125 are neighbours on either side of a change of width, so a shift by one
    // column in the set-up would show here.
    EXPECT_EQ(g.ColWidth(124), 20);
    EXPECT_EQ(g.ColWidth(125), 10);
    // Row 1 active; its status line.
    EXPECT_EQ(g.ActiveRow(), 1);
    // Filling the grid and placing the cursor on row 1 must not count as an edit, or leaving an
    // untouched window would ask about saving.
    EXPECT_EQ(w.ChangedFlag(), 0);
    w.ShowRowInStatusBar(a);
    // The text is built from the site number, the two numbers with a dash between them, and the
    // 所在地番. A has 12 and 0, and the 0 is left out, so nothing follows the dash.
    EXPECT_EQ(w.StatusText(), QStringLiteral("【A12-】 本町1番"));
    EXPECT_TRUE(ui::script::shown().empty());
}

// No site is added, so there is no file for 201. Prepare has to report failure through its result
// as well as by the single message.
TEST_F(BulkGridTest, MissingFileIsToldAndNothingIsCreated)
{
    kl_02_Hyo w;
    EXPECT_FALSE(w.Prepare(201, QStringLiteral("中央区")));
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_EQ(ui::script::prompts()[0],
              QStringLiteral("表示する標準宅地が存在しません！\r\n\r\nはじめに、標準宅地番号を作成してください。"));
    // Opening a database can create an empty file, which would later look like a municipality that
    // has sites. A failed load must leave the folder as it was.
    EXPECT_FALSE(QFile::exists(siteFile(201)));
}

// Row A is typed into, row B is only written to by the program. After 戻る, the stored values show
// which row was saved and which columns the save leaves alone.
TEST_F(BulkGridTest, EditedRowAloneIsSavedWithNullsAsZeroAndTheUnsavedColumnsKept)
{
    addSites();
    kl_02_Hyo w;
    ASSERT_TRUE(prepare(w));
    const int a = rowOf(w, QStringLiteral("A")), b = rowOf(w, QStringLiteral("B"));
    typeInCell(w.vaSpread1, 19, a, QStringLiteral("エー"));
    // Writes of the program are no edits: row B stays unsaved.
    w.vaSpread1->SetText(19, b, vb::Variant(QStringLiteral("書かない")));
    // This 99 goes into the cell of a column that is not saved. The stored 7 checked further down
    // shows that it stays in the grid even though its row is written.
    w.vaSpread1->SetText(bulk::kHouseNo, a, vb::Variant(QStringLiteral("99")));
    ASSERT_TRUE(w.vaSpread1->userMoveTo(82, a));
    // Column 82 is refused to the user, so userEdit returns false, while the program can still set
    // cells with SetText.
    EXPECT_FALSE(w.vaSpread1->userEdit(QStringLiteral("交通その他")));
    EXPECT_TRUE(w.RowChanged(a));
    EXPECT_FALSE(w.RowChanged(b));
    EXPECT_EQ(w.ChangedFlag(), 1);
    w.HandleToolbarCommand(QStringLiteral("ID_戻る"));
    // A save that succeeds says nothing, so any prompt here would mean that part of it failed.
    EXPECT_TRUE(ui::script::shown().empty());
    EXPECT_EQ(stored(site(QStringLiteral("A"), 12), QStringLiteral("略称")).toText(), QStringLiteral("エー"));
    EXPECT_EQ(stored(site(QStringLiteral("B"), 3, 4), QStringLiteral("略称")).toText(), QString());
    // Null numbers of the saved row are 0 now, Null texts empty; codes of 0 stay 0.
    const kelst::SiteKey ka = site(QStringLiteral("A"), 12);
    EXPECT_EQ(stored(ka, QStringLiteral("地積")).numberValue(), 0);
    // This check tells a stored 0 from a field that is still Null; the number alone does not make
    // the difference plain.
    EXPECT_FALSE(stored(ka, QStringLiteral("地積")).isNull());
    EXPECT_EQ(stored(ka, QStringLiteral("所有者名")).toText(), QString());
    EXPECT_EQ(stored(ka, QStringLiteral("道路方位№")).numberValue(), 0);
    // Never written: 住居表示№, 入力済, 確定フラグ.
    EXPECT_EQ(stored(ka, QStringLiteral("住居表示№")).numberValue(), 7);
    EXPECT_EQ(stored(ka, QStringLiteral("入力済")).numberValue(), 1);
    EXPECT_EQ(stored(ka, QStringLiteral("確定フラグ")).numberValue(), 1);
    // The saved row got its サブテーブル row.
    EXPECT_EQ(rowCount(201, QStringLiteral("サブテーブル")), 4);
    // B, C and the site of あ区 had サブテーブル rows from the start, and A's new one makes four. Its long
    // texts are written as empty ones.
    EXPECT_EQ(stored(ka, QStringLiteral("街路その他"), QStringLiteral("サブテーブル")).toText(), QString());
}

TEST_F(BulkGridTest, RoundTripOfEveryFieldOfAFilledRow)
{
    addSites();
    {
        // The first window is destroyed at the end of this scope, so the second can only show what
        // reached the file.
        kl_02_Hyo w;
        ASSERT_TRUE(prepare(w));
        const int b = rowOf(w, QStringLiteral("B"));
        typeInCell(w.vaSpread1, 27, b, QStringLiteral("5"));
        typeInCell(w.vaSpread1, 28, b, QStringLiteral("併用住宅"));
        // Nine decimals and a minus sign check that the coordinate is neither rounded nor cut on
        // its way to the file and back.
        typeInCell(w.vaSpread1, 172, b, QStringLiteral("-139.123456789"));
        w.vaSpread1->userClickCell(57, b);  // untick
        w.HandleToolbarCommand(QStringLiteral("ID_戻る"));
    }
    kl_02_Hyo again;
    ASSERT_TRUE(prepare(again));
    const int b = rowOf(again, QStringLiteral("B"));
    EXPECT_EQ(cell(again, 27, b), QStringLiteral("5"));
    EXPECT_EQ(cell(again, 28, b), QStringLiteral("併用住宅"));
    EXPECT_EQ(cell(again, 172, b), QStringLiteral("-139.123456789"));
    EXPECT_EQ(cell(again, 57, b), QStringLiteral("0"));
    // Nobody touched these fields, but a changed row is saved as a whole. They have to survive
    // being written back, the long texts included.
    EXPECT_EQ(cell(again, 33, b), QStringLiteral("123.45"));
    EXPECT_EQ(cell(again, 34, b), QStringLiteral("3"));
    EXPECT_EQ(cell(again, 5, b), QStringLiteral("街路の話"));
    EXPECT_EQ(cell(again, 11, b), QStringLiteral("特記"));
    EXPECT_EQ(stored(site(QStringLiteral("B"), 3, 4), QStringLiteral("予備数字")).numberValue(), 5);
    // Three sites of 中央区 and one of あ区: the save updated the row it loaded and did not add a
    // second one.
    EXPECT_EQ(rowCount(201), 4);
}

TEST_F(BulkGridTest, WhatMarksARowChanged)
{
    addSites();
    // Each act is done on a fresh window over the same stored rows, and changed lists the rows
    // that must be marked afterwards, in rising order.
    struct Case {
        const char* what;
        std::function<void(kl_02_Hyo&)> act;
        std::vector<int> changed;  // rows
    };
    // The paste case does not use 記憶 first, so it depends on this text. It is set once, as no case
    // before it writes to the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("貼付"));
    const Case cases[] = {
        {"typed edit", [](kl_02_Hyo& w) { typeInCell(w.vaSpread1, 19, 2, QStringLiteral("x")); }, {2}},
        {"check box", [](kl_02_Hyo& w) { w.vaSpread1->userClickCell(62, 3); }, {3}},
        {"clear",
         [](kl_02_Hyo& w) {
             // The block covers two columns in rows 1 and 2, so both rows are marked. The next
             // case makes the same selection and cancels, which shows that the confirmed clear
             // does the marking and not the selecting.
             select(w, 19, 1, 20, 2);
             ui::script::answer(ui::vbOK);
             w.HandleToolbarCommand(QStringLiteral("ID_クリア"));
         },
         {1, 2}},
        {"clear refused",
         [](kl_02_Hyo& w) {
             select(w, 19, 1, 20, 2);
             ui::script::answer(ui::vbCancel);
             w.HandleToolbarCommand(QStringLiteral("ID_クリア"));
         },
         {}},
        {"enter without a change",
         [](kl_02_Hyo& w) {
             // Enter only moves the cursor on when nothing was typed; marking the row here would
             // make every passage through the grid a change to be saved.
             w.vaSpread1->userMoveTo(20, 3);
             enter(w);
         },
         {}},
        {"picked code",
         [](kl_02_Hyo& w) {
             w.vaSpread1->userMoveTo(21, 3);
             // The list counts its lines from 0, so this is the second item. Taking it writes into
             // the row by program, yet it must count as the user's edit.
             w.List1->setCurrentRow(1);
             w.List1_DblClick();
         },
         {3}},
        {"paste",
         [](kl_02_Hyo& w) {
             // One piece of text goes into a block of two rows, so both are filled and both are
             // marked.
             select(w, 19, 2, 19, 3);
             w.HandleToolbarCommand(QStringLiteral("ID_貼り付け"));
         },
         {2, 3}},
        {"sort", [](kl_02_Hyo& w) { w.ApplyRowSort({QStringLiteral("標準宅地")}, {false}, 1); }, {}},
        {"program write", [](kl_02_Hyo& w) { w.vaSpread1->SetText(19, 1, vb::Variant(QStringLiteral("x"))); }, {}},
    };
    for (const Case& c : cases) {
        // The reset comes before act, because act itself queues the answers it needs. No case
        // saves, so the stored rows are the same for each new window.
        ui::script::reset();
        kl_02_Hyo w;
        ASSERT_TRUE(prepare(w));
        c.act(w);
        std::vector<int> changed;
        for (int r = 1; r <= w.vaSpread1->MaxRows(); ++r)
            if (w.RowChanged(r)) changed.push_back(r);
        EXPECT_EQ(changed, c.changed) << c.what;
        // The flag of the window and the flags of the rows must agree. The row flags choose what
        // is saved, and the window's flag tells whether anything was edited at all.
        EXPECT_EQ(w.ChangedFlag(), c.changed.empty() ? 0 : 1) << c.what;
    }
}

// Columns 13 to 18 identify the site, and the save finds its row by them. A block laid over them
// must leave them alone, or the values of one site would be saved under another.
TEST_F(BulkGridTest, ClearKeepsTheKeyAndPasteFillsEachSelectedRowKeepingItsKey)
{
    addSites();
    kl_02_Hyo w;
    ASSERT_TRUE(prepare(w));
    // 記憶 of one row and five columns (keys included), 貼り付け into three rows.
    typeInCell(w.vaSpread1, 19, 1, QStringLiteral("略1"));
    typeInCell(w.vaSpread1, 20, 1, QStringLiteral("9"));
    // The remembered block takes in column 16, which holds C's site number. This is what would
    // overwrite B and A if the paste did not skip the key.
    select(w, 16, 1, 20, 1);
    w.HandleToolbarCommand(QStringLiteral("ID_記憶"));
    // The target is two rows high and the remembered block one row, so that one row is repeated
    // into rows 2 and 3.
    select(w, 16, 2, 20, 3);
    w.HandleToolbarCommand(QStringLiteral("ID_貼り付け"));
    for (int r : {2, 3}) {
        EXPECT_EQ(cell(w, 19, r), QStringLiteral("略1")) << r;
        EXPECT_EQ(cell(w, 20, r), QStringLiteral("9")) << r;
        EXPECT_TRUE(w.RowChanged(r)) << r;
    }
    // The first two columns of the block were dropped, but the rest were not shifted to the left:
    // 略1 still landed in column 19 and 9 in column 20.
    EXPECT_EQ(cell(w, 16, 2), QStringLiteral("B"));
    EXPECT_EQ(cell(w, 16, 3), QStringLiteral("A"));
    EXPECT_EQ(cell(w, 17, 3), QStringLiteral("12"));
    // A clear over the key empties the rest only.
    select(w, 13, 2, 35, 3);
    // The answer has to be queued before the command, since the question is asked and answered
    // within the call.
    ui::script::answer(ui::vbOK);
    w.HandleToolbarCommand(QStringLiteral("ID_クリア"));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("指定した範囲の内容をクリアしても良いですか？"));
    EXPECT_EQ(cell(w, 16, 3), QStringLiteral("A"));
    EXPECT_EQ(cell(w, 13, 3), QStringLiteral("201"));
    // Column 35 held 南 for A, so an empty cell shows that the clear worked on both sides of the
    // locked key, up to the end of the block.
    EXPECT_EQ(cell(w, 35, 3), QString());
    EXPECT_EQ(cell(w, 19, 2), QString());
    w.HandleToolbarCommand(QStringLiteral("ID_戻る"));
    // The emptied cells are saved as empty texts. The 略1 pasted before the clear must not reach
    // the file either.
    EXPECT_EQ(stored(site(QStringLiteral("A"), 12), QStringLiteral("道路方位")).toText(), QString());
    EXPECT_EQ(stored(site(QStringLiteral("A"), 12), QStringLiteral("略称")).toText(), QString());
    EXPECT_EQ(rowCount(201), 4);
}

TEST_F(BulkGridTest, ASiteGoneMeanwhileIsNotWrittenNorItsLongTexts)
{
    addSites();
    kl_02_Hyo w;
    ASSERT_TRUE(prepare(w));
    const int a = rowOf(w, QStringLiteral("A")), b = rowOf(w, QStringLiteral("B"));
    // A long text set by the program does not mark the row; the typed edit on the next line does.
    // A therefore goes into the save with a text meant for サブテーブル.
    w.vaSpread1->SetText(5, a, vb::Variant(QStringLiteral("長文")));
    typeInCell(w.vaSpread1, 19, a, QStringLiteral("消えた"));
    typeInCell(w.vaSpread1, 19, b, QStringLiteral("残る"));
    {
        // The site is deleted through a second connection while the window is open, as another
        // user or window could do. The grid still lists A and holds edits for it.
        auto db = jet::OpenDatabase(siteFile(201));
        db->Execute(QStringLiteral("DELETE FROM 主テーブル WHERE 標準宅地番号 = 'A'"));
        db->Close();
    }
    w.HandleToolbarCommand(QStringLiteral("ID_戻る"));
    // B, C and the site of あ区 remain. The save must not insert A again just because the grid still
    // shows it.
    EXPECT_EQ(rowCount(201), 3);
    EXPECT_TRUE(
        stored(site(QStringLiteral("A"), 12), QStringLiteral("街路その他"), QStringLiteral("サブテーブル")).isEmpty());
    // One site that is gone does not stop the others: B's edit is saved in the same run, and a
    // single message gives the number of sites left out.
    EXPECT_EQ(stored(site(QStringLiteral("B"), 3, 4), QStringLiteral("略称")).toText(), QStringLiteral("残る"));
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_TRUE(ui::script::prompts()[0].startsWith(QStringLiteral("1件の標準宅地")));
}

TEST_F(BulkGridTest, FileGoneAtSaveIsToldAndTheWindowStaysWithItsEdits)
{
    addSites();
    kl_02_Hyo w;
    ASSERT_TRUE(prepare(w));
    w.show();
    typeInCell(w.vaSpread1, 19, 1, QStringLiteral("x"));
    ASSERT_TRUE(QFile::remove(siteFile(201)));
    // These are the side files SQLite may keep beside a database. They go too, and the results are
    // not checked because they need not exist.
    QFile::remove(siteFile(201) + QStringLiteral("-wal"));
    QFile::remove(siteFile(201) + QStringLiteral("-shm"));
    w.HandleToolbarCommand(QStringLiteral("ID_戻る"));
    EXPECT_TRUE(w.isVisible());
    // This Yes answers the question of the close box. Saving is then tried again and fails again,
    // so the close is refused and the window stays.
    ui::script::answer(ui::vbYes);
    w.close();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.RowChanged(1));
    const std::vector<QString> prompts = ui::script::prompts();
    // The three prompts are the failure told at 戻る, the question of the close box, and the failure
    // told after its Yes.
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("標準宅地調書のファイルが見つからない")));
    EXPECT_EQ(prompts[1], QStringLiteral("保存しますか？"));
    // A save that created the file anew would leave one holding none of the other sites, so the
    // file must still be absent.
    EXPECT_FALSE(QFile::exists(siteFile(201)));
    // Leaving without saving still works.
    ui::script::answer(ui::vbYes);
    // This command needs no file, so it is the way out when saving cannot succeed. The Yes queued
    // before it confirms that the edits are dropped.
    w.HandleToolbarCommand(QStringLiteral("ID_保存しないで終了"));
    EXPECT_FALSE(w.isVisible());
}

TEST_F(BulkGridTest, LeavingAsksOnlyAfterAnEdit)
{
    addSites();
    {
        kl_02_Hyo w;
        ASSERT_TRUE(prepare(w));
        w.show();
        w.close();  // nothing edited: no question
        // The window closes without a question because no row was edited.
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(ui::script::shown().empty());
    }
    {
        kl_02_Hyo w;
        ASSERT_TRUE(prepare(w));
        w.show();
        typeInCell(w.vaSpread1, 19, 1, QStringLiteral("捨てる"));
        // The same answer has opposite effects. No to leaving without saving keeps the window and
        // its edits, while No to the close box's question about saving closes it and drops them.
        ui::script::answer(ui::vbNo);
        w.HandleToolbarCommand(QStringLiteral("ID_保存しないで終了"));
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.RowChanged(1));
        ui::script::answer(ui::vbNo);
        w.close();
        EXPECT_FALSE(w.isVisible());
    }
    // Row 1 is C, so its stored 略称 shows that the discarded text was not written.
    EXPECT_EQ(stored(site(QStringLiteral("C")), QStringLiteral("略称")).toText(), QStringLiteral("シー"));
    {
        kl_02_Hyo w;
        ASSERT_TRUE(prepare(w));
        w.show();
        typeInCell(w.vaSpread1, 19, 1, QStringLiteral("残す"));
        ui::script::answer(ui::vbYes);
        w.close();
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_EQ(stored(site(QStringLiteral("C")), QStringLiteral("略称")).toText(), QStringLiteral("残す"));
    // The exact list also proves that the untouched window asked nothing: one question for the
    // command and one for each of the two closes after an edit.
    EXPECT_EQ(ui::script::prompts(),
              (std::vector<QString>{QStringLiteral("保存しないで終了しても良いですか？"),
                                    QStringLiteral("保存しますか？"), QStringLiteral("保存しますか？")}));
}

TEST_F(BulkGridTest, SortByStoredKeysWritesAllSlotsAndCancelChangesNothing)
{
    addSites();
    kl_02_Hyo w;
    ASSERT_TRUE(prepare(w));
    // C and B tie at 50 so that the second key has to decide between them, while A stands alone at
    // 80.
    typeInCell(w.vaSpread1, 33, 1, QStringLiteral("50"));  // C
    typeInCell(w.vaSpread1, 33, 2, QStringLiteral("50"));  // B (整理番号 1)
    typeInCell(w.vaSpread1, 33, 3, QStringLiteral("80"));  // A (整理番号 2)
    const QString ini = dataSettings();
    const QString section = QStringLiteral("Sort(kl_02_Hyo)");
    // The keys are stored in slots 3 and 5 on purpose, with gaps before them. Reading must skip
    // empty slots, and the direction 何か, which is not 降順, is taken as ascending.
    ZkGlobal::WriteIniString(section, QStringLiteral("項目3"), ini, QStringLiteral("地積"));
    ZkGlobal::WriteIniString(section, QStringLiteral("ソート順3"), ini, QStringLiteral("降順"));
    ZkGlobal::WriteIniString(section, QStringLiteral("項目5"), ini, QStringLiteral("整理番号"));
    ZkGlobal::WriteIniString(section, QStringLiteral("ソート順5"), ini, QStringLiteral("何か"));
    // Cancel: nothing moves, nothing is written.
    ui::modal::drive([](QWidget& d) { static_cast<FrmSort&>(d).cmdCancel->click(); });
    // SortRows runs the dialog and returns only once it is closed, so what the test does in the
    // dialog is handed to drive beforehand.
    w.SortRows();
    EXPECT_EQ(cell(w, 16, 1), QStringLiteral("C"));
    // Slot 1 is still empty after a cancel; a write would have moved the first stored key into it.
    EXPECT_EQ(ZkGlobal::ReadIniString(section, QStringLiteral("項目1"), ini), QString());
    // OK with the stored keys, preset as 地積 descending and 整理番号 ascending.
    QStringList shownKeys;
    // The keys are read from the open dialog before OK, so this checks what was preset from the
    // settings, not what was stored afterwards.
    ui::modal::drive([&](QWidget& d) {
        auto& s = static_cast<FrmSort&>(d);
        for (int i = 1; i <= s.SortKomokuCnt(); ++i)
            shownKeys << s.SortKomoku(i) + (s.SortAsc(i) ? QStringLiteral("+") : QStringLiteral("-"));
        s.cmdOK->click();
    });
    w.SortRows();
    EXPECT_EQ(shownKeys, (QStringList{"地積-", "整理番号+"}));
    // 地積 descending puts A with 80 first. C and B both have 50, and 整理番号 ascending puts C, which
    // has none, before B with 1.
    EXPECT_EQ(cell(w, 16, 1), QStringLiteral("A"));
    EXPECT_EQ(cell(w, 16, 2), QStringLiteral("C"));
    EXPECT_EQ(cell(w, 16, 3), QStringLiteral("B"));
    // The change flags moved with their rows; nothing else was marked.
    for (int r = 1; r <= 3; ++r) EXPECT_TRUE(w.RowChanged(r));
    // The two keys move up from slots 3 and 5 to slots 1 and 2, and the unknown direction is
    // stored as 昇順.
    EXPECT_EQ(ZkGlobal::ReadIniString(section, QStringLiteral("項目1"), ini), QStringLiteral("地積"));
    EXPECT_EQ(ZkGlobal::ReadIniString(section, QStringLiteral("ソート順1"), ini), QStringLiteral("降順"));
    EXPECT_EQ(ZkGlobal::ReadIniString(section, QStringLiteral("項目2"), ini), QStringLiteral("整理番号"));
    EXPECT_EQ(ZkGlobal::ReadIniString(section, QStringLiteral("ソート順2"), ini), QStringLiteral("昇順"));
    // Slots 3 and 5 held keys before. If only the used slots were written, these old keys would
    // come back as third and later keys at the next sort.
    for (int i : {3, 5, 100}) {
        EXPECT_EQ(ZkGlobal::ReadIniString(section, QStringLiteral("項目%1").arg(i), ini), QString()) << i;
        EXPECT_EQ(ZkGlobal::ReadIniString(section, QStringLiteral("ソート順%1").arg(i), ini), QString()) << i;
    }
    // Duplicate captions: the first column wins, the hidden one too.
    EXPECT_EQ(w.FindColumnByCaption(QStringLiteral("№")), 3);
    EXPECT_EQ(w.FindColumnByCaption(QStringLiteral("直線距離ｍ")), 56);
    // Columns count from 1, so 0 can mean that no column has the caption.
    EXPECT_EQ(w.FindColumnByCaption(QStringLiteral("ない")), 0);
}

TEST_F(BulkGridTest, CodesAreAcceptedFromTheMasterListAndByEnter)
{
    addSites();
    // Number master 11 serves column 53, number master 5 column 37, and code master 5 column 23.
    // They stand for three kinds of column that treat an unknown code and registration
    // differently.
    masterfixtures::MakeNumberMaster(kl_mst::NumberMasterPath(11),
                                     {{1, QStringLiteral("東駅"), {}}, {5, QStringLiteral("西駅"), {}}});
    masterfixtures::MakeNumberMaster(kl_mst::NumberMasterPath(5),
                                     {{1, QStringLiteral("舗装"), {}}, {2, QStringLiteral("未舗装"), {}}});
    masterfixtures::MakeCodeMaster(kl_mst::CodeMasterPath(5, 13), 5,
                                   {{1, 10, QStringLiteral("東部")}, {2, 20, QStringLiteral("西部")}});
    kl_02_Hyo w;
    ASSERT_TRUE(prepare(w));
    // A typed code of a look-up column: name from the master, on to the distance.
    typeInCell(w.vaSpread1, 53, 1, QStringLiteral("5"));
    // Typing in the cell already brings up the list of its column, and the button for registration
    // shows with it, before Enter is pressed.
    EXPECT_EQ(w.ListColumn(), 53);
    EXPECT_EQ(w.ListBackColor(), 0x00800000u);
    EXPECT_TRUE(w.Tool(QStringLiteral("ID_マスタ登録"))->isVisible());
    enter(w);
    // Code 5 is found by its number although the master holds only 1 and 5. The name goes into
    // column 54, which the cursor then skips on its way to 55.
    EXPECT_EQ(cell(w, 54, 1), QStringLiteral("西駅"));
    EXPECT_EQ(w.vaSpread1->ActiveCol(), 55);
    EXPECT_EQ(w.vaSpread1->ActiveRow(), 1);
    EXPECT_TRUE(w.RowChanged(1));
    EXPECT_FALSE(w.Tool(QStringLiteral("ID_マスタ登録"))->isVisible());
    // ↓移動: the same column of the next row; the edited row is the one marked.
    w.Option1[1]->setChecked(true);
    typeInCell(w.vaSpread1, 53, 2, QStringLiteral("9"));
    enter(w);
    // 9 is not in the master. A look-up column then empties its name without a message and still
    // moves on, unlike the blocks of column 23.
    EXPECT_EQ(cell(w, 54, 2), QString());
    EXPECT_EQ(w.vaSpread1->ActiveCol(), 53);
    EXPECT_EQ(w.vaSpread1->ActiveRow(), 3);
    EXPECT_TRUE(w.RowChanged(2));
    // The cursor is on row 3 by now. Marking the active row after the move, instead of the row
    // edited before it, would mark this one.
    EXPECT_FALSE(w.RowChanged(3));
    w.Option1[0]->setChecked(true);
    // A list column keeps its name for an unknown code; a pick fills code and name.
    w.vaSpread1->userMoveTo(37, 3);
    ASSERT_EQ(w.List1->count(), 2);
    // The code is set right-aligned in three places before the bar, so a code has to be trimmed if
    // it is read back from the line.
    EXPECT_EQ(w.List1->item(1)->text(), QStringLiteral("  2|未舗装"));
    w.List1->setCurrentRow(1);
    w.List1_DblClick();
    EXPECT_EQ(cell(w, 37, 3), QStringLiteral("2"));
    EXPECT_EQ(cell(w, 38, 3), QStringLiteral("未舗装"));
    EXPECT_EQ(w.vaSpread1->ActiveCol(), 39);
    typeInCell(w.vaSpread1, 37, 3, QStringLiteral("7"));
    enter(w);
    // Column 37 leaves the old name when the code is unknown, where column 53 emptied it. The name
    // may be free text that the master does not hold.
    EXPECT_EQ(cell(w, 38, 3), QStringLiteral("未舗装"));
    // The blocks: teal, no registration; a code looked up by its code.
    typeInCell(w.vaSpread1, 23, 1, QStringLiteral("20"));
    // In the byte order blue, green, red this is 80, 80 and 0, which gives teal. The other colour
    // marks a list whose items cannot be registered from the grid.
    EXPECT_EQ(w.ListBackColor(), 0x00808000u);
    EXPECT_FALSE(w.Tool(QStringLiteral("ID_マスタ登録"))->isVisible());
    int plus = Qt::Key_Plus;
    // The plus key asks for registration. For a column that does not allow it the key is answered
    // with a message, and the typed 20 stays in place for the Enter that follows.
    w.vaSpread1_KeyDown(plus, 0);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("この項目は逆登録できません！"));
    enter(w);
    EXPECT_EQ(cell(w, 24, 1), QStringLiteral("西部"));
    EXPECT_EQ(w.vaSpread1->ActiveCol(), 25);
    // The last column goes on to column 19 of the next row; a column without a master one on.
    w.vaSpread1->userMoveTo(172, 1);
    enter(w);
    // Columns 1 to 18 hold the key and fields that are hidden or locked, so the next row starts at
    // 19, the first column the user fills in.
    EXPECT_EQ(w.vaSpread1->ActiveCol(), 19);
    EXPECT_EQ(w.vaSpread1->ActiveRow(), 2);
    enter(w);
    EXPECT_EQ(w.vaSpread1->ActiveCol(), 20);
    // The free columns take no list.
    w.vaSpread1->userMoveTo(81, 1);
    // -1 means that no column has a list at the moment.
    EXPECT_EQ(w.ListColumn(), -1);
}

// A pick from the list stores the code of the line picked beside its name, also
// when the master has gaps, so that the list's position is no code.
TEST_F(BulkGridTest, APickFromAMasterWithGapsStoresTheCodeOfTheItemPicked)
{
    addSites();
    // Item 4 is on the second line of the list. Taking the position as the code would store 2,
    // which this master does not contain.
    masterfixtures::MakeNumberMaster(kl_mst::NumberMasterPath(5),
                                     {{1, QStringLiteral("舗装"), {}}, {4, QStringLiteral("砂利"), {}}});
    masterfixtures::MakeCodeMaster(kl_mst::CodeMasterPath(5, 13), 5,
                                   {{1, 10, QStringLiteral("東部")}, {3, 30, QStringLiteral("南部")}});
    kl_02_Hyo w;
    ASSERT_TRUE(prepare(w));
    struct Case {
        int col;
        int pick;  // 0-based line of the list
        QString code, name;
    };
    const Case cases[] = {
        {37, 1, QStringLiteral("4"), QStringLiteral("砂利")},  // number master: 行番号 1, 4
        {37, 0, QStringLiteral("1"), QStringLiteral("舗装")},
        {23, 1, QStringLiteral("30"), QStringLiteral("南部")},  // code master: 行番号 1, 3; codes 10, 30
        {23, 0, QStringLiteral("10"), QStringLiteral("東部")},
    };
    int row = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col * 10 + c.pick);
        // With ↓移動 set, a pick moves the cursor down the column instead of on to the next one. The
        // name must still go beside the code in the row of the pick.
        w.Option1[1]->setChecked(true);
        w.vaSpread1->userMoveTo(c.col, row);
        ASSERT_EQ(w.List1->count(), 2);
        w.List1->setCurrentRow(c.pick);
        w.List1_DblClick();
        EXPECT_EQ(cell(w, c.col, row), c.code);
        EXPECT_EQ(cell(w, c.col + 1, row), c.name);
        EXPECT_TRUE(w.RowChanged(row));
        // Rows 1 and 2 take turns. The last two cases return to them, but in column 23, so each
        // pick lands in a cell that no earlier case filled.
        row = row == 1 ? 2 : 1;
    }
}

// Registration takes two steps: the plus key remembers the code's column and moves to the name,
// and Enter on the name writes code and name to the master.
TEST_F(BulkGridTest, RegistrationWritesTheNewItemIntoTheMaster)
{
    addSites();
    masterfixtures::MakeNumberMaster(kl_mst::NumberMasterPath(8), {{1, QStringLiteral("幹線"), {}}});
    kl_02_Hyo w;
    ASSERT_TRUE(prepare(w));
    typeInCell(w.vaSpread1, 43, 1, QStringLiteral("12"));
    int plus = Qt::Key_Plus;
    w.vaSpread1_KeyDown(plus, 0);
    // The handler sets the key to 0 to swallow it, so that no plus sign is typed into a cell.
    EXPECT_EQ(plus, 0);
    EXPECT_EQ(w.RegistrationColumn(), 43);
    // The cursor goes to the name column, where the new item's name is typed, while the
    // registration column still points at the code in 43.
    EXPECT_EQ(w.vaSpread1->ActiveCol(), 44);
    ASSERT_TRUE(w.vaSpread1->userEdit(QStringLiteral("新道路")));
    enter(w);
    EXPECT_EQ(w.RegistrationColumn(), -1);
    // The Enter that ends the registration does not move the cursor on; it only clears the pending
    // state.
    EXPECT_EQ(w.vaSpread1->ActiveCol(), 44);
    EXPECT_EQ(kl_mst::LookupNumberMasterItem(kl_mst::NumberMasterPath(8), 12), QStringLiteral("新道路"));
    // A move by hand cancels a pending registration.
    typeInCell(w.vaSpread1, 43, 2, QStringLiteral("13"));
    // The assignment gives back the variable itself, which the handler needs for its reference. It
    // also sets the key again after the earlier call turned it into 0.
    w.vaSpread1_KeyDown(plus = Qt::Key_Plus, 0);
    ASSERT_EQ(w.RegistrationColumn(), 43);
    w.vaSpread1->userMoveTo(45, 2);
    // If the registration stayed pending, a later Enter in some other cell could write an item the
    // user had given up.
    EXPECT_EQ(w.RegistrationColumn(), -1);
}

TEST_F(BulkGridTest, ReturnHeldDownThroughCodeColumnsChangesNothingWithOrWithoutTheirMasters)
{
    for (const bool masters : {false, true}) {
        SCOPED_TRACE(masters ? "masters there" : "masters missing");
        ui::script::reset();
        // Both passes share one folder. The old site file is removed so that the row is added once
        // and a write in the first pass cannot hide in the second.
        QFile::remove(siteFile(201));
        QFile::remove(kl_mst::NumberMasterPath(2));
        if (masters) makeMastersOfTheFirstCodes();
        addFreeTextSite();
        {
            kl_02_Hyo w;
            ASSERT_TRUE(prepare(w));
            ASSERT_EQ(w.vaSpread1->MaxRows(), 1);
            QStringList before;
            for (int c = 19; c <= 40; ++c) before << cell(w, c, 1);
            w.vaSpread1->setFocus();
            // The walk starts at column 19 and ends at 36, so the comparison of columns 19 to 40
            // takes in all cells passed and a few after them.
            ASSERT_TRUE(w.vaSpread1->userMoveTo(19, 1));
            // 19, 20, 21, 23, 25, 27, 29, 30, 31, 32, 33, 34 and on to 36.
            holdReturn(w, 12);
            EXPECT_EQ(w.vaSpread1->ActiveCol(), 36);
            QStringList after;
            for (int c = 19; c <= 40; ++c) after << cell(w, c, 1);
            // The names are free text beside empty codes. Looking up an empty code and writing the
            // result would erase them, with the key simply held down.
            EXPECT_EQ(after, before);
            EXPECT_FALSE(w.RowChanged(1));
            EXPECT_EQ(w.ChangedFlag(), 0);
            const std::vector<QString> prompts = ui::script::prompts();
            // Six code columns lie on the way, one for each master made by
            // makeMastersOfTheFirstCodes. Without the masters each one is reported once, and the
            // cursor still moves on.
            EXPECT_EQ(std::count(prompts.begin(), prompts.end(), QStringLiteral("対象のファイルが存在しません！")),
                      masters ? 0 : 6);
            w.HandleToolbarCommand(QStringLiteral("ID_戻る"));
        }
        EXPECT_EQ(stored(freeTextSite(), QStringLiteral("所在地番")).toText(),
                  QStringLiteral("東牟婁郡那智勝浦町大字天満字中央１２３４番５６"));
        // A saved row has its Null numbers turned into 0, so a code that is still Null shows that
        // 戻る did not write this row at all.
        EXPECT_TRUE(stored(freeTextSite(), QStringLiteral("所在地番№")).isNull());
        EXPECT_EQ(stored(freeTextSite(), QStringLiteral("分科会")).toText(),
                  QStringLiteral("東牟婁郡那智勝浦町分科会"));
        EXPECT_EQ(stored(freeTextSite(), QStringLiteral("担当鑑定士")).toText(), QStringLiteral("那智勝浦太郎"));
        EXPECT_EQ(stored(freeTextSite(), QStringLiteral("道路方位")).toText(), QStringLiteral("南"));
        EXPECT_TRUE(stored(freeTextSite(), QStringLiteral("用途区分№")).isNull());
    }
}

// Only a code the user changed brings a name, and only from a master that is there.
TEST_F(BulkGridTest, ATypedCodeReplacesTheNameOnlyWhenItsMasterIsThere)
{
    struct Case {
        const char* what;
        bool masters;
        int col;
        QString typed, name;
    };
    const QString freeText = QStringLiteral("東牟婁郡那智勝浦町大字天満字中央１２３４番５６");
    // The second and third cases mark the difference: a master that lacks the code empties the
    // name, while a master that is missing proves nothing and leaves the text as it was.
    const Case cases[] = {
        {"look-up, master there", true, 29, QStringLiteral("3"), QStringLiteral("中央市町中央")},
        {"look-up, unknown code", true, 29, QStringLiteral("7"), QString()},
        {"look-up, master missing", false, 29, QStringLiteral("3"), freeText},
        {"code master there", true, 23, QStringLiteral("3"), QStringLiteral("中央市町中央")},
        {"code master missing", false, 23, QStringLiteral("3"), QStringLiteral("東牟婁郡那智勝浦町分科会")},
        {"use class missing", false, 21, QStringLiteral("3"), QStringLiteral("住宅")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The masters of an earlier case would make a case with a missing master pass through the
        // wrong path, so all six are removed before each one.
        QFile::remove(siteFile(201));
        for (int n : {2, 3, 4, 44}) QFile::remove(kl_mst::NumberMasterPath(n));
        for (int kind : {4, 5}) QFile::remove(kl_mst::CodeMasterPath(static_cast<std::int16_t>(kind), 13));
        if (c.masters) makeMastersOfTheFirstCodes();
        addFreeTextSite();
        kl_02_Hyo w;
        ASSERT_TRUE(prepare(w));
        typeInCell(w.vaSpread1, c.col, 1, c.typed);
        enter(w);
        // The typed code is kept in each case, also where no name could be found for it.
        EXPECT_EQ(cell(w, c.col, 1), c.typed);
        EXPECT_EQ(cell(w, c.col + 1, 1), c.name);
        EXPECT_TRUE(w.RowChanged(1));
        // Taking the code away again takes its name with it, master or none.
        typeInCell(w.vaSpread1, c.col, 1, QString());
        // An empty code needs no look-up, so this works without a master too. A name left standing
        // without its code would look like free text of the user.
        enter(w);
        EXPECT_EQ(cell(w, c.col + 1, 1), QString());
    }
}

// A code typed and left by hand (a click, an arrow key) is taken as Enter takes it:
// its name beside it, no name for 0; a block or appraiser the master does not hold
// is said and keeps the user at it, on Enter as on leaving.
TEST_F(BulkGridTest, ACodeLeftByHandIsTakenAsEnterTakesIt)
{
    addSites();
    masterfixtures::MakeNumberMaster(kl_mst::NumberMasterPath(11),
                                     {{1, QStringLiteral("東駅"), {}}, {5, QStringLiteral("西駅"), {}}});
    masterfixtures::MakeNumberMaster(kl_mst::NumberMasterPath(5),
                                     {{1, QStringLiteral("舗装"), {}}, {2, QStringLiteral("未舗装"), {}}});
    masterfixtures::MakeCodeMaster(kl_mst::CodeMasterPath(5, 13), 5,
                                   {{1, 10, QStringLiteral("東部")}, {2, 20, QStringLiteral("西部")}});
    // initial is a code the master holds, entered first so that the cell beside it has a name;
    // typed then replaces it, and name is what must stand there afterwards.
    struct Case {
        const char* what;
        int col;
        const char* typed;
        const char* how;  // "click": another cell clicked; "enter"
        const char* initial;
        QString name;
        bool said;  // the unknown code said, the user kept at the cell
    };
    const Case cases[] = {
        {"look-up column", 53, "5", "click", "1", QStringLiteral("西駅"), false},
        {"list column", 37, "2", "click", "1", QStringLiteral("未舗装"), false},
        {"look-up column taken away", 53, "", "click", "1", QString(), false},
        {"list column taken away", 37, "", "click", "1", QString(), false},
        {"block", 23, "20", "click", "10", QStringLiteral("西部"), false},
        {"block unknown, left", 23, "99", "click", "10", QString(), true},
        {"block unknown, Enter", 23, "99", "enter", "10", QString(), true},
        {"block taken away", 23, "", "click", "10", QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::script::reset();
        kl_02_Hyo w;
        ASSERT_TRUE(prepare(w));
        w.vaSpread1->setFocus();
        // Row 1 holds a code and its name to begin with.
        typeInCell(w.vaSpread1, c.col, 1, QString::fromUtf8(c.initial));
        enter(w);
        // An empty name here would let the cases that expect an empty name pass without anything
        // having been removed.
        ASSERT_FALSE(cell(w, c.col + 1, 1).isEmpty());
        ui::script::reset();
        typeInCell(w.vaSpread1, c.col, 1, QString::fromUtf8(c.typed));
        if (std::string(c.how) == "enter") enter(w);
        else w.vaSpread1->userMoveTo(19, 2);
        // Going back to the cell may be work posted to the event loop, so a few turns are given
        // before the cursor and the prompts are checked.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(cell(w, c.col + 1, 1), c.name);
        EXPECT_TRUE(w.RowChanged(1));
        if (c.said) {
            // The whole list is compared, so the message must come exactly once, even though
            // sending the user back moves the cursor a second time.
            EXPECT_EQ(ui::script::prompts(), std::vector<QString>{kl_mst::UnknownCodeText(
                                                 kl_mst::CodeKind::Block, QString::fromUtf8(c.typed).toDouble())});
            EXPECT_EQ(w.vaSpread1->ActiveCol(), c.col);
            EXPECT_EQ(w.vaSpread1->ActiveRow(), 1);
        } else {
            EXPECT_TRUE(ui::script::prompts().empty());
            // The click went to row 2, and an accepted code must not pull the user back to row 1.
            // An emptied code counts as accepted and is not reported.
            EXPECT_EQ(w.vaSpread1->ActiveRow(), 2);
        }
    }
}

// A block or appraiser the master does not hold, or a name beside it that is not its
// name, in a row to be saved: 戻る and the close box say it and write nothing (the
// file byte for byte as it was), and the window stays with its edits. A row not
// edited is not held to the master.
TEST_F(BulkGridTest, NothingIsSavedWhileARowHoldsACodeItsMasterDoesNot)
{
    addSites();
    masterfixtures::MakeCodeMaster(kl_mst::CodeMasterPath(5, 13), 5,
                                   {{1, 10, QStringLiteral("東部")}, {2, 20, QStringLiteral("西部")}});
    // Kind 5 is the block master of column 23 and kind 4 the appraiser master of column 25; each
    // has its own message.
    masterfixtures::MakeCodeMaster(kl_mst::CodeMasterPath(4, 13), 4, {{1, 7, QStringLiteral("鑑定太郎")}});
    // A stored row with a code the master has since lost: not written, not held.
    {
        auto db = jet::OpenDatabase(siteFile(201));
        // Neither 55 nor 旧 is in the block master. The other rows must still be saved with this
        // one in the grid, which the end of the test shows.
        db->Execute(QStringLiteral("UPDATE 主テーブル SET 分科会№ = 55, 分科会 = '旧' WHERE 標準宅地番号 = 'C'"));
        db->Close();
    }
    struct Case {
        const char* what;
        int col;
        double code;
        const char16_t* name;
        QString said;
    };
    // In the last case both parts exist in the master, but 10 belongs to 東部 and 西部 to 20. Checking
    // the code alone would let the pair through.
    const Case cases[] = {
        {"block unknown", 23, 99, u"", kl_mst::UnknownCodeText(kl_mst::CodeKind::Block, 99)},
        {"appraiser unknown", 25, 8, u"", kl_mst::UnknownCodeText(kl_mst::CodeKind::Appraiser, 8)},
        {"block with another name", 23, 10, u"西部",
         QStringLiteral(
             "ブロックコード「10」と名称「西部」がブロックマスタと一致しません（ブロックマスタの名称は「東部」）。")},
    };
    for (const char* how : {"back", "close"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << how << " " << c.what);
            ui::script::reset();
            // The file is read before the window opens, so the comparison also covers anything the
            // load or the refused save might write.
            const QByteArray before = [] {
                QFile f(siteFile(201));
                return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            }();
            kl_02_Hyo w;
            ASSERT_TRUE(prepare(w));
            const int row = rowOf(w, QStringLiteral("A"));
            // Typed by the user: only what the user typed is held to the master.
            w.vaSpread1->setFocus();
            typeInCell(w.vaSpread1, c.col, row, QString::number(c.code));
            // The name is typed only where the case gives one. In the other two cases the unknown
            // code alone has to stop the save.
            if (*c.name) typeInCell(w.vaSpread1, c.col + 1, row, QString::fromUtf16(c.name));
            // The Yes is meant for the close box, which asks about saving first. An answer that is
            // not used is dropped by the reset at the next pass.
            ui::script::answer(ui::vbYes);
            if (std::string(how) == "back") w.HandleToolbarCommand(QStringLiteral("ID_戻る"));
            else w.close();
            const std::vector<QString> prompts = ui::script::prompts();
            ASSERT_FALSE(prompts.empty());
            // The last prompt is compared because the close box has asked its own question before
            // the message.
            EXPECT_EQ(prompts.back(), c.said);
            EXPECT_TRUE(w.isVisible());
            QFile f(siteFile(201));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), before);
        }
    }
    // Put right, the row is saved; the stored row nobody edited stays as it was.
    kl_02_Hyo w;
    ASSERT_TRUE(prepare(w));
    const int row = rowOf(w, QStringLiteral("A"));
    w.vaSpread1->SetText(23, row, vb::Variant(20.0));
    w.vaSpread1->SetText(24, row, vb::Variant(QStringLiteral("西部")));
    // The two cells above were set by the program, which marks nothing. Without this call the row
    // would not be saved and 戻る would leave the file as it was.
    w.MarkRowChanged(row);
    w.HandleToolbarCommand(QStringLiteral("ID_戻る"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(stored(site(QStringLiteral("A"), 12), QStringLiteral("分科会")).toText(), QStringLiteral("西部"));
    // C still has its unknown 55: it neither held up the save of A nor was it written along with
    // it.
    EXPECT_EQ(stored(site(QStringLiteral("C")), QStringLiteral("分科会№")).numberValue(), 55);
}

TEST_F(BulkGridTest, JumpsMoveWithinTheActiveRow)
{
    addSites();
    kl_02_Hyo w;
    ASSERT_TRUE(prepare(w));
    w.vaSpread1->userMoveTo(19, 3);
    // The status line follows the active row. It is kept here and compared after all the jumps,
    // which change only the column.
    const QString status = w.StatusText();
    // ID_行頭 leads to column 12, which is a hidden column, so the jump is checked by the active
    // column and not by what can be seen.
    const std::pair<const char*, int> jumps[] = {{"ID_街路", 34},  {"ID_交通", 53},    {"ID_環境", 93},
                                                 {"ID_行政", 113}, {"ID_標準的", 125}, {"ID_対象地", 144},
                                                 {"ID_行頭", 12}};
    for (const auto& [id, col] : jumps) {
        w.HandleToolbarCommand(QString::fromUtf8(id));
        EXPECT_EQ(w.vaSpread1->ActiveCol(), col) << id;
        EXPECT_EQ(w.vaSpread1->ActiveRow(), 3) << id;
    }
    EXPECT_EQ(w.StatusText(), status);
    EXPECT_EQ(w.ChangedFlag(), 0);
}

// The record window and the grid work on the same site C. The grid saves while the record still
// holds the old values, so the record must be read again and not saved over them.
TEST_F(BulkGridTest, TheSiteRecordWindowOpensItAndReloadsItsRecordAfterwards)
{
    addSites();
    // The record window opens the grid by this name, so it has to be registered before the command
    // runs. It is taken out again at the end, as the registration would outlast the test.
    app::RegisterWorkWindow(QStringLiteral("kl_02_Hyo"), &kl_02_Hyo::Open);
    kl_02* record = open();
    enterKey(record, site(QStringLiteral("C")));
    ASSERT_TRUE(record->Tool(QStringLiteral("ID_標準宅地調書一覧入力"))->isEnabled());
    bool ran = false;
    ui::modal::drive([&](QWidget& d) {
        auto& w = static_cast<kl_02_Hyo&>(d);
        ran = true;
        EXPECT_EQ(w.ImNumber1[0]->Value(), 201);
        EXPECT_EQ(w.vaSpread1->MaxRows(), 3);
        typeInCell(w.vaSpread1, 19, 1, QStringLiteral("一括"));
        // 戻る saves and closes the grid. This ends the modal run, and only then does the command
        // below return.
        w.HandleToolbarCommand(QStringLiteral("ID_戻る"));
    });
    record->HandleToolbarCommand(QStringLiteral("ID_標準宅地調書一覧入力"));
    // The checks inside the lambda count for nothing if the grid never opened, so this makes sure
    // that they ran.
    EXPECT_TRUE(ran);
    EXPECT_EQ(stored(site(QStringLiteral("C")), QStringLiteral("略称")).toText(), QStringLiteral("一括"));
    // The record shown was read again, not saved over the grid's edit.
    EXPECT_EQ(record->RecordValues().texts[2], QStringLiteral("一括"));
    // This is shared state that outlives both windows; if it did not return to 0, it would go on
    // affecting later work.
    EXPECT_EQ(kelst::State().SiteAutoSaveSuppressed, 0);
    app::UnregisterWorkWindow(QStringLiteral("kl_02_Hyo"));
}

}  // namespace

}  // namespace kl_02_Hyo_test
