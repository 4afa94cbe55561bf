// Memo prices, item contents, study points and correction rates between data
// files: the files' bytes, the round trip, the own-data choice, the header, and
// the lines an import cannot take.

#include "common/cls_text_file.h"
#include "common/text_code_page.h"
#include "data/field_patches.h"
#include "exchange/exchange_runs.h"
#include "exchange/memo_kind_exchange.h"
#include "exchange_fixture.h"
#include "memory_bound.h"

namespace memo_kinds_test {

using namespace exchangetest;
using exchange::Choices;
using exchange::KindImportResult;
using exchange::Outcome;
using exchange::RunEnd;

namespace {

using Row = std::map<QString, vb::Variant>;

// Text arrives as a UTF-16 literal, so the Japanese field values below don't depend on a narrow
// execution character set.
vb::Variant t(const char16_t* s) { return vb::Variant(QString::fromUtf16(s)); }
// Numbers go into the tables as doubles, so 100.0 and 100 are the same value here; how many
// decimals reach a file is up to the export.
vb::Variant n(double v) { return vb::Variant(v); }

// Fixture for one municipality, 12 "南町". addSites and addRows fill the databases, write() and
// read() run a single kind through its text file, and dump() reads the table back as comparable
// text. The helpers take their paths from db() and siteDb() at the moment of the call, which lets
// a test switch data files halfway and go on with the same helpers.
class MemoKindsTest : public ExchangeTest {
protected:
    // The path follows the current data file number: after a test sets CurrentDataFileNumber, the
    // same call names the database of the other data file. So don't keep the result across such a
    // switch.
    static QString db(Kind kind, double number = 12) { return exchange::MunicipalityDatabasePath(number, kind); }

    // Made by the kind's creator once per program and copied after, stamped as the
    // creator stamps it.
    static void create(Kind kind, const QString& file)
    {
        // The creators and the version stamp go by the bare file name, without its folder.
        const QString key = QFileInfo(file).fileName();
        masterfixtures::MadeOnce(QStringLiteral("kind %1").arg(static_cast<int>(kind)), file, [&] {
            // The slot is local to the lambda, so its hold on the new database is dropped when the
            // lambda returns.
            jet::DatabasePtr slot;
            switch (kind) {
            case Kind::m: kelst::CreateMemoPriceDatabase(1, file, slot, key); break;
            case Kind::k: kelst::CreateFreeColumnDatabase(1, file, slot, key); break;
            case Kind::s: kelst::CreateRankingDatabase(1, file, slot, key); break;
            // Kind::d ends here, and so would any kind without a case of its own; a new kind needs
            // a case, or it silently gets the correction-rate table.
            default: kelst::CreateCorrectionRateDatabase(1, file, slot, key); break;
            }
        });
        int dataFile = 1;
        kelst::WriteDatabaseVersion(dataFile, key);
    }

    // Rows of a kind for municipality 12 "南町": the key fields first.
    static void addRows(Kind kind, const std::vector<Row>& rows, double number = 12)
    {
        // The database is made on first use, so a call with an empty list still leaves a valid,
        // empty table behind. The own-data export test relies on that.
        const QString file = db(kind, number);
        if (!QFileInfo::exists(file)) create(kind, file);
        auto d = jet::OpenDatabase(file);
        auto rs = d->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        // One transaction spans the whole list, so the rows are committed together.
        d->BeginTrans();
        for (const Row& r : rows) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("市区町村№"), n(number));
            rs->SetValue(QStringLiteral("市区町村"), t(u"南町"));
            rs->SetValue(QStringLiteral("標準宅地番号１"), n(0));
            rs->SetValue(QStringLiteral("標準宅地番号２"), n(0));
            // The row's own fields come after the defaults, so a test can override any of them,
            // the municipality included. Row is a map: fields are set in name order, and a field
            // listed twice keeps its first value.
            for (const auto& [f, v] : r) rs->SetValue(f, v);
            rs->Update();
        }
        d->CommitTrans();
        // The recordset is let go before its database is closed; the other helpers keep the same
        // order.
        rs.reset();
        d->Close();
    }

    // Appraiser 42 is the one choices() names, so a site made without a second argument counts as
    // own data. Any other number gets the name 佐藤 and belongs to somebody else.
    static Site site(const char16_t* number, double appraiser = 42)
    {
        return site(QString::fromUtf16(number), appraiser);
    }
    static Site site(const QString& number, double appraiser = 42)
    {
        Site s;
        s.name = QStringLiteral("南町");
        s.site = number;
        // The site's key is its number plus two further numbers, and 0 here agrees with the zeros
        // addRows puts in 標準宅地番号１ and ２. If they differed, the rows would not belong to the site.
        s.n1 = 0;
        s.main = {{QStringLiteral("担当鑑定士№"), n(appraiser)},
                  {QStringLiteral("担当鑑定士"), t(appraiser == 42 ? u"山田" : u"佐藤")}};
        return s;
    }

    // Choices for the 2027 layout with all appraisers' data, unless own is set. Tests that need
    // the previous layout, places or kinds change the returned copy.
    static Choices choices(bool own = false)
    {
        Choices c;
        c.ownDataOnly = own;
        c.appraiserNumber = 42;
        // The name ends in a blank while the sites hold "山田" without one. The own-data tests still
        // expect a match, so the blank must not count in the comparison.
        c.appraiserName = QStringLiteral("山田 ");
        c.currentLayout = true;
        return c;
    }

