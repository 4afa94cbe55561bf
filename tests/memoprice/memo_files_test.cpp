#include "memoprice/memo_files.h"
#include "common/work_records.h"
#include "cut_walk.h"
#include "maintenance/restore_recovery.h"

#include "data/database_creators.h"
#include "data_file_fixture.h"
#include "platform/fs/files.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <climits>

namespace memo_files_test {

namespace {

using memoprice::LoadOutcome;
using memoprice::MemoRow;
using memoprice::MemoSheet;
using memoprice::SaveOutcome;

struct SiteRow {
    QString name;
    QString site;
    double n1;
    double n2;
    double serial;
};

class MemoFilesTest : public testsupport::DataFileTest {
protected:
    void addSites(const std::vector<SiteRow>& rows)
    {
        const QString f = file("kl_012_h.MDB");
        if (!QFileInfo::exists(f)) {
            jet::DatabasePtr slot;
            kelst::CreateSiteRecordDatabase(1, f, slot, QStringLiteral("kl_012_h.MDB"));
        }
        auto db = jet::OpenDatabase(f);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (const SiteRow& r : rows) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("市区町村№"), 12.0);
            rs->SetValue(QStringLiteral("市区町村"), r.name);
            rs->SetValue(QStringLiteral("標準宅地番号"), r.site);
            rs->SetValue(QStringLiteral("標準宅地番号１"), r.n1);
            rs->SetValue(QStringLiteral("標準宅地番号２"), r.n2);
            rs->SetValue(QStringLiteral("整理番号"), r.serial);
            rs->SetValue(QStringLiteral("分科会"), QStringLiteral("第") + r.site);
            rs->Update();
        }
    }

    void addMemoRow(const QString& name, const QString& site, double n1, double n2, double a, double b)
    {
        const QString f = file("kl_012_m.MDB");
        if (!QFileInfo::exists(f)) {
            jet::DatabasePtr slot;
            kelst::CreateMemoPriceDatabase(1, f, slot, QStringLiteral("kl_012_m.MDB"));
        }
        auto db = jet::OpenDatabase(f);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        rs->AddNew();
        rs->SetValue(QStringLiteral("市区町村№"), 12.0);
        rs->SetValue(QStringLiteral("市区町村"), name);
        rs->SetValue(QStringLiteral("標準宅地番号"), site);
        rs->SetValue(QStringLiteral("標準宅地番号１"), n1);
        rs->SetValue(QStringLiteral("標準宅地番号２"), n2);
        rs->SetValue(QStringLiteral("今回標準価格A"), a);
        rs->SetValue(QStringLiteral("前回標準価格B"), b);
        rs->Update();
    }

    long countRows(const char* name, const QString& table = QStringLiteral("主テーブル"))
    {
        auto db = jet::OpenDatabase(file(name));
        auto rs = db->OpenRecordset(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table, jet::dbOpenSnapshot);
        return static_cast<long>(vb::CDbl(rs->Value(0)));
    }

    MemoSheet load(const QString& shownName = QStringLiteral("中央区"))
    {
        MemoSheet sheet;
        sheet.municipalityNumber = 12;
        sheet.municipalityName = shownName;
        last = memoprice::LoadMemoSheet(folder(), 1, sheet);
        return sheet;
    }

    LoadOutcome last = LoadOutcome::Failed;
};

TEST_F(MemoFilesTest, MissingSiteRecordsListNothing)
{
    const MemoSheet sheet = load();
    EXPECT_EQ(last, LoadOutcome::NoSiteRecords);
    EXPECT_TRUE(sheet.rows.empty());
}

