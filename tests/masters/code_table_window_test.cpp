// The code table window: when it loads and saves which table, and its commands.

#include "grid_cells.h"
#include "key_events.h"
#include "masters/code_field.h"
#include "masters/code_master_grid.h"
#include "masters/kl_code1.h"
#include "masters_fixture.h"
#include "pick_list_checks.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSpinBox>

namespace code_table_window_test {

using testsupport::cellText;

using masters_test::CodeRow;

namespace {

class CodeTableWindowTest : public masters_test::MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        std::vector<CodeRow> prefectures;
        for (int p = 1; p <= 47; ++p)
            prefectures.push_back({double(p),
                                   vb::Variant(double(p)),
                                   {p == 9 ? QStringLiteral("栃木県") : QStringLiteral("県%1").arg(p)}});
        writeCodeRows(kl_mst::CodeMasterPath(2, 0), 2, prefectures);
    }
};

TEST_F(CodeTableWindowTest, OpensOnTheErasWithTheFallbackPrefecture)
{
    kl_code1 w;
    w.Disp();
    EXPECT_EQ(w.ImNumber1_0->value(), 40);
    // The prefecture master names the code shown.
    EXPECT_EQ(w.ImText1_0->text(), QStringLiteral("県40"));
    EXPECT_EQ(w.vaSpread2->MaxRows(), 10);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("コードメンテナンス [") + kl_mst::CodeMasterPath(1, 0) + u']');
    // The prefecture list is ready but not over the table until the field is entered.
    EXPECT_FALSE(w.List1->isVisible());
    ASSERT_EQ(w.List1->count(), 47);
    EXPECT_EQ(w.List1->item(8)->text(), QStringLiteral("    9|栃木県"));
    // Nor when the window comes up with the focus in the field.
    {
        QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(w.ImNumber1_0, &in);
    }
    EXPECT_FALSE(w.List1->isVisible());
    // Going into the field shows it.
    {
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(w.ImNumber1_0, &out);
        w.vaSpread2->setFocus();
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(w.ImNumber1_0, &in);
    }
    EXPECT_TRUE(w.List1->isVisibleTo(&w));
    // Nothing of the kind-bound commands works before a kind was chosen.
    w.HandleToolbarCommand(QStringLiteral("ID_基本マスタから読込"));
    EXPECT_TRUE(ui::script::prompts().empty());
    w.close();
}

TEST_F(CodeTableWindowTest, ChangingKindSavesTheTableLeftAndSortsTheAppraisers)
{
    writeCodeRows(kl_mst::CodeMasterPath(4, 9), 4,
                  {{1, vb::Variant(30.0), {"佐藤", "", ""}}, {2, vb::Variant(10.0), {"鈴木", "", ""}}});
    kl_code1 w;
    w.Disp();
    w.SetPrefecture(9, QStringLiteral("栃木県"));
    ASSERT_TRUE(w.vaSpread1->userMoveTo(1, 3));
    w.vaSpread2->SetText(2, 1, vb::Variant(QStringLiteral("宇都宮市")));
    ASSERT_TRUE(w.vaSpread1->userMoveTo(1, 4));
    EXPECT_EQ(readCodeRows(kl_mst::CodeMasterPath(3, 9), {"項目1"})[0].second.value(1), QStringLiteral("宇都宮市"));
    EXPECT_EQ(cellText(w.vaSpread2, 2, 1), QStringLiteral("鈴木"));
    EXPECT_EQ(cellText(w.vaSpread2, 2, 2), QStringLiteral("佐藤"));
    QAction* clear = w.action(QStringLiteral("ID_評価員ﾏｽﾀ個人情報ｸﾘｱ"));
    EXPECT_TRUE(clear->isVisible());
    EXPECT_TRUE(w.SortMenu()->menuAction()->isVisible());
    ASSERT_TRUE(w.vaSpread1->userMoveTo(1, 5));
    EXPECT_FALSE(clear->isVisible());
    EXPECT_FALSE(w.SortMenu()->menuAction()->isVisible());
    ASSERT_TRUE(w.vaSpread1->userMoveTo(1, 4));
    EXPECT_TRUE(clear->isVisible());
}

