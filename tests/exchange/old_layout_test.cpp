// The previous comma layout: the hand-written golden site file, the value forms of
// the three editions read back value by value, the exports of the kinds m, k, s, d,
// the appraiser filter and the copy to the exchange place.

#include "exchange/old_layout.h"
#include "exchange/exchange_runs.h"
#include "exchange/old_layout_exports.h"
#include "exchange_fixture.h"
#include "no_trash.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"

namespace old_layout_test {

using namespace exchangetest;
using exchange::Choices;
using exchange::old_layout::Edition;

namespace {

// The line end that closes a record. The same pair also turns up inside quoted texts, so a record
// cannot be found by splitting the file at line ends.
const QString kCrLf = QStringLiteral("\r\n");

// Each export is checked at two places: the work copy under DATA/0001, written first, and the copy
// that ends up in the exchange place. The tests fill the site database, call run, and then compare
// bytes or read the values back with the program's own Reader. Municipality 12 is fixed, which is
// why the file names start with 012.
class OldLayoutTest : public ExchangeTest {
protected:
    QString place() const { return path(QStringLiteral("place")); }
    QString work(const QString& name) const { return path(QStringLiteral("DATA/0001/")) + name; }

    // Exports one kind for municipality 12 to the place and hands back the outcome. The view is a
    // local that the export fills as it goes, so it is copied to lastView afterwards for the tests
    // that look at the status texts. A second run replaces the first one's view.
    exchange::Outcome run(Kind kind, const Choices& c)
    {
        // The export does not make the folder itself: with a missing place it reports error 76 and
        // asks, as the failure test further down shows.
        QDir().mkpath(place());
        RecordingView view;
        const auto o = exchange::ExportOldLayout(kind, 12, QStringLiteral("テスト市"), c, place(), view);
        lastView = view;
        return o;
    }

    static QString decoded(const QString& file) { return text::fromCp932(testsupport::readBytes(file)); }

    // The site behind both golden files and the table of known values in the quote test. Changing
    // a value here means changing those too. The values are picked for their edge cases: a comma
    // and a line break inside a text, characters such as ① and ㈱, a negative number and fractions.
    static Site goldenSite()
    {
        Site a;
        a.site = QStringLiteral("住宅");
        a.n1 = 1;
        a.n2 = 0;
        a.main = {{QStringLiteral("標準宅地番号№"), vb::Variant(3.0)},
                  {QStringLiteral("略称"), vb::Variant(QStringLiteral("駅前①"))},
                  {QStringLiteral("担当鑑定士№"), vb::Variant(42.0)},
                  {QStringLiteral("担当鑑定士"), vb::Variant(QStringLiteral("鑑定 太郎"))},
                  {QStringLiteral("所在地番"), vb::Variant(QStringLiteral("本町1,2\r\n番地"))},
                  // the wave dash of Linux input is the full-width tilde of code page 932
                  {QStringLiteral("所有者名"), vb::Variant(QStringLiteral("㈱山田〜"))},
                  {QStringLiteral("地積"), vb::Variant(165.5)},
                  {QStringLiteral("近隣地域"), vb::Variant(QStringLiteral("住宅地\r\n区域"))},
                  {QStringLiteral("道路幅員"), vb::Variant(-3.5)},
                  {QStringLiteral("緯度"), vb::Variant(35.5)},
                  {QStringLiteral("経度"), vb::Variant(139.25)},
                  {QStringLiteral("確定フラグ"), vb::Variant(std::int16_t(1))}};
        // This text belongs to the sub table and comes out at position 36 as "ab", its line break
        // removed.
        a.sub = std::map<QString, vb::Variant>{{QStringLiteral("街路その他"), vb::Variant(QStringLiteral("a\r\nb"))}};
        return a;
    }

