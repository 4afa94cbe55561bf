// The web-map data creation window: its list, its run and the files it writes.

#include "webmap/Kl_MakeData.h"
#include "code_master.h"
#include "cut_off.h"
#include "grid_cells.h"
#include "no_trash.h"
#include "platform/ui/message_watch.h"

#include "webmap_fixture.h"

#include "common/app_folder.h"
#include "common/settings_files.h"
#include "masters/code_pair.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/fs/shell.h"
#include "platform/grid/spread_grid.h"
#include "shell/kl_main.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>

namespace Kl_MakeData_test {

using testsupport::cellText;
using testsupport::putCellText;

namespace {

// Puts a small prefecture on disk before each test and opens the creation window on it:
// municipalities 7, 8 and 9, two site records and one pair for 7, and no site file for 8 or 9.
// Tests tick grid cells, queue the answers to the coming message boxes in the order the boxes
// appear, run the window, then compare the recorded prompts and the files under `out`. Answers
// must be queued before the run, because the boxes come up inside it.
class MakeDataTest : public WebMapTest {
protected:
    void SetUp() override
    {
        WebMapTest::SetUp();
        writeUseClasses({{1, QStringLiteral("商業地")}, {2, QStringLiteral("住宅地")}});
        // Prefecture 13 and appraiser 3 end up in the output names. The entry with code 0 and the
        // blank block name are there to be passed over, and the trailing blanks test what is
        // trimmed and what is kept as stored.
        writeTitle(13, QStringLiteral("東京都 "), 3,
                   {{7, QStringLiteral("中央区"), 1, QStringLiteral("東部")},
                    {0, QString()},
                    {8, QStringLiteral("港区"), 2, QStringLiteral("西部  ")},
                    {9, QStringLiteral("新宿区"), 1, QStringLiteral("東部")}},
                   {QStringLiteral("東部"), QStringLiteral("   "), QStringLiteral("西部  ")});
        // Municipality 7 has one site of the title's appraiser 3 and one of appraiser 5, so a run
        // limited to the appraiser gives one line and a run over all sites gives two.
        addRows(
            7, QStringLiteral("_h"),
            {site(7, QStringLiteral("中央区"), QStringLiteral("中央"), 1, 0,
                  {{QStringLiteral("担当鑑定士№"), 3.0}, {QStringLiteral("用途区分"), QStringLiteral("住宅地")}}),
             site(7, QStringLiteral("中央区"), QStringLiteral("中央"), 2, 0, {{QStringLiteral("担当鑑定士№"), 5.0}})});
        writePairs({{13, 7, 1, QStringLiteral("中央"), 1.0, 0.0, 8.0, QStringLiteral("港"), 4.0, 0.0}});
        // The folder is named here but not created. Tests that need earlier files in it make it
        // first, and others rely on the run making it.
        out = path(QStringLiteral("out"));
        // The window is a member of the fixture, so Qt must not delete it when a test closes it.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.resize(1366, 768);
        window.Disp();
        window.TXT_Path->setText(out);
        // Clears what was recorded while the window was being set up, so that prompt counts in a
        // test start from zero.
        ui::script::reset();
    }
    void TearDown() override
    {
        // Runs before the base class takes its own setup down. Deleting a null pointer does
        // nothing, so tests that load no such object need no check.
        delete kl_main::Loaded();
        WebMapTest::TearDown();
    }

    QString cell(int col, int row) const { return cellText(window.vaSpread1, col, row); }
    // CellType() takes no position and answers for the current cell, so column and row are set
    // first. The call therefore moves the grid's current cell.
    bool isStatic(int col, int row) const
    {
        window.vaSpread1->SetCol(col);
        window.vaSpread1->SetRow(row);
        return window.vaSpread1->CellType() == grid::kTypeStatic;
    }
    // Ticks a check cell by storing "1" in it. Column 1 selects the site file and column 6 the
    // pair file of the municipality in that row.
    void tick(int col, int row) { putCellText(window.vaSpread1, col, row, QStringLiteral("1")); }

