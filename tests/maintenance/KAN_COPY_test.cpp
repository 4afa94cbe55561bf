// The data-file copy: refused destinations, the files and the list row copied, and
// a missing source said so instead of a copy reported as done.

#include "maintenance_fixture.h"
#include "no_trash.h"

#include "common/work_records.h"
#include "maintenance/KAN_COPY.h"
#include "platform/fs/path.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStorageInfo>
#include <QTemporaryDir>

namespace KAN_COPY_test {

namespace {

using maintfixture::MaintenanceTest;

class CopyTest : public MaintenanceTest {
protected:
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        makeDataFile(5, QStringLiteral("元のデータ"), QStringLiteral("令和"), 6, QStringLiteral("鑑定 花子"),
                     {{QStringLiteral("kl_101_m.MDB"), QByteArray("memo prices")}});
        // The source's list row.
        auto db = jet::OpenDatabase(listFile());
        db->Execute(QStringLiteral(
            "INSERT INTO 主テーブル (行番号, 和暦, 年, タイトル, 担当不動産鑑定士) VALUES (5, '令和', 6, '元のデータ', '鑑定 花子')"));
        db->Close();
    }
};

TEST_F(CopyTest, RefusedDestinationsKeepTheWindowOpen)
{
    struct Case {
        int destination;
        const char16_t* message;
    };
    const Case cases[] = {{5, u"選択された行は同じです。"},
                          {0, u"複写先を指定してください。"},
                          {301, u"複写先は 1 から 300 の行を指定してください。"},
                          {9999, u"複写先は 1 から 300 の行を指定してください。"}};
    for (const Case& c : cases) {
        ui::script::reset();
        KAN_COPY w;
        w.Prepare(QStringLiteral("メモ価格"), 5, c.destination);
        w.Command1_Click(0);
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QString::fromUtf16(c.message)}) << c.destination;
        EXPECT_FALSE(w.IsClosed());
        EXPECT_EQ(kelst::State().CurrentDataFileNumber, 0);
    }
    EXPECT_FALSE(QFileInfo::exists(folderOf(301)));
}

TEST_F(CopyTest, FilesAndTheListRowArriveAtTheDestination)
{
    KAN_COPY w;
    w.Prepare(QStringLiteral("メモ価格"), 5, 8);
    w.Command1_Click(0);
    EXPECT_EQ(ui::script::prompts(),
              (std::vector<QString>{QStringLiteral("5行目のデーターを8行目にデーターを複写しても良いですか？"),
                                    QStringLiteral("複写が完了しました！")}));
    EXPECT_TRUE(w.IsClosed());
    EXPECT_EQ(contentsOf(folderOf(8)), contentsOf(folderOf(5)));
    EXPECT_EQ(listRow(8), QStringLiteral("令和|6|元のデータ|鑑定 花子"));
    EXPECT_EQ(kelst::State().CurrentDataFileNumber, 8);
}

TEST_F(CopyTest, AnOccupiedDestinationAsksTwiceAndDecliningStopsTheCopy)
{
    makeDataFile(9, QStringLiteral("先のデータ"), QStringLiteral("平成"), 30, QString());
    const auto before = contentsOf(folderOf(9));
    ui::script::answer(ui::vbOK);
    ui::script::answer(ui::vbCancel);
    KAN_COPY w;
    w.Prepare(QStringLiteral("メモ価格"), 5, 9);
    w.Command1_Click(0);
    const auto prompts = ui::script::prompts();
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_EQ(
        prompts[1],
        QStringLiteral("注意！ 複写先の9行目には既にファイルが存在しますが、本当にデータ複写を行っても良いですか？"));
    EXPECT_EQ(prompts[2], QStringLiteral("データ複写を中止します！"));
    EXPECT_EQ(contentsOf(folderOf(9)), before);
    EXPECT_EQ(listRow(9), QString());
}

// A copy over an occupied destination brings every file of the source; a file that
// only the destination held (another municipality's) stays, and the destination's
// files that the copy replaced are in the trash, not gone.
TEST_F(CopyTest, AnOccupiedDestinationKeepsItsOwnFilesAndTrashesTheReplacedOnes)
{
    makeDataFile(9, QStringLiteral("先のデータ"), QStringLiteral("平成"), 30, QString(),
                 {{QStringLiteral("kl_205_h.MDB"), QByteArray("another data file's site records")},
                  {QStringLiteral("KL_101_M.MDB"), QByteArray("the destination's memo prices")}});
    const auto source = contentsOf(folderOf(5));
    const auto destination = contentsOf(folderOf(9));
    ASSERT_EQ(destination.count(QStringLiteral("kl_01.MDB")), 1u);
    KAN_COPY w;
    w.Prepare(QStringLiteral("メモ価格"), 5, 9);
    w.Command1_Click(0);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("複写が完了しました！"));
    auto expected = source;
    expected[QStringLiteral("kl_205_h.MDB")] = QByteArray("another data file's site records");
    EXPECT_EQ(contentsOf(folderOf(9)), expected);
    // The replaced files, the memo prices whatever the letter case of their name
    // included, went to the trash with their content.
    const QString trash = appFolder() + QStringLiteral("/home/data/Trash/files");
    EXPECT_EQ(testsupport::readBytes(trash + QStringLiteral("/KL_101_M.MDB")),
              QByteArray("the destination's memo prices"));
    EXPECT_EQ(testsupport::readBytes(trash + QStringLiteral("/kl_01.MDB")),
              destination.at(QStringLiteral("kl_01.MDB")));
    // No staging or replaced folder is left beside the data files.
    const QStringList hidden = QDir(dataFolder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : hidden) EXPECT_FALSE(name.startsWith(u'.')) << name.toStdString();
}

