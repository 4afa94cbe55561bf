/*
 * Exercises print patterns, named sets of condition rows kept in a database file: saving,
 * restoring, listing, overwriting and deleting them, first through the kelst functions and then
 * through the windows that use them. The tests build an in-memory grid, write it to the file named
 * by PatternFilePath, and check the result by loading it back or by counting rows with SQL.
 * Dialogs are scripted, so an answer has to be queued before the call that asks for it, and a
 * modal handler set before the window opens. One reserved title, kLastPatternTitle, holds the last
 * used conditions and is treated differently from titles the user types.
 */
#include "prefecture/print_patterns.h"

#include "prefecture/kl_Ken_02.h"
#include "prefecture/kl_Ken_02_Pat.h"
#include "prefecture/kl_Ken_02_Select.h"
#include "prefecture_fixture.h"

#include "platform/grid/spread_grid.h"
#include "platform/vb/conversion.h"

#include <QApplication>
#include <QLineEdit>

namespace print_patterns_test {

namespace {

using prefecture::PatternRow;
using prefecture::PatternTexts;

// Adds a small standard grid and a row counter to the prefecture fixture. The count of 13 checked
// in several tests follows from the shape of that grid, so changing its rows or locks changes
// those numbers too.
class PatternTest : public PrefectureTest {
protected:
    QString patterns() const { return prefecture::PatternFilePath(); }

    // Builds three rows covering the cases a save must tell apart: a plain text row, a partly
    // locked range row and a row without a field. The argument goes only into the first cell of
    // the first row, which lets a test tell one save from another.
    static std::vector<PatternRow> grid(const QString& value)
    {
        std::vector<PatternRow> rows(3);
        rows[0].field = QStringLiteral("市区町村");
        rows[0].cells[0].text = value;
        rows[0].cells[2].text = QStringLiteral("北区");
        rows[1].field = QStringLiteral("地積");  // a range row: cells 4–10 locked
        // Cell 2 is numeric but gets no text, which sets up the empty number that the restore test
        // expects back as 0.
        rows[1].cells[0].number = rows[1].cells[2].number = true;
        rows[1].cells[0].text = QStringLiteral("100");
        rows[1].cells[1].text = QStringLiteral("以上");
        for (int c = 3; c < 10; ++c) rows[1].cells[c].locked = true;
        // rows[2]: a heading, no field
        return rows;
    }

    // Meant for aggregate queries: it reads the first column of the first row without checking for
    // an empty result, and Count(*) yields a row even when nothing matches.
    long count(const QString& sql)
    {
        auto db = jet::OpenDatabase(patterns());
        auto rs = db->OpenRecordset(sql, jet::dbOpenSnapshot);
        return vb::CLng(rs->Value(0));
    }
};

TEST_F(PatternTest, SaveAndRestoreByFieldAndConditionNumber)
{
    ASSERT_TRUE(kelst::SavePrintPattern(
        patterns(), {QStringLiteral("東部"), QStringLiteral("印刷"), QStringLiteral("見出し"), QStringLiteral("標準")},
        grid(QStringLiteral("中央区"))));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("登録しました！"));
    // One row per unlocked cell of each row with a field: 10 + 3.
    EXPECT_EQ(count(QStringLiteral("SELECT Count(*) FROM サブテーブル")), 13);
    // Column numbers are stored from 1: the unlocked cells 0 to 2 become 1 to 3, so a maximum of 3
    // shows that no locked cell was written.
    EXPECT_EQ(count(QStringLiteral("SELECT Max(列番号) FROM サブテーブル WHERE 項目名 = '地積'")), 3);

    // Restored into a grid whose rows stand in another order: by field name.
    std::vector<PatternRow> rows = grid(QString());
    std::swap(rows[0], rows[1]);
    // Both rows get stale text before loading, so the checks below pass only if the load
    // overwrites what the grid already held.
    rows[0].cells[0].text = QStringLiteral("7");
    rows[1].cells[0].text = QStringLiteral("消える");
    std::optional<PatternTexts> texts;
    kelst::LoadPrintPattern(patterns(), QStringLiteral("東部"), rows, texts);
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->heading, QStringLiteral("見出し"));
    EXPECT_EQ(rows[0].field, QStringLiteral("地積"));
    EXPECT_EQ(rows[0].cells[0].text, QStringLiteral("100"));
    EXPECT_EQ(rows[0].cells[1].text, QStringLiteral("以上"));
    EXPECT_EQ(rows[0].cells[2].text, QStringLiteral("0"));  // a number stored empty comes back as 0
    EXPECT_EQ(rows[1].cells[0].text, QStringLiteral("中央区"));
    EXPECT_EQ(rows[1].cells[2].text, QStringLiteral("北区"));
}

