// The boundary window: pairs typed, fetched, saved and loaded again; row commands;
// the shown municipality; and a picture at the size of a small screen.

#include "boundary/kl_Ken_03.h"
#include "boundary/boundary_pairs.h"
#include "boundary/boundary_report.h"
#include "boundary/kl_ken_03_fd.h"
#include "boundary/kl_prn_Ken_03.h"
#include "grid_cells.h"
#include "kelst_build_paths.h"

#include "boundary_window_fixture.h"

#include "key_events.h"
#include "kit/work_windows.h"
#include "masters/code_pair.h"
#include "masters/master_files.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/file_dialog.h"
#include "platform/vb/conversion.h"
#include "program_end.h"
#include "shell/MDI.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <vector>

namespace kl_Ken_03_test {

using testsupport::shownText;
using testsupport::typeInCell;

namespace {

using boundary_window::WindowTest;

TEST_F(WindowTest, OpeningAsksAboutTheRebuildAndShowsNoMunicipality)
{
    EXPECT_EQ(ui::script::prompts().front(),
              QStringLiteral(
                  "県全体集計ファイルを作成しますか？\r\n前回作成後から変更がない場合、作成する必要はありません。"));
    EXPECT_EQ(w->vaSpread1->MaxRows(), 0);
    EXPECT_TRUE(w->PanelMsg->isVisible());
    EXPECT_TRUE(
        w->LblFileName->text().endsWith(QStringLiteral("0001") + QDir::separator() + QStringLiteral("kl_東京都.mdb")))
        << w->LblFileName->text().toStdString();
    w->ImNumber1_0->setText(QStringLiteral("101"));
    testsupport::key(w->ImNumber1_0, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(w->ImText1_0->text(), QStringLiteral("千代田区"));
}

// The municipality field and the partner's municipality column: a number the master
// does not hold is said the moment it is left and nothing is called up, saved, printed
// or exchanged for it; the field keeps what the user typed, and the stored pairs stay
// as they were, byte for byte.
TEST_F(WindowTest, AMunicipalityTheMasterDoesNotHoldIsSaidAndNothingIsLoadedOrSaved)
{
    const QString unknown = kl_mst::UnknownCodeText(kl_mst::CodeKind::Municipality, 999);
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w.get());
    QApplication::processEvents();
    enum class Leave { Enter, Tab };
    for (const Leave leave : {Leave::Enter, Leave::Tab}) {
        SCOPED_TRACE(int(leave));
        ui::script::reset();
        w->ImNumber1_0->setFocus();
        QApplication::processEvents();
        w->ImNumber1_0->setText(QStringLiteral("999"));
        if (leave == Leave::Enter) testsupport::key(w->ImNumber1_0, Qt::Key_Return, QStringLiteral("\r"));
        else testsupport::key(w->ImNumber1_0, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{unknown});
        EXPECT_EQ(w->ImText1_0->text(), QString());
        EXPECT_EQ(QApplication::focusWidget(), w->ImNumber1_0);
        // 呼出 right after: said once more, nothing called up, the number kept.
        ui::script::reset();
        testsupport::click(w->CSCmdBtn1_0);
        QApplication::processEvents();
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{unknown});
        EXPECT_EQ(w->ImNumber1_0->text(), QStringLiteral("999"));
        EXPECT_EQ(w->ShownMunicipalityNumber, 0);
        EXPECT_TRUE(w->PanelMsg->isVisible());
    }

    // The partner's code in the grid: said, the user kept at it, and no save.
    ui::script::reset();
    w->ImNumber1_0->setText(QStringLiteral("101"));
    ui::script::answer(ui::vbYes);
    w->CSCmdBtn1_Click();
    ASSERT_EQ(w->ShownMunicipalityNumber, 101);
    type(7, 1, QStringLiteral("A"));
    ASSERT_TRUE(w->SaveBoundaryPairs(false));
    const QByteArray stored = testsupport::readBytes(pairFile());
    type(17, 1, QStringLiteral("999"));
    ui::script::reset();
    EXPECT_FALSE(w->vaSpread1->userMoveTo(19, 1));
    QApplication::processEvents();
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{unknown});
    EXPECT_EQ(cell(18, 1), QString());
    EXPECT_EQ(w->vaSpread1->ActiveCol(), 17);
    for (const char* id : {"ID_戻る", "ID_印刷", "ID_データ授受"}) {
        SCOPED_TRACE(id);
        ui::script::reset();
        ui::script::answer(ui::vbYes);  // 戻る: save
        QAction* command = w->findChild<QAction*>(QString::fromUtf8(id));
        ASSERT_TRUE(command);
        command->trigger();
        QApplication::processEvents();
        ASSERT_FALSE(ui::script::prompts().empty());
        EXPECT_EQ(ui::script::prompts().back(), unknown);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(testsupport::readBytes(pairFile()), stored);
    }
    // Put right, the partner is named and saved.
    type(17, 1, QStringLiteral("102"));
    ASSERT_TRUE(w->vaSpread1->userMoveTo(19, 1));
    EXPECT_EQ(cell(18, 1), QStringLiteral("中央区"));
    ASSERT_TRUE(w->SaveBoundaryPairs(false));
    EXPECT_EQ(storedPairs().size(), 1);
    EXPECT_TRUE(storedPairs().front().startsWith(QStringLiteral("13|101|1|A|0|102|")))
        << storedPairs().front().toStdString();
}

