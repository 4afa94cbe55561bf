// The site list's geocoding of its marked sites against a service on 127.0.0.1:
// confirmed and unmarked rows skipped, a site with no point keeps its coordinates,
// a service that does not answer, the stop request, the commands held during the
// run, and the site-record window showing what was written.

#include "grid_cells.h"
#include "local_servers.h"
#include "sites_fixture.h"

#include "common/app_folder.h"
#include "common/geocoding.h"
#include "common/settings_files.h"
#include "kit/work_windows.h"
#include "masters/master_files.h"
#include "program_windows.h"
#include "sites/kl_02_0.h"
#include "sites/site_list.h"

#include <QAction>
#include <QProgressBar>
#include <QPushButton>

namespace geocoding_run_test {

using testsupport::cellText;

namespace {

using namespace sitesfixture;

// Runs the site list's coordinate lookup from end to end: a record window opens the list, a driver
// marks rows and issues the command, and an HTTP server inside the test answers for the service.
// SetUp points the program's ini file at that server. Sites and replies must be in place before
// the list is opened, since each reply is tied to the exact request URL of one address. Results
// are read from the grid inside the driver, from the site file once the list has closed, and from
// the prompts the scripted message boxes recorded.
class GeocodingRunTest : public SitesTest {
protected:
    void SetUp() override
    {
        SitesTest::SetUp();
        ui::script::enable();
        ui::script::reset();
        app::RegisterProgramWindows();
        kelst::State().CurrentPrefectureName = QStringLiteral("東京都");
        // The municipality's name as addresses write it.
        auto db = jet::OpenDatabase(kelst::State().CodeFolder + QStringLiteral("/code_313.MDB"));
        // Municipality 201 must be called 中央区 here and the prefecture 東京都 above, because answer()
        // spells out both. With other names the run would ask for a URL that the server has no
        // reply for.
        db->Execute(QStringLiteral("UPDATE 主テーブル SET 項目2 = '中央区' WHERE コード = 201"));
        db->Close();
        ZkGlobal::WriteIniString(QStringLiteral("Geocode"), QStringLiteral("Url"), ini(),
                                 server_.base() + QStringLiteral("latlon"));
        ZkGlobal::WriteIniString(QStringLiteral("Geocode"), QStringLiteral("Timeout"), ini(), QStringLiteral("1"));
    }
    void TearDown() override
    {
        // The time limit is kept outside the fixture, so it is set back here; otherwise the 300 ms
        // of the stalled-service test would carry over into later tests.
        MduMap::SetGeocodeTimeLimitMs(0);
        app::UnregisterWorkWindow(QStringLiteral("kl_02_0"));
        app::UnregisterWorkWindow(QStringLiteral("kl_02_IK"));
        app::UnregisterWorkWindow(QStringLiteral("kl_02_Hyo"));
        app::UnregisterWorkWindow(QStringLiteral("kl_02_Conv"));
        SitesTest::TearDown();
    }
    static QString ini() { return app::Folder() + QStringLiteral("/ZkSystem.ini"); }
    static kelst::SiteKey site(const QString& number) { return Key(201, QStringLiteral("中央区"), number, 1); }

    // Sites A to D in list order, each with an address and stored coordinates.
    static void addSites()
    {
        // 整理番号 runs from 1 to 4, so list row r is the site with i = r - 1. That makes B (i = 1)
        // the confirmed one and gives D (i = 3) the coordinates 38 and 142.
        const char16_t* numbers[] = {u"A", u"B", u"C", u"D"};
        for (int i = 0; i < 4; ++i)
            addSite(site(QString::fromUtf16(numbers[i])),
                    {{QStringLiteral("整理番号"), vb::Variant(double(i + 1))},
                     {QStringLiteral("住居表示"), vb::Variant(QStringLiteral("本町%1丁目%1番").arg(i + 1))},
                     {QStringLiteral("所在地番"), vb::Variant(QStringLiteral("字北原%1番").arg(i + 1))},
                     {QStringLiteral("確定フラグ"), vb::Variant(i == 1 ? 1.0 : 0.0)},
                     {QStringLiteral("緯度"), vb::Variant(35.0 + i)},
                     {QStringLiteral("経度"), vb::Variant(139.0 + i)}});
    }
    // Registers the reply for the site in the given list row. The URL is built from the ini entry
    // written in SetUp, and a request matches only if its address is prefecture, municipality and
    // 住居表示 joined without blanks.
    void answer(int row, const QByteArray& body, bool stall = false)
    {
        const QString address = QStringLiteral("東京都中央区本町%1丁目%1番").arg(row);
        // base() ends with the slash that "latlon" is appended to. Cutting at size() - 1 drops
        // what comes before that slash but keeps the slash itself, so the reply is filed under a
        // path that begins with /latlon.
        server_.set(MduMap::GeocodeRequestUrl(MduMap::GeocodeServiceSetting(), address).mid(server_.base().size() - 1),
                    {200, body, stall});
    }
    static double latitude(const QString& number) { return stored(site(number), QStringLiteral("緯度")).numberValue(); }
    static double longitude(const QString& number)
    {
        return stored(site(number), QStringLiteral("経度")).numberValue();
    }

