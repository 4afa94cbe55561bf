/*
 * Exercises the window that lists the data files, from loading to copying, deleting, rebuilding,
 * searching and repairing. A test plants its starting state, usually a list database and numbered
 * data folders, then opens the window and runs one command on it. Answers to message boxes are
 * queued before the call that asks, and handlers for modal windows are set beforehand too, because
 * the call returns only when the box or window is done. Results are compared in up to three places
 * that must agree: the grid's cells, the rows of the list database and the files on disk. Where a
 * test compares the prompts of one command, it first resets the script, so that the questions of
 * the opening do not count.
 */
#include "grid_cells.h"
#include "no_trash.h"
#include "old_edition.h"
#include "shell_fixture.h"

#include "common/settings_files.h"
#include "data/database_creators.h"
#include "data/schema_version.h"
#include "data/upgrade.h"
#include "maintenance/KAN_COPY.h"
#include "platform/fs/path.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>

#include "grid/FrmFind.h"
#include "platform/ui/file_dialog.h"

#include <unistd.h>

namespace file_list_test {

using testsupport::cellText;

namespace {

using ListRow = shellfixture::ShellTest::ListRow;

// Adds to the shell fixture the opening of the list and a set of user files that a rebuild has to
// leave alone. The two look-alike helpers belong together: plant before the rebuild, compare after
// it.
class FileListTest : public shellfixture::ShellTest {
protected:
    // A list shown and activated, the default-prefecture question answered No.
    kl_file* showList(int number = 0)
    {
        // Queued before Open, which asks while it loads. Answers are used in the order they were
        // queued, so a test that expects an earlier question queues its answers before calling
        // showList, and this No comes after them.
        ui::script::answer(ui::vbNo);
        return kl_file::Open(number);
    }
    // The default content serves the tests that only ask whether the file is there; where a copy
    // or a kept file is to be told apart, the test passes bytes of its own.
    static bool writeFile(const QString& p, const QByteArray& bytes = "x") { return testsupport::writeBytes(p, bytes); }

