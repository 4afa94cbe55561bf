// The query grid's block members, row moves and its CSV writer.

#include "grid/ClaSpread.h"
#include "grid/ClaSpreadWithDAO.h"
#include "platform/ui/common_dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message.h"
#include "test_support.h"

#include "common/trash_question.h"
#include "data_file_fixture.h"
#include "no_trash.h"
#include "platform/jet/jet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <optional>

namespace cla_spread_with_dao_test {

namespace {

// Fixture for the grid members, row moves and FileOut. The tests call dao, read results back
// through g and its model, and script the save dialog and message boxes beforehand.
class QueryGridTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The script is cleared both before and after a test, so an unused answer or a recorded
        // message cannot reach the next test.
        ui::script::resetDialogs();
        // dao works on a grid it is pointed at; here that is the fixture's own g, so changes made
        // directly on g are what the dao members see.
        dao.Spread = &g;
    }
    void TearDown() override
    {
        ui::script::resetDialogs();
        AppTest::TearDown();
    }
    // Three columns: an edit, a number with two decimals, a static text.
    void sample()
    {
        g.SetMaxCols(3);
        g.SetMaxRows(3);
        ClaSpread cla;
        cla.StartObject(&g);
        // Row -1 addresses the whole column, so the three cell types are set once per column and
        // not cell by cell.
        cla.SetupCellTypeEdit(1, -1, 0, 9999, 6, 1, true);
        cla.SetupCellTypeNumber(2, -1, 1, "999999", "-999999", 2, false, true);
        cla.SetupCellTypeLabel(3, -1, "", false, 0, 0);
        const QStringList heads = {"名前", "価格", "区分"};
        // Row 0 is the header row; FileOut takes its heading line from there unless it is given
        // one.
        for (int c = 1; c <= 3; ++c) cla.SetCellText(c, 0, heads[c - 1]);
        g.SetText(1, 1, "東京");
        g.SetText(2, 1, "1234.5");
        g.SetText(3, 1, "A");
        // The data holds the awkward cases for a CSV writer: embedded quotes, a CRLF inside an
        // edit cell, a lone CR in the static text, and cells (2,2) and (3,2) left empty.
        g.SetText(1, 2, "say \"hi\"");
        g.SetText(1, 3, "一行目\r\n二行目");
        g.SetText(2, 3, "-3");
        g.SetText(3, 3, "x\ry");
    }
    // g is declared before dao, so it is destroyed after it and the pointer held in dao stays
    // valid for dao's whole life.
    grid::SpreadGrid g;
    ClaSpreadWithDAO dao;
    ui::CommonDialog dialog;
};