TEST_F(CodeTableWindowTest, AnUnconfirmedPrefectureCodeNeverReceivesAnotherTable)
{
    kl_code1 w;
    w.Disp();
    w.SetPrefecture(9, QStringLiteral("栃木県"));
    ASSERT_TRUE(w.vaSpread1->userMoveTo(1, 5));
    w.vaSpread2->SetText(2, 1, vb::Variant(QStringLiteral("県央")));
    w.ImNumber1_0->setValue(13);                 // typed, not confirmed
    ASSERT_TRUE(w.vaSpread1->userMoveTo(1, 3));  // loads the municipalities of the code shown
    EXPECT_EQ(readCodeRows(kl_mst::CodeMasterPath(5, 9), {"項目1"})[0].second.value(1), QStringLiteral("県央"));
    EXPECT_FALSE(QFileInfo::exists(kl_mst::CodeMasterPath(5, 13)));
    EXPECT_EQ(w.LoadedPrefecture(), 13);
    w.ImNumber1_GotFocus(0);
    w.ImNumber1_0->setValue(14);  // typed again, not confirmed
    w.vaSpread2->SetText(2, 1, vb::Variant(QStringLiteral("千代田区")));
    w.close();
    EXPECT_EQ(readCodeRows(kl_mst::CodeMasterPath(3, 13), {"項目1"})[0].second.value(1), QStringLiteral("千代田区"));
    EXPECT_FALSE(QFileInfo::exists(kl_mst::CodeMasterPath(3, 14)));
}

TEST_F(CodeTableWindowTest, PickListPagingAndPick)
{
    kl_code1 w;
    w.Disp();
    struct Case {
        int from, key, to;
    } cases[] = {{3, 33, 23}, {40, 33, 46}, {10, 34, 0}, {25, 34, 5}};
    for (const Case& c : cases) {
        w.List1->setCurrentRow(c.from);
        w.ImNumber1_KeyDown(0, c.key);
        EXPECT_EQ(w.List1->currentRow(), c.to) << c.from << " " << c.key;
    }
    ASSERT_TRUE(w.vaSpread1->userMoveTo(1, 3));
    // Enter with a changed code looks its name up and loads its table.
    w.ImNumber1_GotFocus(0);
    w.ImNumber1_0->setValue(13);
    w.ImNumber1_KeyDown(0, 13);
    EXPECT_EQ(w.ImText1_0->text(), QStringLiteral("県13"));
    EXPECT_EQ(w.LoadedPrefecture(), 13);
    w.ImNumber1_GotFocus(0);
    w.List1->setCurrentRow(8);
    w.List1_DblClick();
    EXPECT_EQ(w.ImNumber1_0->value(), 9);
    EXPECT_EQ(w.ImText1_0->text(), QStringLiteral("栃木県"));
    EXPECT_EQ(w.LoadedPrefecture(), 9);
    EXPECT_FALSE(w.List1->isVisible());
}

TEST_F(CodeTableWindowTest, InsertAndDeleteRows)
{
    kl_code1 w;
    w.Disp();
    w.SetPrefecture(9, QStringLiteral("栃木県"));
    ASSERT_TRUE(w.vaSpread1->userMoveTo(1, 5));
    grid::SpreadGrid& g = *w.vaSpread2;
    for (int r = 1; r <= 20; ++r) g.SetText(2, r, vb::Variant(QStringLiteral("名%1").arg(r)));
    ASSERT_TRUE(g.userMoveTo(2, 12));
    ui::script::answer(ui::vbOK);
    w.HandleToolbarCommand(QStringLiteral("ID_行挿入"));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("12行目に行を挿入しても良いですか？"));
    EXPECT_TRUE(cellText(w.vaSpread2, 2, 12).isEmpty());
    EXPECT_EQ(cellText(w.vaSpread2, 2, 13), QStringLiteral("名12"));

    // Rows 5 to 7 selected go; the rows below close up.
    g.SetCol(1);
    g.SetRow(5);
    g.SetCol2(2);
    g.SetRow2(7);
    g.Action(grid::kActionSelectBlock);
    ui::script::answer(ui::vbOK);
    w.HandleToolbarCommand(QStringLiteral("ID_行削除"));
    EXPECT_EQ(cellText(w.vaSpread2, 2, 5), QStringLiteral("名8"));
    EXPECT_EQ(cellText(w.vaSpread2, 2, 10), QStringLiteral("名12"));
    w.close();
    EXPECT_EQ(readCodeRows(kl_mst::CodeMasterPath(5, 9), {"項目1"})[9].second.value(1), QStringLiteral("名12"));

    // With the last row in use an insert would lose it: refused.
    kl_code1 again;
    again.Disp();
    again.SetPrefecture(9, QStringLiteral("栃木県"));
    ASSERT_TRUE(again.vaSpread1->userMoveTo(1, 5));
    again.vaSpread2->SetText(2, 50, vb::Variant(QStringLiteral("最後")));
    ui::script::reset();
    again.HandleToolbarCommand(QStringLiteral("ID_行挿入"));
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_EQ(ui::script::prompts()[0], QStringLiteral("最終行にデータがあるため、行を挿入できません。"));
    EXPECT_EQ(again.vaSpread2->model()->raw(2, 50), QStringLiteral("最後"));
}

