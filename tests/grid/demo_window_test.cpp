// The demonstration grid: every cell type holds what the wrapper put in, and the
// rendered picture shows them (the picture is written for a person to look at).

#include "demo_window.h"
#include "test_support.h"

#include <QDir>
#include <QImage>

namespace demo_window_test {

namespace {

// Share of pixels in the rectangle that differ clearly from the given colour.
double inked(const QImage& img, const QRect& r, QColor background)
{
    int n = 0, total = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            ++total;
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) >
                90)
                ++n;
        }
    return total ? double(n) / total : 0;
}

TEST(DemoWindowTest, EveryCellTypeIsFilledAndDrawn)
{
    DemoWindow w;
    w.show();
    ClaSpread& cla = w.cla;
    const int types[] = {13, 0, 1, 2, 5, 7, 8, 10, 13};
    for (int c = 1; c <= 9; ++c) EXPECT_EQ(cla.CellType(c, 1), types[c - 1]) << c;
    EXPECT_EQ(cla.CellText(4, 1).toText(), "\\97,345");
    EXPECT_EQ(cla.CellValue(4, 1).toText(), "97345");
    EXPECT_EQ(cla.CellValue(6, 1).toText(), "表示");
    EXPECT_EQ(cla.CellValue(7, 2).toText(), "工業地");
    EXPECT_EQ(cla.CellValue(8, 2).toText(), "1");
    EXPECT_EQ(cla.CellText(9, 1).toText(), "168.75");

    const QImage img = w.vaSpread1->renderToImage();
    const QString out = QDir::tempPath() + "/kelst_grid_demo.png";
    EXPECT_TRUE(img.save(out));
    std::cout << "demo picture: " << out.toStdString() << std::endl;

    grid::SpreadGrid& g = *w.vaSpread1;
    const QPoint origin = g.viewport()->mapTo(&g, QPoint(0, 0));
    auto rectOf = [&](int c, int r) { return g.cellRect(c, r).translated(origin).adjusted(2, 2, -2, -2); };
    const QColor white(255, 255, 255);
    // A ticked box is drawn, an unticked one too, and they differ.
    const double ticked = inked(img, rectOf(8, 2), white), unticked = inked(img, rectOf(8, 1), white);
    EXPECT_GT(ticked, 0.02);
    EXPECT_GT(unticked, 0.01);
    EXPECT_NE(ticked, unticked);
    // Buttons, texts and numbers leave ink; an empty cell does not.
    EXPECT_GT(inked(img, rectOf(6, 1), white), 0.05);
    EXPECT_GT(inked(img, rectOf(3, 1), white), 0.02);
    EXPECT_GT(inked(img, rectOf(9, 1), white), 0.02);
    // The header bands: a merged group caption, and heading row 0 below it.
    int col = -1, row = -1;
    ASSERT_TRUE(g.cellAt(g.cellRect(3, 0).center(), &col, &row));
    EXPECT_EQ(col, 3);
    EXPECT_EQ(row, 0);
    ASSERT_TRUE(g.cellAt(g.cellRect(3, 0).center() - QPoint(0, g.cellRect(3, 0).height()), &col, &row));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(g.HeaderText(2, 0), "物件");
    EXPECT_EQ(g.HeaderText(3, 1), "所在（編集）");
    const QRect top = g.cellRect(3, 0).translated(origin).translated(0, -g.cellRect(3, 0).height());
    const QColor face = img.pixelColor(top.left() + 2, top.top() + 2);
    // No grid line between the merged group's columns 3 and 4 in the top band.
    const QRect c3 = g.cellRect(3, 0).translated(origin);
    EXPECT_LT(inked(img, QRect(c3.right(), top.top() + 2, 1, 3), face), 0.5);
    // Below the merged caption, a line divides it from the headings.
    EXPECT_GT(inked(img, QRect(c3.left() + 4, c3.top() - 1, 3, 1), face), 0.5);
    g.SetText(3, 14, vb::Variant(QString()));
    const QImage after = g.renderToImage();
    EXPECT_LT(inked(after, rectOf(3, 14), white), 0.001);
}

}  // namespace

}  // namespace demo_window_test
