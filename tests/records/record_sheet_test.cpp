// The record sheets: the layout dispatch, what the landscape and the portrait sheet
// fill differently, the access block's markers, the long location, the value rules
// of the items, the sites that give an empty page or none, and both pages with every
// item filled at the lengths real data has and at the longest stored.

#include "data/schema.h"
#include "longest_values.h"
#include "real_lengths.h"
#include "records_fixture.h"
#include "text_fit.h"

#include "common/app_folder.h"
#include "common/paths.h"
#include "common/settings_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace record_sheet_test {

namespace {

using namespace recordsfixture;

const kelst::SiteKey kSite = Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 12, 3);

Fields fullRecord()
{
    return {
        {QStringLiteral("整理番号"), vb::Variant(17.0)},
        {QStringLiteral("所在地番"), vb::Variant(QStringLiteral("本町一丁目1番2"))},
        {QStringLiteral("住居表示"), vb::Variant(QStringLiteral("本町1-2-3"))},
        {QStringLiteral("所有者名"), vb::Variant(QStringLiteral("山田花子"))},
        {QStringLiteral("地積"), vb::Variant(1234.5)},
        {QStringLiteral("道路幅員"), vb::Variant(6.0)},
        {QStringLiteral("最寄駅"), vb::Variant(QStringLiteral("三宮"))},
        {QStringLiteral("最寄駅m"), vb::Variant(1250.0)},
        {QStringLiteral("最寄駅直線距離m"), vb::Variant(30.0)},
        {QStringLiteral("最寄駅直線印刷"), vb::Variant(1.0)},
        {QStringLiteral("最寄バス停m"), vb::Variant(0.0)},
        {QStringLiteral("幹線道路m"), vb::Variant(999.0)},
        {QStringLiteral("営業種別"), vb::Variant(QStringLiteral("住宅系"))},
        {QStringLiteral("地域の種別"), vb::Variant(QStringLiteral("住宅地域"))},
        {QStringLiteral("指定建ぺい率"), vb::Variant(60.0)},
        {QStringLiteral("指定容積率"), vb::Variant(0.0)},
        {QStringLiteral("標準規模"), vb::Variant(165.0)},
        {QStringLiteral("標準間口"), vb::Variant(0.0)},
        {QStringLiteral("標準奥行"), vb::Variant(20.5)},
        {QStringLiteral("標準高低差区分"), vb::Variant(QStringLiteral("高低差"))},
        {QStringLiteral("標準高低差1"), vb::Variant(1.0)},
        {QStringLiteral("標準高低差2"), vb::Variant(0.0)},
        {QStringLiteral("標準高低差"), vb::Variant(QStringLiteral("高"))},
        {QStringLiteral("対象形状"), vb::Variant(QStringLiteral("   "))},
        {QStringLiteral("対象最有効使用"), vb::Variant(QStringLiteral("戸建住宅地"))},
    };
}

const Fields kSub = {{QStringLiteral("街路その他"), vb::Variant(QStringLiteral("歩道有"))},
                     {QStringLiteral("対象その他特記"), vb::Variant(QStringLiteral("特記あり"))}};

TEST_F(RecordSheetTest, TheLayoutChoosesTheSheetAndZeroPrintsNothing)
{
    addSite(kSite, fullRecord(), true, kSub);
    Caller caller;
    for (const auto& [layout, pagesOut, orientation] :
         std::vector<std::tuple<int, std::size_t, report::Orientation>>{{0, 0, report::Orientation::Portrait},
                                                                        {3, 0, report::Orientation::Portrait},
                                                                        {1, 1, report::Orientation::Landscape},
                                                                        {2, 1, report::Orientation::Portrait}}) {
        SCOPED_TRACE(layout);
        pages.clear();
        caller.layout = layout;
        print(caller, {kSite});
        ASSERT_EQ(pages.size(), pagesOut);
        if (pagesOut) {
            EXPECT_EQ(pages[0].settings.orientation, orientation);
        }
    }
}

