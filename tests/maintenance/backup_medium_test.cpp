// A backup onto a medium no trash can take files from: what the run would delete
// there (temporaries a cut-off backup left, the set there, a set put aside) and
// beside the data goes only after one question that names every file, asked
// before any of them goes; いいえ leaves each byte. A disk that fills under the
// packing is named with its sizes.

#include "kan_bakrest_fixture.h"

#include "maintenance/backup_set.h"
#include "maintenance/maintenance_files.h"
#include "platform/archive/archive.h"
#include "platform/fs/path.h"
#include "platform/ui/message_watch.h"

#include <QRandomGenerator>

#include <sys/resource.h>
#include <csignal>

namespace backup_medium_test {

namespace {

using bakrestfixture::BakRestTest;
using bakrestfixture::SmallDisk;

const QString kCancelled = QStringLiteral("処理がｷｬﾝｾﾙされました。");

class BackupMedium : public BakRestTest {
protected:
    void SetUp() override
    {
        BakRestTest::SetUp();
        // No trash anywhere: the medium's files can only go for good.
        ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("blocked")), "x"));
        qputenv("XDG_DATA_HOME", path(QStringLiteral("blocked/data")).toLocal8Bit());
        // A backup cut off while writing left its temporaries; the set there; a set
        // an earlier backup put aside; and files of the user's that look alike.
        for (const auto& [name, bytes] :
             std::vector<std::pair<QString, QByteArray>>{{QStringLiteral("~Zk_Kl_Bk.000"), "cut-off piece"},
                                                         {QStringLiteral("~Zk_Kl_Bk.LST"), "cut-off list"},
                                                         {QStringLiteral("Zk_Kl_Bk.000"), "current piece"},
                                                         {QStringLiteral("Zk_Kl_Bk.LST"), "current list"},
                                                         {QStringLiteral("~old_Zk_Kl_Bk.000"), "earlier piece"},
                                                         {QStringLiteral("~old_Zk_Kl_Bk.LST"), "earlier list"},
                                                         {QStringLiteral("Zk_Kl_Bk_memo.txt"), "the user's"},
                                                         {QStringLiteral("~Zk_Kl_Bk.000.txt"), "the user's too"}})
            ASSERT_TRUE(testsupport::writeBytes(dest + u'/' + name, bytes));
        medium = fs::resolve(dest);
    }

    // What the question names, in its order: the temporaries, the set, the set aside.
    QStringList going() const
    {
        QStringList out;
        for (const char* name : {"~Zk_Kl_Bk.000", "~Zk_Kl_Bk.LST", "Zk_Kl_Bk.000", "Zk_Kl_Bk.LST", "~old_Zk_Kl_Bk.000",
                                 "~old_Zk_Kl_Bk.LST"})
            out << medium + u'/' + QString::fromLatin1(name);
        return out;
    }

    // Runs the backup, the medium taken as it stands when each question is shown.
    std::vector<std::map<QString, QByteArray>> backUpWatching(KAN_BAKREST& w)
    {
        std::vector<std::map<QString, QByteArray>> atQuestion;
        ui::script::onMessage([&](const ui::Shown& shown) {
            if (shown.prompt.startsWith(QStringLiteral("ごみ箱が使用できない"))) atQuestion.push_back(contentsOf(dest));
        });
        backUp(w);
        ui::script::onMessage({});
        return atQuestion;
    }

    QString medium;
};

TEST_F(BackupMedium, NoKeepsEveryFileOfTheMediumAndCancels)
{
    const auto before = contentsOf(dest);
    const auto dataBefore = contentsOf(folderOf(3));
    ui::script::answer(ui::vbNo);
    KAN_BAKREST w;
    const auto atQuestion = backUpWatching(w);
    EXPECT_EQ(ui::script::prompts(),
              (std::vector<QString>{testsupport::permanentDeletionQuestion(going()), kCancelled}));
    ASSERT_EQ(atQuestion.size(), 1u);
    EXPECT_EQ(atQuestion[0], before);
    EXPECT_EQ(contentsOf(dest), before);
    // Nothing was packed either: the question comes before the backup starts.
    EXPECT_EQ(contentsOf(folderOf(3)), dataBefore);
    EXPECT_FALSE(w.IsUnloaded());
}