    // Files of the user's in the data folder that look like a rebuild's work file: the
    // fixed name rebuilds once built under, a six-letter word or a date after the
    // list's name. Each holds its own name.
    const QStringList lookAlikes{"~kl_FILE_new.MDB",        "kl_FILE.MDB.new",     ".kl_FILE.MDB.backup",
                                 ".kl_FILE.MDB.before",     ".kl_FILE.MDB.202412", ".kl_FILE.MDB.backup-journal",
                                 "~kl_FILE_new.MDB-journal"};
    // An ASSERT in a helper leaves only the helper: a failed write marks the test as failed, but
    // the calling test runs on.
    void plantLookAlikes() const
    {
        // The content names the file it belongs to, so a file overwritten or exchanged with
        // another shows as well as one that is gone.
        for (const QString& own : lookAlikes)
            ASSERT_TRUE(writeFile(dataFolder() + u'/' + own, "the user's " + own.toUtf8()));
    }
    // Every one as it was, and nothing else of a work file's look beside the list.
    void expectLookAlikesAlone() const
    {
        // First the content of each planted file, then the listing below, which finds what the
        // rebuild left over. Neither check covers the other.
        for (const QString& own : lookAlikes)
            EXPECT_EQ(testsupport::readBytes(dataFolder() + u'/' + own), "the user's " + own.toUtf8())
                << own.toStdString();
        // The patterns take in the list, names with something after .MDB, and dot files, which
        // need the Hidden flag to be listed. Kelst.ini matches none of them and data folders are
        // kept out by Files, so neither disturbs the comparison.
        QStringList there =
            QDir(dataFolder())
                .entryList({"*.MDB", "*.MDB.*", "*.MDB-*", ".*"}, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        // The list itself is expected there, since a rebuild replaces it or keeps it; what remains
        // must be the user's files alone.
        there.removeAll(QStringLiteral("kl_FILE.MDB"));
        QStringList expected = lookAlikes;
        expected.sort();
        // Both sides are sorted by the same rule, because the order of a folder listing need not
        // be the order in which the names are declared.
        there.sort();
        EXPECT_EQ(there, expected);
    }
};

// Row 0 of the list database is no data file: its title field holds the number last used, with a
// leading blank. Loading reads it into CurrentDataFileNumber and unloading writes it back.
TEST_F(FileListTest, RowZeroKeepsTheLastNumberAndSelectsItsRow)
{
    // current is the number the program holds, active the row the grid selects. They part in the
    // last case: 301 stays the current number, but there is no such row, so row 1 is selected.
    // Without a row 0 both are 1.
    struct Case {
        const char* what;
        std::vector<ListRow> rows;
        int current;
        int active;
    } cases[] = {
        {"row 0 holds 12", {{0, "", 0, " 12", ""}, {3, "令和", 9, "北", "甲"}, {12, "令和", 0, "東部", "乙"}}, 12, 12},
        {"no row 0", {{3, "令和", 9, "北", "甲"}}, 1, 1},
        {"row 0 beyond the grid", {{0, "", 0, " 301", ""}}, 301, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeList(c.rows);
        kl_file* list = showList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(kelst::State().CurrentDataFileNumber, c.current);
        EXPECT_EQ(list->vaSpread1->ActiveRow(), c.active);
        list->Unload();
        // Runs what the unloading has deferred, so that the window is really gone before Loaded is
        // asked and before the next round opens a new one.
        flush();
        EXPECT_EQ(kl_file::Loaded(), nullptr);
        // Field 3, counted from 0, of the first row is the stored number. For the list that had no
        // row 0 this also shows that unloading adds one: its first row was 3, and now it is the
        // row holding " 1".
        EXPECT_EQ(listRows().front().section(u'|', 3, 3), QStringLiteral(" %1").arg(c.current));
    }
    // The grid shows a year only when it is not 0.
    makeList({{3, "令和", 9, "北", "甲"}, {12, "令和", 0, "東部", "乙"}});
    // cellText takes the column before the row. Row 3 has the year 9 and shows it; row 12 has 0
    // and shows an empty cell, while its other columns are filled.
    kl_file* list = showList();
    EXPECT_EQ(cellText(list->vaSpread1, 2, 3), QStringLiteral("9"));
    EXPECT_EQ(cellText(list->vaSpread1, 2, 12), QString());
    EXPECT_EQ(cellText(list->vaSpread1, 3, 12), QStringLiteral("東部"));
    EXPECT_EQ(cellText(list->vaSpread1, 4, 12), QStringLiteral("乙"));
}

// No list is planted here, so opening has to create the file itself. The prefecture line is then
// checked without a code and with one.
TEST_F(FileListTest, MissingListIsCreatedAndPrefectureLineHasTwoForms)
{
    kl_file* list = showList();
    EXPECT_TRUE(QFileInfo::exists(listFile()));
    EXPECT_EQ(list->LabelKen->text(), QStringLiteral("規定県コード：未設定"));
    EXPECT_EQ(ui::script::prompts().front(),
              QStringLiteral("【規定県コード】が未設定です。\r\n\r\nこのまま『規定情報設定』を行いますか？\r\n"));
    // Set directly in the shared state, so the label changes only when Disp_SET reads it again.
    // The code is padded to two digits: 9 becomes [09].
    kelst::State().DefaultPrefectureCode = 9;
    kelst::State().DefaultPrefectureName = QStringLiteral("栃木県");
    list->Disp_SET();
    EXPECT_EQ(list->LabelKen->text(), QStringLiteral("規定県コード：[09]栃木県"));
}

// A number passed to Open asks for that data file at once, while 0 only shows the list. With -1
// the list window still comes up, but WasOpened stays false and no main window exists.
TEST_F(FileListTest, OpeningANumberBelowOneBeepsAndOpensNothing)
{
    makeList({});
    kl_file* list = showList(-1);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->WasOpened());
    EXPECT_EQ(kl_main::Loaded(), nullptr);
}

// The source of a copy is the grid's active row, the target is the argument. The copy merges
// folders: files of the same name would come from the source, files only the target has remain,
// and the target's list row is replaced whole.
TEST_F(FileListTest, CopyOntoARowBringsItsFilesKeepsTheTargetsOwnAndReplacesTheRow)
{
    makeList({{3, "令和", 0, "北", "甲"}, {8, "平成", 30, "旧", "丙"}});
    ASSERT_TRUE(writeFile(folderOf(3) + "/kl_01.MDB", "src-db"));
    ASSERT_TRUE(writeFile(folderOf(3) + "/memo.txt", "src"));
    ASSERT_TRUE(writeFile(folderOf(8) + "/old.txt", "old"));
    ASSERT_TRUE(writeFile(folderOf(8) + "/sub/keep.txt", "keep"));
    kl_file* list = showList();
    // Column and row only address a cell; the action makes it the active one, which
    // CopyDataFileToRow takes as its source.
    list->vaSpread1->SetCol(1);
    list->vaSpread1->SetRow(3);
    list->vaSpread1->Action(grid::kActionActiveCell);
    ui::script::reset();
    ui::script::answer(ui::vbOK);
    list->CopyDataFileToRow(8);
    EXPECT_EQ(ui::script::prompts(),
              (std::vector<QString>{QStringLiteral("3行目のデーターを8行目にデーターを複写しても良いですか？"),
                                    QStringLiteral("複写が完了しました！")}));
    // A file only the target held stays beside the copied ones.
    EXPECT_EQ(QDir(folderOf(8)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"kl_01.MDB", "memo.txt", "old.txt", "sub"}));
    EXPECT_EQ(testsupport::readBytes(folderOf(8) + "/old.txt"), QByteArray("old"));
    EXPECT_EQ(testsupport::readBytes(folderOf(8) + "/kl_01.MDB"), QByteArray("src-db"));
    // Hidden entries are listed too, so a work folder left beside the data folders by the copy
    // would be found.
    EXPECT_EQ(QDir(dataFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"0003", "0008", "kl_FILE.MDB"}));
    // The copy makes its target the current data file, which is why the unloading below stores "
    // 8" in row 0.
    EXPECT_EQ(kelst::State().CurrentDataFileNumber, 8);
    EXPECT_EQ(cellText(list->vaSpread1, 2, 8), QStringLiteral("0"));  // the year as copied, 0 included
    EXPECT_EQ(cellText(list->vaSpread1, 3, 8), QStringLiteral("北"));
    list->Unload();
    flush();
    // Row 8 now has all of row 3's fields, the year going from 30 to 0, and row 3 is unchanged.
    // Row 0 was added on unloading with only its number set; its other fields are null.
    EXPECT_EQ(listRows(), (QStringList{"0|null|null| 8|null", "3|令和|0|北|甲", "8|令和|0|北|甲"}));
}

TEST_F(FileListTest, FailedCopyLeavesTheTargetAsItWas)
{
    makeList({{3, "令和", 9, "北", "甲"}, {8, "平成", 30, "旧", "丙"}});
    ASSERT_TRUE(writeFile(folderOf(3) + "/memo.txt", "src"));
    // A file that cannot be read stops the copy.
    ASSERT_TRUE(QFile::link(folderOf(3) + "/gone.MDB", folderOf(3) + "/broken.MDB"));
    ASSERT_TRUE(writeFile(folderOf(8) + "/old.txt", "old"));
    kl_file* list = showList();
    list->vaSpread1->SetCol(1);
    list->vaSpread1->SetRow(3);
    list->vaSpread1->Action(grid::kActionActiveCell);
    ui::script::reset();
    ui::script::answer(ui::vbOK);
    list->CopyDataFileToRow(8);
    const auto prompts = ui::script::prompts();
    // The question and one message of failure. The wording of the second is left open; it must
    // only not be the one that reports completion.
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_NE(prompts[1], QStringLiteral("複写が完了しました！"));
    // memo.txt could be read, yet it must not appear in the target: a copy that fails on one file
    // brings none of them.
    EXPECT_EQ(QDir(folderOf(8)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"old.txt"});
    EXPECT_EQ(QDir(dataFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"0003", "0008", "kl_FILE.MDB"}));
    // The row must not run ahead of the files: grid and database both still describe the old data
    // file 8.
    EXPECT_EQ(cellText(list->vaSpread1, 3, 8), QStringLiteral("旧"));
    EXPECT_EQ(listRows().last(), QStringLiteral("8|平成|30|旧|丙"));

