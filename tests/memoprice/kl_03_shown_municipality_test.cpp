// The municipality the memo-price window shows is the one whose rows it shows and
// saves: a number typed and left by Tab, Enter, a click into the grid or on "保存"
// loads that municipality (asking first for unsaved prices), a number the master does
// not hold loads nothing and saves nothing, and a choice of the pick list is loaded
// the same way once the field is left.

#include "kl_03_window_fixture.h"

#include "../masters/master_fixtures.h"
#include "masters/code_field.h"
#include "program_end.h"

#include <string>

namespace kl_03_shown_test {

namespace {

const QString kChiyoda = QStringLiteral("千代田区");
const QString kMinato = QStringLiteral("港区");

class Kl03ShownTest : public kl_03_window_fixture::Kl03Test {
protected:
    void SetUp() override
    {
        Kl03Test::SetUp();
        useCodeFolder();
        kelst::State().CurrentPrefectureCode = 13;
        masterfixtures::MakeCodeMaster(kl_mst::CodeMasterOf(kl_mst::CodeKind::Municipality), 3,
                                       {{1, 101, kChiyoda}, {2, 103, kMinato}});
        addSites(101, kChiyoda, {QStringLiteral("千代田1"), QStringLiteral("千代田2")});
        addSites(103, kMinato, {QStringLiteral("港1")});
        window->resize(1366, 700);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QCoreApplication::processEvents();
        // 101 shown and saved once: its memo-price file is there.
        enter(101, kChiyoda);
        window->CSCmdBtn1_Click(1);
        ASSERT_TRUE(QFileInfo::exists(file(101, QStringLiteral("m"))));
        chiyodaMemo = testsupport::readBytes(file(101, QStringLiteral("m")));
        ui::script::reset();
    }

    void typeNumber(int number)
    {
        window->ImNumber1[0]->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        window->ImNumber1[0]->clear();
        QWidget* keys = QApplication::focusWidget();
        for (QChar d : QString::number(number)) testsupport::key(keys, Qt::Key_0 + d.digitValue(), QString(d));
    }
    // The number field left as the user leaves it; "保存" is the click on the button.
    void leave(const std::string& how)
    {
        QWidget* keys = QApplication::focusWidget();
        if (how == "Tab") testsupport::key(keys, Qt::Key_Tab);
        else if (how == "Enter") testsupport::key(keys, Qt::Key_Return, QStringLiteral("\r"));
        else if (how == "grid") testsupport::clickCell(window->vaSpread1, 12, 1);
        else testsupport::click(window->CSCmdBtn1[1]);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    bool shows(double number, const QString& name, const QString& firstSite)
    {
        return window->ImNumber1[0]->value() == number && window->ImText1[0]->text() == name &&
               window->MemoSiteKey().number == number && window->MemoSiteKey().name == name && cell(3, 1) == firstSite;
    }
    int boxes(const QString& text) const
    {
        int n = 0;
        for (const QString& p : ui::script::prompts()) n += p == text;
        return n;
    }

    QByteArray chiyodaMemo;
};

const char* const kLeaves[] = {"Tab", "Enter", "grid", "保存"};

TEST_F(Kl03ShownTest, ANumberLeftAnyWayLoadsItsMunicipalityAndSaveWritesThat)
{
    for (const char* how : kLeaves) {
        SCOPED_TRACE(how);
        enter(101, kChiyoda);
        QFile::remove(file(103, QStringLiteral("m")));
        ui::script::reset();
        typeNumber(103);
        leave(how);
        EXPECT_TRUE(shows(103, kMinato, QStringLiteral("港1")));
        EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("kl_103_h.MDB")));
        // Saved (by the button, or now) under the municipality shown, never under 101.
        if (std::string(how) != "保存") window->CSCmdBtn1_Click(1);
        EXPECT_EQ(boxes(QStringLiteral("港区を保存しました！")), 1);
        EXPECT_EQ(boxes(QStringLiteral("千代田区を保存しました！")), 0);
        EXPECT_TRUE(QFileInfo::exists(file(103, QStringLiteral("m"))));
        EXPECT_EQ(testsupport::readBytes(file(101, QStringLiteral("m"))), chiyodaMemo);
    }
}

TEST_F(Kl03ShownTest, UnsavedPricesAreAskedForAndCancelPutsTheShownMunicipalityBack)
{
    struct Case {
        const char* how;
        int answer;
        bool loads;
    };
    const Case cases[] = {{"Tab", ui::vbCancel, false},
                          {"grid", ui::vbCancel, false},
                          {"grid", ui::vbNo, true},
                          {"Tab", ui::vbYes, true}};
    // Each case types a price of its own: a save of the price the file already holds
    // would leave its bytes as they were and could not be told from no save.
    int price = 5000;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " " + std::to_string(c.answer));
        enter(101, kChiyoda);
        price += 100;
        type(6, 1, QString::number(price));
        ui::script::reset();
        ui::script::answer(c.answer);
        typeNumber(103);
        leave(c.how);
        EXPECT_EQ(boxes(QStringLiteral("千代田区を保存しますか？")), 1);
        if (c.loads) {
            EXPECT_TRUE(shows(103, kMinato, QStringLiteral("港1")));
        } else {
            // Back to the rows shown, their price still unsaved on screen.
            EXPECT_TRUE(shows(101, kChiyoda, QStringLiteral("千代田1")));
            EXPECT_EQ(cell(6, 1), QString::number(price));
            EXPECT_EQ(window->MemoPriceDirty(), 1);
        }
        // Only はい writes 101's prices.
        EXPECT_EQ(testsupport::readBytes(file(101, QStringLiteral("m"))) == chiyodaMemo, c.answer != ui::vbYes);
        if (!c.loads) window->CSCmdBtn1_Click(1);  // the edit kept for the next case is saved
        chiyodaMemo = testsupport::readBytes(file(101, QStringLiteral("m")));
    }
}

