/*
 * Drives the folder settings dialog through its calls and its Qt widgets, and checks the row
 * texts, the refusals, and what closing stores and creates. Message boxes and folder choosers are
 * answered by script. A modal show runs the callback handed to drive beforehand, except in the one
 * test that lets the real loop run. Values are then read back from SETFOLDER.Ini, so the tests see
 * what was written and not only what the dialog shows.
 */
#include "shell/KAN_SETFOLDER.h"

#include "common/folder_settings.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

namespace folder_dialog_test {

namespace {

class FolderDialogTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        DAV_EVI::LoadFolderSettings();
    }
    void TearDown() override
    {
        // The modal state is cleared while the base fixture still stands, so that nothing of it
        // carries over into the next test.
        ui::modal::reset();
        AppTest::TearDown();
    }
    // The next folder dialog shown is driven by f.
    static void drive(std::function<void(KAN_SETFOLDER&)> f)
    {
        // The callback is moved into the closure because it runs after drive has returned, when a
        // dialog is shown.
        ui::modal::drive([f = std::move(f)](QWidget& w) {
            auto* dialog = qobject_cast<KAN_SETFOLDER*>(&w);
            // A failed assertion here leaves only this lambda: f is skipped and the failure
            // recorded, but the test body goes on.
            ASSERT_NE(dialog, nullptr);
            f(*dialog);
        });
    }
    QString stored(const char* key) const
    {
        return ZkGlobal::ReadIniString("KAN_SETFOLDER", key, path("SETFOLDER.Ini"));
    }
    QString root() const { return appFolder() + "/"; }
};

TEST_F(FolderDialogTest, FillsDefaultsThenStoredValues)
{
    ZkGlobal::WriteIniString("KAN_SETFOLDER", "ルートパス", path("SETFOLDER.Ini"), "/r");
    ZkGlobal::WriteIniString("KAN_SETFOLDER", "マスタパス", path("SETFOLDER.Ini"), "/elsewhere/M");
    // A stored empty text counts as no value: row 4 falls back to the stored root plus its default
    // name, "/r" giving "/r/CODE".
    ZkGlobal::WriteIniString("KAN_SETFOLDER", "統一コードパス", path("SETFOLDER.Ini"), "");
    KAN_SETFOLDER dialog;
    dialog.LoadFolders();
    EXPECT_EQ(dialog.FolderText(0), QStringLiteral("/r"));
    EXPECT_EQ(dialog.FolderText(1), QStringLiteral("/r/DATA"));  // follows the stored root
    EXPECT_EQ(dialog.FolderText(2), QStringLiteral("/elsewhere/M"));
    EXPECT_EQ(dialog.FolderText(4), QStringLiteral("/r/CODE"));
    // The defaults come from the application folder, although "/r" is still stored in the file.
    dialog.ResetToDefaults();
    EXPECT_EQ(dialog.FolderText(0), root());
    EXPECT_EQ(dialog.FolderText(5), root() + "MST_KAN");
}

TEST_F(FolderDialogTest, TypingTheRootRewritesTheOtherRows)
{
    KAN_SETFOLDER dialog;
    dialog.LoadFolders();
    dialog.SetFolderText(3, "/mine/B");
    // The box is found by its object name, so renaming the widget ends the test here. Editing it
    // directly exercises the reaction to a text change, without a call to SetFolderText for the
    // root.
    QLineEdit* rootBox = dialog.findChild<QLineEdit*>("ImText1_0");
    ASSERT_NE(rootBox, nullptr);
    rootBox->clear();
    // An empty root empties the other rows too; they don't keep a bare "/DATA".
    for (int row = 1; row < KAN_SETFOLDER::kRows; ++row) EXPECT_TRUE(dialog.FolderText(row).isEmpty());
    for (QChar ch : QStringLiteral("/x")) rootBox->insert(ch);  // as typed, one character at a time
    EXPECT_EQ(dialog.FolderText(1), QStringLiteral("/x/DATA"));
    EXPECT_EQ(dialog.FolderText(3), QStringLiteral("/x/BUN"));  // what was typed there is replaced
    // The root goes from "/x" to "/xy" and then "/xy/", and the rows are built from the whole text
    // each time.
    for (QChar ch : QStringLiteral("y/")) rootBox->insert(ch);
    EXPECT_EQ(dialog.FolderText(2), QStringLiteral("/xy/MST"));  // no doubled separator
}

