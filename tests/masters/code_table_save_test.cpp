// The code table window writes its grid back only over what it loaded: rows put
// into a table while the grid held it, and a grid that did not load, never end up
// as blank rows over a table.

#include "code_master.h"
#include "grid_cells.h"
#include "key_events.h"
#include "masters/code_master_grid.h"
#include "masters/kl_code1.h"
#include "masters_fixture.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"

#include <QFile>
#include <QSpinBox>

namespace code_table_save_test {

using masters_test::CodeRow;
using testsupport::cellText;

namespace {

class CodeTableSaveTest : public masters_test::MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        writeCodeRows(
            kl_mst::CodeMasterPath(2, 0), 2,
            {{1, vb::Variant(13.0), {QStringLiteral("東京都")}}, {2, vb::Variant(40.0), {QStringLiteral("鷹越県")}}});
    }
    // The user goes into the prefecture code field, types the code over it and
    // confirms it with Enter.
    static void enterPrefecture(kl_code1& w, int code)
    {
        w.ImNumber1_0->setFocus(Qt::MouseFocusReason);
        w.ImNumber1_0->selectAll();
        for (const QChar digit : QString::number(code))
            testsupport::key(w.ImNumber1_0, Qt::Key_0 + digit.digitValue(), QString(digit));
        testsupport::key(w.ImNumber1_0, Qt::Key_Return);
    }
    // コード and 項目1 of every row that holds something, in 行番号 order.
    static QStringList rowsOf(const QString& file)
    {
        QStringList out;
        for (const auto& [row, items] : readCodeRows(file, {"項目1"}))
            if (items[0] != u"0" || !items[1].isEmpty()) out << items.join(u' ');
        return out;
    }
};

// A table that was missing when the grid took it (the user then brings it back,
// say from the trash) is not written over with the empty grid when the user leaves
// it: the window says so, and shows the rows at the next load.
TEST_F(CodeTableSaveTest, RowsPutIntoTheTableAfterTheGridTookItAreNotWrittenOver)
{
    const QString tokyo = kl_mst::CodeMasterPath(3, 13);
    kl_code1 w;
    w.Disp();
    w.show();
    ASSERT_TRUE(w.vaSpread1->userMoveTo(1, 3));
    enterPrefecture(w, 13);
    ASSERT_EQ(w.LoadedPrefecture(), 13);
    EXPECT_EQ(cellText(w.vaSpread2, 2, 1), QString());
    writeCodeRows(tokyo, 3,
                  {{1, vb::Variant(13101.0), {"千代田区", "東京都千代田区", "", ""}},
                   {2, vb::Variant(13229.0), {"西東京市", "東京都西東京市", "", ""}}});
    // An edit of the grid, which would write the table as it leaves it.
    testsupport::typeInCell(w.vaSpread2, 2, 1, QStringLiteral("久留米市"));
    ui::script::reset();
    ASSERT_TRUE(w.vaSpread1->userMoveTo(1, 4));  // leaves the municipalities
    EXPECT_EQ(rowsOf(tokyo), (QStringList{"13101 千代田区", "13229 西東京市"}));
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{
                  QStringLiteral("次のファイルには、この画面に読み込んだ後に書き込まれた行があります。\r\n") +
                  QDir::toNativeSeparators(tokyo) +
                  QStringLiteral("\r\n\r\n上書きするとその行が失われるため、画面の表は保存しませんでした。")});
    ASSERT_TRUE(w.vaSpread1->userMoveTo(1, 3));
    EXPECT_EQ(cellText(w.vaSpread2, 2, 2), QStringLiteral("西東京市"));
    testsupport::typeInCell(w.vaSpread2, 2, 3, QStringLiteral("東牟婁郡那智勝浦町"));
    w.close();
    EXPECT_EQ(rowsOf(tokyo), (QStringList{"13101 千代田区", "13229 西東京市", "0 東牟婁郡那智勝浦町"}));
}

// A table whose load fails part way (an earlier layout the start has not brought
// up to date) leaves the grid standing for no table: the table shown before it
// keeps its rows, the failed one is not touched, and the grid takes no entry.
TEST_F(CodeTableSaveTest, AGridThatDidNotLoadIsSavedNowhere)
{
    const QString home = kl_mst::CodeMasterPath(3, 40);
    const QString tokyo = kl_mst::CodeMasterPath(3, 13);
    writeCodeRows(home, 3,
                  {{1, vb::Variant(40100.0), {"鷹越市", "", "", ""}},
                   {2, vb::Variant(40200.0), {"東牟婁郡那智勝浦町", "", "", ""}}});
    testsupport::WriteEarlierMunicipalityTable(tokyo, {{13101, {QStringLiteral("千代田区")}}});
    kl_code1 w;
    w.Disp();
    w.show();
    ASSERT_TRUE(w.vaSpread1->userMoveTo(1, 3));
    ASSERT_EQ(cellText(w.vaSpread2, 2, 2), QStringLiteral("東牟婁郡那智勝浦町"));
    ui::script::reset();
    enterPrefecture(w, 13);
    ASSERT_EQ(ui::script::prompts().size(), 1u);  // the load's failure
    EXPECT_TRUE(ui::script::prompts()[0].contains(QStringLiteral("項目4")));
    EXPECT_EQ(cellText(w.vaSpread2, 2, 1), QString());
    EXPECT_FALSE(w.vaSpread2->isEnabled());
    w.close();
    EXPECT_EQ(rowsOf(home), (QStringList{"40100 鷹越市", "40200 東牟婁郡那智勝浦町"}));
    EXPECT_EQ(rowsOf(tokyo), QStringList{"13101 千代田区"});
}

// A table that went away while the grid held it gets the rows the user saw and
// edited, not blank ones.
TEST_F(CodeTableSaveTest, ATableThatWentAwayGetsTheRowsTheUserSaw)
{
    const QString tokyo = kl_mst::CodeMasterPath(3, 13);
    writeCodeRows(tokyo, 3, {{1, vb::Variant(13101.0), {"千代田区", "", "", ""}}});
    kl_code1 w;
    w.Disp();
    w.show();
    ASSERT_TRUE(w.vaSpread1->userMoveTo(1, 3));
    enterPrefecture(w, 13);
    ASSERT_EQ(cellText(w.vaSpread2, 2, 1), QStringLiteral("千代田区"));
    ASSERT_TRUE(QFile::remove(tokyo));
    testsupport::typeInCell(w.vaSpread2, 2, 2, QStringLiteral("西東京市"));
    ui::script::reset();
    w.close();
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{});
    EXPECT_EQ(rowsOf(tokyo), (QStringList{"13101 千代田区", "0 西東京市"}));
}

}  // namespace

}  // namespace code_table_save_test
