// What the start does with a file set a cut, a failing disk or a hand left behind:
// a plan it cannot carry through is said at every start with what stands, a walk back
// the run could not finish is finished (and said as it stands until then), a linked
// file whose disk is away waits for it, the word comes before the record goes, and a
// record naming folders that are not a set's own is obeyed in nothing.

#include "as_ordinary_user.h"
#include "own_trash.h"
#include "test_support.h"

#include "common/runtime_state.h"
#include "common/work_records.h"
#include "maintenance/file_set_run.h"
#include "platform/fs/files.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <sys/stat.h>

namespace file_set_start_test {

namespace {

using kelst::maintenance::FileSetKind;
using kelst::maintenance::FileSetRun;
using kelst::maintenance::SettledFileSet;
using kelst::maintenance::SettledFileSetText;
using kelst::maintenance::SettleFileSets;

class FileSetStart : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        testsupport::AppTest::SetUp();
        trash_.emplace(appFolder());
        kelst::State().DataFolder = path(QStringLiteral("DATA"));
        ASSERT_TRUE(QDir().mkpath(folder()));
        ASSERT_TRUE(QDir().mkpath(kept()));
    }
    void TearDown() override
    {
        trash_.reset();
        testsupport::AppTest::TearDown();
    }
    QString folder() const { return path(QStringLiteral("DATA/0001")); }
    QString kept() const { return path(QStringLiteral("kept")); }
    QString in(const QString& name) const { return folder() + u'/' + name; }
    QStringList records() const
    {
        return QDir(kelst::work::RecordFolder()).entryList({QStringLiteral("*.json")}, QDir::Files | QDir::Hidden);
    }
    // Every start: what it said (each word with whether its record was still there
    // when it was said).
    std::vector<SettledFileSet> start(std::vector<bool>* recordThere = nullptr)
    {
        return SettleFileSets([&](const SettledFileSet&) {
            if (recordThere) recordThere->push_back(!records().isEmpty());
        });
    }

    // A CSV import's plan as its commit wrote it, nothing moved yet: the new copies of
    // names wait in the work folder (or, for a name a link writes through, beside the
    // file it names).
    kelst::work::Record planned(const std::map<QString, QByteArray>& fresh)
    {
        std::optional<kelst::work::Record> r =
            kelst::work::Begin(kelst::work::Operation::FileSet, folder(), QString(), QStringLiteral("csv"));
        EXPECT_TRUE(r);
        if (!r) return {};
        QDir().mkdir(r->incoming);
        QDir().mkdir(r->aside);
        for (const auto& [name, bytes] : fresh) {
            QString at = r->incoming + u'/' + name;
            const QFileInfo there(in(name));
            if (there.isSymLink()) {
                const QFileInfo file(there.symLinkTarget());
                const QString linked =
                    file.absolutePath() + u'/' + QFileInfo(r->work).fileName() + QStringLiteral(".linked");
                QDir().mkpath(linked + QStringLiteral("/new"));
                QDir().mkpath(linked + QStringLiteral("/old"));
                at = linked + QStringLiteral("/new/") + file.fileName();
            }
            EXPECT_TRUE(testsupport::writeBytes(at, bytes));
            r->replaced << name;
        }
        EXPECT_TRUE(kelst::work::SetStage(*r, kelst::work::Stage::Swapping));
        return *r;
    }

    std::optional<testsupport::OwnTrash> trash_;
};

