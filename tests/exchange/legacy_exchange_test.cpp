// The readers and runs of the earlier exchange window: the site-record file's form
// taken from its tag and read value by value, the memo prices of either form, the
// twenty study-point rows, counts beyond 16 bits, and the mail bundle.

#include "exchange/exchange_runs.h"
#include "exchange/memo_kind_exchange.h"
#include "exchange/old_site_import.h"
#include "exchange_fixture.h"

#include <QProcess>

namespace legacy_exchange_test {

using namespace exchangetest;
using exchange::Choices;
using exchange::RunEnd;
using exchange::old_layout::Edition;

namespace {

// Fixture for the earlier window's tests. It supplies the request, the comma-separated site line
// and the small databases they start from. Municipality 12 with sites 住宅 1-0 and 住宅 2-0 recurs
// throughout, so the file lines, the seeded rows and the lookups have to keep naming the same
// keys.
class LegacyExchangeTest : public ExchangeTest {
protected:
    // The place stays empty where a test calls a reader directly or uses a bundle on the desktop;
    // a run over a folder must be given one. Tests change the returned copy, so a change does not
    // reach another test.
    static Choices legacy(const QString& place = QString())
    {
        Choices c;
        c.municipalities = {{12, QStringLiteral("テスト市"), true}};
        // Index 0 stands for the site records; tests that also want memo prices set index 1
        // themselves.
        c.kinds[0] = true;
        c.ownDataOnly = false;
        c.currentLayout = false;
        c.legacy = true;
        // Prefecture and appraiser number are shorter than their places in a bundle's name, so the
        // padding shows: 5 becomes 05 and 123 becomes 00123.
        c.prefectureCode = 5;
        c.appraiserNumber = 123;
        // The slash is deliberate: it cannot stand in a file name, and the bundle test expects it
        // to become an underscore.
        c.appraiserName = QStringLiteral("佐藤/一郎");
        c.place = place;
        return c;
    }

    // A record of the site in the comma layout, width values, with further values.
    static QString siteLine(int n1, int width, std::map<int, QString> more = {})
    {
        auto v = keyValues(QStringLiteral("住宅"), n1, 0, width);
        // The overrides go by zero-based position in the record, so a caller must keep its
        // positions below the width it asks for.
        for (auto& [k, value] : more) v[k] = value;
        return recordLine(v, width, u',');
    }

    // Seeds the memo database with rows for sites 1 and 2. Only two of the six correction fields
    // are filled, 時点修正1価格 with price1 and 時点修正3変動率 with 1.5, so a later import that touches either
    // field shows up as a changed value.
    static void memoDbWithCorrections(double price1)
    {
        const QString file = exchange::MunicipalityDatabasePath(12, Kind::m);
        jet::DatabasePtr slot;
        kelst::CreateMemoPriceDatabase(1, file, slot, QStringLiteral("kl_012_m.MDB"));
        auto db = jet::OpenDatabase(file);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (double n1 : {1.0, 2.0}) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("市区町村№"), vb::Variant(12.0));
            rs->SetValue(QStringLiteral("市区町村"), vb::Variant(QStringLiteral("テスト市")));
            rs->SetValue(QStringLiteral("標準宅地番号"), vb::Variant(QStringLiteral("住宅")));
            rs->SetValue(QStringLiteral("標準宅地番号１"), vb::Variant(n1));
            rs->SetValue(QStringLiteral("標準宅地番号２"), vb::Variant(0.0));
            rs->SetValue(QStringLiteral("時点修正1価格"), vb::Variant(price1));
            rs->SetValue(QStringLiteral("時点修正3変動率"), vb::Variant(1.5));
            rs->Update();
        }
        // The recordset is let go before its database is closed, and the file is closed before a
        // reader under test opens it.
        rs.reset();
        db->Close();
    }