    // The view of the latest run; its first status text tells what the export announced before it
    // began copying.
    RecordingView lastView;
};

TEST_F(OldLayoutTest, SiteExportEqualsTheHandWrittenGoldenFile)
{
    addSites(siteDb(), {goldenSite()});
    ASSERT_EQ(run(Kind::h, allData()), exchange::Outcome::Done);
    const QByteArray golden =
        testsupport::readBytes(testsupport::fixturesFolder() + QStringLiteral("/exchange/old_012_h.txt"));
    // An empty golden array would equal an empty export, and the comparisons below would then pass
    // without having compared anything.
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(testsupport::readBytes(work(QStringLiteral("012_h.txt"))), golden);
    EXPECT_EQ(testsupport::readBytes(place() + QStringLiteral("/012_h.txt")), golden);

    const QString viaIconv = throughIconv(place() + QStringLiteral("/012_h.txt"));
    // The tag and the count form the first line. The record then opens with municipality 12 and
    // its name, the site's number 3, its name, 1 and 0 from n1 and n2, and the short name at
    // position 7.
    EXPECT_TRUE(viaIconv.startsWith(QStringLiteral("\"H27\",1\r\n12,\"テスト市\",3,\"住宅\",1,0,\"駅前①\"")))
        << viaIconv.left(80).toStdString();
    // Positions 16 to 20 in a row: the address keeps its line break, the unset position 17 is an
    // empty pair of quotes, and the area text at position 20 loses its line break and closes up.
    EXPECT_TRUE(viaIconv.contains(QStringLiteral("\"本町1,2\r\n番地\",\"\",\"㈱山田～\",165.5,\"住宅地区域\"")));
    // The last three values, positions 161 to 163, are the two coordinates and the flag. The line
    // end follows the last value directly, with no comma between.
    EXPECT_TRUE(viaIconv.endsWith(QStringLiteral(",35.5,139.25,1\r\n")));
    EXPECT_EQ(lastView.statuses.front(), QStringLiteral("ただ今、「テスト市」標準宅地調書複写中・・・"));
}

// The layout has no escape: a reader ends a text at its next double quote. Every
// quote inside a text goes out full-width, the bytes are those of the hand-written
// file, and the program's own reader finds every value of every record in its place.
TEST_F(OldLayoutTest, EveryQuoteInATextBecomesFullWidthAndReadsBackInPlace)
{
    using namespace Qt::StringLiterals;
    // A half-width quote followed by a comma looks just like the end of a text, so the first two
    // owners would split into extra values if their quotes went out unchanged. The third has
    // quotes with no comma after them.
    const QString owners[] = {QStringLiteral("\"山田\",他"), QStringLiteral("株式会社\"A\",本社"),
                              QStringLiteral("1番地\"A\"棟")};
    std::vector<Site> sites;
    for (int k = 0; k < 3; ++k) {
        Site s = goldenSite();
        // The number keeps the three copies apart as sites 1-0, 2-0 and 3-0, the names the message
        // at the end lists.
        s.n1 = k + 1;
        s.main[QStringLiteral("所有者名")] = vb::Variant(owners[k]);
        sites.push_back(s);
    }
    addSites(siteDb(), sites);
    // Clears what earlier steps left in the script, so that the prompts compared at the end are
    // those of this export.
    ui::script::reset();
    ASSERT_EQ(run(Kind::h, allData()), exchange::Outcome::Done);
    const QByteArray golden =
        testsupport::readBytes(testsupport::fixturesFolder() + QStringLiteral("/exchange/old_012_h_quotes.txt"));
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(testsupport::readBytes(place() + QStringLiteral("/012_h.txt")), golden);

    // Every value of the golden site, by position; the rest are "" or 0.
    const auto& layout = exchange::SiteLayout();
    // Keys are positions counted from 1. Positions 140 to 143 repeat 1 to 4. Those that differ
    // between the records, 5, 18 and 144, are filled in by the loop below.
    std::map<int, QString> known = {
        {1, u"12"_s},     {2, u"テスト市"_s},    {3, u"3"_s},          {4, u"住宅"_s},
        {7, u"駅前①"_s},  {13, u"42"_s},         {14, u"鑑定 太郎"_s}, {16, u"本町1,2\r\n番地"_s},
        {19, u"165.5"_s}, {20, u"住宅地区域"_s}, {23, u"-3.5"_s},      {36, u"ab"_s},
        {140, u"12"_s},   {141, u"テスト市"_s},  {142, u"3"_s},        {143, u"住宅"_s},
        {161, u"35.5"_s}, {162, u"139.25"_s},    {163, u"1"_s}};
    exchange::old_layout::Reader r;
    ASSERT_TRUE(r.Open(place() + QStringLiteral("/012_h.txt")));
    const auto header = exchange::old_layout::ReadSiteFileHeader(r);
    EXPECT_EQ(header.edition, Edition::H27);
    ASSERT_EQ(header.count, 3);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k + 1);
        // n1 stands in the record twice, at position 5 and again among the repeated keys at 144,
        // so both expectations move together: 1, 2, then 3.
        known[5] = known[144] = QString::number(k + 1);
        // One character replaces one character, so the text keeps its length and its commas: the
        // first owner is expected as ＂山田＂,他, still a single value.
        known[18] = QString(owners[k]).replace(u'"', QChar(0xFF02));
        for (int p = 1; p <= 163; ++p) {
            // Next throws once the text is used up, so a record that is too short stops here with
            // the position at which it ended.
            ASSERT_FALSE(r.AtEnd()) << p;
            const auto found = known.find(p);
            // The layout table counts from 0 and the positions from 1, hence the minus one.
            const bool text = layout[static_cast<std::size_t>(p - 1)].kind == exchange::ValueKind::Text;
            // A position missing from the table was never stored for the golden site: a text is
            // then expected empty and any other kind as 0.
            const QString expected = found != known.end() ? found->second : text ? QString() : u"0"_s;
            EXPECT_EQ(r.Next(), expected) << p;
        }
    }
    // Three records of 163 values are 489 reads. Anything left over would mean that a text had
    // been split into more values than it should give.
    EXPECT_TRUE(r.AtEnd());
    // The user learns which sites were written with a replaced quote.
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral(
                  "「テスト市」の次の標準宅地は、文字の中の「\"」を全角の「＂」に置き換えて作成しました。\n"
                  "住宅1-0\n住宅2-0\n住宅3-0")});
}