TEST_F(PatternTest, LastConditionsAreNeverListedNorAskedAbout)
{
    ASSERT_TRUE(
        kelst::SavePrintPattern(patterns(), {prefecture::kLastPatternTitle, {}, {}, {}}, grid(QStringLiteral("a"))));
    // The second save meets an existing title, the case that asks before overwriting for an
    // ordinary pattern. Here neither that question nor the confirmation may appear.
    ASSERT_TRUE(
        kelst::SavePrintPattern(patterns(), {prefecture::kLastPatternTitle, {}, {}, {}}, grid(QStringLiteral("b"))));
    EXPECT_TRUE(ui::script::prompts().empty());
    kelst::SavePrintPattern(patterns(), {QStringLiteral("B案"), {}, {}, {}}, grid(QStringLiteral("b")));
    // Saved after B案 but expected first, so the list has to come back ordered by title and not by
    // the order of saving.
    kelst::SavePrintPattern(patterns(), {QStringLiteral("A案"), {}, {}, {}}, grid(QStringLiteral("a")));
    const auto list = kelst::ListPrintPatterns(patterns());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].title, QStringLiteral("A案"));
    EXPECT_EQ(list[1].title, QStringLiteral("B案"));
}

// A file that does not open as a database is reported and stores nothing; the
// user is never told the conditions were registered.
TEST_F(PatternTest, AFileThatCannotBeWrittenIsNeverConfirmed)
{
    ASSERT_TRUE(testsupport::writeBytes(patterns(), "this is no database"));
    // Clears earlier prompts, so that the loop below judges only what this save reports.
    ui::script::reset();
    EXPECT_FALSE(
        kelst::SavePrintPattern(patterns(), {QStringLiteral("東部"), {}, {}, {}}, grid(QStringLiteral("中央区"))));
    const std::vector<QString> prompts = ui::script::prompts();
    ASSERT_FALSE(prompts.empty());
    for (const QString& p : prompts) EXPECT_NE(p, QStringLiteral("登録しました！"));
    EXPECT_EQ(testsupport::readBytes(patterns()), QByteArray("this is no database"));
}

TEST_F(PatternTest, OverwriteAsksAndNoKeepsTheOldRows)
{
    kelst::SavePrintPattern(patterns(), {QStringLiteral("案"), QStringLiteral("一"), {}, {}},
                            grid(QStringLiteral("一")));
    // The first save leaves its own confirmation among the prompts; without the reset the exact
    // comparison below would find two entries.
    ui::script::reset();
    ui::script::answer(ui::vbNo);
    EXPECT_FALSE(kelst::SavePrintPattern(patterns(), {QStringLiteral("案"), QStringLiteral("二"), {}, {}},
                                         grid(QStringLiteral("二"))));
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral("すでに同じタイトルのデータが存在します！更新しても良いですか？")});
    EXPECT_EQ(kelst::ListPrintPatterns(patterns())[0].printTitle, QStringLiteral("一"));
    ui::script::answer(ui::vbYes);
    EXPECT_TRUE(kelst::SavePrintPattern(patterns(), {QStringLiteral("案"), QStringLiteral("二"), {}, {}},
                                        grid(QStringLiteral("二"))));
    EXPECT_EQ(kelst::ListPrintPatterns(patterns())[0].printTitle, QStringLiteral("二"));
    // Still 13 and not 26: overwriting replaces the cell rows of the old pattern instead of adding
    // a second set.
    EXPECT_EQ(count(QStringLiteral("SELECT Count(*) FROM サブテーブル")), 13);
}

