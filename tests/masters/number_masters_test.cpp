// The number masters: the item grid and the maintenance window around it.

#include "common/lookup_helpers.h"
#include "grid_cells.h"
#include "masters/kl_mst1.h"
#include "masters/master_files.h"
#include "masters/number_master_grid.h"
#include "masters_fixture.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"

#include <QAction>

namespace number_masters_test {

using testsupport::cellText;

namespace {

// Checks the number masters from two sides: the grid functions on a bare SpreadGrid, then the
// kl_mst1 window driven by cell moves, toolbar commands and scripted message answers. The fixture
// writes and reads the master files directly through recordsets, so what was stored is judged
// without the grid. Grid row n holds item number n, and a save writes the grid's 100 rows, so
// after one readItems()[n - 1] is item n. Windows save on leaving a master, so the tests read the
// file back only after a move, a return command or a close.
struct Item {
    double number;
    QString text;
    QString kana;
};

class NumberMastersTest : public masters_test::MastersTest {
protected:
    static void writeItems(int master, const std::vector<Item>& items)
    {
        // The file has to exist before OpenDatabase can open it. The rows below are only added,
        // none are removed or replaced here.
        kl_mst::EnsureNumberMasterFile(master);
        auto db = jet::OpenDatabase(kl_mst::NumberMasterPath(master));
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (const Item& it : items) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("行番号"), vb::Variant(it.number));
            rs->SetValue(QStringLiteral("項目"), vb::Variant(it.text));
            // An empty reading leaves 項目2 unset instead of storing "". readItems returns "" in
            // both cases.
            if (!it.kana.isEmpty()) rs->SetValue(QStringLiteral("項目2"), vb::Variant(it.kana));
            rs->Update();
        }
        // The recordset is let go first, so that it does not outlive the open database it reads
        // from.
        rs.reset();
        db->Close();
    }
    static std::vector<Item> readItems(int master)
    {
        std::vector<Item> out;
        auto db = jet::OpenDatabase(kl_mst::NumberMasterPath(master));
        // The tests pick items by position, so the order by number is what ties items[1] to item 2
        // after a save.
        auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM 主テーブル ORDER BY 行番号"), jet::dbOpenSnapshot);
        while (!rs->IsEOF()) {
            // NullToEmpty turns a missing value into "" before the conversion. A test that must
            // tell the two apart has to query the file itself.
            out.push_back({vb::CDbl(rs->Value(QStringLiteral("行番号"))),
                           vb::CStr(DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("項目")))),
                           vb::CStr(DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("項目2"))))});
            rs->MoveNext();
        }
        rs.reset();
        db->Close();
        return out;
    }
};

TEST_F(NumberMastersTest, GridLayout)
{
    // The item column is expected at 0.95 of the text width: 8 gives 7.6, 20 gives 19, 24 gives
    // 22.8. The kana column has the same width but 7.6 is raised to 8. Masters 2 and 17 have no
    // kana column, so their 0 is never compared.
    struct Case {
        int master, width, cols;
        double itemWidth, kanaWidth;
    } cases[] = {
        {12, 8, 3, 7.6, 8}, {12, 20, 3, 19, 19}, {2, 4, 2, 3.8, 0}, {16, 24, 3, 22.8, 22.8}, {17, 24, 2, 22.8, 0}};
    for (const Case& c : cases) {
        grid::SpreadGrid g;
        kl_mst::SetUpNumberMasterGrid(g, c.master, c.width);
        EXPECT_EQ(g.MaxCols(), c.cols) << c.master;
        EXPECT_EQ(g.MaxRows(), 100);
        EXPECT_DOUBLE_EQ(g.ColWidth(2), c.itemWidth) << c.master;
        // EditMaxLength is asked of the current cell, so column and row are set before it is read.
        g.SetCol(2);
        g.SetRow(1);
        EXPECT_EQ(g.EditMaxLength(), c.width);
        if (c.cols == 3) {
            EXPECT_DOUBLE_EQ(g.ColWidth(3), c.kanaWidth) << c.master << " " << c.width;
            // raw takes the column first, then the row; row 0 is the heading.
            EXPECT_EQ(g.model()->raw(3, 0), QStringLiteral("カナ"));
        }
    }
}

