// The study-object price list: which review rows list in styles 6 and 7, the site
// part on a site's first line and at the top of every page, the review part with its
// ratio, and the published-price and neighbour-site row printers.

#include "data/schema.h"
#include "longest_values.h"
#include "real_lengths.h"
#include "representative_fixture.h"
#include "text_fit.h"

#include "memoprice/published_prices.h"
#include "platform/grid/spread_grid.h"
#include "representative/study_price_list.h"

#include <QDate>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace study_price_list_test {

namespace {

using namespace representativefixture;

// Each test writes site, price and review files, calls print and then examines the recorded pages.
// Pages accumulate across calls, so a test that prints twice clears them in between.
class StudyPriceListTest : public RepresentativeTest {
protected:
    void SetUp() override
    {
        RepresentativeTest::SetUp();
        writeTitle({Municipality{12, QStringLiteral("中央区")}, Municipality{13, QStringLiteral("港区")}});
        // The published prices are those of 2018 + 9 − 2 = 2025.
        auto db = jet::OpenDatabase(folder() + QStringLiteral("/kl_01.MDB"));
        // The statement has no WHERE, so it sets the year on all rows of the table. The resulting
        // 2025 decides which dated published records match a review row.
        db->Execute(QStringLiteral("UPDATE 主テーブル SET 価格時点№ = 2018"));
        // The same prefecture code 13 is written to the review rows and the published records by
        // the helpers below.
        kelst::State().DefaultPrefectureCode = 13;
    }

    // Leaving first and last at 0 prints all pages, and an empty onlySites puts no limit on the
    // sites. The municipality is fixed to 12, so review rows have to be written for that one.
    kl_print::PriceListOutcome print(int style, std::int16_t first = 0, std::int16_t last = 0,
                                     std::vector<kelst::SiteKey> onlySites = {})
    {
        representative::StudyListRequest r;
        r.style = style;
        r.onlySites = std::move(onlySites);
        r.municipalityNumber = 12;
        r.municipalityName = QStringLiteral("中央区");
        kelst::State().PdfOutputPath = path(QStringLiteral("out.pdf"));
        // The answer must be queued before the call, because the question comes up while
        // PrintStudyPriceList is running.
        ui::script::answer(ui::vbNo);  // do not open the PDF
        return representative::PrintStudyPriceList({&work, &meter, nullptr}, r, first, last, MduPrint_V7::kPdf);
    }

    // Review rows with price, rank and the row's municipality code.
    void writeReview(const std::vector<std::tuple<Study, double, double>>& rows)
    {
        std::vector<Study> plain;
        for (const auto& [s, price, code] : rows) plain.push_back(s);
        writeStudy(12, QStringLiteral("中央区"), plain);
        auto db = jet::OpenDatabase(file(12, "s"));
        // Rows are matched by line number, counted from 1 in the order given. The third tuple thus
        // goes to the row with 行番号 3, which relies on writeStudy numbering them the same way.
        double line = 0;
        for (const auto& [s, price, code] : rows)
            db->Execute(
                QStringLiteral(
                    "UPDATE 主テーブル SET 行価格 = ?, 行市区町村№ = ?, 行県コード№ = 13, 行ランク = 'Ａ' WHERE 行番号 = ?"),
                {vb::Variant(price), vb::Variant(code), vb::Variant(++line)});
    }