TEST_F(Kl03ShownTest, AnUnknownNumberLoadsAndSavesNothingAndZeroGoesBackToTheRowsShown)
{
    const QString unknown = kl_mst::UnknownCodeText(kl_mst::CodeKind::Municipality, 999);
    for (const char* how : kLeaves) {
        SCOPED_TRACE(how);
        ui::script::reset();
        typeNumber(999);
        leave(how);
        EXPECT_EQ(boxes(unknown), 1);
        EXPECT_EQ(boxes(QStringLiteral("千代田区を保存しました！")), 0);
        EXPECT_EQ(window->MemoSiteKey().number, 101.0);
        EXPECT_EQ(cell(3, 1), QStringLiteral("千代田1"));
        // The old name never stands beside the unknown number.
        EXPECT_EQ(window->ImText1[0]->text(), QString());
        // "保存" right after says it once more and saves nothing.
        ui::script::reset();
        testsupport::click(window->CSCmdBtn1[1]);
        QCoreApplication::processEvents();
        EXPECT_EQ(boxes(unknown), 1);
        EXPECT_EQ(boxes(QStringLiteral("千代田区を保存しました！")), 0);
        EXPECT_EQ(testsupport::readBytes(file(101, QStringLiteral("m"))), chiyodaMemo);
        window->ImNumber1[0]->setValue(101);
        window->ImText1[0]->setText(kChiyoda);
        window->ImNumber1_Enter();
    }

    // 0 is no municipality: said, and the field shows the rows' municipality again.
    ui::script::reset();
    typeNumber(0);
    window->ImNumber1[0]->setValue(0);
    leave("Tab");
    EXPECT_EQ(boxes(QStringLiteral("市区町村コードを入力して下さい！")), 1);
    EXPECT_TRUE(shows(101, kChiyoda, QStringLiteral("千代田1")));
}

TEST_F(Kl03ShownTest, AChoiceOfTheListIsLoadedWhenTheFieldIsLeftAndTheLastTakenPairIsRemembered)
{
    window->ImNumber1[0]->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_EQ(window->List1->count(), 2);
    window->List1->setCurrentRow(1);
    emit window->List1->itemDoubleClicked(window->List1->item(1));
    EXPECT_EQ(window->ImText1[0]->text(), kMinato);
    EXPECT_EQ(window->MemoSiteKey().number, 101.0);  // not loaded by the double click
    leave("grid");
    EXPECT_TRUE(shows(103, kMinato, QStringLiteral("港1")));

    // Closing with a number the master does not hold keeps the pair remembered before.
    const QString ini = kelst::SettingsFilePath(folder());
    ZkGlobal::WriteIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), ini, QStringLiteral("103"));
    ZkGlobal::WriteIniString(QStringLiteral("SikuMei"), QStringLiteral("Path"), ini, kMinato);
    typeNumber(999);
    ui::script::reset();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->close();
    delete kl_main::Loaded();
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), ini), QStringLiteral("103"));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("SikuMei"), QStringLiteral("Path"), ini), kMinato);
}

// Ending the program with prices changed and a number the master does not hold typed
// in the municipality field (not left): the save asked for is of the shown rows, under
// their own municipality, which the number typed does not touch. Whichever way the end
// comes, the prices are saved and the program ends.
TEST_F(Kl03ShownTest, EndingTheProgramSavesTheShownRowsWhateverNumberIsTyped)
{
    // Windows other tests left open on their own are no part of this program's run: the
    // end would close them too.
    std::vector<QPointer<QWidget>> left;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != window && w->isVisible() && w->testAttribute(Qt::WA_DeleteOnClose)) left.emplace_back(w);
    for (const QPointer<QWidget>& w : left) delete w.data();
    double price = 4000;
    for (const testsupport::ProgramEndWay& way : testsupport::ProgramEndWays()) {
        SCOPED_TRACE(way.what);
        if (!window) {
            window = new kl_03;
            window->Disp();
            window->show();
            QCoreApplication::processEvents();
            enter(101, kChiyoda);
        }
        ASSERT_TRUE(shows(101, kChiyoda, QStringLiteral("千代田1")));
        price += 1000;
        type(6, 1, QString::number(price));
        typeNumber(999);
        auto* frame = new MDI;
        frame->show();
        QPointer<kl_03> hosted(window);
        window = nullptr;  // the frame's now
        app::HostWindow(hosted);
        ui::script::reset();
        ui::script::answer(ui::vbYes);  // end the program
        ui::script::answer(ui::vbYes);  // save 千代田区
        EXPECT_TRUE(way.end(*frame));
        EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{QStringLiteral("カルネアンを終了しても良いですか？"),
                                                               QStringLiteral("千代田区を保存しますか？"),
                                                               QStringLiteral("千代田区を保存しました！")}));
        EXPECT_TRUE(hosted.isNull());
        delete frame;
        memoprice::MemoSheet sheet;
        sheet.municipalityNumber = 101;
        sheet.municipalityName = kChiyoda;
        memoprice::LoadMemoSheet(folder(), 1, sheet);
        ASSERT_FALSE(sheet.rows.empty());
        EXPECT_EQ(sheet.rows[0].priceA, price);
    }
}

}  // namespace

}  // namespace kl_03_shown_test
