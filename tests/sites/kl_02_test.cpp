// The site-record window as a user meets it, in three files over one fixture:
//   kl_02_test.cpp          opening and closing, loading and saving a record
//   kl_02_entry_test.cpp    renumbering, the Enter order and codes through the fields,
//                           the pages, the sheet layout and the depth check
//   kl_02_list_test.cpp     the list beside the record
//   kl_02_window_fixture.h  the window fixtures (SiteWindowTest, SiteListTest) and keys

#include "kl_02_window_fixture.h"
#include "masters/code_pair.h"
#include "platform/jet/jet.h"
#include "shell/kl_main.h"

namespace kl_02_test {

namespace {

using namespace sitesfixture;
using namespace kl_02_window_fixture;

// ---- opening and closing ----

TEST_F(SiteWindowTest, FirstOpeningShowsNoSiteWithTheFocusOnTheMunicipality)
{
    kl_02* w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("標準宅地調書"));
    EXPECT_EQ(w->MunicipalityNumber(), 0);
    EXPECT_EQ(w->MunicipalityName(), QString());
    EXPECT_TRUE(hasFocus(w->ImNumber1[0]));
    EXPECT_EQ(w->ListPaneWidthTwips(), 0);
    EXPECT_FALSE(w->PanLeft->isVisibleTo(w));
    EXPECT_FALSE(w->Tool(QStringLiteral("ID_一覧表示"))->isVisible());
    EXPECT_FALSE(w->Tool(QStringLiteral("ID_一覧非表示"))->isVisible());
    EXPECT_FALSE(w->Tool(QStringLiteral("ID_地図表示"))->isEnabled());
    EXPECT_EQ(kelst::State().CurrentSiteKey, kelst::SiteKey{});
    EXPECT_EQ(w->Youshiki(), 2);
    EXPECT_EQ(w->CurrentPageIndex, 0);
    EXPECT_EQ(w->KazeiYouto->text(), QStringLiteral("課税用途："));
    // A command is offered exactly when its window is part of the program.
    const std::pair<const char*, const char*> commands[] = {{"ID_抽出", "kl_02_0"},
                                                            {"ID_印刷", "kl_prn_02"},
                                                            {"ID_担当データ読込", "kl_02_rest"},
                                                            {"ID_文字列一括置換", "kl_02_Conv"},
                                                            {"ID_標準宅地番号一括登録", "kl_02_IK"},
                                                            {"ID_標準宅地調書一覧入力", "kl_02_Hyo"},
                                                            {"ID_Zkヴァロス", "MduZkValos"}};
    for (const auto& [id, window] : commands)
        EXPECT_EQ(w->Tool(QString::fromUtf8(id))->isEnabled(), app::IsWorkWindowAvailable(QString::fromUtf8(window)))
            << id;
    EXPECT_EQ(w->CSCmdBtn1[0]->isEnabled(), app::IsWorkWindowAvailable(QStringLiteral("kl_02_0")));
    EXPECT_EQ(w->CSCmd_MAP->isEnabled(), app::IsWorkWindowAvailable(QStringLiteral("FrmMapDisp")));
}

TEST_F(SiteWindowTest, OpeningTakesTheMunicipalityLastShownAndClosingStoresItAndSaves)
{
    // Closing brings the main menu back: it is part of the program here whatever the
    // tests before this one left registered.
    const bool mainMenuKnown = app::IsWorkWindowAvailable(QStringLiteral("kl_main"));
    if (!mainMenuKnown) app::RegisterWorkWindow(QStringLiteral("kl_main"), &kl_main::Open);
    ZkGlobal::WriteIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), settingsFile(), QStringLiteral("201"));
    ZkGlobal::WriteIniString(QStringLiteral("SikuMei"), QStringLiteral("Path"), settingsFile(),
                             QStringLiteral("中央区"));
    addSite(chuo(), {{QStringLiteral("略称"), vb::Variant(QStringLiteral("旧"))}});
    kl_02* w = open();
    EXPECT_EQ(w->MunicipalityNumber(), 201);
    EXPECT_EQ(w->MunicipalityName(), QStringLiteral("中央区"));
    EXPECT_TRUE(hasFocus(w->ImText1[0]));

    enterKey(w, chuo());
    EXPECT_EQ(w->FieldText(2), QStringLiteral("旧"));
    w->ImText1[2]->SetText(QStringLiteral("新"));
    w->ImNumber1[0]->SetValue(202);
    w->ImText1[0]->SetText(QStringLiteral("北区"));
    w->DispList = 1;
    QPointer<kl_02> alive(w);
    w->close();
    flush();
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(kl_02::Loaded(), nullptr);
    EXPECT_EQ(ini("SikuNo", "Path", settingsFile()), QStringLiteral("202"));
    EXPECT_EQ(ini("SikuMei", "Path", settingsFile()), QStringLiteral("北区"));
    EXPECT_EQ(ini("kl_02", "DispList", settingsFile()), QStringLiteral("1"));
    const QString windowPos = appFolder() + QStringLiteral("/WindowPos.ini");
    EXPECT_EQ(ini("Hyoka", "SptPanesWidth:Spt:0", windowPos), QStringLiteral("0"));
    EXPECT_EQ(ini("Hyoka", "ssHyotaku_MaxCols", QString()), QStringLiteral("19"));
    // The record shown was saved under the key it was loaded with.
    EXPECT_EQ(stored(chuo(), QStringLiteral("略称")).toText(), QStringLiteral("新"));
    // The main menu comes back (and, finding no title record, asks for one).
    ASSERT_FALSE(prompts().empty());
    EXPECT_EQ(prompts().back(), QStringLiteral("表題入力にて、県コードを登録してください。"));
    if (!mainMenuKnown) app::UnregisterWorkWindow(QStringLiteral("kl_main"));
}

