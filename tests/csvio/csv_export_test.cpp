/*
 * Runs the export functions with no window: each test writes small databases, calls
 * ExportMunicipalities and compares the bytes or text of the files it leaves, or asks the text
 * functions directly. The fixture's makeData and site build the title list and the site, sub and
 * memo-price tables under folder(), and choices builds the request that sends the result to OUT.
 * The databases must be in place before the call, since the export reads them from the folder it
 * is given. Expected texts depend on the rows makeData writes, so changing one of them changes the
 * golden file, line counts and record positions elsewhere.
 */
#include "csvio_fixture.h"

#include "common/cls_csv_reader.h"
#include "csvio/csv_export.h"
#include "platform/vb/error.h"
#include "platform/vb/number_text.h"

#include <cmath>
#include <random>
#include <vector>

namespace csv_export_test {

using csviotest::Row;

namespace {

vb::Variant D(double v) { return vb::Variant(v); }
vb::Variant T(const char* s) { return vb::Variant(QString::fromUtf8(s)); }

class CsvExportTest : public csviotest::CsvTest {
protected:
    // The common fields are assigned after `more` arrives, so they win over entries of the same
    // name in it. 標準宅地番号２ is 0 for every site; tests vary only the first sub-number.
    static Row site(double number, const char* name, const char* site, double n1, double serial, Row more = {})
    {
        more[QStringLiteral("市区町村№")] = D(number);
        more[QStringLiteral("市区町村")] = T(name);
        more[QStringLiteral("標準宅地番号")] = T(site);
        more[QStringLiteral("標準宅地番号１")] = D(n1);
        more[QStringLiteral("標準宅地番号２")] = D(0);
        more[QStringLiteral("整理番号")] = D(serial);
        return more;
    }

    // 中央区 (101) with three sites and a stray one, memo prices for two of them; 北区
    // (102) without memo prices; 103 listed without a site-record file.
    void makeData(const QString& centralName = QStringLiteral("中央区"))
    {
        // Kept in a local because site takes a const char*: the bytes must outlive each call that
        // reads them.
        const QByteArray c = centralName.toUtf8();
        makeTitle({{1, 101, centralName}, {2, 102, QStringLiteral("北区")}, {5, 103, QStringLiteral("南区")}});
        // The rows stand out of order on purpose. The export gives A (整理番号 1), then 中央-1 and 中央-2,
        // which share 整理番号 2 and fall back to the site number. Z carries 101 but the name 中央, so
        // it must stay out; with 整理番号 0 it would otherwise come first.
        addRows(QStringLiteral("kl_101_h.MDB"), QStringLiteral("主テーブル"),
                {site(101, c, "中央-2", 0, 2,
                      {{QStringLiteral("用途区分"), T("住\"宅")},
                       {QStringLiteral("地積"), D(-3.5)},
                       {QStringLiteral("緯度"), D(0)}}),
                 site(101, c, "A", 12, 1,
                      {{QStringLiteral("用途区分"), T("住宅")},
                       {QStringLiteral("地積"), D(165.29)},
                       {QStringLiteral("緯度"), D(35.6812)}}),
                 site(101, "中央", "Z", 0, 0, {{QStringLiteral("用途区分"), T("他の名")}}),
                 site(101, c, "中央-1", 0, 2, {{QStringLiteral("用途区分"), T("商業")}})});
        // The sub table and the memo-price table have no 整理番号.
        auto keyed = [&](const char* s, double n1, Row values) {
            // site always sets 整理番号, so the 0 passed here is only a filler that the next line
            // takes out again.
            Row r = site(101, c, s, n1, 0, std::move(values));
            r.erase(QStringLiteral("整理番号"));
            return r;
        };
        // 中央-1 gets no sub row, and 中央-2 gets one without 街路その他, so both a missing row and a
        // missing value are met.
        addRows(QStringLiteral("kl_101_h.MDB"), QStringLiteral("サブテーブル"),
                {keyed("A", 12, {{QStringLiteral("街路その他"), T("角地")}}), keyed("中央-2", 0, {})});
        auto memo = keyed;
        // The rates lie above, at and below 100, with one stored as 0, because the change items
        // treat these differently. 中央-2 has no price row at all.
        addRows(QStringLiteral("kl_101_m.MDB"), QStringLiteral("主テーブル"),
                {memo("A", 12,
                      {{QStringLiteral("今回標準価格A"), D(250000)},
                       {QStringLiteral("率1"), D(102.3)},
                       {QStringLiteral("率2"), D(100)},
                       {QStringLiteral("時点修正1変動率"), D(97.5)},
                       {QStringLiteral("時点修正2変動率"), D(0)}}),
                 memo("中央-1", 0,
                      {{QStringLiteral("今回標準価格A"), D(98000)},
                       {QStringLiteral("率1"), D(97.5)},
                       {QStringLiteral("時点修正1変動率"), D(103.25)}})});
        addRows(QStringLiteral("kl_102_h.MDB"), QStringLiteral("主テーブル"), {site(102, "北区", "B1", 0, 1)});
    }

