// The road of a site record as a user takes it: the main menu opens the site-record
// window, two new sites are entered and saved, one is loaded again by its key, and
// after leaving and coming back the sites are stepped through in the list.

#include "sites_fixture.h"

#include "common/form_utilities.h"
#include "kit/work_windows.h"
#include "program_windows.h"

#include <QPushButton>

namespace site_entry_road_test {

namespace {

using namespace sitesfixture;

class SiteEntryRoadTest : public SitesTest {
protected:
    void SetUp() override
    {
        SitesTest::SetUp();
        app::RegisterProgramWindows();
        // A title record with its prefecture, as the title window leaves it.
        jet::DatabasePtr slot;
        kelst::CreateHeaderDatabase(1, folder() + QStringLiteral("/kl_01.MDB"), slot);
        slot.reset();
        auto db = jet::OpenDatabase(folder() + QStringLiteral("/kl_01.MDB"));
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        rs->AddNew();
        rs->SetValue(QStringLiteral("頁番号"), vb::Variant(1.0));
        rs->SetValue(QStringLiteral("県コード№"), vb::Variant(13.0));
        rs->SetValue(QStringLiteral("県コード"), vb::Variant(QStringLiteral("東京都")));
        rs->SetValue(QStringLiteral("価格年"), vb::Variant(9.0));
        rs->Update();
        rs.reset();
        db->Close();
    }

    static kl_02* fromMenu()
    {
        kl_main::Open();
        kl_main* menu = kl_main::Loaded();
        EXPECT_NE(menu, nullptr);
        if (!menu) return nullptr;
        EXPECT_TRUE(menu->Button(1)->isEnabled());
        menu->SSCommand1_Click(1);
        flush();
        kl_02* w = kl_02::Loaded();
        if (w) {
            w->resize(1366, 768);
            w->activateWindow();
            QCoreApplication::processEvents();
        }
        return w;
    }

    static void type(kl_02* w, int numberIndex, double value)
    {
        ZkGlobal::FocusFormControl(w, w->ImNumber1[numberIndex]);
        w->ImNumber1[numberIndex]->SetValue(value);
    }
};

TEST_F(SiteEntryRoadTest, EnterSaveReloadAndStep)
{
    kl_02* w = fromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(kl_main::Loaded(), nullptr);  // the menu gave way

    const kelst::SiteKey first = Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 1);
    const kelst::SiteKey second = Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), 2);
    ui::script::answer(ui::vbNo);  // not stored yet: start it empty
    enterKey(w, first);
    EXPECT_TRUE(hasFocus(w->ImText1[2]));
    w->ImText1[2]->userType(QStringLiteral("第一"));
    type(w, 9, 165.3);
    w->CSCmdBtn1[3]->click();  // 保存
    EXPECT_EQ(stored(first, QStringLiteral("地積")).numberValue(), 165.3);
    EXPECT_EQ(stored(first, QStringLiteral("略称")).toText(), QStringLiteral("第一"));

    ui::script::answer(ui::vbNo);
    enterKey(w, second);
    w->ImText1[2]->userType(QStringLiteral("第二"));
    type(w, 9, 200);
    // Loading the first again saves the second on the way.
    enterKey(w, first);
    EXPECT_EQ(stored(second, QStringLiteral("地積")).numberValue(), 200);
    EXPECT_EQ(w->FieldText(2), QStringLiteral("第一"));
    EXPECT_EQ(w->ImNumber1[9]->Value(), 165.3);

    // Leave and come back: the municipality is offered again, and after 画面クリア
    // the list beside the record holds both sites.
    w->HandleToolbarCommand(QStringLiteral("ID_戻る"));
    flush();
    EXPECT_EQ(kl_02::Loaded(), nullptr);
    w = fromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->MunicipalityNumber(), 201);
    ui::script::answer(ui::vbOK);
    w->HandleToolbarCommand(QStringLiteral("ID_画面クリア"));
    ASSERT_EQ(w->ListGrid()->MaxRows(), 2);
    EXPECT_TRUE(w->PanLeft->isVisibleTo(w));
    w->LoadListRow(1);
    EXPECT_EQ(w->FieldText(2), QStringLiteral("第一"));
    w->HandleToolbarCommand(QStringLiteral("ID_次の宅地"));
    EXPECT_EQ(w->FieldText(2), QStringLiteral("第二"));
    EXPECT_EQ(w->ImNumber1[9]->Value(), 200);
    EXPECT_EQ(kelst::State().CurrentSiteKey, second);
}

}  // namespace

}  // namespace site_entry_road_test
