/*
 * Checks the look-up of a published price by year, kind of point and point number. The tests build
 * the price database at the application's own path, fill it with price rows and optional factor
 * rows, and then compare what the look-up returns. A point that is not found gives 0 without a
 * box, while a missing database gives 0 and a message. Each test that needs data must therefore
 * create the database first.
 */
#include "memoprice/published_prices.h"

#include "data/database_creators.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "test_support.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace published_prices_test {

namespace {

class PublishedPricesTest : public testsupport::AppTest {
protected:
    void create()
    {
        // The folder has to exist before the database file can be made in it.
        QDir().mkpath(QFileInfo(kelst::PublishedPricePath()).absolutePath());
        jet::DatabasePtr slot;
        kelst::CreatePublishedPriceDatabase(kelst::PublishedPricePath(), slot);
    }
    void addPrice(const QString& table, const QString& n1, const QDate& day, double price, bool withFactors)
    {
        auto db = jet::OpenDatabase(kelst::PublishedPricePath());
        // Both rows get the same seven key fields from here, so a factor row belongs to exactly
        // the price row written with it.
        auto key = [&](jet::Recordset& rs) {
            rs.SetValue(QStringLiteral("作業番号"), 1.0);
            rs.SetValue(QStringLiteral("県コード"), 13.0);
            rs.SetValue(QStringLiteral("市区町村コード"), 101.0);
            rs.SetValue(QStringLiteral("番号コード"), 5.0);
            rs.SetValue(QStringLiteral("番号１"), n1);
            rs.SetValue(QStringLiteral("番号２"), 2.0);
            rs.SetValue(QStringLiteral("番号３"), 0.0);
        };
        auto rs = db->OpenRecordset(table, jet::dbOpenTable);
        rs->AddNew();
        key(*rs);
        rs->SetValue(QStringLiteral("価格日付"), vb::Variant(vb::Date::of(day)));
        rs->SetValue(QStringLiteral("価格"), price);
        rs->Update();
        if (withFactors) {
            // The first two characters name the family: 公示価格 leads to 公示要因, 基準価格 to 基準要因.
            auto f = db->OpenRecordset(table.left(2) + QStringLiteral("要因"), jet::dbOpenTable);
            f->AddNew();
            key(*f);
            f->SetValue(QStringLiteral("地積"), QStringLiteral("150"));
            f->Update();
        }
    }
};

TEST_F(PublishedPricesTest, MissingDatabaseIsReportedAndGivesZero)
{
    EXPECT_EQ(kelst::LookupPublishedPrice(2024, QStringLiteral("公示地"), 13, 101, QStringLiteral("1"), 2, 0), 0.0);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("価格情報のファイルが存在しません！"));
}

TEST_F(PublishedPricesTest, FamilyChoosesTableAndDateAndTheJoinKeepsPointsWithoutFactors)
{
    create();
    // The one price stored without a factor row. Its 1000000 is expected below, so a join that
    // dropped unmatched prices would fail.
    addPrice(QStringLiteral("公示価格"), QStringLiteral("中央-1"), QDate(2024, 1, 1), 1000000, false);
    addPrice(QStringLiteral("公示価格"), QStringLiteral("中央-1"), QDate(2023, 1, 1), 900000, true);
    addPrice(QStringLiteral("基準価格"), QStringLiteral("中央-1"), QDate(2024, 7, 1), 500000, true);
    // An apostrophe ends a string literal in SQL, so this name is found only if the look-up passes
    // it on properly.
    addPrice(QStringLiteral("公示価格"), QStringLiteral("O'Hara"), QDate(2024, 1, 1), 777, true);
    struct Case {
        double year;
        const char16_t* kind;
        const char16_t* n1;
        double price;
    };
    // Marks before the kind and text after it do not matter. 公示地 is found by 1 January and 基準地 by
    // 1 July, so 基準地 for 2023 gives 0: only 2024 is stored. 主要接点 belongs to neither family.
    const Case cases[] = {
        {2024, u"○公示地状類", u"中央-1", 1000000}, {2023, u"●公示地同一  ", u"中央-1", 900000},
        {2024, u"基準地", u"中央-1", 500000},       {2023, u"■基準地同一", u"中央-1", 0},
        {2024, u"主要接点", u"中央-1", 0},          {0, u"公示地", u"中央-1", 0},
        {2024, u"公示地", u"O'Hara", 777},          {2024, u"公示地", u"中央-2", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            kelst::LookupPublishedPrice(c.year, QString::fromUtf16(c.kind), 13, 101, QString::fromUtf16(c.n1), 2, 0),
            c.price)
            << QString::fromUtf16(c.kind).toStdString() << " " << c.year;
    // The cases that found nothing must have stayed silent too.
    EXPECT_TRUE(ui::script::prompts().empty());
}

}  // namespace

}  // namespace published_prices_test
