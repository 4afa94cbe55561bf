/*
 * Works the CSV import window, and in places the export window, as a user would, with ui::script
 * answering and recording the message boxes. A test first lays down the title record, code
 * masters, source file and stored settings, because the window picks these up while opening. It
 * then opens the window, scripts each answer before the click that needs it, and compares prompts,
 * grid cells, template files and data files. Mapping and Spd[0] address one grid with a row per
 * import item; Preview and Spd[1] address the other, with a row per column of the source file.
 */
#include "csvio_fixture.h"
#include "grid_cells.h"
#include "pick_list_checks.h"

#include "common/data_file_folder.h"
#include "common/form_utilities.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "csvio/FrmCsvExp.h"
#include "csvio/FrmCsvImp.h"
#include "csvio/csv_templates.h"
#include "kit/work_windows.h"
#include "platform/controls/number_field.h"
#include "platform/grid/spread_grid.h"
#include "program_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <functional>

namespace frm_csv_imp_test {

using testsupport::cellText;

using csviotest::Row;

namespace {

// The three marks a mapping row can carry in these tests: kRequired in column 2 for an item the
// import insists on, kWhite for a row open to assignment, kFace for a row greyed out by the
// current options.
constexpr std::uint32_t kRequired = 0x00C0E0FFu;
constexpr std::uint32_t kWhite = 0x00FFFFFFu;
constexpr std::uint32_t kFace = grid::kColorButtonFace;

// Holds the window under test and short readers for its grid and files. The window is created by
// open() and not by SetUp, so that a test can prepare files and settings first.
class FrmCsvImpTest : public csviotest::CsvTest {
protected:
    void SetUp() override
    {
        // The base class goes first because the master is written into the folders it prepares.
        // The second number of each entry is the municipality code, so 105 is 東区 and 101 is 中央区;
        // several tests rely on these two.
        CsvTest::SetUp();
        makeCodeMaster(3, {{1, 101, QStringLiteral("中央区")}, {2, 105, QStringLiteral("東区")}});
    }
    void TearDown() override
    {
        // The pointer is already null when the test or the window itself did the deleting.
        // Otherwise the window is closed and destroyed here, ahead of the base class, since
        // closing still writes settings and the automatic template.
        if (window) {
            window->close();
            delete window;
        }
        CsvTest::TearDown();
    }

    // Replaces the stored pointer without deleting the window it held, so a test that opens twice
    // has to delete the first window itself. Title, settings and templates must be in place before
    // the call.
    FrmCsvImp* open()
    {
        window = new FrmCsvImp;
        window->Disp();
        return window;
    }

    // Column first, then row, where the row equals the item number: column 2 holds the caption, 3
    // the assigned file column, 4 the sample value from the file.
    QString cell(int col, int row) const { return cellText(window->Spd[0], col, row); }
    std::uint32_t colour(int col, int row) const { return window->Mapping.CellBackColor(col, row); }
    // Path of a saved import template. The name is given in UTF-8 and becomes the file name
    // unchanged, so it must match the text used in the combo box.
    QString iniFile(const char* name) const
    {
        return appFolder() + QStringLiteral("/CsvTemplate/Imp/") + QString::fromUtf8(name) + QStringLiteral(".ini");
    }
    // Reads what the window stored for this data file, in its own section of Kelst.ini. A key not
    // yet written comes back as an empty string, which the closing test uses to show that nothing
    // was kept.
    QString dataIni(const char* key) const
    {
        return ZkGlobal::ReadIniString(QStringLiteral("FrmCsvImp"), QString::fromUtf8(key),
                                       file(QStringLiteral("Kelst.ini")));
    }

    // Becomes null by itself when the window is destroyed, so tests and TearDown can ask whether
    // it still exists.
    QPointer<FrmCsvImp> window;
};

TEST_F(FrmCsvImpTest, FirstOpeningShowsTheCatalogueAndTheDefaults)
{
    makeTitle();
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("CSVデータ取込"));
    ASSERT_EQ(window->Spd[0]->MaxRows(), 105);
    // First, middle and last item stand for the whole catalogue: the row number has to equal the
    // item number, because templates store their columns under that number.
    for (int n : {1, 50, 105}) {
        EXPECT_EQ(cell(1, n), QString::number(n));
        EXPECT_EQ(cell(2, n), csvio::ImportItemCaption(n));
    }
    EXPECT_EQ(cell(2, 3), QStringLiteral("標準宅地番号(文字20ﾊﾞｲﾄ)"));
    EXPECT_TRUE(window->Mapping.CellHidden(1, -4));
    EXPECT_TRUE(window->Chk[0]->isChecked());
    EXPECT_TRUE(window->Opt[0]->isChecked());
    EXPECT_TRUE(window->Opt_Hyokain[0]->isChecked());
    // The prefecture comes from the title record, the municipality does not: it starts at 0, which
    // a run refuses as not set.
    EXPECT_EQ(window->ImNumber1[0]->Value(), 13);
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("東京都"));
    EXPECT_EQ(window->ImNumber1[1]->Value(), 0);
    // Marks: 1 greyed under "市区町村を指定", 3–5 required, 2 never read.
    for (int c = 2; c <= 4; ++c) EXPECT_EQ(colour(c, 1), kFace);
    for (int n : {3, 4, 5}) EXPECT_EQ(colour(2, n), kRequired);
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(colour(c, 2), kFace);
    // Items 10 and 11 both stay open under the default Opt_Hyokain[0]; the other two choices grey
    // one or both of them.
    EXPECT_EQ(colour(2, 10), kWhite);
    EXPECT_EQ(colour(3, 11), kWhite);
    EXPECT_TRUE(ui::script::prompts().empty());
}