    QString out;
    Kl_MakeData window;
};

// Checks the list as loaded, then how choosing a block and pressing the select-all button change
// the ticks.
TEST_F(MakeDataTest, ListsTheTitleMunicipalitiesWithBlocksAndOffersPairsWhereTheyExist)
{
    EXPECT_EQ(window.PrefectureCode, 13);
    // The title file holds the name with a trailing blank; the label shows it without.
    EXPECT_EQ(window.lblKenName->text(), QStringLiteral("東京都"));
    EXPECT_EQ(window.lblKanteishiNo->text(), QStringLiteral("3"));
    // Four entries were stored, but the one with code 0 and no name gets no row, so 7, 8 and 9
    // stand in rows 1, 2 and 3.
    ASSERT_EQ(window.vaSpread1->MaxRows(), 3);
    EXPECT_EQ(cell(2, 1), QStringLiteral("7"));
    EXPECT_EQ(cell(3, 2), QStringLiteral("港区"));
    EXPECT_EQ(cell(5, 3), QStringLiteral("東部"));
    // A pair file can be ticked where pairs are stored, here for 7 alone. The other rows get a
    // static cell, which offers nothing to tick.
    EXPECT_FALSE(isStatic(6, 1));
    EXPECT_TRUE(isStatic(6, 2));
    EXPECT_TRUE(isStatic(6, 3));
    // A blank block name is not offered; one with trailing blanks is, as stored.
    ASSERT_EQ(window.Combo1->count(), 2);
    EXPECT_EQ(window.Combo1->itemText(1), QStringLiteral("西部  "));
    // Typed without the trailing blanks, the name still matches the stored "西部  " of row 2. Rows
    // of another block are set to "0", so a choice replaces the earlier ticks instead of adding to
    // them.
    window.Combo1->setEditText(QStringLiteral("西部"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("0"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("1"));
    // A block that no row has clears the ticks.
    window.Combo1->setEditText(QStringLiteral("どこにもない"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("0"));
    // Button 8 ticks column 6 where it can be ticked; the static cell of row 2 stays empty.
    window.CSCmdBtn1_Click(8);
    EXPECT_EQ(cell(6, 1), QStringLiteral("1"));
    EXPECT_EQ(cell(6, 2), QString());
    // 全データ was never stored: the appraiser's sites only.
    EXPECT_TRUE(window.Option1[0]->isChecked());
}

// Follows a full run from the confirmation to the web page, with both the site file and the pair
// file ticked for municipality 7.
TEST_F(MakeDataTest, RunWritesTheSiteAndPairFilesAndOffersTheImportPage)
{
    QStringList opened;
    // Records the addresses handed to the shell, so the test can compare what the window asked to
    // open.
    fs::setShellHook([&](fs::ShellVerb, const QUrl& url) {
        opened << url.toString();
        return true;
    });
    ZkGlobal::WriteIniString(QStringLiteral("Maker"), QStringLiteral("WebMapServiceUrl"),
                             app::Folder() + QStringLiteral("/ZkSystem.ini"),
                             QStringLiteral("https://map.example.jp/svc"));
    // Takes the sites of all appraisers, so the site of appraiser 5 is expected as a second line.
    window.Option1[1]->setChecked(true);
    tick(1, 1);
    tick(6, 1);
    ui::script::answer(ui::vbYes);  // the confirmation
    ui::script::answer(ui::vbYes);  // the completion box: open the page
    std::vector<QString> statusAtBox;
    // Reads the status text at the moment each box is shown; after the run it would be too late to
    // tell whether the text was cleared before the completion box or after it.
    ui::script::onMessage([&](const ui::Shown&) { statusAtBox.push_back(window.Text1->text()); });
    window.Data_Make();
    const auto prompts = ui::script::prompts();
    ASSERT_EQ(prompts.size(), 2u);
    // The completion box no longer finds the window saying that it is at work.
    ASSERT_EQ(statusAtBox.size(), 2u);
    EXPECT_EQ(statusAtBox[1], QString());
    // The box gives the year in the Japanese era and the files give it in the Western calendar:
    // 令和9 is 2018 + 9 = 2027.
    EXPECT_EQ(prompts[0], QStringLiteral("令和9年度の 「ＺｋＭａｐデータ（ＣＳＶ）」を\r\n作成して良いですか？"));
    EXPECT_TRUE(prompts[1].startsWith(QStringLiteral("データ作成が完了しました。\r\n\r\n")));
    EXPECT_TRUE(prompts[1].endsWith(QStringLiteral("権限設定によりデータの更新が行われます。\r\n\r\n\r\n\r\n")));
    // The address is the setting, then a folder that carries the year 2027, then the import page.
    EXPECT_EQ(opened, QStringList{"https://map.example.jp/svc/DoVez2027/ZeVedImportLogin.html?type=4"});

    // The name is built from fixed-width numbers: prefecture 13, municipality 7 as 007 and
    // appraiser 3 as 00003 give 1300700003. The pair file has the same name with n_ in front.
    const QString sites = readWithIconv(out + QStringLiteral("/1300700003.csv"));
    const QStringList lines = sites.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(items(lines[0]).size(), 150);
    // The site was stored as 中央, 1, 0; the zero branch number is left out of the text.
    EXPECT_EQ(items(lines[0])[141], QStringLiteral("中央 1"));
    // 住宅地 comes out as 2, the number it was given in the use classes of SetUp.
    EXPECT_EQ(items(lines[0])[142], QStringLiteral("2"));
    // Item 13 holds the appraiser's number. The second line shows 5 although the file is named
    // after appraiser 3, since all sites were asked for.
    EXPECT_EQ(items(lines[1])[13], QStringLiteral("5"));
    EXPECT_EQ(items(lines[1])[149], QStringLiteral("2027"));
    // One line per pair: prefecture, municipality and site of the one side, the same three for its
    // partner, then the year.
    EXPECT_EQ(readWithIconv(out + QStringLiteral("/n_1300700003.csv")),
              QStringLiteral("\"13\",\"7\",\"中央 1\",\"13\",\"8\",\"港 4\",\"2027\"\r\n"));
    EXPECT_TRUE(window.DataCreated);
    EXPECT_TRUE(window.Text1->text().isEmpty());
}

// Where no trash can take the older files of the output folder (none there, or one
// that stands but takes nothing), one question names those the run would replace
// before anything is written: いいえ leaves them byte for byte and writes nothing;
// はい writes over them. The older file of a municipality the run does not write is
// not named.
TEST_F(MakeDataTest, WithoutATrashTheOlderFilesAreAskedForFirst)
{
    QDir().mkpath(out);
    const QString sites = out + QStringLiteral("/1300700003.csv");
    const QString pairs = out + QStringLiteral("/n_1300700003.csv");
    const QString other = out + QStringLiteral("/1300800003.csv");
    const QString confirmation = QStringLiteral("令和9年度の 「ＺｋＭａｐデータ（ＣＳＶ）」を\r\n作成して良いですか？");
    // Lists the two files the run would replace, in the order they are written. The file of
    // municipality 8 is left out because 8 is not ticked.
    const QString permanent = testsupport::permanentDeletionQuestion({fs::resolve(sites), fs::resolve(pairs)});
    for (const testsupport::NoTrash how :
         {testsupport::NoTrash::None, testsupport::NoTrash::Refusing, testsupport::NoTrash::RefusingLate}) {
        SCOPED_TRACE(testsupport::NameOf(how));
        // The files are written afresh for each kind of trash, because the accepted run of the
        // pass before has replaced two of them.
        for (const QString& f : {sites, pairs, other}) ASSERT_TRUE(testsupport::writeBytes(f, "earlier"));
        testsupport::TrashTakesNothing away(appFolder(), how);
        // A kind of missing trash that cannot be set up on this machine is passed over, not
        // counted as a failure.
        if (!away.ok()) continue;
        tick(1, 1);
        tick(6, 1);
        ui::script::reset();
        ui::script::answer(ui::vbYes);
        ui::script::answer(ui::vbNo);
        // The accepted run of an earlier pass may have left the flag set; clearing it makes the
        // check below speak for this run.
        window.DataCreated = false;
        window.Data_Make();
        EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{confirmation, permanent}));
        for (const QString& f : {sites, pairs, other}) EXPECT_EQ(testsupport::readBytes(f), QByteArray("earlier"));
        // Hidden files are counted too, so a temporary file left behind by the refused run would
        // show up as a fourth.
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 3);
        EXPECT_FALSE(window.DataCreated);
        EXPECT_TRUE(window.Text1->text().isEmpty());

        ui::script::reset();
        ui::script::answer(ui::vbYes);
        ui::script::answer(ui::vbYes);
        ui::script::answer(ui::vbNo);  // the completion box: no page
        window.Data_Make();
        const auto prompts = ui::script::prompts();
        ASSERT_EQ(prompts.size(), 3u);
        EXPECT_EQ(prompts[1], permanent);
        EXPECT_TRUE(prompts[2].startsWith(QStringLiteral("データ作成が完了しました。"))) << prompts[2].toStdString();
        // Appraiser 3 in item 13 proves that the old bytes were replaced by a real site line.
        EXPECT_EQ(items(readWithIconv(sites).split(QStringLiteral("\r\n"))[0])[13], QStringLiteral("3"));
        EXPECT_EQ(readWithIconv(pairs), QStringLiteral("\"13\",\"7\",\"中央 1\",\"13\",\"8\",\"港 4\",\"2027\"\r\n"));
        EXPECT_EQ(testsupport::readBytes(other), QByteArray("earlier"));
        EXPECT_TRUE(away.nothingTaken());
    }
}

// An older file that is a link is written through: the file it names gets the new
// content, the link stays, and what the trash keeps is the old content of that file.
// Where no trash takes it, the question names the link.
TEST_F(MakeDataTest, AnOlderFileThatIsALinkKeepsWhatItNames)
{
    QDir().mkpath(out);
    QDir().mkpath(path(QStringLiteral("kept")));
    const QString real = path(QStringLiteral("kept/sites.csv"));
    const QString sites = out + QStringLiteral("/1300700003.csv");
    ASSERT_TRUE(testsupport::writeBytes(real, "earlier sites"));
    ASSERT_TRUE(QFile::link(real, sites));
    tick(1, 1);
    {
        // The missing trash lasts until the end of this block, so the second run below finds a
        // working trash again.
        testsupport::TrashTakesNothing away(appFolder(), testsupport::NoTrash::None);
        ASSERT_TRUE(away.ok());
        ui::script::answer(ui::vbYes);
        ui::script::answer(ui::vbNo);
        window.Data_Make();
        ASSERT_EQ(ui::script::prompts().size(), 2u);
        EXPECT_EQ(ui::script::prompts()[1], testsupport::permanentDeletionQuestion({fs::resolve(sites)}));
        // After いいえ the file behind the link still has its old content, so the refusal covers the
        // target as well as the link.
        EXPECT_EQ(testsupport::readBytes(real), QByteArray("earlier sites"));
    }
    ui::script::reset();
    ui::script::answer(ui::vbYes);
    ui::script::answer(ui::vbNo);  // the completion box: no page
    window.Data_Make();
    EXPECT_EQ(ui::script::prompts().size(), 2u);
    EXPECT_TRUE(QFileInfo(sites).isSymLink());
    EXPECT_EQ(QFileInfo(sites).symLinkTarget(), real);
    EXPECT_EQ(items(readWithIconv(real).split(QStringLiteral("\r\n"))[0])[13], QStringLiteral("3"));
    // The old content lies in the trash under the target's name, sites.csv, not under the name of
    // the link.
    EXPECT_EQ(testsupport::readBytes(path(QStringLiteral("home/data/Trash/files/sites.csv"))),
              QByteArray("earlier sites"));
}

// Where the trash can take them, the older files the run replaces are in the trash
// byte for byte, and nothing more is asked.
TEST_F(MakeDataTest, TheOlderFilesGoToTheTrash)
{
    QDir().mkpath(out);
    ASSERT_TRUE(testsupport::writeBytes(out + QStringLiteral("/1300700003.csv"), "earlier sites"));
    ASSERT_TRUE(testsupport::writeBytes(out + QStringLiteral("/n_1300700003.csv"), "earlier pairs"));
    tick(1, 1);
    tick(6, 1);
    ui::script::answer(ui::vbYes);
    ui::script::answer(ui::vbNo);  // the completion box: no page
    window.Data_Make();
    EXPECT_EQ(ui::script::prompts().size(), 2u);
    EXPECT_TRUE(window.DataCreated);
    // The freedesktop trash keeps the content of deleted files in its files folder, here below the
    // test's own home.
    const QString inTrash = path(QStringLiteral("home/data/Trash/files/"));
    EXPECT_EQ(testsupport::readBytes(inTrash + QStringLiteral("1300700003.csv")), QByteArray("earlier sites"));
    EXPECT_EQ(testsupport::readBytes(inTrash + QStringLiteral("n_1300700003.csv")), QByteArray("earlier pairs"));
}

TEST_F(MakeDataTest, AnAddressThatIsNotWebIsNeverOpened)
{
    QStringList opened;
    fs::setShellHook([&](fs::ShellVerb, const QUrl& url) {
        opened << url.toString();
        return true;
    });
    // An empty setting is said to be unset; one that is set is named, not called unset.
    for (const char* setting : {"", "javascript:alert(1)", "file:///etc/passwd", "ftp://host/x"}) {
        SCOPED_TRACE(setting);
        // The setting is rewritten while the window stays open, so the command has to read it anew
        // each time it is run.
        ZkGlobal::WriteIniString(QStringLiteral("Maker"), QStringLiteral("WebMapServiceUrl"),
                                 app::Folder() + QStringLiteral("/ZkSystem.ini"), QString::fromUtf8(setting));
        ui::script::reset();
        window.HandleToolbarCommand(QStringLiteral("ID_ｱｯﾌﾟﾛｰﾄﾞｻｲﾄ起動"));
        const QString told = *setting == '\0'
                                 ? QStringLiteral("アップロードサイトのアドレスが設定されていません。")
                                 : QStringLiteral("アップロードサイトのアドレス「") + QString::fromUtf8(setting) +
                                       QStringLiteral(
                                           "」は http または https のアドレスではないため、開きません。\r\n"
                                           "ZkSystem.ini の [Maker] WebMapServiceUrl を確かめてください。");
        // Comparing the whole list also shows that nothing else was asked, such as whether to open
        // the address anyway.
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{told});
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(MakeDataTest, AppraiserOnlyWritesThatAppraisersSitesAndSaysWhenThereIsNone)
{
    // The option is left as loaded, which takes the title's appraiser only; the site of appraiser
    // 5 must not appear.
    tick(1, 1);
    ui::script::answer(ui::vbYes);
    ui::script::answer(ui::vbNo);
    window.Data_Make();
    const QStringList lines =
        readWithIconv(out + QStringLiteral("/1300700003.csv")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(items(lines[0])[13], QStringLiteral("3"));

    // Another appraiser with no site: the message, and the older file is gone.
    window.AppraiserNo = 4;
    testsupport::writeBytes(out + QStringLiteral("/1300700004.csv"), "old");
    ui::script::reset();
    // Called directly, without Data_Make around it, so neither the confirmation nor the completion
    // box is among the prompts.
    window.Make_Data(7, QStringLiteral("中央区"), out);
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral("7 中央区 には評価員コード 4 の標準宅地調書が存在しませんでした。")});
    // An old file left in place would look like the result of this run, so it has to go when there
    // is nothing to write.
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/1300700004.csv")));
}

// A site file made over an earlier one and cut off where the new one takes its
// name: before it the earlier file stands whole, after it the new one, never none;
// what the cut left goes at the next start, by the name written down for it.
TEST_F(MakeDataTest, ARemakeCutOffLeavesTheEarlierFileOrTheNew)
{
    window.AppraiserNo = 3;
    QDir().mkpath(out);
    const QString file = out + QStringLiteral("/1300700003.csv");
    for (const bool after : {false, true}) {
        SCOPED_TRACE(after ? "after the rename" : "before the rename");
        ASSERT_TRUE(testsupport::writeBytes(file, "earlier"));
        {
            testsupport::CutOff cut(appFolder());
            // Stops the work at the first rename to this name in the output folder, just before it
            // or just after it.
            cut.atRename(QStringLiteral("1300700003.csv"), 1, after, out);
            window.Make_Data(7, QStringLiteral("中央区"), out);
            // Without this check the test could pass on an ordinary run in which the cut never
            // happened.
            ASSERT_TRUE(cut.taken());
            ASSERT_TRUE(cut.putBack());
        }
        fs::removeRecordedTemporaries();  // the next start
        if (after) {
            const QStringList lines = readWithIconv(file).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            ASSERT_EQ(lines.size(), 1);
            EXPECT_EQ(items(lines[0])[13], QStringLiteral("3"));
        } else {
            EXPECT_EQ(testsupport::readBytes(file), QByteArray("earlier"));
        }
        // One name alone may remain, hidden files included; a leftover temporary file would make
        // the list longer.
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("1300700003.csv")});
    }
}

