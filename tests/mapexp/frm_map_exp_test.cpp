/*
 * Drives the export window FrmMapExp as a user would and checks its controls, its message boxes
 * and the files it leaves behind. The tests share the fixture's window and its folder of settings,
 * templates, code masters and sources; what a test needs there is written before open() or
 * prepareRun(), because the window reads its settings while opening. Message boxes go through
 * ui::script: answers are queued before the action that asks, and the prompts add up until
 * reset(). Choosing a template or a source fills the item-to-column mapping, and Cmd[6] runs the
 * export from that mapping. The run tests compare the prompts with the CP932 file, or check that
 * no file was written. Where a loop prepares a window for each case, it also closes and deletes
 * it.
 */
#include "frm_map_exp_fixture.h"
#include "grid_cells.h"
#include "key_events.h"
#include "mapexp_fixture.h"
#include "pick_list_checks.h"

#include "common/app_folder.h"
#include "common/cls_text_file.h"
#include "common/form_utilities.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "common/text_code_page.h"
#include "csvio/csv_templates.h"
#include "cut_off.h"
#include "kit/work_windows.h"
#include "mapexp/FrmMapExp.h"
#include "mapexp/map_info.h"
#include "masters/code_pair.h"
#include "memory_bound.h"
#include "platform/controls/number_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/text/cp932.h"
#include "program_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace frm_map_exp_test {

using testsupport::cellText;

namespace {

using frmmapexptest::FrmMapExpTest;

// The test stores no settings, templates or code masters, so the values checked after open() are
// the window's defaults. The checks after close() show what the closing writes even when nothing
// was changed.
TEST_F(FrmMapExpTest, FirstOpeningAndClosing)
{
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ZeVed情報出力"));
    EXPECT_EQ(window->ImNumber1[2]->Value(), 2018);
    EXPECT_EQ(window->ImText1[2]->text(), QStringLiteral("令和"));
    // The year within the era is the calendar year less the era code 2018, so 2025 gives 7. The
    // expected value is worked out from today's date because the default moves on with each new
    // year.
    EXPECT_EQ(window->ImNumber1[3]->Value(), QDate::currentDate().year() - 2018);
    EXPECT_EQ(window->ImNumber1[0]->Value(), 40);
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("鷹越県"));
    EXPECT_EQ(window->ImNumber1[1]->Value(), 0);
    EXPECT_TRUE(window->Opt_Taisho[0]->isChecked());
    EXPECT_TRUE(window->Opt_Hyokain[0]->isChecked());
    EXPECT_TRUE(window->Chk[0]->isChecked());
    EXPECT_EQ(window->Cbo[0]->currentIndex(), -1);
    EXPECT_EQ(window->Cbo[0]->count(), 0);
    // Cmd[1] deletes a template. It is off here because the list is empty; TemplatesOfTheWindow
    // finds it on when there are entries.
    EXPECT_FALSE(window->Cmd[1]->isEnabled());
    EXPECT_EQ(window->lblZeVedName->text(), QStringLiteral("(ファイル名)"));
    EXPECT_EQ(window->Spd[0]->MaxRows(), 0);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("CsvTemplate/ZeVed"))).isDir());

    // The catalogue: 63 rows, the required ones marked, the hidden ones hidden.
    ASSERT_EQ(window->Spd[1]->MaxRows(), 63);
    EXPECT_TRUE(window->ItemGrid.CellHidden(1, -4));
    // Rows count from 1. Names, hidden rows and required rows are compared with the mapexp
    // functions, so a change to the catalogue needs no second list here. The colour check compares
    // two truth values: it fails for a required row without the colour and equally for an optional
    // row that has it.
    for (int r = 1; r <= 63; ++r) {
        EXPECT_EQ(cell(1, 2, r), mapexp::ItemName(r)) << r;
        EXPECT_EQ(cell(1, 3, r), QString()) << r;
        EXPECT_EQ(rowHidden(r), mapexp::ItemHidden(r)) << r;
        EXPECT_EQ(window->ItemGrid.CellBackColor(2, r) == mapexp::kRequiredColour, mapexp::ItemRequired(r)) << r;
    }
    // Row 62 shows while Opt_Hyokain[0] is chosen. Opt_Hyokain[1] hides it, as
    // SettingsComeBackAtTheNextOpening checks.
    EXPECT_FALSE(rowHidden(62));

    // No template is loaded, so closing asks nothing. With a named template loaded, the same
    // close() asks whether to save it first.
    window->close();
    EXPECT_TRUE(ui::script::shown().empty());
    // The settings are read back after the close. A radio group is stored as the index of its
    // chosen button, so "0" stands for the first one, and a check box as "1" or "0".
    EXPECT_EQ(setting("IniName"), QString());
    EXPECT_EQ(setting("ImNumber1(2)"), QStringLiteral("2018"));
    EXPECT_EQ(setting("ImText1(0)"), QStringLiteral("鷹越県"));
    EXPECT_EQ(setting("Opt_Taisho"), QStringLiteral("0"));
    EXPECT_EQ(setting("Opt_Hyokain"), QStringLiteral("0"));
    EXPECT_EQ(setting("TitleFlg"), QStringLiteral("1"));
    EXPECT_EQ(setting("SakuseiCd"), QStringLiteral("0"));
    // The automatic template: 63 lines, every one empty.
    const std::vector<csvio::TemplateLine> lines =
        csvio::ReadTemplate(folder(), QStringLiteral("相続データ出力直前内容"));
    ASSERT_EQ(lines.size(), 63u);
    EXPECT_EQ(lines.front().row, 1);
    EXPECT_EQ(lines.back().row, 63);
    for (const auto& l : lines) EXPECT_EQ(l.value, QString());
}

TEST_F(FrmMapExpTest, TheInstallationsPrefectureIsTheDefault)
{
    // The defaults are set before open() because the window takes them over while it opens. No
    // prefecture is stored in the settings, so nothing stands in their way.
    kelst::State().DefaultPrefectureCode = 13;
    kelst::State().DefaultPrefectureName = QStringLiteral("東京都");
    open();
    EXPECT_EQ(window->ImNumber1[0]->Value(), 13);
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("東京都"));
}

