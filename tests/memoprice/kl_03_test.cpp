// The memo-price window as a user drives it, in three files over one fixture:
//   kl_03_test.cpp          typed prices and their ratios, switching municipality,
//                           methods, commands, CSV export, closing, item settings,
//                           the tax-use title, the popup, Enter and the detail strip
//   kl_03_sort_test.cpp     sorting, the column freeze and the rank view
//   kl_03_choices_test.cpp  kept choices, copy, the pick list, the grid layout, the
//                           leave question and typed cells
//   kl_03_window_fixture.h  the window fixture (Kl03Test)

#include "kl_03_window_fixture.h"

#include "common/trash_question.h"
#include "no_trash.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <optional>
#include <tuple>

namespace kl_03_test {

namespace {

using kl_03_window_fixture::Kl03Test;
using testsupport::sendKeyTo;

// Follows a typed price through the ratio, the save and the reload, with the changed mark checked
// at each stage.
TEST_F(Kl03Test, TypedPricesGiveRatiosAndAreSavedAndLoadedAgain)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1"), QStringLiteral("2")});
    enter(12, QStringLiteral("中央区"));
    ASSERT_EQ(window->vaSpread1->MaxRows(), 2);
    EXPECT_EQ(window->MemoPriceDirty(), 0);
    type(6, 1, QStringLiteral("123456"));
    type(7, 1, QStringLiteral("118000"));
    EXPECT_EQ(window->MemoPriceDirty(), 1);
    // Column 10 is price A over price B in percent, to one decimal: 123456 / 118000 × 100 =
    // 104.62, shown as 104.6.
    EXPECT_EQ(cell(10, 1), QStringLiteral("104.6"));
    type(7, 1, QString());
    // With price B gone there is nothing to divide by, and the ratio must empty instead of keeping
    // its old value.
    EXPECT_EQ(cell(10, 1), QString());
    // The price goes back in so that the save holds both prices and the reload has a ratio to
    // show.
    type(7, 1, QStringLiteral("118000"));

    window->CSCmdBtn1_Click(1);
    EXPECT_EQ(window->MemoPriceDirty(), 0);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("中央区を保存しました！"));

    // Emptying the grid first makes sure that the values checked below come from the file and
    // aren't left over on screen.
    window->vaSpread1->SetMaxRows(0);
    enter(12, QStringLiteral("中央区"));
    EXPECT_EQ(cell(6, 1), QStringLiteral("123456"));
    EXPECT_EQ(cell(10, 1), QStringLiteral("104.6"));
}

// The order of steps is the point here: the options on screen belong to the municipality being
// left, so they must be written to its ini file before those of the next one replace them.
TEST_F(Kl03Test, SwitchSavesTheShownMunicipalityWithItsOptionsBeforeReadingTheNext)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1")});
    addSites(13, QStringLiteral("北区"), {QStringLiteral("7")});
    const QString ini13 = folder() + QStringLiteral("/Kelst013.ini");
    // 13 gets a method and a rounding of its own, different from what is chosen for 12 below, so a
    // mix-up in either direction shows.
    ASSERT_TRUE(testsupport::writeBytes(ini13,
                                        "[kl_03]\r\nOption3(0)=0\r\nOption3(2)=0\r\nOption3(3)=0\r\n"
                                        "Option3(9)=1\r\nHasuOpt=5\r\n"));
    enter(12, QStringLiteral("中央区"));
    window->SelectOption3(2);  // ChainProduct for 12
    type(6, 1, QStringLiteral("5000"));
    // The answer is queued before the switch, because the save question comes up inside enter.
    ui::script::answer(ui::vbYes);
    enter(13, QStringLiteral("北区"));

    const auto prompts = ui::script::prompts();
    // The size is checked first, as the next line counts back two from the end.
    ASSERT_GE(prompts.size(), 2u);
    EXPECT_EQ(prompts[prompts.size() - 2], QStringLiteral("中央区を保存しますか？"));
    EXPECT_EQ(prompts.back(), QStringLiteral("中央区を保存しました！"));
    // 12 kept its own choice; 13's choice is shown now with 13's sites.
    const auto back = memoprice::ReadCorrectionOptions(folder() + QStringLiteral("/Kelst012.ini"));
    // Had the options of 13 been read before the save, this file would now hold
    // StandardTimesEachRate.
    EXPECT_EQ(back.method, memoprice::CorrectionCalcMethod::ChainProduct);
    EXPECT_EQ(window->CorrectionChoice().method, memoprice::CorrectionCalcMethod::StandardTimesEachRate);
    EXPECT_EQ(window->CorrectionChoice().rounding, memoprice::CorrectionRoundingOption::TruncateThreeSignificant);
    EXPECT_EQ(cell(3, 1), QStringLiteral("7"));
    EXPECT_EQ(window->MemoSiteKey().name, QStringLiteral("北区"));

    // The save of 12 holds the typed price.
    enter(12, QStringLiteral("中央区"));
    EXPECT_EQ(cell(6, 1), QStringLiteral("5000"));
}