    // Adds one published point as two records, a price record in the given table and a factor
    // record in its companion table. Only the location varies between points; road, zoning and
    // price are the same for all.
    void publishedPoint(const QString& table, const QString& n1, const QDate& day, const QString& location)
    {
        QDir().mkpath(QFileInfo(kelst::PublishedPricePath()).absolutePath());
        // The database is created on the first call only, so further calls add points to the same
        // file. The creating handle goes out of scope before the file is opened again.
        if (!QFileInfo::exists(kelst::PublishedPricePath())) {
            jet::DatabasePtr slot;
            kelst::CreatePublishedPriceDatabase(kelst::PublishedPricePath(), slot);
        }
        auto db = jet::OpenDatabase(kelst::PublishedPricePath());
        // Both records get their key from this one lambda, because the factors can be found for a
        // price only if all seven key fields agree. Municipality code 101 is the one the tests
        // give their review rows for published points.
        auto key = [&](jet::Recordset& rs) {
            rs.SetValue(QStringLiteral("作業番号"), 1.0);
            rs.SetValue(QStringLiteral("県コード"), 13.0);
            rs.SetValue(QStringLiteral("市区町村コード"), 101.0);
            rs.SetValue(QStringLiteral("番号コード"), 5.0);
            rs.SetValue(QStringLiteral("番号１"), n1);
            rs.SetValue(QStringLiteral("番号２"), 1.0);
            rs.SetValue(QStringLiteral("番号３"), 0.0);
        };
        auto rs = db->OpenRecordset(table, jet::dbOpenTable);
        rs->AddNew();
        key(*rs);
        // The date is stored with the price alone; the factor record has no date of its own here.
        rs->SetValue(QStringLiteral("価格日付"), vb::Variant(vb::Date::of(day)));
        rs->SetValue(QStringLiteral("価格"), 900000.0);
        rs->Update();
        // The companion table's name keeps the first two characters: 公示価格 leads to 公示要因 and 基準価格
        // to 基準要因.
        auto f = db->OpenRecordset(table.left(2) + QStringLiteral("要因"), jet::dbOpenTable);
        f->AddNew();
        key(*f);
        // The second address part ends in a blank, which the printed address must not show: 丸の内
        // and "1-1 " give 丸の内1-1.
        const std::pair<const char*, QString> values[] = {{"所在地番１", location},
                                                          {"所在地番２", QStringLiteral("1-1 ")},
                                                          {"道路状況向１", QStringLiteral("南")},
                                                          {"道路状況幅員１", QStringLiteral("6")},
                                                          {"道路状況道路種別１", QStringLiteral("区道")},
                                                          {"用途地区", QStringLiteral("１住居")},
                                                          {"建ぺい率", QStringLiteral("60")},
                                                          {"指定容積率", QStringLiteral("200")},
                                                          {"防火規制", QStringLiteral("準防火地域")}};
        for (const auto& [name, v] : values) f->SetValue(QString::fromUtf8(name), v);
        f->Update();
    }