// The municipality remembered from the last time gets the master's name; one the master
// dropped since stands as remembered. Nothing is said, nothing held.
TEST_F(SiteWindowTest, OpeningShowsTheRememberedMunicipalityWithTheMastersName)
{
    struct Case {
        const char* number;
        const char* name;
        const char* shown;
        bool said;
    } cases[] = {
        {"201", "中央区", "中央区", false},
        {"202", "中央区", "北区", false},
        {"201", "", "中央区", false},
        {"999", "中央区", "中央区", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number + std::string(" ") + c.name);
        ui::script::reset();
        // Closing returns to the main menu, which finds no title here and forgets the
        // prefecture.
        kelst::State().CurrentPrefectureCode = 13;
        ZkGlobal::WriteIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), settingsFile(),
                                 QString::fromUtf8(c.number));
        ZkGlobal::WriteIniString(QStringLiteral("SikuMei"), QStringLiteral("Path"), settingsFile(),
                                 QString::fromUtf8(c.name));
        kl_02* w = open();
        EXPECT_EQ(w->MunicipalityName(), QString::fromUtf8(c.shown));
        EXPECT_EQ(prompts(), c.said ? std::vector<QString>{kl_mst::UnknownCodeText(kl_mst::CodeKind::Municipality, 999)}
                                    : std::vector<QString>{});
        w->close();
        flush();
    }
}

// A site stored under 201 中央区 after the master renamed 201: the key typed (the
// master's name beside 201) loads it, and it is saved back under its stored key.
TEST_F(SiteWindowTest, ASiteStoredUnderTheOldMunicipalityNameLoadsByItsKey)
{
    const kelst::SiteKey stored201 = Key(201, QStringLiteral("中央区"), QStringLiteral("A"), 1);
    const kelst::SiteKey typed201 = Key(201, QStringLiteral("中央区新"), QStringLiteral("A"), 1);
    addSite(stored201, {{QStringLiteral("所有者名"), vb::Variant(QStringLiteral("前"))}});
    const QString master = kelst::State().CodeFolder + QStringLiteral("/code_313.MDB");
    jet::RemoveDatabaseFile(master);
    masterfixtures::MakeCodeMaster(master, 3, {{1, 201, QStringLiteral("中央区新")}, {2, 202, QStringLiteral("北区")}});
    kl_02* w = open();
    ui::script::reset();
    enterKey(w, typed201);
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(kelst::State().CurrentSiteKey, stored201);
    EXPECT_EQ(w->KeyFields(), stored201);
    EXPECT_EQ(w->FieldText(8), QStringLiteral("前"));
    w->ImText1[8]->SetText(QStringLiteral("後"));
    EXPECT_TRUE(kelst::SaveSiteRecord(0));
    EXPECT_EQ(stored(stored201, QStringLiteral("所有者名")).toText(), QStringLiteral("後"));
    EXPECT_EQ(rowCount(201), 1);
    EXPECT_TRUE(prompts().empty());
}