TEST_F(QueryGridTest, FileOutGoldenBytes)
{
    sample();
    const QString out = path("out.csv");
    ui::script::answerPath(out);
    dao.FileOut(&g, dialog, path("proposed.csv"), QString());
    // Headings and the edit column are quoted, while number and static columns go out bare. Inner
    // quotes are doubled, a CRLF inside a cell shrinks to LF so that CRLF only ends records, and
    // the lone CR in x\ry stays. 1234.5 is written as entered, not padded to the column's two
    // decimals. The hex runs are the Japanese texts at two bytes per character, so the output is
    // not UTF-8. Empty cells (2,2) and (3,2) leave just their commas.
    const QByteArray expected = QByteArray::fromHex(
                                    "22"
                                    "96bc914f"
                                    "222c22"
                                    "89bf8a69"
                                    "222c22"
                                    "8be695aa"
                                    "22") +
                                "\r\n" +
                                QByteArray::fromHex(
                                    "22"
                                    "938c8b9e"
                                    "22") +
                                ",1234.5,A\r\n" + "\"say \"\"hi\"\"\",,\r\n" +
                                QByteArray::fromHex(
                                    "22"
                                    "88ea8d7396da") +
                                "\n" +
                                QByteArray::fromHex(
                                    "93f18d7396da"
                                    "22") +
                                ",-3,x\ry\r\n";
    EXPECT_EQ(testsupport::readBytes(out), expected);
    ASSERT_EQ(ui::script::dialogs().size(), 1u);
    EXPECT_EQ(ui::script::dialogs()[0].kind, ui::FileDialogRequest::Kind::Save);
    // The proposed path only prefills the dialog; the file goes to the path the dialog returns,
    // and the closing message names that one.
    EXPECT_EQ(ui::script::dialogs()[0].defaultName, path("proposed.csv"));
    EXPECT_EQ(ui::script::dialogs()[0].filter, "CSVファイル (*.csv)|*.*");
    ASSERT_EQ(ui::script::shown().size(), 1u);
    EXPECT_EQ(ui::script::shown()[0].title, "ファイル出力終了");
    EXPECT_EQ(ui::script::shown()[0].prompt, "ファイルを出力しました\r\nファイル名は " + out + " です");

    // The header override goes out exactly as given.
    ui::script::answerPath(out);
    // The first export has created out.csv, so this second one meets the overwrite question and
    // needs an answer ready.
    ui::script::answer(ui::vbOK);  // replace the file
    dao.FileOut(&g, dialog, QString(), "a,\"b\",c");
    // The quotes in the override are neither doubled nor wrapped, and the data rows follow
    // straight after its CRLF.
    EXPECT_TRUE(testsupport::readBytes(out).startsWith("a,\"b\",c\r\n\"" + QByteArray::fromHex("938c8b9e")));
}

TEST_F(QueryGridTest, FileOutShapesAndRefusals)
{
    sample();
    const QString out = path("out.csv");
    // Cancelled dialog: nothing written, nothing shown.
    ui::script::cancelDialog();
    dao.FileOut(&g, dialog, out, QString());
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_TRUE(ui::script::shown().empty());

    // Existing file and Cancel in the question: untouched.
    testsupport::writeBytes(out, "old");
    ui::script::answerPath(out);
    ui::script::answer(ui::vbCancel);
    dao.FileOut(&g, dialog, out, QString());
    EXPECT_EQ(testsupport::readBytes(out), "old");
    // Only the question was shown: declining it ends the export without a completion message.
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{"指定したファイルはすでに存在します。上書きしてよろしいですか？"});

    // A file that cannot be made.
    ui::script::reset();
    // The parent folder does not exist and FileOut does not create it, so opening the file fails.
    ui::script::answerPath(path("missing/folder/out.csv"));
    dao.FileOut(&g, dialog, out, QString());
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{"ファイルが作れませんでした"});

    // No rows: the header line only. No columns: one empty line per row.
    ui::script::reset();
    g.SetMaxRows(0);
    ui::script::answerPath(path("head.csv"));
    dao.FileOut(&g, dialog, QString(), QString());
    EXPECT_EQ(testsupport::readBytes(path("head.csv")),
              QByteArray::fromHex("2296bc914f222c2289bf8a69222c228be695aa22") + "\r\n");
    g.SetMaxRows(2);
    g.SetMaxCols(0);
    ui::script::answerPath(path("empty.csv"));
    dao.FileOut(&g, dialog, QString(), "H");
    // Three line ends: one for the header line, which stays empty without columns even though H
    // was passed, and one for each of the two rows.
    EXPECT_EQ(testsupport::readBytes(path("empty.csv")), "\r\n\r\n\r\n");
}

TEST_F(QueryGridTest, FileOutReportsALineThatCannotBeWritten)
{
#ifdef __linux__
    // On Linux /dev/full can be opened, but writing to it fails with a full-disk error, which
    // reaches the write failure and not the failure to create the file.
    if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    sample();
    ui::script::answerPath("/dev/full");
    ui::script::answer(ui::vbOK);  // it exists: replace
    dao.FileOut(&g, dialog, QString(), QString());
    const auto prompts = ui::script::prompts();
    // The overwrite question comes first and the write error second, hence index 1 below.
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_TRUE(prompts[1].startsWith("ファイルに書き込めませんでした"));
    // A failed write must not also be announced as a finished export.
    for (const auto& s : ui::script::shown()) EXPECT_NE(s.title, "ファイル出力終了");
#else
    GTEST_SKIP();
#endif
}

