/*
 * Opens the title record window of data file 3 and checks what it shows, which names it looks up
 * for codes, where its pick list appears and what it writes to kl_01.MDB when it closes. The tests
 * put code masters into the code folder, act on the window and then read the tables back from the
 * file. Some call the window's handlers directly to check one step; others send focus, key and
 * mouse events to check that the steps are connected. Targets share one numbering: 0 to 3 are the
 * number fields, 100 plus a column is a cell of vaSpread1 and 200 plus a column a cell of
 * vaSpread2. A refused close leaves window and file as they were, so a test takes such a window
 * away with closeAll() before it opens another.
 */
#include "grid_cells.h"
#include "key_events.h"
#include "pick_list_checks.h"
#include "shell_fixture.h"

#include "data/database_creators.h"
#include "platform/ui/user_act.h"
#include "program_end.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>

namespace title_record_test {

using testsupport::cellText;
using testsupport::sendKeyTo;

namespace {

using masterfixtures::MakeCodeMaster;

// Prepares data file 3 with prefecture 9 as the default. The prefecture is part of the names of
// the masters the tests add: code_309 holds municipalities, code_409 appraisers and code_509
// blocks, whereas prefecture 13 would lead to code_313. Eras and prefectures are in code_001 and
// code_002.
class TitleRecordTest : public shellfixture::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The state has to be complete before open(), because a new title record takes its
        // prefecture code and name from here.
        kelst::State().CurrentDataFileNumber = 3;
        kelst::State().DefaultPrefectureCode = 9;
        kelst::State().DefaultPrefectureName = QStringLiteral("栃木県");
        // A new title record starts with the era of code 5; code 4 gives the tests a second one to
        // change to.
        MakeCodeMaster(kelst::State().CodeFolder + "/code_001.MDB", 1,
                       {{1, 4, QStringLiteral("平成")}, {2, 5, QStringLiteral("令和")}});
        // An empty list, so a row for data file 3 found later was put there by the close.
        makeList({});
    }

    QString titleFile() const { return folderOf(3) + "/kl_01.MDB"; }

    // Makes the folder of the data file and opens the window in it; Disp() creates kl_01.MDB if it
    // is missing. The caller gets a plain pointer to a window that goes away when it is closed, so
    // tests that look at it after a close hold it in a QPointer.
    kl_01* open()
    {
        QDir().mkpath(folderOf(3));
        auto* w = new kl_01;
        w->Disp();
        return w;
    }

    // Counts through a connection of its own, so values that are so far just shown in the window
    // do not count.
    long rows(const char* table) const
    {
        auto db = jet::OpenDatabase(titleFile());
        auto rs = db->OpenRecordset(QStringLiteral("SELECT COUNT(*) AS n FROM ") + QString::fromUtf8(table),
                                    jet::dbOpenSnapshot);
        const long n = static_cast<long>(rs->Value(0).numberValue());
        // The recordset is released before the database it came from is closed.
        rs.reset();
        db->Close();
        return n;
    }

    // Reads one field of the row with the given key, as text. "none" means no such row and "null"
    // a Null field, so a stored empty string, which comes back as QString(), can be told from
    // both.
    QString value(const char* table, const char* key, double keyValue, const char* field) const
    {
        auto db = jet::OpenDatabase(titleFile());
        // Names cannot be passed as query parameters and are put into the text; the key value is
        // passed as one.
        auto rs = db->OpenRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(QString::fromUtf8(table), QString::fromUtf8(key)),
            jet::dbOpenSnapshot, {vb::Variant(keyValue)});
        QString out =
            rs->IsEOF() ? QStringLiteral("none")
                        : (rs->Value(QString::fromUtf8(field)).isNull() ? QStringLiteral("null")
                                                                        : rs->Value(QString::fromUtf8(field)).toText());
        rs.reset();
        db->Close();
        return out;
    }
};

TEST_F(TitleRecordTest, NewFileDefaultsAndTheSaveOnClose)
{
    // Opening creates the file and shows the defaults, but the main table stays empty until the
    // window closes. The close then writes one main row and a row for each of the 150 and 50 grid
    // rows, blank ones included.
    kl_01* w = open();
    EXPECT_TRUE(QFileInfo::exists(titleFile()));
    EXPECT_EQ(w->ImText1[0]->text(), QStringLiteral("令和"));
    EXPECT_EQ(w->ImNumber1[0]->value(), 5);
    // Index 1 is the year and index 2 the prefecture; that both are 9 is a coincidence of their
    // defaults.
    EXPECT_EQ(w->ImNumber1[1]->value(), 9);
    EXPECT_EQ(w->ImNumber1[2]->value(), 9);
    EXPECT_EQ(w->ImText1[1]->text(), QStringLiteral("栃木県"));
    EXPECT_EQ(w->Combo1->currentText(), QStringLiteral("今回標準価格"));
    EXPECT_EQ(w->vaSpread1->MaxRows(), 150);
    EXPECT_EQ(w->vaSpread2->MaxRows(), 50);
    EXPECT_EQ(rows("主テーブル"), 0);

    w->ImText1[2]->setText(QStringLiteral("東部  "));
    // A code is stored by its leading digits: "12a" becomes 12, while "a12" has none and becomes
    // 0.
    w->vaSpread1->SetText(1, 1, vb::Variant(QStringLiteral("12a")));
    w->vaSpread1->SetText(2, 1, vb::Variant(QStringLiteral("鹿沼市")));
    w->vaSpread1->SetText(3, 1, vb::Variant(QStringLiteral("a12")));
    // Row 50 is the last of this grid, so the save has to reach the end of it.
    w->vaSpread2->SetText(1, 50, vb::Variant(QStringLiteral("7")));
    w->vaSpread2->SetText(2, 50, vb::Variant(QStringLiteral("北ブロック")));
    w->HandleToolbarCommand(QStringLiteral("ID_戻る"));
    flush();
    // There is no code_309.MDB in this test, so code 12 cannot be looked up, and the close goes
    // through without a word.
    EXPECT_TRUE(ui::script::prompts().empty());
    EXPECT_EQ(rows("主テーブル"), 1);
    EXPECT_EQ(rows("サブテーブル１"), 150);
    EXPECT_EQ(rows("サブテーブル２"), 50);
    EXPECT_EQ(value("主テーブル", "頁番号", 1, "集計項目"), QStringLiteral("今回標準価格"));
    EXPECT_EQ(value("サブテーブル１", "行番号", 1, "市区町村№"), QStringLiteral("12"));
    EXPECT_EQ(value("サブテーブル１", "行番号", 1, "分科会№"), QStringLiteral("0"));
    EXPECT_EQ(value("サブテーブル１", "行番号", 150, "市区町村"), QString());
    EXPECT_EQ(value("サブテーブル２", "行番号", 50, "分科会"), QStringLiteral("北ブロック"));
    // The list takes over the title with its trailing blanks; the window trims them when it reads
    // the record again.
    EXPECT_EQ(listRows(), QStringList{"3|令和|9|東部  |"});
    // The close also hands the prefecture to the shared state and opens the main menu.
    EXPECT_EQ(kelst::State().CurrentPrefectureCode, 9);
    EXPECT_EQ(kelst::State().CurrentPrefectureName, QStringLiteral("栃木県"));
    EXPECT_NE(kl_main::Loaded(), nullptr);

    // Opened again: the title without its trailing blanks, the 0 code as an empty cell.
    closeAll();
    kl_01* again = open();
    EXPECT_EQ(again->ImText1[2]->text(), QStringLiteral("東部"));
    EXPECT_EQ(cellText(again->vaSpread1, 1, 1), QStringLiteral("12"));
    EXPECT_EQ(cellText(again->vaSpread1, 3, 1), QString());
    EXPECT_EQ(cellText(again->vaSpread1, 5, 1), QString());  // stored empty stays empty
    EXPECT_EQ(cellText(again->vaSpread2, 2, 50), QStringLiteral("北ブロック"));
}

