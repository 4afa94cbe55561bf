/*
 * Compares the memo-price CSV byte for byte with a stored fixture, and checks that an empty list
 * still gives a header line.
 */
#include "memoprice/memo_csv.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace memo_csv_test {

namespace {

TEST(MemoCsv, ByteImageOfHeaderTextsNumbersAndQuotes)
{
    memoprice::MemoRow r;
    r.serialNumber = 12;
    r.siteNumber = QStringLiteral("中央－1");
    r.siteNumber1 = 3;
    r.priceA = 123456;
    r.priceB = 118000;
    r.priceD = 98500.5;
    r.ratio1 = 104.6;
    r.opinion = QStringLiteral("角地, \"南\"側");
    const QByteArray expected =
        testsupport::readBytes(testsupport::fixturesFolder() + QStringLiteral("/memoprice/memo_price.csv"));
    ASSERT_FALSE(expected.isEmpty());
    // The default second row pins how blank texts and zero numbers are written; the first covers a
    // comma and quotes inside a text.
    EXPECT_EQ(memoprice::MemoPriceCsv({r, memoprice::MemoRow{}}), expected);
}

TEST(MemoCsv, NoRowsGiveTheHeaderLineOnly)
{
    const QByteArray csv = memoprice::MemoPriceCsv({});
    EXPECT_TRUE(csv.endsWith("\r\n"));
    EXPECT_EQ(csv.count('\n'), 1);
}

}  // namespace

}  // namespace memo_csv_test
