// Loading the key, large-representative and representative sites: which rows each
// combination of the options lists, what their columns hold, and the warnings for
// missing files.

#include "representative_fixture.h"

#include "representative/representative_sites.h"

#include <gtest/gtest.h>

namespace representative_sites_test {

namespace {

using namespace representativefixture;
using representative::ListedSite;
using representative::LoadOptions;

// The fixture fully describes municipality 12 and leaves 13 with a title row and no site or price
// files. Expected rows in the tests depend on the exact values written here, so changing one
// shifts several expectations.
class RepresentativeSitesTest : public RepresentativeTest {
protected:
    void SetUp() override
    {
        // This override replaces the base SetUp, so it has to be called explicitly, before the
        // first file is written.
        RepresentativeTest::SetUp();
        writeTitle({Municipality{12, QStringLiteral("中央区"), 1, QStringLiteral("第1分科会")},
                    Municipality{13, QStringLiteral("港区"), 2, QStringLiteral("第2分科会")}});
        // The three sites differ in their 分科会 field: a holds its own text, b holds an empty one
        // and c has no such field.
        Site a{QStringLiteral("中央"), 1, 0};
        a.fields = {{QStringLiteral("分科会"), vb::Variant(QStringLiteral("記録の分科会"))}};
        Site b{QStringLiteral("中央"), 2, 0};
        b.fields = {{QStringLiteral("分科会"), vb::Variant(QString())}};  // empty: stays empty
        Site c{QStringLiteral("中央"), 3, 1};
        writeSites(12, QStringLiteral("中央区"), {a, b, c});
        // Site 2 carries the highest price, so it becomes the key site by price: 500000 beats
        // 300000 and 0.
        writePrices(12, QStringLiteral("中央区"),
                    {Price{QStringLiteral("中央"), 1, 0, 300000}, Price{QStringLiteral("中央"), 2, 0, 500000},
                     Price{QStringLiteral("中央"), 3, 1, 0}});
        // Classes 1 to 4; the member site of class 4 and the key site of class 1 never list;
        // site 9 has no site record.
        Site g1 = c, g2 = a, g3 = b, g4{QStringLiteral("中央"), 5, 0}, g9{QStringLiteral("中央"), 9, 0};
        // The serial reappears in the listed rows as a group code padded to twelve digits: 1001000
        // is expected as 000001001000. The g sites are copies, so these assignments leave a, b and
        // c as they were written.
        g1.serial = 1000000;  // the fixture's group code
        g2.serial = 1001000;
        g3.serial = 1001001;
        g4.serial = 1001001001;
        g9.serial = 1002000;
        // The groups are stored out of order on purpose for the expectations: the rows must come
        // back by group code, 1001000, 1001001, 1002000, whatever the order here.
        writeGroups(12, QStringLiteral("中央区"), {{g1, 1}, {g3, 3}, {g2, 2}, {g4, 4}, {g9, 2}});
        // The registered base site is 3-1, not the top-priced 2-0, so a test can tell which source
        // the key site came from.
        writeBaseSites({{Municipality{12, QStringLiteral("中央区")}, Site{QStringLiteral("中央"), 3, 1}}});
    }

    // Municipality 12 is always ticked, while 13 is ticked only when both is true. With the
    // default, the missing files of 13 cause no warning.
    std::vector<ListedSite> load(const LoadOptions& o, bool both = false)
    {
        std::vector<representative::Municipality> ms = {
            {true, 12, QStringLiteral("中央区"), 1, QStringLiteral("第1分科会")},
            {both, 13, QStringLiteral("港区"), 2, QStringLiteral("第2分科会")}};
        return representative::LoadSites(folder(), ms, o);
    }

