// The one code field: a code typed and left (Tab, Enter, a click elsewhere) is named
// by the master; a code the master does not hold is said once, the user goes back to
// it, and no command, button or save of the window acts on it; a name beside the code
// that is not the code's is refused before a command runs; 0 empties the name. The
// same for a grid's code column, and a column that only says an unknown code. A pair
// the window shows as stored stands, though the master renamed or dropped its code,
// until the user types it again.

#include "masters/code_field.h"

#include "key_events.h"
#include "master_fixtures.h"
#include "masters_fixture.h"

#include "common/grid_text.h"
#include "kit/command_bars.h"
#include "kit/hosted_window.h"
#include "platform/controls/number_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/variant.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace code_field_test {

namespace {

const QString kUnknown999 = QStringLiteral("市区町村コード「999」は市区町村マスタに登録されていません。");

class CodeFieldTest : public masters_test::MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        kelst::State().CurrentPrefectureCode = 30;
        masterfixtures::MakeCodeMaster(
            kl_mst::CodeMasterOf(kl_mst::CodeKind::Municipality), 3,
            {{1, 216, QStringLiteral("小郡市")}, {2, 383, QStringLiteral("東牟婁郡那智勝浦町")}});
        window = new QWidget;
        auto* v = new QVBoxLayout(window);
        kelst::AddCommandBars(window, {{u"ファイル", {{u"保存", u"ID_保存"}, {u"戻る", u"ID_戻る"}}}}, {},
                              [this](const QString& id) { ran.push_back(id); });
        number = new QSpinBox(window);
        number->setRange(0, 99999);
        name = new QLineEdit(window);
        other = new QLineEdit(window);
        run = new QPushButton(QStringLiteral("実行"), window);
        closeButton = kelst::LeavingButton(new QPushButton(QStringLiteral("閉じる"), window));
        for (QWidget* w : {static_cast<QWidget*>(number), static_cast<QWidget*>(name), static_cast<QWidget*>(other),
                           static_cast<QWidget*>(run), static_cast<QWidget*>(closeButton)})
            v->addWidget(w);
        QObject::connect(run, &QPushButton::clicked, [this] { ran.push_back(QStringLiteral("実行")); });
        QObject::connect(closeButton, &QPushButton::clicked, [this] { ran.push_back(QStringLiteral("閉じる")); });
        field = new kl_mst::CodeField(
            kl_mst::CodeKind::Municipality, [] { return kl_mst::CodeMasterOf(kl_mst::CodeKind::Municipality); }, number,
            name);
        field->SetPair(383, QStringLiteral("東牟婁郡那智勝浦町"));
        QObject::connect(field, &kl_mst::CodeField::taken, [this](double code) { takenCodes.push_back(code); });
        window->resize(400, 300);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QCoreApplication::processEvents();
        ui::script::reset();
    }
    void TearDown() override
    {
        delete window;
        MastersTest::TearDown();
    }

    void typeCode(int code)
    {
        number->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        number->clear();
        QWidget* keys = QApplication::focusWidget();
        for (QChar d : QString::number(code)) testsupport::key(keys, Qt::Key_0 + d.digitValue(), QString(d));
    }
    void leave(const std::string& how)
    {
        QWidget* keys = QApplication::focusWidget();
        if (how == "Tab") testsupport::key(keys, Qt::Key_Tab);
        else if (how == "Enter") testsupport::key(keys, Qt::Key_Return, QStringLiteral("\r"));
        else testsupport::clickInto(other);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    bool focusAtNumber() const
    {
        QWidget* f = QApplication::focusWidget();
        return f == number || number->isAncestorOf(f);
    }
    QAction* action(const QString& id) const { return window->findChild<QAction*>(id); }
    int boxes(const QString& text) const
    {
        int n = 0;
        for (const QString& p : ui::script::prompts()) n += p == text;
        return n;
    }

    QWidget* window = nullptr;
    QSpinBox* number = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* other = nullptr;
    QPushButton* run = nullptr;
    QPushButton* closeButton = nullptr;
    kl_mst::CodeField* field = nullptr;
    QStringList ran;
    std::vector<double> takenCodes;
};

const char* const kLeaves[] = {"Tab", "Enter", "click"};

TEST_F(CodeFieldTest, AKnownCodeLeftAnyWayIsNamedAndTaken)
{
    for (const char* how : kLeaves) {
        SCOPED_TRACE(how);
        field->SetPair(383, QStringLiteral("東牟婁郡那智勝浦町"));
        takenCodes.clear();
        typeCode(216);
        leave(how);
        EXPECT_EQ(name->text(), QStringLiteral("小郡市"));
        EXPECT_TRUE(ui::script::prompts().empty());
        EXPECT_EQ(takenCodes, std::vector<double>{216});
        EXPECT_FALSE(field->Holding());
    }
}

TEST_F(CodeFieldTest, AnUnknownCodeLeftAnyWayIsSaidOnceAndTheUserIsBackAtIt)
{
    for (const char* how : kLeaves) {
        SCOPED_TRACE(how);
        field->SetPair(383, QStringLiteral("東牟婁郡那智勝浦町"));
        ui::script::reset();
        takenCodes.clear();
        typeCode(999);
        leave(how);
        EXPECT_EQ(boxes(kUnknown999), 1);
        // The old name goes: no name stands beside a number it is not the name of.
        EXPECT_EQ(name->text(), QString());
        EXPECT_TRUE(focusAtNumber());
        EXPECT_TRUE(takenCodes.empty());
        EXPECT_TRUE(field->Holding());
    }
}

