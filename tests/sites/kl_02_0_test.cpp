// The site list: the search as a table of filters and the sites each lists, the
// memo-price column, the list window's marks and commands on marked sites, the
// hand-back of a picked site, and a master pick in the filter panel.

#include "grid_cells.h"
#include "key_events.h"
#include "sites_fixture.h"

#include "common/settings_files.h"
#include "kit/work_windows.h"
#include "masters/code_pair.h"
#include "masters/master_files.h"
#include "program_windows.h"
#include "sites/kl_02_0.h"
#include "sites/site_list.h"
#include "sites/site_record.h"

#include <QAction>
#include <QClipboard>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

#include <sqlite3.h>

namespace kl_02_0_test {

using testsupport::cellText;
using testsupport::columnTexts;

namespace {

using namespace sitesfixture;

// Checks the site list in two layers: the search, which turns a filter into SQL and fills a bare
// grid, and the window, which puts marks, commands and a filter panel around that grid. The search
// tests write sites and memo prices to files and call the fill function directly. The window tests
// use a fixture derived from this one, open the list from the record window and act on it in a
// driver while it is modal. What a command did is judged by the grid, by the records read back
// from the files and by the recorded prompts.
class SiteListSearchTest : public SitesTest {
protected:
    void SetUp() override
    {
        SitesTest::SetUp();
        // With the script on, message boxes are recorded and answered from a queue instead of
        // waiting for a user. The reset drops whatever was recorded or queued earlier.
        ui::script::enable();
        ui::script::reset();
    }

    // The number is padded to three digits: 201 gives kl_201_m.MDB and 5 gives kl_005_m.MDB. The
    // fill function is told only the municipality, so it has to arrive at this same name by
    // itself.
    static QString memoFile(int municipality)
    {
        return folder() + QStringLiteral("/kl_%1_m.MDB").arg(municipality, 3, 10, QChar(u'0'));
    }
    // Adds one memo price and creates the municipality's memo file on the first call. The five key
    // fields are copied from the site's own key so that the list can match the price to its site.
    static void addMemo(const kelst::SiteKey& key, double price)
    {
        const int m = static_cast<int>(key.MunicipalityNo);
        if (!QFile::exists(memoFile(m))) {
            jet::DatabasePtr slot;
            kelst::CreateMemoPriceDatabase(1, memoFile(m), slot,
                                           QStringLiteral("kl_%1_m.MDB").arg(m, 3, 10, QChar(u'0')));
            // Lets go of the creator's handle before the file is opened again below.
            slot.reset();
        }
        auto db = jet::OpenDatabase(memoFile(m));
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        rs->AddNew();
        rs->SetValue(QStringLiteral("市区町村№"), key.MunicipalityNo);
        rs->SetValue(QStringLiteral("市区町村"), key.Municipality);
        rs->SetValue(QStringLiteral("標準宅地番号"), key.SiteNumber);
        rs->SetValue(QStringLiteral("標準宅地番号1"), key.SiteNumber1);
        rs->SetValue(QStringLiteral("標準宅地番号2"), key.SiteNumber2);
        rs->SetValue(QStringLiteral("今回標準価格A"), price);
        rs->Update();
        // The recordset belongs to the open database, so it is released before the database is
        // closed.
        rs.reset();
        db->Close();
    }
    // The short names (column 7) of the listed rows, in list order.
    static QStringList listed(grid::SpreadGrid& g) { return columnTexts(g, sites::kListShortName); }

    // A key in 中央区, municipality 201. A site number that is left out is 0, which the list shows as
    // an empty cell.
    static kelst::SiteKey site(const QString& number, double n1 = 0, double n2 = 0)
    {
        return Key(201, QStringLiteral("中央区"), number, n1, n2);
    }