TEST_F(Kl03Test, ChoosingAMethodRecomputesEveryRowAndFreesTheRates)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1"), QStringLiteral("2")});
    enter(12, QStringLiteral("中央区"));
    // The grid answers Lock for the cell set by SetCol and SetRow. Column 39 holds the rate, which
    // stays locked until a method that uses it is chosen.
    window->vaSpread1->SetCol(39);
    window->vaSpread1->SetRow(1);
    EXPECT_TRUE(window->vaSpread1->Lock());
    for (int r = 1; r <= 2; ++r) {
        type(6, r, QStringLiteral("123456"));
        type(39, r, QStringLiteral("102.35"));
    }
    EXPECT_EQ(cell(40, 1), QString());  // Locked computes nothing
    window->SelectOption3(9);
    // 123456 × 102.35 % is 126357, brought to three significant digits: 126000. Row 2 must follow
    // too, though the choice was made without touching any row.
    EXPECT_EQ(cell(40, 1), QStringLiteral("126000"));
    EXPECT_EQ(cell(40, 2), QStringLiteral("126000"));
    window->vaSpread1->SetCol(39);
    window->vaSpread1->SetRow(1);
    EXPECT_FALSE(window->vaSpread1->Lock());
    window->SelectOption3(10);
    // 126418 is what a rate taken to one decimal gives: 123456 × 1.024 = 126418.9, cut to a whole
    // number. The unrounded rate would give 126357.
    EXPECT_EQ(cell(40, 2), QStringLiteral("126418"));
}

TEST_F(Kl03Test, CommandsThatChangeTheGridMarkItChangedAndPrintingIsOffered)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1")});
    enter(12, QStringLiteral("中央区"));
    // The print commands are offered exactly when their dialogs are part of the program.
    EXPECT_EQ(window->findChild<QAction*>(QStringLiteral("ID_メモ価格印刷"))->isEnabled(),
              app::IsWorkWindowAvailable(QStringLiteral("kl_prn_03")));
    EXPECT_EQ(window->findChild<QAction*>(QStringLiteral("ID_部分印刷"))->isEnabled(),
              app::IsWorkWindowAvailable(QStringLiteral("kl_prn_03_2")));
    window->vaSpread1->SetText(6, 1, vb::Variant(QStringLiteral("2000")));
    // Moving the prices asks first, so the yes has to be waiting before the command runs.
    ui::script::answer(ui::vbYes);
    window->HandleToolbarCommand(QStringLiteral("ID_今回の価格を前回価格へ移動"));
    // The price is moved and not copied: this time's column empties as last time's takes the
    // value.
    EXPECT_EQ(cell(6, 1), QString());
    EXPECT_EQ(cell(7, 1), QStringLiteral("2000"));
    EXPECT_EQ(window->MemoPriceDirty(), 1);
}

// 0 must bring the prompt for a number. The field's upper limit of 999 fits the three digits used
// in the names of the ini files.
TEST_F(Kl03Test, ANumberOfZeroIsRefused)
{
    enter(0, QString());
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("市区町村コードを入力して下さい！"));
    EXPECT_EQ(window->ImNumber1[0]->maximum(), 999);
}

