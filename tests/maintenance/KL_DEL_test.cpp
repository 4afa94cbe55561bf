// Bulk deletion: the ticked kinds of the open data file go to the trash, names
// matched regardless of case; nothing else, and nothing of other data files.

#include "cut_off.h"
#include "maintenance_fixture.h"
#include "no_trash.h"
#include "platform/fs/path.h"

#include "common/work_records.h"
#include "maintenance/KL_DEL.h"
#include "maintenance/restore_recovery.h"
#include "platform/grid/spread_grid.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>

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

    // Everything ticked and deleted, the question answered yes.
    static void deleteAll()
    {
        KL_DEL w;
        w.Command2_Click(7);
        w.cmdGetAll_Click();
    }
    // Data file 4 as it was at the start of the test, the trash empty; the messages
    // forgotten.
    void putBack(const std::map<QString, QByteArray>& original)
    {
        for (const char* part : {"home/data/Trash/files", "home/data/Trash/info"})
            for (const QString& name : namesIn(path(QString::fromLatin1(part))))
                QFile::remove(path(QString::fromLatin1(part)) + u'/' + name);
        for (const QString& name : namesIn(folderOf(4))) QFile::remove(folderOf(4) + u'/' + name);
        for (const auto& [name, bytes] : original)
            ASSERT_TRUE(testsupport::writeBytes(folderOf(4) + u'/' + name, bytes));
        ui::script::reset();
    }
    // What a run leaves beside the data file: work folders and records.
    static QStringList leftovers()
    {
        QStringList out =
            QDir(kelst::State().DataFolder).entryList({QStringLiteral(".*.set-*")}, QDir::AllEntries | QDir::Hidden);
        out << QDir(kelst::work::RecordFolder()).entryList(QDir::Files | QDir::Hidden);
        return out;
    }
    // Where the trash's note says the trashed file of that name lived.
    QString trashedFrom(const QString& name) const
    {
        const QByteArray note =
            testsupport::readBytes(path(QStringLiteral("home/data/Trash/info/")) + name + QStringLiteral(".trashinfo"));
        for (const QByteArray& line : note.split('\n'))
            if (line.startsWith("Path=")) return QUrl::fromPercentEncoding(line.mid(5));
        return QString();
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
    // Put back from the trash, it goes where it was.
    EXPECT_EQ(trashedFrom(QStringLiteral("kl_102_m.mdb")),
              QDir::cleanPath(QFileInfo(folderOf(4)).absoluteFilePath()) + QStringLiteral("/kl_102_m.mdb"));
    EXPECT_TRUE(w.cmdGetAll->isEnabled());
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u',').toStdString();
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