// A plan that cannot be carried through now (a folder stands where a new file goes:
// the state of a file that cannot move) is said at every start, naming the folder and
// what stands, and its record waits; once the way is free the next start carries it
// through, says so once, and the start after says nothing.
TEST_F(FileSetStart, APlanThatCannotBeCarriedThroughIsSaidAtEveryStartUntilItIs)
{
    ASSERT_TRUE(testsupport::writeBytes(in(QStringLiteral("kl_101_h.MDB")), "101 old"));
    planned({{QStringLiteral("kl_101_h.MDB"), "101 new"}, {QStringLiteral("kl_101_m.MDB"), "memo new"}});
    ASSERT_TRUE(QDir().mkpath(in(QStringLiteral("kl_101_m.MDB"))));
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        const std::vector<SettledFileSet> said = start();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].as, SettledFileSet::As::Stuck);
        EXPECT_EQ(said[0].stuck, QStringList{QDir::toNativeSeparators(in(QStringLiteral("kl_101_m.MDB")))});
        EXPECT_EQ(SettledFileSetText(said[0]),
                  QStringLiteral("前回のCSV取込は、ファイルの置き換えを始めたところで終わっていましたが、"
                                 "置き換えを最後まで行えませんでした。データは置き換えの途中のままです。\r\n") +
                      QDir::toNativeSeparators(folder()) +
                      QStringLiteral("\r\n\r\n置き換えられなかったファイル：\r\n") +
                      QDir::toNativeSeparators(in(QStringLiteral("kl_101_m.MDB"))) +
                      QStringLiteral("\r\n\r\nこのデータは読み取り専用で開きます。ファイルを使用できる状態にしてから、"
                                     "もう一度起動してください。起動のたびに続きを行います。"));
        EXPECT_EQ(records().size(), 1);
        // The half-changed data opens for reading only, and no run builds on it.
        EXPECT_TRUE(jet::HeldReadOnly(in(QStringLiteral("kl_101_h.MDB"))));
        FileSetRun another(folder(), FileSetKind::MemoPriceSave, false);
        EXPECT_FALSE(another);
    }
    ASSERT_TRUE(QDir().rmdir(in(QStringLiteral("kl_101_m.MDB"))));
    const std::vector<SettledFileSet> said = start();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].as, SettledFileSet::As::Done);
    EXPECT_TRUE(said[0].forward);
    EXPECT_EQ(testsupport::readBytes(in(QStringLiteral("kl_101_h.MDB"))), QByteArray("101 new"));
    EXPECT_EQ(testsupport::readBytes(in(QStringLiteral("kl_101_m.MDB"))), QByteArray("memo new"));
    EXPECT_FALSE(jet::HeldReadOnly(in(QStringLiteral("kl_101_h.MDB"))));
    EXPECT_TRUE(start().empty());
    EXPECT_EQ(records(), QStringList());
}

// The same where the folder takes no writes (an ordinary user, the folder made
// read-only): said at every start, nothing moved, the record kept.
TEST_F(FileSetStart, AFolderThatRefusesWritesAtTheStartIsSaidAtEveryStart)
{
    if (testsupport::RunAgainAsOrdinaryUser()) return;
    ASSERT_TRUE(testsupport::writeBytes(in(QStringLiteral("kl_101_h.MDB")), "101 old"));
    planned({{QStringLiteral("kl_101_h.MDB"), "101 new"}});
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0555), 0);
    for (int n = 0; n < 2; ++n) {
        const std::vector<SettledFileSet> said = start();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].as, SettledFileSet::As::Stuck);
        ASSERT_EQ(said[0].stuck.size(), 1);
        EXPECT_TRUE(said[0].stuck[0].startsWith(QDir::toNativeSeparators(in(QStringLiteral("kl_101_h.MDB")))))
            << said[0].stuck[0].toStdString();
        EXPECT_EQ(testsupport::readBytes(in(QStringLiteral("kl_101_h.MDB"))), QByteArray("101 old"));
        EXPECT_EQ(records().size(), 1);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0755), 0);
    ASSERT_EQ(start().size(), 1u);
    EXPECT_EQ(testsupport::readBytes(in(QStringLiteral("kl_101_h.MDB"))), QByteArray("101 new"));
}

