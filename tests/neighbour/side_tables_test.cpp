// The side tables: pair round trip and arithmetic, the bulk refresh, the
// comparison list, base sites, the site list with its volume numbers and the
// numbering of 整理番号.

#include "../groups/groups_fixture.h"

#include "boundary/boundary_sites.h"
#include "common/paths.h"
#include "data/database_creators.h"
#include "neighbour/contact_review.h"
#include "neighbour/price_list.h"
#include "neighbour/side_tables.h"
#include "platform/jet/jet.h"

namespace side_tables_test {

namespace {

using namespace groupsfixture;

// Writes the side files' input directly through the database layer and reads the results back the
// same way. A fault shared by the reading and writing functions under test therefore cannot hide
// itself.
class SideTablesTest : public GroupsTest {
protected:
    // One row of the pair table: side A, then the partner on side B, then contact point and class.
    // The defaults let a test give just the first four values when the partner does not matter.
    struct Pair {
        double number;
        QString name;
        double line;
        QString site;
        double site1 = 0;
        double priceA = 0;
        double bNumber = 0;
        QString bName{};
        QString bSite{};
        double priceB = 0;
        QString contact{};
        QString cls{};
    };
    // Appends rows as given, without the renumbering that WritePairs does, so a test can choose
    // gaps, odd line orders and outdated prices. The file is created on the first call only; later
    // calls add to it, and a test that wants a fresh table must remove the file first.
    void writePairs(const std::vector<Pair>& pairs)
    {
        const QString f = neighbour::Opt1Path(folder());
        if (!ZkGlobal::FileExists(f)) {
            jet::DatabasePtr slot;
            kelst::CreateOpt1Database(1, f, slot, QStringLiteral("kl_opt1.MDB"));
            // The creator's handle is released before the file is opened again below.
            slot.reset();
        }
        auto db = jet::OpenDatabase(f);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (const Pair& p : pairs) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("市区町村№"), p.number);
            rs->SetValue(QStringLiteral("市区町村"), p.name);
            rs->SetValue(QStringLiteral("行番号"), p.line);
            rs->SetValue(QStringLiteral("標準宅地番号"), p.site);
            rs->SetValue(QStringLiteral("標準宅地番号１"), p.site1);
            // The second sub-number of side A is fixed at 0, and side B's two sub-numbers are not
            // written at all. A test that needs them sets them with its own UPDATE.
            rs->SetValue(QStringLiteral("標準宅地番号２"), 0.0);
            rs->SetValue(QStringLiteral("価格Ａ"), p.priceA);
            rs->SetValue(QStringLiteral("行市区町村№"), p.bNumber);
            rs->SetValue(QStringLiteral("行市区町村"), p.bName);
            rs->SetValue(QStringLiteral("行宅地番号"), p.bSite);
            rs->SetValue(QStringLiteral("価格Ｂ"), p.priceB);
            rs->SetValue(QStringLiteral("主要接点"), p.contact);
            rs->SetValue(QStringLiteral("内外区分"), p.cls);
            rs->Update();
        }
    }
    // Stored pairs of a municipality by 行番号: line, site, price A, price B, ratio, class.
    std::vector<std::tuple<double, QString, double, double, double, QString>> stored(double number)
    {
        std::vector<std::tuple<double, QString, double, double, double, QString>> out;
        auto db = jet::OpenDatabase(neighbour::Opt1Path(folder()));
        // Selects by number alone, so rows stored under any name of that municipality are counted
        // too.
        auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM 主テーブル WHERE 市区町村№ = ? ORDER BY 行番号"),
                                    jet::dbOpenSnapshot, {vb::Variant(number)});
        for (; !rs->IsEOF(); rs->MoveNext())
            out.emplace_back(
                rs->Value(QStringLiteral("行番号")).numberValue(), rs->Value(QStringLiteral("標準宅地番号")).toText(),
                rs->Value(QStringLiteral("価格Ａ")).numberValue(), rs->Value(QStringLiteral("価格Ｂ")).numberValue(),
                rs->Value(QStringLiteral("格差率")).numberValue(), rs->Value(QStringLiteral("内外区分")).toText());
        return out;
    }
    int count() { return static_cast<int>(stored(101).size() + stored(102).size() + stored(103).size()); }

    // Creates one site with a price and a 分科会, the value the inner/outer class is worked out from.
    // The site goes into the "h" file and the price into the "m" file.
    void siteWithSubcommittee(double number, const QString& name, const QString& site, const QString& sub, double price)
    {
        writeSites(number, name, {Site{site, 0, 0, QStringLiteral("住宅"), 1, QString(), QStringLiteral("佐藤")}});
        auto db = jet::OpenDatabase(file(number, "h"));
        // There is no WHERE clause, so every row of this municipality's file gets the value; the
        // file is meant to hold just the one site.
        db->Execute(QStringLiteral("UPDATE 主テーブル SET 分科会 = ?"), {vb::Variant(sub)});
        db->Close();
        writePrices(number, name, {Price{site, 0, 0, price}});
    }
};

