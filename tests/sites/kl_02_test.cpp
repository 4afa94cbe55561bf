// The site-record window as a user meets it: opening and closing, loading, saving
// and clearing a record, renumbering, the Enter order through its fields, the pages,
// the list beside the record, the sheet layout and the depth check.

#include "sites_fixture.h"

#include "common/form_utilities.h"
#include "masters/frmListBox.h"
#include "common/settings_files.h"
#include "data/schema.h"
#include "kit/work_windows.h"
#include "sites/depth_correction.h"
#include "sites/site_list.h"
#include "sites/site_record.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>

#include <sqlite3.h>

namespace kl_02_test {

namespace {

using namespace sitesfixture;

class SiteWindowTest : public SitesTest {
protected:
    static kelst::SiteKey chuo(double n1 = 12, double n2 = 0)
    {
        return Key(201, QStringLiteral("中央区"), QStringLiteral(""), n1, n2);
    }
    static QString ini(const char* section, const char* key, const QString& file)
    {
        return ZkGlobal::ReadIniString(QString::fromUtf8(section), QString::fromUtf8(key), file);
    }
    static std::vector<QString> prompts() { return ui::script::prompts(); }
};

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
    const std::pair<const char*, const char*> commands[] = {
        {"ID_抽出", "kl_02_0"},         {"ID_印刷", "kl_prn_02"},
        {"ID_担当データ読込", "kl_02_rest"}, {"ID_文字列一括置換", "kl_02_Conv"},
        {"ID_標準宅地番号一括登録", "kl_02_IK"}, {"ID_標準宅地調書一覧入力", "kl_02_Hyo"},
        {"ID_Zkヴァロス", "MduZkValos"}};
    for (const auto& [id, window] : commands)
        EXPECT_EQ(w->Tool(QString::fromUtf8(id))->isEnabled(), app::IsWorkWindowAvailable(QString::fromUtf8(window))) << id;
    EXPECT_EQ(w->CSCmdBtn1[0]->isEnabled(), app::IsWorkWindowAvailable(QStringLiteral("kl_02_0")));
    EXPECT_EQ(w->CSCmd_MAP->isEnabled(), app::IsWorkWindowAvailable(QStringLiteral("FrmMapDisp")));
}

TEST_F(SiteWindowTest, OpeningTakesTheMunicipalityLastShownAndClosingStoresItAndSaves)
{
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
    w->ImNumber1[0]->SetValue(305);
    w->ImText1[0]->SetText(QStringLiteral("北区"));
    w->DispList = 1;
    QPointer<kl_02> alive(w);
    w->close();
    flush();
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(kl_02::Loaded(), nullptr);
    EXPECT_EQ(ini("SikuNo", "Path", settingsFile()), QStringLiteral("305"));
    EXPECT_EQ(ini("SikuMei", "Path", settingsFile()), QStringLiteral("北区"));
    EXPECT_EQ(ini("kl_02", "DispList", settingsFile()), QStringLiteral("1"));
    const QString windowPos = appFolder() + QStringLiteral("/WindowPos.ini");
    EXPECT_EQ(ini("Hyoka", "SptPanesWidth:Spt:0", windowPos), QStringLiteral("0"));
    EXPECT_EQ(ini("Hyoka", "ssHyotaku_MaxCols", QString()), QStringLiteral("19"));
    // The record shown was saved under the key it was loaded with.
    EXPECT_EQ(stored(chuo(), QStringLiteral("略称")).toText(), QStringLiteral("新"));
    // The main menu comes back (and, finding no title record, asks for one).
    EXPECT_EQ(prompts().back(), QStringLiteral("表題入力にて、県コードを登録してください。"));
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
    enterKey(w, Key(305, QStringLiteral("北区"), QString()));
    EXPECT_FALSE(QFile::exists(siteFile(305)));
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(kelst::State().CurrentSiteKey, Key(305, QStringLiteral("北区"), QString()));

    ui::script::answer(ui::vbNo);
    enterKey(w, Key(305, QStringLiteral("北区"), QStringLiteral("A")));
    ASSERT_TRUE(QFile::exists(siteFile(305)));
    EXPECT_EQ(rowCount(305), 0);
    EXPECT_EQ(rowCount(305, QStringLiteral("サブテーブル")), 0);
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_TRUE(prompts()[0].startsWith(QStringLiteral("305北区A－")));
    // The file is stamped in the data file's settings.
    EXPECT_FALSE(ini("kl_305_h.MDB", "Ver", settingsFile()).isEmpty());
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
    w->SetKeyFields(Key(999, QStringLiteral("別"), QStringLiteral("Z")));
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
    EXPECT_FALSE(QFile::exists(siteFile(999)));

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

// ---- renumbering ----

TEST_F(SiteWindowTest, RenumberingOrdersByKeyTextsAsTextAndNumbersAsNumbers)
{
    const kelst::SiteKey sites[] = {
        Key(201, QStringLiteral("中央区"), QStringLiteral("2"), 1),
        Key(201, QStringLiteral("中央区"), QStringLiteral("10"), 1),
        Key(201, QStringLiteral("中央区"), QStringLiteral("10"), 9),
        Key(201, QStringLiteral("中央区"), QStringLiteral("10"), 10),
        Key(201, QStringLiteral("中央区"), QStringLiteral("10"), 10, 2),
    };
    for (const auto& k : sites) addSite(k, {{QStringLiteral("整理番号"), vb::Variant(5.0)}});
    kl_02* w = open();
    w->ImNumber1[0]->SetValue(201);
    ui::script::reset();
    EXPECT_TRUE(kelst::RenumberSites());
    EXPECT_EQ(prompts(), (std::vector<QString>{QStringLiteral("全部で、5番まで番号を設定しました。")}));
    // "10" before "2"; 9 before 10 before 10-2.
    const double expected[] = {5, 1, 2, 3, 4};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(stored(sites[i], QStringLiteral("整理番号")).numberValue(), expected[i]) << i;
    // Twice gives the same numbers.
    EXPECT_TRUE(kelst::RenumberSites());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(stored(sites[i], QStringLiteral("整理番号")).numberValue(), expected[i]) << i;
}

TEST_F(SiteWindowTest, RenumberingMessagesForNoMunicipalityNoFileAndNoRows)
{
    kl_02* w = open();
    EXPECT_FALSE(kelst::RenumberSites());
    EXPECT_EQ(prompts(), (std::vector<QString>{QStringLiteral("市区町村コードを入力してください！")}));
    ui::script::reset();
    w->ImNumber1[0]->SetValue(305);
    EXPECT_FALSE(kelst::RenumberSites());
    EXPECT_TRUE(prompts().empty());
    EXPECT_FALSE(QFile::exists(siteFile(305)));
    makeSiteFile(305);
    EXPECT_TRUE(kelst::RenumberSites());
    EXPECT_EQ(prompts(), (std::vector<QString>{QStringLiteral("全部で、番まで番号を設定しました。")}));
}

TEST_F(SiteWindowTest, ARenumberingThatFailsPartWayChangesNoNumber)
{
    for (int i = 1; i <= 4; ++i)
        addSite(Key(201, QStringLiteral("中央区"), QStringLiteral("A"), i),
                {{QStringLiteral("整理番号"), vb::Variant(10.0 * i)}});
    {
        // The file refuses the third number, after two rows have taken theirs.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(siteFile(201).toUtf8().constData(), &raw), SQLITE_OK);
        const char* sql =
            "CREATE TRIGGER refuse BEFORE UPDATE ON \"主テーブル\" WHEN NEW.\"整理番号\" = 3 "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END";
        ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }
    kl_02* w = open();
    w->ImNumber1[0]->SetValue(201);
    ui::script::reset();
    EXPECT_FALSE(kelst::RenumberSites());
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_TRUE(prompts()[0].contains(QStringLiteral("refused"))) << prompts()[0].toStdString();
    EXPECT_TRUE(prompts()[0].contains(QStringLiteral("ｴﾗｰ番号：")));
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(stored(Key(201, QStringLiteral("中央区"), QStringLiteral("A"), i), QStringLiteral("整理番号"))
                      .numberValue(),
                  10.0 * i);
}

TEST_F(SiteWindowTest, MunicipalitiesOfTheDataFileFillTheListBox)
{
    jet::DatabasePtr slot;
    kelst::CreateHeaderDatabase(1, folder() + QStringLiteral("/kl_01.MDB"), slot);
    slot.reset();
    {
        auto db = jet::OpenDatabase(folder() + QStringLiteral("/kl_01.MDB"));
        auto rs = db->OpenRecordset(QStringLiteral("サブテーブル１"), jet::dbOpenTable);
        const std::pair<double, const char16_t*> rows[] = {{201, u"中央区"}, {202, u"北区"}, {0, u"  "},
                                                           {204, u"南区"},   {205, u""},     {123456, u"長い"}};
        for (int r = 0; r < 6; ++r) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("行番号"), vb::Variant(double(r + 1)));
            rs->SetValue(QStringLiteral("市区町村№"), vb::Variant(rows[r].first));
            rs->SetValue(QStringLiteral("市区町村"), vb::Variant(QString::fromUtf16(rows[r].second)));
            rs->Update();
        }
        rs.reset();
        db->Close();
    }
    kl_02* w = open();
    w->kl_01();
    QStringList lines;
    for (int i = 0; i < w->List1->count(); ++i) lines << w->List1->item(i)->text();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("  201|中央区"), QStringLiteral("  202|北区"),
                                  QStringLiteral("  204|南区"), QStringLiteral("23456|長い")}));
    // Without the file the box stays empty.
    QFile::remove(folder() + QStringLiteral("/kl_01.MDB"));
    w->kl_01();
    EXPECT_EQ(w->List1->count(), 0);
}