// Everything is written to the settings before open(), and the window must show it without a
// single message box. The second half changes one option and closes, to see which files the
// closing touches.
TEST_F(FrmMapExpTest, SettingsComeBackAtTheNextOpening)
{
    // The first name ends in a blank in the master, and the field is expected to show it without
    // that blank.
    makeCodeMaster(4, {{1, 123, QStringLiteral("鑑定 花子 ")}, {2, 7, QStringLiteral("評価 次郎")}}, 40);
    // The second heading is quoted and holds a comma, so the line has three columns, not four.
    // Column 2 must come back as one heading with the comma inside.
    const QString source = writeSource(QStringLiteral("src.csv"),
                                       QStringLiteral("市区町村,\"市名,郡名\",地点\r\n401,北九州市,中央-1\r\n"));
    // A template line is item row, equals sign, source column: "4=1" fills item 4 from column 1
    // and "61=3" fills item 61 from column 3. The other 61 rows stay empty.
    writeTemplate(QStringLiteral("自社形式"), QStringLiteral("4=1\r\n61=3\r\n"));
    set("IniName", QStringLiteral("自社形式"));
    set("SrcCSV", source);
    set("ImNumber1(3)", QStringLiteral("6"));
    set("ImText1(2)", QStringLiteral("令和"));
    set("ImNumber1(0)", QStringLiteral("40"));
    set("ImText1(0)", QStringLiteral("福岡県"));
    set("SakuseiCd", QStringLiteral("123"));
    set("HyokainCd", QStringLiteral("7"));
    set("Opt_Taisho", QStringLiteral("1"));
    set("Opt_Hyokain", QStringLiteral("1"));
    set("TitleFlg", QStringLiteral("0"));
    open();
    EXPECT_TRUE(ui::script::shown().empty());
    EXPECT_EQ(window->imTxt[1]->text(), source);
    ASSERT_EQ(window->Spd[0]->MaxRows(), 3);
    EXPECT_EQ(cell(0, 1, 2), QStringLiteral("2"));
    EXPECT_EQ(cell(0, 2, 2), QStringLiteral("市名,郡名"));
    EXPECT_EQ(window->ImText1[1]->text(), QStringLiteral("鑑定 花子"));
    EXPECT_EQ(window->ImText1[4]->text(), QStringLiteral("評価 次郎"));
    // This test makes no prefecture master, and the default name is a different one, so the name
    // shown here can only come from the settings.
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("福岡県"));
    EXPECT_TRUE(window->Opt_Taisho[1]->isChecked());
    EXPECT_TRUE(window->Opt_Hyokain[1]->isChecked());
    EXPECT_TRUE(rowHidden(62));
    EXPECT_FALSE(window->Chk[0]->isChecked());
    // The name is put together from the fields: R with the year in two digits (6 gives 06), SO_,
    // the prefecture 40, then the creator code in seven digits (123 gives 0000123).
    EXPECT_EQ(window->lblZeVedName->text(), QStringLiteral("R06SO_400000123.CSV"));
    // Only rows 4 and 61 are mapped.
    QStringList expected;
    // Builds the whole mapping as 63 strings, with row r at index r - 1, so that a value landing
    // in a wrong row is caught as well as a missing one.
    for (int r = 1; r <= 63; ++r)
        expected << (r == 4 ? QStringLiteral("1") : r == 61 ? QStringLiteral("3") : QString());
    EXPECT_EQ(mapping(), expected);
    EXPECT_EQ(window->Cbo[0]->currentText(), QStringLiteral("自社形式"));
    EXPECT_EQ(window->LoadedTemplateName(), QStringLiteral("自社形式"));

    // Closing asks to save the named template first; No leaves it as it was.
    window->Opt_Hyokain[0]->click();
    EXPECT_FALSE(rowHidden(62));
    // The answer has to be queued before close(), since the question comes up during the close.
    ui::script::answer(ui::vbNo);
    window->close();
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("現在の設定リストを保存しますか？")});
    // Two lines are left in the named template, so No did not overwrite it with the 63 lines a
    // save writes. The automatic template is written in spite of the No; its index 60 is item row
    // 61.
    EXPECT_EQ(csvio::ReadTemplate(folder(), QStringLiteral("自社形式")).size(), 2u);
    EXPECT_EQ(csvio::ReadTemplate(folder(), QStringLiteral("相続データ出力直前内容"))[60].value, QStringLiteral("3"));
    EXPECT_EQ(setting("Opt_Hyokain"), QStringLiteral("0"));
    EXPECT_EQ(setting("HyokainCd"), QStringLiteral("7"));
    EXPECT_EQ(setting("TitleFlg"), QStringLiteral("0"));
}

TEST_F(FrmMapExpTest, TemplatesOfTheWindow)
{
    // Mostly lines the reader has to pass over: rows 0, -1 and 64 lie outside 1 to 63, "x" is no
    // row number and "9" has no equals sign. "11=3=4" counts with the part between the two signs,
    // so row 11 gets 3. None of them may raise a message box.
    writeTemplate(QStringLiteral("A"), QStringLiteral("4=2\r\n0=5\r\n-1=5\r\n64=5\r\nx=5\r\n9\r\n11=3=4\r\n"));
    writeTemplate(QStringLiteral("B"), QStringLiteral("57=8\r\n"));
    QDir().mkpath(path(QStringLiteral("CsvTemplate/ZeVed/sub")));
    open();
    EXPECT_EQ(window->Cbo[0]->count(), 3);  // A, B and the sub-folder
    EXPECT_TRUE(window->Cmd[1]->isEnabled());
    // No template is loaded yet, so this first choice is read without a question. The later
    // choices need a queued answer.
    ZkGlobal::SelectComboByText(window->Cbo[0], QStringLiteral("A"));
    EXPECT_TRUE(ui::script::shown().empty());
    EXPECT_EQ(cell(1, 3, 4), QStringLiteral("2"));
    EXPECT_EQ(cell(1, 3, 11), QStringLiteral("3"));
    EXPECT_EQ(cell(1, 3, 9), QString());

    // Another template while one is loaded: Cancel goes back, No keeps the mapping
    // under the new name, Yes reads it.
    ui::script::answer(ui::vbCancel);
    // After Cancel both the combo box and the loaded name must be A again. If only one of them
    // went back, a later save or question would refer to a template other than the one shown.
    ZkGlobal::SelectComboByText(window->Cbo[0], QStringLiteral("B"));
    EXPECT_EQ(window->Cbo[0]->currentText(), QStringLiteral("A"));
    EXPECT_EQ(window->LoadedTemplateName(), QStringLiteral("A"));
    ui::script::answer(ui::vbNo);
    // No changes the loaded name to B but not the mapping: row 4 keeps the 2 from A, and row 57,
    // which B would fill, stays empty.
    ZkGlobal::SelectComboByText(window->Cbo[0], QStringLiteral("B"));
    EXPECT_EQ(window->LoadedTemplateName(), QStringLiteral("B"));
    EXPECT_EQ(cell(1, 3, 4), QStringLiteral("2"));
    EXPECT_EQ(cell(1, 3, 57), QString());
    ui::script::answer(ui::vbYes);
    ZkGlobal::SelectComboByText(window->Cbo[0], QStringLiteral("A"));
    EXPECT_EQ(cell(1, 3, 4), QStringLiteral("2"));
    ui::script::answer(ui::vbYes);
    // Reading B replaces the mapping and does not add to it: row 57 becomes 8, and row 4, which B
    // does not name, loses the 2 it had from A.
    ZkGlobal::SelectComboByText(window->Cbo[0], QStringLiteral("B"));
    EXPECT_EQ(cell(1, 3, 4), QString());
    EXPECT_EQ(cell(1, 3, 57), QStringLiteral("8"));
    // A sub-folder loads nothing.
    ui::script::answer(ui::vbYes);
    // The question is answered with Yes, yet a folder has no lines to read, so the mapping and the
    // loaded name both stay those of B.
    ZkGlobal::SelectComboByText(window->Cbo[0], QStringLiteral("sub"));
    EXPECT_EQ(cell(1, 3, 57), QStringLiteral("8"));
    EXPECT_EQ(window->LoadedTemplateName(), QStringLiteral("B"));

    // Saving under a new name writes 63 lines; the list shows it from the next opening.
    ui::script::reset();
    // The name is typed into the combo box, not chosen from the list, so this does not count as
    // changing templates. Cmd[2] saves the mapping under whatever name stands there.
    window->Cbo[0]->setEditText(QStringLiteral("新規"));
    ui::script::answer(ui::vbYes);
    window->Cmd[2]->click();
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral("設定された内容を保存します。\r\nよろしいですか？")});
    const std::vector<csvio::TemplateLine> saved = csvio::ReadTemplate(folder(), QStringLiteral("新規"));
    ASSERT_EQ(saved.size(), 63u);
    // Index 56 is item row 57, the value that came from template B. Rows without a column are
    // saved too, as empty values, which makes up the 63 lines.
    EXPECT_EQ(saved[56].value, QStringLiteral("8"));
    EXPECT_EQ(window->Cbo[0]->findText(QStringLiteral("新規")), -1);

    // Deleting needs no question; the automatic template is never deleted.
    ui::script::reset();
    // Deleting goes by the name typed in the combo box, here A, although B was the last template
    // read.
    window->Cbo[0]->setEditText(QStringLiteral("A"));
    window->Cmd[1]->click();
    EXPECT_TRUE(ui::script::shown().empty());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("CsvTemplate/ZeVed/A.ini"))));
    window->Cbo[0]->setEditText(QStringLiteral("相続データ出力直前内容"));
    window->Cmd[1]->click();
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral("[相続データ出力直前内容]は削除できません！")});

    // Import: the file is copied in, listed and loaded without a question.
    ui::script::reset();
    // The file lies outside the template folder and opens with a section line in brackets, which
    // the reading must skip. The path is queued with answerPath() to stand in for the user's
    // choice in the file dialog.
    const QString outside = path(QStringLiteral("他社.ini"));
    testsupport::writeBytes(outside, text::toCp932(QStringLiteral("[他社]\r\n58=9\r\n")));
    ui::script::answerPath(outside);
    window->Cmd[8]->click();
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("設定ファイルのコピーが完了しました。")});
    EXPECT_EQ(window->Cbo[0]->currentText(), QStringLiteral("他社"));
    EXPECT_EQ(window->LoadedTemplateName(), QStringLiteral("他社"));
    EXPECT_EQ(cell(1, 3, 58), QStringLiteral("9"));
    // Row 57 held 8 before the import. The imported template names row 58 alone, so the old value
    // has to go.
    EXPECT_EQ(cell(1, 3, 57), QString());
    // The import fills the list anew, which is why the template saved earlier under a new name can
    // be found now and could not be found right after its saving.
    EXPECT_NE(window->Cbo[0]->findText(QStringLiteral("新規")), -1);

    // Export into a folder.
    ui::script::reset();
    QDir().mkpath(path(QStringLiteral("export")));
    ui::script::answerPath(path(QStringLiteral("export")));
    window->Cmd[3]->click();
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("export/他社.ini"))));
}

