// The price-list pages through the recording report backend: rows, columns, headers,
// study lines, options, paging, the no-data message and a missing form.

#include "pricelist_fixture.h"

#include "common/settings_files.h"
#include "platform/grid/spread_grid.h"
#include "platform/report/render.h"
#include "pricelist/appraisal_price_list.h"
#include "pricelist/price_list_layout.h"
#include "print/kl_print.h"

#include <QProgressBar>

#include <gtest/gtest.h>

namespace price_list_pages_test {

namespace {

using namespace pricelistfixture;

// Each test writes its record files through the fixture helpers, calls print and then examines the
// recorded pages. Recorded pages pile up over several prints within one test, so a test either
// clears them first and reads index 0, or reads pages.back(). The row geometry recurs throughout:
// the first row starts at y 5350, rows are 1200 apart, and ten rows fill a page.
class PriceListPagesTest : public PriceListTest {
protected:
    // Part 1, the default, prints the list pages alone, part 2 the site pages alone, and part 0
    // both, interleaved. The four texts set here are searched for literally in the tests below, so
    // changing one breaks those expectations.
    pricelist::PriceListOptions options(int style, int part = 1)
    {
        pricelist::PriceListOptions o;
        o.style = style;
        o.part = part;
        o.municipalityName = QStringLiteral("中央区");
        o.appraiserText = QStringLiteral("鑑定一郎");
        o.subcommitteeName = QStringLiteral("第1分科会");
        o.representativeText = QStringLiteral("代表花子");
        return o;
    }
    // Takes first and last by value, so the page range that the job writes back is lost here. A
    // test that checks the corrected range has to call PrintAppraisalPriceList itself. The default
    // 0 and 0 prints the full range.
    kl_print::PriceListOutcome print(const pricelist::PriceListOptions& o, std::int16_t first = 0,
                                     std::int16_t last = 0, double number = 12)
    {
        // Set anew for each print, because two tests look for this very file to tell whether a PDF
        // was left behind.
        kelst::State().PdfOutputPath = path(QStringLiteral("out.pdf"));
        // The answer has to be queued before the call, since the question is asked from inside it.
        ui::script::answer(ui::vbNo);  // do not open the PDF
        return kl_print::PrintAppraisalPriceList(kl_print::PriceListCaller{&work, &meter, nullptr}, o, number, first,
                                                 last, MduPrint_V7::kPdf);
    }

