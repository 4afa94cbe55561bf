// The backup and restore window itself: opening for a data file, the folder fields
// and what it says about sizes and missing input.

#include "kan_bakrest_fixture.h"

#include "common/paths.h"
#include "common/settings_files.h"
#include "maintenance/maintenance_files.h"
#include "platform/ui/file_dialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>

namespace KAN_BAKREST_test {

namespace {

using bakrestfixture::BakRestTest;
using bakrestfixture::RestoreTest;

// Lets the window system's events run until the window is the active one.
bool waitActive(QWidget& w)
{
    QElapsedTimer t;
    t.start();
    while (!w.isActiveWindow() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return w.isActiveWindow();
}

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
