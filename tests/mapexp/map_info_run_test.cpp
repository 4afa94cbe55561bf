/*
 * Runs MapInfoRun from end to end: a test writes a source CSV, fills a RunChoices that maps
 * numbered output items to source columns, calls Run() and then checks the status, the record
 * count and the file left on disk. The fixture supplies a code master and a ready set of choices,
 * which tests adjust before constructing the run. Successful runs are judged by the text or bytes
 * of the output, failing ones by the folder staying free of leftovers. The last test needs no run
 * and checks how a mapping cell's text becomes a column number.
 */
#include "mapexp_fixture.h"

#include "mapexp/map_info_run.h"

#include <QDir>
#include <QFileInfo>

namespace map_info_run_test {

namespace {

using namespace mapexp;

// A source of three records: appraiser 123, another appraiser, then a blank line
// and appraiser "00123" with names left for the municipality master.
const char16_t* const kSource =
    u"市区町村,市名,標準地名,緯度,経度,評価員,評価員名,形状,ガス,区域,近接,価格,住居表示,地番\r\n"
    u"401,北九州市,中央-1,33.883,130.875,123,鑑定 花子,ほぼ長方形,有,市街化調整,2,250000,\"中央一丁目1番1号, 北\",\"7\"号地\"\r\n"
    u"403,,南-3,34,131,456,他 評価員,台形,無,市街化,近接,\"1,234\",,\r\n"
    u"\r\n"
    u"402,,北-2,33.9,130.9,00123,,不整形,有 , 都計外 ,3,1200.5,,\r\n";

class MapInfoRunTest : public mapexptest::MapExpTest {
protected:
    void SetUp() override
    {
        MapExpTest::SetUp();
        // Codes 401 and 402 are present but 403 is not, so the second record of kSource has a
        // municipality that no lookup can name.
        makeCodeMaster(3,
                       {{1, 401, QStringLiteral("北九州市"), QStringLiteral("北九州市")},
                        {2, 402, QStringLiteral("八幡東区"), QStringLiteral("八幡東区")}},
                       40);
    }

    RunChoices choices(const QString& source, const QString& output) const
    {
        RunChoices c;
        c.sourcePath = source;
        c.outputPath = output;
        c.eraCode = 2018;
        // The output's year is the sum of the two era values: 2018 + 7 gives the 2025 seen at the
        // start of the records.
        c.eraYear = 7;
        c.prefectureCode = 40;
        c.prefectureName = QStringLiteral("鷹越県");
        c.codeFolder = path(QStringLiteral("CODE"));
        // Names are appended from item 1, so itemNames[0] belongs to item 1, while columns below
        // is indexed by the item number itself.
        for (int i = 1; i <= kItemCount; ++i) c.itemNames << ItemName(i);
        // Each pair is {item, source column}, with columns counted from 1: {57, 4} fills item 57
        // from the latitude, the fourth column of kSource. All 14 source columns are used, and in
        // a different order from the items.
        const std::pair<int, int> mapped[] = {{4, 1},  {9, 2},  {11, 3},  {57, 4},  {58, 5},  {61, 6},  {62, 7},
                                              {18, 8}, {32, 9}, {45, 10}, {36, 11}, {14, 12}, {12, 13}, {13, 14}};
        for (const auto& [item, column] : mapped) c.columns[static_cast<std::size_t>(item)] = column;
        return c;
    }