// A site stored with pairs the masters renamed or dropped since (分科会 1 都心, the block
// master now says 都心部; 担当鑑定士 5, whom the appraisers' master no longer holds): with
// nothing typed in them, 保存, 次の宅地, 画面クリア and the close each run through the
// window's own commands, nothing is said of the pairs, and each record keeps them as
// stored beside the user's edits.
TEST_F(SiteWindowTest, StoredPairsTheMastersRenamedOrDroppedSinceNeitherStopNorChange)
{
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_513.MDB"), 5,
                                   {{1, 1, QStringLiteral("都心部")}});
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_413.MDB"), 4,
                                   {{1, 4, QStringLiteral("甲")}});
    const kelst::SiteKey a = Key(201, QStringLiteral("中央区"), QStringLiteral("A"), 1);
    const kelst::SiteKey b = Key(201, QStringLiteral("中央区"), QStringLiteral("A"), 2);
    const Fields pairs = {{QStringLiteral("分科会№"), vb::Variant(1.0)},
                          {QStringLiteral("分科会"), vb::Variant(QStringLiteral("都心"))},
                          {QStringLiteral("担当鑑定士№"), vb::Variant(5.0)},
                          {QStringLiteral("担当鑑定士"), vb::Variant(QStringLiteral("乙"))}};
    Fields first = pairs, second = pairs;
    first[QStringLiteral("整理番号")] = vb::Variant(1.0);
    second[QStringLiteral("整理番号")] = vb::Variant(2.0);
    addSite(a, first);
    addSite(b, second);
    auto storedAsBefore = [&](const kelst::SiteKey& key) {
        SCOPED_TRACE(key.SiteNumber1);
        EXPECT_EQ(stored(key, QStringLiteral("分科会№")).numberValue(), 1);
        EXPECT_EQ(stored(key, QStringLiteral("分科会")).toText(), QStringLiteral("都心"));
        EXPECT_EQ(stored(key, QStringLiteral("担当鑑定士№")).numberValue(), 5);
        EXPECT_EQ(stored(key, QStringLiteral("担当鑑定士")).toText(), QStringLiteral("乙"));
    };
    // The main menu that the close brings back asks for its own things: it is left out.
    const bool mainMenuKnown = app::IsWorkWindowAvailable(QStringLiteral("kl_main"));
    if (mainMenuKnown) app::UnregisterWorkWindow(QStringLiteral("kl_main"));
    QPointer<kl_02> w = open();
    auto command = [&](const char* tool) {
        auto* action = w->findChild<QAction*>(QString::fromUtf8(tool));
        ASSERT_NE(action, nullptr) << tool;
        action->trigger();
        QCoreApplication::processEvents();
    };
    ui::script::reset();
    enterKey(w, a);
    EXPECT_EQ(w->FieldText(4), QStringLiteral("都心"));
    EXPECT_EQ(w->FieldText(5), QStringLiteral("乙"));

    w->ImText1[8]->SetText(QStringLiteral("保存"));
    command("ID_保存");
    EXPECT_EQ(stored(a, QStringLiteral("所有者名")).toText(), QStringLiteral("保存"));
    storedAsBefore(a);

    w->ImText1[8]->SetText(QStringLiteral("次へ"));
    command("ID_次の宅地");
    EXPECT_EQ(kelst::State().CurrentSiteKey, b);
    EXPECT_EQ(stored(a, QStringLiteral("所有者名")).toText(), QStringLiteral("次へ"));
    storedAsBefore(a);

    w->ImText1[8]->SetText(QStringLiteral("クリア"));
    EXPECT_TRUE(prompts().empty());
    ui::script::answer(ui::vbOK);
    command("ID_画面クリア");
    EXPECT_EQ(prompts(), std::vector<QString>{QStringLiteral("画面をクリアしても良いですか？")});
    ui::script::reset();
    EXPECT_EQ(w->FieldText(8), QString());
    EXPECT_EQ(stored(b, QStringLiteral("所有者名")).toText(), QStringLiteral("クリア"));
    storedAsBefore(b);

    enterKey(w, b);
    w->ImText1[8]->SetText(QStringLiteral("閉じる"));
    w->close();
    flush();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(stored(b, QStringLiteral("所有者名")).toText(), QStringLiteral("閉じる"));
    storedAsBefore(b);
    EXPECT_EQ(prompts(), std::vector<QString>{});
    if (mainMenuKnown) app::RegisterWorkWindow(QStringLiteral("kl_main"), &kl_main::Open);
}