// Where no trash can take the replaced files (none there, or one that stands but
// takes nothing), the user is asked before anything is copied; No leaves the
// destination as it was, Yes copies without asking again.
TEST_F(CopyTest, WithoutATrashTheReplacementIsAskedFirst)
{
    struct Case {
        testsupport::NoTrash how;
        int answer;
        QString last;
        bool copied;
    };
    int destination = 8;
    for (const Case& c :
         {Case{testsupport::NoTrash::None, ui::vbNo, QStringLiteral("データ複写を中止します！"), false},
          Case{testsupport::NoTrash::None, ui::vbYes, QStringLiteral("複写が完了しました！"), true},
          Case{testsupport::NoTrash::Refusing, ui::vbNo, QStringLiteral("データ複写を中止します！"), false},
          Case{testsupport::NoTrash::Refusing, ui::vbYes, QStringLiteral("複写が完了しました！"), true}}) {
        SCOPED_TRACE(testsupport::NameOf(c.how));
        SCOPED_TRACE(c.answer);
        ++destination;
        makeDataFile(destination, QStringLiteral("先のデータ"), QStringLiteral("平成"), 30, QString(),
                     {{QStringLiteral("kl_205_h.MDB"), QByteArray("another data file's site records")}});
        const QString at = fs::resolve(folderOf(destination));
        const QString permanent = testsupport::permanentDeletionQuestion(
            {at + QStringLiteral("/Kelst.ini"), at + QStringLiteral("/kl_01.MDB")});
        const auto before = contentsOf(folderOf(destination));
        testsupport::TrashTakesNothing away(appFolder(), c.how);
        if (!away.ok()) continue;
        ui::script::reset();
        ui::script::answer(ui::vbOK);
        ui::script::answer(ui::vbOK);
        ui::script::answer(c.answer);
        KAN_COPY w;
        w.Prepare(QStringLiteral("メモ価格"), 5, destination);
        w.Command1_Click(0);
        const auto prompts = ui::script::prompts();
        ASSERT_EQ(prompts.size(), 4u);
        EXPECT_EQ(prompts[2], permanent);
        EXPECT_EQ(prompts[3], c.last);
        if (c.copied) {
            auto expected = contentsOf(folderOf(5));
            expected[QStringLiteral("kl_205_h.MDB")] = QByteArray("another data file's site records");
            EXPECT_EQ(contentsOf(folderOf(destination)), expected);
        } else {
            EXPECT_EQ(contentsOf(folderOf(destination)), before);
        }
        // Nothing of the replaced data file is kept beside it, and nothing is left for
        // a start to settle.
        EXPECT_FALSE(QFileInfo::exists(at + QStringLiteral("_複写前")));
        EXPECT_TRUE(kelst::work::Unfinished().empty());
        EXPECT_TRUE(away.nothingTaken());
    }
}

// The list row is part of the copy: when it cannot be written the copy is not
// reported as complete.
TEST_F(CopyTest, AListThatCannotBeWrittenIsNoCompletedCopy)
{
    ASSERT_TRUE(testsupport::writeBytes(listFile(), "no database"));
    KAN_COPY w;
    w.Prepare(QStringLiteral("メモ価格"), 5, 8);
    w.Command1_Click(0);
    for (const QString& p : ui::script::prompts()) EXPECT_NE(p, QStringLiteral("複写が完了しました！"));
}

TEST_F(CopyTest, AMissingSourceIsReportedAndNothingIsWritten)
{
    KAN_COPY w;
    w.Prepare(QStringLiteral("メモ価格"), 12, 8);
    w.Command1_Click(0);
    const auto prompts = ui::script::prompts();
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_TRUE(prompts[1].startsWith(QStringLiteral("12行目のデータがありません。"))) << prompts[1].toStdString();
    EXPECT_FALSE(QFileInfo::exists(folderOf(8)));
    EXPECT_EQ(listRow(8), QString());
}

TEST_F(CopyTest, EnterMovesFromSourceToDestinationToTheStartButton)
{
    KAN_COPY w;
    w.Prepare(QStringLiteral("メモ価格"), 5, 0);
    w.show();
    QApplication::setActiveWindow(&w);
    w.ImNumber1[0]->setFocus();
    QCoreApplication::processEvents();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w.ImNumber1[0], &enter);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.ImNumber1[1]->hasFocus());
    QCoreApplication::sendEvent(w.ImNumber1[1], &enter);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.Command1[0]->hasFocus());
    w.hide();
}

}  // namespace

}  // namespace KAN_COPY_test
