// The backup and restore window: a backup set written beside an older one and read
// back by an independent LHA tool; restores that stop anywhere leave the target as
// it was; a successful restore replaces the files and rewrites the list row.

#include "maintenance_fixture.h"

#include "archive_tools.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "common/work_records.h"
#include "cut_off.h"
#include "maintenance/KAN_BAKREST.h"
#include "maintenance/backup_set.h"
#include "maintenance/maintenance_files.h"
#include "maintenance/restore_recovery.h"
#include "platform/archive/archive.h"
#include "platform/fs/files.h"
#include "platform/fs/on_demand_library.h"
#include "platform/fs/path.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_watch.h"
#include "zip_builder.h"

#include <QDialog>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <cmath>

namespace KAN_BAKREST_test {

namespace {

using maintfixture::MaintenanceTest;

// Lets the window system's events run until the window is the active one.
bool waitActive(QWidget& w)
{
    QElapsedTimer t;
    t.start();
    while (!w.isActiveWindow() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return w.isActiveWindow();
}

// The free space of every folder under `under` is told by the test, as a small disk
// would answer; the rest is left to the disk. Removed when it goes.
class SmallDisk {
public:
    SmallDisk(const QString& under, qint64 free) : under_(QDir::cleanPath(under)), free_(free)
    {
        fs::setFreeBytesHook([this](const QString& folder) -> std::optional<qint64> {
            if (folder == under_ || folder.startsWith(under_ + u'/')) return free_;
            return std::nullopt;
        });
    }
    ~SmallDisk() { fs::setFreeBytesHook({}); }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

private:
    QString under_;
    qint64 free_;
};

class BakRestTest : public MaintenanceTest {
protected:
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        makeDataFile(3, QStringLiteral("令和七年度 標準宅地"), QStringLiteral("令和"), 7, QStringLiteral("鑑定 太郎"),
                     {{QStringLiteral("kl_101_h.MDB"), tooltest::records(300000, 1)},
                      {QStringLiteral("Kelst.ini"), QByteArray("[KL_01.MDB]\r\nVer=20251101\r\n")}});
        dest = path(QStringLiteral("medium"));
        QDir().mkpath(dest);
    }

    // A backup of data file 3 into dest; the window is left for the test.
    void backUp(KAN_BAKREST& w)
    {
        w.Prepare(QStringLiteral("バックアップ"), QStringLiteral("KL_FILE"), 3);
        w.ImTxtDrive[0]->setText(dest);
        w.COPY_START();
    }

    QString dest;
};

TEST_F(BakRestTest, OpeningForADataFileShowsItsRowAndMarksTheBulkFlag)
{
    DAV_EVI::SaveLastDrive(QStringLiteral("E:"));
    KAN_BAKREST w;
    w.Prepare(QStringLiteral("バックアップ"), QStringLiteral("KL_FILE"), 12);
    EXPECT_EQ(w.lblRow[0]->text(), QStringLiteral("12"));
    EXPECT_FALSE(w.SSPanel3[0]->isHidden());
    EXPECT_TRUE(w.SSPanel3[1]->isHidden());
    EXPECT_TRUE(w.SSPanel3[2]->isHidden());
    EXPECT_EQ(w.ImTxtDrive[0]->text(), QStringLiteral("E:") + ZkGlobal::AddTrailingBackslash(QString()));
    EXPECT_EQ(w.ImTxtDrive[1]->text(), w.ImTxtDrive[0]->text());
    EXPECT_EQ(kelst::State().SiteBatchImportActive, 1);
    EXPECT_EQ(w.ArchiveBaseName, QStringLiteral("Zk_Kl_Bk"));
    w.close();
    EXPECT_EQ(kelst::State().SiteBatchImportActive, 0);
    // Closing remembers the earlier edition's folder in every mode.
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("旧ｼｽﾃﾑﾊﾟｽ"), QStringLiteral("ImTxtPath"),
                                      appFolder() + QStringLiteral("/ZkKelst.ini")),
              KAN_BAKREST::DefaultOldSystemFolder());
}

// A folder chosen with 参照 stays in both fields when the window is active again:
// coming back from its own folder dialog or message box is not a new activation,
// while coming back from another window refills the fields from the saved medium.
TEST_F(BakRestTest, AFolderChosenWithBrowseSurvivesTheReturnFromItsDialog)
{
    DAV_EVI::SaveLastDrive(QStringLiteral("E:"));
    KAN_BAKREST w;
    w.Prepare(QStringLiteral("バックアップ"), QStringLiteral("KL_FILE"), 3);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(waitActive(w));

    // What the real folder dialog does: it takes the activation and gives it back.
    const auto roundTrip = [&w](QWidget* owner) {
        QDialog other(owner);
        other.show();
        other.activateWindow();
        EXPECT_TRUE(waitActive(other));
        other.hide();
        w.activateWindow();
        EXPECT_TRUE(waitActive(w));
    };
    ui::script::answerPath(dest);
    w.Command1[4]->click();
    roundTrip(&w);
    EXPECT_EQ(w.ImTxtDrive[0]->text(), dest);
    EXPECT_EQ(w.ImTxtDrive[1]->text(), dest);

    // A window of its own is a new activation: the saved medium comes back.
    roundTrip(nullptr);
    EXPECT_EQ(w.ImTxtDrive[0]->text(), QStringLiteral("E:") + ZkGlobal::AddTrailingBackslash(QString()));
    w.close();
}

// Where no trash can take the older set on the medium (nor the work files of an
// earlier backup), it goes for good only when the user agrees; No keeps it whole.
TEST_F(BakRestTest, WithoutATrashTheOlderSetGoesOnlyWhenTheUserAgrees)
{
    testsupport::writeBytes(dest + QStringLiteral("/Zk_Kl_Bk.LST"), "old");
    testsupport::writeBytes(dest + QStringLiteral("/Zk_Kl_Bk.000"), "old piece");
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("blocked")), "x"));
    qputenv("XDG_DATA_HOME", path(QStringLiteral("blocked/data")).toLocal8Bit());
    const QString permanent = testsupport::permanentDeletionQuestion(
        {dest + QStringLiteral("/Zk_Kl_Bk.000"), dest + QStringLiteral("/Zk_Kl_Bk.LST")});
    const auto older = contentsOf(dest);
    {
        ui::script::answer(ui::vbNo);
        KAN_BAKREST w;
        backUp(w);
        EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{permanent, QStringLiteral("処理がｷｬﾝｾﾙされました。")}));
        EXPECT_EQ(contentsOf(dest), older);
    }
    {
        // Now the first run's work files stand in the data file's folder too.
        ui::script::reset();
        ui::script::answer(ui::vbYes);
        ui::script::answer(ui::vbYes);
        KAN_BAKREST w;
        backUp(w);
        const auto p = ui::script::prompts();
        ASSERT_EQ(p.size(), 3u);
        // One question for the earlier work files in the data file's folder, one for
        // the set on the medium, each naming its files.
        EXPECT_EQ(p[0],
                  testsupport::permanentDeletionQuestion({fs::resolve(folderOf(3)) + QStringLiteral("/Zk_Kl_Bk.000"),
                                                          fs::resolve(folderOf(3)) + QStringLiteral("/Zk_Kl_Bk.lzh")}));
        EXPECT_EQ(p[1], permanent);
        EXPECT_TRUE(p[2].startsWith(QStringLiteral("バックアップしました。"))) << p[2].toStdString();
        EXPECT_EQ(testsupport::readBytes(dest + QStringLiteral("/Zk_Kl_Bk.LST")), kelst::backup::ManifestBytes(1));
    }
}

