// Grid column layouts in ZkKelst.ini, the check-column commands and the list copy,
// on the real grid.

#include "common/grid_helpers.h"
#include "common/settings_files.h"
#include "platform/grid/spread_grid.h"
#include "platform/ini/ini.h"
#include "platform/ui/message.h"
#include "test_support.h"

#include <QApplication>
#include <QClipboard>

namespace grid_helpers_test {

namespace {

class GridHelpersTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Settings cached by an earlier test must not answer for the file of this one.
        ini::clearCache();
    }
    QString kelstIni() const { return appFolder() + QStringLiteral("/ZkKelst.ini"); }
};

TEST_F(GridHelpersTest, LayoutIsSavedAndAppliedOnlyToTheSameColumnCount)
{
    grid::SpreadGrid g;
    g.SetMaxCols(12);
    // Widths run from 4.5 to 10 in steps of 0.5, so each column can be told apart: column 3 gets
    // 5.5, column 4 gets 6 and column 12 gets 10.
    for (int c = 1; c <= 12; ++c) g.SetColWidth(c, 4 + c * 0.5);
    g.SetCol(3);
    g.SetColHidden(true);
    // An unrelated key in the same section, which saving the layout must leave alone.
    ZkGlobal::WriteIniString("kl_test", "Other", kelstIni(), "keep");
    DAV_EVI::SaveGridLayout(&g, "kl_test", "vaSpread1");
    EXPECT_EQ(ZkGlobal::ReadIniString("kl_test", "vaSpread1_MaxCols", ""), "12");
    // An entry holds the hidden flag, a comma and the width: column 3 is hidden and 5.5 wide.
    EXPECT_EQ(ZkGlobal::ReadIniString("kl_test", "vaSpread1_Col3", ""), "1,5.5");
    EXPECT_EQ(ZkGlobal::ReadIniString("kl_test", "vaSpread1_Col4", ""), "0,6");
    EXPECT_EQ(ZkGlobal::ReadIniString("kl_test", "Other", ""), "keep");

    grid::SpreadGrid wider;
    // The stored count is 12, so a grid of 13 columns takes nothing: column 3 stays visible at the
    // default width.
    wider.SetMaxCols(13);
    DAV_EVI::RestoreGridLayout(&wider, "kl_test", "vaSpread1");
    wider.SetCol(3);
    EXPECT_FALSE(wider.ColHidden());
    EXPECT_DOUBLE_EQ(wider.ColWidth(3), wider.model()->defaultColWidth());

    // Entries as a user may have left them.
    ZkGlobal::WriteIniString("kl_test", "vaSpread1_Col5", kelstIni(), "-1,8");
    // Neither -1 nor an empty flag hides a column: both come back visible, and their widths 8 and
    // 9 still apply.
    ZkGlobal::WriteIniString("kl_test", "vaSpread1_Col6", kelstIni(), ",9");
    ZkGlobal::WriteIniString("kl_test", "vaSpread1_Col7", kelstIni(), "1");  // no comma
    ZkGlobal::WriteIniString("kl_test", "vaSpread1_Col8", kelstIni(), "");   // missing
    grid::SpreadGrid same;
    same.SetMaxCols(12);
    for (int c = 1; c <= 12; ++c) {
        same.SetCol(c);
        // Columns from 5 on start hidden and all start 20 wide, the opposite of what is stored. A
        // column that was restored therefore differs from one that was skipped, such as 7 and 8.
        same.SetColHidden(c >= 5);
        same.SetColWidth(c, 20);
    }
    DAV_EVI::RestoreGridLayout(&same, "kl_test", "vaSpread1");
    // Moves the grid's current column, because ColHidden() reports on that column only.
    auto hidden = [&](int c) {
        same.SetCol(c);
        return same.ColHidden();
    };
    EXPECT_TRUE(hidden(3));
    EXPECT_DOUBLE_EQ(same.ColWidth(3), 5.5);
    EXPECT_FALSE(hidden(4));
    EXPECT_FALSE(hidden(5));
    EXPECT_DOUBLE_EQ(same.ColWidth(5), 8);
    EXPECT_FALSE(hidden(6));
    EXPECT_DOUBLE_EQ(same.ColWidth(6), 9);
    EXPECT_TRUE(hidden(7));  // left as it was
    EXPECT_DOUBLE_EQ(same.ColWidth(7), 20);
    EXPECT_TRUE(hidden(8));
    EXPECT_DOUBLE_EQ(same.ColWidth(8), 20);
    EXPECT_DOUBLE_EQ(same.ColWidth(12), 10);

    grid::SpreadGrid empty;
    DAV_EVI::SaveGridLayout(&empty, "kl_empty", "g");
    EXPECT_EQ(ZkGlobal::ReadIniString("kl_empty", "g_MaxCols", ""), "0");
}