TEST_F(MakeDataTest, SitesWithoutCoordinatesAreWrittenAndReportedWithoutTheCompletionBox)
{
    // A site of municipality 8 with no 経度. SetUp gives 8 no site file, so this is its single
    // record.
    addRows(8, QStringLiteral("_h"),
            {site(8, QStringLiteral("港区"), QStringLiteral("港"), 4, 0, {{QStringLiteral("経度"), vb::Null}})});
    window.Option1[1]->setChecked(true);
    tick(1, 2);
    // One answer is queued for the confirmation. The report about coordinates is the last box, as
    // no completion box follows.
    ui::script::answer(ui::vbYes);
    window.Data_Make();
    const auto prompts = ui::script::prompts();
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_TRUE(prompts[1].startsWith(QStringLiteral("（8 港区）\r\n緯度経度が、未設定の標準宅地が存在します。\r\n")));
    // The file is on disk, yet the run does not count as completed while sites lack coordinates.
    EXPECT_FALSE(window.DataCreated);
    const QStringList lines =
        readWithIconv(out + QStringLiteral("/1300800003.csv")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    // The null value is written as 0, so the line keeps its full number of items.
    EXPECT_EQ(items(lines[0])[133], QStringLiteral("0"));
}

// A missing source is reported and the run goes on: the sites of 9 are missing, yet the pairs of 7
// are written and the completion box still appears.
TEST_F(MakeDataTest, MissingSiteFileAndMissingPairsAreReportedPerMunicipality)
{
    tick(1, 3);  // 9 has no site-record file
    tick(6, 1);
    ui::script::answer(ui::vbYes);
    ui::script::answer(ui::vbOK);
    ui::script::answer(ui::vbNo);
    window.Data_Make();
    const auto prompts = ui::script::prompts();
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_EQ(prompts[1], QStringLiteral("9 新宿区 の標準宅地調書が存在しませんでした。"));
    EXPECT_TRUE(prompts[2].startsWith(QStringLiteral("データ作成が完了しました。")));
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/n_1300700003.csv")));

    ui::script::reset();
    testsupport::writeBytes(out + QStringLiteral("/n_1300800003.csv"), "old");
    // Asks for the pairs of 8 directly, since its cell in the grid is static and cannot be ticked.
    // As with the sites, the old file is removed when there is nothing to write.
    window.Make_Neighbor_Data(8, QStringLiteral("港区"), out);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("8 港区 の隣接データが存在しませんでした。")});
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/n_1300800003.csv")));
}