TEST_F(SideTablesTest, PairsLoadInLineOrderAndSaveRenumbered)
{
    writePairs({{101, QStringLiteral("北市"), 9, QStringLiteral("C")},
                {101, QStringLiteral("北市"), 2, QStringLiteral("A"), 3, 50000},
                {101, QStringLiteral("北市"), 5, QStringLiteral("B")},
                {102, QStringLiteral("南町"), 1, QStringLiteral("Z")}});
    const auto lines = neighbour::ReadPairs(folder(), 1, 101, QStringLiteral("北市"));
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 3u);
    // In a pair line, cell 2 is the site, 3 its first sub-number and 9 price A.
    EXPECT_EQ((*lines)[0][2].toText(), QStringLiteral("A"));
    EXPECT_EQ((*lines)[0][3].numberValue(), 3);
    EXPECT_EQ((*lines)[0][9].numberValue(), 50000);
    EXPECT_EQ((*lines)[2][2].toText(), QStringLiteral("C"));
    // Zeros load as empty cells.
    EXPECT_EQ((*lines)[1][3].toText(), QString());
    EXPECT_EQ((*lines)[1][19].toText(), QString());

    // Saved as 1–3; an empty middle line is stored; the caller drops trailing ones.
    std::vector<neighbour::PairLine> save{(*lines)[0], neighbour::PairLine{}, (*lines)[2]};
    // A price may arrive as text with a thousands separator, as shown in a grid; it has to be
    // stored as the number 45000.
    save[0][9] = vb::Variant(QStringLiteral("45,000"));
    ASSERT_TRUE(neighbour::WritePairs(folder(), 1, 101, QStringLiteral("北市"), save));
    const auto rows = stored(101);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(std::get<0>(rows[0]), 1);
    EXPECT_EQ(std::get<1>(rows[0]), QStringLiteral("A"));
    EXPECT_EQ(std::get<2>(rows[0]), 45000);
    EXPECT_EQ(std::get<0>(rows[1]), 2);
    EXPECT_EQ(std::get<1>(rows[1]), QString());
    EXPECT_EQ(std::get<0>(rows[2]), 3);
    // Replacing 北市's rows must leave 南町's row alone.
    EXPECT_EQ(stored(102).size(), 1u);
}

TEST_F(SideTablesTest, NameWithQuoteTouchesNoOtherMunicipality)
{
    writePairs(
        {{101, QStringLiteral("北市"), 1, QStringLiteral("A")}, {102, QStringLiteral("南町"), 1, QStringLiteral("B")}});
    // Pasted into a quoted SQL condition, this name would close the string and add a clause that
    // is true for every row. Passed as a value, it is simply a name that matches nothing.
    const QString hostile = QStringLiteral("x') Or (1=1");
    const auto lines = neighbour::ReadPairs(folder(), 1, 101, hostile);
    ASSERT_TRUE(lines);
    EXPECT_TRUE(lines->empty());
    // An empty list means deleting what is stored under this number and name. 101's row is stored
    // as 北市 and must stay, which shows that the name counts along with the number.
    ASSERT_TRUE(neighbour::WritePairs(folder(), 1, 101, hostile, {}));
    EXPECT_EQ(stored(101).size(), 1u);
    EXPECT_EQ(stored(102).size(), 1u);
    ASSERT_TRUE(neighbour::WriteVolumes(folder(), 1, 101, hostile, {}));
}