TEST_F(SiteWindowTest, RenumberCommandClearsTheWindowWithoutSavingTheOldNumberBack)
{
    const kelst::SiteKey a = Key(201, QStringLiteral("中央区"), QStringLiteral("A"));
    const kelst::SiteKey b = Key(201, QStringLiteral("中央区"), QStringLiteral("B"));
    addSite(b, {{QStringLiteral("整理番号"), vb::Variant(1.0)}});
    addSite(a, {{QStringLiteral("整理番号"), vb::Variant(2.0)}});
    ZkGlobal::WriteIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), settingsFile(), QStringLiteral("201"));
    kl_02* w = open();
    enterKey(w, b);
    EXPECT_EQ(w->ImNumber1[4]->Value(), 1);
    ui::script::answer(ui::vbOK);
    w->HandleToolbarCommand(QStringLiteral("ID_整理番号自動割付"));
    EXPECT_EQ(stored(a, QStringLiteral("整理番号")).numberValue(), 1);
    EXPECT_EQ(stored(b, QStringLiteral("整理番号")).numberValue(), 2);
    EXPECT_EQ(kelst::State().CurrentSiteKey, kelst::SiteKey{});
    EXPECT_EQ(w->ImNumber1[4]->Value(), 0);
    EXPECT_EQ(w->CurrentPageIndex, 0);
    // The list beside the record now holds the municipality's sites in their new order.
    EXPECT_EQ(w->ListGrid()->MaxRows(), 2);
    kelst::SaveSiteRecord(0);
    EXPECT_EQ(stored(b, QStringLiteral("整理番号")).numberValue(), 2);
}