    // Looks up by the same key that memoDbWithCorrections writes, so n1 is 1 or 2 in these tests.
    static std::map<QString, vb::Variant> memoRow(double n1)
    {
        return row(exchange::MunicipalityDatabasePath(12, Kind::m), QStringLiteral("主テーブル"),
                   QStringLiteral("住宅"), n1, 0);
    }

    // The two sites differ only in n1. A memo or study-point reader is handed this site file along
    // with the exchange file, so the sites its records name are present before it runs.
    static void addTwoSites()
    {
        Site a, b;
        b.n1 = 2;
        a.sub = b.sub = std::map<QString, vb::Variant>{};
        addSites(siteDb(12), {a, b});
    }
};

// The tag decides the width and the window's form; an untagged file leaves the
// form alone and counts from its first value; an unknown tag is refused.
TEST_F(LegacyExchangeTest, FormDetectionFollowsTheTag)
{
    // The list forms is what the view should have been told: one entry for a known tag, none where
    // the file has no tag or is refused.
    struct Case {
        QString line1;
        int width;
        std::vector<Edition> forms;
        bool stored;
    };
    // The count 2 follows the tag where there is one and otherwise stands first. The last case has
    // a well-formed count and records of a readable width, so its refusal can come only from the
    // tag.
    const std::vector<Case> cases = {
        {QStringLiteral("\"H27\",2"), 163, {Edition::H27}, true},
        {QStringLiteral("\"H24\",2"), 160, {Edition::H24}, true},
        {QStringLiteral("2"), 139, {}, true},
        {QStringLiteral("\"H25\",2"), 139, {}, false},
    };
    const QString file = path(QStringLiteral("in/012_h.txt"));
    for (const Case& c : cases) {
        // Each case starts from a fresh site file with one known site; rows left by the case
        // before would otherwise falsify the counts and the kept values.
        QFile::remove(siteDb(12));
        Site existing;
        // These two fields are missing from the narrower forms. Their starting values differ from
        // the imported 36.25 and 800, which tells a kept value from a written one.
        existing.main = {{QStringLiteral("緯度"), vb::Variant(35.5)},
                         {QStringLiteral("最寄駅直線距離ｍ"), vb::Variant(700.0)}};
        existing.sub = std::map<QString, vb::Variant>{};
        addSites(siteDb(12), {existing});
        ui::script::reset();
        // A line break inside 所在地番 stays in the value and does not end the record.
        std::map<int, QString> first{{16, QStringLiteral("1番\r\n2号")}, {7, QStringLiteral("一")}};
        // Position 146 exists from width 160 on, position 161 only in width 163. The guards keep
        // the overrides inside the record being built.
        if (c.width >= 146) first[146] = QStringLiteral("800");
        if (c.width == 163) first[161] = QStringLiteral("36.25");
        ASSERT_TRUE(
            writeText(file, {c.line1, siteLine(1, c.width, first), siteLine(2, c.width, {{7, QStringLiteral("二")}})}));
        RecordingView view;
        const auto result = exchange::ImportLegacySiteFile(file, 12, QStringLiteral("テスト市"), legacy(), view);
        EXPECT_EQ(view.forms, c.forms) << c.line1.toStdString();
        if (!c.stored) {
            EXPECT_EQ(result.outcome, exchange::Outcome::Failed);
            EXPECT_EQ(ui::script::prompts(),
                      std::vector<QString>{QStringLiteral(
                          "テスト市の標準宅地調書を読み込めません。\n形式「H25」のファイルは読み込めません。")});
            // Still the one site put in beforehand: the refusal comes before either of the two
            // records is stored.
            EXPECT_EQ(rowCount(siteDb(12), QStringLiteral("主テーブル")), 1);
            continue;
        }
        EXPECT_EQ(result.width, c.width);
        // Record 1 meets the existing site and updates it, while record 2 adds a new one. Both
        // count as stored, so the figure is 2 in either case.
        EXPECT_EQ(result.stored, 2) << c.line1.toStdString();
        EXPECT_TRUE(ui::script::prompts().empty()) << c.line1.toStdString();
        const auto one = row(siteDb(12), QStringLiteral("主テーブル"), QStringLiteral("住宅"), 1, 0);
        const auto two = row(siteDb(12), QStringLiteral("主テーブル"), QStringLiteral("住宅"), 2, 0);
        EXPECT_EQ(one.at(QStringLiteral("所在地番")).toText(), QStringLiteral("1番\r\n2号"));
        EXPECT_EQ(one.at(QStringLiteral("略称")).toText(), QStringLiteral("一"));
        EXPECT_EQ(two.at(QStringLiteral("略称")).toText(), QStringLiteral("二"));
        // Fields the form does not carry keep their values.
        EXPECT_EQ(one.at(QStringLiteral("緯度")).numberValue(), c.width == 163 ? 36.25 : 35.5);
        // For example, width 160 carries the distance but not the latitude, giving 800 and 35.5;
        // width 139 carries neither, giving 700 and 35.5; width 163 gives 800 and 36.25.
        EXPECT_EQ(one.at(QStringLiteral("最寄駅直線距離ｍ")).numberValue(), c.width >= 160 ? 800 : 700);
        EXPECT_EQ(rowCount(siteDb(12), QStringLiteral("サブテーブル")), 2);
    }
}

