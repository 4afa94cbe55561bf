// The grid control on its own: what the user does (moving, Enter, typing, clicking)
// and the events windows see; bulk settings; block actions.

#include "platform/grid/spread_grid.h"
#include "grid_cells.h"
#include "key_events.h"
#include "test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>
#include <utility>
#include <vector>

namespace spread_grid_test {

namespace {

using grid::SpreadGrid;

class SpreadGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g.resize(800, 400);
        g.SetMaxCols(6);
        g.SetMaxRows(6);
        g.show();
    }
    void press(int key, const QString& text = QString())
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&g, &e);
    }
    void activate(int c, int r)
    {
        g.SetCol(c);
        g.SetRow(r);
        g.Action(grid::kActionActiveCell);
    }
    SpreadGrid g;
};

TEST_F(SpreadGridTest, EnterMovesByTheEnterActionUnlessTheWindowTakesIt)
{
    struct Case {
        int action, col, row;
    };
    for (const Case c : {Case{grid::kEnterNone, 3, 3}, Case{grid::kEnterUp, 3, 2}, Case{grid::kEnterDown, 3, 4},
                         Case{grid::kEnterLeft, 2, 3}, Case{grid::kEnterRight, 4, 3}}) {
        activate(3, 3);
        g.SetEditEnterAction(c.action);
        press(Qt::Key_Return, "\r");
        EXPECT_EQ(g.ActiveCol(), c.col) << c.action;
        EXPECT_EQ(g.ActiveRow(), c.row) << c.action;
    }
    // Hidden columns are stepped over.
    g.SetCol(4);
    g.SetColHidden(true);
    activate(3, 3);
    g.SetEditEnterAction(grid::kEnterRight);
    press(Qt::Key_Return, "\r");
    EXPECT_EQ(g.ActiveCol(), 5);

    // A window that takes Enter over: no move.
    int seen = -1;
    auto conn = QObject::connect(&g, &SpreadGrid::KeyPress, [&](int& k) {
        seen = k;
        if (k == 13) k = 0;
    });
    activate(3, 3);
    press(Qt::Key_Return, "\r");
    EXPECT_EQ(seen, 13);
    EXPECT_EQ(g.ActiveCol(), 3);
    QObject::disconnect(conn);
}

TEST_F(SpreadGridTest, LeaveCellCanKeepTheUserInPlace)
{
    activate(2, 2);
    std::vector<std::array<int, 4>> leaves;
    int rowLeaves = 0;
    bool refuse = true;
    QObject::connect(&g, &SpreadGrid::LeaveCell, [&](int c, int r, int nc, int nr, bool& cancel) {
        leaves.push_back({c, r, nc, nr});
        cancel = refuse;
    });
    QObject::connect(&g, &SpreadGrid::LeaveRow, [&](int, int, bool&) { ++rowLeaves; });
    press(Qt::Key_Down);
    EXPECT_EQ(g.ActiveRow(), 2);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0], (std::array<int, 4>{2, 2, 2, 3}));
    EXPECT_EQ(rowLeaves, 0);
    refuse = false;
    press(Qt::Key_Down);
    EXPECT_EQ(g.ActiveRow(), 3);
    EXPECT_EQ(rowLeaves, 1);
    press(Qt::Key_Right);
    EXPECT_EQ(g.ActiveCol(), 3);
    EXPECT_EQ(rowLeaves, 1);
    // Moves by the program raise nothing.
    activate(5, 5);
    EXPECT_EQ(leaves.size(), 3u);
}

TEST_F(SpreadGridTest, TypingRespectsTypeLimitsAndLocks)
{
    int changes = 0;
    QObject::connect(&g, &SpreadGrid::Change, [&](int c, int r) {
        ++changes;
        EXPECT_EQ(c, g.ActiveCol());
        EXPECT_EQ(r, g.ActiveRow());
    });
    g.SetCol(1);
    g.SetRow(-1);
    g.SetEditMaxLength(3);
    g.SetCol(2);
    g.SetCellType(grid::kTypeNumber);
    g.SetNumberMax("99");
    g.SetNumberMin("0");
    g.SetCol(3);
    g.SetLock(true);

    activate(1, 1);
    EXPECT_TRUE(g.userEdit("abcdef"));
    EXPECT_EQ(g.model()->raw(1, 1), "abc");
    activate(2, 1);
    EXPECT_TRUE(g.userEdit("42"));
    EXPECT_FALSE(g.userEdit("100"));
    EXPECT_FALSE(g.userEdit("-1"));
    EXPECT_FALSE(g.userEdit("abc"));
    EXPECT_EQ(g.model()->raw(2, 1), "42");
    // Dates take the cell's form and stay within its range.
    g.SetCol(4);
    g.SetRow(-1);
    g.SetCellType(grid::kTypeDate);
    g.SetDateMin("19120729");
    g.SetDateMax("20871231");
    activate(4, 1);
    EXPECT_TRUE(g.userEdit("20260401"));
    EXPECT_EQ(g.model()->raw(4, 1), "2026/04/01");
    EXPECT_TRUE(g.userEdit("2026-4-2"));
    EXPECT_EQ(g.model()->raw(4, 1), "2026/04/02");
    EXPECT_FALSE(g.userEdit("1912/07/28"));
    EXPECT_FALSE(g.userEdit("2088/01/01"));
    EXPECT_FALSE(g.userEdit("2026/02/30"));
    EXPECT_EQ(g.model()->raw(4, 1), "2026/04/02");
    changes -= 2;
    activate(3, 1);
    EXPECT_FALSE(g.userEdit("x"));
    EXPECT_EQ(g.model()->raw(3, 1), "");
    EXPECT_EQ(changes, 2);

    // Typing a character into the active cell opens the editor with it.
    activate(1, 2);
    press(Qt::Key_A, "a");
    EXPECT_TRUE(g.isEditing());
    press(Qt::Key_Return, "\r");
    EXPECT_FALSE(g.isEditing());
    EXPECT_EQ(g.model()->raw(1, 2), "a");
}