    // Joins the lines with CR LF and ends the last one too, as the exported files do. Expected
    // bytes and import input both come from here, so a line-end change touches both directions.
    static QByteArray cp932(const QStringList& lines)
    {
        return text::toCp932(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }

    // Every row of a kind's table in key order, each as "field=value" texts.
    static QStringList dump(Kind kind, double number = 12)
    {
        QStringList out;
        auto d = jet::OpenDatabase(db(kind, number));
        auto rs = d->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        // The index fixes the order, so tests may address rows by position: [0] is the lowest site
        // number, and back() the highest.
        rs->SetIndex(QStringLiteral("IDX1"));
        for (; !rs->IsEOF(); rs->MoveNext()) {
            QStringList fields;
            for (int i = 0; i < rs->FieldCount(); ++i) {
                const vb::Variant v = rs->Value(i);
                // A null prints as <null>, which keeps it apart from an empty text; without that,
                // a field never written would look the same as one written empty.
                fields << rs->FieldAt(i).Name + u'=' + (v.isNull() ? QStringLiteral("<null>") : v.toText());
            }
            out << fields.join(u',');
        }
        rs.reset();
        d->Close();
        return out;
    }

    // Only builds the path. The folder itself is made by write() and read(), so a test that
    // creates a file there by other means has to come after one of them or make the folder
    // otherwise.
    QString work(const QString& name) const { return path(QStringLiteral("work/") + name); }

    // Calls the file writer directly, past the run with its municipality and kind choices. It
    // makes no database: the kind's rows, or an empty table, must have been added before.
    exchange::KindExportResult write(Kind kind, const QString& file, const Choices& c)
    {
        RecordingView view;
        QDir().mkpath(path(QStringLiteral("work")));
        return exchange::WriteKindFile(kind, siteDb(12), db(kind), file, 12, QStringLiteral("南町"), c, view);
    }

    // Each call overwrites the same in.txt, so a test can import several versions in a row. The
    // kind's database need not exist; the header test deletes it first and finds it made by the
    // import.
    KindImportResult read(Kind kind, const QStringList& lines, const Choices& c)
    {
        QDir().mkpath(path(QStringLiteral("work")));
        const QString file = work(QStringLiteral("in.txt"));
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and can't
        // be used in a function that returns a result.
        EXPECT_TRUE(testsupport::writeBytes(file, cp932(lines)));
        RecordingView view;
        return exchange::ReadKindFile(kind, file, db(kind), siteDb(12), 12, QStringLiteral("南町"), c, view);
    }
};

// ---------------------------------------------------------------- the files' bytes

TEST_F(MemoKindsTest, MemoPricesGoOutAsTheLayoutSays)
{
    // Site 1-6 gets no memo row on purpose: it still has to go out, with zeros and an empty text.
    addSites(siteDb(12), {site(u"1-5"), site(u"1-6")});
    addRows(Kind::m, {{{QStringLiteral("標準宅地番号"), t(u"1-5")},
                       {QStringLiteral("今回鑑定価格C"), n(52000)},
                       {QStringLiteral("前回鑑定価格D"), n(51000)},
                       {QStringLiteral("代表不動産鑑定士意見"), t(u"角地 ")},
                       {QStringLiteral("時点修正1変動率"), n(0.5)},
                       {QStringLiteral("時点修正1価格"), n(52300)}}});
    const QString file = work(QStringLiteral("012_m.txt"));
    // The expected record has 18 values: five of the key, prices A to D, two rates, the opinion,
    // then three pairs of rate and price. The opinion is stored as "角地 " and goes out without its
    // last blank. The 2 in the header counts the records after it, not itself.
    const auto r = write(Kind::m, file, choices());
    EXPECT_EQ(r.outcome, Outcome::Done);
    EXPECT_EQ(testsupport::readBytes(file),
              cp932({QStringLiteral("\"VQ2027\"|2"),
                     QStringLiteral("12|\"南町\"|\"1-5\"|0|0|0|0|52000|51000|0|0|\"角地\"|0.5|52300|0|0|0|0"),
                     QStringLiteral("12|\"南町\"|\"1-6\"|0|0|0|0|0|0|0|0|\"\"|0|0|0|0|0|0")}));
}

// A record is one line, so a line break inside an item must not reach the file: "角\r\n地" goes out
// as "角地". Ten item texts follow the five key values, filled with "" where nothing is stored.
TEST_F(MemoKindsTest, ItemContentsGoOutAsTheLayoutSays)
{
    addSites(siteDb(12), {site(u"1-5"), site(u"1-6")});
    addRows(Kind::k, {{{QStringLiteral("標準宅地番号"), t(u"1-5")}, {QStringLiteral("第1項目"), t(u"角\r\n地")}}});
    const QString file = work(QStringLiteral("012_k.txt"));
    EXPECT_EQ(write(Kind::k, file, choices()).outcome, Outcome::Done);
    EXPECT_EQ(testsupport::readBytes(file),
              cp932({QStringLiteral("\"VQ2027\"|2"),
                     QStringLiteral("12|\"南町\"|\"1-5\"|0|0|\"角地\"|\"\"|\"\"|\"\"|\"\"|\"\"|\"\"|\"\"|\"\"|\"\""),
                     QStringLiteral("12|\"南町\"|\"1-6\"|0|0|\"\"|\"\"|\"\"|\"\"|\"\"|\"\"|\"\"|\"\"|\"\"|\"\"")}));
}

// A quote before the separator in an item text goes out full-width, as in the site
// export, and the sites so altered are named in one box; a quote elsewhere stays.
TEST_F(MemoKindsTest, ItemTextsWithAQuoteBeforeTheSeparatorAreNamed)
{
    // Site 1-5 holds the dangerous sequence in two items. In 1-6 and 1-7 the quotes stand at the
    // ends of the text, where the closing quote follows and not a separator stored in the text, so
    // those two must stay as they are.
    addSites(siteDb(12), {site(u"1-5"), site(u"1-6"), site(u"1-7")});
    addRows(Kind::k, {{{QStringLiteral("標準宅地番号"), t(u"1-5")},
                       {QStringLiteral("第1項目"), t(u"前\"|後")},
                       {QStringLiteral("第2項目"), t(u"\"|")}},
                      {{QStringLiteral("標準宅地番号"), t(u"1-6")}, {QStringLiteral("第1項目"), t(u"\"角地\"")}},
                      {{QStringLiteral("標準宅地番号"), t(u"1-7")}, {QStringLiteral("第10項目"), t(u"末\"")}}});
    const QString place = path(QStringLiteral("place"));
    QDir().mkpath(place);
    RecordingView view;
    const exchange::KindExportResult r =
        exchange::ExportKind(Kind::k, 12, QStringLiteral("南町"), choices(), place, view);
    EXPECT_EQ(r.outcome, Outcome::Done);
    // The name of a site is its number with the two further numbers joined straight on: "1-5" and
    // "0-0" give "1-50-0". Two altered items of the same site still name it once.
    EXPECT_EQ(r.alteredSites, QStringList{QStringLiteral("1-50-0")});
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral("「南町」の次の標準宅地は、文字の中の「\"」が区切り文字「|」の直前に"
                                                  "あったため、全角の「＂」に置き換えて作成しました。\n1-50-0")});
    const QString file = work(QStringLiteral("012_k.txt"));
    // An empty file already lies at the target, so this call also shows that the export writes
    // over an existing file.
    ASSERT_TRUE(testsupport::writeBytes(file, QByteArray()));
    EXPECT_EQ(write(Kind::k, file, choices()).alteredSites, QStringList{QStringLiteral("1-50-0")});
    const QString written = text::fromCp932(testsupport::readBytes(file));
    // "前\"|後" and "\"|" stand side by side in the record, each with only its quote widened; the
    // separator inside the text stays a plain "|".
    EXPECT_TRUE(written.contains(QStringLiteral("|\"前＂|後\"|\"＂|\"|"))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("|\"\"角地\"\"|"))) << written.toStdString();
}

