// Bulk deletion: the ticked kinds of the open data file go to the trash, names
// matched regardless of case; nothing else, and nothing of other data files.

#include "maintenance_fixture.h"
#include "no_trash.h"
#include "platform/fs/path.h"

#include "maintenance/KL_DEL.h"
#include "platform/grid/spread_grid.h"

#include <QLabel>
#include <QPushButton>

namespace KL_DEL_test {

namespace {

using maintfixture::MaintenanceTest;

class BulkDeleteTest : public MaintenanceTest {
protected:
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        std::map<QString, QByteArray> files;
        for (const char* n :
             {"KL_101_H.MDB", "kl_102_h.MDB", "KL_101_M.MDB", "kl_102_m.mdb", "KL_101_K.MDB", "KL_102_K.MDB",
              "KL_101_S.MDB", "KL_101_D.MDB", "KL_101_8.MDB", "kl_ken_03.mdb", "notes.txt"})
            files[QString::fromUtf8(n)] = QByteArray(n);
        makeDataFile(4, QStringLiteral("t"), QString(), 0, QString(), files);
        makeDataFile(6, QStringLiteral("u"), QString(), 0, QString(), files);
        kelst::State().CurrentDataFileNumber = 4;
        other = contentsOf(folderOf(6));
    }

    QString tickState(KL_DEL& w)
    {
        QString s;
        for (int r = 1; r <= KL_DEL::kRows; ++r) {
            vb::Variant v;
            w.ssHyotaku->GetText(1, r, v);
            s += v.toText().isEmpty() ? QStringLiteral("-") : v.toText();
        }
        return s;
    }

    std::map<QString, QByteArray> other;
};

TEST_F(BulkDeleteTest, OnlyTickedRowsGoAndNamesMatchWhateverTheirCase)
{
    KL_DEL w;
    EXPECT_EQ(tickState(w), QStringLiteral("-0000-0"));            // headings hold buttons
    w.ssHyotaku->SetText(1, 4, vb::Variant(QStringLiteral("1")));  // メモ価格
    w.cmdGetAll_Click();
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("完了しました！"));
    EXPECT_EQ(
        namesIn(folderOf(4)),
        (QStringList{QStringLiteral("KL_101_8.MDB"), QStringLiteral("KL_101_D.MDB"), QStringLiteral("KL_101_H.MDB"),
                     QStringLiteral("KL_101_S.MDB"), QStringLiteral("Kelst.ini"), QStringLiteral("kl_01.MDB"),
                     QStringLiteral("kl_102_h.MDB"), QStringLiteral("kl_ken_03.mdb"), QStringLiteral("notes.txt")}));
    EXPECT_EQ(contentsOf(folderOf(6)), other);
    // In the trash, not gone for good.
    const QStringList trashed = QDir(path(QStringLiteral("home/data/Trash/files"))).entryList(QDir::Files);
    EXPECT_TRUE(trashed.contains(QStringLiteral("kl_102_m.mdb"))) << trashed.join(u',').toStdString();
    EXPECT_TRUE(w.cmdGetAll->isEnabled());
}

// Nothing ticked is said so: no question, nothing touched, no "完了しました！"; the
// start button stays usable and a run after it works.
TEST_F(BulkDeleteTest, NothingTickedIsSaidSoAndTheButtonStaysUsable)
{
    const auto before = contentsOf(folderOf(4));
    KL_DEL w;
    w.cmdGetAll_Click();
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral("削除するファイルにチェックを入れてください。")});
    EXPECT_EQ(contentsOf(folderOf(4)), before);
    EXPECT_TRUE(w.cmdGetAll->isEnabled());

    w.ssHyotaku->SetText(1, 4, vb::Variant(QStringLiteral("1")));  // メモ価格
    ui::script::reset();
    w.cmdGetAll->click();
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("完了しました！"));
    EXPECT_FALSE(QFileInfo::exists(folderOf(4) + QStringLiteral("/KL_101_M.MDB")));
    EXPECT_TRUE(w.cmdGetAll->isEnabled());
}

