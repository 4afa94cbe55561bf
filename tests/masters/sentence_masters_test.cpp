/*
 * Checks the upgrade that gives sentence masters a 行番号 position field and an IDX2 index. A test
 * writes masters in the old layout with makeOld, runs DAV_EVI::UpgradeSentenceMasters over the
 * text master folder and reads the files back with positions. The helpers find the folder through
 * the runtime state, so SetUp has to load the folder settings before a path is built.
 */
#include "masters/sentence_masters.h"

#include "common/folder_settings.h"
#include "common/runtime_state.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "test_support.h"

#include <QDir>
#include <QFile>

namespace sentence_masters_test {

namespace {

class SentenceMastersTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        DAV_EVI::LoadFolderSettings();
        QDir().mkpath(kelst::State().TextMasterFolder);
    }

    QString master(const QString& name) const { return kelst::State().TextMasterFolder + "/" + name; }

    // A master as old programs wrote it: titles and sentences, keyed by title.
    void makeOld(const QString& name, const QStringList& titles, bool withPosition = false)
    {
        jet::DatabasePtr db = jet::CreateDatabase(master(name), ";LANGID=0x0411;CP=932;COUNTRY=0");
        jet::TableDef t;
        t.Name = "主テーブル";
        t.Fields = {{"タイトル", jet::dbText, 20, true}, {"内容", jet::dbMemo, 0, true}};
        // Even when the field is asked for, the loop below gives it no value, so its positions
        // stay Null.
        if (withPosition) t.Fields.push_back({"行番号", jet::dbDouble});
        // The index on the title is primary and unique, so the titles passed in must differ.
        t.Indexes = {{"IDX1", true, true, {"タイトル"}}};
        db->CreateTable(t);
        auto rs = db->OpenRecordset("主テーブル", jet::dbOpenTable);
        for (const QString& title : titles) {
            rs->AddNew();
            rs->SetValue("タイトル", vb::Variant(title));
            rs->SetValue("内容", vb::Variant(title + "の文"));
            rs->Update();
        }
        rs->Close();
        // Closed here so that the upgrade meets no handle of the test's own on the file.
        db->Close();
    }

    // Titles by position, and whether IDX2 is there.
    std::vector<std::pair<QString, vb::Variant>> positions(const QString& name, bool* hasIdx2 = nullptr)
    {
        jet::DatabasePtr db = jet::OpenDatabase(master(name));
        const jet::TableDef def = db->GetTableDef("主テーブル");
        if (hasIdx2) {
            *hasIdx2 = false;
            for (const jet::Index& ix : def.Indexes)
                if (ix.Name == "IDX2")
                    *hasIdx2 = ix.Fields == QStringList{"行番号", "タイトル"} && !ix.Primary && !ix.Unique;
        }
        std::vector<std::pair<QString, vb::Variant>> out;
        bool hasField = false;
        for (const jet::Field& f : def.Fields)
            if (f.Name == "行番号") hasField = f.Type == jet::dbDouble;
        // Leaves before the SELECT, which names 行番号 and cannot run without it. An empty result
        // thus means no such Double field or no rows; hasIdx2 tells the two apart.
        if (!hasField) return out;
        auto rs = db->OpenRecordset("SELECT タイトル, 行番号 FROM 主テーブル ORDER BY タイトル", jet::dbOpenSnapshot);
        while (!rs->IsEOF()) {
            out.emplace_back(rs->Value("タイトル").toText(), rs->Value("行番号"));
            rs->MoveNext();
        }
        return out;
    }
};

TEST_F(SentenceMastersTest, NumbersInTitleOrderOnceAndOnlyMatchingNames)
{
    // Collation order: hiragana and katakana compare alike, so あ < イ < う.
    makeOld("BUN_001.MDB", {"う", "あ", "イ"});
    // The names vary one thing at a time: letter case, prefix, no rows, a letter in front, text
    // after the extension.
    makeOld("bun_002.mdb", {"b"});
    makeOld("VQBN_009.MDB", {"x", "y"});
    makeOld("BUN_010.MDB", {});
    makeOld("XBUN_003.MDB", {"z"});
    makeOld("BUN_004.MDB.bak", {"z"});
    DAV_EVI::UpgradeSentenceMasters();

    bool idx2 = false;
    auto p = positions("BUN_001.MDB", &idx2);
    EXPECT_TRUE(idx2);
    ASSERT_EQ(p.size(), 3u);
    std::map<QString, double> byTitle;
    for (auto& [t, n] : p) byTitle[t] = n.numberValue();
    // The rows were filed う, あ, イ, so numbering in filing order would give う 1 and あ 2.
    EXPECT_EQ(byTitle["あ"], 1);
    EXPECT_EQ(byTitle["イ"], 2);
    EXPECT_EQ(byTitle["う"], 3);
    EXPECT_EQ(positions("bun_002.mdb").size(), 1u);   // any letter case
    EXPECT_EQ(positions("VQBN_009.MDB").size(), 2u);  // the sibling program's masters too
    positions("BUN_010.MDB", &idx2);
    EXPECT_TRUE(idx2);                               // no rows: field and index all the same
    EXPECT_TRUE(positions("XBUN_003.MDB").empty());  // not a master's name
    EXPECT_TRUE(positions("BUN_004.MDB.bak").empty());
    EXPECT_TRUE(ui::script::shown().empty());

    // A second run changes nothing, also after the user reordered the sentences.
    {
        jet::DatabasePtr db = jet::OpenDatabase(master("BUN_001.MDB"));
        // A renumbering would put あ back to 1, so 7 shows whether the second run touched it.
        db->Execute("UPDATE 主テーブル SET 行番号 = 7 WHERE タイトル = 'あ'");
    }
    DAV_EVI::UpgradeSentenceMasters();
    p = positions("BUN_001.MDB");
    for (auto& [t, n] : p)
        if (t == "あ") {
            EXPECT_EQ(n.numberValue(), 7);
        }
}

TEST_F(SentenceMastersTest, AMasterWithEmptyPositionsCountsAsCurrent)
{
    makeOld("BUN_005.MDB", {"a", "b"}, true);
    DAV_EVI::UpgradeSentenceMasters();
    // Starts as true, so the check below passes only if positions() has looked and cleared it.
    bool idx2 = true;
    const auto p = positions("BUN_005.MDB", &idx2);
    EXPECT_FALSE(idx2);  // left alone: no index added
    for (auto& [t, n] : p) EXPECT_TRUE(n.isNull()) << t.toStdString();
}

}  // namespace

}  // namespace sentence_masters_test