TEST_F(MemoKindsTest, StudyPointsGoOutTwentyASite)
{
    addSites(siteDb(12), {site(u"1-5")});
    addRows(Kind::s, {{{QStringLiteral("標準宅地番号"), t(u"1-5")},
                       {QStringLiteral("行番号"), n(1)},
                       {QStringLiteral("行種別"), t(u"●公示地同一")},
                       {QStringLiteral("行県コード№"), n(13)},
                       {QStringLiteral("行県コード"), t(u"東京都")},
                       {QStringLiteral("行市区町村№"), n(12)},
                       {QStringLiteral("行市区町村"), t(u"南町")},
                       {QStringLiteral("行宅地番号"), t(u"3-8")},
                       {QStringLiteral("行価格"), n(85000)},
                       {QStringLiteral("行ランク"), t(u"Ａ")}},
                      // Outside 1 to 20: never exported.
                      {{QStringLiteral("標準宅地番号"), t(u"1-5")}, {QStringLiteral("行番号"), n(21)}}});
    QStringList expected{
        QStringLiteral("\"VQ2027\"|20"),
        QStringLiteral("12|\"南町\"|\"1-5\"|0|0|1|\"●公示地同一\"|13|\"東京都\"|12|\"南町\"|\"3-8\"|0|0|85000|\"Ａ\"")};
    for (int r = 2; r <= 20; ++r)
        expected << QStringLiteral("12|\"南町\"|\"1-5\"|0|0|%1|\"\"|0|\"\"|0|\"\"|\"\"|0|0|0|\"\"").arg(r);
    const QString file = work(QStringLiteral("012_s.txt"));
    EXPECT_EQ(write(Kind::s, file, choices()).written, 20);
    EXPECT_EQ(testsupport::readBytes(file), cp932(expected));
}

// Price A stands alone; B to E each follow their own change rate, and the rise closes the record,
// which makes 16 values. Whole numbers lose their decimals: 100.0 is written as 100 and 102.0 as
// 102, while 101.2 keeps its digit.
TEST_F(MemoKindsTest, CorrectionRatesGoOutAsTheLayoutSays)
{
    addSites(siteDb(12), {site(u"1-5"), site(u"1-6")});
    addRows(Kind::d, {{{QStringLiteral("標準宅地番号"), t(u"1-5")},
                       {QStringLiteral("用途"), t(u"普通住宅地区")},
                       {QStringLiteral("価格A"), n(51000)},
                       {QStringLiteral("変動率B"), n(101.2)},
                       {QStringLiteral("価格B"), n(51600)},
                       {QStringLiteral("変動率C"), n(100.5)},
                       {QStringLiteral("価格C"), n(51900)},
                       {QStringLiteral("変動率D"), n(100.0)},
                       {QStringLiteral("価格D"), n(51900)},
                       {QStringLiteral("変動率E"), n(100.2)},
                       {QStringLiteral("価格E"), n(52000)},
                       {QStringLiteral("上昇率"), n(102.0)}}});
    const QString file = work(QStringLiteral("012_d.txt"));
    EXPECT_EQ(write(Kind::d, file, choices()).outcome, Outcome::Done);
    EXPECT_EQ(
        testsupport::readBytes(file),
        cp932({QStringLiteral("\"VQ2027\"|2"),
               QStringLiteral(
                   "12|\"南町\"|\"1-5\"|0|0|\"普通住宅地区\"|51000|101.2|51600|100.5|51900|100|51900|100.2|52000|102"),
               QStringLiteral("12|\"南町\"|\"1-6\"|0|0|\"\"|0|0|0|0|0|0|0|0|0|0")}));
}

// ---------------------------------------------------------------- own data

TEST_F(MemoKindsTest, OwnDataExportTakesOnlyTheAppraisersSites)
{
    // Site 1-6 belongs to appraiser 7. It has a memo row and 1-5 has none, so the result can only
    // come from the appraiser of the site and not from which rows exist.
    addSites(siteDb(12), {site(u"1-5"), site(u"1-6", 7)});
    addRows(Kind::m, {{{QStringLiteral("標準宅地番号"), t(u"1-6")}, {QStringLiteral("今回標準価格A"), n(1)}}});
    const QString file = work(QStringLiteral("012_m.txt"));
    EXPECT_EQ(write(Kind::m, file, choices(true)).written, 1);
    EXPECT_EQ(testsupport::readBytes(file),
              cp932({QStringLiteral("\"VQ2027\"|1"),
                     QStringLiteral("12|\"南町\"|\"1-5\"|0|0|0|0|0|0|0|0|\"\"|0|0|0|0|0|0")}));

    // An appraiser with no site (a name with an apostrophe among them): the
    // message, and no file.
    QFile::remove(file);
    // Only the name changes, the number stays 42. That the export then finds nothing shows that
    // the name takes part in the choice. An apostrophe would end a quoted text early in a query
    // put together from strings.
    Choices other = choices(true);
    other.appraiserName = QStringLiteral("O'Hara");
    // No rows, but the table now exists, so the refusal comes from the appraiser having no site
    // and not from a missing database.
    addRows(Kind::d, {});
    EXPECT_EQ(write(Kind::d, file, other).outcome, Outcome::NotWritten);
    EXPECT_EQ(ui::script::prompts().back(),
              QStringLiteral("南町の時点修正率推移表で O'Hara 鑑定士のデータ有りませんでした。"));
    EXPECT_FALSE(QFileInfo::exists(file));
}

