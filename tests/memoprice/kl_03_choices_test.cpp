// The memo-price window, part of three (map in kl_03_test.cpp): kept choices, copy,
// the pick list, the grid layout, the leave question and typed cells.

#include "kl_03_window_fixture.h"

namespace kl_03_choices_test {

namespace {

using kl_03_window_fixture::Kl03Test;
using testsupport::sendKeyTo;

// The choices pass from one window to the next through Kelst.ini alone: the first writes them as
// it closes, the second has them as soon as it is constructed, before any municipality is called
// up.
TEST_F(Kl03Test, WindowChoicesAreKeptInKelstIni)
{
    window->Option1[2]->setChecked(true);
    window->Option2[3]->setChecked(true);
    window->Combo1->setCurrentText(QStringLiteral("A/B"));
    window->Combo2->setCurrentText(QStringLiteral("価格Ｂ降順"));
    // With the attribute set, Qt would delete the window after the close, and the delete further
    // down would be a second one.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->close();
    // Removes the main window if the close has brought one up; delete accepts a null pointer, so
    // this holds either way.
    delete kl_main::Loaded();
    const QString ini = folder() + QStringLiteral("/Kelst.ini");
    // Each option button has its own key, and an unchecked one is written as False rather than
    // left out.
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("KL_03"), QStringLiteral("Option1(2)"), ini),
              QStringLiteral("True"));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("KL_03"), QStringLiteral("Option1(0)"), ini),
              QStringLiteral("False"));
    delete window;
    window = new kl_03;
    EXPECT_TRUE(window->Option1[2]->isChecked());
    EXPECT_TRUE(window->Option2[3]->isChecked());
    EXPECT_TRUE(window->CSCmdBtn1[2]->isEnabled());
    EXPECT_EQ(window->Combo1->currentText(), QStringLiteral("A/B"));
    EXPECT_EQ(window->Combo2->currentText(), QStringLiteral("価格Ｂ降順"));
    EXPECT_FALSE(window->CSCmdBtn1[6]->isEnabled());
}

TEST_F(Kl03Test, ListCopyPutsTheGridOnTheClipboard)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1"), QStringLiteral("2")});
    enter(12, QStringLiteral("中央区"));
    // Typed into grid row 2, which is line index 2 of the copy because the heading takes index 0.
    type(6, 2, QStringLiteral("45000"));
    // Emptied first, so the text read below can only come from the command.
    QApplication::clipboard()->clear();
    window->HandleToolbarCommand(QStringLiteral("ID_一覧ｺﾋﾟｰ"));
    // Empty pieces are dropped, so a line end after the last row adds nothing: one heading and two
    // sites make three lines.
    const QStringList lines = QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("整理番号\t標準宅地\t番\t号\t（今回メモ）標準価格Ａ")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("45000")) || lines[2].contains(QStringLiteral("45,000")));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("現在の一覧データをクリップボードへコピーしました。"));
}