// Reading creates the file when it is absent. The result is then a list with no lines, which the
// caller can tell apart from a failed read with no list.
TEST_F(SideTablesTest, MissingPairFileIsCreatedAndLoadsEmpty)
{
    const auto lines = neighbour::ReadPairs(folder(), 1, 101, QStringLiteral("北市"));
    ASSERT_TRUE(lines);
    EXPECT_TRUE(lines->empty());
    EXPECT_TRUE(ZkGlobal::FileExists(neighbour::Opt1Path(folder())));
}

TEST_F(SideTablesTest, RatioAndClassTable)
{
    // The ratio is A / B × 100, rounded to one decimal. 1/16 gives 6.25 and must become 6.3, so
    // halves go up and not to the even digit. A zero on either side gives no ratio at all, rather
    // than 0 or a division by zero.
    struct Case {
        double a, b;
        std::optional<double> ratio;
    } cases[] = {{50000, 40000, 125.0},    {1, 3, 33.3},           {2, 3, 66.7},           {1, 16, 6.3},
                 {50000, 0, std::nullopt}, {0, 100, std::nullopt}, {125000, 120000, 104.2}};
    for (const Case& c : cases) {
        const auto r = neighbour::PairRatio(c.a, c.b);
        ASSERT_EQ(r.has_value(), c.ratio.has_value()) << c.a << "/" << c.b;
        if (r) {
            EXPECT_DOUBLE_EQ(*r, *c.ratio) << c.a << "/" << c.b;
        }
    }
    // Trailing spaces do not count, so these two names are the same and the class is 内.
    EXPECT_EQ(neighbour::InnerOuterClass(QStringLiteral("東部  "), QStringLiteral("東部"), QString()),
              QStringLiteral("内"));
    // The third argument is the class held so far. With both names known it is replaced, here from
    // 内 to 外.
    EXPECT_EQ(neighbour::InnerOuterClass(QStringLiteral("東部"), QStringLiteral("西部"), QStringLiteral("内")),
              QStringLiteral("外"));
    // Full-width and half-width letters are different names in this comparison, unlike in the site
    // keys.
    EXPECT_EQ(neighbour::InnerOuterClass(QStringLiteral("Ａ"), QStringLiteral("A"), QString()), QStringLiteral("外"));
    // With one name empty nothing can be decided, so the class held so far is kept.
    EXPECT_EQ(neighbour::InnerOuterClass(QString(), QStringLiteral("西部"), QStringLiteral("内")),
              QStringLiteral("内"));
}

TEST_F(SideTablesTest, BulkRefreshChangesOnlyMarkedMunicipalities)
{
    siteWithSubcommittee(101, QStringLiteral("北市"), QStringLiteral("A"), QStringLiteral("東部"), 50000);
    // The trailing space is deliberate: the refresh must still see both sites in the same 分科会 and
    // store 内.
    siteWithSubcommittee(102, QStringLiteral("南町"), QStringLiteral("B"), QStringLiteral("東部 "), 40000);
    // The stored prices 1 and 7 are outdated on purpose. Only the marked municipality's row may
    // change to the current 50000 and 40000.
    writePairs({{101, QStringLiteral("北市"), 1, QStringLiteral("A"), 0, 1, 102, QStringLiteral("南町"),
                 QStringLiteral("B"), 1},
                {102, QStringLiteral("南町"), 1, QStringLiteral("B"), 0, 7, 101, QStringLiteral("北市"),
                 QStringLiteral("A"), 7}});
    std::vector<QString> seen;
    // The 0 stands for a marked row without a number. It is skipped, and the callback reports just
    // 北市.
    EXPECT_EQ(neighbour::RefreshPairs(folder(), 2, {101, 0}, [&](const QString& n) { seen.push_back(n); }),
              neighbour::RefreshOutcome::Refreshed);
    EXPECT_EQ(seen, std::vector<QString>{QStringLiteral("北市")});
    const auto a = stored(101);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(std::get<2>(a[0]), 50000);
    EXPECT_EQ(std::get<3>(a[0]), 40000);
    // 50000 / 40000 × 100 = 125.0, worked out from the refreshed prices and not from the stored 1
    // and 1.
    EXPECT_DOUBLE_EQ(std::get<4>(a[0]), 125.0);
    EXPECT_EQ(std::get<5>(a[0]), QStringLiteral("内"));
    // The unmarked municipality's row names the marked one on side B and stays.
    const auto b = stored(102);
    EXPECT_EQ(std::get<2>(b[0]), 7);
    EXPECT_EQ(std::get<3>(b[0]), 7);

    EXPECT_EQ(neighbour::RefreshPairs(folder(), 0, {}), neighbour::RefreshOutcome::NothingMarked);
    // Marked rows without a number mark nothing instead of making a broken query.
    EXPECT_EQ(neighbour::RefreshPairs(folder(), 2, {0, 0}), neighbour::RefreshOutcome::NothingMarked);
    // 103 is marked but has no stored pairs, which is reported apart from nothing being marked.
    EXPECT_EQ(neighbour::RefreshPairs(folder(), 1, {103}), neighbour::RefreshOutcome::NoRows);
}