// The site and pair files carry stored pairs. Those the masters no longer give (a code
// the master does not hold, a name it replaced, an appraiser it lacks) are named once,
// in one box, before any file is written: はい writes them as stored, いいえ writes
// nothing.
TEST_F(MakeDataTest, StoredPairsTheMastersNoLongerGiveAreNamedOnceBeforeAnyFile)
{
    useCodeFolder();
    // Gives the check something to compare with: code 7 is 中央区 and code 8 is 港区, and below,
    // appraiser 3 is 鑑定一郎 and 5 is 鑑定五郎.
    testsupport::WriteCodeMaster(3, kl_mst::CodeMasterPath(3, 13),
                                 {{1, 7, QStringLiteral("中央区")}, {2, 8, QStringLiteral("港区")}});
    testsupport::WriteCodeMaster(4, kl_mst::CodeMasterPath(4, 13),
                                 {{1, 3, QStringLiteral("鑑定一郎")}, {2, 5, QStringLiteral("鑑定五郎")}});
    // Each case departs from the masters in one place at most, so the text in the box can be
    // traced to that one value.
    const struct Case {
        const char* what;
        const char* nameA;
        double codeB;
        const char* nameB;
        const char* appraiserName;  // of the site 中央1 (appraiser 3, the title's)
        double appraiser;           // of the site 中央2
        QString named;              // in the box; "" for none
    } cases[] = {
        {"the master's pairs", "中央区", 8, "港区", "鑑定一郎", 5, QString()},
        {"a partner the master does not hold", "中央区", 999, "", "鑑定一郎", 5,
         kl_mst::UnknownCodeText(kl_mst::CodeKind::Municipality, 999)},
        {"a partner under a replaced name", "中央区", 8, "新宿区", "鑑定一郎", 5,
         QStringLiteral("市区町村コード「8」の名称「新宿区」（マスタの名称は「港区」）")},
        {"site A under a replaced name", "港区", 8, "港区", "鑑定一郎", 5,
         QStringLiteral("市区町村コード「7」の名称「港区」（マスタの名称は「中央区」）")},
        {"an appraiser under a replaced name", "中央区", 8, "港区", "鑑定三郎", 5,
         QStringLiteral("中央区 中央1－0：鑑定評価員コード「3」の名称「鑑定三郎」（マスタの名称は「鑑定一郎」）")},
        // Only the title's appraiser's sites are written: another's is not named.
        {"an appraiser the master lacks on a site not written", "中央区", 8, "港区", "鑑定一郎", 9, QString()},
    };
    for (const Case& c : cases) {
        for (int answer : {ui::vbNo, ui::vbYes}) {
            SCOPED_TRACE(std::string(c.what) + (answer == ui::vbYes ? " yes" : " no"));
            // A case that raises no box has nothing to refuse, so the pass with はい is enough.
            if (c.named.isEmpty() && answer == ui::vbNo) continue;
            // Starting without the folder means the existence checks below speak for this run, and
            // no older file can bring up a question of its own.
            QDir(out).removeRecursively();
            jet::RemoveDatabaseFile(file(QStringLiteral("kl_ken_03.MDB")));
            writePairs({{13, 7, 1, QStringLiteral("中央"), 1.0, 0.0, c.codeB, QStringLiteral("港"), 4.0, 0.0}});
            {
                auto db = jet::OpenDatabase(file(QStringLiteral("kl_ken_03.MDB")));
                // The row from writePairs is given its two municipality names here. There is one
                // row, so the update needs no condition.
                db->Execute(QStringLiteral("UPDATE 主テーブル SET 市町村A = ?, 市町村B = ?"),
                            {vb::Variant(QString::fromUtf8(c.nameA)), vb::Variant(QString::fromUtf8(c.nameB))});
                auto sites = jet::OpenDatabase(file(QStringLiteral("kl_007_h.MDB")));
                sites->Execute(
                    QStringLiteral("UPDATE 主テーブル SET 担当鑑定士№ = ?, 担当鑑定士 = ? WHERE 標準宅地番号１ = 2"),
                    {vb::Variant(c.appraiser), vb::Variant(QStringLiteral("鑑定五郎"))});
                sites->Execute(QStringLiteral("UPDATE 主テーブル SET 担当鑑定士 = ? WHERE 標準宅地番号１ = 1"),
                               {vb::Variant(QString::fromUtf8(c.appraiserName))});
            }
            // Taken once the updates are done, to show at the end that the run leaves the stored
            // pairs as they were, stale names included.
            const QByteArray pairsBefore = testsupport::readBytes(file(QStringLiteral("kl_ken_03.MDB")));
            tick(1, 1);
            tick(6, 1);
            ui::script::reset();
            ui::script::answer(ui::vbYes);  // the confirmation
            // Queued only when the box is expected; otherwise this answer would go to the
            // completion box.
            if (!c.named.isEmpty()) ui::script::answer(answer);
            ui::script::answer(ui::vbNo);  // the completion box
            window.Data_Make();
            const auto prompts = ui::script::prompts();
            const bool written = answer == ui::vbYes;
            if (c.named.isEmpty()) {
                ASSERT_EQ(prompts.size(), 2u);
            } else {
                // With はい the boxes are confirmation, mismatch and completion; with いいえ the run
                // ends at the second, and the answer queued for the completion box is not used.
                ASSERT_EQ(prompts.size(), written ? 3u : 2u);
                EXPECT_TRUE(
                    prompts[1].startsWith(QStringLiteral("次のデータのコードと名称は、現在のマスタと一致しません。")))
                    << prompts[1].toStdString();
                EXPECT_TRUE(prompts[1].contains(c.named)) << prompts[1].toStdString();
                EXPECT_TRUE(prompts[1].endsWith(
                    QStringLiteral("登録されているとおりに出力しますか？\r\n（「いいえ」で出力を中止します。）")));
            }
            if (written) {
                EXPECT_TRUE(prompts.back().startsWith(QStringLiteral("データ作成が完了しました。")));
            }
            EXPECT_EQ(QFileInfo::exists(out + QStringLiteral("/1300700003.csv")), written);
            EXPECT_EQ(QFileInfo::exists(out + QStringLiteral("/n_1300700003.csv")), written);
            EXPECT_EQ(testsupport::readBytes(file(QStringLiteral("kl_ken_03.MDB"))), pairsBefore);
        }
    }
}

