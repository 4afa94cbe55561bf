/*
 * Checks the window listing the review prices of one site: its twenty-row grid, the code and price
 * look-ups and the storing on close. open() builds the window for a ReviewSite, a test works the
 * cells through set(), enterOn() or key and mouse events, and close() saves. Opening again,
 * LoadReviewRows or a comparison of file bytes then shows what was stored. Code masters, title and
 * price files have to exist before the step that reads them. ui::script supplies the answers to
 * message boxes and records their texts; tests reset that record where they count boxes afresh.
 */
#include "memoprice/kl_03_san.h"
#include "grid_cells.h"
#include "key_events.h"
#include "pick_list_checks.h"

#include "../masters/master_fixtures.h"
#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "data_file_fixture.h"
#include "kit/work_windows.h"
#include "masters/code_field.h"
#include "memoprice/kl_03.h"
#include "memoprice/published_prices.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "platform/vb/conversion.h"
#include "program_windows.h"
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QSpinBox>

#include <string>

namespace kl_03_san_test {

using testsupport::cellText;
using testsupport::putCellText;

namespace {

// Holds at most one window for a test and the helpers that fill its grid and the files around it.
class Kl03SanTest : public testsupport::DataFileTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first; the code folder is then put in place for the masters that
        // single tests write there.
        DataFileTest::SetUp();
        useCodeFolder();
    }
    void TearDown() override
    {
        // The window goes first, while everything the base class set up for it is still there.
        window.reset();
        DataFileTest::TearDown();
    }

    // The new window is constructed before the assignment destroys an earlier one, so a test that
    // wants the earlier one saved calls close() first.
    kl_03_san& open(const memoprice::ReviewSite& s)
    {
        window = std::make_unique<kl_03_san>();
        // The site is handed over before the window is shown, so it appears with that site's rows.
        window->Prepare(s);
        window->show();
        return *window;
    }
    // Closing saves, as every unload does.
    void close()
    {
        window->close();
        // The window is destroyed whether or not it agreed to close, and cell() and active() must
        // not be used until the next open(). Tests of a refused close therefore call
        // window->close() directly.
        window.reset();
    }

    // Column first, then row, counted from 1 as in the grid.
    QString cell(int col, int row) const { return cellText(window->vaSpread1, col, row); }
    void set(int col, int row, const QString& text) { putCellText(window->vaSpread1, col, row, text); }
    // The user goes to the cell and presses Enter.
    void enterOn(int col, int row)
    {
        // Column and row only point at the cell; the action makes it the active one. The key then
        // goes to the grid, not to an open cell editor.
        window->vaSpread1->SetCol(col);
        window->vaSpread1->SetRow(row);
        window->vaSpread1->Action(grid::kActionActiveCell);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(window->vaSpread1, &key);
    }
    std::pair<int, int> active() const { return {window->vaSpread1->ActiveCol(), window->vaSpread1->ActiveRow()}; }

    // The era is the number the year is added to: 2018 and 8 stand for 2026.
    void writeTitleYear(double era, double year)
    {
        const QString f = titleFile();
        jet::DatabasePtr slot;
        kelst::CreateHeaderDatabase(1, f, slot);
        // The creator's handle is released before the file is opened again for writing.
        slot.reset();
        auto db = jet::OpenDatabase(f);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        rs->AddNew();
        rs->SetValue(QStringLiteral("頁番号"), 1.0);
        rs->SetValue(QStringLiteral("価格時点№"), era);
        rs->SetValue(QStringLiteral("価格年"), year);
        rs->Update();
    }

    // Adds one record per call, always for the same point: 13, 101, 千代田, 5. Only table, day and
    // price differ, so a look-up that finds the wrong record shows in the price.
    void publishedPrice(const QString& table, const QDate& day, double price)
    {
        const QString f = kelst::PublishedPricePath();
        // The file is made on the first call only; later calls add to it, which lets one test have
        // several years and both tables.
        if (!QFileInfo::exists(f)) {
            QDir().mkpath(QFileInfo(f).absolutePath());
            jet::DatabasePtr slot;
            kelst::CreatePublishedPriceDatabase(f, slot);
        }
        auto db = jet::OpenDatabase(f);
        auto rs = db->OpenRecordset(table, jet::dbOpenTable);
        rs->AddNew();
        rs->SetValue(QStringLiteral("作業番号"), 1.0);
        rs->SetValue(QStringLiteral("県コード"), 13.0);
        rs->SetValue(QStringLiteral("市区町村コード"), 101.0);
        rs->SetValue(QStringLiteral("番号コード"), 5.0);
        rs->SetValue(QStringLiteral("番号１"), QStringLiteral("千代田"));
        rs->SetValue(QStringLiteral("番号２"), 5.0);
        rs->SetValue(QStringLiteral("番号３"), 0.0);
        rs->SetValue(QStringLiteral("価格日付"), vb::Variant(vb::Date::of(day)));
        rs->SetValue(QStringLiteral("価格"), price);
        rs->Update();
    }