TEST_F(RecordSheetTest, TheTwoSheetsDifferWhereTheirLayoutsDo)
{
    addSite(kSite, fullRecord(), true, kSub);
    Caller caller;
    caller.layout = 1;
    print(caller, {kSite});
    caller.layout = 2;
    print(caller, {kSite});
    ASSERT_EQ(pages.size(), 2u);
    const report::RecordedPage& h21 = pages[0];
    const report::RecordedPage& h23 = pages[1];
    // Landscape with the 5 mm shift, portrait without.
    EXPECT_EQ(h21.form.leftOffset(), 500);
    EXPECT_EQ(h21.form.topOffset(), 500);
    EXPECT_EQ(h23.form.leftOffset(), 0);
    EXPECT_EQ(h23.form.topOffset(), 0);
    // 営業 shows a different field; 特記 is the landscape sheet's alone.
    EXPECT_EQ(value(h21, "営業"), QStringLiteral("住宅系"));
    EXPECT_EQ(value(h23, "営業"), QStringLiteral("住宅地域"));
    EXPECT_EQ(value(h21, "特記"), QStringLiteral("特記あり"));
    EXPECT_TRUE(std::none_of(h23.form.items().begin(), h23.form.items().end(),
                             [](const report::Item& i) { return i.name == u"特記"; }));
    // The landscape sheet prints the road distance whatever the flag; the portrait
    // one the straight-line distance the flag asks for.
    EXPECT_EQ(value(h21, "駅距離"), QStringLiteral("1.25 ㎞"));
    EXPECT_EQ(value(h23, "駅距離"), QStringLiteral("至　近"));
    // Everything else alike.
    for (const char* name : {"整理",    "宅地1",    "宅地2",  "宅地3",      "所在",
                             "住居",    "所有",     "地積",   "幅員",       "駅",
                             "建ぺい",  "容積指定", "規模",   "間口",       "奥行",
                             "高低",    "対象形状", "最有効", "街路その他", "都市ガスタイトル",
                             "幹線距離"})
        EXPECT_EQ(value(h21, name), value(h23, name)) << name;
    EXPECT_EQ(value(h21, "整理"), QStringLiteral("17"));
    EXPECT_EQ(value(h21, "宅地1"), QStringLiteral("中央"));
    EXPECT_EQ(value(h21, "宅地2"), QStringLiteral("12"));
    EXPECT_EQ(value(h21, "宅地3"), QStringLiteral(" － 3"));
    EXPECT_EQ(value(h21, "地積"), QStringLiteral("1,234.50"));
    EXPECT_EQ(value(h21, "幅員"), QStringLiteral("6.0"));
    EXPECT_EQ(value(h21, "建ぺい"), QStringLiteral("60"));
    EXPECT_EQ(value(h21, "容積指定"), QString());
    EXPECT_EQ(value(h21, "規模"), QStringLiteral("165"));
    EXPECT_EQ(value(h21, "間口"), QString());  // 0 leaves the form's text
    EXPECT_EQ(value(h21, "奥行"), QStringLiteral("20.5"));
    EXPECT_EQ(value(h21, "高低"), QStringLiteral("高低差 ( 1 m 高)"));
    EXPECT_EQ(value(h21, "対象形状"), QString());  // blanks only: not set
    EXPECT_EQ(value(h21, "幹線距離"), QStringLiteral("999 ｍ"));
    EXPECT_EQ(value(h21, "都市ガスタイトル"), QStringLiteral("都市ガス"));
    EXPECT_EQ(value(h21, "街路その他"), QStringLiteral("歩道有"));
}

