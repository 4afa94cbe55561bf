// The marks a window turns over by its own click rule: a click on a row's mark at
// the cell's place, and Space on it, turn that mark and no other, once.

#include "grid_cells.h"
#include "rank_list_fixture.h"

#include "boundary/kl_ken_03_fd.h"
#include "common/grid_text.h"
#include "ranking/kl_06.h"
#include "ranking/kl_07.h"
#include "ranking/kl_10.h"

#include <functional>
#include <memory>

namespace mark_clicks_test {

using testsupport::clickCell;

// One window held open for a case. The unique_ptr owns only the window; grid is a plain pointer
// read from one of its members, so use it only while window lives.
struct Opened {
    std::unique_ptr<QWidget> window;
    grid::SpreadGrid* grid = nullptr;
    int col = 1;
};

// The member pointer says which grid of the window to test. It is read only after Disp has run,
// and a null grid is left for the test to catch.
template <class W>
Opened open(grid::SpreadGrid* W::*grid, int col)
{
    auto* w = new W;
    w->Disp();
    Opened o;
    o.grid = w->*grid;
    o.col = col;
    o.window.reset(w);
    return o;
}

struct Case {
    const char* name;
    std::function<Opened()> open;
};

const Case kCases[] = {
    {"kl_06", [] { return open<kl_06>(&kl_06::vaSpread1, kl_06::kColMark); }},
    {"kl_10", [] { return open<kl_10>(&kl_10::vaSpread1, kl_10::kColMark); }},
    {"kl_07", [] { return open<kl_07>(&kl_07::vaSpread3, kl_07::kColMark); }},
    {"kl_ken_03_fd", [] { return open<kl_ken_03_fd>(&kl_ken_03_fd::vaSpread1, 1); }},
};

// Only the exact text 1 counts as set, so an empty cell and 0 both come out as 0.
QStringList marks(const Opened& o)
{
    QStringList out;
    for (int r = 1; r <= o.grid->MaxRows(); ++r) out << (kelst::CellText(*o.grid, o.col, r) == u"1" ? "1" : "0");
    return out;
}

}  // namespace mark_clicks_test

using namespace mark_clicks_test;

class MarkClicksTest : public ranklist::RankListTest {};

TEST_F(MarkClicksTest, AClickOrSpaceTurnsTheMarkUnderItOnce)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Opened o = c.open();
        ASSERT_NE(o.grid, nullptr);
        o.window->resize(1200, 700);
        o.window->show();
        o.grid->SetMaxRows(3);
        for (int r = 1; r <= 3; ++r) o.grid->SetText(o.col, r, vb::Variant(QStringLiteral("0")));

        clickCell(o.grid, o.col, 2);
        EXPECT_EQ(marks(o), (QStringList{"0", "1", "0"}));
        clickCell(o.grid, o.col, 2);
        EXPECT_EQ(marks(o), (QStringList{"0", "0", "0"}));
        clickCell(o.grid, o.col, 3);
        // This click also leaves the cursor on row 3, which is where Space acts below: 0,0,1 turns
        // to 0,0,0 and back.
        EXPECT_EQ(marks(o), (QStringList{"0", "0", "1"}));
        // Space on the mark the cursor stands on.
        ASSERT_EQ(o.grid->ActiveCol(), o.col);
        pressKey(o.grid, Qt::Key_Space, QStringLiteral(" "));
        EXPECT_EQ(marks(o), (QStringList{"0", "0", "0"}));
        pressKey(o.grid, Qt::Key_Space, QStringLiteral(" "));
        EXPECT_EQ(marks(o), (QStringList{"0", "0", "1"}));
        // The unique_ptr deletes the window at the end of this pass, so closing must not delete it
        // as well.
        o.window->setAttribute(Qt::WA_DeleteOnClose, false);
        o.window->hide();
    }
}
