// The grid wrapper over a real grid: address codes, block-mode isolation, data
// moves, hidden columns and the active cell, typed cell values.

#include "grid/ClaSpread.h"
#include "platform/vb/error.h"
#include "test_support.h"

#include <functional>
#include <set>
#include <utility>

namespace cla_spread_test {

namespace {

using Cell = std::pair<int, int>;  // column, row
// The red component sits in the low byte, as in Windows colour values, so 0x0000FF is pure red.
constexpr std::uint32_t kRed = 0x0000FF;

// Binds a wrapper to a real grid of 4 columns and 5 rows with the active cell at column 2, row 3.
// Tests act through the wrapper and mostly check against the grid's model, so an error in the
// wrapper's own reading cannot hide one in its writing. Tests that change the grid's shape in each
// case build their own pair.
class ClaSpreadTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        grid.resize(600, 300);
        grid.SetMaxCols(4);
        grid.SetMaxRows(5);
        // The wrapper has to be bound before the active cell can be moved through it.
        cla.StartObject(&grid);
        cla.MoveActiveCell(2, 3);
    }
    // Cells whose background is red.
    std::set<Cell> redCells()
    {
        std::set<Cell> out;
        // Counting from 0 takes in the heading row and column, so a colour that spills into a
        // heading is noticed too.
        for (int c = 0; c <= grid.MaxCols(); ++c)
            for (int r = 0; r <= grid.MaxRows(); ++r)
                if (grid.model()->style(c, r).backColor == kRed) out.insert({c, r});
        return out;
    }
    // Looks at the data cells only, from 1 upwards, so properties of the headings do not disturb
    // the comparison.
    std::set<Cell> cellsWhere(const std::function<bool(const grid::CellStyle&)>& pred)
    {
        std::set<Cell> out;
        for (int c = 1; c <= grid.MaxCols(); ++c)
            for (int r = 1; r <= grid.MaxRows(); ++r)
                if (pred(grid.model()->style(c, r))) out.insert({c, r});
        return out;
    }
    // The default of five rows, like the four columns in row(), matches the grid set up above and
    // has to change with it.
    static std::set<Cell> column(int c, int rows = 5)
    {
        std::set<Cell> s;
        for (int r = 1; r <= rows; ++r) s.insert({c, r});
        return s;
    }
    static std::set<Cell> row(int r, int cols = 4)
    {
        std::set<Cell> s;
        for (int c = 1; c <= cols; ++c) s.insert({c, r});
        return s;
    }

    // Declared before the wrapper, so it is destroyed after it, and the wrapper's pointer stays
    // valid for as long as the wrapper exists.
    grid::SpreadGrid grid;
    ClaSpread cla;
};