TEST_F(SiteWindowTest, ClearTakesTheLastMunicipalityOnlyIntoEmptyFields)
{
    kl_02* w = open();
    ZkGlobal::WriteIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), settingsFile(), QStringLiteral("12"));
    ZkGlobal::WriteIniString(QStringLiteral("SikuMei"), QStringLiteral("Path"), settingsFile(), QStringLiteral("西市"));
    w->ImNumber1[9]->SetValue(250);
    EXPECT_EQ(w->ImNumber1[116]->Value(), 250);
    w->ImNumber1[1]->SetValue(4);
    w->ImNumber1[2]->SetValue(7);
    w->ImText1[45]->SetText(QStringLiteral("長い文"));
    w->Chk[2]->setChecked(true);
    w->SelectSheetLayout(1);
    w->SetPosition(35.5, 139.5, true);
    kelst::State().CurrentSiteKey = Key(5, QStringLiteral("東"), QStringLiteral("A"));

    kelst::ClearSiteEntryForm(1);
    EXPECT_EQ(w->ImNumber1[1]->Value(), 4);  // kept with the key
    EXPECT_EQ(w->ImNumber1[2]->Value(), 7);
    EXPECT_EQ(kelst::State().CurrentSiteKey, Key(5, QStringLiteral("東"), QStringLiteral("A")));
    EXPECT_EQ(w->ImNumber1[9]->Value(), 0);
    EXPECT_EQ(w->ImNumber1[116]->Value(), 0);
    EXPECT_EQ(w->FieldText(45), QString());
    EXPECT_FALSE(w->Chk[2]->isChecked());
    EXPECT_EQ(w->Youshiki(), 2);
    EXPECT_EQ(w->Latitude(), 0);
    EXPECT_FALSE(w->PositionConfirmed());

    kelst::ClearSiteEntryForm(0);
    EXPECT_EQ(w->MunicipalityNumber(), 12);
    EXPECT_EQ(w->MunicipalityName(), QStringLiteral("西市"));
    EXPECT_EQ(w->ImNumber1[1]->Value(), 0);
    EXPECT_EQ(w->ImNumber1[2]->Value(), 0);
    EXPECT_EQ(kelst::State().CurrentSiteKey, kelst::SiteKey{});

    ZkGlobal::WriteIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), settingsFile(), QStringLiteral("abc"));
    kelst::ClearSiteEntryForm(0);
    EXPECT_EQ(w->MunicipalityNumber(), 0);
    EXPECT_EQ(w->MunicipalityName(), QStringLiteral("西市"));
}

// ---- loading ----