// A file of more than 32,767 records is read whole: the counters are 32-bit.
TEST_F(LegacyExchangeTest, MoreThan32767SiteRecordsAreRead)
{
    // Three more than 32,767, the largest signed 16-bit value, so a 16-bit counter would overflow
    // before the last record.
    constexpr int kRecords = 32770;
    // A bare count without a tag makes this the untagged form, which is why the records below are
    // 139 values wide.
    QString text = QStringLiteral("%1\r\n").arg(kRecords);
    // Drops the first six values, the key part that the loop writes itself; the remainder is the
    // same for all records.
    const QString tail = siteLine(1, 139).section(u',', 6);
    // The hand-written part takes at most 27 characters a record: 17 before the number, 5 digits,
    // 3 after it and 2 for the line end. The 40 allowed therefore spare the string from growing
    // again, with room for the count line.
    text.reserve(kRecords * (tail.size() + 40));
    // Appended piece by piece: no copy of the long tail per record.
    for (int i = 1; i <= kRecords; ++i) {
        text += QStringLiteral("12,\"テスト市\",0,\"住宅\",");
        // The running number makes each key distinct, so no record overwrites another and the row
        // count can be compared with the number of records.
        text += QString::number(i);
        text += QStringLiteral(",0,");
        text += tail;
        text += QStringLiteral("\r\n");
    }
    const QString file = path(QStringLiteral("in/012_h.txt"));
    QDir().mkpath(path(QStringLiteral("in")));
    ASSERT_TRUE(testsupport::writeBytes(file, text::toCp932(text)));
    RecordingView view;
    const auto result = exchange::ImportLegacySiteFile(file, 12, QStringLiteral("テスト市"), legacy(), view);
    EXPECT_EQ(result.stored, kRecords);
    EXPECT_EQ(view.meterMax, kRecords);
    EXPECT_EQ(rowCount(siteDb(12), QStringLiteral("主テーブル")), kRecords);
    EXPECT_TRUE(ui::script::prompts().empty());
}

