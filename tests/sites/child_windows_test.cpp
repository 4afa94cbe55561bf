// The windows the site-record window opens that write the site-record file it holds
// (the exchange-file reader, the list with its copies and deletions, the bulk
// replacement, the bulk registration, the bulk grid): the record shown is saved
// before each, read again after it, and the next save keeps what the other wrote.

#include "sites_fixture.h"

#include "kit/work_windows.h"

#include <functional>

namespace child_windows_test {

namespace {

using namespace sitesfixture;

class SiteChildWindowsTest : public SitesTest {
protected:
    void TearDown() override
    {
        for (const char* name : {"kl_02_0", "kl_02_rest", "kl_02_Conv", "kl_02_IK", "kl_02_Hyo", "FrmMapDisp"})
            app::UnregisterWorkWindow(QString::fromUtf8(name));
        SitesTest::TearDown();
    }

    static kelst::SiteKey shownSite() { return Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 3); }

    // What the other window does: it writes 住居表示 of the site shown into the file.
    static void writeUnderTheWindow()
    {
        const kelst::SiteKey key = shownSite();
        auto db = jet::OpenDatabase(siteFile(201));
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        rs->Seek(QStringLiteral("="),
                 {key.MunicipalityNo, key.Municipality, key.SiteNumber, key.SiteNumber1, key.SiteNumber2});
        ASSERT_FALSE(rs->NoMatch());
        rs->Edit();
        rs->SetValue(QStringLiteral("住居表示"), QStringLiteral("東牟婁郡那智勝浦町天満１丁目"));
        rs->Update();
        rs.reset();
        db->Close();
    }
};

// Each command with the window it opens: the record shown was edited (所有者名) and
// not saved; the other window writes 住居表示; then the user edits 近隣地域 and saves.
TEST_F(SiteChildWindowsTest, WhatTheOpenedWindowWroteIsShownAndKeptByTheNextSave)
{
    struct Case {
        const char* command;
        const char* window;
        std::function<void(int&)> registerWriter;  // counts the opens
    };
    const Case cases[] = {
        {"ID_担当データ読込", "kl_02_rest",
         [](int& opened) {
             app::RegisterWorkWindow(QStringLiteral("kl_02_rest"), [&opened] {
                 ++opened;
                 writeUnderTheWindow();
             });
         }},
        {"ID_抽出", "kl_02_0",
         [](int& opened) {
             app::RegisterWorkWindow(QStringLiteral("kl_02_0"), [&opened](int) {
                 ++opened;
                 writeUnderTheWindow();
             });
         }},
        {"ID_文字列一括置換", "kl_02_Conv",
         [](int& opened) {
             app::RegisterWorkWindow(QStringLiteral("kl_02_Conv"), [&opened] {
                 ++opened;
                 writeUnderTheWindow();
             });
         }},
        {"ID_標準宅地番号一括登録", "kl_02_IK",
         [](int& opened) {
             app::RegisterWorkWindow(QStringLiteral("kl_02_IK"), [&opened](double, const QString&) {
                 ++opened;
                 writeUnderTheWindow();
             });
         }},
        {"ID_標準宅地調書一覧入力", "kl_02_Hyo",
         [](int& opened) {
             app::RegisterWorkWindow(QStringLiteral("kl_02_Hyo"), [&opened](double, const QString&) {
                 ++opened;
                 writeUnderTheWindow();
             });
         }},
    };
    app::RegisterWorkWindow(QStringLiteral("FrmMapDisp"), [](const QString&, int) {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        QFile::remove(siteFile(201));
        addSite(shownSite(), {{QStringLiteral("所有者名"), vb::Variant(QStringLiteral("所有者"))}});
        addSite(Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 4));
        int opened = 0;
        c.registerWriter(opened);
        kl_02* w = open();
        enterKey(w, shownSite());
        ASSERT_EQ(kelst::State().CurrentSiteKey, shownSite());
        w->ImText1[8]->SetText(QStringLiteral("親の編集"));
        ui::script::reset();
        w->HandleToolbarCommand(QString::fromUtf8(c.command));
        ASSERT_EQ(opened, 1);
        EXPECT_TRUE(ui::script::prompts().empty());
        EXPECT_EQ(kelst::State().CurrentSiteKey, shownSite());
        EXPECT_EQ(w->ImText1[7]->Text(), QStringLiteral("東牟婁郡那智勝浦町天満１丁目"));
        EXPECT_EQ(w->ImText1[8]->Text(), QStringLiteral("親の編集"));

        w->ImText1[9]->SetText(QStringLiteral("住宅地"));
        w->HandleToolbarCommand(QStringLiteral("ID_保存"));
        EXPECT_EQ(stored(shownSite(), QStringLiteral("所有者名")).toText(), QStringLiteral("親の編集"));
        EXPECT_EQ(stored(shownSite(), QStringLiteral("住居表示")).toText(),
                  QStringLiteral("東牟婁郡那智勝浦町天満１丁目"));
        EXPECT_EQ(stored(shownSite(), QStringLiteral("近隣地域")).toText(), QStringLiteral("住宅地"));
        w->close();
        closeAll();
        ui::script::reset();
    }
}

}  // namespace

}  // namespace child_windows_test