// A tool bar takes no focus: its command still finds what was typed into the cell
// being edited, because a press outside the grid ends the edit first. A press inside
// the grid's own editor does not.
TEST(SpreadGridEditing, APressOutsideTheGridEndsTheEditBeforeTheCommandRuns)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new QToolBar(&window);
    auto* g = new SpreadGrid(&window);
    layout->addWidget(bar);
    layout->addWidget(g);
    g->SetMaxCols(3);
    g->SetMaxRows(3);
    QString seen;
    QAction* back = bar->addAction(QStringLiteral("戻る"));
    QObject::connect(back, &QAction::triggered, [&] { seen = g->model()->raw(2, 2); });
    window.resize(600, 300);
    window.show();
    g->setFocus();
    g->SetCol(2);
    g->SetRow(2);
    g->Action(grid::kActionActiveCell);

    const auto typeInto = [&](const QString& text) {
        for (const QChar ch : text) {
            QKeyEvent e(QEvent::KeyPress, ch.unicode(), Qt::NoModifier, QString(ch));
            QApplication::sendEvent(g->isEditing() ? static_cast<QWidget*>(g->findChild<QLineEdit*>()) : g, &e);
        }
    };
    const auto click = [](QWidget* w) {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    };

    typeInto(QStringLiteral("107"));
    ASSERT_TRUE(g->isEditing());
    // A click into the editor keeps editing.
    click(g->findChild<QLineEdit*>());
    EXPECT_TRUE(g->isEditing());
    click(bar->widgetForAction(back));
    EXPECT_FALSE(g->isEditing());
    EXPECT_EQ(seen, QStringLiteral("107"));
    EXPECT_EQ(g->model()->raw(2, 2), QStringLiteral("107"));
}

TEST_F(SpreadGridTest, CheckAndButtonCellsAnswerClicks)
{
    g.SetCol(1);
    g.SetRow(-1);
    g.SetCellType(grid::kTypeCheck);
    g.SetCol(2);
    g.SetCellType(grid::kTypeButton);
    g.SetButtonText("表示");
    std::vector<std::array<int, 3>> clicks;
    int changes = 0;
    QObject::connect(&g, &SpreadGrid::ButtonClicked, [&](int c, int r, int down) { clicks.push_back({c, r, down}); });
    QObject::connect(&g, &SpreadGrid::Change, [&](int, int) { ++changes; });
    g.userClickCell(1, 4);
    EXPECT_EQ(g.model()->raw(1, 4), "1");
    g.userClickCell(1, 4);
    EXPECT_EQ(g.model()->raw(1, 4), "0");
    g.userClickCell(2, 5);
    EXPECT_EQ((clicks), (std::vector<std::array<int, 3>>{{1, 4, 1}, {1, 4, 0}, {2, 5, 1}}));
    EXPECT_EQ(changes, 2);
    // A locked check box does not change.
    g.SetCol(1);
    g.SetRow(3);
    g.SetLock(true);
    g.userClickCell(1, 3);
    EXPECT_EQ(g.model()->raw(1, 3), "");
}

TEST_F(SpreadGridTest, ColumnSettingsReachRowsAddedLater)
{
    g.SetCol(3);
    g.SetRow(-1);
    g.SetCellType(grid::kTypeFloat);
    g.SetNumberDecimalPlaces(1);
    g.SetNumberSeparator(true);
    g.SetBackColor(0x00FFFF);
    g.SetMaxRows(30000);
    g.SetCol(3);
    g.SetRow(29999);
    EXPECT_EQ(g.CellType(), grid::kTypeFloat);
    EXPECT_EQ(g.BackColor(), 0x00FFFFu);
    g.SetText("1234567.25");
    EXPECT_EQ(g.Text(), "1,234,567.3");
    EXPECT_EQ(g.Value(), "1234567.3");
    EXPECT_EQ(g.DataRowCnt(), 29999);
    // The header row keeps its own look.
    EXPECT_EQ(g.model()->style(3, 0).type, grid::kTypeStatic);
    // Inserting within the count keeps it.
    g.SetRow(2);
    g.Action(grid::kActionInsertRow);
    EXPECT_EQ(g.MaxRows(), 30000);
    EXPECT_EQ(g.model()->raw(3, 30000), "1234567.3");
    g.SetRow(2);
    g.Action(grid::kActionDeleteRow);
    EXPECT_EQ(g.model()->raw(3, 29999), "1234567.3");
}