TEST_F(WindowTest, TypedKeysFetchPricesRatesAndRatios)
{
    load(QStringLiteral("101"));
    ASSERT_EQ(w->vaSpread1->MaxRows(), 1);  // the entry row alone
    EXPECT_EQ(cell(0, 1), QStringLiteral("*"));
    enterTwoPairs();
    EXPECT_EQ(w->vaSpread1->MaxRows(), 3);
    EXPECT_EQ(cell(10, 1), QStringLiteral("一番町1"));
    EXPECT_EQ(cell(13, 1), QStringLiteral("5.0"));
    EXPECT_EQ(cell(18, 1), QStringLiteral("中央区"));
    EXPECT_EQ(cell(25, 1), QStringLiteral("0.0"));
    EXPECT_DOUBLE_EQ(vb::Val(cell(26, 1)), 105.0);
    EXPECT_DOUBLE_EQ(vb::Val(cell(27, 1)), 100.0);
    EXPECT_EQ(cell(13, 2), QStringLiteral("-5.0"));  // the site number with an apostrophe is found
    EXPECT_EQ(cell(26, 2), QString());               // no side B: no ratio
    EXPECT_EQ(cell(0, 2), QStringLiteral("2"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("*"));
    EXPECT_EQ(w->BoundaryDirty, -1);
    EXPECT_EQ(w->imTxt[0]->text(), QStringLiteral("二番町2"));  // the row fetched last
    // A site without a current price: no price, the rate "---".
    addSite(101, QStringLiteral("千代田区"), QStringLiteral("Z"), 0, 0, {{QStringLiteral("前回標準価格B"), 100000.0}});
    type(7, 3, QStringLiteral("Z"));
    EXPECT_EQ(cell(11, 3), QString());
    EXPECT_EQ(cell(13, 3), QStringLiteral("---"));
    ASSERT_TRUE(w->vaSpread1->userMoveTo(7, 1));
    EXPECT_EQ(w->imTxt[0]->text(), QStringLiteral("一番町1"));
    EXPECT_EQ(w->imTxt[2]->text(), QStringLiteral("住宅"));
}

TEST_F(WindowTest, SaveAndLoadRoundTrip)
{
    load(QStringLiteral("101"));
    enterTwoPairs();
    w->vaSpread1->userClickCell(3, 1);  // marked
    ASSERT_TRUE(w->SaveBoundaryPairs(false));
    EXPECT_EQ(storedPairs(), (QStringList{QStringLiteral("13|101|1|A|1|102|B|2|境界|1"),
                                          QStringLiteral("13|101|2|A'1|0|<null>|<null>|<null>|<null>|0")}));
    load(QStringLiteral("101"));
    ASSERT_EQ(w->vaSpread1->MaxRows(), 3);
    EXPECT_EQ(cell(7, 2), QStringLiteral("A'1"));
    EXPECT_EQ(cell(8, 2), QString());            // 番 0 reloads blank
    EXPECT_EQ(cell(17, 2), QString());           // side B stays empty
    EXPECT_EQ(cell(3, 1), QStringLiteral("0"));  // marks are not reloaded
    EXPECT_EQ(cell(13, 1), QStringLiteral("5.0"));
    EXPECT_EQ(w->BoundaryDirty, 0);

    // 行番号 follows the grid: an inserted row, a deleted one, a sort.
    ASSERT_TRUE(w->vaSpread1->userMoveTo(7, 1));
    w->HandleToolbarCommand(QStringLiteral("ID_行挿入"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("1"));
    EXPECT_EQ(cell(0, 4), QStringLiteral("*"));
    ASSERT_TRUE(w->SaveBoundaryPairs(false));
    EXPECT_EQ(storedPairs().size(), 3);
    EXPECT_TRUE(storedPairs()[1].startsWith(QStringLiteral("13|101|2|A|")));
    w->vaSpread1->userClickCell(3, 2);
    ui::script::answer(ui::vbYes);
    w->HandleToolbarCommand(QStringLiteral("ID_行削除"));
    w->ApplySortKeys({QStringLiteral("(A)標準宅地")}, {false});
    ASSERT_TRUE(w->SaveBoundaryPairs(false));
    const QStringList stored = storedPairs();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_TRUE(stored[0].startsWith(QStringLiteral("13|101|1|A'1|"))) << stored[0].toStdString();
    EXPECT_TRUE(stored[1].startsWith(QStringLiteral("13|101|2||"))) << stored[1].toStdString();
}

// A pair given its own values again is no change: the window is left without a
// question and nothing is stored. A value typed over itself is still looked up: a
// partner the master has renamed since shows its new name, and that is a change.
TEST_F(WindowTest, AValueTypedOverItselfIsAChangeOnlyWhereItsLookUpShowsSomethingNew)
{
    load(QStringLiteral("101"));
    enterTwoPairs();
    ASSERT_TRUE(w->SaveBoundaryPairs(false));
    const QStringList stored = storedPairs();
    load(QStringLiteral("101"));
    ASSERT_EQ(w->BoundaryDirty, 0);
    const std::pair<int, int> cells[] = {{7, 1}, {8, 1}, {17, 1}, {19, 1}, {20, 1}, {28, 1}, {7, 2}};
    for (const auto& [col, row] : cells) {
        SCOPED_TRACE(col * 100 + row);
        const QString shown = cell(col, row);
        ASSERT_FALSE(shown.isEmpty());
        type(col, row, shown);
        EXPECT_EQ(cell(col, row), shown);
        EXPECT_EQ(w->BoundaryDirty, 0);
    }
    ui::script::reset();
    w->close();
    EXPECT_TRUE(ui::script::prompts().empty());
    EXPECT_EQ(storedPairs(), stored);

    {
        auto db = jet::OpenDatabase(kl_mst::CodeMasterPath(3, 13));
        db->Execute(QStringLiteral("DELETE FROM 主テーブル"));
    }
    writeCodeMaster({{101, QStringLiteral("千代田区")}, {102, QStringLiteral("中央区役所")}});
    w = std::make_unique<kl_Ken_03>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    ui::script::answer(ui::vbNo);
    w->Disp();
    load(QStringLiteral("101"));
    ASSERT_EQ(cell(18, 1), QStringLiteral("中央区"));
    type(17, 1, QStringLiteral("102"));
    EXPECT_EQ(cell(18, 1), QStringLiteral("中央区役所"));
    EXPECT_EQ(w->BoundaryDirty, -1);
}

// 呼出 declined leaves the municipality shown on show, with its rows as stored, and the
// fields name it again: the screen never goes blank under a number typed and not called.
TEST_F(WindowTest, ACallDeclinedKeepsTheShownMunicipalityAndItsStoredRows)
{
    load(QStringLiteral("101"));
    enterTwoPairs();
    ASSERT_TRUE(w->SaveBoundaryPairs(false));
    const QStringList stored = storedPairs();
    const QString shown = w->LblShi->text();
    struct Case {
        const char* what;
        bool edited;
    } cases[] = {{"saved rows", false}, {"an edit thrown away", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.edited) type(7, 3, QStringLiteral("C"));
        w->ImNumber1_0->setText(QStringLiteral("102"));
        ui::script::reset();
        if (c.edited) ui::script::answer(ui::vbNo);  // the edit is not saved
        ui::script::answer(ui::vbNo);                // nor 中央区 called
        w->CSCmdBtn1_Click();
        EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("中央区のﾃﾞｰﾀを呼び出しても良いですか？"));
        EXPECT_EQ(w->ImNumber1_0->text(), QStringLiteral("101"));
        EXPECT_EQ(w->ImText1_0->text(), QStringLiteral("千代田区"));
        EXPECT_EQ(w->ShownMunicipalityNumber, 101);
        EXPECT_EQ(w->LblShi->text(), shown);
        EXPECT_FALSE(w->PanelMsg->isVisible());
        ASSERT_EQ(w->vaSpread1->MaxRows(), 3);
        EXPECT_EQ(cell(7, 1), QStringLiteral("A"));
        EXPECT_EQ(cell(17, 1), QStringLiteral("102"));
        EXPECT_EQ(cell(7, 2), QStringLiteral("A'1"));
        EXPECT_EQ(cell(7, 3), QString());
        EXPECT_EQ(w->BoundaryDirty, 0);
        EXPECT_EQ(storedPairs(), stored);
    }
}

TEST_F(WindowTest, AFailedSaveKeepsTheStoredPairsAndTheChange)
{
    load(QStringLiteral("101"));
    enterTwoPairs();
    ASSERT_TRUE(w->SaveBoundaryPairs(false));
    const QStringList before = storedPairs();
    type(7, 3, QStringLiteral("C"));
    // A remark longer than the field takes: the third insert fails.
    w->vaSpread1->SetText(28, 3, vb::Variant(QString(300, u'長')));
    ui::script::reset();
    EXPECT_FALSE(w->SaveBoundaryPairs(false));
    EXPECT_TRUE(ui::script::prompts().front().contains(QStringLiteral("ｴﾗｰ番号")));
    EXPECT_EQ(storedPairs(), before);
    EXPECT_EQ(w->BoundaryDirty, -1);
}

TEST_F(WindowTest, EditsBelongToTheShownMunicipality)
{
    load(QStringLiteral("101"));
    addSite(102, QStringLiteral("中央区"), QStringLiteral("A"), 1, 0, {{QStringLiteral("今回標準価格A"), 1.0}});
    w->ImNumber1_0->setText(QStringLiteral("102"));  // typed, not loaded
    type(7, 1, QStringLiteral("A"));
    type(8, 1, QStringLiteral("1"));
    EXPECT_EQ(cell(5, 1), QStringLiteral("101"));
    EXPECT_EQ(cell(6, 1), QStringLiteral("千代田区"));
    EXPECT_EQ(cell(11, 1), QStringLiteral("105,000"));
    ASSERT_TRUE(w->SaveBoundaryPairs(false));
    EXPECT_EQ(storedPairs(QStringLiteral("市町村№A = 102")), QStringList());
    // A save replaces only the shown prefecture's rows of the municipality.
    {
        auto db = jet::OpenDatabase(pairFile());
        db->Execute(QStringLiteral(
            "INSERT INTO 主テーブル (県コード, 市町村№A, 行番号, 標準宅地番号A) VALUES (14, 101, 1, 'X')"));
    }
    w->BoundaryDirty = -1;
    ASSERT_TRUE(w->SaveBoundaryPairs(false));
    EXPECT_EQ(storedPairs(QStringLiteral("県コード = 14")).size(), 1);
}

TEST_F(WindowTest, ClearingABlockIsAnEdit)
{
    load(QStringLiteral("101"));
    enterTwoPairs();
    ASSERT_TRUE(w->SaveBoundaryPairs(false));
    grid::SpreadGrid& g = *w->vaSpread1;
    g.SetCol(17);
    g.SetCol2(21);
    g.SetRow(1);
    g.SetRow2(1);
    g.Action(grid::kActionSelectBlock);
    ui::script::answer(ui::vbOK);
    w->HandleToolbarCommand(QStringLiteral("ID_クリア"));
    EXPECT_EQ(cell(19, 1), QString());
    EXPECT_EQ(cell(23, 1), QString());  // side B's details went with its key
    EXPECT_EQ(cell(26, 1), QString());  // and the ratio
    EXPECT_EQ(w->BoundaryDirty, -1);
}

TEST_F(WindowTest, MarksDeletionAndTheSaveQuestion)
{
    load(QStringLiteral("101"));
    enterTwoPairs();
    ui::script::reset();
    w->HandleToolbarCommand(QStringLiteral("ID_行削除"));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("削除したい宅地に、印をつけてください。"));
    w->HandleToolbarCommand(QStringLiteral("ID_全On"));
    EXPECT_EQ(cell(3, 3), QStringLiteral("1"));  // the entry row too
    ui::script::answer(ui::vbYes);
    w->HandleToolbarCommand(QStringLiteral("ID_行削除"));
    EXPECT_EQ(w->vaSpread1->MaxRows(), 1);  // the entry row is never deleted
    // A close through the frame asks, and Yes saves the empty list.
    ui::script::reset();
    ui::script::answer(ui::vbYes);
    w->close();
    EXPECT_EQ(ui::script::prompts().front(), QStringLiteral("千代田区のﾃﾞｰﾀを保存しますか？"));
    EXPECT_TRUE(storedPairs().isEmpty());
}