// The records carry no appraiser, so the filter can only ask the receiver's own site table. For
// memo prices the line of site 1-6 is counted in otherAppraiser and not stored; for items the same
// choice leaves both lines in.
TEST_F(MemoKindsTest, OwnDataImportFiltersMemoPricesAndRatesButNotItemsOrStudyPoints)
{
    addSites(siteDb(12), {site(u"1-5"), site(u"1-6", 7)});
    const QStringList memo{QStringLiteral("\"VQ2027\"|2"),
                           QStringLiteral("12|\"南町\"|\"1-5\"|0|0|100|0|0|0|0|0|\"\"|0|0|0|0|0|0"),
                           QStringLiteral("12|\"南町\"|\"1-6\"|0|0|200|0|0|0|0|0|\"\"|0|0|0|0|0|0")};
    const KindImportResult m = read(Kind::m, memo, choices(true));
    EXPECT_EQ(m.stored, 1);
    EXPECT_EQ(m.otherAppraiser, 1);
    EXPECT_EQ(dump(Kind::m).size(), 1);

    const QStringList items{
        QStringLiteral("\"VQ2027\"|2"),
        QStringLiteral("12|\"南町\"|\"1-5\"|0|0|\"a\"|\"\"|\"\"|\"\"|\"\"|\"\"|\"\"|\"\"|\"\"|\"\""),
        QStringLiteral("12|\"南町\"|\"1-6\"|0|0|\"b\"|\"\"|\"\"|\"\"|\"\"|\"\"|\"\"|\"\"|\"\"|\"\"")};
    EXPECT_EQ(read(Kind::k, items, choices(true)).stored, 2);
}

// ---------------------------------------------------------------- round trip

TEST_F(MemoKindsTest, EveryKindTravelsToAnotherDataFileWithTheSameRows)
{
    // The sender's side. Each kind has rows for only some of the three sites, so the import must
    // also deliver the lines that the export filled with zeros.
    addSites(siteDb(12), {site(u"1-5"), site(u"1-6"), site(u"2-1")});
    addRows(Kind::m, {{{QStringLiteral("標準宅地番号"), t(u"1-5")},
                       {QStringLiteral("今回標準価格A"), n(52000)},
                       {QStringLiteral("代表不動産鑑定士意見"), t(u"角地|南向き")},
                       {QStringLiteral("時点修正2価格"), n(51800.5)}},
                      {{QStringLiteral("標準宅地番号"), t(u"1-6")}, {QStringLiteral("率1"), n(101.5)}},
                      {{QStringLiteral("標準宅地番号"), t(u"9-9")}, {QStringLiteral("率1"), n(1)}}});  // no such site
    addRows(Kind::k, {{{QStringLiteral("標準宅地番号"), t(u"2-1")}, {QStringLiteral("第10項目"), t(u"十")}}});
    addRows(Kind::s, {{{QStringLiteral("標準宅地番号"), t(u"1-6")},
                       {QStringLiteral("行番号"), n(3)},
                       {QStringLiteral("行価格"), n(85000)},
                       {QStringLiteral("行ランク"), t(u"Ｂ")}}});
    addRows(Kind::d, {{{QStringLiteral("標準宅地番号"), t(u"1-5")},
                       {QStringLiteral("用途"), t(u"住宅")},
                       {QStringLiteral("変動率B"), n(99.5)}}});
    const QString dest = path(QStringLiteral("dest"));
    QDir().mkpath(dest);
    Choices c = choices();
    c.municipalities = {{12, QStringLiteral("南町"), true}};
    // The kinds are switched on together, the sites among them: the receiver starts without any,
    // and a record whose site is unknown isn't stored.
    c.kinds = {true, true, true, true, true};
    // The same folder serves as the target of the export and the source of the import.
    c.place = dest;
    RecordingView out;
    // The streamed part runs only when the assertion fails, so back() isn't called on an empty
    // list of prompts after a good run.
    ASSERT_EQ(exchange::ExportRun(c, out, false), RunEnd::Completed) << ui::script::prompts().back().toStdString();
    for (const char* f : {"012_h.zip", "012_m.zip", "012_s.zip", "012_d.zip", "012_k.zip"})
        EXPECT_TRUE(QFileInfo::exists(dest + u'/' + QString::fromUtf8(f))) << f;

    // From here db() and siteDb() name the receiver's databases in data file 2, and dump() reads
    // those.
    kelst::State().CurrentDataFileNumber = 2;
    QDir().mkpath(path(QStringLiteral("DATA/0002")));
    ui::script::reset();
    RecordingView in;
    ASSERT_EQ(exchange::ImportRun(c, in, false), RunEnd::Completed) << ui::script::prompts().back().toStdString();
    // Every site now has its row of each kind (zeros where the sender had none);
    // the sender's row of a site it does not list stayed at home.
    const QStringList memo = dump(Kind::m);
    // Three rows for 1-5, 1-6 and 2-1, in that order. A fourth would be the sender's 9-9.
    ASSERT_EQ(memo.size(), 3);
    EXPECT_TRUE(memo[0].contains(QStringLiteral("代表不動産鑑定士意見=角地|南向き")));
    EXPECT_TRUE(memo[0].contains(QStringLiteral("時点修正2価格=51800.5")));
    EXPECT_TRUE(memo[1].contains(QStringLiteral("率1=101.5")));
    EXPECT_EQ(dump(Kind::k).size(), 3);
    EXPECT_TRUE(dump(Kind::k)[2].contains(QStringLiteral("第10項目=十")));
    // 3 sites with 20 lines each.
    EXPECT_EQ(dump(Kind::s).size(), 60);
    EXPECT_EQ(dump(Kind::d).size(), 3);
    EXPECT_TRUE(dump(Kind::d)[0].contains(QStringLiteral("変動率B=99.5")));

    // A second import changes nothing.
    const QStringList before = dump(Kind::m) + dump(Kind::k) + dump(Kind::s) + dump(Kind::d);
    ui::script::reset();
    RecordingView again;
    ASSERT_EQ(exchange::ImportRun(c, again, false), RunEnd::Completed);
    EXPECT_EQ(dump(Kind::m) + dump(Kind::k) + dump(Kind::s) + dump(Kind::d), before);
}