TEST_F(Kl03Test, PickListOffersTheMunicipalitiesAndEnterTakesTheNameOfAChangedNumber)
{
    kelst::State().CodeFolder = path(QStringLiteral("CODE"));
    kelst::State().CurrentPrefectureCode = 13;
    QDir().mkpath(kelst::State().CodeFolder);
    // The file name joins the master's kind, 3, and the prefecture code, 13.
    const QString master = kelst::State().CodeFolder + QStringLiteral("/code_313.MDB");
    {
        jet::DatabasePtr db;
        kl_mst::CreateCodeMasterDatabase(3, master, db);
        db = jet::OpenDatabase(master);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        // Thirty lines are more than one page step of 25, so both a full step and a stop at either
        // end can be seen. The codes run from 101 to 130.
        for (int i = 1; i <= 30; ++i) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("行番号"), static_cast<double>(i));
            rs->SetValue(QStringLiteral("コード"), static_cast<double>(100 + i));
            rs->SetValue(QStringLiteral("項目1"), QStringLiteral("市%1").arg(i));
            rs->Update();
        }
    }
    addSites(102, QStringLiteral("市2"), {QStringLiteral("1")});
    QFocusEvent in(QEvent::FocusIn);
    // The event is sent by hand in place of real focus. It opens the list and also fixes the
    // number that a later Enter is compared with.
    QApplication::sendEvent(window->ImNumber1[0], &in);
    EXPECT_EQ(window->PickListFile(), master);
    EXPECT_EQ(window->PickListOwner(), 0);
    ASSERT_EQ(window->List1->count(), 30);
    // The code is set right in five places, so 102 has two spaces before it.
    EXPECT_EQ(window->List1->item(1)->text(), QStringLiteral("  102|市2"));
    // isHidden() asks about the list's own state. isVisible() would also be false whenever the
    // window around it is not shown.
    EXPECT_FALSE(window->List1->isHidden());

    // Page Up goes 25 down, at most to the last; Page Down 25 up, at least to the first.
    auto key = [&](int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(window->ImNumber1[0], &press);
        return window->List1->currentRow();
    };
    // Row -1 means no current line. 25 down from there is 24; the next step would reach 49 and
    // stops at 29, the last of thirty. From row 2, 25 up would be -23 and stops at 0.
    window->List1->setCurrentRow(-1);
    EXPECT_EQ(key(Qt::Key_PageUp), 24);
    EXPECT_EQ(key(Qt::Key_PageUp), 29);
    window->List1->setCurrentRow(2);
    EXPECT_EQ(key(Qt::Key_PageDown), 0);

    // A double-click fills number and name without loading.
    window->List1->setCurrentRow(1);
    // Raises the signal alone; the mouse events that lead to it are played further down.
    emit window->List1->itemDoubleClicked(window->List1->item(1));
    EXPECT_EQ(window->ImNumber1[0]->value(), 102);
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("市2"));
    EXPECT_TRUE(window->List1->isHidden());
    // A site is filed for 102, so an empty grid shows that the double-click really loaded nothing.
    EXPECT_EQ(window->vaSpread1->MaxRows(), 0);

    // Enter with the number the field had on focus: no look-up, the load.
    QApplication::sendEvent(window->ImNumber1[0], &in);
    window->ImText1[0]->setText(QStringLiteral("市2"));
    window->ImNumber1_Enter();
    EXPECT_EQ(window->vaSpread1->MaxRows(), 1);
    // A number typed over it: its name from the master, then the load.
    addSites(103, QStringLiteral("市3"), {QStringLiteral("1"), QStringLiteral("2")});
    // Focus comes again with 102 in the field, so 103 then counts as a changed number.
    QApplication::sendEvent(window->ImNumber1[0], &in);
    window->ImNumber1[0]->setValue(103);
    window->ImText1[0]->setText(QStringLiteral("手で書いた名前"));
    window->ImNumber1_Enter();
    // The two sites are filed under 市3, so the name written by hand has to be replaced before the
    // load looks for them.
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("市3"));
    EXPECT_EQ(window->vaSpread1->MaxRows(), 2);

    // On a shown window, a real double-click takes the line and the list stays closed.
    window->resize(1366, 768);
    window->show();
    window->activateWindow();
    // Focus goes to another control first, so that setFocus() on the number field is a real change
    // and raises its focus event.
    window->CSCmdBtn1[0]->setFocus();
    QApplication::processEvents();
    window->ImNumber1[0]->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(window->List1->isHidden());
    window->List1->setFocus();  // as the click into the list gives it
    QApplication::processEvents();
    QWidget* lines = window->List1->viewport();
    // Index 4 is the fifth line, code 105. The rectangle is in the viewport's coordinates, which
    // is why the mouse events go to the viewport and not to the list widget.
    const QPointF at = window->List1->visualItemRect(window->List1->item(4)).center();
    const QPointF global = lines->mapToGlobal(at);
    auto mouse = [&](QEvent::Type type) {
        QMouseEvent e(type, at, global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(lines, &e);
        QApplication::processEvents();
    };
    // Qt delivers a real double-click in this order, with the second press arriving as
    // MouseButtonDblClick. Events are processed after each step, so a focus change that opened the
    // list again would show up in the last check.
    mouse(QEvent::MouseButtonPress);
    mouse(QEvent::MouseButtonRelease);
    mouse(QEvent::MouseButtonDblClick);
    mouse(QEvent::MouseButtonRelease);
    EXPECT_EQ(window->ImNumber1[0]->value(), 105);
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("市5"));
    EXPECT_TRUE(window->List1->isHidden());
}