// Both CSV windows open with the focus in their path field at the top: the
// prefecture field's pick list stays closed until the user goes there.
TEST_F(FrmCsvImpTest, BothWindowsOpenInThePathFieldWithThePickListClosed)
{
    makeTitle();
    makeCodeMaster(2, {{1, 13, QStringLiteral("東京都")}});
    open();
    // Focus changes arrive through the event loop, so the window is activated and the events are
    // run before the focus is looked at.
    window->activateWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->focusWidget(), window->imTxt[0]);
    EXPECT_TRUE(window->List1->isHidden());

    // The fixture knows only the import window, so this one is closed and deleted by the test
    // itself.
    QPointer<FrmCsvExp> exp = new FrmCsvExp;
    exp->Disp();
    exp->activateWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(exp->focusWidget(), exp->ImTxt[0]);
    EXPECT_TRUE(exp->List1->isHidden());
    // Going to the prefecture field still opens its list.
    exp->ImNumber1[0]->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(exp->List1->isVisible());
    exp->close();
    delete exp.data();
}

// The title record's prefecture is a remembered pair: both windows name its code from
// the prefecture master, whatever name the title holds (none, as a converted data file
// has, or another prefecture's), so the run is not refused for a name never typed; a code
// the master no longer holds stands with the title's name.
TEST_F(FrmCsvImpTest, TheTitlesPrefectureIsNamedByTheMasterInBothWindows)
{
    // Prefecture 47 is left out of the master on purpose for the last case. The municipality
    // master is made for prefecture 30, beside the one SetUp wrote.
    makeCodeMaster(2, {{1, 13, QStringLiteral("東京都")}, {2, 30, QStringLiteral("和歌山県")}});
    makeCodeMaster(3, {{1, 101, QStringLiteral("中央区")}}, 30);
    // code and stored go into the title record, shown is the name the field must display after
    // opening, and said lists the prompts allowed while opening.
    struct Case {
        double code;
        const char* stored;
        const char* shown;
        std::vector<QString> said;
        const char* run;  // what 全市区町村を出力 says
    } cases[] = {
        {13, "", "東京都", {}, "出力対象のデータは存在しませんでした。"},
        {13, "神奈川県", "東京都", {}, "出力対象のデータは存在しませんでした。"},
        {30, "東京都  ", "和歌山県", {}, "出力対象のデータは存在しませんでした。"},
        // A stored prefecture the master no longer holds stands as stored: nothing is
        // said or held, and the command runs for it.
        {47, "沖縄県", "沖縄県", {}, "出力対象のデータは存在しませんでした。"},
    };
    for (const Case& c : cases) {
        for (const bool import : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.code).arg(import ? "import" : "export").toStdString());
            // Each pass needs a title record with its own prefecture, so the file of the pass
            // before is removed and written anew before the window opens.
            QFile::remove(titleFile());
            makeTitle({{1, 101, QStringLiteral("中央区")}}, true, c.code, 7, QStringLiteral("鑑定 太郎"),
                      QString::fromUtf8(c.stored));
            ui::script::reset();
            // Held by the common base class, because the code and name fields being checked belong
            // to both windows.
            QPointer<csvio::CsvWindow> w;
            if (import) w = new FrmCsvImp;
            else w = new FrmCsvExp;
            w->Disp();
            QCoreApplication::processEvents();
            EXPECT_EQ(w->ImNumber1[0]->Value(), c.code);
            EXPECT_EQ(w->ImText1[0]->text(), QString::fromUtf8(c.shown));
            EXPECT_EQ(ui::script::prompts(), c.said);
            if (!import) {
                // 全市区町村を出力 runs for the prefecture shown, and for no other.
                auto* exp = static_cast<FrmCsvExp*>(w.data());
                // The command needs an output folder and at least one chosen item before it gets
                // as far as looking for data. No site rows exist, so reaching the "no data"
                // message proves that the prefecture itself was accepted.
                exp->ImTxt[0]->setText(path(QStringLiteral("OUT")));
                exp->Opt[1]->click();
                exp->Items.MoveActiveRow(1);
                exp->CsCmd[0]->click();
                // Drops whatever the preparation may have said, so that the comparison below sees
                // the command's own prompt alone.
                ui::script::reset();
                exp->Cmd[6]->click();
                EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QString::fromUtf8(c.run)});
            }
            w->close();
            delete w.data();
        }
    }
}