// Memo prices: a record of twelve values (the form "H24") leaves the six
// correction fields as they are, also under "H27"; eighteen values set them under
// "H27" and not under "H24". An opinion holding a comma survives.
TEST_F(LegacyExchangeTest, MemoImportOfTwelveAndEighteenValues)
{
    addTwoSites();
    memoDbWithCorrections(111);
    const QString file = path(QStringLiteral("in/012_m.txt"));
    // Five key values and seven of content make twelve. The comma inside the quoted opinion must
    // not count as a separator, or the record would appear to have thirteen values.
    const QString twelve = QStringLiteral("12,\"テスト市\",\"住宅\",1,0,1000,900,1100,950,5.5,4.5,\"良好,安定\"");
    // The six further values are three pairs of rate and price: 0.5 with 222, 0.6 with 333, 0.7
    // with 444.
    const QString eighteen =
        QStringLiteral("12,\"テスト市\",\"住宅\",2,0,2000,1900,2100,1950,1.5,2.5,\"意見\",0.5,222,0.6,333,0.7,444");
    ASSERT_TRUE(writeText(file, {QStringLiteral("2"), twelve, eighteen}));
    const QString memoDb = exchange::MunicipalityDatabasePath(12, Kind::m);
    RecordingView view;
    Choices c = legacy();
    auto r = exchange::ReadKindFile(Kind::m, file, memoDb, siteDb(12), 12, QStringLiteral("テスト市"), c, view);
    EXPECT_EQ(r.stored, 2);
    auto one = memoRow(1);
    EXPECT_EQ(one.at(QStringLiteral("今回標準価格A")).numberValue(), 1000);
    EXPECT_EQ(one.at(QStringLiteral("代表不動産鑑定士意見")).toText(), QStringLiteral("良好,安定"));
    // Both values are the ones seeded by memoDbWithCorrections; the short record brought nothing
    // for these fields, and they are not blanked either.
    EXPECT_EQ(one.at(QStringLiteral("時点修正1価格")).numberValue(), 111);
    EXPECT_EQ(one.at(QStringLiteral("時点修正3変動率")).numberValue(), 1.5);
    auto two = memoRow(2);
    EXPECT_EQ(two.at(QStringLiteral("時点修正1変動率")).numberValue(), 0.5);
    EXPECT_EQ(two.at(QStringLiteral("時点修正1価格")).numberValue(), 222);
    EXPECT_EQ(two.at(QStringLiteral("時点修正3価格")).numberValue(), 444);

    // Under "H24" the eighteen values give only their first twelve.
    ASSERT_TRUE(writeText(file, {QStringLiteral("1"), QString(eighteen)
                                                          .replace(QStringLiteral("2000"), QStringLiteral("2500"))
                                                          .replace(QStringLiteral("222"), QStringLiteral("999"))}));
    // The changed 2500 proves that the row was written again, while 999 in place of 222 would
    // betray a correction field written against the form.
    c.form = Edition::H24;
    r = exchange::ReadKindFile(Kind::m, file, memoDb, siteDb(12), 12, QStringLiteral("テスト市"), c, view);
    EXPECT_EQ(r.stored, 1);
    two = memoRow(2);
    EXPECT_EQ(two.at(QStringLiteral("今回標準価格A")).numberValue(), 2500);
    // 222 is left from the first import, when the same record set it under the default form.
    EXPECT_EQ(two.at(QStringLiteral("時点修正1価格")).numberValue(), 222);
}

// The import run hands the form of the site-record file to the memo prices of the
// same municipality: an "H24" site file makes the eighteen memo values twelve.
TEST_F(LegacyExchangeTest, ImportRunReadsMemoPricesInTheFormOfTheSiteFile)
{
    addTwoSites();
    memoDbWithCorrections(111);
    const QString place = path(QStringLiteral("in"));
    // The site record's width of 160 matches its tag. The request itself sets no form, so the one
    // applied to the memo prices has to come from this file.
    ASSERT_TRUE(writeText(place + QStringLiteral("/012_h.txt"), {QStringLiteral("\"H24\",1"), siteLine(2, 160)}));
    ASSERT_TRUE(
        writeText(place + QStringLiteral("/012_m.txt"),
                  {QStringLiteral("1"), QStringLiteral("12,\"テスト市\",\"住宅\",2,0,2000,1900,2100,1950,1.5,2.5,"
                                                       "\"意見\",0.5,222,0.6,333,0.7,444")}));
    Choices c = legacy(place);
    c.kinds[1] = true;
    RecordingView view;
    EXPECT_EQ(exchange::ImportRun(c, view, false), RunEnd::Completed);
    EXPECT_EQ(view.forms, std::vector<Edition>{Edition::H24});
    const auto two = memoRow(2);
    EXPECT_EQ(two.at(QStringLiteral("今回標準価格A")).numberValue(), 2000);
    // The seeded 111 stays although the memo record carries 222 as its fourteenth value: only the
    // first twelve are taken.
    EXPECT_EQ(two.at(QStringLiteral("時点修正1価格")).numberValue(), 111);
    // The earlier window asks about the folder as typed, and ends its import with
    // the status line alone.
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{place + QStringLiteral("より読み込んでも良いですか？")});
    EXPECT_EQ(view.statuses.back(), QStringLiteral("処理は終了しました。"));
    EXPECT_EQ(view.unticked, std::vector<int>{0});
}

