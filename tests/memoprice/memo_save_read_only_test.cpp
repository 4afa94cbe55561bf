// The memo-price save over a memo-price file or item file the user made read-only:
// one box names the user's own file, nothing changes, nothing of the run is left.

#include "as_ordinary_user.h"
#include "file_set_state.h"
#include "memoprice/memo_files.h"

#include "data/database_creators.h"
#include "data_file_fixture.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>

namespace memo_save_read_only_test {

namespace {

using memoprice::MemoSheet;
using memoprice::SaveOutcome;

// Each test starts from a sheet that is loaded and then edited in memory but not saved. A save
// therefore has something to write, and a failed one can be told from one that had no work.
class MemoSaveReadOnlyTest : public testsupport::DataFileTest {
protected:
    // Two sites of 中央区 (12), a memo price of the first; the item file the load made.
    void SetUp() override
    {
        DataFileTest::SetUp();
        jet::DatabasePtr slot;
        kelst::CreateSiteRecordDatabase(1, file(QStringLiteral("kl_012_h.MDB")), slot, QStringLiteral("kl_012_h.MDB"));
        kelst::CreateMemoPriceDatabase(1, file(QStringLiteral("kl_012_m.MDB")), slot, QStringLiteral("kl_012_m.MDB"));
        // The slot is emptied before the site file is opened again by its path, so no handle from
        // the creators is still held.
        slot.reset();
        auto db = jet::OpenDatabase(file(QStringLiteral("kl_012_h.MDB")));
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (double n1 : {1.0, 2.0}) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("市区町村№"), 12.0);
            rs->SetValue(QStringLiteral("市区町村"), QStringLiteral("中央区"));
            rs->SetValue(QStringLiteral("標準宅地番号"), QStringLiteral("A"));
            rs->SetValue(QStringLiteral("標準宅地番号１"), n1);
            rs->SetValue(QStringLiteral("標準宅地番号２"), 0.0);
            rs->SetValue(QStringLiteral("整理番号"), n1);
            rs->Update();
        }
        rs.reset();
        db->Close();
        auto memo = jet::OpenDatabase(file(QStringLiteral("kl_012_m.MDB")));
        auto m = memo->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        m->AddNew();
        m->SetValue(QStringLiteral("市区町村№"), 12.0);
        m->SetValue(QStringLiteral("市区町村"), QStringLiteral("中央区"));
        m->SetValue(QStringLiteral("標準宅地番号"), QStringLiteral("A"));
        m->SetValue(QStringLiteral("標準宅地番号１"), 1.0);
        m->SetValue(QStringLiteral("標準宅地番号２"), 0.0);
        m->SetValue(QStringLiteral("今回標準価格A"), 5000.0);
        m->Update();
        m.reset();
        memo->Close();
        sheet.municipalityNumber = 12;
        sheet.municipalityName = QStringLiteral("中央区");
        // Number and name must be set before this call, because they tell the load which
        // municipality to read into the sheet.
        ASSERT_EQ(memoprice::LoadMemoSheet(folder(), 1, sheet), memoprice::LoadOutcome::Loaded);
        // No creator call above makes this file; it comes from the load. The test needs it on disk
        // to be able to make it read-only.
        ASSERT_TRUE(QFileInfo::exists(file(QStringLiteral("kl_012_K.MDB"))));
        sheet.rows[0].priceA = 7777;
        sheet.rows[1].items[0] = QStringLiteral("角地");
    }

    MemoSheet sheet;
};

TEST_F(MemoSaveReadOnlyTest, AFileTheUserMadeReadOnlyIsNamedOnceAndNothingChanges)
{
    // Permission bits do not stop the superuser from writing, so the save would succeed there and
    // prove nothing. A true result ends this run of the body.
    if (testsupport::RunAgainAsOrdinaryUser()) return;
    for (const char* name : {"kl_012_m.MDB", "kl_012_K.MDB"}) {
        SCOPED_TRACE(name);
        const QString target = file(QString::fromLatin1(name));
        // Taken anew for each file and before its mode changes, so every pass is compared with its
        // own starting state.
        const auto before = testsupport::folderBytes(folder());
        ui::script::reset();
        {
            // The guard lives only in this block. The folder is compared after it has gone, and
            // the next pass and the last save need the file writable again.
            const testsupport::ReadOnlyFile readOnly(target);
            ASSERT_TRUE(readOnly.ok);
            // The same sheet goes into both failing saves and the final one, so its edits have to
            // survive a failure.
            EXPECT_EQ(memoprice::SaveMemoSheet(folder(), 1, sheet), SaveOutcome::Failed);
        }
        // Comparing the whole list checks the count as well as the text: a second box would fail
        // here too.
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{testsupport::readOnlyBox(target)});
        EXPECT_EQ(testsupport::folderBytes(folder()), before);
        EXPECT_TRUE(testsupport::runLeftovers(kelst::State().DataFolder).isEmpty())
            << testsupport::runLeftovers(kelst::State().DataFolder).join(u',').toStdString();
    }
    // Writable again, the same save goes through.
    ui::script::reset();
    // Success with the same sheet shows that the failures above came from the read-only mode and
    // not from the data.
    EXPECT_EQ(memoprice::SaveMemoSheet(folder(), 1, sheet), SaveOutcome::Saved);
    EXPECT_TRUE(ui::script::prompts().empty());
}

}  // namespace

}  // namespace memo_save_read_only_test