    // Joins the columns into one comparable string. The pattern fills nine of them and ends in a
    // bar, then group code, block and appraiser are appended. An empty block therefore shows as
    // two adjacent bars, as in 000000000000||山田太郎.
    static QString row(const ListedSite& s)
    {
        return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|")
                   .arg(s.municipalityNumber)
                   .arg(s.municipality, s.siteNumber)
                   .arg(s.number1)
                   .arg(s.number2)
                   .arg(s.location, s.useClass)
                   .arg(s.price)
                   .arg(representative::GroupClassText(s.groupClass)) +
               s.groupCode + u'|' + s.block + u'|' + s.appraiser;
    }
};

TEST_F(RepresentativeSitesTest, OptionCombinationsListTheirRows)
{
    const QString keyByPrice = QStringLiteral("12|中央区|中央|2|0|本町中央|Ｑ|500000|基準地|000000000000||山田太郎");
    const QString keyFromBase = QStringLiteral("12|中央区|中央|3|1|本町中央|Ｑ|0|基準地|000000000000||山田太郎");
    const QString large1 =
        QStringLiteral("12|中央区|中央|1|0|本町中央|Ｑ|300000|大代表|000001001000|記録の分科会|山田太郎");
    // Site 9 has no record and no price, so location, use class and appraiser are empty and the
    // price is 0. Its block falls back to the title's 第1分科会, whereas site 2, with a record holding
    // an empty block, gets no such fallback.
    const QString large9 = QStringLiteral("12|中央区|中央|9|0|||0|大代表|000001002000|第1分科会|");
    const QString rep = QStringLiteral("12|中央区|中央|2|0|本町中央|Ｑ|500000|代表|000001001001||山田太郎");
    struct Case {
        const char* name;
        LoadOptions options;
        QStringList rows;
    };
    // The four flags are, in order, key site, large representatives, representatives and base
    // file. The last one just chooses where the key site comes from, so alone it lists nothing.
    const Case cases[] = {
        {"nothing ticked", {false, false, false, false}, {}},
        {"key site by price", {true, false, false, false}, {keyByPrice}},
        {"key site from the base file", {true, false, false, true}, {keyFromBase}},
        {"base file option without key site", {false, false, false, true}, {}},
        {"large representatives", {false, true, false, false}, {large1, large9}},
        {"representatives", {false, false, true, false}, {rep}},
        {"everything", {true, true, true, false}, {keyByPrice, large1, rep, large9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList got;
        for (const ListedSite& s : load(c.options)) got << row(s);
        EXPECT_EQ(got, c.rows);
        // The message indexes the first prompt only after checking that there is one, since
        // indexing an empty vector is undefined.
        EXPECT_TRUE(ui::script::prompts().empty())
            << (ui::script::prompts().empty() ? std::string() : ui::script::prompts()[0].toStdString());
        // Clears the recorded prompts so that a warning in one case is not blamed on the next.
        ui::script::reset();
        ui::script::enable();
    }
}

TEST_F(RepresentativeSitesTest, MissingFilesAreReportedOncePerFileAndMunicipality)
{
    // 港区 has no files at all: both warnings, nothing listed for it.
    auto rows = load({true, true, false, false}, true);
    // The three rows are all from municipality 12: key site 2-0 and the large representatives 1-0
    // and 9-0.
    EXPECT_EQ(rows.size(), 3u);
    // The comparison is exact, so it also fixes the order, site file before price file, and that
    // no group file warning follows for 港区.
    EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{QStringLiteral("港区の標準宅地調書ファィルが存在しません！"),
                                                           QStringLiteral("港区のメモ価格ファィルが存在しません！")}));
    ui::script::reset();
    ui::script::enable();

    // Without the base-site and group files: one warning each, the other rows stay.
    jet::RemoveDatabaseFile(folder() + QStringLiteral("/kl_opt2.MDB"));
    jet::RemoveDatabaseFile(file(12, "8"));
    rows = load({true, true, false, true});
    // With the base file gone the key site is not taken from the prices instead, and without the
    // group file there are no representatives, so both options come up empty.
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(ui::script::prompts(),
              (std::vector<QString>{QStringLiteral("基準宅地ファィルが存在しません！"),
                                    QStringLiteral("中央区の標準宅地群調書ファィルが存在しません！")}));
    ui::script::reset();
    ui::script::enable();
    rows = load({true, true, false, false});
    ASSERT_EQ(rows.size(), 1u);
    // The remaining row is the key site by price. It belongs to no listed group, hence the twelve
    // zeros.
    EXPECT_EQ(rows[0].groupCode, QStringLiteral("000000000000"));
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral("中央区の標準宅地群調書ファィルが存在しません！")});
}

TEST_F(RepresentativeSitesTest, KeySiteOfAMunicipalityPricedAtZeroAndOfAnEmptyOne)
{
    // A sole price of 0 must still win, so the search for the highest price may not treat 0 as no
    // candidate.
    writePrices(12, QStringLiteral("中央区"), {Price{QStringLiteral("中央"), 3, 1, 0}});
    auto rows = load({true, false, false, false});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].number1, 3);
    EXPECT_EQ(rows[0].price, 0);
    writePrices(12, QStringLiteral("中央区"), {});
    EXPECT_TRUE(load({true, false, false, false}).empty());
    // No base site registered for the municipality: nothing, and nothing said.
    writeBaseSites({{Municipality{13, QStringLiteral("港区")}, Site{QStringLiteral("港"), 1, 0}}});
    EXPECT_TRUE(load({true, false, false, true}).empty());
    // Nothing resets the prompts within this test, so this covers all four loads above.
    EXPECT_TRUE(ui::script::prompts().empty());
}

TEST_F(RepresentativeSitesTest, TitleMunicipalitiesCloseGapsOfUnusedRows)
{
    // The unused row with number 0 sits between two real ones. Reading must drop it and move 港区 up
    // to index 1, with each row keeping its own block number.
    writeTitle({Municipality{12, QStringLiteral("中央区"), 1, QStringLiteral("第1分科会")}, Municipality{0, QString()},
                Municipality{13, QStringLiteral("港区"), 0, QString()}});
    const auto title = representative::ReadMunicipalities(folder());
    ASSERT_TRUE(title.fileFound);
    ASSERT_EQ(title.rows.size(), 2u);
    EXPECT_EQ(title.rows[1].name, QStringLiteral("港区"));
    EXPECT_EQ(title.rows[0].blockNumber, 1);
    // A missing title file is reported through fileFound, which separates it from a title without
    // municipalities.
    EXPECT_FALSE(representative::ReadMunicipalities(path(QStringLiteral("nowhere"))).fileFound);
}

}  // namespace

}  // namespace representative_sites_test