    // Six sites of municipality 201 with the fields the filters look at.
    static void addSites()
    {
        struct Row {
            const char16_t* number;
            double n1, order;
            const char16_t* name;
            double use;
            const char16_t* useText;
            const char16_t* tax;
            double block;
            const char16_t* blockText;
            double appraiser;
            const char16_t* location;
        };
        // Stored order and 整理番号 differ: A, B and C have 3, 1 and 2, so a list in file order would
        // not read B, C, A. The site numbers of E and F differ only by E's leading blank. The
        // locations of B to F hold characters with a meaning in SQL or in search patterns, such as
        // the quote, *, ?, [ ], %, _ and #.
        const Row rows[] = {
            {u"中央", 1, 3, u"A", 1, u"住宅", u"普通住宅", 10, u"東部", 7, u"中央一丁目1番"},
            {u"中央", 2, 1, u"B", 2, u"商業", u"普通商業", 10, u"東部", 8, u"中央一丁目*2番"},
            {u"中央", 5, 2, u"C", 1, u"住宅", u"併用住宅", 20, u"西部", 7, u"O'Hara町?3番"},
            {u"北", 5, 4, u"D", 1, u"住宅", u"普通住宅", 20, u"西部", 8, u"北町[4]番"},
            {u" 南", 0, 5, u"E", 1, u"住宅", u"普通住宅", 20, u"西部", 8, u"南町100%_5番"},
            {u"南", 0, 6, u"F", 1, u"住宅", u"普通住宅", 20, u"西部", 8, u"南町#6番"},
        };
        for (const Row& r : rows)
            addSite(site(QString::fromUtf16(r.number), r.n1),
                    {{QStringLiteral("整理番号"), vb::Variant(r.order)},
                     {QStringLiteral("略称"), vb::Variant(QString::fromUtf16(r.name))},
                     {QStringLiteral("用途区分№"), vb::Variant(r.use)},
                     {QStringLiteral("用途区分"), vb::Variant(QString::fromUtf16(r.useText))},
                     {QStringLiteral("予備文字"), vb::Variant(QString::fromUtf16(r.tax))},
                     {QStringLiteral("分科会№"), vb::Variant(r.block)},
                     {QStringLiteral("分科会"), vb::Variant(QString::fromUtf16(r.blockText))},
                     {QStringLiteral("担当鑑定士№"), vb::Variant(r.appraiser)},
                     {QStringLiteral("所在地番"), vb::Variant(QString::fromUtf16(r.location))}});
        // A site of another municipality in the same file.
        addSite(Key(201, QStringLiteral("あ区"), QStringLiteral("X"), 1),
                {{QStringLiteral("略称"), vb::Variant(QStringLiteral("X"))}});
    }
};

// ---- the search ----

TEST_F(SiteListSearchTest, FiltersListTheirSites)
{
    // X is stored without a 整理番号 and comes ahead of the numbered sites wherever nothing but the
    // municipality's code restricts the search.
    addSites();
    struct Case {
        const char* what;
        std::function<void(sites::SiteFilter&)> set;
        QStringList expected;
    };
    // Returns a setter for one filter slot, so a case with a single condition fits on one line.
    // The slot numbers are the same as those of the window's ImText1 boxes, and for the numbers
    // those of ImNumber1.
    auto text = [](int i, const char16_t* t) {
        return [i, t](sites::SiteFilter& f) { f.text[i] = QString::fromUtf16(t); };
    };
    auto number = [](int i, double v) { return [i, v](sites::SiteFilter& f) { f.number[i] = v; }; };
    // Conditions given together must all hold: 住宅 alone would also list C, and 普通住宅 takes it out,
    // leaving A, D, E and F. The text " 南  " loses its trailing blanks and becomes " 南", which is
    // E's number and not F's.
    const Case cases[] = {
        {"municipality only: every site, by order number",
         [](sites::SiteFilter&) {},
         {"X", "B", "C", "A", "D", "E", "F"}},
        {"0 and blank texts add nothing",
         [](sites::SiteFilter& f) {
             f.number[2] = 0;
             f.text[1] = QStringLiteral("   ");
             f.text[5] = QStringLiteral("  ");
         },
         {"X", "B", "C", "A", "D", "E", "F"}},
        {"municipality name", text(0, u"中央区"), {"B", "C", "A", "D", "E", "F"}},
        {"site number text is exact", text(1, u"中央"), {"B", "C", "A"}},
        {"trailing blanks trimmed, leading kept", text(1, u" 南  "), {"E"}},
        {"標準宅地番号１", number(2, 5), {"C", "D"}},
        {"use class code", number(4, 2), {"B"}},
        {"use class and taxation class texts together",
         [](sites::SiteFilter& f) {
             f.text[2] = QStringLiteral("住宅");
             f.text[6] = QStringLiteral("普通住宅");
         },
         {"A", "D", "E", "F"}},
        {"block code and text",
         [](sites::SiteFilter& f) {
             f.number[5] = 20;
             f.text[3] = QStringLiteral("西部");
         },
         {"C", "D", "E", "F"}},
        {"appraiser code", number(6, 7), {"C", "A"}},
        {"location is a part of the text", text(5, u"一丁目"), {"B", "A"}},
        {"a quote matches itself", text(5, u"O'Hara"), {"C"}},
        {"* matches itself", text(5, u"*"), {"B"}},
        {"? matches itself", text(5, u"?"), {"C"}},
        {"[ matches itself", text(5, u"[4]"), {"D"}},
        {"% and _ match themselves", text(5, u"%_"), {"E"}},
        {"# matches itself", text(5, u"#"), {"F"}},
        {"the picks of the number masters restrict nothing",
         [](sites::SiteFilter& f) {
             f.number[1] = 3;
             f.number[7] = 2;
             f.number[8] = 9;
         },
         {"X", "B", "C", "A", "D", "E", "F"}},
        {"no match: no rows", text(1, u"無い"), {}},
    };
    // One grid serves all cases, so rows left over from a longer result would show up in the next
    // comparison.
    grid::SpreadGrid g;
    sites::SetUpSiteListGrid(&g);
    for (const Case& c : cases) {
        // Each case starts from a new filter, so conditions do not pile up. It holds the
        // municipality's code but not its name, which is why X of あ区 is listed when nothing else
        // restricts the search.
        sites::SiteFilter f = sites::SiteFilter::OfMunicipality(201);
        c.set(f);
        // A search that finds nothing still returns true; a missing file is what makes it return
        // false.
        ASSERT_TRUE(sites::FillSiteList(&g, 201, f)) << c.what;
        EXPECT_EQ(listed(g), c.expected) << c.what;
    }
    // No case may bring up a message, not even the one without a match.
    EXPECT_TRUE(ui::script::shown().empty());
}

TEST_F(SiteListSearchTest, EveryFilterValueIsBound)
{
    sites::SiteFilter f = sites::SiteFilter::OfMunicipality(201);
    // The quotes in this name and the star in the location must travel as parameters. The SQL text
    // itself may contain neither a quote mark nor the municipality's code.
    f.text[0] = QStringLiteral("中央' OR '1'='1");
    f.number[2] = 5;
    f.text[5] = QStringLiteral("a*b");
    const sites::SiteSearch s = sites::BuildSiteSearch(f);
    EXPECT_FALSE(s.sql.contains(u'\'')) << s.sql.toStdString();
    EXPECT_FALSE(s.sql.contains(QStringLiteral("201")));
    // Parameters come in the order of the conditions: code, name, first site number, location.
    // Slots left at zero or blank add none.
    ASSERT_EQ(s.params.size(), 4u);
    EXPECT_EQ(s.params[0].numberValue(), 201);
    EXPECT_EQ(s.params[1].toText(), f.text[0]);
    EXPECT_EQ(s.params[2].numberValue(), 5);
    // Of the texts only the location is rewritten. The outer stars let it match anywhere in the
    // field, and [*] stands for a plain star, so a*b does not find axb.
    EXPECT_EQ(s.params[3].toText(), QStringLiteral("*a[*]b*"));
}

TEST_F(SiteListSearchTest, RowsCarryTheColumnsAndTheMemoPrice)
{
    addSite(site(QStringLiteral("中央"), 1, 2), {{QStringLiteral("整理番号"), vb::Variant(1.0)},
                                                 {QStringLiteral("住居表示"), vb::Variant(QStringLiteral("中央1-2"))},
                                                 {QStringLiteral("緯度"), vb::Variant(35.5)}});
    addSite(site(QStringLiteral("中央"), 2), {{QStringLiteral("整理番号"), vb::Variant(2.0)}});
    addSite(site(QStringLiteral("中央"), 3), {{QStringLiteral("整理番号"), vb::Variant(3.0)}});
    addMemo(site(QStringLiteral("中央"), 1, 2), 123000);
    addMemo(site(QStringLiteral("中央"), 2), 0);
    grid::SpreadGrid g;
    sites::SetUpSiteListGrid(&g);
    // Without a filter argument the fill takes in the whole municipality.
    ASSERT_TRUE(sites::FillSiteList(&g, 201));
    ASSERT_EQ(g.MaxRows(), 3);
    EXPECT_EQ(cellText(g, sites::kListMark, 1), QString());
    EXPECT_EQ(cellText(g, sites::kListMunicipality, 1), QStringLiteral("中央区"));
    EXPECT_EQ(cellText(g, sites::kListOrderNumber, 1), QStringLiteral("1"));
    EXPECT_EQ(cellText(g, sites::kListSiteNumber1, 1), QStringLiteral("1"));
    EXPECT_EQ(cellText(g, sites::kListSiteNumber2, 1), QStringLiteral("2"));
    EXPECT_EQ(cellText(g, sites::kListSiteNumber2, 2), QString());  // 0 shows empty
    EXPECT_EQ(cellText(g, sites::kListMunicipalityNo, 1), QStringLiteral("201"));
    EXPECT_EQ(cellText(g, sites::kListAddress, 1), QStringLiteral("中央1-2"));
    EXPECT_EQ(cellText(g, sites::kListLatitude, 1), QStringLiteral("35.5"));
    // No longitude was stored for this site, yet the cell reads 0 and is not empty as a zero site
    // number or a zero price would be.
    EXPECT_EQ(cellText(g, sites::kListLongitude, 1), QStringLiteral("0"));
    EXPECT_EQ(cellText(g, sites::kListPrice, 1), QStringLiteral("123000"));
    EXPECT_EQ(cellText(g, sites::kListPrice, 2), QString());  // price 0
    EXPECT_EQ(cellText(g, sites::kListPrice, 3), QString());  // no memo row
    EXPECT_EQ(g.ActiveRow(), 1);
    // The key is put together again from the row of the grid. In row 2 the empty cell of the
    // second site number has to come back as 0 for the keys to be equal.
    EXPECT_EQ(sites::SiteListRowKey(&g, 1), site(QStringLiteral("中央"), 1, 2));
    EXPECT_EQ(sites::SiteListRowKey(&g, 2), site(QStringLiteral("中央"), 2));
}

// More sites than the grid takes in its first step of rows, then a search that finds
// fewer: every site has its row in order, and no row is left over either time.
TEST_F(SiteListSearchTest, LongListsHaveARowPerSiteAndShorterOnesNoRowsOver)
{
    constexpr int kSites = 300;
    makeSiteFile(201);
    {
        auto db = jet::OpenDatabase(siteFile(201));
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        // All 300 records go into one transaction, and the enclosing block ends before the fill so
        // that recordset and database are released first.
        db->BeginTrans();
        for (int i = 1; i <= kSites; ++i) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("市区町村№"), 201.0);
            rs->SetValue(QStringLiteral("市区町村"), QStringLiteral("中央区"));
            rs->SetValue(QStringLiteral("標準宅地番号"), QStringLiteral("中央"));
            // The numbers fall while records are added: the first record gets 300 and the last
            // gets 1. Row r can show r only if the list is sorted and not in file order.
            rs->SetValue(QStringLiteral("標準宅地番号1"), double(kSites + 1 - i));
            rs->SetValue(QStringLiteral("標準宅地番号2"), 0.0);
            rs->SetValue(QStringLiteral("整理番号"), double(kSites + 1 - i));
            rs->Update();
        }
        db->CommitTrans();
    }
    grid::SpreadGrid g;
    sites::SetUpSiteListGrid(&g);
    ASSERT_TRUE(sites::FillSiteList(&g, 201));
    ASSERT_EQ(g.MaxRows(), kSites);
    // Samples both ends and the rows on either side of 256. A row lost or doubled further up
    // shifts all that follow, so row 257 would then not read 257.
    for (int r : {1, 2, 255, 256, 257, 299, 300}) {
        EXPECT_EQ(cellText(g, sites::kListOrderNumber, r), QString::number(r)) << r;
        EXPECT_EQ(cellText(g, sites::kListSiteNumber1, r), QString::number(r)) << r;
    }
    EXPECT_EQ(g.ActiveRow(), 1);

