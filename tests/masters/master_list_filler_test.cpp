// Lists filled from masters kept outside the system: the kinds read from the master's
// tables, the kinds read through a case database, the pick list filled through its
// own calls, and table names that are not the case database's own.

#include "masters/master_list_filler.h"

#include "master_fixtures.h"
#include "masters/frmListBox.h"
#include "masters/kl_mst.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "test_support.h"

#include <QListWidget>

#include <memory>
#include <optional>

namespace master_list_filler_test {

namespace {

using V = vb::Variant;

// The pick list as a fill sees it.
class TestPickList : public kl_mst::PickListWindow {
public:
    QListWidget list;
    QString caption;
    bool buttonEnabled = false;
    QListWidget* List1() override { return &list; }
    void Clear(const QString& c) override
    {
        caption = c;
        list.clear();
    }
    void SetFilterPanelVisible(bool) override {}
    void SetMessageVisible(bool) override {}
    QString FilterText() const override { return QString(); }
    void SetMstButtomEnablead() override { buttonEnabled = true; }
    void HideList() override { list.hide(); }
};

class MasterListFillerTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        masterfixtures::UseFoldersIn(appFolder());
        pick = std::make_unique<TestPickList>();
        list = &pick->list;
        list->show();
        kl_mst::PickList() = kl_mst::PickListState{};
        makeMaster();
        makeCases();
    }
    void TearDown() override
    {
        pick.reset();
        AppTest::TearDown();
    }

    QString master() const { return appFolder() + QStringLiteral("/MST_KAN/master.mdb"); }
    QString cases() const { return appFolder() + QStringLiteral("/MST_KAN/cases.mdb"); }

    static void table(jet::Database& db, const QString& name, const QStringList& texts, const QStringList& numbers,
                      bool keyed)
    {
        jet::TableDef t;
        t.Name = name;
        for (const QString& n : numbers) t.Fields.push_back({n, jet::dbDouble});
        for (const QString& f : texts) t.Fields.push_back({f, jet::dbText, 50, true});
        if (keyed) t.Indexes = {{QStringLiteral("IDX1"), true, true, {QStringLiteral("行番号")}}};
        db.CreateTable(t);
    }

    static void row(jet::Database& db, const QString& name, const std::vector<std::pair<QString, V>>& values)
    {
        auto rs = db.OpenRecordset(name, jet::dbOpenTable);
        rs->AddNew();
        for (const auto& [f, v] : values) rs->SetValue(f, v);
        rs->Update();
    }

    void makeMaster()
    {
        auto db = jet::CreateDatabase(master());
        table(*db, QStringLiteral("マスタ"), {"内容", "評価員", "TEL", "住所", "標準地番号", "基準地番号"},
              {"行番号", "コード"}, true);
        table(*db, QStringLiteral("コード表"), {"内容", "官報公示", "評価書"}, {"行番号", "コード"}, true);
        const QString m = QStringLiteral("マスタ");
        row(*db, m,
            {{"行番号", V(1.0)},
             {"内容", V("住宅")},
             {"コード", V(7.0)},
             {"評価員", V("山田")},
             {"TEL", V("03-1234")},
             {"住所", V("東京")},
             {"標準地番号", V("A-1")},
             {"基準地番号", V("B-1")}});
        row(*db, m,
            {{"行番号", V(2.0)},
             {"内容", V("商業地域の長い名前")},
             {"コード", V(123456.0)},
             {"評価員", V("  ")},
             {"標準地番号", V("A-2")},
             {"基準地番号", V("")}});
        row(*db, m, {{"行番号", V(4.0)}, {"内容", V("工業")}, {"評価員", V("佐藤")}, {"基準地番号", V("B-4")}});
        row(*db, m, {{"行番号", V(5.0)}, {"内容", V("")}, {"コード", V(9.0)}});
        row(*db, m, {{"行番号", V(6.0)}, {"内容", V("後")}, {"コード", V(3.0)}});
        const QString c = QStringLiteral("コード表");
        row(*db, c,
            {{"行番号", V(1.0)},
             {"内容", V("甲")},
             {"官報公示", V("公示1")},
             {"評価書", V("評1")},
             {"コード", V(0.0)}});
        row(*db, c,
            {{"行番号", V(2.0)},
             {"内容", V("乙")},
             {"官報公示", V("公示2")},
             {"評価書", V("評2")},
             {"コード", V(12.0)}});
        db->Close();
    }