// For each axis -1 means all, -2 the active position and -3 the last one. Every case names the
// exact set of cells that must change, so a write that reaches too far fails just like one that
// misses.
TEST_F(ClaSpreadTest, AddressCodesOfCellMembers)
{
    // Active cell is column 2, row 3; the grid has 4 columns and 5 rows.
    struct Case {
        const char* what;
        int col, row;
        // Each action is paired with a test of the model that recognises its effect, so one loop
        // can serve quite different properties.
        std::function<void(ClaSpread&, int, int)> write;
        std::function<bool(const grid::CellStyle&)> written;
        std::set<Cell> expected;
    };
    auto back = [](ClaSpread& c, int col, int row) { c.SetCellBackColor(col, row, kRed); };
    auto isRed = [](const grid::CellStyle& s) { return s.backColor == kRed; };
    auto lock = [](ClaSpread& c, int col, int row) { c.SetCellLock(col, row, true); };
    auto isLocked = [](const grid::CellStyle& s) { return s.lock; };
    auto check = [](ClaSpread& c, int col, int row) { c.SetupCellTypeCheck(col, row, true); };
    auto isCheck = [](const grid::CellStyle& s) { return s.type == grid::kTypeCheck; };
    auto align = [](ClaSpread& c, int col, int row) { c.SetCellAlign(col, row, 2); };
    auto centred = [](const grid::CellStyle& s) { return s.hAlign == 2; };
    auto border = [](ClaSpread& c, int col, int row) { c.SetCellBorderColor(col, row, kRed); };
    // The colour alone is not enough: setting it must also leave the cell with a border type, so
    // both are required.
    auto bordered = [](const grid::CellStyle& s) { return s.borderColor == kRed && s.borderType != 0; };

    std::set<Cell> all;
    for (int c = 1; c <= 4; ++c)
        for (int r = 1; r <= 5; ++r) all.insert({c, r});

    // With the active cell at 2,3 and the last at 4,5 the two axes are resolved apart from each
    // other: -3,-2 becomes column 4, row 3, and -2,-3 becomes column 2, row 5.
    const std::vector<Case> cases = {
        {"back -2,-2", -2, -2, back, isRed, {{2, 3}}},
        {"back -3,-3", -3, -3, back, isRed, {{4, 5}}},
        {"back -1,2 (whole row)", -1, 2, back, isRed, row(2)},
        {"back 3,-1 (whole column)", 3, -1, back, isRed, column(3)},
        {"back -1,-1", -1, -1, back, isRed, all},
        {"back -3,-2", -3, -2, back, isRed, {{4, 3}}},
        {"lock -2,-3", -2, -3, lock, isLocked, {{2, 5}}},
        {"lock 1,-1", 1, -1, lock, isLocked, column(1)},
        {"align -3,1", -3, 1, align, centred, {{4, 1}}},
        {"border -2,-2", -2, -2, border, bordered, {{2, 3}}},
        // Set-ups resolve only -3; -2 goes to the grid as a position it ignores.
        {"setup check -3,-3", -3, -3, check, isCheck, {{4, 5}}},
        {"setup check -2,1", -2, 1, check, isCheck, {}},
        {"setup check 2,-1", 2, -1, check, isCheck, column(2)},
    };
    for (const Case& c : cases) {
        // A new grid for every case keeps the cells changed by one from being counted in the next.
        grid::SpreadGrid g;
        g.SetMaxCols(4);
        g.SetMaxRows(5);
        ClaSpread w;
        w.StartObject(&g);
        w.MoveActiveCell(2, 3);
        c.write(w, c.col, c.row);
        std::set<Cell> got;
        for (int col = 1; col <= 4; ++col)
            for (int r = 1; r <= 5; ++r)
                if (c.written(g.model()->style(col, r))) got.insert({col, r});
        EXPECT_EQ(got, c.expected) << c.what;
        // Addressing a cell must not move the active one; otherwise a following -2 would mean
        // another cell.
        EXPECT_EQ(g.ActiveCol(), 2) << c.what;
        EXPECT_EQ(g.ActiveRow(), 3) << c.what;
    }
}

