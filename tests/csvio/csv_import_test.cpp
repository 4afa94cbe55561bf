/*
 * Runs small CSV texts through the importer and checks the database files it leaves, along with
 * the conversion rules it calls on the way. The shared fixture builds a title database and two
 * code masters; a test maps item numbers to CSV columns, writes the text to a source file, imports
 * it and reads the site and memo tables back. Tests that look at refused lines, unreadable numbers
 * or unnamed codes build their own importer, because those lists are read from it after the
 * import. Several tests import more than once into the same folder, so what an earlier import left
 * behind matters unless the test removes the file first.
 */
#include "csvio_fixture.h"

#include "csvio/csv_import.h"
#include "platform/vb/error.h"

#include <initializer_list>
#include <optional>
#include <utility>

namespace csv_import_test {

using csviotest::Row;

namespace {

// Holds what the tests share: the masters, a short way to write a column mapping, one call for a
// whole import, and readers for the two kinds of file. The readers return rows that the tests
// address by position, so expectations follow the order in which rows come back.
class CsvImportTest : public csviotest::CsvTest {
protected:
    void SetUp() override
    {
        CsvTest::SetUp();
        // Site records depend on this: with kl_01.MDB gone, as one test below arranges, each
        // record brings a message and no site file appears.
        makeTitle();
        // Master 3 names the municipalities. 100 is included because a 0 in the CSV becomes 100,
        // and 105 because a typed 5 becomes 105; 130 is left out, which the test of unnamed codes
        // relies on.
        makeCodeMaster(
            3,
            {{1, 101, QStringLiteral("中央区")}, {2, 105, QStringLiteral("東区")}, {3, 100, QStringLiteral("本庁")}});
        // Master 4 names the appraisers. The code 99 must stay absent, since a test expects an
        // empty name for it.
        makeCodeMaster(4, {{1, 7, QStringLiteral("甲野 一郎")}, {2, 8, QStringLiteral("乙山 二郎")}});
    }

    // Items and the CSV columns (from 1) that feed them.
    static csvio::ImportChoices choices(std::initializer_list<std::pair<int, int>> assigned, bool fromCsv = true,
                                        double typed = 0, int appraiser = 0)
    {
        // With fromCsv the municipality is read from item 1 of each record; otherwise the typed
        // number serves for all of them and item 1 can stay unmapped.
        csvio::ImportChoices c;
        c.municipalityFromCsv = fromCsv;
        c.typedMunicipality = typed;
        c.prefectureCode = 13;
        c.appraiserOption = appraiser;
        // The item number is itself the index into the columns, while the column is stored
        // counting from 0: the pair {3, 2} puts 1 at index 3. Items not listed keep the value a
        // new ImportChoices gives them.
        for (const auto& [item, column] : assigned) c.columns[static_cast<std::size_t>(item)] = column - 1;
        return c;
    }

    // Imports one text and returns how many records were imported, leaving out refused and skipped
    // ones. Exceptions pass through to the test. The importer ends with the call, so a test that
    // needs its lists has to build one itself.
    int run(const csvio::ImportChoices& c, const QString& csv, bool header, int fieldCount)
    {
        csvio::CsvImporter importer(c, folder(), 1, path(QStringLiteral("CODE")));
        return csvio::ImportCsvFile(writeSource(QStringLiteral("in.csv"), csv), header, fieldCount, importer);
    }