    // `number` counts only when `all` is false. itemTexts and captions run in parallel, one entry
    // for each column in the order given, and the item numbers travel as text. The heading flag
    // keeps its default, which writes the heading line.
    csvio::ExportChoices choices(std::vector<int> items, bool all = true, double number = 0)
    {
        csvio::ExportChoices c;
        c.outputFolder = path(QStringLiteral("OUT"));
        c.prefectureCode = 13;
        c.allMunicipalities = all;
        c.municipalityNumber = number;
        for (int i : items) {
            c.itemTexts << QString::number(i);
            c.captions << csvio::ExportItemCaption(i);
        }
        return c;
    }

    QString out(const QString& name) const { return path(QStringLiteral("OUT/") + name); }
};

TEST_F(CsvExportTest, GoldenFileOfAMunicipality)
{
    makeData();
    // Compared byte for byte, so the CP932 encoding, the quoting, the line ends and the row order
    // are all held by the fixture file.
    EXPECT_EQ(csvio::ExportMunicipalities(choices({1, 2, 3, 4, 5, 8, 9, 16, 26, 85, 87, 91, 100, 101, 102, 103, 104}),
                                          folder()),
              csvio::ExportOutcome::Written);
    EXPECT_EQ(testsupport::readBytes(out(QStringLiteral("101_中央区.csv"))),
              testsupport::readBytes(testsupport::fixturesFolder() + QStringLiteral("/csvio/101_中央区.csv")));
    // Without a memo-price file every memo item is empty.
    const QString north = text::fromCp932(testsupport::readBytes(out(QStringLiteral("102_北区.csv"))));
    // Items 1, 2, 3, 4, 5 and 8 are filled and the other eleven are empty. The change items 100 to
    // 104 are empty too, not 0.0, since there is no stored rate to compare with 100.
    EXPECT_TRUE(north.endsWith(QStringLiteral(
        "\"13\",\"102\",\"北区\",\"B1\",\"0\",\"1\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n")))
        << north.toStdString();
    // 103 is listed but has no site-record file: it gets no output file and does not stop the run.
    EXPECT_EQ(QDir(path(QStringLiteral("OUT"))).entryList(QDir::Files).size(), 2);
}

// A site's sub row and memo price are found as the files' index compares keys: a
// site number spelt in full-width letters there is the site's own; a row of another
// sub-number is not.
TEST_F(CsvExportTest, SubRowsAndPricesAreFoundAsTheIndexComparesKeys)
{
    makeTitle({{1, 101, QStringLiteral("中央区")}});
    addRows(QStringLiteral("kl_101_h.MDB"), QStringLiteral("主テーブル"),
            {site(101, "中央区", "A1", 0, 1), site(101, "中央区", "A2", 0, 2)});
    auto keyed = [&](const char* s, double n1, Row values) {
        Row r = site(101, "中央区", s, n1, 0, std::move(values));
        r.erase(QStringLiteral("整理番号"));
        return r;
    };
    // Ａ１ here and ａ１ in the price table must both meet the site A1, so neither width nor case may
    // count. A2 is spelt exactly but has sub-number 1 where the site has 0, so its two columns
    // stay empty.
    addRows(QStringLiteral("kl_101_h.MDB"), QStringLiteral("サブテーブル"),
            {keyed("Ａ１", 0, {{QStringLiteral("街路その他"), T("角地")}}),
             keyed("A2", 1, {{QStringLiteral("街路その他"), T("別")}})});
    addRows(QStringLiteral("kl_101_m.MDB"), QStringLiteral("主テーブル"),
            {keyed("ａ１", 0, {{QStringLiteral("今回標準価格A"), D(250000)}}),
             keyed("A2", 1, {{QStringLiteral("今回標準価格A"), D(1)}})});
    ASSERT_EQ(csvio::ExportMunicipalities(choices({4, 26, 87}, false, 101), folder()), csvio::ExportOutcome::Written);
    const QString text = text::fromCp932(testsupport::readBytes(out(QStringLiteral("101_中央区.csv"))));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\"A1\",\"角地\",\"250000\"\r\n\"A2\",\"\",\"\"\r\n")))
        << text.toStdString();
}