// Empty rows are looked for in all rows before duplicates: with "/a/D" in rows 1 and 2 and row 5
// empty, the message is about row 5. Duplicates are compared without regard to case, and the
// message quotes the earlier row as typed, "/a/Mst" for rows 2 and 4. An empty root gets the data
// folder's message.
TEST_F(FolderDialogTest, Validation)
{
    struct Case {
        const char* name;
        // Indexed by row number up to kRows, so the size here must follow that constant.
        std::array<const char*, 6> rows;
        const char* message;  // nullptr: valid
    } cases[] = {
        {"valid", {"/a/", "/a/D", "/a/M", "/a/B", "/a/C", "/a/K"}, nullptr},
        {"empty root", {"", "/a/D", "/a/M", "/a/B", "/a/C", "/a/K"}, "データパスが指定されていません。"},
        {"empty data", {"/a/", "", "/a/M", "/a/B", "/a/C", "/a/K"}, "データパスが指定されていません。"},
        {"empty sentence masters", {"/a/", "/a/D", "/a/M", "", "/a/C", "/a/K"}, "文章マスタパスが指定されていません。"},
        {"empty case masters", {"/a/", "/a/D", "/a/M", "/a/B", "/a/C", ""}, "事例マスタパスが指定されていません。"},
        {"first empty wins", {"/a/", "/a/D", "", "/a/B", "", ""}, "マスタパスが指定されていません。"},
        {"duplicate in other case", {"/a/", "/a/D", "/a/Mst", "/a/B", "/a/mST", "/a/K"}, "/a/Mstが重複しています。"},
        {"first pair wins", {"/a/", "/a/B", "/a/M", "/a/b", "/a/m", "/a/K"}, "/a/Bが重複しています。"},
        {"trailing separator is another text", {"/a/", "/a/D", "/a/M", "/a/M/", "/a/C", "/a/K"}, nullptr},
        {"empty before duplicate", {"/a/", "/a/D", "/a/D", "/a/B", "/a/C", ""}, "事例マスタパスが指定されていません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the boxes of the case before, so that the count of one below belongs to this case
        // alone.
        ui::script::reset();
        KAN_SETFOLDER dialog;
        // Rows 1-5 after the root: the root box rewrites them.
        for (int row = 0; row < KAN_SETFOLDER::kRows; ++row) dialog.SetFolderText(row, QString::fromUtf8(c.rows[row]));
        EXPECT_EQ(dialog.ValidateFolders(), c.message == nullptr);
        if (c.message) {
            // Guards the indexing of the first box; a failure ends the whole test, not just this
            // case.
            ASSERT_EQ(ui::script::shown().size(), 1u);
            EXPECT_EQ(ui::script::shown()[0].prompt, QString::fromUtf8(c.message));
            EXPECT_EQ(ui::script::shown()[0].buttons, ui::vbExclamation);
        } else {
            EXPECT_TRUE(ui::script::shown().empty());
        }
    }
}

TEST_F(FolderDialogTest, ClosingSavesValidFoldersAndPreparesThem)
{
    const QString newRoot = path("elsewhere");
    drive([&](KAN_SETFOLDER& d) {
        // Setting the root also fills rows 1 to 5, so row 3 has to be emptied after it to provoke
        // the refusal.
        d.SetFolderText(0, newRoot);
        d.SetFolderText(3, "");
        d.Command2_Click(3);  // refused: a row is empty
        EXPECT_FALSE(d.IsClosed());
        EXPECT_FALSE(QFileInfo::exists(path("SETFOLDER.Ini")));
        d.SetFolderText(3, newRoot + "/sentences");
        d.Command2_Click(3);
        EXPECT_TRUE(d.IsClosed());
    });
    // Open makes and shows its own dialog, and the callback runs inside this call. The refused
    // close doesn't show the dialog a second time, hence the count of one.
    EXPECT_EQ(KAN_SETFOLDER::Open(), -1);
    EXPECT_EQ(ui::modal::shownCount(), 1);
    EXPECT_EQ(stored("ルートパス"), newRoot);
    EXPECT_EQ(stored("データパス"), newRoot + "/DATA");
    EXPECT_EQ(stored("文章マスタパス"), newRoot + "/sentences");
    // The running program's state must hold the new folders as well as the file, without the test
    // loading the settings again.
    EXPECT_EQ(kelst::State().DataFolder, newRoot + "/DATA");
    EXPECT_EQ(kelst::State().TextMasterFolder, newRoot + "/sentences");
    // The test creates none of these folders; closing the dialog has to.
    for (const char* sub : {"DATA", "MST", "sentences", "CODE", "MST_KAN"})
        EXPECT_TRUE(QFileInfo(newRoot + "/" + sub).isDir()) << sub;
    // The preparation ran: the new data folder got its purge stamp.
    EXPECT_EQ(ZkGlobal::ReadIniString("ﾊﾞｰｼﾞｮﾝ", "Data", newRoot + "/DATA/ZkSystem.ini"), QStringLiteral("20220111"));
    const auto prompts = ui::script::prompts();
    // Only the first prompt is pinned, since closing may say more after the refusal.
    ASSERT_GE(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], QStringLiteral("文章マスタパスが指定されていません。"));
}