TEST_F(Kl03Test, GridLayoutIsKeptAndShiftClickTicksTheSelectedRows)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    enter(12, QStringLiteral("中央区"));
    grid::SpreadGrid* g = window->vaSpread1;
    // Shift held on release in the mark column: the block's rows get their mark.
    g->SetText(1, 3, vb::Variant(QStringLiteral("1")));
    // The block is column 1, rows 2 to 3. Row 3 already has its mark and row 2 has none, so the
    // result tells marking from toggling: both end with 1, and row 1 outside the block stays
    // empty.
    g->SetCol(1);
    g->SetRow(2);
    g->SetCol2(1);
    g->SetRow2(3);
    g->Action(grid::kActionSelectBlock);
    g->userMoveTo(1, 2);
    // The button let go is named as the left one while the set of buttons still down is empty, as
    // in a real release. Shift travels in the event itself.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::ShiftModifier);
    QApplication::sendEvent(g->viewport(), &release);
    EXPECT_EQ(column(1), (QStringList{"", "1", "1"}));

    g->SetColWidth(16, 30);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->close();
    delete kl_main::Loaded();
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("kl_03"), QStringLiteral("vaSpread1_MaxCols"), QString()),
              QStringLiteral("44"));
    delete window;
    window = new kl_03;
    // The kept layout is looked at after Disp(), unlike the option buttons, which are already
    // right after construction.
    window->Disp();
    EXPECT_DOUBLE_EQ(window->vaSpread1->ColWidth(16), 30);
    // Five columns are frozen, so the first one that can scroll is column 6.
    EXPECT_EQ(window->vaSpread1->ColsFrozen(), 5);
    EXPECT_EQ(window->vaSpread1->LeftCol(), 6);
}
TEST_F(Kl03Test, SwitchWritesThePreviousOptionsAsExactlyFiveKeysEvenWhenThePricesAreThrownAway)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1")});
    addSites(13, QStringLiteral("北区"), {QStringLiteral("7")});
    enter(12, QStringLiteral("中央区"));
    // The two calls set different things: 3 ends up as Option3(3)=1 and 8 as HasuOpt=8, so the
    // second does not undo the first.
    window->SelectOption3(3);
    window->SelectOption3(8);
    type(6, 1, QStringLiteral("5000"));
    ui::script::answer(ui::vbNo);
    enter(13, QStringLiteral("北区"));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("中央区を保存しますか？"));
    // In message box flags the low three bits hold the set of buttons; the mask drops the icon and
    // the default button.
    EXPECT_EQ(ui::script::shown().back().buttons & 7, ui::vbYesNoCancel);
    EXPECT_EQ(window->MemoSiteKey().name, QStringLiteral("北区"));
    EXPECT_EQ(window->MemoPriceDirty(), 0);
    // いいえ throws the typed 5000 away, so no memo file is made, yet the settings file checked next
    // is still written.
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/kl_012_m.MDB")));
    // Split on the full CR LF pair, so lines ended otherwise would stay joined and fail. One
    // section line and five keys are expected, in this order.
    const QStringList lines = QString::fromLatin1(testsupport::readBytes(folder() + QStringLiteral("/Kelst012.ini")))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("[kl_03]"), QStringLiteral("Option3(0)=0"),
                                  QStringLiteral("Option3(2)=0"), QStringLiteral("Option3(3)=1"),
                                  QStringLiteral("Option3(9)=0"), QStringLiteral("HasuOpt=8")}));
    // 13 had no settings: Locked and half-up, and nothing written for it yet.
    EXPECT_EQ(window->CorrectionChoice().method, memoprice::CorrectionCalcMethod::Locked);
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/Kelst013.ini")));
}

// The leave question offers はい (save), いいえ (throw away) and キャンセル (back): back
// keeps the window, its municipality and its unsaved prices; nothing is written.
TEST_F(Kl03Test, CancelOnTheLeaveQuestionGoesBackToTheUnsavedPrices)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1")});
    addSites(13, QStringLiteral("北区"), {QStringLiteral("7")});
    enter(12, QStringLiteral("中央区"));
    type(6, 1, QStringLiteral("5000"));

    // Switching: back to 中央区 with the typed price, the fields show it again.
    ui::script::answer(ui::vbCancel);
    // The answer is queued before the step that raises the question, because the box takes it
    // while enter() is still running.
    enter(13, QStringLiteral("北区"));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("中央区を保存しますか？"));
    EXPECT_EQ(window->MemoSiteKey().name, QStringLiteral("中央区"));
    EXPECT_EQ(window->ImNumber1[0]->value(), 12);
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("中央区"));
    EXPECT_EQ(cell(6, 1), QStringLiteral("5000"));
    EXPECT_EQ(window->MemoPriceDirty(), 1);
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/kl_012_m.MDB")));

    // Closing (戻る): back keeps the window open and the prices unsaved.
    QPointer<kl_03> kept = window;
    ui::script::answer(ui::vbCancel);
    window->HandleToolbarCommand(QStringLiteral("ID_戻る"));
    // A QPointer turns null when its object is deleted, so a window that closed after all stops
    // the test here, before the raw pointer is used.
    ASSERT_TRUE(kept);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(cell(6, 1), QStringLiteral("5000"));
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/kl_012_m.MDB")));

    // いいえ closes without saving.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    ui::script::answer(ui::vbNo);
    window->close();
    delete kl_main::Loaded();
    // The window can still be asked because deletion on close was switched off above.
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/kl_012_m.MDB")));
}