TEST_F(CsvExportTest, QuotesAreDoubledAndReadBack)
{
    makeData();
    csvio::ExportMunicipalities(choices({4, 9}, false, 101), folder());
    ClsCsvReader reader;
    ASSERT_TRUE(reader.OpenStream(out(QStringLiteral("101_中央区.csv"))));
    const std::vector<ClsCsvReader::Record> records = reader.ReadToEnd();
    ASSERT_GE(records.size(), 4u);
    // Record 0 is the heading, then come A, 中央-1 and 中央-2, so index 3 is the last site. Item
    // counts from 1: Item(1) is the first chosen column, item 4, and Item(2) is item 9.
    EXPECT_EQ(records[3].Item(1), QStringLiteral("中央-2"));
    EXPECT_EQ(records[3].Item(2), QStringLiteral("住\"宅"));
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("102_北区.csv"))));
}

TEST_F(CsvExportTest, NameWithQuoteOrSlashStaysInTheOutputFolder)
{
    for (const char* name : {"中'央区", "中/央\\区", "../上"}) {
        SCOPED_TRACE(name);
        // Both folders go before each name, so the one file and the four lines counted below
        // belong to this name alone. Only the data folder is made again; the export has to create
        // OUT itself.
        QDir(folder()).removeRecursively();
        QDir(path(QStringLiteral("OUT"))).removeRecursively();
        QDir().mkpath(folder());
        makeData(QString::fromUtf8(name));
        EXPECT_EQ(csvio::ExportMunicipalities(choices({4}, false, 101), folder()), csvio::ExportOutcome::Written);
        const QStringList files = QDir(path(QStringLiteral("OUT"))).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1);
        EXPECT_EQ(files[0], csvio::ExportFileName(101, QString::fromUtf8(name)));
        // Four line ends are the heading and three sites. The name in the file name is altered,
        // but the sites must still be looked up by the name as stored.
        EXPECT_FALSE(files[0].contains(u'/'));
        // The sites of that name are found.
        EXPECT_EQ(text::fromCp932(testsupport::readBytes(out(files[0]))).count(QStringLiteral("\r\n")), 4);
    }
    // Each of the seven characters becomes one underscore, so the length of the name does not
    // change.
    EXPECT_EQ(csvio::ExportFileName(101, QStringLiteral("a:b*c?d\"e<f>g|h")),
              QStringLiteral("101_a_b_c_d_e_f_g_h.csv"));
}