// A run cut at representative file calls (the kill runs under bench/ cut it at every
// one): before its plan is written down the next start gives every file back, after
// it the start takes every one away; the start says which once, and nothing of the
// run is left. Each earlier file the start takes goes to the trash, or where none
// takes it, stays beside its place under a name that says so, and is named.
TEST_F(BulkDeleteTest, ARunCutAtAFileCallLeavesEveryFileOrNoneAfterTheNextStart)
{
    const auto original = contentsOf(folderOf(4));
    const QString plans = QDir::cleanPath(kelst::work::RecordFolder());
    // The uncut run, walked once: what it leaves, and the steps a cut is counted in
    // (every rename, before and after it, and every database open): the record
    // begun, the plan written down, the first file set aside, the last one set aside.
    int step = 0, afterRecordBegun = 0, beforePlan = 0, afterFirstMove = 0, beforeLastMove = 0;
    fs::setRenameHook([&](const QString&, const QString& to, bool done) {
        ++step;
        const QFileInfo into(to);
        const bool intoOld = QFileInfo(into.absolutePath()).fileName() == u"old";
        const bool intoPlans = QDir::cleanPath(into.absolutePath()) == plans;
        if (done && intoPlans && afterRecordBegun == 0) afterRecordBegun = step;
        if (!done && intoPlans && afterFirstMove == 0) beforePlan = step;
        if (done && intoOld && afterFirstMove == 0) afterFirstMove = step;
        if (!done && intoOld) beforeLastMove = step;
    });
    jet::SetOpenObserver([&](const QString&) { ++step; });
    deleteAll();
    fs::setRenameHook({});
    jet::SetOpenObserver({});
    const auto after = contentsOf(folderOf(4));
    ASSERT_EQ(ui::script::prompts().back(), QStringLiteral("完了しました！"));
    ASSERT_EQ(after.size() + 9, original.size());
    ASSERT_GT(afterRecordBegun, 0);
    ASSERT_GT(beforePlan, afterRecordBegun);
    ASSERT_GT(beforeLastMove, afterFirstMove);

    enum class Point { AfterRecordBegun, InSettingsCopy, BeforePlan, AfterFirstMove, BeforeLastMove, AtEndBox };
    struct Case {
        Point point;
        bool forward;  // the start finds the plan and carries it through
        bool told;     // the start has something to say
        bool noTrash;  // no trash takes files when the start comes
    };
    const Case cases[] = {{Point::AfterRecordBegun, false, true, false}, {Point::InSettingsCopy, false, true, false},
                          {Point::BeforePlan, false, true, false},       {Point::AfterFirstMove, true, true, false},
                          {Point::BeforeLastMove, true, true, false},    {Point::BeforeLastMove, true, true, true},
                          {Point::AtEndBox, true, false, false}};
    const QString where = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(folderOf(4)).absoluteFilePath()));
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("point %1, no trash %2").arg(int(c.point)).arg(c.noTrash).toStdString());
        putBack(original);
        {
            testsupport::CutOff cut(appFolder());
            switch (c.point) {
            case Point::AfterRecordBegun: cut.atStep(afterRecordBegun); break;
            case Point::InSettingsCopy: cut.atCopy(QStringLiteral("Kelst.ini"), 1); break;
            case Point::BeforePlan: cut.atStep(beforePlan); break;
            case Point::AfterFirstMove: cut.atStep(afterFirstMove); break;
            case Point::BeforeLastMove: cut.atStep(beforeLastMove); break;
            case Point::AtEndBox: cut.atMessage(QStringLiteral("完了しました！")); break;
            }
            deleteAll();
            ASSERT_TRUE(cut.putBack());
        }
        ui::script::reset();
        std::optional<testsupport::TrashTakesNothing> away;
        if (c.noTrash) away.emplace(appFolder(), testsupport::NoTrash::None);
        kelst::maintenance::SettleCutOffReplacements();
        auto expected = c.forward ? after : original;
        QString word =
            c.forward ? QStringLiteral(
                            "前回の一括削除は、ファイルの削除を始めたところで終わっていたため、"
                            "削除を最後まで行いました。\r\n") +
                            where
                      : QStringLiteral("前回の一括削除が途中で終わっていたため、削除前のデータに戻しました。\r\n") +
                            where + QStringLiteral("\r\n\r\nもう一度、削除を行ってください。");
        if (c.noTrash) {
            // Each file the run deletes stays beside its place, named.
            QStringList kept;
            for (const auto& [name, bytes] : original)
                if (!after.count(name)) {
                    expected[name + QStringLiteral("_削除前")] = bytes;
                    kept << QDir::toNativeSeparators(where + u'/' + name + QStringLiteral("_削除前"));
                }
            ASSERT_FALSE(kept.isEmpty());
            word += QStringLiteral("\r\n\r\nごみ箱へ移動できなかったため、削除したデータは次の場所に残しました。\r\n");
            std::vector<QString> shown = ui::script::prompts();
            ASSERT_EQ(shown.size(), 1u);
            for (const QString& k : kept) EXPECT_TRUE(shown[0].contains(k)) << k.toStdString();
            EXPECT_TRUE(shown[0].startsWith(word)) << shown[0].toStdString();
        } else {
            EXPECT_EQ(ui::script::prompts(), c.told ? std::vector<QString>{word} : std::vector<QString>{});
        }
        EXPECT_EQ(contentsOf(folderOf(4)), expected);
        EXPECT_EQ(contentsOf(folderOf(6)), other);
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u',').toStdString();
        if (c.forward && !c.noTrash) {
            EXPECT_EQ(trashedFrom(QStringLiteral("kl_102_m.mdb")),
                      QDir::cleanPath(QFileInfo(folderOf(4)).absoluteFilePath()) + QStringLiteral("/kl_102_m.mdb"));
        }
        // Said once: the start after it has nothing to settle.
        ui::script::reset();
        kelst::maintenance::SettleCutOffReplacements();
        EXPECT_TRUE(ui::script::prompts().empty());
    }
}