    // Onto itself: a beep, no question.
    ui::script::reset();
    // Row 3 is still the active cell after the failed copy, so here source and target are the same
    // number.
    list->CopyDataFileToRow(3);
    EXPECT_TRUE(ui::script::prompts().empty());
}

TEST_F(FileListTest, DeleteMovesTheFolderToTheTrashAndEmptiesTheRow)
{
    makeList({{5, "令和", 9, "五", "甲"}});
    ASSERT_TRUE(writeFile(folderOf(5) + "/kl_01.MDB"));
    kl_file* list = showList();
    // Set to a number other than the deleted one, to show that deleting row 5 does not move the
    // current number.
    kelst::State().CurrentDataFileNumber = 2;
    ui::script::reset();
    ui::script::answer(ui::vbCancel);
    list->DeleteDataFile(5);
    // After Cancel the folder still stands. The same call is then repeated with OK, so both
    // answers are tried on one data file.
    EXPECT_TRUE(QFileInfo(folderOf(5)).isDir());
    ui::script::answer(ui::vbOK);
    list->DeleteDataFile(5);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("5行目のデーターを全て削除しても良いですか？"));
    EXPECT_FALSE(QFileInfo::exists(folderOf(5)));
    // The folder goes to the trash whole and under its own name, so the user can bring it back.
    EXPECT_TRUE(QFileInfo(path("home/data/Trash/files/0005/kl_01.MDB")).isFile());
    // The row itself stays, with empty texts and the year 0. These are empty strings, not nulls,
    // which listRows would print as null.
    EXPECT_EQ(listRows(), QStringList{"5||0||"});
    EXPECT_EQ(cellText(list->vaSpread1, 3, 5), QString());
    EXPECT_EQ(kelst::State().CurrentDataFileNumber, 2);
}

// Where no trash can take the data file's folder, it goes for good only when the
// user agrees; No keeps the folder and its row.
TEST_F(FileListTest, DeleteWithoutATrashIsAskedFirst)
{
    makeList({{5, "令和", 9, "五", "甲"}});
    ASSERT_TRUE(writeFile(folderOf(5) + "/kl_01.MDB", "site records"));
    // A plain file stands where the data home would need a folder, so no trash can be created
    // below it.
    ASSERT_TRUE(writeFile(path("blocked"), "x"));
    qputenv("XDG_DATA_HOME", path("blocked/data").toLocal8Bit());
    // The expected question names the folder by its resolved path, so the test has to resolve it
    // in the same way.
    const QString permanent = testsupport::permanentDeletionQuestion({fs::resolve(folderOf(5))});
    kl_file* list = showList();
    ui::script::reset();
    // Two questions, two answers: OK agrees to the deletion, No refuses to have it done for good.
    // The second round below answers Yes and loses the folder.
    ui::script::answer(ui::vbOK);
    ui::script::answer(ui::vbNo);
    list->DeleteDataFile(5);
    EXPECT_EQ(ui::script::prompts(),
              (std::vector<QString>{QStringLiteral("5行目のデーターを全て削除しても良いですか？"), permanent}));
    EXPECT_EQ(testsupport::readBytes(folderOf(5) + "/kl_01.MDB"), QByteArray("site records"));
    EXPECT_EQ(listRows(), QStringList{"5|令和|9|五|甲"});
    ui::script::reset();
    ui::script::answer(ui::vbOK);
    ui::script::answer(ui::vbYes);
    list->DeleteDataFile(5);
    EXPECT_FALSE(QFileInfo::exists(folderOf(5)));
    EXPECT_EQ(listRows(), QStringList{"5||0||"});
}