    // The grid and the progress bar are handed to the printing code and outlive the call, so tests
    // can read the row count and the final progress from them.
    grid::SpreadGrid work;
    QProgressBar meter;
};

TEST_F(StudyPriceListTest, Style7KeepsTheSitesWithAnOuterNeighbourAndTheRatioNeedsBothPrices)
{
    // Two of the three sites named in the review rows have records. Site 1 has an outer neighbour
    // among its rows and site 2 has none, which is what separates style 7 from style 6.
    writeSites(12, QStringLiteral("中央区"), {Site{QStringLiteral("中央"), 1, 0}, Site{QStringLiteral("中央"), 2, 0}});
    writePrices(12, QStringLiteral("中央区"),
                {Price{QStringLiteral("中央"), 1, 0, 500000}, Price{QStringLiteral("中央"), 2, 0, 300000}});
    writeSites(13, QStringLiteral("港区"), {Site{QStringLiteral("港"), 4, 0}});
    writeReview(
        {{Study{QStringLiteral("中央"), 1, 0, QStringLiteral("公示地"), {}, QStringLiteral("中央-9"), 1}, 400000, 101},
         {Study{QStringLiteral("中央"), 1, 0, QStringLiteral("(外)標準宅地"), QStringLiteral("港区"),
                QStringLiteral("港"), 4},
          0, 13},
         {Study{QStringLiteral("中央"), 2, 0, QStringLiteral("相続税路線価"), {}, QStringLiteral("路"), 7}, 250000, 12},
         {Study{QStringLiteral("中央"), 9, 0, QStringLiteral("公示地"), {}, QStringLiteral("無"), 1}, 1,
          12}});  // no site record

    print(7);
    ASSERT_EQ(pages.size(), 1u);
    const report::RecordedPage& p = pages[0];
    // Print lines are 1200 units apart, starting at 5400. The number at the end of an item name is
    // the line on the page, and the added 500 picks the middle text line of a row.
    const int y1 = 5400, y2 = 6600;
    EXPECT_EQ(itemValue(p, QStringLiteral("種別1")), QStringLiteral("公示地"));
    EXPECT_EQ(itemValue(p, QStringLiteral("種別2")), QStringLiteral("外宅地"));
    // Style 7 keeps both rows of site 1, including the 公示地 row, and drops site 2 as a whole, so
    // line three stays blank.
    EXPECT_EQ(itemValue(p, QStringLiteral("種別3")), QString());
    EXPECT_EQ(textEndingAt(p, 2700, y1 + 500), QStringLiteral("1"));
    EXPECT_EQ(textEndingAt(p, 2700, y2 + 500), QStringLiteral("2"));
    // Right-aligned numbers are looked up by their right edge: 14200 for the site price, 26100 for
    // the review price and 27200 for the ratio.
    EXPECT_EQ(textEndingAt(p, 14200, y1 + 500), QStringLiteral("500,000"));
    EXPECT_EQ(textEndingAt(p, 26100, y1 + 500), QStringLiteral("400,000"));
    // The ratio is the site price over the review price in percent: 500000 / 400000 × 100 = 125.0.
    EXPECT_EQ(textEndingAt(p, 27200, y1 + 500), QStringLiteral("125.0"));
    // A row priced 0 has no ratio; its site part is not repeated on the site's second line.
    EXPECT_EQ(textEndingAt(p, 27200, y2 + 500), QStringLiteral("<none>"));
    EXPECT_EQ(itemValue(p, QStringLiteral("鑑定士1")), QStringLiteral("山田太郎"));
    EXPECT_EQ(itemValue(p, QStringLiteral("鑑定士2")), QString());
    EXPECT_EQ(textEndingAt(p, 14200, y2 + 500), QStringLiteral("<none>"));
    EXPECT_EQ(textAt(p, 27500, y1 + 500), QStringLiteral("Ａ"));

    // Without clearing, the style 6 page would be added to the style 7 page and the size check
    // would fail.
    pages.clear();
    print(6);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(itemValue(pages[0], QStringLiteral("種別3")), QStringLiteral("相路"));
    EXPECT_EQ(itemValue(pages[0], QStringLiteral("種別4")), QString());  // its site has no record
    // Four review rows were written, but the one for site 9 is left out of the grid as well as the
    // page. The progress bar ends at the same count.
    EXPECT_EQ(work.MaxRows(), 3);
    EXPECT_EQ(meter.value(), 3);
}

TEST_F(StudyPriceListTest, TheDialogOfMarkedSitesPrintsOnlyThoseSites)
{
    writeSites(12, QStringLiteral("中央区"), {Site{QStringLiteral("中央"), 1, 0}, Site{QStringLiteral("中央"), 2, 0}});
    writePrices(12, QStringLiteral("中央区"),
                {Price{QStringLiteral("中央"), 1, 0, 500000}, Price{QStringLiteral("中央"), 2, 0, 300000}});
    // Style 6 would list both rows, so any row missing below is due to the list of marked sites
    // and not to the style.
    writeReview(
        {{Study{QStringLiteral("中央"), 1, 0, QStringLiteral("公示地"), {}, QStringLiteral("中央-9"), 1}, 400000, 101},
         {Study{QStringLiteral("中央"), 2, 0, QStringLiteral("相続税路線価"), {}, QStringLiteral("路"), 7}, 250000,
          12}});
    // The key's remaining fields keep their defaults, which is enough to match site 2-0.
    kelst::SiteKey second;
    second.MunicipalityNo = 12;
    second.Municipality = QStringLiteral("中央区");
    second.SiteNumber = QStringLiteral("中央");
    second.SiteNumber1 = 2;

    print(6, 0, 0, {second});
    ASSERT_EQ(pages.size(), 1u);
    // The marked site's row moves up to line one; no gap is left where site 1 would have been.
    EXPECT_EQ(itemValue(pages[0], QStringLiteral("種別1")), QStringLiteral("相路"));
    EXPECT_EQ(itemValue(pages[0], QStringLiteral("種別2")), QString());
    EXPECT_EQ(work.MaxRows(), 1);
}

TEST_F(StudyPriceListTest, NothingToPrintIsSaidAndNoJobBegins)
{
    writeSites(12, QStringLiteral("中央区"), {Site{QStringLiteral("中央"), 1, 0}});
    writePrices(12, QStringLiteral("中央区"), {});
    // One row has an empty kind and the other is a 公示地. Neither is an outer neighbour, so style 7
    // has no site to keep.
    writeReview(
        {{Study{QStringLiteral("中央"), 1, 0, QString(), {}, QStringLiteral("空"), 1}, 0, 0},
         {Study{QStringLiteral("中央"), 1, 0, QStringLiteral("公示地"), {}, QStringLiteral("中央-1"), 1}, 0, 0}});
    auto out = print(7);
    EXPECT_TRUE(out.noData);
    EXPECT_TRUE(pages.empty());
    // Looks at the last prompt, so an earlier message would not disturb the check.
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("印刷対象データが有りません！"));
    // The review file was read, not written: no linked table stays in it.
    auto db = jet::OpenDatabase(file(12, "s"));
    EXPECT_FALSE(db->HasTable(QStringLiteral("主テーブル1")));
}