TEST_F(FolderDialogTest, EscapeGoesThroughTheCheckToo)
{
    drive([](KAN_SETFOLDER& d) {
        d.SetFolderText(0, "");
        // QDialog turns the Escape key into reject, so calling it takes the same route as the key.
        d.reject();
        EXPECT_FALSE(d.IsClosed());
        d.ResetToDefaults();
        d.reject();
        EXPECT_TRUE(d.IsClosed());
    });
    KAN_SETFOLDER dialog;
    dialog.Disp();
    EXPECT_TRUE(dialog.IsClosed());
    EXPECT_EQ(ui::script::prompts().front(), QStringLiteral("データパスが指定されていません。"));
    EXPECT_EQ(stored("データパス"), appFolder() + "/DATA");
}

// Without a script the modal show waits in its loop until the dialog closes.
TEST_F(FolderDialogTest, TheModalLoopEndsWhenTheDialogCloses)
{
    KAN_SETFOLDER dialog;
    bool waited = false;
    // A zero timer fires only once an event loop runs, here the one inside Disp, so the callback
    // finds the dialog already shown.
    QTimer::singleShot(0, &dialog, [&] {
        waited = dialog.isVisible();
        ui::script::enable(true);  // what the closing check says is answered by script again
        dialog.Command2_Click(3);
    });
    // Scripting is off just for the show; with it on, Disp would not wait in its loop.
    ui::script::enable(false);
    const int result = dialog.Disp();
    ui::script::enable(true);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(waited);
    EXPECT_TRUE(dialog.IsClosed());
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(FolderDialogTest, OpenAndCloseWritesTheSameSettings)
{
    drive([](KAN_SETFOLDER& d) { d.Command2_Click(3); });
    KAN_SETFOLDER first;
    first.Disp();
    const QByteArray once = testsupport::readBytes(path("SETFOLDER.Ini"));
    // A driver serves one show, so the second dialog needs its own.
    drive([](KAN_SETFOLDER& d) { d.Command2_Click(3); });
    KAN_SETFOLDER second;
    second.Disp();
    EXPECT_EQ(ui::modal::shownCount(), 2);
    // Comparing bytes also catches a change in key order or line ends, which reading single values
    // would miss.
    EXPECT_EQ(testsupport::readBytes(path("SETFOLDER.Ini")), once);
    EXPECT_EQ(stored("データパス"), appFolder() + "/DATA");
}

TEST_F(FolderDialogTest, BrowseStartsAtTheRowAndTakesTheChoice)
{
    // Row 2's default folder has to exist, or the chooser would start from the text with "MST"
    // added once more.
    QDir().mkpath(path("MST"));
    KAN_SETFOLDER dialog;
    dialog.LoadFolders();
    ui::script::cancelDialog();
    dialog.cmdPath_Click(2);  // an existing folder: starts there; cancelled
    EXPECT_EQ(dialog.FolderText(2), root() + "MST");
    dialog.SetFolderText(4, "/not/there");
    ui::script::cancelDialog();
    dialog.cmdPath_Click(4);  // missing: the text plus the row's default name
    ui::script::answerPath("/picked");
    dialog.cmdPath_Click(0);  // the root: fills every row
    const auto& asked = ui::script::dialogs();
    // Cancelled choosers are recorded as well, so the three calls give three entries in call
    // order.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].initialSelection, root() + "MST");
    EXPECT_EQ(asked[1].initialSelection, QStringLiteral("/not/there/CODE"));
    EXPECT_EQ(asked[2].initialSelection, root());
    EXPECT_EQ(asked[0].title, QStringLiteral("該当のﾌｫﾙﾀﾞを選択して下さい。"));
    EXPECT_TRUE(asked[0].newStyle);
    EXPECT_EQ(dialog.FolderText(0), QStringLiteral("/picked"));
    EXPECT_EQ(dialog.FolderText(5), QStringLiteral("/picked/MST_KAN"));
}

}  // namespace

}  // namespace folder_dialog_test