TEST_F(CsvExportTest, ItemValuesAndFieldNames)
{
    // Item 1, the prefecture code, comes from the choices and not from a field. The other three
    // numbers give empty text as well instead of failing.
    for (int item : {1, 0, -1, 105}) EXPECT_EQ(csvio::GetItemFieldName(item), QString()) << item;
    EXPECT_EQ(csvio::GetItemFieldName(91), QStringLiteral("率1"));
    EXPECT_EQ(csvio::GetItemFieldName(100), QStringLiteral("率1"));
    EXPECT_EQ(csvio::ExportItemCaption(1), QStringLiteral("県コード"));
    EXPECT_EQ(csvio::ExportItemCaption(104), QStringLiteral("時点修正3_変動率(±)"));
    // Items 91 and 100 read the same field: 91 shows the rate, 100 its distance from 100 with one
    // decimal, so 102.3 gives 2.3 and 97.5 gives -2.5. A stored 0 gives 0.0 and not -100.0, while
    // null gives empty text. Text keeps its outer spaces and line breaks.
    struct Case {
        int item;
        vb::Variant stored;
        const char* text;
    } cases[] = {
        {91, D(102.3), "102.3"},
        {100, D(102.3), "2.3"},
        {100, D(97.5), "-2.5"},
        {100, D(100), "0.0"},
        {91, D(0), "0"},
        {100, D(0), "0.0"},
        {91, vb::Variant::null(), ""},
        {100, vb::Variant::null(), ""},
        {16, D(165.29), "165.29"},
        {5, D(12), "12"},
        {16, D(-3.5), "-3.5"},
        {16, D(0.1 + 0.2), "0.3"},
        {9, T(" 住宅 "), " 住宅 "},
        {93, T("意見\r\n二行"), "意見\r\n二行"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(csvio::ExportValueText(c.item, c.stored), QString::fromUtf8(c.text)) << c.item;
    // Every field is quoted, even an empty one, so a comma inside needs no other care; an inner
    // quote is doubled.
    EXPECT_EQ(csvio::CsvLine({QString(), QStringLiteral("a\"b"), QStringLiteral("c,d")}),
              QStringLiteral("\"\",\"a\"\"b\",\"c,d\"\r\n"));
}

// Numbers keep the text they had: 15 significant digits, and where that form takes
// an exponent the system's own text of the rounded number.
TEST_F(CsvExportTest, NumbersOfEveryMagnitude)
{
    // The edges matter most: 999999999999999 stays plain, but 999999999999999.5 rounds up to
    // 1E+15. Small numbers are written out, 1e-5 as 0.00001, until 1e-11 takes an exponent.
    // 1.234567890123456789e-7 ends after 15 decimals, not after 15 significant digits, and
    // negative zero loses its sign.
    struct Case {
        double v;
        const char* text;
    } cases[] = {
        {0.30000000000000004, "0.3"},
        {1e15, "1E+15"},
        {1e16, "1E+16"},
        {123456789012345678.0, "1.23456789012346E+17"},
        {999999999999999.0, "999999999999999"},
        {999999999999999.5, "1E+15"},
        {-1e16, "-1E+16"},
        {1e-4, "0.0001"},
        {1e-5, "0.00001"},
        {-1.2e-7, "-0.00000012"},
        {1.234567890123456789e-7, "0.000000123456789"},
        {1e-11, "1E-11"},
        {2.0 / 3, "0.666666666666667"},
        {-0.0, "0"},
        {4294967296.0, "4294967296"},
    };
    for (const Case& c : cases) EXPECT_EQ(csvio::ExportValueText(16, D(c.v)), QString::fromUtf8(c.text)) << c.v;
}

// A change item shows its stored rate as the rate's own text would: rates of one to
// four decimals, of 16 and 17 digits and at the rounding's edges.
TEST_F(CsvExportTest, ChangeItemsShowTheStoredRateAsItsTextDoes)
{
    // 100.14999999999999 shows why the text decides: at 15 digits it reads 100.15, so the change
    // is rounded from 0.15 and not from slightly less.
    std::vector<double> rates = {100,
                                 102.3,
                                 97.5,
                                 100.05,
                                 99.95,
                                 100.14999999999999,
                                 97.84999999999999,
                                 0.0001,
                                 1.0 / 3,
                                 100.1 + 0.2,
                                 123456789.12345,
                                 999999999999999.0,
                                 100.000000000000014};
    // The seed is fixed, so a failing rate comes up again on the next run with the same standard
    // library.
    std::mt19937_64 random(20251118);
    std::uniform_int_distribution<long long> digits(1, 99999999999999999);
    std::uniform_int_distribution<int> scale(0, 16);
    // Up to 17 digits divided by a power of ten from 0 to 16 gives rates with more digits than the
    // 15 the text keeps.
    for (int i = 0; i < 5000; ++i) rates.push_back(double(digits(random)) / std::pow(10.0, scale(random)));
    for (double r : rates) {
        // Outside this range the 15-digit form takes an exponent, which this comparison leaves
        // aside.
        if (r < 1e-4 || r >= 1e15) continue;
        // The same rate goes in once as a number and once as its 15-digit text; both must give the
        // same change. The hexfloat output shows the exact double when they differ.
        for (int item : {100, 104})
            ASSERT_EQ(csvio::ExportValueText(item, D(r)),
                      csvio::ExportValueText(item, T(vb::NumberG15(r).toUtf8().constData())))
                << std::hexfloat << r;
    }
}

TEST_F(CsvExportTest, OutcomesAndFailures)
{
    makeTitle({{1, 104, QStringLiteral("西区")}});
    addRows(QStringLiteral("kl_104_h.MDB"), QStringLiteral("主テーブル"), {});
    // No sites and no heading: an empty file and nothing written.
    csvio::ExportChoices c = choices({4});
    c.heading = false;
    EXPECT_EQ(csvio::ExportMunicipalities(c, folder()), csvio::ExportOutcome::Nothing);
    EXPECT_EQ(QFileInfo(out(QStringLiteral("104_西区.csv"))).size(), 0);
    c.heading = true;
    EXPECT_EQ(csvio::ExportMunicipalities(c, folder()), csvio::ExportOutcome::Written);
    EXPECT_EQ(testsupport::readBytes(out(QStringLiteral("104_西区.csv"))),
              text::toCp932(QStringLiteral("\"標準宅地番号(文字20ﾊﾞｲﾄ)\"\r\n")));
    // A municipality that is not listed writes nothing.
    EXPECT_EQ(csvio::ExportMunicipalities(choices({4}, false, 999), folder()), csvio::ExportOutcome::Nothing);

    // A template row without an item number stops at the first site; the heading stays.
    addRows(QStringLiteral("kl_104_h.MDB"), QStringLiteral("主テーブル"), {site(104, "西区", "W", 0, 1)});
    // A fresh request, so nothing set on the earlier one carries over. Its second column has
    // neither an item number nor a caption.
    c = choices({4});
    c.itemTexts << QString();
    c.captions << QString();
    EXPECT_THROW(csvio::ExportMunicipalities(c, folder()), vb::Error);
    // The heading needs only the captions, so it is written, with "" for the second column, before
    // the first site's values ask for the item number. With the table still empty, that point
    // would not be reached.
    EXPECT_EQ(testsupport::readBytes(out(QStringLiteral("104_西区.csv"))),
              text::toCp932(QStringLiteral("\"標準宅地番号(文字20ﾊﾞｲﾄ)\",\"\"\r\n")));
    // The databases were closed: a second run opens them again.
    EXPECT_EQ(csvio::ExportMunicipalities(choices({4}), folder()), csvio::ExportOutcome::Written);
}

}  // namespace

}  // namespace csv_export_test