TEST_F(Kl03Test, CsvExportWritesTheListOnceAndKeepsAnOldFileOnCancel)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1"), QStringLiteral("2")});
    enter(12, QStringLiteral("中央区"));
    type(6, 1, QStringLiteral("123456"));
    // Quotes inside a text are put in on purpose; they must not add or break a line of the export.
    type(12, 2, QStringLiteral("角地 \"南\""));
    const QString out = path(QStringLiteral("out"));
    QDir().mkpath(out);
    ui::script::answerPath(out);
    window->HandleToolbarCommand(QStringLiteral("ID_CSV出力"));
    const QByteArray written = testsupport::readBytes(out + QStringLiteral("/メモ価格.CSV"));
    ASSERT_FALSE(written.isEmpty());
    // One heading line and one line for each of the two sites.
    EXPECT_EQ(written.count('\n'), 3);
    // The price has a comma on both sides and no quotes or grouping. The search text is plain
    // ASCII, so it matches whichever Japanese encoding the file has.
    EXPECT_TRUE(written.contains(QStringLiteral(",123456,").toLatin1()));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("完了しました！"));
    // The chosen folder is kept in the shared ini file, not in that of the municipality.
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("kl_03"), QStringLiteral("CSVPath"),
                                      folder() + QStringLiteral("/Kelst.ini")),
              out);

    // Into the data file's own folder: the one file stays.
    ui::script::answerPath(folder());
    window->HandleToolbarCommand(QStringLiteral("ID_CSV出力"));
    // Nothing was edited between the two exports, so the bytes must be the same.
    EXPECT_EQ(testsupport::readBytes(folder() + QStringLiteral("/メモ価格.CSV")), written);

    // Declining to overwrite leaves the old file as it was.
    ASSERT_TRUE(testsupport::writeBytes(out + QStringLiteral("/メモ価格.CSV"), "old"));
    ui::script::answerPath(out);
    // The path is answered first and the overwrite question second, in the order the command asks.
    ui::script::answer(ui::vbCancel);
    window->HandleToolbarCommand(QStringLiteral("ID_CSV出力"));
    EXPECT_EQ(testsupport::readBytes(out + QStringLiteral("/メモ価格.CSV")), QByteArray("old"));
}