// The import must look up and write the row under the same municipality. If it looked under 12 but
// stored under 99, the second round would not find the first round's row and would add another.
TEST_F(MemoKindsTest, RecordsOfAnotherKeyAreStoredUnderTheCallersMunicipality)
{
    addSites(siteDb(12), {site(u"1-5")});
    // Positions 1 and 2 name another municipality; the site check took the
    // caller's, and so does the row.
    const QStringList rates{QStringLiteral("\"VQ2027\"|1"),
                            QStringLiteral("99|\"北町\"|\"1-5\"|0|0|\"住宅\"|1|2|3|4|5|6|7|8|9|10")};
    // Round 0 adds the row and round 1 edits it; stored is 1 both times, so it counts records
    // taken, not rows added.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const KindImportResult r = read(Kind::d, rates, choices());
        EXPECT_EQ(r.outcome, Outcome::Done);
        EXPECT_EQ(r.stored, 1);
        const QStringList rows = dump(Kind::d);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_TRUE(rows[0].startsWith(QStringLiteral("市区町村№=12,市区町村=南町,")));
    }
    // The foreign municipality in the record is replaced without a message.
    EXPECT_TRUE(ui::script::prompts().empty());
}

// ---------------------------------------------------------------- files of no layout

// A link to a device that never ends, a file far larger than any record, and a line
// no record can be after a record that reads: each ends the import within a bounded
// memory, said with the file, and what the kind held stays as it was; a file in
// another code page is refused before it is read.
TEST_F(MemoKindsTest, ALineNoRecordCanBeOrAnotherCodePageKeepsNothing)
{
    addSites(siteDb(12), {site(u"1-5")});
    const QString record = QStringLiteral("12|\"南町\"|\"1-5\"|0|0|\"住宅\"|1|2|3|4|5|6|7|8|9|10");
    ASSERT_EQ(read(Kind::d, {QStringLiteral("\"VQ2027\"|1"), record}, choices()).outcome, Outcome::Done);
    // The state each refused file must leave behind, compared again after every one of them.
    const QStringList held = dump(Kind::d);
    ASSERT_EQ(held.size(), 1);

    const QString zero = work(QStringLiteral("zero.txt"));
    // Reading this link yields zero bytes without end and never a line break, so a reader that
    // waits for the end of the line would not come back.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString sparse = work(QStringLiteral("sparse.txt"));
    {
        QFile f(sparse);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // resize extends the file without writing the data, and the added part reads as zeros: 256
        // MB that contain no line break.
        ASSERT_TRUE(f.resize(256 * 1024 * 1024));
    }
    const QString wide = work(QStringLiteral("wide.txt"));
    {
        QFile f(wide);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The one 7 in the record is 価格D; here it becomes 6. This first record is readable and
        // differs from the held row, so if it were stored before the overlong line is met and not
        // taken back, the dump would show it.
        f.write(cp932({QStringLiteral("\"VQ2027\"|2"), QString(record).replace(u'7', u'6')}));
        ASSERT_TRUE(f.resize(64 * 1024 * 1024));
    }
    for (const QString& file : {zero, sparse, wide}) {
        SCOPED_TRACE(file.toStdString());
        ui::script::reset();
        // The bound is 48 MB, below the 64 MB and 256 MB of the two large files, so a reader that
        // took a whole file into memory would not get through.
        const testsupport::BoundedRun run = testsupport::runWithinMemory(
            [&] {
                RecordingView view;
                const KindImportResult r = exchange::ReadKindFile(Kind::d, file, db(Kind::d), siteDb(12), 12,
                                                                  QStringLiteral("南町"), choices(), view);
                // The bounded run hands back a single text, so outcome, stored count and prompts
                // are packed as "outcome|stored|prompts", with # between prompts.
                const std::vector<QString> prompts = ui::script::prompts();
                return QString::number(static_cast<int>(r.outcome)) + u'|' + QString::number(r.stored) + u'|' +
                       QStringList(prompts.begin(), prompts.end()).join(u'#');
            },
            48 * 1024 * 1024);
        ASSERT_TRUE(run.finished) << run.how.toStdString();
        // The limit comes from the constant, so the expected message follows when the limit is
        // changed.
        const QString refusal =
            QStringLiteral("ファイル「") + file + QStringLiteral("」には ") +
            QString::number(ClsTextFile::kMaxLineBytes) +
            QStringLiteral(" バイトを超える行があり、この形式のファイルではないため、読み込みません。");
        // Stored must be 0 for the third file too, although its first record could be read.
        EXPECT_TRUE(run.result.startsWith(QString::number(static_cast<int>(Outcome::Failed)) + QStringLiteral("|0|") +
                                          refusal + QStringLiteral("\r\n\r\n「南町」の")))
            << run.result.toStdString();
        EXPECT_TRUE(run.result.endsWith(QStringLiteral("は読み込みませんでした。")));
        EXPECT_EQ(dump(Kind::d), held);
    }

    // After the three refusals an ordinary file is still taken, so they leave nothing locked or
    // half open.
    ui::script::reset();
    const KindImportResult r =
        read(Kind::d,
             {QStringLiteral("\"VQ2027\"|1"), QStringLiteral("12|\"南町\"|\"1-5\"|0|0|\"住宅\"|1|2|3|4|5|6|7|8|9|10")},
             choices());
    EXPECT_EQ(r.outcome, Outcome::Done);
    // The same records in UTF-8. The header is plain ASCII and has the same bytes in both code
    // pages; only the second line can give the encoding away.
    const QString utf8 = work(QStringLiteral("utf8.txt"));
    ASSERT_TRUE(testsupport::writeBytes(
        utf8, QStringLiteral("\"VQ2027\"|1\r\n12|\"南町\"|\"1-5\"|0|0|\"住宅\"|1|2|3|4|5|6|7|8|9|10\r\n").toUtf8()));
    ui::script::reset();
    RecordingView view;
    const KindImportResult refused =
        exchange::ReadKindFile(Kind::d, utf8, db(Kind::d), siteDb(12), 12, QStringLiteral("南町"), choices(), view);
    EXPECT_EQ(refused.outcome, Outcome::Failed);
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_TRUE(ui::script::prompts()[0].startsWith(
        textio::codePageFaultText(textio::TextFault::Utf8, QStringLiteral("ファイル"), utf8, 2)));
}

