// The representative lists and the study-object list print a long site text on the
// lines over its numbers (the shared two-line site cell): one table of numbered sites
// whose texts need one line, two, or more than two hold, each after a numbered row.

#include "real_lengths.h"
#include "representative_fixture.h"
#include "text_fit.h"

#include "platform/grid/spread_grid.h"
#include "pricelist/appraisal_price_list.h"
#include "representative/representative_price_list.h"
#include "representative/study_price_list.h"

#include <QProgressBar>

#include <algorithm>
#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

namespace two_line_sites_test {

namespace {

using namespace representativefixture;

class TwoLineSitesTest : public RepresentativeTest {
protected:
    void SetUp() override
    {
        RepresentativeTest::SetUp();
        writeTitle({Municipality{12, QStringLiteral("中央区")}});
        kelst::State().DefaultPrefectureCode = 13;
        kelst::State().PdfOutputPath = path(QStringLiteral("out.pdf"));
    }

    // Sites 1 … n of 中央区 with the texts, numbered i－999999, each with 9-digit prices
    // and one review row naming a site of the same text numbered i + 10 － 999999.
    void writeNumberedSites(const QStringList& texts)
    {
        std::vector<Site> sites;
        std::vector<Price> prices;
        std::vector<Study> review;
        for (int i = 1; i <= texts.size(); ++i) {
            const QString& text = texts[i - 1];
            sites.push_back(Site{text,
                                 double(i),
                                 999999,
                                 QStringLiteral("中央区本町一丁目%1番").arg(i),
                                 QStringLiteral("住宅"),
                                 {},
                                 QStringLiteral("長谷川　健一郎"),
                                 double(i)});
            prices.push_back(Price{text, double(i), 999999, 123456789, 98765432, 123456789, 98765432, 125, 125});
            review.push_back(
                Study{text, double(i), 999999, QStringLiteral("相続税路線価"), {}, text, double(i + 10), 999999});
        }
        writeSites(12, QStringLiteral("中央区"), sites);
        writePrices(12, QStringLiteral("中央区"), prices);
        writeStudy(12, QStringLiteral("中央区"), review);
    }

    void printRepresentative(const QStringList& texts)
    {
        std::vector<pricelist::ListSite> list;
        for (int i = 1; i <= texts.size(); ++i) {
            pricelist::ListSite s;
            s.key.MunicipalityNo = 12;
            s.key.Municipality = QStringLiteral("中央区");
            s.key.SiteNumber = texts[i - 1];
            s.key.SiteNumber1 = i;
            s.key.SiteNumber2 = 999999;
            s.groupClass = 2;
            s.subcommittee = QStringLiteral("第１２３分科会");
            list.push_back(s);
        }
        pricelist::PriceListOptions o;
        o.reportKey = QStringLiteral("kl_prn_09");
        o.style = 2;
        o.part = 0;                    // list and site pages
        ui::script::answer(ui::vbNo);  // do not open the PDF
        representative::PrintRepresentativePriceList({nullptr, &meter, nullptr}, o, list, MduPrint_V7::kPdf);
    }

    void printStudy()
    {
        representative::StudyListRequest r;
        r.style = 6;
        r.municipalityNumber = 12;
        r.municipalityName = QStringLiteral("中央区");
        ui::script::answer(ui::vbNo);      // do not open the PDF
        std::int16_t first = 0, last = 0;  // every page
        representative::PrintStudyPriceList({&work, &meter, nullptr}, r, first, last, MduPrint_V7::kPdf);
    }

    grid::SpreadGrid work;
    QProgressBar meter;
};

// Six numbered sites whose texts run from 10 characters to the 255 the field holds, in
// the representative list (its list and site pages) and the study-object list (the
// site part and the review rows): a text on two lines keeps to its own row, clear of the
// number of the row before, so that the page check finds nothing printed over another;
// every number prints whole, in every cell; a text gives way ("…") only where its
// lines are full, and every text two lines hold prints whole.
TEST_F(TwoLineSitesTest, NumberedSitesWithLongTextsKeepToTheirRows)
{
    QStringList texts;
    for (int n : {10, 35, 40, 60, 120, 255}) texts << testsupport::real::SiteTextOfLength(n);
    const struct {
        const char* report;
        int wholeTexts;   // how many of the texts the cell holds whole
        int numberCells;  // cells printing a site's number
        std::function<void()> print;
    } reports[] = {
        {"representative list", 3, 12, [&] { printRepresentative(texts); }},
        {"study-object list", 3, 12, [this] { printStudy(); }},
    };
    writeNumberedSites(texts);
    for (const auto& r : reports) {
        SCOPED_TRACE(r.report);
        pages.clear();
        r.print();
        ASSERT_FALSE(pages.empty());
        QStringList shown;
        for (size_t n = 0; n < pages.size(); ++n) {
            const testsupport::PageFit fit = testsupport::CheckPage(
                pages[n].form, pages[n].settings, [&](const QString& t) { return texts.mid(3).contains(t); });
            EXPECT_TRUE(fit.faults.isEmpty()) << "page " << n + 1 << ":\n" << fit.faults.join(u'\n').toStdString();
            const QStringList room = testsupport::CutsWithRoomLeft(pages[n].form, fit);
            EXPECT_TRUE(room.isEmpty()) << "page " << n + 1 << ":\n" << room.join(u'\n').toStdString();
            for (const auto& t : fit.texts) shown << t.lines.join(QString());
        }
        // Every site's second number whole: in the representative list on the list and
        // the site page, in the study-object list in the site part and the review row.
        EXPECT_EQ(std::count(shown.begin(), shown.end(), QStringLiteral(" － 999999")), r.numberCells);
        for (int i = 0; i < r.wholeTexts; ++i) {
            bool whole = false;
            for (size_t n = 0; n < pages.size() && !whole; ++n)
                whole =
                    testsupport::PrintsWholeText(testsupport::CheckPage(pages[n].form, pages[n].settings), texts[i]);
            EXPECT_TRUE(whole) << texts[i].size() << " characters";
        }
    }
}

}  // namespace

}  // namespace two_line_sites_test