// A file there is replaced whole: a copy of it in the trash (through a link: of
// the file the link names, the link kept), its permissions kept; where no trash
// takes it, the one question of a file lost for good follows the overwrite question,
// and いいえ keeps every byte.
TEST_F(QueryGridTest, FileOutKeepsAnEarlierFile)
{
    sample();
    testsupport::OwnTrash ownTrash(appFolder());
    // The output gets a folder of its own, so that listing the folder later shows whether anything
    // was left beside it.
    const QString out = path("out/out.csv");
    const QString kept = path("kept/mine.csv");
    enum class There { Nothing, File, Link };
    struct Case {
        There there;
        std::optional<testsupport::NoTrash> noTrash;
        int answer;  // to the question of a file lost for good, where it is asked
    };
    // An answer of 0 means the second question is not expected: that holds where there is no
    // earlier file or where the trash accepts it. The three cases without a working trash cover
    // both いいえ and はい, and both a plain file and a link.
    const Case cases[] = {{There::Nothing, std::nullopt, 0},
                          {There::File, std::nullopt, 0},
                          {There::Link, std::nullopt, 0},
                          {There::File, testsupport::NoTrash::None, ui::vbNo},
                          {There::Link, testsupport::NoTrash::None, ui::vbYes},
                          {There::File, testsupport::NoTrash::Refusing, ui::vbYes}};
    const QByteArray earlier = "earlier,line\r\nadded by hand\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.there)) + (c.noTrash ? testsupport::NameOf(*c.noTrash) : " trash"));
        // Each case starts from empty folders. The trash is emptied as well, otherwise a copy from
        // an earlier case would be read as this one's.
        for (const char* folder : {"out", "kept", "home/data/Trash"}) QDir(path(folder)).removeRecursively();
        QDir().mkpath(path("out"));
        QDir().mkpath(path("kept"));
        const QString holder = c.there == There::Link ? kept : out;  // the file whose content is replaced
        if (c.there != There::Nothing) {
            ASSERT_TRUE(testsupport::writeBytes(holder, earlier));
            // 0604 is not what a newly created file usually gets (0666 with umask 022 gives 0644),
            // so finding it afterwards shows that the permissions were carried over.
            ASSERT_EQ(::chmod(QFile::encodeName(holder).constData(), 0604), 0);
        }
        if (c.there == There::Link) {
            ASSERT_TRUE(QFile::link(kept, out));
        }
        // Declared inside the loop, so the trash is put out of action for one case only and
        // restored when the pass ends.
        std::optional<testsupport::TrashTakesNothing> away;
        if (c.noTrash) {
            away.emplace(appFolder(), *c.noTrash);
            // Where the blocked trash cannot be set up on this machine, the case is skipped, not
            // failed.
            if (!away->ok()) continue;
        }
        ui::script::reset();
        ui::script::answerPath(out);
        // Answers are queued in the order the questions appear: overwrite first, then permanent
        // loss.
        if (c.there != There::Nothing) ui::script::answer(ui::vbOK);
        if (c.answer) ui::script::answer(c.answer);
        dao.FileOut(&g, dialog, QString(), QString());
        std::vector<QString> prompts;
        if (c.there != There::Nothing)
            prompts.push_back("指定したファイルはすでに存在します。上書きしてよろしいですか？");
        // The question names the path the user chose, which for a link is the link itself and not
        // the file behind it.
        if (c.answer) prompts.push_back(kelst::PermanentDeletionQuestion({out}));
        if (c.answer != ui::vbNo) prompts.push_back("ファイルを出力しました\r\nファイル名は " + out + " です");
        EXPECT_EQ(ui::script::prompts(), prompts);
        // Hidden entries are listed too, so a leftover temporary file would show up here, after a
        // refusal as well.
        EXPECT_EQ(QDir(path("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"out.csv"});
        // Writing through a link must change the target's content; replacing out itself would turn
        // the link into a plain file.
        EXPECT_EQ(QFileInfo(out).isSymLink(), c.there == There::Link);
        if (c.answer == ui::vbNo) {
            EXPECT_EQ(testsupport::readBytes(holder), earlier);
            continue;
        }
        EXPECT_TRUE(testsupport::readBytes(holder).endsWith(",-3,x\ry\r\n"));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(holder).constData(), &st), 0);
        if (c.there != There::Nothing) {
            EXPECT_EQ(st.st_mode & 0777, 0604u);
        }
        // The trashed copy carries the holder's name: out.csv for a plain file, but mine.csv when
        // out is a link to it.
        const QByteArray inTrash =
            testsupport::readBytes(path("home/data/Trash/files/") + QFileInfo(holder).fileName());
        // A copy is expected only if there was an earlier file and the trash worked; otherwise the
        // read gives no bytes.
        EXPECT_EQ(inTrash, c.there != There::Nothing && !c.noTrash ? earlier : QByteArray());
        if (away) {
            EXPECT_TRUE(away->nothingTaken());
        }
    }
}