TEST_F(ClaSpreadTest, AddressCodesOfValuesWidthsAndActiveCell)
{
    cla.SetCellText(-2, -2, "active");
    cla.SetCellText(-3, -3, "last");
    // Read from the model, so the codes are checked against real positions before the wrapper's
    // own reads are compared.
    EXPECT_EQ(grid.model()->raw(2, 3), "active");
    EXPECT_EQ(grid.model()->raw(4, 5), "last");
    EXPECT_EQ(cla.CellValue(-2, -2).toText(), "active");
    EXPECT_EQ(cla.CellText(-3, -3).toText(), "last");

    cla.SetColWidth(-3, 20);
    cla.SetColWidth(-2, 15);
    EXPECT_DOUBLE_EQ(grid.ColWidth(4), 20);
    EXPECT_DOUBLE_EQ(grid.ColWidth(2), 15);
    EXPECT_EQ(cla.ColWidth(-3), 20);
    // On a width -1 stands for every column, so the loop expects 7 even where 20 and 15 were set
    // just before.
    cla.SetColWidth(-1, 7);
    for (int c = 1; c <= 4; ++c) EXPECT_DOUBLE_EQ(grid.ColWidth(c), 7);
    cla.SetRowHeight(-3, 30);
    EXPECT_DOUBLE_EQ(grid.RowHeight(5), 30);
    grid.SetColWidth(1, 12.5);
    // The wrapper gives widths as whole numbers, and halves go to the even neighbour: 12.5 becomes
    // 12 and 13.5 becomes 14. Ordinary rounding would give 13 for the first.
    EXPECT_EQ(cla.ColWidth(1), 12);  // ties to even
    grid.SetColWidth(1, 13.5);
    EXPECT_EQ(cla.ColWidth(1), 14);

    cla.MoveActiveCell(-3, -3);
    EXPECT_EQ(grid.ActiveCol(), 4);
    EXPECT_EQ(grid.ActiveRow(), 5);
    // Moving along one axis must leave the other as it was: the row stays 5 here, and the column
    // stays 1 when the row is moved below.
    cla.MoveActiveCol(1);
    EXPECT_EQ(grid.ActiveCol(), 1);
    EXPECT_EQ(grid.ActiveRow(), 5);
    cla.MoveActiveRow(-3);
    cla.MoveActiveRow(2);
    EXPECT_EQ(grid.ActiveCol(), 1);
    EXPECT_EQ(grid.ActiveRow(), 2);

    // CellHidden resolves -2 and skips -4; -3 is not resolved.
    cla.MoveActiveCell(2, 3);
    // -4 leaves an axis out, so only column 2 is hidden although the active cell also has a row.
    cla.SetCellHidden(-2, -4, true);
    EXPECT_TRUE(grid.model()->colHidden(2));
    EXPECT_FALSE(grid.model()->rowHidden(3));
    cla.SetCellHidden(-4, -2, true);
    EXPECT_TRUE(grid.model()->rowHidden(3));
    // The code for the last column is not translated here, so the call has no effect on column 4.
    cla.SetCellHidden(-3, -4, true);
    EXPECT_FALSE(grid.model()->colHidden(4));
    // With both axes the read gives the row's flag.
    EXPECT_TRUE(cla.CellHidden(-4, 3));
    // Column 2 is hidden and row 4 is not, so the answer is false: when a row is given, it alone
    // decides. Naming the column with -4 for the row, as below, asks about the column itself.
    EXPECT_FALSE(cla.CellHidden(2, 4));
    EXPECT_TRUE(cla.CellHidden(1, 3));
    EXPECT_TRUE(cla.CellHidden(2, -4));
}

TEST_F(ClaSpreadTest, SingleSettingsKeepTheBlock)
{
    // The block covers the whole grid, so a setting that let it take part would colour all twenty
    // cells and not just one.
    grid.SetCol(1);
    grid.SetRow(1);
    grid.SetCol2(4);
    grid.SetRow2(5);
    grid.SetBlockMode(true);
    cla.SetCellBackColor(2, 2, kRed);
    EXPECT_EQ(redCells(), (std::set<Cell>{{2, 2}}));
    // Block mode and the far corner must be as they were before the call, because a caller may be
    // in the middle of its own work on the block.
    EXPECT_TRUE(grid.BlockMode());
    EXPECT_EQ(grid.Col2(), 4);
    EXPECT_EQ(grid.Row2(), 5);
    // The current cell stays on the cell last addressed.
    EXPECT_EQ(grid.Col(), 2);
    EXPECT_EQ(grid.Row(), 2);

    cla.SetCellLock(3, 4, true);
    EXPECT_EQ(cellsWhere([](const grid::CellStyle& s) { return s.lock; }), (std::set<Cell>{{3, 4}}));
    // Reading is confined to the single cell as well: 3,4 is locked and 3,3 is not, even with
    // block mode on.
    EXPECT_TRUE(cla.CellLock(3, 4));
    EXPECT_FALSE(cla.CellLock(3, 3));
    cla.SetupCellTypeCheck(1, 1, false);
    EXPECT_EQ(cellsWhere([](const grid::CellStyle& s) { return s.type == grid::kTypeCheck; }),
              (std::set<Cell>{{1, 1}}));
    EXPECT_TRUE(grid.BlockMode());

    // The text is not isolated: in block mode it goes to the grid's block, which
    // runs from the cell just addressed to the block's far corner.
    grid.SetBlockMode(true);
    // The block now runs from 3,4 to 4,5, so the text also lands in 4,5, while 2,2 lies outside
    // and stays empty.
    cla.SetCellText(3, 4, "x");
    EXPECT_EQ(grid.model()->raw(3, 4), "x");
    EXPECT_EQ(grid.model()->raw(4, 5), "x");
    EXPECT_EQ(grid.model()->raw(2, 2), "");
}