// A title file that cannot be read is said once; its year is not said to be missing,
// and the check fails.
TEST_F(TitleRecordTest, AnUnreadableTitleIsSaidOnceAndNotAsAMissingYear)
{
    QDir().mkpath(folderOf(3));
    // 8192 equal bytes form no database, so the file exists but cannot be opened.
    ASSERT_TRUE(testsupport::writeBytes(titleFile(), QByteArray(8192, char(0x5A))));
    ui::script::reset();
    {
        // The check runs as part of a user action. The scope ends before the prompts are read, so
        // something said at its end would be counted too.
        const ui::UserActScope click;
        // 0 means that the title does not count as entered.
        EXPECT_EQ(kelst::CheckTitleEntered(), 0);
    }
    const std::vector<QString> prompts = ui::script::prompts();
    ASSERT_EQ(prompts.size(), 1u);
    // 3343 is Jet's error for an unrecognized database format, and the message has to name the
    // file concerned.
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("ｴﾗｰ番号：3343"))) << prompts[0].toStdString();
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("kl_01.MDB"))) << prompts[0].toStdString();
}

TEST_F(TitleRecordTest, CloseIsRefusedWhileTheBaseYearIsIncomplete)
{
    struct Case {
        const char* what;
        const char* eraName;
        int eraCode, year;
    } cases[] = {{"no era name", "", 5, 9}, {"era code 0", "令和", 0, 9}, {"year 0", "令和", 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::script::reset();
        kl_01* w = open();
        // flush() would complete the deletion of a closed window; the guard still being set
        // afterwards proves the refusal.
        QPointer<kl_01> guard(w);
        w->ImText1[0]->setText(QString::fromUtf8(c.eraName));
        w->ImNumber1[0]->setValue(c.eraCode);
        w->ImNumber1[1]->setValue(c.year);
        w->close();
        flush();
        ASSERT_TRUE(guard);
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("基準年度を正しく入力してください。")});
        EXPECT_EQ(rows("主テーブル"), 0);
        EXPECT_EQ(kl_main::Loaded(), nullptr);
        // Removes the window that refused to close, so the next case starts with a new one.
        closeAll();
    }
}

TEST_F(TitleRecordTest, OldFileGetsTheAddedFieldsAndTheirDefaults)
{
    QDir().mkpath(folderOf(3));
    {
        // Builds the file by hand in a layout that lacks the fields added since; opening the
        // window must add them without losing the rows.
        auto db = jet::CreateDatabase(titleFile());
        auto text = [](const char* n) { return jet::Field{QString::fromUtf8(n), jet::dbText, 255, true}; };
        auto number = [](const char* n) { return jet::Field{QString::fromUtf8(n), jet::dbDouble}; };
        jet::TableDef main{
            QStringLiteral("主テーブル"),
            {number("頁番号"), number("価格時点№"), text("価格時点"), number("価格年"), number("県コード№"),
             text("県コード"), text("タイトル"), number("担当不動産鑑定士№"), text("担当不動産鑑定士")},
            {{QStringLiteral("IDX1"), true, true, {QStringLiteral("頁番号")}}}};
        jet::TableDef sub1{QStringLiteral("サブテーブル１"),
                           {number("行番号"), number("市区町村№"), text("市区町村"), number("分科会№"), text("分科会")},
                           {{QStringLiteral("IDX1"), true, true, {QStringLiteral("行番号")}}}};
        // Ten pairs of code and name, numbered with two digits: 担当評価員№01 and 担当評価員氏名01 up to 10.
        for (int n = 1; n <= 10; ++n) {
            // The temporary UTF-8 bytes live to the end of the full expression, by which time
            // number() has copied them into a QString.
            sub1.Fields.push_back(
                number(QStringLiteral("担当評価員№%1").arg(n, 2, 10, QChar(u'0')).toUtf8().constData()));
            sub1.Fields.push_back(
                text(QStringLiteral("担当評価員氏名%1").arg(n, 2, 10, QChar(u'0')).toUtf8().constData()));
        }
        jet::TableDef sub2{QStringLiteral("サブテーブル２"),
                           {number("行番号"), number("分科会№"), text("分科会"), number("代表不動産鑑定士№"),
                            text("代表不動産鑑定士")},
                           {{QStringLiteral("IDX1"), true, true, {QStringLiteral("行番号")}}}};
        db->CreateTable(main);
        db->CreateTable(sub1);
        db->CreateTable(sub2);
        // Era code 0 beside an era name, year 0 and a prefecture name with trailing blanks: three
        // stored values that the window has to take in its own way.
        db->Execute(QStringLiteral(
            "INSERT INTO 主テーブル (頁番号, 価格時点№, 価格時点, 価格年, 県コード№, 県コード) VALUES (1, 0, '令和', 0, 9, '栃木県  ')"));
        // Row 1 names a municipality and row 2 does not. Just the row in use gets the defaults of
        // the two added columns, so row 2 stays blank in columns 5 and 6.
        db->Execute(
            QStringLiteral("INSERT INTO サブテーブル１ (行番号, 市区町村№, 市区町村) VALUES (1, 201, '宇都宮市')"));
        db->Execute(QStringLiteral("INSERT INTO サブテーブル１ (行番号, 市区町村№, 市区町村) VALUES (2, 0, '')"));
        db->Close();
    }
    kl_01* w = open();
    EXPECT_EQ(cellText(w->vaSpread1, 5, 1), QStringLiteral("相乗積にする"));
    EXPECT_EQ(cellText(w->vaSpread1, 6, 1), QStringLiteral("四捨五入"));
    EXPECT_EQ(cellText(w->vaSpread1, 5, 2), QString());
    EXPECT_EQ(cellText(w->vaSpread1, 6, 2), QString());
    EXPECT_EQ(w->Combo1->currentText(), QStringLiteral("今回標準価格"));
    // A stored era name with code 0 stays; a stored year 0 shows 9.
    EXPECT_EQ(w->ImText1[0]->text(), QStringLiteral("令和"));
    EXPECT_EQ(w->ImNumber1[0]->value(), 0);
    EXPECT_EQ(w->ImNumber1[1]->value(), 9);
    EXPECT_EQ(w->ImText1[1]->text(), QStringLiteral("栃木県"));
    auto db = jet::OpenDatabase(titleFile());
    // The old table has 5 fields and 10 pairs, 25 in all; 27 means that the two behind columns 5
    // and 6 were added. The main table goes from 9 to 10 with 集計項目.
    EXPECT_GE(db->GetTableDef(QStringLiteral("サブテーブル１")).Fields.size(), 27u);
    EXPECT_GE(db->GetTableDef(QStringLiteral("主テーブル")).Fields.size(), 10u);
    db->Close();
}