// A site whose municipality code the map service cannot key it on (none, 0, not three
// digits, not whole) is never written; the one box before any file names it as left
// out, with the records stored under a name the master replaced; the rest is written
// as now.
TEST_F(MakeDataTest, CodesTheServiceCannotTakeAreLeftOutAndNamedWithTheStalePairs)
{
    useCodeFolder();
    testsupport::WriteCodeMaster(3, kl_mst::CodeMasterPath(3, 13),
                                 {{1, 7, QStringLiteral("中央区")}, {2, 8, QStringLiteral("港区")}});
    const QString leftOutHead = QStringLiteral("次のデータは、受け付けられないコードを含むため出力しません。");
    const struct Case {
        const char* what;
        vb::Variant code;  // the left-out site's 市区町村№
        QString why;
    } cases[] = {
        {"no code", vb::Variant(), QStringLiteral("市区町村コードがありません")},
        {"zero", vb::Variant(0.0), QStringLiteral("市区町村コード「0」は001～999の3桁ではありません")},
        {"four digits", vb::Variant(1007.0), QStringLiteral("市区町村コード「1007」は001～999の3桁ではありません")},
        {"not whole", vb::Variant(7.5), QStringLiteral("市区町村コード「7.5」は001～999の3桁ではありません")},
    };
    for (const Case& c : cases) {
        for (int answer : {ui::vbNo, ui::vbYes}) {
            SCOPED_TRACE(std::string(c.what) + (answer == ui::vbYes ? " yes" : " no"));
            QDir(out).removeRecursively();
            jet::RemoveDatabaseFile(file(QStringLiteral("kl_007_h.MDB")));
            jet::RemoveDatabaseFile(file(QStringLiteral("kl_ken_03.MDB")));
            // Three sites of the same appraiser: 良 matches the master, 旧 carries a replaced name
            // and is still written, and 欠 is given the unusable code below.
            addRows(
                7, QStringLiteral("_h"),
                {site(7, QStringLiteral("中央区"), QStringLiteral("良"), 1, 0, {{QStringLiteral("担当鑑定士№"), 3.0}}),
                 site(7, QStringLiteral("旧中央区"), QStringLiteral("旧"), 2, 0,
                      {{QStringLiteral("担当鑑定士№"), 3.0}}),
                 site(7, QStringLiteral("中央区"), QStringLiteral("欠"), 3, 0,
                      {{QStringLiteral("担当鑑定士№"), 3.0}})});
            // The code is changed after the row is stored, so the record stays in the file of
            // municipality 7 while holding a code that is not 7.
            jet::OpenDatabase(file(QStringLiteral("kl_007_h.MDB")))
                ->Execute(QStringLiteral("UPDATE 主テーブル SET 市区町村№ = ? WHERE 標準宅地番号 = ?"),
                          {c.code, vb::Variant(QStringLiteral("欠"))});
            // A pair whose partner holds the same code is left out the same way.
            writePairs({{13, 7, 1, QStringLiteral("良"), 1.0, 0.0, 8.0, QStringLiteral("港"), 4.0, 0.0},
                        {13, 7, 2, QStringLiteral("良"), 1.0, 0.0, c.code, QStringLiteral("外"), 5.0, 0.0}});
            {
                auto db = jet::OpenDatabase(file(QStringLiteral("kl_ken_03.MDB")));
                // Both pairs get names that match the master, so the second is listed for its code
                // alone and not as a stale name as well.
                db->Execute(QStringLiteral("UPDATE 主テーブル SET 市町村A = ?, 市町村B = ?"),
                            {vb::Variant(QStringLiteral("中央区")), vb::Variant(QStringLiteral("港区"))});
            }
            tick(1, 1);
            tick(6, 1);
            ui::script::reset();
            ui::script::answer(ui::vbYes);  // the confirmation
            ui::script::answer(answer);
            ui::script::answer(ui::vbNo);  // the completion box
            window.CSCmdBtn1[0]->click();
            const auto prompts = ui::script::prompts();
            const bool written = answer == ui::vbYes;
            ASSERT_EQ(prompts.size(), written ? 3u : 2u);
            const QString& box = prompts[1];
            // Stale names come first and the records left out second, each under its own heading;
            // sites are listed before pairs.
            EXPECT_TRUE(box.startsWith(QStringLiteral("次のデータのコードと名称は、現在のマスタと一致しません。\r\n\r\n"
                                                      "旧中央区 旧2－0：市区町村コード「7」の名称「旧中央区」"
                                                      "（マスタの名称は「中央区」）\r\n\r\n") +
                                       leftOutHead + QStringLiteral("\r\n\r\n中央区 欠3－0：") + c.why +
                                       QStringLiteral("\r\n隣接地 中央区 良1－0／港区 外5－0：") + c.why +
                                       QStringLiteral("\r\n\r\n")))
                << box.toStdString();
            EXPECT_TRUE(box.endsWith(
                QStringLiteral("登録されているとおりに出力しますか？\r\n（「いいえ」で出力を中止します。）")));
            EXPECT_FALSE(box.contains(QStringLiteral("港 4"))) << box.toStdString();
            EXPECT_EQ(box.count(QStringLiteral("良")), 1) << box.toStdString();  // only the pair left out
            EXPECT_EQ(QFileInfo::exists(out + QStringLiteral("/1300700003.csv")), written);
            EXPECT_EQ(QFileInfo::exists(out + QStringLiteral("/n_1300700003.csv")), written);
            if (!written) continue;
            const QStringList lines = readWithIconv(out + QStringLiteral("/1300700003.csv"))
                                          .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            // Of the three sites, 欠 is missing; 良 and 旧 keep their order.
            ASSERT_EQ(lines.size(), 2);
            EXPECT_EQ(items(lines[0])[4], QStringLiteral("良"));
            EXPECT_EQ(items(lines[1])[4], QStringLiteral("旧"));
            EXPECT_EQ(items(lines[1])[2], QStringLiteral("旧中央区"));  // as stored
            EXPECT_EQ(readWithIconv(out + QStringLiteral("/n_1300700003.csv")),
                      QStringLiteral("\"13\",\"7\",\"良 1\",\"13\",\"8\",\"港 4\",\"2027\"\r\n"));
        }
    }
}