    // A row that names the published point of the fixture.
    void pointRow(int row, const QString& kind)
    {
        set(2, row, kind);
        set(3, row, QStringLiteral("13"));
        set(5, row, QStringLiteral("101"));
        set(7, row, QStringLiteral("千代田"));
        set(8, row, QStringLiteral("5"));
    }

    // Number 12 leads to the file kl_012_s.MDB. The numbers 3 and 1 are part of the site's key, as
    // the test with a second site shows by changing the last one to 2.
    memoprice::ReviewSite site{12, QStringLiteral("中央区"), QStringLiteral("中央"), 3, 1};
    std::unique_ptr<kl_03_san> window;
};

// The first close makes the municipality's file, the price lists read it (twenty
// blank rows of the site); a close after it without an entry writes nothing; with
// one, all twenty rows of the site.
TEST_F(Kl03SanTest, OpensOnTheSiteAndClosingWritesTwentyRowsOnlyOnceSomethingWasEntered)
{
    const QString stored = folder() + QStringLiteral("/kl_012_s.MDB");
    open(site);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("検討対象価格一覧表"));
    EXPECT_EQ(window->ImText1[0]->Text(), QStringLiteral("中央区"));
    EXPECT_EQ(window->ImNumber1[1]->Value(), 3.0);
    EXPECT_EQ(window->vaSpread1->MaxRows(), 20);
    EXPECT_EQ(window->vaSpread1->MaxCols(), 11);
    close();
    ASSERT_TRUE(QFileInfo::exists(stored));
    {
        auto db = jet::OpenDatabase(stored);
        // Each true comparison adds 1 to the sum here, so it counts the rows with a blank kind: 20
        // after the first close, 19 once row 3 has one.
        auto rs =
            db->OpenRecordset(QStringLiteral("SELECT COUNT(*), SUM(行種別 = '') FROM 主テーブル"), jet::dbOpenSnapshot);
        EXPECT_EQ(vb::CDbl(rs->Value(0)), 20.0);
        EXPECT_EQ(vb::CDbl(rs->Value(1)), 20.0);
    }
    // The whole file is compared, so a close that wrote the same blank rows anew would be noticed
    // as soon as it changed a byte.
    const QByteArray made = testsupport::readBytes(stored);
    open(site);
    close();
    EXPECT_EQ(testsupport::readBytes(stored), made);
    EXPECT_TRUE(ui::script::prompts().empty());

    open(site);
    // Column 1 is left out; the check covers the columns that hold the entries.
    for (int r = 1; r <= 20; ++r)
        for (int c = 2; c <= 11; ++c) EXPECT_EQ(cell(c, r), QString()) << c << "," << r;
    set(2, 3, QStringLiteral("主要接点"));
    close();
    auto db = jet::OpenDatabase(stored);
    auto rs =
        db->OpenRecordset(QStringLiteral("SELECT COUNT(*), SUM(行種別 = '') FROM 主テーブル"), jet::dbOpenSnapshot);
    EXPECT_EQ(vb::CDbl(rs->Value(0)), 20.0);
    EXPECT_EQ(vb::CDbl(rs->Value(1)), 19.0);
}

TEST_F(Kl03SanTest, RowsGoBackAsTypedZeroNumbersBlankAndEachSiteKeepsItsOwn)
{
    open(site);
    set(2, 1, QStringLiteral("▲相続税同一"));
    set(3, 1, QStringLiteral("13"));
    set(4, 1, QStringLiteral("東京都"));
    set(6, 1, QStringLiteral("千代田区"));
    set(7, 1, QStringLiteral("丸の内"));
    set(9, 1, QStringLiteral("0"));
    set(10, 1, QStringLiteral("1234567"));
    set(11, 1, QStringLiteral("Ａ"));
    set(2, 20, QStringLiteral("主要接点"));
    close();

    open(site);
    EXPECT_EQ(cell(2, 1), QStringLiteral("▲相続税同一"));
    EXPECT_EQ(cell(3, 1), QStringLiteral("13"));
    EXPECT_EQ(cell(4, 1), QStringLiteral("東京都"));
    EXPECT_EQ(cell(5, 1), QString());  // a blank number was stored as 0 and shows blank
    // Column 9 was typed as 0 and shows blank as well, so a typed zero and an empty number cannot
    // be told apart after storing.
    EXPECT_EQ(cell(9, 1), QString());
    EXPECT_EQ(cell(10, 1), QStringLiteral("1234567"));
    EXPECT_EQ(cell(11, 1), QStringLiteral("Ａ"));
    // Row 20 comes back in its own place, so the blank rows between keep their positions and are
    // not closed up.
    EXPECT_EQ(cell(2, 20), QStringLiteral("主要接点"));
    close();

    memoprice::ReviewSite other = site;
    // Only the second number of the key changes, from 1 to 2, and that alone must be enough to
    // keep the rows apart.
    other.siteNumber2 = 2;
    open(other);
    EXPECT_EQ(cell(2, 1), QString());
}