TEST_F(CodeTableWindowTest, ClearingAppraisersPersonalDataAsksFirst)
{
    writeCodeRows(kl_mst::CodeMasterPath(4, 9), 4, {{1, vb::Variant(1.0), {"佐藤", "0281234567", "宇都宮"}}});
    writeCodeRows(kl_mst::CodeMasterPath(4, 13), 4, {{1, vb::Variant(2.0), {"田中", "0312345678", "新宿"}}});
    kl_code1 w;
    w.Disp();
    w.SetPrefecture(9, QStringLiteral("栃木県"));
    ASSERT_TRUE(w.vaSpread1->userMoveTo(1, 4));
    ui::script::reset();
    ui::script::answer(ui::vbCancel);
    w.HandleToolbarCommand(QStringLiteral("ID_評価員ﾏｽﾀ個人情報ｸﾘｱ"));
    EXPECT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_EQ(readCodeRows(kl_mst::CodeMasterPath(4, 13), {"項目2"})[0].second.value(1), QStringLiteral("0312345678"));
    ui::script::answer(ui::vbOK);
    w.HandleToolbarCommand(QStringLiteral("ID_評価員ﾏｽﾀ個人情報ｸﾘｱ"));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("完了しました！"));
    EXPECT_EQ(readCodeRows(kl_mst::CodeMasterPath(4, 13), {"項目2", "項目3"})[0].second, (QStringList{"2", "", ""}));
    EXPECT_TRUE(cellText(w.vaSpread2, 3, 1).isEmpty());  // the grid shows the cleared table
    EXPECT_EQ(cellText(w.vaSpread2, 2, 1), QStringLiteral("佐藤"));
}

}  // namespace

namespace {

TEST_F(CodeTableWindowTest, MissingPrefectureTableHidesThePickListButTheTablesStillWork)
{
    QFile::remove(kl_mst::CodeMasterPath(2, 0));
    kl_code1 w;
    w.Disp();
    EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{QStringLiteral("対象のファイルが存在しません！")}));
    // No master to name the code: the name the window gives it stands.
    EXPECT_EQ(w.ImText1_0->text(), QStringLiteral("鷹越県"));
    EXPECT_FALSE(w.List1->isVisible());
    ASSERT_TRUE(w.vaSpread1->userMoveTo(1, 3));
    EXPECT_TRUE(QFileInfo::exists(kl_mst::CodeMasterPath(3, 40)));  // created empty for the code shown
    // The base set replaces the grid only after the question.
    QDir().mkpath(path("KIHON/CODE"));
    writeCodeRows(kl_mst::BaseCodeMasterPath(3, 40), 3, {{1, vb::Variant(101.0), {"基本市", "", "", "", ""}}});
    ui::script::answer(ui::vbCancel);
    w.HandleToolbarCommand(QStringLiteral("ID_基本マスタから読込"));
    EXPECT_TRUE(cellText(w.vaSpread2, 2, 1).isEmpty());
    w.HandleToolbarCommand(QStringLiteral("ID_基本マスタから読込"));
    EXPECT_EQ(cellText(w.vaSpread2, 2, 1), QStringLiteral("基本市"));
    w.close();
    EXPECT_EQ(readCodeRows(kl_mst::CodeMasterPath(3, 40), {"項目1"})[0].second, (QStringList{"101", "基本市"}));
}

TEST_F(CodeTableWindowTest, MissingBaseTableIsNamedAndChangesNothing)
{
    writeCodeRows(kl_mst::CodeMasterPath(3, 9), 3, {{1, vb::Variant(201.0), {"宇都宮市", "", "", "", ""}}});
    QDir().mkpath(path("KIHON/CODE"));
    QFile::remove(kl_mst::BaseCodeMasterPath(3, 9));
    kl_code1 w;
    w.Disp();
    w.SetPrefecture(9, QStringLiteral("栃木県"));
    ASSERT_TRUE(w.vaSpread1->userMoveTo(1, 3));
    ASSERT_EQ(cellText(w.vaSpread2, 2, 1), QStringLiteral("宇都宮市"));
    ui::script::reset();
    w.HandleToolbarCommand(QStringLiteral("ID_基本マスタから読込"));
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral("基本マスタに「code_309.MDB」がありません。")});
    EXPECT_EQ(ui::script::shown()[0].buttons, ui::vbExclamation | ui::vbOKOnly);
    EXPECT_EQ(cellText(w.vaSpread2, 2, 1), QStringLiteral("宇都宮市"));
    w.close();
    EXPECT_EQ(readCodeRows(kl_mst::CodeMasterPath(3, 9), {"項目1"})[0].second, (QStringList{"201", "宇都宮市"}));
}

