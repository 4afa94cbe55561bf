// The site-record exchange file: the golden file written by hand from the layout,
// the value forms in a round trip, the header and its widths, and the import of
// every width into an existing database.

#include "common/cls_text_file.h"
#include "exchange/exchange_file.h"
#include "exchange_fixture.h"

namespace site_record_file_test {

using namespace exchangetest;
using exchange::Choices;

namespace {

// The fixture ties export and import to one municipality, code 12 and name テスト市, so a test needs
// to give only a database, a file and its choices. Exports go to textPath(), and lineValues()
// splits such a file back into values without going through the importer, which lets a test look
// at what was written apart from what is read back.
class SiteRecordFileTest : public ExchangeTest {
protected:
    QString textPath() const { return path(QStringLiteral("work/012_h.txt")); }

    exchange::SiteExportResult exportTo(const QString& db, const Choices& c)
    {
        // The target folder has to exist before the writer opens the file. mkpath also succeeds
        // when the folder is already there, so a test may export more than once.
        QDir().mkpath(path(QStringLiteral("work")));
        RecordingView view;
        return exchange::WriteSiteRecordFile(db, textPath(), 12, QStringLiteral("テスト市"), c, view);
    }

    // File and database are separate arguments, so the same file can be read into an empty
    // database, into one that already holds sites, or twice into the same one.
    exchange::SiteImportResult importFrom(const QString& file, const QString& db, const Choices& c)
    {
        RecordingView view;
        return exchange::ReadSiteRecordFile(file, db, 12, QStringLiteral("テスト市"), c, view);
    }