TEST_F(NumberMastersTest, LoadAndSaveKeepTheKanaOfMastersWithoutIt)
{
    // Master 2 has no kana column, so these readings can survive a save only if it leaves 項目2
    // alone. Numbers 3 to 8 are a gap, and 120 lies beyond the 100 rows of the grid.
    writeItems(2, {{1, "住宅", "ジュウタク"}, {2, "店舗", "テンポ"}, {9, "工場", "コウジョウ"}, {120, "外", ""}});
    writeItems(12, {{1, "駅前", "エキマエ"}});
    grid::SpreadGrid g;
    kl_mst::LoadNumberMasterGrid(g, 2, 4);
    // Item 9 is the third record but lands in row 9, because rows follow the number and not the
    // record order. Row 3 therefore stays empty.
    EXPECT_EQ(g.model()->raw(2, 9), QStringLiteral("工場"));
    EXPECT_TRUE(g.model()->raw(2, 3).isEmpty());
    g.SetText(2, 2, vb::Variant(QStringLiteral("商業")));
    kl_mst::SaveNumberMasterGrid(g, 2);
    const auto items = readItems(2);
    // Rows 1 to 100 are all stored, blank ones included, and item 120 is kept although the grid
    // cannot show it: 100 + 1 = 101.
    ASSERT_EQ(items.size(), 101u);
    EXPECT_EQ(items[1].text, QStringLiteral("商業"));
    EXPECT_EQ(items[1].kana, QStringLiteral("テンポ"));  // not shown, not touched
    EXPECT_EQ(items[2].number, 3);
    EXPECT_TRUE(items[2].text.isEmpty());
    {
        // An empty cell is stored as "", not as no value; an emptied item too.
        g.SetText(2, 9, vb::Variant(QString()));
        kl_mst::SaveNumberMasterGrid(g, 2);
        auto db = jet::OpenDatabase(kl_mst::NumberMasterPath(2));
        // Item 3 was never filled and item 9 has just been emptied. The raw values are read here
        // because readItems would hide a null.
        auto rs = db->OpenRecordset(
            QStringLiteral("SELECT 行番号, 項目 FROM 主テーブル WHERE 行番号 = 3 OR 行番号 = 9"), jet::dbOpenSnapshot);
        int seen = 0;
        for (; !rs->IsEOF(); rs->MoveNext(), ++seen) {
            const vb::Variant item = rs->Value(QStringLiteral("項目"));
            EXPECT_TRUE(item.isString() && item.stringRef().isEmpty())
                << rs->Value(QStringLiteral("行番号")).toText().toStdString();
        }
        // Without this count the loop would also pass if neither row were found.
        EXPECT_EQ(seen, 2);
        rs.reset();
        db->Close();
    }
    // Index 100 is item 120, as it was read back after the first save.
    EXPECT_EQ(items[100].text, QStringLiteral("外"));

    // The same grid now takes a master with three columns. Here the kana is on screen, so an edit
    // to it must reach the file.
    kl_mst::LoadNumberMasterGrid(g, 12, 24);
    EXPECT_EQ(g.model()->raw(3, 1), QStringLiteral("エキマエ"));
    g.SetText(3, 1, vb::Variant(QStringLiteral("エキ")));
    kl_mst::SaveNumberMasterGrid(g, 12);
    EXPECT_EQ(readItems(12)[0].kana, QStringLiteral("エキ"));
}

TEST_F(NumberMastersTest, OpeningOutsideTheListOpensMasterOneAndMissingFilesAreMade)
{
    // Each of these numbers is outside the list of masters, below it or above it, and falls back
    // to master 1 with the first list row active.
    for (int n : {0, 47, -3}) {
        kl_mst1 w;
        w.Prepare(n);
        EXPECT_EQ(w.CurrentMaster(), 1) << n;
        EXPECT_EQ(w.vaSpread1->ActiveRow(), 1);
        EXPECT_FALSE(w.action(QStringLiteral("ID_所在ｶﾅ取得"))->isVisible());
    }
    EXPECT_TRUE(QFileInfo::exists(kl_mst::NumberMasterPath(1)));
    kl_mst1 w;
    w.Prepare(13);
    EXPECT_TRUE(w.action(QStringLiteral("ID_所在ｶﾅ取得"))->isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("番号マスタメンテナンス [") + kl_mst::NumberMasterPath(13) + u']');
}

TEST_F(NumberMastersTest, OpeningOnAMasterNeverSavesItIntoMasterOne)
{
    writeItems(1, {{1, "一の項目", ""}});
    writeItems(12, {{1, "バス停A", ""}});
    kl_mst1 w;
    w.Prepare(12);
    w.vaSpread2->SetText(2, 2, vb::Variant(QStringLiteral("バス停B")));
    // Moving to row 14 of the master list leaves master 12, which has to save the pending edit
    // under 12 before 14 is loaded.
    ASSERT_TRUE(w.vaSpread1->userMoveTo(1, 14));
    EXPECT_EQ(w.CurrentMaster(), 14);
    EXPECT_EQ(readItems(12)[1].text, QStringLiteral("バス停B"));
    // A save into master 1 would have written all 100 rows, so a single remaining record shows
    // that none took place.
    EXPECT_EQ(readItems(1).size(), 1u);
    EXPECT_EQ(readItems(1)[0].text, QStringLiteral("一の項目"));
    w.vaSpread2->SetText(2, 1, vb::Variant(QStringLiteral("圏域")));
    w.HandleToolbarCommand(QStringLiteral("ID_戻る"));
    EXPECT_EQ(readItems(14)[0].text, QStringLiteral("圏域"));
}