    // The job receives the addresses of these two, so a test can still read the grid rows and the
    // meter after print has returned.
    grid::SpreadGrid work;
    QProgressBar meter;
};

TEST_F(PriceListPagesTest, NoSitesGivesTheNoDataMessageAndNoJob)
{
    // Both files are written, but with no records, so this is the case of empty data and not of a
    // missing file.
    writeSites(12, QStringLiteral("中央区"), {});
    writePrices(12, QStringLiteral("中央区"), {});
    const auto out = print(options(15));
    EXPECT_TRUE(out.noData);
    EXPECT_EQ(out.pagesOut, 0);
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("中央区の印刷対象データは存在しません！"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out.pdf"))));
}

TEST_F(PriceListPagesTest, PagesOfTenAndTheWorkGrid)
{
    // At ten rows a page, 23 sites make three pages (10, 10 and 3). Part 0 prints each of them as
    // a list page and as a site page, which gives the six expected below.
    municipalityWithSites(12, QStringLiteral("中央区"), 23);
    const auto out = print(options(1, 0));
    EXPECT_EQ(out.pagesOut, 6);
    // An assertion that stops the test, because the checks below index up to pages[4].
    ASSERT_EQ(pages.size(), 6u);
    // List page p, then site page p.
    EXPECT_EQ(itemValue(pages[0], QStringLiteral("頁")), QStringLiteral("1"));
    EXPECT_EQ(itemValue(pages[1], QStringLiteral("頁")), QStringLiteral("1"));
    EXPECT_EQ(itemValue(pages[1], QStringLiteral("タイトル")), QStringLiteral("担当鑑定メモ価格（２）"));
    // With the two kinds alternating, list page p sits at index 2 * (p - 1), so index 4 is list
    // page 3 and index 2 is list page 2.
    EXPECT_EQ(itemValue(pages[4], QStringLiteral("頁")), QStringLiteral("3"));
    EXPECT_EQ(pages[0].settings.orientation, report::Orientation::Landscape);
    // Page 2, slot 4 shows site 14 at y = 5350 + 3600; page 3 has three rows.
    const report::TextBox* site14 = drawn(pages[2], QStringLiteral("14"));
    ASSERT_NE(site14, nullptr);
    // Site 14 is the fourth row of page 2: three rows of 1200 above it give the 3600, and the cell
    // text stands 500 below the top of its row.
    EXPECT_EQ(site14->y, 5350 + 3600 + 500);
    // Order numbers are set flush right, so the fixed quantity is the right edge x + w and not x.
    EXPECT_EQ(site14->x + site14->w, 2800);
    EXPECT_EQ(itemValue(pages[2], QStringLiteral("所在4")), QStringLiteral("本町中央"));
    EXPECT_EQ(itemValue(pages[4], QStringLiteral("所在3")), QStringLiteral("本町中央"));
    // The last page uses slots 1 to 3 only. Slot 4 must be blank and must not keep the text it had
    // on page 2.
    EXPECT_EQ(itemValue(pages[4], QStringLiteral("所在4")), QString());
    // The meter counts each site on both pages.
    EXPECT_EQ(meter.maximum(), 46);
    EXPECT_EQ(meter.value(), 46);
    // The work grid gets one row per site, not one per printed row, so printing both parts still
    // leaves 23.
    ASSERT_EQ(work.MaxRows(), 23);
    vb::Variant v;
    // The column comes first and the row second. Row 23 is the last row, as rows count from 1.
    work.GetText(3, 23, v);
    EXPECT_EQ(v.toText(), QStringLiteral("中央"));
    work.GetText(6, 23, v);
    EXPECT_EQ(v.toText(), QStringLiteral("23"));
}

TEST_F(PriceListPagesTest, PageRangeAndPartChoice)
{
    municipalityWithSites(12, QStringLiteral("中央区"), 35);
    // The range is deliberately backwards and too high. With 35 sites there are four pages, so
    // first comes back lowered from 5 to 4, and last comes back raised from 2 to 4 so that it does
    // not lie before first.
    std::int16_t first = 5, last = 2;
    kelst::State().PdfOutputPath = path(QStringLiteral("out.pdf"));
    ui::script::answer(ui::vbNo);
    // Called directly because first and last are changed in place. The empty caller stands where
    // print would pass the grid and the meter, so the job has to run without them.
    kl_print::PrintAppraisalPriceList({}, options(1, 2), 12, first, last, MduPrint_V7::kPdf);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(last, 4);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(itemValue(pages[0], QStringLiteral("頁")), QStringLiteral("4"));
    EXPECT_EQ(itemValue(pages[0], QStringLiteral("タイトル")), QStringLiteral("担当鑑定メモ価格（２）"));
}

TEST_F(PriceListPagesTest, PricesRatiosAndTextsStandAtTheStyleColumns)
{
    // The stored number 7 differs from the site's place 1, and the use class Ｑ differs from the
    // tax class Ａ, so the printed text shows which source was taken.
    writeSites(12, QStringLiteral("中央区"),
               {Site{QStringLiteral("北"), 3, 1, QStringLiteral("北町一丁目1番"), QStringLiteral("Ｑ"),
                     QStringLiteral("Ａ"), QStringLiteral("佐藤"), 7}});
    // The third price is 0 to test the blank cell. The ratios test rounding to one decimal: 95.26
    // prints as 95.3, and 102.04 as 102.0 with its zero kept.
    writePrices(12, QStringLiteral("中央区"),
                {Price{QStringLiteral("北"), 3, 1, 1234567, 98000, 0, 90500, 95.26, 102.04, QStringLiteral("妥当")}});
    // Styles 6 and 7 are left out. Expected positions come from ColumnsFor, so the test proves
    // that the printing follows the column table, not that the numbers in the table are right.
    for (int style : {1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15}) {
        SCOPED_TRACE(style);
        // Without this, pages[0] would remain the page of the first style in the loop.
        pages.clear();
        print(options(style));
        ASSERT_EQ(pages.size(), 1u);
        const report::RecordedPage& p = pages[0];
        const pricelist::StyleColumns col = pricelist::ColumnsFor(style);
        const int y = 5350 + 500;
        const report::TextBox* a = drawn(p, QStringLiteral("1,234,567"));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->x + a->w, col.priceA);
        EXPECT_EQ(a->y, y);
        EXPECT_EQ(a->align, report::Align::Right);
        // The column table's priceFontSize is compared with the width of the lettering, not its
        // height.
        EXPECT_EQ(a->font.width, col.priceFontSize);
        const report::TextBox* b = drawn(p, QStringLiteral("98,000"));
        const report::TextBox* d = drawn(p, QStringLiteral("90,500"));
        const report::TextBox* r1 = drawn(p, QStringLiteral("95.3"));
        const report::TextBox* r2 = drawn(p, QStringLiteral("102.0"));
        // A column position of 0 means that the style lacks the column. In that case neither the
        // second price nor the first ratio may be drawn anywhere on the page.
        if (col.priceB == 0) {
            EXPECT_EQ(b, nullptr);
            EXPECT_EQ(r1, nullptr);
        } else {
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->x + b->w, col.priceB);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->x + d->w, col.priceD);
            ASSERT_NE(r1, nullptr);
            EXPECT_EQ(r1->x + r1->w, col.ratio1);
            ASSERT_NE(r2, nullptr);
            EXPECT_EQ(r2->x + r2->w, col.ratio2);
        }
        // A price of 0 prints nothing.
        EXPECT_EQ(drawn(p, QStringLiteral("0")), nullptr);
        // Order number: the site's place in the list.
        const report::TextBox* serial = drawn(p, QStringLiteral("1"));
        ASSERT_NE(serial, nullptr);
        EXPECT_EQ(serial->x + serial->w, col.serialRight);
        // Site number cell: text, then the numbers on the second line.
        const report::TextBox* number = drawn(p, QStringLiteral("北"));
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->x, col.siteCellX);
        // The site number cell has two lines, so its first line stands 250 below the row top,
        // whereas single-line cells stand at 500.
        EXPECT_EQ(number->y, 5350 + 250);
        const report::TextBox* municipality = drawn(p, QStringLiteral("中央区"));
        // Here too 0 means that the style does not print the municipality in its rows.
        if (col.municipalityLeft) {
            ASSERT_NE(municipality, nullptr);
            EXPECT_EQ(municipality->x, col.municipalityLeft);
            EXPECT_EQ(municipality->y, y);
        } else {
            EXPECT_EQ(municipality, nullptr);
        }
        EXPECT_EQ(itemValue(p, QStringLiteral("所在1")), QStringLiteral("北町一丁目1番"));
        // Styles 9 and 10 print 流通 in place of the stored Ｑ; the other styles in the loop print
        // the stored text.
        EXPECT_EQ(itemValue(p, QStringLiteral("用途区分1")),
                  style == 9 || style == 10 ? QStringLiteral("流通") : QStringLiteral("Ｑ"));
        if (col.opinion) {
            EXPECT_EQ(itemValue(p, QStringLiteral("意見1")), QStringLiteral("妥当"));
        }
        // Only the styles whose rule is Always must show the name. Styles 13 and 14 leave it blank
        // unless appraiserInOpinion is set, which RowOptions tests.
        if (col.appraiser == pricelist::AppraiserRule::Always) {
            EXPECT_EQ(itemValue(p, QStringLiteral("鑑定士1")), QStringLiteral("佐藤"));
        } else if (style == 13 || style == 14) {
            EXPECT_EQ(itemValue(p, QStringLiteral("鑑定士1")), QString());
        }
        // Unlike the appraiser's name, these two texts come from the options and not from the site
        // record.
        if (col.subcommitteeItems) {
            EXPECT_EQ(itemValue(p, QStringLiteral("分科会1")), QStringLiteral("第1分科会"));
            EXPECT_EQ(itemValue(p, QStringLiteral("代表鑑定士1")), QStringLiteral("代表花子"));
        }
    }
}

