// The conversion window's two runs over a data file whose files the user may not all
// write, or whose disk has no room for the run's copies, and a site whose rows fail
// part way: every file stays as it was, nothing of the run is left, and one box says
// why, naming the user's own file.

#include "file_set_state.h"
#include "rename_fixture.h"

#include "as_ordinary_user.h"

#include "common/settings_files.h"
#include "kit/field_guard.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/fs/file_error_text.h"
#include "platform/fs/files.h"
#include "platform/grid/spread_grid.h"
#include "platform/vb/error.h"
#include "rename/Kl_Rename.h"
#include "shell/kl_main.h"

#include <QApplication>
#include <QPointer>

#include <functional>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace read_only_sets_test {

namespace {

using namespace renamefixture;
using renaming::Kind;

const QString kMain = QStringLiteral("主テーブル");
const QString kAsk = QStringLiteral("変換を開始しても良いですか？");
const QString kMergeAsk = QStringLiteral("中央区のデータを【東区】に変換を開始しても良いですか？");

class ReadOnlySetTest : public RenameTest {
protected:
    // 中央区 (101) with three sites, a memo price, an item row and a side row of site A;
    // 北区 (205) with a site file of its own; a boundary pair naming A.
    void SetUp() override
    {
        RenameTest::SetUp();
        addSite(a, QStringLiteral("旧"), 2);
        addSite(Key(101, QStringLiteral("中央区"), QStringLiteral("B"), 2, 0), QStringLiteral("東"), 1);
        addSite(c, QStringLiteral("西"), 3);
        addSite(Key(205, QStringLiteral("北区"), QStringLiteral("Z"), 9, 0));
        addRow(101, Kind::MemoPrices, kMain, a, {{QStringLiteral("今回標準価格A"), vb::Variant(1000.0)}});
        addRow(101, Kind::MemoPrices, kMain, c, {{QStringLiteral("今回標準価格A"), vb::Variant(3000.0)}});
        addRow(101, Kind::ItemContents, kMain, a);
        jet::DatabasePtr slot;
        kelst::CreateOpt3Database(1, side("kl_opt3.MDB"), slot, QStringLiteral("kl_opt3.MDB"));
        slot.reset();
        addRowTo(side("kl_opt3.MDB"), kMain, a);
        addPairs({{1, a, Key(103, QStringLiteral("港区"), QStringLiteral("P"), 1, 0)}});
        w = new Kl_Rename;
        w->setAttribute(Qt::WA_DeleteOnClose);
    }
    void TearDown() override
    {
        if (w) delete w.data();
        QApplication::processEvents();
        delete kl_main::Loaded();
        RenameTest::TearDown();
    }

    // Sites A and C of 中央区 marked for 北区 under the same site numbers.
    void markBothForKitaku()
    {
        w->ImNumber1[16]->SetValue(101);
        w->CSCmdBtn1_Click(2);
        for (int r = 1; r <= w->vaSpread1[1]->MaxRows(); ++r) {
            const QString site = w->Cell(1, 5, r);
            if (site != QStringLiteral("A") && site != QStringLiteral("C")) continue;
            ASSERT_TRUE(w->vaSpread1[1]->SetText(2, r, vb::Variant(QStringLiteral("205"))));
            w->vaSpread1_Change(1, 2, r);
            ASSERT_TRUE(w->vaSpread1[1]->SetText(3, r, vb::Variant(QStringLiteral("北区"))));
            w->vaSpread1_Change(1, 3, r);
        }
    }
    void convert()
    {
        ui::script::reset();
        w->CSCmdBtn1_Click(3);
    }
    // 中央区 merged into 東区 (102, no files), or into 北区 (205, a site file of its own).
    void merge(double to = 102, const QString& toName = QStringLiteral("東区"))
    {
        w->SSCommand1_Click(2);
        w->ImNumber1[17]->SetValue(101);
        w->GuardOf(17)->Settle();
        w->ImText1[13]->SetText(QStringLiteral("中央区"));
        w->ImNumber1[18]->SetValue(to);
        w->GuardOf(18)->Settle();
        w->ImText1[14]->SetText(toName);
        ui::script::reset();
        w->CSCmdBtn1_Click(5);
    }
    QString marks() const
    {
        QString out;
        for (int r = 1; r <= w->vaSpread1[1]->MaxRows(); ++r) out += w->RowMarked(r) ? u'1' : u'0';
        return out;
    }
    // Nothing of the run is left and every file is as it was.
    void expectUnchanged(const std::map<QString, QByteArray>& before)
    {
        EXPECT_EQ(testsupport::folderBytes(folder()), before);
        EXPECT_TRUE(testsupport::runLeftovers(kelst::State().DataFolder).isEmpty())
            << testsupport::runLeftovers(kelst::State().DataFolder).join(u',').toStdString();
        EXPECT_TRUE(trashed().isEmpty()) << trashed().join(u',').toStdString();
    }