// The prefecture list lies over no cell of either grid, whichever table the grid
// holds; a click or a double click aimed at a cell reaches the cell, closes the list
// and picks no prefecture: the grid keeps its prefecture's table.
TEST_F(CodeTableWindowTest, ThePrefectureListLiesOverNoCellAndAClickOutsideClosesIt)
{
    std::vector<CodeRow> towns;
    for (int n = 1; n <= 30; ++n)
        towns.push_back({double(n), vb::Variant(double(100 + n)), {QStringLiteral("東牟婁郡那智勝浦町%1").arg(n)}});
    writeCodeRows(kl_mst::CodeMasterPath(3, 13), 3, towns);
    kl_code1 w;
    w.Disp();
    w.resize(900, 640);
    w.show();
    QCoreApplication::processEvents();
    w.ImNumber1_0->setValue(13);
    w.ImNumber1_KeyDown(0, 13);
    for (int kind : {2, 3}) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(w.vaSpread1->userMoveTo(1, kind));
        QCoreApplication::processEvents();
        w.ImNumber1_0->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        ASSERT_TRUE(w.List1->isVisible());
        EXPECT_EQ(testsupport::ControlsUnderList(&w, w.List1, {w.ImNumber1_0, w.ImText1_0}), QStringList{});
        // Five lines at least to pick from.
        EXPECT_GE(w.List1->height(), 5 * w.List1->sizeHintForRow(0));
        // A double click on the grid's third row, in the column under the list.
        const QRect list = w.List1->geometry();
        grid::SpreadGrid* g = w.vaSpread2;
        int col = 1;
        const QPoint origin = g->viewport()->mapTo(&w, QPoint(0, 0));
        for (int c = 1; c <= 2; ++c)
            if (g->cellRect(c, 3).translated(origin).center().x() >= list.left()) col = c;
        const QPoint target = g->cellRect(col, 3).translated(origin).center();
        testsupport::ClickAt(&w, target, true);
        QCoreApplication::processEvents();
        EXPECT_FALSE(w.List1->isVisible());
        EXPECT_EQ(w.ImNumber1_0->value(), 13);
        EXPECT_EQ(w.LoadedPrefecture(), 13);
    }
    EXPECT_FALSE(QFile::exists(kl_mst::CodeMasterPath(3, 4)));
    // A click on no control (the empty ground beside the kinds) closes it too.
    w.vaSpread1->userMoveTo(1, 2);
    w.ImNumber1_0->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(w.List1->isVisible());
    const QPoint ground = w.vaSpread1->viewport()->mapTo(&w, QPoint(20, w.vaSpread1->viewport()->height() - 30));
    ASSERT_FALSE(w.List1->geometry().contains(ground));
    testsupport::ClickAt(&w, ground);
    EXPECT_FALSE(w.List1->isVisible());
    EXPECT_EQ(w.ImNumber1_0->value(), 13);
}

}  // namespace