// A whole row of values stores every cell as SetText stores it alone: numbers in
// their column's places without trailing zeros, Null as an empty cell, dates in the
// column's form, texts as they are.
TEST_F(SpreadGridTest, RowOfValuesStoresEachCellAsSetTextDoes)
{
    const int types[] = {grid::kTypeFloat, grid::kTypeNumber, grid::kTypeEdit,
                         grid::kTypeDate,  grid::kTypeFloat,  grid::kTypeFloat};
    const int places[] = {2, 0, 0, 0, 15, 3};
    for (int c = 1; c <= 6; ++c) {
        g.SetCol(c);
        g.SetRow(-1);
        g.SetCellType(types[c - 1]);
        if (types[c - 1] == grid::kTypeFloat || types[c - 1] == grid::kTypeNumber)
            g.SetNumberDecimalPlaces(places[c - 1]);
    }
    struct Case {
        std::vector<vb::Variant> values;
        QStringList want;  // empty: only the same as cell by cell
    };
    const vb::Variant null{vb::NullValue{}};
    const Case cases[] = {
        {{1234.567, -1.5, "東京", "2024/1/5", 0.1, -0.0004}, {"1234.57", "-2", "東京", "2024/01/05", "0.1", "0"}},
        {{null, null, null, null, null, null}, {"", "", "", "", "", ""}},
        {{std::int32_t(-70), std::int16_t(12), 3.25, "不明", -0.0, 123456789012.345},
         {"-70", "12", "3.25", "不明", "0", "123456789012.345"}},
        {{"1,234.5", "x", vb::Variant(), "20240229", 1e17, -99999999.5},
         {"1234.5", "", "", "2024/02/29", "", "-99999999.5"}},
        {{1e17, 1e300, 7.0, 2.5, 12345.678, 0.25}, {"100000000000000000", "", "7", "2.5", "", "0.25"}},
    };
    g.SetMaxRows(2);
    for (const Case& k : cases) {
        g.SetRowValues(1, k.values);
        for (int c = 1; c <= 6; ++c) ASSERT_TRUE(g.SetText(c, 2, k.values[size_t(c - 1)]));
        for (int c = 1; c <= 6; ++c) {
            EXPECT_EQ(g.model()->raw(c, 1), g.model()->raw(c, 2)) << c;
            if (!k.want[c - 1].isEmpty() || k.values[size_t(c - 1)].isNull()) {
                EXPECT_EQ(g.model()->raw(c, 1), k.want[c - 1]) << c;
            }
        }
    }
    // Values past the last column are left out; rows outside the grid are not written.
    g.SetRowValues(1, std::vector<vb::Variant>(8, vb::Variant(5.0)));
    EXPECT_EQ(g.model()->raw(6, 1), "5");
    g.SetRowValues(3, {vb::Variant(1.0)});
    EXPECT_EQ(g.MaxRows(), 2);
}

// A column may sort by another text than it shows: the sort compares that text, rows
// move whole, the shown texts stay the cells', and without the text the column sorts
// by what it shows again.
TEST_F(SpreadGridTest, AColumnSortsByTheTextGivenForItAndShowsItsOwn)
{
    const QStringList shown = {"k2", "k3", "k1", ""};
    const QStringList order = {"b", "c", "a", ""};
    for (int r = 1; r <= 4; ++r) {
        g.SetText(1, r, shown[r - 1]);
        g.SetText(2, r, order[r - 1]);
    }
    g.SetColSortText(
        1, [this](int row) { return g.model()->raw(2, row) == u"c" ? QStringLiteral("0") : g.model()->raw(2, row); });
    g.SetCol(-1);
    g.SetCol2(-1);
    g.SetRow(1);
    g.SetRow2(4);
    g.ClearSortKeys();
    g.SetSortKey(1, 1);
    g.SetSortKeyOrder(1, 1);
    g.Action(grid::kActionSort);
    QStringList got;
    for (int r = 1; r <= 4; ++r) got << g.model()->raw(1, r) + u'|' + g.model()->raw(2, r);
    // "0" before "a" before "b"; the row whose text is empty goes last.
    EXPECT_EQ(got, (QStringList{"k3|c", "k1|a", "k2|b", "|"}));

    g.SetColSortText(1, {});
    g.Action(grid::kActionSort);
    got.clear();
    for (int r = 1; r <= 4; ++r) got << g.model()->raw(1, r);
    EXPECT_EQ(got, (QStringList{"k1", "k2", "k3", ""}));
}