// ---- field entry ----

TEST_F(SiteWindowTest, EnterWalksTheFieldsAndSwitchesPages)
{
    kl_02* w = open();
    struct Step {
        bool number;
        int from;
        double value;
        QWidget* next;
        int page;
    };
    const Step steps[] = {
        {true, 5, 0, w->ImText1[3], 0},     {false, 3, 0, w->ImNumber1[6], 0},  {true, 5, 3, w->ImNumber1[6], 0},
        {true, 30, 0, w->ImNumber1[31], 1}, {true, 46, 0, w->ImText1[40], 1},   {false, 40, 0, w->ImNumber1[47], 2},
        {true, 37, 2, w->ImNumber1[38], 2}, {true, 88, 1, w->ImNumber1[88], 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << (s.number ? "N" : "T") << s.from);
        QWidget* from = s.number ? static_cast<QWidget*>(w->ImNumber1[s.from]) : w->ImText1[s.from];
        ZkGlobal::FocusFormControl(w, from);
        if (s.number) w->ImNumber1[s.from]->SetValue(s.value);
        int enter = 13;
        if (s.number) w->ImNumber1_KeyPress(s.from, enter);
        else w->ImText1_KeyPress(s.from, enter);
        QCoreApplication::processEvents();
        EXPECT_TRUE(hasFocus(s.next));
        EXPECT_EQ(w->CurrentPageIndex, s.page);
    }
}

TEST_F(SiteWindowTest, ATypedCodeIsLookedUpInItsMaster)
{
    masterfixtures::MakeNumberMaster(kelst::State().MasterFolder + QStringLiteral("/mst1_017.MDB"),
                                     {{12, QStringLiteral("公営水道")}});
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_513.MDB"), 5,
                                   {{1, 7, QStringLiteral("東部ブロック")}});
    kl_02* w = open();
    struct Case {
        int number;
        double typed;
        int name;
        const char16_t* expected;
    };
    const Case cases[] = {
        {31, 12, 26, u"公営水道"},   // 上水道№, number master 017
        {31, 13, 26, u""},           // a code the master does not hold empties the name
        {6, 7, 4, u"東部ブロック"},  // 分科会№, the block code master by code
        {19, 3, 19, u""},            // 最寄駅№: mst1_011 is missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        w->ImText1[c.name]->SetText(QStringLiteral("前の名前"));
        ZkGlobal::FocusFormControl(w, w->ImNumber1[c.number]);
        QCoreApplication::processEvents();
        EXPECT_EQ(w->CurrentFieldIndex, c.number);
        w->ImNumber1[c.number]->SetValue(c.typed);
        int enter = 13;
        w->ImNumber1_KeyPress(c.number, enter);
        EXPECT_EQ(w->FieldText(c.name), QString::fromUtf16(c.expected));
    }
    // The list gone while the field keeps the focus (back from another window, a
    // click into the record list): a changed code still brings its name.
    w->ImText1[4]->SetText(QStringLiteral("前の名前"));
    w->ImNumber1[6]->SetValue(0);
    ZkGlobal::FocusFormControl(w, w->ImNumber1[6]);
    QCoreApplication::processEvents();
    w->HidePickList();
    ASSERT_EQ(w->CurrentFieldIndex, -1);
    w->ImNumber1[6]->SetValue(7);
    {
        int enter = 13;
        w->ImNumber1_KeyPress(6, enter);
    }
    EXPECT_EQ(w->FieldText(4), QStringLiteral("東部ブロック"));
    // The same value as on entry: nothing is looked up.
    w->ImText1[26]->SetText(QStringLiteral("手入力"));
    ZkGlobal::FocusFormControl(w, w->ImNumber1[31]);
    QCoreApplication::processEvents();
    int enter = 13;
    w->ImNumber1_KeyPress(31, enter);
    EXPECT_EQ(w->FieldText(26), QStringLiteral("手入力"));
}

