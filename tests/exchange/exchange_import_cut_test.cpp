// An exchange import of several kinds and municipalities cut at representative file
// calls (the kill runs under bench/ cut it at every one): the next start leaves the
// files it reads into all old or all new, says once which, and leaves nothing of the
// run; a set whose files could not take their places leaves every file as it was, said.

#include "cut_walk.h"
#include "exchange/exchange_runs.h"
#include "exchange_fixture.h"

#include "common/work_records.h"
#include "maintenance/restore_recovery.h"
#include "platform/fs/files.h"
#include "platform/jet/open_observer.h"
#include "platform/ui/message_watch.h"

#include <QProcess>

namespace exchange_import_cut_test {

using namespace exchangetest;
using exchange::Choices;
using exchange::RunEnd;

namespace {

const QString kTown = QStringLiteral("東牟婁郡那智勝浦町");
const QString kOther = QStringLiteral("別の町");

class ExchangeImportCutTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        if (HasFatalFailure()) return;
        // The sender, data file 2: three sites of the town with a memo price each, two
        // of the other town; its exchange files are written into the place.
        kelst::State().CurrentDataFileNumber = 2;
        QDir().mkpath(path(QStringLiteral("DATA/0002")));
        addSites(siteDb(12), {site(12, kTown, 1, 165.29), site(12, kTown, 2, 1234.56), site(12, kTown, 3, 98.7)});
        addSites(siteDb(13), {site(13, kOther, 1, 250.0), site(13, kOther, 2, 330.58)});
        addMemo(12, kTown, {{1, 123400000}, {2, 98700000}, {3, 4500000}});
        QDir().mkpath(place());
        RecordingView out;
        ASSERT_EQ(exchange::ExportRun(choices(), out, false), RunEnd::Completed);
        // The receiver, data file 1: the town's site 1 with other values and its memo
        // price; nothing of the other town.
        kelst::State().CurrentDataFileNumber = 1;
        addSites(siteDb(12), {site(12, kTown, 1, 99.99)});
        addMemo(12, kTown, {{1, 11100000}});
        ui::script::reset();
    }

    QString place() const { return path(QStringLiteral("place")); }

    // Both towns, site records and memo prices, every sender's data.
    Choices choices() const
    {
        Choices c;
        c.municipalities = {{12, kTown, true}, {13, kOther, true}};
        c.kinds[static_cast<std::size_t>(Kind::h)] = true;
        c.kinds[static_cast<std::size_t>(Kind::m)] = true;
        c.ownDataOnly = false;
        c.prefectureCode = 30;
        c.appraiserNumber = 42;
        c.appraiserName = QStringLiteral("山田太郎");
        c.place = place();
        return c;
    }

    static Site site(double number, const QString& name, double n1, double area)
    {
        Site s;
        s.number = number;
        s.name = name;
        s.site = QStringLiteral("住宅");
        s.n1 = n1;
        s.main = {{QStringLiteral("略称"), vb::Variant(QStringLiteral("地点%1").arg(n1))},
                  {QStringLiteral("地積"), vb::Variant(area)}};
        s.sub = std::map<QString, vb::Variant>{{QStringLiteral("対象その他特記"), vb::Variant(name)}};
        return s;
    }

    static void addMemo(double number, const QString& name, const std::vector<std::pair<double, double>>& prices)
    {
        const QString file = exchange::MunicipalityDatabasePath(number, Kind::m);
        {
            jet::DatabasePtr slot;
            kelst::CreateMemoPriceDatabase(kelst::State().CurrentDataFileNumber, file, slot,
                                           QFileInfo(file).fileName());
        }
        auto db = jet::OpenDatabase(file);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        db->BeginTrans();
        for (const auto& [n1, price] : prices) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("市区町村№"), vb::Variant(number));
            rs->SetValue(QStringLiteral("市区町村"), vb::Variant(name));
            rs->SetValue(QStringLiteral("標準宅地番号"), vb::Variant(QStringLiteral("住宅")));
            rs->SetValue(QStringLiteral("標準宅地番号１"), vb::Variant(n1));
            rs->SetValue(QStringLiteral("標準宅地番号２"), vb::Variant(0.0));
            rs->SetValue(QStringLiteral("今回標準価格A"), vb::Variant(price));
            rs->Update();
        }
        db->CommitTrans();
        rs.reset();
        db->Close();
    }

    RunEnd import()
    {
        RecordingView view;
        return exchange::ImportRun(choices(), view, false);
    }
};

// The other town has no memo prices at the place: its box comes after the run has
// read the town's site records and memo prices and the other town's site records.
const QString kNoMemo = kOther + QStringLiteral("のメモ価格が、指定した場所に有りません！");