TEST_F(QueryGridTest, BlockSumsActivationAndRepeats)
{
    g.SetMaxCols(5);
    g.SetMaxRows(3);
    g.SetCol(1);
    // With row -1 the type and decimals apply to the whole of column 1.
    g.SetRow(-1);
    g.SetCellType(grid::kTypeNumber);
    g.SetNumberDecimalPlaces(1);
    g.SetText(1, 1, "12.5");
    g.SetText(1, 2, "13.5");
    // A last row of 0 means the grid's last row, so rows 1 to 3 are summed: 12.5 + 13.5, with the
    // empty third cell adding nothing.
    EXPECT_DOUBLE_EQ(dao.GetBlockSum2(1, 1, 1, 0), 26);
    EXPECT_DOUBLE_EQ(dao.GetBlockSum(1, 1, 1, 0), 26);
    g.SetText(1, 3, "-4");
    EXPECT_DOUBLE_EQ(dao.GetBlockSum2(1, 1, 1, 0), 26);  // a negative shown number adds nothing
    // GetBlockSum does count the negative value: 12.5 + 13.5 - 4 = 22. This is where the two sums
    // differ.
    EXPECT_DOUBLE_EQ(dao.GetBlockSum(1, 1, 1, 0), 22);
    g.SetText(2, 1, "word");
    // Text that is not a number counts as 0.
    EXPECT_DOUBLE_EQ(dao.GetBlockSum(2, 1, 2, 0), 0);
    EXPECT_DOUBLE_EQ(dao.GetBlockSum(3, 1, 1, 0), 0);  // first column beyond the last
    EXPECT_DOUBLE_EQ(dao.GetValue(1, 2), 13.5);

    struct Case {
        int col, row;
        bool fuzzy;
        int activeCol, activeRow;
    };
    // The order matters. Fuzzy calls clamp into the 5 by 3 grid, so 0,0 becomes 1,1 and 9,9
    // becomes 5,3. Without fuzzy an out-of-range cell is ignored, even if only one coordinate is
    // bad, so the last two cases still find the 2,2 set by the third.
    for (const Case c : {Case{0, 0, true, 1, 1}, Case{9, 9, true, 5, 3}, Case{2, 2, false, 2, 2},
                         Case{9, 9, false, 2, 2}, Case{0, 1, false, 2, 2}}) {
        dao.Activate(c.col, c.row, c.fuzzy);
        EXPECT_EQ(g.ActiveCol(), c.activeCol) << c.col << "," << c.row;
        EXPECT_EQ(g.ActiveRow(), c.activeRow) << c.col << "," << c.row;
    }
    EXPECT_EQ(dao.GetActiveCellVal().toText(), "");
    dao.SetActiveCellVal("v");
    // The argument is a column; the row is the active one, still 2 from the loop above.
    EXPECT_EQ(dao.GetActiveRowVal(2).toText(), "v");

    // A, A, B, A, A leaves A, "", B, A, "".
    g.SetMaxRows(5);
    const QStringList col = {"A", "A", "B", "A", "A"};
    for (int r = 1; r <= 5; ++r) g.SetText(4, r, col[r - 1]);
    // Only a value equal to the one directly above it is blanked, so the A after B stays as the
    // start of a new run.
    dao.NoOverlap(4);
    QStringList after;
    for (int r = 1; r <= 5; ++r) after << g.model()->raw(4, r);
    EXPECT_EQ(after, (QStringList{"A", "", "B", "A", ""}));

    // Null as 0; nothing on a grid without rows.
    dao.SetValue(5, 1, 5, 2, vb::Null);
    EXPECT_EQ(g.model()->raw(5, 2), "0");
    // The alignment argument is not the stored number: 3 is stored as 2, and 2 as 0.
    dao.SetHAlign(5, 1, 5, 1, 3);
    EXPECT_EQ(g.model()->style(5, 1).hAlign, 2);
    dao.SetHAlign(5, 1, 5, 1, 2);
    EXPECT_EQ(g.model()->style(5, 1).hAlign, 0);
    // The block members must leave block mode off, or later single-cell settings on the grid would
    // hit a whole block.
    EXPECT_FALSE(g.BlockMode());
    grid::SpreadGrid empty;
    empty.SetMaxCols(2);
    dao.Spread = &empty;
    // An end of 0,0 means the last column and row; with no rows there is nothing to fill, and no
    // row may be added.
    dao.SetText(1, 1, 0, 0, "x");
    EXPECT_EQ(empty.MaxRows(), 0);
    // Without an active cell the value is Null, unlike the empty text of an existing blank cell.
    EXPECT_TRUE(dao.GetActiveCellVal().isNull());
}