// The municipality list opened by the number field does not stay over the grid when
// the user answers キャンセル to the leave question and goes back to the prices shown.
TEST_F(Kl03Test, TheMunicipalityListGoesWhenTheSwitchIsCancelled)
{
    kelst::State().CodeFolder = path(QStringLiteral("CODE"));
    kelst::State().CurrentPrefectureCode = 13;
    QDir().mkpath(kelst::State().CodeFolder);
    {
        jet::DatabasePtr db;
        const QString master = kelst::State().CodeFolder + QStringLiteral("/code_313.MDB");
        kl_mst::CreateCodeMasterDatabase(3, master, db);
        db = jet::OpenDatabase(master);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (int i = 12; i <= 13; ++i) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("行番号"), static_cast<double>(i));
            rs->SetValue(QStringLiteral("コード"), static_cast<double>(100 + i));
            rs->SetValue(QStringLiteral("項目1"), i == 12 ? QStringLiteral("中央区") : QStringLiteral("北区"));
            rs->Update();
        }
    }
    addSites(112, QStringLiteral("中央区"), {QStringLiteral("1")});
    addSites(113, QStringLiteral("北区"), {QStringLiteral("7")});
    window->resize(1366, 768);
    window->show();
    enter(112, QStringLiteral("中央区"));
    type(6, 1, QStringLiteral("5000"));

    // The user enters the number field (the list opens), types 113 and presses Enter.
    QFocusEvent in(QEvent::FocusIn);
    // Here the field remembers 112, the municipality shown, so the 113 typed next counts as
    // changed.
    QApplication::sendEvent(window->ImNumber1[0], &in);
    ASSERT_FALSE(window->List1->isHidden());
    window->ImNumber1[0]->setValue(113);
    ui::script::answer(ui::vbCancel);
    // A key event goes through the field's own key handling, which a direct call of
    // ImNumber1_Enter() would pass by.
    QKeyEvent enterKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(window->ImNumber1[0], &enterKey);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("中央区を保存しますか？"));
    EXPECT_TRUE(window->List1->isHidden());
    EXPECT_EQ(window->ImNumber1[0]->value(), 112);
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("中央区"));
    EXPECT_EQ(cell(6, 1), QStringLiteral("5000"));

    // The focus came back from the box, so the field is not entered anew: the same
    // number typed again still has its own name looked up, and いいえ shows 北区
    // under its own name rather than 113 beside the name put back.
    window->ImNumber1[0]->setValue(113);
    ui::script::answer(ui::vbNo);
    QApplication::sendEvent(window->ImNumber1[0], &enterKey);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("中央区を保存しますか？"));
    EXPECT_EQ(window->ImNumber1[0]->value(), 113);
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("北区"));
    // 7 is the only site filed for 北区, so the grid has changed along with the two fields.
    EXPECT_EQ(cell(3, 1), QStringLiteral("7"));
    EXPECT_EQ(window->MemoSiteKey().name, QStringLiteral("北区"));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->close();
    delete kl_main::Loaded();
}