TEST_F(BakRestTest, BackupReplacesTheOlderSetAndAnIndependentToolReadsIt)
{
    // An older set of another data file, and files of other names.
    testsupport::writeBytes(dest + QStringLiteral("/Zk_Kl_Bk.LST"), "old");
    testsupport::writeBytes(dest + QStringLiteral("/Zk_Kl_Bk.000"), "old piece");
    testsupport::writeBytes(dest + QStringLiteral("/Zk_Kl_Bk.lzh"), "old archive");
    testsupport::writeBytes(dest + QStringLiteral("/other.txt"), "stays");
    const auto before = contentsOf(folderOf(3));

    KAN_BAKREST w;
    backUp(w);
    ASSERT_FALSE(ui::script::prompts().empty());
    EXPECT_TRUE(ui::script::prompts().back().startsWith(QStringLiteral("バックアップしました。")))
        << ui::script::prompts().back().toStdString();
    EXPECT_TRUE(w.IsUnloaded());

    EXPECT_EQ(namesIn(dest), (QStringList{QStringLiteral("Zk_Kl_Bk.000"), QStringLiteral("Zk_Kl_Bk.LST"),
                                          QStringLiteral("other.txt")}));
    EXPECT_EQ(testsupport::readBytes(dest + QStringLiteral("/Zk_Kl_Bk.LST")), kelst::backup::ManifestBytes(1));
    // The single piece is the archive left in the data file's folder.
    EXPECT_EQ(testsupport::readBytes(dest + QStringLiteral("/Zk_Kl_Bk.000")),
              testsupport::readBytes(folderOf(3) + QStringLiteral("/Zk_Kl_Bk.lzh")));
    EXPECT_EQ(testsupport::readBytes(folderOf(3) + QStringLiteral("/Zk_Kl_Bk.000")),
              testsupport::readBytes(folderOf(3) + QStringLiteral("/Zk_Kl_Bk.lzh")));

    // lhasa tests and extracts it: the data file's files, flat, byte for byte.
    const QString piece = dest + QStringLiteral("/Zk_Kl_Bk.000");
    EXPECT_EQ(tooltest::run(QStringLiteral("lhasa"), {QStringLiteral("t"), piece}).exitCode, 0);
    const QString out = path(QStringLiteral("lhasa-out"));
    QDir().mkpath(out);
    ASSERT_EQ(tooltest::run(QStringLiteral("lhasa"), {QStringLiteral("xw=") + out, piece}).exitCode, 0);
    // Beside them the note of the data file the set was made from.
    std::map<QString, QByteArray> unpacked = contentsOf(out);
    ASSERT_EQ(unpacked.count(QStringLiteral("Zk_Kl_Bk.INF")), 1u);
    EXPECT_TRUE(unpacked[QStringLiteral("Zk_Kl_Bk.INF")].contains("DataFileNumber=3"));
    unpacked.erase(QStringLiteral("Zk_Kl_Bk.INF"));
    EXPECT_EQ(unpacked, before);

    QString last;
    DAV_EVI::LoadLastDrive(last);
    EXPECT_EQ(last, dest);
}

TEST_F(BakRestTest, AFailedCopyKeepsTheOlderSet)
{
    testsupport::writeBytes(dest + QStringLiteral("/Zk_Kl_Bk.LST"), "old");
    testsupport::writeBytes(dest + QStringLiteral("/Zk_Kl_Bk.000"), "old piece");
    // A folder takes the name the new piece is first written to while it is being
    // copied: the copy fails.
    fs::setCopyHook([](const QString&, const QString& target) {
        if (QFileInfo(target).fileName() == u"~Zk_Kl_Bk.000") QDir().mkpath(target + QStringLiteral("/in the way"));
    });
    ui::script::answer(ui::vbCancel);  // the retry question: give up
    KAN_BAKREST w;
    backUp(w);
    fs::setCopyHook({});
    EXPECT_FALSE(w.IsUnloaded());
    EXPECT_TRUE(std::any_of(ui::script::shown().begin(), ui::script::shown().end(),
                            [](const ui::Shown& s) { return s.title == QStringLiteral("オープンエラー"); }));
    EXPECT_EQ(testsupport::readBytes(dest + QStringLiteral("/Zk_Kl_Bk.LST")), QByteArray("old"));
    EXPECT_EQ(testsupport::readBytes(dest + QStringLiteral("/Zk_Kl_Bk.000")), QByteArray("old piece"));
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/~Zk_Kl_Bk.LST")));
}

// A backup cut off anywhere on the medium leaves a whole set there: the new set is
// written under temporary names, the set there steps aside, the new one takes the
// set's names, and only then does the earlier set leave. A restore after each cut
// brings back the earlier set or the new one, whole, and asks for no missing file.
TEST_F(BakRestTest, ABackupCutOffAtAnyRenameOnTheMediumLeavesAWholeSet)
{
    {
        KAN_BAKREST first;
        backUp(first);
    }
    std::map<QString, QByteArray> earlier = contentsOf(folderOf(3));
    earlier.erase(QStringLiteral("Zk_Kl_Bk.lzh"));
    earlier.erase(QStringLiteral("Zk_Kl_Bk.000"));
    std::map<QString, QByteArray> fresh = earlier;
    fresh[QStringLiteral("added.txt")] = QByteArray("東牟婁郡那智勝浦町 123456789");
    const std::map<QString, QByteArray> medium = contentsOf(dest);
    struct Case {
        int rename;  // counted among the renames on the medium
        bool after;
        bool freshExpected;
    };
    // The new manifest is written under its temporary name, the set there steps
    // aside (manifest, piece), then the new set takes its names (piece, manifest).
    const Case cases[] = {{1, false, false}, {1, true, false}, {2, false, false}, {2, true, true},
                          {3, true, true},   {4, true, false}, {5, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rename " << c.rename << (c.after ? " after" : " before"));
        QDir(dest).removeRecursively();
        for (const auto& [name, bytes] : medium) ASSERT_TRUE(testsupport::writeBytes(dest + u'/' + name, bytes));
        ASSERT_TRUE(
            testsupport::writeBytes(folderOf(3) + QStringLiteral("/added.txt"), fresh[QStringLiteral("added.txt")]));
        {
            testsupport::CutOff cut(appFolder());
            cut.atRename(QStringLiteral("Zk_Kl_Bk"), c.rename, c.after, dest);
            ui::script::reset();
            KAN_BAKREST w;
            backUp(w);
            ASSERT_TRUE(cut.taken());
            ASSERT_TRUE(cut.putBack());
        }
        ui::script::reset();
        // A retry question would be asked again and again: the first is given up.
        ui::script::onMessage([](const ui::Shown& s) {
            if (s.title == QStringLiteral("オープンエラー")) ui::script::answer(ui::vbCancel);
        });
        KAN_BAKREST r;
        r.Prepare(QStringLiteral("復 元"), QStringLiteral("KL_FILE"), 3);
        r.ImTxtDrive[1]->setText(dest);
        r.RESTOR_START();
        ASSERT_FALSE(ui::script::prompts().empty());
        EXPECT_TRUE(ui::script::prompts().back().startsWith(QStringLiteral("復元しました！")))
            << ui::script::prompts().back().toStdString();
        for (const ui::Shown& s : ui::script::shown())
            EXPECT_NE(s.title, QStringLiteral("オープンエラー")) << s.prompt.toStdString();
        EXPECT_EQ(contentsOf(folderOf(3)), c.freshExpected ? fresh : earlier);
    }
}

// A destination folder that does not exist is said as such, before anything is
// packed, and not offered again and again.
TEST_F(BakRestTest, ABackupToAFolderThatDoesNotExistSaysSo)
{
    const QString nowhere = path(QStringLiteral("nowhere"));
    int boxes = 0;
    ui::script::onMessage([&boxes](const ui::Shown&) {
        if (++boxes > 3) ui::script::answer(ui::vbCancel);
    });
    KAN_BAKREST w;
    w.Prepare(QStringLiteral("バックアップ"), QStringLiteral("KL_FILE"), 3);
    w.ImTxtDrive[0]->setText(nowhere);
    w.COPY_START();
    ui::script::onMessage({});
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral("ﾊﾞｯｸｱｯﾌﾟ先のフォルダが存在しません。\r\n"
                                                  "『参照』ﾎﾞﾀﾝを押してﾊﾞｯｸｱｯﾌﾟ先を指定してください。\r\n【Path】： ") +
                                   nowhere});
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_FALSE(QFileInfo::exists(folderOf(3) + QStringLiteral("/Zk_Kl_Bk.lzh")));
    EXPECT_FALSE(w.IsUnloaded());
}