    // The site-record window showing A, the list opened from it, the driver run on it.
    kl_02* withList(const std::function<void(kl_02_0&)>& driver)
    {
        kl_02* w = open();
        enterKey(w, site(QStringLiteral("A")));
        // The driver has to be set before 抽出 is issued, because the list is modal and the command
        // returns only after the driver has run. The cast is unchecked, so the dialog that comes
        // up must be the list.
        ui::modal::drive([driver](QWidget& d) { driver(static_cast<kl_02_0&>(d)); });
        w->HandleToolbarCommand(QStringLiteral("ID_抽出"));
        return w;
    }

    testsupport::LocalHttpServer server_;
};

TEST_F(GeocodingRunTest, MarkedUnconfirmedSitesGetTheirPointAndTheShownRecordFollows)
{
    addSites();
    answer(1, "35.6,139.7");
    answer(4, "no such place");
    bool ran = false;
    kl_02* w = withList([&](kl_02_0& l) {
        ran = true;
        ASSERT_EQ(l.vaSpread1->MaxRows(), 4);
        ASSERT_TRUE(l.Tool(QStringLiteral("ID_緯度経度取得"))->isEnabled());
        for (int r : {1, 2, 4}) l.SetMark(r, true);
        // Drops what was recorded while the list opened, so prompts()[0] is the command's own
        // hint. No answer is queued for it, and the run still goes ahead.
        ui::script::reset();
        l.HandleToolbarCommand(QStringLiteral("ID_緯度経度取得"));
        EXPECT_TRUE(ui::script::prompts()[0].startsWith(
            QStringLiteral("地図確定を行っていないポイントのみ、緯度経度を取得します。")));
        EXPECT_EQ(
            ui::script::prompts().back(),
            QStringLiteral(
                "終了しました。\r\n\r\n位置が見つからなかった標準宅地：1件\r\n（これらの緯度経度は変更していません。）"));
        // A: written and shown, its mark cleared; B: confirmed, skipped and still
        // marked; C: unmarked, not asked; D: no point, coordinates kept, unmarked.
        EXPECT_EQ(cellText(l.vaSpread1, sites::kListLatitude, 1), QStringLiteral("35.6"));
        EXPECT_EQ(cellText(l.vaSpread1, sites::kListLongitude, 1), QStringLiteral("139.7"));
        EXPECT_EQ((std::vector<bool>{l.IsMarked(1), l.IsMarked(2), l.IsMarked(3), l.IsMarked(4)}),
                  (std::vector<bool>{false, true, false, false}));
        EXPECT_EQ(cellText(l.vaSpread1, sites::kListLatitude, 4), QStringLiteral("38"));
        EXPECT_EQ(l.NotFoundCount(), 1);
        EXPECT_FALSE(l.SSMsg->isVisible());
        EXPECT_TRUE(l.vaSpread1->isEnabled());
        EXPECT_TRUE(l.Tool(QStringLiteral("ID_ﾃﾞｰﾀ削除"))->isEnabled());
        l.HandleToolbarCommand(QStringLiteral("ID_戻る"));
    });
    ASSERT_TRUE(ran);
    // B, C and D still hold 36, 37 and 38, the 35 + i that addSites stored, so the run wrote to A
    // alone.
    EXPECT_EQ(latitude(QStringLiteral("A")), 35.6);
    EXPECT_EQ(longitude(QStringLiteral("A")), 139.7);
    EXPECT_EQ(latitude(QStringLiteral("B")), 36);
    EXPECT_EQ(latitude(QStringLiteral("C")), 37);
    EXPECT_EQ(latitude(QStringLiteral("D")), 38);
    EXPECT_EQ(longitude(QStringLiteral("D")), 142);
    EXPECT_EQ(server_.requests().size(), 2);
    // The site-record window shows A as written.
    EXPECT_EQ(w->Latitude(), 35.6);
    EXPECT_EQ(w->Longitude(), 139.7);
}

TEST_F(GeocodingRunTest, AServiceThatDoesNotAnswerIsToldAndTheRunGoesOn)
{
    addSites();
    answer(1, QByteArray(), true);
    answer(3, "35.9,139.9");
    // The stalled request is waited out in a few tenths of a second, not the setting's.
    MduMap::SetGeocodeTimeLimitMs(300);
    withList([&](kl_02_0& l) {
        l.SetMark(1, true);
        l.SetMark(3, true);
        ui::script::reset();
        l.HandleToolbarCommand(QStringLiteral("ID_緯度経度取得"));
        const std::vector<QString> prompts = ui::script::prompts();
        // The three are the hint, the report on row 1 and the closing line. The closing line comes
        // without a count of sites not found, so a silent service is not counted as an address
        // without a point.
        ASSERT_EQ(prompts.size(), 3u);
        EXPECT_TRUE(prompts[1].contains(QStringLiteral("応答がありません")));
        EXPECT_EQ(prompts[2], QStringLiteral("終了しました。"));
        EXPECT_FALSE(l.IsMarked(1));
        EXPECT_FALSE(l.IsMarked(3));
        EXPECT_EQ(cellText(l.vaSpread1, sites::kListLatitude, 1), QStringLiteral("35"));
        EXPECT_EQ(cellText(l.vaSpread1, sites::kListLatitude, 3), QStringLiteral("35.9"));
        l.HandleToolbarCommand(QStringLiteral("ID_戻る"));
    });
    EXPECT_EQ(latitude(QStringLiteral("A")), 35);
    EXPECT_EQ(latitude(QStringLiteral("C")), 35.9);
}

TEST_F(GeocodingRunTest, StopRequestAskedAtTheNextRowAndCommandsHeldMeanwhile)
{
    addSites();
    answer(1, "35.6,139.7");
    answer(3, "35.8,139.8");
    // Row 4 has a reply waiting, so D keeping 38 at the end shows that the row was not reached,
    // not that its lookup failed.
    answer(4, "35.9,139.9");
    withList([&](kl_02_0& l) {
        for (int r : {1, 3, 4}) l.SetMark(r, true);
        bool heldDuringRun = false;
        // ｷｬﾝｾﾙ pressed while the first row is worked on; the first question answered
        // No (the run goes on), the second Yes.
        QObject::connect(l.CSMeter1, &QProgressBar::valueChanged, &l, [&](int v) {
            // This is called from within the run as the bar moves, so the click lands while a row
            // is being worked on. The press at 1 leads to the question answered No, the press at 3
            // to the one answered Yes before row 4.
            if (v == 1 || v == 3) {
                heldDuringRun = !l.vaSpread1->isEnabled() && !l.Tool(QStringLiteral("ID_ﾃﾞｰﾀ削除"))->isEnabled() &&
                                l.cmdBreak->isEnabled();
                l.cmdBreak->click();
            }
        });
        // Answers are used up in the order they are queued, so they must follow the order of the
        // questions, and the reset has to come before them.
        ui::script::reset();
        ui::script::answer(ui::vbYes);  // the hint
        ui::script::answer(ui::vbNo);   // go on
        ui::script::answer(ui::vbYes);  // stop
        l.HandleToolbarCommand(QStringLiteral("ID_緯度経度取得"));
        const std::vector<QString> prompts = ui::script::prompts();
        ASSERT_EQ(prompts.size(), 4u);
        EXPECT_EQ(prompts[1], QStringLiteral("処理を中止します。よろしいですか？"));
        EXPECT_EQ(prompts[2], QStringLiteral("処理を中止します。よろしいですか？"));
        EXPECT_EQ(prompts[3], QStringLiteral("処理を中止しました。"));
        EXPECT_TRUE(heldDuringRun);
        // Rows 1 and 3 were done before the stop; row 4 was not reached.
        EXPECT_FALSE(l.IsMarked(1));
        EXPECT_FALSE(l.IsMarked(3));
        EXPECT_TRUE(l.IsMarked(4));
        l.HandleToolbarCommand(QStringLiteral("ID_戻る"));
    });
    EXPECT_EQ(latitude(QStringLiteral("A")), 35.6);
    EXPECT_EQ(latitude(QStringLiteral("C")), 35.8);
    EXPECT_EQ(latitude(QStringLiteral("D")), 38);
}

TEST_F(GeocodingRunTest, AnswerNoToTheHintRunsNothingAndNoServiceIsTold)
{
    addSites();
    withList([&](kl_02_0& l) {
        l.SetMark(1, true);
        ui::script::reset();
        ui::script::answer(ui::vbNo);
        l.HandleToolbarCommand(QStringLiteral("ID_緯度経度取得"));
        // After No there is no closing line either, and the mark stays for another try.
        EXPECT_EQ(ui::script::prompts().size(), 1u);
        EXPECT_TRUE(l.IsMarked(1));
        // The list is already open when the setting changes, so the command has to read the
        // address when it is issued.
        ZkGlobal::WriteIniString(QStringLiteral("Geocode"), QStringLiteral("Url"), ini(), QString());
        l.HandleToolbarCommand(QStringLiteral("ID_緯度経度取得"));
        EXPECT_TRUE(ui::script::prompts().back().startsWith(
            QStringLiteral("緯度経度を取得するサービスのアドレスが設定されていません。")));
        EXPECT_TRUE(l.IsMarked(1));
        l.HandleToolbarCommand(QStringLiteral("ID_戻る"));
    });
    EXPECT_TRUE(server_.requests().isEmpty());
}

}  // namespace

}  // namespace geocoding_run_test