TEST_F(StudyPriceListTest, ElevenRowsOfOneSiteRepeatTheSitePartOnPageTwo)
{
    writeSites(12, QStringLiteral("中央区"), {Site{QStringLiteral("中央"), 1, 0}});
    writePrices(12, QStringLiteral("中央区"), {Price{QStringLiteral("中央"), 1, 0, 500000}});
    std::vector<std::tuple<Study, double, double>> rows;
    // Eleven rows are one more than a page holds. They differ in the review number alone, and
    // their price of 1000 makes the ratio easy to follow.
    for (int i = 1; i <= 11; ++i)
        rows.emplace_back(
            Study{QStringLiteral("中央"), 1, 0, QStringLiteral("相続税路線価"), {}, QStringLiteral("路"), double(i)},
            1000.0, 12.0);
    writeReview(rows);
    print(6);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(itemValue(pages[0], QStringLiteral("頁")), QStringLiteral("1"));
    EXPECT_EQ(itemValue(pages[1], QStringLiteral("頁")), QStringLiteral("2"));
    EXPECT_EQ(itemValue(pages[0], QStringLiteral("所在1")), QStringLiteral("本町中央"));
    // On page one the site part stands on the first line and is not repeated on the second, since
    // both belong to the same site.
    EXPECT_EQ(itemValue(pages[0], QStringLiteral("所在2")), QString());
    // The tenth and last line of the page lies at 5400 + 1200 × 9 = 16200, plus 500 for the middle
    // text line.
    EXPECT_EQ(textEndingAt(pages[0], 2700, 5400 + 1200 * 9 + 500), QStringLiteral("10"));
    EXPECT_EQ(itemValue(pages[1], QStringLiteral("所在1")), QStringLiteral("本町中央"));
    // Row numbers run on across pages, so the first line of page two reads 11 and not 1.
    EXPECT_EQ(textEndingAt(pages[1], 2700, 5400 + 500), QStringLiteral("11"));
    // 500000 / 1000 × 100 = 50000.0, printed without a thousands separator, unlike the prices.
    EXPECT_EQ(textEndingAt(pages[1], 27200, 5400 + 500), QStringLiteral("50000.0"));

    // Page 2 alone is the same page 2.
    pages.clear();
    print(6, 2, 2);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(itemValue(pages[0], QStringLiteral("頁")), QStringLiteral("2"));
    EXPECT_EQ(itemValue(pages[0], QStringLiteral("所在1")), QStringLiteral("本町中央"));
}

