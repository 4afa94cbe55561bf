// The export and import runs: their warnings per kind and municipality, the ticks
// they clear, the mail bundle on the desktop, and how they end.

#include "exchange/exchange_runs.h"
#include "exchange_fixture.h"
#include "no_trash.h"
#include "platform/archive/archive.h"
#include "platform/fs/path.h"
#include "platform/ui/message_watch.h"

#include <algorithm>

namespace exchange_runs_test {

using namespace exchangetest;
using exchange::Choices;
using exchange::RunEnd;

namespace {

// Shared ground for the run tests. Municipality 12 is the one the tests give data to, 13 the one
// they leave without, and the positions of the two in the choices, 0 and 1, are the numbers that
// come back in view.unticked. The runs report a cleared tick to the view, so one Choices value can
// serve an export and then an import.
class ExchangeRunsTest : public ExchangeTest {
protected:
    // The default empty place suits the mail runs, which use the desktop; a folder run with it
    // stops and asks for a place. The layout is left at the default of Choices, on which the tests
    // that look for a .zip file rely.
    Choices choices(const QString& place = QString())
    {
        Choices c;
        c.municipalities = {{12, QStringLiteral("テスト市"), true}, {13, QStringLiteral("別の町"), true}};
        c.kinds[0] = true;
        c.ownDataOnly = false;
        c.prefectureCode = 1;
        c.appraiserNumber = 42;
        // The slash cannot stand in a file name, so the bundle's name has to carry this as 山田_太郎.
        c.appraiserName = QStringLiteral("山田/太郎");
        c.place = place;
        return c;
    }

    // Three sites numbered 1 to 3 whose appraiser number and name equal those of choices(), so an
    // export limited to the appraiser's own data still takes all of them.
    static std::vector<Site> someSites()
    {
        std::vector<Site> sites;
        for (int i = 1; i <= 3; ++i) {
            Site s;
            s.n1 = i;
            // Each value depends on i, so rows that were mixed up or dropped show in a dump: i = 2
            // gives 地点2, an area of 201 and a latitude of 35.02.
            s.main = {{QStringLiteral("略称"), vb::Variant(QStringLiteral("地点%1").arg(i))},
                      {QStringLiteral("担当鑑定士№"), vb::Variant(42.0)},
                      {QStringLiteral("担当鑑定士"), vb::Variant(QStringLiteral("山田/太郎"))},
                      {QStringLiteral("地積"), vb::Variant(100.5 * i)},
                      {QStringLiteral("緯度"), vb::Variant(35.0 + i / 100.0)}};
            s.sub = std::map<QString, vb::Variant>{
                {QStringLiteral("対象その他特記"), vb::Variant(QStringLiteral("特記%1").arg(i))}};
            sites.push_back(s);
        }
        return sites;
    }

    // Every row of both tables of a site-record database, without the entered flag.
    static QStringList dump(const QString& file)
    {
        // The result is compared between two data files, so it must not depend on how a row was
        // stored. Each line starts with its table's name and each value with its field's name,
        // which lets a failed comparison show where the rows differ.
        QStringList out;
        auto db = jet::OpenDatabase(file);
        for (const QString& table : {QStringLiteral("主テーブル"), QStringLiteral("サブテーブル")}) {
            // The recordset lives inside the loop body, so it is released before the database is
            // closed below.
            auto rs = db->OpenRecordset(table, jet::dbOpenTable);
            // Rows are read in index order, since an import may store them in another order than
            // the source did.
            rs->SetIndex(QStringLiteral("IDX1"));
            for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
                QStringList fields;
                // A missing value travels as "" or 0.
                for (int i = 0; i < rs->FieldCount(); ++i) {
                    // Null is folded into the empty text or 0 by the field's type. Without this
                    // the source, where unset fields may be Null, would differ from the imported
                    // copy, where they arrive as values.
                    const vb::Variant v = rs->Value(i);
                    const bool text = rs->FieldAt(i).Type == jet::dbText;
                    fields << rs->FieldAt(i).Name + u'=' +
                                  (v.isNull() ? (text ? QString() : QStringLiteral("0")) : v.toText());
                }
                out << table + u':' + fields.join(u',');
            }
        }
        db->Close();
        return out;
    }