TEST_F(QueryGridTest, RowsMoveUpAndDown)
{
    g.SetMaxCols(2);
    g.SetMaxRows(3);
    for (int r = 1; r <= 3; ++r) {
        g.SetText(1, r, QStringLiteral("r%1").arg(r));
        // The line break inside the cell would split the row if a move passed its cells along as
        // delimited text.
        g.SetText(2, r, QStringLiteral("line\r\n%1").arg(r));
    }
    g.SetCol(1);
    g.SetRow(-1);
    g.SetLock(true);  // a locked key column moves too
    auto order = [&] {
        QStringList s;
        for (int r = 1; r <= g.MaxRows(); ++r) s << g.model()->raw(1, r);
        return s;
    };
    // The first row cannot go up nor the last one down; both calls leave the order alone.
    dao.MoveUpRow(1);
    dao.MoveDownRow(3);
    EXPECT_EQ(order(), (QStringList{"r1", "r2", "r3"}));
    dao.MoveUpRow(2);
    EXPECT_EQ(order(), (QStringList{"r2", "r1", "r3"}));
    EXPECT_EQ(g.model()->raw(2, 1), "line\r\n2");
    // The active cell follows the moved row, here from 2 to 1, so a repeated move acts on the same
    // record.
    EXPECT_EQ(g.ActiveRow(), 1);
    EXPECT_EQ(g.MaxRows(), 3);
    dao.MoveDownRow(2);
    EXPECT_EQ(order(), (QStringList{"r2", "r3", "r1"}));
    EXPECT_EQ(g.ActiveRow(), 3);
    // The blank row takes position 2 and pushes r3 and r1 down, making four rows.
    dao.InsertRow(2);
    EXPECT_EQ(order(), (QStringList{"r2", "", "r3", "r1"}));
    dao.DeleteRow(0);  // the active row, 3
    EXPECT_EQ(order(), (QStringList{"r2", "", "r1"}));
    // A position beyond the last row is ignored and does not extend the grid.
    dao.InsertRow(9);
    EXPECT_EQ(g.MaxRows(), 3);
}

}  // namespace

