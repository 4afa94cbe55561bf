// The start on a code folder that no installation stamped (tables brought by hand
// or from an earlier installation): the shipped code set takes the place of the
// tables it ships, and nothing of the user's is lost for good.

#include "shell/kelst_startup.h"

#include "code_master.h"
#include "common/folder_settings.h"
#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "data_file_fixture.h"
#include "masters/code_master_grid.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace code_folder_start_test {

namespace {

using testsupport::WriteCodeTable;
using testsupport::WriteEarlierMunicipalityTable;
using Row = testsupport::CodeTableRow;

// コード and 項目１ of every row that holds something, in 行番号 order: "13101 千代田区".
QStringList rowsOf(const QString& file)
{
    QStringList out;
    jet::DatabasePtr db = jet::OpenDatabase(file);
    auto rs =
        db->OpenRecordset(QStringLiteral("SELECT コード, 項目１ FROM 主テーブル ORDER BY 行番号"), jet::dbOpenSnapshot);
    while (!rs->IsEOF()) {
        const QString code = rs->Value(QStringLiteral("コード")).toText();
        const QString name = rs->Value(QStringLiteral("項目１")).toText();
        if (!(code.isEmpty() || code == u"0") || !name.isEmpty()) out << code + u' ' + name;
        rs->MoveNext();
    }
    rs.reset();
    db->Close();
    return out;
}

const std::vector<Row> kTokyoTowns = {{13101, {"千代田区", "東京都千代田区", "千代田-1"}},
                                      {13229, {"西東京市", "東京都西東京市", "西東京-12"}},
                                      {13421, {"小笠原村", "東京都小笠原村", ""}}};
const std::vector<Row> kTokyoAppraisers = {{101, {"東京　太郎", "0312345678", "東京都千代田区丸の内一丁目1番1号"}},
                                           {102, {"山田　花子", "0398765432", "東京都港区芝公園四丁目2番8号"}}};

class CodeFolderStartTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        trash_.emplace(appFolder());
        DAV_EVI::LoadFolderSettings();
        // The shipped sets; the code set holds the eras and the prefectures, no
        // prefecture's own tables.
        QDir().mkpath(path("Kihon/Bun"));
        QDir().mkpath(path("Kihon/Mst"));
        WriteCodeTable(path("Kihon/Code/code_001.MDB"), 1,
                       {{1867, {"明治"}}, {1911, {"大正"}}, {1925, {"昭和"}}, {1988, {"平成"}}, {2018, {"令和"}}});
        WriteCodeTable(path("Kihon/Code/code_002.MDB"), 2, {{13, {"東京都"}}, {40, {"鷹越県"}}});
    }
    void TearDown() override
    {
        trash_.reset();
        AppTest::TearDown();
    }
    // A code folder filled by hand: no ZkSystem.ini, no layout stamps.
    void fillCodeFolderByHand()
    {
        QDir(path("CODE")).removeRecursively();
        WriteEarlierMunicipalityTable(path("CODE/code_313.MDB"), kTokyoTowns);
        WriteCodeTable(path("CODE/code_413.MDB"), 4, kTokyoAppraisers);
        WriteCodeTable(path("CODE/code_001.MDB"), 1, {{1926, {"昭和"}}, {1989, {"平成"}}});
        QFile::remove(path("CODE/Kelst.ini"));
    }
    std::optional<testsupport::OwnTrash> trash_;
};

// The municipality and appraiser tables, which the shipped set does not hold, keep
// their rows (the earlier layout brought to the current one in place); the era
// table the shipped set holds is replaced, the user's own going to the trash or,
// where no trash takes it, staying under a visible name; the box says which.
TEST_F(CodeFolderStartTest, TablesTheShippedSetLacksKeepTheirRowsAndReplacedOnesAreNotLostForGood)
{
    struct Case {
        const char* name;
        bool trash;
    } cases[] = {{"with a trash", true}, {"without a trash", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillCodeFolderByHand();
        if (!c.trash) {
            // The trash would lie below a file: no trash can take anything.
            ASSERT_TRUE(testsupport::writeBytes(path("blocked"), "x"));
            qputenv("XDG_DATA_HOME", path("blocked/data").toLocal8Bit());
        }
        ui::script::reset();
        kelst::PrepareDataFolders();

        ASSERT_TRUE(QFileInfo::exists(path("CODE/code_313.MDB")));
        ASSERT_TRUE(QFileInfo::exists(path("CODE/code_413.MDB")));
        EXPECT_EQ(rowsOf(path("CODE/code_313.MDB")),
                  (QStringList{"13101 千代田区", "13229 西東京市", "13421 小笠原村"}));
        EXPECT_EQ(rowsOf(path("CODE/code_413.MDB")), (QStringList{"101 東京　太郎", "102 山田　花子"}));
        // The window loads the municipalities, 標準地番号 and all.
        grid::SpreadGrid g;
        kl_mst::LoadCodeMasterGrid(g, 3, 13, 0);
        EXPECT_EQ(g.model()->raw(2, 2), QStringLiteral("西東京市"));
        EXPECT_EQ(g.model()->raw(4, 2), QStringLiteral("西東京-12"));
        kl_mst::LoadCodeMasterGrid(g, 4, 13, 0);
        EXPECT_EQ(g.model()->raw(2, 2), QStringLiteral("山田　花子"));

        EXPECT_EQ(rowsOf(path("CODE/code_001.MDB")).size(), 5);
        const QString earlier = c.trash ? path("home/data/Trash/files/code_001.MDB") : path("CODE/code_001.MDB.old");
        EXPECT_EQ(rowsOf(earlier), (QStringList{"1926 昭和", "1989 平成"}));
        const QString said =
            QStringLiteral("『") + path("CODE") +
            QStringLiteral("』のファイルを、新しい基本マスタに置き換えました。\r\n\r\n") +
            (c.trash ? QStringLiteral("置き換える前の次のファイルは、ごみ箱に移しました。\r\ncode_001.MDB")
                     : QStringLiteral("置き換える前のファイルは、次の名前で残しました。\r\n") +
                           QDir::toNativeSeparators(path("CODE/code_001.MDB.old")));
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{said});

        // The next start finds the set current and touches nothing.
        ui::script::reset();
        kelst::PrepareDataFolders();
        EXPECT_EQ(rowsOf(path("CODE/code_313.MDB")).size(), 3);
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{});
    }
}

}  // namespace

}  // namespace code_folder_start_test