    // Going from 300 rows to 1 on the same grid shows that surplus rows are removed and not just
    // emptied.
    sites::SiteFilter f = sites::SiteFilter::OfMunicipality(201);
    f.number[2] = 7;
    ASSERT_TRUE(sites::FillSiteList(&g, 201, f));
    ASSERT_EQ(g.MaxRows(), 1);
    EXPECT_EQ(cellText(g, sites::kListSiteNumber1, 1), QStringLiteral("7"));
}

TEST_F(SiteListSearchTest, MissingFileIsToldAndTheRowsStay)
{
    addSite(site(QStringLiteral("中央"), 1));
    grid::SpreadGrid g;
    sites::SetUpSiteListGrid(&g);
    ASSERT_TRUE(sites::FillSiteList(&g, 201));
    // Municipality 305 has no file. The check for it has to come before the grid is cleared, or
    // the row from the previous search would be gone.
    EXPECT_FALSE(sites::FillSiteList(&g, 305));
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("データが存在しません！")});
    EXPECT_EQ(g.MaxRows(), 1);
}

TEST_F(SiteListSearchTest, HandOverGridKeepsTheFilter)
{
    sites::SiteFilter f;
    // Each slot gets a value of its own, so two slots swapped on the way out or back would be
    // noticed. The texts end in a blank, which must survive the trip.
    for (int i = 0; i < sites::SiteFilter::kNumbers; ++i) f.number[i] = i + 1;
    for (int j = 0; j < sites::SiteFilter::kTexts; ++j) f.text[j] = QStringLiteral("t%1 ").arg(j);
    grid::SpreadGrid g;
    sites::WriteHandOverFilter(&g, f);
    // Writer and reader share a fixed layout of four columns and seven rows. number[2] = 3 sits in
    // column 3, row 2, number[8] = 9 in column 1, row 7, and text[5] in column 2, row 6.
    EXPECT_EQ(g.MaxCols(), 4);
    EXPECT_EQ(g.MaxRows(), 7);
    EXPECT_EQ(cellText(g, 3, 2), QStringLiteral("3"));    // 標準宅地番号１
    EXPECT_EQ(cellText(g, 1, 7), QStringLiteral("9"));    // 課税用途区分's pick
    EXPECT_EQ(cellText(g, 2, 6), QStringLiteral("t5 "));  // 所在及び地番
    const sites::SiteFilter back = sites::ReadHandOverFilter(&g);
    EXPECT_EQ(back.number, f.number);
    EXPECT_EQ(back.text, f.text);
    // A grid of the right size with nothing in it must read back as a filter that restricts
    // nothing, so the query built from it has neither parameters nor a WHERE.
    grid::SpreadGrid empty;
    empty.SetMaxCols(4);
    empty.SetMaxRows(7);
    const sites::SiteSearch s = sites::BuildSiteSearch(sites::ReadHandOverFilter(&empty));
    EXPECT_TRUE(s.params.empty());
    EXPECT_FALSE(s.sql.contains(QStringLiteral("WHERE")));
}

// ---- the window ----

class SiteListWindowTest : public SiteListSearchTest {
protected:
    void SetUp() override
    {
        SiteListSearchTest::SetUp();
        // The record window opens the list as a registered window, so registration has to come
        // before the first 抽出.
        app::RegisterProgramWindows();
    }
    void TearDown() override
    {
        // The site-record window tests meet these two as windows not yet built.
        app::UnregisterWorkWindow(QStringLiteral("kl_02_0"));
        app::UnregisterWorkWindow(QStringLiteral("kl_02_IK"));
        SiteListSearchTest::TearDown();
    }

    // The site-record window showing the site (its file must exist).
    kl_02* recordWindow(const kelst::SiteKey& shown)
    {
        // The record chosen here matters to the tests: its municipality is what the list first
        // searches on, and its contents are what the bulk copy hands out.
        kl_02* w = open();
        enterKey(w, shown);
        return w;
    }

    // Opens the list from the site-record window's 抽出 and runs the driver on it.
    void withList(kl_02* w, const std::function<void(kl_02_0&)>& driver)
    {
        // The driver is set before the command because the list is modal and the command returns
        // only after the driver has run. Window contents are therefore checked inside the driver
        // and files mostly after it. The cast is unchecked, so the dialog that comes up must be
        // the list.
        ui::modal::drive([driver](QWidget& d) { driver(static_cast<kl_02_0&>(d)); });
        w->HandleToolbarCommand(QStringLiteral("ID_抽出"));
    }