TEST_F(TitleRecordTest, EnterOrderOfBothGrids)
{
    // Enter goes from one code to the next and passes over the name beside it, since the lookup
    // fills that in: both columns 1 and 2 lead to column 3. In the first grid columns 5 and 6 have
    // no name beside them and are visited singly. After the last pair, columns 25 and 26 or
    // columns 3 and 4, it goes on in column 1 of the next row.
    kl_01* w = open();
    struct Case {
        int base;
        int col;
        int row;
        int nextCol, nextRow;
    } cases[] = {
        {100, 1, 1, 3, 1},   {100, 2, 1, 3, 1},   {100, 3, 1, 5, 1},  {100, 4, 1, 5, 1},
        {100, 5, 1, 6, 1},   {100, 6, 1, 7, 1},   {100, 7, 1, 9, 1},  {100, 8, 1, 9, 1},
        {100, 23, 1, 25, 1}, {100, 24, 1, 25, 1}, {100, 25, 1, 1, 2}, {100, 26, 4, 1, 5},
        {200, 1, 1, 3, 1},   {200, 2, 1, 3, 1},   {200, 3, 1, 1, 2},  {200, 4, 7, 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base << " col " << c.col);
        grid::SpreadGrid* g = c.base == 100 ? w->vaSpread1 : w->vaSpread2;
        // SetCol() and SetRow() just name a cell. It becomes the active one, from which
        // GridEnter() starts, through Action().
        g->SetCol(c.col);
        g->SetRow(c.row);
        g->Action(grid::kActionActiveCell);
        w->GridEnter(c.base);
        EXPECT_EQ(g->ActiveCol(), c.nextCol);
        EXPECT_EQ(g->ActiveRow(), c.nextRow);
    }
    // The number fields.
    struct Field {
        const char* array;
        int index;
        // The number put into a number field first. With 0 the focus goes to the name field, so a
        // name can be typed by hand; with another value it passes the name by. Prefecture 0 leads
        // to ImText1[1], prefecture 9 to ImText1[2]. Rows for ImText1 do not use it.
        int code;
        QWidget* next;
    } fields[] = {
        {"ImNumber1", 0, 0, w->ImText1[0]},   {"ImNumber1", 0, 5, w->ImNumber1[1]}, {"ImText1", 0, 0, w->ImNumber1[1]},
        {"ImNumber1", 1, 9, w->ImNumber1[2]}, {"ImNumber1", 2, 0, w->ImText1[1]},   {"ImNumber1", 2, 9, w->ImText1[2]},
        {"ImText1", 1, 0, w->ImText1[2]},     {"ImText1", 2, 0, w->ImNumber1[3]},   {"ImNumber1", 3, 0, w->ImText1[3]},
        {"ImNumber1", 3, 4, w->vaSpread1},    {"ImText1", 3, 0, w->Combo1},
    };
    // QApplication::focusWidget() reports the field just when its window is shown and active.
    w->show();
    w->activateWindow();
    for (const Field& f : fields) {
        SCOPED_TRACE(testing::Message() << f.array << f.index << " code " << f.code);
        if (QString::fromUtf8(f.array) == QStringLiteral("ImNumber1")) w->ImNumber1[f.index]->setValue(f.code);
        w->kl_SetFocus(QString::fromUtf8(f.array), f.index);
        QCoreApplication::processEvents();
        // A grid or a combo box may pass the focus to a child of its own, so a widget inside the
        // expected one counts as well.
        EXPECT_EQ(QApplication::focusWidget() == f.next ||
                      (QApplication::focusWidget() && f.next->isAncestorOf(QApplication::focusWidget())),
                  true);
    }
}