TEST_F(StudyPriceListTest, PublishedRowsByTheirSurveyDateAndNeighbourRows)
{
    writeSites(12, QStringLiteral("中央区"), {Site{QStringLiteral("中央"), 1, 0}});
    writePrices(12, QStringLiteral("中央区"), {});
    // Shortens the text fields of the neighbour; the two ratios are given as numbers and so are
    // written out in full.
    auto F = [](const char* name, const char* v) {
        return std::pair<QString, vb::Variant>(QString::fromUtf8(name), vb::Variant(QString::fromUtf8(v)));
    };
    Site neighbour{QStringLiteral("港"), 4, 0, QStringLiteral("芝公園4丁目")};
    // The record has an orientation but no road width, and an empty zoning name, to show what the
    // printer leaves standing when parts are missing.
    neighbour.fields = {F("区域", "市街化調整区域"),
                        F("用途地域", ""),
                        F("道路方位", "北"),
                        F("防火規制", "防火地域"),
                        {QStringLiteral("指定建ぺい率"), vb::Variant(50.0)},
                        {QStringLiteral("指定容積率"), vb::Variant(100.0)}};
    writeSites(13, QStringLiteral("港区"), {neighbour});
    publishedPoint(QStringLiteral("公示価格"), QStringLiteral("中央-1"), QDate(2025, 1, 1), QStringLiteral("丸の内"));
    publishedPoint(QStringLiteral("基準価格"), QStringLiteral("O'Hara"), QDate(2025, 7, 1), QStringLiteral("霞が関"));
    // This point carries the wrong day for its kind: 基準地 records count on 1 July, so the third
    // review row must find nothing.
    publishedPoint(QStringLiteral("基準価格"), QStringLiteral("中央-2"), QDate(2025, 1, 1), QStringLiteral("別の日"));
    writeReview(
        {{Study{QStringLiteral("中央"), 1, 0, QStringLiteral("公示地"), {}, QStringLiteral("中央-1"), 1}, 900000, 101},
         {Study{QStringLiteral("中央"), 1, 0, QStringLiteral("基準地"), {}, QStringLiteral("O'Hara"), 1}, 900000, 101},
         {Study{QStringLiteral("中央"), 1, 0, QStringLiteral("基準地"), {}, QStringLiteral("中央-2"), 1}, 900000, 101},
         {Study{QStringLiteral("中央"), 1, 0, QStringLiteral("(外)標準宅地"), QStringLiteral("港区"),
                QStringLiteral("港"), 4},
          0, 13}});
    // The published record is found under the site number as the list prints it.
    {
        // The suffix goes into the price and the factor table alike, otherwise their keys would no
        // longer agree. The review rows keep the plain number, so O'Hara has to be looked up as
        // O'Hara(都).
        auto db = jet::OpenDatabase(kelst::PublishedPricePath());
        db->Execute(QStringLiteral("UPDATE 基準価格 SET 番号１ = 番号１ || '(都)'"));
        db->Execute(QStringLiteral("UPDATE 基準要因 SET 番号１ = 番号１ || '(都)'"));
    }
    // The snapshot must come after the updates above, whose database handle has already left its
    // scope; taken earlier, it would differ for reasons unrelated to printing.
    const QByteArray before = testsupport::readBytes(kelst::PublishedPricePath());
    print(6);
    ASSERT_EQ(pages.size(), 1u);
    const report::RecordedPage& p = pages[0];
    // Four lines, 1200 apart. Within each, +150, +500 and +850 are the upper, middle and lower
    // text lines.
    const int y1 = 5400, y2 = 6600, y3 = 7800, y4 = 9000;
    EXPECT_EQ(itemValue(p, QStringLiteral("対所1")), QStringLiteral("丸の内1-1"));
    // Orientation and width share the upper line, with ｍ added to the stored 6; the road kind goes
    // below.
    EXPECT_EQ(textAt(p, 22000, y1 + 150), QStringLiteral("南 6ｍ"));
    EXPECT_EQ(textAt(p, 22000, y1 + 500), QStringLiteral("区道"));
    EXPECT_EQ(textAt(p, 23400, y1 + 150), QStringLiteral("１住居"));
    // The pair is building coverage, then floor area ratio, from the stored 60 and 200.
    EXPECT_EQ(textAt(p, 23400, y1 + 500), QStringLiteral("(60,200)"));
    EXPECT_EQ(textAt(p, 23400, y1 + 850), QStringLiteral("準防火地域"));
    // 1 July for 基準地; the apostrophe in the number is bound, not pasted.
    EXPECT_EQ(itemValue(p, QStringLiteral("対所2")), QStringLiteral("霞が関1-1"));
    // A record of 1 January is no 基準地 record of that year.
    EXPECT_EQ(itemValue(p, QStringLiteral("対所3")), QString());
    EXPECT_EQ(textAt(p, 22000, y3 + 150), QStringLiteral("<none>"));
    // The neighbour: location without a code master, road and zoning of its record.
    EXPECT_EQ(itemValue(p, QStringLiteral("対所4")), QStringLiteral("芝公園4丁目"));
    // With no width stored, the orientation and the blank after it remain and no ｍ is printed.
    EXPECT_EQ(textAt(p, 22000, y4 + 150), QStringLiteral("北 "));
    // 市街化調整区域 is shortened to ｢調区｣, and the blank before the empty zoning name stays.
    EXPECT_EQ(textAt(p, 23400, y4 + 150), QStringLiteral("｢調区｣ "));
    EXPECT_EQ(textAt(p, 23400, y4 + 500), QStringLiteral("(50,100)"));
    // The neighbour's 防火地域 is shortened to 防火, while the published point above prints 準防火地域 in
    // full.
    EXPECT_EQ(textAt(p, 23400, y4 + 850), QStringLiteral("防火"));
    (void)y2;
    // The published-price file is only read.
    EXPECT_EQ(testsupport::readBytes(kelst::PublishedPricePath()), before);
}