// Each edition: the record has its width, reads back value by value (line breaks
// inside quotes and commas inside texts included), and 140-145 repeat 1-6.
TEST_F(OldLayoutTest, SiteRecordRoundTripsInEveryEdition)
{
    const auto& layout = exchange::SiteLayout();
    // Gives the writer a value for a position. Positions without a case of their own get ① for a
    // text or their own number, so position 21, if numeric, would read 21. Positions 18 and 19 are
    // Null, one a text and one a number, because the two are written differently.
    auto stored = [&](int p) -> vb::Variant {
        const auto& pos = layout[static_cast<std::size_t>(p - 1)];
        switch (p) {
        case 2: return vb::Variant(QStringLiteral("テスト市"));
        case 4: return vb::Variant(QStringLiteral("東町"));
        case 5: return vb::Variant(7.0);
        case 6: return vb::Variant(-2.0);
        case 16: return vb::Variant(QStringLiteral("一,二\r\n三"));
        case 20: return vb::Variant(QStringLiteral("近隣\r\n地域"));
        case 23: return vb::Variant(0.125);
        case 36: return vb::Variant(QStringLiteral("街\r\n路"));
        case 18: return vb::Variant::null();
        case 19: return vb::Variant::null();
        case 138: return vb::Variant(QStringLiteral("予備\r\n"));
        case 146: return vb::Variant(-12.75);
        case 162: return vb::Variant(139.767125);
        default:
            return pos.kind == exchange::ValueKind::Text ? vb::Variant(QStringLiteral("①")) : vb::Variant(double(p));
        }
    };
    // The editions differ in width and first line. The 139 values end before the repeated keys,
    // 160 include them, and 163 add the coordinates and the flag. The untagged edition starts with
    // the bare count.
    struct Case {
        Edition edition;
        int width;
        QString header;
    };
    for (const Case& c : {Case{Edition::H27, 163, QStringLiteral("\"H27\",1\r\n")},
                          Case{Edition::H24, 160, QStringLiteral("\"H24\",1\r\n")},
                          Case{Edition::Untagged, 139, QStringLiteral("1\r\n")}}) {
        SCOPED_TRACE(c.width);
        exchange::old_layout::Writer w;
        exchange::old_layout::WriteSiteHeader(w, c.edition, 1);
        exchange::old_layout::WriteSiteRecord(w, c.edition, stored);
        // The record is taken from the writer's memory and read back with OpenText, so this test
        // needs no file or database.
        const QString text = w.Pending();
        EXPECT_TRUE(text.startsWith(c.header));
        EXPECT_TRUE(text.endsWith(kCrLf));
        EXPECT_FALSE(text.endsWith(QStringLiteral(",\r\n")));

        exchange::old_layout::Reader r;
        r.OpenText(text);
        const auto header = exchange::old_layout::ReadSiteFileHeader(r);
        EXPECT_EQ(header.edition, c.edition);
        EXPECT_EQ(header.count, 1);
        // The list counts from 0, so v[15] is position 16 of the layout.
        QStringList v;
        // Exactly one record's width is read. If the writer gave a value too many, AtEnd would be
        // false; one too few, and Next would throw inside this loop.
        for (int i = 0; i < c.width; ++i) v << r.Next();
        EXPECT_TRUE(r.AtEnd());
        EXPECT_EQ(v[15], QStringLiteral("一,二\r\n三"));  // kept inside its quotes
        EXPECT_EQ(v[19], QStringLiteral("近隣地域"));     // one of the nine: pairs removed
        EXPECT_EQ(v[35], QStringLiteral("街路"));
        // The stored text ends with a line break, which shows that a pair at the very end is
        // removed as well as one in the middle.
        EXPECT_EQ(v[137], QStringLiteral("予備"));
        EXPECT_EQ(v[17], QString());            // Null text
        EXPECT_EQ(v[18], QStringLiteral("0"));  // Null number
        EXPECT_EQ(v[22], QStringLiteral("0.125"));
        EXPECT_EQ(v[5], QStringLiteral("-2"));
        EXPECT_EQ(v[6], QStringLiteral("①"));
        // The 139-wide record ends before these positions.
        if (c.width >= 160) {
            // The lambda would answer 140 for position 140, while position 1 gives 1. The values
            // can therefore only agree if the writer takes the repeated keys from positions 1 to
            // 6.
            for (int i = 0; i < 6; ++i) EXPECT_EQ(v[139 + i], v[i]) << i + 140;
            EXPECT_EQ(v[145], QStringLiteral("-12.75"));
        }
        if (c.width == 163) {
            EXPECT_EQ(v[161], QStringLiteral("139.767125"));
        }
        // Reading past the last value is an error, not an empty text, so a caller has to ask AtEnd
        // or count its reads.
        EXPECT_THROW(r.Next(), vb::Error);
    }
}