TEST_F(MemoFilesTest, SitesInOrderPricesOfTheMatchingRowAndAnEmptyItemFileCreated)
{
    addSites({{QStringLiteral("中央区"), QStringLiteral("3"), 0, 0, 30},
              {QStringLiteral("中央区"), QStringLiteral("1"), 0, 0, 10},
              {QStringLiteral("中央区"), QStringLiteral("2"), 5, 0, 20}});
    addMemoRow(QStringLiteral("中央区"), QStringLiteral("2"), 5, 0, 0, 125000);

    MemoSheet sheet = load();
    ASSERT_EQ(last, LoadOutcome::Loaded);
    ASSERT_EQ(sheet.rows.size(), 3u);
    EXPECT_EQ(sheet.rows[0].siteNumber, QStringLiteral("1"));
    EXPECT_EQ(sheet.rows[1].siteNumber, QStringLiteral("2"));
    EXPECT_EQ(sheet.rows[1].siteNumber1, 5.0);
    EXPECT_EQ(sheet.rows[1].bunkakai, QStringLiteral("第2"));
    EXPECT_EQ(sheet.rows[1].priceA, 0.0);
    EXPECT_EQ(sheet.rows[1].priceB, 125000.0);
    EXPECT_EQ(sheet.rows[0].priceB, 0.0);
    EXPECT_EQ(sheet.rows[2].priceB, 0.0);
    ASSERT_TRUE(QFileInfo::exists(file("kl_012_K.MDB")));
    EXPECT_EQ(countRows("kl_012_K.MDB"), 0);
}

TEST_F(MemoFilesTest, WithoutAMemoFileSitesAreListedAndNothingIsCreated)
{
    addSites({{QStringLiteral("中央区"), QStringLiteral("1"), 0, 0, 1}});
    const MemoSheet sheet = load();
    EXPECT_EQ(last, LoadOutcome::SitesOnly);
    EXPECT_EQ(sheet.rows.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(file("kl_012_K.MDB")));
    EXPECT_FALSE(QFileInfo::exists(file("kl_012_m.MDB")));
}

TEST_F(MemoFilesTest, RowsAreKeyedByTheStoredNameNotTheNameShown)
{
    addSites({{QStringLiteral("中央区"), QStringLiteral("1"), 0, 0, 1}});
    addMemoRow(QStringLiteral("中央区"), QStringLiteral("1"), 0, 0, 200000, 190000);
    const MemoSheet sheet = load(QStringLiteral("ちゅうおう"));
    ASSERT_EQ(sheet.rows.size(), 1u);
    EXPECT_EQ(sheet.rows[0].priceA, 200000.0);
}

