// The site-record window's commands: stepping to the adjacent site of the file,
// deleting the site shown, and the commands that open other windows by name.

#include "sites_fixture.h"

#include "kit/work_windows.h"
#include "records/sheet_request.h"
#include "sites/site_record.h"
#include "sites/site_record_io.h"

#include <QAction>
#include <QFile>
#include <QPushButton>

namespace commands_test {

namespace {

using namespace sitesfixture;

// Drives the kl_02 window through its toolbar ids and button handlers, then checks three things:
// the site held in CurrentSiteKey, the prompts recorded by ui::script, and the values stored in
// the site file. Sites are written to the file before the window opens, and enterKey brings one of
// them up as the record shown. Keys put in the fields without loading leave CurrentSiteKey on the
// earlier record, and several tests depend on that difference. Prompts accumulate until
// ui::script::reset, so a step that checks them needs a reset or a known empty list before it.
class SiteCommandsTest : public SitesTest {
protected:
    void TearDown() override
    {
        // Registrations are held by name outside the test object and would reach the next test,
        // where the disabled-command checks expect none. Names that a test never registered are
        // passed here too. They go before the base TearDown because the callbacks refer to locals
        // of a test body that has already ended.
        for (const char* name : {"kl_02_0", "kl_prn_02", "kl_02_rest", "kl_02_Conv", "kl_02_IK", "kl_02_Hyo",
                                 "FrmMapDisp", "MduZkValos", "mduPointMap"})
            app::UnregisterWorkWindow(QString::fromUtf8(name));
        SitesTest::TearDown();
    }

    // The municipality is fixed, so keys from here differ in the site number and its first
    // sub-number; the second is left to Key's default.
    static kelst::SiteKey site(const QString& number, double n1 = 0)
    {
        return Key(201, QStringLiteral("中央区"), number, n1);
    }
    // The order number is a Variant so that a test can store Null as well as a number. The second
    // value breaks ties between equal order numbers.
    static Fields order(const vb::Variant& n, double siteNo = 0)
    {
        return {{QStringLiteral("整理番号"), n}, {QStringLiteral("標準宅地番号№"), vb::Variant(siteNo)}};
    }
};

TEST_F(SiteCommandsTest, TheWorkingOrderPutsEmptyAndZeroNumbersFirstAndBreaksTiesByTheLaterKeys)
{
    // Sites are added in nearly the reverse of the expected order, so the order of insertion
    // cannot pass for the sort. E and D agree in both order fields and are separated by the site
    // number; C shares their 2.0 but has 0 as its second value and comes before them.
    addSite(site(QStringLiteral("E")), order(vb::Variant(2.0), 1));
    addSite(site(QStringLiteral("D")), order(vb::Variant(2.0), 1));
    addSite(site(QStringLiteral("C")), order(vb::Variant(2.0), 0));
    addSite(site(QStringLiteral("B")), order(vb::Variant(1.0)));
    addSite(site(QStringLiteral("A")), order(vb::Variant(0.0)));
    // Null sorts ahead of zero and is not equal to it: as equals, Z and A would fall through to
    // the site number and A would come first.
    addSite(site(QStringLiteral("Z")), order(vb::Null));
    auto db = jet::OpenDatabase(siteFile(201));
    QStringList visited;
    kelst::SiteKey at = site(QStringLiteral("Z"));
    // Feeds the key found back in as the next starting point, so the walk covers the whole order
    // and ends at AtLast. Z is the start and is therefore missing from the visited list.
    for (;;) {
        const sites::AdjacentSite step = sites::FindAdjacentSite(*db, at, true);
        if (step.step != sites::AdjacentStep::Moved) {
            EXPECT_EQ(step.step, sites::AdjacentStep::AtLast);
            break;
        }
        at = step.key;
        visited << at.SiteNumber;
        // Stops the test if the steps run in a circle; five sites can give at most five moves.
        ASSERT_LT(visited.size(), 10);
    }
    EXPECT_EQ(visited, (QStringList{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(sites::FindAdjacentSite(*db, site(QStringLiteral("Z")), false).step, sites::AdjacentStep::AtFirst);
    // Backwards from 2.0/0 the neighbour is the site with 1.0, not D or E, which share the order
    // number.
    EXPECT_EQ(sites::FindAdjacentSite(*db, site(QStringLiteral("C")), false).key, site(QStringLiteral("B")));
    // A key the file does not hold: the first site, whichever way.
    for (bool next : {true, false}) {
        const sites::AdjacentSite step = sites::FindAdjacentSite(*db, site(QStringLiteral("X")), next);
        EXPECT_EQ(step.step, sites::AdjacentStep::Moved);
        EXPECT_EQ(step.key, site(QStringLiteral("Z")));
    }
    db->Close();
}

TEST_F(SiteCommandsTest, StepsThroughTheFileWithTheEndMessages)
{
    for (int i = 1; i <= 3; ++i) addSite(site(QStringLiteral("S%1").arg(i)), order(vb::Variant(double(i))));
    kl_02* w = open();
    enterKey(w, site(QStringLiteral("S2")));
    w->HandleToolbarCommand(QStringLiteral("ID_次の宅地"));
    EXPECT_EQ(kelst::State().CurrentSiteKey, site(QStringLiteral("S3")));
    EXPECT_TRUE(ui::script::prompts().empty());
    w->HandleToolbarCommand(QStringLiteral("ID_次の宅地"));
    EXPECT_EQ(kelst::State().CurrentSiteKey, site(QStringLiteral("S3")));
    // One message for two commands: the move from S2 to S3 asked nothing, and the second command
    // stayed on S3.
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("この標準宅地が最後のデータです")});

    enterKey(w, site(QStringLiteral("S1")));
    ui::script::reset();
    // Index 1 steps back and index 2 steps forward, like the two toolbar commands.
    w->CSCmdBtn1_Click(1);
    EXPECT_EQ(kelst::State().CurrentSiteKey, site(QStringLiteral("S1")));
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("この標準宅地が最初のデータです")});