TEST_F(CodeFieldTest, NoCommandOrButtonActsOnAnUnknownCodeAndEachSaysItOnce)
{
    // Typed and not left: the toolbar and menu take no focus.
    typeCode(999);
    action(QStringLiteral("ID_保存"))->trigger();
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(boxes(kUnknown999), 1);
    EXPECT_TRUE(focusAtNumber());

    // A button clicked right after: the click leaves the field and is swallowed; said once.
    ui::script::reset();
    testsupport::clickInto(run);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(boxes(kUnknown999), 1);

    // Leaving commands and buttons go on.
    action(QStringLiteral("ID_戻る"))->trigger();
    testsupport::clickInto(closeButton);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("ID_戻る"), QStringLiteral("閉じる")}));

    // The save before leaving is refused as well.
    ui::script::reset();
    ui::script::answer(ui::vbYes);
    bool saved = false;
    EXPECT_FALSE(app::AskToSaveBeforeLeaving(window, QStringLiteral("保存しますか？"), [&saved] {
        saved = true;
        return true;
    }));
    EXPECT_FALSE(saved);
    EXPECT_EQ(boxes(kUnknown999), 1);

    // Put right, the command runs.
    typeCode(216);
    action(QStringLiteral("ID_保存"))->trigger();
    EXPECT_EQ(ran.back(), QStringLiteral("ID_保存"));
    EXPECT_EQ(name->text(), QStringLiteral("小郡市"));
}

// The work windows' number field: a number typed over a held unknown one (the box
// leaves it selected) and a button clicked at once, one that takes no focus and one that
// does: the box names the number typed, not the one held before.
TEST_F(CodeFieldTest, ANumberTypedOverAHeldOneIsTheOneSaidByTheButtonRightAfter)
{
    auto* typed = new controls::NumberField(window);
    typed->SetRange(0, 999);
    window->layout()->addWidget(typed);
    new kl_mst::CodeField(
        kl_mst::CodeKind::Municipality, [] { return kl_mst::CodeMasterOf(kl_mst::CodeKind::Municipality); }, typed,
        nullptr);
    auto* noFocus = new QPushButton(QStringLiteral("保存"), window);
    noFocus->setFocusPolicy(Qt::NoFocus);
    window->layout()->addWidget(noFocus);
    QObject::connect(noFocus, &QPushButton::clicked, [this] { ran.push_back(QStringLiteral("保存")); });
    QCoreApplication::processEvents();
    typed->setFocus(Qt::TabFocusReason);
    for (QChar d : QStringLiteral("999")) testsupport::key(typed, Qt::Key_0 + d.digitValue(), QString(d));
    testsupport::clickInto(noFocus);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(boxes(kUnknown999), 1);
    ASSERT_EQ(typed->selectedText(), QStringLiteral("999"));
    for (QPushButton* button : {noFocus, run}) {
        SCOPED_TRACE(button->text().toStdString());
        const QString next = button == noFocus ? QStringLiteral("998") : QStringLiteral("997");
        typed->setFocus(Qt::OtherFocusReason);
        typed->selectAll();
        ui::script::reset();
        for (QChar d : next) testsupport::key(typed, Qt::Key_0 + d.digitValue(), QString(d));
        testsupport::clickInto(button);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(ui::script::prompts(),
                  std::vector<QString>{
                      QStringLiteral("市区町村コード「%1」は市区町村マスタに登録されていません。").arg(next)});
        EXPECT_TRUE(ran.isEmpty());
    }
}

TEST_F(CodeFieldTest, ANameBesideTheCodeThatIsNotItsNameIsRefused)
{
    name->setText(QStringLiteral("小郡市"));
    action(QStringLiteral("ID_保存"))->trigger();
    EXPECT_TRUE(ran.isEmpty());
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_EQ(
        ui::script::prompts().front(),
        QStringLiteral("市区町村コード「383」と名称「小郡市」が市区町村マスタと一致しません（市区町村マスタの名称は"
                       "「東牟婁郡那智勝浦町」）。"));
}

// A window runs its own Enter action on Enter; on the other leaves it runs it on taken:
// the field tells which one takes the code.
TEST_F(CodeFieldTest, TheFieldTellsWhetherEnterTakesTheCode)
{
    std::vector<bool> onEnter;
    QObject::connect(field, &kl_mst::CodeField::taken,
                     [this, &onEnter](double) { onEnter.push_back(field->TakingOnEnter()); });
    for (const char* how : kLeaves) {
        SCOPED_TRACE(how);
        field->SetPair(383, QStringLiteral("東牟婁郡那智勝浦町"));
        onEnter.clear();
        typeCode(216);
        leave(how);
        EXPECT_EQ(onEnter, std::vector<bool>{std::string(how) == "Enter"});
        EXPECT_FALSE(field->TakingOnEnter());
    }
}