// A partner's site is found by its municipality's number whatever name the master
// gives it now: the contact-point window's look-up, its bulk refresh and the boundary
// window's look-up in the prefecture file agree on every case. The name asked for
// decides only between rows of one number stored under two names.
TEST_F(SideTablesTest, APartnersSiteIsFoundByItsNumberUnderTheNameItWasStoredUnder)
{
    const QString oldName = QStringLiteral("筑紫野市");
    const QString renamed = QStringLiteral("新筑紫野市");
    const QString site = QStringLiteral("Ａ");
    const QString prefecture = folder() + QStringLiteral("/kl_福岡県.mdb");
    {
        jet::DatabasePtr slot;
        kelst::CreatePrefectureDatabase(1, prefecture, slot, QStringLiteral("kl_福岡県.MDB"));
    }
    // Side A of the pair to be refreshed. Its own record stays the same through all the cases;
    // only the partner 217 varies.
    siteWithSubcommittee(216, QStringLiteral("小郡市"), site, QStringLiteral("筑後"), 120000);
    // Each case sets up the partner's records and the name the pair holds for it, and gives the
    // price that all three look-ups must return. 138200 stands for the row under the old name,
    // 150000 for the one under the new name, and 0 for no record.
    const struct Case {
        const char* what;
        bool files;              // the partner's site and memo files exist
        const char* secondName;  // the partner's files also hold Ａ1-1 under this name, at 150,000
        QString asked;           // the name the pair holds for the partner
        double price;
    } cases[] = {
        {"name unchanged", true, nullptr, oldName, 138200},
        {"renamed in the master", true, nullptr, renamed, 138200},
        {"number only", true, nullptr, QString(), 138200},
        {"stored under both names, the old asked", true, "新筑紫野市", oldName, 138200},
        {"stored under both names, the new asked", true, "新筑紫野市", renamed, 150000},
        {"missing file", false, nullptr, renamed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without the partner's files, and in the missing-file case they stay
        // absent. The prefecture file is kept and only emptied.
        jet::RemoveDatabaseFile(file(217, "h"));
        jet::RemoveDatabaseFile(file(217, "m"));
        {
            auto db = jet::OpenDatabase(prefecture);
            db->Execute(QStringLiteral("DELETE FROM 主テーブル"));
        }
        std::vector<std::pair<QString, double>> rows;
        if (c.files) rows.emplace_back(oldName, 138200);
        if (c.files && c.secondName) rows.emplace_back(QString::fromUtf8(c.secondName), 150000);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& [name, price] = rows[i];
            // The first name goes in through the fixture's writers. The second is inserted into
            // the same two files with the same number and site key, so that the name is the only
            // thing telling the two rows apart.
            if (i == 0) {
                writeSites(217, name, {Site{site, 1, 1, QStringLiteral("住宅"), 1, QString(), QStringLiteral("佐藤")}});
                writePrices(217, name, {Price{site, 1, 1, price}});
            } else {
                for (const char* kind : {"h", "m"}) {
                    auto db = jet::OpenDatabase(file(217, kind));
                    db->Execute(
                        QStringLiteral("INSERT INTO 主テーブル (市区町村№, 市区町村, 標準宅地番号, 標準宅地番号１, "
                                       "標準宅地番号２) VALUES (217, ?, ?, 1, 1)"),
                        {vb::Variant(name), vb::Variant(site)});
                }
                // A different appraiser on the second row shows which row the look-up took, not
                // just which price it returned.
                jet::OpenDatabase(file(217, "h"))
                    ->Execute(QStringLiteral("UPDATE 主テーブル SET 担当鑑定士 = '田中' WHERE 市区町村 = ?"),
                              {vb::Variant(name)});
                auto db = jet::OpenDatabase(file(217, "m"));
                db->Execute(QStringLiteral("UPDATE 主テーブル SET 今回標準価格A = ? WHERE 市区町村 = ?"),
                            {vb::Variant(price), vb::Variant(name)});
            }
            // The prefecture file gets the same rows as the partner's own files, so the boundary
            // look-up is tested on equal data.
            auto db = jet::OpenDatabase(prefecture);
            db->Execute(QStringLiteral("INSERT INTO 主テーブル (市区町村№, 市区町村, 標準宅地番号, 標準宅地番号１, "
                                       "標準宅地番号２, 今回標準価格A) VALUES (217, ?, ?, 1, 1, ?)"),
                        {vb::Variant(name), vb::Variant(site), vb::Variant(price)});
        }

        // The contact-point window's Enter on site B.
        const neighbour::SiteFacts facts = neighbour::LookupSite(folder(), {217, c.asked, site, 1, 1});
        EXPECT_EQ(facts.price, c.price);
        // The appraiser must come from the same row as the price: 田中 with 150000, 佐藤 with 138200,
        // and nothing when the files are absent.
        EXPECT_EQ(facts.appraiser, !c.files            ? QString()
                                   : c.price == 150000 ? QStringLiteral("田中")
                                                       : QStringLiteral("佐藤"));

        // Its bulk refresh of a stored pair.
        jet::RemoveDatabaseFile(neighbour::Opt1Path(folder()));
        writePairs({{216, QStringLiteral("小郡市"), 1, site, 0, 0, 217, c.asked, site, 0}});
        {
            auto db = jet::OpenDatabase(neighbour::Opt1Path(folder()));
            // writePairs leaves side B's sub-numbers unset. They must be 1 and 1 to name the
            // partner's site Ａ1-1.
            db->Execute(QStringLiteral("UPDATE 主テーブル SET 行宅地番号１ = 1, 行宅地番号２ = 1"));
        }
        // A partner that cannot be found does not stop the refresh: the outcome is still
        // Refreshed, and price B is 0.
        EXPECT_EQ(neighbour::RefreshPairs(folder(), 1, {216}), neighbour::RefreshOutcome::Refreshed);
        const auto refreshed = stored(216);
        ASSERT_EQ(refreshed.size(), 1u);
        EXPECT_EQ(std::get<3>(refreshed[0]), c.price);

        // The boundary window's look-up of side B in the prefecture file.
        auto db = jet::OpenDatabase(prefecture);
        const auto details = boundary::FindSite(*db, {217, c.asked, site, 1, 1});
        // The boundary look-up returns nothing when no row matches; that counts as 0 here, so it
        // can be compared with the other two.
        EXPECT_EQ(details ? details->current : 0.0, c.price);
    }
}