TEST_F(RecordSheetTest, TheAccessBlockShowsTheMarkerOfThePrintedDistance)
{
    struct Case {
        const char* label;
        Fields fields;
        const char* item;
        const char* text;
        const char* shown;   // marker made visible ("" none)
        const char* hidden;  // marker hidden
    };
    const Case cases[] = {
        {"station, road 0",
         {{QStringLiteral("最寄駅直線印刷"), vb::Variant(0.0)}, {QStringLiteral("最寄駅m"), vb::Variant(0.0)}},
         "駅距離",
         "",
         "",
         "駅距離道路"},
        {"station, straight 30",
         {{QStringLiteral("最寄駅直線印刷"), vb::Variant(1.0)},
          {QStringLiteral("最寄駅直線距離m"), vb::Variant(30.0)},
          {QStringLiteral("最寄駅m"), vb::Variant(800.0)}},
         "駅距離",
         "至　近",
         "駅距離直線",
         ""},
        {"bus, road 50",
         {{QStringLiteral("最寄バス停m"), vb::Variant(50.0)}},
         "バス停距離",
         "50 ｍ",
         "バス停距離道路",
         ""},
        {"centre, straight 0",
         {{QStringLiteral("圏域中心直線印刷"), vb::Variant(-1.0)}, {QStringLiteral("圏域中心m"), vb::Variant(2000.0)}},
         "圏域距離",
         "",
         "",
         "圏域直線"},
        {"shops, road 1000", {{QStringLiteral("商業中心m"), vb::Variant(1000.0)}}, "商業距離", "1 ㎞", "商業道路", ""},
        // The trunk road's road marker bears the field's name.
        {"trunk road, road 49.9",
         {{QStringLiteral("幹線道路m"), vb::Variant(49.9)}},
         "幹線距離",
         "至　近",
         "幹線道路",
         ""},
    };
    Caller caller;
    caller.layout = 2;
    double n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        pages.clear();
        const kelst::SiteKey key = Key(201, QStringLiteral("中央区"), QStringLiteral("駅"), ++n);
        addSite(key, c.fields);
        print(caller, {key});
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(value(pages[0], c.item), QString::fromUtf8(c.text));
        if (*c.shown) {
            EXPECT_TRUE(item(pages[0], c.shown).visible);
        }
        if (*c.hidden) {
            EXPECT_FALSE(item(pages[0], c.hidden).visible);
        }
        // Markers nobody set keep the form's: hidden.
        int visible = 0;
        for (const char* m : {"駅距離道路", "駅距離直線", "バス停距離道路", "バス停距離直線", "圏域道路", "圏域直線",
                              "商業道路", "商業直線", "幹線道路", "幹線直線"})
            visible += item(pages[0], m).visible ? 1 : 0;
        EXPECT_EQ(visible, *c.shown ? 1 : 0);
    }
}

TEST_F(RecordSheetTest, ALocationOverOneHundredBytesTakesTheNarrowLettering)
{
    const QString fifty(50, QChar(u'町'));
    struct Case {
        QString lot;
        bool narrow;
    };
    const Case cases[] = {
        {fifty, false}, {fifty + u'1', true}, {fifty + u'町', true}, {fifty.left(49) + QStringLiteral("12"), false}};
    Caller caller;
    for (int layout : {1, 2}) {
        caller.layout = layout;
        double n = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << layout << " " << c.lot.toStdString());
            pages.clear();
            const kelst::SiteKey key = Key(201, QStringLiteral("中央区"), QStringLiteral("所"), ++n);
            if (layout == 1) addSite(key, {{QStringLiteral("所在地番"), vb::Variant(c.lot)}});
            print(caller, {key}, 0);
            ASSERT_EQ(pages.size(), 1u);
            const report::Item& location = item(pages[0], "所在");
            EXPECT_EQ(location.value(), c.lot);
            EXPECT_EQ(location.box.font.width == 180, c.narrow);
            if (c.narrow) {
                EXPECT_TRUE(location.box.wrap);
                EXPECT_EQ(location.box.font.height, 300);
            }
        }
    }
}