    // A key typed but not loaded is not in the file: the shown record is saved under
    // its own key and the file's first site comes up.
    enterKey(w, site(QStringLiteral("S2")));
    w->ImText1[8]->SetText(QStringLiteral("所有者"));
    // Changes the site number in the key fields while S2 stays the record shown. The step starts
    // from the typed key, so it ends on S1; starting from S2 it would have reached S3.
    w->ImText1[1]->SetText(QStringLiteral("未登録"));
    ui::script::reset();
    w->CSCmdBtn1_Click(2);
    EXPECT_EQ(kelst::State().CurrentSiteKey, site(QStringLiteral("S1")));
    EXPECT_EQ(stored(site(QStringLiteral("S2")), QStringLiteral("所有者名")).toText(), QStringLiteral("所有者"));
    EXPECT_TRUE(ui::script::prompts().empty());
    // Without a municipality the step is refused.
    w->ImNumber1[0]->SetValue(0);
    w->CSCmdBtn1_Click(2);
    // Asserted first because the next line indexes the list.
    ASSERT_FALSE(ui::script::prompts().empty());
    EXPECT_EQ(ui::script::prompts()[0], QStringLiteral("市区町村コードを入力して下さい！"));
    EXPECT_TRUE(hasFocus(w->ImNumber1[0]));
}

TEST_F(SiteCommandsTest, AnApostropheInTheKeyIsFoundAndAnEmptyOrMissingFileSaysSo)
{
    // The municipality names are the master's: a code shown beside another name is
    // refused before any step, so the master holds the apostrophe name.
    const QString master = kelst::State().CodeFolder + QStringLiteral("/code_313.MDB");
    // The 13 in the name is the prefecture code, as 309 belongs to prefecture 9. The old file is
    // removed so that the new master holds just the three municipalities below.
    QFile::remove(master);
    masterfixtures::MakeCodeMaster(
        master, 3,
        {{1, 202, QStringLiteral("O'Hara")}, {2, 203, QStringLiteral("北区")}, {3, 204, QStringLiteral("西区")}});
    // The apostrophe stands in both the municipality name and the site number, and the two keys
    // differ just in the first sub-number, 3 against 4. A lookup has to cope with the quote and
    // still compare the whole key.
    const kelst::SiteKey first = Key(202, QStringLiteral("O'Hara"), QStringLiteral("1'2"), 3);
    const kelst::SiteKey second = Key(202, QStringLiteral("O'Hara"), QStringLiteral("1'2"), 4);
    addSite(first, order(vb::Variant(1.0)));
    addSite(second, order(vb::Variant(2.0)));
    kl_02* w = open();
    enterKey(w, first);
    w->CSCmdBtn1_Click(2);
    EXPECT_EQ(kelst::State().CurrentSiteKey, second);
    w->CSCmdBtn1_Click(1);
    EXPECT_EQ(kelst::State().CurrentSiteKey, first);
    EXPECT_TRUE(ui::script::prompts().empty());

    // No file for the municipality: nothing more happens.
    w->SetKeyFields(Key(203, QStringLiteral("北区"), QStringLiteral("1")));
    w->CSCmdBtn1_Click(2);
    EXPECT_EQ(kelst::State().CurrentSiteKey, first);
    EXPECT_TRUE(ui::script::prompts().empty());
    // An empty file: the first-site message.
    makeSiteFile(204);
    // The step goes forward, yet a file without sites gives the first-site message, not the
    // last-site one.
    w->SetKeyFields(Key(204, QStringLiteral("西区"), QStringLiteral("1")));
    w->CSCmdBtn1_Click(2);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("この標準宅地が最初のデータです")});
}

