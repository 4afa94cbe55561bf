/*
 * The tests work the CSV export window through its buttons, fields and handlers, then compare
 * grids, prompts and written files. Spd[0] shows the catalogue of items and Spd[1] the template
 * being built from it, which can be saved, loaded and used as the columns of an export. Replies to
 * questions and folder dialogs are queued before the click that needs them, and the prompts shown
 * are collected until the next ui::script::reset. The title record has to exist before the window
 * opens.
 */
#include "csvio_fixture.h"
#include "grid_cells.h"

#include "common/form_utilities.h"
#include "common/settings_files.h"
#include "csvio/FrmCsvExp.h"
#include "platform/controls/number_field.h"
#include "platform/grid/spread_grid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace frm_csv_exp_test {

using testsupport::cellText;

namespace {

class FrmCsvExpTest : public csviotest::CsvTest {
protected:
    // The window is closed before the base class tears down, because closing writes settings and a
    // template into the test's folders.
    void TearDown() override
    {
        if (window) {
            window->close();
            delete window;
        }
        CsvTest::TearDown();
    }

    // An earlier window is not freed here, so a test that opens a second one deletes the first
    // beforehand.
    FrmCsvExp* open()
    {
        window = new FrmCsvExp;
        window->Disp();
        return window;
    }
    QString cell(int grid, int col, int row) const { return cellText(window->Spd[grid], col, row); }
    // Reads the item numbers of the template grid from top to bottom. They stand in column 3
    // there, with the caption in column 2, whereas the catalogue has its number in column 1.
    QStringList items() const
    {
        QStringList out;
        for (int r = 1; r <= window->Spd[1]->MaxRows(); ++r) out << cell(1, 3, r);
        return out;
    }
    // The item number serves as the row number, since the catalogue lists item 1 in row 1 and item
    // 104 in row 104. The button then inserts the active catalogue item into the template.
    void add(int item)
    {
        window->Items.MoveActiveRow(item);
        window->CsCmd[0]->click();
    }
    QString exportFolder() const { return csvio::TemplateFolder(csvio::TemplateKind::Export); }

    // A QPointer becomes null when its window is deleted, so TearDown cannot delete it twice.
    QPointer<FrmCsvExp> window;
};

TEST_F(FrmCsvExpTest, CatalogueAndFirstOpening)
{
    makeTitle();
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("CSVデータ出力"));
    ASSERT_EQ(window->Spd[0]->MaxRows(), 104);
    EXPECT_EQ(cell(0, 1, 1), QStringLiteral("1"));
    EXPECT_EQ(cell(0, 2, 1), QStringLiteral("県コード"));
    EXPECT_EQ(cell(0, 2, 104), QStringLiteral("時点修正3_変動率(±)"));
    EXPECT_EQ(window->Spd[1]->MaxRows(), 0);
    EXPECT_TRUE(window->Template.CellHidden(1, -4));
    EXPECT_TRUE(window->Template.CellHidden(4, -4));
    EXPECT_TRUE(window->Chk[0]->isChecked());
    EXPECT_TRUE(window->Opt[0]->isChecked());
    // 13 is the prefecture that makeTitle stores by default.
    EXPECT_EQ(window->ImNumber1[0]->Value(), 13);
    EXPECT_EQ(window->ImTxt[0]->text(), QString());
}