TEST_F(RecordSheetTest, LocationNameChecksAndTheListAsCaller)
{
    addSite(kSite, {{QStringLiteral("所在地番"), vb::Variant(QStringLiteral("本町1番"))},
                    {QStringLiteral("整理番号"), vb::Variant(4.0)},
                    {QStringLiteral("道路幅員"), vb::Variant(0.0)},
                    {QStringLiteral("道路方位"), vb::Variant(QStringLiteral("駅前"))}});
    const kelst::SiteKey zero = Key(201, QStringLiteral("中央区"), QStringLiteral("零"));
    addSite(zero, {{QStringLiteral("整理番号"), vb::Variant(0.0)},
                   {QStringLiteral("道路方位"), vb::Variant(QStringLiteral("北"))}});
    Caller dialog;
    dialog.checks = {{2, 0}, {3, 1}};
    print(dialog, {kSite, zero}, 0);
    Caller list;
    list.name = QStringLiteral("kl_02_0");
    list.checks.clear();  // the list has no such boxes: both count as ticked
    print(list, {kSite, zero}, 1);
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(value(pages[0], "所在"), QStringLiteral("本町1番"));
    EXPECT_EQ(value(pages[0], "整理"), QString());
    EXPECT_EQ(value(pages[0], "都市ガスタイトル"), QStringLiteral("ガス"));
    EXPECT_EQ(value(pages[0], "幅員"), QStringLiteral("駅前広場"));
    EXPECT_EQ(value(pages[1], "幅員"), QString());
    EXPECT_EQ(value(pages[2], "整理"), QStringLiteral("4"));
    EXPECT_EQ(value(pages[2], "都市ガスタイトル"), QStringLiteral("ガス"));
    EXPECT_EQ(value(pages[3], "整理"), QString());  // 整理番号 0, ticked or not
    // The flag set and the municipality in the prefecture's code master: its name first.
    const QString code = kelst::State().CodeFolder + QStringLiteral("/code_313.MDB");
    {
        auto db = jet::OpenDatabase(code);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        rs->MoveFirst();
        rs->Edit();
        rs->SetValue(QStringLiteral("項目2"), QStringLiteral("東京都中央区"));
        rs->Update();
        rs.reset();
        db->Close();
    }
    pages.clear();
    print(list, {kSite}, 1);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(value(pages[0], "所在"), QStringLiteral("東京都中央区本町1番"));
}

TEST_F(RecordSheetTest, PaperAndZoomAreReadUnderTheCallersName)
{
    addSite(kSite);
    const QString ini = ZkGlobal::AddTrailingBackslash(app::Folder()) + QStringLiteral("Kelst.ini");
    ZkGlobal::WriteIniString(QStringLiteral("PaperSize"), QStringLiteral("kl_02_0"), ini, QStringLiteral("B4"));
    ZkGlobal::WriteIniString(QStringLiteral("PaperScale"), QStringLiteral("kl_02_0"), ini, QStringLiteral("100"));
    Caller list;
    list.name = QStringLiteral("kl_02_0");
    Caller dialog;
    print(list, {kSite});
    print(dialog, {kSite});
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].settings.paper, QStringLiteral("B4"));
    EXPECT_EQ(pages[0].settings.zoom, 122);
    EXPECT_EQ(pages[1].settings.paper, QStringLiteral("A4"));
    EXPECT_EQ(pages[1].settings.zoom, 100);
}