TEST_F(ExchangeImportCutTest, ARunCutAtAFileCallIsAllOldOrAllNewAfterTheNextStart)
{
    testsupport::CutWalk walk(appFolder(), folder());
    walk.before = testsupport::FolderAsRead(folder());
    // The uncut run, walked once: what it leaves, the files it copied, and the steps a
    // cut is counted in (every rename, before and after it, and every database open):
    // the first earlier file stepping aside, the last new file taking its name.
    const testsupport::RunSteps run([&] { EXPECT_EQ(import(), RunEnd::Completed); });
    const int steps = run.count();
    const int afterFirstSwap = run.first(testsupport::SteppingAside());
    const int beforeLastSwap = run.last(testsupport::RenamedInto(folder(), false));
    EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{kNoMemo, QStringLiteral("取込を完了しました！")}));
    walk.after = testsupport::FolderAsRead(folder());
    const auto& before = walk.before;
    const auto& after = walk.after;
    ASSERT_NE(after, before);
    ASSERT_GT(afterFirstSwap, 0);
    ASSERT_GT(beforeLastSwap, afterFirstSwap);
    // Only the files the run reads into are copied (the other town's site file is made
    // in its copy's place); every one of them is new.
    QStringList copied = run.copied(QStringLiteral("kl_"));
    copied.sort();
    EXPECT_EQ(copied, QStringList({QStringLiteral("kl_012_h.MDB"), QStringLiteral("kl_012_m.MDB")}));
    for (const char* name : {"kl_012_h.MDB", "kl_012_m.MDB", "kl_013_h.MDB"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(after.count(QString::fromLatin1(name)));
        EXPECT_NE(after.at(QString::fromLatin1(name)),
                  before.count(QString::fromLatin1(name)) ? before.at(QString::fromLatin1(name)) : QStringList());
    }
    EXPECT_TRUE(testsupport::RunLeftovers().isEmpty()) << testsupport::RunLeftovers().join(u',').toStdString();

    // MidRun is the box of the other town's missing memo prices, three files read into
    // their copies; LastStep is the run's last rename, done (its record still stands);
    // AfterRun is the first database open once the run has returned.
    // RecordWritten is the run's record just written, its work folder not yet made.
    const QString where = QDir::toNativeSeparators(QDir::cleanPath(folder()));
    walk.run = [&] {
        import();
        jet::OpenDatabase(siteDb(12))->Close();
    };
    walk.forwardWord = QStringLiteral(
                           "前回のデータ授受の取込は、ファイルの置き換えを始めたところで終わっていたため、"
                           "置き換えを最後まで行い、取込後のデータにそろえました。\r\n") +
                       where;
    walk.backWord = QStringLiteral("前回のデータ授受の取込が途中で終わっていたため、取込前のデータに戻しました。\r\n") +
                    where + QStringLiteral("\r\n\r\nもう一度、取込を行ってください。");
    using testsupport::CutOff;
    walk.walk({
        {"RecordWritten", [](CutOff& cut) { cut.atRename(QStringLiteral("run-"), 1, true); }, false, true},
        {"InStagingCopy", [](CutOff& cut) { cut.atCopy(QStringLiteral("kl_"), 2); }, false, true},
        {"MidRun", [](CutOff& cut) { cut.atMessage(kNoMemo); }, false, true},
        {"AfterFirstSwap", [&](CutOff& cut) { cut.atStep(afterFirstSwap); }, true, true},
        {"BeforeLastSwap", [&](CutOff& cut) { cut.atStep(beforeLastSwap); }, true, true},
        {"LastStep", [&](CutOff& cut) { cut.atStep(steps); }, true, true},
        {"AfterRun", [&](CutOff& cut) { cut.atStep(steps + 1); }, true, false},
    });
}

// Marks a file unchangeable for as long as it lives (chattr, which needs the right to).
struct Unchangeable {
    explicit Unchangeable(QString file) : file_(std::move(file))
    {
        ok = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), file_}) == 0;
    }
    ~Unchangeable()
    {
        if (ok) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), file_});
    }
    Unchangeable(const Unchangeable&) = delete;
    Unchangeable& operator=(const Unchangeable&) = delete;
    QString file_;
    bool ok = false;
};

// The town's memo file cannot be replaced: the run reads every kind into its copies,
// then the commit finds the file refusing writes before anything moves. Every file
// stays as it was, nothing of the run is left, the rows keep their ticks and the user
// is told; no word of a finished import follows.
TEST_F(ExchangeImportCutTest, ASetThatCannotTakeItsPlaceLeavesEveryFileAsItWas)
{
    const auto original = testsupport::FolderBytes(folder());
    const Unchangeable held(exchange::MunicipalityDatabasePath(12, Kind::m));
    if (!held.ok) GTEST_SKIP() << "chattr +i is not allowed here";
    RecordingView view;
    EXPECT_EQ(exchange::ImportRun(choices(), view, false), RunEnd::WithFailures);
    const QString refused = QStringLiteral("ファイルを置き換えられませんでした。データは取込前のままです。");
    const std::vector<QString> prompts = ui::script::prompts();
    ASSERT_GE(prompts.size(), 2u);
    EXPECT_EQ(prompts.front(), kNoMemo);
    EXPECT_EQ(prompts.back(), refused);
    EXPECT_EQ(std::count(prompts.begin(), prompts.end(), refused), 1);
    EXPECT_EQ(std::count(prompts.begin(), prompts.end(), QStringLiteral("取込を完了しました！")), 0);
    EXPECT_EQ(view.statuses.back(), refused);
    EXPECT_TRUE(view.unticked.empty());
    EXPECT_EQ(testsupport::FolderBytes(folder()), original);
    EXPECT_TRUE(testsupport::RunLeftovers().isEmpty()) << testsupport::RunLeftovers().join(u',').toStdString();
    // Nothing waits for the next start either.
    ui::script::reset();
    kelst::maintenance::SettleCutOffReplacements();
    EXPECT_TRUE(ui::script::prompts().empty());
    EXPECT_EQ(testsupport::FolderBytes(folder()), original);
}

}  // namespace

}  // namespace exchange_import_cut_test