TEST_F(PriceListPagesTest, RowOptions)
{
    // The stored number 42 is far from the site's place 1, so the order number checks at the end
    // can tell the two sources apart.
    writeSites(12, QStringLiteral("中央区"),
               {Site{QStringLiteral("北"), 3, 1, QString(), QStringLiteral("Ａ"), QStringLiteral("Ａ"),
                     QStringLiteral("佐藤"), 42}});
    writePrices(12, QStringLiteral("中央区"),
                {Price{QStringLiteral("北"), 3, 1, 5000, 0, 0, 0, 0, 0, QStringLiteral("意見あり")}});

    auto o = options(2);
    // The flag acts on style 2 alone: the same setting with style 3 below still prints 佐藤.
    o.style2NoAppraiser = true;
    print(o);
    EXPECT_EQ(itemValue(pages.back(), QStringLiteral("鑑定士1")), QString());
    o = options(3);
    o.style2NoAppraiser = true;
    print(o);
    EXPECT_EQ(itemValue(pages.back(), QStringLiteral("鑑定士1")), QStringLiteral("佐藤"));

    o = options(13);
    // Style 13 normally leaves this item blank; the option fills it with the name from the site
    // record.
    o.appraiserInOpinion = true;
    print(o);
    EXPECT_EQ(itemValue(pages.back(), QStringLiteral("鑑定士1")), QStringLiteral("佐藤"));

    // The taxation use class is printed as stored, also in styles 9 and 10.
    o = options(9);
    o.useClass = pricelist::UseClassColumn::TaxClass;
    print(o);
    EXPECT_EQ(itemValue(pages.back(), QStringLiteral("用途区分1")), QStringLiteral("Ａ"));
    o.useClass = pricelist::UseClassColumn::Omit;
    print(o);
    EXPECT_EQ(itemValue(pages.back(), QStringLiteral("用途区分1")), QString());

    o = options(12);
    // The price record does hold an opinion, so the blank item is not due to missing text.
    o.noOpinion = true;
    print(o);
    EXPECT_EQ(itemValue(pages.back(), QStringLiteral("意見1")), QString());

    // Order numbers: the stored 整理番号, none.
    o = options(1);
    o.serial = pricelist::SerialSource::SiteRecord;
    print(o);
    const report::TextBox* serial = drawn(pages.back(), QStringLiteral("42"));
    ASSERT_NE(serial, nullptr);
    // The stored number takes the same right edge, 2800, as the place number in style 1.
    EXPECT_EQ(serial->x + serial->w, 2800);
    o.serial = pricelist::SerialSource::None;
    print(o);
    // None must not fall back to the site's place in the list, which would be drawn as 1.
    EXPECT_EQ(drawn(pages.back(), QStringLiteral("1")), nullptr);
}

