// The boundary window's rows that continue the row above, and those that name no site:
// each keeps the site it named through every edit of the grid, is stored so, and goes
// out so.

#include "boundary/boundary_pairs.h"
#include "boundary_window_fixture.h"
#include "data_file_fixture.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "webmap/web_map_records.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kl_Ken_03_rows_test {

namespace {

using boundary_window::WindowTest;

// A row whose site A is empty continues the row above: it stands for that row's site.
// Every edit of the grid keeps every other row naming the site it named, and every row
// is stored with the site it names written. The pairs stored by an older save, rows 2,
// 3 and 5 continuing: 1 A-1 (r1), 2 ↔ r2, 3 ↔ r3, 4 A'1 (r4), 5 ↔ r5. Loaded, each row
// shows its site; then the user empties row 2's site A, so that it continues row 1 as
// the user is making it (the cursor on it), and makes one edit.
TEST_F(WindowTest, EveryEditOfTheGridKeepsEveryOtherRowNamingItsSite)
{
    grid::SpreadGrid& g = *w->vaSpread1;
    auto block = [&](int c1, int r1, int c2, int r2) {
        g.SetCol(c1);
        g.SetCol2(c2);
        g.SetRow(r1);
        g.SetRow2(r2);
        g.Action(grid::kActionSelectBlock);
    };
    const struct Case {
        const char* what;
        std::function<void()> edit;
        QStringList stored;  // 行番号|標準宅地番号A|標準宅地番号1A|備考
    } cases[] = {
        {"行挿入 on the continued row, a site picked into the new row",
         [&] {
             w->HandleToolbarCommand(QStringLiteral("ID_行挿入"));
             ASSERT_TRUE(g.userMoveTo(7, 2));
             pick(QStringLiteral("A'1"));
         },
         {"1|A|1|r1", "2|A'1|0|<null>", "3|A|1|r2", "4|A|1|r3", "5|A'1|0|r4", "6|A'1|0|r5"}},
        {"行削除 of the row it continues",
         [&] {
             g.userClickCell(3, 1);
             ui::script::answer(ui::vbYes);
             w->HandleToolbarCommand(QStringLiteral("ID_行削除"));
         },
         {"1|A|1|r2", "2|A|1|r3", "3|A'1|0|r4", "4|A'1|0|r5"}},
        {"並替 putting it under another site",
         [&] {
             w->ApplySortKeys({QStringLiteral("(B)標準宅地"), QStringLiteral("備考")}, {true, false});
         },
         {"1|A'1|0|r4", "2|A|1|r2", "3|A|1|r1", "4|A'1|0|r5", "5|A|1|r3"}},
        {"貼り付け of another site over the row it continues",
         [&] {
             block(7, 4, 9, 4);
             w->HandleToolbarCommand(QStringLiteral("ID_記憶"));
             block(7, 1, 9, 1);
             w->HandleToolbarCommand(QStringLiteral("ID_貼り付け"));
         },
         {"1|A'1|0|r1", "2|A|1|r2", "3|A|1|r3", "4|A'1|0|r4", "5|A'1|0|r5"}},
        {"複写 of its site into the row under it",
         [&] { g.userClickCell(4, 3); },
         {"1|A|1|r1", "2|A|1|r2", "3|A|1|r3", "4|A'1|0|r4", "5|A'1|0|r5"}},
        {"the site A of the row it continues changed",
         [&] {
             type(7, 1, QStringLiteral("A'1"));
             type(8, 1, QString());
         },
         {"1|A'1|0|r1", "2|A|1|r2", "3|A|1|r3", "4|A'1|0|r4", "5|A'1|0|r5"}},
        {"the site A of the row it continues cleared",
         [&] {
             type(7, 1, QString());
             type(8, 1, QString());
         },
         {"1||0|r1", "2|A|1|r2", "3|A|1|r3", "4|A'1|0|r4", "5|A'1|0|r5"}},
        {"a site typed into it, between the row it continues and row 3 continuing through it",
         [&] { type(7, 2, QStringLiteral("A'1")); },
         {"1|A|1|r1", "2|A'1|0|r2", "3|A|1|r3", "4|A'1|0|r4", "5|A'1|0|r5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            boundary::PrepareBoundaryFile(pairFile());
            auto db = jet::OpenDatabase(pairFile());
            db->Execute(QStringLiteral("DELETE FROM 主テーブル"));
            auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
            const struct {
                QString site;
                double n1;
                QString partner;
                double p1;
            } rows[] = {{QStringLiteral("A"), 1, QStringLiteral("B"), 2},
                        {QString(), 0, QStringLiteral("B"), 2},
                        {QString(), 0, QStringLiteral("C"), 3},
                        {QStringLiteral("A'1"), 0, QStringLiteral("B"), 2},
                        {QString(), 0, QStringLiteral("C"), 3}};
            double line = 0;
            for (const auto& r : rows) {
                rs->AddNew();
                rs->SetValue(QStringLiteral("県コード"), 13.0);
                rs->SetValue(QStringLiteral("行番号"), ++line);
                rs->SetValue(QStringLiteral("市町村№A"), 101.0);
                rs->SetValue(QStringLiteral("市町村A"), QStringLiteral("千代田区"));
                rs->SetValue(QStringLiteral("標準宅地番号A"), r.site);
                rs->SetValue(QStringLiteral("標準宅地番号1A"), r.n1);
                rs->SetValue(QStringLiteral("標準宅地番号2A"), 0.0);
                rs->SetValue(QStringLiteral("市町村№B"), 102.0);
                rs->SetValue(QStringLiteral("市町村B"), QStringLiteral("中央区"));
                rs->SetValue(QStringLiteral("標準宅地番号B"), r.partner);
                rs->SetValue(QStringLiteral("標準宅地番号1B"), r.p1);
                rs->SetValue(QStringLiteral("備考"), QStringLiteral("r%1").arg(line));
                rs->Update();
            }
        }
        load(QStringLiteral("101"));
        // Shown with the site each stands for and its prices; nothing changed.
        EXPECT_EQ(cell(7, 2), QStringLiteral("A"));
        EXPECT_EQ(cell(8, 2), QStringLiteral("1"));
        EXPECT_EQ(cell(10, 2), QStringLiteral("一番町1"));
        EXPECT_EQ(cell(7, 5), QStringLiteral("A'1"));
        EXPECT_EQ(cell(13, 5), QStringLiteral("-5.0"));
        EXPECT_EQ(w->BoundaryDirty, 0);
        type(7, 2, QString());
        type(8, 2, QString());
        ASSERT_EQ(cell(7, 2), QString());
        c.edit();
        ASSERT_TRUE(w->SaveBoundaryPairs(false));
        QStringList stored;
        for (const QString& line : storedPairs())
            stored << QStringList{line.section(u'|', 2, 4), line.section(u'|', 8, 8)}.join(u'|');
        EXPECT_EQ(stored, c.stored);
    }
}

// A pair row that names no site (site A empty, no row above naming one: stored so
// before, or put first by a merge) names none after any edit above it, and a site A is
// given to no row before its key is whole. Stored: r1 (no site) ↔ 中央区 B-2, then r2
// A'1 ↔ B-2. Each edit puts a site above r1; r1 still shows no site and no price, is
// stored naming none (before the rows naming one, as the file can hold it), and the
// upload's lines leave it out.
TEST_F(WindowTest, ARowThatNamesNoSiteTakesNoSiteFromARowPutAboveIt)
{
    addSite(101, QStringLiteral("千代田区"), QStringLiteral("A"), 1, 1,
            {{QStringLiteral("今回標準価格A"), 120000.0}, {QStringLiteral("所在地番"), QStringLiteral("一番町1")}});
    const struct Case {
        const char* what;
        std::function<void()> edit;
        QStringList stored;  // 行番号|標準宅地番号A|1A|2A|標準宅地番号B|備考
    } cases[] = {
        {"行挿入 on it, site A picked from the lists (A, 1, 1) in the new row",
         [&] {
             ASSERT_TRUE(w->vaSpread1->userMoveTo(7, 1));
             w->HandleToolbarCommand(QStringLiteral("ID_行挿入"));
             ASSERT_TRUE(w->vaSpread1->userMoveTo(7, 1));
             pick(QStringLiteral("A"));
             pick(QStringLiteral("1"));
             pick(QStringLiteral("1"));
         },
         {"1||0|0|B|r1", "2|A|1|1|<null>|<null>", "3|A'1|0|0|B|r2"}},
        {"行挿入 on it, site A typed into the new row and the row left",
         [&] {
             ASSERT_TRUE(w->vaSpread1->userMoveTo(7, 1));
             w->HandleToolbarCommand(QStringLiteral("ID_行挿入"));
             type(7, 1, QStringLiteral("A"));
             type(8, 1, QStringLiteral("1"));
             type(9, 1, QStringLiteral("1"));
             ASSERT_TRUE(w->vaSpread1->userMoveTo(7, 3));
         },
         {"1||0|0|B|r1", "2|A|1|1|<null>|<null>", "3|A'1|0|0|B|r2"}},
        {"並替 putting it under a site",
         [&] {
             // As 並替 does it: the chosen keys applied, the rows' buttons and numbers
             // set again, the list changed.
             w->ApplySortKeys({QStringLiteral("備考")}, {false});
             w->RestoreCopyButtons();
             w->NumberRowHeaders();
             w->BoundaryDirty = -1;
         },
         {"1||0|0|B|r1", "2|A'1|0|0|B|r2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            boundary::PrepareBoundaryFile(pairFile());
            auto db = jet::OpenDatabase(pairFile());
            db->Execute(QStringLiteral("DELETE FROM 主テーブル"));
            auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
            double line = 0;
            for (const QString& site : {QString(), QStringLiteral("A'1")}) {
                rs->AddNew();
                rs->SetValue(QStringLiteral("県コード"), 13.0);
                rs->SetValue(QStringLiteral("行番号"), ++line);
                rs->SetValue(QStringLiteral("市町村№A"), 101.0);
                rs->SetValue(QStringLiteral("市町村A"), QStringLiteral("千代田区"));
                rs->SetValue(QStringLiteral("標準宅地番号A"), site);
                rs->SetValue(QStringLiteral("標準宅地番号1A"), 0.0);
                rs->SetValue(QStringLiteral("標準宅地番号2A"), 0.0);
                rs->SetValue(QStringLiteral("市町村№B"), 102.0);
                rs->SetValue(QStringLiteral("市町村B"), QStringLiteral("中央区"));
                rs->SetValue(QStringLiteral("標準宅地番号B"), QStringLiteral("B"));
                rs->SetValue(QStringLiteral("標準宅地番号1B"), 2.0);
                rs->SetValue(QStringLiteral("備考"), QStringLiteral("r%1").arg(line));
                rs->Update();
            }
        }
        load(QStringLiteral("101"));
        ASSERT_EQ(cell(7, 1), QString());
        c.edit();
        if (::testing::Test::HasFatalFailure()) return;
        int headless = 0;
        for (int r = 1; r < w->vaSpread1->MaxRows(); ++r)
            if (cell(28, r) == u"r1") headless = r;
        ASSERT_GT(headless, 1) << "no site was put above it";
        for (int col : {7, 8, 9, 10, 11, 12}) EXPECT_EQ(cell(col, headless), QString()) << "column " << col;
        ASSERT_TRUE(w->SaveBoundaryPairs(false));
        EXPECT_EQ(
            testsupport::QueryLines(pairFile(), QStringLiteral("SELECT 行番号, 標準宅地番号A, 標準宅地番号1A, "
                                                               "標準宅地番号2A, 標準宅地番号B, 備考 FROM 主テーブル "
                                                               "ORDER BY 行番号")),
            c.stored);
        auto db = jet::OpenDatabase(pairFile());
        for (const QString& sent : webmap::NeighbourPairLines(*db, 13, 101, std::nullopt))
            EXPECT_FALSE(sent.contains(QStringLiteral("\"B 2\"")) && !sent.contains(QStringLiteral("\"A'1\"")))
                << sent.toStdString();
    }
}

}  // namespace

}  // namespace kl_Ken_03_rows_test
