// The shared rule of leaving: a save refused because its file cannot be opened or
// written never holds the user. The question before leaving, the save before leaving
// and the save at every close ask whether to go on without saving, naming what and
// why; any other refusal keeps the window as each did before.

#include "shell_fixture.h"

#include "common/database_access.h"
#include "kit/hosted_window.h"
#include "platform/jet/jet.h"
#include "platform/jet/open_observer.h"

#include <QFileInfo>

#include <algorithm>

namespace leave_unsaved_test {

namespace {

class LeaveUnsavedTest : public shellfixture::ShellTest {
protected:
    void TearDown() override
    {
        jet::SetFileConditions({});
        ShellTest::TearDown();
    }
    // A file with one table, in the condition a case puts it in.
    QString makeFile(const QString& name)
    {
        const QString p = path(name);
        auto db = jet::CreateDatabase(p);
        db->Execute(QStringLiteral("CREATE TABLE 表 (値 INTEGER)"));
        db->Close();
        return p;
    }
    // The save of a window: one row into the file, through the program's open.
    static bool save(const QString& file)
    {
        return DAV_EVI::WithDatabase(
            file, [](jet::Database& db) { db.Execute(QStringLiteral("INSERT INTO 表 VALUES (1)")); });
    }
    static long said(const QString& text)
    {
        const std::vector<QString> p = ui::script::prompts();
        return std::count_if(p.begin(), p.end(), [&](const QString& s) { return s.contains(text); });
    }
};

TEST_F(LeaveUnsavedTest, ASaveItsFileRefusesAsksWhetherToGoOnWithoutIt)
{
    const QString damaged = makeFile(QStringLiteral("damaged.MDB"));
    ASSERT_TRUE(testsupport::writeBytes(damaged, QByteArray(8192, char(0x5A))));
    const QString readOnly = makeFile(QStringLiteral("readonly.MDB"));
    const QString full = makeFile(QStringLiteral("full.MDB"));
    const QString ro = QFileInfo(readOnly).absoluteFilePath();
    const QString fu = QFileInfo(full).absoluteFilePath();
    jet::SetFileConditions([ro, fu](const QString& p) {
        return p == ro   ? jet::FileCondition::WriteRefused
               : p == fu ? jet::FileCondition::DiskFull
                         : jet::FileCondition::AsIs;
    });
    const struct {
        const char* what;
        QString file;
        const char* cause;
    } cases[] = {
        {"damaged", damaged, "ｴﾗｰ番号：3343"},
        {"read-only", readOnly, "読み取り専用"},
        {"full disk", full, "ディスクの空き容量が不足しています。"},
    };
    const QString question = QStringLiteral("地点表を保存しないで続けますか？");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString cause = QString::fromUtf8(c.cause);
        const auto saveIt = [&] { return save(c.file); };
        // The question before leaving: はい saves, the save is refused, the user is asked
        // naming what and why, in that one box: no box of the failure before it; いいえ
        // stays, はい goes on. Asked again each time.
        for (const int answer : {ui::vbNo, ui::vbYes}) {
            ui::script::reset();
            ui::script::answer(ui::vbYes);  // save
            ui::script::answer(answer);
            EXPECT_EQ(app::AskToSaveBeforeLeaving(QStringLiteral("地点表を保存しますか？"), saveIt),
                      answer == ui::vbYes);
            EXPECT_EQ(said(question), 1);
            EXPECT_EQ(said(cause), 1) << "the question alone names the cause";
            EXPECT_EQ(ui::script::prompts().size(), 2u) << "the question to save and the one to go on";
        }
        // The save at every close, and the save before leaving: the same.
        for (const bool everyClose : {true, false}) {
            ui::script::reset();
            ui::script::answer(ui::vbYes);
            EXPECT_TRUE(everyClose ? app::SaveOnLeaving(QStringLiteral("地点表"), saveIt)
                                   : app::SaveOrLeaveUnsaved(QStringLiteral("地点表"), saveIt));
            EXPECT_EQ(said(question), 1);
            EXPECT_EQ(said(cause), 1);
            EXPECT_EQ(ui::script::prompts().size(), 1u);
        }
        // A save the user asks for says the failure in its box.
        ui::script::reset();
        ui::script::answer(ui::vbOK);
        EXPECT_FALSE(saveIt());
        EXPECT_EQ(said(cause), 1);
    }
}

// A refusal for what the window holds is no file's: the question before leaving keeps
// the window without asking more, the save at every close goes as it always went.
TEST_F(LeaveUnsavedTest, ARefusalOfWhatTheWindowHoldsIsNotAskedAbout)
{
    const auto refused = [] {
        ui::MsgBox(QStringLiteral("入力してください。"), ui::vbExclamation);
        return false;
    };
    ui::script::reset();
    ui::script::answer(ui::vbYes);
    EXPECT_FALSE(app::AskToSaveBeforeLeaving(QStringLiteral("地点表を保存しますか？"), refused));
    EXPECT_FALSE(app::SaveOrLeaveUnsaved(QStringLiteral("地点表"), refused));
    EXPECT_TRUE(app::SaveOnLeaving(QStringLiteral("地点表"), refused));
    EXPECT_EQ(said(QStringLiteral("保存しないで")), 0);
}

}  // namespace

}  // namespace leave_unsaved_test