    // Makes data file n the current one and creates its folder, n = 2 giving DATA/0002. No
    // database is put there, so an import that follows has to create what it fills.
    void useDataFile(int n)
    {
        kelst::State().CurrentDataFileNumber = n;
        QDir().mkpath(path(QStringLiteral("DATA/%1").arg(n, 4, 10, QChar(u'0'))));
    }
};

// Takes the choices away and gives them back one at a time; each run must end at the first one
// missing, with a single box. One view serves all five runs, so its counts are totals.
TEST_F(ExchangeRunsTest, MissingChoicesStopBeforeAnythingIsWritten)
{
    RecordingView view;
    Choices c = choices(path(QStringLiteral("dest")));
    for (auto& m : c.municipalities) m.ticked = false;
    // Kinds and ticks are both missing for the first two runs, yet only the municipality is asked
    // for: that check comes before the one for kinds.
    c.kinds = {};
    EXPECT_EQ(exchange::ExportRun(c, view, false), RunEnd::NotStarted);
    EXPECT_EQ(exchange::ImportRun(c, view, false), RunEnd::NotStarted);
    // One ticked municipality is enough to get past the first check, so the next box is about the
    // kinds.
    c.municipalities[0].ticked = true;
    EXPECT_EQ(exchange::ExportRun(c, view, false), RunEnd::NotStarted);
    c.kinds[0] = true;
    c.place.clear();
    EXPECT_EQ(exchange::ExportRun(c, view, false), RunEnd::NotStarted);
    EXPECT_EQ(exchange::ImportRun(c, view, false), RunEnd::NotStarted);
    EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{
                                         QStringLiteral("複写したい市区町村に印をつけて下さい！"),
                                         QStringLiteral("複写したい市区町村に印をつけて下さい！"),
                                         QStringLiteral("対象ファイルを選択して下さい！"),
                                         QStringLiteral("場所を指定してください。"),
                                         QStringLiteral("場所を指定してください。"),
                                     }));
    // One for the export and one for the import without a place; the three runs stopped earlier
    // did not open the folder choice.
    EXPECT_EQ(view.browsed, 2);
    EXPECT_TRUE(view.unticked.empty());
}

// Municipality 12 has site records but no memo prices, 13 has neither. A missing database is a
// warning and not a failure, so the run still ends as Completed.
TEST_F(ExchangeRunsTest, ExportWarnsPerMunicipalityAndKindAndUnticksOnlyWhatItWrote)
{
    addSites(siteDb(12), someSites());
    const QString dest = path(QStringLiteral("dest"));
    QDir().mkpath(dest);
    Choices c = choices(dest);
    c.kinds[1] = true;  // memo prices: this municipality has none
    RecordingView view;
    EXPECT_EQ(exchange::ExportRun(c, view, false), RunEnd::Completed);
    // Municipality 13 lacks both kinds, but only its site records are warned for. The first box is
    // the question of the place; no answer is scripted, and the run goes on.
    EXPECT_EQ(ui::script::prompts(),
              (std::vector<QString>{
                  QStringLiteral("「") + dest + QStringLiteral("」フォルダに複写しても良いですか？"),
                  QStringLiteral("テスト市のメモ価格が有りません！"),
                  QStringLiteral("別の町の標準宅地調書が有りません！"),
              }));
    // 12 loses its tick although one of its two kinds was missing, because something of it was
    // written; 13 wrote nothing and keeps its tick for another try.
    EXPECT_EQ(view.unticked, std::vector<int>{0});
    EXPECT_EQ(view.statuses.back(), QStringLiteral("処理は終了しました。"));
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/012_h.zip")));
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/012_m.zip")));
}

TEST_F(ExchangeRunsTest, FailedCopyIsReportedAndKeepsTheTick)
{
    addSites(siteDb(12), someSites());
    // The folder is not made beforehand, and the export does not make it either, so the copy into
    // it is what fails.
    Choices c = choices(path(QStringLiteral("no/such/folder")));
    // Without 13 no warning about its missing records can follow, so the last box is the one about
    // the copy.
    c.municipalities.pop_back();
    RecordingView view;
    EXPECT_EQ(exchange::ExportRun(c, view, false), RunEnd::WithFailures);
    EXPECT_TRUE(view.unticked.empty());
    EXPECT_NE(view.statuses.back(), QStringLiteral("処理は終了しました。"));
    EXPECT_EQ(view.statuses.back(), QStringLiteral("作成できなかったファイルが有ります。"));
    EXPECT_TRUE(ui::script::prompts().back().contains(QStringLiteral("012_h.zip")));
}