TEST_F(GridHelpersTest, CheckColumnCommands)
{
    grid::SpreadGrid g;
    g.SetMaxCols(2);
    g.SetMaxRows(3);
    g.SetCol(1);
    // Row -1 addresses the whole column, so the check type set next is not limited to one cell.
    g.SetRow(-1);
    g.SetCellType(grid::kTypeCheck);
    auto ticks = [&] {
        QString s;
        for (int r = 1; r <= 3; ++r) s += g.model()->raw(1, r) == u"1" ? u'x' : u'.';
        return s;
    };
    struct Case {
        QString before;
        // Mode 1 ticks every row, 2 clears every row, 3 inverts row by row, and 4 changes nothing.
        // Under mode 3 "x.x" becomes ".x.", and "..." becomes "xxx".
        int mode;
        QString after;
    };
    for (const Case& c : {Case{"x.x", 3, ".x."}, Case{"x..", 1, "xxx"}, Case{"xx.", 2, "..."}, Case{"x.x", 4, "x.x"},
                          Case{"...", 3, "xxx"}}) {
        for (int r = 1; r <= 3; ++r) g.SetText(1, r, c.before[r - 1] == u'x' ? "1" : "0");
        DAV_EVI::SetGridCheckColumn(&g, c.mode, 1);
        EXPECT_EQ(ticks(), c.after) << c.before.toStdString() << " mode " << c.mode;
    }
}

TEST_F(GridHelpersTest, ListCopyLeavesOutTheFirstColumn)
{
    grid::SpreadGrid g;
    QApplication::clipboard()->setText("before");
    // Columns without rows count as no data: a message appears and the clipboard keeps its earlier
    // text.
    g.SetMaxCols(5);
    kelst::CopyGridToClipboard(&g);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{"データがありません。"});
    EXPECT_EQ(QApplication::clipboard()->text(), "before");

    g.SetMaxRows(10);
    for (int c = 1; c <= 5; ++c) {
        // Row 0 is the header row, which the copy includes as its first line.
        g.SetText(c, 0, QStringLiteral("H%1").arg(c));
        for (int r = 1; r <= 10; ++r) g.SetText(c, r, QStringLiteral("%1-%2").arg(r).arg(c));
    }
    // The copy must leave the grid in the operation mode it found, so a mode is set here and
    // compared afterwards.
    g.SetOperationMode(grid::kModeMultiSelect);
    ui::script::reset();
    kelst::CopyGridToClipboard(&g);
    EXPECT_EQ(g.OperationMode(), grid::kModeMultiSelect);
    const QStringList lines = QApplication::clipboard()->text().split("\r\n", Qt::SkipEmptyParts);
    // One header line and ten data rows. Empty parts are skipped in the split, so a closing line
    // break would not add a twelfth entry.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], "H2\tH3\tH4\tH5");
    EXPECT_EQ(lines[10], "10-2\t10-3\t10-4\t10-5");
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{"現在の一覧データをクリップボードへコピーしました。"});
}

}  // namespace

}  // namespace grid_helpers_test