// A backup cut off inside a copy leaves the copy's temporary file beside the name it
// was writing, up to a whole piece in the data file's folder or on the medium: the
// next backup removes it before it measures the room, by the name written down
// before it was made. Files that only look like one (a six-letter word or a six-digit
// date after the set's names, hidden or not) stay as they are, on the medium and in
// the data file.
TEST_F(BakRestTest, TheNextBackupRemovesOnlyTheTemporaryCopyACutOffOneMade)
{
    const QString data = folderOf(3);
    const QStringList alike{
        dest + QStringLiteral("/~Zk_Kl_Bk.000.backup"),  dest + QStringLiteral("/.~Zk_Kl_Bk.000.mine01"),
        dest + QStringLiteral("/~Zk_Kl_Bk.LST.backup"),  dest + QStringLiteral("/.Zk_Kl_Bk.000.backup"),
        dest + QStringLiteral("/.~Zk_Kl_Bk.000.before"), dest + QStringLiteral("/.~Zk_Kl_Bk.LST.202412"),
        data + QStringLiteral("/.Zk_Kl_Bk.000.backup"),  data + QStringLiteral("/.Zk_Kl_Bk.000.before"),
        data + QStringLiteral("/.Zk_Kl_Bk.000.202412")};
    for (const QString& at : alike) ASSERT_TRUE(testsupport::writeBytes(at, "the user's"));
    auto hidden = [](const QString& folder) {
        QStringList out;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            if (name.startsWith(u'.')) out << name;
        return out;
    };
    struct Case {
        const char* where;
        int copy;  // the piece goes into the data file's folder first, then onto the medium
        QString folder;
    };
    for (const Case& c : {Case{"data file", 1, data}, Case{"medium", 2, dest}}) {
        SCOPED_TRACE(c.where);
        const QStringList before = hidden(c.folder);
        {
            testsupport::CutOff cut(appFolder());
            cut.atCopy(QStringLiteral("Zk_Kl_Bk.000"), c.copy);
            ui::script::reset();
            KAN_BAKREST w;
            backUp(w);
            ASSERT_TRUE(cut.taken());
            ASSERT_TRUE(cut.putBack());
        }
        QStringList left = hidden(c.folder);
        for (const QString& name : before) left.removeAll(name);
        ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
        const QString temporary = c.folder + u'/' + left[0];
        EXPECT_GT(QFileInfo(temporary).size(), 0);
        ui::script::reset();
        KAN_BAKREST w;
        backUp(w);
        ASSERT_FALSE(ui::script::prompts().empty());
        EXPECT_TRUE(ui::script::prompts().back().startsWith(QStringLiteral("バックアップしました。")));
        EXPECT_FALSE(QFileInfo::exists(temporary));
        for (const QString& at : alike)
            EXPECT_EQ(testsupport::readBytes(at), QByteArray("the user's")) << at.toStdString();
        EXPECT_EQ(hidden(c.folder), before);
    }
}

// Files already under the names the new set is written to first ("~" before the set's
// names) are not the run's own: with a trash they go there whole before the copy,
// without one they stay as they were unless the user agrees; never written over.
TEST_F(BakRestTest, FilesUnderTheNewSetsNamesGoToTheTrashNotUnderTheCopy)
{
    const QStringList theirs{dest + QStringLiteral("/~Zk_Kl_Bk.000"), dest + QStringLiteral("/~Zk_Kl_Bk.LST")};
    for (const QString& at : theirs) ASSERT_TRUE(testsupport::writeBytes(at, "the user's " + at.right(3).toUtf8()));
    {
        // No trash: No keeps them.
        ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("blocked")), "x"));
        const QByteArray home = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", path(QStringLiteral("blocked/data")).toLocal8Bit());
        ui::script::answer(ui::vbNo);
        KAN_BAKREST w;
        backUp(w);
        qputenv("XDG_DATA_HOME", home);
        ASSERT_FALSE(ui::script::prompts().empty());
        EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("処理がｷｬﾝｾﾙされました。"));
        for (const QString& at : theirs)
            EXPECT_EQ(testsupport::readBytes(at), "the user's " + at.right(3).toUtf8()) << at.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/Zk_Kl_Bk.LST")));
    }
    ui::script::reset();
    KAN_BAKREST w;
    backUp(w);
    ASSERT_FALSE(ui::script::prompts().empty());
    EXPECT_TRUE(ui::script::prompts().back().startsWith(QStringLiteral("バックアップしました。")))
        << ui::script::prompts().back().toStdString();
    EXPECT_EQ(namesIn(dest), (QStringList{QStringLiteral("Zk_Kl_Bk.000"), QStringLiteral("Zk_Kl_Bk.LST")}));
    // The trash also holds the work files the cancelled run left in the data file's folder.
    QStringList trashed;
    QDirIterator it(appFolder() + QStringLiteral("/home/data/Trash/files"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString bytes = QString::fromUtf8(testsupport::readBytes(it.next()));
        if (bytes.startsWith(QStringLiteral("the user's"))) trashed << bytes;
    }
    trashed.sort();
    EXPECT_EQ(trashed, (QStringList{QStringLiteral("the user's 000"), QStringLiteral("the user's LST")}));
}

// A full disk is said as such, wherever the backup writes: the destination with
// the size the set needs, the data file's folder (where the set is made first)
// with the sizes; nothing of the older set on the destination changes.
TEST_F(BakRestTest, ABackupWithoutRoomSaysSo)
{
    testsupport::writeBytes(dest + QStringLiteral("/Zk_Kl_Bk.LST"), "old");
    testsupport::writeBytes(dest + QStringLiteral("/Zk_Kl_Bk.000"), "old piece");
    const auto older = contentsOf(dest);
    {
        SmallDisk disk(dest, 1000);
        KAN_BAKREST w;
        backUp(w);
        const qint64 archive = QFileInfo(folderOf(3) + QStringLiteral("/Zk_Kl_Bk.lzh")).size();
        ASSERT_GT(archive, 900);
        EXPECT_EQ(ui::script::prompts(),
                  std::vector<QString>{
                      QStringLiteral(
                          "バックアップ先のドライブの空き容量が足りません。\r\n【 %1MB 】以上の容量が必要です。\r\n")
                          .arg(std::lround(static_cast<double>(archive) / 1048576.0) + 1)});
        EXPECT_FALSE(w.IsUnloaded());
    }
    EXPECT_EQ(contentsOf(dest), older);
    {
        ui::script::reset();
        SmallDisk disk(folderOf(3), 10);
        KAN_BAKREST w;
        ui::script::answer(ui::vbCancel);  // no room for the set's piece beside the data
        backUp(w);
        const auto& shown = ui::script::shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, QStringLiteral("オープンエラー"));
        const qint64 archive = QFileInfo(folderOf(3) + QStringLiteral("/Zk_Kl_Bk.lzh")).size();
        EXPECT_EQ(shown[0].prompt, QStringLiteral("ディスクの空き容量が足りません。\r\n場所：") +
                                       QDir::toNativeSeparators(QDir::cleanPath(folderOf(3))) +
                                       QStringLiteral("\r\n必要な容量：") + kelst::maintenance::SizeText(archive) +
                                       QStringLiteral("\r\n空き容量：10 バイト\r\n\r\n 継続しますか？"));
        EXPECT_FALSE(w.IsUnloaded());
    }
    EXPECT_EQ(contentsOf(dest), older);
}

// Without the archive library the packed set cannot be read back: the backup says
// so, not that an unpacking failed, and nothing reaches the destination.
TEST_F(BakRestTest, ABackupWithoutTheArchiveLibrarySaysItCouldNotCheckTheSet)
{
    fs::setLibraryFile(fs::Library::Archive, path(QStringLiteral("nowhere/libarchive.so.13")));
    KAN_BAKREST w;
    backUp(w);
    fs::setLibraryFile(fs::Library::Archive, QString());
    const auto p = ui::script::prompts();
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.back(), QStringLiteral("バックアップに失敗しました。\r\n\r\n作成した書庫を読み返して確かめることが"
                                       "できませんでした。\r\n圧縮ファイルを展開するライブラリを利用できません。"));
    for (const QString& shown : p) EXPECT_FALSE(shown.contains(QStringLiteral("展開に失敗"))) << shown.toStdString();
    EXPECT_TRUE(QDir(dest).isEmpty());
    EXPECT_FALSE(w.IsUnloaded());
}

