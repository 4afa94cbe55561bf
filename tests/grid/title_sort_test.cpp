/*
 * Checks sorting grid rows by column titles, each with its own direction. Each test fills a small
 * grid from text rows, sorts it and reads column 1 back, where the distinct names show the new row
 * order.
 */
#include "grid/title_sort.h"

#include "platform/grid/spread_grid.h"
#include "test_support.h"

namespace title_sort_test {

namespace {

using TitleSort = testsupport::AppTest;

// Columns 名前, 区分, 価格; rows as "name|class|price".
void fill(grid::SpreadGrid& g, const QStringList& rows)
{
    g.SetMaxCols(3);
    g.SetMaxRows(int(rows.size()));
    const QStringList heads = {QStringLiteral("名前"), QStringLiteral("区分"), QStringLiteral("価格")};
    for (int c = 1; c <= 3; ++c) g.SetHeaderText(c, 0, heads[c - 1]);
    for (int r = 1; r <= rows.size(); ++r) {
        // Each row text needs two bars, because three parts are read without a check.
        const QStringList cells = rows[r - 1].split(u'|');
        for (int c = 1; c <= 3; ++c) g.SetText(c, r, vb::Variant(cells[c - 1]));
    }
}

QStringList names(const grid::SpreadGrid& g)
{
    QStringList out;
    for (int r = 1; r <= g.MaxRows(); ++r) {
        vb::Variant v;
        g.GetText(1, r, v);
        out << v.toText();
    }
    return out;
}

TEST_F(TitleSort, KeysInTheirOrderAndDirection)
{
    grid::SpreadGrid g;
    // Class 1 holds b and d, class 2 holds a and c. Price descending puts d before b and a before
    // c. The unknown title's flag is skipped with it, or price would take the wrong direction.
    fill(g, {"a|2|b", "b|1|a", "c|2|a", "d|1|b"});
    // 区分 ascending, then 価格 descending; an unknown title is passed over.
    grid_sort::SortRowsByTitles(g, g.MaxRows(),
                                {QStringLiteral("区分"), QStringLiteral("無い列"), QStringLiteral("価格")},
                                {true, true, false});
    EXPECT_EQ(names(g), (QStringList{"d", "b", "a", "c"}));
}

TEST_F(TitleSort, RowsAfterTheLastStayAndNothingWithoutKeysOrRows)
{
    grid::SpreadGrid g;
    // The "*" row would sort ahead of the letters, so its staying fourth shows that the limit of 3
    // is kept.
    fill(g, {"c|1|a", "a|1|a", "b|1|a", "*|0|z"});
    grid_sort::SortRowsByTitles(g, 3, {QStringLiteral("名前")}, {true});
    EXPECT_EQ(names(g), (QStringList{"a", "b", "c", "*"}));
    grid_sort::SortRowsByTitles(g, 3, {QStringLiteral("名前")}, {false});
    EXPECT_EQ(names(g), (QStringList{"c", "b", "a", "*"}));
    grid_sort::SortRowsByTitles(g, 3, {QStringLiteral("無い列")}, {true});
    EXPECT_EQ(names(g), (QStringList{"c", "b", "a", "*"}));
    grid_sort::SortRowsByTitles(g, 0, {QStringLiteral("名前")}, {true});
    EXPECT_EQ(names(g), (QStringList{"c", "b", "a", "*"}));
}

}  // namespace

}  // namespace title_sort_test