// The save question on 戻る offers はい, いいえ and キャンセル; キャンセル goes back to
// the unsaved pairs and stores nothing.
// Pairs changed, then a number typed in the municipality field and not left (one the
// master does not hold, or another municipality): leaving with はい saves the shown
// municipality's pairs and the window goes; the number typed is no part of the save.
TEST_F(WindowTest, LeavingWithANumberTypedSavesThePairsOfTheShownMunicipality)
{
    for (const char* typed : {"999", "102"}) {
        SCOPED_TRACE(typed);
        if (!w) {
            w = std::make_unique<kl_Ken_03>();
            ui::script::answer(ui::vbNo);
            w->Disp();
        }
        w->show();
        load(QStringLiteral("101"));
        enterTwoPairs();
        w->ImNumber1_0->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        w->ImNumber1_0->clear();
        for (QChar d : QString::fromLatin1(typed))
            testsupport::key(QApplication::focusWidget(), Qt::Key_0 + d.digitValue(), QString(d));
        ui::script::reset();
        ui::script::answer(ui::vbYes);
        // The window goes with 戻る: it is its own to delete from here on.
        QPointer<kl_Ken_03> window(w.release());
        window->HandleToolbarCommand(QStringLiteral("ID_戻る"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("千代田区のﾃﾞｰﾀを保存しますか？")});
        EXPECT_FALSE(window && window->isVisible());
        EXPECT_EQ(storedPairs().size(), 2);
        EXPECT_EQ(storedPairs(QStringLiteral("市町村№A = 102")), QStringList());
        delete window.data();
        auto db = jet::OpenDatabase(pairFile());
        db->Execute(QStringLiteral("DELETE FROM 主テーブル"));
    }
}