TEST_F(StudyPriceListTest, KindLabelsAndKeptRuns)
{
    // Trailing blanks must be ignored when the kind is looked up, or this padded text would come
    // back unshortened.
    EXPECT_EQ(representative::StudyKindLabel(QStringLiteral("(内)標準宅地  ")), QStringLiteral("内宅地"));
    EXPECT_EQ(representative::StudyKindLabel(QStringLiteral("相続税路線価")), QStringLiteral("相路"));
    // A kind without a short form is returned unchanged.
    EXPECT_EQ(representative::StudyKindLabel(QStringLiteral("●公示地同一")), QStringLiteral("●公示地同一"));
    // Only site and kind are filled in, as these are what the choice of entries is tested on.
    auto entry = [](const char* site, const char* kind) {
        representative::StudyEntry e;
        e.key.SiteNumber = QString::fromUtf8(site);
        e.kind = QString::fromUtf8(kind);
        return e;
    };
    const std::vector<representative::StudyEntry> all = {entry("a", "公示地"), entry("a", "(外)標準宅地 "),
                                                         entry("b", "公示地"), entry("c", "(内)標準宅地"),
                                                         entry("d", "(外)標準宅地")};
    // Style 7 decides per run of entries of one site. Site a stays with both entries because one
    // is an outer neighbour, even with its trailing blank; b and c go, c having just an inner one;
    // d stays. That makes 2 + 1 = 3.
    const auto kept = representative::KeptEntries(all, 7);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].kind, QStringLiteral("公示地"));
    EXPECT_EQ(kept[2].key.SiteNumber, QStringLiteral("d"));
    // Style 6 filters nothing here: all five entries remain.
    EXPECT_EQ(representative::KeptEntries(all, 6).size(), 5u);
}

