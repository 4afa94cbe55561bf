// Backups: a set written beside an older one and read back by an independent LHA
// tool, the older set kept or let go, and the backup that cannot be made said as such.

#include "kan_bakrest_fixture.h"
#include "no_trash.h"

#include "common/settings_files.h"
#include "maintenance/backup_set.h"
#include "maintenance/maintenance_files.h"
#include "platform/archive/archive.h"
#include "platform/fs/on_demand_library.h"
#include "platform/fs/path.h"
#include "platform/jet/open_observer.h"
#include "platform/ui/message_watch.h"

#include <QDirIterator>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace KAN_BAKREST_backup_test {

namespace {

using bakrestfixture::BakRestTest;
using bakrestfixture::SmallDisk;

// Where no trash can take the older set on the medium (nor the work files of an
// earlier backup): none there, or one that stands but takes nothing, it goes for
// good only when the user agrees, asked once; No keeps it whole.
TEST_F(BakRestTest, WithoutATrashTheOlderSetGoesOnlyWhenTheUserAgrees)
{
    const QString permanent = testsupport::permanentDeletionQuestion(
        {dest + QStringLiteral("/Zk_Kl_Bk.000"), dest + QStringLiteral("/Zk_Kl_Bk.LST")});
    for (const testsupport::NoTrash how :
         {testsupport::NoTrash::None, testsupport::NoTrash::Refusing, testsupport::NoTrash::RefusingLate}) {
        SCOPED_TRACE(testsupport::NameOf(how));
        testsupport::writeBytes(dest + QStringLiteral("/Zk_Kl_Bk.LST"), "old");
        testsupport::writeBytes(dest + QStringLiteral("/Zk_Kl_Bk.000"), "old piece");
        for (const QString& work : fs::matchingEntries(folderOf(3) + QStringLiteral("/Zk_Kl_Bk.*"), true))
            QFile::remove(work);
        testsupport::TrashTakesNothing away(appFolder(), how);
        if (!away.ok()) continue;
        const auto older = contentsOf(dest);
        {
            ui::script::reset();
            ui::script::answer(ui::vbNo);
            KAN_BAKREST w;
            backUp(w);
            EXPECT_EQ(ui::script::prompts(),
                      (std::vector<QString>{permanent, QStringLiteral("処理がｷｬﾝｾﾙされました。")}));
            EXPECT_EQ(contentsOf(dest), older);
        }
        {
            // The first run stopped before it packed anything; an earlier backup's work
            // files stand in the data file's folder.
            EXPECT_FALSE(QFileInfo::exists(folderOf(3) + QStringLiteral("/Zk_Kl_Bk.lzh")));
            ASSERT_TRUE(testsupport::writeBytes(folderOf(3) + QStringLiteral("/Zk_Kl_Bk.000"), "earlier work"));
            ASSERT_TRUE(testsupport::writeBytes(folderOf(3) + QStringLiteral("/Zk_Kl_Bk.lzh"), "earlier work"));
            ui::script::reset();
            ui::script::answer(ui::vbYes);
            KAN_BAKREST w;
            backUp(w);
            const auto p = ui::script::prompts();
            ASSERT_EQ(p.size(), 2u);
            // One question for the whole backup, naming the set on the medium: the
            // work files of the program's are none of the user's, and go unasked.
            EXPECT_EQ(p[0], permanent);
            EXPECT_FALSE(QFileInfo::exists(folderOf(3) + QStringLiteral("/Zk_Kl_Bk.000")));
            EXPECT_FALSE(QFileInfo::exists(folderOf(3) + QStringLiteral("/Zk_Kl_Bk.lzh")));
            EXPECT_TRUE(p[1].startsWith(QStringLiteral("バックアップしました。"))) << p[1].toStdString();
            EXPECT_EQ(testsupport::readBytes(dest + QStringLiteral("/Zk_Kl_Bk.LST")), kelst::backup::ManifestBytes(1));
        }
        EXPECT_TRUE(away.nothingTaken());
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
    // Nothing of the run's own stays beside the data: the folder is as it was.
    EXPECT_EQ(contentsOf(folderOf(3)), before);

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

// A data file whose files the system will not let us write (read-only, immutable) is
// read by the backup for its title and packed as it stands: the set holds the folder's
// files and the note of its origin, nothing the read left beside a file, and nothing
// stands beside them afterwards.
TEST_F(BakRestTest, AReadOnlyDataFileIsPackedAsItStands)
{
    const QString folder = QFileInfo(fs::resolve(folderOf(3))).absoluteFilePath();
    const auto before = contentsOf(folder);
    int opened = 0;
    jet::SetFileConditions([folder, &opened](const QString& p) {
        if (!p.startsWith(folder + u'/')) return jet::FileCondition::AsIs;
        ++opened;
        return jet::FileCondition::WriteRefused;
    });
    {
        KAN_BAKREST w;
        backUp(w);
    }
    jet::SetFileConditions({});
    EXPECT_GT(opened, 0) << "the backup read none of the data file's files";
    ASSERT_FALSE(ui::script::prompts().empty());
    EXPECT_TRUE(ui::script::prompts().back().startsWith(QStringLiteral("バックアップしました。")))
        << ui::script::prompts().back().toStdString();
    std::vector<archive::Entry> entries;
    ASSERT_TRUE(archive::verify(dest + QStringLiteral("/Zk_Kl_Bk.000"), entries).ok);
    QStringList packed;
    for (const archive::Entry& e : entries) packed << e.name;
    packed.sort();
    QStringList expected{QStringLiteral("Zk_Kl_Bk.INF")};
    for (const auto& [name, bytes] : before) expected << name;
    expected.sort();
    EXPECT_EQ(packed, expected);
    EXPECT_EQ(contentsOf(folder), before);
}

// A backup over an earlier one leaves nothing of its own beside the data, and with
// a trash the earlier set there goes to the trash under its own names, where putting
// it back puts a set the restore finds. (Without one the user is asked first:
// WithoutATrashTheOlderSetGoesOnlyWhenTheUserAgrees.)
TEST_F(BakRestTest, TheEarlierSetGoesToTheTrashUnderItsOwnNamesAndNothingStaysBesideTheData)
{
    const auto data = contentsOf(folderOf(3));
    {
        KAN_BAKREST first;
        backUp(first);
    }
    const auto earlier = contentsOf(dest);
    ASSERT_EQ(earlier.size(), 2u);
    EXPECT_EQ(contentsOf(folderOf(3)), data);
    ASSERT_TRUE(testsupport::writeBytes(folderOf(3) + QStringLiteral("/added.txt"), "a second day"));
    const QString trash = path(QStringLiteral("home/data/Trash"));
    ui::script::reset();
    KAN_BAKREST second;
    backUp(second);
    ASSERT_FALSE(ui::script::prompts().empty());
    EXPECT_TRUE(ui::script::prompts().back().startsWith(QStringLiteral("バックアップしました。")));
    EXPECT_EQ(ui::script::prompts().size(), 1u);
    auto nowData = contentsOf(folderOf(3));
    nowData.erase(QStringLiteral("added.txt"));
    EXPECT_EQ(nowData, data);
    EXPECT_EQ(namesIn(dest), (QStringList{QStringLiteral("Zk_Kl_Bk.000"), QStringLiteral("Zk_Kl_Bk.LST")}));
    EXPECT_NE(contentsOf(dest), earlier);
    // In the trash: the earlier set under its own names, each noted where it lived.
    EXPECT_EQ(contentsOf(trash + QStringLiteral("/files")), earlier);
    for (const auto& [name, bytes] : earlier) {
        const QByteArray note =
            testsupport::readBytes(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
        EXPECT_TRUE(note.contains("Path=" + QUrl::toPercentEncoding(fs::resolve(dest) + u'/' + name, "/")))
            << note.toStdString();
    }
    // Put back where it lived (the new set moved away), it is a whole set the
    // restore takes.
    for (const auto& [name, bytes] : earlier) {
        ASSERT_TRUE(QFile::rename(dest + u'/' + name, path(QStringLiteral("newer-") + name)));
        ASSERT_TRUE(QFile::rename(trash + QStringLiteral("/files/") + name, dest + u'/' + name));
    }
    EXPECT_EQ(kelst::backup::WholeSetPrefix(dest, QStringLiteral("Zk_Kl_Bk")), std::optional<QString>(QString()));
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
    // The archive's length, as a backup with room writes it.
    const QString roomy = path(QStringLiteral("roomy"));
    ASSERT_TRUE(QDir().mkpath(roomy));
    {
        KAN_BAKREST w;
        w.Prepare(QStringLiteral("バックアップ"), QStringLiteral("KL_FILE"), 3);
        w.ImTxtDrive[0]->setText(roomy);
        w.COPY_START();
    }
    const qint64 archive = QFileInfo(roomy + QStringLiteral("/Zk_Kl_Bk.000")).size();
    ui::script::reset();
    testsupport::writeBytes(dest + QStringLiteral("/Zk_Kl_Bk.LST"), "old");
    testsupport::writeBytes(dest + QStringLiteral("/Zk_Kl_Bk.000"), "old piece");
    const auto older = contentsOf(dest);
    const auto data = contentsOf(folderOf(3));
    {
        SmallDisk disk(dest, 1000);
        KAN_BAKREST w;
        backUp(w);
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
        EXPECT_EQ(shown[0].prompt, QStringLiteral("ディスクの空き容量が足りません。\r\n場所：") +
                                       QDir::toNativeSeparators(QDir::cleanPath(folderOf(3))) +
                                       QStringLiteral("\r\n必要な容量：") + kelst::maintenance::SizeText(archive) +
                                       QStringLiteral("\r\n空き容量：10 バイト\r\n\r\n 継続しますか？"));
        EXPECT_FALSE(w.IsUnloaded());
    }
    EXPECT_EQ(contentsOf(dest), older);
    // A backup that stopped leaves nothing of its own beside the data either.
    EXPECT_EQ(contentsOf(folderOf(3)), data);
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

}  // namespace

}  // namespace KAN_BAKREST_backup_test