// Goes through a missing file, a good one and an empty one. Missing and empty files have different
// messages, and each is compared as the whole list of prompts, so an extra box fails the test too.
TEST_F(FrmMapExpTest, ReadingTheSourceHeader)
{
    open();
    ui::script::reset();
    window->imTxt[1]->setText(path(QStringLiteral("none.csv")));
    // Setting the text from code does not read the file, so the reading is called directly here.
    // ATypedSourcePathIsReadWhenItIsLeft covers the way through the keyboard.
    window->ReadSourceHeader();
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral("取込元ファイルが設定されていないか存在しません。")});

    writeTemplate(QStringLiteral("A"), QStringLiteral("4=2\r\n"));
    // Naming A while filling the list also loads it, so item row 4 has a value that the new source
    // can then be seen to clear.
    window->LoadTemplateList(QStringLiteral("A"));
    ASSERT_EQ(cell(1, 3, 4), QStringLiteral("2"));
    const QString source = writeSource(QStringLiteral("s.csv"), QStringLiteral("a,\"b,c\",d\r\n1,2,3\r\n"));
    ui::script::answerPath(source);
    window->Cmd[9]->click();
    EXPECT_EQ(window->imTxt[1]->text(), source);
    ASSERT_EQ(window->Spd[0]->MaxRows(), 3);
    EXPECT_EQ(cell(0, 2, 1), QStringLiteral("a"));
    EXPECT_EQ(cell(0, 2, 2), QStringLiteral("b,c"));
    EXPECT_EQ(cell(0, 2, 3), QStringLiteral("d"));
    // A new source empties the mapping and the list's name, not the loaded template.
    EXPECT_EQ(cell(1, 3, 4), QString());
    EXPECT_EQ(window->Cbo[0]->currentText(), QString());
    EXPECT_EQ(window->LoadedTemplateName(), QStringLiteral("A"));
    // A is still the loaded template, so choosing its name again does not read the file and row 4
    // stays empty. Code that needs the mapping back cannot rely on choosing the same name.
    ZkGlobal::SelectComboByText(window->Cbo[0], QStringLiteral("A"));
    EXPECT_EQ(cell(1, 3, 4), QString());

    ui::script::reset();
    window->imTxt[1]->setText(writeSource(QStringLiteral("empty.csv"), QString()));
    window->ReadSourceHeader();
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("取込元データが存在しません！")});
    // An empty file clears the columns read before. A missing file leaves them as they were, as
    // the next test shows.
    EXPECT_EQ(window->Spd[0]->MaxRows(), 0);
}

