// The conversion window: the lists before and after, the replacement rules, the
// pick lists, the conversion of marked rows and the municipality merge as the user
// drives them.

#include "no_trash.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "rename_fixture.h"

#include "key_events.h"

#include "boundary/boundary_pairs.h"
#include "common/settings_files.h"
#include "data/schema_version.h"
#include "kit/field_guard.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/vb/conversion.h"
#include "rename/Kl_Rename.h"
#include "shell/kl_main.h"
#include "webmap/web_map_records.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>

namespace Kl_Rename_test {

namespace {

using namespace renamefixture;
using renaming::Kind;

const QString kMain = QStringLiteral("主テーブル");

class RenameWindowTest : public RenameTest {
protected:
    void SetUp() override
    {
        RenameTest::SetUp();
        // Listed by 整理番号: B (1), A (2), C (3).
        addSite(Key(101, QStringLiteral("中央区"), QStringLiteral("A"), 1, 0), QStringLiteral("旧"), 2);
        addSite(Key(101, QStringLiteral("中央区"), QStringLiteral("B"), 2, 0), QStringLiteral("東"), 1);
        addSite(Key(101, QStringLiteral("中央区"), QStringLiteral("C"), 3, 0), QStringLiteral("西"), 3);
        w = new Kl_Rename;
        w->setAttribute(Qt::WA_DeleteOnClose);
    }
    void TearDown() override
    {
        if (w) delete w.data();
        QApplication::processEvents();
        // Closing the window brings the main menu back.
        delete kl_main::Loaded();
        RenameTest::TearDown();
    }

    void list(double n = 101)
    {
        w->ImNumber1[16]->SetValue(n);
        w->CSCmdBtn1_Click(2);
    }
    QString row(int g, int r) const
    {
        QStringList out;
        for (int c = g == 0 ? 2 : 1; c <= Kl_Rename::kCols; ++c) out << w->Cell(g, c, r);
        return out.join(u'|');
    }
    QString marks() const
    {
        QString out;
        for (int r = 1; r <= w->vaSpread1[1]->MaxRows(); ++r) out += w->RowMarked(r) ? u'1' : u'0';
        return out;
    }
    void edit(int col, int r, const QString& text)
    {
        ASSERT_TRUE(w->vaSpread1[1]->SetText(col, r, vb::Variant(text)));
        w->vaSpread1_Change(1, col, r);
    }
    std::vector<QString> prompts() const { return ui::script::prompts(); }
    bool shown(const QString& prompt) const
    {
        const auto p = prompts();
        return std::find(p.begin(), p.end(), prompt) != p.end();
    }