// In both windows the prefecture and municipality fields open their list near the
// field, over no field, button or grid cell; a double click on a cell of the left
// grid closes it and changes neither code nor name.
TEST_F(FrmCsvImpTest, TheCodeListsOpenAtTheirFieldOverNoControlAndAClickElsewhereClosesThem)
{
    makeTitle();
    // Long lists with long names make the pick list as large as it is likely to get, the hardest
    // case for placing it clear of other controls. The thirty towns get codes 361 to 390.
    std::vector<csviotest::Code> prefectures, towns;
    for (int n = 1; n <= 47; ++n) prefectures.push_back({double(n), double(n), QStringLiteral("県名%1").arg(n)});
    for (int n = 1; n <= 30; ++n)
        towns.push_back({double(n), double(360 + n), QStringLiteral("東牟婁郡那智勝浦町%1").arg(n)});
    makeCodeMaster(2, prefectures);
    // SetUp has already written the municipality master under this name. It is removed first so
    // that the thirty towns stand in a new file, and the assertion stops the test if the name ever
    // changes.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("CODE/code_313.MDB"))));
    makeCodeMaster(3, towns);
    for (const bool import : {true, false}) {
        QPointer<csvio::CsvWindow> w;
        if (import) w = open();
        else {
            auto* exp = new FrmCsvExp;
            exp->Disp();
            w = exp;
        }
        // A fixed size makes the distances below comparable from run to run; the list is placed
        // within this window.
        w->resize(1366, 700);
        w->activateWindow();
        QCoreApplication::processEvents();
        for (const int field : {0, 1}) {
            SCOPED_TRACE(QStringLiteral("%1 field %2").arg(import ? "import" : "export").arg(field).toStdString());
            // Code and name are noted before the list opens, to be compared after it has been
            // closed by the click.
            const double code = w->ImNumber1[field]->Value();
            const QString name = w->ImText1[field]->text();
            w->ImNumber1[field]->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            ASSERT_TRUE(w->List1->isVisible());
            // The field's own code and name boxes are exempt; any other control beneath the list
            // would appear by name in the returned list and fail the comparison.
            EXPECT_EQ(testsupport::ControlsUnderList(w, w->List1, {w->ImNumber1[field], w->ImText1[field]}),
                      QStringList{});
            EXPECT_LE(testsupport::GapToField(w, w->List1, testsupport::RectIn(w, w->ImNumber1[field])), 400);
            // Staying clear of the controls must not be bought by shrinking the list: at least
            // five rows have to fit its height.
            EXPECT_GE(w->List1->height(), 5 * w->List1->sizeHintForRow(0));
            // Makes the fifth entry current, away from the value in the field. If closing the list
            // took over the current row, code and name would change and the checks below would
            // notice.
            w->List1->setCurrentRow(4);
            const QPoint cell = testsupport::CellMiddle(w, w->Spd[0], 2, 3);
            // A precondition of the click: were the list over this cell, the double click would
            // choose an entry instead of landing on the grid.
            ASSERT_FALSE(w->List1->geometry().contains(cell));
            testsupport::ClickAt(w, cell, true);
            QCoreApplication::processEvents();
            EXPECT_FALSE(w->List1->isVisible());
            EXPECT_EQ(w->ImNumber1[field]->Value(), code);
            EXPECT_EQ(w->ImText1[field]->text(), name);
        }
        // The export window is not known to the fixture and goes here; the import window stays in
        // the member and is left to TearDown.
        if (!import) {
            w->close();
            delete w.data();
        }
    }
}

TEST_F(FrmCsvImpTest, OptionsRecolourTheirItems)
{
    makeTitle();
    open();
    // Opt[1] takes the municipality from the file. Item 1 therefore turns from greyed to required,
    // and the number field, no longer the source, is disabled. The required colour is on column 2;
    // column 3 stays white.
    window->Opt[1]->click();
    EXPECT_EQ(colour(2, 1), kRequired);
    EXPECT_EQ(colour(3, 1), kWhite);
    EXPECT_FALSE(window->ImNumber1[1]->isEnabled());
    window->Opt[0]->click();
    EXPECT_EQ(colour(3, 1), kFace);
    // The order 1, 2, 0 makes each click a real change, since 0 is checked at the start. Item 10
    // is open under 0 and 1, item 11 under 0 alone.
    struct Case {
        int option;
        std::uint32_t item10, item11;
    } cases[] = {{1, kWhite, kFace}, {2, kFace, kFace}, {0, kWhite, kWhite}};
    for (const Case& c : cases) {
        window->Opt_Hyokain[c.option]->click();
        for (int col = 2; col <= 4; ++col) {
            EXPECT_EQ(colour(col, 10), c.item10) << c.option;
            EXPECT_EQ(colour(col, 11), c.item11) << c.option;
        }
    }
}

TEST_F(FrmCsvImpTest, WithoutTitleTheWindowClosesAgain)
{
    // No title record was made, which is what sends the window away again.
    open();
    // The window may finish closing only once events run, and may be deleted by then, hence the
    // null test before isVisible() below.
    QApplication::processEvents();
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral("表題入力にて、初期設定を先に行ってください！")});
    EXPECT_FALSE(window && window->isVisible());
    // Its closing still wrote the automatic template.
    EXPECT_TRUE(QFileInfo::exists(iniFile("CSVデータ取込直前内容")));
}