TEST_F(ExchangeRunsTest, PreviousLayoutIsWrittenAsPlainTextForEveryKind)
{
    addSites(siteDb(12), someSites());
    const QString dest = path(QStringLiteral("dest"));
    QDir().mkpath(dest);
    Choices c = choices(dest);
    c.currentLayout = false;
    RecordingView view;
    EXPECT_EQ(exchange::ExportRun(c, view, false), RunEnd::Completed);
    // 13 has no site records: its warning, and only 12 reaches the place, unzipped.
    EXPECT_EQ(QDir(dest).entryList(QDir::Files), QStringList{QStringLiteral("012_h.txt")});
    // Each of these kinds is offered under all four combinations of the two flags.
    for (Kind k : {Kind::h, Kind::m, Kind::s, Kind::d, Kind::k}) {
        EXPECT_TRUE(exchange::KindAvailable(k, false, true));
        EXPECT_TRUE(exchange::KindAvailable(k, false, false));
        EXPECT_TRUE(exchange::KindAvailable(k, true, true));
        EXPECT_TRUE(exchange::KindAvailable(k, true, false));
    }
}

// Round trip through a folder: the rows written from data file 1 must come back the same in data
// file 2, which starts without a database.
TEST_F(ExchangeRunsTest, FolderExportImportsIntoAnotherDataFileWithTheSameRows)
{
    addSites(siteDb(12), someSites());
    const QString dest = path(QStringLiteral("dest"));
    QDir().mkpath(dest);
    RecordingView out;
    Choices c = choices(dest);
    c.municipalities.pop_back();
    ASSERT_EQ(exchange::ExportRun(c, out, false), RunEnd::Completed);
    // Taken before the switch of data file, because afterwards siteDb(12) is meant to name the
    // receiver's database.
    const QStringList before = dump(siteDb(12));

    useDataFile(2);
    // Drops the export's boxes, so the last prompt checked below belongs to the import.
    ui::script::reset();
    RecordingView in;
    EXPECT_EQ(exchange::ImportRun(c, in, false), RunEnd::Completed);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("取込を完了しました！"));
    EXPECT_EQ(in.statuses.back(), QStringLiteral("処理は終了しました。"));
    EXPECT_EQ(in.unticked, std::vector<int>{0});
    EXPECT_EQ(dump(siteDb(12)), before);
}

// An account without a desktop folder: the folder is made and the bundle lies in
// it; where it cannot be made (a file stands in its way), the box names where the
// bundle was to go, and no box of a copy that named no path follows.
TEST_F(ExchangeRunsTest, MailBundleOnAnAccountWithoutADesktop)
{
    addSites(siteDb(12), someSites());
    Choices c = choices();
    c.ownDataOnly = true;
    c.municipalities.pop_back();
    // The name is built from the choices: prefecture 1 as 01, appraiser 42 as 00042, then the name
    // with its slash turned into an underscore.
    const QString name = QStringLiteral("メモ価格_01_00042山田_太郎.lzh");
    // A plain file under this name makes it impossible to create blocker/Desktop below it.
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("blocker")), "a file"));
    for (const QString& desktop : {path(QStringLiteral("home/Desktop")), path(QStringLiteral("blocker/Desktop"))}) {
        SCOPED_TRACE(desktop.toStdString());
        const bool blocked = desktop.contains(QStringLiteral("blocker"));
        // The first folder must be absent when the run starts, or the test would not show that the
        // export makes it.
        QDir(desktop).removeRecursively();
        exchange::SetDesktopFolderForTests(desktop);
        ui::script::reset();
        RecordingView out;
        EXPECT_EQ(exchange::ExportRun(c, out, true), blocked ? RunEnd::WithFailures : RunEnd::Completed);
        std::vector<QString> prompts{QStringLiteral("デスクトップに「") + name +
                                     QStringLiteral("」というファイルを作成しても良いですか？")};
        // Just one box may follow the question. The comparison is of the whole list, so a second
        // message about the same failure would be noticed.
        if (blocked)
            prompts.push_back(QStringLiteral("デスクトップのフォルダ「") + desktop +
                              QStringLiteral("」を作成できないため、圧縮ファイル「") + desktop + u'/' + name +
                              QStringLiteral("」を作成できませんでした。"));
        EXPECT_EQ(ui::script::prompts(), prompts);
        EXPECT_EQ(QFileInfo::exists(desktop + u'/' + name), !blocked);
    }
}