    QPointer<Kl_Rename> w;
};

TEST_F(RenameWindowTest, ListingShowsTheStoredSitesTwiceUnmarked)
{
    EXPECT_EQ(w->VisiblePanel(), 0);
    list();
    ASSERT_EQ(w->vaSpread1[0]->MaxRows(), 3);
    EXPECT_EQ(row(0, 1), QStringLiteral("101|中央区||B|2|0|東|1||||||"));
    EXPECT_EQ(row(1, 1), QStringLiteral("0|101|中央区||B|2|0|東|1||||||"));
    EXPECT_EQ(row(0, 3), QStringLiteral("101|中央区||C|3|0|西|3||||||"));
    EXPECT_EQ(marks(), QStringLiteral("000"));
    EXPECT_EQ(w->vaSpread1[1]->ActiveRow(), 1);
    EXPECT_TRUE(prompts().empty());
}

TEST_F(RenameWindowTest, ListingWithoutAMunicipalityOrItsFileWarnsAndCloses)
{
    w->show();
    list(0);
    EXPECT_EQ(prompts().front(), QStringLiteral("市区町村を選択してください。"));
    QApplication::processEvents();
    EXPECT_TRUE(w.isNull());
    w = new Kl_Rename;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    list(555);
    EXPECT_TRUE(
        shown(QStringLiteral("表示する標準宅地が存在しません！\r\n\r\nはじめに、標準宅地番号を作成してください。")));
    QApplication::processEvents();
    EXPECT_TRUE(w.isNull());
}

TEST_F(RenameWindowTest, GridsAreCopiedWithoutTheUsersClipboard)
{
    QApplication::clipboard()->setText(QStringLiteral("利用者の控え"));
    list();
    edit(8, 2, QStringLiteral("改"));
    w->CSCmdBtn1_Click(4);  // 全て元に戻す
    EXPECT_EQ(row(1, 2), QStringLiteral("0|101|中央区||A|1|0|旧|2||||||"));
    EXPECT_FALSE(w->CellChanged(8, 2));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("利用者の控え"));
}

TEST_F(RenameWindowTest, ReplacementAppliesOnlyFilledConditionsAndWritesOnlyFilledValues)
{
    list();
    w->SSCommand1_Click(1);
    w->ImText1[0]->SetText(QStringLiteral("中央区"));
    w->ImText1[2]->SetText(QStringLiteral("旧"));  // 略称
    w->ImNumber1[14]->SetValue(0);                 // 整理番号 0: not a condition
    w->ImNumber1[9]->SetValue(7);                  // new 番
    w->ImNumber1[11]->SetValue(0);                 // new 用途区分№ 0: not written
    w->ImText1[9]->SetText(QStringLiteral("商業"));
    w->CSCmdBtn1_Click(1);
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(w->VisiblePanel(), 0);
    EXPECT_EQ(marks(), QStringLiteral("010"));
    EXPECT_EQ(row(1, 2), QStringLiteral("1|101|中央区||A|7|0|旧|2||商業||||"));
    EXPECT_TRUE(w->CellChanged(6, 2));
    EXPECT_TRUE(w->CellChanged(11, 2));
    EXPECT_FALSE(w->CellChanged(10, 2));
    EXPECT_FALSE(w->CellChanged(5, 2));

    // No row matches; no new value; no list.
    w->ImText1[2]->SetText(QStringLiteral("無"));
    w->CSCmdBtn1_Click(1);
    EXPECT_EQ(prompts().back(), QStringLiteral("該当データはありません。"));
    w->cmdClear_Click(1);
    EXPECT_EQ(w->ImNumber1[9]->Value(), 0);
    EXPECT_EQ(w->ImText1[9]->Text(), QString());
    EXPECT_EQ(w->ImText1[2]->Text(), QStringLiteral("無"));  // the other frame keeps its fields
    w->CSCmdBtn1_Click(1);
    EXPECT_EQ(prompts().back(), QStringLiteral("変更後キーが指定されていません。"));
}

TEST_F(RenameWindowTest, PrefixGoesBeforeTheStoredNumberOnceAndOnlyOnMatchingRows)
{
    w->CSCmdBtn1_Click(0);
    EXPECT_EQ(prompts().back(), QStringLiteral("データが表示されていないか、存在しません。"));
    list();
    w->CSCmdBtn1_Click(0);
    EXPECT_EQ(prompts().back(), QStringLiteral("頭文字が入力されていません。"));
    w->ImText1[15]->SetText(QStringLiteral("旧"));
    w->ImText1[2]->SetText(QStringLiteral("東"));
    w->CSCmdBtn1_Click(0);
    w->CSCmdBtn1_Click(0);
    EXPECT_EQ(w->Cell(1, 5, 1), QStringLiteral("旧B"));
    EXPECT_EQ(w->Cell(1, 5, 2), QStringLiteral("A"));
    EXPECT_EQ(marks(), QStringLiteral("100"));
    EXPECT_TRUE(w->CellChanged(5, 1));
}

TEST_F(RenameWindowTest, RenumberingStopsAt999999AndMarksOnlyChangedRows)
{
    addSite(Key(101, QStringLiteral("中央区"), QStringLiteral("D"), 4, 0), QString(), 4);
    list();
    grid::SpreadGrid& g = *w->vaSpread1[1];
    g.SetText(7, 1, vb::Variant(QStringLiteral("999998")));
    g.SetCol(7);
    g.SetRow(1);
    g.SetCol2(7);
    g.SetRow2(4);
    g.Action(grid::kActionSelectBlock);
    w->RenumberFromCell();
    EXPECT_EQ(prompts().back(), QStringLiteral("「999998」から自動的に番号を振りなおしてもよいですか？"));
    EXPECT_EQ(w->Cell(1, 7, 2), QStringLiteral("999999"));
    EXPECT_EQ(w->Cell(1, 7, 3), QStringLiteral("0"));
    EXPECT_EQ(w->Cell(1, 7, 4), QStringLiteral("0"));
    EXPECT_EQ(marks(), QStringLiteral("0100"));
    EXPECT_TRUE(w->CellChanged(7, 2));
    EXPECT_FALSE(w->CellChanged(7, 3));

    // Over two columns: refused.
    g.SetCol(6);
    g.SetCol2(7);
    g.Action(grid::kActionSelectBlock);
    w->RenumberFromCell();
    EXPECT_EQ(prompts().back(), QStringLiteral("複数の列を選択できません! 番号の列のみ範囲指定をしてください。"));
}

TEST_F(RenameWindowTest, APickTakesTheEntrysOwnCodeAndRowNumber)
{
    // Row 2 of the municipality master is missing; row 3 holds 港区.
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_313.MDB"), 3,
                                   {{1, 101, QStringLiteral("中央区")}, {3, 103, QStringLiteral("港区")}});
    masterfixtures::MakeNumberMaster(kelst::State().MasterFolder + QStringLiteral("/mst1_002.MDB"),
                                     {{1, QStringLiteral("住宅"), QStringLiteral("ｼﾞｭｳﾀｸ")},
                                      {4, QStringLiteral("商業"), QStringLiteral("ｼｮｳｷﾞｮｳ")}});
    w->ImText1[0]->SetText(QStringLiteral("ｼ"));  // a name that a narrowed list would follow
    w->ImNumber1_GotFocus(7);
    EXPECT_EQ(w->ListOwner(), 7);
    ASSERT_EQ(w->List1->count(), 2);
    w->List1->setCurrentRow(1);
    w->List1_DblClick();
    EXPECT_EQ(w->ImNumber1[7]->Value(), 103);
    EXPECT_EQ(w->ImText1[6]->Text(), QStringLiteral("港区"));
    EXPECT_TRUE(w->List1->isHidden());

    w->ImNumber1_GotFocus(11);
    ASSERT_EQ(w->List1->count(), 2);
    w->List1->setCurrentRow(1);
    w->List1_DblClick();
    EXPECT_EQ(w->ImNumber1[11]->Value(), 4);
    EXPECT_EQ(w->ImText1[9]->Text(), QStringLiteral("商業"));