// A linked file whose disk is away at the start: its new copy waits there unseen. Not
// said as done; the record and the run's folder beside the file wait for the disk,
// and once it is back the next start carries the plan through and the folder goes.
TEST_F(FileSetStart, ALinkedFileWhoseDiskIsAwayWaitsForIt)
{
    const QString disk = path(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    ASSERT_TRUE(testsupport::writeBytes(disk + QStringLiteral("/site.MDB"), "102 old"));
    ASSERT_TRUE(QFile::link(disk + QStringLiteral("/site.MDB"), in(QStringLiteral("kl_102_h.MDB"))));
    ASSERT_TRUE(testsupport::writeBytes(in(QStringLiteral("kl_101_h.MDB")), "101 old"));
    planned({{QStringLiteral("kl_101_h.MDB"), "101 new"}, {QStringLiteral("kl_102_h.MDB"), "102 new"}});
    ASSERT_TRUE(QDir().rename(disk, path(QStringLiteral("away"))));
    const std::vector<SettledFileSet> said = start();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].as, SettledFileSet::As::Stuck);
    EXPECT_EQ(said[0].stuck, QStringList{QDir::toNativeSeparators(in(QStringLiteral("kl_102_h.MDB"))) +
                                         QStringLiteral("：見つかりません。")});
    EXPECT_EQ(records().size(), 1);
    ASSERT_TRUE(QDir().rename(path(QStringLiteral("away")), disk));
    const std::vector<SettledFileSet> back = start();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].as, SettledFileSet::As::Done);
    EXPECT_TRUE(back[0].forward);
    EXPECT_EQ(testsupport::readBytes(in(QStringLiteral("kl_101_h.MDB"))), QByteArray("101 new"));
    EXPECT_EQ(testsupport::readBytes(in(QStringLiteral("kl_102_h.MDB"))), QByteArray("102 new"));
    EXPECT_TRUE(QFileInfo(in(QStringLiteral("kl_102_h.MDB"))).isSymLink());
    EXPECT_EQ(QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("site.MDB")});
    EXPECT_EQ(records(), QStringList());
}