TEST_F(FrmCsvExpTest, EditingTheTemplateGrid)
{
    makeTitle();
    open();
    for (int item : {2, 4, 87}) add(item);
    EXPECT_EQ(items(), (QStringList{"2", "4", "87"}));
    EXPECT_EQ(cell(1, 2, 3), QStringLiteral("標準価格_今回(Ａ)"));
    // Inserted at the active row; the next row becomes active.
    window->Template.MoveActiveRow(2);
    // Item 9 takes row 2 and pushes item 4 down to row 3, which becomes active, so a series of
    // additions keeps its order.
    add(9);
    EXPECT_EQ(items(), (QStringList{"2", "9", "4", "87"}));
    EXPECT_EQ(window->Spd[1]->ActiveRow(), 3);
    // The last item keeps the row active.
    window->Template.MoveActiveRow(2);
    // Item 104 also goes in at row 2, but as the last of the catalogue it leaves row 2 active.
    add(104);
    EXPECT_EQ(items(), (QStringList{"2", "104", "9", "4", "87"}));
    EXPECT_EQ(window->Spd[1]->ActiveRow(), 2);
    // Moves, and their ends.
    ui::script::reset();
    window->Template.MoveActiveRow(1);
    // Row 1 cannot move up, which gives the first of the two prompts expected below.
    window->CsCmd[1]->click();
    window->Template.MoveActiveRow(4);
    // Item 4 changes places with 87 and the active row follows it to row 5. The next click
    // therefore finds it at the end and gives the second prompt.
    window->CsCmd[2]->click();
    EXPECT_EQ(items(), (QStringList{"2", "104", "9", "87", "4"}));
    EXPECT_EQ(window->Spd[1]->ActiveRow(), 5);
    window->CsCmd[2]->click();
    EXPECT_EQ(ui::script::prompts(), (std::vector<QString>(2, QStringLiteral("これ以上移動できません。"))));
    ui::script::answer(ui::vbYes);
    // Removes the active row, still row 5 with item 4, after the queued Yes.
    window->Cmd[5]->click();
    EXPECT_EQ(items(), (QStringList{"2", "104", "9", "87"}));
    // All items: asked first when the grid has rows.
    ui::script::reset();
    ui::script::answer(ui::vbNo);
    window->CsCmd[3]->click();
    EXPECT_EQ(window->Spd[1]->MaxRows(), 4);
    ui::script::answer(ui::vbYes);
    window->CsCmd[3]->click();
    // The full catalogue replaces the four rows instead of joining them, which would make 108.
    EXPECT_EQ(window->Spd[1]->MaxRows(), 104);
    EXPECT_EQ(cell(1, 2, 104), QStringLiteral("時点修正3_変動率(±)"));
    ui::script::answer(ui::vbYes);
    window->Cmd[4]->click();
    EXPECT_EQ(window->Spd[1]->MaxRows(), 0);
}

TEST_F(FrmCsvExpTest, TemplatesSaveAndLoad)
{
    makeTitle();
    open();
    for (int item : {2, 4, 87}) add(item);
    window->Cbo[0]->setEditText(QStringLiteral("地価"));
    ui::script::answer(ui::vbYes);
    window->Cmd[2]->click();
    // The file holds item numbers in grid order and no captions; those are looked up again on
    // loading.
    EXPECT_EQ(testsupport::readBytes(appFolder() + QStringLiteral("/CsvTemplate/Exp/地価.ini")),
              text::toCp932(QStringLiteral("[地価]\r\n1=2\r\n2=4\r\n3=87\r\n")));
    EXPECT_EQ(window->Cbo[0]->currentText(), QStringLiteral("地価"));
    EXPECT_EQ(cell(1, 2, 2), QStringLiteral("標準宅地番号(文字20ﾊﾞｲﾄ)"));

    // 2=5 then 1=3: only row 1 is filled; 3=120 and 4= carry no caption.
    testsupport::writeBytes(appFolder() + QStringLiteral("/CsvTemplate/Exp/逆順.ini"),
                            text::toCp932(QStringLiteral("[逆順]\r\n2=5\r\n1=3\r\n3=120\r\n4=\r\n")));
    // The file was written without the window's knowledge, so the list is filled again with this
    // name chosen, which also loads it.
    window->FillTemplateList(QStringLiteral("逆順"));
    ASSERT_EQ(window->Spd[1]->MaxRows(), 4);
    // Four lines give four rows even where a row stays blank. Item 120 lies beyond the 104 of the
    // catalogue, so it keeps its number but has no caption.
    EXPECT_EQ(items(), (QStringList{"3", "", "120", ""}));
    EXPECT_EQ(cell(1, 2, 1), QStringLiteral("市区町村名"));
    EXPECT_EQ(cell(1, 2, 3), QString());

    // An empty template loads nothing and leaves the grid.
    csvio::WriteTemplate(exportFolder(), QStringLiteral("空"), {});
    ui::script::answer(ui::vbYes);
    ZkGlobal::SelectComboByText(window->Cbo[0], QStringLiteral("空"));
    EXPECT_EQ(window->Spd[1]->MaxRows(), 4);

    // Delete: no question; the grid stays.
    ui::script::reset();
    ZkGlobal::SelectComboByText(window->Cbo[0], QStringLiteral("地価"));
    window->Cmd[1]->click();
    EXPECT_FALSE(QFileInfo::exists(appFolder() + QStringLiteral("/CsvTemplate/Exp/地価.ini")));
    EXPECT_EQ(window->Cbo[0]->currentText(), QString());
}

