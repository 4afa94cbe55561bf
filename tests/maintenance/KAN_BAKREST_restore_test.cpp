// Restores: a successful one replaces the files, keeps a safety copy and rewrites the
// list row; one that stops for want of room, a trash or an answer leaves the target
// as it was.

#include "kan_bakrest_fixture.h"
#include "no_trash.h"

#include "maintenance/backup_set.h"
#include "maintenance/maintenance_files.h"
#include "platform/archive/archive.h"
#include "platform/fs/path.h"

#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

namespace KAN_BAKREST_restore_test {

namespace {

using bakrestfixture::BakRestTest;
using bakrestfixture::RestoreTest;
using bakrestfixture::SmallDisk;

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
// nothing: it is no trash, and the run asks as where none is, once, before anything
// is copied over the safety copy or the target: いいえ ends the run with the safety
// copy, the target and the set's work as they were; はい lets the earlier copies go
// for good without another question.
TEST_F(RestoreTest, ATrashThatFailsAsksOnceAndNoKeepsTheSafetyCopy)
{
    const auto elsewhere = testsupport::folderOnAnotherFileSystem(appFolder(), QStringLiteral("kelst-trash"));
    if (!elsewhere) GTEST_SKIP() << "no second file system for the trash's files";
    const QString trash = appFolder() + QStringLiteral("/home/data/Trash");
    ASSERT_TRUE(QDir().mkpath(trash + QStringLiteral("/info")));
    QDir(trash + QStringLiteral("/files")).removeRecursively();
    ASSERT_TRUE(QFile::link(elsewhere->path(), trash + QStringLiteral("/files")));
    const QString permanent = testsupport::permanentDeletionQuestion({fs::resolve(folderOf(5))});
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
        EXPECT_TRUE(QDir(elsewhere->path()).isEmpty());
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

}  // namespace

}  // namespace KAN_BAKREST_restore_test