    // Gives "1" or "0" for each row from the top, so one comparison also covers the rows that must
    // stay unmarked.
    static QStringList marks(kl_02_0& l)
    {
        QStringList m;
        for (int r = 1; r <= l.vaSpread1->MaxRows(); ++r) m << QString::fromUtf16(l.IsMarked(r) ? u"1" : u"0");
        return m;
    }
    // Adds to the marks already set and clears none.
    static void setMarks(kl_02_0& l, std::initializer_list<int> rows)
    {
        for (int r : rows) l.SetMark(r, true);
    }
};

TEST_F(SiteListWindowTest, OpensSearchedOnTheShownMunicipality)
{
    addSites();
    kl_02* w = recordWindow(site(QStringLiteral("中央"), 1));
    EXPECT_TRUE(w->Tool(QStringLiteral("ID_抽出"))->isEnabled());
    // Checks inside a driver that was never called would pass unnoticed, so this flag is tested
    // after the list has closed.
    bool ran = false;
    withList(w, [&](kl_02_0& l) {
        ran = true;
        // The boxes of the filter panel are filled from the record shown, and the search on them
        // has already run: page 1 is the list, page 0 the filter.
        EXPECT_EQ(l.ImNumber1[0]->Value(), 201);
        EXPECT_EQ(l.ImText1[0]->Text(), QStringLiteral("中央区"));
        EXPECT_EQ(l.CurrentPage(), 1);
        // The municipality's name is a filter too: the site of あ区 stays out.
        EXPECT_EQ(listed(*l.vaSpread1), (QStringList{"B", "C", "A", "D", "E", "F"}));
        EXPECT_TRUE(l.windowTitle().startsWith(QStringLiteral("標準宅地調書一覧 [")));
        // The record sheets and the map are offered.
        EXPECT_TRUE(l.Tool(QStringLiteral("ID_印刷"))->isEnabled());
        EXPECT_TRUE(l.Tool(QStringLiteral("ID_地図表示"))->isEnabled());
    });
    EXPECT_TRUE(ran);
}

TEST_F(SiteListWindowTest, MunicipalityZeroShowsTheFilterPage)
{
    addSites();
    kl_02* w = open();
    // An empty key has municipality 0, which leaves the list nothing to search on.
    w->SetKeyFields(kelst::SiteKey{});
    withList(w, [&](kl_02_0& l) {
        EXPECT_EQ(l.CurrentPage(), 0);
        EXPECT_EQ(l.vaSpread1->MaxRows(), 0);
        // 閉じる refuses as well.
        l.CSCmdBtn1_Click(1);
        EXPECT_TRUE(l.isVisible());
    });
    // (The focus on the municipality box also reports its missing master.)
    std::vector<QString> needed;
    // Other prompts are mixed in, so only the demand for a municipality code is counted. Two are
    // expected, one from opening the list and one from the refused button.
    for (const QString& p : ui::script::prompts())
        if (p == QStringLiteral("市区町村コードを入力して下さい！")) needed.push_back(p);
    EXPECT_EQ(needed.size(), 2u);
}

TEST_F(SiteListWindowTest, MarksByClickShiftRangeAndCommands)
{
    addSites();
    addMemo(site(QStringLiteral("中央"), 2), 50000);
    kl_02* w = recordWindow(site(QStringLiteral("中央"), 1));
    withList(w, [&](kl_02_0& l) {
        grid::SpreadGrid& g = *l.vaSpread1;
        ASSERT_EQ(g.MaxRows(), 6);
        g.userClickCell(2, 2);  // outside the mark column
        EXPECT_EQ(l.MarkedCount(), 0);
        // A click in the mark column toggles, so the same click twice leaves no mark.
        g.userClickCell(1, 2);
        EXPECT_EQ(marks(l), (QStringList{"0", "1", "0", "0", "0", "0"}));
        g.userClickCell(1, 2);
        EXPECT_EQ(l.MarkedCount(), 0);

        // Row 3 active, Shift and a click on row 6 of the mark column: rows 3 to 6.
        g.userMoveTo(1, 3);
        // The range starts at the row that was active before the click, so each move prepares the
        // next check. After this one row 6 is active, which makes the move to row 2 an upward
        // range, and the later one from 2 to 5 is made without Shift.
        g.userMoveTo(1, 6);
        l.vaSpread1_MouseUp(1);
        EXPECT_EQ(marks(l), (QStringList{"0", "0", "1", "1", "1", "1"}));
        // Upwards marks nothing; without Shift nothing either.
        l.HandleToolbarCommand(QStringLiteral("ID_全ＯＦＦ"));
        g.userMoveTo(1, 2);
        l.vaSpread1_MouseUp(1);
        EXPECT_EQ(l.MarkedCount(), 0);
        g.userMoveTo(1, 5);
        l.vaSpread1_MouseUp(0);
        EXPECT_EQ(l.MarkedCount(), 0);

        l.HandleToolbarCommand(QStringLiteral("ID_全ＯＮ"));
        EXPECT_EQ(l.MarkedCount(), 6);
        l.HandleToolbarCommand(QStringLiteral("ID_全ＯＦＦ"));
        // Inverting twice must lead back to the start: rows 1 and 4 turn into 2, 3, 5 and 6, and
        // then into 1 and 4 again.
        setMarks(l, {1, 4});
        l.HandleToolbarCommand(QStringLiteral("ID_選択の反転"));
        EXPECT_EQ(marks(l), (QStringList{"0", "1", "1", "0", "1", "1"}));
        l.HandleToolbarCommand(QStringLiteral("ID_選択の反転"));
        EXPECT_EQ(marks(l), (QStringList{"1", "0", "0", "1", "0", "0"}));
        // Sites without a memo price: all but B (row 1).
        l.HandleToolbarCommand(QStringLiteral("ID_今回メモON"));
        // The command sets the marks anew instead of adding to them. Row 1 was marked a moment ago
        // and loses its mark, because B has a memo price of 50000.
        EXPECT_EQ(marks(l), (QStringList{"0", "1", "1", "1", "1", "1"}));
        // Marked sites come in list order, so the first is row 2, site C.
        EXPECT_EQ(l.MarkedSites().front(), site(QStringLiteral("中央"), 5));
    });
}

TEST_F(SiteListWindowTest, CommandsOnMarkedRowsRefuseWithoutMarks)
{
    addSites();
    kl_02* w = recordWindow(site(QStringLiteral("中央"), 1));
    withList(w, [&](kl_02_0& l) {
        for (const char* id : {"ID_ﾃﾞｰﾀ削除", "ID_整理番号クリア", "ID_一括複写"}) {
            // Clearing the prompts for each command lets the comparison demand exactly one: the
            // refusal has to come in place of any question that asks for confirmation.
            ui::script::reset();
            l.HandleToolbarCommand(QString::fromUtf8(id));
            EXPECT_EQ(ui::script::prompts(),
                      std::vector<QString>{QStringLiteral("該当するデータに『印』をつけてください。")})
                << id;
        }
    });
    // The seven records are the six sites of 中央区 and X of あ区.
    EXPECT_EQ(rowCount(201), 7);
    EXPECT_EQ(stored(site(QStringLiteral("中央"), 1), QStringLiteral("整理番号")).numberValue(), 3);
}