TEST_F(SpreadGridTest, SortCopyAndClipboardBlocks)
{
    const QStringList a = {"3", "1", "", "2", "1", "10"};
    const QStringList b = {"x", "b", "z", "y", "a", "w"};
    g.SetCol(1);
    g.SetRow(-1);
    g.SetCellType(grid::kTypeNumber);
    for (int r = 1; r <= 6; ++r) {
        g.SetText(1, r, a[r - 1]);
        g.SetText(2, r, b[r - 1]);
    }
    g.SetCol(-1);
    g.SetCol2(-1);
    g.SetRow(1);
    g.SetRow2(6);
    g.SetSortKey(1, 1);
    g.SetSortKeyOrder(1, 2);  // descending by number, empty last
    g.SetSortKey(2, 2);
    g.SetSortKeyOrder(2, 1);
    g.Action(grid::kActionSort);
    QStringList got;
    for (int r = 1; r <= 6; ++r) got << g.model()->raw(1, r) + g.model()->raw(2, r);
    EXPECT_EQ(got, (QStringList{"10w", "3x", "2y", "1a", "1b", "z"}));

    // Copy a block to another place.
    g.SetCol(1);
    g.SetCol2(2);
    g.SetRow(1);
    g.SetRow2(2);
    g.SetDestCol(4);
    g.SetDestRow(5);
    g.Action(grid::kActionCopyBlock);
    EXPECT_EQ(g.model()->raw(4, 5), "10");
    EXPECT_EQ(g.model()->raw(5, 6), "x");
    EXPECT_EQ(g.model()->style(4, 5).type, grid::kTypeNumber);

    // Move a block down by one row: the overlap keeps the moved texts, the
    // uncovered source row is blank.
    g.SetCol(4);
    g.SetCol2(5);
    g.SetRow(5);
    g.SetRow2(6);
    g.SetDestCol(4);
    g.SetDestRow(4);
    g.Action(grid::kActionMoveBlock);
    EXPECT_EQ(g.model()->raw(4, 4), "10");
    EXPECT_EQ(g.model()->raw(5, 5), "x");
    EXPECT_EQ(g.model()->raw(4, 6), "");
    EXPECT_EQ(g.model()->style(4, 6).type, grid::kTypeEdit);

    // Clipboard copy of a selected block and paste elsewhere by the program, into
    // locked cells too; texts with tabs and line breaks survive.
    g.SetCol(1);
    g.SetCol2(2);
    g.SetRow(1);
    g.SetRow2(2);
    g.Action(grid::kActionSelectBlock);
    g.Action(grid::kActionClipboardCopy);
    EXPECT_EQ(QApplication::clipboard()->text(), "10\tw\r\n3\tx\r\n");
    g.SetCol(6);
    g.SetRow(2);
    g.SetLock(true);
    g.SetCol(5);
    g.SetCol2(6);
    g.SetRow(1);
    g.SetRow2(2);
    g.Action(grid::kActionSelectBlock);
    g.Action(grid::kActionClipboardPaste);
    EXPECT_EQ(g.model()->raw(5, 1), "10");
    EXPECT_EQ(g.model()->raw(6, 1), "w");
    EXPECT_EQ(g.model()->raw(6, 2), "x");
    g.SetText(2, 1, vb::Variant(QStringLiteral("一行目\r\n\"二\"\t行目")));
    g.SetCol(2);
    g.SetCol2(2);
    g.SetRow(1);
    g.SetRow2(1);
    g.Action(grid::kActionSelectBlock);
    g.Action(grid::kActionClipboardCopy);
    g.SetCol(3);
    g.SetCol2(3);
    g.Action(grid::kActionSelectBlock);
    g.Action(grid::kActionClipboardPaste);
    EXPECT_EQ(g.model()->raw(3, 1), QStringLiteral("一行目\r\n\"二\"\t行目"));
    EXPECT_EQ(g.model()->raw(3, 2), "");
    // The user cannot paste into a locked cell.
    g.SetCol(3);
    g.SetRow(3);
    g.SetLock(true);
    QApplication::clipboard()->setText("typed\r\n");
    g.SetCol(1);
    g.SetRow(1);
    g.Action(grid::kActionSelectBlock);  // a one-cell selection
    g.SetCol(3);
    g.SetRow(3);
    g.SetCol2(3);
    g.SetRow2(3);
    g.Action(grid::kActionSelectBlock);
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(&g, &paste);
    EXPECT_EQ(g.model()->raw(3, 3), "");

    // Clear the block's text.
    g.SetCol(5);
    g.SetCol2(6);
    g.SetRow(1);
    g.SetRow2(2);
    g.SetBlockMode(true);
    g.Action(grid::kActionClearText);
    g.SetBlockMode(false);
    EXPECT_EQ(g.model()->raw(5, 1), "");
    EXPECT_EQ(g.model()->raw(1, 1), "10");
}

