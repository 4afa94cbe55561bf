// Bulk site-number registration: the rows written and the rows refused on leaving,
// the code and name of a list cell, the pick lists, the Enter direction, and the
// editing aids (menu, paste, automatic numbering).

#include "grid_cells.h"
#include "sites_fixture.h"

#include "common/settings_files.h"
#include "kit/work_windows.h"
#include "masters/code_pair.h"
#include "masters/master_files.h"
#include "platform/jet/open_observer.h"
#include "platform/ui/user_act.h"
#include "program_windows.h"
#include "sites/kl_02_IK.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>

namespace kl_02_IK_test {

using testsupport::cellText;
using testsupport::typeInCell;

namespace {

using namespace sitesfixture;

// Fixture for the tests below: each one starts with scripted message boxes and three freshly
// written masters, so the expected list strings, codes and names in the tests depend on the rows
// made here.
class RegistrationTest : public SitesTest {
protected:
    void SetUp() override
    {
        SitesTest::SetUp();
        ui::script::enable();
        // Answers are queued before the command that asks, and the boxes are read back afterwards,
        // so leftovers from an earlier test would upset the prompt counts.
        ui::script::reset();
        QFile::remove(kl_mst::NumberMasterPath(2));
        masterfixtures::MakeNumberMaster(kl_mst::NumberMasterPath(2),
                                         {{1, QStringLiteral("住宅地"), {}}, {2, QStringLiteral("商業地"), {}}});
        // A row here is row number, code, name. The pick list shows the code, not the row number:
        // {1, 10, 東部} becomes "   10：東部", padded to five places, while the number master's entries
        // are padded to three.
        masterfixtures::MakeCodeMaster(kl_mst::CodeMasterPath(5, 13), 5,
                                       {{1, 10, QStringLiteral("東部")}, {2, 20, QStringLiteral("西部")}});
        masterfixtures::MakeCodeMaster(kl_mst::CodeMasterPath(4, 13), 4, {{1, 7, QStringLiteral("鑑定太郎")}});
    }