namespace {

// Fixture for filling the grid from a query, over a small database built anew for each test: one
// record with values in all fields, and one with Null in the number, text and memo fields.
class QueryFillTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        using namespace jet;
        db = CreateDatabase(path("q.MDB"));
        TableDef t{"表", {}, {}};
        t.Fields = {{"価格", dbDouble, 0, false, false, ""},  {"名称", dbText, 20, true, false, ""},
                    {"件数", dbInteger, 0, false, false, ""}, {"区分", dbByte, 0, false, false, ""},
                    {"可否", dbBoolean, 0, false, false, ""}, {"連番", 17, 0, false, false, ""},
                    {"備考", dbMemo, 0, true, false, ""}};
        db->CreateTable(t);
        db->Execute(
            "INSERT INTO 表 (価格, 名称, 件数, 区分, 可否, 連番, 備考) VALUES (1234.567, '東', 3, 7, True, 5, 'm')",
            dbFailOnError);
        db->Execute(
            "INSERT INTO 表 (価格, 名称, 件数, 区分, 可否, 連番, 備考) VALUES (Null, Null, 1, 2, False, 6, Null)",
            dbFailOnError);
        dao.Spread = &g;
        dao.obDB = db.get();
    }
    // The fixture keeps the database alive; dao gets only a plain pointer to it, so db is declared
    // first and destroyed last.
    jet::DatabasePtr db;
    grid::SpreadGrid g;
    ClaSpreadWithDAO dao;
};

TEST_F(QueryFillTest, ColumnsAreTypedFromTheQueryFields)
{
    // The aliases carry the column layout: the first three characters are a prefix holding the
    // decimal places, and the rest is the heading. A02価格 gives 価格 with 2 places. DESC puts the
    // filled record (件数 3) in row 1 and the one with Nulls in row 2.
    const int rows = dao.ListSqlRecord(
        "SELECT 価格 AS A02価格, 名称 AS B00名称, 件数 AS C件数, 区分 AS D01区分値, 可否 AS E01可否, "
        "連番 AS F01連番, 備考 AS AB, 価格 AS XYZ単価 FROM 表 ORDER BY 件数 DESC",
        false);
    ASSERT_EQ(rows, 2);
    EXPECT_EQ(g.MaxRows(), 2);
    ASSERT_EQ(g.MaxCols(), 8);
    QStringList heads;
    for (int c = 1; c <= 8; ++c) heads << g.model()->raw(c, 0);
    // C件数 and AB are no longer than the prefix, so their headings come out empty.
    EXPECT_EQ(heads, (QStringList{"価格", "名称", "", "区分値", "可否", "連番", "", "単価"}));
    struct Expect {
        int type, places;
    };
    // A places value of -1 marks an edit column, checked for its maximum length instead. The byte
    // and boolean fields become edit columns despite their digits, and XYZ holds no number, so it
    // gets 0 places.
    const Expect want[] = {{grid::kTypeFloat, 2}, {grid::kTypeEdit, -1}, {grid::kTypeFloat, 0}, {grid::kTypeEdit, -1},
                           {grid::kTypeEdit, -1}, {grid::kTypeFloat, 1}, {grid::kTypeEdit, -1}, {grid::kTypeFloat, 0}};
    for (int c = 1; c <= 8; ++c) {
        const grid::CellStyle& s = g.model()->style(c, 1);
        EXPECT_EQ(s.type, want[c - 1].type) << c;
        if (want[c - 1].places >= 0) {
            EXPECT_EQ(s.decimalPlaces, want[c - 1].places) << c;
        } else EXPECT_EQ(s.maxLength, 9999) << c;
    }
    // The stored text is already rounded to the column's places: 1234.567 becomes 1234.57 here and
    // 1235 in column 8, which has none.
    EXPECT_EQ(g.model()->raw(1, 1), "1234.57");
    EXPECT_EQ(g.model()->raw(2, 1), "東");
    EXPECT_EQ(g.model()->raw(4, 1), "7");
    // Null is an empty cell, number and text alike.
    EXPECT_EQ(g.model()->raw(1, 2), "");
    EXPECT_EQ(g.model()->raw(2, 2), "");
    EXPECT_EQ(g.model()->raw(7, 2), "");
    EXPECT_EQ(g.model()->raw(8, 1), "1235");
    // Drawing must be on again once the fill is done, otherwise the grid would stay frozen on
    // screen.
    EXPECT_TRUE(g.ReDraw());
}