TEST_F(Kl03SanTest, ReferenceYearIsTwoYearsBeforeTheTitleYear)
{
    open(site);
    EXPECT_EQ(window->ReferenceYear(), 0.0);  // no title record: unchanged
    // The file is written while the window is open, so the window has to load again to see it:
    // 2018 + 8 - 2 = 2024.
    writeTitleYear(2018, 8);
    window->kl_01_load();
    EXPECT_EQ(window->ReferenceYear(), 2024.0);
}

TEST_F(Kl03SanTest, EnterOnTheNumberLooksUpPublishedPricesOfTheReferenceYearOnly)
{
    writeTitleYear(2018, 8);  // 2026: prices of 2024
    // Two years of one table and one record of the other: a look-up that ignored the year or the
    // kind would bring a price the checks below do not expect.
    publishedPrice(QStringLiteral("公示価格"), QDate(2024, 1, 1), 3500000);
    publishedPrice(QStringLiteral("公示価格"), QDate(2025, 1, 1), 3900000);
    publishedPrice(QStringLiteral("基準価格"), QDate(2024, 7, 1), 3300000);
    open(site);
    // The kind in column 2 decides the table. Row 1 reads 公示価格, row 2 reads 基準価格, row 3 is of no
    // published kind, and row 4 asks for a point that is not there.
    pointRow(1, QStringLiteral("●公示地同一"));
    pointRow(2, QStringLiteral("□基準地状類"));
    pointRow(3, QStringLiteral("主要接点"));
    set(10, 3, QStringLiteral("777"));
    pointRow(4, QStringLiteral("○公示地状類"));
    set(7, 4, QStringLiteral("神田"));  // no such point
    set(10, 4, QStringLiteral("888"));
    // Enter in column 9, the last part of the point's number, starts the look-up.
    for (int r = 1; r <= 4; ++r) enterOn(9, r);
    EXPECT_EQ(cell(10, 1), QStringLiteral("3500000"));
    EXPECT_EQ(cell(10, 2), QStringLiteral("3300000"));
    // Rows 3 and 4 keep the 777 and 888 typed in them: neither a kind without a look-up nor a
    // point not found clears the price.
    EXPECT_EQ(cell(10, 3), QStringLiteral("777"));
    EXPECT_EQ(cell(10, 4), QStringLiteral("888"));
    EXPECT_TRUE(ui::script::prompts().empty());

    // The year the user sets is the one looked up.
    window->ImNumber1[3]->SetValue(2025);
    // Column 10 already holds 3500000 from the first look-up; a second Enter replaces it with the
    // price of 2025.
    enterOn(9, 1);
    EXPECT_EQ(cell(10, 1), QStringLiteral("3900000"));
}

// No price file is written here. The first Enter is on a kind that needs none and must stay
// silent; the second, on a 公示地 row, has to say so.
TEST_F(Kl03SanTest, MissingPriceDatabaseIsReportedOnlyForPublishedKinds)
{
    open(site);
    pointRow(1, QStringLiteral("主要接点"));
    enterOn(9, 1);
    EXPECT_TRUE(ui::script::prompts().empty());
    pointRow(1, QStringLiteral("公示地"));
    set(10, 1, QStringLiteral("5000"));
    enterOn(9, 1);
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("価格情報のファイルが存在しません！"));
    // The failed look-up leaves the typed price as it was.
    EXPECT_EQ(cell(10, 1), QStringLiteral("5000"));
}

TEST_F(Kl03SanTest, EnterSkipsTheNameColumnsAndWrapsFromTheRankToTheNextRow)
{
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_002.MDB"), 2,
                                   {{1, 13, QStringLiteral("東京都")}});
    open(site);
    // Each pair is the cell Enter is pressed on and the cell it leads to. Columns 4 and 6 hold
    // names and are passed over. From column 11 the cursor goes to column 2 of the next row; row
    // 20 has no next one, so it returns to column 2 of the same row.
    const std::pair<int, int> moves[][2] = {
        {{3, 1}, {5, 1}},   {{5, 1}, {7, 1}},  {{7, 1}, {8, 1}},
        {{10, 1}, {11, 1}}, {{11, 1}, {2, 2}}, {{11, 20}, {2, 20}},
    };
    for (const auto& m : moves) {
        enterOn(m[0].first, m[0].second);
        EXPECT_EQ(active(), m[1]) << m[0].first << "," << m[0].second;
    }
}