TEST_F(RecordSheetTest, MissingSitesFilesAndFormsGiveEmptyPagesOrNoneAndAreNamed)
{
    addSite(kSite, fullRecord(), false);  // no サブテーブル row
    const kelst::SiteKey absent = Key(201, QStringLiteral("中央区"), QStringLiteral("無い"));
    const kelst::SiteKey noFile = Key(305, QStringLiteral("西区"), QStringLiteral("中央"));
    Caller caller;
    for (int layout : {1, 2}) {
        SCOPED_TRACE(layout);
        pages.clear();
        ui::script::reset();
        caller.layout = layout;
        print(caller, {absent, noFile, kSite, Key(0, QString(), QString())});
        // The absent site an empty sheet, the file-less municipality nothing but its
        // name in a message.
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("西区の標準宅地調書は存在しません！")});
        for (const report::Item& i : pages[0].form.items()) {
            if (i.name != u"都市ガスタイトル" && !i.name.endsWith(u"道路") && !i.name.endsWith(u"直線")) {
                EXPECT_EQ(i.value(), QString()) << i.name.toStdString();
            }
        }
        EXPECT_EQ(value(pages[0], "都市ガスタイトル"), QStringLiteral("都市ガス"));
        // Without a サブテーブル row its texts stay empty; the rest prints.
        EXPECT_EQ(value(pages[1], "街路その他"), QString());
        EXPECT_EQ(value(pages[1], "住居"), QStringLiteral("本町1-2-3"));
        EXPECT_EQ(value(pages[1], "所有"), QStringLiteral("山田花子"));
    }
    // A sheet whose form is missing gives no page, ends the job and names the form.
    QFile::remove(path(QStringLiteral("Cor_V8/Zkkl_02_1.crf")));
    pages.clear();
    ui::script::reset();
    MduPrint_V7::BeginPrint(MduPrint_V7::kPrinter);
    EXPECT_EQ(kl_print::PrintSiteRecordByLayout(caller, kSite.MunicipalityNo, kSite.Municipality, kSite.SiteNumber,
                                                kSite.SiteNumber1, kSite.SiteNumber2, 1, MduPrint_V7::kPrinter),
              kl_print::RecordSheetOutcome::JobEnded);
    EXPECT_TRUE(pages.empty());
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_TRUE(ui::script::prompts()[0].startsWith(QStringLiteral("帳票ファイルがありません。印刷を中止します。")));
}

// Every field the sheets print, with a value of the length real data has (each to be
// printed whole) and how its longest value is made: a text as long as its stored
// width, of the same words; a number of nine digits. A kind the sheet compares (the
// height difference's "高低差") keeps its word in one of the two rows so that the
// numbers it brings are printed too.
struct PrintedText {
    const char16_t* field;
    bool sub;  // サブテーブル
    const char16_t* real;
    bool keepWord = false;
    int layouts = 3;  // 1 the landscape sheet, 2 the portrait one
};
const PrintedText kPrintedTexts[] = {
    {u"近隣地域", false, u"県道那智勝浦熊野線沿いに一般住宅、アパート等が建ち並ぶ住宅地域"},
    {u"道路舗装", false, u"簡易舗装"},
    {u"道路種別", false, u"市町村道"},
    {u"路線名", false, u"県道那智勝浦熊野線"},
    {u"道路系統", false, u"準幹線道路"},
    {u"最寄駅", false, u"紀伊勝浦"},
    {u"最寄バス停", false, u"那智勝浦町役場前"},
    {u"圏域中心", false, u"那智勝浦町役場"},
    {u"商業中心", false, u"紀伊勝浦駅前商店街"},
    {u"幹線道路", false, u"国道４２号"},
    {u"上水道", false, u"公営水道"},
    {u"下水道", false, u"公共下水"},
    {u"都市ガス", false, u"プロパン"},
    {u"公害嫌悪", false, u"国道の騒音"},
    {u"施設名", false, u"那智勝浦町立宇久井小学校"},
    {u"自然的状態", false, u"やや傾斜地"},
    {u"営業種別", false, u"住宅系", false, 1},
    {u"地域の種別", false, u"宅地見込地地域", false, 2},
    {u"土地区画", false, u"やや整然"},
    {u"区域", false, u"市街化調整区域"},
    {u"用途地域", false, u"第一種中高層住居専用地域"},
    {u"防火規制", false, u"準防火地域"},
    {u"標準形状", false, u"ほぼ長方形"},
    {u"標準高低差区分", false, u"高低差"},
    {u"標準高低差", false, u"高"},
    {u"標準接面関係", false, u"準角地（二方路）"},
    {u"標準標準的使用", false, u"低層戸建住宅地"},
    {u"対象高低差区分", false, u"高低差", true},
    {u"対象高低差", false, u"低"},
    {u"対象形状", false, u"やや不整形"},
    {u"対象接面関係", false, u"二方路"},
    {u"対象利用現況", false, u"共同住宅（木造２階建）"},
    {u"対象最有効使用", false, u"低層戸建住宅地"},
    {u"街路その他", true, u"歩道有、北側に幅員４ｍの市道（側道）"},
    {u"交通その他", true, u"ＪＲ紀勢本線紀伊勝浦駅まで徒歩１５分"},
    {u"環境その他", true, u"海岸に近く、潮風の影響を受ける"},
    {u"行政その他", true, u"土砂災害警戒区域（急傾斜地の崩壊）内"},
    {u"標準その他", true, u"北側に幅員４ｍの側道あり"},
    {u"対象その他", true, u"南西側隣地との間に約１．５ｍの高低差あり"},
    {u"対象その他特記", true, u"地積は登記簿による。現況地積とは異なる可能性がある。", false, 1},
};