// Rows and columns carry an identity: value "r<id>" in every cell of a row (or
// "c<id>" down a column) and a background colour id.
struct MoveCase {
    const char* what;
    std::function<void(ClaSpread&)> op;
    // The length of the list is also the number of rows or columns the grid must have afterwards.
    std::vector<int> expected;  // identities by position; 0 = blank
};

TEST_F(ClaSpreadTest, RowMovesCopiesInsertsAndDeletes)
{
    // A move names the target first and the source second. With 0 the source is taken out, so
    // (5,2,0) puts row 2 before row 5 and it ends up fourth. With 1 the source stays and the grid
    // grows, and when both are the same row a blank one appears. For inserts and deletes 0 keeps
    // the number of rows: an insert at 2 pushes the last row out, a delete adds a blank row at the
    // end.
    const std::vector<MoveCase> cases = {
        {"MoveRowData(2,5,0)", [](ClaSpread& c) { c.MoveRowData(2, 5, 0); }, {1, 5, 2, 3, 4, 6}},
        {"MoveRowData(2,5,1)", [](ClaSpread& c) { c.MoveRowData(2, 5, 1); }, {1, 5, 2, 3, 4, 5, 6}},
        {"MoveRowData(5,2,0)", [](ClaSpread& c) { c.MoveRowData(5, 2, 0); }, {1, 3, 4, 2, 5, 6}},
        {"MoveRowData(3,3,0)", [](ClaSpread& c) { c.MoveRowData(3, 3, 0); }, {1, 2, 3, 4, 5, 6}},
        {"MoveRowData(3,3,1)", [](ClaSpread& c) { c.MoveRowData(3, 3, 1); }, {1, 2, 0, 3, 4, 5, 6}},
        {"MoveRowData(-2,-3,0)", [](ClaSpread& c) { c.MoveRowData(-2, -3, 0); }, {1, 2, 6, 3, 4, 5}},
        {"ChangeRowData(3,5)", [](ClaSpread& c) { c.ChangeRowData(3, 5); }, {1, 2, 5, 4, 3, 6}},
        {"ChangeRowData(5,2)", [](ClaSpread& c) { c.ChangeRowData(5, 2); }, {1, 5, 3, 4, 2, 6}},
        {"ChangeRowData(3,-2)", [](ClaSpread& c) { c.ChangeRowData(3, -2); }, {1, 2, 3, 4, 5, 6}},
        {"InsertRow(-3,1)", [](ClaSpread& c) { c.InsertRow(-3, 1); }, {1, 2, 3, 4, 5, 6, 0}},
        {"InsertRow(2,0)", [](ClaSpread& c) { c.InsertRow(2, 0); }, {1, 0, 2, 3, 4, 5}},
        {"InsertRow(2,1)", [](ClaSpread& c) { c.InsertRow(2, 1); }, {1, 0, 2, 3, 4, 5, 6}},
        {"DeleteRow(2,1)", [](ClaSpread& c) { c.DeleteRow(2, 1); }, {1, 3, 4, 5, 6}},
        {"DeleteRow(2,0)", [](ClaSpread& c) { c.DeleteRow(2, 0); }, {1, 3, 4, 5, 6, 0}},
        {"DeleteRow(-3,1)", [](ClaSpread& c) { c.DeleteRow(-3, 1); }, {1, 2, 3, 4, 5}},
    };
    for (const MoveCase& mc : cases) {
        grid::SpreadGrid g;
        g.SetMaxCols(3);
        g.SetMaxRows(6);
        ClaSpread w;
        w.StartObject(&g);
        for (int r = 1; r <= 6; ++r)
            for (int c = 1; c <= 3; ++c) {
                w.SetCellValue(c, r, QStringLiteral("r%1").arg(r));
                // Multiplying by the row number gives each row its own colour, and text and
                // background use different bytes, so a row that loses or mixes up its colours can
                // be told from one that moved whole.
                w.SetCellBackColor(c, r, 0x010000u * r);
                w.SetCellForeColor(c, r, 0x000100u * r);
            }
        // Fixes what -2 stands for in the cases: row 3. MoveRowData(-2,-3,0) therefore takes row 6
        // to position 3.
        w.MoveActiveCell(1, 3);
        mc.op(w);
        // Must stop the test, since the loop below uses the grid's row number as an index into the
        // expected list.
        ASSERT_EQ(g.MaxRows(), static_cast<int>(mc.expected.size())) << mc.what;
        for (int r = 1; r <= g.MaxRows(); ++r) {
            const int id = mc.expected[r - 1];
            for (int c = 1; c <= 3; ++c) {
                EXPECT_EQ(w.CellValue(c, r).toText(), id ? QStringLiteral("r%1").arg(id) : QString())
                    << mc.what << " row " << r << " col " << c;
                // For a blank row only the empty text is required; its colours are left open.
                if (id) {
                    EXPECT_EQ(w.CellBackColor(c, r), 0x010000u * id) << mc.what << " row " << r;
                    EXPECT_EQ(w.CellForeColor(c, r), 0x000100u * id) << mc.what << " row " << r;
                }
            }
        }
    }
}