// OK to the overwrite question: the earlier file goes to the trash and the new one
// takes its name, its permissions kept; where no trash takes it, the one question of
// a file lost for good follows, and いいえ keeps every byte.
TEST_F(Kl03Test, CsvExportKeepsTheEarlierFileInTheTrashOrAsksFirst)
{
    // Gives the test a trash of its own under its folder, where the earlier file can be looked up
    // afterwards.
    testsupport::OwnTrash ownTrash(appFolder());
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1")});
    enter(12, QStringLiteral("中央区"));
    const QString out = path(QStringLiteral("out"));
    const QString target = out + QStringLiteral("/メモ価格.CSV");
    QDir().mkpath(out);
    const QString overwrite =
        QStringLiteral("[") + target + QStringLiteral("]は既に存在します。\r\n上書きしてもよろしいですか？");
    // One case with a working trash and two without. An answer of 0 means that the question of
    // permanent loss must not come up at all.
    struct Case {
        std::optional<testsupport::NoTrash> noTrash;
        int answer;  // to the question of a file lost for good, where it is asked
    };
    for (const Case& c : {Case{std::nullopt, 0}, Case{testsupport::NoTrash::None, ui::vbNo},
                          Case{testsupport::NoTrash::Refusing, ui::vbYes}}) {
        SCOPED_TRACE(c.noTrash ? testsupport::NameOf(*c.noTrash) : "a trash");
        ASSERT_TRUE(testsupport::writeBytes(target, "earlier"));
        // 0604 is a mode that a newly created file would hardly get by itself, so finding it again
        // shows that it was carried over from the earlier file.
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0604), 0);
        // Declared inside the loop, so the state without a trash ends with each pass and the next
        // case sets up its own.
        std::optional<testsupport::TrashTakesNothing> away;
        if (c.noTrash) {
            away.emplace(appFolder(), *c.noTrash);
            // Where this state can't be produced on the machine, the case is passed over.
            if (!away->ok()) continue;
        }
        // Clears the prompts of the pass before, since the whole list is compared below and not
        // just its last entry.
        ui::script::reset();
        ui::script::answerPath(out);
        // Answers are used in the order they are queued: OK for the overwrite question, then the
        // one for permanent loss where the case expects it.
        ui::script::answer(ui::vbOK);
        if (c.answer) ui::script::answer(c.answer);
        window->HandleToolbarCommand(QStringLiteral("ID_CSV出力"));
        // The expected list is built as the command should ask: overwrite, then permanent loss if
        // there is no trash, then the completion message unless the user said no. An extra or
        // missing prompt fails the comparison.
        std::vector<QString> prompts{overwrite};
        if (c.answer) prompts.push_back(kelst::PermanentDeletionQuestion({target}));
        if (c.answer != ui::vbNo) prompts.push_back(QStringLiteral("完了しました！"));
        EXPECT_EQ(ui::script::prompts(), prompts);
        if (c.answer == ui::vbNo) {
            EXPECT_EQ(testsupport::readBytes(target), QByteArray("earlier"));
            // After a no there is no new file, so the checks of its content and mode don't apply.
            continue;
        }
        // A heading line and one site.
        EXPECT_EQ(testsupport::readBytes(target).count('\n'), 2);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        // The mask drops the file type bits and leaves the permissions.
        EXPECT_EQ(st.st_mode & 0777, 0604u);
        EXPECT_EQ(testsupport::readBytes(path(QStringLiteral("home/data/Trash/files/メモ価格.CSV"))),
                  c.noTrash ? QByteArray() : QByteArray("earlier"));
        // Hidden files are listed too, so a temporary file left beside the target would show up.
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("メモ価格.CSV")});
    }
}

// Closing takes the same save question as a switch and then stores the municipality number, so
// three things are checked: the prompts, the ini entry and the saved price.
TEST_F(Kl03Test, ClosingWithChangesAsksAndSavesOnYes)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1")});
    enter(12, QStringLiteral("中央区"));
    type(6, 1, QStringLiteral("4000"));
    // Without this, closing would also delete the window, which the test must still own at its
    // end.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    ui::script::answer(ui::vbYes);
    window->close();
    // The main menu comes back afterwards (with its own messages).
    delete kl_main::Loaded();
    const auto prompts = ui::script::prompts();
    // The menu adds prompts of its own after the save, so the question is searched for instead of
    // counted from the end, and the saved message must come straight after it.
    const auto asked = std::find(prompts.begin(), prompts.end(), QStringLiteral("中央区を保存しますか？"));
    ASSERT_NE(asked, prompts.end());
    ASSERT_NE(asked + 1, prompts.end());
    EXPECT_EQ(*(asked + 1), QStringLiteral("中央区を保存しました！"));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"),
                                      folder() + QStringLiteral("/Kelst.ini")),
              QStringLiteral("12"));
    // The sheet is loaded straight from the data folder, so the price is checked in the file and
    // not in the window.
    memoprice::MemoSheet sheet;
    sheet.municipalityNumber = 12;
    sheet.municipalityName = QStringLiteral("中央区");
    memoprice::LoadMemoSheet(folder(), 1, sheet);
    EXPECT_EQ(sheet.rows[0].priceA, 4000.0);
}

