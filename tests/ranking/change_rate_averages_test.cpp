/*
 * Checks how the change rates of a municipality's sites are averaged per class of use, and which
 * database fields an aggregation item selects. AveragesTest writes a small set of sites and memo
 * prices in SetUp; its tests take a request from request(), change it where needed and pass it to
 * compute(), which checks the outcome and hands back the averages. Trend and group files are added
 * by the tests that need them, since their absence is a case of its own. Statistics is tested on
 * plain lists of numbers, and FieldChoiceTest rewrites one field of the title file between calls.
 */
#include "../trend/trend_fixture.h"

#include "ranking/aggregation_fields.h"
#include "ranking/change_rate_averages.h"

#include "platform/ui/message.h"

#include <QFile>

#include <gtest/gtest.h>

namespace change_rate_averages_test {

using namespace ranking;

namespace {

const QString kCity = QStringLiteral("中央市");

// Municipality 1 has ten sites in five uses, nine of them with a memo row. The averages expected
// below are worked out from these numbers, so a changed rate or use shifts the results of several
// tests.
class AveragesTest : public trendfixture::TrendTest {
protected:
    void SetUp() override
    {
        TrendTest::SetUp();
        std::vector<trendfixture::Site> sites;
        const std::vector<std::pair<const char*, const char*>> rows{
            {"1", "住宅"}, {"2", "住宅"},     {"3", "商業"}, {"4", "商業"}, {"5", "工業"},
            {"6", "住宅"}, {"7", "併用住宅"}, {"8", "商業"}, {"9", "工場"}, {"10", "工場"}};
        for (const auto& [number, usage] : rows) {
            trendfixture::Site s;
            s.number = QString::fromUtf8(number);
            s.usage = QString::fromUtf8(usage);
            sites.push_back(s);
        }
        addSites(1, kCity, sites);
        // Memo prices: rate A/B, and the second corrected rate of two sites.
        auto db = openOrCreate(1, QStringLiteral("m"), &kelst::CreateMemoPriceDatabase);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        // The 0.0 of site 4 has to be skipped, the 0.04 of site 7 is not zero but rounds to it,
        // and 100.2 with 100.3 averages to the tie 100.25.
        const std::vector<std::tuple<const char*, double, double>> memo{
            {"1", 101.0, 105.0}, {"2", 103.0, 107.0}, {"3", 97.0, 0.0},  {"4", 0.0, 0.0},   {"5", 102.0, 0.0},
            {"7", 0.04, 0.0},    {"8", 95.0, 0.0},    {"9", 100.2, 0.0}, {"10", 100.3, 0.0}};
        for (const auto& [site, rate, corrected] : memo) {
            addKeyed(*rs, 1, kCity, QString::fromUtf8(site));
            rs->SetValue(QStringLiteral("率1"), rate);
            rs->SetValue(QStringLiteral("時点修正2変動率"), corrected);
            rs->Update();
        }
    }

    // These rates differ from the memo rates of the same sites (110 against 101, 90 against 97),
    // so an average shows which file it came from. They stay out of SetUp because
    // MissingFilesLeaveTheMunicipalityOut needs the trend file to be absent.
    void addTrendRates()
    {
        addRates(1, kCity,
                 {{QStringLiteral("1"),
                   {{QStringLiteral("用途"), vb::Variant(QStringLiteral("住宅"))},
                    {QStringLiteral("上昇率"), vb::Variant(110.0)}}},
                  {QStringLiteral("2"),
                   {{QStringLiteral("用途"), vb::Variant(QStringLiteral("住宅"))},
                    {QStringLiteral("上昇率"), vb::Variant(0.0)}}},
                  {QStringLiteral("3"),
                   {{QStringLiteral("用途"), vb::Variant(QStringLiteral("商業"))},
                    {QStringLiteral("上昇率"), vb::Variant(90.0)}}}});
    }

    // 1区分 住宅, 2区分 併用住宅, 3区分 商業 and 工業, 4区分 事務所 (no site), 5区分 工場.
    static AverageRequest request(RateSource source = RateSource::Memo)
    {
        AverageRequest r;
        r.source = source;
        // The trailing spaces in the label of 商業 must not part it from 工業, and 倉庫 with its empty
        // label must land in no class. Uses keep the order of these pairs within their class.
        r.classes = ClassesOfLabels({{QStringLiteral("住宅"), QStringLiteral("1区分")},
                                     {QStringLiteral("併用住宅"), QStringLiteral("2区分")},
                                     {QStringLiteral("商業"), QStringLiteral("3区分  ")},
                                     {QStringLiteral("事務所"), QStringLiteral("4区分")},
                                     {QStringLiteral("工業"), QStringLiteral("3区分")},
                                     {QStringLiteral("工場"), QStringLiteral("5区分")},
                                     {QStringLiteral("倉庫"), QString()}});
        return r;
    }