TEST_F(WindowTest, CancelOnTheSaveQuestionKeepsTheWindowAndThePairs)
{
    load(QStringLiteral("101"));
    enterTwoPairs();
    ui::script::reset();
    ui::script::answer(ui::vbCancel);
    w->HandleToolbarCommand(QStringLiteral("ID_戻る"));
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("千代田区のﾃﾞｰﾀを保存しますか？")});
    EXPECT_EQ(ui::script::shown().back().buttons & 7, ui::vbYesNoCancel);
    EXPECT_TRUE(w->isVisible());
    EXPECT_NE(w->BoundaryDirty, 0);
    EXPECT_TRUE(storedPairs().isEmpty());
}

// Ending the program with unsaved pairs asks the save question after the frame's
// own; Yes stores the pairs, No drops them, and the program ends either way.
TEST_F(WindowTest, EndingTheProgramAsksToSaveUnsavedPairs)
{
    for (const int answer : {ui::vbYes, ui::vbNo}) {
        SCOPED_TRACE(answer);
        if (!w) {
            w = std::make_unique<kl_Ken_03>();
            ui::script::answer(ui::vbNo);
            w->Disp();
        }
        load(QStringLiteral("101"));
        enterTwoPairs();
        QPointer<kl_Ken_03> hosted;
        MDI* frame = hostInFrame(hosted);
        ui::script::reset();
        ui::script::answer(ui::vbYes);  // end the program
        ui::script::answer(answer);
        frame->close();
        EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{QStringLiteral("カルネアンを終了しても良いですか？"),
                                                               QStringLiteral("千代田区のﾃﾞｰﾀを保存しますか？")}));
        // There is no window to go back to while the program ends: only はい and いいえ.
        EXPECT_EQ(ui::script::shown().back().buttons & 7, ui::vbYesNo);
        EXPECT_TRUE(hosted.isNull());  // unloaded with the frame
        EXPECT_EQ(storedPairs().size(), answer == ui::vbYes ? 2 : 0);
        delete frame;
        if (answer == ui::vbYes) {
            auto db = jet::OpenDatabase(pairFile());
            db->Execute(QStringLiteral("DELETE FROM 主テーブル"));
        }
    }
}