// Follows one bundle from export to import, then looks for it as a different appraiser.
TEST_F(ExchangeRunsTest, MailBundleCarriesTheSitesToAnotherDataFile)
{
    addSites(siteDb(12), someSites());
    Choices c = choices();
    c.ownDataOnly = true;
    c.municipalities.pop_back();
    RecordingView out;
    ASSERT_EQ(exchange::ExportRun(c, out, true), RunEnd::Completed);
    const QString bundle = desktop() + QStringLiteral("/メモ価格_01_00042山田_太郎.lzh");
    ASSERT_TRUE(QFileInfo::exists(bundle));
    EXPECT_EQ(ui::script::prompts().front(),
              QStringLiteral("デスクトップに「メモ価格_01_00042山田_太郎.lzh」というファイルを作成しても良いですか？"));
    // The export gathers its files in a folder of the bundle's name inside the data file's folder;
    // that folder must be gone when the run ends.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("DATA/0001/メモ価格_01_00042山田_太郎"))));
    std::vector<archive::Entry> entries;
    ASSERT_TRUE(archive::list(bundle, entries).ok);
    ASSERT_EQ(entries.size(), 1u);
    // The bundle is an archive of archives: it holds the same 012_h.zip a folder export would
    // write, and nothing for 13, which was taken out of the choices.
    EXPECT_EQ(entries[0].name, QStringLiteral("012_h.zip"));
    const QStringList before = dump(siteDb(12));

    useDataFile(2);
    ui::script::reset();
    RecordingView in;
    EXPECT_EQ(exchange::ImportRun(c, in, true), RunEnd::Completed);
    EXPECT_EQ(ui::script::prompts(),
              (std::vector<QString>{
                  QStringLiteral("デスクトップにある「メモ価格_01_00042山田_太郎.lzh」より読み込んでも良いですか？"),
                  QStringLiteral("取込を完了しました！"),
              }));
    EXPECT_EQ(dump(siteDb(12)), before);
    // The import unpacks into a temporary folder of its own and has to remove it again.
    EXPECT_FALSE(QFileInfo::exists(exchange::BundleTempFolder()));

    // Another appraiser's receiver does not find the bundle.
    c.appraiserName = QStringLiteral("佐藤");
    // The name looked for comes from the receiver's own choices, so another appraiser name leads
    // to another file name. The bundle of 山田 still lies on the desktop, but the run ends before it
    // starts, with one box.
    ui::script::reset();
    EXPECT_EQ(exchange::ImportRun(c, in, true), RunEnd::NotStarted);
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral("デスクトップに対象ファイルが存在しません！")});
}

// A file missing from the place is only warned about: the run visits both municipalities and ends
// as Completed.
TEST_F(ExchangeRunsTest, ImportWarnsForMissingFilesAndGoesOn)
{
    const QString place = path(QStringLiteral("empty"));
    QDir().mkpath(place);
    Choices c = choices(place);
    RecordingView view;
    EXPECT_EQ(exchange::ImportRun(c, view, false), RunEnd::Completed);
    EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{
                                         QStringLiteral("テスト市の標準宅地調書が、指定した場所に有りません！"),
                                         QStringLiteral("別の町の標準宅地調書が、指定した場所に有りません！"),
                                         QStringLiteral("取込を完了しました！"),
                                     }));
    // Unlike the export, which keeps the tick of a municipality without data, the import clears it
    // when the file is missing.
    EXPECT_EQ(view.unticked, (std::vector<int>{0, 1}));
}

TEST_F(ExchangeRunsTest, CancelInTheErrorBoxReportsAnInterruptedImport)
{
    const QString place = path(QStringLiteral("old"));
    // Builds a full record for site 住宅 1-0 and takes it apart again, so that a single field can be
    // spoiled while the number of fields stays right.
    QStringList bad = recordLine(keyValues(QStringLiteral("住宅"), 1, 0, 163), 163, u',').split(u',');
    bad[18] = QStringLiteral("広い");  // 地積 is a number
    ASSERT_TRUE(writeText(place + QStringLiteral("/012_h.txt"), {QStringLiteral("\"H27\",1"), bad.join(u',')}));
    Choices c = choices(place);
    c.currentLayout = false;
    // The answer is queued before the run, because the box opens and is answered inside ImportRun.
    ui::script::answer(ui::vbCancel);
    RecordingView view;
    EXPECT_EQ(exchange::ImportRun(c, view, false), RunEnd::Interrupted);
    const std::vector<QString> prompts = ui::script::prompts();
    // The box names the file, the record and what is wrong, and offers to go on
    // without the record.
    EXPECT_TRUE(prompts.front().startsWith(
        QStringLiteral("エラー番号 3421が発生しました。\r\n012_h.txt の 1 件目の記録（住宅1-0）：")))
        << prompts.front().toStdString();
    EXPECT_TRUE(prompts.front().endsWith(QStringLiteral("この記録を読み飛ばして継続しますか？")))
        << prompts.front().toStdString();
    // Cancel changes the closing message and the last status as well as the returned end; the
    // message of a completed import must not appear at all.
    EXPECT_EQ(prompts.back(), QStringLiteral("取込を中断しました。"));
    for (const QString& p : prompts) EXPECT_NE(p, QStringLiteral("取込を完了しました！"));
    EXPECT_EQ(view.statuses.back(), QStringLiteral("取込を中断しました。"));
    // The failed municipality keeps its tick; the next one was still visited.
    EXPECT_EQ(view.unticked, std::vector<int>{1});
}