    // A wrong outcome is reported without stopping the test, and the averages are returned even
    // when the municipality was left out, so that a caller can check they are empty.
    ClassAverages compute(const AverageRequest& r, AverageOutcome expected = AverageOutcome::Computed)
    {
        ClassAverages out;
        EXPECT_EQ(MunicipalityAverages(folder(), 1, r, out), expected);
        return out;
    }
};

std::optional<double> none() { return std::nullopt; }

TEST_F(AveragesTest, LabelsGroupUseClassesIntoClasses)
{
    const AverageRequest r = request();
    EXPECT_EQ(r.classes[0], QStringList{QStringLiteral("住宅")});
    // The array counts from zero while the labels count from one: 3区分 is found at index 2.
    EXPECT_EQ(r.classes[2], (QStringList{QStringLiteral("商業"), QStringLiteral("工業")}));
    EXPECT_TRUE(r.classes[5].isEmpty());
    EXPECT_EQ(ClassLabel(1), QStringLiteral("1区分"));
    EXPECT_EQ(ClassLabel(15), QStringLiteral("15区分"));
}

TEST_F(AveragesTest, MemoModeAveragesNonzeroRatesOverTheUnionOfAClass)
{
    const ClassAverages a = compute(request());
    EXPECT_EQ(a[0], 102.0);   // 101, 103; site 6 has no memo row
    EXPECT_EQ(a[1], none());  // 0.04 formats to 0.0
    EXPECT_EQ(a[2], 98.0);    // 97, 95, 102 together (not the 99.0 of two averages); 0 skipped
    EXPECT_EQ(a[3], none());  // labelled, no site
    EXPECT_EQ(a[4], 100.3);   // 100.25 as "##0.0"
    // Classes 6 and up have no use assigned; they must come back without a value, not as 0.
    for (int n = 5; n < kAggregationClasses; ++n) EXPECT_EQ(a[size_t(n)], none()) << n;
}

// Use classes are matched as the files compare texts (width and case aside), also in
// a municipality whose rows carry many different use classes.
TEST_F(AveragesTest, ManyUseClassesAndTextsOfAnotherWidth)
{
    const QString city = QStringLiteral("北市");
    std::vector<trendfixture::Site> sites;
    for (int k = 1; k <= 80; ++k) {
        trendfixture::Site s;
        s.number = QString::number(k);
        // Sites 1 to 79 each get a use of their own; site 80 gets narrow lower-case letters, which
        // the request below asks for in wide capitals.
        s.usage = k == 80 ? QStringLiteral("ab") : QStringLiteral("用途%1").arg(k);
        sites.push_back(s);
    }
    addSites(2, city, sites);
    auto db = openOrCreate(2, QStringLiteral("m"), &kelst::CreateMemoPriceDatabase);
    auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
    for (int k = 1; k <= 80; ++k) {
        addKeyed(*rs, 2, city, QString::number(k));
        // The rate is 100 plus the site number, so the average tells which sites were counted:
        // (103 + 170 + 175) / 3 = 149.33, given as 149.3.
        rs->SetValue(QStringLiteral("率1"), 100.0 + k);
        rs->Update();
    }
    // The recordset goes before its database, and both before the averaging opens the file by its
    // path. SetUp gets the same effect by leaving its scope.
    rs.reset();
    db.reset();
    AverageRequest r;
    r.classes[0] = {QStringLiteral("用途3"), QStringLiteral("用途70"), QStringLiteral("用途75")};
    r.classes[1] = {QStringLiteral("ＡＢ")};
    r.classes[2] = {QStringLiteral("用途3")};  // already in class 1
    ClassAverages out;
    ASSERT_EQ(MunicipalityAverages(folder(), 2, r, out), AverageOutcome::Computed);
    EXPECT_EQ(out[0], 149.3);  // 103, 170, 175
    EXPECT_EQ(out[1], 180.0);
    // A use listed in two classes counts for the first of them, so this one has no value although
    // site 3 has a rate of 103.
    EXPECT_EQ(out[2], none());
}

TEST_F(AveragesTest, TrendModeTakesTheRateTheAggregationItemChooses)
{
    addTrendRates();
    AverageRequest r = request(RateSource::Trend);
    ClassAverages a = compute(r);
    EXPECT_EQ(a[0], 110.0);  // site 2's 0 skipped
    EXPECT_EQ(a[2], 90.0);
    // With this item the rate is read from 時点修正2変動率 of the memo prices instead of the trend file's
    // own 上昇率.
    r.aggregationItem = QStringLiteral("②時点修正後価格");
    a = compute(r);
    EXPECT_EQ(a[0], 106.0);   // 105 and 107 of the memo prices, over the trend file's sites
    EXPECT_EQ(a[2], none());  // site 3 has no second corrected rate
    // A group box switches back to the trend file's own rate.
    addGroups(1, kCity, {{QStringLiteral("1"), 2, QStringLiteral("A")}});
    // The first box stands for group class 2, and site 1 is the one site with a group row. Site 3
    // therefore drops out, and its 90.0 turns into no value.
    r.groups = {true, false, false};
    a = compute(r);
    EXPECT_EQ(a[0], 110.0);
    EXPECT_EQ(a[2], none());
}

TEST_F(AveragesTest, GroupFilterTakesOnlySitesOfTickedClasses)
{
    // The boxes at 0, 1 and 2 stand for group classes 2, 3 and 4. In the second case below, site 2
    // of class 3 gives 103.0 and site 8 of class 4 gives 95.0.
    addGroups(1, kCity,
              {{QStringLiteral("1"), 2, QStringLiteral("A")},
               {QStringLiteral("2"), 3, QStringLiteral("A")},
               {QStringLiteral("3"), 1, QStringLiteral("A")},
               {QStringLiteral("8"), 4, QStringLiteral("A")}});
    struct Case {
        std::array<bool, 3> boxes;
        std::optional<double> housing;
        std::optional<double> commerce;
    };
    // Site 5 (工業) has no group row and site 3 is of class 1: neither ever counts.
    const std::vector<Case> cases{
        {{true, false, false}, 101.0, none()}, {{false, true, true}, 103.0, 95.0}, {{true, true, true}, 102.0, 95.0}};
    for (const Case& c : cases) {
        AverageRequest r = request();
        r.groups = c.boxes;
        const ClassAverages a = compute(r);
        EXPECT_EQ(a[0], c.housing);
        EXPECT_EQ(a[2], c.commerce);
    }
}

TEST_F(AveragesTest, MissingFilesLeaveTheMunicipalityOut)
{
    ui::script::reset();
    AverageRequest r = request();
    // Ticking a box is what makes the group file necessary; other tests leave the boxes alone and
    // compute without that file.
    r.groups = {false, true, false};
    // No group file: left out without a word.
    ClassAverages a = compute(r, AverageOutcome::LeftOut);
    EXPECT_EQ(a[0], none());
    EXPECT_TRUE(ui::script::prompts().empty());
    // Trend mode without its file says so.
    compute(request(RateSource::Trend), AverageOutcome::LeftOut);
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("市区町村コード：001 の時点修正率推移データがありません。"));
    // The memo file is removed last, because the two steps above must fail for want of the group
    // and trend files while the memo prices are still there.
    ASSERT_TRUE(QFile::remove(file(1, QStringLiteral("m"))));
    compute(request(), AverageOutcome::LeftOut);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("市区町村コード：001 のメモ価格データがありません。"));
}

