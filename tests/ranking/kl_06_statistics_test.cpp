// The price ranking window's statistics by use class show their four columns whole on
// a screen of 1366 × 768: 平均値 is never cut at the grid's edge.

#include "../trend/trend_fixture.h"

#include "platform/grid/spread_grid.h"
#include "ranking/kl_06.h"
#include "shell/kl_main.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace kl_06_statistics_test {

using namespace trendfixture;

class Kl06StatisticsTest : public TrendTest {
protected:
    void TearDown() override
    {
        delete window;
        delete kl_main::Loaded();
        TrendTest::TearDown();
    }
    kl_06* window = nullptr;
};

TEST_F(Kl06StatisticsTest, EveryColumnOfTheUseClassStatisticsShowsWhole)
{
    window = new kl_06;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // The window maximised in the main frame of a 1366 × 768 screen.
    window->resize(1366, 680);
    window->show();
    QCoreApplication::processEvents();
    grid::SpreadGrid* g = window->vaSpread3;
    ASSERT_EQ(g->MaxCols(), 4);
    for (int c = 1; c <= 4; ++c) {
        const QRect cell = g->cellRect(c, 1);
        ASSERT_FALSE(cell.isNull()) << "column " << c << " is out of view";
        EXPECT_LE(cell.right(), g->viewport()->width() - 1) << "column " << c << " is cut at the grid's edge";
    }
}

}  // namespace kl_06_statistics_test