TEST_F(SiteWindowTest, LoadShowsTheStoredRecordAndSavesTheOneShownUnlessSuppressed)
{
    addSite(chuo(1),
            {{QStringLiteral("地積"), vb::Variant(165.5)},
             {QStringLiteral("予備文字"), vb::Variant(QStringLiteral("普通住宅地区"))},
             {QStringLiteral("標準奥行"), vb::Variant(25.0)},
             {QStringLiteral("所在地番"), vb::Variant(QStringLiteral(" 一丁目 "))}},
            true, {{QStringLiteral("街路その他"), vb::Variant(QStringLiteral("街路の文"))}});
    addSite(chuo(2), {{QStringLiteral("略称"), vb::Variant(QStringLiteral("二"))}});
    kl_02* w = open();
    enterKey(w, chuo(1));
    EXPECT_EQ(kelst::State().CurrentSiteKey, chuo(1));
    EXPECT_EQ(w->ImNumber1[9]->Value(), 165.5);
    EXPECT_EQ(w->ImNumber1[116]->Value(), 165.5);            // the second 地積 follows
    EXPECT_EQ(w->FieldText(6), QStringLiteral(" 一丁目 "));  // texts as stored
    EXPECT_EQ(w->FieldText(17), QStringLiteral("街路の文"));
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("標準宅地調書 [")));
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("kl_201_h.MDB]")));
    // The load ran the depth check on the stored class and depth.
    EXPECT_EQ(w->KazeiYouto->text(), QStringLiteral("課税用途：普通住宅地区"));
    EXPECT_TRUE(w->OkuyukiPanel->isVisibleTo(w));
    EXPECT_TRUE(hasFocus(w->ImText1[2]));

    // Typed into the record, then the next key: the record shown is saved first.
    w->ImText1[8]->SetText(QStringLiteral("所有者A"));
    enterKey(w, chuo(2));
    EXPECT_EQ(stored(chuo(1), QStringLiteral("所有者名")).toText(), QStringLiteral("所有者A"));
    EXPECT_EQ(w->FieldText(2), QStringLiteral("二"));
    // No サブテーブル text of site 2 was stored: its long texts show empty.
    EXPECT_EQ(w->FieldText(17), QString());

    // Suppressed: the values typed are not saved before the load.
    w->ImText1[8]->SetText(QStringLiteral("所有者B"));
    w->SetKeyFields(chuo(1));
    kelst::State().SiteAutoSaveSuppressed = 1;
    kelst::LoadSiteRecord();
    EXPECT_TRUE(stored(chuo(2), QStringLiteral("所有者名")).isNull());
    EXPECT_EQ(w->FieldText(8), QStringLiteral("所有者A"));
    EXPECT_EQ(kelst::State().SiteAutoSaveSuppressed, 1);
}

TEST_F(SiteWindowTest, MissingRecordQuestionAnswers)
{
    addSite(chuo(1), {{QStringLiteral("略称"), vb::Variant(QStringLiteral("一"))}}, true,
            {{QStringLiteral("交通その他"), vb::Variant(QStringLiteral("駅まで近い"))}});
    kl_02* w = open();
    enterKey(w, chuo(1));
    ui::script::reset();

    // Yes: the values on screen stay, now under the new key, and go there on save.
    ui::script::answer(ui::vbYes);
    enterKey(w, chuo(12));
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_EQ(prompts()[0], QStringLiteral("201中央区12－のデータは存在しません！　このデータを編集しますか？"));
    EXPECT_EQ(ui::script::shown()[0].buttons, ui::vbYesNoCancel | ui::vbQuestion);
    EXPECT_EQ(kelst::State().CurrentSiteKey, chuo(12));
    EXPECT_EQ(w->FieldText(2), QStringLiteral("一"));
    kelst::SaveSiteRecord(0);
    EXPECT_EQ(stored(chuo(12), QStringLiteral("略称")).toText(), QStringLiteral("一"));
    EXPECT_EQ(stored(chuo(12), QStringLiteral("交通その他"), QStringLiteral("サブテーブル")).toText(),
              QStringLiteral("駅まで近い"));

    // No: all but the key is cleared.
    enterKey(w, chuo(1));
    w->ImNumber1[1]->SetValue(3);
    ui::script::answer(ui::vbNo);
    enterKey(w, chuo(13, 2));
    EXPECT_EQ(kelst::State().CurrentSiteKey, chuo(13, 2));
    EXPECT_EQ(w->KeyFields(), chuo(13, 2));
    EXPECT_EQ(w->ImNumber1[1]->Value(), 3);
    EXPECT_EQ(w->FieldText(2), QString());
    EXPECT_EQ(w->FieldText(24), QString());

    // Cancel: the previous key comes back into the key fields and CurrentSiteKey.
    enterKey(w, chuo(1));
    const kelst::SiteKey before = kelst::State().CurrentSiteKey;
    ui::script::answer(ui::vbCancel);
    enterKey(w, Key(201, QStringLiteral("中央区"), QStringLiteral("東"), 0, 9));
    EXPECT_EQ(kelst::State().CurrentSiteKey, before);
    EXPECT_EQ(w->KeyFields(), before);
}