TEST_F(FrmCsvImpTest, AssigningColumnsAndSavingTheTemplate)
{
    makeTitle();
    // Two records of four fields: the preview turns them on their side, so it must show four rows,
    // one per column. The last field of the first record is the sample for the latitude item
    // further down.
    const QString csv =
        writeSource(QStringLiteral("src.csv"), QStringLiteral("101,A-1,住宅地,128520000\r\n101,A-2,その他,0\r\n"));
    MduFileOperation::SaveAppSetting(QStringLiteral("FrmCsvImp"), QStringLiteral("CsvPath"), csv);
    open();
    ASSERT_EQ(window->Spd[1]->MaxRows(), 4);
    // Item 1 is greyed: the click only moves on.
    window->Mapping.MoveActiveRow(1);
    // Column 1 is offered to item 1, which the default option greys out.
    window->Preview.MoveActiveRow(1);
    window->CSCmd[0]->click();
    EXPECT_EQ(cell(3, 1), QString());
    EXPECT_EQ(window->Spd[0]->ActiveRow(), 2);
    window->Mapping.MoveActiveRow(3);
    // Assigning writes the preview's row number into column 3 of the item and the sample into
    // column 4, then moves both grids one row down: item 3 and column 2 become item 4 and column
    // 3.
    window->Preview.MoveActiveRow(2);
    window->CSCmd[0]->click();
    EXPECT_EQ(cell(3, 3), QStringLiteral("2"));
    EXPECT_EQ(cell(4, 3), QStringLiteral("A-1"));
    EXPECT_EQ(window->Spd[0]->ActiveRow(), 4);
    EXPECT_EQ(window->Spd[1]->ActiveRow(), 3);
    // Only the item is chosen here; the column follows from the earlier step. Item 8 gets column
    // 3, the preview moves to 4, and item 104 gets column 4.
    window->Mapping.MoveActiveRow(8);
    window->CSCmd[0]->click();
    window->Mapping.MoveActiveRow(104);
    window->CSCmd[0]->click();
    EXPECT_EQ(cell(3, 104), QStringLiteral("4"));
    // A number in a greyed row is not stored.
    window->Mapping.SetCellValue(3, 1, vb::Variant(QStringLiteral("1")));

    window->Cbo[0]->setEditText(QStringLiteral("他社形式"));
    // The answer has to be queued before the click, because the save asks for confirmation while
    // the click is being handled.
    ui::script::answer(ui::vbYes);
    window->Cmd[2]->click();
    // The file is read as bytes and decoded from code page 932, so encoding and CR LF line ends
    // are checked along with the content. It has a section named like the template and a key for
    // each of the 105 items, left empty where nothing is assigned; item 1 is empty although its
    // cell holds 1.
    const QString saved = text::fromCp932(testsupport::readBytes(iniFile("他社形式")));
    EXPECT_TRUE(saved.startsWith(QStringLiteral("[他社形式]\r\n1=\r\n2=\r\n3=2\r\n4=\r\n5=\r\n6=\r\n7=\r\n8=3\r\n")))
        << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("\r\n12=\r\n")));
    EXPECT_TRUE(saved.endsWith(QStringLiteral("\r\n104=4\r\n105=\r\n")));
    EXPECT_EQ(window->Cbo[0]->currentText(), QStringLiteral("他社形式"));
    EXPECT_EQ(window->LoadedTemplateName(), QStringLiteral("他社形式"));
    // Loading converts the sample of item 104 to degrees.
    EXPECT_EQ(cell(4, 104), QStringLiteral("35.7"));

    // Another template: Cancel keeps the old one, No keeps the grid under the new name.
    csvio::WriteTemplate(csvio::TemplateFolder(csvio::TemplateKind::Import), QStringLiteral("別"),
                         {QStringLiteral("1"), QString(), QStringLiteral("4")});
    // The template was written behind the window's back, so the combo box must be refilled before
    // 別 can be selected. The list position in WriteTemplate is the item: the first value belongs
    // to item 1, the third to item 3.
    window->FillTemplateList(QStringLiteral("他社形式"));
    // Switching templates asks first. Cancel puts the old name back into the combo box and leaves
    // the grid untouched.
    ui::script::answer(ui::vbCancel);
    ZkGlobal::SelectComboByText(window->Cbo[0], QStringLiteral("別"));
    EXPECT_EQ(window->Cbo[0]->currentText(), QStringLiteral("他社形式"));
    EXPECT_EQ(cell(3, 3), QStringLiteral("2"));
    // No takes the new name without reading its file: item 3 still shows 2, while the file of 別
    // holds 4.
    ui::script::answer(ui::vbNo);
    ZkGlobal::SelectComboByText(window->Cbo[0], QStringLiteral("別"));
    EXPECT_EQ(window->LoadedTemplateName(), QStringLiteral("別"));
    EXPECT_EQ(cell(3, 3), QStringLiteral("2"));
    // Yes loads. Going to 他社形式 and back to 別 makes the second selection a real change that reads
    // the file.
    ui::script::answer(ui::vbYes);
    ZkGlobal::SelectComboByText(window->Cbo[0], QStringLiteral("他社形式"));
    ui::script::answer(ui::vbYes);
    ZkGlobal::SelectComboByText(window->Cbo[0], QStringLiteral("別"));
    EXPECT_EQ(cell(3, 3), QStringLiteral("4"));
    // The same source column stays as it is here, since item 3 is a plain text item and not a
    // latitude.
    EXPECT_EQ(cell(4, 3), QStringLiteral("128520000"));
    EXPECT_EQ(cell(3, 8), QString());  // cleared before the load
}

TEST_F(FrmCsvImpTest, TemplateButtonsRefuseWhatTheyMust)
{
    makeTitle();
    open();
    EXPECT_FALSE(window->Cmd[1]->isEnabled());  // nothing to delete yet
    // Once a template has been saved there is something to delete, and the button is enabled.
    window->SaveOrDeleteTemplate(2, true);
    EXPECT_TRUE(window->Cmd[1]->isEnabled());
    ui::script::reset();
    // The name of the automatic template is refused before any question is put: no answer is
    // scripted for this click.
    window->Cbo[0]->setEditText(QStringLiteral("CSVデータ取込直前内容"));
    window->Cmd[1]->click();
    // A name that climbs out of the template folder is turned down after the confirmation. Joined
    // to the Imp folder it would have become CsvTemplate/外.ini, which is checked at the end.
    window->Cbo[0]->setEditText(QStringLiteral("../外"));
    ui::script::answer(ui::vbYes);
    window->Cmd[2]->click();
    window->Cbo[0]->setEditText(QString());
    window->Cmd[3]->click();
    // No file was ever saved under this name, so the copy to the chosen folder has nothing to copy
    // and reports failure.
    window->Cbo[0]->setEditText(QStringLiteral("未保存"));
    ui::script::answerPath(path(QStringLiteral("CODE")));
    window->Cmd[3]->click();
    EXPECT_EQ(ui::script::prompts(),
              (std::vector<QString>{QStringLiteral("[CSVデータ取込直前内容]は削除できません！"),
                                    QStringLiteral("設定された内容を保存します。\r\nよろしいですか？"),
                                    csvio::UnusableNameMessage(), QStringLiteral("設定リストを指定して下さい。"),
                                    QStringLiteral("設定ファイルのコピーに失敗しました。")}));
    EXPECT_FALSE(QFileInfo::exists(appFolder() + QStringLiteral("/CsvTemplate/外.ini")));
}

