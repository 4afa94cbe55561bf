// The rebuild of the data-file list killed between its steps: the old list keeps
// its name until the rebuilt one takes it, so the next start finds one whole list,
// old or new; a copy of the old one is in the trash once the new one stands.

#include "cut_off.h"
#include "shell_fixture.h"

#include "platform/fs/files.h"

#include <QDir>
#include <QFileInfo>

namespace list_rebuild_cut_test {

namespace {

class ListRebuildCut : public shellfixture::ShellTest {
protected:
    kl_file* showList()
    {
        ui::script::answer(ui::vbNo);
        return kl_file::Open(0);
    }
    // Nothing of the rebuild's own beside the list.
    static QStringList besideTheList()
    {
        QStringList there = QDir(dataFolder()).entryList({"*kl_FILE*"}, QDir::Files | QDir::Hidden);
        there.sort();
        return there;
    }
};

// Killed before and after each rename naming the list (the rebuilt file takes the
// list's name in one): the next start, which removes what the record names, finds
// the old list whole before it, the rebuilt one after it.
TEST_F(ListRebuildCut, KilledAtTheRenameTheListIsOldOrNewNeverNone)
{
    makeList({{3, "令和", 9, "旧", "甲"}});
    const QByteArray old = testsupport::readBytes(listFile());
    kl_file* list = showList();
    for (const bool after : {false, true}) {
        SCOPED_TRACE(after ? "after" : "before");
        ASSERT_TRUE(testsupport::writeBytes(listFile(), old));
        {
            testsupport::CutOff cut(appFolder());
            cut.atRename(QStringLiteral("kl_FILE.MDB"), 1, after, dataFolder());
            ui::script::reset();
            ui::script::answer(ui::vbYes);
            list->ZpfReMake_KL_FILE();
            ASSERT_TRUE(cut.taken());
            ASSERT_TRUE(cut.putBack());
        }
        // The next start.
        fs::removeRecordedTemporaries();
        ASSERT_TRUE(QFileInfo::exists(listFile()));
        if (after) EXPECT_EQ(listRows(), QStringList{});
        else EXPECT_EQ(testsupport::readBytes(listFile()), old);
        EXPECT_EQ(besideTheList(), QStringList{QStringLiteral("kl_FILE.MDB")});
        EXPECT_TRUE(fs::writtenDownNames().isEmpty());
    }
    // Run through: the rebuilt list stands, the old one is in the trash.
    ASSERT_TRUE(testsupport::writeBytes(listFile(), old));
    ui::script::reset();
    ui::script::answer(ui::vbYes);
    list->ZpfReMake_KL_FILE();
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("処理は終了しました。"));
    EXPECT_EQ(listRows(), QStringList{});
    EXPECT_EQ(testsupport::readBytes(appFolder() + QStringLiteral("/home/data/Trash/files/kl_FILE.MDB")), old);
    EXPECT_EQ(besideTheList(), QStringList{QStringLiteral("kl_FILE.MDB")});
}

}  // namespace

}  // namespace list_rebuild_cut_test