// A source path typed key by key is read once it is left (Tab, Enter), not at each
// key: no box while it is typed; a path left unchanged is not read again.
TEST_F(FrmMapExpTest, ATypedSourcePathIsReadWhenItIsLeft)
{
    const QString source = writeSource(QStringLiteral("typed.csv"), QStringLiteral("a,b,c\r\n"));
    // The masters of the fields the focus goes on to.
    makeCodeMaster(1, {{1, 1988, QStringLiteral("平成")}, {2, 2018, QStringLiteral("令和")}});
    makeCodeMaster(2, {{1, 40, QStringLiteral("福岡県")}});
    makeCodeMaster(4, {{1, 101, QStringLiteral("担当1")}}, 40);
    open();
    window->resize(1366, 700);
    window->show();
    window->activateWindow();
    // Focus is tracked for the active window, so the window is made active before any focus is
    // set. Without that, the focusWidget() check and the reading on leaving the field would not be
    // tested reliably.
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();
    struct Case {
        const char* how;
        QString path;
        std::vector<QString> said;
        int rows;
    };
    // The order of the cases matters: the missing file in the second one expects three rows
    // because the columns read in the first are still in the grid.
    const Case cases[] = {
        {"Tab", source, {}, 3},
        {"Enter",
         path(QStringLiteral("none.csv")),
         {QStringLiteral("取込元ファイルが設定されていないか存在しません。")},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        QLineEdit* edit = window->imTxt[1];
        edit->setFocus(Qt::MouseFocusReason);
        edit->clear();
        ui::script::reset();
        // Each character is sent as Key_A with its real text beside it, as the line edit inserts
        // the text of the event and not the key code. The next check makes sure the whole path
        // arrived.
        for (const QChar ch : c.path) testsupport::key(edit, Qt::Key_A, QString(ch));
        EXPECT_EQ(edit->text(), c.path);
        EXPECT_TRUE(ui::script::prompts().empty());
        if (QByteArray(c.how) == "Tab") testsupport::key(edit, Qt::Key_Tab);
        else testsupport::key(edit, Qt::Key_Return, QStringLiteral("\r"));
        QCoreApplication::processEvents();
        EXPECT_NE(QApplication::focusWidget(), edit);
        EXPECT_EQ(ui::script::prompts(), c.said);
        EXPECT_EQ(window->Spd[0]->MaxRows(), c.rows);
        // Entered and left again with nothing typed: not read again.
        ui::script::reset();
        // The second visit matters most after the missing file: the same wrong path must not bring
        // its message box up again each time the user passes through the field.
        edit->setFocus(Qt::MouseFocusReason);
        testsupport::key(edit, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_TRUE(ui::script::prompts().empty());
    }
}

// CsCmd[0] writes the active source column into the active item row and then moves both grids on.
// The steps build on each other: the active rows left by one click are the starting point of the
// next.
TEST_F(FrmMapExpTest, MappingButtonsAndFollowingRows)
{
    // The source is stored in the settings, so open() reads its five headings and the source grid
    // has rows to choose from.
    const QString source = writeSource(QStringLiteral("s.csv"), QStringLiteral("a,b,c,d,e\r\n"));
    set("SrcCSV", source);
    open();
    // Row 4 (shown), then the next shown row is 9.
    window->ItemGrid.MoveActiveRow(4);
    window->SourceGrid.MoveActiveRow(2);
    // The first click writes column 2 to item 4, then moves the items to row 9, past the hidden
    // rows, and the source to row 3. The second writes 3 to item 9 and moves on to rows 11 and 4.
    window->CsCmd[0]->click();
    EXPECT_EQ(cell(1, 3, 4), QStringLiteral("2"));
    EXPECT_EQ(window->Spd[1]->ActiveRow(), 9);
    EXPECT_EQ(window->Spd[0]->ActiveRow(), 3);
    window->CsCmd[0]->click();
    EXPECT_EQ(cell(1, 3, 9), QStringLiteral("3"));
    EXPECT_EQ(window->Spd[1]->ActiveRow(), 11);
    // The next row holds a source column already: the source grid stays.
    window->ItemGrid.SetCellValue(3, 12, vb::Variant(QStringLiteral("5")));
    window->CsCmd[0]->click();
    EXPECT_EQ(window->Spd[1]->ActiveRow(), 12);
    EXPECT_EQ(window->Spd[0]->ActiveRow(), 4);

    // Clearing the active row asks first; No keeps it.
    ui::script::answer(ui::vbNo);
    // CsCmd[3] clears the active item row, here 12, and leaves row 9 as it is. Cmd[4] further down
    // clears the whole mapping. Both ask first.
    window->CsCmd[3]->click();
    EXPECT_EQ(cell(1, 3, 12), QStringLiteral("5"));
    ui::script::answer(ui::vbYes);
    window->CsCmd[3]->click();
    EXPECT_EQ(cell(1, 3, 12), QString());
    EXPECT_EQ(cell(1, 3, 9), QStringLiteral("3"));
    // vbDefaultButton2 puts the default on No, so an Enter pressed by habit does not clear the
    // mapping.
    EXPECT_EQ(ui::script::shown().back().buttons, ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2);
    ui::script::answer(ui::vbYes);
    window->Cmd[4]->click();
    EXPECT_EQ(mapping(), QStringList(63, QString()));
}

TEST_F(FrmMapExpTest, CodePickListAndNames)
{
    std::vector<csviotest::Code> many;
    // Codes 101 to 140 in order, so entry n of the list has code 100 + n. Forty entries are more
    // than the 30 that one Page Up covers, so the thirtieth is not simply the last one.
    for (int i = 1; i <= 40; ++i) many.push_back({double(i), double(100 + i), QStringLiteral("鑑定士%1").arg(i)});
    makeCodeMaster(4, many, 40);
    makeCodeMaster(1, {{1, 1988, QStringLiteral("平成")}, {2, 2018, QStringLiteral("令和")}});
    open();
    window->resize(1366, 768);
    window->show();
    // The handlers are called directly in this test, without real focus changes. GotFocus has to
    // come before each key or click, because it fills the list and records the field that the
    // choice goes to.
    window->ImNumber1_GotFocus(1);
    EXPECT_TRUE(window->List1->isVisible());
    EXPECT_EQ(window->PickListFieldIndex(), 1);
    // The file name carries the kind of master, 4, followed by the prefecture, 40. Another
    // prefecture therefore means another appraiser master.
    EXPECT_EQ(window->PickListMasterPath(), path(QStringLiteral("CODE")) + QStringLiteral("/code_440.MDB"));
    ASSERT_EQ(window->List1->count(), 40);
    // The code is right-aligned in five places before the bar, so 101 has two blanks in front of
    // it.
    EXPECT_EQ(window->List1->item(0)->text(), QStringLiteral("  101|鑑定士1"));
    // Page Up on a fresh list takes the 30th entry.
    window->ImNumber1_KeyDown(1, controls::kKeyPageUp);
    EXPECT_EQ(window->ImNumber1[1]->Value(), 130);
    EXPECT_EQ(window->ImText1[1]->text(), QStringLiteral("鑑定士30"));
    EXPECT_FALSE(window->List1->isVisible());
    // The field now holds 130. Page Up gives 130 once more and does not run on to the end of the
    // list, and Page Down gives 101, the first entry.
    window->ImNumber1_GotFocus(1);
    window->ImNumber1_KeyDown(1, controls::kKeyPageUp);
    EXPECT_EQ(window->ImNumber1[1]->Value(), 130);
    window->ImNumber1_GotFocus(1);
    window->ImNumber1_KeyDown(1, controls::kKeyPageDown);
    EXPECT_EQ(window->ImNumber1[1]->Value(), 101);
    // A click on an entry.
    window->ImNumber1_GotFocus(4);
    // The argument counts from 0, so 4 is the fifth entry, code 105. It goes to field 4 because
    // that field got the focus last.
    window->List1_Click(4);
    EXPECT_EQ(window->ImNumber1[4]->Value(), 105);
    EXPECT_EQ(window->ImText1[4]->text(), QStringLiteral("鑑定士5"));
    // A typed code and Enter look the name up; an unknown code empties it.
    window->ImNumber1_GotFocus(1);
    window->ImNumber1[1]->SetValue(112);
    testsupport::key(window->ImNumber1[1], Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(window->ImText1[1]->text(), QStringLiteral("鑑定士12"));
    window->ImNumber1_GotFocus(1);
    window->ImNumber1[1]->SetValue(999);
    ui::script::reset();
    testsupport::key(window->ImNumber1[1], Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(window->ImText1[1]->text(), QString());
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{kl_mst::UnknownCodeText(kl_mst::CodeKind::Appraiser, 999)});
    // The era code's master.
    window->ImNumber1_GotFocus(2);
    ASSERT_EQ(window->List1->count(), 2);
    window->List1_Click(0);
    EXPECT_EQ(window->ImNumber1[2]->Value(), 1988);
    EXPECT_EQ(window->ImText1[2]->text(), QStringLiteral("平成"));
    // The era year has no master and no list.
    window->ImNumber1_GotFocus(3);
    EXPECT_EQ(window->PickListFieldIndex(), -1);
    EXPECT_FALSE(window->List1->isVisible());
    // A missing master: its message, no list.
    ui::script::reset();
    // Only the era and appraiser masters were made, so the prefecture field finds no file.
    window->ImNumber1_GotFocus(0);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("対象のファイルが存在しません！")});
    EXPECT_FALSE(window->List1->isVisible());
}

// Each code field's list opens near its field when the user goes there, over no
// field, button or grid cell, with five lines at least where the master has them;
// a double click on a cell of the item grid closes it and changes nothing.
TEST_F(FrmMapExpTest, EachCodeListOpensAtItsFieldOverNoControlAndAClickElsewhereClosesIt)
{
    std::vector<csviotest::Code> people, prefectures;
    // The names are long on purpose: they have to fit into the list without a horizontal scroll
    // bar, which is checked below.
    for (int i = 1; i <= 40; ++i)
        people.push_back({double(i), double(100 + i), QStringLiteral("東牟婁郡那智勝浦町担当%1").arg(i)});
    for (int i = 1; i <= 47; ++i) prefectures.push_back({double(i), double(i), QStringLiteral("県名%1").arg(i)});
    makeCodeMaster(4, people, 40);
    makeCodeMaster(2, prefectures);
    makeCodeMaster(1, {{1, 1988, QStringLiteral("平成")}, {2, 2018, QStringLiteral("令和")}});
    open();
    window->resize(1366, 700);
    window->show();
    window->activateWindow();
    QCoreApplication::processEvents();
    // Field 3, the year within the era, is left out because it has no master and opens no list.
    for (const int field : {0, 1, 2, 4}) {
        SCOPED_TRACE(field);
        const double code = window->ImNumber1[field]->Value();
        const QString name = window->ImText1[field]->text();
        window->ImNumber1[field]->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_TRUE(window->List1->isVisible());
        // The field's own code and name boxes are passed as exceptions; anything else covered by
        // the list is returned by name and fails the comparison with the empty list.
        EXPECT_EQ(
            testsupport::ControlsUnderList(window, window->List1, {window->ImNumber1[field], window->ImText1[field]}),
            QStringList{});
        EXPECT_LE(testsupport::GapToField(window, window->List1, testsupport::RectIn(window, window->ImNumber1[field])),
                  400);
        // The minimum is five lines or the number of entries if there are fewer, so the era list
        // with its two codes needs two lines only. The viewport is measured as well below, since
        // the height of the list includes its frame.
        EXPECT_GE(window->List1->height(), std::min(5, window->List1->count()) * window->List1->sizeHintForRow(0));
        // Every name whole: no horizontal scroll bar, which would also take a line.
        EXPECT_FALSE(window->List1->horizontalScrollBar()->isVisible());
        EXPECT_GE(window->List1->viewport()->height(),
                  std::min(5, window->List1->count()) * window->List1->sizeHintForRow(0));
        // Moves the list to its second entry, so that a close which took over the current entry
        // would show up as a changed code or name.
        window->List1->setCurrentRow(1);
        const QPoint cell = testsupport::CellMiddle(window, window->Spd[0], 2, 3);
        // The cell clicked must lie outside the list. Otherwise the click would land on an entry,
        // and the test would check a choice and not a closing.
        ASSERT_FALSE(window->List1->geometry().contains(cell));
        testsupport::ClickAt(window, cell, true);
        QCoreApplication::processEvents();
        EXPECT_FALSE(window->List1->isVisible());
        EXPECT_EQ(window->ImNumber1[field]->Value(), code);
        EXPECT_EQ(window->ImText1[field]->text(), name);
    }
}

// Every code field of the window (era, prefecture, creator, appraiser), driven as the
// user drives it: a code typed and left by Tab, Enter or a click on another control
// shows the master's name at once; a code the master does not hold is said at once,
// the name is emptied, the focus goes back to the code, and the run refuses it.
TEST_F(FrmMapExpTest, ACodeLeftByTabEnterOrAClickIsNamedAtOnceAndAnUnknownOneIsSaid)
{
    makeCodeMaster(1, {{1, 1988, QStringLiteral("平成")}, {2, 2018, QStringLiteral("令和")}});
    makeCodeMaster(2, {{1, 30, QStringLiteral("和歌山県")}, {2, 40, QStringLiteral("福岡県")}});
    makeCodeMaster(4, {{1, 123, QStringLiteral("鑑定 花子")}, {2, 7, QStringLiteral("東牟婁郡那智勝浦町担当")}}, 40);
    // Code 123 exists in the masters of both prefectures 30 and 40 under different names. That is
    // what lets the test see the creator being named again when the prefecture changes.
    makeCodeMaster(4, {{1, 123, QStringLiteral("和歌山 一郎")}}, 30);
    struct Case {
        int field;
        int known;
        const char* name;
        int unknown;
        kl_mst::CodeKind kind;
    } cases[] = {
        {2, 1988, "平成", 1999, kl_mst::CodeKind::Era},
        {0, 30, "和歌山県", 47, kl_mst::CodeKind::Prefecture},
        {1, 7, "東牟婁郡那智勝浦町担当", 999, kl_mst::CodeKind::Appraiser},
        {4, 7, "東牟婁郡那智勝浦町担当", 55, kl_mst::CodeKind::Appraiser},
    };
    // Types a code as single key presses into an emptied field, so that the field's own key
    // handling runs, which SetValue() would bypass. The cast holds because the callers pass
    // ImNumber1 fields, which are line edits.
    const auto typeCode = [](QWidget* field, int code) {
        field->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        static_cast<QLineEdit*>(field)->clear();
        for (QChar d : QString::number(code)) testsupport::key(field, Qt::Key_0 + d.digitValue(), QString(d));
    };
    // Leaves the field in one of three ways; the click goes to the source grid. Events are
    // processed twice so that work queued during the first round, such as a focus change, is done
    // before the checks.
    const auto leave = [this](QWidget* field, const char* how) {
        if (std::string(how) == "Tab") testsupport::key(field, Qt::Key_Tab);
        else if (std::string(how) == "Enter") testsupport::key(field, Qt::Key_Return, QStringLiteral("\r"));
        else testsupport::click(window->Spd[0]->viewport());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    for (const Case& c : cases) {
        for (const char* how : {"Tab", "Enter", "click"}) {
            SCOPED_TRACE(testing::Message() << "field " << c.field << " left by " << how);
            // Each case from the same settings: the last window kept its codes.
            QFile::remove(ini());
            const QString output = prepareRun();
            // The appraiser in field 4 counts for the run only when the export is limited to one
            // appraiser, so that option is chosen for this field and not for the others.
            window->Opt_Taisho[1]->setChecked(c.field == 4);
            window->show();
            window->activateWindow();
            QApplication::setActiveWindow(window);
            QCoreApplication::processEvents();
            QLineEdit* number = window->ImNumber1[c.field];
            typeCode(number, c.known);
            leave(number, how);
            EXPECT_EQ(window->ImText1[c.field]->text(), QString::fromUtf8(c.name));
            // Shown whole.
            EXPECT_LE(window->ImText1[c.field]->fontMetrics().horizontalAdvance(QString::fromUtf8(c.name)) + 8,
                      window->ImText1[c.field]->width());
            EXPECT_NE(QApplication::focusWidget(), number);
            EXPECT_EQ(ui::script::prompts(), std::vector<QString>{});
            if (c.field == 0) {
                // The creator is named again from the new prefecture's master.
                EXPECT_EQ(window->ImText1[1]->text(), QStringLiteral("和歌山 一郎"));
            }

            // The same window goes from a known code to an unknown one, so the name has to be
            // emptied and not just left unset. For prefecture 47 there is no appraiser master
            // either, yet exactly one message box is expected, the one about the prefecture.
            typeCode(number, c.unknown);
            leave(number, how);
            const QString said = kl_mst::UnknownCodeText(c.kind, c.unknown);
            EXPECT_EQ(ui::script::prompts(), std::vector<QString>{said});
            EXPECT_EQ(window->ImText1[c.field]->text(), QString());
            EXPECT_EQ(QApplication::focusWidget(), number);
            ui::script::reset();
            // The unknown code is still in the field. The run has to check the codes itself and
            // give the same message, without relying on the check made when the field was left.
            window->Cmd[6]->click();
            EXPECT_EQ(ui::script::prompts(), std::vector<QString>{said});
            EXPECT_FALSE(QFileInfo::exists(output));
            window->close();
            delete window;
        }
    }
}

TEST_F(FrmMapExpTest, EnterMovesThroughTheFields)
{
    open();
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    // Calls the focus step directly and returns where the focus ended up, so each line below reads
    // as one move from a control to its successor.
    auto enterIn = [&](QWidget* from) {
        window->MoveFocusNext(from);
        return QApplication::focusWidget();
    };
    // A code of 0 leads to the name box beside it, so that a name can be typed by hand. With a
    // code the name box is skipped: 2018 leads straight on to the year.
    window->ImNumber1[2]->SetValue(0);
    EXPECT_EQ(enterIn(window->ImNumber1[2]), window->ImText1[2]);
    window->ImNumber1[2]->SetValue(2018);
    EXPECT_EQ(enterIn(window->ImNumber1[2]), window->ImNumber1[3]);
    EXPECT_EQ(enterIn(window->imTxt[1]), window->ImNumber1[2]);
    EXPECT_EQ(enterIn(window->ImNumber1[3]), window->ImNumber1[0]);
    EXPECT_EQ(enterIn(window->ImNumber1[0]), window->ImNumber1[1]);
    EXPECT_EQ(enterIn(window->ImNumber1[1]), window->ImText1[1]);
    // The creator behaves the same way: 0 went to the name box, 5 goes on to the option buttons.
    // The button reached is the one that is checked, so the target changes once Opt_Taisho[1] is
    // chosen.
    window->ImNumber1[1]->SetValue(5);
    EXPECT_EQ(enterIn(window->ImNumber1[1]), window->Opt_Taisho[0]);
    window->Opt_Taisho[1]->setChecked(true);
    EXPECT_EQ(enterIn(window->ImNumber1[1]), window->Opt_Taisho[1]);
    // The choice of one appraiser leads to the field for that appraiser's code. The other choice
    // has no use for it and goes on to Opt_Hyokain.
    EXPECT_EQ(enterIn(window->Opt_Taisho[1]), window->ImNumber1[4]);
    EXPECT_EQ(enterIn(window->Opt_Taisho[0]), window->Opt_Hyokain[0]);
    EXPECT_EQ(enterIn(window->Opt_Hyokain[0]), window->imTxt[0]);
    EXPECT_EQ(enterIn(window->imTxt[0]), window->Cbo[0]);
    EXPECT_EQ(enterIn(window->Cbo[0]), window->Spd[1]);
}

// Each case takes a window that is ready to run and spoils one thing in it, so the message can be
// put down to that change. All of them must stop before the output file is created.
TEST_F(FrmMapExpTest, RunRefusals)
{
    struct Case {
        const char* what;
        std::function<void(FrmMapExp&)> change;
        const char* message;
    };
    // An empty cell in required item 58 and text that is no column number in item 62 give the same
    // message. The era case changes the name alone and leaves its code untouched.
    const Case cases[] = {
        {"required item", [](FrmMapExp& w) { w.ItemGrid.SetCellValue(3, 58, vb::Variant(QString())); },
         "必須項目の[取込元列番号]を指定してください！"},
        {"required name", [](FrmMapExp& w) { w.ItemGrid.SetCellValue(3, 62, vb::Variant(QStringLiteral("x"))); },
         "必須項目の[取込元列番号]を指定してください！"},
        {"appraiser", [](FrmMapExp& w) { w.Opt_Taisho[1]->setChecked(true); }, "評価員を指定してください！"},
        {"source", [this](FrmMapExp& w) { w.imTxt[1]->setText(path(QStringLiteral("gone.csv"))); },
         "取込元ファイルが存在しません！"},
        {"era", [](FrmMapExp& w) { w.ImText1[2]->setText(QStringLiteral("大正")); }, "出力内容が入力されていません！"},
        {"creator", [](FrmMapExp& w) { w.ImNumber1[1]->SetValue(0); }, "出力内容が入力されていません！"},
    };
    for (const Case& c : cases) {
        const QString output = prepareRun();
        c.change(*window);
        window->Cmd[6]->click();
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QString::fromUtf8(c.message)}) << c.what;
        // The expectation above does not end the test when it fails, so the list is checked before
        // its first entry is read.
        if (!ui::script::shown().empty()) {
            EXPECT_EQ(ui::script::shown()[0].buttons, ui::vbExclamation) << c.what;
        }
        EXPECT_FALSE(QFileInfo::exists(output)) << c.what;
        window->close();
        delete window;
    }
}