TEST_F(MemoFilesTest, RoundTripKeepsEveryValueAndAllSettingsCells)
{
    addSites({{QStringLiteral("中央区"), QStringLiteral("1"), 0, 0, 1},
              {QStringLiteral("中央区"), QStringLiteral("2"), 3, 4, 2}});
    addMemoRow(QStringLiteral("中央区"), QStringLiteral("1"), 0, 0, 1, 1);
    MemoSheet sheet = load();
    ASSERT_EQ(sheet.rows.size(), 2u);
    MemoRow& r = sheet.rows[1];
    r.priceA = 123456;
    r.priceB = 118000;
    r.priceC = 130000;
    r.priceD = 120000;
    r.ratio1 = 104.6;
    r.ratio2 = 108.3;
    r.opinion = QStringLiteral("意見 \"A\"");
    r.corrections = {102.35, 126000, 101.5, 128000, 100.8, 129000};
    for (int n = 0; n < 10; ++n) r.items[n] = QStringLiteral("項目%1").arg(n + 1);
    for (int row = 0; row < memoprice::kItemSettingsRows; ++row)
        for (int c = 0; c < memoprice::kItemSettingsColumns; ++c)
            sheet.itemSettings[row][c] =
                row == 0 ? (c % 2 ? QStringLiteral("1") : QString()) : QStringLiteral("s%1-%2").arg(row + 1).arg(c + 1);
    for (int row = 0; row < memoprice::kSortPatternRows; ++row)
        for (int c = 0; c < memoprice::kSortPatternColumns; ++c)
            sheet.sortPatterns[row][c] = QStringLiteral("p%1-%2").arg(row + 1).arg(c + 1);

    ASSERT_EQ(memoprice::SaveMemoSheet(folder(), 1, sheet), SaveOutcome::Saved);
    EXPECT_EQ(countRows("kl_012_m.MDB"), 2);
    EXPECT_EQ(countRows("kl_012_K.MDB"), 2);
    EXPECT_EQ(countRows("kl_012_K.MDB", QStringLiteral("サブテーブル１")), 380);

    const MemoSheet back = load();
    ASSERT_EQ(back.rows.size(), 2u);
    const MemoRow& b = back.rows[1];
    EXPECT_EQ(b.priceA, 123456.0);
    EXPECT_EQ(b.priceD, 120000.0);
    EXPECT_DOUBLE_EQ(b.ratio1, 104.6);
    EXPECT_DOUBLE_EQ(b.ratio2, 108.3);
    EXPECT_EQ(b.opinion, r.opinion);
    EXPECT_EQ(b.corrections, r.corrections);
    EXPECT_EQ(b.items, r.items);
    EXPECT_EQ(back.rows[0].priceA, 1.0);
    EXPECT_EQ(back.itemSettings, sheet.itemSettings);
    EXPECT_EQ(back.sortPatterns, sheet.sortPatterns);

    // Saved again unchanged: the same contents, settings cells edited in place.
    ASSERT_EQ(memoprice::SaveMemoSheet(folder(), 1, back), SaveOutcome::Saved);
    EXPECT_EQ(countRows("kl_012_K.MDB", QStringLiteral("サブテーブル１")), 380);
    EXPECT_EQ(load().rows[1].corrections, r.corrections);
}

TEST_F(MemoFilesTest, TwoRowsOfOneKeyLeaveOneRecordOfTheLaterRow)
{
    addSites({{QStringLiteral("中央区"), QStringLiteral("1"), 0, 0, 1}});
    addMemoRow(QStringLiteral("中央区"), QStringLiteral("1"), 0, 0, 1, 1);
    MemoSheet sheet = load();
    sheet.rows.push_back(sheet.rows[0]);
    sheet.rows[0].priceA = 111;
    sheet.rows[1].priceA = 222;
    sheet.rows[0].items[0] = QStringLiteral("先");
    sheet.rows[1].items[0] = QStringLiteral("後");
    sheet.itemSettings[1][0] = QStringLiteral("角地");
    ASSERT_EQ(memoprice::SaveMemoSheet(folder(), 1, sheet), SaveOutcome::Saved);
    EXPECT_EQ(countRows("kl_012_m.MDB"), 1);
    EXPECT_EQ(countRows("kl_012_K.MDB"), 1);
    EXPECT_EQ(countRows("kl_012_K.MDB", QStringLiteral("サブテーブル１")), 380);
    const MemoSheet back = load();
    ASSERT_EQ(back.rows.size(), 1u);
    EXPECT_EQ(back.rows[0].priceA, 222.0);
    EXPECT_EQ(back.rows[0].items[0], QStringLiteral("後"));
    EXPECT_EQ(back.itemSettings[1][0], QStringLiteral("角地"));
}

TEST_F(MemoFilesTest, ASaveFailingPartWayKeepsTheOldMemoFile)
{
    addSites({{QStringLiteral("中央区"), QStringLiteral("1"), 0, 0, 1},
              {QStringLiteral("中央区"), QStringLiteral("2"), 0, 0, 2}});
    addMemoRow(QStringLiteral("中央区"), QStringLiteral("1"), 0, 0, 5000, 4000);
    MemoSheet sheet = load();
    sheet.rows[0].priceA = 7777;
    sheet.rows[1].opinion = QString(300, QChar(u'あ'));  // longer than the field holds
    EXPECT_EQ(memoprice::SaveMemoSheet(folder(), 1, sheet), SaveOutcome::Failed);
    EXPECT_FALSE(ui::script::shown().empty());  // the engine's error was reported
    EXPECT_EQ(load().rows[0].priceA, 5000.0);
    EXPECT_EQ(countRows("kl_012_m.MDB"), 1);
    const QStringList left = QDir(folder()).entryList(QDir::Files);
    for (const QString& f : left) EXPECT_FALSE(f.startsWith(u'~')) << f.toStdString();
}