TEST_F(PriceListPagesTest, LongLocationIsSetSmaller)
{
    // There are 45 characters, but each full-width one counts as two bytes, giving 90. The
    // appended a makes 91, the first length past the limit.
    const QString ninety(45, QChar(u'町'));
    writeSites(12, QStringLiteral("中央区"),
               {Site{QStringLiteral("1"), 0, 0, ninety}, Site{QStringLiteral("2"), 0, 0, ninety + u'a'}});
    // No price records are written, yet a page is expected: the rows come from the sites, and a
    // site without a price is still listed.
    writePrices(12, QStringLiteral("中央区"), {});
    print(options(15));
    ASSERT_EQ(pages.size(), 1u);
    report::Form& form = pages[0].form;
    const report::Item* kept = form.item(QStringLiteral("所在1"));
    const report::Item* small = form.item(QStringLiteral("所在2"));
    // 90 bytes keep the item's lettering (300 high); more are set smaller (220 high).
    EXPECT_EQ(kept->box.font.height, 300);
    EXPECT_EQ(small->box.font.height, 220);
    // The report breaks each address into the lines its row holds, all of them in one
    // lettering no wider than the address's own, in which every line holds its box:
    // joined, they are the address.
    EXPECT_LE(kept->box.font.width, 250);
    EXPECT_LE(small->box.font.width, 220);
    for (const report::Item* it : {kept, small}) {
        const QStringList lines = it->value().split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.size(), 2);
        for (const QString& line : lines) EXPECT_LE(report::lineWidth(line, it->box.font), it->box.w);
    }
    // Removing the breaks must give back the exact address, so no character may be lost or doubled
    // where a line is split.
    EXPECT_EQ(QString(kept->value()).remove(QStringLiteral("\r\n")), ninety);
    EXPECT_EQ(QString(small->value()).remove(QStringLiteral("\r\n")), ninety + u'a');
}