// Every received site's twenty study-point rows are overwritten, blank rows too.
TEST_F(LegacyExchangeTest, StudyPointImportOverwritesAllTwentyRows)
{
    addTwoSites();
    const QString studyDb = exchange::MunicipalityDatabasePath(12, Kind::s);
    {
        jet::DatabasePtr slot;
        kelst::CreateRankingDatabase(1, studyDb, slot, QStringLiteral("kl_012_s.MDB"));
        auto db = jet::OpenDatabase(studyDb);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        // The rows are filled with a type and a price of 100 times the row number, so a row the
        // import skips would keep something other than blank: row 7, for instance, would still
        // show 700.
        for (int r = 1; r <= 20; ++r) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("市区町村№"), vb::Variant(12.0));
            rs->SetValue(QStringLiteral("市区町村"), vb::Variant(QStringLiteral("テスト市")));
            rs->SetValue(QStringLiteral("標準宅地番号"), vb::Variant(QStringLiteral("住宅")));
            rs->SetValue(QStringLiteral("標準宅地番号１"), vb::Variant(1.0));
            rs->SetValue(QStringLiteral("標準宅地番号２"), vb::Variant(0.0));
            rs->SetValue(QStringLiteral("行番号"), vb::Variant(static_cast<double>(r)));
            rs->SetValue(QStringLiteral("行種別"), vb::Variant(QStringLiteral("受信側")));
            rs->SetValue(QStringLiteral("行価格"), vb::Variant(100.0 * r));
            rs->Update();
        }
        rs.reset();
        db->Close();
    }
    // The leading count is of rows, not of sites: twenty lines belong to one site.
    QStringList lines{QStringLiteral("20")};
    lines << QStringLiteral(
        "12,\"テスト市\",\"住宅\",1,0,1,\"公示\",13,\"東京都\",12,\"テスト市\",\"本町\",3,0,55000,\"A\"");
    // Blank rows have the same sixteen values as the filled one; only the key and the row number
    // hold anything.
    for (int r = 2; r <= 20; ++r)
        lines << QStringLiteral("12,\"テスト市\",\"住宅\",1,0,%1,\"\",0,\"\",0,\"\",\"\",0,0,0,\"\"").arg(r);
    const QString file = path(QStringLiteral("in/012_s.txt"));
    ASSERT_TRUE(writeText(file, lines));
    RecordingView view;
    const auto r =
        exchange::ReadKindFile(Kind::s, file, studyDb, siteDb(12), 12, QStringLiteral("テスト市"), legacy(), view);
    EXPECT_EQ(r.stored, 20);
    // The number of rows is unchanged, so the records replaced the old rows instead of being added
    // beside them.
    EXPECT_EQ(rowCount(studyDb, QStringLiteral("主テーブル")), 20);
    auto db = jet::OpenDatabase(studyDb);
    auto rs = db->OpenRecordset(QStringLiteral("SELECT 行番号, 行種別, 行価格 FROM 主テーブル ORDER BY 行番号"),
                                jet::dbOpenSnapshot);
    int seen = 0;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const int n = static_cast<int>(rs->Value(0).numberValue());
        ++seen;
        if (n == 1) {
            EXPECT_EQ(rs->Value(1).toText(), QStringLiteral("公示"));
            EXPECT_EQ(rs->Value(2).numberValue(), 55000);
        } else {
            EXPECT_EQ(rs->Value(1).toText(), QString()) << n;
            EXPECT_EQ(rs->Value(2).numberValue(), 0) << n;
        }
    }
    // Guards the loop above, which would pass without checking anything if the query returned no
    // rows.
    EXPECT_EQ(seen, 20);
    rs.reset();
    db->Close();
}

