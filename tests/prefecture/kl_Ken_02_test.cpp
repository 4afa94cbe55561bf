/*
 * Drives the prefecture list window from opening to print. The fixture writes a title file and an
 * empty prefecture file, the tests add sites to it, and openAndLoad brings them into the grid,
 * whose cells, statistics, marks, CSV output and printed page are then compared. Dialogs are
 * answered by a script, so each answer must be queued before the command that asks for it. Two
 * tests stand apart from the window: one feeds the statistic directly, the other upgrades the
 * fields of an older file.
 */
#include "prefecture/kl_Ken_02.h"
#include "grid_cells.h"
#include "kelst_build_paths.h"

#include "prefecture/prefecture_build.h"
#include "prefecture/prefecture_list.h"
#include "prefecture_fixture.h"

#include "common/settings_files.h"
#include "data/schema.h"
#include "key_events.h"
#include "platform/grid/spread_grid.h"
#include "platform/report/control.h"
#include "platform/text/cp932.h"
#include "platform/ui/file_dialog.h"
#include "platform/vb/conversion.h"
#include "prefecture/kl_prn_Ken_02.h"
#include "text_fit.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

namespace kl_Ken_02_test {

using testsupport::cellText;

namespace {

// Gives each test a prefecture file of its own with the current fields and no sites. The window
// comes from openAndLoad, which is called after the sites have been added because the load reads
// the file once.
class ListTest : public PrefectureTest {
protected:
    void SetUp() override
    {
        PrefectureTest::SetUp();
        writeTitle(QStringLiteral("東京都"), {{101, QStringLiteral("千代田区")}});
        // The slot is local, so the reference to the new file ends with SetUp and the helpers open
        // the file again by its path.
        jet::DatabasePtr slot;
        kelst::CreatePrefectureDatabase(1, prefectureFile(), slot, QStringLiteral("kl_東京都.MDB"));
    }
    QString prefectureFile() const { return file(QStringLiteral("kl_東京都.mdb")); }

    // Each row lists only the fields it sets. The others stay Null in the file, which the column
    // test relies on for its empty and zero cells.
    void addSites(const std::vector<Values>& rows)
    {
        auto db = jet::OpenDatabase(prefectureFile());
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (const Values& row : rows) {
            rs->AddNew();
            for (const auto& [field, value] : row) rs->SetValue(field, value);
            rs->Update();
        }
    }