TEST_F(SiteWindowTest, AMandatoryCodeAtZeroKeepsTheFocusAndItsValueOnEntry)
{
    kl_02* w = open();
    w->ImNumber1[5]->SetBackColor(controls::NumberField::kRequiredColor);
    w->ImNumber1[5]->SetValue(4);
    ZkGlobal::FocusFormControl(w, w->ImNumber1[5]);
    QCoreApplication::processEvents();
    w->ImNumber1[5]->SetValue(0);
    int enter = 13;
    w->ImNumber1_KeyPress(5, enter);
    EXPECT_EQ(prompts(), (std::vector<QString>{QStringLiteral("用途区分コードを入力して下さい！")}));
    EXPECT_EQ(w->ImNumber1[5]->Value(), 4);
    EXPECT_TRUE(hasFocus(w->ImNumber1[5]));
}

TEST_F(SiteWindowTest, MapPlaceNeedsAKeyAndAPositionOrAnAddress)
{
    kl_02* w = open();
    app::RegisterWorkWindow(QStringLiteral("FrmMapDisp"), [] {});
    QAction* map = w->Tool(QStringLiteral("ID_地図表示"));
    w->SetPosition(34.7, 135.5, false);
    EXPECT_FALSE(w->HasMapPlace());  // no key
    w->ImNumber1[0]->SetValue(201);
    EXPECT_TRUE(w->HasMapPlace());
    EXPECT_TRUE(map->isEnabled());
    w->ImNumber1[87]->SetValue(0);
    EXPECT_FALSE(w->HasMapPlace());
    EXPECT_FALSE(map->isEnabled());
    w->ImText1[7]->SetText(QStringLiteral("一丁目1番"));
    EXPECT_TRUE(map->isEnabled());
    w->ImText1[7]->SetText(QString());
    w->ImText1[6]->SetText(QStringLiteral("1番地"));
    EXPECT_TRUE(map->isEnabled());
    app::UnregisterWorkWindow(QStringLiteral("FrmMapDisp"));
    w->ImText1[6]->SetText(QStringLiteral("2番地"));
    EXPECT_FALSE(map->isEnabled());
}

TEST_F(SiteWindowTest, TheWebMapServiceGetsNoTextForACoordinateOfZero)
{
    QStringList handed;
    app::RegisterWorkWindow(QStringLiteral("MduZkValos"),
                            [&](QString login, QString password, QString latitude, QString longitude, QString address) {
                                handed = {login, password, latitude, longitude, address};
                            });
    kl_02* w = open();
    EXPECT_TRUE(w->Tool(QStringLiteral("ID_Zkヴァロス"))->isEnabled());
    w->SetPosition(34.7, 0, false);
    w->HandleToolbarCommand(QStringLiteral("ID_Zkヴァロス"));
    app::UnregisterWorkWindow(QStringLiteral("MduZkValos"));
    EXPECT_EQ(handed, (QStringList{QString(), QString(), QStringLiteral("34.7000000000"), QString(), QString()}));
}

TEST_F(SiteWindowTest, PositionClearAsksFirst)
{
    kl_02* w = open();
    w->ImNumber1[0]->SetValue(201);
    w->SetPosition(35.6, 0, true);
    ui::script::answer(ui::vbCancel);
    w->CSCmdBtn1_Click(4);
    EXPECT_EQ(w->Latitude(), 35.6);
    ui::script::answer(ui::vbOK);
    w->CSCmdBtn1_Click(4);
    EXPECT_EQ(prompts().back(), QStringLiteral("位置情報をクリアします。\r\nよろしいですか？"));
    EXPECT_EQ(w->Latitude(), 0);
    EXPECT_FALSE(w->PositionConfirmed());
    ui::script::reset();
    w->CSCmdBtn1_Click(4);  // nothing to clear
    EXPECT_TRUE(prompts().empty());
}

// ---- pages, layout and depth check ----

TEST_F(SiteWindowTest, ATabScrollsItsPageToTheTopAndMarksItself)
{
    kl_02* w = open();
    w->SelectPage(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->SSScroll1->verticalScrollBar()->value(), w->SSPanelTab[0]->height() + w->SSPanelTab[1]->height());
    EXPECT_EQ(w->TabBackColor(2), 0x0016B5EFu);
    EXPECT_EQ(w->TabBackColor(0), 0x00E0E0E0u);
    EXPECT_TRUE(w->TabTitle[2]->font().bold());
    EXPECT_FALSE(w->TabTitle[0]->font().bold());
    w->TabTitle[1]->click();
    EXPECT_EQ(w->CurrentPageIndex, 1);
    EXPECT_EQ(w->SSScroll1->verticalScrollBar()->value(), w->SSPanelTab[0]->height());
    w->SSPanelTabTitle[0]->click();
    EXPECT_EQ(w->SSScroll1->verticalScrollBar()->value(), 0);
}