TEST_F(SpreadGridTest, MouseModesAndPermanentEditing)
{
    auto mouse = [&](QEvent::Type type, Qt::MouseButton button, int c, int r, Qt::KeyboardModifiers mods = {}) {
        const QPointF at = g.cellRect(c, r).center();
        QMouseEvent e(type, at, g.viewport()->mapToGlobal(at), button, button, mods);
        QApplication::sendEvent(g.viewport(), &e);
    };
    std::vector<std::array<int, 3>> rights;
    std::vector<std::pair<int, int>> doubles;
    QObject::connect(&g, &SpreadGrid::RightClick, [&](int kind, int c, int r, int, int) {
        rights.push_back({kind, c, r});
    });
    QObject::connect(&g, &SpreadGrid::DblClick, [&](int c, int r) { doubles.emplace_back(c, r); });

    mouse(QEvent::MouseButtonPress, Qt::RightButton, 3, 2);
    mouse(QEvent::MouseButtonRelease, Qt::RightButton, 3, 2);
    EXPECT_EQ(rights, (std::vector<std::array<int, 3>>{{1, 3, 2}, {2, 3, 2}}));
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, 2, 4);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, 2, 4);
    mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, 2, 4);
    EXPECT_EQ(doubles, (std::vector<std::pair<int, int>>{{2, 4}}));
    EXPECT_EQ(g.ActiveCol(), 2);
    EXPECT_EQ(g.ActiveRow(), 4);
    EXPECT_TRUE(g.isEditing());  // a double-click opens the editor
    press(Qt::Key_Escape);
    EXPECT_FALSE(g.isEditing());

    // Several rows chosen with Ctrl and Shift; the choice survives a mode switch.
    g.SetOperationMode(grid::kModeMultiSelect);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, 1, 2);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, 1, 4, Qt::ShiftModifier);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, 1, 6, Qt::ControlModifier);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, 1, 3, Qt::ControlModifier);
    EXPECT_EQ(g.SelectedRows(), (QList<int>{2, 4, 6}));
    g.SetOperationMode(grid::kModeNormal);
    g.SetOperationMode(grid::kModeMultiSelect);
    EXPECT_EQ(g.SelectedRows(), (QList<int>{2, 4, 6}));
    // No typing in the selection and row-highlight modes.
    activate(1, 1);
    EXPECT_FALSE(g.userEdit("x"));
    g.SetOperationMode(grid::kModeRowHighlight);
    EXPECT_FALSE(g.userEdit("x"));

    // Permanent editing: every cell entered is open for typing.
    g.SetOperationMode(grid::kModeNormal);
    g.SetEditModePermanent(true);
    press(Qt::Key_Down);
    EXPECT_TRUE(g.isEditing());
    g.SetEditModePermanent(false);
    EXPECT_FALSE(g.isEditing());
}

}  // namespace