TEST_F(Kl03SanTest, TypedAndPickedCodesFillTheirNamesAndThePointText)
{
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_002.MDB"), 2,
                                   {{1, 13, QStringLiteral("東京都")}, {2, 14, QStringLiteral("神奈川県")}});
    const QString municipalities = kelst::State().CodeFolder + QStringLiteral("/code_313.MDB");
    masterfixtures::MakeCodeMaster(municipalities, 3,
                                   {{1, 101, QStringLiteral("千代田区")}, {2, 102, QStringLiteral("中央区")}});
    {
        auto db = jet::OpenDatabase(municipalities);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        // A 公示地 row takes its point text from 項目3 and a 基準地 row from 項目4. Both municipalities get
        // the same two texts, so which one appears depends on the row's kind alone.
        for (; !rs->IsEOF(); rs->MoveNext()) {
            rs->Edit();
            rs->SetValue(QStringLiteral("項目3"), QStringLiteral("千代田-公"));
            rs->SetValue(QStringLiteral("項目4"), QStringLiteral("千代田（県）-基"));
            rs->Update();
        }
    }
    open(site);
    set(2, 1, QStringLiteral("公示地"));
    // Entering the code column prepares its pick list.
    ASSERT_TRUE(window->vaSpread1->userMoveTo(3, 1));
    // The two lines are the two prefectures of the master.
    EXPECT_EQ(window->ListColumn(), 3);
    EXPECT_EQ(window->List1->count(), 2);
    // Typed: Enter takes a code the user changed (a row left as stored takes nothing).
    testsupport::changeCellText(window->vaSpread1, 3, 1, QStringLiteral("13"));
    enterOn(3, 1);
    EXPECT_EQ(cell(4, 1), QStringLiteral("東京都"));
    // Enter moved on to the municipality code, whose list is that prefecture's.
    EXPECT_EQ(window->ListColumn(), 5);
    // Kind 3 followed by the prefecture 13 just typed; the earlier list came from code_002.MDB.
    EXPECT_EQ(QFileInfo(window->MasterPath()).fileName(), QStringLiteral("code_313.MDB"));
    testsupport::changeCellText(window->vaSpread1, 5, 1, QStringLiteral("101"));
    enterOn(5, 1);
    EXPECT_EQ(cell(6, 1), QStringLiteral("千代田区"));
    // The row is a 公示地, so the text comes from 項目3.
    EXPECT_EQ(cell(7, 1), QStringLiteral("千代田-公"));

    // Picked from the list: the second municipality, with the survey point's text.
    set(2, 2, QStringLiteral("基準地"));
    set(3, 2, QStringLiteral("13"));
    // The list shown in column 5 follows the prefecture code of the same row, so 13 has to stand
    // in column 3 before the cursor gets here.
    ASSERT_TRUE(window->vaSpread1->userMoveTo(5, 2));
    ASSERT_EQ(window->List1->count(), 2);
    // Index 1 is the second line, code 102.
    window->List1->setCurrentRow(1);
    window->List1_Click();
    EXPECT_FALSE(window->List1->isVisible());
    EXPECT_EQ(cell(5, 2), QStringLiteral("102"));
    EXPECT_EQ(cell(6, 2), QStringLiteral("中央区"));
    EXPECT_EQ(cell(7, 2), QStringLiteral("千代田（県）-基"));
}