TEST_F(SiteCommandsTest, DeleteRemovesTheSiteShownNotTheKeyTyped)
{
    const kelst::SiteKey shown = site(QStringLiteral("A"), 1);
    const kelst::SiteKey typed = site(QStringLiteral("B"), 2);
    addSite(shown, order(vb::Variant(1.0)));
    // Left without its サブテーブル row for the last deletion in this test.
    addSite(typed, order(vb::Variant(2.0)), /*sub=*/false);
    kl_02* w = open();
    enterKey(w, shown);
    w->ImText1[8]->SetText(QStringLiteral("変更後"));
    // From here the key fields name B while the record shown is still A, with an unsaved edit.
    w->SetKeyFields(typed);

    // No: the record shown was saved all the same, and nothing is deleted.
    ui::script::answer(ui::vbNo);
    w->HandleToolbarCommand(QStringLiteral("ID_削除"));
    EXPECT_EQ(rowCount(201), 2);
    EXPECT_EQ(stored(shown, QStringLiteral("所有者名")).toText(), QStringLiteral("変更後"));
    // The question names the site that would go.
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    // The name in brackets joins municipality code, municipality, site number and sub-numbers:
    // 201, 中央区, A, 1, then the dash. The second sub-number is 0 and shows as nothing.
    EXPECT_EQ(ui::script::prompts()[0],
              QStringLiteral("現在表示している標準宅地を削除しても良いですか？\r\n（201中央区A1－）"));

    ui::script::reset();
    ui::script::answer(ui::vbYes);
    w->HandleToolbarCommand(QStringLiteral("ID_削除"));
    // An empty result stands for a missing row here, so the site is gone from both tables, while
    // the typed site B below is still found.
    EXPECT_TRUE(stored(shown, QStringLiteral("所有者名")).isEmpty());
    EXPECT_TRUE(stored(shown, QStringLiteral("標準宅地番号"), QStringLiteral("サブテーブル")).isEmpty());
    EXPECT_FALSE(stored(typed, QStringLiteral("標準宅地番号")).isEmpty());
    // The municipality stays; everything else is cleared.
    EXPECT_EQ(w->MunicipalityNumber(), 201);
    EXPECT_EQ(w->MunicipalityName(), QStringLiteral("中央区"));
    EXPECT_EQ(w->FieldText(1), QString());
    EXPECT_EQ(w->FieldText(8), QString());
    // A default key means that no site is shown; the last step of this test relies on it.
    EXPECT_EQ(kelst::State().CurrentSiteKey, kelst::SiteKey{});

    // The site whose サブテーブル row is missing goes all the same; the key shown and
    // typed agree, so the question is the plain one.
    enterKey(w, typed);
    ui::script::reset();
    ui::script::answer(ui::vbYes);
    w->HandleToolbarCommand(QStringLiteral("ID_削除"));
    EXPECT_EQ(ui::script::prompts()[0], QStringLiteral("現在表示している標準宅地を削除しても良いですか？"));
    EXPECT_EQ(rowCount(201), 0);

    // Nothing shown: nothing to delete, nothing asked.
    ui::script::reset();
    w->HandleToolbarCommand(QStringLiteral("ID_削除"));
    EXPECT_TRUE(ui::script::prompts().empty());
}