TEST_F(TitleRecordTest, CodesAreLookedUpOnEnter)
{
    // The blanks around the first name are there to be trimmed, as the expected 鹿沼市 shows.
    MakeCodeMaster(kelst::State().CodeFolder + "/code_309.MDB", 3,
                   {{1, 12, QStringLiteral(" 鹿沼市 ")}, {2, 201, QStringLiteral("宇都宮市")}});
    MakeCodeMaster(kelst::State().CodeFolder + "/code_002.MDB", 2,
                   {{1, 9, QStringLiteral("栃木県")}, {2, 13, QStringLiteral("東京都")}});
    kl_01* w = open();
    struct Case {
        const char* typed;
        const char* name;
    } cases[] = {{"12a", "鹿沼市"}, {"a12", ""}, {"201", "宇都宮市"}, {"99", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        w->LeaveCell(100, 1);  // entering the municipality code column
        w->vaSpread1->SetCol(1);
        w->vaSpread1->SetRow(4);
        w->vaSpread1->Action(grid::kActionActiveCell);
        // An old name is put in, so that a blank afterwards shows that the lookup removed it.
        w->vaSpread1->SetText(2, 4, vb::Variant(QStringLiteral("old")));
        // Typed by the user: a row the user did not change takes nothing on Enter.
        ASSERT_TRUE(w->vaSpread1->userEdit(QString::fromUtf8(c.typed)));
        w->GridEnter(100);
        EXPECT_EQ(cellText(w->vaSpread1, 2, 4), QString::fromUtf8(c.name));
        EXPECT_EQ(cellText(w->vaSpread1, 1, 4), QString::fromUtf8(c.typed));
    }
    // The prefecture field: a changed code replaces the name, an unchanged one keeps it.
    w->ImNumber1_GotFocus(2);
    EXPECT_EQ(w->List1->count(), 2);
    // An item is the code, right-aligned to five places, then a bar and the name.
    EXPECT_EQ(w->List1->item(1)->text(), QStringLiteral("   13|東京都"));
    // Entering the field notes its code, and Enter compares with that. Still 9, the code leaves
    // the edited name alone; changed to 13 after a new entry, it replaces the name.
    w->ImText1[1]->setText(QStringLiteral("edited"));
    w->ImNumber1_Enter(2);
    EXPECT_EQ(w->ImText1[1]->text(), QStringLiteral("edited"));
    w->ImNumber1_GotFocus(2);
    w->ImNumber1[2]->setValue(13);
    w->ImNumber1_Enter(2);
    EXPECT_EQ(w->ImText1[1]->text(), QStringLiteral("東京都"));
    // Prefecture 13 now names the municipality master code_313.MDB.
    w->mst_name(101);
    EXPECT_TRUE(w->MasterPath().endsWith(QStringLiteral("code_313.MDB")));
    w->mst_name(1);
    EXPECT_EQ(w->MasterPath(), QString());
}

// Delivers the event straight to the widget without moving the real focus, so that a test can
// choose the reason, such as a window becoming active again. sendEvent() returns after the event
// is handled, so the event may live on the stack.
void sendFocus(QWidget* field, QEvent::Type type, Qt::FocusReason reason)
{
    QFocusEvent event(type, reason);
    QCoreApplication::sendEvent(field, &event);
}

TEST_F(TitleRecordTest, MissingAppraiserMasterWarnsOncePerEntry)
{
    // A fresh folder has no code_409.MDB: entering the appraiser code field warns.
    kl_01* w = open();
    ui::script::reset();
    // The reason of the focus event decides whether the field was entered: Tab and Backtab count,
    // while a reactivated window or a closed popup does not. If those counted too, closing the
    // warning would bring up the next one.
    QSpinBox* appraiser = w->ImNumber1[3];
    sendFocus(appraiser, QEvent::FocusIn, Qt::TabFocusReason);
    ASSERT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("対象のファイルが存在しません！")});
    // The box closes and the window is active again: the field gets the focus back
    // without being entered, so nothing is shown again, however often it happens.
    for (int i = 0; i < 3; ++i) {
        sendFocus(appraiser, QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        sendFocus(appraiser, QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    }
    sendFocus(appraiser, QEvent::FocusOut, Qt::PopupFocusReason);
    sendFocus(appraiser, QEvent::FocusIn, Qt::PopupFocusReason);
    EXPECT_EQ(ui::script::prompts().size(), 1u);
    // The window keeps working: the name field and a new entry into the code field.
    sendFocus(appraiser, QEvent::FocusOut, Qt::TabFocusReason);
    sendFocus(w->ImText1[3], QEvent::FocusIn, Qt::TabFocusReason);
    sendFocus(w->ImText1[3], QEvent::FocusOut, Qt::BacktabFocusReason);
    sendFocus(appraiser, QEvent::FocusIn, Qt::BacktabFocusReason);
    EXPECT_EQ(ui::script::prompts().size(), 2u);
    // With no master to hold it against, a name typed by hand is stored although its code is 0.
    w->ImText1[3]->setText(QStringLiteral("山田"));
    w->HandleToolbarCommand(QStringLiteral("ID_戻る"));
    flush();
    EXPECT_EQ(value("主テーブル", "頁番号", 1, "担当不動産鑑定士"), QStringLiteral("山田"));
}

TEST_F(TitleRecordTest, PickListHidesWhenItsFieldIsLeft)
{
    kl_01* w = open();
    w->show();
    // The era field's list.
    sendFocus(w->ImNumber1[0], QEvent::FocusIn, Qt::TabFocusReason);
    // While the list is shown its owner is the index of the field, 0 for the era. When the list
    // hides, the owner goes back to kNone, so a later pick cannot reach a field the user has left.
    ASSERT_EQ(w->ListOwner(), 0);
    ASSERT_TRUE(w->List1->isVisible());
    EXPECT_EQ(w->List1->focusPolicy(), Qt::NoFocus);  // a click in it keeps the field's focus
    // A message box or popup leaves it in place; a move to the grid hides it.
    sendFocus(w->ImNumber1[0], QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    EXPECT_TRUE(w->List1->isVisible());
    sendFocus(w->ImNumber1[0], QEvent::FocusOut, Qt::MouseFocusReason);
    EXPECT_FALSE(w->List1->isVisible());
    EXPECT_EQ(w->ListOwner(), kl_01::kNone);
    // Shown again for the field, then the grid takes the focus: the grid's cell is not the era's.
    sendFocus(w->ImNumber1[0], QEvent::FocusIn, Qt::TabFocusReason);
    ASSERT_TRUE(w->List1->isVisible());
    // The grid is told of its focus without the era field being told of its loss, so this hiding
    // has to come from the grid's side.
    sendFocus(w->vaSpread1, QEvent::FocusIn, Qt::MouseFocusReason);
    EXPECT_FALSE(w->List1->isVisible());
}

TEST_F(TitleRecordTest, PickListPicksAndPagesMove)
{
    std::vector<masterfixtures::CodeRow> rows;
    // Row, code and name differ, so they cannot be mixed up unnoticed: the third item has code 203
    // and the name 市3.
    for (int n = 1; n <= 100; ++n) rows.push_back({double(n), double(n + 200), QStringLiteral("市%1").arg(n)});
    MakeCodeMaster(kelst::State().CodeFolder + "/code_309.MDB", 3, rows);
    kl_01* w = open();
    w->LeaveCell(100, 1);
    EXPECT_EQ(w->ListOwner(), 101);
    EXPECT_EQ(w->List1->count(), 100);
    // The pick goes to the active cell, so the cell is set after the list has been opened for
    // column 1.
    w->vaSpread1->SetCol(1);
    w->vaSpread1->SetRow(6);
    w->vaSpread1->Action(grid::kActionActiveCell);
    w->List1->setCurrentRow(2);
    w->List1_Click();
    EXPECT_EQ(cellText(w->vaSpread1, 1, 6), QStringLiteral("203"));
    EXPECT_EQ(cellText(w->vaSpread1, 2, 6), QStringLiteral("市3"));

    // The page keys move by 30 items and pick at once. PageUp goes forward: from no selection to
    // 30, and from item 81 to 111, which is cut to 100. PageDown goes back: from item 45 to 15,
    // and from item 10 below the start, which is cut to 1.
    struct Case {
        // Counted from 0, so 44 is item 45; -1 is no selection.
        int selected;
        int key;
        int picked;  // item position from 1
    } cases[] = {{-1, Qt::Key_PageUp, 30},
                 {-1, Qt::Key_PageDown, 1},
                 {44, Qt::Key_PageDown, 15},
                 {9, Qt::Key_PageDown, 1},
                 {80, Qt::Key_PageUp, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << " key " << c.key);
        // The pick of the case before has hidden the list, so it is opened again.
        w->LeaveCell(100, 1);
        w->List1->setCurrentRow(c.selected);
        // The handler is called with index 3, but the pick goes to the owner of the list, which is
        // the grid cell in row 6.
        w->ImNumber1_KeyDown(3, c.key);
        EXPECT_EQ(cellText(w->vaSpread1, 2, 6), QStringLiteral("市%1").arg(c.picked));
        EXPECT_FALSE(w->List1->isVisible());
    }
}

TEST_F(TitleRecordTest, FillButtonsAndRowButtons)
{
    // The row numbers skip 3. The fill puts each entry into the grid row of its number, so row 3
    // is emptied although text was put there before.
    MakeCodeMaster(kelst::State().CodeFolder + "/code_309.MDB", 3,
                   {{1, 201, QStringLiteral("宇都宮市")},
                    {2, 202, QStringLiteral("足利市 ")},
                    {4, 204, QStringLiteral("佐野市")}});
    kl_01* w = open();
    w->vaSpread1->SetText(2, 3, vb::Variant(QStringLiteral("消える")));
    // The fill waits for a confirmation, so the answer has to be lined up before the click.
    ui::script::answer(ui::vbOK);
    w->CSCmdBtn1_Click(0);
    EXPECT_EQ(cellText(w->vaSpread1, 1, 1), QStringLiteral("201"));
    // The fill takes the name as it stands in the master, trailing blank included, unlike the
    // lookup on Enter, which trims it.
    EXPECT_EQ(cellText(w->vaSpread1, 2, 2), QStringLiteral("足利市 "));
    EXPECT_EQ(cellText(w->vaSpread1, 2, 3), QString());
    EXPECT_EQ(cellText(w->vaSpread1, 2, 4), QStringLiteral("佐野市"));
    // A row filled from the master also gets the defaults of columns 5 and 6.
    EXPECT_EQ(cellText(w->vaSpread1, 5, 4), QStringLiteral("相乗積にする"));
    EXPECT_EQ(cellText(w->vaSpread1, 6, 4), QStringLiteral("四捨五入"));
    ui::script::answer(ui::vbOK);
    w->CSCmdBtn1_Click(4);  // the municipalities as blocks
    EXPECT_EQ(cellText(w->vaSpread2, 2, 4), QStringLiteral("佐野市"));
    // Code and name alone are taken over into the block grid; its appraiser column stays empty.
    EXPECT_EQ(cellText(w->vaSpread2, 3, 4), QString());

    // Prefecture 0: nothing but the message.
    w->ImNumber1[2]->setValue(0);
    ui::script::reset();
    w->CSCmdBtn1_Click(0);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("県コードを入力して下さい！")});
    // The refused fill must leave the rows of the first fill in place.
    EXPECT_EQ(cellText(w->vaSpread1, 1, 1), QStringLiteral("201"));

    // Row buttons: nothing on row 0; insert and delete at the active row.
    ui::script::reset();
    w->CSCmdBtn1_Click(5);
    EXPECT_TRUE(ui::script::prompts().empty());
    w->vaSpread1->SetCol(1);
    w->vaSpread1->SetRow(2);
    w->vaSpread1->Action(grid::kActionActiveCell);
    // Inserting at row 2 moves its content to row 3, and deleting row 2 again brings it back.
    ui::script::answer(ui::vbOK);
    w->CSCmdBtn1_Click(5);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("2行目に行を挿入しても良いですか？"));
    EXPECT_EQ(cellText(w->vaSpread1, 2, 2), QString());
    EXPECT_EQ(cellText(w->vaSpread1, 2, 3), QStringLiteral("足利市 "));
    ui::script::answer(ui::vbOK);
    w->CSCmdBtn1_Click(6);
    EXPECT_EQ(cellText(w->vaSpread1, 2, 2), QStringLiteral("足利市 "));

    // An insert that would push data out of the last row is refused.
    w->vaSpread1->SetText(2, 150, vb::Variant(QStringLiteral("末尾")));
    ui::script::reset();
    w->CSCmdBtn1_Click(5);
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    // The message is not the usual question: the insert is refused before asking, so no answer is
    // lined up.
    EXPECT_NE(ui::script::prompts()[0], QStringLiteral("2行目に行を挿入しても良いですか？"));
    EXPECT_EQ(cellText(w->vaSpread1, 2, 150), QStringLiteral("末尾"));
    EXPECT_EQ(cellText(w->vaSpread1, 2, 2), QStringLiteral("足利市 "));
}

