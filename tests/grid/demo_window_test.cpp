// The demonstration grid: every cell type holds what the wrapper put in, and the
// rendered picture shows them (the picture is written for a person to look at).

#include "demo_window.h"
#include "test_support.h"

#include <QDir>
#include <QImage>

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
                    std::abs(c.blue() - background.blue()) > 90)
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
    g.SetText(3, 14, vb::Variant(QString()));
    const QImage after = g.renderToImage();
    EXPECT_LT(inked(after, rectOf(3, 14), white), 0.001);
}

}  // namespace