TEST_F(SiteWindowTest, FirstLoadInAMunicipalityCreatesItsFileAndAKeyWithoutSiteNumberLoadsNothing)
{
    kl_02* w = open();
    // No site number: nothing is loaded or created, the incomplete key is kept.
    enterKey(w, Key(202, QStringLiteral("北区"), QString()));
    EXPECT_FALSE(QFile::exists(siteFile(202)));
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(kelst::State().CurrentSiteKey, Key(202, QStringLiteral("北区"), QString()));

    ui::script::answer(ui::vbNo);
    enterKey(w, Key(202, QStringLiteral("北区"), QStringLiteral("A")));
    ASSERT_TRUE(QFile::exists(siteFile(202)));
    EXPECT_EQ(rowCount(202), 0);
    EXPECT_EQ(rowCount(202, QStringLiteral("サブテーブル")), 0);
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_TRUE(prompts()[0].startsWith(QStringLiteral("202北区A－")));
    // The file is stamped in the data file's settings.
    EXPECT_FALSE(ini("kl_202_h.MDB", "Ver", settingsFile()).isEmpty());
}

TEST_F(SiteWindowTest, EnterOnTheLastKeyFieldWithoutAMunicipalityWarns)
{
    kl_02* w = open();
    enterKey(w, Key(0, QString(), QStringLiteral("A")));
    EXPECT_EQ(prompts(), (std::vector<QString>{QStringLiteral("市区町村コードを入力して下さい！")}));
    EXPECT_TRUE(hasFocus(w->ImNumber1[0]));
    EXPECT_EQ(kelst::State().CurrentSiteKey, kelst::SiteKey{});
}

// ---- saving ----