// A stored row of 101 千代田区; another code typed over 101 and left by Enter, Tab, a
// click on another cell or by closing the list: the code's own name stands beside it
// and is what the close writes. A code the master does not hold, or a name typed that
// is not the code's, is said, and the close writes nothing and keeps the list open.
TEST_F(Kl03SanTest, ACodeTypedOverAnotherIsStoredBesideItsOwnNameOrNotAtAll)
{
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_002.MDB"), 2,
                                   {{1, 13, QStringLiteral("東京都")}});
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_313.MDB"), 3,
                                   {{1, 101, QStringLiteral("千代田区")}, {2, 102, QStringLiteral("中央区")}});
    const QString stored = folder() + QStringLiteral("/kl_012_s.MDB");
    // One way of leaving the cell with one code. An empty said means the row must be stored; a
    // text means the close must be refused with exactly that text.
    struct Case {
        const char* how;  // Enter, Tab, click, close
        int column;       // the code column typed into: 3 prefecture, 5 municipality
        QString code;
        QString typedName;  // typed beside the code after it was named
        QString said;       // the box; empty: none, and the row is stored
        QString name;       // the name stored or shown beside the code
    };
    // These two texts come from the masters' own function, so the test fixes when they are said
    // and not their wording; the mismatch text is spelled out in full.
    const QString unknownCity = kl_mst::UnknownCodeText(kl_mst::CodeKind::Municipality, 999);
    const QString unknownPrefecture = kl_mst::UnknownCodeText(kl_mst::CodeKind::Prefecture, 99);
    const QString mismatch = QStringLiteral(
        "市区町村コード「102」と名称「千代田区」が市区町村マスタと一致しません（市区町村マスタの名称は「中央区」）。");
    const Case cases[] = {
        {"Enter", 5, QStringLiteral("102"), {}, {}, QStringLiteral("中央区")},
        {"Tab", 5, QStringLiteral("102"), {}, {}, QStringLiteral("中央区")},
        {"click", 5, QStringLiteral("102"), {}, {}, QStringLiteral("中央区")},
        {"close", 5, QStringLiteral("102"), {}, {}, QStringLiteral("中央区")},
        {"Enter", 5, QStringLiteral("999"), {}, unknownCity, QString()},
        {"Tab", 5, QStringLiteral("999"), {}, unknownCity, QString()},
        {"click", 5, QStringLiteral("999"), {}, unknownCity, QString()},
        {"close", 5, QStringLiteral("999"), {}, unknownCity, QString()},
        {"click", 3, QStringLiteral("99"), {}, unknownPrefecture, QString()},
        {"click", 5, QStringLiteral("102"), QStringLiteral("千代田区"), mismatch, QStringLiteral("千代田区")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " " + c.code.toStdString() + " " + c.typedName.toStdString());
        // Each case starts without the file, so nothing stored by the case before reaches it.
        QFile::remove(stored);
        open(site);
        set(2, 1, QStringLiteral("内近接接点"));
        set(3, 1, QStringLiteral("13"));
        set(4, 1, QStringLiteral("東京都"));
        set(5, 1, QStringLiteral("101"));
        set(6, 1, QStringLiteral("千代田区"));
        // Stores the starting row with 101. Opening the list again below makes it a stored row
        // rather than one just typed.
        close();
        // The state a refused close must leave behind, byte for byte.
        const QByteArray before = testsupport::readBytes(stored);
        open(site);
        // Keyboard focus belongs to the active window, and ending the cell's editor depends on
        // focus moving, so the window is made active by hand.
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        // Empties the record, so the box count below covers only what leaving the cell says.
        ui::script::reset();

        // Typed into the cell's editor (F2), which the way out ends.
        ASSERT_TRUE(window->vaSpread1->userMoveTo(c.column, 1));
        testsupport::key(window->vaSpread1, Qt::Key_F2);
        // The open editor is a line edit placed inside the grid's viewport.
        auto* editor = window->vaSpread1->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        // Replaces the stored 101 as a whole without key events; the way out has to notice the new
        // code.
        editor->setText(c.code);
        const std::string how = c.how;
        // The close case takes none of these branches: its editor is still open when the window is
        // closed below, and the close itself has to take in the code.
        if (how == "Enter") testsupport::key(editor, Qt::Key_Return, QStringLiteral("\r"));
        else if (how == "Tab") testsupport::key(editor, Qt::Key_Tab);
        else if (how == "click") testsupport::clickCell(window->vaSpread1, 8, 1);
        QCoreApplication::processEvents();
        // Comes after the look-up has filled in 中央区, so the wrong name stands beside a known code.
        if (!c.typedName.isEmpty()) set(c.column + 1, 1, c.typedName);
        // Left out for the close case, where nothing has been looked up yet, and for the typed
        // name, which has just replaced the looked-up one.
        if (how != "close" && c.typedName.isEmpty()) {
            // An unknown code empties the name beside it. With 999, 千代田区 disappears and one box is
            // shown; with 102 the name becomes 中央区 and no box appears.
            EXPECT_EQ(cell(c.column + 1, 1), c.said.isEmpty() ? c.name : QString());
            EXPECT_EQ(ui::script::prompts().size(), c.said.isEmpty() ? 0u : 1u);
        }
        // Cleared again, so the box at the close is counted by itself. For 999 left by Tab the
        // text is said once on leaving the cell and once more here.
        ui::script::reset();
        window->close();
        QCoreApplication::processEvents();
        if (c.said.isEmpty()) {
            EXPECT_FALSE(window->isVisible());
            EXPECT_TRUE(ui::script::prompts().empty());
            // Index 0 of the loaded rows is grid row 1.
            const memoprice::ReviewRow row = memoprice::LoadReviewRows(folder(), site)[0];
            EXPECT_EQ(row.municipalityCode, c.code.toDouble());
            EXPECT_EQ(row.municipality, c.name);
        } else {
            // Said once, nothing written, the list still open at the code.
            EXPECT_EQ(ui::script::prompts(), std::vector<QString>{c.said});
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(testsupport::readBytes(stored), before);
            // The cursor is back on the code column, even when it was the name beside it that did
            // not fit.
            EXPECT_EQ(active(), std::make_pair(c.column, 1));
        }
        // Destroyed directly: the helper close() would ask the window to close once more and raise
        // the box again.
        window.reset();
    }
}