    // Reads the main table of a site file, by default that of municipality 101, which most records
    // here belong to.
    std::vector<Row> sites(const char* name = "kl_101_h.MDB")
    {
        return rows(file(QString::fromUtf8(name)), QStringLiteral("主テーブル"));
    }
    std::vector<Row> memos(const char* name = "kl_101_m.MDB")
    {
        return rows(file(QString::fromUtf8(name)), QStringLiteral("主テーブル"));
    }
};

// The run: the header option, records of another width, a quoted line break, the count.
TEST_F(CsvImportTest, RunCountsTheRecordsItHandsOn)
{
    // With three fields expected, A2 has two and A3 has four, so both are passed over without an
    // error. The line break inside the quotes belongs to A1's cell and doesn't end its record,
    // which leaves A1 and A4 for a count of 2.
    const QString csv = QStringLiteral(
        "市区町村,番号,所在\r\n"
        "101,A1,\"一丁目\r\n二番\"\r\n"
        "101,A2\r\n"
        "101,A3,三丁目,余り\r\n"
        "101,A4,四丁目\r\n");
    EXPECT_EQ(run(choices({{1, 1}, {3, 2}, {12, 3}}), csv, true, 3), 2);
    const std::vector<Row> written = sites();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(text(written[0], "標準宅地番号"), QStringLiteral("A1"));
    EXPECT_EQ(text(written[0], "所在地番"), QStringLiteral("一丁目\r\n二番"));
    EXPECT_EQ(text(written[1], "標準宅地番号"), QStringLiteral("A4"));
    // Neither the heading nor a skipped record may turn into municipality 0, which would be filed
    // under 100.
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("kl_100_h.MDB"))));
    // The heading imported as a record: its municipality "市区町村" is no number, and
    // the run is refused on that line before anything is written.
    QFile::remove(file(QStringLiteral("kl_101_h.MDB")));
    // ADD_FAILURE only records the failure and doesn't throw, so an import that wrongly succeeds
    // still goes on to the file checks after the catch.
    try {
        run(choices({{1, 1}, {3, 2}, {12, 3}}), csv, false, 3);
        ADD_FAILURE() << "the heading was imported";
    } catch (const csvio::RecordRefused& refused) {
        // Lines count from 1 and include the heading, so the first line of the file is reported as
        // 1.
        EXPECT_EQ(refused.Line(), 1);
        EXPECT_EQ(refused.Value(), QStringLiteral("市区町村"));
    }
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("kl_101_h.MDB"))));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("kl_100_h.MDB"))));
    // A file of the heading alone.
    EXPECT_EQ(run(choices({{1, 1}, {3, 2}}), QStringLiteral("市区町村,番号,所在\r\n"), true, 3), 0);
}

TEST_F(CsvImportTest, QuotingErrorAnywhereStopsBeforeTheFirstWrite)
{
    // The two good records come first on purpose: if records were written as they were read, 101
    // would already have its files when the stray x after the closing quote is reached.
    const QString csv = QStringLiteral("101,A1\r\n101,A2\r\n101,\"A3\"x\r\n");
    try {
        run(choices({{1, 1}, {3, 2}}), csv, false, 2);
        ADD_FAILURE() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), 5);
    }
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("kl_101_h.MDB"))));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("kl_101_m.MDB"))));
}

TEST_F(CsvImportTest, AFailingRecordLeavesTheFilesAsTheyWere)
{
    // A1 exists beforehand with the old short name, and the first CSV record would change it. That
    // makes a partly kept run visible: either the name would be new or A2 would stand as a second
    // row.
    addRows(QStringLiteral("kl_101_h.MDB"), QStringLiteral("主テーブル"),
            {{{QStringLiteral("市区町村№"), vb::Variant(101.0)},
              {QStringLiteral("市区町村"), vb::Variant(QStringLiteral("中央区"))},
              {QStringLiteral("標準宅地番号"), vb::Variant(QStringLiteral("A1"))},
              {QStringLiteral("略称"), vb::Variant(QStringLiteral("旧"))}}});
    // The third record's name is longer than its field holds.
    const QString csv =
        QStringLiteral("101,A1,新\r\n101,A2,新\r\n101,A3,") + QString(256, u'x') + QStringLiteral("\r\n");
    EXPECT_THROW(run(choices({{1, 1}, {3, 2}, {6, 3}}), csv, false, 3), vb::Error);
    const std::vector<Row> kept = sites();
    // One row shows that A2, a valid record ahead of the failing one, wasn't kept either.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(text(kept[0], "略称"), QStringLiteral("旧"));
    // The memo-price file the run made for its first records goes with the run.
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("kl_101_m.MDB"))));
}

TEST_F(CsvImportTest, MunicipalityNumberAndFiles)
{
    // The number is rounded with halves going to the even neighbour, then 100 is added if the
    // result is below 100. So 2.5 gives 2 and 102, 3.5 gives 4 and 104, 100.5 gives 100 and stays,
    // and -100 gives 0. This function doesn't refuse anything; the range check on CSV cells is
    // tested separately below.
    struct Case {
        double in;
        double out;
    } numbers[] = {{5, 105}, {0, 100}, {2.5, 102}, {3.5, 104}, {100.5, 100}, {201, 201}, {-100, 0}};
    for (const Case& c : numbers) EXPECT_EQ(csvio::MunicipalityNumberOf(c.in), c.out) << c.in;

    // Typed 5: every record into kl_105_h and kl_105_m, keyed 105 東区.
    EXPECT_EQ(run(choices({{3, 1}}, false, 5), QStringLiteral("A1\r\nA2"), false, 1), 2);
    // The site file and the memo file must carry the same key, so both go through the same checks.
    for (const std::vector<Row>& written : {sites("kl_105_h.MDB"), memos("kl_105_m.MDB")}) {
        ASSERT_EQ(written.size(), 2u);
        EXPECT_EQ(number(written[0], "市区町村№"), 105);
        EXPECT_EQ(text(written[0], "市区町村"), QStringLiteral("東区"));
    }
    // From the CSV: a 0 is municipality 100; an empty cell names no municipality and
    // the record is refused, never put into 100.
    EXPECT_EQ(run(choices({{1, 1}, {3, 2}}), QStringLiteral("0,B0\r\n"), false, 2), 1);
    ASSERT_EQ(sites("kl_100_h.MDB").size(), 1u);
    EXPECT_EQ(text(sites("kl_100_h.MDB")[0], "市区町村"), QStringLiteral("本庁"));
    // The record is refused but the import goes on and returns 0, unlike a cell with an unusable
    // number, which stops the whole run with an exception.
    EXPECT_EQ(run(choices({{1, 1}, {3, 2}}), QStringLiteral(",B1\r\n"), false, 2), 0);
    // The counts are still those of B0, so the empty cell wasn't read as a 0.
    EXPECT_EQ(sites("kl_100_h.MDB").size(), 1u);
    EXPECT_EQ(memos("kl_100_m.MDB").size(), 1u);
}