TEST_F(Kl03Test, ItemSettingsSetUpTheItemColumnsAndAreSavedWithThePrices)
{
    loadSaved({{QStringLiteral("1"), 0, 0, 1}, {QStringLiteral("2"), 0, 0, 2}});
    EXPECT_EQ(window->MemoPriceDirty(), 0);
    // Stored nothing yet: every item column shown under its own title.
    window->SS_INIT();
    for (int n = 1; n <= 10; ++n) {
        // Items 1 to 10 are in columns 19 to 28. Row -1 addresses the whole column.
        window->vaSpread1->SetCol(18 + n);
        window->vaSpread1->SetRow(-1);
        EXPECT_FALSE(window->vaSpread1->ColHidden()) << n;
    }
    EXPECT_EQ(window->vaSpread1->HeaderText(21, 0), QStringLiteral("第3項目"));

    // In settings sheet 0 the column is the item number, row 1 the hide mark, row 2 the title, and
    // the choices start at row 3.
    setSetting(0, 1, 1, QStringLiteral("1"));  // hide item 1
    EXPECT_EQ(window->MemoPriceDirty(), 1);
    setSetting(0, 2, 2, QStringLiteral("地域"));
    setSetting(0, 2, 3, QStringLiteral("A"));
    // Row 4 is left empty and row 5 holds a single space; both must be left out of the choices,
    // without cutting off the B below them.
    setSetting(0, 2, 5, QStringLiteral(" "));
    setSetting(0, 2, 6, QStringLiteral("B"));
    setSetting(1, 1, 1, QStringLiteral("今回標準価格A"));
    setSetting(1, 2, 1, QStringLiteral("降順"));
    // Settings reach the list when SS_INIT runs, not while they are typed.
    window->SS_INIT();
    window->vaSpread1->SetCol(19);
    window->vaSpread1->SetRow(-1);
    EXPECT_TRUE(window->vaSpread1->ColHidden());
    window->vaSpread1->SetCol(20);
    EXPECT_FALSE(window->vaSpread1->ColHidden());
    EXPECT_EQ(window->vaSpread1->HeaderText(20, 0), QStringLiteral("地域"));
    // An empty first choice, then the non-blank texts in row order.
    EXPECT_EQ(window->vaSpread1->ComboList(), QStringLiteral("\tA\tB"));

    type(20, 2, QStringLiteral("B"));
    window->CSCmdBtn1_Click(1);
    EXPECT_EQ(window->MemoPriceDirty(), 0);
    // The title is blanked on screen so that finding it again after the reload shows that it came
    // from the file.
    window->vaSpread2[0]->SetText(2, 2, vb::Variant(QString()));
    enter(12, QStringLiteral("中央区"));
    vb::Variant v;
    window->vaSpread2[0]->GetText(2, 2, v);
    EXPECT_EQ(v.toText(), QStringLiteral("地域"));
    window->vaSpread2[0]->GetText(1, 1, v);
    EXPECT_EQ(v.toText(), QStringLiteral("1"));
    window->vaSpread2[1]->GetText(2, 1, v);
    EXPECT_EQ(v.toText(), QStringLiteral("降順"));
    EXPECT_EQ(cell(20, 2), QStringLiteral("B"));

    // 非表示全On / Off change the settings (and so the data) but not the list yet.
    window->CSCmdBtn1_Click(4);
    EXPECT_EQ(window->MemoPriceDirty(), 1);
    // Column 20 stays the addressed column for the hidden checks that follow, which therefore
    // don't set it again.
    window->vaSpread1->SetCol(20);
    window->vaSpread1->SetRow(-1);
    EXPECT_FALSE(window->vaSpread1->ColHidden());
    // This button applies the settings to the list, and the column disappears here, not at the
    // command before.
    window->SSCommand1_Click(0);
    EXPECT_TRUE(window->vaSpread1->ColHidden());
    window->CSCmdBtn1_Click(5);
    // Applies the settings as well, and also scrolls the list so that column 39 stands at the left
    // edge.
    window->SSCommand1_Click(3);
    EXPECT_FALSE(window->vaSpread1->ColHidden());
    EXPECT_EQ(window->vaSpread1->LeftCol(), 39);
}