// Columns follow the rules of the rows, with headings and widths added. CopyColData overwrites its
// target and does not insert: (5,2) replaces column 5 with column 2 and the count stays 5.
TEST_F(ClaSpreadTest, ColumnMovesCopiesInsertsAndDeletes)
{
    const std::vector<MoveCase> cases = {
        {"MoveColData(4,2,0)", [](ClaSpread& c) { c.MoveColData(4, 2, 0); }, {1, 3, 2, 4, 5}},
        {"MoveColData(2,4,0)", [](ClaSpread& c) { c.MoveColData(2, 4, 0); }, {1, 4, 2, 3, 5}},
        {"MoveColData(2,4,1)", [](ClaSpread& c) { c.MoveColData(2, 4, 1); }, {1, 4, 2, 3, 4, 5}},
        {"CopyColData(5,2)", [](ClaSpread& c) { c.CopyColData(5, 2); }, {1, 2, 3, 4, 2}},
        {"InsertCol(-3,1)", [](ClaSpread& c) { c.InsertCol(-3, 1); }, {1, 2, 3, 4, 5, 0}},
        {"InsertCol(2,0)", [](ClaSpread& c) { c.InsertCol(2, 0); }, {1, 0, 2, 3, 4}},
        {"DeleteCol(1,1)", [](ClaSpread& c) { c.DeleteCol(1, 1); }, {2, 3, 4, 5}},
        {"DeleteCol(-2,0)", [](ClaSpread& c) { c.DeleteCol(-2, 0); }, {1, 3, 4, 5, 0}},
    };
    for (const MoveCase& mc : cases) {
        grid::SpreadGrid g;
        g.SetMaxCols(5);
        g.SetMaxRows(3);
        ClaSpread w;
        w.StartObject(&g);
        for (int c = 1; c <= 5; ++c) {
            w.SetCellText(c, 0, QStringLiteral("H%1").arg(c));
            g.SetColWidth(c, 5 + c);
            for (int r = 1; r <= 3; ++r) {
                w.SetCellValue(c, r, QStringLiteral("c%1").arg(c));
                w.SetCellBackColor(c, r, 0x010000u * c);
            }
        }
        // The active column is 2, so DeleteCol(-2,0) removes column 2, moves the others to the
        // left and leaves a blank one at the end.
        w.MoveActiveCell(2, 1);
        mc.op(w);
        ASSERT_EQ(g.MaxCols(), static_cast<int>(mc.expected.size())) << mc.what;
        for (int c = 1; c <= g.MaxCols(); ++c) {
            const int id = mc.expected[c - 1];
            for (int r = 1; r <= 3; ++r) {
                EXPECT_EQ(w.CellValue(c, r).toText(), id ? QStringLiteral("c%1").arg(id) : QString())
                    << mc.what << " col " << c;
                if (id) {
                    EXPECT_EQ(w.CellBackColor(c, r), 0x010000u * id) << mc.what << " col " << c;
                }
            }
        }
    }
    // A moved column does not carry its heading; a copied one carries heading and width.
    {
        grid::SpreadGrid g;
        g.SetMaxCols(5);
        g.SetMaxRows(3);
        ClaSpread w;
        w.StartObject(&g);
        for (int c = 1; c <= 5; ++c) {
            w.SetCellText(c, 0, QStringLiteral("H%1").arg(c));
            g.SetColWidth(c, 5 + c);
        }
        // Column 2 lands in position 3 and column 3 moves to position 2. The one that only shifted
        // keeps its heading H3, while the one that was moved arrives without H2.
        w.MoveColData(4, 2, 0);
        EXPECT_EQ(g.model()->raw(3, 0), "");
        EXPECT_EQ(g.model()->raw(2, 0), "H3");
        w.CopyColData(5, 1);
        EXPECT_EQ(g.model()->raw(5, 0), "H1");
        // Column 1 was given the width 5 + 1 = 6, and the copy must have taken it over in place of
        // the 10 of column 5.
        EXPECT_DOUBLE_EQ(g.ColWidth(5), 6);
    }
    // Nothing happens on a grid without rows or columns.
    {
        grid::SpreadGrid g;
        ClaSpread w;
        w.StartObject(&g);
        // On an empty grid the last position is 0 and rows 1 and 2 do not exist. Each of these
        // calls has to return without an error and without creating anything.
        w.DeleteRow(-3, 1);
        w.DeleteCol(-3, 1);
        w.MoveRowData(1, 2, 0);
        w.MoveColData(1, 2, 0);
        w.ChangeRowData(1, 2);
        EXPECT_EQ(g.MaxRows(), 0);
        EXPECT_EQ(g.MaxCols(), 0);
    }
}

