// What the maintenance windows state when a run ends: a backup and the restore of the
// same set count the same files, and the rebuild's status line no longer says a file is
// being rebuilt once the run is over.

#include "key_events.h"
#include "maintenance_fixture.h"

#include "archive_tools.h"
#include "maintenance/KAN_BAKREST.h"
#include "maintenance/frmDlgFileRemake.h"
#include "platform/ui/message_watch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>

namespace maintenance_statements_test {

using testsupport::click;
using testsupport::key;

using maintfixture::MaintenanceTest;

// The first whole number in a box's text that is followed by " 個のファイル".
int fileCountIn(const QString& prompt)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(\\d+) 個のファイル")).match(prompt);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

class MaintenanceStatementsTest : public MaintenanceTest {};

// The backup box counts the files of the data file's folder, as the restore of that
// very set counts them.
TEST_F(MaintenanceStatementsTest, BackupAndRestoreCountTheSameFiles)
{
    makeDataFile(3, QStringLiteral("令和七年度 標準宅地"), QStringLiteral("令和"), 7, QStringLiteral("鑑定 太郎"),
                 {{QStringLiteral("kl_101_h.MDB"), tooltest::records(2000, 1)},
                  {QStringLiteral("kl_102_h.MDB"), tooltest::records(2000, 2)},
                  {QStringLiteral("Kelst.ini"), QByteArray("[KL_01.MDB]\r\nVer=20251101\r\n")}});
    const int filesOfTheDataFile = static_cast<int>(namesIn(folderOf(3)).size());
    const QString dest = path(QStringLiteral("medium"));
    QDir().mkpath(dest);

    KAN_BAKREST backup;
    backup.Prepare(QStringLiteral("バックアップ"), QStringLiteral("KL_FILE"), 3);
    backup.show();
    QCoreApplication::processEvents();
    backup.ImTxtDrive[0]->setText(dest);
    ASSERT_TRUE(backup.Command1[0]->isEnabled() && backup.Command1[0]->isVisible());
    click(backup.Command1[0]);
    ASSERT_FALSE(ui::script::prompts().empty());
    const QString backedUp = ui::script::prompts().back();
    ASSERT_TRUE(backedUp.startsWith(QStringLiteral("バックアップしました。"))) << backedUp.toStdString();

    ui::script::reset();
    KAN_BAKREST restore;
    restore.Prepare(QStringLiteral("復 元"), QStringLiteral("KL_FILE"), 3);
    restore.show();
    QCoreApplication::processEvents();
    restore.ImTxtDrive[1]->setText(dest);
    ASSERT_TRUE(restore.Command1[2]->isEnabled() && restore.Command1[2]->isVisible());
    ui::script::answer(ui::vbOK);  // the medium
    click(restore.Command1[2]);
    ASSERT_FALSE(ui::script::prompts().empty());
    const QString restored = ui::script::prompts().back();
    ASSERT_TRUE(restored.startsWith(QStringLiteral("復元しました！"))) << restored.toStdString();

    EXPECT_EQ(fileCountIn(backedUp), filesOfTheDataFile) << backedUp.toStdString();
    EXPECT_EQ(fileCountIn(restored), filesOfTheDataFile) << restored.toStdString();
}

// When the run's closing box shows, the status line no longer names a file as being
// rebuilt; the full meter stays.
TEST_F(MaintenanceStatementsTest, TheRebuildsStatusLineEndsWithTheRun)
{
    makeDataFile(2, QStringLiteral("二番"), QStringLiteral("令和"), 7, QString());
    {
        auto db = jet::OpenDatabase(listFile());
        db->Execute(QStringLiteral(
            "INSERT INTO 主テーブル (行番号, 和暦, 年, タイトル, 担当不動産鑑定士) VALUES (2, '令和', 7, '二番', '')"));
        db->Close();
    }
    kelst::State().CurrentDataFileNumber = 2;
    frmDlgFileRemake w;
    w.PrepareDialog();
    ASSERT_TRUE(w.Check1[0]->isChecked());
    QString lineAtTheEnd = QStringLiteral("(no closing box)");
    ui::script::onMessage([&](const ui::Shown& s) {
        if (s.prompt.endsWith(QStringLiteral("個のファイルを再作成しました！"))) lineAtTheEnd = w.lblMsg->text();
    });
    ui::script::answer(ui::vbOK);  // the question
    click(w.Cmd[0]);
    // The run rebuilt the data file's files and said so ...
    ASSERT_FALSE(ui::script::prompts().empty());
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("1個のファイルを再作成しました！"));
    // ... over a status line that no longer says a file is being rebuilt.
    EXPECT_FALSE(lineAtTheEnd.contains(QStringLiteral("を再作成しています"))) << lineAtTheEnd.toStdString();
    EXPECT_NE(lineAtTheEnd, QStringLiteral("(no closing box)"));
}

}  // namespace maintenance_statements_test