// Sizes for the user: bytes in digit groups, from a megabyte on with the megabytes.
TEST(SizeText, BytesAndMegabytes)
{
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 バイト"},
        {1048575, "1,048,575 バイト"},
        {1048576, "約 1.0 MB（1,048,576 バイト）"},
        {12897412, "約 12.3 MB（12,897,412 バイト）"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(kelst::maintenance::SizeText(bytes), QString::fromUtf8(text));
}

TEST_F(BakRestTest, BackupInputProblems)
{
    KAN_BAKREST w;
    w.Prepare(QStringLiteral("バックアップ"), QStringLiteral("KL_FILE"), 3);
    w.ImTxtDrive[0]->clear();
    w.COPY_START();
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_EQ(ui::script::prompts()[0], QStringLiteral("『参照』ﾎﾞﾀﾝを押してﾊﾞｯｸｱｯﾌﾟ先を指定してください。"));

    KAN_BAKREST none;
    none.Prepare(QStringLiteral("バックアップ"), QStringLiteral("KL_FILE"), 9);  // no such data file
    none.ImTxtDrive[0]->setText(dest);
    none.COPY_START();
    EXPECT_TRUE(ui::script::prompts().back().startsWith(QStringLiteral("ﾊﾞｯｸｱｯﾌﾟ対象ﾌｧｲﾙが存在しません。")));
    EXPECT_TRUE(namesIn(dest).isEmpty());
}

class RestoreTest : public BakRestTest {
protected:
    void SetUp() override
    {
        BakRestTest::SetUp();
        KAN_BAKREST w;
        backUp(w);
        ui::script::reset();
        setFile = contentsOf(folderOf(3));
        setFile.erase(QStringLiteral("Zk_Kl_Bk.lzh"));
        setFile.erase(QStringLiteral("Zk_Kl_Bk.000"));
        // Data file 5 as it stands before any restore.
        makeDataFile(5, QStringLiteral("前のデータ"), QStringLiteral("平成"), 30, QStringLiteral("前任"),
                     {{QStringLiteral("only_here.txt"), QByteArray("old")}});
        targetBefore = contentsOf(folderOf(5));
    }

    KAN_BAKREST* restore(KAN_BAKREST& w)
    {
        w.Prepare(QStringLiteral("復 元"), QStringLiteral("KL_FILE"), 5);
        w.ImTxtDrive[1]->setText(dest);
        w.RESTOR_START();
        return &w;
    }

    void expectTargetUnchanged() { EXPECT_EQ(contentsOf(folderOf(5)), targetBefore); }
    QString damagedText() const
    {
        return QStringLiteral("復元に失敗しました。\r\n\r\nバックアップファイル「") + dest +
               QStringLiteral("/Zk_Kl_Bk.000」が壊れているため、復元できませんでした。");
    }

    std::map<QString, QByteArray> setFile;
    std::map<QString, QByteArray> targetBefore;
};

TEST_F(RestoreTest, SuccessReplacesTheFilesKeepsASafetyCopyAndRewritesTheListRow)
{
    KAN_BAKREST w;
    ui::script::answer(ui::vbOK);   // the medium
    ui::script::answer(ui::vbYes);  // a set of data file 3 into data file 5
    restore(w);
    ASSERT_FALSE(ui::script::prompts().empty());
    EXPECT_TRUE(ui::script::prompts().back().startsWith(QStringLiteral("復元しました！")))
        << ui::script::prompts().back().toStdString();
    EXPECT_TRUE(w.IsUnloaded());
    EXPECT_EQ(contentsOf(folderOf(5)), setFile);
    EXPECT_EQ(contentsOf(appFolder() + QStringLiteral("/restbak")), targetBefore);
    EXPECT_EQ(listRow(5), QStringLiteral("令和|7|令和七年度 標準宅地|鑑定 太郎"));
    // One medium was asked for.
    int asked = 0;
    for (const QString& p : ui::script::prompts())
        if (p.contains(QStringLiteral("枚目のディスクをセット"))) ++asked;
    EXPECT_EQ(asked, 1);
    // No work folder is left beside the data files.
    EXPECT_EQ(QDir(dataFolder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("0003"), QStringLiteral("0005")}));
}

// Where no trash can take the target's earlier files, the restore asks before they
// go for good; No leaves the target as it was and no work folder behind.
TEST_F(RestoreTest, WithoutATrashTheEarlierFilesGoOnlyWhenTheUserAgrees)
{
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("blocked")), "x"));
    qputenv("XDG_DATA_HOME", path(QStringLiteral("blocked/data")).toLocal8Bit());
    const QString permanent = testsupport::permanentDeletionQuestion({fs::resolve(folderOf(5))});
    struct Case {
        int answer;
        QString last;
    };
    for (const Case& c : {Case{ui::vbNo, QStringLiteral("処理がｷｬﾝｾﾙされました。")},
                          Case{ui::vbYes, QStringLiteral("復元しました！")}}) {
        ui::script::reset();
        KAN_BAKREST w;
        ui::script::answer(ui::vbOK);   // the medium
        ui::script::answer(ui::vbYes);  // a set of data file 3 into data file 5
        ui::script::answer(c.answer);
        restore(w);
        const auto p = ui::script::prompts();
        ASSERT_GE(p.size(), 2u) << c.answer;
        EXPECT_EQ(p[p.size() - 2], permanent);
        EXPECT_TRUE(p.back().startsWith(c.last)) << p.back().toStdString();
        EXPECT_EQ(contentsOf(folderOf(5)), c.answer == ui::vbNo ? targetBefore : setFile);
        EXPECT_EQ(QDir(dataFolder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("0003"), QStringLiteral("0005")}));
    }
}

// A trash that looks usable but whose files/ lies on another file system takes
// nothing. The earlier safety copy then leads to one question for the whole run,
// before anything is copied over it: いいえ ends the run with the safety copy, the
// target and the set's work as they were; はい lets the earlier copies go for good
// without another question.
TEST_F(RestoreTest, ATrashThatFailsAsksOnceAndNoKeepsTheSafetyCopy)
{
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/kelst-trash-XXXXXX"));
    if (!elsewhere.isValid() || QStorageInfo(elsewhere.path()) == QStorageInfo(appFolder()))
        GTEST_SKIP() << "no second file system for the trash's files at /dev/shm";
    const QString trash = appFolder() + QStringLiteral("/home/data/Trash");
    ASSERT_TRUE(QDir().mkpath(trash + QStringLiteral("/info")));
    QDir(trash + QStringLiteral("/files")).removeRecursively();
    ASSERT_TRUE(QFile::link(elsewhere.path(), trash + QStringLiteral("/files")));
    const QString permanent = testsupport::permanentDeletionQuestion(
        {appFolder() + QStringLiteral("/restbak/Kelst.ini"), appFolder() + QStringLiteral("/restbak/kl_01.MDB"),
         appFolder() + QStringLiteral("/restbak/kl_101_h.MDB")});
    const QString safety = appFolder() + QStringLiteral("/restbak");
    struct Case {
        int answer;
        QString last;
    };
    for (const Case& c : {Case{ui::vbNo, QStringLiteral("処理がｷｬﾝｾﾙされました。")},
                          Case{ui::vbYes, QStringLiteral("復元しました！")}}) {
        SCOPED_TRACE(c.answer);
        // An earlier safety copy of several files, one of them marked by hand.
        QDir(safety).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(safety));
        for (const char* name : {"kl_01.MDB", "kl_101_h.MDB", "Kelst.ini"})
            ASSERT_TRUE(testsupport::writeBytes(safety + u'/' + QString::fromLatin1(name),
                                                QByteArray("marked by hand: ") + name));
        const auto safetyBefore = contentsOf(safety);
        ui::script::reset();
        KAN_BAKREST w;
        ui::script::answer(ui::vbOK);   // the medium
        ui::script::answer(ui::vbYes);  // a set of data file 3 into data file 5
        ui::script::answer(c.answer);
        restore(w);
        const auto p = ui::script::prompts();
        EXPECT_EQ(std::count(p.begin(), p.end(), permanent), 1);
        ASSERT_FALSE(p.empty());
        EXPECT_TRUE(p.back().startsWith(c.last)) << p.back().toStdString();
        if (c.answer == ui::vbNo) {
            EXPECT_EQ(contentsOf(safety), safetyBefore);
            expectTargetUnchanged();
        } else {
            EXPECT_EQ(contentsOf(safety), targetBefore);
            EXPECT_EQ(contentsOf(folderOf(5)), setFile);
        }
        // Nothing beside the data files: no work folder, no earlier folder kept.
        EXPECT_EQ(QDir(dataFolder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("0003"), QStringLiteral("0005")}));
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
        QDir(folderOf(5)).removeRecursively();
        makeDataFile(5, QStringLiteral("前のデータ"), QStringLiteral("平成"), 30, QStringLiteral("前任"),
                     {{QStringLiteral("only_here.txt"), QByteArray("old")}});
        targetBefore = contentsOf(folderOf(5));
    }
}