// A site table without rows is still a finished export with count 0. That differs from the
// own-data filter finding nothing, which ends as NotWritten with a message.
TEST_F(OldLayoutTest, EmptySiteTableGivesTheTagLineAlone)
{
    createSiteDb(siteDb());
    ASSERT_EQ(run(Kind::h, allData()), exchange::Outcome::Done);
    EXPECT_EQ(testsupport::readBytes(place() + QStringLiteral("/012_h.txt")), QByteArray("\"H27\",0\r\n"));
}

// The long texts come from the sub row of the same site, not the row at the same
// place: a site without a sub row travels with empty texts and the others keep theirs.
TEST_F(OldLayoutTest, SubTextsFollowTheirSiteNotTheirPosition)
{
    // The first site has no sub row, so the sub table's first row belongs to the second site.
    // Pairing the tables by row order would put 特記B into the first record.
    Site a;
    a.n1 = 1;  // no sub row
    Site b;
    b.n1 = 2;
    b.sub =
        std::map<QString, vb::Variant>{{QStringLiteral("対象その他特記"), vb::Variant(QStringLiteral("特記\r\nB"))}};
    addSites(siteDb(), {a, b});
    ASSERT_EQ(run(Kind::h, allData()), exchange::Outcome::Done);
    exchange::old_layout::Reader r;
    ASSERT_TRUE(r.Open(place() + QStringLiteral("/012_h.txt")));
    EXPECT_EQ(exchange::old_layout::ReadSiteFileHeader(r).count, 2);
    QStringList first, second;
    // The reader has a single running position, so the first record must be read completely before
    // the second one starts.
    for (int i = 0; i < 163; ++i) first << r.Next();
    for (int i = 0; i < 163; ++i) second << r.Next();
    EXPECT_EQ(first[4], QStringLiteral("1"));
    // Index 124 is position 125, the long text. It has to be there as an empty value, otherwise
    // all later values of the record would move up by one.
    EXPECT_EQ(first[124], QString());
    EXPECT_EQ(second[4], QStringLiteral("2"));
    EXPECT_EQ(second[124], QStringLiteral("特記B"));
}

// "担当データのみ": the name is compared as the row test compares it, a quote in it
// included, and the count line equals the records that follow.
TEST_F(OldLayoutTest, OwnDataCountsExactlyTheRecordsWritten)
{
    Site mine;
    mine.n1 = 1;
    // The stored name carries two trailing blanks that the chosen name lacks. The site records
    // accept it, while the query used for kind m does not.
    mine.main = {{QStringLiteral("担当鑑定士№"), vb::Variant(7.0)},
                 {QStringLiteral("担当鑑定士"), vb::Variant(QStringLiteral("O'Hara  "))}};
    Site otherCase = mine;  // the database's collation calls these names equal
    otherCase.n1 = 2;
    otherCase.main[QStringLiteral("担当鑑定士")] = vb::Variant(QStringLiteral("o'hara"));
    // The name matches exactly, but the appraiser number is missing. Site 3 is in neither expected
    // list, so the name alone is not enough.
    Site nullNumber;
    nullNumber.n1 = 3;
    nullNumber.main = {{QStringLiteral("担当鑑定士"), vb::Variant(QStringLiteral("O'Hara"))}};
    Site mine2 = mine;
    mine2.n1 = 4;
    addSites(siteDb(), {mine, otherCase, nullNumber, mine2});
    Choices c;
    c.ownDataOnly = true;
    c.appraiserNumber = 7;
    c.appraiserName = QStringLiteral("O'Hara");
    // Site records take the appraiser's rows character by character (trailing blanks
    // aside); the other kinds take the rows the own-data query finds, whose names
    // compare as the files compare texts: letter case aside, trailing blanks counted.
    const struct {
        // Kind h gives sites 1 and 4, whose names differ from O'Hara in trailing blanks. Kind m
        // gives site 2, whose name differs in letter case. The two lists share no site, so
        // swapping the comparisons would show at once.
        Kind kind;
        QStringList n1s;
    } kinds[] = {{Kind::h, {QStringLiteral("1"), QStringLiteral("4")}}, {Kind::m, {QStringLiteral("2")}}};
    for (const auto& [kind, expected] : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        // Kind m has a database of its own beside the site database. No rows are added to it,
        // since this test looks only at which sites are written.
        if (kind == Kind::m) {
            jet::DatabasePtr slot;
            kelst::CreateMemoPriceDatabase(1, exchange::MunicipalityDatabasePath(12, Kind::m), slot,
                                           QStringLiteral("kl_012_m.MDB"));
        }
        ASSERT_EQ(run(kind, c), exchange::Outcome::Done);
        const QString name = exchange::ExchangeBaseName(12, kind) + QStringLiteral(".txt");
        exchange::old_layout::Reader r;
        ASSERT_TRUE(r.Open(place() + u'/' + name));
        // A site file has its edition tag before the count, which ReadSiteFileHeader takes off.
        // The other kind starts with the count itself.
        const long count = kind == Kind::h ? exchange::old_layout::ReadSiteFileHeader(r).count : r.Next().toLong();
        EXPECT_EQ(count, expected.size());
        // A memo price record is five key values and thirteen of its own.
        const int width = kind == Kind::h ? 163 : 18;
        QStringList n1s;
        while (!r.AtEnd()) {
            QStringList v;
            for (int i = 0; i < width; ++i) v << r.Next();
            // n1 is the fifth value of a site record but the fourth here for kind m, whose key
            // does not include the site's number.
            n1s << v[kind == Kind::h ? 4 : 3];
        }
        EXPECT_EQ(n1s, expected);
    }
    // No site has this name. The quote at its end shows that such a name still leads to the
    // message below and does not break the search.
    c.appraiserName = QStringLiteral("誰も居ない'");
    ASSERT_EQ(run(Kind::h, c), exchange::Outcome::NotWritten);
    // back() on an empty list is undefined, so the test must stop here if nothing was shown.
    ASSERT_FALSE(ui::script::shown().empty());
    EXPECT_EQ(ui::script::shown().back().prompt,
              QStringLiteral("テスト市 の標準宅地調書で誰も居ない' 鑑定士のデータは有りませんでした。"));
}