TEST_F(FileListTest, DeleteThatCannotRemoveTheFolderKeepsTheRow)
{
    makeList({{5, "令和", 9, "五", "甲"}});
    ASSERT_TRUE(writeFile(folderOf(5) + "/kl_01.MDB"));
    const QString folder = folderOf(5);
    // The immutable flag stops the folder from being renamed, removed or changed. Setting it takes
    // the right to do so and a file system that knows the flag; where the command fails, the test
    // is skipped.
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) != 0)
        GTEST_SKIP() << "this file system cannot make a folder undeletable";
    kl_file* list = showList();
    ui::script::reset();
    ui::script::answer(ui::vbOK);
    // The folder can go nowhere, the trash included: that is said at once, naming it
    // and why, with no question of deleting it for good.
    list->DeleteDataFile(5);
    // Cleared before the first ASSERT, which would leave the test at once and the folder
    // undeletable for the clean-up.
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
    ASSERT_EQ(ui::script::prompts().size(), 2u);
    EXPECT_EQ(ui::script::prompts()[1], QStringLiteral("データーフォルダを削除できませんでした。\r\n") +
                                            QDir::toNativeSeparators(fs::resolve(folder)) +
                                            QStringLiteral("：変更も削除もできないように設定されています。"));
    EXPECT_TRUE(QFileInfo(folder + "/kl_01.MDB").isFile());
    // The folder is still there, so its row has to be as well; an emptied row would hide data that
    // exists.
    EXPECT_EQ(listRows(), QStringList{"5|令和|9|五|甲"});
    EXPECT_EQ(cellText(list->vaSpread1, 3, 5), QStringLiteral("五"));
}

// Makes a data folder whose kl_01.MDB holds one title record, the source a rebuild reads. The
// database comes from the program's own creator, so its tables are those the program expects.
void makeTitle(const QString& folder, bool withFirstPage, const QString& title, const QString& era, double year,
               const QString& appraiser)
{
    QDir().mkpath(folder);
    jet::DatabasePtr slot;
    kelst::CreateHeaderDatabase(0, folder + "/kl_01.MDB", slot);
    // Lets go of the creator's handle before the file is opened a second time.
    slot.reset();
    auto db = jet::OpenDatabase(folder + "/kl_01.MDB");
    auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
    rs->AddNew();
    // A rebuild takes the title from the record of page 1. With withFirstPage false the only
    // record is page 2, and the data file counts as having no title.
    rs->SetValue(QStringLiteral("頁番号"), vb::Variant(withFirstPage ? 1.0 : 2.0));
    rs->SetValue(QStringLiteral("タイトル"), vb::Variant(title));
    rs->SetValue(QStringLiteral("価格時点"), vb::Variant(era));
    rs->SetValue(QStringLiteral("価格年"), vb::Variant(year));
    rs->SetValue(QStringLiteral("担当不動産鑑定士"), vb::Variant(appraiser));
    rs->Update();
    // The recordset is released before its database is closed.
    rs.reset();
    db->Close();
}

// The new list comes from the folders alone. Folder 3 gives a row with trailing blanks cut and
// leading ones kept, folder 5 has no first page and gives none, and folder 300 shows that the last
// row is reached. Rows 0 and 9 of the old list vanish, since no title record stands behind them.
TEST_F(FileListTest, RebuildMakesTheListFromTitleRecords)
{
    makeList({{0, "", 0, " 7", ""}, {3, "x", 1, "old", "old"}, {9, "x", 1, "stale", "x"}});
    makeTitle(folderOf(3), true, QStringLiteral("  東部  "), QStringLiteral("令和"), 9, QStringLiteral("甲 "));
    makeTitle(folderOf(5), false, QStringLiteral("頁なし"), QStringLiteral("令和"), 9, QString());
    makeTitle(folderOf(300), true, QStringLiteral("末"), QStringLiteral("平成"), 0, QString());
    ASSERT_TRUE(writeFile(folderOf(3) + "/work.txt"));
    plantLookAlikes();
    kl_file* list = showList();
    ui::script::reset();
    ui::script::answer(ui::vbYes);
    list->ZpfReMake_KL_FILE();
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("処理は終了しました。"));
    EXPECT_EQ(listRows(), (QStringList{"3|令和|9|  東部|甲", "300|平成|0|末|"}));
    // The rebuild also clears work.txt out of the data folder.
    EXPECT_FALSE(QFileInfo::exists(folderOf(3) + "/work.txt"));
    // Was 7, from the old row 0; after a rebuild the current number starts again at 1.
    EXPECT_EQ(kelst::State().CurrentDataFileNumber, 1);
    EXPECT_EQ(cellText(list->vaSpread1, 3, 9), QString());
    EXPECT_EQ(cellText(list->vaSpread1, 3, 3), QStringLiteral("  東部"));
    expectLookAlikesAlone();
}