TEST_F(PriceListPagesTest, StudyLinesUnderTheirSite)
{
    kelst::State().DefaultPrefectureCode = 3;
    // Written with 北 first although O'Hara prints first, so the sorting is tested too. O'Hara
    // fills the row at 5350 and 北 the row at 6550.
    writeSites(12, QStringLiteral("中央区"), {Site{QStringLiteral("北"), 1, 0}, Site{QStringLiteral("O'Hara"), 2, 0}});
    writePrices(12, QStringLiteral("中央区"), {});
    // The first character of the kind opens the line: 主要接点 gives 主北市 中央, and 相続税路線価 gives 相北市 １２.
    // The ■ kind leaves out the city and gives ■中央, with 5 and 3 printed as 5－3. The record with
    // an empty kind must give no line at all.
    writeStudy(12, QStringLiteral("中央区"),
               {Study{QStringLiteral("北"), 1, 0, QStringLiteral("■基準地同一"), QStringLiteral("北市"),
                      QStringLiteral("中央"), 5, 3},
                Study{QStringLiteral("北"), 1, 0, QString(), QStringLiteral("北市"), QStringLiteral("空"), 1, 0},
                Study{QStringLiteral("北"), 1, 0, QStringLiteral("主要接点"), QStringLiteral("北市"),
                      QStringLiteral("中央"), 0, 0},
                Study{QStringLiteral("O'Hara"), 2, 0, QStringLiteral("相続税路線価"), QStringLiteral("北市"), QString(),
                      0, 12}});
    auto o = options(15);
    o.studyRows = true;
    print(o);
    ASSERT_EQ(pages.size(), 1u);
    // The study point's text, its number apart from it on the line under it.
    const report::TextBox* first = drawn(pages[0], QStringLiteral("■中央"));
    EXPECT_NE(drawn(pages[0], QStringLiteral("(県)5－3")), nullptr);
    ASSERT_NE(first, nullptr);
    // "O'Hara" sorts before "北": 北 stands in slot 2.
    EXPECT_EQ(first->x, 100);
    // The study lines, each text over its number, stacked in the row's band.
    EXPECT_GE(first->y, 5350 + 1200 + 20);
    // It ends before the row's order number "2" that shares its column.
    const report::TextBox* serial = drawn(pages[0], QStringLiteral("2"));
    ASSERT_NE(serial, nullptr);
    // The order number is flush right, so its ink begins at its right edge less the width of the
    // digit. The study text must end at least 100 before that point.
    EXPECT_LE(first->x + first->w + report::lineWidth(QStringLiteral("2"), serial->font) + 100, serial->x + serial->w);
    // A lower bound, so that the text cannot pass the check above merely by being squeezed into a
    // tiny box.
    EXPECT_GT(first->w, 2000);
    EXPECT_LE(first->font.height, 250);
    const report::TextBox* second = drawn(pages[0], QStringLiteral("主北市 中央"));
    ASSERT_NE(second, nullptr);
    EXPECT_GT(second->y, first->y + first->font.height);
    // The row of 北 runs from 6550 to 7750, so the last study line has to end by 7730, 20 short of
    // the next row.
    EXPECT_LE(second->y + second->font.height, 5350 + 1200 + 1200 - 20);
    EXPECT_EQ(drawn(pages[0], QStringLiteral("空1")), nullptr);
    // A site number with an apostrophe finds its study rows.
    const report::TextBox* quoted = drawn(pages[0], QStringLiteral("相北市 １２"));
    ASSERT_NE(quoted, nullptr);
    // O'Hara stands in slot 1, so its study line starts 100 below that row's top of 5350.
    EXPECT_EQ(quoted->y, 5450);

    // Without the option, or without the file, no lines and no message.
    pages.clear();
    print(options(15));
    EXPECT_EQ(drawn(pages[0], QStringLiteral("主北市 中央")), nullptr);
    QFile::remove(file(12, "s"));
    // Empties the list of prompts, so the loop below sees only those raised while the study file
    // is gone.
    ui::script::reset();
    pages.clear();
    print(o);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(drawn(pages[0], QStringLiteral("主北市 中央")), nullptr);
    for (const QString& p : ui::script::prompts()) EXPECT_FALSE(p.contains(QStringLiteral("存在しません")));
}