namespace {

QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int Boxes(const QString& text)
{
    int n = 0;
    for (const QString& p : ui::script::prompts()) n += p == text;
    return n;
}

// The window shown and active, on the municipalities of prefecture 13.
void ShowOnMunicipalities(kl_code1& w)
{
    w.Disp();
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    QCoreApplication::processEvents();
    w.SetPrefecture(13, QStringLiteral("県13"));
    ASSERT_TRUE(w.vaSpread1->userMoveTo(1, 3));
    ui::script::reset();
}

// The prefecture code typed into its field by the user.
void TypePrefecture(kl_code1& w, const QString& digits)
{
    w.ImNumber1_0->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    w.ImNumber1_0->clear();
    for (QChar d : digits) testsupport::key(w.ImNumber1_0, Qt::Key_0 + d.digitValue(), QString(d));
}

// The field left as the user leaves it: Enter, Tab, a click on a cell of the table or
// on the kind shown in the kinds list.
void LeavePrefecture(kl_code1& w, const std::string& how)
{
    if (how == "Enter") testsupport::key(w.ImNumber1_0, Qt::Key_Return, QStringLiteral("\r"));
    else if (how == "Tab") testsupport::key(QApplication::focusWidget(), Qt::Key_Tab);
    else if (how == "table") testsupport::clickCell(w.vaSpread2, 2, 2);
    else testsupport::clickCell(w.vaSpread1, 1, 3);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

bool FocusAtPrefecture(const kl_code1& w)
{
    QWidget* f = QApplication::focusWidget();
    return f == w.ImNumber1_0 || w.ImNumber1_0->isAncestorOf(f);
}

// The prefecture code is taken however the field is left: a code the prefecture master
// holds shows its name and the table of the kind shown for it; one it does not hold is
// said once, the user is taken back to it, and no table of it is made, opened or
// written, nor is another kind shown for it.
TEST_F(CodeTableWindowTest, APrefectureCodeIsTakenHoweverItIsLeftAndAnUnknownOneOpensNoTable)
{
    writeCodeRows(kl_mst::CodeMasterPath(3, 13), 3, {{1, vb::Variant(101.0), {"千代田区", "", "", "", ""}}});
    writeCodeRows(kl_mst::CodeMasterPath(3, 14), 3, {{1, vb::Variant(101.0), {"横浜市", "", "", "", ""}}});
    const QString unknown = QStringLiteral("県コード「99」は県マスタに登録されていません。");
    for (const char* how : {"Enter", "Tab", "table", "kinds"}) {
        SCOPED_TRACE(how);
        kl_code1 w;
        ShowOnMunicipalities(w);

        TypePrefecture(w, QStringLiteral("14"));
        LeavePrefecture(w, how);
        EXPECT_EQ(w.ImText1_0->text(), QStringLiteral("県14"));
        EXPECT_EQ(w.LoadedPrefecture(), 14);
        EXPECT_EQ(cellText(w.vaSpread2, 2, 1), QStringLiteral("横浜市"));
        EXPECT_TRUE(ui::script::prompts().empty());

        TypePrefecture(w, QStringLiteral("99"));
        const QByteArray held = Bytes(kl_mst::CodeMasterPath(3, 14));
        LeavePrefecture(w, how);
        EXPECT_EQ(Boxes(unknown), 1);
        EXPECT_EQ(w.ImText1_0->text(), QString());
        EXPECT_TRUE(FocusAtPrefecture(w));
        EXPECT_TRUE(w.PrefectureField()->Holding());
        EXPECT_EQ(w.LoadedPrefecture(), 14);
        EXPECT_EQ(cellText(w.vaSpread2, 2, 1), QStringLiteral("横浜市"));
        EXPECT_FALSE(QFileInfo::exists(kl_mst::CodeMasterPath(3, 99)));

        // Another kind chosen right after: said once, the kind and its table stay.
        ui::script::reset();
        EXPECT_FALSE(w.vaSpread1->userMoveTo(1, 4));
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{unknown});
        EXPECT_EQ(w.vaSpread1->ActiveRow(), 3);
        EXPECT_EQ(w.LoadedKind(), 3);
        EXPECT_FALSE(QFileInfo::exists(kl_mst::CodeMasterPath(4, 99)));
        EXPECT_EQ(Bytes(kl_mst::CodeMasterPath(3, 14)), held);

        // Closed: the table goes back to the prefecture it came from, and to no other.
        w.close();
        EXPECT_EQ(readCodeRows(kl_mst::CodeMasterPath(3, 14), {"項目1"})[0].second.value(1), QStringLiteral("横浜市"));
        EXPECT_FALSE(QFileInfo::exists(kl_mst::CodeMasterPath(3, 99)));
    }
}

// A name typed beside the prefecture code that is not the code's holds the kinds: the
// heading never shows one prefecture over another's table.
TEST_F(CodeTableWindowTest, ANameTypedBesideThePrefectureThatIsNotItsNameKeepsTheKind)
{
    kl_code1 w;
    ShowOnMunicipalities(w);
    w.ImText1_0->setText(QStringLiteral("県14"));
    EXPECT_FALSE(w.vaSpread1->userMoveTo(1, 4));
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_EQ(ui::script::prompts()[0],
              QStringLiteral("県コード「13」と名称「県14」が県マスタと一致しません（県マスタの名称は「県13」）。"));
    EXPECT_EQ(w.LoadedKind(), 3);
    EXPECT_FALSE(QFileInfo::exists(kl_mst::CodeMasterPath(4, 13)));
}

}  // namespace

}  // namespace code_table_window_test