TEST_F(SiteWindowTest, SheetLayoutSizesTheLongTexts)
{
    kl_02* w = open();
    w->Opt[0]->click();
    EXPECT_EQ(w->Youshiki(), 1);
    EXPECT_EQ(w->ImText1[9]->size(), QSize(3735 / 15, 855 / 15));
    EXPECT_EQ(w->ImText1[39]->size(), QSize(4815 / 15, 675 / 15));
    w->Opt[1]->click();
    EXPECT_EQ(w->ImText1[9]->size(), QSize(8115 / 15, 465 / 15));
    w->SelectSheetLayout(1);
    kelst::ClearSiteEntryForm(0);
    EXPECT_EQ(w->Youshiki(), 2);
    EXPECT_EQ(kl_02::YOUSHIKI_H21(), 1);
    EXPECT_EQ(kl_02::YOUSHIKI_H23(), 2);
}

TEST_F(SiteWindowTest, DepthCheckMarksTheCellAsClassAndDepthChange)
{
    kl_02* w = open();
    w->ImText1[60]->SetText(QStringLiteral("繁華街地区"));
    w->ImNumber1[50]->SetValue(30);
    grid::SpreadGrid* g = w->fpSpread1;
    auto back = [g](int c, int r) {
        g->SetCol(c);
        g->SetRow(r);
        return g->BackColor();
    };
    EXPECT_EQ(back(4, 11), sites::depth::kMarkColor);
    EXPECT_TRUE(w->OkuyukiPanel->isVisibleTo(w));
    EXPECT_EQ(w->KazeiYouto->text(), QStringLiteral("課税用途：繁華街地区"));
    // The class changes: the mark moves, the old cell rests again.
    w->ImText1[60]->SetText(QStringLiteral("中小工場地区"));
    EXPECT_EQ(back(7, 11), sites::depth::kMarkColor);
    EXPECT_EQ(back(4, 11), sites::depth::kWhite);
    EXPECT_EQ(back(7, 12), sites::depth::kBandColor);
    EXPECT_FALSE(w->OkuyukiPanel->isVisibleTo(w));
    EXPECT_EQ(g->OperationMode(), grid::kModeNormal);
    // No class: the depth row is highlighted and its header cell coloured.
    w->ImText1[60]->SetText(QString());
    w->ImNumber1[50]->SetValue(20);
    EXPECT_EQ(g->OperationMode(), grid::kModeRowHighlight);
    EXPECT_EQ(g->ActiveRow(), 9);
    EXPECT_EQ(back(0, 9), sites::depth::kMarkColor);
    EXPECT_FALSE(w->OkuyukiPanel->isVisibleTo(w));
    EXPECT_EQ(w->KazeiYouto->text(), QStringLiteral("課税用途："));
}

// ---- the list beside the record ----

class SiteListTest : public SiteWindowTest {
protected:
    void SetUp() override
    {
        SiteWindowTest::SetUp();
        for (int i = 1; i <= 4; ++i)
            addSite(Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), i),
                    {{QStringLiteral("整理番号"), vb::Variant(double(5 - i))},
                     {QStringLiteral("略称"), vb::Variant(QStringLiteral("第%1").arg(i))}});
        addSite(Key(305, QStringLiteral("北区"), QStringLiteral("北"), 1));
    }
    static QString cell(grid::SpreadGrid* g, int col, int row)
    {
        vb::Variant v;
        g->GetText(col, row, v);
        return v.isEmpty() || v.isNull() ? QString() : v.toText();
    }
};

TEST_F(SiteListTest, RebuildingListsTheMunicipalityAndSelectsTheSiteShown)
{
    kl_02* w = open();
    enterKey(w, Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 2));
    w->ZpfSearchReDisp(-1, QString());
    grid::SpreadGrid* g = w->ListGrid();
    ASSERT_EQ(g->MaxRows(), 4);
    // In 整理番号 order.
    EXPECT_EQ(cell(g, sites::kListSiteNumber1, 1), QStringLiteral("4"));
    EXPECT_EQ(cell(g, sites::kListShortName, 1), QStringLiteral("第4"));
    EXPECT_EQ(cell(g, sites::kListMunicipalityNo, 1), QStringLiteral("201"));
    EXPECT_EQ(g->ActiveRow(), 3);
    EXPECT_EQ(kelst::State().CurrentSiteKey, Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 2));
    // The pane opened at its default width.
    EXPECT_TRUE(w->PanLeft->isVisibleTo(w));
    EXPECT_NEAR(w->ListPaneWidthTwips(), 4000, 15);
    EXPECT_TRUE(w->Tool(QStringLiteral("ID_一覧非表示"))->isVisible());
    EXPECT_FALSE(w->Tool(QStringLiteral("ID_一覧表示"))->isVisible());

    // Stepping: next from row 3 loads row 4; next on the last row says so.
    w->ImText1[8]->SetText(QStringLiteral("三の所有者"));
    w->CSCmdBtn1_Click(2);
    EXPECT_EQ(g->ActiveRow(), 4);
    EXPECT_EQ(w->FieldText(2), QStringLiteral("第1"));
    EXPECT_EQ(
        stored(Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 2), QStringLiteral("所有者名")).toText(),
        QStringLiteral("三の所有者"));
    ui::script::reset();
    w->CSCmdBtn1_Click(2);
    EXPECT_EQ(prompts(), (std::vector<QString>{QStringLiteral("最後のデータです。")}));
    EXPECT_EQ(g->ActiveRow(), 4);
    for (int i = 0; i < 3; ++i) w->HandleToolbarCommand(QStringLiteral("ID_前の宅地"));
    EXPECT_EQ(g->ActiveRow(), 1);
    EXPECT_EQ(w->FieldText(2), QStringLiteral("第4"));
    ui::script::reset();
    w->CSCmdBtn1_Click(1);
    EXPECT_EQ(prompts(), (std::vector<QString>{QStringLiteral("最初のデータです。")}));

    // A click on another row saves the shown record and loads the row's site.
    w->ImText1[8]->SetText(QStringLiteral("四の所有者"));
    ASSERT_TRUE(g->userMoveTo(2, 2));
    EXPECT_EQ(w->FieldText(2), QStringLiteral("第3"));
    EXPECT_EQ(
        stored(Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 4), QStringLiteral("所有者名")).toText(),
        QStringLiteral("四の所有者"));
}