// The four kinds as one table: a found row gives its values, a site without one
// its key, zeros and empty texts; s writes twenty rows per site.
TEST_F(OldLayoutTest, KindsWriteOneRecordPerSite)
{
    // Two sites, 東町1-0 and 東町2-0. The rows added below all belong to the first, so each file shows
    // a found row beside a missing one.
    Site a;
    a.site = QStringLiteral("東町");
    a.n1 = 1;
    Site b = a;
    b.n1 = 2;
    addSites(siteDb(), {a, b});
    // Creates the kind's database and adds rows under the key of 東町1-0. The creating function is a
    // parameter because each kind has its own. The given fields are set after the key and land in
    // the same new row.
    auto fill = [&](Kind kind, auto create, const std::vector<std::map<QString, vb::Variant>>& rows) {
        const QString file = exchange::MunicipalityDatabasePath(12, kind);
        jet::DatabasePtr slot;
        create(1, file, slot, QFileInfo(file).fileName());
        auto db = jet::OpenDatabase(file);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (const auto& fields : rows) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("市区町村№"), vb::Variant(12.0));
            rs->SetValue(QStringLiteral("市区町村"), vb::Variant(QStringLiteral("テスト市")));
            rs->SetValue(QStringLiteral("標準宅地番号"), vb::Variant(QStringLiteral("東町")));
            rs->SetValue(QStringLiteral("標準宅地番号１"), vb::Variant(1.0));
            rs->SetValue(QStringLiteral("標準宅地番号２"), vb::Variant(0.0));
            for (const auto& [f, v] : fields) rs->SetValue(f, v);
            rs->Update();
        }
        // The recordset is let go before the database it was opened from is closed.
        rs.reset();
        db->Close();
    };
    // The two adjustments are stored price first but written rate first: -0.5,99000 and 2,98000.
    // The second pair is left out on purpose and must come out as 0,0 between them.
    fill(Kind::m, kelst::CreateMemoPriceDatabase,
         {{{QStringLiteral("今回標準価格A"), vb::Variant(100000.0)},
           {QStringLiteral("率1"), vb::Variant(-1.5)},
           {QStringLiteral("代表不動産鑑定士意見"), vb::Variant(QStringLiteral("意見,です\r\n二行"))},
           {QStringLiteral("時点修正1価格"), vb::Variant(99000.0)},
           {QStringLiteral("時点修正1変動率"), vb::Variant(-0.5)},
           {QStringLiteral("時点修正3価格"), vb::Variant(98000.0)},
           {QStringLiteral("時点修正3変動率"), vb::Variant(2.0)}}});
    // The first and the tenth text are set, so the eight empty ones between them must all be
    // written for the last to stay in its place. Its line break is kept.
    fill(Kind::k, kelst::CreateFreeColumnDatabase,
         {{{QStringLiteral("第1項目"), vb::Variant(QStringLiteral("項目①"))},
           {QStringLiteral("第10項目"), vb::Variant(QStringLiteral("末\r\n尾"))}}});
    // Eleven values follow the key: one text and ten numbers. The rate of increase is the last of
    // them, after seven zeros.
    fill(Kind::d, kelst::CreateCorrectionRateDatabase,
         {{{QStringLiteral("用途"), vb::Variant(QStringLiteral("住宅"))},
           {QStringLiteral("価格A"), vb::Variant(50000.0)},
           {QStringLiteral("変動率B"), vb::Variant(1.25)},
           {QStringLiteral("上昇率"), vb::Variant(-2.0)}}});
    // Row 3 goes to the third of the site's twenty lines. Row 25 lies beyond them and is left out,
    // so its price 1 appears nowhere in the expected text.
    fill(Kind::s, kelst::CreateRankingDatabase,
         {{{QStringLiteral("行番号"), vb::Variant(3.0)},
           {QStringLiteral("行種別"), vb::Variant(QStringLiteral("基準"))},
           {QStringLiteral("行県コード№"), vb::Variant(13.0)},
           {QStringLiteral("行県コード"), vb::Variant(QStringLiteral("東京都"))},
           {QStringLiteral("行価格"), vb::Variant(120000.0)},
           {QStringLiteral("行ランク"), vb::Variant(QStringLiteral("A"))}},
          {{QStringLiteral("行番号"), vb::Variant(25.0)}, {QStringLiteral("行価格"), vb::Variant(1.0)}}});

    const QString key1 = QStringLiteral("12,\"テスト市\",\"東町\",1,0,");
    const QString key2 = QStringLiteral("12,\"テスト市\",\"東町\",2,0,");
    // The expected line of a ranking row that has no stored data: the key, the row number, then
    // empty texts and zeros.
    auto sRow = [&](const QString& key, int r) {
        return key + QString::number(r) + QStringLiteral(",\"\",0,\"\",0,\"\",\"\",0,0,0,\"\"\r\n");
    };
    // The count line counts rows and not sites: two sites of twenty rows each make 40.
    QString sExpected = QStringLiteral("40\r\n");
    for (const QString& key : {key1, key2})
        for (int r = 1; r <= 20; ++r)
            sExpected += r == 3 && key == key1
                             ? key1 + QStringLiteral("3,\"基準\",13,\"東京都\",0,\"\",\"\",0,0,120000,\"A\"\r\n")
                             : sRow(key, r);
    struct Case {
        Kind kind;
        QString expected;
        QString status;
    };
    const std::vector<Case> cases{
        {Kind::m,
         QStringLiteral("2\r\n") + key1 +
             QStringLiteral("100000,0,0,0,-1.5,0,\"意見,です\r\n二行\",-0.5,99000,0,0,2,98000\r\n") + key2 +
             QStringLiteral("0,0,0,0,0,0,\"\",0,0,0,0,0,0\r\n"),
         QStringLiteral("ただ今、「テスト市」メモ価格複写中・・・")},
        {Kind::k,
         QStringLiteral("2\r\n") + key1 +
             QStringLiteral("\"項目①\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"末\r\n尾\"\r\n") + key2 +
             QStringLiteral("\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"),
         QStringLiteral("ただ今、「テスト市」項目内容複写中・・・")},
        {Kind::d,
         QStringLiteral("2\r\n") + key1 + QStringLiteral("\"住宅\",50000,1.25,0,0,0,0,0,0,0,-2\r\n") + key2 +
             QStringLiteral("\"\",0,0,0,0,0,0,0,0,0,0\r\n"),
         QStringLiteral("ただ今、「テスト市」時点修正率推移表複写中・・・")},
        {Kind::s, sExpected, QStringLiteral("ただ今、「テスト市」検討対象地点複写中・・・")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        ASSERT_EQ(run(c.kind, allData()), exchange::Outcome::Done);
        const QString name = exchange::ExchangeBaseName(12, c.kind) + QStringLiteral(".txt");
        // The whole text is compared, so the count line, the order of the sites and the line ends
        // are checked along with the values.
        EXPECT_EQ(throughIconv(place() + u'/' + name), c.expected);
        EXPECT_EQ(testsupport::readBytes(work(name)), testsupport::readBytes(place() + u'/' + name));
        EXPECT_EQ(lastView.statuses.front(), c.status);
    }
}