// A code changes only by what is typed: the wheel over the field (with or without the
// focus), its up and down keys and its right-click menu step nothing; the code taken
// stays with its name, nothing is looked up or said, and the menu offers no step.
TEST_F(CodeFieldTest, TheWheelKeysAndMenuOverTheFieldStepNoCode)
{
    field->SetPair(216, QStringLiteral("小郡市"));
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    auto wheel = [this](int notches) { testsupport::wheel(number, notches); };
    const Step steps[] = {
        {"wheel up, focus elsewhere",
         [&] {
             other->setFocus();
             wheel(1);
         }},
        {"wheel down two notches in the field",
         [&] {
             number->setFocus();
             wheel(-2);
         }},
        {"up key", [&] { testsupport::key(number, Qt::Key_Up); }},
        {"page down key", [&] { testsupport::key(number, Qt::Key_PageDown); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        takenCodes.clear();
        step.act();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(number->value(), 216);
        EXPECT_EQ(name->text(), QStringLiteral("小郡市"));
        EXPECT_TRUE(takenCodes.empty());
        EXPECT_TRUE(ui::script::prompts().empty());
        EXPECT_FALSE(field->Holding());
    }
    // The right-click menu: the text's entries, none that steps.
    QStringList entries;
    QTimer::singleShot(0, [&entries] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) entries << a->text();
        menu->close();
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(4, 4), number->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(number, &menuEvent);
    EXPECT_FALSE(entries.isEmpty());
    for (const QString& entry : entries) {
        EXPECT_FALSE(entry.contains(QStringLiteral("上"))) << entry.toStdString();
        EXPECT_FALSE(entry.contains(QStringLiteral("下"))) << entry.toStdString();
        EXPECT_FALSE(entry.contains(QStringLiteral("Step"))) << entry.toStdString();
    }
    EXPECT_EQ(number->value(), 216);
    // Typing still changes it, and the code typed is looked up when left (the window
    // active again after the menu).
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();
    typeCode(383);
    leave("Tab");
    EXPECT_EQ(name->text(), QStringLiteral("東牟婁郡那智勝浦町"));
}

TEST_F(CodeFieldTest, ACodeClearedToZeroEmptiesItsName)
{
    typeCode(0);
    number->clear();
    number->setValue(0);
    leave("Tab");
    EXPECT_EQ(name->text(), QString());
    action(QStringLiteral("ID_保存"))->trigger();
    EXPECT_EQ(ran, QStringList{QStringLiteral("ID_保存")});
}

// A pair stored before the master dropped or renamed its code, shown again as stored
// (or remembered: a remembered pair takes the master's name of a code it still holds):
// nothing is said, nothing held, every command runs and the pair stays as shown. Typed
// again (even the same code), it is looked up again: named anew, or said and held.
TEST_F(CodeFieldTest, AStoredPairTheMasterNoLongerGivesStandsUntilTheCodeIsTypedAgain)
{
    const struct Case {
        const char* what;
        int code;
        const char* stored;
        bool checked;           // shown as remembered (SetCheckedPair)
        const char* shown;      // the name shown with nothing typed
        const char* typedName;  // the name shown once the code is typed again
        bool held;
    } cases[] = {
        {"dropped", 999, "旧市", false, "旧市", "", true},
        {"renamed", 216, "旧小郡市", false, "旧小郡市", "小郡市", false},
        {"dropped, remembered", 999, "旧市", true, "旧市", "", true},
        {"renamed, remembered", 216, "旧小郡市", true, "小郡市", "小郡市", false},
    };
    for (const Case& c : cases) {
        const bool checked = c.checked;
        SCOPED_TRACE(c.what);
        ran.clear();
        ui::script::reset();
        if (checked) field->SetCheckedPair(c.code, QString::fromUtf8(c.stored));
        else field->SetPair(c.code, QString::fromUtf8(c.stored));
        EXPECT_TRUE(ui::script::prompts().empty());
        EXPECT_FALSE(field->Holding());
        // Passed through with nothing typed.
        number->setFocus(Qt::TabFocusReason);
        leave("Tab");
        EXPECT_TRUE(kelst::SettleFields(window));
        action(QStringLiteral("ID_保存"))->trigger();
        run->click();
        EXPECT_EQ(ran, (QStringList{QStringLiteral("ID_保存"), QStringLiteral("実行")}));
        EXPECT_TRUE(ui::script::prompts().empty());
        EXPECT_EQ(number->value(), c.code);
        EXPECT_EQ(name->text(), QString::fromUtf8(c.shown));

        typeCode(c.code);
        leave("Tab");
        EXPECT_EQ(name->text(), QString::fromUtf8(c.typedName));
        EXPECT_EQ(field->Holding(), c.held);
        EXPECT_EQ(boxes(kUnknown999), c.held ? 1 : 0);
        EXPECT_EQ(ui::script::prompts().size(), c.held ? 1u : 0u);
    }
}

// A code shown without its name (a setting that keeps only the code) gets the master's.
TEST_F(CodeFieldTest, ACheckedCodeShownWithoutItsNameGetsTheMastersName)
{
    field->SetCheckedPair(216, QString());
    EXPECT_EQ(name->text(), QStringLiteral("小郡市"));
    field->SetCheckedPair(999, QString());
    EXPECT_EQ(name->text(), QString());
    EXPECT_FALSE(field->Holding());
    EXPECT_TRUE(ui::script::prompts().empty());
}

// One click on a command's button settles the window's fields once, though the command
// asks them again before it acts; the next click settles them again.
TEST_F(CodeFieldTest, OneClickOnACommandSettlesTheFieldsOnce)
{
    struct Counting : kelst::FieldGuard {
        using kelst::FieldGuard::FieldGuard;
        bool Settle() override
        {
            ++settles;
            return true;
        }
        bool Holding() const override { return false; }
        int settles = 0;
    };
    QWidget w;
    auto* v = new QVBoxLayout(&w);
    int runs = 0;
    kelst::AddCommandBars(&w, {}, {{u"保存", u"ID_保存"}}, [&](const QString&) {
        ++runs;
        EXPECT_TRUE(kelst::SettleFields(&w));
    });
    auto* edit = new QLineEdit(&w);
    v->addWidget(edit);
    auto* guard = new Counting(edit);
    w.show();
    QCoreApplication::processEvents();
    QToolButton* button = nullptr;
    for (QToolButton* b : w.findChildren<QToolButton*>())
        if (b->defaultAction() && b->defaultAction()->objectName() == QStringLiteral("ID_保存")) button = b;
    ASSERT_NE(button, nullptr);
    for (int click = 1; click <= 2; ++click) {
        testsupport::clickInto(button);
        QCoreApplication::processEvents();
        EXPECT_EQ(runs, click);
        EXPECT_EQ(guard->settles, click);
    }
    // Outside a command the window's settle asks the fields again.
    EXPECT_TRUE(kelst::SettleFields(&w));
    EXPECT_EQ(guard->settles, 3);
}

// Nothing typed since the last look-up: a settle reads no master (the master renamed the
// code since; the name taken stays until the code is typed again).
TEST_F(CodeFieldTest, ASettleWithNothingTypedSinceReadsNoMaster)
{
    typeCode(216);
    leave("Tab");
    ASSERT_EQ(name->text(), QStringLiteral("小郡市"));
    QFile::remove(kl_mst::CodeMasterOf(kl_mst::CodeKind::Municipality));
    masterfixtures::MakeCodeMaster(kl_mst::CodeMasterOf(kl_mst::CodeKind::Municipality), 3,
                                   {{1, 216, QStringLiteral("小郡市新")}});
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(kelst::SettleFields(window));
    EXPECT_EQ(name->text(), QStringLiteral("小郡市"));
    typeCode(216);
    leave("Tab");
    EXPECT_EQ(name->text(), QStringLiteral("小郡市新"));
    EXPECT_TRUE(ui::script::prompts().empty());
}

// The master under the code changed (another prefecture taken for the field beside it):
// a code the new master holds takes its name there, one it does not hold is said once
// the focus has settled, the user is taken to it, and it holds as a typed one does.
TEST_F(CodeFieldTest, ACodeIsLookedUpAgainInTheMasterTakenUnderIt)
{
    kelst::State().CurrentPrefectureCode = 31;
    masterfixtures::MakeCodeMaster(kl_mst::CodeMasterOf(kl_mst::CodeKind::Municipality), 3,
                                   {{1, 383, QStringLiteral("日野郡日南町")}});
    other->setFocus();
    field->MasterChanged();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(name->text(), QStringLiteral("日野郡日南町"));
    EXPECT_TRUE(ui::script::prompts().empty());
    EXPECT_FALSE(field->Holding());
    EXPECT_TRUE(kelst::SettleFields(window));

    kelst::State().CurrentPrefectureCode = 30;
    field->SetPair(216, QStringLiteral("小郡市"));
    kelst::State().CurrentPrefectureCode = 31;
    field->MasterChanged();
    // Nothing is said in the middle of the change; once it has settled, once.
    EXPECT_TRUE(ui::script::prompts().empty());
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    const QString said = QStringLiteral("市区町村コード「216」は市区町村マスタに登録されていません。");
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{said});
    EXPECT_EQ(name->text(), QString());
    EXPECT_TRUE(focusAtNumber());
    EXPECT_TRUE(field->Holding());
    ui::script::reset();
    action(QStringLiteral("ID_保存"))->trigger();
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{said});
    EXPECT_TRUE(takenCodes.empty());
}