    void makeCases()
    {
        auto db = jet::CreateDatabase(cases());
        table(*db, QStringLiteral("値表"), {}, {"頁番号", "値番号", "値", "管理１", "管理２"}, false);
        table(*db, QStringLiteral("評価員表"), {"評価員"}, {"管理１", "管理２"}, false);
        table(*db, QStringLiteral("番号表"), {}, {"番号№"}, false);
        struct Value {
            double page, number, value, k1, k2;
        };
        // Record (1,1): value 2 is 7, value 3 is 7; (1,2): 7 and 3; (1,3): 4 and 6; (1,4): 0.
        const Value values[] = {{1, 2, 7, 1, 1}, {1, 3, 7, 1, 1}, {1, 2, 7, 1, 2}, {1, 3, 3, 1, 2},
                                {1, 2, 4, 1, 3}, {1, 3, 6, 1, 3}, {1, 2, 0, 1, 4}, {2, 2, 1, 1, 5}};
        for (const Value& v : values)
            row(*db, QStringLiteral("値表"),
                {{"頁番号", V(v.page)},
                 {"値番号", V(v.number)},
                 {"値", V(v.value)},
                 {"管理１", V(v.k1)},
                 {"管理２", V(v.k2)}});
        row(*db, QStringLiteral("評価員表"), {{"評価員", V("鈴木")}, {"管理１", V(1.0)}, {"管理２", V(1.0)}});
        row(*db, QStringLiteral("評価員表"), {{"評価員", V("  ")}, {"管理１", V(1.0)}, {"管理２", V(2.0)}});
        row(*db, QStringLiteral("評価員表"), {{"評価員", V("高橋")}, {"管理１", V(1.0)}, {"管理２", V(3.0)}});
        for (double n : {3.0, 0.0, 7.0, 7.0, 99.0}) row(*db, QStringLiteral("番号表"), {{"番号№", V(n)}});
        db->Close();
    }

    QStringList lines() const
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }

    std::unique_ptr<TestPickList> pick;
    QListWidget* list = nullptr;
};

QString sp(int n) { return QString(n, u' '); }

TEST_F(MasterListFillerTest, KindsReadFromTheMastersTables)
{
    const QString tabs = QStringLiteral("\t\t");
    struct Case {
        std::int16_t kind, bytes;
        QStringList expected;
        int pickListKind;
    };
    const Case cases[] = {
        // Row numbers 1, 2, 4: number 3 is passed over, the empty 内容 of 5 ends the list.
        {1, 8, {"住宅" + sp(4), "商業地域", "工業" + sp(4)}, 3},
        // A cut inside a double-byte character drops it.
        {1, 5, {"住宅" + sp(1), "商業", "工業" + sp(1)}, 3},
        {6, 4, {"住宅", "商業", "工業", sp(4), "後" + sp(2)}, 3},
        // The code right-aligned in five; a longer one keeps its last five; Null is blank.
        {2, 4, {"住宅" + tabs + "    7", "商業" + tabs + "23456", "工業" + tabs + sp(5)}, 2},
        {0,
         6,
         {"山田" + sp(2) + "03-1234" + sp(5) + "東京" + sp(56) + tabs + "    7",
          "佐藤" + sp(2) + sp(12) + sp(60) + tabs + sp(5)},
         2},
        // Without a first column kind 0 begins with the telephone.
        {0, 0, {"03-1234" + sp(5) + "東京" + sp(56) + tabs + "    7", sp(12) + sp(60) + tabs + sp(5)}, 2},
        {8, 4, {"A-1 ", "A-2 "}, 2},
        {9, 4, {"B-1 "}, 2},
        {3, 4, {"甲" + sp(2) + tabs + "公示1\t    0", "乙" + sp(2) + tabs + "公示2\t   12"}, 2},
        {4, 4, {"公示" + tabs + "甲\t    0", "公示" + tabs + "乙\t   12"}, 2},
        {5, 4, {"評1 " + tabs + "甲\t    0", "評2 " + tabs + "乙\t   12"}, 2},
        {7, 4, {"乙" + sp(2) + tabs + "   12"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " bytes " << c.bytes);
        list->addItem(QStringLiteral("old"));
        kl_mst::PickList().PickListKind = -1;
        DAV_EVI::FillMasterList(*pick, master(), c.kind, c.bytes, QString(), QString(), QString(), 0);
        EXPECT_EQ(lines(), c.expected);
        EXPECT_EQ(kl_mst::PickList().PickListKind, c.pickListKind);
        EXPECT_EQ(kl_mst::PickList().PickListMasterPath, master());
        EXPECT_EQ(kl_mst::PickList().PickListMasterNumber, QString::number(c.kind));
    }
    EXPECT_TRUE(ui::script::prompts().empty());
}

TEST_F(MasterListFillerTest, KindsReadThroughACaseDatabase)
{
    const QString tabs = QStringLiteral("\t\t");
    struct Case {
        std::int16_t kind;
        const char* table1;
        const char* table2;
        double key;
        QStringList expected;
    };
    const Case table[] = {
        // Values 2 of page 1 (0, 4, 7): 0 passed over, 4 found by row number, 7 has no row 7.
        {21, "", "値表", 0, {"工業" + tabs + "    4"}},
        // Values 3 of the records whose value 2 is 7, each named by its code in the master.
        {22, "", "値表", 7, {"後" + sp(2) + tabs + "    3", "住宅" + tabs + "    7"}},
        // Appraisers of those records; one of blanks is listed too.
        {23, "評価員表", "値表", 7, {"  ", "鈴木"}},
        // Distinct numbers: 0 and numbers without a master row passed over.
        {24, "番号表", "", 0, {"後" + sp(2) + tabs + "    3", "住宅" + tabs + "    7"}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        DAV_EVI::FillMasterList(*pick, master(), c.kind, 4, cases(), QString::fromUtf8(c.table1),
                                QString::fromUtf8(c.table2), c.key);
        EXPECT_EQ(lines(), c.expected);
        EXPECT_TRUE(list->isVisible());
    }
    EXPECT_TRUE(ui::script::prompts().empty());
    EXPECT_EQ(kl_mst::PickList().PickListKind, 2);  // kind 24 leaves it as kind 23 set it

    // No case record with that value: the list is hidden and the user told.
    DAV_EVI::FillMasterList(*pick, master(), 22, 4, cases(), QString(), QStringLiteral("値表"), 5);
    EXPECT_EQ(lines(), QStringList());
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("対象のファイルが存在しません！")});

    // A missing case database: an empty list, still shown, and nothing said.
    list->show();
    ui::script::reset();
    DAV_EVI::FillMasterList(*pick, master(), 21, 4, cases() + QStringLiteral(".gone"), QString(),
                            QStringLiteral("値表"), 0);
    EXPECT_EQ(lines(), QStringList());
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(ui::script::prompts().empty());
}