// The wheel over each header number (era, base year, prefecture, appraiser), with the
// focus in it, steps nothing: 戻る then stores what was shown, with its names.
TEST_F(TitleRecordTest, TheWheelOverAHeaderNumberStepsNothingAndTheCloseStoresWhatWasShown)
{
    // The masters hold the neighbours 8 and 10 of prefecture 9, and below 12 beside appraiser 11.
    // A number moved by the wheel would therefore find a name and be stored without complaint, so
    // just the values can give it away.
    MakeCodeMaster(
        kelst::State().CodeFolder + "/code_002.MDB", 2,
        {{1, 9, QStringLiteral("栃木県")}, {2, 10, QStringLiteral("群馬県")}, {3, 8, QStringLiteral("茨城県")}});
    MakeCodeMaster(kelst::State().CodeFolder + "/code_409.MDB", 4,
                   {{1, 11, QStringLiteral("山田太郎")}, {2, 12, QStringLiteral("鈴木花子")}});
    kl_01* w = open();
    w->show();
    w->activateWindow();
    QCoreApplication::processEvents();
    w->ImNumber1[3]->setValue(11);
    w->ImText1[3]->setText(QStringLiteral("山田太郎"));
    // Era, year, prefecture and appraiser as shown before the wheel is turned.
    const int before[4] = {5, 9, 9, 11};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(w->ImNumber1[i]->value(), before[i]);
        // A plain QSpinBox steps when the wheel turns over it, so the field is given the focus to
        // make the test a hard one.
        w->ImNumber1[i]->setFocus(Qt::MouseFocusReason);
        // One notch up and two down do not cancel out, so a step would remain visible in the
        // value.
        for (int notches : {1, -2}) testsupport::wheel(w->ImNumber1[i], notches);
        EXPECT_EQ(w->ImNumber1[i]->value(), before[i]);
    }
    EXPECT_EQ(w->ImText1[1]->text(), QStringLiteral("栃木県"));
    w->HandleToolbarCommand(QStringLiteral("ID_戻る"));
    flush();
    EXPECT_TRUE(ui::script::prompts().empty());
    EXPECT_EQ(value("主テーブル", "頁番号", 1, "価格時点№"), QStringLiteral("5"));
    EXPECT_EQ(value("主テーブル", "頁番号", 1, "価格年"), QStringLiteral("9"));
    EXPECT_EQ(value("主テーブル", "頁番号", 1, "県コード№"), QStringLiteral("9"));
    EXPECT_EQ(value("主テーブル", "頁番号", 1, "県コード"), QStringLiteral("栃木県"));
    EXPECT_EQ(value("主テーブル", "頁番号", 1, "担当不動産鑑定士№"), QStringLiteral("11"));
}

}  // namespace

namespace {

TEST_F(TitleRecordTest, ATypedBlockCodeBringsItsNameHoweverTheCellIsLeft)
{
    // Block names come from the master of prefecture 9, which the window is set to below.
    MakeCodeMaster(kelst::State().CodeFolder + "/code_509.MDB", 5,
                   {{1, 7, QStringLiteral("東部ブロック")}, {2, 8, QStringLiteral("西部ブロック")}});
    kl_01* w = open();
    w->ImNumber1[2]->setValue(9);
    w->show();
    w->activateWindow();
    QCoreApplication::processEvents();
    grid::SpreadGrid* g = w->vaSpread1;
    // Types digits into column 3 of a row and returns the open editor, or null if none opened. The
    // first digit goes to the grid, which opens a line edit in its viewport; later digits go to
    // that editor. Deletions still pending are carried out first, or findChild() might return the
    // closed editor of the cell before.
    auto typeInto = [&](int row, const QString& digits) {
        // An editor closed before is gone for good.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        g->SetCol(3);
        g->SetRow(row);
        g->Action(grid::kActionActiveCell);
        g->setFocus(Qt::MouseFocusReason);
        for (QChar c : digits) {
            QWidget* to = g->viewport()->findChild<QLineEdit*>();
            sendKeyTo(to ? to : static_cast<QWidget*>(g), Qt::Key_0 + c.digitValue(), QString(c));
        }
        return g->viewport()->findChild<QLineEdit*>();
    };
    // Tab out of the cell.
    QLineEdit* editor = typeInto(2, QStringLiteral("7"));
    ASSERT_NE(editor, nullptr);
    sendKeyTo(editor, Qt::Key_Tab);
    EXPECT_EQ(cellText(g, 3, 2), QStringLiteral("7"));
    // The name appears in the column to the right of the code, without GridEnter() being called by
    // the test.
    EXPECT_EQ(cellText(g, 4, 2), QStringLiteral("東部ブロック"));
    // A click on another control.
    editor = typeInto(3, QStringLiteral("8"));
    ASSERT_NE(editor, nullptr);
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(3, 3), w->ImText1[2]->mapToGlobal(QPointF(3, 3)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->ImText1[2], &click);
    EXPECT_EQ(cellText(g, 4, 3), QStringLiteral("西部ブロック"));
    // A changed code replaces the name; an unknown one leaves it blank.
    editor = typeInto(2, QStringLiteral("9"));
    ASSERT_NE(editor, nullptr);
    sendKeyTo(editor, Qt::Key_Tab);
    // Row 2 still had the name of block 7. Code 9 is not in the master, so the old name must not
    // stay beside it.
    EXPECT_EQ(cellText(g, 4, 2), QString());
    // The block grid's code column alike.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // typeInto() is fixed to column 3, while the block code of the second grid is in column 1, so
    // the key is sent by hand here.
    g = w->vaSpread2;
    g->SetCol(1);
    g->SetRow(1);
    g->Action(grid::kActionActiveCell);
    g->setFocus(Qt::MouseFocusReason);
    sendKeyTo(g, Qt::Key_8, QStringLiteral("8"));
    editor = g->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    sendKeyTo(editor, Qt::Key_Tab);
    EXPECT_EQ(cellText(g, 2, 1), QStringLiteral("西部ブロック"));
}

}  // namespace

namespace {

TEST_F(TitleRecordTest, AGridCodeCellsListOpensClearOfTheGridsAndGoesWithItsCell)
{
    MakeCodeMaster(kelst::State().CodeFolder + "/code_509.MDB", 5,
                   {{1, 7, QStringLiteral("東部ブロック")}, {2, 8, QStringLiteral("西部ブロック")}});
    kl_01* w = open();
    w->ImNumber1[2]->setValue(9);
    // Where the list finds room depends on the size of the window, so the size is fixed.
    w->resize(1366, 740);
    w->show();
    QCoreApplication::processEvents();
    grid::SpreadGrid* g = w->vaSpread1;
    struct Case {
        grid::SpreadGrid* grid;
        int base;
        int col;
        int row;
    } cases[] = {{w->vaSpread1, 100, 3, 1}, {w->vaSpread1, 100, 3, 12}, {w->vaSpread2, 200, 1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base << " row " << c.row);
        g = c.grid;
        g->SetCol(c.col);
        g->SetRow(c.row);
        g->Action(grid::kActionActiveCell);
        // The second argument is the column being entered, not the one being left.
        w->LeaveCell(c.base, c.col);
        ASSERT_EQ(w->ListOwner(), c.base + c.col);
        ASSERT_TRUE(w->List1->isVisible());
        const QRect list = w->List1->geometry();
        // Over no cell of either grid, no field and no button, and as high as its two
        // items need.
        EXPECT_EQ(testsupport::ControlsUnderList(w, w->List1), QStringList{});
        // Two items need little room: a list as high as four cell rows would be drawn with empty
        // space.
        EXPECT_LT(list.height(), 4 * g->cellRect(c.col, c.row).height());
        // Clear of the title fields and of every button.
        EXPECT_FALSE(list.intersects(w->ImText1[3]->geometry()));
        // A button may sit inside another widget, so its rectangle is mapped to the window before
        // it is compared with that of the list.
        for (QPushButton* b : w->CSCmdBtn1)
            EXPECT_FALSE(list.intersects(QRect(b->mapTo(w, QPoint(0, 0)), b->size()))) << b->text().toStdString();
    }
    // Moved into by the user: the list is shown for the cell entered.
    g = w->vaSpread1;
    // Starts in column 1 so that the move below really enters column 3. There the grid itself
    // reports the move, with no call of LeaveCell() by the test.
    g->SetCol(1);
    g->SetRow(1);
    g->Action(grid::kActionActiveCell);
    ASSERT_TRUE(g->userMoveTo(3, 6));
    ASSERT_EQ(w->ListOwner(), 103);
    ASSERT_TRUE(w->List1->isVisible());
    // While the grid scrolls the list stays clear of its cells.
    g->SetCol(3);
    g->SetRow(2);
    g->Action(grid::kActionActiveCell);
    w->LeaveCell(100, 3);
    ASSERT_TRUE(w->List1->isVisible());
    // After one step cell (3, 2) is still in view and keeps its list; after five more its
    // cellRect() is null and the list has to go. Each check is made after the pending events have
    // run, so that the list has been placed anew.
    g->verticalScrollBar()->setValue(g->verticalScrollBar()->value() + 1);
    QCoreApplication::processEvents();
    ASSERT_FALSE(g->cellRect(3, 2).isNull());
    EXPECT_TRUE(w->List1->isVisible());
    EXPECT_EQ(testsupport::ControlsUnderList(w, w->List1), QStringList{});
    // Scrolled out of view, the cell takes its list along.
    g->verticalScrollBar()->setValue(g->verticalScrollBar()->value() + 5);
    QCoreApplication::processEvents();
    ASSERT_TRUE(g->cellRect(3, 2).isNull());
    EXPECT_FALSE(w->List1->isVisible());
}

}  // namespace