TEST_F(SiteListTest, RebuildWithoutTheShownSiteLoadsTheFirstRowOnlyWhenSaving)
{
    kl_02* w = open();
    w->ImNumber1[0]->SetValue(201);
    w->ZpfSearchReDisp(0, QString());
    EXPECT_EQ(w->ListGrid()->MaxRows(), 4);
    EXPECT_EQ(kelst::State().CurrentSiteKey, kelst::SiteKey{});
    w->ZpfSearchReDisp(-1, QString());
    EXPECT_EQ(kelst::State().CurrentSiteKey, Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 4));
    // Municipality 0 leaves the list as it was.
    w->ImNumber1[0]->SetValue(0);
    w->ZpfSearchReDisp(0, QString());
    EXPECT_EQ(w->ListGrid()->MaxRows(), 4);
    // A municipality without a file: the warning, the rows stay.
    w->ImNumber1[0]->SetValue(777);
    ui::script::reset();
    w->ZpfSearchReDisp(0, QString());
    EXPECT_EQ(prompts(), (std::vector<QString>{QStringLiteral("データが存在しません！")}));
    EXPECT_EQ(w->ListGrid()->MaxRows(), 4);
}

TEST_F(SiteListTest, PaneWidthFromTheSavedSettingAndTheListTools)
{
    ZkGlobal::WriteIniString(QStringLiteral("Hyoka"), QStringLiteral("SptPanesWidth:Spt:0"),
                             appFolder() + QStringLiteral("/WindowPos.ini"), QStringLiteral("3000"));
    kl_02* w = open();
    w->ImNumber1[0]->SetValue(201);
    w->ZpfSearchReDisp(0, QString());
    EXPECT_NEAR(w->ListPaneWidthTwips(), 3000, 15);
    w->HandleToolbarCommand(QStringLiteral("ID_一覧非表示"));
    EXPECT_EQ(w->DispList, 1);
    EXPECT_EQ(w->ListPaneWidthTwips(), 0);
    EXPECT_TRUE(w->Tool(QStringLiteral("ID_一覧表示"))->isVisible());
    EXPECT_FALSE(w->Tool(QStringLiteral("ID_一覧非表示"))->isVisible());
    w->HandleToolbarCommand(QStringLiteral("ID_一覧表示"));
    EXPECT_EQ(w->DispList, 0);
    EXPECT_NEAR(w->ListPaneWidthTwips(), 3000, 15);
    // 一覧開放 empties the list and closes the pane; both tools go.
    w->PanSearchDisp_Click(3);
    EXPECT_EQ(w->ListGrid()->MaxRows(), 0);
    EXPECT_FALSE(w->PanLeft->isVisibleTo(w));
    EXPECT_FALSE(w->Tool(QStringLiteral("ID_一覧表示"))->isVisible());
    EXPECT_FALSE(w->Tool(QStringLiteral("ID_一覧非表示"))->isVisible());
}

TEST_F(SiteListTest, AListShownClosedStaysClosedWhenDispListIsOne)
{
    ZkGlobal::WriteIniString(QStringLiteral("kl_02"), QStringLiteral("DispList"), settingsFile(), QStringLiteral("1"));
    kl_02* w = open();
    w->ImNumber1[0]->SetValue(201);
    w->ZpfSearchReDisp(0, QString());
    EXPECT_EQ(w->ListGrid()->MaxRows(), 4);
    EXPECT_EQ(w->ListPaneWidthTwips(), 0);
    EXPECT_TRUE(w->Tool(QStringLiteral("ID_一覧表示"))->isVisible());
    EXPECT_FALSE(w->Tool(QStringLiteral("ID_一覧非表示"))->isVisible());
}