TEST_F(FrmCsvExpTest, RunChecksAndWrites)
{
    makeTitle({{1, 101, QStringLiteral("中央区")}});
    addRows(QStringLiteral("kl_101_h.MDB"), QStringLiteral("主テーブル"),
            {{{QStringLiteral("市区町村№"), vb::Variant(101.0)},
              {QStringLiteral("市区町村"), vb::Variant(QStringLiteral("中央区"))},
              {QStringLiteral("標準宅地番号"), vb::Variant(QStringLiteral("A"))}}});
    open();
    add(1);
    add(4);
    ui::script::reset();
    // With no output folder set, the run stops at its first check. The calls that follow supply
    // one missing thing at a time, so each gets one check further.
    window->ExportMunicipalities();
    window->ImTxt[0]->setText(path(QStringLiteral("OUT")));
    window->ImNumber1[1]->SetValue(0);
    window->ExportMunicipalities();
    // Municipality 102 has no site record file here. The message takes both number and name from
    // the fields.
    window->ImNumber1[1]->SetValue(102);
    window->ImText1[1]->setText(QStringLiteral("北区"));
    window->ExportMunicipalities();
    window->ImNumber1[1]->SetValue(101);
    window->Cmd[6]->click();
    window->Opt[1]->click();
    window->Cmd[6]->click();
    EXPECT_EQ(
        ui::script::prompts(),
        (std::vector<QString>{QStringLiteral("出力先フォルダが設定されていません。"),
                              QStringLiteral("市区町村が設定されていません。"),
                              QStringLiteral("102 北区 の標準宅地調書が存在しませんでした。"),
                              QStringLiteral("CSV出力が完了しました。"), QStringLiteral("CSV出力が完了しました。")}));
    // The heading line appears because Chk[0] starts ticked. Two runs have finished by now, yet
    // there is one heading and one row, so neither added to the other's output.
    EXPECT_EQ(testsupport::readBytes(path(QStringLiteral("OUT/101_中央区.csv"))),
              text::toCp932(QStringLiteral("\"県コード\",\"標準宅地番号(文字20ﾊﾞｲﾄ)\"\r\n\"13\",\"A\"\r\n")));
}