// A save refused while the program ends (a partner the master does not hold, typed
// in another row than the good pairs) calls the end off, whichever way it was asked:
// the program stays, with the window, its unsaved pairs and the user at the partner.
// Put right, the next end saves every pair.
TEST_F(WindowTest, AnUnknownPartnerHeldCallsTheProgramsEndOffAndNothingIsLost)
{
    const QString unknown = kl_mst::UnknownCodeText(kl_mst::CodeKind::Municipality, 999);
    load(QStringLiteral("101"));
    enterTwoPairs();
    type(17, 2, QStringLiteral("999"));
    QApplication::processEvents();
    QPointer<kl_Ken_03> hosted;
    MDI* frame = hostInFrame(hosted);
    for (const testsupport::ProgramEndWay& way : testsupport::ProgramEndWays()) {
        SCOPED_TRACE(way.what);
        ui::script::reset();
        ui::script::answer(ui::vbYes);  // end the program
        ui::script::answer(ui::vbYes);  // save 千代田区
        EXPECT_FALSE(way.end(*frame));
        QApplication::processEvents();
        EXPECT_EQ(ui::script::prompts(),
                  (std::vector<QString>{QStringLiteral("カルネアンを終了しても良いですか？"),
                                        QStringLiteral("千代田区のﾃﾞｰﾀを保存しますか？"), unknown}));
        EXPECT_FALSE(frame->Ended());
        ASSERT_FALSE(hosted.isNull());
        EXPECT_EQ(frame->CurrentWindow(), hosted.data());
        EXPECT_EQ(hosted->vaSpread1->ActiveCol(), 17);
        EXPECT_EQ(hosted->vaSpread1->ActiveRow(), 2);
        EXPECT_NE(hosted->BoundaryDirty, 0);
        EXPECT_TRUE(storedPairs().isEmpty());
    }
    typeInCell(hosted->vaSpread1, 17, 2, QStringLiteral("102"));
    ui::script::reset();
    ui::script::answer(ui::vbYes);
    ui::script::answer(ui::vbYes);
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(hosted.isNull());
    EXPECT_EQ(storedPairs().size(), 2);
    delete frame;
}

