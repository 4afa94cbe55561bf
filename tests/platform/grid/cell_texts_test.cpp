// The compact store of cell texts: every text reads back exactly, equal texts share
// one handle, numbers are packed as the grid stores them, and a grid whose texts
// are rewritten again and again keeps its pool from growing without end.

#include "platform/grid/cell_texts.h"
#include "platform/grid/spread_model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cell_texts_test {

namespace {

using grid::CellTexts;

TEST(CellTexts, EveryTextReadsBackAndEqualTextsShareAHandle)
{
    const struct {
        QString text;
        bool packedNumber;
    } cases[] = {
        {"", false},
        {"0", true},
        {"-0", true},
        {"12", true},
        {"0.5", true},
        {"-0.25", true},
        {"1.50", true},  // trailing zero kept as written
        {"12345678901234567", true},
        {"123456789012345678", false},  // too many digits to pack
        {"1.234567890123456", true},
        {"0.0000000000000001", false},  // 16 decimals
        {"007", false},
        {"1.", false},
        {".5", false},
        {"+1", false},
        {"1e5", false},
        {"1,000", false},
        {"１２", false},
        {"-", false},
        {"有", false},
        {"ABC", false},
        {"ABCD", false},
        {"中央区本町1丁目23番地", false},
        {"𠮷野家", false},
        {QString(100000, u'字'), false},
        {QString("a\tb\r\nc"), false},
    };
    CellTexts texts;
    std::vector<CellTexts::Handle> handles;
    for (const auto& c : cases) {
        const CellTexts::Handle h = texts.make(c.text);
        EXPECT_EQ(texts.text(h), c.text) << c.text.left(20).toStdString();
        EXPECT_EQ(CellTexts::isNumber(h), c.packedNumber) << c.text.left(20).toStdString();
        // The same text from another string gets the same handle.
        const QString copy(c.text.constData(), c.text.size());
        EXPECT_EQ(texts.make(copy), h) << c.text.left(20).toStdString();
        handles.push_back(h);
    }
    // Different texts, different handles.
    for (size_t i = 0; i < handles.size(); ++i)
        for (size_t j = i + 1; j < handles.size(); ++j) EXPECT_NE(handles[i], handles[j]) << i << " " << j;
}

TEST(CellTexts, PackedNumbersAreTheGridsStoredNumbers)
{
    const double values[] = {
        0, 0.4, -0.4, 1, -1, 2.5, 1000.25, -1234.5678, 0.1 + 0.2, 123456789.125, 1e15, -9e14, 3.14159265358979};
    for (const double v : values) {
        for (int places = 0; places <= 15; places += 3) {
            grid::CellStyle s;
            s.decimalPlaces = static_cast<std::int16_t>(places);
            CellTexts::Handle h;
            if (!CellTexts::makeNumber(v, places, &h)) {
                // Only numbers too large to be whole numbers of their last place are left to text.
                EXPECT_GE(std::fabs(v) * std::pow(10.0, places), 4503599627370496.0) << v << " " << places;
                continue;
            }
            CellTexts texts;
            EXPECT_EQ(texts.text(h), grid::storedNumber(s, v)) << v << " " << places;
            // Read back as the number its text reads.
            double packed = 0, parsed = 0;
            ASSERT_TRUE(CellTexts::numberValue(h, &packed));
            ASSERT_TRUE(grid::parseNumber(s, texts.text(h), &parsed));
            EXPECT_EQ(packed, parsed) << v << " " << places;
        }
    }
    // Beyond 2^53 the value comes from the digits, as a text read gives it.
    double big = 0;
    ASSERT_TRUE(CellTexts::numberValue(CellTexts().make(QStringLiteral("-72057594037927935")), &big));
    EXPECT_EQ(big, -72057594037927935.0);
}

TEST(CellTexts, NumbersShowAsTheirFormattedValues)
{
    // A packed number is shown from its digits; the text must be the one formatted
    // from its value, whatever the cell's places, separator, money and sign.
    grid::SpreadModel m;
    m.setMaxCols(1);
    m.setMaxRows(1);
    const QString numbers[] = {"0",
                               "-0",
                               "5",
                               "-5",
                               "0.5",
                               "-0.05",
                               "12.25",
                               "1234",
                               "-1234567.8",
                               "999999999999.5",
                               "123456789012345",
                               "0.000000000000001",
                               "3000.1",
                               "100000"};
    for (const int places : {0, 2, 3, 15}) {
        for (const bool separator : {false, true}) {
            for (const bool money : {false, true}) {
                m.changeStyle(1, 1, 1, 1, [&](grid::CellStyle& s) {
                    s.type = grid::kTypeFloat;
                    s.decimalPlaces = static_cast<std::int16_t>(places);
                    s.separator = separator;
                    s.money = money;
                });
                for (const QString& n : numbers) {
                    m.setRaw(1, 1, n);
                    EXPECT_EQ(m.displayText(1, 1), grid::formatNumber(m.style(1, 1), n))
                        << n.toStdString() << " places " << places << " separator " << separator << " money " << money;
                }
            }
        }
    }
}

TEST(CellTexts, ATextNoCellHoldsIsCountedDeadUntilItComesBack)
{
    CellTexts texts;
    const QString t = QStringLiteral("第一種低層住居専用地域");
    const CellTexts::Handle a = texts.make(t);
    const CellTexts::Handle b = texts.make(t);
    ASSERT_EQ(a, b);
    const std::size_t live = texts.liveUnits();
    EXPECT_GT(live, 0u);
    texts.release(a);
    EXPECT_EQ(texts.deadUnits(), 0u);  // one holder left
    texts.release(b);
    EXPECT_EQ(texts.liveUnits(), 0u);
    EXPECT_EQ(texts.deadUnits(), live);
    EXPECT_EQ(texts.make(t), a);  // the same entry again
    EXPECT_EQ(texts.liveUnits(), live);
    EXPECT_EQ(texts.deadUnits(), 0u);
}

TEST(CellTexts, AGridRewrittenManyTimesKeepsItsSize)
{
    grid::SpreadModel m;
    m.setMaxCols(20);
    m.setMaxRows(2000);
    auto fill = [&](int round) {
        for (int r = 1; r <= m.maxRows(); ++r)
            for (int c = 1; c <= m.maxCols(); ++c)
                m.setRaw(c, r, QStringLiteral("所在%1の%2番%3").arg(round).arg(r).arg(c));
    };
    fill(0);
    const std::size_t once = m.cellBytes();
    for (int round = 1; round <= 12; ++round) fill(round);
    // Twelve rounds kept would take about seven times the room.
    EXPECT_LT(m.cellBytes(), 4 * once);
    for (int r = 1; r <= m.maxRows(); r += 397)
        for (int c = 1; c <= m.maxCols(); c += 7)
            EXPECT_EQ(m.raw(c, r), QStringLiteral("所在12の%1番%2").arg(r).arg(c));
}

}  // namespace

}  // namespace cell_texts_test
