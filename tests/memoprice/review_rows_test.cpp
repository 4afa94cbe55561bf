/*
 * Checks that a site's review rows survive a save and a load, and that inserting and deleting keep
 * their number fixed. The first test goes through the municipality's database file and looks into
 * it directly; the second works on the rows in memory only. Rows are numbered from 1 in the insert
 * and delete calls but from 0 in the array.
 */
#include "memoprice/review_rows.h"

#include "platform/jet/jet.h"
#include "platform/vb/conversion.h"
#include "test_support.h"

#include <QDir>

namespace review_rows_test {

namespace {

class ReviewRowsTest : public testsupport::AppTest {
protected:
    QString folder() const { return path(QStringLiteral("0001")); }
    memoprice::ReviewSite site{12, QStringLiteral("中央区"), QStringLiteral("中央"), 1, 0};
};

TEST_F(ReviewRowsTest, TwentyRowsAreWrittenAndReadBackBlankNumbersAsZero)
{
    QDir().mkpath(folder());
    // Nothing has been saved yet, so a load without stored rows must give blank ones.
    EXPECT_TRUE(memoprice::LoadReviewRows(folder(), site)[0].isBlank());
    memoprice::ReviewRows rows;
    // Index 0 stays blank on purpose: the filled row must come back in second place and not move
    // up.
    rows[1] = {QStringLiteral("●公示地同一"),
               13,
               QStringLiteral("東京都"),
               101,
               QStringLiteral("千代田区"),
               QStringLiteral("千代田"),
               5,
               0,
               3500000,
               QStringLiteral("Ａ")};
    ASSERT_TRUE(memoprice::SaveReviewRows(folder(), 1, site, rows));
    auto db = jet::OpenDatabase(folder() + QStringLiteral("/kl_012_s.MDB"));
    auto count = db->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM 主テーブル"), jet::dbOpenSnapshot);
    // Only one row was filled, yet all twenty are stored, blank ones included.
    EXPECT_EQ(vb::CDbl(count->Value(0)), 20.0);
    db.reset();

    const auto back = memoprice::LoadReviewRows(folder(), site);
    EXPECT_TRUE(back[0].isBlank());
    EXPECT_EQ(back[1].kind, QStringLiteral("●公示地同一"));
    EXPECT_EQ(back[1].price, 3500000.0);
    EXPECT_EQ(back[1].pointNumber1, 5.0);
    EXPECT_EQ(back[1].rank, QStringLiteral("Ａ"));
    // Another site of the municipality has its own rows.
    memoprice::ReviewSite other = site;
    other.siteNumber1 = 2;
    EXPECT_TRUE(memoprice::LoadReviewRows(folder(), other)[1].isBlank());
}

TEST_F(ReviewRowsTest, InsertPushesTheLastRowOutAndDeleteLeavesItBlank)
{
    memoprice::ReviewRows rows;
    for (int i = 0; i < memoprice::kReviewRowCount; ++i) rows[i].pointNumber = QString::number(i + 1);
    // Row 3 is index 2. The old 3 moves to index 3, 19 ends at index 19, and 20 drops out.
    memoprice::InsertReviewRow(rows, 3);
    EXPECT_TRUE(rows[2].isBlank());
    EXPECT_EQ(rows[3].pointNumber, QStringLiteral("3"));
    EXPECT_EQ(rows[19].pointNumber, QStringLiteral("19"));
    // Deleting moves the rows back up, but the 20 pushed out before does not return, so the last
    // row is blank.
    memoprice::DeleteReviewRow(rows, 3);
    EXPECT_EQ(rows[2].pointNumber, QStringLiteral("3"));
    EXPECT_TRUE(rows[19].isBlank());
}

}  // namespace

}  // namespace review_rows_test