TEST_F(SiteWindowTest, SaveTable)
{
    kl_02* w = open();
    // A cleared window: nothing written, shown or created.
    EXPECT_FALSE(kelst::SaveSiteRecord(0));
    EXPECT_TRUE(prompts().empty());
    EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("*.MDB")}).isEmpty());

    // A site number without a municipality: the message and no file.
    kelst::State().CurrentSiteKey = Key(0, QString(), QStringLiteral("A"));
    EXPECT_FALSE(kelst::SaveSiteRecord(0));
    EXPECT_EQ(prompts(), (std::vector<QString>{QStringLiteral("市区町村コードを入力して下さい！")}));
    EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("*.MDB")}).isEmpty());

    // A new key: the file and both rows; the key comes from CurrentSiteKey, never
    // from what stands in the key fields.
    kelst::State().CurrentSiteKey = Key(201, QStringLiteral("中央区"), QStringLiteral("A"), 1, 2);
    w->SetKeyFields(Key(202, QStringLiteral("北区"), QStringLiteral("Z")));
    w->ImNumber1[1]->SetValue(6);
    w->ImText1[2]->SetText(QStringLiteral("略"));
    w->ImText1[52]->SetText(QStringLiteral("対象地の文"));
    w->SSCheck_T01_3->setCheckState(Qt::Checked);
    w->Chk[4]->setChecked(true);
    w->SetPosition(35.6812345678, 139.7671234567, true);
    EXPECT_TRUE(kelst::SaveSiteRecord(0));
    const kelst::SiteKey key = Key(201, QStringLiteral("中央区"), QStringLiteral("A"), 1, 2);
    EXPECT_EQ(rowCount(201), 1);
    EXPECT_EQ(stored(key, QStringLiteral("標準宅地番号№")).numberValue(), 6);
    EXPECT_EQ(stored(key, QStringLiteral("略称")).toText(), QStringLiteral("略"));
    EXPECT_EQ(stored(key, QStringLiteral("対象その他"), QStringLiteral("サブテーブル")).toText(),
              QStringLiteral("対象地の文"));
    EXPECT_EQ(stored(key, QStringLiteral("確定フラグ")).numberValue(), 1);
    EXPECT_EQ(stored(key, QStringLiteral("幹線道路直線印刷")).numberValue(), 1);
    EXPECT_EQ(stored(key, QStringLiteral("緯度")).numberValue(), 35.6812345678);
    EXPECT_EQ(stored(key, QStringLiteral("入力済")).numberValue(), 0);
    EXPECT_FALSE(QFile::exists(siteFile(202)));

    // Greyed counts as not ticked.
    w->SSCheck_T01_3->setCheckState(Qt::PartiallyChecked);
    EXPECT_TRUE(kelst::SaveSiteRecord(0));
    EXPECT_EQ(stored(key, QStringLiteral("確定フラグ")).numberValue(), 0);
    EXPECT_EQ(rowCount(201), 1);

    // The copy keeps the target's eight identity fields and takes the rest.
    const kelst::SiteKey target = Key(201, QStringLiteral("中央区"), QStringLiteral("B"));
    addSite(target, {{QStringLiteral("略称"), vb::Variant(QStringLiteral("元"))},
                     {QStringLiteral("整理番号"), vb::Variant(8.0)},
                     {QStringLiteral("用途区分№"), vb::Variant(2.0)},
                     {QStringLiteral("用途区分"), vb::Variant(QStringLiteral("商業"))},
                     {QStringLiteral("分科会№"), vb::Variant(3.0)},
                     {QStringLiteral("分科会"), vb::Variant(QStringLiteral("東部"))},
                     {QStringLiteral("担当鑑定士№"), vb::Variant(4.0)},
                     {QStringLiteral("担当鑑定士"), vb::Variant(QStringLiteral("甲"))}});
    w->ImNumber1[4]->SetValue(99);
    w->ImNumber1[5]->SetValue(1);
    w->ImText1[3]->SetText(QStringLiteral("住宅"));
    w->ImNumber1[6]->SetValue(9);
    w->ImText1[4]->SetText(QStringLiteral("西部"));
    w->ImNumber1[7]->SetValue(9);
    w->ImText1[5]->SetText(QStringLiteral("乙"));
    w->ImText1[8]->SetText(QStringLiteral("所有者"));
    kelst::State().CurrentSiteKey = target;
    EXPECT_TRUE(kelst::SaveSiteRecord(-1));
    EXPECT_EQ(stored(target, QStringLiteral("略称")).toText(), QStringLiteral("元"));
    EXPECT_EQ(stored(target, QStringLiteral("整理番号")).numberValue(), 8);
    EXPECT_EQ(stored(target, QStringLiteral("用途区分№")).numberValue(), 2);
    EXPECT_EQ(stored(target, QStringLiteral("用途区分")).toText(), QStringLiteral("商業"));
    EXPECT_EQ(stored(target, QStringLiteral("分科会№")).numberValue(), 3);
    EXPECT_EQ(stored(target, QStringLiteral("分科会")).toText(), QStringLiteral("東部"));
    EXPECT_EQ(stored(target, QStringLiteral("担当鑑定士№")).numberValue(), 4);
    EXPECT_EQ(stored(target, QStringLiteral("担当鑑定士")).toText(), QStringLiteral("甲"));
    EXPECT_EQ(stored(target, QStringLiteral("所有者名")).toText(), QStringLiteral("所有者"));
    EXPECT_EQ(stored(target, QStringLiteral("標準宅地番号№")).numberValue(), 6);
    EXPECT_EQ(stored(target, QStringLiteral("緯度")).numberValue(), 35.6812345678);
    EXPECT_EQ(stored(target, QStringLiteral("対象その他"), QStringLiteral("サブテーブル")).toText(),
              QStringLiteral("対象地の文"));

    // While a bulk import runs nothing is saved.
    kelst::State().SiteBatchImportActive = 1;
    w->ImText1[8]->SetText(QStringLiteral("取込中"));
    EXPECT_FALSE(kelst::SaveSiteRecord(0));
    EXPECT_EQ(stored(target, QStringLiteral("所有者名")).toText(), QStringLiteral("所有者"));
}

