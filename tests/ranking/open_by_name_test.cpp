// The trend and ranking windows open by their names in the window list, as the main
// menu opens them, and 戻る closes each and brings the main menu back.

#include "rank_list_fixture.h"

#include "common/settings_files.h"
#include "kit/work_windows.h"
#include "program_windows.h"
#include "ranking/kl_05.h"
#include "ranking/kl_06.h"
#include "ranking/kl_07.h"
#include "ranking/kl_072.h"
#include "ranking/kl_10.h"
#include "ranking/rank_list_state.h"
#include "shell/kl_main.h"
#include "trend/kl_04.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QPointer>

#include <gtest/gtest.h>

#include <ostream>

namespace open_by_name_test {

namespace {

// One window of the table: its name in the window list (also its class name), its
// caption, how to find it among the top-level windows and press its 戻る, what a
// picture run (KELST_SHOT set to a folder) clicks through and saves, and a file its
// closing keeps.
struct ByName {
    const char* name;
    const char16_t* caption;
    QWidget* (*find)();
    void (*back)(QWidget*);
    void (*pictures)(QWidget*, const QString& folder) = nullptr;
    // A function and not a path, because the table is filled before any fixture runs; it is called
    // only inside the test. Null skips the check of kept state.
    QString (*kept)() = nullptr;
};

// GoogleTest finds this by argument-dependent lookup and shows the window's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const ByName& w, std::ostream* os) { *os << w.name; }

// Returns the first top-level widget that is a W, hidden ones included, or null when there is
// none.
template <class W>
QWidget* Find()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* k = qobject_cast<W*>(w)) return k;
    return nullptr;
}

// The cast is unchecked, so w must really be a W, as a widget returned by Find for the same type
// is.
template <class W>
void Back(QWidget* w)
{
    static_cast<W*>(w)->HandleToolbarCommand(QStringLiteral("ID_戻る"));
}

// Takes both Find and Back from the one type W, so a row of the table cannot search for one class
// and cast to another.
template <class W>
ByName Window(const char* name, const char16_t* caption, void (*pictures)(QWidget*, const QString&) = nullptr,
              QString (*kept)() = nullptr)
{
    return {name, caption, &Find<W>, &Back<W>, pictures, kept};
}

// The folder must already exist, since saving creates only the file.
void Save(QWidget* w, const QString& folder, const char* file)
{
    w->grab().save(folder + u'/' + QString::fromUtf8(file));
}

// The lambdas capture nothing, which lets them convert to the plain function pointers of ByName.
// Only the kl_07 row names a kept file, so only it runs the last part of the test.
const ByName kWindows[] = {
    Window<kl_04>("kl_04", u"時点修正率推移表"),
    Window<kl_05>("kl_05", u"市区町村別・用途別変動率表",
                  [](QWidget* w, const QString& folder) {
                      auto* k = static_cast<kl_05*>(w);
                      k->SSCommand1_Click(1);
                      Save(k, folder, "kl_05_table.png");
                      k->SSCommand1_Click(0);
                      Save(k, folder, "kl_05_settings.png");
                      k->SSCommand1_Click(2);
                      Save(k, folder, "kl_05_batch.png");
                  }),
    Window<kl_06>("kl_06", u"用途別価格・変動率順位表",
                  [](QWidget* w, const QString& folder) {
                      static_cast<kl_06*>(w)->CSCmdBtn1_Click(0);
                      Save(w, folder, "kl_06.png");
                  }),
    Window<kl_07>(
        "kl_07", u"市町村別価格順位表",
        [](QWidget* w, const QString& folder) {
            static_cast<kl_07*>(w)->CSCmdBtn1_Click(0);
            Save(w, folder, "kl_07.png");
        },
        &kelst::Table07Path),
    Window<kl_072>("kl_072", u"ブロック別順位表",
                   [](QWidget* w, const QString& folder) {
                       auto* k = static_cast<kl_072*>(w);
                       Save(k, folder, "kl_072_0.png");
                       k->CSCmdBtn1_Click(0);
                       Save(k, folder, "kl_072_1.png");
                       k->SSCommand1_Click(2);
                       Save(k, folder, "kl_072_2.png");
                   }),
    Window<kl_10>("kl_10", u"項目別価格・変動率順位表",
                  [](QWidget* w, const QString& folder) {
                      static_cast<kl_10*>(w)->CSCmdBtn1_Click(0);
                      Save(w, folder, "kl_10.png");
                  }),
};