TEST_F(SideTablesTest, ComparisonListMirrorsPairsNamingThisMunicipalityOnSideB)
{
    writeSites(101, QStringLiteral("北市"), {Site{QStringLiteral("A"), 0, 0, QStringLiteral("商業")}});
    // Two pairs, from 南町 and 西村, name 北市 on side B and must be listed. The middle one is 北市's own
    // pair, with 北市 on side A, and must not appear.
    writePairs({{102, QStringLiteral("南町"), 1, QStringLiteral("B"), 4, 80000, 101, QStringLiteral("北市"),
                 QStringLiteral("A"), 40000},
                {101, QStringLiteral("北市"), 1, QStringLiteral("A"), 0, 40000, 102, QStringLiteral("南町"),
                 QStringLiteral("B"), 80000},
                {103, QStringLiteral("西村"), 1, QStringLiteral("C"), 0, 9000, 101, QStringLiteral("北市"),
                 QStringLiteral("A"), 0}});
    const auto lines = neighbour::ComparisonLines(folder(), 101, QStringLiteral("北市"), 101, QStringLiteral("北市"));
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 2u);
    // The line is turned round: 北市's site from side B fills the first half, and the partner from
    // side A goes into columns 12 to 19.
    const auto& l = (*lines)[0];
    EXPECT_EQ(l[2].toText(), QStringLiteral("A"));
    // This value is not in the pair; it comes from 北市's site record.
    EXPECT_EQ(l[8].toText(), QStringLiteral("商業"));
    EXPECT_EQ(l[9].numberValue(), 40000);
    // The ratio is worked out for the turned pair: 40000 / 80000 × 100 = 50, where the pair as
    // stored would give 200.
    EXPECT_DOUBLE_EQ(l[10].numberValue(), 50.0);
    EXPECT_EQ(l[12].numberValue(), 102);
    EXPECT_EQ(l[14].toText(), QStringLiteral("B"));
    EXPECT_EQ(l[15].numberValue(), 4);
    EXPECT_EQ(l[19].numberValue(), 80000);
    // Price B of 0: columns 9 and 10 empty.
    EXPECT_EQ((*lines)[1][9].toText(), QString());
    EXPECT_EQ((*lines)[1][10].toText(), QString());
}