namespace {

TEST_F(TitleRecordTest, ATypedHeaderCodeBringsItsNameHoweverTheFieldIsLeft)
{
    MakeCodeMaster(kelst::State().CodeFolder + "/code_409.MDB", 4,
                   {{1, 11, QStringLiteral("山田太郎")}, {2, 12, QStringLiteral("鈴木花子")}});
    MakeCodeMaster(kelst::State().CodeFolder + "/code_002.MDB", 2,
                   {{1, 9, QStringLiteral("栃木県")}, {2, 13, QStringLiteral("東京都")}});
    kl_01* w = open();
    w->show();
    w->activateWindow();
    QCoreApplication::processEvents();
    // Covers the ways of leaving the field against codes that are known, unknown and unchanged. In
    // the fourth case nothing is typed: the code left by the case before stays, so the name typed
    // by hand must stay too.
    struct Case {
        const char* how;
        int field;
        int code;  // typed; -1 keeps the code the field was entered with
        const char16_t* name;
    } cases[] = {
        {"tab", 3, 11, u"山田太郎"},
        {"click", 3, 12, u"鈴木花子"},
        {"click", 3, 99, u""},              // a code the master does not hold
        {"tab", 3, -1, u"手で直した名前"},  // unchanged: the name typed by hand stays
        {"tab", 2, 13, u"東京都"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.how << " field " << c.field << " code " << c.code);
        QSpinBox* code = w->ImNumber1[c.field];
        // Number and name fields do not share their indexes, because the year has no name:
        // prefecture code ImNumber1[2] belongs to ImText1[1]. KL_ListInNo() gives the index of the
        // name.
        QLineEdit* name = w->ImText1[kl_01::KL_ListInNo(c.field)];
        // The focus is moved away first so that the field is really entered; the code it holds at
        // that moment is the one later compared with.
        w->ImText1[2]->setFocus(Qt::OtherFocusReason);
        name->setText(QStringLiteral("手で直した名前"));
        code->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), code);
        if (c.code >= 0) {
            // The digits are typed as keys and not set with setValue(), so the value arises in the
            // way a user's entry does.
            code->clear();
            for (QChar d : QString::number(c.code)) sendKeyTo(code, Qt::Key_0 + d.digitValue(), QString(d));
            ASSERT_EQ(code->value(), c.code);
        }
        if (QByteArray(c.how) == "tab") {
            sendKeyTo(code, Qt::Key_Tab);
        } else {
            w->ImText1[2]->setFocus(Qt::MouseFocusReason);  // what a click into the title does
        }
        // Leaving has to succeed at once, also for code 99; the name and the list are checked
        // right after it.
        ASSERT_NE(QApplication::focusWidget(), code);
        EXPECT_EQ(name->text(), QString::fromUtf16(c.name));
        EXPECT_FALSE(w->List1->isVisible());
    }
    // A code typed and the window closed from the toolbar while the field still has the
    // focus: the title record keeps the code with its name.
    w->ImNumber1[2]->setValue(9);
    // The prefecture was put back to 9 because the last case left 13, whose appraiser master
    // code_413.MDB is not made here.
    w->ImNumber1[3]->setFocus(Qt::TabFocusReason);
    w->ImNumber1[3]->clear();
    for (QChar d : QStringLiteral("12")) sendKeyTo(w->ImNumber1[3], Qt::Key_0 + d.digitValue(), QString(d));
    ASSERT_EQ(w->ImNumber1[3]->value(), 12);
    // Code 12 has not been looked up yet, as its field has not been left. The command has to
    // complete the pair before it saves.
    w->HandleToolbarCommand(QStringLiteral("ID_戻る"));
    flush();
    EXPECT_EQ(value("主テーブル", "頁番号", 1, "担当不動産鑑定士№"), QStringLiteral("12"));
    EXPECT_EQ(value("主テーブル", "頁番号", 1, "担当不動産鑑定士"), QStringLiteral("鈴木花子"));
}

}  // namespace

namespace {

TEST_F(TitleRecordTest, AHeaderFieldsListOpensBesideItAndCoversNoButton)
{
    // Forty appraisers against two eras and two prefectures, so a long list and short ones have to
    // find their place.
    std::vector<masterfixtures::CodeRow> appraisers;
    for (int n = 1; n <= 40; ++n) appraisers.push_back({double(n), double(n), QStringLiteral("鑑定士%1").arg(n)});
    MakeCodeMaster(kelst::State().CodeFolder + "/code_409.MDB", 4, appraisers);
    MakeCodeMaster(kelst::State().CodeFolder + "/code_002.MDB", 2,
                   {{1, 9, QStringLiteral("栃木県")}, {2, 13, QStringLiteral("東京都")}});
    kl_01* w = open();
    w->resize(1366, 740);
    w->show();
    w->activateWindow();
    QCoreApplication::processEvents();
    // The list is placed in window coordinates, so the fields and buttons are mapped to the same
    // before rectangles are compared.
    auto inWindow = [w](const QWidget* c) { return QRect(c->mapTo(w, QPoint(0, 0)), c->size()); };
    // Field 1 is the year and has no list.
    for (int field : {0, 2, 3}) {
        SCOPED_TRACE(field);
        w->ImText1[2]->setFocus(Qt::OtherFocusReason);
        w->ImNumber1[field]->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(w->ListOwner(), field);
        ASSERT_TRUE(w->List1->isVisible());
        const QRect list = w->List1->geometry();
        const QRect code = inWindow(w->ImNumber1[field]);
        // Joined with the rectangle of the code below; the union also covers the gap between the
        // two, where the list must not lie either.
        const QRect name = inWindow(w->ImText1[kl_01::KL_ListInNo(field)]);
        EXPECT_TRUE(w->rect().contains(list))
            << list.x() << "," << list.y() << " " << list.width() << "x" << list.height();
        // Near the field, over no other field, button or grid cell.
        EXPECT_FALSE(list.intersects(code | name));
        // The distance is the horizontal plus the vertical one between the centres.
        EXPECT_LT((list.center() - code.center()).manhattanLength(), 700);
        EXPECT_EQ(
            testsupport::ControlsUnderList(w, w->List1, {w->ImNumber1[field], w->ImText1[kl_01::KL_ListInNo(field)]}),
            QStringList{});
        // Long enough to pick from (every item, or many lines), clear of every other
        // field below.
        const int all = w->List1->sizeHintForRow(0) * w->List1->count() + 2 * w->List1->frameWidth() + 2;
        // A list of two items must show both, since they need less than five lines. One of forty
        // may scroll but has to show at least five.
        EXPECT_GE(list.height(), std::min(all, 5 * w->List1->sizeHintForRow(0)));
        // The buttons stay free while the field keeps the focus.
        for (QPushButton* b : w->CSCmdBtn1) EXPECT_FALSE(list.intersects(inWindow(b))) << b->text().toStdString();
    }
}

}  // namespace