// The source is read as code page 932: one in another code page, or with lines
// ending in LF alone, is refused naming it, and nothing is written.
TEST_F(FrmMapExpTest, ASourceInAnotherCodePageIsRefusedNamingIt)
{
    const QString source = path(QStringLiteral("utf8.csv"));
    struct Case {
        const char* what;
        QByteArray bytes;
        textio::TextFault fault;
    };
    // One text serves the three cases: once as plain UTF-8, once with the three-byte UTF-8 mark in
    // front, and once in CP932 with only the line ends changed. The last one shows that the line
    // ends alone are enough for a refusal.
    const QString csv = QStringLiteral("番号,所在\r\nA-1,一丁目\r\n");
    const Case cases[] = {
        {"UTF-8", csv.toUtf8(), textio::TextFault::Utf8},
        {"UTF-8 with a mark", QByteArray("\xEF\xBB\xBF") + csv.toUtf8(), textio::TextFault::Utf8Bom},
        {"LF only", text::toCp932(csv).replace("\r\n", "\n"), textio::TextFault::LfOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString output = prepareRun();
        // The file is written anew for each case under the same name, after prepareRun() and
        // before the click, since the run reads whatever is there at that moment.
        ASSERT_TRUE(testsupport::writeBytes(source, c.bytes));
        window->imTxt[1]->setText(source);
        window->Cmd[6]->click();
        EXPECT_EQ(ui::script::prompts(),
                  std::vector<QString>{textio::codePageFaultText(c.fault, QStringLiteral("取込元ファイル"), source)});
        EXPECT_FALSE(QFileInfo::exists(output));
        window->close();
        delete window;
    }
}

// A source that never ends (a link to /dev/zero), one far larger than a list, and
// one whose second line no record can be are refused naming the file within a
// bounded memory, and nothing is written.
TEST_F(FrmMapExpTest, AnEndlessOrOversizedSourceIsRefusedWithinBoundsNamingIt)
{
    constexpr qint64 kMiB = 1024 * 1024;
    const QString zero = path(QStringLiteral("zero.csv"));
    // /dev/zero gives zero bytes without end and so never a line end. A reader that waits for the
    // end of the line, or of the file, would not come back.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString sparse = path(QStringLiteral("sparse.csv"));
    {
        QFile f(sparse);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Enlarging an empty file fills it with zero bytes without writing them one by one. The
        // result is one line of 256 MiB. The inner block closes the file before the run opens it.
        ASSERT_TRUE(f.resize(256 * kMiB));
    }
    const QString wide = path(QStringLiteral("wide.csv"));
    {
        QFile f(wide);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first line is a proper heading, so a check of the beginning alone would accept this
        // file. The zero bytes up to 64 MiB form a second line without an end.
        f.write(text::toCp932(QStringLiteral("市区町村,市名,地点,緯度,経度,評価員,評価員名\r\n")));
        ASSERT_TRUE(f.resize(64 * kMiB));
    }
    for (const QString& source : {zero, sparse, wide}) {
        SCOPED_TRACE(source.toStdString());
        const QString output = prepareRun();
        window->imTxt[1]->setText(source);
        // The limit of 48 MiB is below the size of both regular files, 64 and 256 MiB, so reading
        // either of them whole cannot pass. The prompts are collected inside the callable and come
        // back as one text in run.result, which is what the checks below look at.
        const testsupport::BoundedRun run = testsupport::runWithinMemory(
            [&] {
                window->Cmd[6]->click();
                const std::vector<QString> prompts = ui::script::prompts();
                return QStringList(prompts.begin(), prompts.end()).join(u'#');
            },
            48 * kMiB, 60);
        ASSERT_TRUE(run.finished) << run.how.toStdString();
        // The line limit is taken from ClsTextFile, so the expected message follows when that
        // constant changes.
        const QString refusal =
            QStringLiteral("ファイル「") + source + QStringLiteral("」には ") +
            QString::number(ClsTextFile::kMaxLineBytes) +
            QStringLiteral(" バイトを超える行があり、この形式のファイルではないため、読み込みません。");
        EXPECT_TRUE(run.result.contains(refusal)) << run.result.toStdString();
        EXPECT_FALSE(QFileInfo::exists(output));
        window->close();
        delete window;
    }
}

TEST_F(FrmMapExpTest, RunWritesTheFileAndOffersTheUploadPage)
{
    makeCodeMaster(4, {{1, 123, QStringLiteral("鑑定 花子")}}, 40);
    const QString output = prepareRun();
    // Picking the name from the code master hides row 62: it is no longer required.
    window->ItemGrid.SetCellValue(3, 62, vb::Variant(QString()));
    window->Opt_Hyokain[1]->click();
    testsupport::writeBytes(path(QStringLiteral("ZkSystem.ini")),
                            "[Maker]\r\nWebMapServiceUrl=https://map.example.jp/svc/\r\n");
    // Appraiser 7 is not in the master: named once before the file, written as stored.
    ui::script::answer(ui::vbYes);
    // The answers are used in the order they are queued: the first Yes accepts the unknown
    // appraiser code, the second agrees to open the upload page.
    ui::script::answer(ui::vbYes);
    window->Cmd[6]->click();
    ASSERT_EQ(ui::script::shown().size(), 2u);
    EXPECT_TRUE(ui::script::shown()[0].prompt.contains(QStringLiteral("取込元データ 2件目：") +
                                                       kl_mst::UnknownCodeText(kl_mst::CodeKind::Appraiser, 7)))
        << ui::script::shown()[0].prompt.toStdString();
    const ui::Shown& done = ui::script::shown()[1];
    EXPECT_EQ(done.title, QStringLiteral("データ作成"));
    EXPECT_EQ(done.buttons, ui::vbQuestion | ui::vbYesNo);
    EXPECT_EQ(
        done.prompt,
        QStringLiteral(
            "[2]件のデータを出力しました！\r\n\r\n引き続き、「ＺｋＭａｐデータ（ＣＳＶ）」をアップロードします。\r\n\r\n"
            "ｱｯﾌﾟﾛｰﾄﾞｻｲﾄを起動しても良いですか？\r\n\r\n※初めてサイトを起動した場合、「アドオンの実行」が\r\n"
            "  求められます。\r\n\r\n　ｱｯﾌﾟﾛｰﾄﾞ後、権限設定によりデータの更新が行われます。\r\n\r\n\r\n\r\n"));
    // The page address is the base from the settings file with the page's own path added; the
    // slash that ends the base must not be doubled.
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://map.example.jp/svc/DoVez2027/ZeVedImportLogin.html?type=2")});
    const QStringList lines = readCp932(output).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);  // title, two records, nothing after the last line end
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1,")));
    // The name now comes from the master, because Opt_Hyokain[1] is chosen. Code 123 gets its
    // name, while code 7 in the next record has none there and leaves the name between the commas
    // empty.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(",123,\"鑑定 花子\",1")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("2,")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(",7,,1")));

    // The file is there: the question, Cancel keeps it as it is.
    const QByteArray before = testsupport::readBytes(output);
    ui::script::reset();
    window->Opt_Taisho[1]->setChecked(true);
    window->ImNumber1[4]->SetValue(123);
    // The file from the first run is still there, so the question about overwriting comes first.
    // The bytes are compared with those read before, as a file merely existing would not show that
    // Cancel left it alone.
    ui::script::answer(ui::vbCancel);
    window->Cmd[6]->click();
    ASSERT_EQ(ui::script::shown().size(), 1u);
    EXPECT_EQ(ui::script::shown()[0].prompt, QStringLiteral("CSVファイル[") + output +
                                                 QStringLiteral("]がすでに存在します。上書きしてもよろしいですか？"));
    EXPECT_EQ(ui::script::shown()[0].buttons, ui::vbQuestion | ui::vbOKCancel);
    EXPECT_EQ(testsupport::readBytes(output), before);
    // OK: the old file goes to the trash and the new one holds appraiser 123 only.
    ui::script::reset();
    ui::script::answer(ui::vbOK);
    ui::script::answer(ui::vbNo);
    window->Cmd[6]->click();
    // Two boxes only: overwriting and the result. The box about unknown codes does not come,
    // because the record of appraiser 7 is outside this selection.
    ASSERT_EQ(ui::script::shown().size(), 2u);
    EXPECT_TRUE(ui::script::shown()[1].prompt.startsWith(QStringLiteral("[1]件のデータを出力しました！")));
    EXPECT_EQ(opened.size(), 1);
    // The title, one record and the empty piece after the last line end make three.
    EXPECT_EQ(readCp932(output).split(QStringLiteral("\r\n")).size(), 3);
    EXPECT_EQ(QDir(path(QStringLiteral("home/data/Trash/files"))).entryList(QDir::Files).size(), 1);
}

