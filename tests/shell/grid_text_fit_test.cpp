// The texts the built grids size their columns for fit those columns: the stored
// widths (the grid's character units) become pixels through the grid font.

#include "shell_fixture.h"

#include "masters/code_master_grid.h"

#include <QFontMetrics>

namespace grid_text_fit_test {

namespace {

// One column of a named grid with the captions and cell texts that must fit it. A column can
// appear twice, since its caption has the full width while its cells may lose room to a button.
struct FitCase {
    const char* grid;
    int col;
    bool combo;  // the cell keeps room for its drop-down button
    std::vector<const char*> texts;
};

// Pixels a column gives its text: the cell's width less its margins (and the button).
int roomFor(const grid::SpreadGrid& g, int col, bool combo)
{
    // The stored width is in characters, so it is multiplied by the pixels per character and
    // rounded to the nearest pixel.
    const int pixels = static_cast<int>(std::lround(g.ColWidth(col) * g.charPixels()));
    // With 10 characters of 7 pixels the column is 70 wide, which leaves 64 for plain text and 48
    // beside a drop-down button.
    return pixels - 6 - (combo ? 16 : 0);
}

class GridTextFitTest : public shellfixture::ShellTest {};

TEST_F(GridTextFitTest, TextsFitTheColumnsSizedForThem)
{
    // The title window brings its two grids ready built, so they are measured as the window sets
    // them up.
    kl_01 title;
    grid::SpreadGrid eras, prefectures, municipalities, appraisers, blocks;
    // The second argument selects which master's columns are built, so each number has to match
    // the grid name given to it in the map below.
    kl_mst::SetUpCodeMasterGrid(eras, 1);
    kl_mst::SetUpCodeMasterGrid(prefectures, 2);
    kl_mst::SetUpCodeMasterGrid(municipalities, 3);
    kl_mst::SetUpCodeMasterGrid(appraisers, 4);
    kl_mst::SetUpCodeMasterGrid(blocks, 5);
    // The map holds plain pointers, so the window and the local grids must live as long as it is
    // used.
    const std::map<std::string, grid::SpreadGrid*> grids = {{"title municipalities", title.vaSpread1},
                                                            {"title blocks", title.vaSpread2},
                                                            {"eras", &eras},
                                                            {"prefectures", &prefectures},
                                                            {"municipalities", &municipalities},
                                                            {"appraisers", &appraisers},
                                                            {"blocks", &blocks}};
    const FitCase cases[] = {
        {"title municipalities", 1, false, {"ｺｰﾄﾞ", "13101"}},
        {"title municipalities", 2, false, {"市区町村", "千代田区", "武蔵村山市"}},
        {"title municipalities", 4, false, {"分科会・ﾌﾞﾛｯｸ名"}},
        {"title municipalities", 5, false, {"時点修正率計算方法"}},
        {"title municipalities", 5, true, {"相乗積にする", "相乗積にしない", "標準価格×各修正率"}},
        {"title municipalities", 6, true, {"四捨五入", "切り捨て"}},
        {"title municipalities", 7, false, {"ｺｰﾄﾞ"}},
        {"title municipalities", 8, false, {"氏名", "山田　太郎"}},
        {"title blocks", 2, false, {"分科会・ﾌﾞﾛｯｸ名", "第１ブロック"}},
        {"title blocks", 4, false, {"代表不動産鑑定士", "山田　太郎"}},
        {"eras", 1, false, {"ｺｰﾄﾞ", "2018", "99999"}},
        {"eras", 2, false, {"明治", "大正", "昭和", "平成", "令和"}},
        {"prefectures", 2, false, {"北海道", "神奈川県", "和歌山県", "鹿児島県"}},
        {"municipalities", 2, false, {"武蔵村山市", "東村山郡山辺町"}},
        {"appraisers", 2, false, {"鑑定評価員", "山田　太郎"}},
        {"blocks", 2, false, {"第１ブロック", "分科会・ﾌﾞﾛｯｸ名"}},
    };
    for (const FitCase& c : cases) {
        // A grid name missing from the map makes at() throw, so a mistyped case fails and isn't
        // passed over.
        const grid::SpreadGrid& g = *grids.at(c.grid);
        // Texts are measured in the grid's own font, so the result depends on the fonts of the
        // machine running the test.
        const QFontMetrics metrics(g.font());
        for (const char* text : c.texts) {
            SCOPED_TRACE(testing::Message() << c.grid << " column " << c.col << ": " << text);
            // An exact fit passes. The text is read as UTF-8, because in another encoding the
            // Japanese would be measured as different characters.
            EXPECT_GE(roomFor(g, c.col, c.combo), metrics.horizontalAdvance(QString::fromUtf8(text)));
        }
    }
    // The code column keeps its caption when the grid is set up from no columns.
    EXPECT_EQ(eras.HeaderText(1, 0), QStringLiteral("ｺｰﾄﾞ"));
}

// Checks the alignment of code columns against their neighbours in both title grids, so that a
// shift in column numbers shows up on either side.
TEST_F(GridTextFitTest, TitleRecordCodesAlignRight)
{
    kl_01 title;
    struct Case {
        grid::SpreadGrid* g;
        int col;
        int align;
    } cases[] = {{title.vaSpread1, 1, 1},  {title.vaSpread1, 2, 0}, {title.vaSpread1, 3, 1}, {title.vaSpread1, 25, 1},
                 {title.vaSpread1, 26, 0}, {title.vaSpread2, 1, 1}, {title.vaSpread2, 3, 1}, {title.vaSpread2, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        // Looking at the first and the last row shows that the alignment reaches down the column
        // and isn't set on one cell only.
        for (int row : {1, c.g->MaxRows()}) {
            // HAlign takes no cell of its own and answers for the current column and row, so both
            // have to be set before it is read.
            c.g->SetCol(c.col);
            c.g->SetRow(row);
            EXPECT_EQ(c.g->HAlign(), c.align);
        }
    }
}

}  // namespace

}  // namespace grid_text_fit_test