namespace {

// Reads the whole file, so that "nothing written" can be checked byte for byte and not by a few
// fields. A file that cannot be opened reads as empty.
QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Counts the prompts with exactly this text; each comparison adds 1 or 0.
int Boxes(const QString& text)
{
    int n = 0;
    for (const QString& p : ui::script::prompts()) n += p == text;
    return n;
}

// The era, prefecture and appraiser codes and the grids' municipality and appraiser codes
// follow one rule, however they are left (Tab, Enter, a click elsewhere): a code its
// master holds brings the master's name; one it does not hold is said once, the user is
// kept at it and its name goes; and 戻る right after says it again, keeps the window and
// writes nothing. A name beside a code that is not the code's is refused the same way.
TEST_F(TitleRecordTest, ACodeItsMasterDoesNotHoldIsSaidAndTheCloseWritesNothing)
{
    MakeCodeMaster(kelst::State().CodeFolder + "/code_002.MDB", 2,
                   {{1, 9, QStringLiteral("栃木県")}, {2, 13, QStringLiteral("東京都")}});
    MakeCodeMaster(kelst::State().CodeFolder + "/code_409.MDB", 4, {{1, 11, QStringLiteral("山田太郎")}});
    MakeCodeMaster(kelst::State().CodeFolder + "/code_309.MDB", 3, {{1, 201, QStringLiteral("宇都宮市")}});
    // Enter in a grid goes on into the next cell, a block code whose master is there:
    // entering a cell whose master is missing says so.
    MakeCodeMaster(kelst::State().CodeFolder + "/code_509.MDB", 5, {{1, 7, QStringLiteral("東部ブロック")}});
    // One code of the window: where it is typed, a value its master holds with the name, and a
    // value it does not hold with the message expected.
    struct Code {
        // A pointer to a member, because a new window is opened for each round and its grid is
        // known just then.
        grid::SpreadGrid* kl_01::*grid;  // nullptr: the number field `index`
        int index;                       // the field, or the grid's code column
        const char* known;
        const char16_t* name;
        const char* unknown;
        const char16_t* said;
    } codes[] = {
        {nullptr, 0, "4", u"平成", "3", u"和暦コード「3」は和暦マスタに登録されていません。"},
        {nullptr, 2, "13", u"東京都", "99", u"県コード「99」は県マスタに登録されていません。"},
        {nullptr, 3, "11", u"山田太郎", "99", u"鑑定評価員コード「99」は鑑定評価員マスタに登録されていません。"},
        {&kl_01::vaSpread1, 1, "201", u"宇都宮市", "999",
         u"市区町村コード「999」は市区町村マスタに登録されていません。"},
        {&kl_01::vaSpread1, 7, "11", u"山田太郎", "99",
         u"鑑定評価員コード「99」は鑑定評価員マスタに登録されていません。"},
        {&kl_01::vaSpread2, 3, "11", u"山田太郎", "99",
         u"鑑定評価員コード「99」は鑑定評価員マスタに登録されていません。"},
    };
    for (const Code& c : codes) {
        for (const char* how : {"Tab", "Enter", "click"}) {
            SCOPED_TRACE(testing::Message() << (c.grid ? "grid column " : "field ") << c.index << " " << how);
            // Each way of leaving gets a window of its own, since an unknown code stays in the
            // window and would hold up the next round.
            QPointer<kl_01> w = open();
            w->resize(1366, 740);
            w->show();
            w->activateWindow();
            QApplication::setActiveWindow(w);
            QCoreApplication::processEvents();
            // Taken after open(), which creates the file, so a later difference can come just from
            // the close.
            const QByteArray stored = Bytes(titleFile());
            grid::SpreadGrid* g = c.grid ? w.data()->*c.grid : nullptr;
            const int row = 2;
            // Types a code into the chosen cell or number field. A cell opens its editor with the
            // first digit, and the later digits go to that editor. A field gets the focus, and its
            // events are handled, before it is cleared, so the entry is made with the old code
            // still in it.
            auto type = [&](const char* digits) {
                if (g) {
                    // An editor closed before is gone for good.
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    g->SetCol(c.index);
                    g->SetRow(row);
                    g->Action(grid::kActionActiveCell);
                    g->setFocus(Qt::MouseFocusReason);
                    for (QChar d : QString::fromUtf8(digits)) {
                        QWidget* editor = g->viewport()->findChild<QLineEdit*>();
                        sendKeyTo(editor ? editor : static_cast<QWidget*>(g), Qt::Key_0 + d.digitValue(), QString(d));
                    }
                    return;
                }
                QSpinBox* field = w->ImNumber1[c.index];
                field->setFocus(Qt::MouseFocusReason);
                QCoreApplication::processEvents();
                field->clear();
                for (QChar d : QString::fromUtf8(digits)) sendKeyTo(field, Qt::Key_0 + d.digitValue(), QString(d));
            };
            // Leaves the code in the way under test. Keys go to the open editor where there is
            // one. A click lands on the name cell of the same row for a grid and in the title for
            // a number field.
            auto leave = [&] {
                QWidget* editor = g ? g->viewport()->findChild<QLineEdit*>() : nullptr;
                QWidget* at = g ? (editor ? editor : static_cast<QWidget*>(g)) : w->ImNumber1[c.index];
                if (QByteArray(how) == "Tab") sendKeyTo(at, Qt::Key_Tab);
                else if (QByteArray(how) == "Enter") sendKeyTo(at, Qt::Key_Return, QStringLiteral("\r"));
                else if (g) testsupport::clickCell(g, c.index + 1, row);
                else testsupport::clickInto(w->ImText1[2]);
                // More than one round, so that events posted while the first are handled have also
                // run before the checks.
                for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
            };
            // In a grid the name is in the column right after its code; for a number field
            // KL_ListInNo() tells which text field it is.
            auto name = [&] {
                return g ? cellText(g, c.index + 1, row) : w->ImText1[kl_01::KL_ListInNo(c.index)]->text();
            };
            // For a grid the active cell counts. A spin box may have the focus in its inner line
            // edit, so a descendant counts as well.
            auto keptThere = [&] {
                if (g) return g->ActiveCol() == c.index && g->ActiveRow() == row;
                QWidget* f = QApplication::focusWidget();
                return f == w->ImNumber1[c.index] || w->ImNumber1[c.index]->isAncestorOf(f);
            };

            // The known code goes first: it proves that the master is found, and it leaves a name
            // that the unknown code then has to remove.
            type(c.known);
            leave();
            EXPECT_EQ(name(), QString::fromUtf16(c.name));
            EXPECT_TRUE(ui::script::prompts().empty());

            type(c.unknown);
            leave();
            EXPECT_EQ(Boxes(QString::fromUtf16(c.said)), 1);
            EXPECT_EQ(name(), QString());
            EXPECT_TRUE(keptThere());

            // Clears the message given on leaving, so that the close is seen to give the same one
            // again, and exactly once.
            ui::script::reset();
            w->HandleToolbarCommand(QStringLiteral("ID_戻る"));
            flush();
            ASSERT_TRUE(w);
            EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QString::fromUtf16(c.said)});
            EXPECT_EQ(Bytes(titleFile()), stored);
            EXPECT_EQ(kl_main::Loaded(), nullptr);
            closeAll();
            // What was said in this round must not count in the next, which begins by expecting no
            // prompts.
            ui::script::reset();
        }
    }

    // A name typed beside a code that is not its name.
    QPointer<kl_01> w = open();
    const QByteArray stored = Bytes(titleFile());
    // The code is still the default 9, while this is the name of 13. Neither is unknown to the
    // master; it is the pair that is wrong.
    w->ImText1[1]->setText(QStringLiteral("東京都"));
    w->HandleToolbarCommand(QStringLiteral("ID_戻る"));
    flush();
    ASSERT_TRUE(w);
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral(
                  "県コード「9」と名称「東京都」が県マスタと一致しません（県マスタの名称は「栃木県」）。")});
    EXPECT_EQ(Bytes(titleFile()), stored);

    // Put right, the close writes the codes with their masters' names.
    ui::script::reset();
    w->ImText1[1]->setText(QStringLiteral("栃木県"));
    // The code is set without a name, and the name read back from the file below has to be the one
    // the master gives for it.
    w->ImNumber1[3]->setValue(11);
    testsupport::typeInCell(w->vaSpread1, 1, 1, QStringLiteral("201"));
    w->HandleToolbarCommand(QStringLiteral("ID_戻る"));
    flush();
    EXPECT_TRUE(ui::script::prompts().empty());
    EXPECT_EQ(value("主テーブル", "頁番号", 1, "県コード№"), QStringLiteral("9"));
    EXPECT_EQ(value("主テーブル", "頁番号", 1, "担当不動産鑑定士"), QStringLiteral("山田太郎"));
    EXPECT_EQ(value("サブテーブル１", "行番号", 1, "市区町村"), QStringLiteral("宇都宮市"));
}