// The memo file and the sites share number 12 but not the name. The stored 5000 is therefore not
// shown, and saving an all-blank grid must not wipe a price the user never saw.
TEST_F(Kl03Test, BlankPricesOverAMemoFileOfAnotherSpellingAreNotSaved)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1")});
    {
        const QString f = folder() + QStringLiteral("/kl_012_m.MDB");
        jet::DatabasePtr slot;
        kelst::CreateMemoPriceDatabase(1, f, slot, QStringLiteral("kl_012_m.MDB"));
        // Lets the creator's handle go before the file is opened again to add the record.
        slot.reset();
        auto db = jet::OpenDatabase(f);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        rs->AddNew();
        rs->SetValue(QStringLiteral("市区町村№"), 12.0);
        rs->SetValue(QStringLiteral("市区町村"), QStringLiteral("旧中央区"));
        rs->SetValue(QStringLiteral("標準宅地番号"), QStringLiteral("1"));
        rs->SetValue(QStringLiteral("標準宅地番号１"), 0.0);
        rs->SetValue(QStringLiteral("標準宅地番号２"), 0.0);
        rs->SetValue(QStringLiteral("今回標準価格A"), 5000.0);
        rs->Update();
    }
    enter(12, QStringLiteral("中央区"));
    EXPECT_EQ(cell(6, 1), QString());
    type(12, 1, QString());  // an edit that leaves every price blank
    window->CSCmdBtn1_Click(1);
    EXPECT_TRUE(ui::script::prompts().back().endsWith(QStringLiteral("保存を中止しました！")));
    // The refused save leaves the edit marked as unsaved.
    EXPECT_EQ(window->MemoPriceDirty(), 1);
    // Reads the file itself, where both the old name and its price must still stand.
    auto db = jet::OpenDatabase(folder() + QStringLiteral("/kl_012_m.MDB"));
    auto rs = db->OpenRecordset(QStringLiteral("SELECT 市区町村, 今回標準価格A FROM 主テーブル"), jet::dbOpenSnapshot);
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(rs->Value(0).toText(), QStringLiteral("旧中央区"));
    EXPECT_EQ(vb::CDbl(rs->Value(1)), 5000.0);
}

TEST_F(Kl03Test, LettersInAPriceCellAreRefusedAsTheyAreTyped)
{
    addSites(12, QStringLiteral("中央区"), {QStringLiteral("1"), QStringLiteral("2")});
    enter(12, QStringLiteral("中央区"));
    ASSERT_EQ(window->vaSpread1->MaxRows(), 2);
    grid::SpreadGrid* g = window->vaSpread1;
    struct Case {
        const char* typed;
        // The refused letter stands last, first and in between, and the digits around it must all
        // survive.
        const char* kept;
    } cases[] = {{"12a", "12"}, {"a12", "12"}, {"1x2y3", "123"}};
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Deferred deletions are not carried out by ordinary event processing here, so they are
        // forced. An editor left over from the case before could otherwise be found by
        // findChild().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Alternates between the two rows: 1, 2, 1. Each case thus starts in another cell than the
        // one before.
        row = row % 2 + 1;
        g->userMoveTo(6, row);
        for (QChar ch : QString::fromUtf8(c.typed)) {
            // Letter key codes follow the capitals, so a becomes Key_A plus 0; the digit 2 becomes
            // Key_0 plus 2.
            const int key = ch.isDigit() ? Qt::Key_0 + ch.digitValue() : Qt::Key_A + (ch.toUpper().unicode() - u'A');
            // Looked up anew for each character: with no editor open the key goes to the grid, and
            // once one is open the keys go there.
            QWidget* editor = g->viewport()->findChild<QLineEdit*>();
            sendKeyTo(editor ? static_cast<QWidget*>(editor) : g, key, QString(ch));
        }
        QLineEdit* editor = g->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), QString::fromUtf8(c.kept));
        sendKeyTo(editor, Qt::Key_Return);
        // Commas are taken out, so the check holds with or without digit grouping.
        EXPECT_EQ(cell(6, row).remove(u','), QString::fromUtf8(c.kept));
    }
}

TEST_F(Kl03Test, AfterCallingUpTheStatusLineNamesTheSiteUnderTheCursor)
{
    // Filed in the order 3, 1, 2: the call-up sorts them, so row 1 holds another
    // site than the first one read.
    addSiteRows(12, QStringLiteral("中央区"),
                {{QStringLiteral("3"), 0, 0, 3}, {QStringLiteral("1"), 0, 0, 1}, {QStringLiteral("2"), 0, 0, 2}});
    window->ImNumber1[0]->setValue(12);
    window->ImText1[0]->setText(QStringLiteral("中央区"));
    window->CSCmdBtn1_Click(0);
    ASSERT_EQ(window->vaSpread1->MaxRows(), 3);
    ASSERT_EQ(window->vaSpread1->ActiveRow(), 1);
    // The expected text is built from the grid as it stands after sorting. A message written
    // before the sort would still name site 3, the first one read.
    EXPECT_EQ(window->StatusBar1->currentMessage(),
              cell(3, window->vaSpread1->ActiveRow()) + QStringLiteral("：") +
                  window->vaSpread1->HeaderText(window->vaSpread1->ActiveCol(), 0));
}

}  // namespace

}  // namespace kl_03_choices_test