// A file of the previous layout cut short (at a half, at a third, inside its first
// line): what is wrong is said once per record or file, naming the file and the
// record, and never asked again for the same data; the run comes to an end and the
// records before the cut are kept, with the count said.
TEST_F(ExchangeRunsTest, ACutFileSaysEachProblemOnceAndTheRunEnds)
{
    // The three records have the same shape, so the place of a cut can be reckoned from the file's
    // length.
    const QString place = path(QStringLiteral("old"));
    const QString file = place + QStringLiteral("/012_h.txt");
    QStringList lines{QStringLiteral("\"H27\",3")};
    for (int n1 = 1; n1 <= 3; ++n1) lines << recordLine(keyValues(QStringLiteral("住宅"), n1, 0, 163), 163, u',');
    ASSERT_TRUE(writeText(file, lines));
    const QByteArray whole = testsupport::readBytes(file);
    // headerRead tells whether the cut leaves the first line readable, which decides the checks
    // that apply: with it the records are counted, without it the whole file is refused.
    struct Case {
        const char* what;
        qsizetype length;
        bool headerRead;
    };
    const Case cases[] = {
        {"cut at a half", whole.size() / 2, true},
        {"cut at a third", whole.size() / 3, true},
        {"cut inside the first tag", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the rows of the case before, so that the count further down is of this case
        // alone.
        QFile::remove(siteDb(12));
        ASSERT_TRUE(testsupport::writeBytes(file, whole.left(c.length)));
        ui::script::reset();
        // A box asked again and again would never end the run: after a few, Cancel.
        int boxes = 0;
        // Up to four boxes get the default answer; from the fifth on Cancel is scripted, so a
        // fault that repeats a question fails the test instead of hanging it.
        ui::script::onMessage([&boxes](const ui::Shown&) {
            if (++boxes > 4) ui::script::answer(ui::vbCancel);
        });
        Choices only = choices(place);
        only.municipalities.resize(1);
        only.currentLayout = false;
        RecordingView view;
        // The returned end is not compared, as it may differ from cut to cut; that the call
        // returns, and what it said, is what counts.
        exchange::ImportRun(only, view, false);
        // The handler holds a reference to boxes, which ends with this round of the loop, so it
        // must be taken off before then.
        ui::script::onMessage({});
        const std::vector<QString> prompts = ui::script::prompts();
        // Every text is counted among all the prompts, so a message that comes back later in the
        // run is caught as well as one repeated at once.
        for (size_t i = 0; i < prompts.size(); ++i)
            EXPECT_EQ(std::count(prompts.begin(), prompts.end(), prompts[i]), 1) << prompts[i].toStdString();
        int asked = 0;
        for (const ui::Shown& shown : ui::script::shown())
            if (shown.title == QStringLiteral("オープンエラー")) {
                ++asked;
                EXPECT_TRUE(shown.prompt.contains(QStringLiteral("012_h.txt の "))) << shown.prompt.toStdString();
                EXPECT_TRUE(shown.prompt.contains(QStringLiteral("件目の記録（住宅"))) << shown.prompt.toStdString();
            }
        // A cut can damage only the record it falls in, so at most one record is asked about.
        EXPECT_LE(asked, 1);
        // With the header unreadable there is no record to name: the first box names the file and
        // says that the municipality's records were not read. The count of kept rows does not
        // apply.
        if (!c.headerRead) {
            ASSERT_FALSE(prompts.empty());
            EXPECT_TRUE(prompts.front().contains(QStringLiteral("012_h.txt："))) << prompts.front().toStdString();
            EXPECT_TRUE(prompts.front().endsWith(QStringLiteral("「テスト市」の標準宅地調書は読み込みませんでした。")))
                << prompts.front().toStdString();
            continue;
        }
        // The records before the cut stay, and the closing note counts them.
        const long kept = rowCount(siteDb(12), QStringLiteral("主テーブル"));
        // With a short header and three equal records, half the length falls inside the second
        // record, so the first is whole and must be kept. A third of the length ends just before
        // the end of the first record, so no row can be demanded there.
        EXPECT_GE(kept, c.length == whole.size() / 2 ? 1 : 0);
        // The note about skipped records is expected only where a record was asked about. Its
        // count must equal the rows really in the table, not the number the header announces.
        if (asked == 1) {
            EXPECT_TRUE(std::any_of(prompts.begin(), prompts.end(), [&](const QString& p) {
                return p.contains(
                    QStringLiteral("1 件の記録を読み飛ばしました（読み込んだ記録は %1 件です）。").arg(kept));
            }));
        }
    }
}

TEST_F(ExchangeRunsTest, PreviousLayoutTextIsReadFromTheFolder)
{
    const QString place = path(QStringLiteral("old"));
    auto v = keyValues(QStringLiteral("住宅"), 5, 0, 163);
    // Position 7 of the record comes back as the field 略称 below. A text of its own there shows
    // that the value was read from the file and reached the right field.
    v[7] = QStringLiteral("旧形式");
    ASSERT_TRUE(
        writeText(place + QStringLiteral("/012_h.txt"), {QStringLiteral("\"H27\",1"), recordLine(v, 163, u',')}));
    Choices c = choices(place);
    c.municipalities.pop_back();
    c.currentLayout = false;
    RecordingView view;
    EXPECT_EQ(exchange::ImportRun(c, view, false), RunEnd::Completed);
    EXPECT_EQ(
        row(siteDb(12), QStringLiteral("主テーブル"), QStringLiteral("住宅"), 5, 0).at(QStringLiteral("略称")).toText(),
        QStringLiteral("旧形式"));
}

// A database without rows is not the same as no database: the latter is warned about and writes
// nothing, while this one gives a file, clears the tick and counts as done.
TEST_F(ExchangeRunsTest, AnEmptySiteTableGivesTheHeaderWithCountZeroArchivedAndCopied)
{
    createSiteDb(siteDb(12));
    const QString dest = path(QStringLiteral("dest"));
    QDir().mkpath(dest);
    Choices c = choices(dest);
    c.municipalities.pop_back();
    RecordingView view;
    EXPECT_EQ(exchange::ExportRun(c, view, false), RunEnd::Completed);
    EXPECT_EQ(view.statuses.back(), QStringLiteral("処理は終了しました。"));
    EXPECT_EQ(view.unticked, std::vector<int>{0});
    const QString zip = dest + QStringLiteral("/012_h.zip");
    ASSERT_TRUE(QFileInfo::exists(zip));
    const QString text = path(QStringLiteral("out/012_h.txt"));
    QDir().mkpath(path(QStringLiteral("out")));
    ASSERT_TRUE(archive::extractMember(zip, QStringLiteral("012_h.txt"), text, QString()).ok);
    // The header alone, with 0 as its record count and a line end; no record line follows.
    EXPECT_EQ(testsupport::readBytes(text), QByteArray("\"VQ2027\"|0\r\n"));
}

// Where no trash can keep what the export replaces in the place (none there, or one
// that stands but takes nothing), one question names those files before anything is
// written: いいえ leaves the place byte for byte and ends the run as the question of
// the place does, はい writes over them. Files of the place the run does not write
// are not named. Both layouts.
TEST_F(ExchangeRunsTest, WithoutATrashTheFilesTheExportReplacesAreAskedForFirst)
{
    // Only 12 has records, so of the two files put in the place below only 012_h is one the run
    // would replace.
    addSites(siteDb(12), someSites());
    const QString dest = path(QStringLiteral("dest"));
    QDir().mkpath(dest);
    for (const auto& [how, currentLayout] :
         {std::pair{testsupport::NoTrash::None, true}, std::pair{testsupport::NoTrash::None, false},
          std::pair{testsupport::NoTrash::Refusing, true}, std::pair{testsupport::NoTrash::Refusing, false},
          std::pair{testsupport::NoTrash::RefusingLate, true}, std::pair{testsupport::NoTrash::RefusingLate, false}}) {
        SCOPED_TRACE(testsupport::NameOf(how));
        SCOPED_TRACE(currentLayout ? "zip" : "txt");
        testsupport::TrashTakesNothing away(appFolder(), how);
        // Where this state of the trash cannot be set up, the case is passed over rather than
        // failed.
        if (!away.ok()) continue;
        const QString extension = currentLayout ? QStringLiteral(".zip") : QStringLiteral(".txt");
        const QString earlier = dest + QStringLiteral("/012_h") + extension;
        // 13 has no site records: its file stays whatever is answered.
        const QString untouched = dest + QStringLiteral("/013_h") + extension;
        ASSERT_TRUE(testsupport::writeBytes(earlier, "an earlier exchange file"));
        ASSERT_TRUE(testsupport::writeBytes(untouched, "another municipality's file"));
        Choices c = choices(dest);
        c.currentLayout = currentLayout;
        const QString place = QStringLiteral("「") + dest + QStringLiteral("」フォルダに複写しても良いですか？");
        // The question shows resolved paths, so the expected text has to resolve the path as well.
        const QString permanent = testsupport::permanentDeletionQuestion({fs::resolve(earlier)});
        // Hidden files are listed too, so a temporary file left behind after いいえ would show.
        const QStringList before = QDir(dest).entryList(QDir::Files | QDir::Hidden);
        {
            ui::script::reset();
            ui::script::answer(ui::vbOK);
            // Answers are used in the order they are queued: OK for the place, then いいえ for the
            // permanent deletion.
            ui::script::answer(ui::vbNo);
            RecordingView view;
            EXPECT_EQ(exchange::ExportRun(c, view, false), RunEnd::NotStarted);
            EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{place, permanent}));
            EXPECT_EQ(testsupport::readBytes(earlier), QByteArray("an earlier exchange file"));
            EXPECT_EQ(QDir(dest).entryList(QDir::Files | QDir::Hidden), before);
            EXPECT_TRUE(view.unticked.empty());
        }
        {
            // This half needs the earlier file still in place, which the refusal above has just
            // shown, so the same question must come up again.
            ui::script::reset();
            ui::script::answer(ui::vbOK);
            ui::script::answer(ui::vbYes);
            RecordingView view;
            EXPECT_EQ(exchange::ExportRun(c, view, false), RunEnd::Completed);
            const std::vector<QString> p = ui::script::prompts();
            // Other boxes follow, such as the warning for 13, so only the first two are compared
            // by position; the question of deletion must then not occur a second time.
            ASSERT_GE(p.size(), 2u);
            EXPECT_EQ(p[0], place);
            EXPECT_EQ(p[1], permanent);
            EXPECT_EQ(std::count(p.begin(), p.end(), permanent), 1);
            EXPECT_NE(testsupport::readBytes(earlier), QByteArray("an earlier exchange file"));
            // Different bytes alone would also be true of an emptied file; the size shows that
            // something was written.
            EXPECT_GT(QFileInfo(earlier).size(), 0);
            EXPECT_EQ(testsupport::readBytes(untouched), QByteArray("another municipality's file"));
        }
        EXPECT_TRUE(away.nothingTaken());
    }
}