TEST_F(Kl03Test, TaxUseTitleFillsTheChoicesFromTheMasterAndTheColumnFromTheSiteRecords)
{
    kelst::State().MasterFolder = path(QStringLiteral("mst"));
    QDir().mkpath(kelst::State().MasterFolder);
    // The master file has to exist before the records are added, and the folder before the file.
    kl_mst::EnsureNumberMasterFile(44);
    {
        // The inner block closes the recordset and the database before the window reads the same
        // file.
        auto db = jet::OpenDatabase(kl_mst::NumberMasterPath(44));
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        // Added out of order, with spaces around one text and a blank entry, to show that the
        // choices are sorted by 行番号, trimmed and freed of blanks.
        const std::pair<double, const char*> items[] = {{2, " 併用住宅 "}, {1, "住宅"}, {3, " "}, {4, "商業"}};
        for (const auto& [n, t] : items) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("行番号"), n);
            rs->SetValue(QStringLiteral("項目"), QString::fromUtf8(t));
            rs->Update();
        }
    }
    // The fifth value is the class in the site record: site 1 has one, site 2 has none.
    loadSaved({{QStringLiteral("1"), 0, 0, 1, QStringLiteral("住宅")}, {QStringLiteral("2"), 0, 0, 2}});
    type(21, 2, QStringLiteral("手入力"));
    // Saved first, so that the changed mark checked below can only come from the settings.
    window->CSCmdBtn1_Click(1);
    setSetting(0, 3, 4, QStringLiteral("古い選択肢"));
    // Giving item 3 this title starts the import. The old choice in row 4 is put in beforehand
    // because the import has to replace it, not add to it.
    setSetting(0, 3, 2, QStringLiteral("課税用途区分"));
    EXPECT_EQ(window->MemoPriceDirty(), 1);
    vb::Variant v;
    QStringList choices;
    // Four rows are read for three choices, so that the blank after the last one is checked as
    // well.
    for (int r = 3; r <= 6; ++r) {
        window->vaSpread2[0]->GetText(3, r, v);
        choices << v.toText();
    }
    EXPECT_EQ(choices, (QStringList{"住宅", "併用住宅", "商業", ""}));
    // Row 1 has a record with a class; row 2's record has none, so its cell empties.
    EXPECT_EQ(column(21), (QStringList{"住宅", ""}));

    // The same import on demand, through the pop-up, for the active column.
    window->CSCmdBtn1_Click(1);
    // The command works on the active column, so the cursor must be in it before the command runs.
    // Column 22 is item 4, which has no such title, so the import doesn't depend on the title.
    window->vaSpread1->userMoveTo(22, 1);
    ui::script::answer(ui::vbOK);
    window->HandleToolbarCommand(QStringLiteral("ID_課税用途区分取込"));
    EXPECT_EQ(column(22), (QStringList{"住宅", ""}));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("取込が完了しました！"));
    EXPECT_EQ(window->MemoPriceDirty(), 1);

    // Outside the item columns nothing changes and nothing is reported.
    window->CSCmdBtn1_Click(1);
    const auto before = ui::script::prompts().size();
    // 6 is a price column and 18 lies just before the first item column, 19.
    window->FillItemColumnFromSiteRecord(6, QStringLiteral("予備文字"));
    window->FillItemColumnFromSiteRecord(18, QStringLiteral("予備文字"));
    EXPECT_EQ(ui::script::prompts().size(), before);
    EXPECT_EQ(window->MemoPriceDirty(), 0);
    // Cancel leaves the column as it is.
    window->vaSpread1->userMoveTo(23, 1);
    ui::script::answer(ui::vbCancel);
    window->HandleToolbarCommand(QStringLiteral("ID_課税用途区分取込"));
    // The site record of row 1 has a class, so an import that ignored the cancel would show 住宅
    // here.
    EXPECT_EQ(column(23), (QStringList{"", ""}));
}