TEST_F(SiteCommandsTest, CommandsOpeningOtherWindowsFollowTheirRegistration)
{
    const kelst::SiteKey key = site(QStringLiteral("A"), 1);
    addSite(key, order(vb::Variant(1.0)));
    {
        kl_02* w = open();
        // Nothing is registered yet, so the commands that lead to other windows are disabled.
        for (const char* id : {"ID_抽出", "ID_印刷", "ID_担当データ読込", "ID_文字列一括置換",
                               "ID_標準宅地番号一括登録", "ID_標準宅地調書一覧入力", "ID_地図表示", "ID_Zkヴァロス"})
            EXPECT_FALSE(w->Tool(QString::fromUtf8(id))->isEnabled()) << id;
        for (QPushButton* b : {w->CSCmdBtn1[0], w->CSCmd_MAP, w->CmdGMap6}) EXPECT_FALSE(b->isEnabled());
        // The commands of the window itself.
        for (const char* id :
             {"ID_戻る", "ID_前の宅地", "ID_次の宅地", "ID_保存", "ID_削除", "ID_画面クリア", "ID_整理番号自動割付"})
            EXPECT_TRUE(w->Tool(QString::fromUtf8(id))->isEnabled()) << id;
        // Closed so that the second half opens the window again with the registrations in place.
        w->close();
        closeAll();
        ui::script::reset();
    }

    // The callbacks append to this list by reference, so it records which windows were opened, in
    // what order and with which arguments.
    QStringList calls;
    app::RegisterWorkWindow(QStringLiteral("kl_02_0"), [&](int copy) { calls << QStringLiteral("list %1").arg(copy); });
    app::RegisterWorkWindow(QStringLiteral("kl_prn_02"), [&](const records::SheetRequest& r) {
        // The two-string arg call fills %2 and %3 in one pass, so a percent sign in the
        // municipality name could not be taken for a placeholder. A request from the list would
        // end in " list"; the expected text has no such ending.
        calls << QStringLiteral("print %1 %2 %3 %4 %5 layout %6%7")
                     .arg(r.site.MunicipalityNo)
                     .arg(r.site.Municipality, r.site.SiteNumber)
                     .arg(r.site.SiteNumber1)
                     .arg(r.site.SiteNumber2)
                     .arg(r.layout)
                     .arg(r.fromList ? QStringLiteral(" list") : QString());
    });
    app::RegisterWorkWindow(QStringLiteral("kl_02_Hyo"), [&](double no, const QString& name) {
        calls << QStringLiteral("grid %1 %2").arg(no).arg(name);
    });
    app::RegisterWorkWindow(QStringLiteral("kl_02_IK"), [&](double no, const QString& name) {
        calls << QStringLiteral("numbers %1 %2").arg(no).arg(name);
    });
    app::RegisterWorkWindow(QStringLiteral("FrmMapDisp"), [&](const QString& caller, int flag) {
        calls << QStringLiteral("map %1 %2").arg(caller).arg(flag);
    });
    app::RegisterWorkWindow(QStringLiteral("mduPointMap"),
                            [&](const QString& lat, const QString& lon, const QString&, const QString&,
                                const QString&) { calls << QStringLiteral("web %1 %2").arg(lat, lon); });
    kl_02* w = open();
    enterKey(w, key);
    w->SetPosition(35.5, 139.25, true);
    EXPECT_TRUE(w->Tool(QStringLiteral("ID_抽出"))->isEnabled());
    EXPECT_TRUE(w->Tool(QStringLiteral("ID_印刷"))->isEnabled());
    EXPECT_TRUE(w->Tool(QStringLiteral("ID_地図表示"))->isEnabled());
    // kl_02_rest was left unregistered, which shows that a command follows its own window's name
    // and not the presence of others.
    EXPECT_FALSE(w->Tool(QStringLiteral("ID_担当データ読込"))->isEnabled());
    EXPECT_TRUE(w->CSCmdBtn1[0]->isEnabled());

    // Every tool saves the record shown before it opens anything.
    w->ImText1[8]->SetText(QStringLiteral("印刷前"));
    w->SelectSheetLayout(records::kLayoutH21);
    w->HandleToolbarCommand(QStringLiteral("ID_印刷"));
    // Checked straight after printing, before a later command could have done the saving.
    EXPECT_EQ(stored(key, QStringLiteral("所有者名")).toText(), QStringLiteral("印刷前"));
    w->HandleToolbarCommand(QStringLiteral("ID_抽出"));
    w->HandleToolbarCommand(QStringLiteral("ID_標準宅地調書一覧入力"));
    w->HandleToolbarCommand(QStringLiteral("ID_標準宅地番号一括登録"));
    w->HandleToolbarCommand(QStringLiteral("ID_地図表示"));
    w->CSCmd_MAP->click();
    w->CmdGMap6->click();
    // The map appears twice, once from the toolbar and once from its button, with the same
    // arguments. The web map receives the position as text with ten decimals, so 35.5 arrives as
    // 35.5000000000.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("print 201 中央区 A 1 0 layout 1"), QStringLiteral("list -1"),
                                  QStringLiteral("grid 201 中央区"), QStringLiteral("numbers 201 中央区"),
                                  QStringLiteral("map kl_02 0"), QStringLiteral("map kl_02 0"),
                                  QStringLiteral("web 35.5000000000 139.2500000000")}));
    EXPECT_TRUE(ui::script::prompts().empty());

    // Without a position the web map is not opened.
    w->SetPosition(0, 139.25, false);
    w->CmdGMap6->click();
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("対象地の緯度経度を取得してください。")});
    EXPECT_EQ(calls.size(), 7);
    // Bulk registration needs a municipality.
    ui::script::reset();
    w->ImNumber1[0]->SetValue(0);
    w->HandleToolbarCommand(QStringLiteral("ID_標準宅地番号一括登録"));
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("市区町村コードを入力して下さい！")});
    // Still the seven calls from before: the refused command did not reach its window.
    EXPECT_EQ(calls.size(), 7);
}

}  // namespace

}  // namespace commands_test