// The place is the data file's own folder: the work copy is the file and stays.
TEST_F(OldLayoutTest, PlaceEqualToTheDataFileFolderKeepsTheWorkCopy)
{
    // run is not used here because it exports to the usual place. The target is instead the folder
    // that already holds the work copy, so source and target are one file, which must be neither
    // emptied nor removed.
    addSites(siteDb(), {goldenSite()});
    QDir().mkpath(place());
    RecordingView view;
    ASSERT_EQ(exchange::ExportOldLayout(Kind::h, 12, QStringLiteral("テスト市"), allData(),
                                        path(QStringLiteral("DATA/0001")), view),
              exchange::Outcome::Done);
    EXPECT_EQ(testsupport::readBytes(work(QStringLiteral("012_h.txt"))),
              testsupport::readBytes(testsupport::fixturesFolder() + QStringLiteral("/exchange/old_012_h.txt")));
}

// The older file of the place is replaced; with ToTrash a copy of it is in the
// trash, with Dropped it is gone.
TEST_F(OldLayoutTest, CopyReplacesAnOlderFileAtThePlace)
{
    QDir().mkpath(place());
    // Trash/files is where a desktop trash keeps the contents of deleted files; here it lies below
    // the test's own folder.
    const QString inTrash = path(QStringLiteral("home/data/Trash/files/012_h.txt"));
    for (const fs::Replaced old : {fs::Replaced::ToTrash, fs::Replaced::Dropped}) {
        SCOPED_TRACE(old == fs::Replaced::ToTrash ? "to the trash" : "dropped");
        // The first pass leaves a copy in the trash. Without this line the second pass would find
        // it there and the check for a dropped file would fail.
        QFile::remove(inTrash);
        // The older file has 26 bytes and the new one 3, so writing over it without cutting it off
        // would leave a visible tail.
        ASSERT_TRUE(
            testsupport::writeBytes(place() + QStringLiteral("/012_h.txt"), QByteArray("old content that is longer")));
        ASSERT_TRUE(testsupport::writeBytes(work(QStringLiteral("012_h.txt")), QByteArray("new")));
        EXPECT_EQ(exchange::CopyToExchangePlace(work(QStringLiteral("012_h.txt")), place(), QString(), old),
                  exchange::PlaceCopy::Copied);
        EXPECT_EQ(testsupport::readBytes(place() + QStringLiteral("/012_h.txt")), QByteArray("new"));
        // The new file must be the sole file in the place: no temporary or renamed file may stay
        // beside it.
        EXPECT_EQ(QDir(place()).entryList(QDir::Files), QStringList{QStringLiteral("012_h.txt")});
        if (old == fs::Replaced::ToTrash)
            EXPECT_EQ(testsupport::readBytes(inTrash), QByteArray("old content that is longer"));
        else EXPECT_FALSE(QFileInfo::exists(inTrash));
    }
}