// A partner stored before the municipalities' master dropped it (102) or renamed it:
// the window shows the row as stored, and an edit of another row is saved when the
// program ends, the partner written back as stored. Nothing is said of it.
TEST_F(WindowTest, APartnerTheMasterNoLongerGivesStopsNoSaveAndStaysAsStored)
{
    for (const bool dropped : {true, false}) {
        SCOPED_TRACE(dropped ? "dropped" : "renamed");
        if (!w) {
            w = std::make_unique<kl_Ken_03>();
            ui::script::answer(ui::vbNo);
            w->Disp();
        }
        {
            auto db = jet::OpenDatabase(kl_mst::CodeMasterPath(3, 13));
            db->Execute(QStringLiteral("DELETE FROM 主テーブル"));
        }
        writeCodeMaster({{101, QStringLiteral("千代田区")}, {102, QStringLiteral("中央区")}});
        load(QStringLiteral("101"));
        enterTwoPairs();
        ASSERT_TRUE(w->SaveBoundaryPairs(false));
        w.reset();
        {
            auto db = jet::OpenDatabase(kl_mst::CodeMasterPath(3, 13));
            db->Execute(QStringLiteral("DELETE FROM 主テーブル"));
        }
        writeCodeMaster(dropped ? std::vector<std::pair<double, QString>>{{101, QStringLiteral("千代田区")}}
                                : std::vector<std::pair<double, QString>>{{101, QStringLiteral("千代田区")},
                                                                          {102, QStringLiteral("中央区役所")}});
        w = std::make_unique<kl_Ken_03>();
        ui::script::answer(ui::vbNo);
        w->Disp();
        load(QStringLiteral("101"));
        ASSERT_EQ(cell(17, 1), QStringLiteral("102"));
        type(28, 2, QStringLiteral("西側"));
        QPointer<kl_Ken_03> hosted;
        MDI* frame = hostInFrame(hosted);
        ui::script::reset();
        ui::script::answer(ui::vbYes);  // end the program
        ui::script::answer(ui::vbYes);  // save 千代田区
        EXPECT_TRUE(frame->close());
        EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{QStringLiteral("カルネアンを終了しても良いですか？"),
                                                               QStringLiteral("千代田区のﾃﾞｰﾀを保存しますか？")}));
        EXPECT_TRUE(hosted.isNull());
        const QStringList stored = storedPairs();
        ASSERT_EQ(stored.size(), 2);
        EXPECT_EQ(stored[0], QStringLiteral("13|101|1|A|1|102|B|2|境界|0"));
        EXPECT_TRUE(stored[1].contains(QStringLiteral("西側"))) << stored[1].toStdString();
        delete frame;
        auto db = jet::OpenDatabase(pairFile());
        db->Execute(QStringLiteral("DELETE FROM 主テーブル"));
    }
}

TEST_F(WindowTest, SiteNumberListsAndPicks)
{
    load(QStringLiteral("101"));
    ASSERT_TRUE(w->vaSpread1->userMoveTo(7, 1));
    QStringList items;
    for (int i = 0; i < w->List->count(); ++i) items << w->List->item(i)->text();
    EXPECT_EQ(items, (QStringList{QStringLiteral("A | 一番町1"), QStringLiteral("A'1 | 二番町2")}));
    w->List->setCurrentRow(1);
    w->ApplyListPick(w->List);
    EXPECT_EQ(cell(7, 1), QStringLiteral("A'1"));
    EXPECT_EQ(cell(11, 1), QStringLiteral("95,000"));
    EXPECT_EQ(w->vaSpread1->ActiveCol(), 8);
    EXPECT_EQ(w->vaSpread1->MaxRows(), 2);  // a pick into the entry row adds a new one
    ASSERT_TRUE(w->vaSpread1->userMoveTo(17, 1));
    items.clear();
    for (int i = 0; i < w->List->count(); ++i) items << w->List->item(i)->text();
    EXPECT_EQ(items, (QStringList{QStringLiteral("  101 | 千代田区"), QStringLiteral("  102 | 中央区"),
                                  QStringLiteral("  103 | 港区")}));
    w->List->setCurrentRow(1);
    w->ApplyListPick(w->List);
    EXPECT_EQ(cell(17, 1), QStringLiteral("102"));
    EXPECT_EQ(cell(18, 1), QStringLiteral("中央区"));
    EXPECT_EQ(w->vaSpread1->ActiveCol(), 19);
    items.clear();
    for (int i = 0; i < w->List->count(); ++i) items << w->List->item(i)->text();
    EXPECT_EQ(items, QStringList{QStringLiteral("B | 銀座2")});
}