TEST_F(SiteListWindowTest, DeleteActsOnTheListedRowsEvenAfterTheFilterChanged)
{
    addSites();
    // Another municipality holding a site with the same site number as row B.
    addSite(Key(202, QStringLiteral("北区"), QStringLiteral("中央"), 2),
            {{QStringLiteral("略称"), vb::Variant(QStringLiteral("Z"))}});
    kl_02* w = recordWindow(site(QStringLiteral("中央"), 1));
    withList(w, [&](kl_02_0& l) {
        // These rows come from the search on 201, and the boxes are then changed without a new
        // search. The command has to go by the keys in the marked rows; going by the boxes it
        // would take 中央 2 out of municipality 202.
        setMarks(l, {1, 2});  // B and C
        l.ImNumber1[0]->SetValue(202);
        l.ImText1[0]->SetText(QStringLiteral("北区"));
        ui::script::answer(ui::vbYes);
        l.HandleToolbarCommand(QStringLiteral("ID_ﾃﾞｰﾀ削除"));
        // The list shows what it listed before, less the two.
        EXPECT_EQ(listed(*l.vaSpread1), (QStringList{"A", "D", "E", "F"}));
        EXPECT_EQ(l.MarkedCount(), 0);
        // The site-record window shows no site now.
        EXPECT_EQ(kelst::State().CurrentSiteKey, kelst::SiteKey{});
    });
    // A deletion takes the site out of both tables, so seven records less B and C leave five in
    // each.
    EXPECT_EQ(rowCount(201), 5);
    EXPECT_EQ(rowCount(201, QStringLiteral("サブテーブル")), 5);
    // For a record that is no longer there, stored gives an empty value, so this line shows that B
    // is gone.
    EXPECT_TRUE(stored(site(QStringLiteral("中央"), 2), QStringLiteral("略称")).isEmpty());
    EXPECT_EQ(rowCount(202), 1);
    EXPECT_EQ(ui::script::prompts().front(),
              QStringLiteral("印欄にチェックの入っているデータを削除しても良いですか？"));
}

TEST_F(SiteListWindowTest, DeleteRefusedAtTheQuestionChangesNothing)
{
    addSites();
    kl_02* w = recordWindow(site(QStringLiteral("中央"), 1));
    withList(w, [&](kl_02_0& l) {
        setMarks(l, {2});
        ui::script::answer(ui::vbNo);
        l.HandleToolbarCommand(QStringLiteral("ID_ﾃﾞｰﾀ削除"));
        // The mark survives a No, so the command can be issued again without choosing the row
        // anew.
        EXPECT_EQ(l.MarkedCount(), 1);
    });
    EXPECT_EQ(rowCount(201), 7);
}

TEST_F(SiteListWindowTest, OrderNumberClearingOfTheListedRows)
{
    addSites();
    addSite(Key(202, QStringLiteral("北区"), QStringLiteral("中央"), 1),
            {{QStringLiteral("整理番号"), vb::Variant(9.0)}});
    kl_02* w = recordWindow(site(QStringLiteral("中央"), 1));
    withList(w, [&](kl_02_0& l) {
        setMarks(l, {1, 3});  // B and A
        // Municipality 202 has a site with A's number and order number 9. That 9 has to survive,
        // which shows that the key comes from the marked row and not from this box.
        l.ImNumber1[0]->SetValue(202);
        ui::script::answer(ui::vbYes);
        l.HandleToolbarCommand(QStringLiteral("ID_整理番号クリア"));
        EXPECT_EQ(l.MarkedCount(), 0);
        // A is the site the record window was showing, and its order number has just changed in
        // the file, so the current key is emptied along with the marks.
        EXPECT_EQ(kelst::State().CurrentSiteKey, kelst::SiteKey{});
    });
    const vb::Variant a = stored(site(QStringLiteral("中央"), 1), QStringLiteral("整理番号"));
    // Cleared means a stored number 0 and not Null, so the type is checked as well as the value.
    EXPECT_TRUE(a.isNumber());
    EXPECT_EQ(a.numberValue(), 0);
    EXPECT_EQ(stored(site(QStringLiteral("中央"), 2), QStringLiteral("整理番号")).numberValue(), 0);
    EXPECT_EQ(stored(site(QStringLiteral("中央"), 5), QStringLiteral("整理番号")).numberValue(), 2);
    EXPECT_EQ(
        stored(Key(202, QStringLiteral("北区"), QStringLiteral("中央"), 1), QStringLiteral("整理番号")).numberValue(),
        9);
}

TEST_F(SiteListWindowTest, BulkCopyKeepsIdentityAndSkipsVanishedTargets)
{
    addSites();
    const kelst::SiteKey a = site(QStringLiteral("中央"), 1);
    const kelst::SiteKey b = site(QStringLiteral("中央"), 2);
    const kelst::SiteKey c = site(QStringLiteral("中央"), 5);
    kl_02* w = recordWindow(a);
    // The copy is made from the record as the window shows it. This text is set in the window, and
    // the test issues no save for it.
    w->SetFieldText(6, QStringLiteral("複写された所在"));
    withList(w, [&](kl_02_0& l) {
        setMarks(l, {1, 2});  // B and C
        // C vanishes behind the list's back.
        auto db = jet::OpenDatabase(siteFile(201));
        db->Execute(QStringLiteral("DELETE FROM 主テーブル WHERE 略称 = 'C'"));
        db->Close();
        ui::script::answer(ui::vbYes);
        l.HandleToolbarCommand(QStringLiteral("ID_一括複写"));
    });
    const std::vector<QString> prompts = ui::script::prompts();
    // Makes sure there are two prompts before they are read by index. The first is the question
    // and the second names the vanished target by its full key.
    ASSERT_GE(prompts.size(), 2u);
    EXPECT_EQ(prompts[0], QStringLiteral("現在表示している\r\n201中央区 中央 1－0の標準宅地の内容を\r\n"
                                         "印のついている標準宅地に複写しても良いですか？"));
    EXPECT_TRUE(prompts[1].contains(QStringLiteral("201中央区 中央 5－0"))) << prompts[1].toStdString();
    EXPECT_EQ(stored(b, QStringLiteral("所在地番")).toText(), QStringLiteral("複写された所在"));
    // B keeps its own short name, order number 1 and use class 商業, although the source A has 3 and
    // 住宅 there.
    EXPECT_EQ(stored(b, QStringLiteral("略称")).toText(), QStringLiteral("B"));
    EXPECT_EQ(stored(b, QStringLiteral("整理番号")).numberValue(), 1);
    EXPECT_EQ(stored(b, QStringLiteral("用途区分")).toText(), QStringLiteral("商業"));
    EXPECT_TRUE(stored(c, QStringLiteral("略称")).isEmpty());  // not made again
    // Unlike deletion and clearing, the copy leaves A as the current site.
    EXPECT_EQ(kelst::State().CurrentSiteKey, a);
}

