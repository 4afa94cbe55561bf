// The start after a run that replaced a folder or a file by two renames was cut
// off: every such state is brought back to a whole copy, and the user is told,
// before the start creates or fills any configured folder.

#include "shell/kelst_startup.h"
#include "shell/MDI.h"
#include "kit/work_windows.h"

#include "common/folder_settings.h"
#include "common/runtime_state.h"
#include "data_file_fixture.h"
#include "test_support.h"
#include "platform/ui/message.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <optional>

namespace cut_off_start_test {

// One replacement as a kill left it: the target, the earlier copy set aside, the
// new copy not yet (or already) in its place; relative to the application folder.
struct Layout {
    const char* what;
    QString target;
    QString aside;     // holds the earlier copy ("" : none)
    QString incoming;  // holds the new copy ("" : none)
    bool file;         // a file rather than a folder
};

void place(const QString& at, bool file, const QByteArray& bytes)
{
    if (file) {
        ASSERT_TRUE(testsupport::writeBytes(at, bytes));
        return;
    }
    ASSERT_TRUE(QDir().mkpath(at));
    ASSERT_TRUE(testsupport::writeBytes(at + QStringLiteral("/user.dat"), bytes));
}

QByteArray held(const QString& at, bool file)
{
    return testsupport::readBytes(file ? at : at + QStringLiteral("/user.dat"));
}

class CutOffStartTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        trash_.emplace(appFolder());
        DAV_EVI::LoadFolderSettings();
        app::RegisterWorkWindow(QStringLiteral("kl_file"), [](int) {});
        MDI::SetCommandLine(QString());
    }
    void TearDown() override
    {
        app::UnregisterWorkWindow(QStringLiteral("kl_file"));
        trash_.reset();
        AppTest::TearDown();
    }
    // The program's start, as main makes it, and the frame closed again.
    void start()
    {
        kelst::Main();
        MDI* frame = MDI::instance();
        ASSERT_NE(frame, nullptr);
        frame->SetDispCloseMsg(false);
        QPointer<MDI> watch(frame);
        frame->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::optional<testsupport::OwnTrash> trash_;
};

// A kill between the two renames of each kind: the target is missing, the earlier
// copy stands aside, the new one waits. The start brings the earlier copy back
// under the target's name and says so; nothing of the cut-off run is left.
TEST_F(CutOffStartTest, EveryKindCutOffBetweenItsRenamesGetsItsEarlierCopyBack)
{
    const Layout layouts[] = {
        {"data file restore", "DATA/0005", "DATA/.0005.restore-Ab12Cd/0005", "DATA/.0005.restore-Ab12Cd/extracted", false},
        {"masters restore", "MST", ".MST.restore-Ab12Cd/MST", ".MST.restore-Ab12Cd/extracted", false},
        {"sentence masters restore", "BUN", ".BUN.restore-Ef34Gh/BUN", ".BUN.restore-Ef34Gh/extracted", false},
        {"code masters restore", "CODE", ".CODE.restore-Ij56Kl/CODE", ".CODE.restore-Ij56Kl/extracted", false},
        {"case masters restore", "MST_KAN", ".MST_KAN.restore-Mn78Op/MST_KAN", ".MST_KAN.restore-Mn78Op/extracted", false},
        {"data-file copy", "DATA/0006", "DATA/.replaced_0006", "DATA/.copying_0006", false},
        {"conversion in place", "DATA/0001/kl_101_m.MDB", "DATA/0001/kl_101_m.MDB.old", "DATA/0001/~conv_kl_101_m.MDB", true},
    };
    for (const Layout& l : layouts) {
        place(path(l.aside), l.file, QByteArray("earlier ") + l.what);
        place(path(l.incoming), l.file, QByteArray("new ") + l.what);
        ASSERT_FALSE(QFileInfo::exists(path(l.target))) << l.what;
    }
    start();
    const std::vector<QString> prompts = ui::script::prompts();
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.what);
        EXPECT_EQ(held(path(l.target), l.file), QByteArray("earlier ") + l.what);
        EXPECT_FALSE(QFileInfo::exists(path(l.aside)));
        EXPECT_FALSE(QFileInfo::exists(path(l.incoming)));
        const QString where = QDir::toNativeSeparators(QDir::cleanPath(path(l.target)));
        EXPECT_EQ(std::count_if(prompts.begin(), prompts.end(),
                                [&](const QString& p) { return p.contains(where + QStringLiteral("\r\n")) && p.contains(QStringLiteral("元に戻しました")); }),
                  1);
    }
    // No staging folder of any kind is left in the data folder or beside the masters.
    for (const QString& folder : {path("DATA"), appFolder()})
        for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            EXPECT_FALSE(name.startsWith(u'.') && (name.contains(QStringLiteral(".restore-")) || name.startsWith(QStringLiteral(".copying_")) ||
                                                   name.startsWith(QStringLiteral(".replaced_"))))
                << name.toStdString();
}

// Cut off after both renames: the new copy stays and the earlier one goes to the
// trash. Where the target stands again beside both copies (something made it after
// the cut), which copy is whole cannot be told: all are kept where the user sees
// them, and the box says where.
TEST_F(CutOffStartTest, AfterTheSwapTheNewCopyStaysAndAnUnclearStateKeepsBoth)
{
    place(path("DATA/0008"), false, "new copy");
    place(path("DATA/.replaced_0008"), false, "earlier copy");
    place(path("DATA/0007"), false, "made after the cut");
    place(path("DATA/.0007.restore-Qr90St/0007"), false, "earlier restore");
    place(path("DATA/.0007.restore-Qr90St/extracted"), false, "new restore");
    start();
    EXPECT_EQ(held(path("DATA/0008"), false), QByteArray("new copy"));
    EXPECT_FALSE(QFileInfo::exists(path("DATA/.replaced_0008")));
    EXPECT_EQ(testsupport::readBytes(appFolder() + QStringLiteral("/home/data/Trash/files/.replaced_0008/user.dat")),
              QByteArray("earlier copy"));
    EXPECT_EQ(held(path("DATA/0007"), false), QByteArray("made after the cut"));
    EXPECT_EQ(held(path("DATA/0007_復元前"), false), QByteArray("earlier restore"));
    EXPECT_EQ(held(path("DATA/0007_復元分"), false), QByteArray("new restore"));
    const std::vector<QString> prompts = ui::script::prompts();
    const QString both = QStringLiteral("前回の復元が途中で終わっていました。どちらのフォルダが完全か判断できないため、両方を残しました。\r\n") +
                         QStringList{QDir::toNativeSeparators(QDir::cleanPath(path("DATA/0007"))),
                                     QDir::toNativeSeparators(QDir::cleanPath(path("DATA/0007_復元前"))),
                                     QDir::toNativeSeparators(QDir::cleanPath(path("DATA/0007_復元分")))}
                             .join(QStringLiteral("\r\n")) +
                         QStringLiteral("\r\n\r\n内容を確認してください。");
    EXPECT_EQ(std::count(prompts.begin(), prompts.end(), both), 1);
    EXPECT_EQ(std::count(prompts.begin(), prompts.end(),
                         QStringLiteral("前回のデータの複写は、フォルダの置き換えまで終わっていました。複写したデータをそのまま使います。\r\n") +
                             QDir::toNativeSeparators(QDir::cleanPath(path("DATA/0008")))),
              1);
}

}  // namespace cut_off_start_test