// Source records whose codes the masters no longer give (a municipality merged away, an
// appraiser under a name the master replaced) are named once, each record once, before
// anything is written: いいえ writes nothing, はい writes them as the source holds them.
TEST_F(FrmMapExpTest, StoredCodesTheMastersNoLongerGiveAreNamedOnceBeforeWriting)
{
    // The second source record fails on both counts: 402 is missing from the municipality master,
    // and code 7 has another name in the appraiser master. It is still to be listed once, not once
    // for each fault.
    makeCodeMaster(3, {{1, 401, QStringLiteral("北九州市")}}, 40);
    makeCodeMaster(4, {{1, 123, QStringLiteral("鑑定 花子")}, {2, 7, QStringLiteral("評価 太郎")}}, 40);
    const QString output = prepareRun();
    const QString named =
        QStringLiteral("取込元データ 2件目：") + kl_mst::UnknownCodeText(kl_mst::CodeKind::Municipality, 402);
    // No has to come first. It must find and leave no output file, whereas after Yes the file
    // exists and a further run would begin with the question about overwriting.
    for (int answer : {ui::vbNo, ui::vbYes}) {
        SCOPED_TRACE(answer);
        ui::script::reset();
        ui::script::answer(answer);
        ui::script::answer(ui::vbNo);  // the upload page
        window->Cmd[6]->click();
        const auto prompts = ui::script::prompts();
        ASSERT_EQ(prompts.size(), answer == ui::vbYes ? 2u : 1u);
        EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("次のデータのコードと名称は、現在のマスタと一致しません。")));
        EXPECT_TRUE(prompts[0].contains(named)) << prompts[0].toStdString();
        EXPECT_FALSE(prompts[0].contains(QStringLiteral("1件目"))) << prompts[0].toStdString();
        EXPECT_EQ(prompts[0].count(QStringLiteral("2件目")), 1);  // the record once
        EXPECT_EQ(QFileInfo::exists(output), answer == ui::vbYes);
    }
    const QStringList lines = readCp932(output).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("2,"))) << lines[2].toStdString();
    // The name is the one from the source record, not the one the master now has for code 7.
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(",7,\"評価 次郎\",1"))) << lines[2].toStdString();
}