    const kelst::SiteKey a = Key(101, QStringLiteral("中央区"), QStringLiteral("A"), 1, 0);
    const kelst::SiteKey c = Key(101, QStringLiteral("中央区"), QStringLiteral("C"), 3, 0);
    QPointer<Kl_Rename> w;
};

// Each file a run writes or removes, made read-only by its mode: the run names it in
// one box and changes nothing; no box of a run done follows, and no box names the
// run's work folder.
TEST_F(ReadOnlySetTest, AFileTheUserMadeReadOnlyIsNamedOnceAndNothingChanges)
{
    if (testsupport::RunAgainAsOrdinaryUser()) return;
    enum class Run { Sites, Merge, MergeIntoKitaku };
    const struct {
        Run run;
        QString file;
    } cases[] = {
        {Run::Sites, file(101, Kind::SiteRecords)},
        {Run::Sites, file(101, Kind::MemoPrices)},
        {Run::Sites, file(101, Kind::ItemContents)},
        {Run::Sites, file(205, Kind::SiteRecords)},
        {Run::Sites, side("kl_opt3.MDB")},
        {Run::Sites, pairsFile()},
        {Run::Merge, file(101, Kind::SiteRecords)},
        {Run::Merge, file(101, Kind::MemoPrices)},
        {Run::Merge, file(101, Kind::ItemContents)},
        {Run::Merge, side("kl_opt3.MDB")},
        {Run::Merge, pairsFile()},
        {Run::MergeIntoKitaku, file(205, Kind::SiteRecords)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(k.run)) + " " + QFileInfo(k.file).fileName().toStdString());
        const auto before = testsupport::folderBytes(folder());
        std::vector<QString> told;
        {
            const testsupport::ReadOnlyFile readOnly(k.file);
            ASSERT_TRUE(readOnly.ok);
            if (k.run == Run::Merge) merge();
            if (k.run == Run::MergeIntoKitaku) merge(205, QStringLiteral("北区"));
            if (k.run == Run::Sites) {
                markBothForKitaku();
                convert();
            }
            told = ui::script::prompts();
        }
        const QString ask = k.run == Run::Sites ? kAsk
                            : k.run == Run::Merge
                                ? kMergeAsk
                                : QStringLiteral("中央区のデータを【北区】に変換を開始しても良いですか？");
        EXPECT_EQ(told, (std::vector<QString>{ask, testsupport::readOnlyBox(k.file)}));
        for (const QString& box : told) EXPECT_FALSE(box.contains(QStringLiteral(".set-"))) << box.toStdString();
        expectUnchanged(before);
    }
}