TEST_F(SiteWindowTest, AnOverlongTextIsNamedAndNothingIsWritten)
{
    const kelst::SiteKey key = Key(201, QStringLiteral("中央区"), QStringLiteral("A"));
    addSite(key, {{QStringLiteral("所有者名"), vb::Variant(QStringLiteral("前"))}});
    kl_02* w = open();
    enterKey(w, key);
    w->ImText1[8]->SetText(QStringLiteral("後"));
    w->ImText1[9]->SetText(QString(256, u'地'));
    ui::script::reset();
    EXPECT_FALSE(kelst::SaveSiteRecord(0));
    EXPECT_EQ(
        prompts(),
        (std::vector<QString>{QStringLiteral("「近隣地域」の文字数が255文字を超えているため、保存できません。")}));
    EXPECT_EQ(stored(key, QStringLiteral("所有者名")).toText(), QStringLiteral("前"));
    EXPECT_EQ(w->FieldText(8), QStringLiteral("後"));
}

// A save the window refuses (a text longer than its field) never loses the edits:
// moving to another site, stepping to the next one and closing each show the message
// and keep the record, its key and its values on screen.
TEST_F(SiteWindowTest, ARefusedSaveKeepsTheRecordAndTheWindow)
{
    const kelst::SiteKey a = Key(201, QStringLiteral("中央区"), QStringLiteral("A"));
    const kelst::SiteKey b = Key(201, QStringLiteral("中央区"), QStringLiteral("B"));
    addSite(a, {{QStringLiteral("所有者名"), vb::Variant(QStringLiteral("前"))}});
    addSite(b, {{QStringLiteral("所有者名"), vb::Variant(QStringLiteral("別"))}});
    kl_02* w = open();
    enterKey(w, a);
    w->ImText1[8]->SetText(QStringLiteral("後"));
    w->ImText1[9]->SetText(QString(256, u'地'));
    const QString refused = QStringLiteral("「近隣地域」の文字数が255文字を超えているため、保存できません。");

    // Another key typed: the message, the shown key back in the fields, nothing loaded.
    ui::script::reset();
    enterKey(w, b);
    EXPECT_EQ(prompts(), std::vector<QString>{refused});
    EXPECT_EQ(w->KeyFields(), a);
    EXPECT_EQ(kelst::State().CurrentSiteKey, a);
    EXPECT_EQ(w->FieldText(8), QStringLiteral("後"));

    // The next site: the same.
    ui::script::reset();
    w->CSCmdBtn1_Click(2);
    EXPECT_EQ(prompts(), std::vector<QString>{refused});
    EXPECT_EQ(kelst::State().CurrentSiteKey, a);
    EXPECT_EQ(w->FieldText(8), QStringLiteral("後"));

    // Closing (戻る): the window stays.
    ui::script::reset();
    QPointer<kl_02> alive(w);
    w->HandleToolbarCommand(QStringLiteral("ID_戻る"));
    w->close();
    flush();
    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(kl_02::Loaded(), w);
    EXPECT_EQ(prompts(), (std::vector<QString>{refused, refused}));
    EXPECT_EQ(stored(a, QStringLiteral("所有者名")).toText(), QStringLiteral("前"));

    // Shortened, the record saves and the window closes.
    w->ImText1[9]->SetText(QStringLiteral("住宅地"));
    w->close();
    flush();
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(stored(a, QStringLiteral("所有者名")).toText(), QStringLiteral("後"));
}

TEST_F(SiteWindowTest, ADatabaseFailureIsReportedWritesNeitherRowAndKeepsTheValues)
{
    // A site-record file whose サブテーブル is missing: the main row is written
    // first, then the sub row fails.
    schema::DatabaseSchema broken = schema::SiteRecord();
    broken.tables.pop_back();
    jet::DatabasePtr slot;
    schema::CreateDatabaseFromSchema(broken, siteFile(201), slot);
    slot.reset();
    kl_02* w = open();
    const kelst::SiteKey key = Key(201, QStringLiteral("中央区"), QStringLiteral("A"));
    kelst::State().CurrentSiteKey = key;
    w->ImText1[8]->SetText(QStringLiteral("所有者"));
    EXPECT_FALSE(kelst::SaveSiteRecord(0));
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_TRUE(prompts()[0].contains(QStringLiteral("ｴﾗｰ番号：")));
    EXPECT_EQ(rowCount(201), 0);
    EXPECT_EQ(w->FieldText(8), QStringLiteral("所有者"));
    EXPECT_EQ(kelst::State().CurrentSiteKey, key);
}

}  // namespace

}  // namespace kl_02_test