// A target whose save the file refuses keeps its mark; the others are copied and
// lose theirs, and the user reads how many were refused.
TEST_F(SiteListWindowTest, BulkCopyKeepsTheMarkOfARefusedSite)
{
    addSites();
    {
        // The file refuses every change to site D.
        sqlite3* raw = nullptr;
        // The site file opens as a plain SQLite database, so a trigger can be planted in it. It
        // aborts updates of D's main record only and stays in the file after this connection is
        // closed, which happens before the windows open the file.
        ASSERT_EQ(sqlite3_open(siteFile(201).toUtf8().constData(), &raw), SQLITE_OK);
        const char* sql =
            "CREATE TRIGGER refuse BEFORE UPDATE ON \"主テーブル\" WHEN OLD.\"略称\" = 'D' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END";
        ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }
    kl_02* w = recordWindow(site(QStringLiteral("中央"), 1));
    w->SetFieldText(6, QStringLiteral("複写された所在"));
    QStringList markedAfter;
    withList(w, [&](kl_02_0& l) {
        // Rows are chosen by short name, so the test does not depend on their positions. D is
        // listed between B and F, so F being copied shows that the run goes on after a refusal.
        for (int r = 1; r <= l.vaSpread1->MaxRows(); ++r) {
            const QString name = cellText(*l.vaSpread1, sites::kListShortName, r);
            if (name == u"B" || name == u"D" || name == u"F") l.SetMark(r, true);
        }
        ASSERT_EQ(l.MarkedCount(), 3);
        ui::script::answer(ui::vbYes);
        l.HandleToolbarCommand(QStringLiteral("ID_一括複写"));
        for (int r = 1; r <= l.vaSpread1->MaxRows(); ++r)
            if (l.IsMarked(r)) markedAfter << cellText(*l.vaSpread1, sites::kListShortName, r);
    });
    EXPECT_EQ(markedAfter, QStringList{QStringLiteral("D")});
    EXPECT_EQ(stored(site(QStringLiteral("中央"), 2), QStringLiteral("所在地番")).toText(),
              QStringLiteral("複写された所在"));
    // This is F, whose number 南 has no blank in front. E has the same letters after a blank and
    // was not marked.
    EXPECT_EQ(stored(site(QStringLiteral("南"), 0), QStringLiteral("所在地番")).toText(),
              QStringLiteral("複写された所在"));
    EXPECT_EQ(stored(site(QStringLiteral("北"), 5), QStringLiteral("所在地番")).toText(), QStringLiteral("北町[4]番"));
    ASSERT_FALSE(ui::script::prompts().empty());
    // The count is that of the refused targets, here D alone, and the message comes after all the
    // marked rows have been tried.
    EXPECT_EQ(ui::script::prompts().back(),
              QStringLiteral("1件の標準宅地は複写できませんでした。印を付けたままにしています。"));
}

TEST_F(SiteListWindowTest, DoubleClickHandsTheSiteBackWithTheFilter)
{
    addSites();
    kl_02* w = recordWindow(site(QStringLiteral("中央"), 1));
    withList(w, [&](kl_02_0& l) {
        l.vaSpread1_DblClick(1, 0);  // header: nothing
        EXPECT_TRUE(l.isVisible());
        // Narrowing the search first changes what the row numbers mean: with B, C and A listed,
        // row 2 is C. Picking it closes the list.
        l.ImText1[1]->SetText(QStringLiteral("中央"));
        l.CSCmdBtn1_Click(0);
        ASSERT_EQ(listed(*l.vaSpread1), (QStringList{"B", "C", "A"}));
        l.vaSpread1_DblClick(3, 2);  // C
        EXPECT_FALSE(l.isVisible());
    });
    // The pick has to reach both the key fields of the record window and the shared current key,
    // which must agree.
    EXPECT_EQ(w->KeyFields(), site(QStringLiteral("中央"), 5));
    EXPECT_EQ(kelst::State().CurrentSiteKey, site(QStringLiteral("中央"), 5));
    // The list beside the record repeats the list's search.
    EXPECT_EQ(listed(*w->ListGrid()), (QStringList{"B", "C", "A"}));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("標準宅地_検索"), QStringLiteral("検索方法"), QString()),
              QStringLiteral("0"));
}

TEST_F(SiteListWindowTest, ListCopyPutsHeaderAndRowsOnTheClipboard)
{
    addSites();
    kl_02* w = recordWindow(site(QStringLiteral("中央"), 1));
    withList(w, [&](kl_02_0& l) {
        // The mode set here has to be found again after the copy, whatever the copy itself needs
        // to do with the grid.
        l.vaSpread1->SetOperationMode(grid::kModeRowHighlight);
        l.HandleToolbarCommand(QStringLiteral("ID_一覧コピー"));
        EXPECT_EQ(l.vaSpread1->OperationMode(), grid::kModeRowHighlight);
    });
    EXPECT_EQ(ui::script::prompts().back(),
              QStringLiteral("予めエクセルを起動しておきます。\r\nOKボタンで、内容が記憶されますので\r\n"
                             "エクセルの貼り付けたいセルにて\r\n右ボタンで貼付けを行ってください。\r\n"));
    const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One header line and six sites make seven. The header begins with 市区町村, so the mark column,
    // which is the grid's first, is not part of the copy.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("市区町村\t整理番号")));
}

TEST_F(SiteListWindowTest, MasterPickTakesTheCodeOfThePickedLine)
{
    addSites();
    // A block master whose row numbers have a gap: the second line is code 20.
    masterfixtures::MakeCodeMaster(kl_mst::CodeMasterPath(5, 13), 5,
                                   {{1, 10, QStringLiteral("東部")}, {3, 20, QStringLiteral("西部")}});
    kl_02* w = recordWindow(site(QStringLiteral("中央"), 1));
    withList(w, [&](kl_02_0& l) {
        // This button brings up the filter page. Focus on a code box then fills List1 from the
        // master that belongs to the box, which for box 5 is the block master.
        l.SSCommand1_Click(0);
        l.ImNumber1_GotFocus(5);
        ASSERT_EQ(l.List1->count(), 2);
        EXPECT_TRUE(l.List1->isVisible());
        // Index 1 is the second line. Its code 20 is neither its position nor its row number 3, so
        // the code has to come from the master's record.
        l.List1->setCurrentRow(1);
        l.List1_DblClick();
        EXPECT_EQ(l.ImNumber1[5]->Value(), 20);
        EXPECT_EQ(l.ImText1[3]->Text(), QStringLiteral("西部"));
        EXPECT_FALSE(l.List1->isVisible());
        // Enter on a changed code looks the name up by code.
        l.ImNumber1_GotFocus(5);
        // Setting 10 over 20 leaves the code beside the wrong name 西部 until Enter, character 13,
        // is handled.
        l.ImNumber1[5]->SetValue(10);
        int enter = 13;
        l.ImNumber1_KeyPress(5, enter);
        EXPECT_EQ(l.ImText1[3]->Text(), QStringLiteral("東部"));
    });
}