TEST_F(FrmCsvImpTest, RunChecksAndImports)
{
    makeTitle();
    // Three lines but two sites: the first line holds headings and is skipped because Chk[0] is
    // checked by default. The file has two columns, which the range check below depends on.
    const QString csv =
        writeSource(QStringLiteral("src.csv"), QStringLiteral("番号,所在\r\nA-1,一丁目\r\nA-2,二丁目\r\n"));
    MduFileOperation::SaveAppSetting(QStringLiteral("FrmCsvImp"), QStringLiteral("CsvPath"), csv);
    open();
    ui::script::reset();
    // Nothing typed: the municipality check; then required items; then a column out of range.
    window->RunImport();
    // The run accepts 5 as municipality 105, so the files looked at further down carry 105 in
    // their names.
    window->ImNumber1[1]->SetValue(5);
    window->RunImport();
    // The refusal also moves the active row to item 3, the first of the required ones. Assigning
    // that item alone is enough to get past this check.
    EXPECT_EQ(window->Spd[0]->ActiveRow(), 3);
    window->Mapping.SetCellValue(3, 3, vb::Variant(QStringLiteral("1")));
    // Item 12 points at column 3 of a file with two columns. The message names both numbers and
    // the item, and comes before the confirmation.
    window->Mapping.SetCellValue(3, 12, vb::Variant(QStringLiteral("3")));
    window->RunImport();
    window->Mapping.SetCellValue(3, 12, vb::Variant(QStringLiteral("2")));
    // Answering No must leave no data file behind; the same run is then repeated with Yes.
    ui::script::answer(ui::vbNo);
    window->RunImport();
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("kl_105_h.MDB"))));
    ui::script::answer(ui::vbYes);
    window->RunImport();
    EXPECT_EQ(
        ui::script::prompts(),
        (std::vector<QString>{
            QStringLiteral("市区町村が設定されていません。"), QStringLiteral("必須項目が設定されていません。"),
            QStringLiteral("範囲外の[対象列番号]が指定されている行があります。\r\n\r\n"
                           "取込元ファイルの列数：2\r\n「所在地番」の対象列番号 3"),
            QStringLiteral("CSV取込を行います。よろしいですか？"),
            QStringLiteral("CSV取込を行います。よろしいですか？"), QStringLiteral("CSV取込が完了しました。(2件)")}));
    // A run fills two files, _h and _m, and both must receive one row per imported record. The
    // municipality name written is the master's, not something from the file.
    const std::vector<Row> sites = rows(file(QStringLiteral("kl_105_h.MDB")), QStringLiteral("主テーブル"));
    ASSERT_EQ(sites.size(), 2u);
    EXPECT_EQ(text(sites[0], "市区町村"), QStringLiteral("東区"));
    EXPECT_EQ(text(sites[1], "所在地番"), QStringLiteral("二丁目"));
    EXPECT_EQ(rows(file(QStringLiteral("kl_105_m.MDB")), QStringLiteral("主テーブル")).size(), 2u);

    // A typed code the master lacks is said before anything is asked or written.
    ui::script::reset();
    window->ImNumber1[1]->SetValue(130);
    window->RunImport();
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral("市区町村コード「130」は市区町村マスタに登録されていません。")});
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("kl_130_h.MDB"))));
    // A reader error shows the fatal-error box and writes nothing.
    testsupport::writeBytes(csv, text::toCp932(QStringLiteral("番号,所在\r\nB-1,\"x\"y\r\n")));
    // Text after a closing quote makes the second record unreadable. The run uses 101, for which
    // no file exists yet, so a file left over from 105 cannot hide a partial write.
    ui::script::reset();
    window->ImNumber1[1]->SetValue(101);
    ui::script::answer(ui::vbYes);
    window->RunImport();
    // Two boxes: the confirmation first, then the error, so the fault is met after the user has
    // agreed to the import.
    ASSERT_EQ(ui::script::shown().size(), 2u);
    EXPECT_EQ(ui::script::shown()[1].title, QStringLiteral("致命的ｴﾗｰ"));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("kl_101_h.MDB"))));
}

