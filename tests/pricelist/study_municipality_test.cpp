// A study point's municipality on the list pages of styles 2 and 3, whose review column
// is 18 mm wide, at real lengths (9 to 23 characters) beside site texts of ten: whole
// while the band holds it at any lettering down to the floor, then giving way alike.

#include "pricelist_fixture.h"
#include "real_lengths.h"
#include "text_fit.h"

#include "platform/report/render.h"
#include "pricelist/appraisal_price_list.h"
#include "pricelist/price_list_layout.h"
#include "print/kl_print.h"

#include <gtest/gtest.h>

namespace study_municipality_test {

using namespace pricelistfixture;

const QString kNumber = QStringLiteral("那智勝浦町天満－１２");

QString bare(QString s) { return s.remove(u' ').remove(QChar(0x3000)); }

class StudyMunicipalityTest : public PriceListTest {
protected:
    void SetUp() override
    {
        PriceListTest::SetUp();
        recordPagesOnly();
    }
    // The title, site and price files, the same for every pass.
    void writeSite()
    {
        writeTitle({Municipality{12,
                                 QStringLiteral("東牟婁郡那智勝浦町"),
                                 1,
                                 QStringLiteral("第１分科会"),
                                 {QStringLiteral("長谷川　健一郎")}}});
        writeSites(12, QStringLiteral("東牟婁郡那智勝浦町"),
                   {Site{kNumber, 1, 999999, testsupport::real::kAddress, QStringLiteral("併用住宅"),
                         QStringLiteral("住宅"), QStringLiteral("長谷川　健一郎"), 1}});
        writePrices(12, QStringLiteral("東牟婁郡那智勝浦町"),
                    {Price{kNumber, 1, 999999, 123456789, 98765432, 123456789, 98765432, 125.0, 125.0, {}}});
    }
    // The site's first study points, each in the given municipality.
    void writePoints(const QString& municipality, int points)
    {
        std::vector<Study> rows;
        const Study all[] = {
            {kNumber, 1, 999999, QStringLiteral("主要接点"), municipality, testsupport::real::kSiteText, 34, 0},
            {kNumber, 1, 999999, QStringLiteral("相続税路線価"), municipality, testsupport::real::kSiteText, 0, 12},
            {kNumber, 1, 999999, QStringLiteral("内近接接点"), municipality, testsupport::real::kSiteText, 7, 0},
        };
        for (int i = 0; i < points; ++i) rows.push_back(all[i]);
        writeStudy(12, QStringLiteral("東牟婁郡那智勝浦町"), rows);
    }
    void print(int style)
    {
        pages.clear();
        pricelist::PriceListOptions o;
        o.style = style;
        o.studyRows = true;
        o.municipalityName = QStringLiteral("東牟婁郡那智勝浦町");
        o.appraiserText = QStringLiteral("長谷川　健一郎");
        o.subcommitteeName = QStringLiteral("第１分科会");
        kelst::State().PdfOutputPath = path(QStringLiteral("out.pdf"));
        ui::script::answer(ui::vbNo);
        std::int16_t first = 0, last = 0;
        kl_print::PrintAppraisalPriceList({}, o, 12, first, last, MduPrint_V7::kPdf);
    }
};

// How many characters of the point's municipality the band shows before its own text:
// all of them, or what it keeps before "…"; -1 where the point is not shown so.
int keptOf(const QString& shown, const QString& mark, const QString& municipality, const QString& own)
{
    for (qsizetype k = municipality.size(); k >= 0; --k) {
        const QString after = k == municipality.size() ? QString() : QString(QChar(0x2026));
        if (shown.contains(bare(mark + municipality.left(k) + after + own))) return int(k);
    }
    return -1;
}

// One to three points of real length under a site: each point's own text and number
// whole; the municipality whole while the band holds it, the lettering growing smaller
// first (one point at every length, two up to 20 characters); where three points
// cannot keep it whole, every point keeps as much of it as the others, within one
// character, and none is cut to a few characters to keep another whole.
TEST_F(StudyMunicipalityTest, TheMunicipalityStaysWholeWhileTheBandHoldsItAndGivesWayAlike)
{
    using testsupport::real::kLongMunicipality;
    const QString own = testsupport::real::kSiteText;
    const QStringList marks{QStringLiteral("主"), QStringLiteral("相"), QStringLiteral("内")};
    const QStringList ends{QStringLiteral("34"), QStringLiteral("－12"), QStringLiteral("7")};
    writeSite();
    for (int points : {1, 2, 3})
        for (int n : {9, 11, 13, 17, 20, 23}) {
            const QString municipality = n == 9 ? testsupport::real::kMunicipality : kLongMunicipality.left(n);
            writePoints(municipality, points);
            for (int style : {2, 3}) {
                const std::string where = "style " + std::to_string(style) + ", " + std::to_string(points) +
                                          " points, " + std::to_string(n) + " characters";
                print(style);
                ASSERT_GE(pages.size(), 1u) << where;
                const testsupport::PageFit fit = testsupport::CheckPage(pages[0].form, pages[0].settings);
                EXPECT_TRUE(fit.faults.isEmpty()) << where << ":\n" << fit.faults.join(u'\n').toStdString();
                const QStringList room = testsupport::CutsWithRoomLeft(pages[0].form, fit);
                EXPECT_TRUE(room.isEmpty()) << where << ":\n" << room.join(u'\n').toStdString();
                QString shown;
                for (const auto& t : fit.texts)
                    if (!t.fixed && t.box.left() == 100) shown += t.lines.join(QString());
                shown = bare(shown);
                const bool whole = points == 1 || (points == 2 && n <= 20) || n == 9;
                int least = n, most = 0;
                for (int i = 0; i < points; ++i) {
                    EXPECT_TRUE(shown.contains(bare(own + ends[i]))) << where << ": " << shown.toStdString();
                    const int kept = keptOf(shown, marks[i], municipality, own);
                    EXPECT_GE(kept, 0) << where << ": " << shown.toStdString();
                    least = std::min(least, kept);
                    most = std::max(most, kept);
                }
                if (whole) {
                    EXPECT_EQ(least, n) << where << ": " << shown.toStdString();
                } else {
                    EXPECT_LE(most - least, 1) << where << ": " << shown.toStdString();
                    EXPECT_GT(least, 0) << where << ": " << shown.toStdString();
                }
            }
        }
}

}  // namespace study_municipality_test