    // Enter after typing a code looks its name up; unchanged, nothing is looked up.
    w->ImNumber1_GotFocus(0);
    w->ImNumber1[0]->SetValue(101);
    testsupport::key(w->ImNumber1[0], Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(w->ImText1[0]->Text(), QStringLiteral("中央区"));
    w->ImText1[0]->SetText(QStringLiteral("手入力"));
    w->ImNumber1_GotFocus(0);
    testsupport::key(w->ImNumber1[0], Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(w->ImText1[0]->Text(), QStringLiteral("手入力"));

    // The site numbers of the municipality, each once, in order.
    w->ImNumber1[0]->SetValue(101);
    w->ImText1_GotFocus(1);
    EXPECT_EQ(w->ListOwner(), 101);
    QStringList items;
    for (int i = 0; i < w->List1->count(); ++i) items << w->List1->item(i)->text();
    EXPECT_EQ(items, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    w->List1->setCurrentRow(2);
    w->List1_DblClick();
    EXPECT_EQ(w->ImText1[1]->Text(), QStringLiteral("C"));
}

TEST_F(RenameWindowTest, ConversionRefusesExchangedAndChainedKeysButNotARowsOwnKey)
{
    addSite(Key(101, QStringLiteral("中央区"), QStringLiteral("D"), 4, 0), QString(), 4);
    addRow(101, Kind::MemoPrices, kMain, Key(101, QStringLiteral("中央区"), QStringLiteral("B"), 2, 0),
           {{QStringLiteral("今回標準価格A"), vb::Variant(5000.0)}});
    addRow(101, Kind::MemoPrices, kMain, Key(101, QStringLiteral("中央区"), QStringLiteral("D"), 4, 0),
           {{QStringLiteral("今回標準価格A"), vb::Variant(7000.0)}});
    list();
    // Row 1 (B): only its 略称 changes, so its new key is its own.
    edit(8, 1, QStringLiteral("北"));
    // Rows 2 (A) and 3 (C) exchange their keys.
    edit(5, 2, QStringLiteral("C"));
    edit(6, 2, QStringLiteral("3"));
    edit(5, 3, QStringLiteral("A"));
    edit(6, 3, QStringLiteral("1"));
    // Row 4 (D): its number in full width, a key the files hold equal to its own.
    edit(5, 4, QStringLiteral("Ｄ"));
    EXPECT_EQ(marks(), QStringLiteral("1111"));
    w->CSCmdBtn1_Click(3);
    const std::vector<QString> expected = {
        QStringLiteral("変換を開始しても良いですか？"),
        QStringLiteral("【変更後】の C 3\u2010は既に存在しているので変換できませんでした。"),
        QStringLiteral("【変更後】の A 1\u2010は既に存在しているので変換できませんでした。"),
        // The end names the rows it did not convert, by their keys as listed.
        QStringLiteral("処理は終了しました。\r\n\r\n変換しなかった行：2件\r\n中央区 A1－0\r\n中央区 C3－0"),
    };
    EXPECT_EQ(prompts(), expected);
    EXPECT_EQ(mainRows(101, Kind::SiteRecords, {QStringLiteral("略称")}),
              (QStringList{QStringLiteral("101|中央区|A|1|0|旧"), QStringLiteral("101|中央区|B|2|0|北"),
                           QStringLiteral("101|中央区|C|3|0|西"), QStringLiteral("101|中央区|Ｄ|4|0|")}));
    // The own rows of the converted sites stay, in every file of the set.
    EXPECT_EQ(rows(file(101, Kind::SiteRecords), QStringLiteral("サブテーブル")),
              (QStringList{QStringLiteral("101|中央区|A|1|0"), QStringLiteral("101|中央区|B|2|0"),
                           QStringLiteral("101|中央区|C|3|0"), QStringLiteral("101|中央区|Ｄ|4|0")}));
    EXPECT_EQ(mainRows(101, Kind::MemoPrices, {QStringLiteral("今回標準価格A")}),
              (QStringList{QStringLiteral("101|中央区|B|2|0|5000"), QStringLiteral("101|中央区|Ｄ|4|0|7000")}));
    EXPECT_EQ(marks(), QStringLiteral("0000"));  // listed again

    // The chain B → C, C → E in this row order: C still stands when B's row comes,
    // so B is refused; C then converts.
    ui::script::reset();
    edit(5, 1, QStringLiteral("C"));
    edit(6, 1, QStringLiteral("3"));
    edit(5, 3, QStringLiteral("E"));
    w->CSCmdBtn1_Click(3);
    EXPECT_EQ(prompts(), (std::vector<QString>{
                             QStringLiteral("変換を開始しても良いですか？"),
                             QStringLiteral("【変更後】の C 3\u2010は既に存在しているので変換できませんでした。"),
                             QStringLiteral("処理は終了しました。\r\n\r\n変換しなかった行：1件\r\n中央区 B2－0")}));
    EXPECT_EQ(mainRows(101, Kind::SiteRecords),
              (QStringList{QStringLiteral("101|中央区|A|1|0"), QStringLiteral("101|中央区|B|2|0"),
                           QStringLiteral("101|中央区|E|3|0"), QStringLiteral("101|中央区|Ｄ|4|0")}));
}

TEST_F(RenameWindowTest, MarkedRowsMoveToAnotherMunicipalityWithTheirAttributes)
{
    list();
    edit(2, 2, QStringLiteral("205"));
    edit(3, 2, QStringLiteral("北区"));
    edit(10, 2, QStringLiteral("3"));
    edit(11, 2, QStringLiteral("商業"));
    w->CSCmdBtn1_Click(3);
    EXPECT_EQ(prompts().back(), QStringLiteral("処理は終了しました。"));
    EXPECT_EQ(mainRows(205, Kind::SiteRecords,
                       {QStringLiteral("用途区分№"), QStringLiteral("用途区分"), QStringLiteral("略称")}),
              QStringList{QStringLiteral("205|北区|A|1|0|3|商業|旧")});
    EXPECT_EQ(mainRows(101, Kind::SiteRecords).size(), 2);
    // Nothing marked: the run asks for marks.
    ui::script::reset();
    list();
    w->CSCmdBtn1_Click(3);
    EXPECT_EQ(prompts(), std::vector<QString>{QStringLiteral("対象データに印を付けてください。")});
}

// A renumbered site takes its boundary pairs with it, as their own site and as their
// partner; the pair file then names the site as the upload sends it. A pair the run
// cannot carry is named at the end as naming a site that is gone.
TEST_F(RenameWindowTest, RenumberedSitesTakeTheirBoundaryPairsOrNameThemAtTheEnd)
{
    const kelst::SiteKey a = Key(101, QStringLiteral("中央区"), QStringLiteral("A"), 1, 0);
    const kelst::SiteKey port = Key(103, QStringLiteral("港区"), QStringLiteral("P"), 1, 1);
    addSite(port);
    for (bool writable : {true, false}) {
        SCOPED_TRACE(writable);
        jet::RemoveDatabaseFile(pairsFile());
        addPairs({{1, a, port}, {1, port, a}});
        if (!writable) {
            // A file that refuses the new key: the carry is undone.
            addPairs({{2, port, Key(101, QStringLiteral("中央区"), QStringLiteral("A"), 9, 0)}});
            auto db = jet::OpenDatabase(pairsFile());
            db->AppendIndex(kMain, jet::Index{QStringLiteral("IDX9"),
                                              false,
                                              true,
                                              {QStringLiteral("市町村№B"), QStringLiteral("標準宅地番号B"),
                                               QStringLiteral("標準宅地番号1B"), QStringLiteral("標準宅地番号2B")}});
            db->Close();
        }
        ui::script::reset();
        list();
        const int row = 2;  // A (listed by 整理番号)
        ASSERT_EQ(w->Cell(1, 5, row), QStringLiteral("A"));
        edit(6, row, QStringLiteral("9"));
        ui::script::answer(ui::vbYes);
        w->CSCmdBtn1_Click(3);
        EXPECT_EQ(mainRows(101, Kind::SiteRecords).contains(QStringLiteral("101|中央区|A|9|0")), true);
        if (writable) {
            EXPECT_EQ(prompts().back(), QStringLiteral("処理は終了しました。"));
            EXPECT_EQ(pairRows(), (QStringList{QStringLiteral("101/1: 101|中央区|A|9|0 = 103|港区|P|1|1"),
                                               QStringLiteral("103/1: 103|港区|P|1|1 = 101|中央区|A|9|0")}));
            // The pair lines the upload sends name the site as its own lines do.
            auto db = jet::OpenDatabase(pairsFile());
            EXPECT_EQ(webmap::NeighbourPairLines(*db, 13, 101, std::nullopt),
                      QStringList{QStringLiteral("\"13\",\"101\",\"A 9\",\"13\",\"103\",\"P 1-1\"\r\n")});
            EXPECT_EQ(webmap::NeighbourPairLines(*db, 13, 103, std::nullopt),
                      QStringList{QStringLiteral("\"13\",\"103\",\"P 1-1\",\"13\",\"101\",\"A 9\"\r\n")});
        } else {
            EXPECT_EQ(prompts().back(), QStringLiteral("処理は終了しました。\r\n\r\n"
                                                       "次の市町村境界の組は、存在しない標準宅地を指しています。\r\n"
                                                       "中央区 A1－0／港区 P1－1\r\n港区 P1－1／中央区 A1－0"));
            EXPECT_EQ(pairRows().size(), 3);
        }
        // Back to A-1 for the next round.
        ui::script::reset();
        list();
        edit(6, row, QStringLiteral("1"));
        ui::script::answer(ui::vbYes);
        w->CSCmdBtn1_Click(3);
        ASSERT_TRUE(mainRows(101, Kind::SiteRecords).contains(QStringLiteral("101|中央区|A|1|0")));
    }
}

class MunicipalityMergeTest : public RenameWindowTest {
protected:
    void SetUp() override
    {
        RenameWindowTest::SetUp();
        addRow(101, Kind::MemoPrices, kMain, Key(101, QStringLiteral("中央区"), QStringLiteral("A"), 1, 0));
        jet::DatabasePtr slot;
        kelst::CreateOpt3Database(1, side("kl_opt3.MDB"), slot, QStringLiteral("kl_opt3.MDB"));
        slot.reset();
        addRowTo(side("kl_opt3.MDB"), kMain, Key(101, QStringLiteral("中央区"), QStringLiteral("A"), 1, 0));
        stamps::RestoreStamp(folder(), renaming::FileName(101, Kind::SiteRecords), QStringLiteral("20200101"));
        w->SSCommand1_Click(2);
    }
    void merge(double from, const QString& fromName, double to, const QString& toName)
    {
        // Each number taken as leaving it takes it (① brings the name its data carry),
        // then the names as the user leaves them.
        w->ImNumber1[17]->SetValue(from);
        w->GuardOf(17)->Settle();
        w->ImText1[13]->SetText(fromName);
        w->ImNumber1[18]->SetValue(to);
        w->GuardOf(18)->Settle();
        w->ImText1[14]->SetText(toName);
        w->CSCmdBtn1_Click(5);
    }
};

TEST_F(MunicipalityMergeTest, IntoItselfIsRefusedAndMissingFieldsAreNamed)
{
    merge(101, QStringLiteral("中央区"), 101, QStringLiteral("中央区"));
    merge(0, QStringLiteral("中央区"), 102, QStringLiteral("東区"));
    merge(101, QString(), 102, QStringLiteral("東区"));
    merge(101, QStringLiteral("中央区"), 0, QStringLiteral("東区"));
    merge(101, QStringLiteral("中央区"), 102, QString());
    EXPECT_EQ(prompts(), (std::vector<QString>{QStringLiteral("変換前と変換後に同じ市区町村№は指定できません。"),
                                               QStringLiteral("変換前市区町村№を入力してください。"),
                                               QStringLiteral("変換前市区町村を入力してください。"),
                                               QStringLiteral("変換後市区町村№を入力してください。"),
                                               QStringLiteral("変換後市区町村を入力してください。")}));
    EXPECT_EQ(mainRows(101, Kind::SiteRecords).size(), 3);
    EXPECT_TRUE(trashed().isEmpty());
}

TEST_F(MunicipalityMergeTest, IntoANewNumberTheFilesMoveWithTheirStampsAndTheOldOnesGoToTheTrash)
{
    merge(101, QStringLiteral("中央区"), 102, QStringLiteral("東区"));
    EXPECT_EQ(prompts(),
              (std::vector<QString>{QStringLiteral("中央区のデータを【東区】に変換を開始しても良いですか？"),
                                    QStringLiteral("【東区】に変換が終了しました。\r\n\r\n変換した行：8件")}));
    EXPECT_EQ(mainRows(102, Kind::SiteRecords),
              (QStringList{QStringLiteral("102|東区|A|1|0"), QStringLiteral("102|東区|B|2|0"),
                           QStringLiteral("102|東区|C|3|0")}));
    EXPECT_EQ(rows(file(102, Kind::SiteRecords), QStringLiteral("サブテーブル")).size(), 3);
    EXPECT_EQ(mainRows(102, Kind::MemoPrices), QStringList{QStringLiteral("102|東区|A|1|0")});
    EXPECT_EQ(rows(side("kl_opt3.MDB"), kMain), QStringList{QStringLiteral("102|東区|A|1|0")});
    EXPECT_EQ(stamps::ReadDatabaseVersion(folder(), renaming::FileName(102, Kind::SiteRecords)),
              QStringLiteral("20200101"));
    EXPECT_EQ(stamps::ReadDatabaseVersion(folder(), renaming::FileName(102, Kind::MemoPrices)),
              stamps::ProgramSchemaStamp());
    EXPECT_FALSE(QFileInfo::exists(file(101, Kind::SiteRecords)));
    EXPECT_FALSE(QFileInfo::exists(file(101, Kind::MemoPrices)));
    EXPECT_FALSE(QFileInfo::exists(side("KL_OPT3_OLD.MDB")));
    // The side file the merge changed: its earlier copy went to the trash.
    EXPECT_EQ(trashed(), (QStringList{renaming::FileName(101, Kind::SiteRecords),
                                      renaming::FileName(101, Kind::MemoPrices), QStringLiteral("kl_opt3.MDB")}));
}

// The boundary pairs of 中央区 follow it to 東区, where 中央区 is the pair's own
// municipality and where it is the partner. 東区's sites go with its data, and so do
// the pairs they stood in (東区's own, and those naming one as partner): none comes to
// name the site of 中央区 that takes the same key, nor a pair of 東区 with itself. A copy
// of the pair file as it stood goes to the trash, and the end says how many went. A
// row that continued a pair that went names that pair's site itself.
TEST_F(MunicipalityMergeTest, TheTargetsPairsGoWithItsDataAndTheSourcesFollow)
{
    const kelst::SiteKey port = Key(103, QStringLiteral("港区"), QStringLiteral("P"), 1, 0);
    const kelst::SiteKey quay = Key(103, QStringLiteral("港区"), QStringLiteral("Q"), 0, 0);
    addSite(port);
    addSite(quay);
    // Numbered the usual way, both towns have a site A-1.
    const kelst::SiteKey eastA = Key(102, QStringLiteral("東区"), QStringLiteral("A"), 1, 0);
    addSite(eastA);
    addSite(Key(102, QStringLiteral("東区"), QStringLiteral("X"), 0, 0));
    addPairs({{1, Key(101, QStringLiteral("中央区"), QStringLiteral("A"), 1, 0), port},
              {2, Key(101, QStringLiteral("中央区"), QStringLiteral("B"), 2, 0), eastA},
              {3, Key(101, QStringLiteral("中央区"), QString(), 0, 0), quay},  // continues row 2
              {1, Key(102, QStringLiteral("東区"), QStringLiteral("X"), 0, 0), port},
              {2, eastA, Key(101, QStringLiteral("中央区"), QStringLiteral("A"), 1, 0)},
              {1, port, eastA},
              {2, Key(103, QStringLiteral("港区"), QString(), 0, 0),  // continues row 1
               Key(101, QStringLiteral("中央区"), QStringLiteral("C"), 3, 0)},
              {3, quay, Key(101, QStringLiteral("旧中央区"), QStringLiteral("B"), 2, 0)}});
    const QStringList pairsBefore = pairRows();
    ui::script::answer(ui::vbOK);
    ui::script::answer(ui::vbOK);
    merge(101, QStringLiteral("中央区"), 102, QStringLiteral("東区"));
    EXPECT_EQ(pairRows(), (QStringList{QStringLiteral("102/1: 102|東区|A|1|0 = 103|港区|P|1|0"),
                                       QStringLiteral("102/2: 102|東区|B|2|0 = 103|港区|Q|0|0"),
                                       QStringLiteral("103/2: 103|港区|P|1|0 = 102|東区|C|3|0"),
                                       QStringLiteral("103/3: 103|港区|Q|0|0 = 102|東区|B|2|0")}));
    ASSERT_FALSE(prompts().empty());
    EXPECT_EQ(prompts().back(), QStringLiteral("【東区】に変換が終了しました。\r\n\r\n変換した行：8件\r\n"
                                               "既存の【東区】の市町村境界の組：4件（【東区】のデータとともに削除）\r\n"
                                               "中央区 B2－0／東区 A1－0\r\n東区 X0－0／港区 P1－0\r\n"
                                               "東区 A1－0／中央区 A1－0\r\n港区 P1－0／東区 A1－0"));
    EXPECT_EQ(pairRows(path(QStringLiteral("home/data/Trash/files/kl_ken_03.MDB"))), pairsBefore);
}

// Without sites of its own in 東区, 東区's pairs go all the same (the sites of 中央区
// take its number, and a pair left would come to name one), said in the question and
// at the end; those of 中央区 follow, as their own site and as partner (stored under an
// older name).
TEST_F(MunicipalityMergeTest, OntoANumberWithoutSitesItsPairsGoAllTheSameAndTheSourcesFollow)
{
    const kelst::SiteKey port = Key(103, QStringLiteral("港区"), QStringLiteral("P"), 1, 0);
    addSite(port);
    addPairs({{1, Key(101, QStringLiteral("中央区"), QStringLiteral("A"), 1, 0), port},
              {1, Key(102, QStringLiteral("東区"), QStringLiteral("Y"), 0, 0), port},
              {1, port, Key(101, QStringLiteral("旧中央区"), QStringLiteral("C"), 3, 0)}});
    ui::script::answer(ui::vbOK);
    ui::script::answer(ui::vbOK);
    merge(101, QStringLiteral("中央区"), 102, QStringLiteral("東区"));
    EXPECT_EQ(pairRows(), (QStringList{QStringLiteral("102/1: 102|東区|A|1|0 = 103|港区|P|1|0"),
                                       QStringLiteral("103/1: 103|港区|P|1|0 = 102|東区|C|3|0")}));
    ASSERT_EQ(prompts().size(), 3u);
    EXPECT_EQ(prompts()[1],
              QStringLiteral("【東区】の市町村境界の組が既に存在します。\r\n"
                             "既存の【東区】の市町村境界の組（1件）も、【東区】のデータとともに削除されます。\r\n"
                             "【中央区】のデータを変換しても良ろしいですか？\r\n"));
    EXPECT_EQ(prompts().back(), QStringLiteral("【東区】に変換が終了しました。\r\n\r\n変換した行：8件\r\n"
                                               "既存の【東区】の市町村境界の組：1件（【東区】のデータとともに削除）\r\n"
                                               "東区 Y0－0／港区 P1－0"));
    EXPECT_TRUE(trashed().contains(QStringLiteral("kl_ken_03.MDB")));
}

// The site each pair stands for, as every reader takes it (a row whose site A is empty
// continues the nearest row above it in its municipality that names one), with its
// partner: "A = B", each "municipality number|site".
QStringList pairsAsRead(const QString& file)
{
    QStringList out;
    boundary::SiteAContinuation above;
    auto db = jet::OpenDatabase(file);
    auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
    rs->SetIndex(QStringLiteral("IDX1"));
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const auto text = [&](const char* f) { return rs->Value(QString::fromUtf8(f)).toText(); };
        const auto number = [&](const char* f) { return vb::Val(text(f)); };
        const boundary::SiteA a =
            above.Resolve(number("県コード"), number("市町村№A"),
                          {text("標準宅地番号A"), number("標準宅地番号1A"), number("標準宅地番号2A")});
        out << text("市町村№A") + u'|' + a.site + QString::number(a.site1) + QStringLiteral(" = ") + text("市町村№B") +
                   u'|' + text("標準宅地番号B") + text("標準宅地番号1B");
    }
    rs.reset();
    db->Close();
    return out;
}

// Onto a number without sites, whose pairs go: 中央区's first pair continued no pair
// (its site A left empty with none above) and still names none; the rows continuing
// a pair keep continuing that pair.
TEST_F(MunicipalityMergeTest, APairThatContinuedNoneComesToContinueNoneOfTheTargetsPairs)
{
    const kelst::SiteKey port = Key(103, QStringLiteral("港区"), QStringLiteral("P"), 1, 0);
    const kelst::SiteKey quay = Key(103, QStringLiteral("港区"), QStringLiteral("Q"), 0, 0);
    addSite(port);
    addSite(quay);
    addPairs({{1, Key(101, QStringLiteral("中央区"), QString(), 0, 0), quay},  // continues none
              {2, Key(101, QStringLiteral("中央区"), QStringLiteral("A"), 1, 0), port},
              {3, Key(101, QStringLiteral("中央区"), QString(), 0, 0), quay},  // continues row 2
              {2, Key(102, QStringLiteral("東区"), QStringLiteral("Y"), 0, 0), port},
              {4, Key(102, QStringLiteral("東区"), QString(), 0, 0), quay}});  // continues row 2
    EXPECT_EQ(pairsAsRead(pairsFile()),
              (QStringList{QStringLiteral("101|0 = 103|Q0"), QStringLiteral("101|A1 = 103|P1"),
                           QStringLiteral("101|A1 = 103|Q0"), QStringLiteral("102|Y0 = 103|P1"),
                           QStringLiteral("102|Y0 = 103|Q0")}));
    ui::script::answer(ui::vbOK);
    ui::script::answer(ui::vbOK);
    merge(101, QStringLiteral("中央区"), 102, QStringLiteral("東区"));
    EXPECT_EQ(pairRows(), (QStringList{QStringLiteral("102/1: 102|東区||0|0 = 103|港区|Q|0|0"),
                                       QStringLiteral("102/2: 102|東区|A|1|0 = 103|港区|P|1|0"),
                                       QStringLiteral("102/3: 102|東区||0|0 = 103|港区|Q|0|0")}));
    EXPECT_EQ(pairsAsRead(pairsFile()),
              (QStringList{QStringLiteral("102|0 = 103|Q0"), QStringLiteral("102|A1 = 103|P1"),
                           QStringLiteral("102|A1 = 103|Q0")}));
    ASSERT_FALSE(prompts().empty());
    EXPECT_EQ(prompts().back(), QStringLiteral("【東区】に変換が終了しました。\r\n\r\n変換した行：8件\r\n"
                                               "既存の【東区】の市町村境界の組：2件（【東区】のデータとともに削除）\r\n"
                                               "東区 Y0－0／港区 P1－0\r\n東区 Y0－0／港区 Q0－0\r\n\r\n"
                                               "次の市町村境界の組は、存在しない標準宅地を指しています。\r\n"
                                               "東区 0－0／港区 Q0－0"));
}

// Every file of the data file's folder with its bytes.
std::map<QString, QByteArray> folderBytes(const QString& folder)
{
    std::map<QString, QByteArray> out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        out[name] = testsupport::readBytes(folder + u'/' + name);
    return out;
}

// Where no trash can take what a merge deletes (none there, or one that stands but
// takes nothing), one question names every file before any goes: 東区's own files
// the copy replaces, 中央区's files and the earlier side file the merge changes. No
// leaves every byte; Yes lets the merge run without asking again.
TEST_F(MunicipalityMergeTest, WithoutATrashOneQuestionNamesEveryFileBeforeAnyGoes)
{
    addSite(Key(102, QStringLiteral("東区"), QStringLiteral("X"), 0, 0));
    addRow(102, Kind::MemoPrices, kMain, Key(102, QStringLiteral("東区"), QStringLiteral("X"), 0, 0));
    QStringList leaving{fs::resolve(file(102, Kind::SiteRecords)), fs::resolve(file(102, Kind::MemoPrices))};
    for (Kind kind : renaming::kMunicipalityOrder)
        if (QFileInfo::exists(file(101, kind))) leaving << fs::resolve(file(101, kind));
    leaving << fs::resolve(side("kl_opt3.MDB"));
    const QString permanent = testsupport::permanentDeletionQuestion(leaving);
    const QString start = QStringLiteral("中央区のデータを【東区】に変換を開始しても良いですか？");
    const QString replacing = QStringLiteral(
        "【東区】のデータは既に存在します。\r\n既存の【東区】データを全て削除して、\r\n"
        "【中央区】のデータを変換しても良ろしいですか？\r\n");
    const auto original = folderBytes(folder());
    for (const testsupport::NoTrash how :
         {testsupport::NoTrash::None, testsupport::NoTrash::Refusing, testsupport::NoTrash::RefusingLate}) {
        SCOPED_TRACE(testsupport::NameOf(how));
        // The data file as it was before the first walk merged it.
        for (const auto& [name, bytes] : folderBytes(folder())) QFile::remove(folder() + u'/' + name);
        for (const auto& [name, bytes] : original) ASSERT_TRUE(testsupport::writeBytes(folder() + u'/' + name, bytes));
        testsupport::TrashTakesNothing away(appFolder(), how);
        if (!away.ok()) continue;
        ui::script::reset();
        ui::script::answer(ui::vbOK);
        ui::script::answer(ui::vbOK);
        ui::script::answer(ui::vbNo);
        merge(101, QStringLiteral("中央区"), 102, QStringLiteral("東区"));
        EXPECT_EQ(prompts(), (std::vector<QString>{start, replacing, permanent}));
        EXPECT_EQ(folderBytes(folder()), original);

        ui::script::reset();
        ui::script::answer(ui::vbOK);
        ui::script::answer(ui::vbOK);
        ui::script::answer(ui::vbYes);
        merge(101, QStringLiteral("中央区"), 102, QStringLiteral("東区"));
        EXPECT_EQ(prompts(),
                  (std::vector<QString>{start, replacing, permanent,
                                        QStringLiteral("【東区】に変換が終了しました。\r\n\r\n変換した行：8件")}));
        EXPECT_EQ(mainRows(102, Kind::MemoPrices), QStringList{QStringLiteral("102|東区|A|1|0")});
        for (Kind kind : renaming::kMunicipalityOrder) EXPECT_FALSE(QFileInfo::exists(file(101, kind)));
        EXPECT_FALSE(QFileInfo::exists(side("KL_OPT3_OLD.MDB")));
        EXPECT_TRUE(away.nothingTaken());
    }
}

// A merge onto a number that has data of its own: after the question that says it
// goes and Yes, its own site and memo files are in the trash byte for byte; each
// still stood under its name while the copy that takes its place was made.
TEST_F(MunicipalityMergeTest, TheTargetsOwnFilesGoToTheTrashBeforeTheCopyTakesTheirNames)
{
    addSite(Key(102, QStringLiteral("東区"), QStringLiteral("X"), 0, 0));
    addRow(102, Kind::MemoPrices, kMain, Key(102, QStringLiteral("東区"), QStringLiteral("X"), 0, 0));
    const QByteArray sites = testsupport::readBytes(file(102, Kind::SiteRecords));
    const QByteArray memos = testsupport::readBytes(file(102, Kind::MemoPrices));
    // At each copy made for 東区's files, with the copy in its temporary file, the old
    // file still stands under its name.
    std::map<QString, bool> oldStood;
    fs::setCopyHook([&](const QString&, const QString& target) {
        const QString name = QFileInfo(target).fileName();
        const QString there = folder() + u'/' + name;
        if (name == renaming::FileName(102, Kind::SiteRecords)) oldStood[name] = testsupport::readBytes(there) == sites;
        if (name == renaming::FileName(102, Kind::MemoPrices)) oldStood[name] = testsupport::readBytes(there) == memos;
    });
    ui::script::answer(ui::vbOK);
    ui::script::answer(ui::vbOK);
    merge(101, QStringLiteral("中央区"), 102, QStringLiteral("東区"));
    fs::setCopyHook({});
    ASSERT_FALSE(prompts().empty());
    EXPECT_TRUE(prompts().back().startsWith(QStringLiteral("【東区】に変換が終了しました。")))
        << prompts().back().toStdString();
    EXPECT_EQ(oldStood, (std::map<QString, bool>{{renaming::FileName(102, Kind::SiteRecords), true},
                                                 {renaming::FileName(102, Kind::MemoPrices), true}}));
    const QString inTrash = path(QStringLiteral("home/data/Trash/files/"));
    EXPECT_EQ(testsupport::readBytes(inTrash + renaming::FileName(102, Kind::SiteRecords)), sites);
    EXPECT_EQ(testsupport::readBytes(inTrash + renaming::FileName(102, Kind::MemoPrices)), memos);
    EXPECT_EQ(mainRows(102, Kind::MemoPrices), QStringList{QStringLiteral("102|東区|A|1|0")});
}

TEST_F(MunicipalityMergeTest, AnExistingTargetIsReplacedOnlyForTheKindsTheSourceHasAndLeftoversAreAsked)
{
    addSite(Key(102, QStringLiteral("東区"), QStringLiteral("X"), 0, 0));
    addRow(102, Kind::CorrectionRates, kMain, Key(102, QStringLiteral("東区"), QStringLiteral("X"), 0, 0));
    // A row of 中央区 stored under another name (taken by its number all the same), and
    // one so stored whose new key opt3 gives 中央区's own row of the same site (東区's
    // row there goes with its data).
    addSite(Key(101, QStringLiteral("ﾁｭｳｵｳｸ"), QStringLiteral("F"), 0, 0));
    addRowTo(side("kl_opt3.MDB"), kMain, Key(102, QStringLiteral("東区"), QStringLiteral("A"), 1, 0));
    addRowTo(side("kl_opt3.MDB"), kMain, Key(101, QStringLiteral("ﾁｭｳｵｳｸ"), QStringLiteral("A"), 1, 0));
    ui::script::answer(ui::vbOK);
    ui::script::answer(ui::vbOK);
    ui::script::answer(ui::vbYes);
    merge(101, QStringLiteral("中央区"), 102, QStringLiteral("東区"));
    const std::vector<QString> p = prompts();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[1], QStringLiteral("【東区】のデータは既に存在します。\r\n既存の【東区】データを全て削除して、\r\n"
                                   "【中央区】のデータを変換しても良ろしいですか？\r\n"));
    EXPECT_TRUE(p[2].contains(QStringLiteral("変換する行：10件"))) << p[2].toStdString();
    EXPECT_TRUE(p[2].contains(QStringLiteral("同じキーが既にあるため変換できない行：1件"))) << p[2].toStdString();
    EXPECT_TRUE(p[3].contains(QStringLiteral("変換した行：10件"))) << p[3].toStdString();
    // The site records were replaced by 中央区's; the correction rates 中央区 lacks stay 東区's.
    EXPECT_EQ(mainRows(102, Kind::SiteRecords),
              (QStringList{QStringLiteral("102|東区|A|1|0"), QStringLiteral("102|東区|B|2|0"),
                           QStringLiteral("102|東区|C|3|0"), QStringLiteral("102|東区|F|0|0")}));
    EXPECT_EQ(mainRows(102, Kind::CorrectionRates), QStringList{QStringLiteral("102|東区|X|0|0")});
    EXPECT_EQ(rows(side("kl_opt3.MDB"), kMain),
              (QStringList{QStringLiteral("101|ﾁｭｳｵｳｸ|A|1|0"), QStringLiteral("102|東区|A|1|0")}));
    EXPECT_FALSE(QFileInfo::exists(file(101, Kind::SiteRecords)));
    EXPECT_FALSE(QFileInfo::exists(side("KL_OPT3_OLD.MDB")));
}

// The question that names rows the merge cannot convert says where 中央区's files go
// once it is done: to the trash where one takes them, for good where none does (none
// there, or one that refuses); いいえ there leaves every file.
TEST_F(MunicipalityMergeTest, TheQuestionOfRowsLeftBehindSaysWhereTheFilesGo)
{
    addSite(Key(102, QStringLiteral("東区"), QStringLiteral("X"), 0, 0));
    addRowTo(side("kl_opt3.MDB"), kMain, Key(101, QStringLiteral("ﾁｭｳｵｳｸ"), QStringLiteral("A"), 1, 0));
    const QString asked = QStringLiteral(
        "同じキーが既にあるため変換できない行：1件\r\n\r\n"
        "変換できない行は元の市区町村№のまま残り、【中央区】（市区町村№101）");
    const QString toTrash = asked + QStringLiteral("のファイルはごみ箱へ移動します。\r\n変換を開始しても良いですか？");
    const QString forGood = asked + QStringLiteral(
                                        "のファイルは、ごみ箱が使用できないため完全に削除され、"
                                        "元に戻すことはできません。\r\n変換を開始しても良いですか？");
    const auto before = folderBytes(folder());
    struct Case {
        std::optional<testsupport::NoTrash> how;  // none: the trash takes them
        QString question;
    };
    for (const Case& c : {Case{std::nullopt, toTrash}, Case{testsupport::NoTrash::None, forGood},
                          Case{testsupport::NoTrash::Refusing, forGood}}) {
        SCOPED_TRACE(c.how ? testsupport::NameOf(*c.how) : "a trash that takes them");
        std::optional<testsupport::TrashTakesNothing> away;
        if (c.how) away.emplace(appFolder(), *c.how);
        if (away && !away->ok()) continue;
        ui::script::reset();
        ui::script::answer(ui::vbOK);
        ui::script::answer(ui::vbOK);
        ui::script::answer(ui::vbNo);
        merge(101, QStringLiteral("中央区"), 102, QStringLiteral("東区"));
        ASSERT_EQ(prompts().size(), 3u);
        EXPECT_TRUE(prompts()[2].endsWith(c.question)) << prompts()[2].toStdString();
        EXPECT_EQ(folderBytes(folder()), before);
    }
}

// A double click on a cell of the 変更後 list starts editing it, as F2 does.
TEST_F(RenameWindowTest, ADoubleClickStartsEditingACellOfTheNewList)
{
    w->resize(1366, 768);
    w->show();
    list();
    QApplication::processEvents();
    grid::SpreadGrid* g = w->vaSpread1[1];
    const QRect cell = g->cellRect(8, 2);
    ASSERT_FALSE(cell.isNull());
    const QPointF at = cell.center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, g->viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &e);
        QApplication::processEvents();
    }
    EXPECT_EQ(g->ActiveCol(), 8);
    EXPECT_EQ(g->ActiveRow(), 2);
    EXPECT_TRUE(g->isEditing());
}