namespace {

// A cell the user changed keeps that mark with its row until the program writes it or
// sets the rows anew; the program's own writes never mark a cell.
TEST_F(SpreadGridTest, ACellTheUserChangedIsKnownUntilTheProgramWritesItOrItsRowGoes)
{
    auto userTypes = [this](int c, int r, const QString& text) {
        activate(c, r);
        ASSERT_TRUE(g.userEdit(text));
    };
    g.SetText(1, 1, QStringLiteral("stored"));
    EXPECT_FALSE(g.UserChanged(1, 1));
    userTypes(1, 2, QStringLiteral("typed"));
    userTypes(2, 3, QStringLiteral("b"));
    userTypes(2, 4, QStringLiteral("c"));
    EXPECT_TRUE(g.UserChanged(1, 2));
    EXPECT_FALSE(g.UserChanged(2, 2));
    // Typing what the cell holds is the user's too (a code typed again is looked up).
    userTypes(1, 1, QStringLiteral("stored"));
    EXPECT_TRUE(g.UserChanged(1, 1));
    g.SetText(1, 1, QStringLiteral("stored"));

    // The program writing the cell, the same text too, or clearing it: the program's.
    g.SetText(1, 2, QStringLiteral("typed"));
    EXPECT_FALSE(g.UserChanged(1, 2));
    g.SetCol(2);
    g.SetRow(4);
    g.Action(grid::kActionClearText);
    EXPECT_FALSE(g.UserChanged(2, 4));

    // The mark goes with its row: a row inserted above it, then one deleted.
    activate(1, 1);
    g.Action(grid::kActionInsertRow);
    EXPECT_FALSE(g.UserChanged(2, 3));
    EXPECT_TRUE(g.UserChanged(2, 4));
    activate(1, 2);
    g.Action(grid::kActionDeleteRow);
    EXPECT_TRUE(g.UserChanged(2, 3));

    // Rows sorted whole carry it; a paste of the user's marks what it changed.
    g.SetText(1, 3, QStringLiteral("1"));
    g.SetText(1, 4, QStringLiteral("0"));
    g.SetCol(-1);
    g.SetCol2(-1);
    g.SetRow(3);
    g.SetRow2(4);
    g.SetSortKey(1, 1);
    g.SetSortKeyOrder(1, 1);
    g.Action(grid::kActionSort);
    EXPECT_EQ(g.model()->raw(2, 4), QStringLiteral("b"));
    EXPECT_TRUE(g.UserChanged(2, 4));
    EXPECT_FALSE(g.UserChanged(2, 3));
    activate(3, 5);
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    QKeyEvent ctrlV(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QApplication::sendEvent(&g, &ctrlV);
    EXPECT_EQ(g.model()->raw(3, 5), QStringLiteral("pasted"));
    EXPECT_TRUE(g.UserChanged(3, 5));

    // Rows set anew (a window loading other rows) keep no mark.
    g.SetMaxRows(0);
    g.SetMaxRows(6);
    for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 6; ++c) EXPECT_FALSE(g.UserChanged(c, r)) << c << "," << r;
}

// What the user does to a cell that holds a text, as keys and clicks reach the grid: a
// commit of an editor the user typed into is a change of the user's, the cell's own text
// typed again as well; an editor opened and left untouched, or given up, is none.
TEST_F(SpreadGridTest, AnEditorTypedIntoIsTheUsersChangeEvenWhenItsTextIsTheCells)
{
    // Keys go where the user's go: into the cell's open editor, else to the grid.
    auto target = [this]() -> QWidget* {
        for (QLineEdit* ed : g.findChildren<QLineEdit*>())
            if (ed->isVisible()) return ed;
        return &g;
    };
    auto typeKeys = [&](const QString& text) {
        for (QChar ch : text) testsupport::sendKeyTo(target(), Qt::Key_0 + ch.digitValue(), QString(ch));
    };
    auto keyToFocus = [&](int key, const QString& text = QString()) { testsupport::sendKeyTo(target(), key, text); };
    struct Case {
        const char* act;
        std::function<void()> run;
        QString after;
        bool changed;
    };
    const std::vector<Case> cases = {
        {"the same text typed, Enter",
         [&] {
             typeKeys(QStringLiteral("216"));
             keyToFocus(Qt::Key_Return, "\r");
         },
         QStringLiteral("216"), true},
        {"the same text typed, Tab",
         [&] {
             typeKeys(QStringLiteral("216"));
             keyToFocus(Qt::Key_Tab);
         },
         QStringLiteral("216"), true},
        {"another text typed, Enter",
         [&] {
             typeKeys(QStringLiteral("219"));
             keyToFocus(Qt::Key_Return, "\r");
         },
         QStringLiteral("219"), true},
        {"F2, its last digit typed again, Enter",
         [&] {
             keyToFocus(Qt::Key_F2);
             keyToFocus(Qt::Key_End);
             keyToFocus(Qt::Key_Backspace);
             typeKeys(QStringLiteral("6"));
             keyToFocus(Qt::Key_Return, "\r");
         },
         QStringLiteral("216"), true},
        {"F2 then Enter",
         [&] {
             keyToFocus(Qt::Key_F2);
             keyToFocus(Qt::Key_Return, "\r");
         },
         QStringLiteral("216"), false},
        {"F2 then Esc",
         [&] {
             keyToFocus(Qt::Key_F2);
             keyToFocus(Qt::Key_Escape);
         },
         QStringLiteral("216"), false},
        {"the same text typed, Esc",
         [&] {
             typeKeys(QStringLiteral("216"));
             keyToFocus(Qt::Key_Escape);
         },
         QStringLiteral("216"), false},
        {"a double click then Enter",
         [&] {
             testsupport::doubleClickCell(g, 2, 2);
             keyToFocus(Qt::Key_Return, "\r");
         },
         QStringLiteral("216"), false},
        {"Enter alone", [&] { keyToFocus(Qt::Key_Return, "\r"); }, QStringLiteral("216"), false},
    };
    g.SetEditEnterAction(grid::kEnterDown);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.act);
        g.SetText(2, 2, QStringLiteral("216"));
        activate(2, 2);
        g.setFocus();
        std::vector<std::pair<int, int>> changes;
        const auto conn =
            QObject::connect(&g, &SpreadGrid::Change, [&](int col, int row) { changes.emplace_back(col, row); });
        c.run();
        QObject::disconnect(conn);
        EXPECT_FALSE(g.isEditing());
        EXPECT_EQ(g.model()->raw(2, 2), c.after);
        EXPECT_EQ(g.UserChanged(2, 2), c.changed);
        const std::vector<std::pair<int, int>> told =
            c.changed ? std::vector<std::pair<int, int>>{{2, 2}} : std::vector<std::pair<int, int>>{};
        EXPECT_EQ(changes, told);
    }
}

TEST_F(SpreadGridTest, NumberCellsAlignRightUnlessToldOtherwise)
{
    struct Case {
        int type;
        int align;
    } cases[] = {{grid::kTypeNumber, 1}, {grid::kTypeFloat, 1}, {grid::kTypeEdit, 0}, {grid::kTypeStatic, 0}};
    int col = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        g.SetCol(col++);
        g.SetRow(-1);
        g.SetCellType(c.type);
        g.SetRow(3);
        EXPECT_EQ(g.HAlign(), c.align);
    }
    // An alignment set after the type decides.
    g.SetCol(1);
    g.SetRow(-1);
    g.SetHAlign(2);
    g.SetRow(3);
    EXPECT_EQ(g.HAlign(), 2);
}