// The bundle of prefecture 5, appraiser 123 and a name with a separator: its name,
// members exactly the exchange files, flat, not the bundle itself (read by lhasa);
// read back into another data file, with the extraction folder gone afterwards.
TEST_F(LegacyExchangeTest, MailBundleOfTheEarlierWindowTravelsFlat)
{
    // Both sites are the appraiser's.
    Site a, b;
    b.n1 = 2;
    for (Site* s : {&a, &b}) {
        // Number and name equal those in legacy(), because the export below is limited to the
        // appraiser's own data.
        s->main = {{QStringLiteral("担当鑑定士№"), vb::Variant(123.0)},
                   {QStringLiteral("担当鑑定士"), vb::Variant(QStringLiteral("佐藤/一郎"))}};
        s->sub = std::map<QString, vb::Variant>{};
    }
    addSites(siteDb(12), {a, b});
    memoDbWithCorrections(111);
    Choices c = legacy();
    c.ownDataOnly = true;
    c.kinds[1] = true;
    RecordingView out;
    ASSERT_EQ(exchange::ExportRun(c, out, true), RunEnd::Completed);
    const QString name = QStringLiteral("メモ価格_05_00123佐藤_一郎");
    const QString bundle = desktop() + u'/' + name + QStringLiteral(".lzh");
    ASSERT_TRUE(QFileInfo::exists(bundle));
    // The work folder in the data file's folder bears the bundle's name and must be gone once the
    // bundle is written.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("DATA/0001/") + name)));

    QProcess lhasa;
    lhasa.start(QStringLiteral("lhasa"), {QStringLiteral("-l"), bundle});
    // The lhasa program has to be installed: the wait also returns false if it could not be
    // started.
    ASSERT_TRUE(lhasa.waitForFinished(10000));
    ASSERT_EQ(lhasa.exitCode(), 0);
    QStringList members;
    for (const QString& line : QString::fromLocal8Bit(lhasa.readAllStandardOutput()).split(u'\n')) {
        // The name is the last word of a listing line. Headings and totals fall away, but an .lzh
        // name or one with a slash is kept on purpose, so that a bundle packed into itself or a
        // member with a folder fails the comparison.
        const QString last = line.simplified().section(u' ', -1);
        if (last.endsWith(QStringLiteral(".txt")) || last.endsWith(QStringLiteral(".lzh")) || last.contains(u'/'))
            members << last;
    }
    members.sort();
    EXPECT_EQ(members, (QStringList{QStringLiteral("012_h.txt"), QStringLiteral("012_m.txt")}));

    // Into data file 2, whose site-record file does not exist yet.
    kelst::State().CurrentDataFileNumber = 2;
    QDir().mkpath(path(QStringLiteral("DATA/0002")));
    // Clears the prompts of the export, so that the comparison below sees those of the import
    // alone.
    ui::script::reset();
    RecordingView in;
    EXPECT_EQ(exchange::ImportRun(c, in, true), RunEnd::Completed);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("デスクトップにある「") + name +
                                                          QStringLiteral(".lzh」より読み込んでも良いですか？")});
    EXPECT_EQ(rowCount(siteDb(12), QStringLiteral("主テーブル")), 2);
    // The seeded correction price arrives in the other data file, so the exported memo record
    // carried the correction values as well.
    EXPECT_EQ(memoRow(1).at(QStringLiteral("時点修正1価格")).numberValue(), 111);
    EXPECT_FALSE(QFileInfo::exists(exchange::BundleTempFolder()));
}