TEST_F(CodeFieldTest, AShortFormTypedIsLookedUpAndSaidAsTheCodeItStandsFor)
{
    // A field whose numbers below 100 stand for the municipality 200 above.
    field->SetCodeOfTyped([](double typed) { return typed != 0 && typed < 100 ? typed + 200 : typed; });
    typeCode(16);
    leave("Tab");
    EXPECT_EQ(name->text(), QStringLiteral("小郡市"));
    EXPECT_FALSE(field->Holding());
    EXPECT_TRUE(ui::script::prompts().empty());
    typeCode(99);
    leave("Tab");
    EXPECT_EQ(boxes(QStringLiteral("市区町村コード「299」は市区町村マスタに登録されていません。")), 1);
    EXPECT_TRUE(field->Holding());
    ui::script::reset();
    field->SetCheckedPair(16, QStringLiteral("旧名"));
    EXPECT_EQ(name->text(), QStringLiteral("小郡市"));
    EXPECT_TRUE(ui::script::prompts().empty());
    action(QStringLiteral("ID_保存"))->trigger();
    EXPECT_EQ(ran, QStringList{QStringLiteral("ID_保存")});
}

class CodeColumnTest : public CodeFieldTest {
protected:
    void SetUp() override
    {
        CodeFieldTest::SetUp();
        delete field;
        field = nullptr;
        grid = new grid::SpreadGrid(window);
        window->layout()->addWidget(grid);
        grid->SetMaxCols(3);
        grid->SetMaxRows(3);
        grid->SetText(1, 1, vb::Variant(383.0));
        grid->SetText(2, 1, vb::Variant(QStringLiteral("東牟婁郡那智勝浦町")));
        QCoreApplication::processEvents();
    }
    void make(kl_mst::CodeColumn::Mode mode)
    {
        column = new kl_mst::CodeColumn(
            kl_mst::CodeKind::Municipality, [] { return kl_mst::CodeMasterOf(kl_mst::CodeKind::Municipality); }, grid,
            1, 2, mode);
    }
    void typeInCell(int row, const QString& code, const QString& typedName = QString())
    {
        grid->setFocus();
        grid->userMoveTo(1, row);
        grid->userEdit(code);
        if (!typedName.isEmpty()) grid->SetText(2, row, vb::Variant(typedName));
        grid->userMoveTo(3, row);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    QString cell(int col, int row) const { return kelst::CellText(*grid, col, row); }

    grid::SpreadGrid* grid = nullptr;
    kl_mst::CodeColumn* column = nullptr;
};

TEST_F(CodeColumnTest, AStrictColumnNamesKnownCodesAndHoldsUnknownOnes)
{
    make(kl_mst::CodeColumn::Mode::Strict);
    typeInCell(2, QStringLiteral("216"));
    EXPECT_EQ(cell(2, 2), QStringLiteral("小郡市"));
    EXPECT_TRUE(ui::script::prompts().empty());

    typeInCell(3, QStringLiteral("999"));
    EXPECT_EQ(boxes(kUnknown999), 1);
    EXPECT_EQ(grid->ActiveCol(), 1);
    EXPECT_EQ(grid->ActiveRow(), 3);
    ui::script::reset();
    action(QStringLiteral("ID_保存"))->trigger();
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(boxes(kUnknown999), 1);

    // A name beside a code that is not its name holds the grid as well (the unknown
    // code put away first).
    grid->SetText(1, 3, vb::Variant(QString()));
    grid->SetText(2, 2, vb::Variant(QStringLiteral("久留米市")));
    ui::script::reset();
    action(QStringLiteral("ID_保存"))->trigger();
    EXPECT_TRUE(ran.isEmpty());
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_TRUE(ui::script::prompts().front().contains(QStringLiteral("一致しません")));
}

// A code typed into the cell's open editor and left by a click on another control of
// the window: taken then, as a click on another cell takes it (the click's control
// keeps the focus), or said at once with the user back at the cell.
TEST_F(CodeColumnTest, ACodeInTheOpenEditorLeftByAClickOutOfTheGridIsTakenOrSaid)
{
    make(kl_mst::CodeColumn::Mode::Strict);
    struct Case {
        const char* code;
        const char* name;
        int boxes;
    };
    const Case cases[] = {{"216", "小郡市", 0}, {"999", "", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        grid->SetText(1, 2, vb::Variant(383.0));
        grid->SetText(2, 2, vb::Variant(QStringLiteral("東牟婁郡那智勝浦町")));
        ui::script::reset();
        grid->setFocus(Qt::MouseFocusReason);
        grid->userMoveTo(1, 2);
        for (const char d : std::string(c.code))
            testsupport::key(QApplication::focusWidget(), Qt::Key_0 + (d - '0'), QString(QChar(d)));
        ASSERT_TRUE(grid->isEditing());
        testsupport::clickInto(other);
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(cell(1, 2), QString::fromUtf8(c.code));
        EXPECT_EQ(cell(2, 2), QString::fromUtf8(c.name));
        EXPECT_EQ(boxes(kUnknown999), c.boxes);
        EXPECT_EQ(ui::script::prompts().size(), static_cast<size_t>(c.boxes));
        EXPECT_EQ(column->Holding(), c.boxes == 1);
        QWidget* focus = QApplication::focusWidget();
        if (c.boxes == 0) {
            EXPECT_EQ(focus, other);
        } else EXPECT_TRUE(focus == grid || grid->isAncestorOf(focus));
        EXPECT_EQ(grid->ActiveCol(), 1);
        EXPECT_EQ(grid->ActiveRow(), 2);
    }
}

// Only a code the user typed is taken when its cell is left: passing through a cell
// with no code beside a name typed by hand, or a stored code, keeps what it holds.
TEST_F(CodeColumnTest, ACellPassedThroughKeepsWhatItHolds)
{
    make(kl_mst::CodeColumn::Mode::Strict);
    grid->SetText(2, 2, vb::Variant(QStringLiteral("手書きの名前")));
    grid->SetText(1, 3, vb::Variant(216.0));
    grid->SetText(2, 3, vb::Variant(QStringLiteral("旧名")));
    grid->setFocus();
    for (int row : {2, 3}) {
        SCOPED_TRACE(row);
        grid->userMoveTo(1, row);
        grid->userMoveTo(3, row);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    EXPECT_EQ(cell(2, 2), QStringLiteral("手書きの名前"));
    EXPECT_EQ(cell(2, 3), QStringLiteral("旧名"));
    EXPECT_TRUE(ui::script::prompts().empty());
    // Typed, a code is taken and named.
    typeInCell(3, QStringLiteral("383"));
    EXPECT_EQ(cell(2, 3), QStringLiteral("東牟婁郡那智勝浦町"));
}

// A paste into a selected cell (Ctrl+V, no editor open) is a typed code: a known code
// is named at once, an unknown one said once with the user at it and held by the
// commands; a column that only says it says it once and holds nothing. Several rows
// pasted at once are each looked up.
TEST_F(CodeColumnTest, ACodePastedIntoASelectedCellIsTakenAsATypedOne)
{
    struct Case {
        const char* what;
        kl_mst::CodeColumn::Mode mode;
        const char* clip;
        int row;
        std::vector<const char*> names;  // rows row, row + 1 … after the paste
        int boxes;
        bool holds;
    };
    const Case cases[] = {
        {"known", kl_mst::CodeColumn::Mode::Strict, "216", 2, {"小郡市"}, 0, false},
        {"unknown", kl_mst::CodeColumn::Mode::Strict, "999", 2, {""}, 1, true},
        {"two rows", kl_mst::CodeColumn::Mode::Strict, "216\n999\n", 2, {"小郡市", ""}, 1, true},
        {"unknown, said only", kl_mst::CodeColumn::Mode::SayOnly, "999", 2, {"手書きの名前"}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delete column;
        make(c.mode);
        for (int r = 2; r <= 3; ++r) {
            grid->SetText(1, r, vb::Variant(QString()));
            grid->SetText(2, r, vb::Variant(QStringLiteral("手書きの名前")));
        }
        ui::script::reset();
        ran.clear();
        grid->setFocus();
        grid->userMoveTo(1, c.row);
        QApplication::clipboard()->setText(QString::fromUtf8(c.clip));
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent ctrlV(type, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
            QApplication::sendEvent(grid, &ctrlV);
        }
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(cell(2, c.row + static_cast<int>(i)), QString::fromUtf8(c.names[i])) << i;
        EXPECT_EQ(boxes(kUnknown999), c.boxes);
        EXPECT_EQ(ui::script::prompts().size(), static_cast<size_t>(c.boxes));
        EXPECT_EQ(column->Holding(), c.holds);
        if (c.boxes == 1) {
            EXPECT_EQ(grid->ActiveCol(), 1);
            EXPECT_EQ(grid->ActiveRow(), c.row + static_cast<int>(c.names.size()) - 1);
        }
        ui::script::reset();
        action(QStringLiteral("ID_保存"))->trigger();
        EXPECT_EQ(ran.isEmpty(), c.holds);
        EXPECT_EQ(boxes(kUnknown999), c.holds ? 1 : 0);
    }
}

// A window that writes only some rows holds only those to the master, and of those only
// the rows the user changed: a stored pair the master renamed (row 1) keeps no command
// from running, written or not; a name the user typed beside a code the master lacks
// (row 2) or does not give that name (row 3) holds when the window writes its row.
TEST_F(CodeColumnTest, OnlyTheRowsTheWindowWritesAreHeld)
{
    make(kl_mst::CodeColumn::Mode::Strict);
    grid->SetText(2, 1, vb::Variant(QStringLiteral("旧那智勝浦町")));
    grid->SetText(1, 2, vb::Variant(999.0));
    grid->SetText(1, 3, vb::Variant(216.0));
    grid->setFocus();
    for (const auto& [row, typed] : {std::pair{2, QStringLiteral("旧市")}, std::pair{3, QStringLiteral("久留米市")}}) {
        grid->userMoveTo(2, row);
        grid->userEdit(typed);
        grid->userMoveTo(3, row);
    }
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(cell(2, 3), QStringLiteral("久留米市"));
    struct Case {
        std::vector<int> written;
        bool runs;
    };
    const Case cases[] = {{{}, true}, {{1}, true}, {{2}, false}, {{3}, false}, {{1, 3}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.written));
        ran.clear();
        ui::script::reset();
        column->SetRowsHeld(
            [&c](int row) { return std::find(c.written.begin(), c.written.end(), row) != c.written.end(); });
        EXPECT_EQ(column->Holding(), !c.runs);
        action(QStringLiteral("ID_保存"))->trigger();
        EXPECT_EQ(ran.isEmpty(), !c.runs);
        EXPECT_EQ(ui::script::prompts().size(), c.runs ? 0u : 1u);
    }
}

// Stored rows the master renamed or dropped since, with nothing typed: every command
// runs and they stay as stored; a code typed again in one is looked up.
TEST_F(CodeColumnTest, AStrictColumnKeepsStoredPairsTheMasterNoLongerGives)
{
    make(kl_mst::CodeColumn::Mode::Strict);
    grid->SetText(2, 1, vb::Variant(QStringLiteral("旧那智勝浦町")));
    grid->SetText(1, 2, vb::Variant(999.0));
    grid->SetText(2, 2, vb::Variant(QStringLiteral("旧市")));
    grid->setFocus();
    for (int row : {1, 2}) {
        grid->userMoveTo(1, row);
        grid->userMoveTo(3, row);
    }
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(column->Holding());
    EXPECT_TRUE(kelst::SettleFields(window));
    action(QStringLiteral("ID_保存"))->trigger();
    EXPECT_EQ(ran, QStringList{QStringLiteral("ID_保存")});
    EXPECT_TRUE(ui::script::prompts().empty());
    EXPECT_EQ(cell(2, 1), QStringLiteral("旧那智勝浦町"));
    EXPECT_EQ(cell(2, 2), QStringLiteral("旧市"));
    // The code each row shows typed again: the renamed one named anew, the dropped one
    // said and held.
    typeInCell(1, QStringLiteral("383"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("東牟婁郡那智勝浦町"));
    EXPECT_TRUE(ui::script::prompts().empty());
    typeInCell(2, QStringLiteral("999"));
    EXPECT_EQ(boxes(kUnknown999), 1);
    EXPECT_EQ(grid->ActiveRow(), 2);
    EXPECT_TRUE(column->Holding());
}

TEST_F(CodeColumnTest, ASayOnlyColumnSaysAnUnknownCodeAndKeepsTheTypedName)
{
    make(kl_mst::CodeColumn::Mode::SayOnly);
    typeInCell(2, QStringLiteral("999"), QStringLiteral("佐賀市"));
    EXPECT_EQ(boxes(kUnknown999), 1);
    EXPECT_EQ(cell(2, 2), QStringLiteral("佐賀市"));
    action(QStringLiteral("ID_保存"))->trigger();
    EXPECT_EQ(ran, QStringList{QStringLiteral("ID_保存")});
}

// Stored pairs a SayOnly column's window shows (a partner across the border with the
// name the user gave it, a name of the partner's own master): passed by, they are
// neither said nor named again; only a code the user types is.
TEST_F(CodeColumnTest, ASayOnlyColumnLeavesTheStoredPairsItPassesByAsTheyAre)
{
    grid->SetText(1, 2, vb::Variant(999.0));
    grid->SetText(2, 2, vb::Variant(QStringLiteral("佐賀市")));
    grid->SetText(1, 3, vb::Variant(216.0));
    grid->SetText(2, 3, vb::Variant(QStringLiteral("小郡")));
    make(kl_mst::CodeColumn::Mode::SayOnly);
    grid->setFocus();
    for (int row : {2, 3}) {
        grid->userMoveTo(1, row);
        grid->userMoveTo(3, row);
    }
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(ui::script::prompts().empty());
    EXPECT_EQ(cell(2, 2), QStringLiteral("佐賀市"));
    EXPECT_EQ(cell(2, 3), QStringLiteral("小郡"));
    action(QStringLiteral("ID_保存"))->trigger();
    EXPECT_EQ(ran, QStringList{QStringLiteral("ID_保存")});
    EXPECT_TRUE(ui::script::prompts().empty());
    // Typed, the code is named.
    typeInCell(3, QStringLiteral("383"));
    EXPECT_EQ(cell(2, 3), QStringLiteral("東牟婁郡那智勝浦町"));
}

// Enter, a double click or F2 on a stored row asks TakeRow: a row the user did not change
// takes nothing (renamed row 1, dropped row 2), however its column says; a row the user
// typed in is looked up.
TEST_F(CodeColumnTest, TakeRowOnARowTheUserDidNotChangeTakesNothing)
{
    for (const auto mode : {kl_mst::CodeColumn::Mode::Strict, kl_mst::CodeColumn::Mode::SayOnly}) {
        SCOPED_TRACE(mode == kl_mst::CodeColumn::Mode::Strict ? "strict" : "says only");
        delete column;
        make(mode);
        std::vector<std::pair<int, double>> taken;
        QObject::connect(column, &kl_mst::CodeColumn::taken,
                         [&taken](int row, double code) { taken.emplace_back(row, code); });
        grid->SetText(1, 1, vb::Variant(383.0));
        grid->SetText(2, 1, vb::Variant(QStringLiteral("旧那智勝浦町")));
        grid->SetText(1, 2, vb::Variant(999.0));
        grid->SetText(2, 2, vb::Variant(QStringLiteral("旧市")));
        grid->SetText(1, 3, vb::Variant(QString()));
        grid->SetText(2, 3, vb::Variant(QString()));
        ui::script::reset();
        EXPECT_TRUE(column->TakeRow(1));
        EXPECT_TRUE(column->TakeRow(2));
        EXPECT_EQ(cell(1, 1), QStringLiteral("383"));
        EXPECT_EQ(cell(2, 1), QStringLiteral("旧那智勝浦町"));
        EXPECT_EQ(cell(1, 2), QStringLiteral("999"));
        EXPECT_EQ(cell(2, 2), QStringLiteral("旧市"));
        EXPECT_TRUE(taken.empty());
        EXPECT_FALSE(column->Holding());
        EXPECT_TRUE(ui::script::prompts().empty());
        // Typed, the code is looked up: another code, and the code a stored row shows.
        typeInCell(3, QStringLiteral("216"));
        taken.clear();
        EXPECT_TRUE(column->TakeRow(3));
        EXPECT_EQ(cell(2, 3), QStringLiteral("小郡市"));
        EXPECT_EQ(taken, (std::vector<std::pair<int, double>>{{3, 216}}));
        grid->SetText(2, 1, vb::Variant(QStringLiteral("旧那智勝浦町")));
        grid->setFocus();
        grid->userMoveTo(1, 1);
        grid->userEdit(QStringLiteral("383"));
        taken.clear();
        EXPECT_TRUE(column->TakeRow(1));
        EXPECT_EQ(cell(2, 1), QStringLiteral("東牟婁郡那智勝浦町"));
        EXPECT_EQ(taken, (std::vector<std::pair<int, double>>{{1, 383}}));
        grid->userMoveTo(1, 2);
        grid->userEdit(QStringLiteral("999"));
        EXPECT_FALSE(column->TakeRow(2));
    }
}

// A column forgets what the user changed in a row when the window loads rows: set anew,
// or written over with the same code under the name stored before the master renamed
// it. A row inserted above the user's row leaves it the user's.
TEST_F(CodeColumnTest, RowsLoadedAgainAreTheProgramsAndOnlyTheUsersRowsAreHeld)
{
    make(kl_mst::CodeColumn::Mode::Strict);
    struct Case {
        const char* how;
        bool setAnew;
    };
    for (const Case& c : {Case{"rows set anew", true}, Case{"cells written again", false}}) {
        SCOPED_TRACE(c.how);
        grid->SetText(1, 2, vb::Variant(QString()));
        grid->SetText(2, 2, vb::Variant(QString()));
        typeInCell(2, QStringLiteral("216"));
        ASSERT_EQ(cell(2, 2), QStringLiteral("小郡市"));
        // The user names it otherwise: held.
        grid->userMoveTo(2, 2);
        grid->userEdit(QStringLiteral("別名"));
        grid->userMoveTo(3, 2);
        EXPECT_TRUE(column->Holding());
        if (c.setAnew) {
            grid->SetMaxRows(0);
            grid->SetMaxRows(3);
        }
        grid->SetText(1, 2, vb::Variant(216.0));
        grid->SetText(2, 2, vb::Variant(QStringLiteral("旧小郡市")));
        EXPECT_FALSE(column->Holding());
        ran.clear();
        ui::script::reset();
        action(QStringLiteral("ID_保存"))->trigger();
        EXPECT_EQ(ran, QStringList{QStringLiteral("ID_保存")});
        EXPECT_TRUE(ui::script::prompts().empty());
        EXPECT_EQ(cell(2, 2), QStringLiteral("旧小郡市"));
    }
    // An unknown code typed is held where its row goes.
    typeInCell(2, QStringLiteral("999"));
    ASSERT_TRUE(column->Holding());
    grid->SetRow(1);
    grid->Action(grid::kActionInsertRow);
    ASSERT_EQ(cell(1, 3), QStringLiteral("999"));
    ui::script::reset();
    EXPECT_FALSE(kelst::SettleFields(window));
    EXPECT_EQ(boxes(kUnknown999), 1);
    EXPECT_EQ(grid->ActiveRow(), 3);
}

// A list whose window writes only some rows (the marked ones) holds only those.
TEST_F(CodeColumnTest, AStrictColumnHoldsOnlyTheRowsItsWindowWrites)
{
    grid->SetText(1, 2, vb::Variant(999.0));
    make(kl_mst::CodeColumn::Mode::Strict);
    // The user names the stored code: the row is the user's now.
    grid->setFocus();
    grid->userMoveTo(2, 2);
    grid->userEdit(QStringLiteral("旧市"));
    grid->userMoveTo(3, 2);
    bool rowTwoWritten = false;
    column->SetRowsHeld([&rowTwoWritten](int row) { return row != 2 || rowTwoWritten; });
    action(QStringLiteral("ID_保存"))->trigger();
    EXPECT_EQ(ran, QStringList{QStringLiteral("ID_保存")});
    EXPECT_TRUE(ui::script::prompts().empty());
    rowTwoWritten = true;
    action(QStringLiteral("ID_保存"))->trigger();
    EXPECT_EQ(ran, QStringList{QStringLiteral("ID_保存")});
    EXPECT_EQ(boxes(kUnknown999), 1);
}

// Codes read from stored rows and about to be written on: each with its stored name is
// the master's pair, or a box names the first that is not.
TEST_F(CodeFieldTest, StoredPairsAgreeOnlyWithTheMastersNames)
{
    delete field;
    field = nullptr;
    const QString master = kl_mst::CodeMasterOf(kl_mst::CodeKind::Municipality);
    const QString stop = QStringLiteral("\r\n処理を中止しました。");
    const struct Case {
        const char* what;
        std::vector<std::pair<double, QString>> pairs;
        QString said;
    } cases[] = {
        {"the master's pairs",
         {{216, QStringLiteral("小郡市")}, {0, QString()}, {383, QStringLiteral("東牟婁郡那智勝浦町 ")}},
         QString()},
        {"a code the master lacks",
         {{216, QStringLiteral("小郡市")}, {999, QStringLiteral("佐賀市")}},
         kUnknown999 + stop},
        {"another name",
         {{216, QStringLiteral("久留米市")}},
         QStringLiteral(
             "市区町村コード「216」と名称「久留米市」が市区町村マスタと一致しません（市区町村マスタの名称は「小郡市」）。") +
             stop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::script::reset();
        EXPECT_EQ(kl_mst::StoredPairsAgree(kl_mst::CodeKind::Municipality, master, c.pairs), c.said.isEmpty());
        EXPECT_EQ(ui::script::prompts(), c.said.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.said});
    }
    // Without the master there is nothing to hold them against.
    EXPECT_TRUE(kl_mst::StoredPairsAgree(kl_mst::CodeKind::Municipality, master + QStringLiteral(".gone"),
                                         {{999, QStringLiteral("佐賀市")}}));
}

}  // namespace

}  // namespace code_field_test