    // Marks the block from (c1, r1) to (c2, r2). The active cell is moved first as a user would
    // move it, then the four corners are set, and the action comes last because it works on the
    // corners held at that moment.
    static void select(kl_02_IK& w, int c1, int r1, int c2, int r2)
    {
        w.Spd->userMoveTo(c1, r1);
        w.Spd->SetCol(c1);
        w.Spd->SetRow(r1);
        w.Spd->SetCol2(c2);
        w.Spd->SetRow2(r2);
        w.Spd->Action(grid::kActionSelectBlock);
    }
    // Reads the Enter direction stored under this window's name. It is empty until the window has
    // stored one; the tests see "2" for down and "5" for right.
    static QString spreadDirect() { return ZkGlobal::LoadSpreadDirect(QStringLiteral("kl_02_IK")); }
};

TEST_F(RegistrationTest, OpensWithThePickListsAndAnEmptyClipboard)
{
    // Text is put on the clipboard beforehand so that the empty clipboard checked below can only
    // come from opening the window.
    QApplication::clipboard()->setText(QStringLiteral("前の内容"));
    kl_02_IK w;
    w.PrepareWindow(201, QStringLiteral("中央区"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("標準宅地番号一括登録"));
    EXPECT_EQ(w.Spd->MaxRows(), 1000);
    EXPECT_EQ(w.Spd->MaxCols(), 10);
    EXPECT_EQ(w.Spd->ColsFrozen(), 4);
    EXPECT_EQ(w.UseClassList, QStringLiteral("  1：住宅地\t  2：商業地"));
    EXPECT_EQ(w.BlockList, QStringLiteral("   10：東部\t   20：西部"));
    EXPECT_EQ(w.AppraiserList, QStringLiteral("    7：鑑定太郎"));
    EXPECT_EQ(w.Spd->EditEnterAction(), grid::kEnterDown);
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    EXPECT_FALSE(w.Tool(QStringLiteral("ID_EDIT_INSERT_ROW"))->isVisible());
    EXPECT_TRUE(ui::script::shown().empty());
}

TEST_F(RegistrationTest, PickListOfAMasterWithoutRowOneBeginsEmptyAndAMissingMasterIsTold)
{
    QFile::remove(kl_mst::NumberMasterPath(2));
    // Row 1 is absent, so the list keeps an empty first entry and begins with a tab. Row 3 has a
    // blank name and is left out altogether, which makes 4 follow 2 directly.
    masterfixtures::MakeNumberMaster(
        kl_mst::NumberMasterPath(2),
        {{2, QStringLiteral("商業地"), {}}, {3, QStringLiteral(" "), {}}, {4, QStringLiteral("工業地"), {}}});
    QFile::remove(kl_mst::CodeMasterPath(4, 13));
    kl_02_IK w;
    w.PrepareWindow(201, QStringLiteral("中央区"));
    EXPECT_EQ(w.UseClassList, QStringLiteral("\t  2：商業地\t  4：工業地"));
    EXPECT_EQ(w.AppraiserList, QString());
    // The comparison is with the whole list of prompts: the missing appraiser master is told once,
    // and the absent row 1 of the other master is not reported at all.
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("対象のファイルが存在しません！")});
}

TEST_F(RegistrationTest, LeavingWithoutPendingRowsClosesAtOnce)
{
    kl_02_IK w;
    w.PrepareWindow(201, QStringLiteral("中央区"));
    w.show();
    typeInCell(w.Spd, kl_02_IK::kShortName, 1, QStringLiteral("略"));  // flagged, but no key part
    EXPECT_TRUE(w.IsEdited(1));
    // A row is pending when it is flagged as edited and also holds some part of the key. A short
    // name alone sets the flag but gives nothing to register under.
    EXPECT_EQ(w.CountPendingRows(), 0);
    w.HandleToolbarCommand(QStringLiteral("ID_FILE_HOME"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(ui::script::shown().empty());
    EXPECT_FALSE(QFile::exists(siteFile(201)));
    // With nothing pending, no question is asked, no site file is created and the Enter direction
    // is not stored.
    EXPECT_EQ(spreadDirect(), QString());
}

TEST_F(RegistrationTest, RegistersNewRowsAndTurnsKnownKeysRed)
{
    // Town, site number and short name all carry an apostrophe, which would end a quoted SQL
    // string early if it were passed on as it stands.
    const QString town = QStringLiteral("小'野町");
    // The short name 元 lets the test see later that row 4, which repeats this key, did not
    // overwrite the stored record.
    addSite(Key(201, town, QStringLiteral("既存"), 1), {{QStringLiteral("略称"), vb::Variant(QStringLiteral("元"))}});
    kl_02_IK w;
    w.PrepareWindow(201, town);
    w.show();
    // Row 1: every column; row 2: only 5 in 標準宅地番号1; row 3: row 1's key again;
    // row 4: a key already in the file.
    typeInCell(w.Spd, kl_02_IK::kSiteNumber, 1, QStringLiteral("A'1"));
    typeInCell(w.Spd, kl_02_IK::kSiteNumber1, 1, QStringLiteral("1"));
    typeInCell(w.Spd, kl_02_IK::kShortName, 1, QStringLiteral("O'Hara"));
    typeInCell(w.Spd, kl_02_IK::kOrderNumber, 1, QStringLiteral("3"));
    typeInCell(w.Spd, kl_02_IK::kUseClass, 1, QStringLiteral("  2：商業地"));
    typeInCell(w.Spd, kl_02_IK::kBlock, 1, QStringLiteral("   20：西部"));
    typeInCell(w.Spd, kl_02_IK::kSiteNumber1, 2, QStringLiteral("5"));
    typeInCell(w.Spd, kl_02_IK::kSiteNumber, 3, QStringLiteral("A'1"));
    typeInCell(w.Spd, kl_02_IK::kSiteNumber1, 3, QStringLiteral("1"));
    typeInCell(w.Spd, kl_02_IK::kSiteNumber, 4, QStringLiteral("既存"));
    typeInCell(w.Spd, kl_02_IK::kSiteNumber1, 4, QStringLiteral("1"));
    // Repeated and already stored keys still count as pending; they are found out only when the
    // rows are registered.
    EXPECT_EQ(w.CountPendingRows(), 4);

    ui::script::answer(ui::vbYes);
    w.HandleToolbarCommand(QStringLiteral("ID_FILE_HOME"));
    const std::vector<QString> prompts = ui::script::prompts();
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_TRUE(
        prompts[0].startsWith(QStringLiteral("4件のデータが変更されています。登録しますか？\r\n\r\nここで、\r\n")));
    EXPECT_EQ(prompts[1], QStringLiteral("登録が完了しましたが、\r\nすでに存在している標準宅地番号がありました。\r\n"
                                         "赤く表示されているデータをご確認ください。"));
    // Row 4 meets the record added above, and row 3 meets row 1, which was written moments earlier
    // in the same pass. The look-up therefore has to see rows written by the current registration,
    // not just those in the file beforehand.
    EXPECT_EQ(w.ExistingCount, 2);
    EXPECT_TRUE(w.isVisible());  // the red rows stay in view
    EXPECT_EQ(w.RowColor(1), kl_02_IK::kWhite);
    EXPECT_EQ(w.RowColor(3), kl_02_IK::kRed);
    EXPECT_EQ(w.RowColor(4), kl_02_IK::kRed);
    // The red rows lose their flag too. They are settled as refused and do not become pending
    // again until someone edits them.
    for (int r = 1; r <= 4; ++r) EXPECT_FALSE(w.IsEdited(r)) << r;
    // The direction is stored on registering even though the window stays open; 2 is the initial
    // downward setting.
    EXPECT_EQ(spreadDirect(), QStringLiteral("2"));

    const kelst::SiteKey first = Key(201, town, QStringLiteral("A'1"), 1);
    EXPECT_EQ(stored(first, QStringLiteral("略称")).toText(), QStringLiteral("O'Hara"));
    EXPECT_EQ(stored(first, QStringLiteral("整理番号")).numberValue(), 3);
    // A list cell is split into two fields: "  2：商業地" is stored as the number 2 and the name 商業地.
    EXPECT_EQ(stored(first, QStringLiteral("用途区分№")).numberValue(), 2);
    EXPECT_EQ(stored(first, QStringLiteral("用途区分")).toText(), QStringLiteral("商業地"));
    EXPECT_EQ(stored(first, QStringLiteral("分科会№")).numberValue(), 20);
    EXPECT_EQ(stored(first, QStringLiteral("分科会")).toText(), QStringLiteral("西部"));
    // An empty list cell: 0 and an empty name.
    EXPECT_EQ(stored(first, QStringLiteral("担当鑑定士№")).numberValue(), 0);
    EXPECT_EQ(stored(first, QStringLiteral("担当鑑定士")).toText(), QString());
    EXPECT_EQ(stored(first, QStringLiteral("入力済")).numberValue(), 0);
    // Row 2 has no site number and just a 5 in the first number column. That is key enough: the
    // missing text is stored empty and the missing second number as 0.
    const kelst::SiteKey second = Key(201, town, QString(), 5);
    EXPECT_EQ(stored(second, QStringLiteral("標準宅地番号２")).numberValue(), 0);
    EXPECT_EQ(stored(Key(201, town, QStringLiteral("既存"), 1), QStringLiteral("略称")).toText(), QStringLiteral("元"));
    // The record added at the start plus rows 1 and 2. サブテーブル stays at one row, so it does not
    // grow with each site.
    EXPECT_EQ(rowCount(201), 3);
    EXPECT_EQ(rowCount(201, QStringLiteral("サブテーブル")), 1);

    // A red row edited turns white and goes again; with nothing pending the window closes.
    typeInCell(w.Spd, kl_02_IK::kSiteNumber1, 4, QStringLiteral("2"));
    EXPECT_EQ(w.RowColor(4), kl_02_IK::kWhite);
    EXPECT_EQ(w.CountPendingRows(), 1);
    ui::script::reset();
    ui::script::answer(ui::vbYes);
    w.HandleToolbarCommand(QStringLiteral("ID_FILE_HOME"));
    // Row 3 was refused before and has not been edited since, so it does not keep the window open.
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(rowCount(201), 4);
}

TEST_F(RegistrationTest, ARowTheDatabaseRefusesStaysFlaggedAndIsCountedFailed)
{
    kl_02_IK w;
    w.PrepareWindow(201, QStringLiteral("中央区"));
    w.show();
    typeInCell(w.Spd, kl_02_IK::kSiteNumber, 1, QStringLiteral("甲"));
    w.Spd->SetText(kl_02_IK::kShortName, 1, vb::Variant(QString(300, u'長')));  // longer than the field
    typeInCell(w.Spd, kl_02_IK::kSiteNumber, 2, QStringLiteral("乙"));
    ui::script::answer(ui::vbYes);
    w.HandleToolbarCommand(QStringLiteral("ID_FILE_HOME"));
    // A failed row is counted apart from an existing one and treated differently: it keeps its
    // flag so that it can be tried again, while an existing key turns red and loses the flag.
    EXPECT_EQ(w.FailedCount, 1);
    EXPECT_EQ(w.ExistingCount, 0);
    EXPECT_TRUE(w.IsEdited(1));
    EXPECT_FALSE(w.IsEdited(2));
    EXPECT_TRUE(w.isVisible());
    // The failure in row 1 does not stop the pass; row 2 is still written.
    EXPECT_EQ(rowCount(201), 1);
    EXPECT_EQ(ui::script::shown().size(), 2u);  // the question and the engine's refusal
}

// A file that refuses every row (read-only) is said once in the user's act, not once
// per row; the rows stay flagged for the next registration.
TEST_F(RegistrationTest, AFileThatRefusesEveryRowIsSaidOnceInTheAct)
{
    // The file is made first so that the refusal hits the writing of rows into an existing file,
    // not its creation.
    makeSiteFile(201);
    const QString file = QFileInfo(siteFile(201)).absoluteFilePath();
    // Both sides are compared as absolute paths, since the same file may be asked for under a
    // relative one. Other files, the masters among them, open as usual.
    jet::SetFileConditions([file](const QString& p) {
        return QFileInfo(p).absoluteFilePath() == file ? jet::FileCondition::WriteRefused : jet::FileCondition::AsIs;
    });
    kl_02_IK w;
    w.PrepareWindow(201, QStringLiteral("中央区"));
    w.show();
    for (int r = 1; r <= 3; ++r) typeInCell(w.Spd, kl_02_IK::kSiteNumber, r, QString::number(r));
    ui::script::reset();
    ui::script::answer(ui::vbYes);
    {
        // The scope stands for one click. It has to enclose the whole command, because a fault is
        // told once within one user act.
        const ui::UserActScope click;
        w.HandleToolbarCommand(QStringLiteral("ID_FILE_HOME"));
    }
    // Lifted before the checks, so that the rows are counted under normal conditions and the
    // refusal does not outlast this test.
    jet::SetFileConditions({});
    const std::vector<QString> prompts = ui::script::prompts();
    // On the way out the question whether to go on without the rows names the fault:
    // no box of the fault before it, none per row.
    const auto refusals = std::count_if(prompts.begin(), prompts.end(), [](const QString& p) {
        return p.contains(QStringLiteral("読み取り専用")) && !p.contains(QStringLiteral("保存しないで"));
    });
    EXPECT_EQ(refusals, 0);
    const auto questions = std::count_if(prompts.begin(), prompts.end(), [](const QString& p) {
        return p.contains(QStringLiteral("読み取り専用")) && p.contains(QStringLiteral("保存しないで"));
    });
    EXPECT_EQ(questions, 1);
    for (int r = 1; r <= 3; ++r) EXPECT_TRUE(w.IsEdited(r)) << r;
    EXPECT_EQ(rowCount(201), 0);
}

TEST_F(RegistrationTest, NoStoresTheEnterDirectionAndCancelStays)
{
    kl_02_IK w;
    w.PrepareWindow(201, QStringLiteral("中央区"));
    w.show();
    typeInCell(w.Spd, kl_02_IK::kSiteNumber, 1, QStringLiteral("甲"));
    // Set to something other than the initial direction, so that a stored value can be told from
    // the default.
    w.Spd->SetEditEnterAction(grid::kEnterRight);
    ui::script::answer(ui::vbCancel);
    w.HandleToolbarCommand(QStringLiteral("ID_FILE_HOME"));
    EXPECT_TRUE(w.isVisible());
    // Cancel abandons leaving altogether, so the direction is not stored either. No, below,
    // discards the rows but does store it.
    EXPECT_EQ(spreadDirect(), QString());
    ui::script::answer(ui::vbNo);
    w.HandleToolbarCommand(QStringLiteral("ID_FILE_HOME"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(spreadDirect(), QStringLiteral("5"));
    EXPECT_FALSE(QFile::exists(siteFile(201)));
    // A second window picks up the stored direction while it is being prepared, which proves the
    // value makes the round trip.
    kl_02_IK again;
    again.PrepareWindow(201, QStringLiteral("中央区"));
    EXPECT_EQ(again.Spd->EditEnterAction(), grid::kEnterRight);
}

TEST_F(RegistrationTest, EditingTheLastRowAppendsOneMarkedWithAStar)
{
    kl_02_IK w;
    w.PrepareWindow(201, QStringLiteral("中央区"));
    w.show();
    // Row 1000 is the last one of a freshly opened window. Editing it adds row 1001, and the star
    // goes into column 0 of the new row, not of the edited one.
    typeInCell(w.Spd, kl_02_IK::kShortName, 1000, QStringLiteral("末"));
    EXPECT_EQ(w.Spd->MaxRows(), 1001);
    EXPECT_EQ(cellText(w.Spd, 0, 1001), QStringLiteral("*"));
    EXPECT_EQ(cellText(w.Spd, 0, 1000), QString());
}

TEST_F(RegistrationTest, CodeAndNameOfAListCell)
{
    // The text is cut at the first full-width colon: part 0 is the code with its padding, part 1
    // everything after it, so a second colon stays in the name. NumberValue copes with the padding
    // and turns an empty text into 0, the value stored for an empty list cell.
    EXPECT_EQ(kl_02_IK::SplitCodeAndName(QStringLiteral("  1：住宅地"), 0), QStringLiteral("  1"));
    EXPECT_EQ(kl_02_IK::SplitCodeAndName(QStringLiteral("  1：住宅地"), 1), QStringLiteral("住宅地"));
    EXPECT_EQ(kl_02_IK::SplitCodeAndName(QStringLiteral("  1：住宅：地"), 1), QStringLiteral("住宅：地"));
    EXPECT_EQ(kl_02_IK::SplitCodeAndName(QString(), 0), QString());
    EXPECT_EQ(kl_02_IK::NumberValue(kl_02_IK::SplitCodeAndName(QStringLiteral("   20：西部"), 0)), 20);
    EXPECT_EQ(kl_02_IK::NumberValue(QString()), 0);
}

// ---- editing aids ----

TEST_F(RegistrationTest, AutomaticNumberingContinuesDownTheBlock)
{
    struct Case {
        int col;
        const char16_t* start;
        QStringList expected;  // rows 2 to 4
    };
    // The last run of digits is counted up and the text around it kept, so 12区3 gives 12区4 and 第１号
    // gives 第２号 in full-width digits. Leading zeros hold the width: 009 gives 010, where 9 gives
    // 10. A start without digits fills nothing, and the first number column stops after 9999,
    // leaving the remaining cells empty.
    const Case cases[] = {
        {kl_02_IK::kSiteNumber, u"A-009", {"A-010", "A-011", "A-012"}},
        {kl_02_IK::kSiteNumber, u"第１号", {"第２号", "第３号", "第４号"}},
        {kl_02_IK::kSiteNumber, u"9", {"10", "11", "12"}},
        {kl_02_IK::kSiteNumber, u"09", {"10", "11", "12"}},
        {kl_02_IK::kSiteNumber, u"009", {"010", "011", "012"}},
        {kl_02_IK::kSiteNumber, u"12区3", {"12区4", "12区5", "12区6"}},
        {kl_02_IK::kSiteNumber, u"北", {"", "", ""}},
        {kl_02_IK::kSiteNumber1, u"9998", {"9999", "", ""}},
        {kl_02_IK::kOrderNumber, u"7", {"8", "9", "10"}},
    };
    for (const Case& c : cases) {
        kl_02_IK w;
        w.PrepareWindow(201, QStringLiteral("中央区"));
        w.Spd->SetText(c.col, 1, vb::Variant(QString::fromUtf16(c.start)));
        // Row 1 holds the start value and rows 2 to 4 are to be filled.
        select(w, c.col, 1, c.col, 4);
        w.NumberSelectedCells(c.col);
        QStringList got;
        for (int r = 2; r <= 4; ++r) got << cellText(w.Spd, c.col, r);
        EXPECT_EQ(got, c.expected) << QString::fromUtf16(c.start).toStdString();
        EXPECT_EQ(cellText(w.Spd, c.col, 1), QString::fromUtf16(c.start));
        // A row is flagged only if it received a number: starting from 9998, row 2 is flagged and
        // rows 3 and 4 are not. Row 2 belongs to index 0 of the expected list.
        for (int r = 2; r <= 4; ++r) EXPECT_EQ(w.IsEdited(r), !c.expected[r - 2].isEmpty()) << r;
    }
}

TEST_F(RegistrationTest, NumberingABlockOfColumnsLeavesTheShortNameAlone)
{
    kl_02_IK w;
    w.PrepareWindow(201, QStringLiteral("中央区"));
    w.Spd->SetText(kl_02_IK::kSiteNumber, 1, vb::Variant(QStringLiteral("A1")));
    w.Spd->SetText(kl_02_IK::kSiteNumber1, 1, vb::Variant(QStringLiteral("5")));
    // S1 ends in a digit and could be continued, so the empty cell below it shows that the column
    // itself is skipped.
    w.Spd->SetText(kl_02_IK::kShortName, 1, vb::Variant(QStringLiteral("S1")));
    w.Spd->SetText(kl_02_IK::kOrderNumber, 1, vb::Variant(QStringLiteral("100")));
    select(w, kl_02_IK::kSiteNumber, 1, kl_02_IK::kOrderNumber, 2);
    // PrepareMenu sets which entries are visible from the current block, so it must run before
    // they are examined. A block of several columns offers numbering alone.
    ASSERT_TRUE(w.PrepareMenu());
    EXPECT_TRUE(w.Menu_Ren->isVisible());
    EXPECT_FALSE(w.Menu_Copy->isVisible());
    EXPECT_FALSE(w.Menu_Paste->isVisible());
    w.NumberSelection();
    EXPECT_EQ(cellText(w.Spd, kl_02_IK::kSiteNumber, 2), QStringLiteral("A2"));
    EXPECT_EQ(cellText(w.Spd, kl_02_IK::kSiteNumber1, 2), QStringLiteral("6"));
    EXPECT_EQ(cellText(w.Spd, kl_02_IK::kSiteNumber2, 2), QString());  // its first cell is empty
    EXPECT_EQ(cellText(w.Spd, kl_02_IK::kShortName, 2), QString());
    EXPECT_EQ(cellText(w.Spd, kl_02_IK::kOrderNumber, 2), QStringLiteral("101"));
}

TEST_F(RegistrationTest, MenuFollowsTheShapeOfTheBlockAndTheClipboard)
{
    kl_02_IK w;
    w.PrepareWindow(201, QStringLiteral("中央区"));
    // Several columns, none numberable: no menu.
    select(w, kl_02_IK::kShortName, 1, kl_02_IK::kShortName + 0, 1);
    select(w, kl_02_IK::kUseClass, 1, kl_02_IK::kAppraiser, 3);
    // False means there is nothing to offer and no menu should open.
    EXPECT_FALSE(w.PrepareMenu());
    // One cell: copy and paste, paste disabled while the clipboard holds only blanks.
    QApplication::clipboard()->setText(QStringLiteral("  "));
    select(w, kl_02_IK::kShortName, 2, kl_02_IK::kShortName, 2);
    ASSERT_TRUE(w.PrepareMenu());
    EXPECT_TRUE(w.Menu_Copy->isVisible());
    EXPECT_TRUE(w.Menu_Paste->isVisible());
    EXPECT_FALSE(w.Menu_Paste->isEnabled());
    EXPECT_FALSE(w.Menu_Ren->isVisible());
    QApplication::clipboard()->setText(QStringLiteral("x"));
    // Whether paste is enabled is worked out at the time of the call, so a changed clipboard shows
    // only after PrepareMenu has run again.
    w.PrepareMenu();
    EXPECT_TRUE(w.Menu_Paste->isEnabled());
    // One column of several rows: paste only.
    select(w, kl_02_IK::kShortName, 2, kl_02_IK::kShortName, 4);
    ASSERT_TRUE(w.PrepareMenu());
    EXPECT_FALSE(w.Menu_Copy->isVisible());
    EXPECT_TRUE(w.Menu_Paste->isVisible());
}

TEST_F(RegistrationTest, CtrlVOverABlockFillsEveryCellAndFlagsEveryRow)
{
    kl_02_IK w;
    w.PrepareWindow(201, QStringLiteral("中央区"));
    w.show();
    // This entry belongs to the use class list, yet it is pasted into the block column as well.
    // Pasting does not compare the text with the column's list; that happens on registration.
    QApplication::clipboard()->setText(QStringLiteral("  2：商業地"));
    select(w, kl_02_IK::kUseClass, 2, kl_02_IK::kBlock, 3);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(w.Spd, &press);
    for (int r : {2, 3}) {
        EXPECT_EQ(cellText(w.Spd, kl_02_IK::kUseClass, r), QStringLiteral("  2：商業地"));
        EXPECT_EQ(cellText(w.Spd, kl_02_IK::kBlock, r), QStringLiteral("  2：商業地"));
        EXPECT_TRUE(w.IsEdited(r));
    }
    // The rows directly above and below the block must stay unflagged, or they could be offered
    // for registration untouched.
    EXPECT_FALSE(w.IsEdited(1));
    EXPECT_FALSE(w.IsEdited(4));

    // A single cell takes tab- and line-separated text to its right and below, and
    // the rows it filled count as edited.
    QApplication::clipboard()->setText(QStringLiteral("甲\t1\r\n乙\t2\r\n"));
    select(w, kl_02_IK::kSiteNumber, 5, kl_02_IK::kSiteNumber, 5);
    QApplication::sendEvent(w.Spd, &press);
    EXPECT_EQ(cellText(w.Spd, kl_02_IK::kSiteNumber, 6), QStringLiteral("乙"));
    EXPECT_EQ(cellText(w.Spd, kl_02_IK::kSiteNumber1, 6), QStringLiteral("2"));
    EXPECT_TRUE(w.IsEdited(5));
    EXPECT_TRUE(w.IsEdited(6));
    EXPECT_FALSE(w.IsEdited(7));
    // Rows 5 and 6 have a site number. Rows 2 and 3 are flagged too, but hold no key part and are
    // not counted.
    EXPECT_EQ(w.CountPendingRows(), 2);
}

// A block or appraiser cell pasted over with a code its master does not hold, or with
// a code beside another name: 戻る says it and registers nothing (the file byte for
// byte as it was), and the window stays. A pick from the list registers.
TEST_F(RegistrationTest, NothingIsRegisteredWhileACellHoldsACodeItsMasterDoesNot)
{
    addSite(Key(201, QStringLiteral("中央区"), QStringLiteral("既存"), 1));
    // Comparing the whole content also catches a write that would leave the number of rows
    // unchanged.
    const auto bytes = [] {
        QFile f(siteFile(201));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    struct Case {
        const char* what;
        int col;
        const char16_t* cell;
        QString said;
    };
    // The first two cases use codes the masters lack. In the third both halves exist, but code 10
    // belongs to 東部 and 西部 to code 20, so checking the code alone would let it through.
    const Case cases[] = {
        {"block unknown", kl_02_IK::kBlock, u"   99：架空",
         kl_mst::UnknownCodeText(kl_mst::CodeKind::Block, 99) + QStringLiteral("\r\n処理を中止しました。")},
        {"appraiser unknown", kl_02_IK::kAppraiser, u"    8：架空",
         kl_mst::UnknownCodeText(kl_mst::CodeKind::Appraiser, 8) + QStringLiteral("\r\n処理を中止しました。")},
        {"block beside another name", kl_02_IK::kBlock, u"   10：西部",
         QStringLiteral(
             "ブロックコード「10」と名称「西部」がブロックマスタと一致しません（ブロックマスタの名称は「東部」）。\r\n"
             "処理を中止しました。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = bytes();
        kl_02_IK w;
        w.PrepareWindow(201, QStringLiteral("中央区"));
        w.show();
        typeInCell(w.Spd, kl_02_IK::kSiteNumber, 1, QStringLiteral("新"));
        // The list offers no such entry: only a paste puts it in the cell.
        QApplication::clipboard()->setText(QString::fromUtf16(c.cell));
        select(w, c.col, 1, c.col, 1);
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(w.Spd, &paste);
        // The paste itself is accepted. If it were not, the refusal expected below would prove
        // nothing, so the test stops here.
        ASSERT_EQ(cellText(w.Spd, c.col, 1), QString::fromUtf16(c.cell));
        ui::script::reset();
        ui::script::answer(ui::vbYes);
        w.Tool(QStringLiteral("ID_FILE_HOME"))->trigger();
        const std::vector<QString> prompts = ui::script::prompts();
        ASSERT_FALSE(prompts.empty());
        EXPECT_EQ(prompts.back(), c.said);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(bytes(), before);
        // The row remains pending, so correcting the one cell is enough to register it.
        EXPECT_TRUE(w.IsEdited(1));
        // The list's own entry registers.
        typeInCell(w.Spd, c.col, 1,
                   c.col == kl_02_IK::kBlock ? QStringLiteral("   20：西部") : QStringLiteral("    7：鑑定太郎"));
        ui::script::reset();
        ui::script::answer(ui::vbYes);
        w.Tool(QStringLiteral("ID_FILE_HOME"))->trigger();
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(rowCount(201), 2);
        // The file is rebuilt with its single record for the next case. The cases all register the
        // key 新, which would otherwise already exist the second time and be refused.
        QFile::remove(siteFile(201));
        addSite(Key(201, QStringLiteral("中央区"), QStringLiteral("既存"), 1));
    }
}

TEST_F(RegistrationTest, OpensFromTheSiteRecordWindowOnItsMunicipality)
{
    app::RegisterProgramWindows();
    addSite(Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 1));
    kl_02* w = open();
    enterKey(w, Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 1));
    EXPECT_TRUE(w->Tool(QStringLiteral("ID_標準宅地番号一括登録"))->isEnabled());
    // The handler has to be in place before the command below, since the registration window is
    // modal and is operated from inside that call. It types one row and leaves with Yes, which
    // closes the window and lets the command return.
    ui::modal::drive([](QWidget& d) {
        auto& ik = static_cast<kl_02_IK&>(d);
        // Number and name come from the record shown in the calling window.
        EXPECT_EQ(ik.MunicipalityNumber(), 201);
        EXPECT_EQ(ik.MunicipalityName(), QStringLiteral("中央区"));
        typeInCell(ik.Spd, kl_02_IK::kSiteNumber, 1, QStringLiteral("新"));
        ui::script::answer(ui::vbYes);
        ik.HandleToolbarCommand(QStringLiteral("ID_FILE_HOME"));
    });
    w->HandleToolbarCommand(QStringLiteral("ID_標準宅地番号一括登録"));
    EXPECT_EQ(rowCount(201), 2);
    EXPECT_EQ(w->ListGrid()->MaxRows(), 2);  // the list beside the record follows
    // Taken out again so that the registered windows do not carry over into other tests.
    app::UnregisterWorkWindow(QStringLiteral("kl_02_0"));
    app::UnregisterWorkWindow(QStringLiteral("kl_02_IK"));
}

}  // namespace

}  // namespace kl_02_IK_test