TEST_F(SiteListTest, EveryCommandSavesTheShownRecordFirst)
{
    kl_02* w = open();
    const kelst::SiteKey key = Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 1);
    enterKey(w, key);
    w->ImText1[8]->SetText(QStringLiteral("保存前"));
    ui::script::answer(ui::vbCancel);
    w->HandleToolbarCommand(QStringLiteral("ID_画面クリア"));
    EXPECT_EQ(stored(key, QStringLiteral("所有者名")).toText(), QStringLiteral("保存前"));
    EXPECT_EQ(kelst::State().CurrentSiteKey, key);  // Cancel: nothing else
    ui::script::answer(ui::vbOK);
    w->HandleToolbarCommand(QStringLiteral("ID_画面クリア"));
    EXPECT_EQ(kelst::State().CurrentSiteKey, kelst::SiteKey{});
    EXPECT_EQ(w->FieldText(8), QString());
    EXPECT_TRUE(hasFocus(w->ImNumber1[0]));
}

TEST_F(SiteWindowTest, AMinusIsRefusedWhereAFieldCannotBeNegative)
{
    kl_02* w = open();
    struct Case {
        int field;
        const char* typed;
        bool accepted;
    } cases[] = {
        {4, "-001", false},   // 整理番号
        {4, "001", true},     //
        {9, "-12.5", false},  // 地積
        {10, "-3", false},    // 道路方位№
        {11, "-4.0", false},  // 道路幅員
        {42, "-60", false},   // 指定建ぺい率
        {52, "-1.5", true},   // 標準高低差1: a site below the road
        {62, "-0.5", true},   // 対象高低差1
    };
    for (const Case& c : cases)
        EXPECT_EQ(w->ImNumber1[c.field]->AcceptsTyped(QString::fromUtf8(c.typed)), c.accepted)
            << c.field << " " << c.typed;
    // Typed at the keyboard, the minus does not get in.
    controls::NumberField* order = w->ImNumber1[4];
    ZkGlobal::FocusFormControl(w, order);
    QCoreApplication::processEvents();
    for (QChar ch : QStringLiteral("-001")) {
        const int key = ch == u'-' ? Qt::Key_Minus : Qt::Key_0 + ch.digitValue();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(order, &press);
    }
    EXPECT_EQ(order->Value(), 1);
}

}  // namespace

namespace {

void typeDigits(QWidget* field, const QString& digits)
{
    for (QChar ch : digits) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + ch.digitValue(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + ch.digitValue(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &release);
    }
}

void pressKey(QWidget* field, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(field, &release);
}

TEST_F(SiteWindowTest, ACodeLeftWithoutEnterBringsItsName)
{
    masterfixtures::MakeNumberMaster(kelst::State().MasterFolder + QStringLiteral("/mst1_017.MDB"),
                                     {{12, QStringLiteral("公営水道")}});
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_513.MDB"), 5,
                                   {{1, 7, QStringLiteral("東部ブロック")}});
    kl_02* w = open();
    struct Case {
        const char* how;
        int number;
        const char* typed;  // "" keeps the code the field was entered with
        int name;
        const char16_t* expected;
    } cases[] = {
        {"tab", 6, "7", 4, u"東部ブロック"},  // 分科会№, a code master
        {"click", 31, "12", 26, u"公営水道"}, // 上水道№, a number master
        {"tab", 0, "202", 0, u"北区"},        // 市区町村№
        {"click", 6, "8", 4, u""},            // a code the master does not hold
        {"tab", 31, "", 26, u"前の名前"},      // unchanged: the name stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.how << " " << c.number << " " << c.typed);
        controls::NumberField* field = w->ImNumber1[c.number];
        w->ImText1[c.name]->SetText(QStringLiteral("前の名前"));
        ZkGlobal::FocusFormControl(w, field);
        QCoreApplication::processEvents();  // the entry selects the field's text
        ASSERT_TRUE(hasFocus(field));
        typeDigits(field, QString::fromUtf8(c.typed));
        if (QByteArray(c.how) == "tab") {
            pressKey(field, Qt::Key_Tab);
        } else {
            w->ImText1[2]->setFocus(Qt::MouseFocusReason);  // what a click into 略称 does
        }
        ASSERT_FALSE(hasFocus(field));
        EXPECT_EQ(w->FieldText(c.name), QString::fromUtf16(c.expected));
        EXPECT_FALSE(w->ListBox()->isVisible());
    }
    // A code typed and the 保存 button (which takes no focus) pressed at once: the
    // record is saved with the code's name.
    enterKey(w, Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 1));
    ZkGlobal::FocusFormControl(w, w->ImNumber1[6]);
    QCoreApplication::processEvents();
    typeDigits(w->ImNumber1[6], QStringLiteral("7"));
    w->CSCmdBtn1[3]->click();
    EXPECT_EQ(w->FieldText(4), QStringLiteral("東部ブロック"));
    EXPECT_EQ(stored(Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 1), QStringLiteral("分科会")).toText(),
              QStringLiteral("東部ブロック"));
}