// ---------------------------------------------------------------- keys in the other width

// A site "1-5" whose rows of every kind are keyed "１-５" (typed in the other width,
// as records from peers and CSV files come) owns them, as the index finds them: the
// site and its rows travel in either layout and replace what the receiver holds of
// them, its site keyed "１-５" and its rows "1-5"; nothing is written as zeros.
TEST_F(MemoKindsTest, RowsKeyedInTheOtherWidthTravelWithTheirSite)
{
    // Makes data file n the current one and creates its folder, the number padded to four digits:
    // 3 becomes DATA/0003. Paths asked for afterwards belong to that data file.
    const auto useDataFile = [this](int n) {
        kelst::State().CurrentDataFileNumber = n;
        QDir().mkpath(path(QStringLiteral("DATA/%1").arg(n, 4, 10, QChar(u'0'))));
    };
    // One value of the site's row (of its line, for study points), found as a query finds it.
    const auto valueOf = [](Kind kind, const char16_t* field, double line = 0) {
        auto d = jet::OpenDatabase(db(kind));
        QString sql = QStringLiteral("SELECT %1 FROM 主テーブル WHERE 標準宅地番号 = ?").arg(QString::fromUtf16(field));
        std::vector<vb::Variant> params{t(u"1-5")};
        if (line > 0) {
            sql += QStringLiteral(" AND 行番号 = ?");
            params.push_back(n(line));
        }
        auto rs = d->OpenRecordset(sql, jet::dbOpenSnapshot, params);
        // Without a row the value becomes a marker text, so the comparison fails with something
        // readable instead of reading past the end.
        const vb::Variant v = rs->IsEOF() ? vb::Variant(QStringLiteral("<no row>")) : rs->Value(0);
        rs.reset();
        d->Close();
        return v;
    };
    // Gives the first entry of a Row. In "１-５" only the digits are full-width; the hyphen is the
    // same in both spellings.
    const auto key = [](const char16_t* site) { return std::pair{QStringLiteral("標準宅地番号"), t(site)}; };

    // Each layout has its own pair of data files, 1 to 2 and 3 to 4, so the second pass doesn't
    // find databases of the first.
    const struct {
        const char* what;
        bool current;
        int sender;
        int receiver;
    } layouts[] = {{"2027 layout", true, 1, 2}, {"previous layout", false, 3, 4}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.what);
        useDataFile(l.sender);
        // The sender's site is keyed narrow and its rows wide. The receiver below has it the other
        // way round, so both lookups, on export and on import, have to cross the widths.
        Site sent = site(u"1-5");
        sent.main[QStringLiteral("所在地番")] = t(u"南町一丁目5");
        addSites(siteDb(12), {sent, site(u"1-6")});
        addRows(Kind::m,
                {{key(u"１-５"), {QStringLiteral("今回標準価格A"), n(52000)}, {QStringLiteral("率1"), n(101.5)}}});
        addRows(Kind::k, {{key(u"１-５"), {QStringLiteral("第1項目"), t(u"角地")}}});
        addRows(Kind::s, {{key(u"１-５"), {QStringLiteral("行番号"), n(3)}, {QStringLiteral("行価格"), n(85000)}}});
        addRows(Kind::d, {{key(u"１-５"), {QStringLiteral("用途"), t(u"住宅")}, {QStringLiteral("変動率B"), n(99.5)}}});

        useDataFile(l.receiver);
        Site held = site(u"１-５");
        held.main[QStringLiteral("所在地番")] = t(u"旧");
        addSites(siteDb(12), {held, site(u"1-6")});
        // The receiver's values all differ from the sender's, 11111 against 52000 for example, so
        // a row left alone is told apart from one replaced.
        addRows(Kind::m,
                {{key(u"1-5"), {QStringLiteral("今回標準価格A"), n(11111)}, {QStringLiteral("率1"), n(88.8)}}});
        addRows(Kind::k, {{key(u"1-5"), {QStringLiteral("第1項目"), t(u"旧")}}});
        addRows(Kind::s, {{key(u"1-5"), {QStringLiteral("行番号"), n(3)}, {QStringLiteral("行価格"), n(22222)}}});
        addRows(Kind::d, {{key(u"1-5"), {QStringLiteral("用途"), t(u"旧")}, {QStringLiteral("変動率B"), n(77.7)}}});

        const QString dest = path(QStringLiteral("dest%1").arg(l.sender));
        QDir().mkpath(dest);
        Choices c = choices();
        c.currentLayout = l.current;
        c.municipalities = {{12, QStringLiteral("南町"), true}};
        c.kinds = {true, true, true, true, true};
        c.place = dest;
        // Setting up the receiver left its data file current; the export must start from the
        // sender's again.
        useDataFile(l.sender);
        ui::script::reset();
        RecordingView out;
        ASSERT_EQ(exchange::ExportRun(c, out, false), RunEnd::Completed) << ui::script::prompts().back().toStdString();
        useDataFile(l.receiver);
        ui::script::reset();
        RecordingView in;
        ASSERT_EQ(exchange::ImportRun(c, in, false), RunEnd::Completed) << ui::script::prompts().back().toStdString();

        EXPECT_EQ(valueOf(Kind::h, u"所在地番"), t(u"南町一丁目5"));
        // A 0 here would mean that the export did not find the wide-keyed row and filled the
        // record with zeros; 11111 would mean that the import did not reach the receiver's row.
        EXPECT_EQ(valueOf(Kind::m, u"今回標準価格A"), n(52000));
        EXPECT_EQ(valueOf(Kind::m, u"率1"), n(101.5));
        EXPECT_EQ(valueOf(Kind::k, u"第1項目"), t(u"角地"));
        EXPECT_EQ(valueOf(Kind::s, u"行価格", 3), n(85000));
        EXPECT_EQ(valueOf(Kind::d, u"変動率B"), n(99.5));
        EXPECT_EQ(valueOf(Kind::d, u"用途"), t(u"住宅"));
        // The receiver's rows were edited, not joined by a second row of the site.
        EXPECT_EQ(rowCount(siteDb(12), QStringLiteral("主テーブル")), 2);
        EXPECT_EQ(rowCount(db(Kind::m), QStringLiteral("主テーブル")), 2);
        EXPECT_EQ(rowCount(db(Kind::k), QStringLiteral("主テーブル")), 2);
        EXPECT_EQ(rowCount(db(Kind::s), QStringLiteral("主テーブル")), 40);
        EXPECT_EQ(rowCount(db(Kind::d), QStringLiteral("主テーブル")), 2);
    }
}

