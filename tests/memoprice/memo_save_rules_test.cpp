// The memo-price save keeps what a single file's write kept: the rows a killed run
// left saved in the item file's log stay, and each file keeps the mode the user gave
// it (also through a link).

#include "memoprice/memo_files.h"

#include "data/database_creators.h"
#include "data_file_fixture.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "saved_in_log.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace memo_save_rules_test {

namespace {

using memoprice::MemoSheet;
using memoprice::SaveOutcome;

class MemoSaveRules : public testsupport::DataFileTest {
protected:
    void SetUp() override
    {
        testsupport::DataFileTest::SetUp();
        {
            {
                jet::DatabasePtr slot;
                kelst::CreateSiteRecordDatabase(1, file("kl_012_h.MDB"), slot, QStringLiteral("kl_012_h.MDB"));
            }
            auto db = jet::OpenDatabase(file("kl_012_h.MDB"));
            auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
            rs->AddNew();
            rs->SetValue(QStringLiteral("市区町村№"), 12.0);
            rs->SetValue(QStringLiteral("市区町村"), QStringLiteral("中央区"));
            rs->SetValue(QStringLiteral("標準宅地番号"), QStringLiteral("1"));
            rs->SetValue(QStringLiteral("標準宅地番号１"), 0.0);
            rs->SetValue(QStringLiteral("標準宅地番号２"), 0.0);
            rs->SetValue(QStringLiteral("整理番号"), 1.0);
            rs->Update();
            rs.reset();
            db->Close();
        }
        // A first save makes both files.
        MemoSheet sheet = load();
        ASSERT_EQ(sheet.rows.size(), 1u);
        sheet.rows[0].priceA = 5000;
        ASSERT_EQ(memoprice::SaveMemoSheet(folder(), 1, sheet), SaveOutcome::Saved);
        ASSERT_TRUE(QFileInfo::exists(file("kl_012_K.MDB")));
    }
    MemoSheet load()
    {
        MemoSheet sheet;
        sheet.municipalityNumber = 12;
        sheet.municipalityName = QStringLiteral("中央区");
        memoprice::LoadMemoSheet(folder(), 1, sheet);
        return sheet;
    }
    // The save of a changed value, every box answered.
    SaveOutcome saveChanged(double price)
    {
        MemoSheet sheet = load();
        if (sheet.rows.empty()) return SaveOutcome::Failed;
        sheet.rows[0].priceA = price;
        ui::script::reset();
        return memoprice::SaveMemoSheet(folder(), 1, sheet);
    }
};

// The item file's log holds saves of a run killed after them, made after the sheet
// was loaded (the load's own opening takes a log in): the save keeps them (its copy of
// the item file takes them in first) and says nothing of a log.
TEST_F(MemoSaveRules, RowsSavedInTheItemFilesLogStay)
{
    MemoSheet sheet = load();
    ASSERT_EQ(sheet.rows.size(), 1u);
    sheet.rows[0].priceA = 7777;
    ASSERT_TRUE(testsupport::leaveSavesInLog(file("kl_012_K.MDB")));
    ui::script::reset();
    EXPECT_EQ(memoprice::SaveMemoSheet(folder(), 1, sheet), SaveOutcome::Saved);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{});
    EXPECT_EQ(testsupport::savedRows(file("kl_012_K.MDB")), testsupport::savedRowsExpected());
    EXPECT_EQ(load().rows[0].priceA, 7777.0);
    EXPECT_FALSE(QFileInfo(file("kl_012_K.MDB-wal")).size() > 0);
}

// Each file of the save keeps its mode: 0600, 0604, and a link to a 0600 file (the
// file it names keeps its mode, the link stays).
TEST_F(MemoSaveRules, EachFileKeepsItsMode)
{
    struct State {
        const char* name;
        mode_t mode;
        bool link;
    };
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    double price = 6000;
    for (const char* name : {"kl_012_m.MDB", "kl_012_K.MDB"})
        for (const State& state : {State{"0600", 0600, false}, State{"0604", 0604, false}, State{"link", 0600, true}}) {
            SCOPED_TRACE(std::string(name) + " " + state.name);
            const QString at = file(QString::fromLatin1(name));
            QString real = at;
            if (state.link) {
                real = elsewhere + u'/' + QString::fromLatin1(name);
                if (!QFileInfo(at).isSymLink()) {
                    ASSERT_TRUE(QFile::rename(at, real));
                    ASSERT_TRUE(QFile::link(real, at));
                }
            }
            ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), state.mode), 0);
            price += 1;
            ASSERT_EQ(saveChanged(price), SaveOutcome::Saved);
            EXPECT_EQ(load().rows[0].priceA, price);
            EXPECT_EQ(QFileInfo(at).isSymLink(), state.link);
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, state.mode);
        }
}

}  // namespace

}  // namespace memo_save_rules_test