// A stored row whose municipality and survey point the master renamed since: the same
// code typed again is looked up as a new one, left by Enter or by Tab, and the names
// it gets are what the close stores.
TEST_F(Kl03SanTest, TheSameCodeTypedAgainOverStaleNamesGetsTheMastersNamesHoweverItIsLeft)
{
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_002.MDB"), 2,
                                   {{1, 13, QStringLiteral("東京都")}});
    const QString municipalities = kelst::State().CodeFolder + QStringLiteral("/code_313.MDB");
    masterfixtures::MakeCodeMaster(municipalities, 3, {{1, 101, QStringLiteral("千代田区新")}});
    {
        auto db = jet::OpenDatabase(municipalities);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        // The master has a single record and the recordset opens on it, so no move is needed
        // before Edit().
        rs->Edit();
        rs->SetValue(QStringLiteral("項目3"), QStringLiteral("千代田-公新"));
        rs->Update();
    }
    const QString stored = folder() + QStringLiteral("/kl_012_s.MDB");
    // Both ways out must give the same result, each from a newly stored row.
    for (const Qt::Key leave : {Qt::Key_Return, Qt::Key_Tab}) {
        SCOPED_TRACE(leave == Qt::Key_Tab ? "Tab" : "Enter");
        QFile::remove(stored);
        open(site);
        set(2, 1, QStringLiteral("公示地"));
        set(3, 1, QStringLiteral("13"));
        set(4, 1, QStringLiteral("東京都"));
        set(5, 1, QStringLiteral("101"));
        set(6, 1, QStringLiteral("千代田区"));
        set(7, 1, QStringLiteral("千代田-公"));
        close();
        open(site);
        QApplication::setActiveWindow(window.get());
        ui::script::reset();
        ASSERT_TRUE(window->vaSpread1->userMoveTo(5, 1));
        testsupport::key(window->vaSpread1, Qt::Key_F2);
        auto* editor = window->vaSpread1->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        // Selected so that the digits replace the old code; typed after it they would make 101101.
        editor->selectAll();
        // The text ends as 101, just as it began, so comparing old and new text would show no
        // change. The keystrokes are what marks the code as typed again.
        testsupport::typeDigits(editor, QStringLiteral("101"));
        testsupport::key(editor, leave, leave == Qt::Key_Return ? QStringLiteral("\r") : QString());
        QCoreApplication::processEvents();
        EXPECT_EQ(cell(6, 1), QStringLiteral("千代田区新"));
        EXPECT_EQ(cell(7, 1), QStringLiteral("千代田-公新"));
        EXPECT_TRUE(ui::script::prompts().empty());
        close();
        // Read back from the file, since the names in the grid alone do not show what was stored.
        const memoprice::ReviewRow row = memoprice::LoadReviewRows(folder(), site)[0];
        EXPECT_EQ(row.municipality, QStringLiteral("千代田区新"));
        EXPECT_EQ(row.pointNumber, QStringLiteral("千代田-公新"));
    }
}

// The code columns' list opens at the cell the user clicks into and lies over no
// cell or button; a double click on another cell closes it and picks nothing.
TEST_F(Kl03SanTest, TheCodeListOpensAtItsCellOverNoCellAndAClickElsewhereClosesIt)
{
    std::vector<masterfixtures::CodeRow> prefectures;
    // Twelve lines, codes 1 to 12 named 県1 to 県12, give the list more than the five lines it must
    // at least have room for.
    for (int n = 1; n <= 12; ++n) prefectures.push_back({double(n), double(n), QStringLiteral("県%1").arg(n)});
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_002.MDB"), 2, prefectures);
    open(site);
    window->resize(1366, 700);
    QCoreApplication::processEvents();
    set(2, 3, QStringLiteral("公示地"));
    testsupport::clickCell(window->vaSpread1, 3, 3);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->List1->isVisible());
    // The helper's result is empty when no control lies beneath the list.
    EXPECT_EQ(testsupport::ControlsUnderList(window.get(), window->List1), QStringList{});
    EXPECT_LE(testsupport::GapToField(window.get(), window->List1,
                                      testsupport::CellIn(window.get(), window->vaSpread1, 3, 3)),
              400);
    // Near its cell is not enough: the list must also be tall enough for five lines, so it cannot
    // meet the other limits by shrinking.
    EXPECT_GE(window->List1->height(), 5 * window->List1->sizeHintForRow(0));
    // Makes the line of code 5 current. If closing the list took the current line, 5 and 県5 would
    // appear in row 3; both cells must stay blank.
    window->List1->setCurrentRow(4);
    testsupport::ClickAt(window.get(), testsupport::CellMiddle(window.get(), window->vaSpread1, 7, 3), true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->List1->isVisible());
    EXPECT_EQ(cell(3, 3), QString());
    EXPECT_EQ(cell(4, 3), QString());
}