TEST_F(SiteListWindowTest, EnterWalksTheFilterFieldsAndPageKeysMoveThePickList)
{
    addSites();
    // Thirty lines are more than one page step of 26 and fewer than two, so a step can be checked
    // both in full and cut short at either end.
    masterfixtures::MakeNumberMaster(kl_mst::NumberMasterPath(3), [] {
        std::vector<masterfixtures::NumberRow> rows;
        for (int i = 1; i <= 30; ++i) rows.push_back({double(i), QStringLiteral("所在%1").arg(i), {}});
        return rows;
    }());
    kl_02* w = recordWindow(site(QStringLiteral("中央"), 1));
    withList(w, [&](kl_02_0& l) {
        l.SSCommand1_Click(0);
        l.activateWindow();
        QCoreApplication::processEvents();
        struct Step {
            bool number;
            int index;
            double value;
            QWidget* expected;
        };
        // Each step presses Enter in one box and names the widget that must have the focus next.
        // The walk does not follow the index: number 4 leads to number 8, then to text 6 and back
        // to number 5. The last step ends on the button that starts the search.
        const Step steps[] = {
            {true, 0, 201, l.ImNumber1[1]}, {true, 1, 0, l.ImText1[1]},    {false, 1, 0, l.ImNumber1[2]},
            {true, 2, 0, l.ImNumber1[3]},   {true, 3, 0, l.ImNumber1[4]},  {true, 4, 2, l.ImNumber1[8]},
            {true, 8, 0, l.ImText1[6]},     {false, 6, 0, l.ImNumber1[5]}, {true, 5, 0, l.ImText1[3]},
            {false, 3, 0, l.ImNumber1[6]},  {true, 6, 7, l.ImNumber1[7]},  {true, 7, 0, l.ImText1[5]},
            {false, 5, 0, l.CSCmdBtn1[0]},
        };
        for (const Step& s : steps) {
            int enter = 13;
            if (s.number) {
                l.ImNumber1[s.index]->SetValue(s.value);
                l.ImNumber1_KeyPress(s.index, enter);
            } else {
                l.ImText1_KeyPress(s.index, enter);
            }
            EXPECT_TRUE(hasFocus(s.expected)) << (s.number ? "ImNumber1 " : "ImText1 ") << s.index;
        }
        // The 所在及び地番 master: Page Up goes 26 lines towards the end, Page Down back.
        l.ImNumber1_GotFocus(7);
        ASSERT_EQ(l.List1->count(), 30);
        // 33 and 34 are the key codes of Page Up and Page Down. From 0 a step leads to 26; the
        // next would be 52 and stops at the last line, 29. Back from there it is 29 - 26 = 3, and
        // the step after that stops at 0.
        l.List1->setCurrentRow(0);
        l.ImNumber1_KeyDown(7, 33);
        EXPECT_EQ(l.List1->currentRow(), 26);
        l.ImNumber1_KeyDown(7, 33);
        EXPECT_EQ(l.List1->currentRow(), 29);
        l.ImNumber1_KeyDown(7, 34);
        EXPECT_EQ(l.List1->currentRow(), 3);
        l.ImNumber1_KeyDown(7, 34);
        EXPECT_EQ(l.List1->currentRow(), 0);
    });
}

TEST_F(SiteListWindowTest, ColumnLayoutComesBackOnTheNextOpening)
{
    addSites();
    kl_02* w = recordWindow(site(QStringLiteral("中央"), 1));
    withList(w, [&](kl_02_0& l) {
        l.vaSpread1->SetColWidth(sites::kListLocation, 40);
        l.vaSpread1->SetCol(sites::kListAddress);
        // SetCol and SetRow choose what the next call applies to. Row -1 stands for the whole
        // column, so the call below hides the column and not a cell.
        l.vaSpread1->SetRow(-1);
        l.vaSpread1->SetColHidden(true);
        l.HandleToolbarCommand(QStringLiteral("ID_戻る"));
    });
    // This opens the list a second time, so the width and the hidden column must have been kept
    // somewhere that outlives the first opening.
    withList(w, [&](kl_02_0& l) {
        EXPECT_EQ(l.vaSpread1->ColWidth(sites::kListLocation), 40);
        l.vaSpread1->SetCol(sites::kListAddress);
        l.vaSpread1->SetRow(-1);
        EXPECT_TRUE(l.vaSpread1->ColHidden());
    });
}

// ---- the filter panel at the keyboard ----

void sendKey(QWidget* to, int key, const QString& text = QString())
{
    // Delivers the events straight to the widget and returns when they are handled. The release
    // goes to the same widget even if the press has moved the focus.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &release);
}

// Types digits and ASCII letters into the focused widget, as the keyboard does.
void typeText(const QString& text)
{
    // The focus widget is looked up again for each character, because a keystroke may move the
    // focus.
    for (QChar c : text) {
        // Key codes count up from Key_0 and Key_A: "2" gives Key_0 + 2 and "b" gives Key_A + 1.
        // Other characters would end up with a code that is not theirs.
        const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.toUpper().unicode() - u'A');
        sendKey(QApplication::focusWidget(), key, QString(c));
    }
}

// Gives a box the focus as a mouse click would. Without the selection made on entry, typed text
// would be added to the old value instead of replacing it.
void enterField(kl_02_0& l, QWidget* field)
{
    field->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();  // the field selects its value on entry
}

TEST_F(SiteListWindowTest, AChangedMunicipalityCodeBringsItsNameOnTabOrEnter)
{
    addSites();
    addSite(Key(202, QStringLiteral("北区"), QStringLiteral("北"), 1),
            {{QStringLiteral("略称"), vb::Variant(QStringLiteral("K"))}});
    kl_02* w = recordWindow(site(QStringLiteral("中央"), 1));
    // Each way of leaving the box is tried on a newly opened list, so the second round starts
    // again from 201 and 中央区.
    for (const int leave : {int(Qt::Key_Tab), int(Qt::Key_Return)}) {
        bool ran = false;
        withList(w, [&](kl_02_0& l) {
            ran = true;
            l.SSCommand1_Click(0);
            l.activateWindow();
            QCoreApplication::processEvents();
            enterField(l, l.ImNumber1[0]);
            ASSERT_TRUE(hasFocus(l.ImNumber1[0]));
            ASSERT_EQ(l.ImText1[0]->Text(), QStringLiteral("中央区"));
            typeText(QStringLiteral("202"));
            ASSERT_EQ(l.ImNumber1[0]->Value(), 202);
            sendKey(QApplication::focusWidget(), leave);
            EXPECT_FALSE(hasFocus(l.ImNumber1[0])) << leave;
            EXPECT_EQ(l.ImText1[0]->Text(), QStringLiteral("北区")) << leave;
            // The search pairs the new code with its own name and finds its sites.
            l.CSCmdBtn1_Click(0);
            // Code and name both restrict the search. With 中央区 still beside 202 it would find
            // nothing, so K in the list shows that the pair was renewed together.
            EXPECT_EQ(listed(*l.vaSpread1), QStringList{QStringLiteral("K")}) << leave;
            l.HandleToolbarCommand(QStringLiteral("ID_戻る"));
        });
        ASSERT_TRUE(ran);
    }
}