// The list is the program's own, made again from the title records of the data
// files: where no trash can take the old list (none there, or one that stands but
// takes nothing), the rebuild asks nothing beyond its own question and replaces it.
TEST_F(FileListTest, RebuildWithoutATrashAsksNothingMoreOfTheOldList)
{
    makeTitle(folderOf(3), true, QStringLiteral("東部"), QStringLiteral("令和"), 9, QStringLiteral("甲"));
    for (const testsupport::NoTrash how :
         {testsupport::NoTrash::None, testsupport::NoTrash::Refusing, testsupport::NoTrash::RefusingLate}) {
        SCOPED_TRACE(testsupport::NameOf(how));
        // Planted anew in each round, because the round before has replaced the list with the
        // rebuilt one.
        makeList({{3, "x", 1, "old", "old"}});
        testsupport::TrashTakesNothing away(appFolder(), how);
        // Where this kind of missing trash cannot be set up on the machine, the round is passed
        // over and does not fail.
        if (!away.ok()) continue;
        kl_file* list = showList();
        ui::script::reset();
        ui::script::answer(ui::vbYes);
        list->ZpfReMake_KL_FILE();
        EXPECT_EQ(ui::script::prompts(),
                  (std::vector<QString>{QStringLiteral("ファイル選択のタイトルを再構築します。\r\nよろしいですか？"),
                                        QStringLiteral("処理は終了しました。")}));
        EXPECT_EQ(listRows(), QStringList{"3|令和|9|東部|甲"});
        EXPECT_TRUE(away.nothingTaken());
    }
}

TEST_F(FileListTest, ListsMadeHereCarryTheirStampSoNoStartRebuildsThem)
{
    const QString ini = dataFolder() + "/Kelst.ini";
    kl_file* list = showList();
    EXPECT_EQ(stamps::ReadDatabaseVersion(dataFolder(), "KL_FILE.MDB"), stamps::ProgramSchemaStamp());
    // The bytes are kept to show that the upgrade leaves a stamped list alone: it returns 0 and
    // the file stays the same to the byte.
    const QByteArray made = testsupport::readBytes(listFile());
    EXPECT_EQ(kelst::UpgradeDatabaseFile(nullptr, 0, QStringLiteral("KL_FILE.MDB"), QStringLiteral("20040825")), 0);
    EXPECT_EQ(testsupport::readBytes(listFile()), made);
    // The list rebuilt from the title records is stamped as well.
    ZkGlobal::WriteIniString("kl_FILE.MDB", "Ver", ini, "20000101");
    ui::script::reset();
    ui::script::answer(ui::vbYes);
    list->ZpfReMake_KL_FILE();
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("処理は終了しました。"));
    EXPECT_EQ(stamps::ReadDatabaseVersion(dataFolder(), "KL_FILE.MDB"), stamps::ProgramSchemaStamp());
}

TEST_F(FileListTest, RebuildThatCannotBuildKeepsTheOldList)
{
    // Folder 4 has a good title and folder 5 an unreadable one. One failure gives up the whole
    // rebuild: the title of folder 4 does not reach the list either, and the old row 3 stays in
    // file and grid.
    makeList({{3, "x", 1, "old", "old"}});
    makeTitle(folderOf(4), true, QStringLiteral("新"), QStringLiteral("令和"), 9, QString());
    // A title file that opens but holds no title table ends the rebuild.
    QDir().mkpath(folderOf(5));
    jet::CreateDatabase(folderOf(5) + "/kl_01.MDB")->Close();
    plantLookAlikes();
    kl_file* list = showList();
    ui::script::reset();
    ui::script::answer(ui::vbYes);
    list->ZpfReMake_KL_FILE();
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("ファイル選択のタイトルを再構築できませんでした。"));
    EXPECT_EQ(listRows(), QStringList{"3|x|1|old|old"});
    EXPECT_EQ(cellText(list->vaSpread1, 3, 3), QStringLiteral("old"));
    expectLookAlikesAlone();

    // No means nothing.
    ui::script::reset();
    ui::script::answer(ui::vbNo);
    list->ZpfReMake_KL_FILE();
    EXPECT_EQ(ui::script::prompts().size(), 1u);
}