TEST_F(Kl03SanTest, InsertIsRefusedWhileRowTwentyHoldsAPointAndDeleteLeavesItBlank)
{
    open(site);
    // Each row carries its own number in the point column, so after a shift a cell tells which row
    // it came from.
    for (int r = 1; r <= 20; ++r) set(7, r, QString::number(r));
    // Insert and delete work on the active row, here row 3.
    window->vaSpread1->SetCol(2);
    window->vaSpread1->SetRow(3);
    window->vaSpread1->Action(grid::kActionActiveCell);

    // Inserting would push row 20 out of the fixed twenty rows. The refusal comes before any
    // question, so no answer is queued.
    window->HandleToolbarCommand(QStringLiteral("ID_行挿入"));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("最終行にデータがあるため、行を挿入できません。"));
    EXPECT_EQ(cell(7, 3), QStringLiteral("3"));
    EXPECT_EQ(cell(7, 20), QStringLiteral("20"));

    ui::script::answer(ui::vbOK);
    window->HandleToolbarCommand(QStringLiteral("ID_行削除"));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("3行目を削除しても良いですか？"));
    // Rows 4 to 20 move up by one: row 3 now holds 4, row 19 holds 20, and a blank row takes the
    // last place.
    EXPECT_EQ(cell(7, 3), QStringLiteral("4"));
    EXPECT_EQ(cell(7, 20), QString());
    EXPECT_EQ(window->vaSpread1->MaxRows(), 20);
    // The row height must survive the deletion too.
    EXPECT_DOUBLE_EQ(window->vaSpread1->RowHeight(7), 11.59);

    ui::script::answer(ui::vbOK);
    window->HandleToolbarCommand(QStringLiteral("ID_行挿入"));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("3行目に行を挿入しても良いですか？"));
    // With row 20 blank the insert goes through: rows 3 to 19 move down, so 4 is back in row 4 and
    // 20 in row 20, and row 3 stays blank in place of the old 3.
    EXPECT_EQ(cell(7, 3), QString());
    EXPECT_EQ(cell(7, 4), QStringLiteral("4"));
    EXPECT_EQ(cell(7, 20), QStringLiteral("20"));

    // Cancel changes nothing.
    ui::script::answer(ui::vbCancel);
    window->HandleToolbarCommand(QStringLiteral("ID_行削除"));
    EXPECT_EQ(cell(7, 4), QStringLiteral("4"));
    close();
    open(site);
    // A blank row in the middle is stored in its place, so the rows below it do not close up on
    // reopening.
    EXPECT_EQ(cell(7, 3), QString());
    EXPECT_EQ(cell(7, 4), QStringLiteral("4"));
    EXPECT_EQ(cell(7, 20), QStringLiteral("20"));
}

TEST_F(Kl03SanTest, TheMemoGridsReviewButtonOpensTheListOfThatRowsSiteModally)
{
    app::RegisterProgramWindows();
    // The site record stores another spelling than the one typed in the memo window.
    const QString sites = folder() + QStringLiteral("/kl_012_h.MDB");
    {
        jet::DatabasePtr slot;
        kelst::CreateSiteRecordDatabase(1, sites, slot, QStringLiteral("kl_012_h.MDB"));
        slot.reset();
        auto db = jet::OpenDatabase(sites);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        // The two sites differ in 標準宅地番号１ and in their filing number, so the 2 expected below
        // proves that the clicked row's site was passed on.
        for (double n : {1.0, 2.0}) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("市区町村№"), 12.0);
            rs->SetValue(QStringLiteral("市区町村"), QStringLiteral("中央区"));
            rs->SetValue(QStringLiteral("標準宅地番号"), QStringLiteral("中央"));
            rs->SetValue(QStringLiteral("標準宅地番号１"), n);
            rs->SetValue(QStringLiteral("標準宅地番号２"), 4.0);
            rs->SetValue(QStringLiteral("整理番号"), n);
            rs->Update();
        }
    }
    auto* memo = new kl_03;
    // The test deletes this window itself at the end, so Qt must not do it on a close.
    memo->setAttribute(Qt::WA_DeleteOnClose, false);
    memo->Disp();
    memo->ImNumber1[0]->setValue(12);
    memo->ImText1[0]->setText(QStringLiteral("ちゅうおうく"));
    memo->ImNumber1_Enter();
    // Both sites are found although the typed spelling differs from the stored one.
    ASSERT_EQ(memo->vaSpread1->MaxRows(), 2);

    memoprice::ReviewSite shown;
    bool modal = false;
    // Set up before the click, because a modal window keeps the click from returning until it is
    // closed; the callback works on it in the meantime.
    ui::modal::drive([&](QWidget& w) {
        auto* review = qobject_cast<kl_03_san*>(&w);
        // An ASSERT here leaves only the callback. modal then stays false, and the check after the
        // click fails as well.
        ASSERT_NE(review, nullptr);
        modal = review->windowModality() == Qt::ApplicationModal;
        // Copied out, because the checks run after the modal window has closed.
        shown = review->Site();
        review->vaSpread1->SetText(2, 1, vb::Variant(QStringLiteral("内近接接点")));
    });
    // Column 13 holds the button; row 2 is the second site.
    memo->vaSpread1->userClickCell(13, 2);
    EXPECT_TRUE(modal);
    EXPECT_EQ(shown.municipalityNumber, 12.0);
    // The list gets the spelling of the site record, not the ちゅうおうく typed in the memo window. The
    // rows are stored under this key, so the typed spelling must not get into it.
    EXPECT_EQ(shown.municipality, QStringLiteral("中央区"));
    EXPECT_EQ(shown.siteNumber, QStringLiteral("中央"));
    EXPECT_EQ(shown.siteNumber1, 2.0);
    EXPECT_EQ(shown.siteNumber2, 4.0);
    // Saved as it closed, under the site's key.
    EXPECT_EQ(memoprice::LoadReviewRows(folder(), shown)[0].kind, QStringLiteral("内近接接点"));
    delete memo;
}