// The steps build on one another: columns and rows hidden earlier stay hidden and decide where the
// active cell can go later, so their order matters.
TEST_F(ClaSpreadTest, HidingMovesTheActiveCellOffHiddenColumnsAndRows)
{
    grid.SetMaxCols(8);
    grid.SetMaxRows(8);
    cla.MoveActiveCell(2, 3);
    // Switched off: hiding never moves the active cell.
    cla.SetCellHidden(2, -4, true);
    EXPECT_EQ(grid.ActiveCol(), 2);
    // Shows the column again, so that the steps below start with every column visible.
    cla.SetCellHidden(2, -4, false);

    cla.SetHiddenActive(true);
    // The move happens even though the active cell is elsewhere.
    cla.SetCellHidden(5, -4, true);
    // The search starts from the hidden column, not from the active cell: hiding 5 leads to 6
    // although column 2 was active. The row is not affected.
    EXPECT_EQ(grid.ActiveCol(), 6);
    EXPECT_EQ(grid.ActiveRow(), 3);
    // Nothing visible to the right: the nearest visible column to the left.
    cla.SetCellHidden(8, -4, true);
    cla.SetCellHidden(7, -4, true);
    // To the right of 6 both 7 and 8 are hidden, and to the left 5 is hidden too, so the search
    // ends at column 4.
    cla.SetCellHidden(6, -4, true);
    EXPECT_EQ(grid.ActiveCol(), 4);
    // Showing never moves it.
    cla.SetCellHidden(6, -4, false);
    EXPECT_EQ(grid.ActiveCol(), 4);
    // Rows the same way.
    cla.SetCellHidden(-4, 3, true);
    EXPECT_EQ(grid.ActiveRow(), 4);
    EXPECT_EQ(grid.ActiveCol(), 4);
    cla.SetCellHidden(-4, 8, true);
    cla.SetCellHidden(-4, 7, true);
    cla.SetCellHidden(-4, 6, true);
    cla.SetCellHidden(-4, 5, true);
    // Rows 5 to 8 are hidden by now and so is row 3, which leaves row 2 as the nearest visible
    // one.
    cla.SetCellHidden(-4, 4, true);
    EXPECT_EQ(grid.ActiveRow(), 2);
    // A column and a row in one call.
    cla.SetCellHidden(4, 2, true);
    EXPECT_EQ(grid.ActiveCol(), 6);
    EXPECT_EQ(grid.ActiveRow(), 1);
    // Rebinding switches it off.
    cla.StartObject(&grid);
    EXPECT_FALSE(cla.HiddenActive());
}