TEST_F(QueryFillTest, EmptyFailingAndRowlessQueries)
{
    dao.ListSqlRecord("SELECT 名称 AS X00名前, 件数 AS X00件数 FROM 表", true);
    ASSERT_EQ(g.MaxCols(), 2);
    EXPECT_GT(g.ColWidth(1), 0);
    EXPECT_EQ(dao.ListSqlRecord("", false), 0);
    EXPECT_EQ(g.MaxRows(), 0);
    // A query that fails returns 0 and empties the grid; no exception reaches the caller.
    EXPECT_EQ(dao.ListSqlRecord("SELECT nonsense FROM 無い表", false), 0);
    EXPECT_EQ(g.MaxRows(), 0);
    // Fills the grid again, so that the next query has rows to clear and headings to keep.
    dao.ListSqlRecord("SELECT 名称 AS X00名前, 件数 AS X00件数 FROM 表", false);
    EXPECT_EQ(dao.ListSqlRecord("SELECT 価格 AS X00価格 FROM 表 WHERE 件数 > 100", false), 0);
    EXPECT_EQ(g.MaxRows(), 0);
    // A query without records removes the rows but leaves the previous columns and headings, so
    // there are still two columns and not the single 価格.
    EXPECT_EQ(g.MaxCols(), 2);
    EXPECT_EQ(g.model()->raw(1, 0), "名前");
    // Without a database the call returns 0 instead of using the null pointer.
    dao.obDB = nullptr;
    EXPECT_EQ(dao.ListSqlRecord("SELECT 名称 FROM 表", false), 0);
}

TEST_F(QueryFillTest, ColumnWidthsFitTheirTexts)
{
    dao.ListSqlRecord("SELECT 名称 AS X00名前, 件数 AS X00件数 FROM 表", false);
    g.SetText(1, 1, vb::Variant(QStringLiteral("とても長い名称のテキストです")));
    // Both columns start too narrow, so any widening comes from the calls below.
    g.SetColWidth(1, 2);
    g.SetColWidth(2, 2);
    dao.ColWidthOptimaize(1);
    // Wide enough for the text and the cell's margins, in the grid's own font.
    EXPECT_GE(g.ColWidth(1) * g.charPixels(),
              g.fontMetrics().horizontalAdvance(QStringLiteral("とても長い名称のテキストです")) + 6);
    // Naming a column leaves the others as they were; 0, used next, means all columns.
    EXPECT_DOUBLE_EQ(g.ColWidth(2), 2);
    dao.ColWidthOptimaize(0);
    EXPECT_GT(g.ColWidth(2), 2);
    // The upper bound shows that column 2 is fitted to its own short texts and not to the long one
    // in column 1.
    EXPECT_LT(g.ColWidth(2), 20);
}

}  // namespace

}  // namespace cla_spread_with_dao_test