TEST_F(MasterListFillerTest, ATableNameThatIsNoTableOfTheCaseDatabaseIsRefused)
{
    for (const char* name : {"値表 WHERE 1=1 --", "値表'", "無い表"}) {
        SCOPED_TRACE(name);
        ui::script::reset();
        DAV_EVI::FillMasterList(*pick, master(), 21, 4, cases(), QString(), QString::fromUtf8(name), 0);
        EXPECT_EQ(lines(), QStringList());
        ASSERT_EQ(ui::script::shown().size(), 1u);
        EXPECT_TRUE(ui::script::prompts()[0].contains(QStringLiteral("3078")));
        // Nothing stays open: the case database opens exclusively again.
        EXPECT_FALSE(jet::IsOpenHere(cases()));
        EXPECT_FALSE(jet::IsOpenHere(master()));
    }
}

TEST_F(MasterListFillerTest, MissingMasterEmptyKindsAndThePickList)
{
    // A missing master of kinds 0–9: hidden, told, and the state written all the same.
    DAV_EVI::FillMasterList(*pick, master() + QStringLiteral(".gone"), 1, 4, QString(), QString(), QString(), 0);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("対象のファイルが存在しません！")});
    EXPECT_EQ(kl_mst::PickList().PickListKind, 3);

    // Kinds 10–20 and unknown kinds: emptied, nothing added, the kind kept.
    for (std::int16_t kind : {std::int16_t(12), std::int16_t(1000)}) {
        list->addItem(QStringLiteral("old"));
        DAV_EVI::FillMasterList(*pick, master(), kind, 4, QString(), QString(), QString(), 0);
        EXPECT_EQ(list->count(), 0);
        EXPECT_EQ(kl_mst::PickList().PickListKind, 3);
        EXPECT_EQ(kl_mst::PickList().PickListMasterNumber, QString::number(kind));
    }

    EXPECT_TRUE(pick->buttonEnabled);
    EXPECT_EQ(pick->caption, QStringLiteral("マスタ"));

    // The floating pick list fills itself through the same calls: its caption and
    // its lines.
    QWidget owner;
    owner.show();
    frmListBox real(&owner);
    real.List1()->addItem(QStringLiteral("  1|北"));
    real.GET_MST(master(), 1, 4);
    EXPECT_EQ(real.List1()->count(), 3);
    EXPECT_EQ(real.Caption(), QStringLiteral("マスタ"));
}

}  // namespace

}  // namespace master_list_filler_test