// The study lines of a row are drawn first in their smaller lettering; the row's own
// cells (municipality, order number, site number) keep the row's lettering.
TEST_F(PriceListPagesTest, RowCellsKeepTheirLetteringAfterTheStudyLines)
{
    // The site number is drawn in separate pieces, 北, 7 and " － 2", which is why the loop below
    // looks for three texts for one cell.
    writeSites(12, QStringLiteral("中央区"), {Site{QStringLiteral("北"), 7, 2}});
    writePrices(12, QStringLiteral("中央区"), {});
    writeStudy(12, QStringLiteral("中央区"),
               {Study{QStringLiteral("北"), 7, 2, QStringLiteral("主要接点"), QStringLiteral("北市"),
                      QStringLiteral("中央"), 0, 0}});
    for (int style : {2, 3, 4, 5}) {
        SCOPED_TRACE(style);
        pages.clear();
        auto o = options(style);
        o.studyRows = true;
        print(o);
        ASSERT_EQ(pages.size(), 1u);
        const report::TextBox* study = drawn(pages[0], QStringLiteral("主北市 中央"));
        ASSERT_NE(study, nullptr);
        // The study line has to be in the smaller lettering, 250 against 300; otherwise the checks
        // on the row's own cells would prove nothing.
        EXPECT_EQ(study->font.height, 250);
        for (const QString& own : {QStringLiteral("中央区"), QStringLiteral("1"), QStringLiteral("北"),
                                   QStringLiteral("7"), QStringLiteral(" － 2")}) {
            const report::TextBox* t = drawn(pages[0], own);
            ASSERT_NE(t, nullptr) << own.toStdString();
            EXPECT_EQ(t->font.width, 250) << own.toStdString();
            EXPECT_EQ(t->font.height, 300) << own.toStdString();
        }
    }
}