// One question before anything goes: where the trash takes the files it says they
// go to the trash; where none does (none there, or one that stands but takes
// nothing), the one question of files lost for good names every file, and nothing
// more is asked. いいえ deletes nothing. The window's own label says the same.
TEST_F(BulkDeleteTest, OneQuestionSaysWhereTheFilesGoAndWithoutATrashNamesThem)
{
    const QString toTrash = QStringLiteral(
        "注意!\r\n\r\n□チェックの入っているファイルを削除しても良いですか？\r\n\r\n"
        "(データファイルは、ごみ箱へ移動します。)\r\n\r\n");
    // One question naming every file the run would delete.
    const QString at = fs::resolve(folderOf(4));
    const QString permanent = testsupport::permanentDeletionQuestion(
        {at + QStringLiteral("/KL_101_M.MDB"), at + QStringLiteral("/kl_102_m.mdb"),
         at + QStringLiteral("/KL_101_K.MDB"), at + QStringLiteral("/KL_102_K.MDB")});
    const QString labelTrash = QStringLiteral("削除したデータはごみ箱へ移動します。");
    const QString labelForGood =
        QStringLiteral("ごみ箱が使用できないため、削除したデータは完全に削除され、元に戻すことはできません。");
    const auto before = contentsOf(folderOf(4));
    {
        KL_DEL w;
        EXPECT_EQ(w.Label2_1->text(), labelTrash);
        w.ssHyotaku->SetText(1, 4, vb::Variant(QStringLiteral("1")));
        ui::script::answer(ui::vbNo);
        w.cmdGetAll_Click();
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{toTrash});
        EXPECT_EQ(contentsOf(folderOf(4)), before);
    }
    for (const testsupport::NoTrash how :
         {testsupport::NoTrash::None, testsupport::NoTrash::Refusing, testsupport::NoTrash::RefusingLate}) {
        SCOPED_TRACE(testsupport::NameOf(how));
        for (const int answer : {ui::vbNo, ui::vbYes}) {
            for (const auto& [name, bytes] : before)
                ASSERT_TRUE(testsupport::writeBytes(folderOf(4) + u'/' + name, bytes));
            testsupport::TrashTakesNothing away(appFolder(), how);
            if (!away.ok()) continue;
            ui::script::reset();
            KL_DEL w;
            EXPECT_EQ(w.Label2_1->text(), labelForGood);
            w.ssHyotaku->SetText(1, 4, vb::Variant(QStringLiteral("1")));
            ui::script::answer(answer);
            w.cmdGetAll_Click();
            if (answer == ui::vbNo) {
                EXPECT_EQ(ui::script::prompts(), std::vector<QString>{permanent});
                EXPECT_EQ(contentsOf(folderOf(4)), before);
                EXPECT_TRUE(w.cmdGetAll->isEnabled());
            } else {
                EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{permanent, QStringLiteral("完了しました！")}));
                EXPECT_FALSE(QFileInfo::exists(folderOf(4) + QStringLiteral("/KL_101_M.MDB")));
                EXPECT_FALSE(QFileInfo::exists(folderOf(4) + QStringLiteral("/KL_102_K.MDB")));
                EXPECT_TRUE(QFileInfo::exists(folderOf(4) + QStringLiteral("/KL_101_H.MDB")));
            }
            EXPECT_TRUE(away.nothingTaken());
        }
    }
}

TEST_F(BulkDeleteTest, AnsweringNoChangesNothing)
{
    const auto before = contentsOf(folderOf(4));
    KL_DEL w;
    w.Command2_Click(7);
    ui::script::answer(ui::vbNo);
    w.cmdGetAll_Click();
    EXPECT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_EQ(contentsOf(folderOf(4)), before);
    EXPECT_TRUE(w.cmdGetAll->isEnabled());
}

TEST_F(BulkDeleteTest, EverythingTickedLeavesStudyPointsGroupsAndOtherFiles)
{
    KL_DEL w;
    w.Command2_Click(7);
    EXPECT_EQ(tickState(w), QStringLiteral("-1111-1"));
    w.cmdGetAll_Click();
    EXPECT_EQ(namesIn(folderOf(4)), (QStringList{QStringLiteral("KL_101_8.MDB"), QStringLiteral("KL_101_S.MDB"),
                                                 QStringLiteral("Kelst.ini"), QStringLiteral("notes.txt")}));
    EXPECT_EQ(contentsOf(folderOf(6)), other);
}

TEST_F(BulkDeleteTest, HeadingButtonsTickTheirGroupAndAllOffClears)
{
    KL_DEL w;
    w.ssHyotaku_ButtonClicked(1, 1);
    EXPECT_EQ(tickState(w), QStringLiteral("-1111-0"));
    w.ssHyotaku_ButtonClicked(1, 1);
    EXPECT_EQ(tickState(w), QStringLiteral("-1111-0"));
    w.ssHyotaku_ButtonClicked(1, 6);
    EXPECT_EQ(tickState(w), QStringLiteral("-1111-1"));
    w.ssHyotaku_ButtonClicked(2, 2);  // not a button cell
    w.Command2_Click(8);
    EXPECT_EQ(tickState(w), QStringLiteral("-0000-0"));
    // A fresh window starts with every tick cleared.
    w.Command2_Click(7);
    KL_DEL again;
    EXPECT_EQ(tickState(again), QStringLiteral("-0000-0"));
}

TEST_F(BulkDeleteTest, NoDataFileOpenTouchesNothing)
{
    kelst::State().CurrentDataFileNumber = 0;
    QDir().mkpath(folderOf(0));
    testsupport::writeBytes(folderOf(0) + QStringLiteral("/KL_01.MDB"), "x");
    testsupport::writeBytes(dataFolder() + QStringLiteral("/KL_01.MDB"), "y");
    KL_DEL w;
    w.Command2_Click(7);
    w.cmdGetAll_Click();
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("完了しました！"));
    EXPECT_TRUE(QFileInfo::exists(folderOf(0) + QStringLiteral("/KL_01.MDB")));
    EXPECT_TRUE(QFileInfo::exists(dataFolder() + QStringLiteral("/KL_01.MDB")));
}

}  // namespace

}  // namespace KL_DEL_test