    // The values of record line n (1 = the header) of the file, split as the reader splits.
    static QStringList lineValues(const QString& file, int n, const QString& separator = QStringLiteral("|"))
    {
        ClsTextFile f;
        // An unreadable file gives an empty list, and value() on that list gives an empty text, so
        // the caller's comparison fails instead of running past the end.
        if (!f.ReadOpenText(file)) return {};
        for (int i = 1; i < n; ++i) f.FileReadExNonObj(true, separator);
        f.FileReadExNonObj(false, separator);
        QStringList out;
        // COLDATA counts from 1 and the list from 0, so position p of the layout is found at index
        // p-1: position 19 is value(18).
        for (int i = 1; i <= f.ColCnt(); ++i) out << f.COLDATA(i).toText();
        return out;
    }
};

// Compares the export with bytes that were not produced by the exporter, so a mistake shared by
// writer and reader, which a round trip would hide, still shows here.
TEST_F(SiteRecordFileTest, TwoSitesExportByteForByteAsTheHandWrittenGoldenFile)
{
    Site a;
    a.n1 = 1;
    a.n2 = 2;
    // The values cover the forms a number or text can take: whole, fractional, negative, below 1
    // and fifteen digits long, and texts with trailing half-width and full-width blanks, a circled
    // digit and a line break. The flag is stored as a 16-bit integer, not as a double like the
    // numbers.
    a.main = {{QStringLiteral("標準宅地番号№"), vb::Variant(3.0)},
              {QStringLiteral("略称"), vb::Variant(QStringLiteral("駅前①"))},
              {QStringLiteral("整理番号"), vb::Variant(12.0)},
              {QStringLiteral("担当鑑定士№"), vb::Variant(42.0)},
              {QStringLiteral("担当鑑定士"), vb::Variant(QStringLiteral("鑑定 太郎  "))},
              {QStringLiteral("所在地番"), vb::Variant(QStringLiteral("１丁目　"))},
              {QStringLiteral("地積"), vb::Variant(165.5)},
              {QStringLiteral("近隣地域"), vb::Variant(QStringLiteral("住宅地\r\n区域"))},
              {QStringLiteral("道路幅員"), vb::Variant(-3.5)},
              {QStringLiteral("最寄駅ｍ"), vb::Variant(0.5)},
              {QStringLiteral("予備数字"), vb::Variant(123456789012345.0)},
              {QStringLiteral("緯度"), vb::Variant(35.681236)},
              {QStringLiteral("経度"), vb::Variant(139.767125)},
              {QStringLiteral("確定フラグ"), vb::Variant(std::int16_t(1))}};
    // These texts hold the characters that could upset a line of the file: the separator, quotes
    // in the middle of a text, a quote right before the separator, and a tab.
    a.sub =
        std::map<QString, vb::Variant>{{QStringLiteral("街路その他"), vb::Variant(QStringLiteral("A|B"))},
                                       {QStringLiteral("交通その他"), vb::Variant(QStringLiteral("He said \"hi\" ok"))},
                                       {QStringLiteral("環境その他"), vb::Variant(QStringLiteral("x\"|y"))},
                                       {QStringLiteral("行政その他"), vb::Variant(QStringLiteral("tab\there"))},
                                       // The wave dash of Linux input is the full-width tilde of code page 932.
                                       {QStringLiteral("対象その他特記"), vb::Variant(QStringLiteral("約1㎞〜Ⅰ"))}};
    Site b;  // its key alone, and no sub-table row
    b.n1 = 2;
    // Site 2 is handed over before site 1-2. The order of the lines is fixed by the golden file
    // alone, so a change in how the export sorts shows as a difference in bytes.
    addSites(siteDb(), {b, a});

    const auto r = exportTo(siteDb(), allData());
    ASSERT_EQ(r.outcome, exchange::Outcome::Done);
    EXPECT_EQ(r.written, 2);
    // Site a holds texts that cannot be written exactly as stored, so it is named by kind and key,
    // 1-2. Site b has nothing but its key and must not appear.
    EXPECT_EQ(r.alteredSites, QStringList{QStringLiteral("住宅1-2")});
    const QByteArray golden =
        testsupport::readBytes(testsupport::fixturesFolder() + QStringLiteral("/exchange/012_h.txt"));
    // An empty golden array would equal an empty export, so the test stops here if the fixture
    // could not be read.
    ASSERT_FALSE(golden.isEmpty());
    const QByteArray written = testsupport::readBytes(textPath());
    EXPECT_EQ(written.size(), golden.size());
    // Comparing to a single bool keeps the failure output to the hex of the written bytes, which
    // can be set against the golden file.
    EXPECT_TRUE(written == golden) << written.toHex().toStdString();
}

// Nine sites are exported, their numbers are checked in the text itself, and the file is then
// imported into a second database whose rows are compared with the expected values. Checking in
// between tells a writing error from a reading error.
TEST_F(SiteRecordFileTest, ValuesComeBackThroughExportAndImport)
{
    struct Case {
        const char16_t* stored;
        const char16_t* back;
    };
    // A separator inside a text is harmless because the text is quoted, but a quote followed by
    // the separator would read as the end of the text. That is why x"|y comes back with a
    // full-width quote, while the quotes in the middle of a sentence stay as they are.
    const std::vector<Case> texts = {
        {u"abc   ", u"abc"},                   // trailing half-width blanks go
        {u"abc　", u"abc　"},                  // a trailing full-width blank stays
        {u"  lead", u"  lead"},                // leading blanks stay
        {u"a\r\nb\rc\nd\te", u"abcde"},        // line breaks and tabs go
        {u"a|b", u"a|b"},                      // the separator inside a text
        {u"say \"x\" now", u"say \"x\" now"},  // a quote not before the separator
        {u"x\"|y", u"x＂|y"},                  // before the separator: full-width
        {u"", u""},
        {u"①～㎞Ⅰ", u"①～㎞Ⅰ"},
    };
    const std::vector<std::pair<double, const char*>> numbers = {
        {12.0, "12"}, {-3.5, "-3.5"}, {0.5, "0.5"}, {123456789012345.0, "123456789012345"}, {0.0, "0"}};
    std::vector<Site> sites;
    // The longer list sets the number of sites: nine texts and five numbers give nine sites, of
    // which the first five carry both.
    for (std::size_t i = 0; i < std::max(texts.size(), numbers.size()); ++i) {
        Site s;
        // Keys run from 1 in step with the index, so site i can be found again both by its line in
        // the file and by its row in the database.
        s.n1 = static_cast<double>(i + 1);
        if (i < texts.size()) {
            s.main[QStringLiteral("略称")] = vb::Variant(QString::fromUtf16(texts[i].stored));
            // The same text goes into a main-table and a sub-table column, so both ways through
            // the export and import are held to the same rules.
            s.sub = std::map<QString, vb::Variant>{
                {QStringLiteral("標準その他"), vb::Variant(QString::fromUtf16(texts[i].stored))}};
        }
        if (i < numbers.size()) s.main[QStringLiteral("地積")] = vb::Variant(numbers[i].first);
        sites.push_back(s);
    }
    addSites(siteDb(), sites);
    ASSERT_EQ(exportTo(siteDb(), allData()).outcome, exchange::Outcome::Done);

    for (std::size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(lineValues(textPath(), static_cast<int>(i) + 2).value(18), QString::fromLatin1(numbers[i].second))
            << i;

    const QString other = path(QStringLiteral("other/kl_012_h.MDB"));
    // Just the folder is made here. No site is added to the second database, so each row found in
    // it later comes from the import.
    QDir().mkpath(path(QStringLiteral("other")));
    const auto r = importFrom(textPath(), other, allData());
    ASSERT_EQ(r.outcome, exchange::Outcome::Done);
    EXPECT_EQ(r.stored, static_cast<int>(sites.size()));
    for (std::size_t i = 0; i < sites.size(); ++i) {
        const auto main = row(other, QStringLiteral("主テーブル"), QStringLiteral("住宅"), sites[i].n1, 0);
        const auto sub = row(other, QStringLiteral("サブテーブル"), QStringLiteral("住宅"), sites[i].n1, 0);
        // A missing row comes back empty, and at() on it would throw. The assertion ends the test
        // with the site's index instead.
        ASSERT_FALSE(main.empty()) << i;
        ASSERT_FALSE(sub.empty()) << i;
        if (i < texts.size()) {
            EXPECT_EQ(main.at(QStringLiteral("略称")).toText(), QString::fromUtf16(texts[i].back)) << i;
            EXPECT_EQ(sub.at(QStringLiteral("標準その他")).toText(), QString::fromUtf16(texts[i].back)) << i;
        } else {
            EXPECT_EQ(sub.at(QStringLiteral("標準その他")).toText(), QString()) << i;  // no sub row: empty texts
        }
        if (i < numbers.size()) {
            // Exact equality is right for these doubles: 0.5 and -3.5 are exact in binary, and
            // 123456789012345 lies below 2^53, so no digit may be lost on the way through the
            // text.
            EXPECT_EQ(main.at(QStringLiteral("地積")).numberValue(), numbers[i].first) << i;
        }
    }
}

TEST_F(SiteRecordFileTest, HeaderTagGivesWidthAndCount)
{
    // An error of 0 means the line was accepted. 6 and 13 are the Visual Basic numbers for
    // overflow and type mismatch.
    struct Case {
        QStringList line;
        int width;
        int count;
        long error;
    };
    // A known tag sets the width and the second value is the count; without one the width is 139
    // and the first value itself is taken as the count. So "vq2027" is tried as a number and gives
    // 13. The count is rounded before it is judged: 1.5 becomes 2 and -0.4 becomes 0, which is
    // accepted, while -5 is refused although it fits in 16 bits. 32768 is one above the 16-bit
    // maximum of 32767.
    const std::vector<Case> cases = {
        {{QStringLiteral("VQ2027"), QStringLiteral("152")}, 163, 152, 0},
        {{QStringLiteral("H27"), QStringLiteral("5")}, 163, 5, 0},
        {{QStringLiteral("H24"), QStringLiteral("7")}, 160, 7, 0},
        {{QStringLiteral("2")}, 139, 2, 0},       // no tag: the count alone
        {{QStringLiteral("VQ2027")}, 163, 0, 0},  // no count: nothing to read
        {{QStringLiteral("VQ2027"), QStringLiteral("1.5")}, 163, 2, 0},
        {{QStringLiteral("vq2027"), QStringLiteral("3")}, 139, 0, 13},     // the tag counts letter case
        {{QStringLiteral("XYZ")}, 139, 0, 13},                             // garbage: no count
        {{QStringLiteral("VQ2027"), QStringLiteral("32768")}, 163, 0, 6},  // beyond 16 bits
        {{QStringLiteral("VQ2027"), QStringLiteral("-5")}, 163, 0, 6},     // a negative count is refused
        {{QStringLiteral("-1")}, 139, 0, 6},
        {{QStringLiteral("VQ2027"), QStringLiteral("1e22")}, 163, 0, 6},
        {{QStringLiteral("VQ2027"), QStringLiteral("-0.4")}, 163, 0, 0},  // rounds to 0: nothing to read
    };
    for (const Case& c : cases) {
        const exchange::SiteHeader h = exchange::ReadSiteHeader(c.line);
        EXPECT_EQ(h.width, c.width) << c.line.join(u'|').toStdString();
        EXPECT_EQ(h.count, c.count) << c.line.join(u'|').toStdString();
        EXPECT_EQ(h.error, c.error) << c.line.join(u'|').toStdString();
    }
}

TEST_F(SiteRecordFileTest, HeaderLineOfAnExportCountsItsSites)
{
    // The sites differ in nothing but their number, which is enough for 152 separate keys.
    std::vector<Site> sites(152);
    for (std::size_t i = 0; i < sites.size(); ++i) sites[i].n1 = static_cast<double>(i + 1);
    addSites(siteDb(), sites);
    ASSERT_EQ(exportTo(siteDb(), allData()).written, 152);
    // The check is on raw bytes, so it also fixes the form of the line: the tag in quotes, the
    // count without them, and CR LF at the end.
    EXPECT_TRUE(testsupport::readBytes(textPath()).startsWith("\"VQ2027\"|152\r\n"));
}

// With own data chosen, the header must hold the count after filtering. Four sites are stored and
// two match, so a count taken from the whole table would give 4 and make an importer report
// missing lines.
TEST_F(SiteRecordFileTest, OwnDataHeaderCountsTheLinesWritten)
{
    Site mine;
    mine.main = {{QStringLiteral("担当鑑定士№"), vb::Variant(42.0)},
                 {QStringLiteral("担当鑑定士"), vb::Variant(QStringLiteral("山田  "))}};
    // The appraiser's number is the same 42 here and only the name differs, so this site shows
    // that the number alone does not make it own data.
    Site other = mine;
    other.n1 = 2;
    other.main[QStringLiteral("担当鑑定士")] = vb::Variant(QStringLiteral("ＹＡＭＡＤＡ"));
    Site wide = mine;
    wide.n1 = 3;
    // Blanks at the end of the stored name do not count in the comparison, so this site is
    // exported together with the first.
    wide.main[QStringLiteral("担当鑑定士")] = vb::Variant(QStringLiteral("山田 "));
    Site none;
    none.n1 = 4;
    addSites(siteDb(), {mine, other, wide, none});
    Choices c = allData();
    c.ownDataOnly = true;
    c.appraiserNumber = 42;
    c.appraiserName = QStringLiteral("山田");
    const auto r = exportTo(siteDb(), c);
    EXPECT_EQ(r.written, 2);
    EXPECT_TRUE(testsupport::readBytes(textPath()).startsWith("\"VQ2027\"|2\r\n"));
    EXPECT_EQ(lineValues(textPath(), 2).value(4), QStringLiteral("1"));
    EXPECT_EQ(lineValues(textPath(), 3).value(4), QStringLiteral("3"));

    c.appraiserName = QStringLiteral("佐藤");
    // Clears the boxes recorded so far, because the whole list of prompts is compared below and
    // must hold nothing but the message of this export.
    ui::script::reset();
    EXPECT_EQ(exportTo(siteDb(), c).outcome, exchange::Outcome::NotWritten);
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral("テスト市 の標準宅地調書で佐藤 鑑定士のデータは有りませんでした。")});
}

// ---- import by width ----

TEST_F(SiteRecordFileTest, H24RecordsKeepCoordinatesAndFlagOfAnExistingSite)
{
    Site s;
    s.main = {{QStringLiteral("緯度"), vb::Variant(35.5)},
              {QStringLiteral("経度"), vb::Variant(139.5)},
              {QStringLiteral("確定フラグ"), vb::Variant(std::int16_t(1))},
              {QStringLiteral("略称"), vb::Variant(QStringLiteral("旧"))}};
    // An empty map asks for a sub-table row without texts; leaving the member unset would give the
    // site no such row.
    s.sub = std::map<QString, vb::Variant>{};
    addSites(siteDb(), {s});
    auto v = keyValues(QStringLiteral("住宅"), 1, 0, 160);
    // Position 7 is 略称. Changing it proves that the existing row really was updated, so the kept
    // coordinates are not just the result of a record passed over.
    v[7] = QStringLiteral("新");
    Site added;
    auto w = keyValues(QStringLiteral("住宅"), 2, 0, 160);
    const QString file = path(QStringLiteral("in/012_h.txt"));
    ASSERT_TRUE(writeText(file, {QStringLiteral("\"H24\",2"), recordLine(v, 160, u','), recordLine(w, 160, u',')}));
    Choices c = allData();
    // Both tests that read comma-separated files switch this choice off; the files separated by |
    // are read with it as allData() sets it.
    c.currentLayout = false;
    const auto r = importFrom(file, siteDb(), c);
    ASSERT_EQ(r.outcome, exchange::Outcome::Done);
    EXPECT_EQ(r.width, 160);
    const auto kept = row(siteDb(), QStringLiteral("主テーブル"), QStringLiteral("住宅"), 1, 0);
    EXPECT_EQ(kept.at(QStringLiteral("略称")).toText(), QStringLiteral("新"));
    EXPECT_EQ(kept.at(QStringLiteral("緯度")).numberValue(), 35.5);
    EXPECT_EQ(kept.at(QStringLiteral("経度")).numberValue(), 139.5);
    EXPECT_EQ(kept.at(QStringLiteral("確定フラグ")).numberValue(), 1);
    const auto fresh = row(siteDb(), QStringLiteral("主テーブル"), QStringLiteral("住宅"), 2, 0);
    EXPECT_TRUE(fresh.at(QStringLiteral("緯度")).isNull());
    EXPECT_TRUE(fresh.at(QStringLiteral("確定フラグ")).isNull());
}

// A full record repeats key values further on, such as the municipality's name in position 141. A
// 139-position record ends before that, so its sub-table row has to take the key from the start of
// the line.
TEST_F(SiteRecordFileTest, UntaggedRecordsKeySubTableFromTheFirstPositions)
{
    auto v = keyValues(QStringLiteral("住宅"), 1, 0, 139);
    v[36] = QStringLiteral("街路の話");
    v[125] = QStringLiteral("特記");
    // Another kind and a key of 3-4 make a wrongly built sub-table key visible, which a second
    // site of 住宅 with branch 0 might not.
    auto w = keyValues(QStringLiteral("商業"), 3, 4, 139);
    w[54] = QStringLiteral("交通の話");
    const QString file = path(QStringLiteral("in/012_h.txt"));
    ASSERT_TRUE(writeText(file, {QStringLiteral("2"), recordLine(v, 139, u','), recordLine(w, 139, u',')}));
    Choices c = allData();
    c.currentLayout = false;
    const auto r = importFrom(file, siteDb(), c);
    ASSERT_EQ(r.outcome, exchange::Outcome::Done);
    EXPECT_EQ(r.width, 139);
    EXPECT_EQ(r.stored, 2);
    const auto s1 = row(siteDb(), QStringLiteral("サブテーブル"), QStringLiteral("住宅"), 1, 0);
    ASSERT_FALSE(s1.empty());
    EXPECT_EQ(s1.at(QStringLiteral("街路その他")).toText(), QStringLiteral("街路の話"));
    EXPECT_EQ(s1.at(QStringLiteral("対象その他特記")).toText(), QStringLiteral("特記"));
    const auto s2 = row(siteDb(), QStringLiteral("サブテーブル"), QStringLiteral("商業"), 3, 4);
    ASSERT_FALSE(s2.empty());
    EXPECT_EQ(s2.at(QStringLiteral("交通その他")).toText(), QStringLiteral("交通の話"));
    // Positions 146-163 do not exist: a new site has the database's defaults there.
    const auto m1 = row(siteDb(), QStringLiteral("主テーブル"), QStringLiteral("住宅"), 1, 0);
    EXPECT_EQ(m1.at(QStringLiteral("特例的容積率")).numberValue(), 0);
    EXPECT_TRUE(m1.at(QStringLiteral("緯度")).isNull());
}

// These two columns are not part of the record. An import over site 1 must keep its -1 and 7,
// while the new site 2 gets 0 for the one and null for the other.
TEST_F(SiteRecordFileTest, EnteredFlagAndAddressNumberAreNeverTouched)
{
    Site s;
    s.main = {{QStringLiteral("入力済"), vb::Variant(-1.0)}, {QStringLiteral("住居表示№"), vb::Variant(7.0)}};
    addSites(siteDb(), {s});
    const QString file = path(QStringLiteral("in/012_h.txt"));
    ASSERT_TRUE(
        writeText(file, {QStringLiteral("\"VQ2027\"|2"), recordLine(keyValues(QStringLiteral("住宅"), 1, 0, 163), 163),
                         recordLine(keyValues(QStringLiteral("住宅"), 2, 0, 163), 163)}));
    ASSERT_EQ(importFrom(file, siteDb(), allData()).stored, 2);
    const auto edited = row(siteDb(), QStringLiteral("主テーブル"), QStringLiteral("住宅"), 1, 0);
    EXPECT_EQ(edited.at(QStringLiteral("入力済")).numberValue(), -1);
    EXPECT_EQ(edited.at(QStringLiteral("住居表示№")).numberValue(), 7);
    const auto added = row(siteDb(), QStringLiteral("主テーブル"), QStringLiteral("住宅"), 2, 0);
    EXPECT_EQ(added.at(QStringLiteral("入力済")).numberValue(), 0);
    EXPECT_TRUE(added.at(QStringLiteral("住居表示№")).isNull());
}

TEST_F(SiteRecordFileTest, SecondImportOfTheSameFileChangesNothing)
{
    // A record whose 市区町村 differs from the window's name is stored under its own
    // key; the same key finds it again on the second import.
    auto v = keyValues(QStringLiteral("住宅"), 1, 0, 163);
    v[2] = QStringLiteral("旧テスト市");
    // Positions 2 and 141 hold the same name, the one for the main table and the other for the
    // sub-table. They are changed together so that both rows end up under the same key.
    v[141] = QStringLiteral("旧テスト市");
    v[19] = QStringLiteral("100.25");
    v[36] = QStringLiteral("街路");
    auto w = keyValues(QStringLiteral("住宅"), 2, 0, 163);
    w[163] = QStringLiteral("1");
    const QString file = path(QStringLiteral("in/012_h.txt"));
    ASSERT_TRUE(writeText(file, {QStringLiteral("\"VQ2027\"|2"), recordLine(v, 163), recordLine(w, 163)}));
    // The differing name does not turn the record away: its code in position 1 is still 12, so
    // both records are stored.
    ASSERT_EQ(importFrom(file, siteDb(), allData()).stored, 2);
    const auto first =
        row(siteDb(), QStringLiteral("主テーブル"), QStringLiteral("住宅"), 1, 0, 12, QStringLiteral("旧テスト市"));
    const auto firstSub =
        row(siteDb(), QStringLiteral("サブテーブル"), QStringLiteral("住宅"), 1, 0, 12, QStringLiteral("旧テスト市"));
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(firstSub.empty());

    // Forgets the boxes of the first import, so the check that none was shown speaks for the
    // second import alone.
    ui::script::reset();
    const auto again = importFrom(file, siteDb(), allData());
    EXPECT_EQ(again.outcome, exchange::Outcome::Done);
    EXPECT_TRUE(ui::script::shown().empty());
    // Two rows per table after two imports mean the second one found the rows by key and did not
    // add them again.
    EXPECT_EQ(rowCount(siteDb(), QStringLiteral("主テーブル")), 2);
    EXPECT_EQ(rowCount(siteDb(), QStringLiteral("サブテーブル")), 2);
    // The whole row is compared with the one read after the first import, so a column that drifts
    // on being rewritten is caught even if no test names it.
    EXPECT_EQ(
        row(siteDb(), QStringLiteral("主テーブル"), QStringLiteral("住宅"), 1, 0, 12, QStringLiteral("旧テスト市")),
        first);
    EXPECT_EQ(
        row(siteDb(), QStringLiteral("サブテーブル"), QStringLiteral("住宅"), 1, 0, 12, QStringLiteral("旧テスト市")),
        firstSub);
    EXPECT_EQ(row(siteDb(), QStringLiteral("主テーブル"), QStringLiteral("住宅"), 2, 0)
                  .at(QStringLiteral("確定フラグ"))
                  .numberValue(),
              1);
}

TEST_F(SiteRecordFileTest, OtherMunicipalityAndMissingLinesAreCountedAndReported)
{
    auto v = keyValues(QStringLiteral("住宅"), 1, 0, 163);
    auto other = keyValues(QStringLiteral("住宅"), 2, 0, 163);
    // Position 1 is the municipality's code. With 13 the record belongs elsewhere and is counted
    // but not stored, unlike a record that differs only in name.
    other[1] = QStringLiteral("13");
    const QString file = path(QStringLiteral("in/012_h.txt"));
    ASSERT_TRUE(writeText(file, {QStringLiteral("\"VQ2027\"|5"), recordLine(v, 163), recordLine(other, 163)}));
    const auto r = importFrom(file, siteDb(), allData());
    EXPECT_EQ(r.outcome, exchange::Outcome::Done);
    EXPECT_EQ(r.stored, 1);
    EXPECT_EQ(r.otherMunicipality, 1);
    // The shortfall is counted against the lines found, not against those stored: 5 announced less
    // 2 present is 3, although just one record went into the database.
    EXPECT_EQ(r.shortfall, 3);
    EXPECT_EQ(rowCount(siteDb(), QStringLiteral("主テーブル")), 1);
    // Both findings, the foreign record and the missing lines, have to come in a single box.
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_TRUE(ui::script::prompts()[0].contains(QStringLiteral("異なる 1 件")));
    EXPECT_TRUE(ui::script::prompts()[0].contains(QStringLiteral("5 件に対して、3 件分")));
}

// The import filters by the same rule as the export: number and name must both match, blanks at
// the end of the name aside. Both records carry 42, so the name decides.
TEST_F(SiteRecordFileTest, OwnDataImportTakesOnlyTheAppraisersSites)
{
    auto v = keyValues(QStringLiteral("住宅"), 1, 0, 163);
    v[13] = QStringLiteral("42");
    v[14] = QStringLiteral("山田  ");
    auto w = keyValues(QStringLiteral("住宅"), 2, 0, 163);
    w[13] = QStringLiteral("42");
    w[14] = QStringLiteral("佐藤");
    const QString file = path(QStringLiteral("in/012_h.txt"));
    ASSERT_TRUE(writeText(file, {QStringLiteral("\"VQ2027\"|2"), recordLine(v, 163), recordLine(w, 163)}));
    Choices c = allData();
    c.ownDataOnly = true;
    c.appraiserNumber = 42;
    c.appraiserName = QStringLiteral("山田");
    const auto r = importFrom(file, siteDb(), c);
    EXPECT_EQ(r.stored, 1);
    EXPECT_EQ(r.otherAppraiser, 1);
    EXPECT_FALSE(row(siteDb(), QStringLiteral("主テーブル"), QStringLiteral("住宅"), 1, 0).empty());
    EXPECT_TRUE(row(siteDb(), QStringLiteral("主テーブル"), QStringLiteral("住宅"), 2, 0).empty());
}

// A value the database refuses is the record's own fault: it is said once, naming
// the file, the record and what is wrong, and not tried again. OK goes on without
// the record; Cancel ends the file with nothing of it kept, which the box says.
TEST_F(SiteRecordFileTest, ARefusedValueIsSaidOnceAndOKGoesOnWithoutTheRecord)
{
    // The faulty record stands between two good ones, and none uses key 1 of the site already
    // stored. One record is therefore read before the box appears, and one is left to show that
    // reading goes on.
    auto v = keyValues(QStringLiteral("住宅"), 2, 0, 163);
    auto bad = keyValues(QStringLiteral("住宅"), 3, 0, 163);
    auto after = keyValues(QStringLiteral("住宅"), 4, 0, 163);
    const QString file = path(QStringLiteral("in/012_h.txt"));
    // Position 19 (地積, a number) left empty.
    QStringList parts = recordLine(bad, 163).split(u'|');
    // The position is emptied, not removed: joining puts every separator back, so the record keeps
    // its full width and the fault is the value alone.
    parts[18] = QString();
    ASSERT_TRUE(writeText(
        file, {QStringLiteral("\"VQ2027\"|3"), recordLine(v, 163), parts.join(u'|'), recordLine(after, 163)}));
    // The row count includes the site stored beforehand: OK leaves 1 + 2 = 3 rows, Cancel leaves
    // just the 1.
    struct Case {
        int answer;
        exchange::Outcome outcome;
        long rows;
    };
    for (const Case& c :
         {Case{ui::vbOK, exchange::Outcome::Done, 3}, Case{ui::vbCancel, exchange::Outcome::Interrupted, 1}}) {
        SCOPED_TRACE(c.answer);
        // Each answer starts from a new database; otherwise the rows stored after OK would still
        // be there when Cancel is checked.
        QFile::remove(siteDb());
        addSites(siteDb(), {Site{}});
        ui::script::reset();
        // The answer has to be set before the import, since the box is asked while the file is
        // being read.
        ui::script::answer(c.answer);
        const auto r = importFrom(file, siteDb(), allData());
        EXPECT_EQ(r.outcome, c.outcome);
        const auto& shown = ui::script::shown();
        ASSERT_GE(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, QStringLiteral("オープンエラー"));
        EXPECT_TRUE(shown[0].prompt.startsWith(
            QStringLiteral("エラー番号 3421が発生しました。\r\n012_h.txt の 2 件目の記録（住宅3-0）：")))
            << shown[0].prompt.toStdString();
        // The start and the end of the message are fixed, and the description of the fault between
        // them is left open. The 1 件 is the record read before the faulty one.
        EXPECT_TRUE(shown[0].prompt.endsWith(QStringLiteral(
            "この記録を読み飛ばして継続しますか？\r\n（［ｷｬﾝｾﾙ］で中断すると、このファイルから読み込んだ 1 件も取り消されます。）")))
            << shown[0].prompt.toStdString();
        // A second box with this title would mean the same record had been tried again.
        for (size_t i = 1; i < shown.size(); ++i) EXPECT_NE(shown[i].title, QStringLiteral("オープンエラー"));
        EXPECT_EQ(rowCount(siteDb(), QStringLiteral("主テーブル")), c.rows);
        if (c.answer == ui::vbOK) {
            EXPECT_EQ(r.skipped, 1);
            EXPECT_EQ(r.stored, 2);
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown[1].prompt,
                      QStringLiteral(
                          "「テスト市」の標準宅地調書：\n1 件の記録を読み飛ばしました（読み込んだ記録は 2 件です）。"));
        } else {
            // The whole file is undone, as the box said.
            EXPECT_EQ(rowCount(siteDb(), QStringLiteral("サブテーブル")), 0);
        }
    }
}

