// The default prefecture from SET_001.MDB and its name from code_002.MDB.
#include "test_support.h"

#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "data/default_prefecture.h"
#include "platform/ui/message.h"

#include <QDir>
#include <QFileInfo>

namespace default_prefecture_test {

namespace {

using Row = std::vector<vb::Variant>;

// Gives each test its own master and code folders and a scripted message box, so that
// LoadDefaultPrefecture can run without a user and the boxes it raises can be counted.
class DefaultPrefecture : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        kelst::State().MasterFolder = path(QStringLiteral("MST"));
        kelst::State().CodeFolder = path(QStringLiteral("CODE"));
        QDir().mkpath(path(QStringLiteral("MST")));
        QDir().mkpath(path(QStringLiteral("CODE")));
        ui::script::enable();
        // Forgets answers and boxes from an earlier test, as the tests below check that there were
        // none or exactly one.
        ui::script::reset();
    }
    // Adds the rows through a table recordset. Value i of a row goes to field i, so a row must
    // have at least as many values as there are field names.
    static void Fill(const QString& file, const QString& table, const QStringList& fields, const std::vector<Row>& rows)
    {
        auto db = jet::OpenDatabase(file);
        auto rs = db->OpenRecordset(table);
        for (const Row& r : rows) {
            rs->AddNew();
            for (int i = 0; i < fields.size(); ++i) rs->SetValue(fields[i], r[static_cast<size_t>(i)]);
            rs->Update();
        }
    }
    // Each row is a row number and a value. The file is made by the real creator, so the loader
    // meets the real layout.
    void makeSettings(const std::vector<Row>& rows) const
    {
        jet::DatabasePtr slot;
        kl_mst::CreateSettingsDatabase(1, path(QStringLiteral("MST/SET_001.MDB")), slot);
        Fill(path(QStringLiteral("MST/SET_001.MDB")), QStringLiteral("設定事項"),
             {QStringLiteral("行番号"), QStringLiteral("内容")}, rows);
    }
    // Each row is a row number, a code and a name; the name goes into 項目1.
    void makeCodes(const std::vector<Row>& rows) const
    {
        jet::DatabasePtr slot;
        kl_mst::CreateCodeMasterDatabase(2, path(QStringLiteral("CODE/code_002.MDB")), slot);
        Fill(path(QStringLiteral("CODE/code_002.MDB")), QStringLiteral("主テーブル"),
             {QStringLiteral("行番号"), QStringLiteral("コード"), QStringLiteral("項目1")}, rows);
    }
};

TEST_F(DefaultPrefecture, CodeAndNameFromTheMasters)
{
    // Code 40 occurs twice, and the earlier row has to win. Row number 2 is left out to make a
    // gap, code 0 has a name of its own, and code 27 has a Null name.
    const std::vector<Row> codes = {
        {1.0, 13.0, "東京都"}, {3.0, 40.0, "福岡県"}, {7.0, 40.0, "二番目"},
        {8.0, 0.0, "未設定"},  {9.0, 27.0, vb::Null},
    };
    // The default is the value in settings row 0. In the first case row 0 holds 40 and row 1 holds
    // 13, so the result is 40 and 福岡県. Without a row 0 the code falls back to 0, whose name is
    // 未設定. Code 99 is kept although no name is found for it.
    struct {
        const char* label;
        std::vector<Row> settings;
        bool withCodes;
        int code;
        const char* name;
    } cases[] = {
        {"code 40 past a gap", {{0.0, 40.0}, {1.0, 13.0}}, true, 40, "福岡県"},
        {"first matching row wins", {{0.0, 13.0}}, true, 13, "東京都"},
        {"Null value reads as 0", {{0.0, vb::Null}}, true, 0, "未設定"},
        {"no row 0", {{1.0, 40.0}}, true, 0, "未設定"},
        {"no such code", {{0.0, 99.0}}, true, 99, ""},
        {"Null name", {{0.0, 27.0}}, true, 27, ""},
        {"no code master", {{0.0, 40.0}}, false, 40, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Both files go before each case, so the case without a code master does not find the one
        // left by the case before.
        QFile::remove(path(QStringLiteral("MST/SET_001.MDB")));
        QFile::remove(path(QStringLiteral("CODE/code_002.MDB")));
        makeSettings(c.settings);
        if (c.withCodes) makeCodes(codes);
        // Values that no case expects, so a field that the loader leaves untouched is noticed.
        kelst::State().DefaultPrefectureCode = -5;
        kelst::State().DefaultPrefectureName = QStringLiteral("前回");
        kelst::LoadDefaultPrefecture();
        EXPECT_EQ(kelst::State().DefaultPrefectureCode, c.code);
        EXPECT_EQ(kelst::State().DefaultPrefectureName, QString::fromUtf8(c.name));
    }
    // Not even a missing code master may raise a message box.
    EXPECT_TRUE(ui::script::prompts().empty());
}

// There is no SET_001.MDB here. The old code 40 must give way to 0, and since the code master
// lists 40 alone, the name ends up empty.
TEST_F(DefaultPrefecture, FirstStartCreatesAnEmptySettingsMaster)
{
    makeCodes({{1.0, 40.0, "福岡県"}});
    kelst::State().DefaultPrefectureCode = 40;
    kelst::LoadDefaultPrefecture();
    EXPECT_EQ(kelst::State().DefaultPrefectureCode, 0);
    EXPECT_EQ(kelst::State().DefaultPrefectureName, QString());
    ASSERT_TRUE(QFileInfo::exists(path(QStringLiteral("MST/SET_001.MDB"))));
    auto db = jet::OpenDatabase(path(QStringLiteral("MST/SET_001.MDB")));
    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM 設定事項"), jet::dbOpenSnapshot);
    EXPECT_TRUE(rs->IsEOF());
    EXPECT_TRUE(ui::script::prompts().empty());
}

TEST_F(DefaultPrefecture, UnreadableSettingsGiveNoDefaultAfterOneBox)
{
    QByteArray foreign(4096, '\0');
    // Puts the 15-character Jet signature at offset 4, where a Jet file has it, and leaves the
    // other bytes zero. The length stays at 4096.
    foreign.replace(4, 15, "Standard Jet DB");
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("MST/SET_001.MDB")), foreign));
    // Code 0 does have a name here, yet the test expects an empty one: after a failed read of the
    // settings the name is not taken from the code master.
    makeCodes({{1.0, 0.0, "未設定"}});
    kelst::State().DefaultPrefectureCode = 40;
    kelst::State().DefaultPrefectureName = QStringLiteral("福岡県");
    // The answer has to be queued before the loader runs and asks.
    ui::script::answer(ui::vbNo);
    EXPECT_NO_THROW(kelst::LoadDefaultPrefecture());
    EXPECT_EQ(kelst::State().DefaultPrefectureCode, 0);
    EXPECT_EQ(kelst::State().DefaultPrefectureName, QString());
    // Declining the conversion of the old file leaves it alone after that one box.
    ASSERT_EQ(ui::script::shown().size(), 1u);
    EXPECT_TRUE(ui::script::shown()[0].prompt.contains(QStringLiteral("以前の版")));
    // The old file must stay byte for byte as it was, neither converted nor replaced by a new one.
    EXPECT_EQ(testsupport::readBytes(path(QStringLiteral("MST/SET_001.MDB"))), foreign);
}

}  // namespace

}  // namespace default_prefecture_test