// The municipality code item is written as the code's digits, zero-padded to at least
// three: a wider code (one with the prefecture's digits, 40131) is written whole and an
// empty one as "000", and neither is held against the three-digit master. Only a code
// those digits cannot hold (negative, not whole, not a number) is left out: the one box
// before the file names it beside the record under a replaced name; いいえ writes
// nothing, はい writes the rest, numbered without it.
TEST_F(FrmMapExpTest, OnlyCodesTheLayoutCannotHoldAreLeftOutAndNamedWithTheStalePairs)
{
    makeCodeMaster(3, {{1, 401, QStringLiteral("北九州市")}}, 40);
    makeCodeMaster(4, {{1, 123, QStringLiteral("鑑定 花子")}}, 40);
    const QString output = prepareRun();
    // The text expected for the second record, the same in all cases. It proves that a good or
    // rejected code in the third record does not disturb the listing of the replaced name.
    const QString stale = QStringLiteral(
        "次のデータのコードと名称は、現在のマスタと一致しません。\r\n\r\n"
        "取込元データ 2件目：鑑定評価員コード「123」の名称「鑑定 旧子」（マスタの名称は「鑑定 花子」）\r\n\r\n");
    const QString ask = QStringLiteral("登録されているとおりに出力しますか？\r\n（「いいえ」で出力を中止します。）");
    const struct Case {
        const char* code;     // of the third record
        const char* written;  // its item 4, or nullptr when it is left out
        QString why;
    } cases[] = {
        {"40131", "40131", {}},
        {"4010", "4010", {}},
        {"401", "401", {}},
        {" 401 ", "401", {}},
        {"", "000", {}},
        {"0", "000", {}},
        {"-401", nullptr, QStringLiteral("市区町村コード「-401」は0以上の整数ではありません")},
        {"40.1", nullptr, QStringLiteral("市区町村コード「40.1」は0以上の整数ではありません")},
        {"北九州", nullptr, QStringLiteral("市区町村コード「北九州」は0以上の整数ではありません")},
    };
    for (const Case& c : cases) {
        for (int answer : {ui::vbNo, ui::vbYes}) {
            SCOPED_TRACE(std::string(c.code) + (answer == ui::vbYes ? " yes" : " no"));
            // Removes the file of the previous Yes pass. If it stayed, the question about
            // overwriting would come up and use an answer meant for another box.
            QFile::remove(output);
            ui::script::reset();
            // The first record is good, the second has a replaced name and the third carries the
            // code under test. As the tested one is last, leaving it out must not change the
            // numbers of the other two.
            writeSource(QStringLiteral("src.csv"), QStringLiteral("市区町村,市名,地点,緯度,経度,評価員,評価員名\r\n"
                                                                  "401,北九州市,良-1,33.8,130.8,123,鑑定 花子\r\n"
                                                                  "401,北九州市,旧-2,33.8,130.8,123,鑑定 旧子\r\n") +
                                                       QString::fromUtf8(c.code) +
                                                       QStringLiteral(",北九州市,欠-3,33.8,130.8,123,鑑定 花子\r\n"));
            ui::script::answer(answer);
            ui::script::answer(ui::vbNo);  // the upload page
            window->Cmd[6]->click();
            const auto prompts = ui::script::prompts();
            ASSERT_EQ(prompts.size(), answer == ui::vbYes ? 2u : 1u);
            // Both findings share one box. For a code that can be written, the question follows
            // the replaced name directly; otherwise the list of records left out stands between
            // them, with record 3 and its reason.
            EXPECT_EQ(prompts[0], c.written ? stale + ask
                                            : stale +
                                                  QStringLiteral("次のデータは、受け付けられないコードを含むため出力し"
                                                                 "ません。\r\n\r\n取込元データ 3件目：") +
                                                  c.why + QStringLiteral("\r\n\r\n") + ask);
            EXPECT_EQ(QFileInfo::exists(output), answer == ui::vbYes);
            if (answer == ui::vbNo) continue;
            // The count in the closing message is that of the records written, so a record left
            // out lowers it from 3 to 2.
            const int records = c.written ? 3 : 2;
            EXPECT_TRUE(prompts[1].startsWith(QStringLiteral("[%1]件のデータを出力しました！").arg(records)))
                << prompts[1].toStdString();
            const QStringList lines = readCp932(output).split(QStringLiteral("\r\n"));
            ASSERT_EQ(lines.size(), records + 2);  // the title line, the records, the end
            // A record starts with its running number, the calendar year (2018 + 7 = 2025), the
            // prefecture and the municipality code. The codes are quoted, the number and the year
            // are not.
            EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1,2025,\"40\",\"401\","))) << lines[1].toStdString();
            EXPECT_TRUE(lines[1].contains(QStringLiteral("\"良-1\""))) << lines[1].toStdString();
            EXPECT_TRUE(lines[2].startsWith(QStringLiteral("2,2025,\"40\",\"401\","))) << lines[2].toStdString();
            EXPECT_TRUE(lines[2].contains(QStringLiteral("\"鑑定 旧子\""))) << lines[2].toStdString();  // as stored
            if (c.written) {
                EXPECT_TRUE(lines[3].startsWith(QStringLiteral("3,2025,\"40\",\"") + QString::fromUtf8(c.written) +
                                                QStringLiteral("\",")))
                    << lines[3].toStdString();
                EXPECT_TRUE(lines[3].contains(QStringLiteral("\"欠-3\""))) << lines[3].toStdString();
            }
            EXPECT_TRUE(lines.back().isEmpty());
        }
    }
}