// An earlier safety copy of two files, one of which can be neither moved nor
// deleted: the restore finds out before it touches anything, names the file and
// why, and leaves the safety copy, the target and the trash as they were.
TEST_F(RestoreTest, ASafetyCopyFileThatCannotGoIsNamedAndNothingChanges)
{
    const QString safety = appFolder() + QStringLiteral("/restbak");
    ASSERT_TRUE(QDir().mkpath(safety));
    ASSERT_TRUE(testsupport::writeBytes(safety + QStringLiteral("/a_free.MDB"), "earlier, free"));
    ASSERT_TRUE(testsupport::writeBytes(safety + QStringLiteral("/b_stuck.MDB"), "earlier, stuck"));
    struct Mark {
        QString file;
        bool ok = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), file}) == 0;
        ~Mark()
        {
            if (ok) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), file});
        }
    } mark{safety + QStringLiteral("/b_stuck.MDB")};
    if (!mark.ok) GTEST_SKIP() << "chattr +i is not allowed here";
    const auto safetyBefore = contentsOf(safety);
    KAN_BAKREST w;
    ui::script::answer(ui::vbOK);   // the medium
    ui::script::answer(ui::vbYes);  // a set of data file 3 into data file 5
    restore(w);
    const auto p = ui::script::prompts();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p.back(),
              QStringLiteral("復元に失敗しました。\r\n\r\n前回の復元前のデータに移動も削除もできないファイルが"
                             "あるため、復元しませんでした。\r\n") +
                  QDir::toNativeSeparators(QDir::cleanPath(safety) + QStringLiteral("/b_stuck.MDB")) +
                  QStringLiteral("：変更も削除もできないように設定されています。"));
    EXPECT_EQ(contentsOf(safety), safetyBefore);
    expectTargetUnchanged();
    const QDir trash(appFolder() + QStringLiteral("/home/data/Trash/files"));
    EXPECT_TRUE(!trash.exists() || trash.isEmpty());
    EXPECT_EQ(QDir(dataFolder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("0003"), QStringLiteral("0005")}));
}

// A sound set whose archive cannot be read because the archive library is missing
// is not called damaged: the box says that the library is not there.
TEST_F(RestoreTest, AMissingArchiveLibraryIsNotCalledDamage)
{
    fs::setLibraryFile(fs::Library::Archive, path(QStringLiteral("nowhere/libarchive.so.13")));
    KAN_BAKREST w;
    ui::script::answer(ui::vbOK);   // the medium
    ui::script::answer(ui::vbYes);  // a set of data file 3 into data file 5
    restore(w);
    fs::setLibraryFile(fs::Library::Archive, QString());
    const auto p = ui::script::prompts();
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.back(), QStringLiteral("復元に失敗しました。\r\n\r\nバックアップファイル「") + dest +
                            QStringLiteral("/Zk_Kl_Bk.000」を読み込めませんでした。\r\n"
                                           "圧縮ファイルを展開するライブラリを利用できません。"));
    for (const QString& shown : p) EXPECT_FALSE(shown.contains(QStringLiteral("壊れている"))) << shown.toStdString();
    expectTargetUnchanged();
    // With the library back the same set restores.
    ui::script::reset();
    KAN_BAKREST again;
    ui::script::answer(ui::vbOK);
    ui::script::answer(ui::vbYes);
    restore(again);
    ASSERT_FALSE(ui::script::prompts().empty());
    EXPECT_TRUE(ui::script::prompts().back().startsWith(QStringLiteral("復元しました！")));
    EXPECT_EQ(contentsOf(folderOf(5)), setFile);
}

// The members of the set on the medium, as their headers give them.
qint64 membersLength(const QString& piece)
{
    std::vector<archive::Entry> entries;
    EXPECT_TRUE(archive::verify(piece, entries).ok);
    qint64 total = 0;
    for (const archive::Entry& e : entries) total += e.size;
    return total;
}

// A sound set on a data folder's disk with room for the set's copy but not for its
// files: the user reads that the disk is full, with what is needed and what is free,
// and never that the set is damaged. With room the same set restores.
TEST_F(RestoreTest, ASoundSetWithoutRoomForItsFilesIsNotCalledDamaged)
{
    const QString piece = dest + QStringLiteral("/Zk_Kl_Bk.000");
    const qint64 pieceLength = QFileInfo(piece).size();
    const qint64 needed = membersLength(piece);
    ASSERT_GT(needed, pieceLength + 1000);
    {
        SmallDisk disk(dataFolder(), pieceLength + 1000);
        KAN_BAKREST w;
        ui::script::answer(ui::vbOK);   // the medium
        ui::script::answer(ui::vbYes);  // a set of data file 3 into data file 5
        restore(w);
        const auto p = ui::script::prompts();
        ASSERT_FALSE(p.empty());
        EXPECT_EQ(p.back(),
                  QStringLiteral("復元に失敗しました。\r\n\r\n復元先のディスクの空き容量が足りないため、"
                                 "バックアップファイル「") +
                      piece +
                      QStringLiteral("」を展開できませんでした（バックアップファイルに異常はありません）。\r\n"
                                     "ディスクの空き容量が足りません。\r\n場所：") +
                      QDir::toNativeSeparators(QDir::cleanPath(dataFolder())) + QStringLiteral("\r\n必要な容量：") +
                      kelst::maintenance::SizeText(needed) + QStringLiteral("\r\n空き容量：") +
                      kelst::maintenance::SizeText(pieceLength + 1000));
        for (const QString& shown : p)
            EXPECT_FALSE(shown.contains(QStringLiteral("壊れている"))) << shown.toStdString();
        EXPECT_FALSE(w.IsUnloaded());
        expectTargetUnchanged();
        EXPECT_EQ(QDir(dataFolder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("0003"), QStringLiteral("0005")}));
    }
    ui::script::reset();
    KAN_BAKREST again;
    ui::script::answer(ui::vbOK);
    ui::script::answer(ui::vbYes);
    restore(again);
    ASSERT_FALSE(ui::script::prompts().empty());
    EXPECT_TRUE(ui::script::prompts().back().startsWith(QStringLiteral("復元しました！")));
    EXPECT_EQ(contentsOf(folderOf(5)), setFile);
}