// A municipality number of the file that is no whole number from 0 to 999 is the
// user's data, not a fault of the program: a plain box names its line and value, and
// nothing is imported.
TEST_F(FrmCsvImpTest, AMunicipalityNumberOutOfRangeIsRefusedInAPlainBox)
{
    makeTitle();
    // One number is plainly negative; the other lies between -1 and 0, where dropping the fraction
    // would turn it into an acceptable 0.
    for (const char* number : {"-12", "-0.4"}) {
        SCOPED_TRACE(number);
        const QString csv =
            writeSource(QStringLiteral("src.csv"),
                        QStringLiteral("101,A-1\r\n") + QString::fromUtf8(number) + QStringLiteral(",A-2\r\n"));
        MduFileOperation::SaveAppSetting(QStringLiteral("FrmCsvImp"), QStringLiteral("CsvPath"), csv);
        open();
        // With the municipality taken from the file, item 1 becomes required and needs a column,
        // here column 1; item 3 takes column 2.
        window->Opt[1]->setChecked(true);  // 市区町村をCSVから取込
        window->Mapping.SetCellValue(3, 1, vb::Variant(QStringLiteral("1")));
        window->Mapping.SetCellValue(3, 3, vb::Variant(QStringLiteral("2")));
        ui::script::reset();
        ui::script::answer(ui::vbYes);
        window->RunImport();
        const auto shown = ui::script::shown();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_NE(shown[1].title, QStringLiteral("致命的ｴﾗｰ"));
        EXPECT_EQ(shown[1].buttons, ui::vbExclamation | ui::vbOKOnly);
        EXPECT_EQ(shown[1].prompt, QStringLiteral("CSVファイルの2行目の市区町村番号「%1」は取り込めません。\r\n"
                                                  "市区町村番号は0～999の整数で指定してください。\r\n\r\n"
                                                  "取込は行いませんでした。")
                                       .arg(QString::fromUtf8(number)));
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("kl_101_h.MDB"))));
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("kl_100_h.MDB"))));
        // Closed and deleted here because the next pass calls open(), which replaces the pointer.
        window->close();
        delete window;
    }
}

// A file whose lines end in LF alone would be read as one record and nothing
// imported: the run says so, naming the file, and writes nothing. A file of a few
// megabytes with no line end at all gives no first record (its first line outruns
// the longest one): it has no column to import from.
TEST_F(FrmCsvImpTest, AFileWithoutCrLfLineEndsIsSaidAndNothingIsImported)
{
    makeTitle();
    const QString lf = writeSource(QStringLiteral("lf.csv"), QStringLiteral("番号,所在\nA-1,一丁目\nA-2,二丁目\n"));
    MduFileOperation::SaveAppSetting(QStringLiteral("FrmCsvImp"), QStringLiteral("CsvPath"), lf);
    open();
    // Municipality and a required item are set so that the earlier checks pass and the line-end
    // check is the one that speaks.
    window->ImNumber1[1]->SetValue(5);
    window->Mapping.SetCellValue(3, 3, vb::Variant(QStringLiteral("1")));
    ui::script::reset();
    ui::script::answer(ui::vbYes);
    window->RunImport();
    // A single box, although Yes was queued: the line ends are checked before the user is asked to
    // confirm.
    ASSERT_EQ(ui::script::shown().size(), 1u);
    EXPECT_EQ(ui::script::shown()[0].buttons, ui::vbExclamation | ui::vbOKOnly);
    EXPECT_EQ(ui::script::prompts()[0],
              QStringLiteral("CSVファイル「") + lf +
                  QStringLiteral("」は、行の終わりが CR LF ではありません（LF だけです）。\r\n"
                                 "行の終わりを CR LF にしてから、もう一度取り込んでください。"
                                 "\r\n\r\n取込は行いませんでした。"));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("kl_105_h.MDB"))));

    const QString zeros = path(QStringLiteral("zeros.csv"));
    // 3 × 1024 × 1024 = 3145728 zero bytes without a line end, longer than the reader accepts for
    // one line.
    ASSERT_TRUE(testsupport::writeBytes(zeros, QByteArray(3 * 1024 * 1024, '\0')));
    // Setting the text does not go through the file dialog; the run itself must read the new file
    // and empty the preview of the old one.
    window->imTxt[0]->setText(zeros);
    ui::script::reset();
    window->RunImport();
    // The preview cannot read a first record: the file has no column, and nothing
    // is asked or written.
    EXPECT_EQ(window->Spd[1]->MaxRows(), 0);
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_TRUE(ui::script::prompts()[0].startsWith(
        QStringLiteral("範囲外の[対象列番号]が指定されている行があります。\r\n\r\n取込元ファイルの列数：0\r\n")))
        << ui::script::prompts()[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("kl_105_h.MDB"))));
}

// A path typed into the field without 参照 is the file imported: its own columns
// count, not the preview of the file chosen before.
TEST_F(FrmCsvImpTest, ATypedPathIsReadNotThePreviousPreview)
{
    makeTitle();
    // The first file has two columns and one record, the typed one three columns and two records,
    // so the result shows which of them was read.
    const QString first = writeSource(QStringLiteral("first.csv"), QStringLiteral("番号,所在\r\nX-1,一丁目\r\n"));
    const QString typed = writeSource(QStringLiteral("typed.csv"),
                                      QStringLiteral("番号,所在,住居\r\nA-1,一丁目,1-1\r\nA-2,二丁目,2-2\r\n"));
    MduFileOperation::SaveAppSetting(QStringLiteral("FrmCsvImp"), QStringLiteral("CsvPath"), first);
    open();
    ASSERT_EQ(window->Spd[1]->MaxRows(), 2);
    window->imTxt[0]->setText(typed);
    window->ImNumber1[1]->SetValue(5);
    window->Mapping.SetCellValue(3, 3, vb::Variant(QStringLiteral("1")));
    window->Mapping.SetCellValue(3, 12, vb::Variant(QStringLiteral("2")));
    // Column 3 exists in the typed file alone. Checked against the old preview of two columns,
    // this assignment would be refused as out of range.
    window->Mapping.SetCellValue(3, 13, vb::Variant(QStringLiteral("3")));
    ui::script::reset();
    ui::script::answer(ui::vbYes);
    window->RunImport();
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("CSV取込が完了しました。(2件)"));
    const std::vector<Row> sites = rows(file(QStringLiteral("kl_105_h.MDB")), QStringLiteral("主テーブル"));
    ASSERT_EQ(sites.size(), 2u);
    EXPECT_EQ(text(sites[0], "標準宅地番号"), QStringLiteral("A-1"));
    EXPECT_EQ(text(sites[1], "住居表示"), QStringLiteral("2-2"));
    // After the run the preview shows the typed file's three columns too.
    EXPECT_EQ(window->Spd[1]->MaxRows(), 3);
}