    // The window opened, the rebuild declined, the whole file loaded.
    std::unique_ptr<kl_Ken_02> openAndLoad()
    {
        auto w = std::make_unique<kl_Ken_02>();
        // The unique_ptr owns the window, so it must not also be deleted by Qt on closing.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        // The No answers the offer to build the file that Disp makes; the Yes below is queued for
        // the load command. Swapping the two would start a build instead of keeping the sites the
        // test has added.
        ui::script::answer(ui::vbNo);
        w->Disp();
        ui::script::answer(ui::vbYes);
        w->CSCmdBtn1_Click(0);
        return w;
    }
};

// Opening shows the path and offers the build, but the grid stays at 0 rows until the load command
// is given.
TEST_F(ListTest, OpeningNamesTheFileAndLoadsNothing)
{
    kl_Ken_02 w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    ui::script::answer(ui::vbNo);
    w.Disp();
    EXPECT_EQ(w.LblFileName(), prefectureFile());
    EXPECT_EQ(w.vaSpread1->MaxRows(), 0);
    EXPECT_EQ(ui::script::prompts().front(),
              QStringLiteral(
                  "県全体集計ファイルを作成しますか？\r\n前回作成後から変更がない場合、作成する必要はありません。"));
    EXPECT_EQ(w.CSVName_Get(), QStringLiteral("令和8年東京都メモ"));
}

// Checks the places where the cell differs from the stored value or the field is hard to find: 入力済
// is stored as 1 but shown as 0, a code of 0 is shown as an empty cell, and Null becomes 0 or
// empty depending on the column.
TEST_F(ListTest, LoadMapsFieldsToColumns)
{
    addSites({site(101, QStringLiteral("千代田区"), QStringLiteral("A"), 1,
                   {{QStringLiteral("用途区分№"), 0.0},
                    {QStringLiteral("用途区分"), QStringLiteral("住宅")},
                    {QStringLiteral("入力済"), 1.0},
                    {QStringLiteral("予備数字"), 3.0},
                    {QStringLiteral("予備文字"), QStringLiteral("課税")},
                    {QStringLiteral("最寄駅ｍ"), 350.0},
                    {QStringLiteral("第1項目"), QStringLiteral("項目の文")}})});
    auto w = openAndLoad();
    // The cells below are read from row 1, so there must be exactly one site.
    ASSERT_EQ(w->vaSpread1->MaxRows(), 1);
    struct Case {
        int col;
        QString text;
    };
    const Case cases[] = {
        {1, QStringLiteral("0")},     // 変更
        {2, QStringLiteral("0")},     // 入力済 forced 0
        {12, QStringLiteral("0")},    // 印
        {13, QStringLiteral("101")},  // 市区町村№
        {16, QStringLiteral("A")},
        {21, QString()},  // code 0: empty cell
        {22, QStringLiteral("住宅")},
        {27, QStringLiteral("3")},  // 予備数字 as 課税用途区分№
        {28, QStringLiteral("課税")},
        {32, QStringLiteral("0")},    // 緯度 Null: 0
        {33, QString()},              // 経度 Null: empty
        {41, QStringLiteral("0")},    // 地積 Null: 0
        {63, QStringLiteral("350")},  // 最寄駅m found as 最寄駅ｍ
        {160, QStringLiteral("項目の文")},
        {170, QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(cellText(w->vaSpread1, c.col, 1), c.text) << c.col;
    // The row count follows the sites while the number of columns is fixed.
    EXPECT_EQ(w->vaSpread1->MaxCols(), 171);
    EXPECT_EQ(w->vaSpread1->HeaderText(113, 0), QStringLiteral("行政その他１"));
    EXPECT_EQ(w->vaSpread1->ColWidth(113), 20);
}

// Zero and Null take no part in a column's figures. For 今回標準価格A only 120000 and 95000 count, so
// the item count is 2 and the average 215000 / 2 = 107500; counting the zero as well would give a
// minimum of 0 and a lower average.
TEST_F(ListTest, StatisticsIgnoreZerosAndRoundTheirAverages)
{
    addSites({site(101, QStringLiteral("千代田区"), QStringLiteral("A"), 1,
                   {{QStringLiteral("今回標準価格A"), 0.0},
                    {QStringLiteral("前回標準価格B"), 123456.0},
                    {QStringLiteral("率1"), 101.25}}),
              site(101, QStringLiteral("千代田区"), QStringLiteral("B"), 2,
                   {{QStringLiteral("今回標準価格A"), 120000.0},
                    {QStringLiteral("前回標準価格B"), 123470.0},
                    {QStringLiteral("率1"), 99.3}}),
              site(101, QStringLiteral("千代田区"), QStringLiteral("C"), 3,
                   {{QStringLiteral("今回標準価格A"), 95000.0}, {QStringLiteral("前回鑑定価格D"), 900000000.0}}),
              site(101, QStringLiteral("千代田区"), QStringLiteral("D"), 4,
                   {{QStringLiteral("前回鑑定価格D"), 800000000.0}})});
    auto w = openAndLoad();
    // Reads a statistic as a number. The column without values is compared as text further down,
    // because an empty cell would read as 0 here.
    auto stat = [&](int col, int row) { return vb::Val(cellText(w->vaSpread2, col, row)); };
    EXPECT_EQ(stat(2, 1), 95000);   // 最小値
    EXPECT_EQ(stat(2, 2), 120000);  // 最大値
    EXPECT_EQ(stat(2, 3), 107500);  // 平均値
    EXPECT_EQ(stat(2, 4), 2);       // 項目数
    EXPECT_EQ(stat(2, 5), 215000);  // 合計値
    // (123456 + 123470) / 2 is 123463, which goes to 123460.
    EXPECT_EQ(stat(3, 3), 123460);  // half up to tens
    // (101.25 + 99.3) / 2 is 100.275, kept to one decimal.
    EXPECT_DOUBLE_EQ(stat(6, 3), 100.3);
    EXPECT_EQ(cellText(w->vaSpread2, 4, 4), QString());  // no value: column left empty
    EXPECT_EQ(stat(5, 5), 1700000000);                   // sums beyond a billion are kept
    EXPECT_EQ(stat(5, 1), 800000000);
}

// The first value taken sets both minimum and maximum. A maximum that started at 0 would stay 0
// for -5 and -2, and a minimum that started at a ceiling such as 999999999 would never rise to
// 1500000000.
TEST(Statistic, StartsFromTheFirstValue)
{
    prefecture::Statistic s;
    s.take(-5);
    s.take(-2);
    EXPECT_EQ(*s.maximum, -2);
    prefecture::Statistic big;
    big.take(1500000000);
    EXPECT_EQ(*big.minimum, 1500000000);
    EXPECT_EQ(big.average(1), 1500000000);
}

TEST_F(ListTest, UpgradeAddsTheNineFieldsInOrderAndNothingToACurrentFile)
{
    // An older file: the current layout without the nine newer fields.
    schema::DatabaseSchema old = schema::Prefecture();
    const QStringList newer = {QStringLiteral("最寄幹線№"),          QStringLiteral("最寄幹線"),
                               QStringLiteral("最寄駅直線距離ｍ"),   QStringLiteral("最寄バス停直線距離ｍ"),
                               QStringLiteral("圏域中心直線距離ｍ"), QStringLiteral("商業中心直線距離ｍ"),
                               QStringLiteral("幹線道路直線距離ｍ"), QStringLiteral("地域の種別№"),
                               QStringLiteral("地域の種別")};
    auto& fields = old.tables[0].fields;
    std::erase_if(fields, [&](const schema::FieldDef& f) { return newer.contains(f.name); });
    const QString p = file(QStringLiteral("old.mdb"));
    jet::DatabasePtr slot;
    schema::CreateDatabaseFromSchema(old, p, slot);
    // Drops the reference from creating the file before it is opened again for the upgrade.
    slot.reset();
    // Reads the table definition anew on each call and keeps the field order, so calls before and
    // after the upgrade can be compared.
    auto names = [](jet::Database& db) {
        QStringList n;
        for (const jet::Field& f : db.GetTableDef(QStringLiteral("主テーブル")).Fields) n << f.Name;
        return n;
    };
    auto db = jet::OpenDatabase(p);
    const int before = static_cast<int>(names(*db).size());
    prefecture::UpgradePrefectureFields(*db);
    const QStringList after = names(*db);
    ASSERT_EQ(after.size(), before + 9);
    // The new fields stand behind the existing ones, so mid(before) yields exactly the added part.
    // The upgrade writes a half-width m, while the current layout spells the same five distance
    // fields with a full-width ｍ.
    EXPECT_EQ(after.mid(before),
              (QStringList{QStringLiteral("最寄幹線№"), QStringLiteral("最寄幹線"), QStringLiteral("最寄駅直線距離m"),
                           QStringLiteral("最寄バス停直線距離m"), QStringLiteral("圏域中心直線距離m"),
                           QStringLiteral("商業中心直線距離m"), QStringLiteral("幹線道路直線距離m"),
                           QStringLiteral("地域の種別№"), QStringLiteral("地域の種別")}));
    // A current file, spelled with full-width letters, gains nothing.
    auto current = jet::OpenDatabase(prefectureFile());
    const QStringList currentNames = names(*current);
    prefecture::UpgradePrefectureFields(*current);
    // The comparison of names has to treat both widths of m as equal; otherwise the five distance
    // fields would be added to a current file a second time.
    EXPECT_EQ(names(*current), currentNames);
}

// Cells can be entered but not changed, neither by typing nor by the clear and paste commands. All
// three attempts are made on the address in column 30, and the text is compared once at the end.
TEST_F(ListTest, TheListIsReadOnly)
{
    addSites({site(101, QStringLiteral("千代田区"), QStringLiteral("A"), 1,
                   {{QStringLiteral("所在地番"), QStringLiteral("一番町")}})});
    auto w = openAndLoad();
    ASSERT_EQ(w->vaSpread1->MaxRows(), 1);
    EXPECT_TRUE(w->vaSpread1->userMoveTo(30, 1));
    EXPECT_FALSE(w->vaSpread1->userEdit(QStringLiteral("書き換え")));
    w->HandleToolbarCommand(QStringLiteral("ID_クリア"));
    w->HandleToolbarCommand(QStringLiteral("ID_貼り付け"));
    EXPECT_EQ(cellText(w->vaSpread1, 30, 1), QStringLiteral("一番町"));
    // Forgets the prompts from opening and loading, so that the check below sees only what the
    // return command asks.
    ui::script::reset();
    w->HandleToolbarCommand(QStringLiteral("ID_戻る"));
    EXPECT_TRUE(ui::script::prompts().empty());  // nothing to save, nothing asked
}

// Covers two ways to end up without rows: a query that matches no site, and a file that is gone.
// They give different messages.
TEST_F(ListTest, MissingFileWarnsAndAnEmptyExtractionSaysSo)
{
    addSites({site(101, QStringLiteral("千代田区"), QStringLiteral("A"), 1)});
    auto w = openAndLoad();
    // Built by hand in the form BuildExtraction returns, with one parameter for the one
    // placeholder. The only site lies in 千代田区, so 北区 finds nothing.
    prefecture::Extraction none;
    none.kind = prefecture::Extraction::Kind::Query;
    none.sql = QStringLiteral("SELECT * From 主テーブル WHERE ((主テーブル.市区町村 = ?))");
    none.params = {vb::Variant(QStringLiteral("北区"))};
    w->LoadList(none);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("対象データは存在しませんでした。"));
    // The row loaded before must be gone, or the list would still show a site that the extraction
    // did not find.
    EXPECT_EQ(w->vaSpread1->MaxRows(), 0);
    QFile::remove(prefectureFile());
    // An extraction of the whole file carries no SQL and no parameters, just its kind.
    prefecture::Extraction whole;
    whole.kind = prefecture::Extraction::Kind::Whole;
    w->LoadList(whole);
    EXPECT_TRUE(ui::script::prompts().back().startsWith(QStringLiteral("表示するデータが存在しません！")));
}

// The second sort key is stored alone, without a first, and must still take effect. Descending by
// 地積 the sites come as B with 300, C with 200 and A with 100, so A moves from first to last.
TEST_F(ListTest, StoredSortKeysOrderTheLoad)
{
    addSites({site(101, QStringLiteral("千代田区"), QStringLiteral("A"), 1, {{QStringLiteral("地積"), 100.0}}),
              site(101, QStringLiteral("千代田区"), QStringLiteral("B"), 2, {{QStringLiteral("地積"), 300.0}}),
              site(101, QStringLiteral("千代田区"), QStringLiteral("C"), 3, {{QStringLiteral("地積"), 200.0}})});
    const QString ini = file(QStringLiteral("ZkSystem.ini"));
    // The keys have to be in the settings file before openAndLoad, since the order is applied
    // while loading.
    ZkGlobal::WriteIniString(QStringLiteral("Sort(kl_Ken_02)"), QStringLiteral("項目2"), ini, QStringLiteral("地積"));
    ZkGlobal::WriteIniString(QStringLiteral("Sort(kl_Ken_02)"), QStringLiteral("ソート順2"), ini,
                             QStringLiteral("降順"));
    auto w = openAndLoad();
    EXPECT_EQ(cellText(w->vaSpread1, 16, 1), QStringLiteral("B"));
    EXPECT_EQ(cellText(w->vaSpread1, 16, 3), QStringLiteral("A"));
    // The label holds the active row and the number of rows, with a full-width slash and space
    // between them.
    EXPECT_EQ(w->LblLineCount->text(), QStringLiteral("表示件数：1 ／　3"));
}

// Exports one site and checks the bytes as another program would read them: the code page, the
// line ends, the quotes around edit cells and the bare numbers.
TEST_F(ListTest, CsvIsCp932WithCrLfAndQuotesEditCells)
{
    addSites({site(
        101, QStringLiteral("千代田区"), QStringLiteral("A"), 7,
        {{QStringLiteral("所在地番"), QStringLiteral("丸の内1")}, {QStringLiteral("今回標準価格A"), 1234567.0}})});
    auto w = openAndLoad();
    const QString out = file(QStringLiteral("out.csv"));
    ui::script::answerPath(out);  // the save dialog
    w->HandleToolbarCommand(QStringLiteral("ID_CSV出力"));
    const QByteArray bytes = testsupport::readBytes(out);
    ASSERT_FALSE(bytes.isEmpty());
    // Read back through iconv, independently of our own code page tables.
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"),
                {QStringLiteral("-f"), QStringLiteral("CP932"), QStringLiteral("-t"), QStringLiteral("UTF-8"), out});
    // The test needs the iconv program; if it cannot be started, this fails before any output is
    // compared.
    ASSERT_TRUE(iconv.waitForFinished());
    ASSERT_EQ(iconv.exitCode(), 0);
    const QString text = QString::fromUtf8(iconv.readAllStandardOutput());
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);  // header, one row, and the empty rest after the last CR LF
    // A heading is the column number followed by its caption. The last two columns have no
    // caption, so only 170 and 171 remain.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("\"1変更\",\"2入力済\",\"3№\",")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(",\"169項目10\",\"170\",\"171\"")));
    // Splitting at each comma works because no value of this site contains one. Fields count from
    // 0 and columns from 1, so fields[13] is column 14.
    const QStringList fields = lines[1].split(u',');
    ASSERT_EQ(fields.size(), 171);
    EXPECT_EQ(fields[13], QStringLiteral("\"千代田区\""));  // column 14, an edit cell
    EXPECT_EQ(fields[19], QStringLiteral("7"));             // column 20, a number
    EXPECT_EQ(fields[29], QStringLiteral("\"丸の内1\""));
    // The price is written as plain digits, without quotes or grouping; a grouping comma would
    // also break the split above.
    EXPECT_EQ(fields[34], QStringLiteral("1234567"));
    // Equal counts mean that each line feed belongs to a CR LF pair.
    EXPECT_EQ(text.count(u'\n'), text.count(QStringLiteral("\r\n")));
}

// Starts far to the right in the last of 40 rows, so that a jump which went back to the first row
// or kept the column would show.
TEST_F(ListTest, JumpsKeepTheActiveRow)
{
    std::vector<Values> rows;
    for (int i = 1; i <= 40; ++i) rows.push_back(site(101, QStringLiteral("千代田区"), QString::number(100 + i), i));
    addSites(rows);
    auto w = openAndLoad();
    ASSERT_TRUE(w->vaSpread1->userMoveTo(150, 40));
    w->HandleToolbarCommand(QStringLiteral("ID_環境"));
    EXPECT_EQ(w->vaSpread1->ActiveCol(), 84);
    EXPECT_EQ(w->vaSpread1->ActiveRow(), 40);
}

// The marking needs several things together: a downward move, the active cell in the mark column,
// and Shift without Ctrl at the release of the button. The cases vary these conditions and what
// the rows held before.
TEST_F(ListTest, ShiftWithTheMouseMarksTheRangeOnlyInTheMarkColumn)
{
    std::vector<Values> rows;
    // The sites differ in 標準宅地番号１, which equals the row number; the status line check at the end
    // uses it to tell which row was left.
    for (int i = 1; i <= 6; ++i)
        rows.push_back(site(101, QStringLiteral("千代田区"), QStringLiteral("中"), i,
                            {{QStringLiteral("標準宅地番号１"), double(i)}}));
    addSites(rows);
    auto w = openAndLoad();
    w->resize(1366, 768);
    QApplication::processEvents();
    grid::SpreadGrid* g = w->vaSpread1;
    ASSERT_EQ(g->MaxRows(), 6);
    // A click on the row-header column moves nothing; its release is the MouseUp.
    auto headerClick = [&](int row, Qt::KeyboardModifiers mods) {
        const QPointF at = g->cellRect(0, row).center();
        // Without a rectangle there is no point to click. A failure here returns from the lambda
        // only, not from the test.
        ASSERT_FALSE(g->cellRect(0, row).isNull());
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // The release reports no button as held, since the left one has just come up, while
            // the press reports the left button.
            QMouseEvent e(type, at, g->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, mods);
            QApplication::sendEvent(g->viewport(), &e);
        }
    };
    // An empty mark is written as a space, so the string keeps six characters and each position
    // stands for its row.
    auto marks = [&] {
        QString s;
        for (int r = 1; r <= 6; ++r) {
            const QString m = cellText(g, prefecture::kMarkColumn, r);
            s += m.isEmpty() ? QStringLiteral(" ") : m;
        }
        return s;
    };
    struct Case {
        const char* name;
        int from, to;          // the range: the row left and the row entered
        const char16_t* jump;  // the column the active cell is put in afterwards
        Qt::KeyboardModifiers mods;
        QString before, after;
    };
    // The run goes from the row left to the row entered, both included: 2 to 5 gives 011110. Only
    // cells holding 0 turn to 1, so in the third case rows 1 and 2 stay empty and only row 3 is
    // marked. An upward move marks nothing.
    const Case cases[] = {
        {"down", 2, 5, u"ID_行頭", Qt::ShiftModifier, QStringLiteral("000000"), QStringLiteral("011110")},
        {"marks stay", 2, 5, u"ID_行頭", Qt::ShiftModifier, QStringLiteral("001100"), QStringLiteral("011110")},
        {"only 0 is marked", 1, 3, u"ID_行頭", Qt::ShiftModifier, QStringLiteral("  0000"), QStringLiteral("  1000")},
        {"up", 5, 2, u"ID_行頭", Qt::ShiftModifier, QStringLiteral("000000"), QStringLiteral("000000")},
        {"shift ctrl", 2, 5, u"ID_行頭", Qt::ShiftModifier | Qt::ControlModifier, QStringLiteral("000000"),
         QStringLiteral("000000")},
        {"no shift", 2, 5, u"ID_行頭", Qt::NoModifier, QStringLiteral("000000"), QStringLiteral("000000")},
        {"other column", 2, 5, u"ID_価格", Qt::ShiftModifier, QStringLiteral("000000"), QStringLiteral("000000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the marks back for each case, turning a space into an empty cell, the reverse of
        // what marks does.
        for (int r = 1; r <= 6; ++r)
            g->SetText(prefecture::kMarkColumn, r,
                       vb::Variant(c.before[r - 1] == u' ' ? QString() : QString(c.before[r - 1])));
        // First goes to some other row, 2 when the range starts at 1 and otherwise 1, so that the
        // next move really changes rows. The last move then leaves c.from and enters c.to, which
        // is the pair the marking works from.
        ASSERT_TRUE(g->userMoveTo(19, c.from == 1 ? 2 : 1));
        ASSERT_TRUE(g->userMoveTo(19, c.from));
        ASSERT_TRUE(g->userMoveTo(19, c.to));
        // The jump changes the column but not the row, so the pair of rows set up above is kept.
        // ID_行頭 leads to the mark column and ID_価格 away from it.
        w->HandleToolbarCommand(QString::fromUtf16(c.jump));
        headerClick(c.to, c.mods);
        EXPECT_EQ(marks(), c.after);
    }
    // The status line's hidden copies of the site key follow the row left.
    ASSERT_TRUE(g->userMoveTo(19, 3));
    ASSERT_TRUE(g->userMoveTo(19, 4));
    // Row 3 was left for row 4, so the number is 3 and not 4. The name alone could not tell, as it
    // is the same in all six rows.
    EXPECT_EQ(w->ImText1_1->text(), QStringLiteral("中"));
    EXPECT_EQ(w->ImNumber1_1->text(), QStringLiteral("3"));
    EXPECT_FALSE(w->ImText1_1->isVisible());
}

// The list's print as the user starts it from its dialog: sites stored with the longest
// values the list takes (a 9-character municipality, a 20-byte site number and one with
// the largest 番 and 号, an address of the full 160 bytes, a zoning from a user's own
// master, 9-digit prices, names at their stored widths), site numbers and the tax use
// class chosen, a title and a heading of the 255 characters the dialog takes. Every text
// keeps to its cell and the paper, crosses no rule and no other text, and none is set
// below the floor; only the title and the heading, longer than their line holds even
// at the floor, end in "…".
TEST_F(ListTest, ThePrintFromItsDialogHoldsTheLongestValues)
{
    // Both print forms are copied to the folder of the test, as the print reads them from there.
    // The source path is a macro holding a string literal, which the compiler joins to the rest.
    for (const char* form : {"kl_Ken_02_01", "kl_Ken_02_02"}) {
        const QString name = QString::fromLatin1(form) + QStringLiteral(".crf");
        ASSERT_TRUE(
            testsupport::writeBytes(path(QStringLiteral("Cor_V8/") + name),
                                    testsupport::readBytes(QStringLiteral(KELST_SOURCE_RESOURCES "/Cor_V8/") + name)));
    }
    const QString municipality = QStringLiteral("東牟婁郡那智勝浦町");
    const QString address = QStringLiteral(
        "東牟婁郡那智勝浦町大字天満字下地蔵ケ谷１２３４番地の５６、同字上地蔵ケ谷１２３５番地の７８、"
        "同字中地蔵ケ谷１２３６番地の９０、同字北地蔵ケ谷１２３７番地ほか３筆");
    // Eighty full-width characters take 160 bytes in CP932. The check guards the literal above
    // against an edit that would make the address shorter than the limit.
    ASSERT_EQ(address.size(), 80);
    std::vector<Values> rows;
    for (int i = 1; i <= 2; ++i) {
        // The two sites carry the two long forms of a site number: the first a text of ten
        // full-width characters, which is 20 bytes, with no numbers; the second a shorter text
        // with 9999 and 999999.
        const bool numbered = i == 2;
        rows.push_back(site(101, municipality,
                            numbered ? QStringLiteral("那智勝浦町天満") : QStringLiteral("那智勝浦町天満－１２"), i,
                            {{QStringLiteral("標準宅地番号１"), numbered ? 9999.0 : 0.0},
                             {QStringLiteral("標準宅地番号２"), numbered ? 999999.0 : 0.0},
                             {QStringLiteral("用途区分"), QStringLiteral("併住")},
                             {QStringLiteral("予備文字"), QStringLiteral("課税併用住宅（店舗付き）")},
                             {QStringLiteral("所在地番"), address},
                             {QStringLiteral("今回標準価格A"), 999999999.0 - i},
                             {QStringLiteral("前回標準価格B"), 98765432.0},
                             {QStringLiteral("率1"), 999.9},
                             {QStringLiteral("地積"), 99999.99},
                             {QStringLiteral("道路方位"), QStringLiteral("北西")},
                             {QStringLiteral("道路幅員"), 12.5},
                             {QStringLiteral("道路種別"), QStringLiteral("建築基準法４２条２項道路")},
                             {QStringLiteral("最寄駅"), QStringLiteral("ＪＲきのくに線紀伊勝浦駅")},
                             {QStringLiteral("最寄駅ｍ"), 12500.0},
                             {QStringLiteral("区域"), QStringLiteral("非線引き区域")},
                             {QStringLiteral("用途地域"), QStringLiteral("第一種中高層住居専用地域")},
                             {QStringLiteral("指定建ぺい率"), 60.0},
                             {QStringLiteral("指定容積率"), 200.0},
                             {QStringLiteral("防火規制"), QStringLiteral("準防火地域")},
                             {QStringLiteral("対象形状"), QStringLiteral("不整形地（台形）")},
                             {QStringLiteral("対象利用現況"), QStringLiteral("共同住宅兼店舗事務所及び駐車場")},
                             {QStringLiteral("対象構造"), QStringLiteral("ＳＲＣ")},
                             {QStringLiteral("対象階層Ｆ"), 15.0},
                             {QStringLiteral("対象階層Ｂ"), 2.0}}));
    }
    addSites(rows);
    auto w = openAndLoad();
    ASSERT_EQ(w->vaSpread1->MaxRows(), 2);
    // Makes sure the full address reached the grid, so that a shortened text on paper can only
    // come from the print.
    ASSERT_EQ(cellText(w->vaSpread1, 30, 1), address);
    std::vector<report::RecordedPage> pages;
    // The recorder is set for the whole class and keeps the address of the local vector, so it has
    // to be taken away before pages ends.
    report::Control::setRecorder(&pages);
    {
        kl_prn_Ken_02 dialog(*w);
        const QString title = QString(255, QChar(u'題'));
        const QString heading = QString(255, QChar(u'見'));
        dialog.show();
        // The texts are typed key by key, as a user would enter them, so that all 255 characters
        // pass through the dialog's own input handling.
        for (QChar c : title) testsupport::key(dialog.ImText1[1], 0, QString(c));
        for (QChar c : heading) testsupport::key(dialog.ImText1[2], 0, QString(c));
        // The clicks land near the left edge at half height, where a check box or radio button has
        // its indicator.
        testsupport::click(dialog.ChkTakuchi, QPoint(5, dialog.ChkTakuchi->height() / 2));
        testsupport::click(dialog.Option5[2], QPoint(5, dialog.Option5[2]->height() / 2));
        // Confirms that the typing and the clicks took effect; otherwise the page would be printed
        // with easier settings and prove little.
        ASSERT_EQ(dialog.ImText1[1]->text(), title);
        ASSERT_TRUE(dialog.ChkTakuchi->isChecked());
        ASSERT_TRUE(dialog.Option5[2]->isChecked());
        // The path and the answer are queued before the click, because the command runs to its end
        // within it.
        ui::script::answerPath(path(QStringLiteral("list.pdf")));
        ui::script::answer(ui::vbNo);
        testsupport::click(dialog.CSCmdBtn1[3]);
        report::Control::setRecorder(nullptr);
        // Both sites fit on one page, so checking pages[0] covers the whole print.
        ASSERT_EQ(pages.size(), 1u);
        // The function passed in names the texts that may be cut, which are the title and the
        // heading. A cut in another text is reported as a fault.
        const testsupport::PageFit fit = testsupport::CheckPage(
            pages[0].form, pages[0].settings, [&](const QString& t) { return t == title || t == heading; });
        EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
        int seen = 0;
        for (const auto& t : fit.texts) {
            // A value its row sets larger on two lines than on one holds them broken.
            const QString shown = QString(t.text).remove(QStringLiteral("\r\n"));
            if (shown == address || shown == u"課税併用住宅（店舗付き）" || shown == u"那智勝浦町天満－１２") ++seen;
            if (t.text == title || t.text == heading) {
                EXPECT_TRUE(t.lines.join(QString()).endsWith(u'…'));
            }
        }
        // Without this count the page could pass the fit check with the long values left out.
        EXPECT_EQ(seen, 5);  // two addresses, two tax use classes, the 20-byte site number
    }
    report::Control::setRecorder(nullptr);
}

// The print dialog of an empty list says that no site is ticked before any print, and
// its PDF command before asking for the file.
TEST_F(ListTest, ThePrintDialogOfAnEmptyListSaysSoBeforeAskingForTheFile)
{
    // No sites were added, so the load finds an empty file and the dialog has nothing to print.
    auto w = openAndLoad();
    ASSERT_EQ(w->vaSpread1->MaxRows(), 0);
    kl_prn_Ken_02 dialog(*w);
    for (int button : {0, 3}) {  // printer, PDF
        SCOPED_TRACE(button);
        // Clears what the previous button left behind, both its prompt and the path it did not
        // use, so that each button is judged alone.
        ui::script::reset();
        ui::script::answerPath(path(QStringLiteral("list.pdf")));
        dialog.CSCmdBtn1_Click(button);
        // The whole list is compared, so the message must come exactly once and without another
        // prompt beside it.
        EXPECT_EQ(ui::script::prompts(),
                  std::vector<QString>{QStringLiteral("印刷したい標準宅地に印をつけて下さい。")});
        // A path is queued, but the file dialog must not have been opened to take it.
        EXPECT_TRUE(ui::script::dialogs().empty());
    }
}

}  // namespace

}  // namespace kl_Ken_02_test
