// A price list printed to PDF and read back with pdftotext -bbox: every value stands
// in its row band and at its column.

#include "pricelist_fixture.h"

#include "pdf_text.h"
#include "pricelist/appraisal_price_list.h"
#include "pricelist/price_list_layout.h"

#include <gtest/gtest.h>

namespace price_list_pdf_test {

namespace {

using namespace pricelistfixture;
using testsupport::toPoints;

// Adds nothing to the fixture. The separate type gives these tests a suite name of their own while
// they keep its SetUp and TearDown.
class PriceListPdfTest : public PriceListTest {};

TEST_F(PriceListPdfTest, EveryValueOnItsRowAndColumn)
{
    // The three sites differ in n1 and place name, and the price rows below repeat the same
    // number, n1 and n2. Every price and ratio is a different figure, so a value printed in a
    // neighbouring row or column fails its position check instead of passing by coincidence.
    writeSites(12, QStringLiteral("中央区"),
               {Site{QStringLiteral("北"), 1, 0, QStringLiteral("北町1番")},
                Site{QStringLiteral("北"), 2, 0, QStringLiteral("北町2番")},
                Site{QStringLiteral("北"), 3, 0, QStringLiteral("北町3番")}});
    writePrices(
        12, QStringLiteral("中央区"),
        {Price{QStringLiteral("北"), 1, 0, 111000, 101000, 112000, 102000, 101.1, 109.8, QStringLiteral("意見一")},
         Price{QStringLiteral("北"), 2, 0, 222000, 202000, 223000, 203000, 102.2, 109.9, QStringLiteral("意見二")},
         Price{QStringLiteral("北"), 3, 0, 333000, 303000, 334000, 304000, 103.3, 110.1, QStringLiteral("意見三")}});
    pricelist::PriceListOptions o;
    // The style has to agree with the ColumnsFor call below, which supplies the expected edges.
    o.style = 15;
    o.part = 1;
    o.municipalityName = QStringLiteral("中央区");
    o.titleEra = QStringLiteral("令和");
    o.titleYear = 8;
    const QString pdf = path(QStringLiteral("list.pdf"));
    kelst::State().PdfOutputPath = pdf;
    std::int16_t first = 0, last = 0;
    kl_print::PrintAppraisalPriceList({}, o, 12, first, last, MduPrint_V7::kPdf);
    // With all three rows on a single page, a row index alone fixes the vertical position.
    ASSERT_EQ(testsupport::pdfPageCount(pdf), 1);
    const auto words = testsupport::pdfWords(pdf);
    ASSERT_FALSE(words.empty());

    const pricelist::StyleColumns col = pricelist::ColumnsFor(15);
    const double offset = 500;  // the page's left and top offsets
    // Rows count from 1. A negative edge switches that horizontal check off, so passing -1 with
    // the default leftEdge checks the row band alone. A missing word ends only this lambda, and
    // the test goes on with the next value.
    auto expectAt = [&](const QString& text, int row, double rightEdge, double leftEdge = -1) {
        // All calls share the same assertion lines, so the trace tells which value failed.
        SCOPED_TRACE(text.toStdString());
        const testsupport::PdfWord* w = testsupport::findWord(words, text);
        ASSERT_NE(w, nullptr);
        const double top = toPoints(pricelist::ListRowTop(row) + offset);
        EXPECT_GE(w->yMin, top);
        // The pitch is a distance, not a position, and so takes no offset of its own.
        EXPECT_LE(w->yMax, top + toPoints(pricelist::kRowPitch));
        if (rightEdge >= 0) {
            EXPECT_NEAR(w->xMax, toPoints(rightEdge + offset), 2.0);
        }
        if (leftEdge >= 0) {
            EXPECT_NEAR(w->xMin, toPoints(leftEdge + offset), 2.0);
        }
    };
    const char* a[] = {"111,000", "222,000", "333,000"};
    const char* b[] = {"101,000", "202,000", "303,000"};
    const char* c[] = {"112,000", "223,000", "334,000"};
    const char* d[] = {"102,000", "203,000", "304,000"};
    const char* r1[] = {"101.1", "102.2", "103.3"};
    const char* r2[] = {"109.8", "109.9", "110.1"};
    // For i = 1 this looks for 222,000, 202,000, 223,000, 203,000, 102.2, 109.9, the serial 2 and
    // 北町2番, all in row 2.
    for (int i = 0; i < 3; ++i) {
        expectAt(QString::fromUtf8(a[i]), i + 1, col.priceA);
        expectAt(QString::fromUtf8(b[i]), i + 1, col.priceB);
        expectAt(QString::fromUtf8(c[i]), i + 1, col.priceC);
        expectAt(QString::fromUtf8(d[i]), i + 1, col.priceD);
        expectAt(QString::fromUtf8(r1[i]), i + 1, col.ratio1);
        expectAt(QString::fromUtf8(r2[i]), i + 1, col.ratio2);
        expectAt(QString::number(i + 1), i + 1, col.serialRight);
        expectAt(QStringLiteral("北町%1番").arg(i + 1), i + 1, -1);
    }
    expectAt(QStringLiteral("意見二"), 2, -1);
    // The site number text at the cell's left edge.
    const testsupport::PdfWord* number = testsupport::findWord(words, QStringLiteral("北"));
    ASSERT_NE(number, nullptr);
    // All three sites carry this text, so only the horizontal position is checked and no row is
    // implied.
    EXPECT_NEAR(number->xMin, toPoints(col.siteCellX + offset), 2.0);
    // Header: the year above the price column.
    const testsupport::PdfWord* year = testsupport::findWord(words, QStringLiteral("令和8"));
    ASSERT_NE(year, nullptr);
    // Vertical coordinates grow down the page, so a smaller yMax means the year ends above the
    // first list row.
    EXPECT_LT(year->yMax, toPoints(pricelist::kListRowTop + offset));
    EXPECT_NE(testsupport::findWord(words, QStringLiteral("中央区")), nullptr);
}

}  // namespace

}  // namespace price_list_pdf_test