TEST_F(FrmCsvImpTest, ClosingKeepsSettingsAndTheAutomaticTemplate)
{
    makeTitle();
    open();
    // Each setting is moved away from its default, so that a value which was not stored, or not
    // restored, cannot pass by chance.
    window->Chk[0]->setChecked(false);
    window->Opt[1]->click();
    window->Opt_Hyokain[2]->click();
    window->ImNumber1[1]->SetValue(101);
    window->Mapping.SetCellValue(3, 3, vb::Variant(QStringLiteral("2")));
    window->Cbo[0]->setEditText(QStringLiteral("名前付き"));
    // キャンセル goes back to the window; nothing is kept yet.
    ui::script::reset();
    ui::script::answer(ui::vbCancel);
    window->close();
    // The lowest three bits of the flags hold the set of buttons; masking with 7 leaves the icon
    // out of the comparison.
    EXPECT_EQ(ui::script::shown().back().buttons & 7, ui::vbYesNoCancel);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dataIni("ShiNo"), QString());
    ui::script::reset();
    // No refers to the named template alone: the window closes, its settings and the automatic
    // template are still written, but 名前付き.ini is not.
    ui::script::answer(ui::vbNo);
    window->close();
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("現在の設定リストを保存しますか？")});
    EXPECT_EQ(dataIni("IniName"), QStringLiteral("名前付き"));
    EXPECT_EQ(dataIni("TitleFlg"), QStringLiteral("0"));
    // Option groups are stored as the index of the checked button: Opt[1] gives 1 and
    // Opt_Hyokain[2] gives 2. The unchecked box gives 0.
    EXPECT_EQ(dataIni("ShiIdx"), QStringLiteral("1"));
    EXPECT_EQ(dataIni("ShiNo"), QStringLiteral("101"));
    EXPECT_EQ(dataIni("HyokainFlg"), QStringLiteral("2"));
    EXPECT_FALSE(QFileInfo::exists(iniFile("名前付き")));
    EXPECT_TRUE(text::fromCp932(testsupport::readBytes(iniFile("CSVデータ取込直前内容")))
                    .contains(QStringLiteral("\r\n3=2\r\n")));

    // The next opening restores them.
    QApplication::processEvents();
    delete window;
    // A second window on the same data file reads the settings back. The municipality name is
    // looked up again from code 101.
    open();
    EXPECT_FALSE(window->Chk[0]->isChecked());
    EXPECT_TRUE(window->Opt[1]->isChecked());
    EXPECT_TRUE(window->Opt_Hyokain[2]->isChecked());
    EXPECT_EQ(window->ImText1[1]->text(), QStringLiteral("中央区"));
    EXPECT_EQ(window->Cbo[0]->currentText(), QString());  // 名前付き was never saved
}

