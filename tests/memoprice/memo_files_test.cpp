#include "memoprice/memo_files.h"
#include "common/work_records.h"
#include "cut_off.h"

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
// next start removes the new file by the name written down for it, and the old
// file stands whole.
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
        {"cut before the new file takes the name", false, true, SaveOutcome::Saved, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jet::RemoveDatabaseFile(memo);
        addMemoRow(QStringLiteral("中央区"), QStringLiteral("1"), 0, 0, 5000, 4000);
        MemoSheet sheet = load();
        ASSERT_EQ(sheet.rows.size(), 2u);
        sheet.rows[0].priceA = 7777;
        if (c.tooLong) sheet.rows[1].opinion = QString(300, QChar(u'あ'));
        // The disk at the cut: the old memo file and the new one beside it, filled.
        QString building;
        QByteArray built, old;
        testsupport::RecordAtCut record(kelst::work::RecordFolder());
        if (c.cut)
            fs::setRenameHook([&](const QString& from, const QString& to, bool done) {
                if (done || to != memo) return;
                building = from;
                built = testsupport::readBytes(from);
                old = testsupport::readBytes(memo);
                record.take();
            });
        ui::script::reset();
        EXPECT_EQ(memoprice::SaveMemoSheet(folder(), 1, sheet), c.outcome);
        fs::setRenameHook({});
        if (c.cut) {
            ASSERT_FALSE(building.isEmpty());
            EXPECT_EQ(QFileInfo(building).absolutePath(), folder());
            ASSERT_TRUE(testsupport::writeBytes(building, built));
            ASSERT_TRUE(testsupport::writeBytes(memo, old));
            ASSERT_TRUE(record.putBack());
            // The next start.
            EXPECT_TRUE(fs::removeRecordedTemporaries().isEmpty());
            EXPECT_FALSE(QFileInfo::exists(building));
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

}  // namespace

}  // namespace memo_files_test