// The focus comes back to the grid when its window is active again after a message
// box: that is no new entry, and GotFocus stays silent.
TEST_F(SpreadGridTest, GotFocusOncePerEntry)
{
    int got = 0;
    QObject::connect(&g, &SpreadGrid::GotFocus, [&] { ++got; });
    auto send = [&](QEvent::Type type, Qt::FocusReason reason) {
        QFocusEvent e(type, reason);
        QApplication::sendEvent(&g, &e);
    };
    send(QEvent::FocusIn, Qt::TabFocusReason);
    send(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    send(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    EXPECT_EQ(got, 1);
    send(QEvent::FocusOut, Qt::TabFocusReason);
    send(QEvent::FocusIn, Qt::BacktabFocusReason);
    EXPECT_EQ(got, 2);
}

// Advance tells when a one-step key move runs off the grid's edge, with its
// direction; moves inside the grid and page jumps say nothing.
TEST_F(SpreadGridTest, AdvanceWhenAKeyMoveRunsOffTheEdge)
{
    std::vector<bool> advances;
    QObject::connect(&g, &SpreadGrid::Advance, [&](bool next) { advances.push_back(next); });
    activate(3, 3);
    press(Qt::Key_Down);
    press(Qt::Key_Tab);
    EXPECT_TRUE(advances.empty());
    activate(6, 6);
    press(Qt::Key_Down);
    press(Qt::Key_Tab);
    press(Qt::Key_PageDown);
    EXPECT_EQ(advances, (std::vector<bool>{true, true}));
    EXPECT_EQ(g.ActiveCol(), 6);
    EXPECT_EQ(g.ActiveRow(), 6);
    advances.clear();
    activate(1, 1);
    press(Qt::Key_Up);
    press(Qt::Key_Left);
    EXPECT_EQ(advances, (std::vector<bool>{false, false}));
}

}  // namespace

namespace {

// A drag over cells selects a block and reports it once, ordered, when the button
// goes up; a plain click reports nothing; ClearSelection forgets the block.
TEST_F(SpreadGridTest, DraggedBlockIsReportedAndCanBeCleared)
{
    auto mouse = [&](QEvent::Type type, int c, int r) {
        const QPointF at = g.cellRect(c, r).center();
        QMouseEvent e(type, at, g.viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
        QApplication::sendEvent(g.viewport(), &e);
    };
    std::vector<std::array<int, 4>> blocks;
    QObject::connect(&g, &SpreadGrid::BlockSelected, [&](int c, int r, int c2, int r2) {
        blocks.push_back({c, r, c2, r2});
    });
    EXPECT_EQ(g.SelectedBlockCount(), 0);
    mouse(QEvent::MouseButtonPress, 3, 5);
    mouse(QEvent::MouseMove, 2, 3);
    mouse(QEvent::MouseButtonRelease, 2, 3);
    EXPECT_EQ(blocks, (std::vector<std::array<int, 4>>{{2, 3, 3, 5}}));
    EXPECT_EQ(g.SelectedBlockCount(), 1);
    g.ClearSelection();
    EXPECT_EQ(g.SelectedBlockCount(), 0);

    mouse(QEvent::MouseButtonPress, 4, 4);
    mouse(QEvent::MouseButtonRelease, 4, 4);
    EXPECT_EQ(blocks.size(), 1u);
    EXPECT_EQ(g.SelectedBlockCount(), 0);
}

}  // namespace

namespace {

TEST_F(SpreadGridTest, MouseUpReportsButtonAndShiftStateAfterTheClickHasMoved)
{
    auto mouse = [&](QEvent::Type type, Qt::MouseButton button, int c, int r, Qt::KeyboardModifiers mods) {
        const QPointF at = g.cellRect(c, r).center();
        QMouseEvent e(type, at, g.viewport()->mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, mods);
        QApplication::sendEvent(g.viewport(), &e);
    };
    struct Up {
        int button, shift, activeCol, activeRow;
        bool operator==(const Up&) const = default;
    };
    std::vector<Up> ups;
    QObject::connect(&g, &SpreadGrid::MouseUp, [&](int button, int shift, int x, int y) {
        int c = 0, r = 0;
        ASSERT_TRUE(g.cellAt(QPoint(x, y), &c, &r));
        ups.push_back({button, shift, g.ActiveCol(), g.ActiveRow()});
    });
    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers mods;
        int col, row;
        Up expected;
    };
    const Case cases[] = {
        {Qt::LeftButton, Qt::NoModifier, 2, 3, {1, 0, 2, 3}},
        {Qt::LeftButton, Qt::ShiftModifier, 2, 5, {1, 1, 2, 5}},
        {Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, 3, 5, {1, 3, 3, 5}},
        {Qt::RightButton, Qt::AltModifier, 4, 2, {2, 4, 3, 5}},  // a right click leaves the active cell
        {Qt::MiddleButton, Qt::ControlModifier, 4, 2, {4, 2, 3, 5}},
    };
    for (const Case& c : cases) {
        ups.clear();
        mouse(QEvent::MouseButtonPress, c.button, c.col, c.row, c.mods);
        mouse(QEvent::MouseButtonRelease, c.button, c.col, c.row, c.mods);
        ASSERT_EQ(ups.size(), 1u);
        EXPECT_EQ(ups[0], c.expected) << c.col << "," << c.row;
    }
}

TEST_F(SpreadGridTest, NumberCellsRefuseLettersAsTheyAreTyped)
{
    for (int c : {2, 3}) {
        g.SetCol(c);
        g.SetRow(-1);
        g.SetCellType(c == 2 ? grid::kTypeNumber : grid::kTypeFloat);
        // The float column keeps one decimal, so "1.5" is stored as typed.
        if (c == 3) g.SetNumberDecimalPlaces(1);
    }
    struct Case {
        int col;
        const char* typed;
        const char* stored;
    } cases[] = {
        {2, "12a", "12"}, {2, "a12", "12"}, {2, "1x2y", "12"}, {2, "-5", "-5"}, {2, "5-", "5"}, {3, "1.5e", "1.5"},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        activate(c.col, ++row);
        for (QChar ch : QString::fromUtf8(c.typed)) {
            const int key = ch.isDigit() ? Qt::Key_0 + ch.digitValue()
                            : ch == u'-' ? Qt::Key_Minus
                            : ch == u'.' ? Qt::Key_Period
                                         : Qt::Key_A + (ch.toUpper().unicode() - u'A');
            QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(g.isEditing() ? static_cast<QWidget*>(g.findChild<QLineEdit*>()) : &g, &e);
        }
        ASSERT_TRUE(g.isEditing());
        EXPECT_EQ(g.findChild<QLineEdit*>()->text(), QString::fromUtf8(c.stored));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(g.findChild<QLineEdit*>(), &enter);
        EXPECT_FALSE(g.isEditing());
        double v = 0;
        EXPECT_TRUE(grid::parseNumber(g.model()->style(c.col, row), g.model()->raw(c.col, row), &v));
        EXPECT_DOUBLE_EQ(v, QString::fromUtf8(c.stored).toDouble());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A letter alone opens no editor in a number cell; an edit cell takes it.
    activate(2, 6);
    press(Qt::Key_Q, "q");
    EXPECT_FALSE(g.isEditing());
    activate(1, 6);
    press(Qt::Key_Q, "q");
    EXPECT_TRUE(g.isEditing());
}

// The byte limit holds back what is typed past it, wherever the cursor stands, and
// never cuts a text that came in longer: it stays whole through an edit and can only
// get shorter.
TEST_F(SpreadGridTest, TheByteLimitRefusesTypingAndKeepsALongerStoredText)
{
    g.SetCol(1);
    g.SetRow(-1);
    g.SetEditMaxLength(10);
    struct Case {
        const char* stored;
        bool home;          // type at the start instead of the end
        const char* typed;  // characters sent as key presses
        const char* shown;  // the editor's text after them
    } cases[] = {
        {"千代田区商4", false, "a", "千代田区商4"},  // 11 bytes stored: nothing more goes in
        {"abcdefghij", true, "X", "abcdefghij"},     // full: the tail is not pushed out
        {"abcdefgh", false, "xyz", "abcdefghxy"},    // as much as fits
        {"abcdefgh", false, "あ", "abcdefghあ"},     // a full-width character takes two
        {"abcdefghi", false, "あ", "abcdefghi"},     // and does not go into one byte
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ++row;
        g.SetCol(1);
        g.SetRow(row);
        g.SetText(QString::fromUtf8(c.stored));
        activate(1, row);
        press(Qt::Key_F2);
        ASSERT_TRUE(g.isEditing());
        auto* ed = g.findChild<QLineEdit*>();
        ASSERT_NE(ed, nullptr);
        EXPECT_EQ(ed->text(), QString::fromUtf8(c.stored));
        ed->setCursorPosition(c.home ? 0 : static_cast<int>(ed->text().size()));
        for (QChar ch : QString::fromUtf8(c.typed)) {
            QKeyEvent e(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(ed, &e);
        }
        EXPECT_EQ(ed->text(), QString::fromUtf8(c.shown));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(ed, &enter);
        EXPECT_FALSE(g.isEditing());
        EXPECT_EQ(g.model()->raw(1, row), QString::fromUtf8(c.shown));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Shortened by a deletion, the longer text keeps what is left.
    activate(1, 1);
    press(Qt::Key_F2);
    auto* ed = g.findChild<QLineEdit*>();
    ASSERT_NE(ed, nullptr);
    ed->setCursorPosition(static_cast<int>(ed->text().size()));
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(ed, &back);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(ed, &enter);
    EXPECT_EQ(g.model()->raw(1, 1), QStringLiteral("千代田区商"));
}

}  // namespace

}  // namespace spread_grid_test
