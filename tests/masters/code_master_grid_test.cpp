// The code masters in the maintenance grid: layout per kind, load, load by code
// and save.

#include "masters/code_master_grid.h"
#include "common/master_file_names.h"
#include "grid_cells.h"
#include "masters_fixture.h"
#include "platform/grid/spread_grid.h"

#include <QFile>

namespace code_master_grid_test {

using testsupport::cellText;

using masters_test::CodeRow;

namespace {

// Checks the maintenance grid of the code masters against real master files: each test lays out or
// loads the grid, reads cells back as text and, where it saves, reads the stored rows again. The
// one grid `g` is shared by the helper and the test body, and its column and row setters choose
// the cell that later property calls act on, so they must come before those calls. A load lays
// rows out by row number or packed by code; a save then writes the grid's rows to the code-folder
// file of the kind and number given.
class CodeMasterGridTest : public masters_test::MastersTest {
protected:
    grid::SpreadGrid g;
    // The column comes first, then the row; row 0 holds the captions.
    QString text(int col, int row) const { return cellText(g, col, row); }
};

TEST_F(CodeMasterGridTest, LayoutPerKind)
{
    struct Col {
        const char* caption;
        // The edit limit in bytes, from which the expected column width is also worked out.
        int bytes;
        bool hidden;
    };
    struct Case {
        int kind;
        int rows;
        std::vector<Col> items;
    } cases[] = {
        {1, 10, {{"項目", 4, false}}},
        {2, 50, {{"項目", 8, false}}},
        {3, 500, {{"項目", 20, false}, {"印刷内容", 30, false}, {"標準地番号", 20, false}, {"基準地番号", 20, false}}},
        {4, 500, {{"鑑定評価員", 20, false}, {"ＴＥＬ", 12, true}, {"住所", 60, true}}},
        {5, 50, {{"項目", 16, false}}},
    };
    // From the widest layout to each kind, so that nothing of an earlier kind stays.
    for (const Case& c : cases) {
        kl_mst::SetUpCodeMasterGrid(g, 3);
        // Only kind 3 has a column 5, so this leftover is looked at again when kind 3 is laid out
        // over itself; for the other kinds the column must be gone.
        g.SetText(5, 3, vb::Variant(QStringLiteral("残り")));
        kl_mst::SetUpCodeMasterGrid(g, c.kind);
        EXPECT_EQ(g.MaxCols(), 1 + static_cast<int>(c.items.size())) << c.kind;
        EXPECT_EQ(g.MaxRows(), c.rows) << c.kind;
        EXPECT_EQ(text(1, 0), QStringLiteral("ｺｰﾄﾞ"));
        EXPECT_DOUBLE_EQ(g.ColWidth(1), 5);
        g.SetCol(1);
        g.SetRow(1);
        EXPECT_EQ(g.CellType(), grid::kTypeNumber);
        EXPECT_EQ(g.NumberMax(), QStringLiteral("99999"));
        for (size_t i = 0; i < c.items.size(); ++i) {
            // Column 1 is the code, so item 0 stands in column 2 and kind 3 with four items ends
            // at column 5.
            const int col = static_cast<int>(i) + 2;
            EXPECT_EQ(text(col, 0), QString::fromUtf8(c.items[i].caption)) << c.kind << " " << col;
            g.SetCol(col);
            // The last row is asked, so a limit set on only the upper rows would fail here.
            g.SetRow(c.rows);
            EXPECT_EQ(g.EditMaxLength(), c.items[i].bytes) << c.kind << " " << col;
            // A 20-byte item is 17 wide, a 60-byte one 51.
            EXPECT_DOUBLE_EQ(g.ColWidth(col), 0.85 * c.items[i].bytes) << c.kind << " " << col;
            // Row -1 addresses the whole column, since hiding belongs to the column and not to a
            // cell.
            g.SetRow(-1);
            EXPECT_EQ(g.ColHidden(), c.items[i].hidden) << c.kind << " " << col;
        }
        EXPECT_DOUBLE_EQ(g.RowHeight(c.rows), 11.59);
        for (int col = 1; col <= g.MaxCols(); ++col) EXPECT_TRUE(text(col, 3).isEmpty()) << c.kind;
    }
}

TEST_F(CodeMasterGridTest, ByteLimitCountsFullWidthCharactersTwice)
{
    kl_mst::SetUpCodeMasterGrid(g, 1);
    g.resize(300, 200);
    g.SetCol(2);
    g.SetRow(1);
    g.Action(grid::kActionActiveCell);
    // Too long an entry is cut and still accepted: the four characters need 8 bytes against kind
    // 1's limit of 4.
    EXPECT_TRUE(g.userEdit(QStringLiteral("令和元年")));
    EXPECT_EQ(text(2, 1), QStringLiteral("令和"));  // 4 bytes: two kanji
}

TEST_F(CodeMasterGridTest, LoadKeepsGapsAndSaveWritesEveryRow)
{
    const QString file = kl_mst::CodeMasterPath(3, 9);
    // Row numbers 3, 4 and 6 are left out, row 5 has code 0, row 7 a null code, and row 600 lies
    // past the grid's 500 rows.
    writeCodeRows(file, 3,
                  {{1, vb::Variant(201.0), {"宇都宮市", "宇都宮市", "宇都宮", "宇都宮", "五"}},
                   {2, vb::Variant(202.0), {"足利市", "足利市", "足利", "足利", ""}},
                   {5, vb::Variant(0.0), {"県外", "", "", "", ""}},
                   {7, vb::Variant::null(), {"名のみ", "", "", "", ""}},
                   {600, vb::Variant(999.0), {"範囲外", "", "", "", ""}}});
    const QString loaded = kl_mst::LoadCodeMasterGrid(g, 3, 9, 0);
    EXPECT_EQ(loaded, file);
    EXPECT_EQ(text(1, 1), QStringLiteral("201"));
    EXPECT_EQ(text(3, 1), QStringLiteral("宇都宮市"));
    EXPECT_EQ(text(5, 2), QStringLiteral("足利"));
    // A row keeps its stored number as its grid row, so the missing numbers 3 and 4 stay blank and
    // row 5 does not move up.
    for (int col = 1; col <= 5; ++col) EXPECT_TRUE(text(col, 3).isEmpty() && text(col, 4).isEmpty());
    EXPECT_TRUE(text(1, 5).isEmpty());  // code 0 shows an empty cell
    EXPECT_EQ(text(2, 5), QStringLiteral("県外"));
    EXPECT_TRUE(text(1, 7).isEmpty());
    EXPECT_EQ(text(2, 7), QStringLiteral("名のみ"));

    // Row 3 has no stored record yet; the save has to add one for it.
    g.SetText(2, 3, vb::Variant(QStringLiteral("佐野市")));
    g.SetText(1, 3, vb::Variant(QStringLiteral("204")));
    kl_mst::SaveCodeMasterGrid(g, 3, 9);
    // Each entry pairs the row number with the code followed by the items asked for. 項目5 has no
    // grid column, so its value can only come from the record stored before.
    const auto stored = readCodeRows(file, {"項目1", "項目4", "項目5"});
    ASSERT_EQ(stored.size(), 501u);  // rows 1 to 500 and the row beyond the grid
    for (int i = 0; i < 500; ++i) EXPECT_EQ(stored[i].first, i + 1);
    EXPECT_EQ(stored[0].second, (QStringList{"201", "宇都宮市", "宇都宮", "五"}));  // 項目5 is carried along
    EXPECT_EQ(stored[2].second, (QStringList{"204", "佐野市", "", ""}));
    // A blank grid row is stored too, with its empty code as 0.
    EXPECT_EQ(stored[3].second, (QStringList{"0", "", "", ""}));
    EXPECT_EQ(stored[500].first, 600);
    EXPECT_EQ(stored[500].second.value(1), QStringLiteral("範囲外"));
}

TEST_F(CodeMasterGridTest, HiddenAppraiserColumnsAreLoadedAndSaved)
{
    const QString file = kl_mst::CodeMasterPath(4, 13);
    writeCodeRows(file, 4, {{1, vb::Variant(12.0), {"山田", "0312345678", "千代田区1"}}});
    kl_mst::LoadCodeMasterGrid(g, 4, 13, 0);
    // Only the visible name changes; the phone number and address sit in the hidden columns 3 and
    // 4 and must come back unaltered.
    g.SetText(2, 1, vb::Variant(QStringLiteral("山田太郎")));
    kl_mst::SaveCodeMasterGrid(g, 4, 13);
    const auto stored = readCodeRows(file, {"項目1", "項目2", "項目3"});
    ASSERT_EQ(stored.size(), 500u);
    EXPECT_EQ(stored[0].second, (QStringList{"12", "山田太郎", "0312345678", "千代田区1"}));
}

TEST_F(CodeMasterGridTest, LoadByCodePacksRowsInCodeOrder)
{
    const QString file = kl_mst::CodeMasterPath(2, 0);
    // The codes stand as 13, 1, 0, 27 in the file and load as 1, 13, 27 in grid rows 1 to 3; the
    // blank record with code 0 leaves no text in row 4.
    writeCodeRows(file, 2,
                  {{1, vb::Variant(13.0), {"東京都"}},
                   {2, vb::Variant(1.0), {"北海道"}},
                   {3, vb::Variant(0.0), {"  "}},
                   {4, vb::Variant(27.0), {"大阪府"}}});
    kl_mst::LoadCodeMasterGridByCode(g, 2, 0);
    EXPECT_EQ(text(1, 1), QStringLiteral("1"));
    EXPECT_EQ(text(1, 2), QStringLiteral("13"));
    EXPECT_EQ(text(2, 3), QStringLiteral("大阪府"));
    EXPECT_TRUE(text(2, 4).isEmpty());
    // Saving after this load makes the code order permanent: 北海道 moves from stored row 2 to row 1.
    kl_mst::SaveCodeMasterGrid(g, 2, 0);
    const auto stored = readCodeRows(file, {"項目1"});
    ASSERT_EQ(stored.size(), 50u);
    EXPECT_EQ(stored[0].second, (QStringList{"1", "北海道"}));
    EXPECT_EQ(stored[2].second, (QStringList{"27", "大阪府"}));
    EXPECT_EQ(stored[3].second, (QStringList{"0", ""}));
}

TEST_F(CodeMasterGridTest, BaseSetLoadAndMissingFiles)
{
    // The load creates a missing code-folder file, whatever the source.
    EXPECT_FALSE(QFileInfo::exists(kl_mst::CodeMasterPath(5, 9)));
    EXPECT_THROW(kl_mst::LoadCodeMasterGrid(g, 5, 9, -1), vb::Error);  // no base set
    EXPECT_TRUE(QFileInfo::exists(kl_mst::CodeMasterPath(5, 9)));

    QDir().mkpath(path("Kihon/Code"));
    const QString base = kl_mst::BaseCodeMasterPath(5, 9);
    writeCodeRows(base, 5, {{1, vb::Variant(1.0), {"県央"}}});
    // The base file starts read-only, and the load is expected to have made it writable.
    QFile::setPermissions(base, QFileDevice::ReadOwner);
    // The code-folder file holds other data, so the cell text shows which of the two was read.
    writeCodeRows(kl_mst::CodeMasterPath(5, 9), 5, {{1, vb::Variant(7.0), {"変更後"}}});
    EXPECT_EQ(kl_mst::LoadCodeMasterGrid(g, 5, 9, -1), base);
    EXPECT_TRUE(QFileInfo(base).isWritable());
    EXPECT_EQ(text(2, 1), QStringLiteral("県央"));
    // The save goes to the code folder even after a base load, replacing code 7 with the base row.
    kl_mst::SaveCodeMasterGrid(g, 5, 9);
    EXPECT_EQ(readCodeRows(kl_mst::CodeMasterPath(5, 9), {"項目1"})[0].second, (QStringList{"1", "県央"}));
}

TEST_F(CodeMasterGridTest, FileNames)
{
    kelst::State().CodeFolder = "/c";
    // Kinds 1 and 2 leave the second argument out of the name; kinds 3 and 5 put it after the kind
    // in two digits, so 3 and 9 give 309.
    EXPECT_EQ(kelst::CodeMasterFileName(1, 13), QStringLiteral("code_001.MDB"));
    EXPECT_EQ(kelst::CodeMasterFileName(2, 13), QStringLiteral("code_002.MDB"));
    EXPECT_EQ(kelst::CodeMasterFileName(3, 9), QStringLiteral("code_309.MDB"));
    EXPECT_EQ(kelst::CodeMasterFileName(5, 47), QStringLiteral("code_547.MDB"));
}

}  // namespace

namespace {

TEST_F(CodeMasterGridTest, FailedSaveLeavesTheStoredRows)
{
    const QString file = kl_mst::CodeMasterPath(5, 9);
    writeCodeRows(file, 5, {{1, vb::Variant(1.0), {"県央"}}});
    kl_mst::LoadCodeMasterGrid(g, 5, 9, 0);
    g.SetText(2, 1, vb::Variant(QStringLiteral("変更")));
    // The text is set directly, past the 16-byte edit limit of kind 5, so the failure comes from
    // the save itself.
    g.SetText(2, 40, vb::Variant(QString(300, QChar(u'x'))));  // longer than the field
    EXPECT_THROW(kl_mst::SaveCodeMasterGrid(g, 5, 9), vb::Error);
    const auto stored = readCodeRows(file, {"項目1"});
    // Still one row, not 50: neither the valid change in row 1 nor the added blank rows may remain
    // once row 40 fails.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].second, (QStringList{"1", "県央"}));
}

}  // namespace

}  // namespace code_master_grid_test