// The search leaves the start cell, walks in one direction and wraps at the ends of the grid, rows
// 1 and 300, until it is back. A hit becomes the active cell; a miss leaves the active row and
// says so in one box.
TEST_F(FileListTest, TitleSearchWalk)
{
    makeList({{1, "", 0, "北", ""},
              {10, "令和", 9, "中央", "鈴木"},
              {11, "平成", 9, "南部北", "北野"},
              {299, "", 0, "北端", ""}});
    kl_file* list = showList();
    // direction is 1 for down and 0 for up; area is 0 for the title column and 1 for the whole
    // grid; match is 0 for a part of the cell and 1 for all of it. Whole grid down from column 3
    // of row 10 goes to column 4, then to column 1 of row 11. Up from column 3 of row 11 it takes
    // columns 2 and 1, then column 4 of row 10.
    struct Case {
        const char* what;
        int startRow;
        int direction;
        int area;
        int match;
        const char* text;
        int col, row;  // 0, 0: not found
    } cases[] = {
        {"title column down", 10, 1, 0, 0, "北", 3, 11},
        {"title column up wraps at row 1", 10, 0, 0, 0, "北", 3, 1},
        {"down from 300 wraps to row 1", 300, 1, 0, 0, "北", 3, 1},
        {"up from 1 wraps to 300", 1, 0, 0, 0, "北", 3, 299},
        {"whole cell", 10, 1, 0, 1, "北端", 3, 299},
        {"whole cell finds no part", 10, 1, 0, 1, "北", 3, 1},
        {"whole grid down tests column 4 first", 10, 1, 1, 0, "鈴", 4, 10},
        {"whole grid down wraps at column 4", 10, 1, 1, 0, "平成", 1, 11},
        {"whole grid up tests columns 2 and 1", 11, 0, 1, 0, "令和", 1, 10},
        {"whole grid up from column 1 to the row above", 11, 0, 1, 0, "鈴木", 4, 10},
        {"letter case counts", 10, 1, 0, 0, "ＸＸ", 0, 0},
        {"start cell is never tested", 10, 1, 0, 1, "中央", 0, 0},
        {"other match value finds nothing", 10, 1, 0, 2, "北", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts in the title column. The active cell has to be set again because a hit
        // in the case before has moved it.
        list->vaSpread1->SetCol(3);
        list->vaSpread1->SetRow(c.startRow);
        list->vaSpread1->Action(grid::kActionActiveCell);
        ui::script::reset();
        const bool found = list->SearchFrom(c.direction, c.area, c.match, QString::fromUtf8(c.text));
        EXPECT_EQ(found, c.col != 0);
        if (c.col != 0) {
            EXPECT_EQ(list->vaSpread1->ActiveCol(), c.col);
            EXPECT_EQ(list->vaSpread1->ActiveRow(), c.row);
            EXPECT_TRUE(ui::script::prompts().empty());
        } else {
            EXPECT_EQ(list->vaSpread1->ActiveRow(), c.startRow);
            EXPECT_EQ(ui::script::prompts(),
                      std::vector<QString>{QStringLiteral("検索文字列は見付かりませんでした。")});
        }
    }
}

// The panel's file name, place and visibility are set by separate calls, as an upgrade would make
// them while the list is on screen. The window must be shown, since a child widget is visible only
// when its parents are.
TEST_F(FileListTest, UpgradeShowsTheFileInTheConversionPanel)
{
    kl_file* list = showList();
    // Gives the window a known size that holds the position set below.
    list->resize(800, 600);
    list->SetFileNameLabel(QStringLiteral("kl_013_h.MDB"));
    list->SetPanelPosition(100, 50);
    list->SetPanelVisible(true);
    EXPECT_TRUE(list->SSMsg->isVisible());
    EXPECT_EQ(list->LabelfileName->text(), QStringLiteral("kl_013_h.MDB"));
    EXPECT_EQ(list->SSMsg->pos(), QPoint(100, 50));
    list->SetPanelVisible(false);
    EXPECT_FALSE(list->SSMsg->isVisible());
}

TEST_F(FileListTest, ToolsWhoseWindowIsNotBuiltAreDisabled)
{
    // An empty function is enough, because the test only looks at whether the tool is enabled and
    // never triggers it.
    app::RegisterWorkWindow(QStringLiteral("KAN_COPY"), [](const QString&, int, int) {});
    // A tool whose window nobody registered.
    app::UnregisterWorkWindow(QStringLiteral("FrmMapExp"));
    kl_file* list = showList();
    EXPECT_TRUE(list->Tool(QStringLiteral("ID_ﾃﾞｰﾀ複写"))->isEnabled());
    EXPECT_FALSE(list->Tool(QStringLiteral("ID_相続ﾃﾞｰﾀ作成"))->isEnabled());
    EXPECT_TRUE(list->Tool(QStringLiteral("ID_ﾊﾞｯｸｱｯﾌﾟ"))->isEnabled());
    EXPECT_TRUE(list->Tool(QStringLiteral("ID_FILEREMAKE"))->isEnabled());
    EXPECT_TRUE(list->Tool(QStringLiteral("ID_ﾃﾞｰﾀ削除"))->isEnabled());
    EXPECT_TRUE(list->Tool(QStringLiteral("ID_検索"))->isEnabled());
    // Takes back the registration made above, so it does not outlast the test.
    app::UnregisterWorkWindow(QStringLiteral("KAN_COPY"));
}

// The copy window writes the list database only; the list shows the copied row as
// soon as the window has returned.
TEST_F(FileListTest, ARowCopiedInTheCopyWindowShowsInTheListWhenItReturns)
{
    makeList({{0, QString(), 0, QStringLiteral("2"), QString()},
              {2, QStringLiteral("令和"), 7, QStringLiteral("中央市の調書"), QStringLiteral("鑑定　太郎")}});
    ASSERT_TRUE(QDir().mkpath(folderOf(2)));
    ASSERT_TRUE(writeFile(folderOf(2) + QStringLiteral("/kl_01.MDB")));
    kl_file* list = showList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->vaSpread1->ActiveRow(), 2);
    EXPECT_EQ(cellText(list->vaSpread1, 3, 5), QString());

    bool shown = false;
    // Set before the tool is triggered, as trigger does not return until the copy window has
    // closed. An ASSERT in here leaves only the handler, so the flag tells the test whether the
    // expected window came up.
    ui::modal::drive([&](QWidget& w) {
        auto* copy = qobject_cast<KAN_COPY*>(&w);
        ASSERT_NE(copy, nullptr);
        shown = true;
        // The source field starts with the list's current number, 2 from row 0; only the target
        // has to be entered.
        EXPECT_EQ(copy->ImNumber1[0]->value(), 2);
        copy->ImNumber1[1]->setValue(5);
        // Queued before the click, which asks for confirmation before it copies.
        ui::script::answer(ui::vbOK);
        copy->Command1[0]->click();
    });
    list->Tool(QStringLiteral("ID_ﾃﾞｰﾀ複写"))->trigger();
    ASSERT_TRUE(shown);

    // By now the window has returned. The file shows that the copy was made, the cells that the
    // list read its database again without being reopened.
    EXPECT_TRUE(QFile::exists(folderOf(5) + QStringLiteral("/kl_01.MDB")));
    EXPECT_EQ(cellText(list->vaSpread1, 1, 5), QStringLiteral("令和"));
    EXPECT_EQ(cellText(list->vaSpread1, 2, 5), QStringLiteral("7"));
    EXPECT_EQ(cellText(list->vaSpread1, 3, 5), QStringLiteral("中央市の調書"));
    EXPECT_EQ(cellText(list->vaSpread1, 4, 5), QStringLiteral("鑑定　太郎"));
    // The source row stays as it was.
    EXPECT_EQ(cellText(list->vaSpread1, 3, 2), QStringLiteral("中央市の調書"));
}

}  // namespace