TEST_F(AveragesTest, UseClassNamesAreValuesNotStatementText)
{
    AverageRequest r = request();
    // Joined into the statement, the quote and the OR would change its condition. As a value the
    // text matches no site, and the plain 住宅 beside it still gives (101 + 103) / 2.
    r.classes[0] = {QStringLiteral("住宅') OR (1=1"), QStringLiteral("住宅")};
    const ClassAverages a = compute(r);
    EXPECT_EQ(a[0], 102.0);
}

TEST_F(AveragesTest, TheLinksLeaveTheFilesUntouched)
{
    compute(request());
    auto db = jet::OpenDatabase(file(1, QStringLiteral("h")));
    EXPECT_FALSE(db->HasTable(QStringLiteral("主テーブル1")));
}

TEST(ChangeRateStatistics, SkipsZerosAndStartsFromTheFirstValue)
{
    // The second argument is the rounding position, -1 for one decimal and 0 for whole numbers.
    // The three nonzero values give 298.5 / 3 = 99.5; with the zeros counted it would be 59.7.
    const ColumnStatistics s = Statistics({0, 101.0, 98.5, 0, 99.0}, -1);
    EXPECT_EQ(s.maximum, 101.0);
    EXPECT_EQ(s.minimum, 98.5);
    EXPECT_EQ(s.count, 3);
    EXPECT_DOUBLE_EQ(s.average, 99.5);
    // With negative values alone, a maximum that started from 0 would stay at 0 instead of
    // reaching -2.
    const ColumnStatistics negative = Statistics({-2.0, -5.0}, -1);
    EXPECT_EQ(negative.maximum, -2.0);
    EXPECT_EQ(negative.minimum, -5.0);
    const ColumnStatistics empty = Statistics({0, 0}, -1);
    EXPECT_EQ(empty.count, 0);
    EXPECT_EQ(empty.maximum, 0);
    EXPECT_EQ(empty.minimum, 0);
    EXPECT_EQ(empty.average, 0);
    EXPECT_DOUBLE_EQ(Statistics({98.2, 98.3}, -1).average, 98.3);  // 98.25 half up
    EXPECT_DOUBLE_EQ(Statistics({1000, 1001}, 0).average, 1001);   // whole yen, half up
}

