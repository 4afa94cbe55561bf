// The bulk delete over a data file one of whose files the user made read-only: one
// box names that file, every file stays, nothing goes to the trash and nothing of the
// run is left.

#include "as_ordinary_user.h"
#include "file_set_state.h"
#include "maintenance_fixture.h"

#include "maintenance/KL_DEL.h"

#include <QDir>
#include <QPushButton>

namespace bulk_delete_read_only_test {

namespace {

using maintfixture::MaintenanceTest;

// Drives the KL_DEL form's delete against data file 4 once for each of its five files, with that
// file read-only for the pass. The folder is built once, so each pass starts from what the one
// before left and relies on a refused delete changing nothing. The prompts, the folder's bytes,
// the trash and the run's leftovers are then checked.
const QString kAsk = QStringLiteral(
    "注意!\r\n\r\n□チェックの入っているファイルを削除しても良いですか？\r\n\r\n"
    "(データファイルは、ごみ箱へ移動します。)\r\n\r\n");

class BulkDeleteReadOnlyTest : public MaintenanceTest {
protected:
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        std::map<QString, QByteArray> files;
        // Each file holds its own name as content, so files swapped or mixed up would show in the
        // byte comparison.
        for (const char* n : {"kl_101_h.MDB", "kl_101_m.MDB", "kl_101_K.MDB", "kl_101_D.MDB", "kl_ken_03.MDB"})
            files[QString::fromUtf8(n)] = QByteArray(n);
        makeDataFile(4, QStringLiteral("t"), QString(), 0, QString(), files);
        kelst::State().CurrentDataFileNumber = 4;
    }
};

TEST_F(BulkDeleteReadOnlyTest, AFileTheUserMadeReadOnlyIsNamedOnceAndNothingGoes)
{
    // Root is not held back by permission bits, so the passes need an ordinary user.
    if (testsupport::RunAgainAsOrdinaryUser()) return;
    for (const char* name : {"kl_101_h.MDB", "kl_101_m.MDB", "kl_101_K.MDB", "kl_101_D.MDB", "kl_ken_03.MDB"}) {
        SCOPED_TRACE(name);
        const QString target = folderOf(4) + u'/' + QString::fromLatin1(name);
        const auto before = testsupport::folderBytes(folderOf(4));
        ui::script::reset();
        {
            // Declared before the form, so the form is destroyed first and the guard outlives it.
            const testsupport::ReadOnlyFile readOnly(target);
            ASSERT_TRUE(readOnly.ok);
            KL_DEL w;
            w.Command2_Click(7);
            w.cmdGetAll_Click();
            EXPECT_TRUE(w.cmdGetAll->isEnabled());
        }
        // The whole list is compared, so a second box for the same file would fail as surely as a
        // missing one.
        EXPECT_EQ(ui::script::prompts(),
                  (std::vector<QString>{kAsk, QStringLiteral("ファイルを削除できなかったため、削除を中止しました。"
                                                             "ファイルは削除前のままです。\r\n\r\n") +
                                                  QDir::cleanPath(target) +
                                                  QStringLiteral("：読み取り専用に設定されています。")}));
        EXPECT_EQ(testsupport::folderBytes(folderOf(4)), before);
        EXPECT_TRUE(QDir(path(QStringLiteral("home/data/Trash/files"))).isEmpty());
        EXPECT_TRUE(testsupport::runLeftovers(kelst::State().DataFolder).isEmpty())
            << testsupport::runLeftovers(kelst::State().DataFolder).join(u',').toStdString();
    }
}

}  // namespace

}  // namespace bulk_delete_read_only_test