namespace {

TEST_F(FileListTest, DefaultPrefectureCheckOpensTheDialogAndTheLineFollows)
{
    // The code master gives the name that belongs to the code 9, which the label shows beside it.
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + "/code_002.MDB", 2, {{1, 9, QStringLiteral("栃木県")}});
    ui::script::answer(ui::vbYes);
    ui::modal::drive([](QWidget& w) {
        auto* box = w.findChild<QSpinBox*>(QStringLiteral("ImNumber1_0"));
        ASSERT_NE(box, nullptr);
        box->setValue(9);
    });
    // Open is called directly because showList would queue a No; here the question is answered Yes
    // and leads to the dialog.
    kl_file* list = kl_file::Open(0);
    EXPECT_EQ(ui::modal::shownCount(), 1);
    EXPECT_EQ(kelst::State().DefaultPrefectureCode, 9);
    EXPECT_EQ(list->LabelKen->text(), QStringLiteral("規定県コード：[09]栃木県"));
    list->Unload();
    flush();
    // A fresh list shows the line in its load form and asks nothing.
    ui::script::reset();
    list = kl_file::Open(0);
    // The load form has neither brackets nor padding, 9: instead of [09]. The code is now set, so
    // the opening has nothing to ask.
    EXPECT_EQ(list->LabelKen->text(), QStringLiteral("規定県コード：9:栃木県"));
    EXPECT_TRUE(ui::script::prompts().empty());
}

// The same command is given twice: Cancel keeps the file of window places, OK removes it.
TEST_F(FileListTest, ResettingWindowPlacesAsksFirst)
{
    kl_file* list = showList();
    ASSERT_TRUE(testsupport::writeBytes(path("WindowPos.ini"), "[kl_02]\r\nFormTop=10\r\n"));
    ui::script::answer(ui::vbCancel);
    list->HandleToolbarCommand(QStringLiteral("ID_画面の位置をリセット"));
    EXPECT_TRUE(QFileInfo::exists(path("WindowPos.ini")));
    ui::script::answer(ui::vbOK);
    list->HandleToolbarCommand(QStringLiteral("ID_画面の位置をリセット"));
    EXPECT_FALSE(QFileInfo::exists(path("WindowPos.ini")));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("画面の位置をリセットします。よろしいですか？"));
}

}  // namespace