TEST_F(PatternTest, DeleteRemovesOnlyTheMarkedTitles)
{
    writeTitle(QStringLiteral("東京都"), {});
    // The apostrophe in O'Hara would end a quoted SQL literal early, so saving and deleting this
    // title checks that it is handled as data.
    for (const QString& t : {QStringLiteral("O'Hara"), QStringLiteral("残す"), QStringLiteral("消す")})
        kelst::SavePrintPattern(patterns(), {t, {}, {}, {}}, grid(t));
    kelst::SavePrintPattern(patterns(), {prefecture::kLastPatternTitle, {}, {}, {}}, grid(QStringLiteral("x")));
    kl_Ken_02 list;
    // The window lives on the stack, so Qt must not delete it when it closes. The three windows
    // are declared in the order they refer to each other and are destroyed in reverse.
    list.setAttribute(Qt::WA_DeleteOnClose, false);
    kl_Ken_02_Select conditions(list);
    kl_Ken_02_Pat window(conditions);
    window.ListPatterns();
    ASSERT_EQ(window.vaSpread1->MaxRows(), 3);  // O'Hara, 残す, 消す
    window.vaSpread1->SetText(1, 1, vb::Variant(QStringLiteral("1")));
    // Rows count from 1, so ticking 1 and 3 marks O'Hara and 消す and leaves 残す between them.
    window.vaSpread1->SetText(1, 3, vb::Variant(QStringLiteral("1")));
    window.HandleToolbarCommand(QStringLiteral("ID_削除"));
    const auto left = kelst::ListPrintPatterns(patterns());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].title, QStringLiteral("残す"));
    // The pattern of last conditions is not in the list and cannot be ticked; its 13 cell rows
    // must survive the deletion.
    EXPECT_EQ(count(QStringLiteral("SELECT Count(*) FROM サブテーブル WHERE タイトル = '直前'")), 13);
    EXPECT_EQ(window.vaSpread1->MaxRows(), 1);
}

TEST_F(PatternTest, ConditionWindowKeepsItsLastConditions)
{
    writeTitle(QStringLiteral("東京都"), {});
    kl_Ken_02 list;
    list.setAttribute(Qt::WA_DeleteOnClose, false);
    {
        // The inner block ends the life of slot before the list window is shown.
        jet::DatabasePtr slot;
        kelst::CreatePrefectureDatabase(1, file(QStringLiteral("kl_東京都.mdb")), slot,
                                        QStringLiteral("kl_東京都.MDB"));
    }
    ui::script::answer(ui::vbNo);
    list.Disp();
    // The first opening: conditions typed, an empty bound refused, then extracted.
    ui::modal::drive([](QWidget& w) {
        auto& d = static_cast<kl_Ken_02_Select&>(w);
        d.vaSpread1->SetText(5, 2, vb::Variant(QStringLiteral("中央区")));  // 市区町村
        d.vaSpread1->SetText(6, 9, vb::Variant(QStringLiteral("～")));      // 地積, bounds empty
        // With ～ chosen and both bounds empty the click must be refused and the window stay open;
        // the second click, with 10 and 20 filled in, goes through.
        d.Command1_Click(0);
        EXPECT_TRUE(d.isVisible());
        d.vaSpread1->SetText(5, 9, vb::Variant(QStringLiteral("10")));
        d.vaSpread1->SetText(7, 9, vb::Variant(QStringLiteral("20")));
        d.Command1_Click(0);
    });
    kl_Ken_02_Select::Open(list);
    // Index 1, because another prompt comes before the refusal.
    EXPECT_EQ(ui::script::prompts().at(1), QStringLiteral("「地積」の範囲の値を入力してください。"));
    EXPECT_EQ(list.LblSql.kind, prefecture::Extraction::Kind::Query);
    // Three parameters fit one municipality and the two bounds of the range.
    EXPECT_EQ(list.LblSql.params.size(), 3u);
    // The second opening shows them again; 閉じる hands over nothing.
    QString shown;
    // The handler is set before Open because it runs while the modal window is up; shown is
    // declared outside so the text outlives that window.
    ui::modal::drive([&](QWidget& w) {
        auto& d = static_cast<kl_Ken_02_Select&>(w);
        vb::Variant v;
        d.vaSpread1->GetText(5, 2, v);
        shown = v.toText();
        d.Command1_Click(1);
    });
    kl_Ken_02_Select::Open(list);
    EXPECT_EQ(shown, QStringLiteral("中央区"));
    // The first opening left a Query here, so closing has to reset the extraction and not merely
    // leave it alone.
    EXPECT_EQ(list.LblSql.kind, prefecture::Extraction::Kind::Nothing);
    EXPECT_EQ(list.Labels.title, prefecture::kLastPatternTitle);
}

}  // namespace

}  // namespace print_patterns_test