// A named template is offered for saving at the close only when the grid no longer
// shows what the template holds.
TEST_F(FrmCsvImpTest, ClosingAsksToSaveANamedTemplateOnlyAfterAChange)
{
    makeTitle();
    const QString csv = writeSource(QStringLiteral("src.csv"), QStringLiteral("101,A-1,住宅地,128520000\r\n"));
    MduFileOperation::SaveAppSetting(QStringLiteral("FrmCsvImp"), QStringLiteral("CsvPath"), csv);
    // The user picks an item, then a column of the file, and assigns it.
    const auto assign = [](FrmCsvImp& w, int item, int column) {
        w.Mapping.MoveActiveRow(item);
        w.Preview.MoveActiveRow(column);
        w.CSCmd[0]->click();
    };
    struct Case {
        const char* what;
        std::function<void(FrmCsvImp&)> act;
        bool asks;
    };
    // "Assigned and assigned back" sets item 3 to column 3 and then to 2 again, the template's own
    // value. No question is expected, so the window has to compare contents and not merely
    // remember that something was touched.
    const std::vector<Case> cases = {
        {"nothing done", [](FrmCsvImp&) {}, false},
        {"a column assigned", [&](FrmCsvImp& w) { assign(w, 5, 4); }, true},
        {"assigned and assigned back",
         [&](FrmCsvImp& w) {
             assign(w, 3, 3);
             assign(w, 3, 2);
         },
         false},
        {"all cleared",
         [](FrmCsvImp& w) {
             ui::script::answer(ui::vbYes);
             w.Cmd[4]->click();
         },
         true},
        {"changed, then saved under its name",
         [&](FrmCsvImp& w) {
             assign(w, 5, 4);
             ui::script::answer(ui::vbYes);
             w.Cmd[2]->click();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The index is the item number less one: values[2] assigns column 2 to item 3, and
        // values[3] column 1 to item 4.
        QStringList values(20);
        values[2] = QStringLiteral("2");
        values[3] = QStringLiteral("1");
        // Written anew in each pass, because the last case saves a changed grid under this very
        // name. IniName below makes the opening load it.
        ASSERT_TRUE(
            csvio::WriteTemplate(csvio::TemplateFolder(csvio::TemplateKind::Import), QStringLiteral("住所用"), values));
        ZkGlobal::WriteIniString(QStringLiteral("FrmCsvImp"), QStringLiteral("IniName"),
                                 kelst::SettingsFilePath(kelst::CurrentDataFileFolder()), QStringLiteral("住所用"));
        open();
        ASSERT_EQ(window->Cbo[0]->currentText(), QStringLiteral("住所用"));
        ASSERT_EQ(cell(3, 3), QStringLiteral("2"));
        ASSERT_EQ(window->Spd[1]->MaxRows(), 4);
        ui::script::reset();
        c.act(*window);
        // Clearing and saving bring prompts of their own, so only those recorded from here on are
        // searched for the question at closing.
        const size_t before = ui::script::prompts().size();
        window->close();
        const std::vector<QString> prompts = ui::script::prompts();
        const bool asked = std::count(prompts.begin() + before, prompts.end(),
                                      QStringLiteral("現在の設定リストを保存しますか？")) == 1;
        EXPECT_EQ(asked, c.asks);
        EXPECT_FALSE(window->isVisible());
        // The next case opens its own window, so this one must be gone first.
        delete window;
        window = nullptr;
    }
}

TEST_F(FrmCsvImpTest, ChoosingTheSourceCopyingInAndClearing)
{
    makeTitle();
    open();
    const QString csv = writeSource(QStringLiteral("選択.csv"), QStringLiteral("a,\"b\r\nc\",d\r\n"));
    // A cancelled dialog must leave the path field as it was, here empty.
    ui::script::cancelDialog();
    window->Cmd[0]->click();
    EXPECT_EQ(window->imTxt[0]->text(), QString());
    ui::script::answerPath(csv);
    window->Cmd[0]->click();
    EXPECT_EQ(window->imTxt[0]->text(), csv);
    // The chosen path is stored at once, not at closing.
    EXPECT_EQ(MduFileOperation::GetAppSetting(QStringLiteral("FrmCsvImp"), QStringLiteral("CsvPath")), csv);
    ASSERT_EQ(window->Spd[1]->MaxRows(), 3);  // the quoted line break stays in one field
    EXPECT_EQ(cellText(window->Spd[1], 2, 2), QStringLiteral("b\r\nc"));
    EXPECT_EQ(ui::script::dialogs().back().title, QStringLiteral("CSVファイルを指定して下さい。"));

    // 設定取込: the file is copied in, listed, selected and loaded.
    testsupport::writeBytes(path(QStringLiteral("持込.ini")),
                            text::toCp932(QStringLiteral("[持込]\r\n3=1\r\n12=3\r\n")));
    ui::script::reset();
    // The brought file assigns column 1 to item 3 and column 3 to item 12, so after loading item
    // 12 shows the sample d, the third field of the source.
    ui::script::answerPath(path(QStringLiteral("持込.ini")));
    window->Cmd[8]->click();
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("設定ファイルのコピーが完了しました。")});
    EXPECT_EQ(window->Cbo[0]->currentText(), QStringLiteral("持込"));
    EXPECT_EQ(cell(3, 12), QStringLiteral("3"));
    EXPECT_EQ(cell(4, 12), QStringLiteral("d"));

    // The clear buttons clear greyed rows too.
    window->Mapping.SetCellValue(3, 2, vb::Variant(QStringLiteral("9")));
    window->Mapping.MoveActiveRow(12);
    ui::script::answer(ui::vbYes);
    // Cmd[5] clears the active row alone, item 12, and leaves item 3. Cmd[4] clears the whole
    // grid, item 2 included, and does nothing when answered with No.
    window->Cmd[5]->click();
    EXPECT_EQ(cell(3, 12), QString());
    EXPECT_EQ(cell(3, 3), QStringLiteral("1"));
    ui::script::answer(ui::vbNo);
    window->Cmd[4]->click();
    EXPECT_EQ(cell(3, 3), QStringLiteral("1"));
    ui::script::answer(ui::vbYes);
    window->Cmd[4]->click();
    EXPECT_EQ(cell(3, 3), QString());
    EXPECT_EQ(cell(3, 2), QString());
}

// Both windows open by the names the main menu uses, on their own when no frame is
// open, and close again when the data file has no title.
TEST_F(FrmCsvImpTest, WindowsOpenByTheirNames)
{
    // The names must be registered before OpenWorkWindow can find a window for them.
    app::RegisterProgramWindows();
    makeTitle();
    for (const char* name : {"FrmCsvImp", "FrmCsvExp"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(app::OpenWorkWindow(QString::fromUtf8(name)));
        QWidget* shown = nullptr;
        // OpenWorkWindow does not give back the window here, so it is found among the visible
        // top-level widgets by its object name, which has to equal the menu's name.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QString::fromUtf8(name) && w->isVisible()) shown = w;
        ASSERT_NE(shown, nullptr);
        QPointer<QWidget> guard(shown);
        shown->close();
        // Deferred deletions are sent explicitly, since without a running event loop they would
        // stay queued. The null guard then proves that a window opened by name destroys itself on
        // closing.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull());
    }
}

}  // namespace

}  // namespace frm_csv_imp_test