TEST_F(FrmMapExpTest, RunWithoutAnAddressOrRecords)
{
    // No address for the upload page is written in this test, so agreeing to open it must end in a
    // message. Only the last prompt is compared, as others may come before it.
    const QString output = prepareRun();
    // No address set: nothing is opened, and the user is told.
    ui::script::answer(ui::vbYes);
    window->Cmd[6]->click();
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("ＺｋＭａｐのアドレスが設定されていません。"));
    EXPECT_TRUE(opened.isEmpty());

    // An appraiser without records: the file stays with its title line.
    ui::script::reset();
    window->Opt_Taisho[1]->setChecked(true);
    window->ImNumber1[4]->SetValue(55);
    // This OK answers the question about overwriting the file of the first run. The count of one
    // line end then shows that its records are gone and the title alone was written.
    ui::script::answer(ui::vbOK);
    window->Cmd[6]->click();
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("データが存在しませんでした！"));
    EXPECT_EQ(readCp932(output).count(QStringLiteral("\r\n")), 1);
}

TEST_F(FrmMapExpTest, AnOutputFileThatCannotBeMadeIsReported)
{
    prepareRun();
    // Two missing levels: the run makes one only.
    window->imTxt[0]->setText(path(QStringLiteral("no/such")));
    window->Cmd[6]->click();
    // The file name is made from the fields in the same way as elsewhere: R07, SO_, prefecture 40
    // and creator 0000123. The message must give the full path, so the user can see which folder
    // is at fault.
    const QString target = path(QStringLiteral("no/such")) + QStringLiteral("/R07SO_400000123.CSV");
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("CSVファイル[") + target +
                                                          QStringLiteral("]を作成できませんでした。")});
    // The run must not leave the upper folder behind when it cannot make the whole path.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("no"))));
    // One missing level is made.
    ui::script::reset();
    window->imTxt[0]->setText(path(QStringLiteral("made")));
    ui::script::answer(ui::vbNo);
    window->Cmd[6]->click();
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("made/R07SO_400000123.CSV"))));
}

TEST_F(FrmMapExpTest, TheDataFileListOpensItByName)
{
    // The windows have to be registered first, as OpenWorkWindow() finds them by name. It is then
    // asked for the same window that the other tests create through the fixture.
    app::RegisterProgramWindows();
    ASSERT_TRUE(app::OpenWorkWindow(QStringLiteral("FrmMapExp")));
    FrmMapExp* shown = nullptr;
    // OpenWorkWindow() is used here only for its success, so the window itself is looked up among
    // the top-level widgets by its type.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<FrmMapExp*>(w)) shown = f;
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->Spd[1]->MaxRows(), 63);
    // Hands the window to the fixture's member, where the other tests keep theirs.
    window = shown;
}

}  // namespace

}  // namespace frm_map_exp_test