TEST_F(CsvImportTest, CodeWithoutMasterNameIsKeyedEmptyAndReported)
{
    // Built here and not through run(), because the set of unnamed municipalities is read from the
    // importer afterwards.
    csvio::CsvImporter importer(choices({{1, 1}, {3, 2}}), folder(), 1, path(QStringLiteral("CODE")));
    EXPECT_EQ(csvio::ImportCsvFile(
                  writeSource(QStringLiteral("in.csv"), QStringLiteral("130,A\r\n101,B\r\n130,C\r\n30,D\r\n")), false,
                  2, importer),
              4);
    // The codes are collected after conversion and without repeats: 130 twice and 30, which
    // becomes 130, give one entry, while 101 has a name and isn't listed.
    EXPECT_EQ(importer.UnnamedMunicipalities(), (std::set<double>{130}));
    const std::vector<Row> written = sites("kl_130_h.MDB");
    // A missing name doesn't hold a record back; A, C and D all go into the file of 130, keyed
    // with an empty name.
    ASSERT_EQ(written.size(), 3u);
    for (const Row& r : written) EXPECT_EQ(text(r, "市区町村"), QString());
}

TEST_F(CsvImportTest, UsageClassRule)
{
    // After trimming, その他 becomes 他. Other texts are cut to a width of four, where a full-width
    // character takes two and a half-width one takes one: 住宅地 keeps two characters, and A住宅 stops
    // at A住 because 1 + 2 + 2 would exceed four.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"その他", "他"},   {" その他 ", "他"}, {"住宅地", "住宅"}, {"", ""},
                 {"ABCDEF", "ABCD"}, {"A住宅", "A住"},   {"ｼｮｳｷﾞｮｳ", "ｼｮｳｷ"}};
    for (const Case& c : cases)
        EXPECT_EQ(csvio::UsageClassOf(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // Checks that the import applies the same rule to item 8 and doesn't store the cell as it
    // stands.
    run(choices({{1, 1}, {3, 2}, {8, 3}}), QStringLiteral("101,A,その他\r\n101,B,住宅地\r\n"), false, 3);
    EXPECT_EQ(text(sites()[0], "用途区分"), QStringLiteral("他"));
    EXPECT_EQ(text(sites()[1], "用途区分"), QStringLiteral("住宅"));
}

// Standard site: 58 区分, 59 最小, 60 最大, 61 高低差 in columns 3 to 6.
TEST_F(CsvImportTest, LevelDifferenceRule)
{
    // An assigned minimum or maximum decides the kind: 等高 if the assigned values are 0, 高低差
    // otherwise. The difference is then A if it is exactly 低, and D if A is something else, such
    // as " 高" with its blank. With neither assigned, A and D are stored as trimmed texts. A low or
    // high of -1 means that the field must be null, which is not the same as 0.
    struct Case {
        const char* what;
        std::initializer_list<std::pair<int, int>> items;
        const char* values;  // columns 3 to 6
        const char* kind;
        const char* difference;
        double low, high;
    } cases[] = {
        {"min 0.5, max unassigned", {{59, 4}}, "x,0.5,9,y", "高低差", "", 0.5, -1},
        {"min 0 and max 0", {{59, 4}, {60, 5}}, "x,0,0,y", "等高", "", 0, 0},
        {"min with A 低 wins over D", {{58, 3}, {59, 4}, {61, 6}}, "低,1,9,やや高", "高低差", "低", 1, -1},
        {"A 高低差 with min: D", {{58, 3}, {59, 4}, {61, 6}}, "高低差,0,9,やや高", "等高", "やや高", 0, -1},
        {"A with blanks is no 高", {{58, 3}, {60, 5}, {61, 6}}, " 高,0,2,D", "高低差", "D", -1, 2},
        {"neither: A and D as texts", {{58, 3}, {61, 6}}, " 高 ,0,2, D ", "高", "D", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new file, because all of them write site A and the next import would
        // otherwise update the row of the case before.
        QFile::remove(file(QStringLiteral("kl_101_h.MDB")));
        std::initializer_list<std::pair<int, int>> base = {{1, 1}, {3, 2}};
        csvio::ImportChoices ch = choices(base);
        for (const auto& [item, column] : c.items) {
            ch.columns[static_cast<std::size_t>(item)] = column - 1;
            // The subject site reads the same columns through items 68–71.
            ch.columns[static_cast<std::size_t>(item + 10)] = column - 1;
        }
        // The case supplies four cells after 101 and A, which makes the six fields that the import
        // is told to expect. A case with another number of values would be skipped as a record of
        // the wrong width.
        run(ch, QStringLiteral("101,A,") + QString::fromUtf8(c.values) + QStringLiteral("\r\n"), false, 6);
        const Row r = sites()[0];
        // The field names differ only in this prefix, so one set of expectations covers the
        // standard site and the subject site.
        for (const char* prefix : {"標準", "対象"}) {
            const QByteArray p(prefix);
            EXPECT_EQ(text(r, p + "高低差区分"), QString::fromUtf8(c.kind)) << prefix;
            EXPECT_EQ(text(r, p + "高低差"), QString::fromUtf8(c.difference)) << prefix;
            if (c.low >= 0) {
                EXPECT_EQ(number(r, p + "高低差１"), c.low) << prefix;
            } else EXPECT_TRUE(isNull(r, p + "高低差１")) << prefix;
            if (c.high >= 0) {
                EXPECT_EQ(number(r, p + "高低差２"), c.high) << prefix;
            } else EXPECT_TRUE(isNull(r, p + "高低差２")) << prefix;
        }
    }
}

// Item 10 in column 3, item 11 in column 4.
TEST_F(CsvImportTest, AppraiserOptions)
{
    // Option 0 takes number and name from the row. Option 1 takes the number from the row and
    // looks the name up in master 4. Option 2 ignores the row: it gives 7 with a name that differs
    // from the one master 4 has for 7, so a lookup there would fail this case.
    struct Case {
        int option;
        double number;
        const char* name;
    } cases[] = {{0, 8, "CSVの名"}, {1, 8, "乙山 二郎"}, {2, 7, "鑑定 太郎"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        QFile::remove(file(QStringLiteral("kl_101_h.MDB")));
        run(choices({{1, 1}, {3, 2}, {10, 3}, {11, 4}}, true, 0, c.option), QStringLiteral("101,A,8,CSVの名\r\n"),
            false, 4);
        const Row r = sites()[0];
        EXPECT_EQ(number(r, "担当鑑定士№"), c.number);
        EXPECT_EQ(text(r, "担当鑑定士"), QString::fromUtf8(c.name));
    }
    // A code the appraiser master lacks gives an empty name.
    QFile::remove(file(QStringLiteral("kl_101_h.MDB")));
    // The name column isn't mapped here, so an empty name shows that a failed lookup neither stops
    // the record nor keeps an earlier name.
    run(choices({{1, 1}, {3, 2}, {10, 3}}, true, 0, 1), QStringLiteral("101,A,99\r\n"), false, 3);
    EXPECT_EQ(text(sites()[0], "担当鑑定士"), QString());
}

TEST_F(CsvImportTest, FieldsNumbersCoordinatesAndAnExistingRecord)
{
    // This row is there to be updated. It has a value the import must keep (住居表示) and values it
    // must reset (整理番号 and 確定フラグ), though none of the three is mapped.
    addRows(QStringLiteral("kl_101_h.MDB"), QStringLiteral("主テーブル"),
            {{{QStringLiteral("市区町村№"), vb::Variant(101.0)},
              {QStringLiteral("市区町村"), vb::Variant(QStringLiteral("中央区"))},
              {QStringLiteral("標準宅地番号"), vb::Variant(QStringLiteral("A"))},
              {QStringLiteral("標準宅地番号１"), vb::Variant(3.0)},
              {QStringLiteral("住居表示"), vb::Variant(QStringLiteral("残る"))},
              {QStringLiteral("整理番号"), vb::Variant(12.0)},
              {QStringLiteral("確定フラグ"), vb::Variant(std::int16_t{1})}}});
    // Items: 1, 3, 4, 6 略称, 15 地積, 25 街路その他, 84 緯度, 85 経度, 104, 105.
    const QString csv = QStringLiteral(
        "101, A ,3,\" 略 \",\"1,234.5\",沿道,35.1,139.1,128520000,503640000\r\n"
        "101,B,0,x,abc,,35.1,139.1,,\r\n");
    EXPECT_EQ(run(choices({{1, 1}, {3, 2}, {4, 3}, {6, 4}, {15, 5}, {25, 6}, {84, 7}, {85, 8}, {104, 9}, {105, 10}}),
                  csv, false, 10),
              2);
    const std::vector<Row> written = sites();
    // Two rows, not three: " A " is trimmed before the search and finds the existing A.
    ASSERT_EQ(written.size(), 2u);
    const Row& a = written[0];
    EXPECT_EQ(text(a, "標準宅地番号"), QStringLiteral("A"));
    EXPECT_EQ(text(a, "略称"), QStringLiteral("略"));
    // The quotes keep the comma inside the cell, and the number is read with its thousands
    // separator as 1234.5.
    EXPECT_EQ(number(a, "地積"), 1234.5);
    // Items 104 and 105 hold milliseconds of arc and win over the degrees of items 84 and 85 when
    // filled: 128520000 / 3600000 = 35.7 replaces 35.1, and 503640000 / 3600000 = 139.9 replaces
    // 139.1.
    EXPECT_DOUBLE_EQ(number(a, "緯度"), 35.7);
    EXPECT_DOUBLE_EQ(number(a, "経度"), 139.9);
    EXPECT_EQ(text(a, "住居表示"), QStringLiteral("残る"));
    EXPECT_EQ(number(a, "整理番号"), 0);  // unassigned: 0
    EXPECT_EQ(number(a, "確定フラグ"), 0);
    EXPECT_EQ(number(a, "標準宅地番号№"), 0);
    const Row& b = written[1];
    // abc can't be read as a number and is stored as 0; the record itself is still imported.
    EXPECT_EQ(number(b, "地積"), 0);
    // Empty milliseconds leave the degrees the same row gave.
    EXPECT_DOUBLE_EQ(number(b, "緯度"), 35.1);
    EXPECT_DOUBLE_EQ(number(b, "経度"), 139.1);
    const std::vector<Row> sub = rows(file(QStringLiteral("kl_101_h.MDB")), QStringLiteral("サブテーブル"));
    // Each site has its row in サブテーブル, including B, whose cell for it is empty.
    ASSERT_EQ(sub.size(), 2u);
    EXPECT_EQ(text(sub[0], "街路その他"), QStringLiteral("沿道"));
    EXPECT_EQ(text(sub[1], "街路その他"), QString());
}

// Items 86 A, 87 B, 88 C, 89 D, 90 A/B(%), 99 A/B(±), 101 時点修正1(±), 92 意見.
TEST_F(CsvImportTest, MemoPriceRules)
{
    // The ratio is A / B in percent with one decimal: 250 / 200 gives 125 and 1 / 3 gives 33.3. A
    // value in item 90 takes its place, and item 99 goes before both as a change from 100, so -2.5
    // gives 97.5. With item 99 mapped alone and empty, the change counts as 0 and the ratio is
    // 100.
    struct Case {
        const char* what;
        std::initializer_list<std::pair<int, int>> items;
        const char* values;
        double ratio1;
    } cases[] = {
        {"A 250, B 200", {{86, 3}, {87, 4}}, "250,200,,", 125.0},
        {"rounded half up", {{86, 3}, {87, 4}}, "1,3,,", 33.3},
        {"item 90 replaces", {{86, 3}, {87, 4}, {90, 5}}, "250,200,130,", 130},
        {"item 99 replaces both", {{86, 3}, {87, 4}, {90, 5}, {99, 6}}, "250,200,130,-2.5", 97.5},
        {"item 99 empty", {{99, 6}}, ",,,", 100},
        {"thousands separators", {{86, 3}, {87, 4}}, "\"1,250\",\"1,000\",,", 125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this a ratio from the case before could remain in the row and hide one that
        // wasn't written.
        QFile::remove(file(QStringLiteral("kl_101_m.MDB")));
        csvio::ImportChoices ch = choices({{1, 1}, {3, 2}});
        for (const auto& [item, column] : c.items) ch.columns[static_cast<std::size_t>(item)] = column - 1;
        run(ch, QStringLiteral("101,A,") + QString::fromUtf8(c.values) + QStringLiteral("\r\n"), false, 6);
        ASSERT_EQ(memos().size(), 1u);
        EXPECT_DOUBLE_EQ(number(memos()[0], "率1"), c.ratio1);
    }
    // An empty price on an existing record writes 0 and keeps the old ratio.
    csvio::ImportChoices ch = choices({{1, 1}, {3, 2}, {86, 3}, {87, 4}, {92, 5}, {101, 6}});
    // This builds on the file of the loop's last case, where site A has the ratio 125 from 1250 /
    // 1000. Moving that case or adding another after it changes what is expected below.
    run(ch, QStringLiteral("101,A,,200, 意見 ,1.5\r\n"), false, 6);
    const Row r = memos()[0];
    EXPECT_EQ(number(r, "今回標準価格A"), 0);
    EXPECT_EQ(number(r, "前回標準価格B"), 200);
    // With A empty no new ratio is worked out, so 125 remains although B has changed from 1000 to
    // 200.
    EXPECT_DOUBLE_EQ(number(r, "率1"), 125);
    EXPECT_EQ(text(r, "代表不動産鑑定士意見"), QStringLiteral("意見"));
    // Item 101 is a change as well and is stored as a rate: 100 + 1.5.
    EXPECT_DOUBLE_EQ(number(r, "時点修正1変動率"), 101.5);
    EXPECT_TRUE(isNull(r, "率2"));
}

// What a run refuses or cannot read is named, line by line; an empty cell never
// overwrites a rate another column of the same row gave.
// Items: 1 municipality, 3 site, 15 地積, 86 A, 87 B, 90 A/B(%), 99 A/B(±).
TEST_F(CsvImportTest, RefusedLinesTextsInNumberFieldsAndRatesFedTwice)
{
    const QString csv = QStringLiteral(
        "市区町村,番号,地積,A,B,AB%,AB±\r\n"
        "101,A,120,500000,400000,,\r\n"  // line 2: the rate the prices give stays
        ",B,100,,,,\r\n"                 // line 3: no municipality: refused
        "101,C,abc,１２万,,105,\r\n"     // line 4: two texts that are no numbers
        "101,D,80,,,,3\r\n"              // line 5: the change alone
        "101,E,90,,,,\r\n");             // line 6: both empty
    csvio::CsvImporter importer(choices({{1, 1}, {3, 2}, {15, 3}, {86, 4}, {87, 5}, {90, 6}, {99, 7}}), folder(), 1,
                                path(QStringLiteral("CODE")));
    // Five data lines less the refused one. Cells that aren't numbers don't cost a record its
    // place in the count.
    EXPECT_EQ(csvio::ImportCsvFile(writeSource(QStringLiteral("in.csv"), csv), true, 7, importer), 4);
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("kl_100_h.MDB"))));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("kl_100_m.MDB"))));
    EXPECT_EQ(importer.RefusedLines(), std::vector<int>{3});
    const std::vector<csvio::NotANumber>& bad = importer.NotNumbers();
    ASSERT_EQ(bad.size(), 2u);
    EXPECT_EQ(bad[0].line, 4);
    EXPECT_EQ(bad[0].item, QStringLiteral("地積"));
    EXPECT_EQ(bad[0].text, QStringLiteral("abc"));
    EXPECT_EQ(bad[1].line, 4);
    // The item is named by its caption in the import window, not by the field 今回標準価格A that it is
    // written to.
    EXPECT_EQ(bad[1].item, QStringLiteral("標準価格_今回(Ａ)"));
    EXPECT_EQ(bad[1].text, QStringLiteral("１２万"));
    const QString notes = csvio::ImportNotesText(importer);
    EXPECT_TRUE(notes.contains(QStringLiteral("3行目"))) << notes.toStdString();
    EXPECT_TRUE(notes.contains(QStringLiteral("4行目　地積：「abc」"))) << notes.toStdString();
    EXPECT_TRUE(notes.contains(QStringLiteral("4行目　標準価格_今回(Ａ)：「１２万」"))) << notes.toStdString();

    const std::vector<Row> site = sites();
    // A, C, D and E are stored; B, without a municipality, has no row here and no file of its own.
    ASSERT_EQ(site.size(), 4u);
    EXPECT_EQ(number(site[1], "地積"), 0);  // C: letters stored as 0, and named
    struct Expected {
        const char* site;
        double rate;
    };
    const std::vector<Row> memo = memos();
    ASSERT_EQ(memo.size(), 4u);
    // A: 500000 / 400000 gives 125, and the empty cells of items 90 and 99 leave it alone. C: no
    // ratio comes from the prices, so item 90 gives 105. D: 100 + 3. E: nothing is filled, and the
    // empty change counts as 0, giving 100.
    const Expected expected[] = {{"A", 125}, {"C", 105}, {"D", 103}, {"E", 100}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].site);
        EXPECT_EQ(text(memo[i], "標準宅地番号"), QString::fromUtf8(expected[i].site));
        EXPECT_DOUBLE_EQ(number(memo[i], "率1"), expected[i].rate);
    }

    // A clean run names nothing.
    csvio::CsvImporter clean(choices({{1, 1}, {3, 2}}), folder(), 1, path(QStringLiteral("CODE")));
    // A separate importer is used so that the lines noted in the first import can't show up in
    // these notes.
    csvio::ImportCsvFile(writeSource(QStringLiteral("clean.csv"), QStringLiteral("101,F\r\n")), false, 2, clean);
    EXPECT_EQ(csvio::ImportNotesText(clean), QString());
}