class FieldChoiceTest : public trendfixture::TrendTest {
protected:
    // Needs the title file, so makeTitle must have run. The item goes in as a parameter, which
    // lets a null be stored too, and the database is closed on return, before the field choice is
    // read.
    void setItem(const vb::Variant& item)
    {
        auto db = jet::OpenDatabase(folder() + QStringLiteral("/kl_01.MDB"));
        db->Execute(QStringLiteral("UPDATE 主テーブル SET 集計項目 = ? WHERE 頁番号 = 1"), {item});
    }
};

TEST_F(FieldChoiceTest, TheAggregationItemChoosesTheFields)
{
    EXPECT_EQ(kelst::GetAggregatePriceField(), QString());  // no title file
    // Asking for a field must not create the title file as a side effect.
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/kl_01.MDB")));
    makeTitle({});
    struct Case {
        vb::Variant item;
        const char* price;
        const char* rate;
        const char* basePrice;
        const char* baseRate;
    };
    // The base fields lie one correction step before the chosen ones: item ③ pairs 時点修正3価格 with
    // 時点修正2価格. Blanks after an item are ignored, but a blank before it or a plain 2 in place of ②
    // makes it unknown, and it then gets the same fields as null.
    const std::vector<Case> cases{
        {vb::Variant::null(), "今回標準価格A", "率1", "前回標準価格B", "率2"},
        {vb::Variant(QStringLiteral("   ")), "今回標準価格A", "率1", "前回標準価格B", "率2"},
        {vb::Variant(QStringLiteral("①時点修正後価格")), "時点修正1価格", "時点修正1変動率", "今回標準価格A", "率1"},
        {vb::Variant(QStringLiteral("②時点修正後価格  ")), "時点修正2価格", "時点修正2変動率", "時点修正1価格",
         "時点修正1変動率"},
        {vb::Variant(QStringLiteral("③時点修正後価格")), "時点修正3価格", "時点修正3変動率", "時点修正2価格",
         "時点修正2変動率"},
        {vb::Variant(QStringLiteral(" ②時点修正後価格")), "今回標準価格A", "率1", "前回標準価格B", "率2"},
        {vb::Variant(QStringLiteral("2時点修正後価格")), "今回標準価格A", "率1", "前回標準価格B", "率2"},
    };
    for (const Case& c : cases) {
        setItem(c.item);
        EXPECT_EQ(kelst::GetAggregatePriceField(), QString::fromUtf8(c.price)) << c.item.toText().toStdString();
        EXPECT_EQ(kelst::GetAggregateRateField(), QString::fromUtf8(c.rate));
        EXPECT_EQ(kelst::GetAggregateBasePriceField(), QString::fromUtf8(c.basePrice));
        EXPECT_EQ(kelst::GetAggregateBaseRateField(), QString::fromUtf8(c.baseRate));
    }
}

}  // namespace

}  // namespace change_rate_averages_test