TEST_F(ClaSpreadTest, TypedValuesAndComboItems)
{
    // Row -1 sets the type for the whole column, which is why cell 1,2 already behaves as a check
    // box when it gets its value.
    cla.SetupCellTypeCheck(1, -1, true);
    cla.SetCellValue(1, 2, true);
    EXPECT_EQ(cla.CellValue(1, 2).toText(), "1");
    EXPECT_EQ(cla.CellType(1, 2), grid::kTypeCheck);
    EXPECT_EQ(cla.CellType(1, -1), grid::kTypeCheck);
    cla.SetCellValue(1, 2, 0);
    EXPECT_EQ(cla.CellValue(1, 2).toText(), "0");

    cla.SetupCellTypeButton(2, 1, true, "開く");
    EXPECT_EQ(cla.CellValue(2, 1).toText(), "開く");
    // On a button the value is its caption, so writing the value changes the text that the set-up
    // call gave it.
    cla.SetCellValue(2, 1, "閉じる");
    EXPECT_EQ(grid.model()->style(2, 1).buttonText, "閉じる");
    // The caption colour on a button; its read gives the cell's text colour.
    cla.SetCellForeColor(2, 1, kRed);
    EXPECT_EQ(grid.model()->style(2, 1).buttonTextColor, kRed);
    EXPECT_EQ(cla.CellForeColor(2, 1), grid::kColorDefault);

    cla.SetupCellTypeFloat(3, 1, 1, "99999", "-9999", 2, false, true);
    // Two decimals are kept, so 12345.678 is stored as 12345.68. The value comes back plain, while
    // the text has the thousands separator.
    cla.SetCellValue(3, 1, 12345.678);
    EXPECT_EQ(cla.CellValue(3, 1).toText(), "12345.68");
    EXPECT_EQ(cla.CellText(3, 1).toText(), "12,345.68");
    cla.SetupCellTypeNumber(3, 2, 1, "9999", "0", 0, true, false);
    cla.SetupCellTypeNumber(3, 3, 1, "9999", "0", 0, false, false);
    // The two set-ups differ only in the argument before the last, and the resulting styles must
    // be equal: it makes no difference to a number cell.
    EXPECT_EQ(grid.model()->style(3, 2), grid.model()->style(3, 3));

    cla.SetupCellTypeComboBox(4, 1, false);
    cla.SetCellCboData(4, 1, "東\t西\t南");
    EXPECT_EQ(cla.CellCboData(4, 1), "東\t西\t南");
    // The text decides and not the index passed with it: 99 is out of range, yet 西 is found at
    // index 1, counted from 0.
    cla.SetCellCboSelValue(4, 1, 99, "西");
    EXPECT_EQ(cla.CellCboSelIndex(4, 1), 1);
    EXPECT_EQ(cla.CellCboSelValue(4, 1, 2), "南");
    // -2 gives the last item, 南, and not the selected 西, while -1 gives an empty text.
    EXPECT_EQ(cla.CellCboSelValue(4, 1, -2), "南");
    EXPECT_EQ(cla.CellCboSelValue(4, 1, -1), "");
    // A text that is not in the list clears the selection. The 0 is not used as a fallback, or 東
    // would be selected.
    cla.SetCellCboSelValue(4, 1, 0, "北");
    EXPECT_EQ(cla.CellCboSelIndex(4, 1), -1);
    cla.SetCellCboSelIndex(4, 1, 2);
    EXPECT_EQ(cla.CellValue(4, 1).toText(), "南");

    // Items appended through the combo-cell interface.
    grid::ComboCellAccess& access = grid;
    // The interface works on the grid's current cell, so column and row must be set before items
    // are added.
    access.SetCol(4);
    access.SetRow(2);
    cla.SetupCellTypeComboBox(4, 2, false);
    // With the index at -1 each text is added at the end. It is set once and holds for both texts,
    // which keep the order in which they were given.
    access.SetTypeComboBoxIndex(-1);
    access.SetTypeComboBoxString("令和");
    access.SetTypeComboBoxString("平成");
    EXPECT_EQ(cla.CellCboData(4, 2), "令和\t平成");
}