// A file that cannot be set aside stops the run: the files set aside before it come
// back, nothing goes to the trash, the user is told that nothing was deleted, and a
// run after it deletes them all.
TEST_F(BulkDeleteTest, ACommitThatCannotMoveAFileDeletesNoneAndSaysSo)
{
    const auto original = contentsOf(folderOf(4));
    int intoOld = 0;
    fs::setRenameHook([&](const QString&, const QString& to, bool done) {
        // The second file's place in the work folder is taken: its move fails.
        if (!done && QFileInfo(QFileInfo(to).absolutePath()).fileName() == u"old" && ++intoOld == 2)
            QDir().mkpath(to + QStringLiteral("/in-the-way"));
    });
    {
        KL_DEL w;
        w.Command2_Click(7);
        w.cmdGetAll_Click();
        fs::setRenameHook({});
        ASSERT_GE(intoOld, 2);
        EXPECT_EQ(
            ui::script::prompts(),
            (std::vector<QString>{
                QStringLiteral("注意!\r\n\r\n□チェックの入っているファイルを削除しても良いですか？\r\n\r\n"
                               "(データファイルは、ごみ箱へ移動します。)\r\n\r\n"),
                QStringLiteral("ファイルを削除できなかったため、削除を中止しました。ファイルは削除前のままです。")}));
        EXPECT_EQ(contentsOf(folderOf(4)), original);
        EXPECT_TRUE(QDir(path(QStringLiteral("home/data/Trash/files"))).isEmpty());
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u',').toStdString();
        EXPECT_TRUE(w.cmdGetAll->isEnabled());
        ui::script::reset();
        w.cmdGetAll_Click();
        EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("完了しました！"));
        EXPECT_EQ(namesIn(folderOf(4)), (QStringList{QStringLiteral("KL_101_8.MDB"), QStringLiteral("KL_101_S.MDB"),
                                                     QStringLiteral("Kelst.ini"), QStringLiteral("notes.txt")}));
    }
    ui::script::reset();
    kelst::maintenance::SettleCutOffReplacements();
    EXPECT_TRUE(ui::script::prompts().empty());
}

// A file of a ticked kind that is a link is not one the run sets aside: it stays, and
// the end names it instead of saying every file went; the others go.
TEST_F(BulkDeleteTest, ALinkAmongTheFilesGoesAndTheFileItNamesStays)
{
    const QString link = folderOf(4) + QStringLiteral("/KL_102_D.MDB");
    ASSERT_TRUE(QFile::link(folderOf(4) + QStringLiteral("/notes.txt"), link));
    const QByteArray notes = testsupport::readBytes(folderOf(4) + QStringLiteral("/notes.txt"));
    KL_DEL w;
    w.ssHyotaku->SetText(1, 5, vb::Variant(QStringLiteral("1")));  // 時点修正率
    w.cmdGetAll_Click();
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("完了しました！"));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("home/data/Trash/files/KL_102_D.MDB"))).isSymLink());
    EXPECT_EQ(testsupport::readBytes(folderOf(4) + QStringLiteral("/notes.txt")), notes);
    EXPECT_FALSE(QFileInfo::exists(folderOf(4) + QStringLiteral("/KL_101_D.MDB")));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u',').toStdString();
}

}  // namespace

}  // namespace KL_DEL_test