// ---------------------------------------------------------------- the header

TEST_F(MemoKindsTest, TheHeaderDecidesHowManyRecordsAreRead)
{
    // A file and what its import must report. The shortfall is the header's count less the records
    // found: a header of 3 with two records gives 1, and more records than the header says give 0.
    struct Case {
        const char* what;
        bool currentLayout;
        QStringList lines;
        Outcome outcome;
        int stored;
        int shortfall;
    };
    // The two records differ in site and price A. Neither has the separator inside a text, which
    // is why the plain replacement below can turn them into the comma form of the previous layout.
    const QString a = QStringLiteral("12|\"南町\"|\"1-5\"|0|0|1|0|0|0|0|0|\"\"|0|0|0|0|0|0");
    const QString b = QStringLiteral("12|\"南町\"|\"1-6\"|0|0|2|0|0|0|0|0|\"\"|0|0|0|0|0|0");
    QString ac = a, bc = b;
    ac.replace(u'|', u',');
    bc.replace(u'|', u',');
    const Case cases[] = {
        {"2027 layout", true, {QStringLiteral("\"VQ2027\"|2"), a, b}, Outcome::Done, 2, 0},
        {"count larger than the lines", true, {QStringLiteral("\"VQ2027\"|3"), a, b}, Outcome::Done, 2, 1},
        {"count smaller", true, {QStringLiteral("\"VQ2027\"|1"), a, b}, Outcome::Done, 1, 0},
        {"count 0", true, {QStringLiteral("\"VQ2027\"|0"), a, b}, Outcome::Done, 0, 0},
        {"blank lines are no records",
         true,
         {QStringLiteral("\"VQ2027\"|2"), QString(), a, QString(), b},
         Outcome::Done,
         2,
         0},
        {"previous layout", false, {QStringLiteral("2"), ac, bc}, Outcome::Done, 2, 0},
        {"previous layout's file while 2027 is chosen", true, {QStringLiteral("2"), ac, bc}, Outcome::Failed, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Both databases go, so each case starts from nothing. Otherwise the rows of an earlier
        // case would spoil the row count at the end, and the refused file could not be shown to
        // create no database.
        QFile::remove(db(Kind::m));
        QFile::remove(siteDb(12));
        addSites(siteDb(12), {site(u"1-5"), site(u"1-6")});
        ui::script::reset();
        Choices c = choices();
        c.currentLayout = k.currentLayout;
        const KindImportResult r = read(Kind::m, k.lines, c);
        EXPECT_EQ(r.outcome, k.outcome);
        EXPECT_EQ(r.stored, k.stored);
        EXPECT_EQ(r.shortfall, k.shortfall);
        // The text names 3 and 1 outright and so fits the single case with a shortfall; another
        // such case would need its own numbers here.
        if (k.shortfall > 0) {
            EXPECT_TRUE(
                ui::script::prompts().back().contains(QStringLiteral("3 件に対して、1 件分の行が有りませんでした")));
        }
        if (k.outcome == Outcome::Failed) {
            EXPECT_EQ(ui::script::prompts().back(),
                      QStringLiteral("「南町」のメモ価格は2027形式のファイルではありません。読込みを中止しました。"));
            // A file refused makes no memo-price file.
            EXPECT_FALSE(QFileInfo::exists(db(Kind::m)));
            // There is no database to open after a refusal, so the dump below must be skipped.
            continue;
        }
        // Holds for the count of 0 as well: the import then makes the table and leaves it empty.
        EXPECT_EQ(static_cast<int>(dump(Kind::m).size()), k.stored);
    }
}

// 1638 sites give 32760 lines, still within a signed 16-bit number, whose highest value is 32767;
// 1639 give 32780 and pass it. With 1640 sites the count is 32800, so header, counters and row
// numbers must be wider than 16 bits.
TEST_F(MemoKindsTest, StudyPointsOfMoreThan1638SitesTravel)
{
    std::vector<Site> sites;
    // Zero-padded to five digits, so the order as text is the order of the numbers and 01640 comes
    // last.
    for (int i = 1; i <= 1640; ++i) sites.push_back(site(QStringLiteral("%1").arg(i, 5, 10, QChar(u'0'))));
    addSites(siteDb(12), sites);
    addRows(Kind::s, {{{QStringLiteral("標準宅地番号"), t(u"01640")},
                       {QStringLiteral("行番号"), n(20)},
                       {QStringLiteral("行価格"), n(777)}}});
    const QString file = work(QStringLiteral("012_s.txt"));
    EXPECT_EQ(write(Kind::s, file, choices()).written, 32800);
    // The source table is removed, so what is counted and queried below can only have come from
    // the file.
    QFile::remove(db(Kind::s));
    RecordingView view;
    const KindImportResult r =
        exchange::ReadKindFile(Kind::s, file, db(Kind::s), siteDb(12), 12, QStringLiteral("南町"), choices(), view);

    EXPECT_EQ(r.count, 32800);
    EXPECT_EQ(r.stored, 32800);
    EXPECT_EQ(rowCount(db(Kind::s), QStringLiteral("主テーブル")), 32800);
    auto d = jet::OpenDatabase(db(Kind::s));
    auto rs =
        d->OpenRecordset(QStringLiteral("SELECT 行価格 FROM 主テーブル WHERE 標準宅地番号 = '01640' AND 行番号 = 20"),
                         jet::dbOpenSnapshot);
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(rs->Value(0).numberValue(), 777);
    rs.reset();
    d->Close();
}

// ---------------------------------------------------------------- lines it cannot take

TEST_F(MemoKindsTest, LinesThatCannotBeTakenAreSkippedOrEndTheImport)
{
    addSites(siteDb(12), {site(u"1-5"), site(u"1-6"), site(u"1-7"), site(u"1-8")});
    const QStringList lines{
        QStringLiteral("\"VQ2027\"|5"),
        QStringLiteral("12|\"南町\"|\"1-5\"|0|0|100|0|0|0|0|0|\"\"|0|0|0|0|0|0|19"),  // a 19th value
        QStringLiteral("12|\"南町\"|\"1-6\"|0|0|200|300|0|0|0|0|\"短い\""),           // short: the rest 0
        QStringLiteral("12|\"南町\"|\"9-9\"|0|0|1|1|1|1|1|1|\"\"|1|1|1|1|1|1"),       // no such site
        QStringLiteral("12|\"南町\"|\"1-7\"|0|0|百|0|0|0|0|0|\"\"|0|0|0|0|0|0"),      // text in a number position
        QStringLiteral("12|\"南町\"|\"1-8\"|0|0|400|0|0|0|0|0|\"\"|52300円|0|0|0|0|0"),
    };
    // Skip the 19-value line, then Cancel at the text in a number position.
    ui::script::answer(ui::vbOK);
    ui::script::answer(ui::vbCancel);
    const KindImportResult r = read(Kind::m, lines, choices());
    EXPECT_EQ(r.outcome, Outcome::Interrupted);
    // Of the five records, the first is skipped, 1-6 is stored, 9-9 has no site and 1-7 ends the
    // import. The record of 1-8 is not reached.
    EXPECT_EQ(r.skipped, 1);
    EXPECT_EQ(r.noSite, 1);
    EXPECT_EQ(r.stored, 1);
    const auto prompts = ui::script::prompts();
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("エラー番号 9が発生しました。")));
    // The number counts records from 1 and leaves out the header, so the second line of the file
    // is record 1.
    EXPECT_TRUE(prompts[0].endsWith(QStringLiteral("1 件目の記録を読み飛ばして継続しますか？")));
    EXPECT_TRUE(prompts[1].startsWith(QStringLiteral("エラー番号 %1が発生しました。").arg(jet::err::TypeConversion)));
    EXPECT_TRUE(prompts[1].contains(QStringLiteral("「百」")));
    // What came before the Cancel stays; the short line's missing values are 0.
    const QStringList rows = dump(Kind::m);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].contains(QStringLiteral("今回標準価格A=200,前回標準価格B=300,")));
    EXPECT_TRUE(rows[0].contains(QStringLiteral("代表不動産鑑定士意見=短い")));
    EXPECT_TRUE(rows[0].contains(QStringLiteral("時点修正3価格=0")));

    // Skipping both goes on to the end; a unit after the digits of a
    // time-point value is dropped.
    ui::script::reset();
    // The same five lines again, over the row that 1-6 already has. Now 1-8 is reached too: two
    // skipped, two stored.
    ui::script::answer(ui::vbOK);
    ui::script::answer(ui::vbOK);
    const KindImportResult all = read(Kind::m, lines, choices());
    EXPECT_EQ(all.outcome, Outcome::Done);
    EXPECT_EQ(all.skipped, 2);
    EXPECT_EQ(all.stored, 2);
    // The last row in key order is 1-8. "52300円" in a time-point value is read as 52300, whereas
    // "百" in a price has no digits to keep and raises the error.
    EXPECT_TRUE(dump(Kind::m).back().contains(QStringLiteral("時点修正1変動率=52300")));
    EXPECT_TRUE(ui::script::prompts().back().contains(QStringLiteral("2 件の記録を読み飛ばしました。")));
}

// The export itself restores the missing column, so a table without it still gives a full record.
TEST_F(MemoKindsTest, ARateFileWithoutItsLastRatioGetsIt)
{
    addSites(siteDb(12), {site(u"1-5")});
    addRows(Kind::d, {{{QStringLiteral("標準宅地番号"), t(u"1-5")}, {QStringLiteral("価格A"), n(5)}}});
    {
        auto d = jet::OpenDatabase(db(Kind::d));
        d->Execute(QStringLiteral("ALTER TABLE 主テーブル DROP COLUMN 変動率E"));
        d->Close();
    }
    const QString file = work(QStringLiteral("012_d.txt"));
    EXPECT_EQ(write(Kind::d, file, choices()).outcome, Outcome::Done);
    // After price A come nine zeros: four pairs of rate and price for B to E, and the rise. The
    // restored 変動率E is among them.
    EXPECT_TRUE(testsupport::readBytes(file).contains("|5|0|0|0|0|0|0|0|0|0"));
    // Checks only that the column is back in the table, whatever value it holds.
    EXPECT_TRUE(dump(Kind::d)[0].contains(QStringLiteral("変動率E=")));
}

}  // namespace

}  // namespace memo_kinds_test