namespace {

TEST_F(FileListTest, RepairCompactsTheChosenFileAndRemembersItsFolder)
{
    makeList({{3, "令和", 9, "北", "甲"}});
    kl_file* list = showList();
    ui::script::reset();
    // A cancelled file dialog ends the command without a word: no box follows.
    ui::script::cancelDialog();
    list->HandleToolbarCommand(QStringLiteral("ID_ﾌｧｲﾙの修復と最適化"));
    EXPECT_TRUE(ui::script::prompts().empty());
    ui::script::answerPath(listFile());
    list->HandleToolbarCommand(QStringLiteral("ID_ﾌｧｲﾙの修復と最適化"));
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("修復と最適化を完了しました。")});
    // The list repairs its own database while its window is open, and the rows come through
    // unchanged.
    EXPECT_EQ(listRows(), QStringList{"3|令和|9|北|甲"});
    const auto& asked = ui::script::dialogs();
    // The cancelled dialog counts as well, so the two commands make two.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].title, QStringLiteral("ファイルを指定してください。"));
}

// A chosen file that is no database is not passed over in silence: the user reads
// that it could not be repaired, which file and why, and the file stays as it was.
TEST_F(FileListTest, RepairOfAFileThatIsNoDatabaseSaysWhy)
{
    makeList({{3, "令和", 9, "北", "甲"}});
    kl_file* list = showList();
    const QString notDb = path(QStringLiteral("notes.mdb"));
    ASSERT_TRUE(testsupport::writeBytes(notDb, "plain text, no database"));
    ui::script::reset();
    ui::script::answerPath(notDb);
    list->HandleToolbarCommand(QStringLiteral("ID_ﾌｧｲﾙの修復と最適化"));
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{
                  QStringLiteral("修復と最適化ができませんでした。ファイルは変更していません。\r\n") +
                  QDir::toNativeSeparators(notDb) +
                  QStringLiteral("\r\nデータベースの形式を認識できません（データベースでないか、壊れています）。")});
    EXPECT_EQ(testsupport::readBytes(notDb), QByteArray("plain text, no database"));
    // A work file or a backup beside the chosen one, under the same base name, would show up here.
    EXPECT_EQ(QDir(QFileInfo(notDb).path()).entryList({QStringLiteral("notes.*")}, QDir::Files),
              QStringList{QStringLiteral("notes.mdb")});
}

// A list of the earlier edition that cannot be converted: its question and the
// refusal come once, when the list loads, not again while the window goes.
TEST_F(FileListTest, AnUnconvertibleOldListIsNotOfferedAgainAtTheEnd)
{
    QFile::remove(listFile());
    ASSERT_TRUE(oldedition::writeMarker(listFile()));
    ui::script::answer(ui::vbYes);  // convert it
    ui::script::answer(ui::vbOK);   // it cannot be
    kl_file* list = showList();
    ASSERT_NE(list, nullptr);
    // The prompts of the loading are kept, so the comparison after Unload shows that closing the
    // window added none.
    const auto atLoad = ui::script::prompts();
    const auto offered = [](const std::vector<QString>& p) {
        return std::count_if(p.begin(), p.end(), [](const QString& t) {
            return t.contains(QStringLiteral("新しい形式に変換してから開きますか"));
        });
    };
    EXPECT_EQ(offered(atLoad), 1);
    list->Unload();
    flush();
    EXPECT_EQ(kl_file::Loaded(), nullptr);
    EXPECT_EQ(ui::script::prompts(), atLoad);
    // The refused conversion leaves the file in its old format.
    EXPECT_TRUE(jet::HasForeignSignature(listFile()));
}

// The search starts from row 2, the number stored in row 0. The text is only a part of the title
// in row 40, so the dialog's choices must reach the list as a search that accepts parts.
TEST_F(FileListTest, FindDialogSearchesThroughTheList)
{
    makeList({{0, "", 0, " 2", ""}, {2, "", 0, "西", ""}, {40, "令和", 9, "東部地区", ""}});
    kl_file* list = showList();
    ui::modal::drive([](QWidget& w) {
        auto& find = static_cast<FrmFind&>(w);
        find.ImTxt0->setText(QStringLiteral("東部"));
        find.Cbo0->setCurrentIndex(0);
        find.Cbo1->setCurrentIndex(1);
        find.cmdOK->click();
    });
    list->HandleToolbarCommand(QStringLiteral("ID_検索"));
    EXPECT_EQ(list->vaSpread1->ActiveRow(), 40);
    EXPECT_EQ(list->vaSpread1->ActiveCol(), 3);
}

}  // namespace

namespace {

TEST_F(FileListTest, MasterToolsOpenTheMaintenanceWindows)
{
    kl_file* list = showList();
    EXPECT_TRUE(list->Tool(QStringLiteral("ID_マスタ"))->isEnabled());
    EXPECT_TRUE(list->Tool(QStringLiteral("ID_コード"))->isEnabled());
    // Counted as a difference, so windows shown while the list opened do not matter.
    const int before = ui::modal::shownCount();
    list->HandleToolbarCommand(QStringLiteral("ID_マスタ"));
    EXPECT_EQ(ui::modal::shownCount(), before + 1);  // the number masters, modally
}

}  // namespace

namespace {

// With no address set, the button must answer with this one message.
TEST_F(FileListTest, ZkMapWithoutAnAddressSaysSo)
{
    kl_file* list = showList();
    ASSERT_NE(list, nullptr);
    ui::script::reset();
    list->SSCommand1_Click();
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral("ＺｋＭａｐのアドレスが設定されていません。")});
}

}  // namespace

}  // namespace file_list_test