// A listed municipality whose number the service cannot key on (its number is part of
// every file's name) gets neither file: the box names it as left out, the others go on.
TEST_F(MakeDataTest, AMunicipalityTheServiceCannotKeyGetsNoFileAndIsNamed)
{
    // Replaces the title and the pairs from SetUp, so that a municipality with a four-digit number
    // is in the list.
    jet::RemoveDatabaseFile(titleFile());
    jet::RemoveDatabaseFile(file(QStringLiteral("kl_ken_03.MDB")));
    writeTitle(13, QStringLiteral("東京都"), 3, {{7, QStringLiteral("中央区")}, {1007, QStringLiteral("遠方町")}});
    addRows(1007, QStringLiteral("_h"), {site(1007, QStringLiteral("遠方町"), QStringLiteral("遠"), 1, 0)});
    // The pair of 1007 has a valid partner, 7, so it is left out because of its own side.
    writePairs({{13, 7, 1, QStringLiteral("中央"), 1.0, 0.0, 8.0, QStringLiteral("港"), 4.0, 0.0},
                {13, 1007, 1, QStringLiteral("遠"), 1.0, 0.0, 7.0, QStringLiteral("中央"), 1.0, 0.0}});
    // The window was filled in SetUp from the old title file and must load again before rows are
    // ticked.
    window.Data_Load();
    ASSERT_EQ(cell(2, 2), QStringLiteral("1007"));
    for (int row : {1, 2}) {
        tick(1, row);
        tick(6, row);
    }
    ui::script::reset();
    ui::script::answer(ui::vbYes);  // the confirmation
    ui::script::answer(ui::vbYes);  // the rest goes
    ui::script::answer(ui::vbNo);   // the completion box
    window.CSCmdBtn1[0]->click();
    const auto prompts = ui::script::prompts();
    ASSERT_EQ(prompts.size(), 3u);
    // With nothing stale to report, the box has no first part and asks about the remaining data
    // instead of about writing as stored.
    EXPECT_EQ(prompts[1], QStringLiteral("次のデータは、受け付けられないコードを含むため出力しません。\r\n\r\n"
                                         "市区町村 1007 遠方町：市区町村コード「1007」は001～999の3桁ではありません"
                                         "\r\n\r\nほかのデータを出力しますか？\r\n（「いいえ」で出力を中止します。）"));
    EXPECT_EQ(QDir(out).entryList(QDir::Files), (QStringList{"1300700003.csv", "n_1300700003.csv"}));
}