TEST_F(SiteListTest, TheListPaneCaptionsStayWholeInANarrowPane)
{
    kl_02* w = open();
    w->ImNumber1[0]->SetValue(201);
    w->ZpfSearchReDisp(0, QString());
    ASSERT_TRUE(w->PanLeft->isVisibleTo(w));
    for (int width : {165, 190, 215, 266, 330}) {
        SCOPED_TRACE(width);
        w->Spt->setSizes({width, w->Spt->width() - width});
        QCoreApplication::processEvents();
        ASSERT_EQ(w->PanLeft->width(), width);
        const QRect grid = w->ListGrid()->geometry();
        std::vector<QRect> placed;
        for (int i = 1; i <= 3; ++i) {
            QLabel* panel = w->PanSearchDisp[i];
            const QRect at = panel->geometry();
            EXPECT_GE(at.width(), panel->sizeHint().width()) << i;
            EXPECT_GE(at.left(), 0) << i;
            EXPECT_LE(at.right(), w->PanLeft->width() - 1) << i;
            EXPECT_LT(at.bottom(), grid.top()) << i;
            for (const QRect& other : placed) EXPECT_FALSE(at.intersects(other)) << i;
            placed.push_back(at);
        }
    }
}

TEST_F(SiteListTest, TheListFollowsSavesAndASwitchOfMunicipality)
{
    addSite(Key(202, QStringLiteral("北区"), QStringLiteral("北"), 1));
    addSite(Key(202, QStringLiteral("北区"), QStringLiteral("北"), 2));
    kl_02* w = open();
    enterKey(w, Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 2));
    w->ZpfSearchReDisp(-1, QString());
    grid::SpreadGrid* g = w->ListGrid();
    ASSERT_EQ(g->MaxRows(), 4);
    ASSERT_EQ(g->ActiveRow(), 3);
    g->SetText(sites::kListMark, 1, vb::Variant(QStringLiteral("1")));  // a tick the user set

    // 保存: the row shows the saved value; the tick stays with its site.
    w->ImText1[2]->SetText(QStringLiteral("二を保存"));
    w->CSCmdBtn1_Click(3);
    EXPECT_EQ(cell(g, sites::kListShortName, 3), QStringLiteral("二を保存"));
    EXPECT_EQ(g->ActiveRow(), 3);
    EXPECT_EQ(cell(g, sites::kListMark, 1), QStringLiteral("1"));

    // A click on another row saves the site left: its row shows that at once.
    w->ImText1[2]->SetText(QStringLiteral("二を離れる"));
    ASSERT_TRUE(g->userMoveTo(2, 4));
    EXPECT_EQ(w->FieldText(2), QStringLiteral("第1"));
    EXPECT_EQ(cell(g, sites::kListShortName, 3), QStringLiteral("二を離れる"));
    EXPECT_EQ(g->ActiveRow(), 4);

    // A saved 整理番号 moves its site up the list; the site then loaded keeps the
    // active row, wherever it now stands.
    w->ImNumber1[4]->SetValue(0);  // site 1 (row 4) now comes first
    g->userMoveTo(2, 3);            // to site 2, which moves down to row 4
    EXPECT_EQ(kelst::State().CurrentSiteKey, Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 2));
    EXPECT_EQ(cell(g, sites::kListSiteNumber1, 1), QStringLiteral("1"));
    EXPECT_EQ(cell(g, sites::kListSiteNumber1, 4), QStringLiteral("2"));
    EXPECT_EQ(g->ActiveRow(), 4);

    // Enter on the last key field of a new key: the site left shows as saved.
    w->ImText1[2]->SetText(QStringLiteral("二をEnterで離れる"));
    enterKey(w, Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 3));
    EXPECT_EQ(w->FieldText(2), QStringLiteral("第3"));
    EXPECT_EQ(cell(g, sites::kListShortName, 4), QStringLiteral("二をEnterで離れる"));
    EXPECT_EQ(cell(g, sites::kListSiteNumber1, g->ActiveRow()), QStringLiteral("3"));

    // Another municipality typed and left: the list holds its sites, none loaded.
    ZkGlobal::FocusFormControl(w, w->ImNumber1[0]);
    QCoreApplication::processEvents();
    typeDigits(w->ImNumber1[0], QStringLiteral("202"));
    pressKey(w->ImNumber1[0], Qt::Key_Tab);
    ASSERT_EQ(w->FieldText(0), QStringLiteral("北区"));
    ASSERT_EQ(g->MaxRows(), 2);
    EXPECT_EQ(cell(g, sites::kListMunicipalityNo, 1), QStringLiteral("202"));
    EXPECT_EQ(cell(g, sites::kListSiteNumber, 2), QStringLiteral("北"));
    EXPECT_EQ(kelst::State().CurrentSiteKey, Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 3));
    EXPECT_TRUE(w->PanLeft->isVisibleTo(w));

    // Released by 一覧開放, the list stays empty through saves.
    w->PanSearchDisp_Click(3);
    w->CSCmdBtn1_Click(3);
    EXPECT_EQ(g->MaxRows(), 0);
    EXPECT_FALSE(w->PanLeft->isVisibleTo(w));
}

}  // namespace

}  // namespace kl_02_test