// No room even for the set's copy: the retry question says so with the sizes (no
// error number), and giving up leaves the target as it was.
TEST_F(RestoreTest, NoRoomForTheSetsCopyIsSaidWithTheSizes)
{
    const QString piece = dest + QStringLiteral("/Zk_Kl_Bk.000");
    SmallDisk disk(dataFolder(), 100);
    KAN_BAKREST w;
    ui::script::answer(ui::vbOK);      // the medium
    ui::script::answer(ui::vbOK);      // try again: still no room
    ui::script::answer(ui::vbCancel);  // give up
    restore(w);
    const auto& shown = ui::script::shown();
    ASSERT_EQ(shown.size(), 3u);
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(shown[i].title, QStringLiteral("オープンエラー"));
        EXPECT_TRUE(shown[i].prompt.startsWith(QStringLiteral("ディスクの空き容量が足りません。\r\n場所：") +
                                               QDir::toNativeSeparators(QDir::cleanPath(dataFolder()))))
            << shown[i].prompt.toStdString();
        EXPECT_TRUE(shown[i].prompt.contains(QStringLiteral("必要な容量：") +
                                             kelst::maintenance::SizeText(QFileInfo(piece).size()) +
                                             QStringLiteral("\r\n空き容量：100 バイト\r\n\r\n 継続しますか？")))
            << shown[i].prompt.toStdString();
        EXPECT_FALSE(shown[i].prompt.contains(QStringLiteral("エラー番号")));
    }
    EXPECT_FALSE(w.IsUnloaded());
    expectTargetUnchanged();
    EXPECT_EQ(QDir(dataFolder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("0003"), QStringLiteral("0005")}));
}

// A set holding a link is refused naming the member and why; it is not damaged.
TEST_F(RestoreTest, ASetWithALinkIsRefusedNamingTheMember)
{
    // An archive laid out byte by byte, holding a symbolic link beside a file.
    ASSERT_TRUE(testsupport::writeBytes(
        path(QStringLiteral("link.lzh")),
        zipbuild::build({{"kl_01.MDB", QByteArray(100, 'k')}, {"pointer", "/etc/passwd", false, true}})));
    std::vector<archive::Entry> entries;
    ASSERT_TRUE(archive::list(path(QStringLiteral("link.lzh")), entries).ok);
    ASSERT_TRUE(std::any_of(entries.begin(), entries.end(), [](const archive::Entry& e) { return e.link; }));
    QFile::remove(dest + QStringLiteral("/Zk_Kl_Bk.000"));
    ASSERT_TRUE(QFile::copy(path(QStringLiteral("link.lzh")), dest + QStringLiteral("/Zk_Kl_Bk.000")));
    KAN_BAKREST w;
    ui::script::answer(ui::vbOK);
    restore(w);
    ASSERT_FALSE(ui::script::prompts().empty());
    EXPECT_EQ(ui::script::prompts().back(),
              QStringLiteral("復元に失敗しました。\r\n\r\n書庫にリンクが含まれているため、復元しませんでした"
                             "（リンクは復元できません）: pointer"));
    expectTargetUnchanged();
}

// A set holding two members that one file would receive (the same name, in another
// letter case or width) is refused before anything is replaced.
TEST_F(RestoreTest, ASetWithTwoMembersOfOneNameIsRefused)
{
    const QString real = path(QStringLiteral("real.MDB"));
    const QString shorter = path(QStringLiteral("short.MDB"));
    ASSERT_TRUE(testsupport::writeBytes(real, QByteArray(2000, 'r')));
    ASSERT_TRUE(testsupport::writeBytes(shorter, QByteArray(23, 's')));
    for (const QString& second :
         {QStringLiteral("kl_01.MDB"), QStringLiteral("KL_01.mdb"), QStringLiteral("ｋｌ_０１.MDB")}) {
        SCOPED_TRACE(second.toStdString());
        const QString lzh = path(QStringLiteral("twice.lzh"));
        QFile::remove(lzh);
        ASSERT_TRUE(archive::writeLha(lzh, {{real, QStringLiteral("kl_01.MDB"), false}, {shorter, second, false}}).ok);
        QFile::remove(dest + QStringLiteral("/Zk_Kl_Bk.000"));
        ASSERT_TRUE(QFile::copy(lzh, dest + QStringLiteral("/Zk_Kl_Bk.000")));
        ui::script::reset();
        KAN_BAKREST w;
        restore(w);
        ASSERT_FALSE(ui::script::prompts().empty());
        EXPECT_EQ(ui::script::prompts().back(),
                  QStringLiteral("復元に失敗しました。\r\n\r\n書庫に同じ名前のファイルが複数含まれているため、"
                                 "復元しませんでした: kl_01.MDB、") +
                      second);
        expectTargetUnchanged();
        EXPECT_FALSE(QFileInfo::exists(appFolder() + QStringLiteral("/restbak/kl_01.MDB")));
    }
}

// A set carries the data file it was made from: restoring it into another one says
// so (number and title of both) and asks; いいえ leaves the target as it was. Into
// its own data file it goes without the question.
TEST_F(RestoreTest, ASetOfAnotherDataFileIsRestoredOnlyWhenTheUserSaysSo)
{
    {
        KAN_BAKREST w;
        ui::script::answer(ui::vbOK);
        ui::script::answer(ui::vbNo);
        restore(w);
        const std::vector<QString> prompts = ui::script::prompts();
        ASSERT_GE(prompts.size(), 2u);
        EXPECT_EQ(prompts[1], QStringLiteral("このバックアップは別のデータファイルから作成されています。\r\n\r\n"
                                             "バックアップ元：3行目「令和七年度 標準宅地」\r\n"
                                             "復元先：5行目「前のデータ」\r\n\r\n復元しても良いですか？"));
        EXPECT_EQ(prompts.back(), QStringLiteral("処理がｷｬﾝｾﾙされました。"));
        expectTargetUnchanged();
    }
    ui::script::reset();
    KAN_BAKREST own;
    own.Prepare(QStringLiteral("復 元"), QStringLiteral("KL_FILE"), 3);
    own.ImTxtDrive[1]->setText(dest);
    own.RESTOR_START();
    for (const QString& p : ui::script::prompts())
        EXPECT_FALSE(p.contains(QStringLiteral("別のデータファイル"))) << p.toStdString();
    EXPECT_TRUE(ui::script::prompts().back().startsWith(QStringLiteral("復元しました！")));
    EXPECT_FALSE(QFileInfo::exists(folderOf(3) + QStringLiteral("/Zk_Kl_Bk.INF")));
}

// A backup over a set of another data file says so and asks; いいえ keeps the set
// that was there.
TEST_F(RestoreTest, ABackupOverTheSetOfAnotherDataFileAsksFirst)
{
    const auto setBefore = contentsOf(dest);
    KAN_BAKREST w;
    w.Prepare(QStringLiteral("バックアップ"), QStringLiteral("KL_FILE"), 5);
    w.ImTxtDrive[0]->setText(dest);
    ui::script::answer(ui::vbNo);
    w.COPY_START();
    const std::vector<QString> prompts = ui::script::prompts();
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(prompts[0], QStringLiteral("バックアップ先には別のデータファイルのバックアップがあります。\r\n\r\n"
                                         "バックアップ先：3行目「令和七年度 標準宅地」\r\n"
                                         "今回：5行目「前のデータ」\r\n\r\n上書きしても良いですか？"));
    EXPECT_EQ(contentsOf(dest), setBefore);

    // はい replaces it with the set of data file 5.
    ui::script::reset();
    ui::script::answer(ui::vbYes);
    KAN_BAKREST again;
    again.Prepare(QStringLiteral("バックアップ"), QStringLiteral("KL_FILE"), 5);
    again.ImTxtDrive[0]->setText(dest);
    again.COPY_START();
    EXPECT_TRUE(ui::script::prompts().back().startsWith(QStringLiteral("バックアップしました。")));
    const auto origin = kelst::backup::ReadOrigin(dest + QStringLiteral("/Zk_Kl_Bk.000"), QStringLiteral("Zk_Kl_Bk"));
    ASSERT_TRUE(origin.has_value());
    EXPECT_EQ(origin->number, 5);
    EXPECT_EQ(origin->title, QStringLiteral("前のデータ"));
}