TEST_F(SideTablesTest, BaseSitesAreEditedInPlaceAndNeverDeleted)
{
    // The entry with number 0 and the one with an empty name are not stored. 西村 has a number and a
    // name but no site yet, and is stored as a blank record.
    ASSERT_TRUE(neighbour::WriteBaseSites(folder(), 1,
                                          {{101, QStringLiteral("北市"), QStringLiteral("住"), 3, 0},
                                           {0, QStringLiteral("無番号"), QStringLiteral("X")},
                                           {102, QString(), QStringLiteral("Y")},
                                           {103, QStringLiteral("西村")}}));
    // The second save changes 101 from 3 and 0 to 5 and 2 without adding a row. 西村 is not in this
    // list, and its record must survive.
    ASSERT_TRUE(neighbour::WriteBaseSites(folder(), 1, {{101, QStringLiteral("北市"), QStringLiteral("住"), 5, 2}}));
    const auto found = neighbour::ReadBaseSites(
        folder(), 1, {{101, QStringLiteral("北市")}, {103, QStringLiteral("西村")}, {101, QStringLiteral("旧名")}});
    ASSERT_TRUE(found[0]);
    EXPECT_EQ(found[0]->site1, 5);
    EXPECT_EQ(found[0]->site2, 2);
    ASSERT_TRUE(found[1]);
    EXPECT_EQ(found[1]->site, QString());
    // 101 under another name is not found: number and name must both match.
    EXPECT_FALSE(found[2]);
    auto db = jet::OpenDatabase(neighbour::Opt2Path(folder()));
    // Two rows remain, 101 and 103: nothing was added by the second save and nothing deleted.
    EXPECT_EQ(db->OpenRecordset(QStringLiteral("SELECT * FROM 主テーブル"), jet::dbOpenSnapshot)->RecordCount(), 2);
}

TEST_F(SideTablesTest, SiteListSortsByPriceMarksBaseAndKeepsLaterVolume)
{
    // D gets no price, and B and C share 90000, so the blank and the tie are both covered.
    writeSites(
        101, QStringLiteral("北市"),
        {Site{QStringLiteral("A")}, Site{QStringLiteral("B")}, Site{QStringLiteral("C")}, Site{QStringLiteral("D")}});
    writePrices(101, QStringLiteral("北市"),
                {Price{QStringLiteral("A"), 0, 0, 50000}, Price{QStringLiteral("B"), 0, 0, 90000},
                 Price{QStringLiteral("C"), 0, 0, 90000}});
    // B is the main site of its group and also the dearest site. Both marks would apply to it, and
    // 基 must win.
    writeGroups(101, QStringLiteral("北市"),
                {Group{QStringLiteral("B"), 0, 0, 1, QStringLiteral("001000000000")},
                 Group{QStringLiteral("A"), 0, 0, 2, QStringLiteral("001001000000")}});
    const neighbour::SiteList list = neighbour::ReadSiteList(folder(), 1, 101, QStringLiteral("北市"));
    ASSERT_EQ(list.lines.size(), 4u);
    QStringList order;
    for (const auto& l : list.lines) order << l[3].toText() + l[14].toText();
    // Same price: smaller 整理番号 first; a blank price last; "基" over "主".
    EXPECT_EQ(order, (QStringList{"B基", "C", "A主", "D"}));
    EXPECT_EQ(list.lines[0][11].numberValue(), 1);  // 分冊 defaults to 1
    EXPECT_EQ(list.lines[3][8].toText(), QString());

    // A is given twice, with 3 and then 4; the later entry counts.
    ASSERT_TRUE(neighbour::WriteVolumes(
        folder(), 1, 101, QStringLiteral("北市"),
        {{QStringLiteral("A"), 0, 0, 3}, {QStringLiteral("A"), 0, 0, 4}, {QStringLiteral("B"), 0, 0, 0}}));
    const neighbour::SiteList again = neighbour::ReadSiteList(folder(), 1, 101, QStringLiteral("北市"));
    EXPECT_EQ(again.lines[2][11].numberValue(), 4);
    EXPECT_EQ(again.lines[0][11].numberValue(), 1);  // stored 0 shows 1
}