TEST_F(BackupMedium, YesDeletesThemAndTheBackupCompletes)
{
    const auto before = contentsOf(dest);
    ui::script::answer(ui::vbYes);
    KAN_BAKREST w;
    const auto atQuestion = backUpWatching(w);
    const auto p = ui::script::prompts();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0], testsupport::permanentDeletionQuestion(going()));
    EXPECT_TRUE(p[1].startsWith(QStringLiteral("バックアップしました。"))) << p[1].toStdString();
    ASSERT_EQ(atQuestion.size(), 1u);
    EXPECT_EQ(atQuestion[0], before);
    EXPECT_EQ(namesIn(dest), (QStringList{QStringLiteral("Zk_Kl_Bk.000"), QStringLiteral("Zk_Kl_Bk.LST"),
                                          QStringLiteral("Zk_Kl_Bk_memo.txt"), QStringLiteral("~Zk_Kl_Bk.000.txt")}));
    EXPECT_EQ(testsupport::readBytes(dest + QStringLiteral("/Zk_Kl_Bk.LST")), kelst::backup::ManifestBytes(1));
    std::vector<archive::Entry> entries;
    EXPECT_TRUE(archive::verify(dest + QStringLiteral("/Zk_Kl_Bk.000"), entries).ok);
    EXPECT_EQ(testsupport::readBytes(dest + QStringLiteral("/Zk_Kl_Bk_memo.txt")), QByteArray("the user's"));
    EXPECT_EQ(testsupport::readBytes(dest + QStringLiteral("/~Zk_Kl_Bk.000.txt")), QByteArray("the user's too"));
    EXPECT_TRUE(w.IsUnloaded());
}

// The work files an earlier backup left beside the data are the program's: no
// question names them as the user's, and they go whatever the answer. A set of many
// pieces is named ten files at most, the rest counted.
TEST_F(BackupMedium, OneQuestionCoversTheDataFolderAndAManyPieceSet)
{
    for (int i = 1; i <= 7; ++i)
        ASSERT_TRUE(testsupport::writeBytes(dest + QStringLiteral("/Zk_Kl_Bk.%1").arg(i, 3, 10, QChar(u'0')), "piece"));
    const auto before = contentsOf(dest);
    const auto dataBefore = contentsOf(folderOf(3));
    ASSERT_TRUE(testsupport::writeBytes(folderOf(3) + QStringLiteral("/Zk_Kl_Bk.lzh"), "earlier work"));
    ASSERT_TRUE(testsupport::writeBytes(folderOf(3) + QStringLiteral("/Zk_Kl_Bk.000"), "earlier work"));
    ui::script::answer(ui::vbNo);
    KAN_BAKREST w;
    backUp(w);
    // Each folder once, its files under it.
    EXPECT_EQ(
        ui::script::prompts(),
        (std::vector<QString>{
            QStringLiteral("ごみ箱が使用できないため、ファイルは完全に削除され、元に戻すことはできません。\r\n\r\n") +
                medium +
                QStringLiteral("\r\n  ~Zk_Kl_Bk.000\r\n  ~Zk_Kl_Bk.LST\r\n  Zk_Kl_Bk.000\r\n  Zk_Kl_Bk.001\r\n"
                               "  Zk_Kl_Bk.002\r\n  Zk_Kl_Bk.003\r\n  Zk_Kl_Bk.004\r\n  Zk_Kl_Bk.005\r\n"
                               "  Zk_Kl_Bk.006\r\n  Zk_Kl_Bk.007\r\nほか3件\r\n\r\n削除しても良いですか？"),
            kCancelled}));
    EXPECT_EQ(contentsOf(dest), before);
    EXPECT_EQ(contentsOf(folderOf(3)), dataBefore);
}

// A disk that fills while the set is packed beside the data is named as full, with
// what the files come to and what is free. The disk is played by the free space
// the hook answers and a limit on a file's length.
TEST_F(BakRestTest, APackingThatRunsOutOfRoomNamesTheFullDisk)
{
    QByteArray noise(600 * 1024, '\0');
    for (char& c : noise) c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    ASSERT_TRUE(testsupport::writeBytes(folderOf(3) + QStringLiteral("/site.bin"), noise));
    qint64 total = 0;
    for (const QString& file : kelst::maintenance::OrdinaryFiles(folderOf(3))) total += QFileInfo(file).size();
    const auto dataBefore = contentsOf(folderOf(3));
    constexpr qint64 room = 200 * 1024;
    SmallDisk disk(folderOf(3), room);
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = room;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    KAN_BAKREST w;
    backUp(w);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(
        ui::script::prompts(),
        std::vector<QString>{QStringLiteral("バックアップに失敗しました。\r\n\r\n書庫を作成できませんでした。\r\n"
                                            "ディスクの空き容量が足りません。\r\n場所：") +
                             QDir::toNativeSeparators(fs::resolve(folderOf(3))) + QStringLiteral("\r\n必要な容量：") +
                             kelst::maintenance::SizeText(total) + QStringLiteral("\r\n空き容量：204,800 バイト")});
    EXPECT_EQ(contentsOf(folderOf(3)), dataBefore);
    EXPECT_TRUE(namesIn(dest).isEmpty());
}

}  // namespace

}  // namespace backup_medium_test