// A site whose rows fail part way through the run (a write the engine refuses after
// its check, between the copy of a kind into 北区's file and its deletion from
// 中央区's): its rows stand in neither file twice and in both files once, so the run
// puts nothing in place. The first site, converted whole before, goes back with it;
// both rows stay marked for the user to run again.
TEST_F(ReadOnlySetTest, ASiteFailingPartWayAbandonsTheRunWhole)
{
    for (int failAt : {1, 3, 4, 6}) {
        SCOPED_TRACE(failAt);
        const auto before = testsupport::folderBytes(folder());
        markBothForKitaku();
        const QString marked = marks();
        int calls = 0;
        w->MoveInterruption = [&] {
            if (++calls == failAt) throw vb::Error(3045, QStringLiteral("書き込みに失敗しました。"));
        };
        convert();
        w->MoveInterruption = {};
        const std::vector<QString> told = ui::script::prompts();
        // Site A moves its site records, memo price and items (calls 1 to 3), site C
        // then (4 to 6).
        const QString failed = failAt <= 3 ? QStringLiteral("中央区 A1－0") : QStringLiteral("中央区 C3－0");
        EXPECT_EQ(told,
                  (std::vector<QString>{
                      kAsk, ZkGlobal::FatalErrorText(3045, QStringLiteral("書き込みに失敗しました。")),
                      QStringLiteral("「") + failed +
                          QStringLiteral("」を変換できなかったため、処理を中止しました。データは変換前のままです。")}));
        expectUnchanged(before);
        EXPECT_EQ(marks(), marked);
        EXPECT_EQ(mainRows(205, Kind::SiteRecords), QStringList{QStringLiteral("205|北区|Z|9|0")});
    }
}

// A file system of its own, small, at the data folder (its files and the run's work
// folder beside them), in a mount namespace of this program's own. False where the run
// has no right to mount.
bool mountSmallDisk(const QString& folder, const char* size)
{
    static const bool ownNamespace = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
                                     ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return ownNamespace && ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                                   (QByteArray("size=") + size).constData()) == 0;
}

// The run's copies do not fit on the disk: the box says so, with the place, what the
// copies need and what was free; nothing changes and nothing of the run is left.
TEST_F(ReadOnlySetTest, CopiesWithoutRoomSayTheRoomNeededAndFree)
{
    const QString data = kelst::State().DataFolder;
    // The data file's files, made anew on the small disk.
    const auto saved = testsupport::folderBytes(folder());
    if (!mountSmallDisk(data, "16m")) GTEST_SKIP() << "mounting is not allowed here";
    struct Unmount {
        QString at;
        ~Unmount() { ::umount2(QFile::encodeName(at).constData(), MNT_DETACH); }
    } unmount{data};
    ASSERT_TRUE(QDir().mkpath(folder()));
    for (const auto& [name, bytes] : saved) ASSERT_TRUE(testsupport::writeBytes(folder() + u'/' + name, bytes));
    qint64 setBytes = 0;
    for (const auto& [name, bytes] : saved) setBytes += bytes.size();
    // The rest of the disk taken but for half of what the copies need.
    const qint64 free = fs::freeBytes(data);
    ASSERT_GT(free, setBytes);
    ASSERT_TRUE(testsupport::writeBytes(data + QStringLiteral("/filler"), QByteArray(free - setBytes / 2, 'x')));
    const qint64 left = fs::freeBytes(data);
    const struct {
        const char* run;
        QString stopped;
    } cases[] = {
        {"site numbers", QStringLiteral("変換するファイルを複写できませんでした。処理を中止します。")},
        {"merge", QStringLiteral("【中央区】のファイルを複写できませんでした。処理を中止します。")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.run);
        const auto before = testsupport::folderBytes(folder());
        if (QLatin1String(k.run) == QLatin1String("merge")) {
            merge();
        } else {
            markBothForKitaku();
            convert();
        }
        const std::vector<QString> told = ui::script::prompts();
        ASSERT_FALSE(told.empty());
        const QString box = told.back();
        EXPECT_TRUE(box.startsWith(k.stopped + QStringLiteral("\r\n\r\nディスクの空き容量が足りません。\r\n場所：") +
                                   QDir::toNativeSeparators(data) + QStringLiteral("\r\n必要な容量：")))
            << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("\r\n空き容量："))) << box.toStdString();
        expectUnchanged(before);
        EXPECT_EQ(fs::freeBytes(data), left);
    }
}

}  // namespace

}  // namespace read_only_sets_test