TEST_F(Kl03Test, PopupEntriesFollowTheClickedColumnAndItsCommandsMarkTheDataChanged)
{
    loadSaved({{QStringLiteral("1"), 0, 0, 1}, {QStringLiteral("2"), 0, 0, 2}, {QStringLiteral("3"), 0, 0, 3}});
    // The two commands belong to the item columns 19 to 28; 18 and 29 test the limits on either
    // side.
    const std::pair<int, bool> cases[] = {{6, false}, {17, false}, {18, false}, {19, true}, {28, true}, {29, false}};
    for (const auto& [col, on] : cases) {
        window->PrepareGridPopup(col);
        EXPECT_EQ(window->Tool(QStringLiteral("ID_クリア"))->isEnabled(), on) << col;
        EXPECT_EQ(window->Tool(QStringLiteral("ID_課税用途区分取込"))->isEnabled(), on) << col;
    }
    grid::SpreadGrid* g = window->vaSpread1;
    // Sets both corners of the block and then selects it. The order matters, as the action takes
    // the corners as they stand at that moment.
    auto select = [&](int c1, int r1, int c2, int r2) {
        g->SetCol(c1);
        g->SetRow(r1);
        g->SetCol2(c2);
        g->SetRow2(r2);
        g->Action(grid::kActionSelectBlock);
    };
    // 複写 over two columns is refused.
    select(19, 1, 20, 3);
    window->HandleToolbarCommand(QStringLiteral("ID_複写"));
    EXPECT_EQ(ui::script::prompts().back(),
              QStringLiteral("複数の列を選択できません! 番号の列のみ範囲指定をしてください。"));
    EXPECT_EQ(window->MemoPriceDirty(), 0);
    // One column: the top text goes down the block.
    g->SetText(19, 1, vb::Variant(QStringLiteral("角地")));
    select(19, 1, 19, 3);
    ui::script::answer(ui::vbOK);
    window->HandleToolbarCommand(QStringLiteral("ID_複写"));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("「角地」を複写しても良いですか？"));
    EXPECT_EQ(column(19), (QStringList{"角地", "角地", "角地"}));
    EXPECT_EQ(window->MemoPriceDirty(), 1);
    // Saving clears the changed mark, so that the check after the next command speaks for that
    // command alone.
    window->CSCmdBtn1_Click(1);

    // クリア empties the block but never the locked site-number cells.
    type(6, 2, QStringLiteral("1000"));
    window->CSCmdBtn1_Click(1);
    // The block covers columns 3 to 19 in rows 2 and 3, from the locked site number through the
    // prices to the first item column. Row 1 lies outside and keeps its text.
    select(3, 2, 19, 3);
    ui::script::answer(ui::vbOK);
    window->HandleToolbarCommand(QStringLiteral("ID_クリア"));
    EXPECT_EQ(column(19), (QStringList{"角地", "", ""}));
    EXPECT_EQ(cell(6, 2), QString());
    EXPECT_EQ(column(3), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(window->MemoPriceDirty(), 1);
    // The save still finds every row's site.
    window->CSCmdBtn1_Click(1);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("中央区を保存しました！"));
}

// Two rows are enough to tell a step to the right from one to the next row.
TEST_F(Kl03Test, EnterMovesTheCursorAsTheCursorChoiceSays)
{
    loadSaved({{QStringLiteral("1"), 0, 0, 1}, {QStringLiteral("2"), 0, 0, 2}});
    struct Case {
        int option;
        int col;
        int toCol;
        int toRow;
    };
    // With option 0, Enter goes back and forth between 6 and 8, or between 7 and 9, moving down a
    // row after the second. Option 1 runs from 6 to 9 and then to the next row. Option 2 goes
    // straight down. Column 12 goes down under options 0 and 1, while 19 under option 0 and 40
    // under option 2 don't move.
    const Case cases[] = {{0, 6, 8, 1}, {0, 8, 6, 2}, {0, 7, 9, 1},   {0, 9, 7, 2}, {0, 12, 12, 2}, {0, 19, 19, 1},
                          {1, 6, 7, 1}, {1, 9, 6, 2}, {1, 12, 12, 2}, {2, 9, 9, 2}, {2, 25, 25, 2}, {2, 40, 40, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.option << " " << c.col);
        window->Option1[c.option]->setChecked(true);
        // Each case starts again in row 1, as the one before may have left the cursor in row 2.
        window->vaSpread1->userMoveTo(c.col, 1);
        // 13 is the character code of Enter. The signal is sent directly, without a real key
        // event.
        int key = 13;
        emit window->vaSpread1->KeyPress(key);
        EXPECT_EQ(window->vaSpread1->ActiveCol(), c.toCol);
        EXPECT_EQ(window->vaSpread1->ActiveRow(), c.toRow);
    }
}