// A picture of the window on a 1366 x 768 screen, for looking at: written into the
// folder named by KELST_SCREENSHOTS when it is set.
TEST_F(Kl03SanTest, PictureOnASmallScreen)
{
    const QString out = qEnvironmentVariable("KELST_SCREENSHOTS");
    // Skipped, not passed, when no folder is named, so a normal run shows that no picture was
    // made.
    if (out.isEmpty()) GTEST_SKIP() << "KELST_SCREENSHOTS is not set";
    QDir().mkpath(out);
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_002.MDB"), 2,
                                   {{1, 13, QStringLiteral("東京都")}, {2, 14, QStringLiteral("神奈川県")}});
    writeTitleYear(2018, 8);
    open(site);
    // Index 0 of each line stands for column 1 and is not used by the loop: column c is read from
    // index c - 1.
    const char16_t* rows[][11] = {
        {u"", u"●公示地同一", u"13", u"東京都", u"101", u"千代田区", u"千代田", u"5", u"", u"3500000", u"Ａ"},
        {u"", u"□基準地状類", u"13", u"東京都", u"102", u"中央区", u"中央（県）", u"12", u"", u"2980000", u"Ｂ"},
        {u"", u"▲相続税同一", u"13", u"東京都", u"101", u"千代田区", u"丸の内二丁目", u"3", u"1", u"", u"Ｂ"},
        {u"", u"内近接接点", u"13", u"東京都", u"102", u"中央区", u"八重洲", u"1", u"", u"", u"Ａ"},
        {u"", u"主要接点", u"14", u"神奈川県", u"101", u"横浜市鶴見区", u"鶴見中央", u"4", u"2", u"", u""},
    };
    for (int r = 0; r < 5; ++r)
        for (int c = 2; c <= 11; ++c) set(c, r + 1, QString::fromUtf16(rows[r][c - 1]));
    window->vaSpread1->SetText(1, 2, vb::Variant(QStringLiteral("1")));
    // On the kind column, and on the prefecture code with its pick list.
    for (const auto& [col, name] : {std::pair{2, "kl_03_san.png"}, std::pair{3, "kl_03_san_list.png"}}) {
        // Row 6 is the first one below the five filled rows, so the cursor covers none of the
        // sample entries.
        ASSERT_TRUE(window->vaSpread1->userMoveTo(col, 6));
        QCoreApplication::processEvents();
        const QImage dialog = window->grab().toImage();
        EXPECT_LE(dialog.width(), 1366);
        // The height limit is 708, which leaves 60 of the screen's 768 free.
        EXPECT_LE(dialog.height(), 768 - 60);
        QImage screen(1366, 768, QImage::Format_RGB32);
        screen.fill(QColor(0x3a, 0x6e, 0xa5));
        QPainter p(&screen);
        // Centred on the screen picture: a window 1000 wide would start at (1366 - 1000) / 2 =
        // 183.
        p.drawImage((1366 - dialog.width()) / 2, (768 - dialog.height()) / 2, dialog);
        // Ends the painting on the image before it is saved.
        p.end();
        ASSERT_TRUE(screen.save(out + QLatin1Char('/') + QString::fromLatin1(name)));
    }
}

}  // namespace

}  // namespace kl_03_san_test