TEST_F(NumberMastersTest, RowsAreItemNumbers)
{
    // Each text carries its own number, so a shifted row can be recognised by its content.
    std::vector<Item> items;
    for (int i = 1; i <= 10; ++i) items.push_back({double(i), QStringLiteral("項%1").arg(i), ""});
    writeItems(5, items);
    kl_mst1 w;
    w.Prepare(5);
    ASSERT_TRUE(w.vaSpread2->userMoveTo(2, 5));
    ui::script::answer(ui::vbOK);
    // Deleting row 5 pulls the rows below up by one: 項6 moves from row 6 to row 5. The active row
    // stays 5, which the next command relies on.
    w.HandleToolbarCommand(QStringLiteral("ID_行削除"));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("5行目を削除しても良いですか？"));
    EXPECT_EQ(cellText(w.vaSpread2, 2, 5), QStringLiteral("項6"));
    ui::script::answer(ui::vbOK);
    w.HandleToolbarCommand(QStringLiteral("ID_行挿入"));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("5行目に行を挿入しても良いですか？"));
    EXPECT_TRUE(cellText(w.vaSpread2, 2, 5).isEmpty());
    EXPECT_EQ(cellText(w.vaSpread2, 2, 6), QStringLiteral("項6"));
    // Row 5 is blank after the insert. Had the cancelled delete gone ahead, 項6 would be back in
    // it.
    ui::script::answer(ui::vbCancel);
    w.HandleToolbarCommand(QStringLiteral("ID_行削除"));
    EXPECT_TRUE(cellText(w.vaSpread2, 2, 5).isEmpty());
    // Item 100 in use: an insert is refused rather than losing it.
    w.vaSpread2->SetText(2, 100, vb::Variant(QStringLiteral("百")));
    // No answer is scripted for this insert. Exactly one more prompt means the refusal came
    // without a question before it.
    const size_t before = ui::script::prompts().size();
    w.HandleToolbarCommand(QStringLiteral("ID_行挿入"));
    ASSERT_EQ(ui::script::prompts().size(), before + 1);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("最終行にデータがあるため、行を挿入できません。"));
    EXPECT_EQ(cellText(w.vaSpread2, 2, 100), QStringLiteral("百"));
    w.close();
    const auto stored = readItems(5);
    // Index 4 is item 5, left blank by the insert, so the original 項5 is gone from the file as
    // well.
    EXPECT_EQ(stored[4].text, QString());
    EXPECT_EQ(stored[5].text, QStringLiteral("項6"));
    EXPECT_EQ(stored[99].text, QStringLiteral("百"));
}

TEST_F(NumberMastersTest, Readings)
{
    writeItems(11, {{1, "徒歩", "トホ"}});
    kl_mst1 w;
    w.Prepare(11);
    w.show();  // typing needs the cells on screen
    grid::SpreadGrid& g = *w.vaSpread2;
    // Changing an item keeps its reading; emptying it empties the reading; a new
    // item gets one.
    ASSERT_TRUE(g.userMoveTo(2, 1));
    ASSERT_TRUE(g.userEdit(QStringLiteral("徒歩圏")));
    EXPECT_EQ(cellText(w.vaSpread2, 3, 1), QStringLiteral("トホ"));
    ASSERT_TRUE(g.userEdit(QString()));
    EXPECT_TRUE(cellText(w.vaSpread2, 3, 1).isEmpty());
    ASSERT_TRUE(g.userMoveTo(2, 2));
    ASSERT_TRUE(g.userEdit(QStringLiteral("駅前")));
    EXPECT_EQ(cellText(w.vaSpread2, 2, 2), QStringLiteral("駅前"));
    // The expected reading comes from the same function the window should use, so no particular
    // kana is fixed here. The next check rules out both sides being empty.
    EXPECT_EQ(cellText(w.vaSpread2, 3, 2), DAV_EVI::GetPhoneticReading(QStringLiteral("駅前")));
    EXPECT_FALSE(cellText(w.vaSpread2, 3, 2).isEmpty());

    // The reading command: nothing marked; cancelled; done.
    w.HandleToolbarCommand(QStringLiteral("ID_所在ｶﾅ取得"));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("取得したい行の印をつけて下さい！"));
    // A deliberately wrong reading makes it visible whether the command replaced it. The "1" in
    // column 1 is the mark that selects the row.
    g.SetText(3, 2, vb::Variant(QStringLiteral("ちがう")));
    g.SetText(1, 2, vb::Variant(QStringLiteral("1")));
    ui::script::answer(ui::vbCancel);
    w.HandleToolbarCommand(QStringLiteral("ID_所在ｶﾅ取得"));
    // Cancelling keeps the mark too, so the same row can be used again without marking it a second
    // time.
    EXPECT_EQ(cellText(w.vaSpread2, 1, 2), QStringLiteral("1"));
    EXPECT_EQ(cellText(w.vaSpread2, 3, 2), QStringLiteral("ちがう"));
    ui::script::answer(ui::vbOK);
    w.HandleToolbarCommand(QStringLiteral("ID_所在ｶﾅ取得"));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("1件のデータを取得しました！"));
    EXPECT_EQ(cellText(w.vaSpread2, 3, 2), DAV_EVI::GetPhoneticReading(QStringLiteral("駅前")));
    // A completed run clears the mark; the count of 1 in the message is the one marked row.
    EXPECT_TRUE(cellText(w.vaSpread2, 1, 2).isEmpty());
}

}  // namespace

}  // namespace number_masters_test
