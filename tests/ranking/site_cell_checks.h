#pragma once
// What the rank lists' print tests check of a printed site cell: a text or a number
// alone on the row's line in the row's lettering; a text with a number on one line and
// the number whole on a second under it; every part inside its column and row.

#include "platform/report/form.h"
#include "platform/report/render.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

namespace site_cell_checks {

struct SiteCellCase {
    QString text;
    const char* first;
    const char* second;
    QString line;    // the one line of a text or a number alone; empty: text and number on two lines
    QString number;  // the number's line
};

// The cell's column (left to right) and row (top to bottom) on the form.
struct CellBounds {
    int left;
    int right;
    int top;
    int bottom;
};

// site: the texts printed in the cell; price: a text printed on the row's line.
inline void ExpectSiteCell(const std::vector<const report::TextBox*>& site, const report::TextBox& price,
                           const SiteCellCase& c, const CellBounds& cell)
{
    ASSERT_FALSE(site.empty());
    for (const report::TextBox* t : site) {
        EXPECT_EQ(t->x, cell.left) << t->text.toStdString();
        EXPECT_EQ(t->x + t->w, cell.right) << t->text.toStdString();
        EXPECT_TRUE(t->fit) << t->text.toStdString();
        EXPECT_FALSE(t->wrap) << t->text.toStdString();
        EXPECT_GE(t->y, cell.top + 50) << t->text.toStdString();
        EXPECT_LE(t->y + t->font.height, cell.bottom - 40) << t->text.toStdString();
    }
    if (!c.line.isEmpty()) {
        ASSERT_EQ(site.size(), 1u);
        EXPECT_EQ(site[0]->text, c.line);
        EXPECT_EQ(site[0]->y, price.y);                      // on the row's line,
        EXPECT_EQ(site[0]->font.height, price.font.height);  // as large as the rest of the row
        EXPECT_EQ(site[0]->font.width, price.font.width);
    } else {
        ASSERT_EQ(site.size(), 2u);
        EXPECT_EQ(site[0]->text, c.text);
        EXPECT_EQ(site[1]->text, c.number);
        EXPECT_LT(site[0]->y + site[0]->font.height, site[1]->y);
        // The number holds its line without being squeezed.
        EXPECT_LE(report::lineWidth(c.number, site[1]->font), site[1]->w);
    }
}

}  // namespace site_cell_checks