// With ownDataOnly set, the appraiser's name goes into the bundle's name, and a name that is just
// one or two dots stops export and import before they start.
TEST_F(LegacyExchangeTest, BundleNamesThatNameNoFileAreRefused)
{
    Choices c = legacy(path(QStringLiteral("x")));
    c.ownDataOnly = true;
    for (const char* bad : {".", ".."}) {
        c.appraiserName = QString::fromLatin1(bad);
        EXPECT_FALSE(exchange::BundleNameUsable(c)) << bad;
        ui::script::reset();
        RecordingView view;
        EXPECT_EQ(exchange::ExportRun(c, view, true), RunEnd::NotStarted) << bad;
        EXPECT_EQ(exchange::ImportRun(c, view, true), RunEnd::NotStarted) << bad;
        // The script is reset once before both runs, so the two prompts are their sum.
        EXPECT_EQ(ui::script::prompts().size(), 2u);
        EXPECT_TRUE(ui::script::prompts().front().contains(QStringLiteral("圧縮ファイルの名前に使えません")));
    }
    // Leading dots alone do no harm; the refusal concerns the name as a whole.
    c.appraiserName = QStringLiteral("..a");
    EXPECT_TRUE(exchange::BundleNameUsable(c));
    // A tab and the characters < > : " | ? * each turn into one underscore without being merged:
    // the run >:" between c and d gives three.
    c.appraiserName = QStringLiteral("a\tb<c>:\"d|e?f*");
    EXPECT_EQ(exchange::BundleName(c), QStringLiteral("メモ価格_05_00123a_b_c___d_e_f_"));
    // Without the limit to own data the appraiser's name plays no part, so the same two dots are
    // accepted.
    c.ownDataOnly = false;
    c.appraiserName = QStringLiteral("..");
    EXPECT_TRUE(exchange::BundleNameUsable(c));
}

// The bundle's work folder is removed only where it belongs: directly in the data
// file's folder.
TEST_F(LegacyExchangeTest, OnlyTheDataFilesOwnChildIsRemoved)
{
    // Three places: a direct child of the data file's folder, a folder one level too deep, and one
    // beside the data file's folder with the same name as the first. A check by name alone would
    // not tell the first from the third.
    const QString inside = path(QStringLiteral("DATA/0001/メモ価格_05_全て"));
    const QString deeper = path(QStringLiteral("DATA/0001/a/b"));
    const QString outside = path(QStringLiteral("DATA/メモ価格_05_全て"));
    for (const QString& f : {inside, deeper, outside}) {
        QDir().mkpath(f);
        testsupport::writeBytes(f + QStringLiteral("/012_h.txt"), QByteArray("1"));
    }
    // By its path the link is a direct child, but it leads to the outside folder; removing through
    // it would delete files that do not belong to the data file.
    QFile::link(outside, path(QStringLiteral("DATA/0001/link")));
    EXPECT_FALSE(exchange::RemoveBundleWorkFolder(deeper));
    EXPECT_FALSE(exchange::RemoveBundleWorkFolder(outside));
    EXPECT_FALSE(exchange::RemoveBundleWorkFolder(path(QStringLiteral("DATA/0001/link"))));
    // Written as a child, this path leads to DATA itself, the parent of the data files' folders.
    EXPECT_FALSE(exchange::RemoveBundleWorkFolder(path(QStringLiteral("DATA/0001/.."))));
    // A refusal must also leave the contents alone, so the files inside are checked and not just
    // the returned value.
    EXPECT_TRUE(QFileInfo::exists(deeper + QStringLiteral("/012_h.txt")));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/012_h.txt")));
    EXPECT_TRUE(exchange::RemoveBundleWorkFolder(inside));
    EXPECT_FALSE(QFileInfo::exists(inside));
    // True means that the folder is not there afterwards, so removing it a second time counts as
    // success.
    EXPECT_TRUE(exchange::RemoveBundleWorkFolder(inside));  // gone already
}

}  // namespace

}  // namespace legacy_exchange_test
