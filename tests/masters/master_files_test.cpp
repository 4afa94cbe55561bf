/*
 * Checks that code and number master databases are created on demand under the expected file name
 * and column layout, and that a file already there keeps its rows. The fixture loads the folder
 * settings and creates both folders first; the tests then call the kl_mst functions and reopen the
 * files through jet to compare what was stored.
 */
#include "masters/master_files.h"

#include "common/folder_settings.h"
#include "common/runtime_state.h"
#include "platform/jet/jet.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>

namespace master_files_test {

namespace {

class MasterFilesTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        DAV_EVI::LoadFolderSettings();
        QDir().mkpath(kelst::State().CodeFolder);
        QDir().mkpath(kelst::State().MasterFolder);
    }
    // Field names and sizes of 主テーブル, in their stored order.
    QStringList layout(const QString& file)
    {
        jet::DatabasePtr db = jet::OpenDatabase(file);
        QStringList out;
        // Just text fields carry their size, so 行番号 stays bare while a 255-wide text column reads
        // 項目１(255). Comparing lists thus checks names, order and text widths together.
        for (const jet::Field& f : db->GetTableDef("主テーブル").Fields)
            out << f.Name + (f.Type == jet::dbText ? QStringLiteral("(%1)").arg(f.Size) : QString());
        return out;
    }
};

TEST_F(MasterFilesTest, CodeMastersByKindAndPrefecture)
{
    // Kinds 1 and 2 ignore the prefecture in the file name (1 with 13 gives 001); the others
    // expect kind * 100 + prefecture, as 3 and 9 give 309.
    struct Case {
        int kind;
        int prefecture;
        const char* file;
        QStringList fields;
    } cases[] = {
        {1, 13, "code_001.MDB", {"行番号", "コード", "項目１(255)"}},
        {2, 0, "code_002.MDB", {"行番号", "コード", "項目１(255)"}},
        {3,
         9,
         "code_309.MDB",
         {"行番号", "コード", "項目１(255)", "項目２(255)", "項目３(255)", "項目４(255)", "項目5(255)"}},
        {4, 40, "code_440.MDB", {"行番号", "コード", "項目１(255)", "項目２(255)", "項目３(255)"}},
        {5, 1, "code_501.MDB", {"行番号", "コード", "項目１(255)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(QFileInfo(kl_mst::CodeMasterPath(c.kind, c.prefecture)).fileName(), QString(c.file));
        kl_mst::EnsureCodeMasterFile(c.kind, c.prefecture);
        EXPECT_EQ(layout(path(QString("CODE/") + c.file)), c.fields);
    }
    // An existing file is left alone.
    const QString era = path("CODE/code_001.MDB");
    {
        jet::DatabasePtr db = jet::OpenDatabase(era);
        db->Execute("INSERT INTO 主テーブル (行番号, コード, 項目1) VALUES (1, 2018, '令和')");
    }
    // Prefecture 0 names the same code_001.MDB as 13 did above, so a recreated file would lose the
    // inserted row and count 0.
    kl_mst::EnsureCodeMasterFile(1, 0);
    jet::DatabasePtr db = jet::OpenDatabase(era);
    EXPECT_EQ(db->OpenRecordset("SELECT * FROM 主テーブル", jet::dbOpenSnapshot)->RecordCount(), 1);
}

TEST_F(MasterFilesTest, NumberMastersWithTheirListedWidths)
{
    // The order matters: the creating call returns 255, and a later call on the existing file
    // returns the listed width.
    EXPECT_EQ(kl_mst::EnsureNumberMasterFile(2), 255);  // created
    EXPECT_EQ(layout(path("MST/mst1_002.MDB")), (QStringList{"行番号", "項目(255)", "項目２(100)"}));
    EXPECT_EQ(kl_mst::EnsureNumberMasterFile(2), 4);  // there: the listed width
    EXPECT_EQ(kl_mst::EnsureNumberMasterFile(38), 255);
    EXPECT_EQ(kl_mst::EnsureNumberMasterFile(38), 6);
    EXPECT_EQ(kl_mst::NumberMasterWidth(35), 54);
    EXPECT_EQ(kl_mst::NumberMasterWidth(47), 0);
    EXPECT_EQ(QFileInfo(kl_mst::NumberMasterPath(44)).fileName(), QStringLiteral("mst1_044.MDB"));
}

}  // namespace

}  // namespace master_files_test