// The study-object list with the longest values: one site with a site number, address
// and appraiser as long as their stored width and a review row naming a site number as
// long as its own, beside a site with site and review site numbers of 20 bytes, a
// 28-character address, a long road and zoning, 9-digit prices, review rows of every
// printer. No text leaves its box or the paper or runs over another, none is set below
// the floor; only the longest values and the longest zoning name may be cut.
TEST_F(StudyPriceListTest, TheLongestValuesStayInTheirColumns)
{
    const QString number = QStringLiteral("那智勝浦町天満－１２");
    const QString location = QStringLiteral("那智勝浦町大字天満字下地蔵ケ谷１２３４番地の５６ほか３筆");
    const QString table = QStringLiteral("主テーブル");
    // The order matters, since the entries are used by index below: site number, address,
    // appraiser, review site number. Widths come from the schema, so the test follows a change of
    // field size.
    const QStringList longest{
        testsupport::LongestValue(schema::SiteRecord(), table, QStringLiteral("標準宅地番号"), number),
        testsupport::LongestValue(schema::SiteRecord(), table, QStringLiteral("所在地番"), location),
        testsupport::LongestValue(schema::SiteRecord(), table, QStringLiteral("担当鑑定士"),
                                  QStringLiteral("長谷川　健一郎")),
        testsupport::LongestValue(schema::Ranking(), table, QStringLiteral("行宅地番号"),
                                  QStringLiteral("国道４２号沿い"))};
    // The site of 12 and its neighbour in 13 share these fields, so long road and zoning texts
    // appear in the site part and in the review part.
    const std::vector<std::pair<QString, vb::Variant>> fields = {
        {QStringLiteral("道路方位"), QStringLiteral("南東")},
        {QStringLiteral("道路幅員"), 12.5},
        {QStringLiteral("道路種別"), QStringLiteral("県道（主要地方道）")},
        {QStringLiteral("側道方位"), QStringLiteral("北西")},
        {QStringLiteral("側道状況"), QStringLiteral("市道（未舗装）")},
        {QStringLiteral("区域"), QStringLiteral("市街化区域")},
        {QStringLiteral("用途地域"), QStringLiteral("第一種中高層住居専用地域")},
        {QStringLiteral("指定建ぺい率"), 60.0},
        {QStringLiteral("指定容積率"), 200.0},
        {QStringLiteral("防火規制"), QStringLiteral("準防火地域")}};
    writeSites(
        12, QStringLiteral("中央区"),
        {Site{number, 1, 999999, location, QStringLiteral("併用住宅"), {}, QStringLiteral("長谷川　健一郎"), 0, fields},
         Site{longest[0], 2, 999999, longest[1], QStringLiteral("併用住宅"), {}, longest[2], 0, fields}});
    writePrices(
        12, QStringLiteral("中央区"),
        {Price{number, 1, 999999, 123456789, 0, 98765432}, Price{longest[0], 2, 999999, 123456789, 0, 98765432}});
    writeSites(13, QStringLiteral("港区"),
               {Site{number, 4, 999999, location, QStringLiteral("併用住宅"), {}, {}, 0, fields}});
    // The first three rows belong to the site with realistic lengths, one per kind: published
    // point, outer neighbour and road price. The fourth pairs the longest site number with the
    // longest review number.
    writeReview({{Study{number, 1, 999999, QStringLiteral("公示地"), {}, number, 1}, 123456789, 101},
                 {Study{number, 1, 999999, QStringLiteral("(外)標準宅地"), QStringLiteral("港区"), number, 4, 999999},
                  98765432, 13},
                 {Study{number,
                        1,
                        999999,
                        QStringLiteral("相続税路線価"),
                        {},
                        QStringLiteral("国道４２号沿い（紀伊勝浦駅前）"),
                        7},
                  123456789, 12},
                 {Study{longest[0], 2, 999999, QStringLiteral("相続税路線価"), {}, longest[3], 7}, 123456789, 12}});
    print(6);
    ASSERT_EQ(pages.size(), 1u);
    // The review part's zoning column holds the longest zoning name only cut, at the floor.
    const testsupport::PageFit fit = testsupport::CheckPage(pages[0].form, pages[0].settings, [&](const QString& text) {
        // Names the texts that may be cut; a cut in any other text counts as a fault.
        return testsupport::HoldsOneOf(text, longest) || text == QStringLiteral("第一種中高層住居専用地域");
    });
    EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
    // Even a permitted cut is wrong while its cell still has room for more text, so this is
    // checked separately.
    const QStringList room = testsupport::CutsWithRoomLeft(pages[0].form, fit);
    EXPECT_TRUE(room.isEmpty()) << room.join(u'\n').toStdString();
    // The ordinary address is not among the exceptions and has to appear whole.
    EXPECT_TRUE(testsupport::PrintsWholeText(fit, location));
}