// A block or appraiser in the filter that its master does not hold, or a name beside
// it that is not its name, runs no search: said on leaving and again on 抽出開始, and
// the list stays as it was.
TEST_F(SiteListWindowTest, AnUnknownOrMismatchedCodeInTheFilterRunsNoSearch)
{
    addSites();
    masterfixtures::MakeCodeMaster(kl_mst::CodeMasterPath(5, 13), 5,
                                   {{1, 10, QStringLiteral("東部")}, {2, 20, QStringLiteral("西部")}});
    masterfixtures::MakeCodeMaster(kl_mst::CodeMasterPath(4, 13), 4, {{1, 7, QStringLiteral("鑑定太郎")}});
    // The record window shows a site whose codes stand beside their masters' names.
    const kelst::SiteKey shown = site(QStringLiteral("西"), 9);
    addSite(shown, {{QStringLiteral("分科会№"), vb::Variant(10.0)},
                    {QStringLiteral("分科会"), vb::Variant(QStringLiteral("東部"))},
                    {QStringLiteral("担当鑑定士№"), vb::Variant(7.0)},
                    {QStringLiteral("担当鑑定士"), vb::Variant(QStringLiteral("鑑定太郎"))}});
    kl_02* w = recordWindow(shown);
    // box and text are the slots of a code and of its name: 5 and 3 for the block, 6 and 4 for the
    // appraiser.
    struct Case {
        const char* what;
        int box, text;
        const char* typed;
        const char16_t* name;  // typed over the name afterwards; nullptr: left as looked up
        QString said;
    };
    // The masters hold 10 and 20 for blocks and 7 for appraisers, so 99 and 9 are unknown. In the
    // third case 10 is known and brings 東部, which is then overwritten with 西部, the name of code
    // 20.
    const Case cases[] = {
        {"block unknown", 5, 3, "99", nullptr, kl_mst::UnknownCodeText(kl_mst::CodeKind::Block, 99)},
        {"appraiser unknown", 6, 4, "9", nullptr, kl_mst::UnknownCodeText(kl_mst::CodeKind::Appraiser, 9)},
        {"block beside another name", 5, 3, "10", u"西部",
         QStringLiteral(
             "ブロックコード「10」と名称「西部」がブロックマスタと一致しません（ブロックマスタの名称は「東部」）。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool ran = false;
        withList(w, [&](kl_02_0& l) {
            ran = true;
            const QStringList before = listed(*l.vaSpread1);
            ASSERT_FALSE(before.isEmpty());
            l.SSCommand1_Click(0);
            l.activateWindow();
            QCoreApplication::processEvents();
            enterField(l, l.ImNumber1[c.box]);
            typeText(QString::fromUtf8(c.typed));
            // Earlier prompts are dropped so that the comparison sees only what leaving the box
            // brings up.
            ui::script::reset();
            sendKey(QApplication::focusWidget(), Qt::Key_Tab);
            // A few turns of the event loop let anything posted on leaving the box run before
            // prompts and focus are looked at.
            for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
            if (c.name) {
                // A known code passes when its box is left. The mismatch arises only from the name
                // set on the next line, so it is the search button that has to report it.
                EXPECT_TRUE(ui::script::prompts().empty());
                l.ImText1[c.text]->SetText(QString::fromUtf16(c.name));
            } else {
                EXPECT_EQ(ui::script::prompts(), std::vector<QString>{c.said});
                // An unknown code draws the focus back to its box, and its name is emptied so that
                // no old name stands beside it.
                EXPECT_TRUE(hasFocus(l.ImNumber1[c.box]));
                EXPECT_EQ(l.ImText1[c.text]->Text(), QString());
            }
            ui::script::reset();
            // This is a click on the button itself, not a call of its handler, so the focus may
            // leave the box as well. The code must still be reported once, not for the box and
            // again for the search.
            testsupport::click(l.CSCmdBtn1[0]);
            for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
            EXPECT_EQ(ui::script::prompts(), std::vector<QString>{c.said});
            // A refused search stays on the filter page and leaves the rows behind it alone.
            EXPECT_EQ(l.CurrentPage(), 0);
            EXPECT_EQ(listed(*l.vaSpread1), before);
            l.HandleToolbarCommand(QStringLiteral("ID_戻る"));
        });
        ASSERT_TRUE(ran);
    }
}

TEST_F(SiteListWindowTest, EscapeInTheFilterKeepsTheWindowAndWhatWasTyped)
{
    addSites();
    kl_02* w = recordWindow(site(QStringLiteral("中央"), 1));
    bool ran = false;
    withList(w, [&](kl_02_0& l) {
        ran = true;
        l.SSCommand1_Click(0);
        l.activateWindow();
        QCoreApplication::processEvents();
        enterField(l, l.ImText1[5]);
        typeText(QStringLiteral("abc"));
        ASSERT_EQ(l.ImText1[5]->Text(), QStringLiteral("abc"));
        // Escape closes a Qt dialog by default, which would lose the text. Here the key has to
        // leave both the window and the text as they are.
        sendKey(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(l.isVisible());
        EXPECT_EQ(l.CurrentPage(), 0);
        EXPECT_EQ(l.ImText1[5]->Text(), QStringLiteral("abc"));
        // In a code box too: the pick list goes, the window stays.
        enterField(l, l.ImNumber1[0]);
        sendKey(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(l.isVisible());
        EXPECT_FALSE(l.List1->isVisible());
        l.HandleToolbarCommand(QStringLiteral("ID_戻る"));
    });
    ASSERT_TRUE(ran);
}

TEST_F(SiteListWindowTest, TheRecordWindowsListFollowsASwitchOfMunicipality)
{
    addSites();
    addSite(Key(202, QStringLiteral("北区"), QStringLiteral("北"), 1),
            {{QStringLiteral("略称"), vb::Variant(QStringLiteral("K"))}});
    addSite(Key(202, QStringLiteral("北区"), QStringLiteral("北"), 2),
            {{QStringLiteral("略称"), vb::Variant(QStringLiteral("L"))}});
    kl_02* w = recordWindow(site(QStringLiteral("中央"), 1));
    // A pick from a filtered list hands its filter over.
    withList(w, [&](kl_02_0& l) {
        // The filter handed over with the pick then holds the site number 中央 besides the
        // municipality.
        l.ImText1[1]->SetText(QStringLiteral("中央"));
        l.CSCmdBtn1_Click(0);
        l.vaSpread1_DblClick(3, 1);
    });
    ASSERT_EQ(listed(*w->ListGrid()), (QStringList{"B", "C", "A"}));
    // Another municipality typed into the record window lists its own sites.
    enterKey(w, Key(202, QStringLiteral("北区"), QStringLiteral("北"), 1));
    // Both sites of 北区 have the number 北, so a filter still asking for 中央 would leave this list
    // empty. The filter handed over must no longer count once the municipality has changed.
    w->ZpfSearchReDisp(0, QString());
    EXPECT_EQ(listed(*w->ListGrid()), (QStringList{"K", "L"}));
}

}  // namespace

}  // namespace kl_02_0_test