// Files of the user's beside the memo file that look like a save's work files (the
// fixed names earlier saves built under and moved the old file to, a six-letter
// word or a date after the name) stay byte for byte whatever the save does: saved,
// failing part way, or cut off before the new file takes the name, after which the
// next start carries the recorded plan through and the new file stands whole.
TEST_F(MemoFilesTest, ASaveTouchesNoLookAlikeAndWhatACutLeavesGoesAtTheNextStart)
{
    addSites({{QStringLiteral("中央区"), QStringLiteral("1"), 0, 0, 1},
              {QStringLiteral("中央区"), QStringLiteral("2"), 0, 0, 2}});
    const QString memo = file("kl_012_m.MDB");
    const QStringList lookAlikes{"~kl_012_m.MDB",
                                 "~old_kl_012_m.MDB",
                                 "kl_012_m.MDB.new",
                                 ".kl_012_m.MDB.backup",
                                 ".kl_012_m.MDB.before",
                                 ".kl_012_m.MDB.202412",
                                 ".kl_012_m.MDB.backup-journal"};
    for (const QString& own : lookAlikes) ASSERT_TRUE(testsupport::writeBytes(file(own), "the user's " + own.toUtf8()));
    struct Case {
        const char* what;
        bool tooLong;  // a value longer than its field: the save fails part way
        bool cut;      // cut before the new file takes the memo file's name
        SaveOutcome outcome;
        double priceA;  // what the memo file holds afterwards
    } cases[] = {
        {"saved", false, false, SaveOutcome::Saved, 7777},
        {"failing part way", true, false, SaveOutcome::Failed, 5000},
        {"cut before the new file takes the name", false, true, SaveOutcome::Saved, 7777},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jet::RemoveDatabaseFile(memo);
        addMemoRow(QStringLiteral("中央区"), QStringLiteral("1"), 0, 0, 5000, 4000);
        MemoSheet sheet = load();
        ASSERT_EQ(sheet.rows.size(), 2u);
        sheet.rows[0].priceA = 7777;
        if (c.tooLong) sheet.rows[1].opinion = QString(300, QChar(u'あ'));
        // The disk at the cut: the new file about to take the memo file's name.
        ui::script::reset();
        {
            testsupport::CutOff cut(appFolder());
            if (c.cut) cut.atRename(QStringLiteral("kl_012_m.MDB"), 1, false, folder());
            EXPECT_EQ(memoprice::SaveMemoSheet(folder(), 1, sheet), c.outcome);
            if (c.cut) {
                ASSERT_TRUE(cut.putBack());
                // The next start.
                kelst::maintenance::SettleCutOffReplacements();
            }
        }
        EXPECT_EQ(load().rows[0].priceA, c.priceA);
        for (const QString& own : lookAlikes)
            EXPECT_EQ(testsupport::readBytes(file(own)), "the user's " + own.toUtf8()) << own.toStdString();
        // Nothing of the save's own is left beside the memo file.
        QStringList left = QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        left = left.filter(QRegularExpression(QStringLiteral("^[.~]|kl_012_m\\.MDB.")));
        left.sort();
        QStringList expected = lookAlikes;
        expected.sort();
        EXPECT_EQ(left, expected);
    }
}

