/*
 * Exercises look-ups, list fills and writes on code and number masters, using small databases
 * built afresh for the tests that need them. A look-up answers twice: it returns the name and also
 * leaves code and name in the shared kelst::State(), so the tests check both. List fills write
 * "number|name" lines, which ParseCodeListItem takes apart again into the same state. They also
 * record in PickList() which kind of master was listed. Since that state outlives a single call,
 * several tests set it to something else first to prove it is replaced.
 */
#include "masters/kl_mst.h"

#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "master_fixtures.h"
#include "platform/ui/message.h"
#include "test_support.h"

#include <QFileInfo>
#include <QListWidget>

namespace lookups_test {

using masterfixtures::CodeRow;
using masterfixtures::NumberRow;

namespace {

class LookupsTest : public testsupport::AppTest {
protected:
    // The folders are set before CodeFolder is read, because the path of the municipalities master
    // is built from it.
    void SetUp() override
    {
        AppTest::SetUp();
        masterfixtures::UseFoldersIn(appFolder());
        municipalities = kelst::State().CodeFolder + QStringLiteral("/code_313.MDB");
        // Row numbers and codes differ on purpose: row 4 holds code 7 and no row holds code 4, so
        // a search through the wrong index gives a visibly different answer. Row 3 has a code but
        // only blanks for a name.
        masterfixtures::MakeCodeMaster(municipalities, 3,
                                       {{1, 10, QStringLiteral(" 東区 ")},
                                        {2, 13, QStringLiteral("  中央区  ")},
                                        {3, 20, QStringLiteral("   ")},
                                        {4, 7, QStringLiteral("北区")}});
    }
    // These two read what the latest look-up or parse left in the shared state, so they must be
    // called before the next one.
    double code() const { return kelst::State().LookupCode.numberValue(); }
    QString name() const { return kelst::State().LookupName.toText(); }
    QString municipalities;
};

TEST_F(LookupsTest, CodeLookUpByCodeOrRowNumberTrimsAndResets)
{
    // IDX1 searches by row number and IDX2 by code. Key 4 therefore finds 北区 with code 7 through
    // IDX1 and nothing through IDX2. A row that exists but has a blank name counts as not found:
    // row 3 gives code 0, not its own 20.
    struct Case {
        const char* what;
        double key;
        const char* index;
        const char* answer;
        double code;
    } cases[] = {
        {"code 13", 13, "IDX2", "中央区", 13},
        {"row 1", 1, "IDX1", "東区", 10},
        {"row 4 holds code 7", 4, "IDX1", "北区", 7},
        {"code 4 is no code", 4, "IDX2", "", 0},
        {"blank name", 3, "IDX1", "", 0},
        {"unknown code", 99, "IDX2", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A previous success must not shine through a failed look-up.
        kl_mst::LookupCodeName(municipalities, 1, QStringLiteral("IDX1"));
        // The look-up just before left 東区 and 10 in the state, so a failing case passes only if
        // this call resets both.
        EXPECT_EQ(kl_mst::LookupCodeName(municipalities, c.key, QString::fromUtf8(c.index)),
                  QString::fromUtf8(c.answer));
        EXPECT_EQ(code(), c.code);
        EXPECT_EQ(name(), QString::fromUtf8(c.answer));
    }
    const QString missing = kelst::State().CodeFolder + QStringLiteral("/code_399.MDB");
    // A missing master is a quiet failure here: empty name, code 0, no message, and no database
    // created by the attempt. FillCodeList, by contrast, reports it.
    EXPECT_EQ(kl_mst::LookupCodeName(missing, 1, QStringLiteral("IDX1")), QString());
    EXPECT_EQ(code(), 0);
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_TRUE(ui::script::shown().empty());
}

TEST_F(LookupsTest, PointLookUpAndNumberItem)
{
    {
        auto db = jet::OpenDatabase(municipalities);
        // Both fields get different texts, so the answers below show which one was read: 項目4 for
        // 基準地 and 項目3 for 公示地.
        db->Execute(QStringLiteral("UPDATE 主テーブル SET 項目3 = ' 公1 ', 項目4 = ' 基2 ' WHERE コード = 13"));
        db->Close();
    }
    EXPECT_EQ(kl_mst::LookupPointCodeName(municipalities, 13, "IDX2", QStringLiteral("基準地")), QStringLiteral("基2"));
    EXPECT_EQ(kl_mst::LookupPointCodeName(municipalities, 13, "IDX2", QStringLiteral("公示地")), QStringLiteral("公1"));
    // A kind that is neither of the two gives no name, yet LookupCode still reads 13; an empty
    // name alone does not mean code 0 here.
    EXPECT_EQ(kl_mst::LookupPointCodeName(municipalities, 13, "IDX2", QStringLiteral("他")), QString());
    EXPECT_EQ(code(), 13);
    EXPECT_EQ(name(), QString());

    const QString numbers = kelst::State().MasterFolder + QStringLiteral("/mst1_002.MDB");
    masterfixtures::MakeNumberMaster(
        numbers, {{5, QStringLiteral(" 住宅 "), std::nullopt}, {6, QStringLiteral("  "), std::nullopt}});
    EXPECT_EQ(kl_mst::LookupNumberMasterItem(numbers, 5), QStringLiteral("住宅"));
    EXPECT_EQ(code(), 5);
    // Item 6 exists but is blank, so it is treated as not found and the 5 left by the previous
    // look-up becomes 0.
    EXPECT_EQ(kl_mst::LookupNumberMasterItem(numbers, 6), QString());
    EXPECT_EQ(code(), 0);
}

// Only half-width blanks are trimmed: a full-width blank (U+3000) or a tab at either
// end is part of a name, through every look-up and list fill.
TEST_F(LookupsTest, FullWidthBlanksAndTabsArePartOfNames)
{
    const QString codes = kelst::State().CodeFolder + QStringLiteral("/code_314.MDB");
    masterfixtures::MakeCodeMaster(codes, 3,
                                   {{1, 10, QStringLiteral(" \u3000東区\u3000 ")},
                                    {2, 11, QStringLiteral("\u3000")},
                                    {3, 12, QStringLiteral("\t西区\t")},
                                    {4, 13, QStringLiteral("北区")}});
    {
        auto db = jet::OpenDatabase(codes);
        // The half-width blanks outside are there to be trimmed, the U+3000 inside them to be
        // kept.
        db->Execute(QStringLiteral("UPDATE 主テーブル SET 項目4 = ' \u3000基2\u3000 ' WHERE コード = 10"));
        db->Close();
    }
    // Code 11 is the telling case: its name is a lone U+3000, and a trim that removed it would
    // turn the answer into "" and the code into 0.
    struct Case {
        double code;
        QString answer;
    } cases[] = {
        {10, QStringLiteral("\u3000東区\u3000")}, {11, QStringLiteral("\u3000")}, {12, QStringLiteral("\t西区\t")}};
    for (const Case& c : cases) {
        EXPECT_EQ(kl_mst::LookupCodeName(codes, c.code, QStringLiteral("IDX2")), c.answer);
        EXPECT_EQ(code(), c.code);
        EXPECT_EQ(name(), c.answer);
    }
    EXPECT_EQ(kl_mst::LookupPointCodeName(codes, 10, QStringLiteral("IDX2"), QStringLiteral("基準地")),
              QStringLiteral("\u3000基2\u3000"));
    // A name of one full-width blank is no blank name: the code list goes on past it.
    QListWidget list;
    kl_mst::FillCodeList(&list, codes);
    // Were U+3000 taken for a blank, the fill would stop at row 2 and the count would be 1.
    EXPECT_EQ(list.count(), 4);

    const QString numbers = kelst::State().MasterFolder + QStringLiteral("/mst1_005.MDB");
    masterfixtures::MakeNumberMaster(
        numbers, {{5, QStringLiteral("\u3000住宅\u3000 "), std::nullopt}, {6, QStringLiteral("\u3000"), std::nullopt}});
    EXPECT_EQ(kl_mst::LookupNumberMasterItem(numbers, 5), QStringLiteral("\u3000住宅\u3000"));
    EXPECT_EQ(kl_mst::LookupNumberMasterItem(numbers, 6), QStringLiteral("\u3000"));
    EXPECT_EQ(code(), 6);
    QListWidget items;
    kl_mst::FillNumberMasterList(&items, numbers);
    EXPECT_EQ(items.count(), 2);

    EXPECT_EQ(kl_mst::ParseCodeListItem(QStringLiteral("   10| \u3000東区\u3000 ")),
              QStringLiteral("\u3000東区\u3000"));
    EXPECT_EQ(kelst::State().LookupCode.numberValue(), 10);
}

TEST(PickListLines, LayoutAndParsing)
{
    // The code is right-aligned in five columns and the name is kept as given, with its trailing
    // blank.
    EXPECT_EQ(kl_mst::CodeListLine(7, QStringLiteral("北区 ")), QStringLiteral("    7|北区 "));
    EXPECT_EQ(kl_mst::CodeListLine(12345, QStringLiteral("X")), QStringLiteral("12345|X"));
    EXPECT_EQ(kl_mst::NumberListLine(7, QStringLiteral("住宅")), QStringLiteral("  7|住宅"));
    // The number column is three wide and keeps the last digits: 1234 becomes 234, so such a line
    // no longer tells the full number.
    EXPECT_EQ(kl_mst::NumberListLine(1234, QStringLiteral("A")), QStringLiteral("234|A"));

    // The first bar splits the line, so "  7|a|b" gives 7 and "a|b". Without a bar both parts come
    // back empty, and the 12 parsed just before must become 0. With nothing before the bar the
    // name is still returned, with code 0.
    struct Case {
        const char* line;
        const char* name;
        double code;
    } cases[] = {
        {"   12| 中央区 ", "中央区", 12},
        {"no bar", "", 0},
        {"|北区", "北区", 0},
        {"  7|a|b", "a|b", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(kl_mst::ParseCodeListItem(QString::fromUtf8(c.line)), QString::fromUtf8(c.name));
        EXPECT_EQ(kelst::State().LookupCode.numberValue(), c.code);
    }
}

TEST_F(LookupsTest, CodeListSkipsGapsAndStopsAtABlankName)
{
    const QString master = kelst::State().CodeFolder + QStringLiteral("/code_501.MDB");
    // Row 3 is absent and is passed over, while row 5 has a blank name and ends the list, so row 6
    // with F must not appear.
    masterfixtures::MakeCodeMaster(master, 5,
                                   {{1, 1, QStringLiteral("A ")},
                                    {2, 12345, QStringLiteral("B")},
                                    {4, 7, QStringLiteral("D")},
                                    {5, 8, QStringLiteral(" ")},
                                    {6, 9, QStringLiteral("F")}});
    // Set to a value other than the expected 0, so that the check after the fill proves it was
    // written.
    kl_mst::PickList().PickListKind = 1;
    QListWidget list;
    list.addItem(QStringLiteral("old"));
    kl_mst::FillCodeList(&list, master);
    QStringList lines;
    for (int i = 0; i < list.count(); ++i) lines << list.item(i)->text();
    // "old" is gone because the fill clears the list first, and "A " keeps its blank: list lines
    // are not trimmed, unlike look-up answers.
    EXPECT_EQ(lines, (QStringList{"    1|A ", "12345|B", "    7|D"}));
    EXPECT_EQ(kl_mst::PickList().PickListKind, 0);
    EXPECT_EQ(kl_mst::PickList().PickListMasterNumber, QStringLiteral("0"));

    // A missing master is reported; the list keeps its lines and is hidden.
    list.show();
    // The list was shown first, so that finding it hidden afterwards is the work of this call.
    kl_mst::FillCodeList(&list, kelst::State().CodeFolder + QStringLiteral("/code_502.MDB"));
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("対象のファイルが存在しません！")});
    EXPECT_EQ(list.count(), 3);
    EXPECT_FALSE(list.isVisible());
}

// Stands in for the pick-list window: it records what FillNumberMasterList asks of it and supplies
// the filter text, with no real dialog.
class FakePickList : public kl_mst::PickListWindow {
public:
    QListWidget list;
    QString caption;
    QString filter;
    // The three flags start as the opposite of what the fill should leave, so a call that is never
    // made fails the test.
    bool filterPanel = false;
    bool message = true;
    bool buttonEnabled = false;
    QListWidget* List1() override { return &list; }
    void Clear(const QString& c) override
    {
        caption = c;
        list.clear();
    }
    void SetFilterPanelVisible(bool v) override { filterPanel = v; }
    void SetMessageVisible(bool v) override { message = v; }
    QString FilterText() const override { return filter; }
    void SetMstButtomEnablead() override { buttonEnabled = true; }
    void HideList() override { list.hide(); }
    QStringList lines() const
    {
        QStringList out;
        for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
        return out;
    }
};

TEST_F(LookupsTest, KanaFilterMatchesTypedCharactersLiterally)
{
    const QString numbers = kelst::State().MasterFolder + QStringLiteral("/mst1_012.MDB");
    // Row 5 has a matching kana but a blank item. It is left out, yet row 6 after it is still
    // listed: here a blank skips one row and does not end the list.
    masterfixtures::MakeNumberMaster(numbers, {{1, QStringLiteral("一"), QStringLiteral("ア'イ")},
                                               {2, QStringLiteral("二"), QStringLiteral("ア*")},
                                               {3, QStringLiteral("三"), QStringLiteral("アイ")},
                                               {4, QStringLiteral("四"), QStringLiteral("%ア")},
                                               {5, QStringLiteral(" "), QStringLiteral("ア")},
                                               {6, QStringLiteral("六"), QStringLiteral("イ")}});
    // The filter matches the start of the kana: "ア" finds rows 1 to 3 but not "%ア". Quote, star
    // and percent sign stand for themselves, so "ア'" must not break the query and "?" matches
    // nothing, although as a wildcard it would match the single イ.
    struct Case {
        const char* filter;
        QStringList lines;
    } cases[] = {
        {"", {"  1|一", "  2|二", "  3|三", "  4|四", "  6|六"}},
        {"ア", {"  1|一", "  2|二", "  3|三"}},
        {"ア'", {"  1|一"}},
        {"ア*", {"  2|二"}},
        {"%", {"  4|四"}},
        {"?", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        FakePickList pick;
        pick.filter = QString::fromUtf8(c.filter);
        kl_mst::FillNumberMasterList(pick, numbers);
        EXPECT_EQ(pick.lines(), c.lines);
        EXPECT_EQ(pick.caption, QStringLiteral("マスタ"));
        EXPECT_TRUE(pick.filterPanel);
        EXPECT_FALSE(pick.message);
        EXPECT_TRUE(pick.buttonEnabled);
    }
    EXPECT_EQ(kl_mst::PickList().PickListKind, 1);
    // The master number is 12 for mst1_012.MDB, without the leading zero, and kind 1 marks a
    // number master where the code list leaves 0.
    EXPECT_EQ(kl_mst::PickList().PickListMasterNumber, QStringLiteral("12"));
    EXPECT_EQ(kl_mst::PickList().PickListMasterPath, numbers);

    // A plain list gets every item whatever a filter would say.
    QListWidget plain;
    kl_mst::FillNumberMasterList(&plain, numbers);
    // Six rows less the blank one of row 5.
    EXPECT_EQ(plain.count(), 5);
}

TEST_F(LookupsTest, NumberMasterItemWriteKeepsTheKana)
{
    const QString numbers = kelst::State().MasterFolder + QStringLiteral("/mst1_003.MDB");
    masterfixtures::MakeNumberMaster(numbers, {{5, QStringLiteral("旧"), QStringLiteral("キュウ")}});
    // The three writes cover the three outcomes: 5 exists and is updated with its kana kept, 6 is
    // added with a Null kana, and 0 writes nothing.
    kl_mst::WriteNumberMasterItem(numbers, 5, QStringLiteral("新"));
    kl_mst::WriteNumberMasterItem(numbers, 6, QStringLiteral("追加"));
    kl_mst::WriteNumberMasterItem(numbers, 0, QStringLiteral("無"));
    auto db = jet::OpenDatabase(numbers);
    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM 主テーブル ORDER BY 行番号"), jet::dbOpenSnapshot);
    QStringList rows;
    for (; !rs->IsEOF(); rs->MoveNext())
        rows << rs->Value(QStringLiteral("行番号")).toText() + u'|' + rs->Value(QStringLiteral("項目")).toText() +
                    u'|' +
                    (rs->Value(QStringLiteral("項目2")).isNull() ? QStringLiteral("null")
                                                                 : rs->Value(QStringLiteral("項目2")).toText());
    EXPECT_EQ(rows, (QStringList{"5|新|キュウ", "6|追加|null"}));
}

// An empty item replaces the old text with "" (the kana stays); a write the database
// refuses is shown in the fatal-error box and leaves the row as it was.
TEST_F(LookupsTest, EmptyNumberMasterItemReplacesTheTextAndRefusalsAreShown)
{
    const QString numbers = kelst::State().MasterFolder + QStringLiteral("/mst1_004.MDB");
    masterfixtures::MakeNumberMaster(
        numbers, {{5, QStringLiteral("旧"), QStringLiteral("キュウ")}, {6, QStringLiteral("六"), {}}});
    // Row 5 is updated and row 7 is added; a null QString must reach both as "", not as Null.
    kl_mst::WriteNumberMasterItem(numbers, 5, QString());
    kl_mst::WriteNumberMasterItem(numbers, 7, QString());
    EXPECT_TRUE(ui::script::shown().empty());
    kl_mst::WriteNumberMasterItem(numbers, 6, QString(256, u'長'));  // one character over the field size
    // An ASSERT, since front() on the next line needs at least one entry.
    ASSERT_EQ(ui::script::shown().size(), 1u);
    EXPECT_EQ(ui::script::shown().front().title, QStringLiteral("致命的ｴﾗｰ"));

    auto db = jet::OpenDatabase(numbers);
    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM 主テーブル ORDER BY 行番号"), jet::dbOpenSnapshot);
    QStringList rows;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        // Null and "" would both print as nothing, so the item is quoted when present and spelled
        // out when Null. The kana goes through NullToEmpty, which is why rows 6 and 7 end in a
        // bare bar.
        const vb::Variant item = rs->Value(QStringLiteral("項目"));
        rows << rs->Value(QStringLiteral("行番号")).toText() + u'|' +
                    (item.isNull() ? QStringLiteral("null") : u'"' + item.toText() + u'"') + u'|' +
                    DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("項目2"))).toText();
    }
    EXPECT_EQ(rows, (QStringList{"5|\"\"|キュウ", "6|\"六\"|", "7|\"\"|"}));
    EXPECT_EQ(kl_mst::LookupNumberMasterItem(numbers, 5), QString());
}

}  // namespace

}  // namespace lookups_test
