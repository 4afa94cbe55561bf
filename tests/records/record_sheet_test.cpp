// The record sheets: the layout dispatch, what the landscape and the portrait sheet
// fill differently, the access block's markers, the long location, the value rules
// of the items, and the sites that give an empty page or none.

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

}  // namespace

// Both sheets with long values of real length (a 20-byte site number with both
// numbers in the header, a 28-character address, a long owner and zoning, 9-digit
// figures) and with the site number, address, owner and house number as long as their
// stored width. No text leaves its box or the paper or runs over another, none below
// the floor; only the longest values may end in "…".
TEST_F(RecordSheetTest, TheLongestValuesStayInTheirBoxes)
{
    const QString number = QStringLiteral("那智勝浦町天満－１２");
    const QString location = QStringLiteral("那智勝浦町大字天満字下地蔵ケ谷１２３４番地の５６ほか３筆");
    const QString owner = QStringLiteral("株式会社那智勝浦不動産管理組合");
    const schema::DatabaseSchema& db = schema::SiteRecord();
    const QString table = QStringLiteral("主テーブル");
    const QStringList longest{
        testsupport::LongestValue(db, table, QStringLiteral("標準宅地番号"), number),
        testsupport::LongestValue(db, table, QStringLiteral("所在地番"), location),
        testsupport::LongestValue(db, table, QStringLiteral("所有者名"), owner),
        testsupport::LongestValue(db, table, QStringLiteral("住居表示"), QStringLiteral("天満一丁目２番３号"))};
    const kelst::SiteKey key = Key(201, QStringLiteral("中央区"), number, 99, 999999);
    const kelst::SiteKey longKey = Key(201, QStringLiteral("中央区"), longest[0], 99, 999999);
    Fields fields = fullRecord();
    fields[QStringLiteral("整理番号")] = vb::Variant(9999.0);
    fields[QStringLiteral("所在地番")] = vb::Variant(location);
    fields[QStringLiteral("所有者名")] = vb::Variant(owner);
    fields[QStringLiteral("地積")] = vb::Variant(123456789.12);
    fields[QStringLiteral("用途地域")] = vb::Variant(QStringLiteral("第一種中高層住居専用地域"));
    fields[QStringLiteral("最寄駅")] = vb::Variant(QStringLiteral("紀伊勝浦駅前停留所"));
    addSite(key, fields, true, kSub);
    fields[QStringLiteral("所在地番")] = vb::Variant(longest[1]);
    fields[QStringLiteral("所有者名")] = vb::Variant(longest[2]);
    fields[QStringLiteral("住居表示")] = vb::Variant(longest[3]);
    addSite(longKey, fields, true, kSub);
    Caller caller;
    for (int layout : {1, 2})
        for (const kelst::SiteKey& k : {key, longKey}) {
            SCOPED_TRACE(layout);
            SCOPED_TRACE(k.SiteNumber.size());
            pages.clear();
            caller.layout = layout;
            print(caller, {k});
            ASSERT_EQ(pages.size(), 1u);
            const testsupport::PageFit fit =
                testsupport::CheckPage(pages[0].form, pages[0].settings,
                                       [&](const QString& t) { return testsupport::HoldsOneOf(t, longest); });
            EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
            const QStringList room = testsupport::CutsWithRoomLeft(pages[0].form, fit);
            EXPECT_TRUE(room.isEmpty()) << room.join(u'\n').toStdString();
        }
}

// At the lengths real data has, on both sheets: a site text of 10 characters with a
// six-digit sub-number, an owner of 30 characters and an address sign of 40 print whole,
// the site text on the lines of the head's frame where one line does not hold it, and
// nothing ends in "…" while its cell has room.
TEST_F(RecordSheetTest, RealLengthsPrintWhole)
{
    using namespace testsupport::real;
    const kelst::SiteKey key = Key(201, QStringLiteral("中央区"), kSiteText, kSiteFirst, kSiteSecond);
    const QString sign = kAddress.left(40);
    Fields fields = fullRecord();
    fields[QStringLiteral("所在地番")] = vb::Variant(kAddress);
    fields[QStringLiteral("所有者名")] = vb::Variant(kName30);
    fields[QStringLiteral("住居表示")] = vb::Variant(sign);
    addSite(key, fields, true, kSub);
    Caller caller;
    for (int layout : {1, 2}) {
        SCOPED_TRACE(layout);
        pages.clear();
        caller.layout = layout;
        print(caller, {key});
        ASSERT_EQ(pages.size(), 1u);
        const testsupport::PageFit fit = testsupport::CheckPage(pages[0].form, pages[0].settings);
        EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
        const QStringList room = testsupport::CutsWithRoomLeft(pages[0].form, fit);
        EXPECT_TRUE(room.isEmpty()) << room.join(u'\n').toStdString();
        for (const QString& whole : {kSiteText, kName30, sign})
            EXPECT_TRUE(testsupport::PrintsWholeText(fit, whole)) << whole.toStdString();
        EXPECT_TRUE(testsupport::PrintsWhole(fit, QStringLiteral("999999")));
        // The site text on a line of its own over its number: "…天満－１２" and "12" are
        // never read as "…天満－１２12".
        const testsupport::FittedText* site = nullptr;
        for (const auto& t : fit.texts)
            if (t.text == kSiteText) site = &t;
        ASSERT_NE(site, nullptr);
        int numbers = 0;
        for (const auto& t : fit.texts) {
            if (t.text != u"12" || std::abs(t.box.top() - site->box.top()) > 700) continue;
            ++numbers;
            for (const QRectF& text : site->lineRects)
                for (const QRectF& number : t.lineRects) EXPECT_LE(text.bottom(), number.top());
        }
        EXPECT_EQ(numbers, 1);
    }
}

}  // namespace record_sheet_test