// A pair completed from the lists as the user does it, on the shown window: the
// neighbour's municipality picked with Enter, its site with a double click, its 番
// with Enter; side A's list offers the shown municipality's sites even when another
// number has been typed into the field and not yet loaded.
TEST_F(WindowTest, BothSidesOfAPairArePickedFromTheLists)
{
    w->show();
    w->activateWindow();
    load(QStringLiteral("101"));
    QApplication::processEvents();
    const auto items = [this] {
        QStringList out;
        for (int i = 0; i < w->List->count(); ++i) out << w->List->item(i)->text();
        return out;
    };
    const auto enter = [this](int row) {
        w->List->setFocus();
        w->List->setCurrentRow(row);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w->List, &press);
        QApplication::processEvents();
    };
    const auto doubleClick = [this](int row) {
        w->List->setFocus();
        w->List->setCurrentRow(row);
        const QPoint at = w->List->visualItemRect(w->List->item(row)).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(at), QPointF(w->List->viewport()->mapToGlobal(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(w->List->viewport(), &e);
        }
        QApplication::processEvents();
    };
    // A number typed but not loaded: side A stays the shown municipality's.
    w->ImNumber1_0->setText(QStringLiteral("102"));
    ASSERT_TRUE(w->vaSpread1->userMoveTo(7, 1));
    EXPECT_EQ(items(), (QStringList{QStringLiteral("A | 一番町1"), QStringLiteral("A'1 | 二番町2")}));
    enter(0);
    EXPECT_EQ(cell(7, 1), QStringLiteral("A"));
    ASSERT_EQ(w->vaSpread1->ActiveCol(), 8);
    EXPECT_EQ(items(), QStringList{QStringLiteral("  1 | 一番町1")});
    enter(0);
    EXPECT_EQ(cell(8, 1), QStringLiteral("1"));
    EXPECT_EQ(cell(11, 1), QStringLiteral("105,000"));  // site A-1 is found

    ASSERT_TRUE(w->vaSpread1->userMoveTo(17, 1));
    ASSERT_EQ(items().size(), 3);
    enter(1);
    EXPECT_EQ(cell(17, 1), QStringLiteral("102"));
    EXPECT_EQ(cell(18, 1), QStringLiteral("中央区"));
    ASSERT_EQ(w->vaSpread1->ActiveCol(), 19);
    ASSERT_EQ(items(), QStringList{QStringLiteral("B | 銀座2")});
    doubleClick(0);
    EXPECT_EQ(cell(19, 1), QStringLiteral("B"));
    ASSERT_EQ(w->vaSpread1->ActiveCol(), 20);
    ASSERT_EQ(items(), QStringList{QStringLiteral("  2 | 銀座2")});
    enter(0);
    EXPECT_EQ(cell(20, 1), QStringLiteral("2"));
    EXPECT_EQ(cell(23, 1), QStringLiteral("100,000"));  // site B-2 is found
    EXPECT_EQ(w->vaSpread1->ActiveCol(), 21);
    EXPECT_DOUBLE_EQ(vb::Val(cell(26, 1)), 105.0);
    EXPECT_EQ(w->BoundaryDirty, -1);
}

// Opening without the municipality master: nothing but the rebuild question comes
// before the window is drawn; then the number field takes the focus, the missing
// file is told, and no empty list is left under the field.
TEST_F(WindowTest, OpeningWithoutTheMunicipalityMasterShowsNoEmptyList)
{
    w.reset();
    ui::script::reset();
    ASSERT_TRUE(QFile::remove(kl_mst::CodeMasterPath(3, 13)));
    w = std::make_unique<kl_Ken_03>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1366, 768);
    w->show();
    w->activateWindow();
    ui::script::answer(ui::vbNo);
    w->Disp();
    EXPECT_EQ(ui::script::prompts().size(), 1u);  // the question only
    EXPECT_TRUE(w->List1->isHidden());
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w->ImNumber1_0);
    // The window's own first focus opens no list, and so says nothing of its master.
    EXPECT_EQ(ui::script::prompts().size(), 1u);
    // The user entering the field asks for the list: the missing master is named.
    w->CSCmdBtn1_0->setFocus(Qt::TabFocusReason);
    w->ImNumber1_0->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(ui::script::prompts(),
              (std::vector<QString>{ui::script::prompts().front(), QStringLiteral("対象のファイルが存在しません！")}));
    EXPECT_TRUE(w->List1->isHidden());
}

// Opening before the prefecture file has been built (the user answers いいえ to its
// rebuild), as the main frame hosts the window: the frame gives the number field the
// focus before the window has read its prefecture. Nothing but the question comes up
// (no word of a missing master or file), the municipality list opens once the user
// enters the field, and no site list is left standing.
TEST_F(WindowTest, OpeningWithoutThePrefectureFileSaysNothingAboutAMissingFile)
{
    const QString file = w->LblFileName->text();
    w.reset();
    ui::script::reset();
    ASSERT_TRUE(QFile::remove(file)) << file.toStdString();
    w = std::make_unique<kl_Ken_03>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1366, 768);
    w->show();
    w->activateWindow();
    QFocusEvent hostingFocus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(w->ImNumber1_0, &hostingFocus);
    ui::script::answer(ui::vbNo);
    w->Disp();
    QApplication::processEvents();
    ASSERT_FALSE(ui::script::prompts().empty());
    EXPECT_TRUE(ui::script::prompts().front().startsWith(QStringLiteral("県全体集計ファイルを作成しますか？")));
    EXPECT_EQ(ui::script::prompts().size(), 1u) << ui::script::prompts().back().toStdString();
    // The list waits for the user: opening leaves none over the grid.
    EXPECT_TRUE(w->List1->isHidden());
    w->CSCmdBtn1_0->setFocus(Qt::TabFocusReason);
    w->ImNumber1_0->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(w->List1->isHidden());
    EXPECT_EQ(w->List1->count(), 3);
    EXPECT_EQ(ui::script::prompts().size(), 1u);
    for (int col : {7, 8, 19, 20}) w->vaSpread1->userMoveTo(col, 1);
    QApplication::processEvents();
    EXPECT_EQ(w->List->count(), 0);
}