TEST_F(FrmCsvExpTest, ClosingKeepsSettingsAndTheAutomaticTemplate)
{
    makeTitle();
    open();
    add(7);
    window->Opt[1]->click();
    window->Chk[0]->setChecked(false);
    ui::script::answerPath(path(QStringLiteral("CODE")));
    window->Cmd[0]->click();
    EXPECT_EQ(window->ImTxt[0]->text(), path(QStringLiteral("CODE")));
    // Closing is what saves the settings and the grid, so the files are read after it.
    window->close();
    const QString ini = file(QStringLiteral("Kelst.ini"));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("FrmCsvExp"), QStringLiteral("ShiIdx"), ini), QStringLiteral("1"));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("FrmCsvExp"), QStringLiteral("TitleFlg"), ini),
              QStringLiteral("0"));
    // The columns are kept as an ordinary template under a fixed name, in the same folder as the
    // user's own.
    EXPECT_EQ(testsupport::readBytes(appFolder() + QStringLiteral("/CsvTemplate/Exp/CSVデータ出力直前内容.ini")),
              text::toCp932(QStringLiteral("[CSVデータ出力直前内容]\r\n1=7\r\n")));
    // Events still pending from the close are handled while the window exists. It is then deleted,
    // so what the next one shows must come from disk.
    QApplication::processEvents();
    delete window;
    // The next opening finds the columns and the folder again.
    open();
    EXPECT_EQ(items(), QStringList{"7"});
    EXPECT_EQ(window->ImTxt[0]->text(), path(QStringLiteral("CODE")));
    EXPECT_TRUE(window->Opt[1]->isChecked());
    EXPECT_FALSE(window->Chk[0]->isChecked());
}

// The code fields' pick list, shared by both windows.
TEST_F(FrmCsvExpTest, CodePickList)
{
    makeTitle();
    std::vector<csviotest::Code> codes;
    // Codes run from 101 to 150, so the list row with index n, counted from 0, holds code 101 + n.
    for (int i = 1; i <= 50; ++i) codes.push_back({double(i), double(100 + i), QStringLiteral("区%1").arg(i)});
    makeCodeMaster(3, codes);
    open();
    // A child widget counts as visible only when its window is shown, so the checks on List1 need
    // this.
    window->show();
    window->ImNumber1_GotFocus(1);
    ASSERT_TRUE(window->List1->isVisible());
    ASSERT_EQ(window->List1->count(), 50);
    // Key 33 moves 30 rows towards the end and key 34 moves back, both stopping at the ends of the
    // list: 9 becomes 39, 39 would become 69 but stops at 49, and 19 stops at 0.
    struct Step {
        int from, key, to;
    } steps[] = {{9, 33, 39}, {39, 33, 49}, {19, 34, 0}};
    for (const Step& st : steps) {
        window->List1->setCurrentRow(st.from);
        window->ImNumber1_KeyDown(1, st.key);
        EXPECT_EQ(window->List1->currentRow(), st.to) << st.from;
    }
    // Enter on an unchanged code looks nothing up; on a changed one it shows the name.
    window->ImText1[1]->setText(QStringLiteral("手書き"));
    window->ImNumber1_KeyDown(1, 13);
    EXPECT_EQ(window->ImText1[1]->text(), QStringLiteral("手書き"));
    window->ImNumber1[1]->SetValue(107);
    window->ImNumber1_KeyDown(1, 13);
    EXPECT_EQ(window->ImText1[1]->text(), QStringLiteral("区7"));
    // 999 is not in the master, so the name left from code 107 is cleared.
    window->ImNumber1[1]->SetValue(999);
    window->ImNumber1_KeyDown(1, 13);
    EXPECT_EQ(window->ImText1[1]->text(), QString());
    // A pick takes the row's code and name and hides the list.
    window->ImNumber1_GotFocus(1);
    // The argument is a list index from 0, so 2 picks the third entry, code 103.
    window->List1_Click(2);
    EXPECT_FALSE(window->List1->isVisible());
    EXPECT_EQ(window->ImNumber1[1]->Value(), 103);
    EXPECT_EQ(window->ImText1[1]->text(), QStringLiteral("区3"));
    // A prefecture taken whose municipalities' master is missing: its message, and no
    // list (the list follows the prefecture taken, not a number only shown there).
    ui::script::reset();
    window->ImNumber1[0]->SetValue(14);
    // Enter is what makes 14 the prefecture taken. The master was made for 13 alone, so the list
    // for 14 has no file to read.
    window->ImNumber1_KeyDown(0, 13);
    window->ImNumber1_GotFocus(1);
    EXPECT_FALSE(window->List1->isVisible());
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("対象のファイルが存在しません！")});
}

}  // namespace

}  // namespace frm_csv_exp_test