// A memo file held open elsewhere, its log beside it: the new file would meet that
// log under the old one's name, so the save is refused and said so; the old file
// keeps its rows and nothing of the save is left.
TEST_F(MemoFilesTest, AMemoFileWithItsLogBesideItIsNotReplaced)
{
    addSites({{QStringLiteral("中央区"), QStringLiteral("1"), 0, 0, 1}});
    addMemoRow(QStringLiteral("中央区"), QStringLiteral("1"), 0, 0, 5000, 4000);
    MemoSheet sheet = load();
    ASSERT_EQ(sheet.rows.size(), 1u);
    sheet.rows[0].priceA = 7777;
    const QString memo = file("kl_012_m.MDB");
    {
        auto held = jet::OpenDatabase(memo);
        held->Execute(QStringLiteral("UPDATE 主テーブル SET 前回標準価格B = 4100"));
        ASSERT_TRUE(QFileInfo::exists(memo + "-wal"));
        ui::script::reset();
        EXPECT_EQ(memoprice::SaveMemoSheet(folder(), 1, sheet), SaveOutcome::Failed);
        EXPECT_EQ(ui::script::prompts(),
                  std::vector<QString>{
                      QStringLiteral("kl_012_m.MDB に書き込み途中のログが残っているため、保存できませんでした。")});
        held->Close();
    }
    const MemoSheet back = load();
    ASSERT_EQ(back.rows.size(), 1u);
    EXPECT_EQ(back.rows[0].priceA, 5000.0);
    EXPECT_EQ(back.rows[0].priceB, 4100.0);
    EXPECT_EQ(QDir(folder()).entryList({".*"}, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(MemoFilesTest, BlankRowsOverAFileWhoseRowsMatchNoSiteAreRefused)
{
    addSites({{QStringLiteral("中央区"), QStringLiteral("1"), 0, 0, 1}});
    addMemoRow(QStringLiteral("旧中央区"), QStringLiteral("1"), 0, 0, 5000, 4000);
    const MemoSheet sheet = load();
    EXPECT_EQ(sheet.rows[0].priceA, 0.0);
    EXPECT_EQ(memoprice::SaveMemoSheet(folder(), 1, sheet), SaveOutcome::KeysMatchNothing);
    EXPECT_EQ(countRows("kl_012_m.MDB"), 1);

    // Once a price is typed the save is the user's intent and goes through.
    MemoSheet typed = sheet;
    typed.rows[0].priceA = 100;
    EXPECT_EQ(memoprice::SaveMemoSheet(folder(), 1, typed), SaveOutcome::Saved);
}

// The memo-price file and the item file are saved as one unit. An item file that
// cannot be opened stops the save with the memo-price file as it was (it used to be
// replaced already), and nothing of the save is left.
TEST_F(MemoFilesTest, AnItemFileThatCannotBeOpenedKeepsTheMemoFileAsItWas)
{
    addSites({{QStringLiteral("中央区"), QStringLiteral("1"), 0, 0, 1}});
    addMemoRow(QStringLiteral("中央区"), QStringLiteral("1"), 0, 0, 5000, 4000);
    MemoSheet sheet = load();
    ASSERT_EQ(sheet.rows.size(), 1u);
    sheet.rows[0].priceA = 7777;
    ASSERT_TRUE(testsupport::writeBytes(file("kl_012_K.MDB"), "no database"));
    const QByteArray memoBefore = testsupport::readBytes(file("kl_012_m.MDB"));
    ui::script::reset();
    EXPECT_EQ(memoprice::SaveMemoSheet(folder(), 1, sheet), SaveOutcome::Failed);
    EXPECT_FALSE(ui::script::shown().empty());  // the engine's error was reported
    EXPECT_EQ(testsupport::readBytes(file("kl_012_m.MDB")), memoBefore);
    EXPECT_EQ(testsupport::readBytes(file("kl_012_K.MDB")), "no database");
    EXPECT_EQ(QDir(kelst::State().DataFolder).entryList({".*.set-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
    EXPECT_EQ(QDir(kelst::work::RecordFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A link standing at the memo-price file: the set moves plain files only, so the save
// is refused before anything moves and said so; both files stay as they were and the
// link still names its file.
// A memo-price file kept elsewhere through a link: the save writes the file the link
// names, the link stays, and the item file is saved with it.
TEST_F(MemoFilesTest, AMemoFileThatIsALinkIsWrittenThroughAndTheLinkKept)
{
    addSites({{QStringLiteral("中央区"), QStringLiteral("1"), 0, 0, 1}});
    addMemoRow(QStringLiteral("中央区"), QStringLiteral("1"), 0, 0, 5000, 4000);
    MemoSheet sheet = load();
    ASSERT_EQ(sheet.rows.size(), 1u);
    sheet.rows[0].priceA = 7777;
    sheet.rows[0].items[0] = QStringLiteral("角地");
    const QString real = path(QStringLiteral("elsewhere_m.MDB"));
    ASSERT_TRUE(QFile::rename(file("kl_012_m.MDB"), real));
    ASSERT_TRUE(QFile::link(real, file("kl_012_m.MDB")));
    ui::script::reset();
    EXPECT_EQ(memoprice::SaveMemoSheet(folder(), 1, sheet), SaveOutcome::Saved);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{});
    EXPECT_TRUE(QFileInfo(file("kl_012_m.MDB")).isSymLink());
    EXPECT_EQ(QFileInfo(file("kl_012_m.MDB")).symLinkTarget(), real);
    const MemoSheet again = load();
    ASSERT_EQ(again.rows.size(), 1u);
    EXPECT_EQ(again.rows[0].priceA, 7777.0);
    EXPECT_EQ(again.rows[0].items[0], QStringLiteral("角地"));
    EXPECT_EQ(QDir(kelst::State().DataFolder).entryList({".*.set-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
    EXPECT_EQ(QDir(path(QString())).entryList({".*.linked"}, QDir::AllEntries | QDir::Hidden), QStringList());
    EXPECT_EQ(QDir(kelst::work::RecordFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A save cut at representative file calls (the kill runs under bench/ cut it at
// every one): the next start leaves the memo-price file and the item file both old
// or both new, says once which, and leaves nothing of the save.
TEST_F(MemoFilesTest, ASaveCutAtAFileCallLeavesBothFilesOldOrBothNewAfterTheNextStart)
{
    addSites({{QStringLiteral("中央区"), QStringLiteral("1"), 0, 0, 1},
              {QStringLiteral("中央区"), QStringLiteral("2"), 0, 0, 2}});
    addMemoRow(QStringLiteral("中央区"), QStringLiteral("1"), 0, 0, 5000, 4000);
    MemoSheet sheet = load();
    ASSERT_EQ(sheet.rows.size(), 2u);
    sheet.rows[0].items[0] = QStringLiteral("角地");
    sheet.itemSettings[1][0] = QStringLiteral("画地条件");
    ASSERT_EQ(memoprice::SaveMemoSheet(folder(), 1, sheet), SaveOutcome::Saved);
    // The settings cells saved under another name the window showed stay in the item file.
    MemoSheet other = load(QStringLiteral("ちゅうおう"));
    other.itemSettings[1][0] = QStringLiteral("別名の設定");
    ASSERT_EQ(memoprice::SaveMemoSheet(folder(), 1, other), SaveOutcome::Saved);
    sheet = load();
    sheet.rows[0].priceA = 123456789;
    sheet.rows[1].opinion = QStringLiteral("東牟婁郡那智勝浦町");
    sheet.rows[0].items[0] = QStringLiteral("旗竿地");

    testsupport::CutWalk walk(appFolder(), folder());
    walk.before = testsupport::FolderAsRead(folder());

    // The uncut save, walked once: what it leaves, and the steps a cut is counted in
    // (every rename, before and after it, and every database open): the run's first
    // record taking its name, the plan's record taking its name, the first earlier
    // file stepping aside, the last new file taking its name.
    const QString records = QDir::cleanPath(kelst::work::RecordFolder());
    ui::script::reset();
    const testsupport::RunSteps run(
        [&] { ASSERT_EQ(memoprice::SaveMemoSheet(folder(), 1, sheet), SaveOutcome::Saved); });
    if (HasFatalFailure()) return;
    const int steps = run.count();
    const int afterFirstSwap = run.first(testsupport::SteppingAside());
    const int recordMade = run.first([&](const testsupport::RunStep& s) {
        return testsupport::RenamedInto(records, true)(s) && QFileInfo(s.to).fileName().startsWith(u"run-");
    });
    const int planBefore =
        run.last(testsupport::RenamedInto(records, false), afterFirstSwap ? afterFirstSwap : INT_MAX);
    const int planAfter = run.last(testsupport::RenamedInto(records, true), afterFirstSwap ? afterFirstSwap : INT_MAX);
    const int beforeLastSwap = run.last(testsupport::RenamedInto(folder(), false));
    walk.after = testsupport::FolderAsRead(folder());
    const auto& before = walk.before;
    const auto& after = walk.after;
    // Both files change: a set half old, half new would show.
    ASSERT_NE(after.at(QStringLiteral("kl_012_m.MDB")), before.at(QStringLiteral("kl_012_m.MDB")));
    ASSERT_NE(after.at(QStringLiteral("kl_012_K.MDB")), before.at(QStringLiteral("kl_012_K.MDB")));
    ASSERT_TRUE(after.at(QStringLiteral("kl_012_K.MDB")).join(u'\n').contains(QStringLiteral("別名の設定")));
    ASSERT_GT(recordMade, 0);
    ASSERT_GT(planBefore, recordMade);
    ASSERT_GT(planAfter, planBefore);
    ASSERT_GT(afterFirstSwap, planAfter);
    ASSERT_GT(beforeLastSwap, afterFirstSwap);
    EXPECT_TRUE(testsupport::RunLeftovers().isEmpty()) << testsupport::RunLeftovers().join(u',').toStdString();

    // RecordMade is the run's record standing with nothing else of the run yet;
    // LastStep is the save's last rename, done (its record still stands); AfterRun is
    // the first database open once the save has returned.
    const QString where = QDir::toNativeSeparators(QDir::cleanPath(folder()));
    walk.run = [&] {
        EXPECT_EQ(memoprice::SaveMemoSheet(folder(), 1, sheet), SaveOutcome::Saved);
        jet::OpenDatabase(file("kl_012_h.MDB"))->Close();
    };
    walk.forwardWord = QStringLiteral(
                           "前回のメモ価格の保存は、ファイルの置き換えを始めたところで終わっていたため、"
                           "置き換えを最後まで行い、保存後のデータにそろえました。\r\n") +
                       where;
    walk.backWord = QStringLiteral("前回のメモ価格の保存が途中で終わっていたため、保存前のデータに戻しました。\r\n") +
                    where + QStringLiteral("\r\n\r\nもう一度、保存を行ってください。");
    using testsupport::CutOff;
    walk.walk({
        {"RecordMade", [&](CutOff& cut) { cut.atStep(recordMade); }, false, true},
        {"InStagingCopy", [](CutOff& cut) { cut.atCopy(QStringLiteral("kl_012_K"), 1); }, false, true},
        {"BeforePlan", [&](CutOff& cut) { cut.atStep(planBefore); }, false, true},
        {"AfterPlan", [&](CutOff& cut) { cut.atStep(planAfter); }, true, true},
        {"AfterFirstSwap", [&](CutOff& cut) { cut.atStep(afterFirstSwap); }, true, true},
        {"BeforeLastSwap", [&](CutOff& cut) { cut.atStep(beforeLastSwap); }, true, true},
        {"LastStep", [&](CutOff& cut) { cut.atStep(steps); }, true, true},
        {"AfterRun", [&](CutOff& cut) { cut.atStep(steps + 1); }, true, false},
    });
}

}  // namespace

}  // namespace memo_files_test