struct PrintedNumber {
    const char16_t* field;
    double real;
    double longest;
};
constexpr double kNine = 123456789, kNineDecimals = 123456789.12;
const PrintedNumber kPrintedNumbers[] = {
    {u"整理番号", 9999, kNine},
    {u"地積", 12345.67, kNineDecimals},
    {u"道路幅員", 12.5, kNineDecimals},
    {u"最寄駅ｍ", 1250, kNine},
    {u"最寄駅直線距離ｍ", 980, kNine},
    {u"最寄駅直線印刷", 1, 1},
    {u"最寄バス停ｍ", 350, kNine},
    {u"最寄バス停直線距離ｍ", 0, kNine},
    {u"圏域中心ｍ", 12500, kNine},
    {u"圏域中心直線距離ｍ", 11800, kNine},
    {u"圏域中心直線印刷", 1, 1},
    {u"商業中心ｍ", 2350, kNine},
    {u"商業中心直線距離ｍ", 1980, kNine},
    {u"幹線道路ｍ", 45, kNine},
    {u"幹線道路直線距離ｍ", 30, kNine},
    {u"幹線道路直線印刷", 1, 1},
    {u"指定建ぺい率", 60, kNine},
    {u"指定容積率", 200, kNine},
    {u"基準容積率", 160, kNine},
    {u"標準規模", 165.29, kNineDecimals},
    {u"標準間口", 12.5, kNineDecimals},
    {u"標準奥行", 20.75, kNineDecimals},
    {u"標準高低差１", 1.5, kNineDecimals},
    {u"標準高低差２", 0, kNineDecimals},
    {u"対象規模", 1234.56, kNineDecimals},
    {u"対象間口", 15.5, kNineDecimals},
    {u"対象奥行", 32.25, kNineDecimals},
    {u"対象高低差１", 0.5, kNineDecimals},
    {u"対象高低差２", 1.2, kNineDecimals},
};

// A site with every item of both sheets filled, at real lengths or at the longest.
struct EveryItem {
    kelst::SiteKey key;
    QStringList whole;    // what must print whole
    QStringList longest;  // texts that may give way to "…" once their cell is full
    Fields main, sub;
};