// A place with room for the new file only once the older one is gone: the older
// file makes that room where it goes for good (replaced outright, or no trash can
// take it and the run was agreed to before it began); what the trash keeps stays on
// the disk, so there the copy finds no room, says so and leaves the older file.
TEST_F(OldLayoutTest, AnOlderFileMakesRoomOnlyWhereItGoesForGood)
{
    QDir().mkpath(place());
    const QString older = place() + QStringLiteral("/012_h.txt");
    ASSERT_TRUE(testsupport::writeBytes(work(QStringLiteral("012_h.txt")), QByteArray("new text")));
    const QString folder = fs::resolve(place());
    // Reports 4 free bytes while the older file exists and 14 once it is gone, the difference
    // being its own ten bytes. The new text needs 8, so it fits only in the second state. Other
    // folders get no figure from this hook.
    fs::setFreeBytesHook([&](const QString& at) -> std::optional<qint64> {
        if (at != folder) return std::nullopt;
        return QFileInfo::exists(older) ? 4 : 14;
    });
    struct Case {
        const char* what;
        fs::Replaced old;
        std::optional<testsupport::NoTrash> trashAway;  // none: the trash takes it
        exchange::PlaceCopy result;
        QByteArray after;
    };
    // The first three cases give the ten bytes back to the disk and end as Copied. In the last the
    // trash would keep them, so the room stays at 4.
    const Case cases[] = {
        {"dropped", fs::Replaced::Dropped, std::nullopt, exchange::PlaceCopy::Copied, "new text"},
        {"no trash", fs::Replaced::ToTrash, testsupport::NoTrash::None, exchange::PlaceCopy::Copied, "new text"},
        {"a trash that refuses", fs::Replaced::ToTrash, testsupport::NoTrash::Refusing, exchange::PlaceCopy::Copied,
         "new text"},
        {"trash", fs::Replaced::ToTrash, std::nullopt, exchange::PlaceCopy::NoRoom, "ten bytes!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier case may have replaced this file with the new text. The length matters too,
        // since the hook's figures assume ten bytes.
        ASSERT_TRUE(testsupport::writeBytes(older, "ten bytes!"));
        // Declared inside the loop so that it ends with its case; the last case needs a trash that
        // works again.
        std::optional<testsupport::TrashTakesNothing> away;
        if (c.trashAway) away.emplace(appFolder(), *c.trashAway);
        // Where the trash cannot be put into the wanted state, the case is passed over and the
        // others still run.
        if (away && !away->ok()) continue;
        ui::script::reset();
        EXPECT_EQ(exchange::CopyToExchangePlace(work(QStringLiteral("012_h.txt")), place(), QString(), c.old),
                  c.result);
        EXPECT_EQ(testsupport::readBytes(older), c.after);
        if (c.result == exchange::PlaceCopy::NoRoom)
            EXPECT_EQ(
                ui::script::prompts(),
                std::vector<QString>{QStringLiteral("ディスクの容量が足りません！別のディスクに複写して下さい。")});
        else EXPECT_TRUE(ui::script::prompts().empty());
    }
    // The hook refers to locals of this test, so it is taken out before they go out of scope.
    fs::setFreeBytesHook({});
}

// The exchange window's run with "旧形式(TXT)": every ticked kind of the
// municipality reaches the place as plain text.
TEST_F(OldLayoutTest, ExportRunWritesThePreviousLayout)
{
    addSites(siteDb(), {goldenSite()});
    jet::DatabasePtr slot;
    kelst::CreateMemoPriceDatabase(1, exchange::MunicipalityDatabasePath(12, Kind::m), slot,
                                   QStringLiteral("kl_012_m.MDB"));
    Choices c = allData();
    c.currentLayout = false;
    // The memo price kind is ticked in addition to what allData gives, so one run has two files to
    // write.
    c.kinds[static_cast<std::size_t>(Kind::m)] = true;
    c.place = place();
    c.municipalities = {{12, QStringLiteral("テスト市"), true}};
    QDir().mkpath(place());
    EXPECT_TRUE(exchange::KindAvailable(Kind::s, false, true));
    ui::script::answer(ui::vbOK);
    RecordingView view;
    EXPECT_EQ(exchange::ExportRun(c, view, false), exchange::RunEnd::Completed);
    // The complete list of files shows that the ticked kinds arrive as .txt and that the run adds
    // nothing else to the place.
    EXPECT_EQ(QDir(place()).entryList(QDir::Files),
              (QStringList{QStringLiteral("012_h.txt"), QStringLiteral("012_m.txt")}));
    // The memo price database has no row for the site, so the record is its key followed by zeros
    // and one empty text.
    EXPECT_EQ(throughIconv(place() + QStringLiteral("/012_m.txt")),
              QStringLiteral("1\r\n12,\"テスト市\",\"住宅\",1,0,0,0,0,0,0,0,\"\",0,0,0,0,0,0\r\n"));
}

// The four kinds answer their own failures; kind k names the error's description.
TEST_F(OldLayoutTest, KindsAskAfterAFailureAndCancelGivesUpTheKind)
{
    Site a;
    addSites(siteDb(), {a});
    // Both databases exist before the exports, so that the missing place is what fails. The two
    // creating functions can share one list because their types are the same.
    for (auto [kind, create] :
         {std::pair{Kind::m, &kelst::CreateMemoPriceDatabase}, std::pair{Kind::k, &kelst::CreateFreeColumnDatabase}}) {
        jet::DatabasePtr slot;
        const QString file = exchange::MunicipalityDatabasePath(12, kind);
        create(1, file, slot, QFileInfo(file).fileName());
    }
    // This folder is deliberately not created. Copying to it fails with error 76, path not found.
    const QString missing = path(QStringLiteral("no/such/place"));
    RecordingView view;
    ui::script::reset();
    // Answers are used up in order. OK starts another attempt, which fails in the same way and
    // asks again; Cancel then ends the kind as Failed. Two answers therefore mean two boxes.
    ui::script::answer(ui::vbOK);      // try again: fails again
    ui::script::answer(ui::vbCancel);  // give up
    EXPECT_EQ(exchange::ExportOldLayout(Kind::m, 12, QStringLiteral("テスト市"), allData(), missing, view),
              exchange::Outcome::Failed);
    ASSERT_EQ(ui::script::shown().size(), 2u);
    EXPECT_EQ(ui::script::shown()[0].prompt, QStringLiteral("エラー番号 76が発生しました。 継続しますか？"));
    EXPECT_EQ(ui::script::shown()[0].title, QStringLiteral("オープンエラー"));
    // Drops the two boxes of kind m, so that the count below belongs to kind k alone.
    ui::script::reset();
    ui::script::answer(ui::vbCancel);
    EXPECT_EQ(exchange::ExportOldLayout(Kind::k, 12, QStringLiteral("テスト市"), allData(), missing, view),
              exchange::Outcome::Failed);
    ASSERT_EQ(ui::script::shown().size(), 1u);
    // The error's description stands between this opening and the closing question. Its wording is
    // not compared, only the text around it.
    EXPECT_TRUE(
        ui::script::shown()[0].prompt.startsWith(QStringLiteral("エラー番号76が発生しました。\r\n\r\nエラー内容：")));
    EXPECT_TRUE(ui::script::shown()[0].prompt.endsWith(QStringLiteral("\r\n\r\n 継続しますか？")));
    // The work copies are complete all the same.
    EXPECT_TRUE(QFileInfo::exists(work(QStringLiteral("012_k.txt"))));
}

}  // namespace

}  // namespace old_layout_test