TEST_F(RestoreTest, CountZeroOrNoNumberLeavesTheTargetAsItWas)
{
    for (const char* fourth : {"BackUpDiskCount = 0", "BackUpDiskCount = x", "BackUpDiskCount 1"}) {
        testsupport::writeBytes(dest + QStringLiteral("/Zk_Kl_Bk.LST"),
                                QByteArray("AppTitle = a\r\nAppVersion = 1\r\nFileType = t\r\n") + fourth + "\r\n");
        ui::script::reset();
        KAN_BAKREST w;
        restore(w);
        ASSERT_EQ(ui::script::prompts().size(), 1u) << fourth;
        EXPECT_TRUE(ui::script::prompts()[0].endsWith(
            QStringLiteral("にはバックアップファイルは存在しないか、１枚目のディスクではありません！")));
        EXPECT_FALSE(w.IsUnloaded());
        expectTargetUnchanged();
        EXPECT_FALSE(QFileInfo::exists(appFolder() + QStringLiteral("/restbak")));
    }
}

TEST_F(RestoreTest, CancelAtTheSecondMediumLeavesTheTargetAsItWas)
{
    // A set of three pieces: the archive cut the way the splitter cuts it.
    const QByteArray whole = testsupport::readBytes(dest + QStringLiteral("/Zk_Kl_Bk.000"));
    const int third = static_cast<int>(whole.size() / 3) + 1;
    for (int k = 0; k < 3; ++k)
        testsupport::writeBytes(dest + QStringLiteral("/Zk_Kl_Bk.%1").arg(k, 3, 10, QChar(u'0')),
                                whole.mid(k * third, third));
    testsupport::writeBytes(dest + QStringLiteral("/Zk_Kl_Bk.LST"), kelst::backup::ManifestBytes(3));
    ui::script::answer(ui::vbOK);
    ui::script::answer(ui::vbCancel);
    KAN_BAKREST w;
    restore(w);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("復元に失敗しました。"));
    EXPECT_FALSE(w.IsUnloaded());
    expectTargetUnchanged();
    EXPECT_EQ(listRow(5), QString());

    // All three media: joined and restored (a set of data file 3, taken into 5).
    ui::script::reset();
    for (int k = 0; k < 3; ++k) ui::script::answer(ui::vbOK);
    ui::script::answer(ui::vbYes);
    KAN_BAKREST again;
    restore(again);
    EXPECT_TRUE(ui::script::prompts().back().startsWith(QStringLiteral("復元しました！")));
    EXPECT_EQ(contentsOf(folderOf(5)), setFile);
}

TEST_F(RestoreTest, AFailedExtractionLeavesTheTargetAsItWas)
{
    QByteArray piece = testsupport::readBytes(dest + QStringLiteral("/Zk_Kl_Bk.000"));
    for (int i = 200; i < 400; ++i) piece[piece.size() - i] = static_cast<char>(piece[piece.size() - i] ^ 0x5A);
    testsupport::writeBytes(dest + QStringLiteral("/Zk_Kl_Bk.000"), piece);
    KAN_BAKREST w;
    ui::script::answer(ui::vbOK);
    ui::script::answer(ui::vbYes);  // a set of data file 3, taken into 5
    restore(w);
    EXPECT_EQ(ui::script::prompts().back(), damagedText());
    EXPECT_FALSE(w.IsUnloaded());
    expectTargetUnchanged();
    EXPECT_EQ(listRow(5), QString());
}

// A set cut short on its medium: the user reads in Japanese that the backup file,
// named as it lies on the medium, is damaged; no work copy is named.
TEST_F(RestoreTest, ATruncatedSetIsNamedAsADamagedBackupFile)
{
    const QByteArray piece = testsupport::readBytes(dest + QStringLiteral("/Zk_Kl_Bk.000"));
    testsupport::writeBytes(dest + QStringLiteral("/Zk_Kl_Bk.000"), piece.left(piece.size() * 2 / 3));
    KAN_BAKREST w;
    restore(w);
    const QString shown = ui::script::prompts().back();
    EXPECT_EQ(shown, damagedText());
    EXPECT_FALSE(shown.contains(QStringLiteral(".restore-")));
    for (const char* english : {"Truncated", "needed", "bytes", "available"})
        EXPECT_FALSE(shown.contains(QString::fromLatin1(english), Qt::CaseInsensitive)) << english;
    expectTargetUnchanged();
}

// A restore cut off between its two renames left the target missing and its earlier
// folder in the run's work folder. The next restore settles it before it starts:
// the earlier folder comes back, the user is told, and the restore goes on.
TEST_F(RestoreTest, ACutOffSwapIsSettledByTheNextRestore)
{
    {
        testsupport::CutOff cut(appFolder());
        cut.atRename(QStringLiteral("0005"), 1, true);
        KAN_BAKREST w;
        ui::script::answer(ui::vbOK);   // the medium
        ui::script::answer(ui::vbYes);  // a set of data file 3 into data file 5
        restore(w);
        ASSERT_TRUE(cut.taken());
        ASSERT_TRUE(cut.putBack());
    }
    ASSERT_FALSE(QFileInfo::exists(folderOf(5)));

    ui::script::reset();
    KAN_BAKREST w;
    ui::script::answer(ui::vbOK);   // the word on the settled restore
    ui::script::answer(ui::vbOK);   // the medium
    ui::script::answer(ui::vbYes);  // a set of data file 3 into data file 5
    restore(w);
    const std::vector<QString> prompts = ui::script::prompts();
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(prompts.front(),
              QStringLiteral("前回の復元が途中で終わっていたため、復元前のフォルダを元に戻しました。\r\n") +
                  QDir::toNativeSeparators(folderOf(5)) + QStringLiteral("\r\n\r\nもう一度、復元を行ってください。"));
    EXPECT_TRUE(prompts.back().startsWith(QStringLiteral("復元しました！")));
    EXPECT_EQ(contentsOf(appFolder() + QStringLiteral("/restbak")), targetBefore);
    EXPECT_EQ(contentsOf(folderOf(5)), setFile);
    EXPECT_EQ(QDir(dataFolder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("0003"), QStringLiteral("0005")}));
    EXPECT_TRUE(kelst::work::Unfinished().empty());
}

