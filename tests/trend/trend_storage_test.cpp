/*
 * Tests loading and saving the trend table against real files. LoadTrendTable starts from a
 * municipality's site records and joins memo prices, stored rates and the calculation choice to
 * them; SaveTrendTable makes the given rows the whole content of the rate file. The save tests
 * load, change rows in memory, save, and then read the file through storedRates, so that the
 * loader cannot hide what was stored. Rows are addressed by position, so the load order matters:
 * in municipality 12 it is site 2, site 1, site 3.
 */
#include "trend_fixture.h"

#include "trend/trend_storage.h"

#include <QFile>

namespace trend_storage_test {

namespace {

using namespace trendfixture;
using trend::TrendTable;

class TrendStorageTest : public TrendTest {
protected:
    // Two municipalities: 12 with sites, memo prices and rates (one rate row without
    // 変動率E, one of a site no longer listed); 13 with sites only.
    void makeTwoMunicipalities()
    {
        // 中央区 gets a method and a rounding that both differ from the defaults, while 北区 leaves
        // both Null, so a load that confuses the two or falls back wrongly shows.
        makeTitle({{1, 12, QStringLiteral("中央区"), 1, QStringLiteral("第1分科会"),
                    QStringLiteral("標準価格×各修正率"), QStringLiteral("切り捨て")},
                   {2, 13, QStringLiteral("北区"), 2, QStringLiteral("第2分科会"), std::nullopt, std::nullopt}});
        std::vector<Site> sites = numberedSites(3);
        sites[2].number1 = 2;  // "3-2"
        sites[1].serial = 0;
        addSites(12, QStringLiteral("中央区"), sites);
        addSites(13, QStringLiteral("北区"), numberedSites(2));
        addMemo(12, QStringLiteral("中央区"), {{QStringLiteral("1"), 100000, 105000}, {QStringLiteral("2"), 80000, 0}});
        addRates(12, QStringLiteral("中央区"),
                 {{QStringLiteral("1"),
                   {{QStringLiteral("変動率B"), 98.5},
                    {QStringLiteral("価格B"), 98500.0},
                    {QStringLiteral("変動率C"), 97.0},
                    {QStringLiteral("価格C"), 97000.0},
                    {QStringLiteral("変動率D"), 96.0},
                    {QStringLiteral("価格D"), 96000.0},
                    {QStringLiteral("変動率E"), 109.4},
                    {QStringLiteral("上昇率"), 105.0},
                    // never read back: A and E come from the memo prices
                    {QStringLiteral("価格A"), 1.0},
                    {QStringLiteral("価格E"), 2.0}}},
                  {QStringLiteral("2"),
                   {{QStringLiteral("変動率B"), 101.0}, {QStringLiteral("変動率E"), vb::Variant::null()}}},
                  {QStringLiteral("9"), {{QStringLiteral("変動率B"), 99.0}}}});
    }
};

TEST_F(TrendStorageTest, LoadJoinsSitesMemoPricesAndRatesWithTheMunicipalityChoice)
{
    makeTwoMunicipalities();
    TrendTable t;
    ASSERT_EQ(trend::LoadTrendTable(folder(), 12, QStringLiteral("中央区"), t), trend::LoadOutcome::Loaded);
    ASSERT_EQ(t.rows.size(), 3u);
    // Site order: serial number first (the site with serial 0 leads).
    EXPECT_EQ(t.rows[0].siteNumber, QStringLiteral("2"));
    EXPECT_EQ(t.rows[1].siteNumber, QStringLiteral("1"));
    EXPECT_EQ(t.rows[2].siteNumber1, 2);
    // The key reads as the serial in four digits and the site number, a tab, then the two
    // sub-numbers in six digits each. Site 3 has serial 3 and first sub-number 2: 0003, 3, tab,
    // 000002, 000000. Site 2 with serial 0 starts with 00002 and so comes before 00011 of site 1.
    EXPECT_EQ(t.rows[0].orderKey, QStringLiteral("00002\t000000000000"));
    EXPECT_EQ(t.rows[2].orderKey, QStringLiteral("00033\t000002000000"));
    EXPECT_EQ(t.rows[1].usage, QStringLiteral("住宅"));
    EXPECT_EQ(t.rows[1].address, QStringLiteral("中央町1番"));

    const trend::TrendSite& one = t.rows[1];
    EXPECT_EQ(one.values[trend::kPriceA], 100000);
    EXPECT_EQ(one.values[trend::kPriceE], 105000);
    EXPECT_EQ(one.values[trend::kRateB], 98.5);
    EXPECT_EQ(one.values[trend::kPriceD], 96000);
    // The stored ratio is read, not worked out again: 105,000 ÷ 96,000 is 109.375 %, which this
    // municipality's truncation would make 109.3.
    EXPECT_EQ(one.values[trend::kRatioED], 109.4);
    EXPECT_EQ(one.values[trend::kRatioEA], 105.0);
    EXPECT_TRUE(one.present[trend::kRatioED]);

    // Null 変動率E leaves its cell empty; the other rates of the row are there.
    const trend::TrendSite& two = t.rows[0];
    // The flag tells an empty cell from a stored zero, which the number in values alone cannot do.
    EXPECT_FALSE(two.present[trend::kRatioED]);
    EXPECT_TRUE(two.present[trend::kRateB]);
    EXPECT_EQ(two.values[trend::kRateB], 101.0);
    EXPECT_EQ(two.values[trend::kPriceA], 80000);

    // A site without memo prices or rates keeps them empty.
    EXPECT_FALSE(t.rows[2].present[trend::kPriceA]);
    EXPECT_FALSE(t.rows[2].present[trend::kRateB]);

    EXPECT_EQ(t.method, QStringLiteral("標準価格×各修正率"));
    EXPECT_EQ(t.rounding, QStringLiteral("切り捨て"));

    // The other municipality: its sites without prices, Null choices read as the defaults.
    TrendTable north;
    // A leftover text in the target shows that the load replaces the choice even when the stored
    // field is Null.
    north.method = QStringLiteral("x");
    ASSERT_EQ(trend::LoadTrendTable(folder(), 13, QStringLiteral("北区"), north), trend::LoadOutcome::Loaded);
    EXPECT_EQ(north.rows.size(), 2u);
    EXPECT_EQ(north.method, QStringLiteral("相乗積にする"));
    EXPECT_EQ(north.rounding, QStringLiteral("四捨五入"));
    EXPECT_FALSE(north.rows[0].present[trend::kPriceA]);
}

TEST_F(TrendStorageTest, PricesAreMatchedUnderTheNameShownAndMissingSitesAreReported)
{
    makeTwoMunicipalities();
    TrendTable t;
    // The sites still load under the shortened name 中央, as their file goes by the number 12. Memo
    // prices are matched by name as well, and 中央 does not equal the stored 中央区.
    ASSERT_EQ(trend::LoadTrendTable(folder(), 12, QStringLiteral("中央"), t), trend::LoadOutcome::Loaded);
    for (const auto& row : t.rows) EXPECT_FALSE(row.present[trend::kPriceA]) << row.siteNumber.toStdString();
    // No site file was made for 14, which is an outcome of its own and not a loaded table without
    // rows.
    EXPECT_EQ(trend::LoadTrendTable(folder(), 14, QStringLiteral("南区"), t), trend::LoadOutcome::NoSiteRecords);
}

TEST_F(TrendStorageTest, ChoiceRowsAbove150AreNotSearched)
{
    // Municipality 12 is there with both choices set to other values than the defaults, so getting
    // the defaults back means that row 151 was passed over.
    makeTitle({{151, 12, QStringLiteral("中央区"), 1, QStringLiteral("第1分科会"), QStringLiteral("相乗積にしない"),
                QStringLiteral("切り捨て")}});
    QString method, rounding;
    trend::ReadCalculationChoice(folder(), 12, method, rounding);
    EXPECT_EQ(method, QStringLiteral("相乗積にする"));
    EXPECT_EQ(rounding, QStringLiteral("四捨五入"));
}

TEST_F(TrendStorageTest, OldRateFileGainsTheRatioFieldOnLoad)
{
    makeTwoMunicipalities();
    // A file made before 変動率E existed.
    const QString f = file(13, QStringLiteral("d"));
    {
        // makeTwoMunicipalities makes no rate file for 13, so the name is free. The enclosing
        // block ends the use of this database before the loader opens the file and changes its
        // table.
        auto db = jet::CreateDatabase(f);
        jet::TableDef def;
        def.Name = QStringLiteral("主テーブル");
        def.Fields = {jet::Field{QStringLiteral("市区町村№"), jet::dbDouble, 0, false, false, QString()},
                      jet::Field{QStringLiteral("市区町村"), jet::dbText, 255, false, false, QString()},
                      jet::Field{QStringLiteral("標準宅地番号"), jet::dbText, 255, false, false, QString()},
                      jet::Field{QStringLiteral("標準宅地番号１"), jet::dbDouble, 0, false, false, QString()},
                      jet::Field{QStringLiteral("標準宅地番号２"), jet::dbDouble, 0, false, false, QString()},
                      jet::Field{QStringLiteral("変動率B"), jet::dbDouble, 0, false, false, QString()}};
        jet::Index idx;
        idx.Name = QStringLiteral("IDX1");
        idx.Primary = true;
        idx.Fields = {QStringLiteral("市区町村№"), QStringLiteral("市区町村"), QStringLiteral("標準宅地番号"),
                      QStringLiteral("標準宅地番号１"), QStringLiteral("標準宅地番号２")};
        def.Indexes.push_back(idx);
        db->CreateTable(def);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        rs->AddNew();
        rs->SetValue(QStringLiteral("市区町村№"), 13.0);
        rs->SetValue(QStringLiteral("市区町村"), QStringLiteral("北区"));
        rs->SetValue(QStringLiteral("標準宅地番号"), QStringLiteral("1"));
        rs->SetValue(QStringLiteral("標準宅地番号１"), 0.0);
        rs->SetValue(QStringLiteral("標準宅地番号２"), 0.0);
        rs->SetValue(QStringLiteral("変動率B"), 102.0);
        rs->Update();
    }
    TrendTable t;
    ASSERT_EQ(trend::LoadTrendTable(folder(), 13, QStringLiteral("北区"), t), trend::LoadOutcome::Loaded);
    EXPECT_EQ(t.rows[0].values[trend::kRateB], 102.0);
    EXPECT_FALSE(t.rows[0].present[trend::kRatioED]);
    // Looks into the file itself, because the loaded table would be the same if the field had been
    // added in memory only.
    auto db = jet::OpenDatabase(f);
    auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
    EXPECT_GE(rs->FieldIndex(QStringLiteral("変動率E")), 0);
}

TEST_F(TrendStorageTest, SaveReplacesTheRowsExactly)
{
    makeTwoMunicipalities();
    TrendTable t;
    ASSERT_EQ(trend::LoadTrendTable(folder(), 12, QStringLiteral("中央区"), t), trend::LoadOutcome::Loaded);
    // Positions follow the columns: price A, then rate and price for each of B, C and D, the ratio
    // E to D, price E, and the ratio E to A. rows[1] is site 1 because of the load order.
    t.rows[1].values = {100000, 99.0, 99000, 98.0, 97000, 0, 0, 0, 105000, 105.0};
    t.rows[2].usage = QStringLiteral("商業");
    // present stays false for this cell, yet 103.5 is expected in the file: the save goes by
    // values, not by the flags.
    t.rows[2].values[trend::kRateB] = 103.5;
    ASSERT_TRUE(trend::SaveTrendTable(folder(), 1, 12, QStringLiteral("中央区"), t.rows));

    const auto stored = storedRates(12);
    ASSERT_EQ(stored.size(), 3u);  // the row of site 9, no longer listed, is gone
    EXPECT_EQ(stored.count(QStringLiteral("9")), 0u);
    const auto& one = stored.at(QStringLiteral("1"));
    // The file held 1 for 価格A and 2 for 価格E. The save overwrites both with the row's prices,
    // although the loader takes these two from the memo file.
    EXPECT_EQ(one.at(QStringLiteral("価格A")).numberValue(), 100000);
    EXPECT_EQ(one.at(QStringLiteral("変動率B")).numberValue(), 99.0);
    EXPECT_EQ(one.at(QStringLiteral("価格C")).numberValue(), 97000);
    EXPECT_EQ(one.at(QStringLiteral("変動率D")).numberValue(), 0);
    EXPECT_EQ(one.at(QStringLiteral("価格E")).numberValue(), 105000);
    EXPECT_EQ(one.at(QStringLiteral("市区町村")).toText(), QStringLiteral("中央区"));
    EXPECT_EQ(stored.at(QStringLiteral("3")).at(QStringLiteral("用途")).toText(), QStringLiteral("商業"));
    EXPECT_EQ(stored.at(QStringLiteral("3")).at(QStringLiteral("変動率B")).numberValue(), 103.5);
    // What was saved loads back.
    TrendTable again;
    ASSERT_EQ(trend::LoadTrendTable(folder(), 12, QStringLiteral("中央区"), again), trend::LoadOutcome::Loaded);
    EXPECT_EQ(again.rows[1].values[trend::kRateC], 98.0);
    // The ratio was saved as 0 and comes back as present, so a zero survives as a value and does
    // not turn into Null.
    EXPECT_TRUE(again.rows[1].present[trend::kRatioED]);
}

// A row whose key repeats an earlier row's overwrites that record.
TEST_F(TrendStorageTest, RepeatedKeyKeepsTheLaterRow)
{
    makeTwoMunicipalities();
    TrendTable t;
    ASSERT_EQ(trend::LoadTrendTable(folder(), 13, QStringLiteral("北区"), t), trend::LoadOutcome::Loaded);
    t.rows[0].values[trend::kRateB] = 101.0;
    trend::TrendSite again = t.rows[0];
    again.values[trend::kRateB] = 102.0;
    t.rows.push_back(again);
    ASSERT_TRUE(trend::SaveTrendTable(folder(), 1, 13, QStringLiteral("北区"), t.rows));
    const auto stored = storedRates(13);
    EXPECT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored.at(QStringLiteral("1")).at(QStringLiteral("変動率B")).numberValue(), 102.0);
}

// A key that repeats an earlier one only as the index compares texts ("１" is "1")
// overwrites that record too, instead of failing on the unique index.
TEST_F(TrendStorageTest, KeyRepeatedInAnotherWidthKeepsTheLaterRow)
{
    makeTwoMunicipalities();
    TrendTable t;
    ASSERT_EQ(trend::LoadTrendTable(folder(), 13, QStringLiteral("北区"), t), trend::LoadOutcome::Loaded);
    t.rows[0].values[trend::kRateB] = 101.0;
    trend::TrendSite again = t.rows[0];
    // Full-width １ and half-width 1 are different QStrings, so a plain comparison in memory finds
    // no duplicate where the index does.
    again.siteNumber = QStringLiteral("１");
    again.values[trend::kRateB] = 102.0;
    t.rows.push_back(again);
    ASSERT_TRUE(trend::SaveTrendTable(folder(), 1, 13, QStringLiteral("北区"), t.rows));
    const auto stored = storedRates(13);
    EXPECT_EQ(stored.size(), 2u);
    // The record keeps the half-width number it was first written with; its values come from the
    // later row.
    ASSERT_EQ(stored.count(QStringLiteral("1")), 1u);
    EXPECT_EQ(stored.at(QStringLiteral("1")).at(QStringLiteral("変動率B")).numberValue(), 102.0);
}

TEST_F(TrendStorageTest, SaveCreatesAMissingRateFile)
{
    makeTwoMunicipalities();
    TrendTable t;
    ASSERT_EQ(trend::LoadTrendTable(folder(), 13, QStringLiteral("北区"), t), trend::LoadOutcome::Loaded);
    t.rows[0].values[trend::kRateB] = 101.0;
    ASSERT_FALSE(QFile::exists(file(13, QStringLiteral("d"))));
    ASSERT_TRUE(trend::SaveTrendTable(folder(), 1, 13, QStringLiteral("北区"), t.rows));
    // Site 2 was given no rate but gets a record too, as the save writes a row for each site in
    // the table.
    EXPECT_EQ(storedRates(13).size(), 2u);
    EXPECT_EQ(storedRates(13).at(QStringLiteral("1")).at(QStringLiteral("変動率B")).numberValue(), 101.0);
}

// A row the file refuses half-way through (a site number longer than the field
// takes) ends the save: every stored rate stays as it was.
TEST_F(TrendStorageTest, FailureMidSaveKeepsThePreviousRates)
{
    makeTwoMunicipalities();
    const auto before = storedRates(12);
    TrendTable t;
    ASSERT_EQ(trend::LoadTrendTable(folder(), 12, QStringLiteral("中央区"), t), trend::LoadOutcome::Loaded);
    // 50 differs from the stored 98.5 and 101, so a single new row left behind would show in the
    // comparison.
    for (auto& row : t.rows) row.values[trend::kRateB] = 50.0;
    trend::TrendSite bad = t.rows[0];
    // A Jet text field takes at most 255 characters, so 300 are refused. The row stands last,
    // behind three valid ones.
    bad.siteNumber = QString(300, QLatin1Char('X'));
    t.rows.push_back(bad);
    ui::script::reset();
    EXPECT_FALSE(trend::SaveTrendTable(folder(), 1, 12, QStringLiteral("中央区"), t.rows));
    ASSERT_FALSE(ui::script::prompts().empty());  // the engine's error was shown
    const auto after = storedRates(12);
    // Site 9 has stored rates but is not among the rows saved, so its survival shows that the
    // removal of old rows is undone too.
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [site, fields] : before)
        for (const auto& [field, value] : fields)
            EXPECT_EQ(after.at(site).at(field).toText(), value.toText())
                << site.toStdString() << " " << field.toStdString();
}

}  // namespace

}  // namespace trend_storage_test