// Where the trash can take them, the export asks nothing more and the earlier
// files of the place are in the trash byte for byte, in both layouts.
TEST_F(ExchangeRunsTest, TheFilesTheExportReplacesGoToTheTrash)
{
    addSites(siteDb(12), someSites());
    const QString dest = path(QStringLiteral("dest"));
    QDir().mkpath(dest);
    for (const bool currentLayout : {true, false}) {
        SCOPED_TRACE(currentLayout ? "zip" : "txt");
        const QString name =
            QStringLiteral("012_h") + (currentLayout ? QStringLiteral(".zip") : QStringLiteral(".txt"));
        ASSERT_TRUE(testsupport::writeBytes(dest + u'/' + name, "an earlier exchange file"));
        Choices c = choices(dest);
        c.currentLayout = currentLayout;
        // With 13 gone there is no warning for it, and the question of the place must be the only
        // box.
        c.municipalities.pop_back();
        ui::script::reset();
        RecordingView view;
        EXPECT_EQ(exchange::ExportRun(c, view, false), RunEnd::Completed);
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("「") + dest +
                                                              QStringLiteral("」フォルダに複写しても良いですか？")});
        EXPECT_NE(testsupport::readBytes(dest + u'/' + name), QByteArray("an earlier exchange file"));
        // The two layouts use different extensions, so the second round does not meet the first
        // one's file under the same name in the trash.
        EXPECT_EQ(testsupport::readBytes(path(QStringLiteral("home/data/Trash/files/")) + name),
                  QByteArray("an earlier exchange file"));
    }
}