// Ending the program with the title changed and an appraiser the master does not hold
// typed: the title record is not written without its codes, and the window does not
// go either, whichever way the end was asked; the program stays with the title typed.
// Put right, the end writes the title record.
TEST_F(TitleRecordTest, AnUnknownCodeHeldCallsTheProgramsEndOffAndTheTitleIsKept)
{
    // 99 is in neither row of these masters, so it is the code that holds up the end of the
    // program.
    MakeCodeMaster(kelst::State().CodeFolder + "/code_002.MDB", 2, {{1, 9, QStringLiteral("栃木県")}});
    MakeCodeMaster(kelst::State().CodeFolder + "/code_409.MDB", 4, {{1, 11, QStringLiteral("山田太郎")}});
    const QString unknown = QStringLiteral("鑑定評価員コード「99」は鑑定評価員マスタに登録されていません。");
    auto* frame = new MDI;
    frame->show();
    QPointer<kl_01> w = open();
    // Puts the title window into the frame, so that ending the program has to close this window
    // first.
    app::HostWindow(w);
    QCoreApplication::processEvents();
    const QByteArray stored = Bytes(titleFile());
    w->ImText1[2]->setText(QStringLiteral("東部"));
    w->ImNumber1[3]->setFocus(Qt::MouseFocusReason);
    w->ImNumber1[3]->clear();
    for (QChar d : QStringLiteral("99")) sendKeyTo(w->ImNumber1[3], Qt::Key_0 + d.digitValue(), QString(d));
    // All ways are tried on the same frame and window, so each refusal has to leave both fit for
    // the next attempt.
    for (const testsupport::ProgramEndWay& way : testsupport::ProgramEndWays()) {
        SCOPED_TRACE(way.what);
        ui::script::reset();
        ui::script::answer(ui::vbYes);  // end the program
        EXPECT_FALSE(way.end(*frame));
        QCoreApplication::processEvents();
        // The order counts: the user agrees to end the program, and then the window refuses and
        // names the code.
        EXPECT_EQ(ui::script::prompts(),
                  (std::vector<QString>{QStringLiteral("カルネアンを終了しても良いですか？"), unknown}));
        EXPECT_FALSE(frame->Ended());
        ASSERT_FALSE(w.isNull());
        EXPECT_EQ(frame->CurrentWindow(), w.data());
        // The refusal must not reset what was typed; both the changed title and the unknown code
        // are still there.
        EXPECT_EQ(w->ImText1[2]->text(), QStringLiteral("東部"));
        EXPECT_EQ(w->ImNumber1[3]->value(), 99);
        EXPECT_EQ(Bytes(titleFile()), stored);
    }
    // The code is corrected by typing, with the focus still in the field when the frame is closed.
    w->ImNumber1[3]->setFocus(Qt::MouseFocusReason);
    w->ImNumber1[3]->clear();
    for (QChar d : QStringLiteral("11")) sendKeyTo(w->ImNumber1[3], Qt::Key_0 + d.digitValue(), QString(d));
    ui::script::reset();
    ui::script::answer(ui::vbYes);
    EXPECT_TRUE(frame->close());
    // No flush() is needed: by the time close() returns the hosted window is gone.
    EXPECT_TRUE(w.isNull());
    delete frame;
    EXPECT_EQ(value("主テーブル", "頁番号", 1, "タイトル"), QStringLiteral("東部"));
    EXPECT_EQ(value("主テーブル", "頁番号", 1, "担当不動産鑑定士№"), QStringLiteral("11"));
    EXPECT_EQ(value("主テーブル", "頁番号", 1, "担当不動産鑑定士"), QStringLiteral("山田太郎"));
}

// Ending the program with the title changed beside pairs the masters renamed (the
// appraiser) or dropped (the municipality of the first row) since they were stored:
// whichever way the end is asked, nothing is said of them, the title is written with the
// pairs as stored, and the program ends.
TEST_F(TitleRecordTest, StoredPairsTheMastersNoLongerGiveLetTheProgramEndWithTheTitleWritten)
{
    const QString folder = kelst::State().CodeFolder;
    MakeCodeMaster(folder + "/code_002.MDB", 2, {{1, 9, QStringLiteral("栃木県")}});
    MakeCodeMaster(folder + "/code_409.MDB", 4, {{1, 11, QStringLiteral("山田太郎")}});
    MakeCodeMaster(folder + "/code_309.MDB", 3, {{1, 201, QStringLiteral("宇都宮市")}});
    {
        // A first session stores both pairs while the masters still give them.
        kl_01* w = open();
        w->ImNumber1[3]->setValue(11);
        testsupport::typeInCell(w->vaSpread1, 1, 1, QStringLiteral("201"));
        w->HandleToolbarCommand(QStringLiteral("ID_戻る"));
        flush();
        ASSERT_TRUE(ui::script::prompts().empty());
        closeAll();
    }
    // The rest of the test means something just if these pairs are in the file before the masters
    // change.
    ASSERT_EQ(value("主テーブル", "頁番号", 1, "担当不動産鑑定士"), QStringLiteral("山田太郎"));
    ASSERT_EQ(value("サブテーブル１", "行番号", 1, "市区町村"), QStringLiteral("宇都宮市"));
    // Two ways for a stored pair to fall out of step: code 11 stays but has another name, and code
    // 201 is gone altogether. The files are removed first so that the masters are made anew
    // without the old rows.
    jet::RemoveDatabaseFile(folder + "/code_409.MDB");
    MakeCodeMaster(folder + "/code_409.MDB", 4, {{1, 11, QStringLiteral("山田花子")}});
    jet::RemoveDatabaseFile(folder + "/code_309.MDB");
    MakeCodeMaster(folder + "/code_309.MDB", 3, {{1, 202, QStringLiteral("鹿沼市")}});

    int n = 0;
    for (const testsupport::ProgramEndWay& way : testsupport::ProgramEndWays()) {
        SCOPED_TRACE(way.what);
        // A different title for each way, so that a round that wrote nothing would be found out by
        // the title of the one before.
        const QString title = QStringLiteral("終了%1").arg(++n);
        // Each way really ends the program, so it needs a frame and a window of its own.
        auto* frame = new MDI;
        frame->show();
        QPointer<kl_01> w = open();
        app::HostWindow(w);
        QCoreApplication::processEvents();
        // Opening shows the pairs as stored and does not bring in the new name from the master.
        EXPECT_EQ(w->ImText1[3]->text(), QStringLiteral("山田太郎"));
        EXPECT_EQ(cellText(w->vaSpread1, 2, 1), QStringLiteral("宇都宮市"));
        w->ImText1[2]->setText(title);
        ui::script::reset();
        ui::script::answer(ui::vbYes);  // end the program
        EXPECT_TRUE(way.end(*frame));
        QCoreApplication::processEvents();
        // The question is the one prompt. An unknown code typed in this session would be refused,
        // as in the test before, but pairs left untouched since they were stored are not held
        // against the masters.
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("カルネアンを終了しても良いですか？")});
        EXPECT_TRUE(w.isNull());
        delete frame;
        closeAll();
        EXPECT_EQ(value("主テーブル", "頁番号", 1, "タイトル"), title);
        // The close writes the whole record again, so the old pairs have to come through beside
        // the new title.
        EXPECT_EQ(value("主テーブル", "頁番号", 1, "担当不動産鑑定士№"), QStringLiteral("11"));
        EXPECT_EQ(value("主テーブル", "頁番号", 1, "担当不動産鑑定士"), QStringLiteral("山田太郎"));
        EXPECT_EQ(value("サブテーブル１", "行番号", 1, "市区町村№"), QStringLiteral("201"));
        EXPECT_EQ(value("サブテーブル１", "行番号", 1, "市区町村"), QStringLiteral("宇都宮市"));
    }
}

}  // namespace

}  // namespace title_record_test