TEST_F(ClaSpreadTest, WidthToTextBindingAndUnboundUse)
{
    cla.SetCellText(1, 1, "とても長い見出しの文字列です");
    grid.SetColWidth(1, 3);
    // -1 asks for the width the text needs. The result depends on the font, so only a lower bound
    // is checked.
    cla.SetupCellMaxWidth(1, 1, -1);
    const double widened = grid.ColWidth(1);
    EXPECT_GT(widened, 10);
    grid.SetColWidth(1, 60);
    // Fitting to the text only ever widens: a column already at 60 is left alone although the text
    // needs less.
    cla.SetupCellMaxWidth(1, 1, -1);
    EXPECT_DOUBLE_EQ(grid.ColWidth(1), 60);
    cla.SetupCellMaxWidth(-3, 1, 4.5);
    EXPECT_DOUBLE_EQ(grid.ColWidth(4), 4.5);

    ClaSpread fresh;
    EXPECT_FALSE(fresh.CheckSpd());
    try {
        fresh.SetCellText(1, 1, "x");
        // Reached only if the call did not throw, so a silent return counts as a failure. 91 is
        // the Visual Basic error for an object variable that is not set.
        ADD_FAILURE() << "no error without a grid";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), 91);
    }
    // Releasing must be harmless without a grid and when repeated, and the wrapper can still be
    // bound afterwards.
    fresh.EndObject();
    fresh.EndObject();
    fresh.StartObject(&grid);
    EXPECT_TRUE(fresh.CheckSpd());
    fresh.EndObject();
    // CheckSpd() stays true after EndObject() although the pointer is null. It tells that a grid
    // has been bound before, not that one is bound now; for that, look at spd.
    EXPECT_TRUE(fresh.CheckSpd());
    EXPECT_EQ(fresh.spd, nullptr);
}

}  // namespace

}  // namespace cla_spread_test