    static QStringList lines(const QString& file)
    {
        QStringList l = readCp932(file).split(QStringLiteral("\r\n"));
        // A file ending in CRLF splits into one extra empty string, which is dropped here. Only
        // one is removed, so a stray blank line at the end would still be counted. An empty file
        // gives an empty list.
        if (!l.isEmpty() && l.back().isEmpty()) l.removeLast();
        return l;
    }
};

TEST_F(MapInfoRunTest, GoldenFileOfOneAppraiser)
{
    const QString source = writeSource(QStringLiteral("source.csv"), QString::fromUtf16(kSource));
    QDir().mkpath(path(QStringLiteral("out")));
    const QString output = path(QStringLiteral("out/R07SO_400000123.CSV"));
    RunChoices c = choices(source, output);
    // The filter keeps "123" and "00123", which are the same number, and drops 456, hence two
    // records out of three.
    c.limitToAppraiser = true;
    c.appraiserCode = 123;
    MapInfoRun run(c);
    const RunResult result = run.Run();
    EXPECT_EQ(result.status, RunStatus::Written);
    EXPECT_EQ(result.records, 2);
    const QByteArray expected =
        testsupport::readBytes(testsupport::fixturesFolder() + QStringLiteral("/mapexp/R07SO_400000123.CSV"));
    // Two empty arrays would compare equal, so the test stops here if the golden file yields no
    // bytes.
    ASSERT_FALSE(expected.isEmpty());
    // Comparing raw bytes also pins down the encoding and the line endings, which a comparison of
    // decoded text could hide.
    EXPECT_EQ(testsupport::readBytes(output), expected);
    // Nothing else is left in the folder.
    EXPECT_EQ(QDir(path(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("R07SO_400000123.CSV")});
}

TEST_F(MapInfoRunTest, EveryRecordNumberedWithoutGapsOverBlankLines)
{
    const QString source = writeSource(QStringLiteral("source.csv"), QString::fromUtf16(kSource));
    const QString output = path(QStringLiteral("all.CSV"));
    RunChoices c = choices(source, output);
    c.titleLine = false;
    MapInfoRun run(c);
    const RunResult result = run.Run();
    EXPECT_EQ(result.status, RunStatus::Written);
    ASSERT_EQ(result.records, 3);
    const QStringList l = lines(output);
    // Stops the test before l[0] to l[2] are indexed on a shorter list.
    ASSERT_EQ(l.size(), 3);
    EXPECT_TRUE(l[0].startsWith(QStringLiteral("1,2025,\"40\",\"401\",")));
    EXPECT_TRUE(l[1].startsWith(QStringLiteral("2,2025,\"40\",\"403\",")));
    EXPECT_TRUE(l[2].startsWith(QStringLiteral("3,2025,\"40\",\"402\",")));
    // The other appraiser's record, written by hand: no municipality name in the
    // source and none in the master gives empty items 9 and 10; "無" an empty gas
    // item; "近接" is no number, so item 36 is empty; "1,234" is one field and the
    // number 1234; "市街化" gives an empty area class and the code 0.
    EXPECT_EQ(
        l[1],
        QStringLiteral(
            "2,2025,\"40\",\"403\",\"00\",\"000\",\"0\",\"鷹越県\",,,\"南-3\",,,1234,0,0,0,\"台形\",0,0,,,0,0,,,0,,,,"
            ",,,,,,0,,,,0,0,,,,0,,0,0,0,0,0,0,,,9,34,131,0,,456,\"他 評価員\",1"));
}

TEST_F(MapInfoRunTest, AppraiserFilterReadsTheLeadingNumber)
{
    // Rows 1, 2, 5 and 6 start with the number 123 once leading zeros and spaces are passed over.
    // Row 3 holds 12 and row 4 is empty, so both are dropped, and "h" is taken as the header.
    const QString source =
        writeSource(QStringLiteral("source.csv"),
                    QStringLiteral("h\r\n1,00123\r\n2,123abc\r\n3,12\r\n4,\r\n5,0123.0\r\n6, 123 \r\n"));
    RunChoices c;
    c.sourcePath = source;
    c.outputPath = path(QStringLiteral("f.CSV"));
    c.titleLine = false;
    c.columns[4] = 1;
    c.columns[61] = 2;
    c.limitToAppraiser = true;
    c.appraiserCode = 123;
    MapInfoRun run(c);
    EXPECT_EQ(run.Run().records, 4);
    QStringList municipalities;
    // section counts from 0, so this takes the fourth field, the municipality code. It keeps its
    // quotes and is padded to three digits: 1 becomes "001".
    for (const QString& line : lines(c.outputPath)) municipalities << line.section(u',', 3, 3);
    EXPECT_EQ(municipalities, (QStringList{"\"001\"", "\"002\"", "\"005\"", "\"006\""}));
}

TEST_F(MapInfoRunTest, AppraiserNameFromTheCodeMaster)
{
    makeCodeMaster(4, {{1, 123, QStringLiteral("鑑定 太郎  ")}, {2, 7, QStringLiteral("評価 次郎")}}, 40);
    const QString source = writeSource(QStringLiteral("source.csv"), QString::fromUtf16(kSource));
    RunChoices c = choices(source, path(QStringLiteral("names.CSV")));
    c.titleLine = false;
    // The master's name replaces the one in the source instead of filling gaps. Record 2 carries a
    // name in kSource, yet ends up empty because 456 is not in the master. The trailing spaces of
    // the master's name are dropped, and "00123" finds entry 123.
    c.appraiserNameFromCode = true;
    MapInfoRun run(c);
    ASSERT_EQ(run.Run().records, 3);
    const QStringList l = lines(c.outputPath);
    ASSERT_EQ(l.size(), 3);
    EXPECT_TRUE(l[0].endsWith(QStringLiteral(",123,\"鑑定 太郎\",1")));
    EXPECT_TRUE(l[1].endsWith(QStringLiteral(",456,,1")));  // no such appraiser
    EXPECT_TRUE(l[2].endsWith(QStringLiteral(",123,\"鑑定 太郎\",1")));
}

TEST_F(MapInfoRunTest, SourceWithItsHeaderOnly)
{
    const QString source = writeSource(QStringLiteral("header.csv"), QStringLiteral("市区町村,市名\r\n"));
    RunChoices c = choices(source, path(QStringLiteral("t.CSV")));
    MapInfoRun withTitle(c);
    // The title line is written but not counted as a record.
    EXPECT_EQ(withTitle.Run().records, 0);
    const QStringList l = lines(c.outputPath);
    ASSERT_EQ(l.size(), 1);
    EXPECT_TRUE(l[0].startsWith(QStringLiteral("\"ID\",\"対象年 (西暦)\",")));
    EXPECT_TRUE(l[0].endsWith(QStringLiteral(",\"評価員名\",\"フラグ\"")));

    c.titleLine = false;
    c.outputPath = path(QStringLiteral("e.CSV"));
    MapInfoRun without(c);
    const RunResult r = without.Run();
    EXPECT_EQ(r.status, RunStatus::Written);
    EXPECT_EQ(r.records, 0);
    EXPECT_TRUE(QFileInfo::exists(c.outputPath));
    // With neither title nor records the run still counts as Written and leaves a file of zero
    // bytes.
    EXPECT_EQ(QFileInfo(c.outputPath).size(), 0);
}

TEST_F(MapInfoRunTest, SourceThatCannotBeOpenedReadsAsEmpty)
{
    RunChoices c = choices(path(QStringLiteral("missing.csv")), path(QStringLiteral("m.CSV")));
    MapInfoRun run(c);
    const RunResult r = run.Run();
    // A missing source gives the same result as one with only a header: Written, no records and
    // just the title line. The status alone does not tell a caller which it was.
    EXPECT_EQ(r.status, RunStatus::Written);
    EXPECT_EQ(r.records, 0);
    EXPECT_EQ(lines(c.outputPath).size(), 1);
}

TEST_F(MapInfoRunTest, OutputThatCannotBeMadeLeavesNothing)
{
    const QString source = writeSource(QStringLiteral("source.csv"), QString::fromUtf16(kSource));
    // A folder that does not exist.
    RunChoices c = choices(source, path(QStringLiteral("no/such/R07SO_400000123.CSV")));
    MapInfoRun missing(c);
    EXPECT_EQ(missing.Run().status, RunStatus::CannotCreate);
    // The run must not create missing parent folders on its way to failing.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("no"))));

    // A folder standing where the file should go.
    QDir().mkpath(path(QStringLiteral("out/R07SO_400000123.CSV")));
    c.outputPath = path(QStringLiteral("out/R07SO_400000123.CSV"));
    MapInfoRun blocked(c);
    EXPECT_EQ(blocked.Run().status, RunStatus::CannotCreate);
    EXPECT_TRUE(QFileInfo(c.outputPath).isDir());
    // Listing hidden and system files would reveal a leftover temporary file. The blocking folder
    // itself is not listed, because the filter takes files only.
    EXPECT_EQ(QDir(path(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
}

TEST_F(MapInfoRunTest, ASourceThatFailsHalfWayLeavesNoFile)
{
    // The kernel refuses to read this file although it opens.
    const QString unreadable = QStringLiteral("/proc/self/mem");
    QFile probe(unreadable);
    // The test needs a file that opens but yields nothing when read. Where the platform offers
    // none, it is skipped, since the failure could not be provoked.
    if (!probe.open(QIODevice::ReadOnly) || !probe.read(16).isEmpty())
        GTEST_SKIP() << "no file that opens and fails to read";
    probe.close();
    QDir().mkpath(path(QStringLiteral("out")));
    RunChoices c = choices(unreadable, path(QStringLiteral("out/R07SO_400000123.CSV")));
    MapInfoRun run(c);
    // A read error after a successful open is Failed, unlike a source that cannot be opened, which
    // reads as empty.
    EXPECT_EQ(run.Run().status, RunStatus::Failed);
    EXPECT_EQ(QDir(path(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
}

TEST_F(MapInfoRunTest, MoreRecordsThanA16BitCounterHolds)
{
    QString text = QStringLiteral("a,b\r\n");
    const int n = 40000;
    text.reserve(n * 12);
    // Codes cycle from 100 to 899 and so keep three digits. Each line is 7 characters, well within
    // the 12 reserved for it.
    for (int i = 0; i < n; ++i) text += QString::number(100 + i % 800) + QStringLiteral(",x\r\n");
    const QString source = writeSource(QStringLiteral("many.csv"), text);
    RunChoices c;
    c.sourcePath = source;
    c.outputPath = path(QStringLiteral("big.CSV"));
    c.titleLine = false;
    c.columns[4] = 1;
    MapInfoRun run(c);
    const RunResult r = run.Run();
    EXPECT_EQ(r.status, RunStatus::Written);
    EXPECT_EQ(r.records, n);
    const QStringList l = lines(c.outputPath);
    ASSERT_EQ(l.size(), n);
    // Index 32767 holds record 32768, the first number beyond a signed 16-bit counter.
    EXPECT_TRUE(l[32767].startsWith(QStringLiteral("32768,")));
    EXPECT_TRUE(l.back().startsWith(QStringLiteral("40000,")));
}

TEST_F(MapInfoRunTest, MappingCellsNameSourceColumns)
{
    // The leading number counts and is rounded, so "7x" gives 7 and "2.6" gives 3. Text without a
    // leading number, zero and negatives all give 0, which is no real column because columns start
    // at 1.
    const std::pair<const char*, int> cases[] = {{"", 0},   {"0", 0},  {"3", 3},  {" 12 ", 12},
                                                 {"7x", 7}, {"x7", 0}, {"-2", 0}, {"2.6", 3}};
    for (const auto& [text, column] : cases) EXPECT_EQ(SourceColumnOf(QString::fromUtf8(text)), column) << text;
}

}  // namespace

}  // namespace map_info_run_test