// A file that quotes every cell ends its lines with the two quotes of an empty cell:
// that cell is empty, as everywhere else in the line. It neither overwrites the rate
// the (%) column gave nor is named as a text that is not a number.
// Items: 1 municipality, 3 site, 90 A/B(%), 99 A/B(±).
TEST_F(CsvImportTest, AnEmptyQuotedLastCellIsEmpty)
{
    csvio::CsvImporter importer(choices({{1, 1}, {3, 2}, {90, 3}, {99, 4}}), folder(), 1, path(QStringLiteral("CODE")));
    // Both records end in an empty quoted cell, once at a line break with more to follow and once
    // at the end of the file. The first has 104.5 in the (%) column, which an empty change must
    // not reset to 100.
    const QString csv = QStringLiteral("\"101\",\"A\",\"104.5\",\"\"\r\n\"101\",\"B\",\"\",\"\"\r\n");
    EXPECT_EQ(csvio::ImportCsvFile(writeSource(QStringLiteral("quoted.csv"), csv), false, 4, importer), 2);
    EXPECT_TRUE(importer.NotNumbers().empty());
    EXPECT_EQ(csvio::ImportNotesText(importer), QString());
    const std::vector<Row> memo = memos();
    ASSERT_EQ(memo.size(), 2u);
    EXPECT_DOUBLE_EQ(number(memo[0], "率1"), 104.5);
    EXPECT_DOUBLE_EQ(number(memo[1], "率1"), 100);  // both empty: the change 0, as in an unquoted file
}