TEST_F(PriceListPagesTest, HeaderItemsAndYearTextsByStyle)
{
    // The title record holds year 9, while the options below use 8, 1 and 7, so each printed year
    // shows whether it came from the record or from the options.
    writeTitle({}, QStringLiteral("令和"), 9);
    municipalityWithSites(12, QStringLiteral("中央区"), 1);
    auto o = options(15);
    o.titleEra = QStringLiteral("令和");
    o.titleYear = 8;
    print(o);
    // Has to be taken again after each print, both to see the newest page and because a growing
    // container may move its elements.
    const report::RecordedPage* p = &pages.back();
    EXPECT_EQ(itemValue(*p, QStringLiteral("市区町村")), QStringLiteral("中央区"));
    EXPECT_EQ(itemValue(*p, QStringLiteral("分科会名")), QStringLiteral("第1分科会"));
    EXPECT_EQ(itemValue(*p, QStringLiteral("担当不動産鑑定士")), QStringLiteral("鑑定一郎"));
    EXPECT_EQ(itemValue(*p, QStringLiteral("タイトル")), QStringLiteral("鑑定評価価格一覧表（最終価格用）（１）"));
    EXPECT_EQ(itemValue(*p, QStringLiteral("年度A")), QStringLiteral("令和8"));
    // Style 15 prints the given year 8 as year A, and year B lies three years earlier, at 5.
    EXPECT_EQ(itemValue(*p, QStringLiteral("年度B")), QStringLiteral("令和5"));

    o = options(1);
    o.titleEra = QStringLiteral("令和");
    o.titleYear = 1;
    print(o);
    p = &pages.back();
    // Style 1 counts one year on from the given year, so 令和1 gives 令和2. Year B lies three years
    // before that and crosses into the earlier era: 令和2 is 2020, and 2017 is 平成29.
    EXPECT_EQ(itemValue(*p, QStringLiteral("年度A")), QStringLiteral("令和2"));
    EXPECT_EQ(itemValue(*p, QStringLiteral("記載年度1")), QStringLiteral("令和2"));
    EXPECT_EQ(itemValue(*p, QStringLiteral("年度B")), QStringLiteral("平成29"));

    // Year 0: the defaults from the title record (with a blank) stay.
    o = options(12);
    print(o);
    p = &pages.back();
    EXPECT_EQ(itemValue(*p, QStringLiteral("年度A")), QStringLiteral("令和 9"));

    o = options(13);
    o.titleEra = QStringLiteral("令和");
    o.titleYear = 7;
    // A given organisation takes the place of the subcommittee name in the header, with the blanks
    // around it removed.
    o.organisation = QStringLiteral("  協会  ");
    print(o);
    p = &pages.back();
    EXPECT_EQ(itemValue(*p, QStringLiteral("分科会名")), QStringLiteral("協会"));
    // Style 13 mixes both rules: year A1 is the given 7 plus one, year D1 is three years before
    // that, but 記載年度1 keeps the given 7, unlike in style 1.
    EXPECT_EQ(itemValue(*p, QStringLiteral("年度A1")), QStringLiteral("令和8"));
    EXPECT_EQ(itemValue(*p, QStringLiteral("年度D1")), QStringLiteral("令和5"));
    EXPECT_EQ(itemValue(*p, QStringLiteral("記載年度1")), QStringLiteral("令和7"));
    // The cast is only there to look up an item through a const page; the form is read, not
    // changed.
    EXPECT_EQ(const_cast<report::Form&>(p->form).item(QStringLiteral("記載年度2"))->box.font.name,
              QStringLiteral("ＭＳ 明朝"));

    // The final list of style 11 names its municipality, subcommittee and appraisers.
    o = options(11);
    print(o);
    p = &pages.back();
    EXPECT_EQ(itemValue(*p, QStringLiteral("市区町村")), QStringLiteral("中央区"));
    EXPECT_EQ(itemValue(*p, QStringLiteral("分科会名")), QStringLiteral("第1分科会"));
    EXPECT_EQ(itemValue(*p, QStringLiteral("担当不動産鑑定士")), QStringLiteral("鑑定一郎"));

    o = options(3);
    o.typedTitle = true;
    o.typedTitle1 = QStringLiteral("特別一覧");
    print(o);
    p = &pages.back();
    EXPECT_EQ(itemValue(*p, QStringLiteral("代表鑑定士")), QStringLiteral("代表花子"));
    // A typed title does not overwrite the form's own title item. That item is hidden, and the
    // text goes into a separate one.
    EXPECT_FALSE(const_cast<report::Form&>(p->form).item(QStringLiteral("タイトル"))->visible);
    EXPECT_EQ(itemValue(*p, QStringLiteral("入力タイトル")), QStringLiteral("特別一覧"));
}

TEST_F(PriceListPagesTest, AMissingFormEndsTheJobWithAMessageNamingIt)
{
    municipalityWithSites(12, QStringLiteral("中央区"), 3);
    // With part 0, the three sites need one list page and one site page. This form belongs to the
    // second, so the job has already put out one page when it ends.
    QFile::remove(path(QStringLiteral("Cor_V8/Zkkl_03_12.crf")));
    const auto out = print(options(15, 0));
    EXPECT_TRUE(out.formMissing);
    EXPECT_EQ(out.pagesOut, 1);
    EXPECT_EQ(pages.size(), 1u);
    EXPECT_TRUE(ui::script::prompts().back().contains(QStringLiteral("Zkkl_03_12.crf")));
    // The page already put out must not leave a partial PDF behind.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out.pdf"))));
}

}  // namespace

}  // namespace price_list_pages_test