TEST_F(RenameWindowTest, TheEnterDirectionIsKeptInTheProgramsSettings)
{
    EXPECT_EQ(w->vaSpread1[1]->EditEnterAction(), grid::kEnterDown);
    w->vaSpread1[1]->SetEditEnterAction(grid::kEnterRight);
    w->show();
    w->close();
    QApplication::processEvents();
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("Kl_Rename"), QStringLiteral("ｶｰｿﾙ移動"), QString()),
              QStringLiteral("1"));
    w = new Kl_Rename;
    EXPECT_EQ(w->vaSpread1[1]->EditEnterAction(), grid::kEnterRight);
}

TEST_F(RenameWindowTest, PicturesAt1366x768)
{
    const QString out = qEnvironmentVariable("KELST_SCREENSHOTS");
    if (out.isEmpty()) GTEST_SKIP() << "KELST_SCREENSHOTS is not set";
    QDir().mkpath(out);
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_313.MDB"), 3,
                                   {{1, 101, QStringLiteral("中央区")}, {2, 102, QStringLiteral("港区")}});
    w->resize(1366, 768);
    w->show();
    list();
    edit(5, 2, QStringLiteral("旧A"));
    QApplication::processEvents();
    ASSERT_TRUE(w->grab().toImage().save(out + QStringLiteral("/Kl_Rename_list.png")));
    w->SSCommand1_Click(1);
    w->ImNumber1_GotFocus(0);
    QApplication::processEvents();
    ASSERT_TRUE(w->grab().toImage().save(out + QStringLiteral("/Kl_Rename_conditions.png")));
    w->SSCommand1_Click(2);
    QApplication::processEvents();
    ASSERT_TRUE(w->grab().toImage().save(out + QStringLiteral("/Kl_Rename_municipality.png")));
}

}  // namespace

}  // namespace Kl_Rename_test