// At the lengths real data has (a site text of 10 characters with a six-digit
// sub-number, an address of 80 characters, an appraiser of 25 or 30) the list prints
// the site and review numbers, the address and the appraiser whole, and a text ends in
// "…" only where its cell has no room for another line.
TEST_F(StudyPriceListTest, RealLengthsPrintWhole)
{
    using namespace testsupport::real;
    // Both appraiser lengths run through the same data. The files are written anew in each round,
    // and the label built below tells which round failed.
    for (const QString& appraiser : {kName25, kName30}) {
        writeSites(12, QStringLiteral("中央区"),
                   {Site{kSiteText, kSiteFirst, kSiteSecond, kAddress, QStringLiteral("併用住宅"), {}, appraiser, 0}});
        writePrices(12, QStringLiteral("中央区"), {Price{kSiteText, kSiteFirst, kSiteSecond, 123456789, 0, 98765432}});
        writeSites(13, QStringLiteral("港区"),
                   {Site{kSiteText, 4, kSiteSecond, kAddress, QStringLiteral("併用住宅"), {}, kName25, 0}});
        writeReview({{Study{kSiteText, kSiteFirst, kSiteSecond, QStringLiteral("(外)標準宅地"), QStringLiteral("港区"),
                            kSiteText, 4, kSiteSecond},
                      98765432, 13},
                     {Study{kSiteText, kSiteFirst, kSiteSecond, QStringLiteral("相続税路線価"), {}, kSiteText, 7, 0},
                      1234567, 12}});
        pages.clear();
        print(6);
        ASSERT_EQ(pages.size(), 1u);
        const std::string where = std::to_string(appraiser.size()) + "-character appraiser";
        // No exceptions are passed here, unlike in the test with the longest values.
        const testsupport::PageFit fit = testsupport::CheckPage(pages[0].form, pages[0].settings);
        EXPECT_TRUE(fit.faults.isEmpty()) << where << ":\n" << fit.faults.join(u'\n').toStdString();
        const QStringList room = testsupport::CutsWithRoomLeft(pages[0].form, fit);
        EXPECT_TRUE(room.isEmpty()) << where << ":\n" << room.join(u'\n').toStdString();
        // The sub-number must stay in one piece together with the dash before it.
        EXPECT_TRUE(testsupport::PrintsWhole(fit, QStringLiteral(" － 999999"))) << where;
        EXPECT_TRUE(testsupport::PrintsWholeText(fit, appraiser)) << where << ": the appraiser";
        EXPECT_TRUE(testsupport::PrintsWholeText(fit, kAddress)) << where << ": the address";
        // The review point's address column is 16 mm wide in a row 12 mm high: at the floor
        // it holds five lines of 14 characters, too few for 80; only there, with the row
        // full (checked above), does a text give way.
        int cut = 0;
        for (const auto& t : fit.texts) {
            // The lines are joined first, so the ellipsis is found on whichever line it stands.
            if (!t.lines.join(QString()).contains(QChar(0x2026))) continue;
            ++cut;
            // A cut text must lie in the review part, at 20300 or further right, and begin with
            // the address. Line breaks are removed first because wrapping could split the 40
            // characters compared.
            EXPECT_TRUE(t.box.left() >= 20300 &&
                        QString(t.text).remove(QStringLiteral("\r\n")).startsWith(kAddress.left(40)))
                << where << ": " << t.text.toStdString();
        }
        // Just one of the two review rows, the outer neighbour, has an address to print, so at
        // most one text can be cut.
        EXPECT_LE(cut, 1) << where;
    }
}

}  // namespace

}  // namespace study_price_list_test