// The notes list at most twenty lines of each kind and count the rest, so that the
// box stands whole on the screen.
TEST_F(CsvImportTest, LongNotesListTwentyLinesAndCountTheRest)
{
    QString csv;
    for (int i = 1; i <= 25; ++i) csv += QStringLiteral(",R%1,1\r\n101,S%1,x%1\r\n").arg(i);
    csvio::CsvImporter importer(choices({{1, 1}, {3, 2}, {15, 3}}), folder(), 1, path(QStringLiteral("CODE")));
    EXPECT_EQ(csvio::ImportCsvFile(writeSource(QStringLiteral("many.csv"), csv), false, 3, importer), 25);
    // The importer keeps all 25 entries of each kind; only the text made from them is shortened.
    EXPECT_EQ(importer.RefusedLines().size(), 25u);
    EXPECT_EQ(importer.NotNumbers().size(), 25u);
    const QString notes = csvio::ImportNotesText(importer);
    EXPECT_TRUE(notes.contains(QStringLiteral("39行目、ほか5行"))) << notes.toStdString();
    EXPECT_FALSE(notes.contains(QStringLiteral("41行目"))) << notes.toStdString();
    EXPECT_TRUE(notes.contains(QStringLiteral("40行目　地積：「x20」\r\nほか5件"))) << notes.toStdString();
    EXPECT_FALSE(notes.contains(QStringLiteral("x21"))) << notes.toStdString();
    // Bounds the height of the box: the unreadable numbers take a line each, while the refused
    // lines have to share theirs.
    EXPECT_LE(notes.count(QStringLiteral("\r\n")), 25);
}