// A folder of the bundle's name in the data file's folder before a mail export may
// hold what the user put there: it goes to the trash; where no trash takes it (none
// there, or one that takes nothing), its files are named once first. いいえ leaves
// it whole and makes no bundle; はい lets it go, and the bundle is made. The folder
// the run made itself goes at its end without a question.
TEST_F(ExchangeRunsTest, AFolderOfTheBundlesNameIsAskedForWhereNoTrashTakesIt)
{
    addSites(siteDb(12), someSites());
    Choices c = choices();
    c.ownDataOnly = true;
    c.municipalities.pop_back();
    const QString name = QStringLiteral("メモ価格_01_00042山田_太郎");
    const QString folder = path(QStringLiteral("DATA/0001/")) + name;
    const QString bundle = desktop() + u'/' + name + QStringLiteral(".lzh");
    const QString create =
        QStringLiteral("デスクトップに「") + name + QStringLiteral(".lzh」というファイルを作成しても良いですか？");
    // One file directly in the folder and one a level deeper: the question must name both, not
    // just the folder.
    const QStringList left = {folder + QStringLiteral("/memo.txt"), folder + QStringLiteral("/sub/012_h.zip")};
    for (const testsupport::NoTrash how :
         {testsupport::NoTrash::None, testsupport::NoTrash::Refusing, testsupport::NoTrash::RefusingLate}) {
        SCOPED_TRACE(testsupport::NameOf(how));
        // Made anew in each round, since the はい of the round before let the folder go.
        QDir().mkpath(folder + QStringLiteral("/sub"));
        for (const QString& f : left) ASSERT_TRUE(testsupport::writeBytes(f, "the user's"));
        QFile::remove(bundle);
        testsupport::TrashTakesNothing away(appFolder(), how);
        if (!away.ok()) continue;
        QStringList named;
        for (const QString& f : left) named << fs::resolve(f);
        const QString permanent = testsupport::permanentDeletionQuestion(named);
        // いいえ has to come first: it leaves the folder and its files as they were, and the はい after
        // it needs them there to be asked about.
        for (const bool yes : {false, true}) {
            // A bundle from an earlier run would make the check of its existence below
            // meaningless.
            QFile::remove(bundle);
            ui::script::reset();
            ui::script::answer(ui::vbOK);
            ui::script::answer(yes ? ui::vbYes : ui::vbNo);
            RecordingView view;
            EXPECT_EQ(exchange::ExportRun(c, view, true), yes ? RunEnd::Completed : RunEnd::NotStarted);
            EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{create, permanent}));
            EXPECT_EQ(QFileInfo::exists(bundle), yes);
            for (const QString& f : left) EXPECT_EQ(QFileInfo::exists(f), !yes) << f.toStdString();
            EXPECT_EQ(QFileInfo::exists(folder), !yes);
        }
        // Nothing there before: nothing asked, and the run's own folder goes.
        QFile::remove(bundle);
        // The はい above removed the folder, so the run starts without one. It makes and removes its
        // own, and the only box is the question about the bundle.
        ui::script::reset();
        RecordingView view;
        EXPECT_EQ(exchange::ExportRun(c, view, true), RunEnd::Completed);
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{create});
        EXPECT_FALSE(QFileInfo::exists(folder));
        EXPECT_TRUE(away.nothingTaken());
    }
    // Where the trash takes it, nothing more is asked and the folder is in the trash.
    QDir().mkpath(folder);
    ASSERT_TRUE(testsupport::writeBytes(folder + QStringLiteral("/memo.txt"), "the user's"));
    QFile::remove(bundle);
    ui::script::reset();
    RecordingView view;
    EXPECT_EQ(exchange::ExportRun(c, view, true), RunEnd::Completed);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{create});
    // The folder is moved as a whole, so the user's file is found under the folder's name inside
    // the trash.
    EXPECT_EQ(
        testsupport::readBytes(path(QStringLiteral("home/data/Trash/files/")) + name + QStringLiteral("/memo.txt")),
        QByteArray("the user's"));
}

}  // namespace

}  // namespace exchange_runs_test