// The side files find a site as their index compares keys: a site number spelt in
// full-width digits there is the site of the site records; another site's rows, and
// a row of the same site number under another sub-number, are not.
TEST_F(SideTablesTest, SiteListFindsSideRowsAsTheIndexComparesKeys)
{
    writeSites(101, QStringLiteral("北市"),
               {Site{QStringLiteral("住1")}, Site{QStringLiteral("住2")}, Site{QStringLiteral("住3")}});
    // The price of 住１ must reach the site 住1 in spite of the full-width digit. The price of 住3 is
    // stored under sub-number 1, while the site has 0, so it must not be used.
    writePrices(101, QStringLiteral("北市"),
                {Price{QStringLiteral("住１"), 0, 0, 70000}, Price{QStringLiteral("住3"), 1, 0, 90000},
                 Price{QStringLiteral("住2"), 0, 0, 80000}});
    writeGroups(101, QStringLiteral("北市"), {Group{QStringLiteral("住１"), 0, 0, 1, QStringLiteral("001000000000")}});
    ASSERT_TRUE(neighbour::WriteVolumes(folder(), 1, 101, QStringLiteral("北市"), {{QStringLiteral("住１"), 0, 0, 3}}));
    const neighbour::SiteList list = neighbour::ReadSiteList(folder(), 1, 101, QStringLiteral("北市"));
    ASSERT_EQ(list.lines.size(), 3u);
    QStringList shown;
    // Each entry reads site/price/volume/group code, so one comparison covers the three side
    // files.
    for (const auto& l : list.lines)
        shown << l[3].toText() + u'/' + l[8].toText() + u'/' + l[11].toText() + u'/' + l[12].toText();
    // 80000 comes before 70000, and 住3 goes last because it found no price. 住2 and 住3 have no
    // stored volume and show the default 1.
    EXPECT_EQ(shown, (QStringList{"住2/80000/1/", "住1/70000/3/001000000000", "住3//1/"}));
}

// Site numbers are text, so the order is 1, 10, 2, and 10 gets the serial number 2. Sorting them
// as numbers would give it 3.
TEST_F(SideTablesTest, NumberingOrdersTheTextPartAsText)
{
    writeSites(101, QStringLiteral("北市"),
               {Site{QStringLiteral("1")}, Site{QStringLiteral("2")}, Site{QStringLiteral("10")}});
    ASSERT_TRUE(neighbour::NumberSites(folder(), 101, false));
    // Opens the file again on each call, so it reads what NumberSites has stored.
    auto serial = [&](const QString& site) {
        auto db = jet::OpenDatabase(file(101, "h"));
        auto rs = db->OpenRecordset(QStringLiteral("SELECT 整理番号 FROM 主テーブル WHERE 標準宅地番号 = ?"),
                                    jet::dbOpenSnapshot, {vb::Variant(site)});
        return rs->Value(0).numberValue();
    };
    EXPECT_EQ(serial(QStringLiteral("1")), 1);
    EXPECT_EQ(serial(QStringLiteral("2")), 3);
    EXPECT_EQ(serial(QStringLiteral("10")), 2);
    // With true, the same function takes the numbers away again and leaves 0.
    ASSERT_TRUE(neighbour::NumberSites(folder(), 101, true));
    EXPECT_EQ(serial(QStringLiteral("10")), 0);
    // Municipality 555 has no site file, and the function reports that as false.
    EXPECT_FALSE(neighbour::NumberSites(folder(), 555, false));
}