// A backup cut off on the medium leaves its sets under other names: the new set
// under "~" names (all a cut after the earlier set left used to leave), the earlier
// set stepped aside under "~old_" names, or a manifest without its piece under the
// set's own names beside a whole new set. The restore takes the whole set that is
// there, and asks for no file that is not.
TEST_F(RestoreTest, ARestoreFindsTheWholeSetACutOffBackupLeftUnderOtherNames)
{
    const QByteArray manifest = testsupport::readBytes(dest + QStringLiteral("/Zk_Kl_Bk.LST"));
    const QByteArray piece = testsupport::readBytes(dest + QStringLiteral("/Zk_Kl_Bk.000"));
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, QByteArray>> files;
    };
    const Case cases[] = {
        {"only the new set's temporary names", {{"~Zk_Kl_Bk.LST", manifest}, {"~Zk_Kl_Bk.000", piece}}},
        {"only the set stepped aside", {{"~old_Zk_Kl_Bk.LST", manifest}, {"~old_Zk_Kl_Bk.000", piece}}},
        {"a manifest without its piece",
         {{"Zk_Kl_Bk.LST", manifest}, {"~Zk_Kl_Bk.LST", manifest}, {"~Zk_Kl_Bk.000", piece}}},
        {"a piece without its manifest",
         {{"Zk_Kl_Bk.000", QByteArray("half")}, {"~old_Zk_Kl_Bk.LST", manifest}, {"~old_Zk_Kl_Bk.000", piece}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(dest).removeRecursively();
        for (const auto& [name, bytes] : c.files)
            ASSERT_TRUE(testsupport::writeBytes(dest + u'/' + QString::fromUtf8(name), bytes));
        ui::script::reset();
        ui::script::onMessage([](const ui::Shown& s) {
            if (s.title == QStringLiteral("オープンエラー")) ui::script::answer(ui::vbCancel);
        });
        KAN_BAKREST w;
        ui::script::answer(ui::vbOK);   // the medium
        ui::script::answer(ui::vbYes);  // a set of data file 3 into data file 5
        restore(w);
        ASSERT_FALSE(ui::script::prompts().empty());
        EXPECT_TRUE(ui::script::prompts().back().startsWith(QStringLiteral("復元しました！")))
            << ui::script::prompts().back().toStdString();
        for (const ui::Shown& s : ui::script::shown())
            EXPECT_NE(s.title, QStringLiteral("オープンエラー")) << s.prompt.toStdString();
        EXPECT_EQ(contentsOf(folderOf(5)), setFile);
    }
}

// A restore ended at any point is settled by the next start to what is true: before
// the swap the target is as it was; between the renames the earlier folder comes
// back; after the swap, and once the earlier folder went to the trash while
// "復元しました！" waited for OK, the restored set stays: a finished restore is never
// called unfinished.
TEST_F(RestoreTest, ARestoreEndedAnywhereIsSettledToWhatIsTrue)
{
    const QString where = QDir::toNativeSeparators(folderOf(5));
    struct Case {
        const char* what;
        int rename;  // 0: at the word that the restore is done
        bool after;
        bool restored;
        QString said;  // "" : nothing to say
    };
    const Case cases[] = {
        {"before the target steps aside", 1, false, false,
         QStringLiteral("前回の復元が途中で終わっていました。復元先のフォルダは復元前のまま変更していません。\r\n") +
             where + QStringLiteral("\r\n\r\nもう一度、復元を行ってください。")},
        {"between the renames", 1, true, false,
         QStringLiteral("前回の復元が途中で終わっていたため、復元前のフォルダを元に戻しました。\r\n") + where +
             QStringLiteral("\r\n\r\nもう一度、復元を行ってください。")},
        {"after the swap", 2, true, true,
         QStringLiteral(
             "前回の復元は、フォルダの置き換えまで終わっていました。復元したデータをそのまま使います。\r\n") +
             where},
        {"while the word that it is done waits", 0, false, true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folderOf(5)).removeRecursively();
        makeDataFile(5, QStringLiteral("前のデータ"), QStringLiteral("平成"), 30, QStringLiteral("前任"),
                     {{QStringLiteral("only_here.txt"), QByteArray("old")}});
        const std::map<QString, QByteArray> before = contentsOf(folderOf(5));
        ui::script::reset();
        {
            testsupport::CutOff cut(appFolder());
            if (c.rename == 0) cut.atMessage(QStringLiteral("復元しました！"));
            else cut.atRename(QStringLiteral("0005"), c.rename, c.after);
            KAN_BAKREST w;
            ui::script::answer(ui::vbOK);   // the medium
            ui::script::answer(ui::vbYes);  // a set of data file 3 into data file 5
            restore(w);
            ASSERT_TRUE(cut.taken());
            ASSERT_TRUE(cut.putBack());
        }
        ui::script::reset();
        kelst::maintenance::SettleCutOffReplacements();
        const std::vector<QString> said = ui::script::prompts();
        if (c.said.isEmpty()) {
            EXPECT_TRUE(said.empty()) << said.front().toStdString();
        } else EXPECT_EQ(said, std::vector<QString>{c.said});
        EXPECT_EQ(contentsOf(folderOf(5)), c.restored ? setFile : before);
        EXPECT_EQ(QDir(dataFolder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("0003"), QStringLiteral("0005")}));
    }
}

// A restore cut off inside one of its copies (the set's piece into the work folder,
// a file of the safety copy into restbak) leaves a hidden temporary file: the next
// start removes it with the work folder, says that the target is unchanged, and
// forgets the run only once nothing of it is on disk.
TEST_F(RestoreTest, ARestoreCutOffInsideACopyLeavesNothingHidden)
{
    const QString where = QDir::toNativeSeparators(folderOf(5));
    struct Case {
        const char* what;
        const char* copy;  // the copy the cut is in: to a file of this name
    };
    for (const Case& c : {Case{"the set's piece", "Zk_Kl_Bk.000"}, Case{"the safety copy", "only_here.txt"}}) {
        SCOPED_TRACE(c.what);
        QDir(appFolder() + QStringLiteral("/restbak")).removeRecursively();
        ui::script::reset();
        {
            testsupport::CutOff cut(appFolder());
            cut.atCopy(QString::fromUtf8(c.copy), 1);
            KAN_BAKREST w;
            ui::script::answer(ui::vbOK);   // the medium
            ui::script::answer(ui::vbYes);  // a set of data file 3 into data file 5
            restore(w);
            ASSERT_TRUE(cut.taken());
            ASSERT_TRUE(cut.putBack());
        }
        // What the cut left: the run's hidden work folder, a hidden temporary file.
        QStringList leftovers;
        for (const QString& folder : {dataFolder(), appFolder() + QStringLiteral("/restbak")})
            for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                if (name.startsWith(u'.')) leftovers << name;
        ASSERT_FALSE(leftovers.isEmpty());
        ui::script::reset();
        kelst::maintenance::SettleCutOffReplacements();
        EXPECT_EQ(ui::script::prompts(),
                  std::vector<QString>{
                      QStringLiteral(
                          "前回の復元が途中で終わっていました。復元先のフォルダは復元前のまま変更していません。\r\n") +
                      where + QStringLiteral("\r\n\r\nもう一度、復元を行ってください。")});
        expectTargetUnchanged();
        EXPECT_EQ(QDir(dataFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("0003"), QStringLiteral("0005"), QStringLiteral("kl_FILE.MDB")}));
        for (const QString& name : QDir(appFolder() + QStringLiteral("/restbak"))
                                       .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            EXPECT_FALSE(name.startsWith(u'.')) << name.toStdString();
        EXPECT_TRUE(kelst::work::Unfinished().empty());
        // Nothing to say at the next start.
        ui::script::reset();
        kelst::maintenance::SettleCutOffReplacements();
        EXPECT_TRUE(ui::script::prompts().empty());
    }
}

TEST_F(RestoreTest, AHostileArchiveIsRefused)
{
    const QString payload = path(QStringLiteral("payload.txt"));
    testsupport::writeBytes(payload, "x");
    for (const QString& name : {QStringLiteral("../escaped.txt"), QStringLiteral("sub/inner.txt")}) {
        const QString lzh = path(QStringLiteral("hostile.lzh"));
        QFile::remove(lzh);
        ASSERT_TRUE(archive::writeLha(lzh, {{payload, QStringLiteral("kl_01.MDB"), false}, {payload, name, false}}).ok);
        QFile::remove(dest + QStringLiteral("/Zk_Kl_Bk.000"));
        QFile::copy(lzh, dest + QStringLiteral("/Zk_Kl_Bk.000"));
        ui::script::reset();
        KAN_BAKREST w;
        restore(w);
        EXPECT_TRUE(ui::script::prompts().back().startsWith(QStringLiteral("復元に失敗しました。")))
            << name.toStdString();
        expectTargetUnchanged();
        EXPECT_FALSE(QFileInfo::exists(dataFolder() + QStringLiteral("/escaped.txt")));
        EXPECT_FALSE(QFileInfo::exists(folderOf(5) + QStringLiteral("/sub")));
    }
}

TEST_F(RestoreTest, InputProblemsTouchNothing)
{
    KAN_BAKREST w;
    w.Prepare(QStringLiteral("復 元"), QStringLiteral("KL_FILE"), 5);
    QString before;
    DAV_EVI::LoadLastDrive(before);
    w.ImTxtDrive[1]->clear();
    w.RESTOR_START();
    w.ImTxtDrive[1]->setText(path(QStringLiteral("nowhere")));
    w.RESTOR_START();
    const QString empty = path(QStringLiteral("empty"));
    QDir().mkpath(empty);
    w.ImTxtDrive[1]->setText(empty);
    w.RESTOR_START();
    ASSERT_EQ(ui::script::prompts().size(), 3u);
    EXPECT_EQ(ui::script::prompts()[0], QStringLiteral("『参照』ﾎﾞﾀﾝを押して復元元を指定してください。"));
    EXPECT_TRUE(ui::script::prompts()[1].startsWith(QStringLiteral("指定先にはファイルが存在しません。")));
    EXPECT_TRUE(ui::script::prompts()[2].startsWith(empty));
    expectTargetUnchanged();
    QString after;
    DAV_EVI::LoadLastDrive(after);
    EXPECT_EQ(after, empty);  // only the third try got as far as remembering the source
}

}  // namespace

}  // namespace KAN_BAKREST_test