TEST_F(CsvImportTest, EveryRecordLeavesAMemoRecord)
{
    run(choices({{1, 1}, {3, 2}}), QStringLiteral("101,A\r\n101,B\r\n"), false, 2);
    const std::vector<Row> written = memos();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(text(written[1], "標準宅地番号"), QStringLiteral("B"));
    // A price item that isn't mapped leaves the field null in a new record, whereas a mapped but
    // empty cell writes 0, as the price rules test shows.
    EXPECT_TRUE(isNull(written[1], "今回標準価格A"));
}

TEST_F(CsvImportTest, MissingTitleDatabaseSkipsTheSiteRecordWithAMessagePerRecord)
{
    QFile::remove(file(QStringLiteral("kl_01.MDB")));
    run(choices({{1, 1}, {3, 2}}), QStringLiteral("101,A\r\n101,B\r\n"), false, 2);
    // Exactly two prompts for two records: the message isn't held back after the first, and the
    // import doesn't stop at it.
    EXPECT_EQ(ui::script::prompts(), (std::vector<QString>(2, QStringLiteral("初期設定を先に行ってください！"))));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("kl_101_h.MDB"))));
}

TEST_F(CsvImportTest, SourceColumnOfAMappingCell)
{
    // Turns a typed column, counted from 1, into an index counted from 0, with -1 for no column.
    // Blanks around the number and text after it are ignored, so 5a is column 5 and index 4; 2.5
    // counts as column 2; empty, 0 and negative entries all give -1.
    struct Case {
        const char* in;
        int out;
    } cases[] = {{"", -1}, {"0", -1}, {" 3 ", 2}, {"1", 0}, {"2.5", 1}, {"5a", 4}, {"-2", -1}};
    for (const Case& c : cases) EXPECT_EQ(csvio::SourceIndexOf(QString::fromUtf8(c.in)), c.out) << c.in;
    EXPECT_EQ(csvio::ImportItemCaption(1), QStringLiteral("市区町村番号"));
    EXPECT_EQ(csvio::ImportItemCaption(99), QStringLiteral("Ａ／Ｂ(±)"));
    EXPECT_EQ(csvio::ImportItemCaption(105), QStringLiteral("東京都フォーマット経度"));
    // A number past the last item gives an empty caption and no error.
    EXPECT_EQ(csvio::ImportItemCaption(106), QString());
}