TEST_F(SideTablesTest, PriceListRowsAndPageRanges)
{
    // The arguments are two and portrait. Only the combination of both has 25 rows to a page; the
    // others tested here have 20.
    EXPECT_EQ(neighbour::LayoutFor(true, true).rows, 25);
    // Every layout keeps its table off the paper's edges.
    for (bool two : {true, false})
        for (bool portrait : {true, false}) EXPECT_GE(neighbour::LayoutFor(two, portrait).margin, 500);
    EXPECT_EQ(neighbour::LayoutFor(true, false).rows, 20);
    EXPECT_EQ(neighbour::LayoutFor(false, true).rows, 20);
    EXPECT_EQ(neighbour::LayoutFor(false, true).form, QStringLiteral("kl_OPT3"));
    // A start or end of 0 or less means no limit. With 45 sites at 20 rows there are 3 pages:
    // start 2 gives 2 to 3, start 9 is cut to 3, end 7 is cut to 3, and start 3 with end 2 gives
    // just page 2. Full pages add no empty one: 25 sites at 25 rows make 1 page, 26 make 2.
    struct Case {
        int sites, rows;
        double start, end;
        int first, last;
    } cases[] = {{23, 20, 0, 0, 1, 2}, {25, 25, 0, 0, 1, 1}, {26, 25, 0, 0, 1, 2},   {45, 20, 2, 0, 2, 3},
                 {45, 20, 9, 0, 3, 3}, {45, 20, 0, 7, 1, 3}, {45, 20, -2, -1, 1, 3}, {45, 20, 3, 2, 2, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(neighbour::PageRange(c.sites, c.rows, c.start, c.end), std::make_pair(c.first, c.last))
            << c.sites << " " << c.start << " " << c.end;
}

TEST_F(SideTablesTest, ReviewSiteNumbersAndContactPoints)
{
    // The hyphen goes before the second sub-number when a text or a first number precedes it, so
    // an absent first number gives 住-7. A second number standing alone is written as a full-width
    // digit, while a first number alone stays half-width.
    EXPECT_EQ(neighbour::ReviewSiteNumber(QStringLiteral("住"), 12, 3), QStringLiteral("住12-3"));
    EXPECT_EQ(neighbour::ReviewSiteNumber(QString(), 0, 7), QStringLiteral("７"));
    EXPECT_EQ(neighbour::ReviewSiteNumber(QStringLiteral("住"), 0, 7), QStringLiteral("住-7"));
    EXPECT_EQ(neighbour::ReviewSiteNumber(QString(), 5, 0), QStringLiteral("5"));
    // Full-width digits are read as a number; text that is no number gives 0.
    EXPECT_EQ(neighbour::ContactPointNumber(QStringLiteral("３")), 3);
    EXPECT_EQ(neighbour::ContactPointNumber(QStringLiteral("接点")), 0);
}

}  // namespace

namespace {

// A row the engine refuses part-way through a save leaves every row stored before.
TEST_F(SideTablesTest, AFailedSaveKeepsTheRowsStoredBefore)
{
    writePairs(
        {{101, QStringLiteral("北市"), 1, QStringLiteral("A")}, {101, QStringLiteral("北市"), 2, QStringLiteral("B")}});
    neighbour::PairLine good{}, bad{};
    // The line that can be stored comes first. By the time the second is refused, the old rows may
    // be gone and 新 written, so the save must undo its own work and not merely stop.
    good[2] = vb::Variant(QStringLiteral("新"));
    bad[5] = vb::Variant(QString(300, u'x'));  // beyond the 255 characters of 主要接点
    // The failed save shows a message box, and this queues the answer to it.
    ui::script::answer(ui::vbOK);
    EXPECT_FALSE(neighbour::WritePairs(folder(), 1, 101, QStringLiteral("北市"), {good, bad}));
    const auto rows = stored(101);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(std::get<1>(rows[0]), QStringLiteral("A"));

    writeSites(101, QStringLiteral("北市"), {Site{QStringLiteral("A")}});
    ASSERT_TRUE(neighbour::WriteVolumes(folder(), 1, 101, QStringLiteral("北市"), {{QStringLiteral("A"), 0, 0, 2}}));
    ui::script::answer(ui::vbOK);
    // The same rule for volumes: A's new 5 comes before the site name that is too long, and has to
    // be taken back to the stored 2.
    EXPECT_FALSE(neighbour::WriteVolumes(folder(), 1, 101, QStringLiteral("北市"),
                                         {{QStringLiteral("A"), 0, 0, 5}, {QString(300, u'y'), 0, 0, 1}}));
    EXPECT_EQ(neighbour::ReadSiteList(folder(), 1, 101, QStringLiteral("北市")).lines[0][11].numberValue(), 2);
}

}  // namespace

}  // namespace side_tables_test