TEST_F(MakeDataTest, OnlyPairsTickedIntoAMissingFolderMakesTheFolder)
{
    // Neither `out` nor the two folders below it exist, so the whole path has to be made, and by
    // the pair file, as no site file is ticked.
    window.TXT_Path->setText(out + QStringLiteral("/a/b"));
    tick(6, 1);
    ui::script::answer(ui::vbYes);
    ui::script::answer(ui::vbNo);
    window.Data_Make();
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/a/b/1300700003.csv")));
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/a/b/n_1300700003.csv")));
    ASSERT_EQ(ui::script::prompts().size(), 2u);
    EXPECT_TRUE(ui::script::prompts()[1].startsWith(QStringLiteral("データ作成が完了しました。")));
}

TEST_F(MakeDataTest, AnOutputFileThatCannotBeCreatedIsReportedAndRaisesNoCompletionBox)
{
    // The output "folder" is a file: nothing can be created in it.
    testsupport::writeBytes(out, "not a folder");
    tick(1, 1);
    tick(6, 1);
    ui::script::answer(ui::vbYes);
    window.Data_Make();
    const auto prompts = ui::script::prompts();
    // The confirmation, then one report for each of the two files: failing on the site file does
    // not stop the attempt at the pair file.
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_TRUE(prompts[1].startsWith(QStringLiteral("ファイルを作成できませんでした。")));
    EXPECT_TRUE(prompts[2].startsWith(QStringLiteral("ファイルを作成できませんでした。")));
}