// A commit whose renames begin to fail part way and whose walk back fails too (the
// folder turning read-only half way): not said as "…前のままです", the files not back
// named; the record walks back at the next start that can, and only then is the
// folder said to hold its earlier data.
TEST_F(FileSetStart, AWalkBackThatFailsIsSaidAsItStandsAndFinishedByTheStart)
{
    ASSERT_TRUE(testsupport::writeBytes(in(QStringLiteral("kl_101_h.MDB")), "101 old"));
    ASSERT_TRUE(testsupport::writeBytes(in(QStringLiteral("kl_101_m.MDB")), "memo old"));
    FileSetRun set(folder(), FileSetKind::CsvImport, false);
    ASSERT_TRUE(set);
    for (const QString& name : {QStringLiteral("kl_101_h.MDB"), QStringLiteral("kl_101_m.MDB")}) {
        ASSERT_TRUE(set.Stage(name));
        ASSERT_TRUE(testsupport::writeBytes(set.Staging() + u'/' + name, name.toUtf8() + " new"));
    }
    // The memo file's new copy finds a folder in its way; the site file's new copy,
    // walking back, finds its way into the work folder blocked.
    QStringList blocked;
    fs::setRenameHook([&](const QString& from, const QString& to, bool done) {
        if (done) return;
        if (to == in(QStringLiteral("kl_101_m.MDB")) && from.contains(QStringLiteral("/new/"))) {
            QDir().mkpath(to + QStringLiteral("/in the way"));
            blocked << to;
        }
        if (from == in(QStringLiteral("kl_101_h.MDB")) && to.contains(QStringLiteral("/new/"))) {
            QDir().mkpath(to + QStringLiteral("/in the way"));
            blocked << to;
        }
    });
    EXPECT_FALSE(set.Commit());
    fs::setRenameHook({});
    ASSERT_EQ(blocked.size(), 2);
    EXPECT_FALSE(set.UnfinishedText().isEmpty());
    EXPECT_TRUE(set.UnfinishedText().startsWith(
        QStringLiteral("ファイルを置き換えられず、置き換える前のデータにも戻しきれませんでした。")));
    EXPECT_TRUE(set.UnfinishedText().contains(QDir::toNativeSeparators(in(QStringLiteral("kl_101_h.MDB")))));
    EXPECT_EQ(records().size(), 1);
    // Still in the way at the next start: said as it stands, with the record.
    {
        const std::vector<SettledFileSet> said = start();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].as, SettledFileSet::As::Stuck);
        EXPECT_FALSE(said[0].forward);
        EXPECT_TRUE(SettledFileSetText(said[0]).contains(QStringLiteral("元に戻しきれませんでした。")));
        EXPECT_EQ(records().size(), 1);
    }
    for (const QString& b : blocked) ASSERT_TRUE(QDir(b).removeRecursively());
    const std::vector<SettledFileSet> said = start();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].as, SettledFileSet::As::Done);
    EXPECT_FALSE(said[0].forward);
    EXPECT_EQ(testsupport::readBytes(in(QStringLiteral("kl_101_h.MDB"))), QByteArray("101 old"));
    EXPECT_EQ(testsupport::readBytes(in(QStringLiteral("kl_101_m.MDB"))), QByteArray("memo old"));
    EXPECT_EQ(records(), QStringList());
    EXPECT_EQ(QDir(path(QStringLiteral("DATA"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("0001")});
}

// The word comes before the record goes, back or forward: a cut between them says it
// again at the next start, never nothing.
TEST_F(FileSetStart, TheWordComesBeforeTheRecordGoes)
{
    for (bool forward : {false, true}) {
        SCOPED_TRACE(forward);
        ASSERT_TRUE(testsupport::writeBytes(in(QStringLiteral("kl_101_h.MDB")), "101 old"));
        kelst::work::Record r = planned({{QStringLiteral("kl_101_h.MDB"), "101 new"}});
        if (!forward) {
            ASSERT_TRUE(kelst::work::SetStage(r, kelst::work::Stage::Preparing));
        }
        std::vector<bool> recordThere;
        ASSERT_EQ(start(&recordThere).size(), 1u);
        EXPECT_EQ(recordThere, std::vector<bool>{true});
        EXPECT_EQ(records(), QStringList());
        EXPECT_EQ(testsupport::readBytes(in(QStringLiteral("kl_101_h.MDB"))),
                  forward ? QByteArray("101 new") : QByteArray("101 old"));
    }
}

// A record written by hand (or damaged) whose target, work folder or aside names a
// folder that is not a data file's folder and its own ".set-" work folder: nothing it
// names is touched, it is said once, and the next start says nothing.
TEST_F(FileSetStart, ARecordNamingOtherFoldersIsObeyedInNothing)
{
    const QString other = path(QStringLiteral("other"));
    struct Case {
        const char* name;
        QString target, work, aside;
        const char* stage;
    };
    const QString data = path(QStringLiteral("DATA"));
    const std::vector<Case> cases{
        {"target outside the data folder", other, path(QStringLiteral(".other.set-abcdefgh")),
         path(QStringLiteral(".other.set-abcdefgh/old")), "swapped"},
        {"work folder not a set's", folder(), data + QStringLiteral("/keep"), data + QStringLiteral("/keep/old"),
         "preparing"},
        {"aside elsewhere", folder(), data + QStringLiteral("/.0001.set-abcdefgh"), other, "swapped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& f : {other, data + QStringLiteral("/keep"), c.work}) {
            ASSERT_TRUE(QDir().mkpath(f));
            ASSERT_TRUE(testsupport::writeBytes(f + QStringLiteral("/precious.txt"), "mine"));
        }
        ASSERT_TRUE(testsupport::writeBytes(in(QStringLiteral("kl_101_h.MDB")), "101"));
        const QString record = kelst::work::RecordFolder() + QStringLiteral("/run-abcdefgh.json");
        QDir().mkpath(kelst::work::RecordFolder());
        const QString json =
            QStringLiteral(
                "{\"operation\":\"set\",\"target\":\"%1\",\"work\":\"%2\",\"incoming\":\"%2/new\",\"aside\":\"%3\","
                "\"stage\":\"%4\",\"begun\":1,\"run\":\"csv\",\"replaced\":[],"
                "\"removed\":[\"kl_101_h.MDB\",\"precious.txt\"],\"trash\":false}")
                .arg(c.target, c.work, c.aside, QLatin1String(c.stage));
        ASSERT_TRUE(testsupport::writeBytes(record, json.toUtf8()));
        ui::script::reset();
        const std::vector<SettledFileSet> said = start();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].as, SettledFileSet::As::Refused);
        EXPECT_TRUE(SettledFileSetText(said[0]).startsWith(QStringLiteral(
            "作業の記録に、データファイルのフォルダとその作業フォルダではない場所が書かれていたため、")));
        for (const QString& f : {other, data + QStringLiteral("/keep"), c.work})
            EXPECT_EQ(testsupport::readBytes(f + QStringLiteral("/precious.txt")), QByteArray("mine"))
                << f.toStdString();
        EXPECT_EQ(testsupport::readBytes(in(QStringLiteral("kl_101_h.MDB"))), QByteArray("101"));
        EXPECT_TRUE(start().empty());
        EXPECT_EQ(records(), QStringList());
        QDir(kelst::work::RecordFolder()).removeRecursively();
        QDir(c.work).removeRecursively();
    }
}

}  // namespace

}  // namespace file_set_start_test