EveryItem fillEveryItem(bool longest, const QString& municipality)
{
    using namespace testsupport::real;
    const schema::DatabaseSchema& db = schema::SiteRecord();
    EveryItem out;
    auto text = [&](const QString& table, const QString& field, const QString& real, bool keepWord) {
        if (!longest || keepWord) return real;
        const QString value = testsupport::LongestValue(db, table, field, real);
        out.longest << value;
        return value;
    };
    const QString main = QStringLiteral("主テーブル"), sub = QStringLiteral("サブテーブル");
    out.key =
        Key(201, municipality, text(main, QStringLiteral("標準宅地番号"), kSiteText, false), kSiteFirst, kSiteSecond);
    // The address, its first 40 characters as the house sign, and the owner.
    const QString sign = kAddress.left(40);
    out.main[QStringLiteral("所在地番")] = vb::Variant(text(main, QStringLiteral("所在地番"), kAddress, false));
    out.main[QStringLiteral("住居表示")] = vb::Variant(text(main, QStringLiteral("住居表示"), sign, false));
    out.main[QStringLiteral("所有者名")] = vb::Variant(text(main, QStringLiteral("所有者名"), kName30, false));
    if (!longest) out.whole << kSiteText << kAddress << sign << kName30;
    for (const PrintedText& t : kPrintedTexts) {
        const QString field = QString::fromUtf16(t.field), real = QString::fromUtf16(t.real);
        (t.sub ? out.sub : out.main)[field] = vb::Variant(text(t.sub ? sub : main, field, real, t.keepWord));
    }
    for (const PrintedNumber& n : kPrintedNumbers)
        out.main[QString::fromUtf16(n.field)] = vb::Variant(longest ? n.longest : n.real);
    return out;
}

}  // namespace

// Both sheets with every item filled: once with values of the length real data has
// (an 80-character address, a 30-character owner, a ten-character site text with a
// six-digit sub-number, a long zoning name, figures of their usual size), which print
// whole, and once with every text as long as its stored width and every number of nine
// digits. No text leaves its box or the paper or runs over a rule or another text, none
// is set below the floor; only the longest texts may end in "…", and only once their
// cell has no room for another line; no figure is cut; the lines of one text share one
// lettering.
TEST_F(RecordSheetTest, EveryItemStaysInItsBoxAtRealAndLongestLengths)
{
    using namespace testsupport::real;
    Caller caller;
    for (const bool longest : {false, true}) {
        const EveryItem site = fillEveryItem(longest, longest ? QStringLiteral("北区") : QStringLiteral("中央区"));
        addSite(site.key, site.main, true, site.sub);
        for (int layout : {1, 2}) {
            SCOPED_TRACE(testing::Message() << (longest ? "longest" : "real") << ", layout " << layout);
            pages.clear();
            caller.layout = layout;
            print(caller, {site.key});
            ASSERT_EQ(pages.size(), 1u);
            const testsupport::PageFit fit =
                testsupport::CheckPage(pages[0].form, pages[0].settings,
                                       [&](const QString& t) { return testsupport::HoldsOneOf(t, site.longest); });
            EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
            const QStringList room = testsupport::CutsWithRoomLeft(pages[0].form, fit);
            EXPECT_TRUE(room.isEmpty()) << room.join(u'\n').toStdString();
            for (const testsupport::FittedText& t : fit.texts)
                for (const report::Lettering& l : t.lineFonts)
                    EXPECT_TRUE(l.width == t.lineFonts.front().width && l.height == t.lineFonts.front().height)
                        << "lines of \"" << t.text.left(24).toStdString() << "\" in two letterings";
            EXPECT_TRUE(testsupport::PrintsWhole(fit, QStringLiteral("999999")));
            QStringList whole = site.whole;
            if (!longest)
                for (const PrintedText& t : kPrintedTexts)
                    if (t.layouts & layout) whole << QString::fromUtf16(t.real);
            for (const QString& w : whole) EXPECT_TRUE(testsupport::PrintsWholeText(fit, w)) << w.toStdString();
            if (longest) continue;
            // The site text on a line of its own over its number: "…天満－１２" and "12"
            // are never read as "…天満－１２12".
            const testsupport::FittedText* text = nullptr;
            for (const auto& t : fit.texts)
                if (t.text == kSiteText) text = &t;
            ASSERT_NE(text, nullptr);
            int numbers = 0;
            for (const auto& t : fit.texts) {
                if (t.text != u"12" || std::abs(t.box.top() - text->box.top()) > 700) continue;
                ++numbers;
                for (const QRectF& above : text->lineRects)
                    for (const QRectF& number : t.lineRects) EXPECT_LE(above.bottom(), number.top());
            }
            EXPECT_EQ(numbers, 1);
        }
    }
}

}  // namespace record_sheet_test