TEST_F(MakeDataTest, StopsWithoutFolderOrTicksAndClosingKeepsTheSettings)
{
    window.TXT_Path->clear();
    window.Data_Make();
    // The missing folder is reported before the confirmation is asked.
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("出力場所を設定してください。")});
    ui::script::reset();
    window.TXT_Path->setText(out);
    window.Data_Make();
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_TRUE(ui::script::prompts()[0].startsWith(QStringLiteral("選択されたデータが有りません。")));
    // A run with nothing ticked must stop before the output folder is made.
    EXPECT_FALSE(QFileInfo::exists(out));

    window.Option1[1]->setChecked(true);
    // Closing is what stores the settings: the path as text and the chosen option as its index, 1
    // for Option1[1].
    window.close();
    const QString ini = app::Folder() + QStringLiteral("/Kelst.ini");
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("Kl_MakeData"), QStringLiteral("TXT_Path"), ini), out);
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("Kl_MakeData"), QStringLiteral("対象"), ini), QStringLiteral("1"));
}

TEST_F(MakeDataTest, PictureAt1366x768)
{
    const QString dir = qEnvironmentVariable("KELST_SCREENSHOTS");
    // GTEST_SKIP returns from the test, so without the variable no window is shown and no picture
    // is saved.
    if (dir.isEmpty()) GTEST_SKIP() << "KELST_SCREENSHOTS is not set";
    QDir().mkpath(dir);
    window.show();
    // Lets Qt handle the pending show and layout events before the window is grabbed at the size
    // set in SetUp.
    QApplication::processEvents();
    ASSERT_TRUE(window.grab().toImage().save(dir + QStringLiteral("/Kl_MakeData.png")));
}

}  // namespace

}  // namespace Kl_MakeData_test