TEST_F(CsvImportTest, AMunicipalityNumberThatIsNoWholeNumberInRangeRefusesTheRunWithItsLine)
{
    // The cell has to be checked before conversion, because MunicipalityNumberOf would turn
    // several of these into plausible codes: -12 into 88, -0.4 into 100 and 101.5 into 102. 1000
    // is the first whole number above the range.
    struct Case {
        const char* number;
        int line;
    } cases[] = {{"1e300", 4}, {"99999999999", 4}, {"1000", 4},  {"-9223372036854775808", 4},
                 {"-101", 4},  {"-12", 4},         {"-100", 4},  {"-0.6", 4},
                 {"-0.4", 4},  {"0.4", 4},         {"101.5", 4}, {"12ab", 4},
                 {"十二", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // Line 2 holds a line break inside quotes: the bad record stands on line 4.
        const QString csv =
            QStringLiteral("101,A1\r\n101,\"A\r\n2\"\r\n") + QString::fromUtf8(c.number) + QStringLiteral(",A3\r\n");
        // Keeps a copy of the exception beyond the catch, so a run that wasn't refused fails at
        // the ASSERT below before anything is read from it.
        std::optional<csvio::RecordRefused> refused;
        try {
            run(choices({{1, 1}, {3, 2}}), csv, false, 2);
        } catch (const csvio::RecordRefused& r) {
            refused = r;
        }
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(refused->Line(), c.line);
        // The value is reported as it was typed, not as the number read from it, so the message
        // matches what the user sees in the file.
        EXPECT_EQ(refused->Value(), QString::fromUtf8(c.number));
        EXPECT_EQ(refused->Text(), QStringLiteral("CSVファイルの%1行目の市区町村番号「%2」は取り込めません。\r\n"
                                                  "市区町村番号は0～999の整数で指定してください。\r\n\r\n"
                                                  "取込は行いませんでした。")
                                       .arg(c.line)
                                       .arg(QString::fromUtf8(c.number)));
        // Nothing of the run is kept, not even the files its earlier records would
        // have made, and no file is named after the number.
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("kl_101_h.MDB"))));
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("kl_101_m.MDB"))));
        // Looks at every kl_ file in the folder, since a wrongly converted number could have made
        // a file under a name that no single check would think of. kl_01.MDB is the title database
        // from SetUp.
        const QStringList files = QDir(folder()).entryList(QStringList{QStringLiteral("kl_*")}, QDir::Files);
        for (const QString& f : files)
            EXPECT_TRUE(f.startsWith(QStringLiteral("kl_101_")) || f == QStringLiteral("kl_01.MDB")) << f.toStdString();
    }
    // The edges still import.
    EXPECT_EQ(run(choices({{1, 1}, {3, 2}}), QStringLiteral("999,B\r\n0,C\r\n\" 12.0 \",D\r\n"), false, 2), 3);
    EXPECT_EQ(sites("kl_999_h.MDB").size(), 1u);
    EXPECT_EQ(sites("kl_100_h.MDB").size(), 1u);
    // The blanks are trimmed and 12.0 counts as a whole number, so the record goes to 12 + 100 =
    // 112.
    EXPECT_EQ(sites("kl_112_h.MDB").size(), 1u);
}

}  // namespace

}  // namespace csv_import_test