TEST_F(Kl03Test, DetailStripAndStatusBarFollowTheCursor)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1"), QStringLiteral("2")});
    enter(12, QStringLiteral("中央区"));
    window->vaSpread1->SetText(16, 2, vb::Variant(QStringLiteral("中央一丁目1番")));
    window->vaSpread1->SetText(14, 2, vb::Variant(QStringLiteral("第1分科会")));
    // With 0 as the first argument the strip stays empty, even though row 2 has an address by now.
    window->line_color(0, 2);
    EXPECT_EQ(window->Text1[0]->text(), QString());
    window->line_color(1, 2);
    // The strip takes its texts from the grid row: column 16 goes to the first field and column 14
    // to the third.
    EXPECT_EQ(window->Text1[0]->text(), QStringLiteral("中央一丁目1番"));
    EXPECT_EQ(window->Text1[2]->text(), QStringLiteral("第1分科会"));
    window->ShowCellSiteInStatusBar(6, 2);
    // The message joins the site number of the row and the heading of the column, so "2" is the
    // site and not the row.
    EXPECT_EQ(window->StatusBar1->currentMessage(), QStringLiteral("2：（今回メモ）標準価格Ａ"));
    // Row 3 is past the last of the two rows, and the old message must go instead of staying for a
    // cell that doesn't exist.
    window->ShowCellSiteInStatusBar(6, 3);
    EXPECT_EQ(window->StatusBar1->currentMessage(), QString());
}

// A load names in the footer the site the cursor stands on among the rows loaded, never
// a row of the municipality shown before; a load that finds no site records names none.
TEST_F(Kl03Test, TheFooterNamesTheSiteOfTheRowsLoaded)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    addSites(13, QStringLiteral("北区"), {QStringLiteral("7"), QStringLiteral("8")});
    // Each site gets an address naming its own municipality and number, so a text left over from
    // another row can be recognised.
    for (const auto& [number, site, address] :
         {std::tuple{12.0, "3", "中央三丁目3番"}, std::tuple{13.0, "7", "北七丁目7番"},
          std::tuple{13.0, "8", "北八丁目8番"}}) {
        auto db = jet::OpenDatabase(file(number, QStringLiteral("h")));
        db->Execute(QStringLiteral("UPDATE 主テーブル SET 所在地番 = ?, 用途区分 = 'C' WHERE 標準宅地番号 = ?"),
                    {vb::Variant(QString::fromUtf8(address)), vb::Variant(QString::fromUtf8(site))});
        // Closed before the window reads the same file.
        db->Close();
    }
    enter(12, QStringLiteral("中央区"));
    // Row 3 exists in 12 but not in 13, so the cursor can't simply keep its place after the
    // switch.
    window->vaSpread1->userMoveTo(6, 3);
    ASSERT_EQ(window->Text1[0]->text(), QStringLiteral("中央三丁目3番"));
    ASSERT_EQ(window->Text1[1]->text(), QStringLiteral("C"));
    enter(13, QStringLiteral("北区"));
    // Where the cursor lands isn't laid down here. The test takes the row as it finds it, requires
    // it to be within the two rows loaded, and expects that row's address, or nothing if there is
    // no active row.
    const int row = window->vaSpread1->ActiveRow();
    ASSERT_LE(row, 2);
    const QString expected = row == 1   ? QStringLiteral("北七丁目7番")
                             : row == 2 ? QStringLiteral("北八丁目8番")
                                        : QString();
    EXPECT_EQ(window->Text1[0]->text(), expected);
    EXPECT_EQ(window->Text1[1]->text(), row >= 1 ? QStringLiteral("C") : QString());
    ui::script::reset();
    // No sites were added for 14, so the load fails with a message, and the texts of 13 must not
    // stay in the footer.
    enter(14, QStringLiteral("南区"));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("南区の標準宅地調書は存在しません！"));
    for (QLineEdit* text : window->Text1) EXPECT_EQ(text->text(), QString());
}

}  // namespace

}  // namespace kl_03_test