// On a shown window a municipality taken from its list closes the list for good and
// leaves the focus on "呼出".
TEST_F(WindowTest, MunicipalityPickClosesTheListAndGoesOnToTheLoadButton)
{
    w->show();
    w->activateWindow();
    w->CSCmdBtn1_0->setFocus();
    QApplication::processEvents();
    w->ImNumber1_0->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(w->List1->isHidden());
    ASSERT_EQ(w->List1->count(), 3);
    w->List1->setFocus();
    w->List1->setCurrentRow(1);
    emit w->List1->itemDoubleClicked(w->List1->item(1));
    QApplication::processEvents();
    EXPECT_EQ(w->ImNumber1_0->text(), QStringLiteral("102"));
    EXPECT_TRUE(w->List1->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), w->CSCmdBtn1_0);
}

TEST_F(WindowTest, PicturesAt1366x768)
{
    const QString out = qEnvironmentVariable("KELST_SCREENSHOTS");
    if (out.isEmpty()) GTEST_SKIP() << "KELST_SCREENSHOTS is not set";
    QDir().mkpath(out);
    w->show();
    QApplication::processEvents();
    load(QStringLiteral("101"));
    enterTwoPairs();
    // A further partner of A'1, its site A left empty: it names A'1 once left.
    type(17, 3, QStringLiteral("102"));
    type(19, 3, QStringLiteral("B"));
    type(20, 3, QStringLiteral("2"));
    type(28, 3, QStringLiteral("続き"));
    ASSERT_TRUE(w->vaSpread1->userMoveTo(19, 1));
    QApplication::processEvents();
    ASSERT_TRUE(w->grab().toImage().save(out + QStringLiteral("/kl_Ken_03.png")));
    ASSERT_TRUE(w->SaveBoundaryPairs(false));

    kl_prn_Ken_03 print;
    print.LoadMunicipalityList();
    print.show();
    QApplication::processEvents();
    ASSERT_TRUE(print.grab().toImage().save(out + QStringLiteral("/kl_prn_Ken_03.png")));
    kl_ken_03_fd exchange;
    exchange.load_kl_01();
    exchange.show();
    QApplication::processEvents();
    ASSERT_TRUE(exchange.grab().toImage().save(out + QStringLiteral("/kl_ken_03_fd.png")));

    for (const char* form : {"kl_Ken_03_01", "kl_Ken_03_02"}) {
        const QString name = QString::fromLatin1(form) + QStringLiteral(".crf");
        ASSERT_TRUE(
            testsupport::writeBytes(path(QStringLiteral("Cor_V8/") + name),
                                    testsupport::readBytes(QStringLiteral(KELST_SOURCE_RESOURCES "/Cor_V8/") + name)));
    }
    {
        auto db = jet::OpenDatabase(prefectureFile());
        db->Execute(
            QStringLiteral(
                "UPDATE 主テーブル SET 区域 = ?, 用途地域 = ?, 指定建ぺい率 = 80, 指定容積率 = 600, 地積 = 165.25, "
                "対象形状 = ?, 道路幅員 = 8, 道路種別 = ?, 対象利用現況 = ?, 最寄駅 = ?, 最寄駅m = 1200, "
                "防火規制 = ?"),
            {vb::Variant(QStringLiteral("市街化区域")), vb::Variant(QStringLiteral("商業地域")),
             vb::Variant(QStringLiteral("長方形")), vb::Variant(QStringLiteral("区道")),
             vb::Variant(QStringLiteral("店舗")), vb::Variant(QStringLiteral("銀座")),
             vb::Variant(QStringLiteral("防火地域"))});
    }
    boundary::BoundaryPrint job;
    job.municipalities = {{true, 101, QStringLiteral("千代田区")}};
    kelst::State().PdfOutputPath = out + QStringLiteral("/kl_Ken_03_report.pdf");
    ui::script::answer(ui::vbNo);
    kl_print::PrintBoundaryPriceAdjustmentList(job, MduPrint_V7::kPdf);
}

// The print dialog with its municipalities listed and none ticked says so before any
// print, and its PDF command before asking for the file.
TEST_F(WindowTest, ThePrintDialogSaysNothingIsTickedBeforeAskingForTheFile)
{
    load(QStringLiteral("101"));
    enterTwoPairs();
    ASSERT_TRUE(w->SaveBoundaryPairs(false));
    kl_prn_Ken_03 print;
    print.LoadMunicipalityList();
    ASSERT_GT(print.vaSpread1->MaxRows(), 0);
    print.CSCmdBtn1_Click(3);    // all off
    for (int button : {0, 4}) {  // printer, PDF
        SCOPED_TRACE(button);
        ui::script::reset();
        ui::script::answerPath(file(QStringLiteral("境界.pdf")));
        print.CSCmdBtn1_Click(button);
        EXPECT_EQ(ui::script::prompts(),
                  std::vector<QString>{QStringLiteral("印刷したい標準宅地に印をつけて下さい。")});
        EXPECT_TRUE(ui::script::dialogs().empty());
    }
}

}  // namespace

}  // namespace kl_Ken_03_test