// The rank-list data file with priced sites in its three municipalities, and 中央市
// the last municipality worked on.
class OpenByNameTest : public ranklist::RankListTest, public ::testing::WithParamInterface<ByName> {
protected:
    void SetUp() override
    {
        RankListTest::SetUp();
        std::vector<ranklist::Priced> central;
        // Price, rate and serial rise together: site 1 gets 1000, 101 and 1, site 12 gets 12000,
        // 112 and 12.
        for (int i = 1; i <= 12; ++i)
            central.push_back({QString::number(i), QStringLiteral("住宅"), 1000.0 * i, 100.0 + i, double(i)});
        addPriced(1, QStringLiteral("中央市"), central);
        // These prices fall among and below those of 中央市: 11500 lies between its 11000 and 12000,
        // and 500 is under its lowest, 1000. The rates 90 and 130 lie outside its 101 to 112.
        addPriced(2, QStringLiteral("北町"),
                  {{QStringLiteral("1"), QStringLiteral("商業"), 11500.0, 90, 1},
                   {QStringLiteral("2"), QStringLiteral("商業"), 500.0, 130, 2}});
        // The 11000 here equals the price of site 11 in 中央市, but in another use class.
        addPriced(3, QStringLiteral("南村"),
                  {{QStringLiteral("1"), QStringLiteral("住宅"), 800.0, 99, 1},
                   {QStringLiteral("2"), QStringLiteral("工業"), 11000.0, 100, 2}});
        const QString ini = file(QStringLiteral("Kelst.ini"));
        // Number and name are stored as a pair and must match the first addPriced call above.
        ZkGlobal::WriteIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), ini, QStringLiteral("1"));
        ZkGlobal::WriteIniString(QStringLiteral("SikuMei"), QStringLiteral("Path"), ini, QStringLiteral("中央市"));
        ZkGlobal::WriteIniString(QStringLiteral("タイトル価格時点"), QStringLiteral("Jiten"), ini,
                                 QStringLiteral("令和"));
        ZkGlobal::WriteIniString(QStringLiteral("タイトル価格年"), QStringLiteral("JitenNen"), ini,
                                 QStringLiteral("7"));
        // Comes before the test body, which opens the window through its name alone.
        app::RegisterProgramWindows();
    }
    void TearDown() override
    {
        // Deleting null does nothing, so this also suits a test that closed its window. The base
        // fixture is torn down last, after both windows are gone.
        delete GetParam().find();  // left open by a failed test
        delete kl_main::Loaded();
        RankListTest::TearDown();
    }
};

TEST_P(OpenByNameTest, OpensByItsNameAndGoesBackToTheMenu)
{
    const ByName& w = GetParam();
    // A window left from before would be found in place of the new one and hide a failed opening.
    ASSERT_EQ(w.find(), nullptr);
    ASSERT_TRUE(app::OpenWorkWindow(QString::fromUtf8(w.name)));
    QWidget* opened = w.find();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->windowTitle(), QString::fromUtf16(w.caption));
    // Without KELST_SHOT nothing is clicked here, and the window reaches its 戻る just as it opened.
    if (w.pictures && !qEnvironmentVariableIsEmpty("KELST_SHOT")) {
        opened->resize(1366, 768);
        w.pictures(opened, qEnvironmentVariable("KELST_SHOT"));
    }
    // The QPointer turns null when the window is destroyed. No event loop runs here to carry out a
    // deferred delete, so those events are sent by hand; without that, a window waiting for
    // deletion would still count as alive. The raw pointer opened must not be used after this.
    QPointer<QWidget> guard(opened);
    w.back(opened);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
    EXPECT_NE(kl_main::Loaded(), nullptr);
    if (w.kept) {
        // Left as it opened, the window stores nothing; a choice changed is kept.
        EXPECT_FALSE(QFileInfo::exists(w.kept())) << "a window left as it opened stored its state";
        // The first window is already destroyed, so find can only return the newly opened one.
        ASSERT_TRUE(app::OpenWorkWindow(QString::fromUtf8(w.name)));
        QWidget* again = w.find();
        ASSERT_NE(again, nullptr);
        auto* choice = again->findChild<QCheckBox*>(QStringLiteral("Check1_0"));
        ASSERT_NE(choice, nullptr);
        // click turns the box over and emits clicked as a user's press does, which setChecked
        // would not.
        choice->click();
        w.back(again);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(QFileInfo::exists(w.kept())) << "closing after a change keeps the window's state";
    }
}

// The last argument names each test after its window, so one can be picked by a filter ending in
// kl_07. GoogleTest needs these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(TrendAndRankingWindows, OpenByNameTest, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<ByName>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace open_by_name_test