// A first line that does not read is said once, naming the file and what is wrong;
// the file is not read, and no second try is offered: it would read the same.
TEST_F(SiteRecordFileTest, ANegativeHeaderCountIsSaidOnceAndTheFileIsNotRead)
{
    addSites(siteDb(), {Site{}});
    const QString file = path(QStringLiteral("in/012_h.txt"));
    // The record under the header is a good one, so nothing but the refused count can keep it out
    // of the database.
    ASSERT_TRUE(writeText(
        file, {QStringLiteral("\"VQ2027\"|-5"), recordLine(keyValues(QStringLiteral("住宅"), 2, 0, 163), 163)}));
    ui::script::answer(ui::vbOK);
    const auto r = importFrom(file, siteDb(), allData());
    EXPECT_EQ(r.outcome, exchange::Outcome::Failed);
    ASSERT_EQ(ui::script::shown().size(), 1u);
    // The box says what is wrong with the file, not only the error's number.
    EXPECT_EQ(
        ui::script::shown()[0].prompt,
        QStringLiteral(
            "エラー番号 6が発生しました。\r\n012_h.txt：1行目の件数が「-5」と負の数になっています。"
            "ファイルが壊れているため読み込めません。\r\n\r\n「テスト市」の標準宅地調書は読み込みませんでした。"));
    // The low four bits hold the set of buttons, so the mask drops the icon and other flags. OK
    // alone means no retry is offered.
    EXPECT_EQ(ui::script::shown()[0].buttons & 0xF, ui::vbOKOnly);
    EXPECT_EQ(rowCount(siteDb(), QStringLiteral("主テーブル")), 1);
}

}  // namespace

}  // namespace site_record_file_test
