/*
 * Tests the small windows and shell helpers by calling their click handlers directly and watching
 * what they hand on. Documents and links go to a hook that records their addresses, and update
 * answers come from a transport set by the test, so neither a browser nor a network is needed.
 * Modal boxes would block the test, so a handler is registered with ui::modal::drive before the
 * call that opens one. Settings files have to be written before the window or helper that reads
 * them is used.
 */
#include "kit/kelst_shell_utilities.h"
#include "kit/msg1.h"
#include "masters/kl_st.h"
#include "shell/FrmVerCheck.h"
#include "shell/MduFtpVer.h"
#include "shell/kl_Ver.h"

#include "common/settings_files.h"
#include "platform/fs/shell.h"
#include "platform/text/cp932.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSplitter>
#include <QStringList>
#include <QUrl>

namespace small_windows_test {

namespace {

class SmallWindowsTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        MduFtpVer::ResetForTests();
        // Returning true reports the address as opened, while the hook only notes it in opened.
        fs::setShellHook([this](fs::ShellVerb, const QUrl& url) {
            opened << url.toString();
            return true;
        });
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture, so it must be gone before the fixture is
        // destroyed.
        fs::setShellHook({});
        ui::modal::reset();
        MduFtpVer::SetTransport({});
        MduFtpVer::ResetForTests();
        AppTest::TearDown();
    }
    QStringList opened;
};

TEST_F(SmallWindowsTest, AboutBoxShowsVersionAndMakerAndOpensLinks)
{
    // Written in code page 932 and before the box is built. The doubled backslash puts the two
    // characters \n into the file, since an ini value cannot span lines.
    testsupport::writeBytes(
        path("ZkSystem.ini"),
        text::toCp932(QStringLiteral(
            "[Maker]\r\nUrl=https://maker.test/\r\nEmail=info@maker.test\r\nContact=本社\\nTEL 00\r\n")));
    kl_Ver box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("このｼｽﾃﾑについて"));
    EXPECT_EQ(box.lblVersion(), QStringLiteral("2025.11.1"));
    EXPECT_EQ(box.URL(), QStringLiteral("https://maker.test/"));
    box.URL_Click();
    box.Email_Click();
    // The settings hold the bare mail address; the mailto: scheme is added on the way to the hook.
    EXPECT_EQ(opened, (QStringList{"https://maker.test/", "mailto:info@maker.test"}));
}

TEST_F(SmallWindowsTest, AboutBoxWithoutMakerAddressesOpensNothing)
{
    // No settings file is written here, so both addresses are missing and the clicks must hand
    // over nothing, not even a bare "mailto:".
    kl_Ver box;
    box.URL_Click();
    box.Email_Click();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(SmallWindowsTest, AboutBoxRunsTheUsersCheck)
{
    testsupport::writeBytes(path("ZkSystem.ini"), "[VerCheck]\r\nBaseUrl=https://u.test/\r\n");
    // Answers every request alike, whatever its address. The version offered, 2025.11.01, differs
    // from the program's 2025.11.1 only by a leading zero.
    MduFtpVer::SetTransport([](const QString&) {
        net::GetResult r;
        r.status = 200;
        r.body = "[KELST]\r\n2=2025.11.01\r\n";
        return r;
    });
    std::vector<int> modes;
    // The assertion returns from this handler only, not from the test, so the checks on modes and
    // on the count below are still needed.
    ui::modal::drive([&](QWidget& w) {
        auto* notice = qobject_cast<FrmVerCheck*>(&w);
        ASSERT_NE(notice, nullptr);
        modes.push_back(notice->NoticeMode());
    });
    kl_Ver box;
    box.Command2_Click();
    EXPECT_TRUE(box.CheckRunning());  // the box does not wait for the answer
    // The check finishes through the event loop, so the test has to keep processing events. The
    // limit of ten seconds turns a lost answer into a failure instead of a hang.
    QElapsedTimer clock;
    clock.start();
    while (box.CheckRunning() && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(box.CheckRunning());
    EXPECT_EQ(modes, std::vector<int>{9});
    EXPECT_EQ(ui::modal::shownCount(), 1);
}

TEST_F(SmallWindowsTest, OverwriteQuestionKeepsTheLastAnswer)
{
    kelst::OverwriteChoice() = 0;
    // Covers each of the four buttons and then ends on 1, a value other than the starting 0, so
    // that the close box check below can tell a kept answer from a reset one.
    for (int index : {0, 1, 2, 3, 1}) {
        SCOPED_TRACE(index);
        // The index makes each text different, so a label left over from the previous opening
        // would show.
        kelst::OverwriteMessage() = QStringLiteral("001-1は既に存在しています。上書きしても良いですか？%1").arg(index);
        QString shown;
        bool stillShown = true;
        ui::modal::drive([&](QWidget& w) {
            // Casting to a reference throws if some other window appears. The label is read before
            // the click, because the click ends the box.
            auto& box = dynamic_cast<msg1&>(w);
            shown = box.Label1();
            box.Command1_Click(index);
            stillShown = box.isVisible();
        });
        msg1::Open();
        EXPECT_EQ(shown, kelst::OverwriteMessage());
        EXPECT_EQ(kelst::OverwriteChoice(), index);
        EXPECT_FALSE(stillShown);  // a button ends the box
    }
    // Closed with its close box: the previous answer stays.
    ui::modal::drive([](QWidget& w) { w.close(); });
    msg1::Open();
    EXPECT_EQ(kelst::OverwriteChoice(), 1);
    // Five openings in the loop and one with the close box.
    EXPECT_EQ(ui::modal::shownCount(), 6);
}

TEST_F(SmallWindowsTest, SplashShowsVersionAndStatus)
{
    kl_st splash;
    EXPECT_EQ(splash.StatusText(), QStringLiteral("ただ今、起動中・・・"));
    auto* version = splash.findChild<QLabel*>("lblVersion");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral("2025.11.1"));
    splash.DispMsg(QStringLiteral("只今準備中です・・・"));
    EXPECT_EQ(splash.StatusText(), QStringLiteral("只今準備中です・・・"));
}

TEST_F(SmallWindowsTest, OpenDocumentTakesRelativePathsFromTheApplicationFolder)
{
    testsupport::writeBytes(path("Map/page.html"), "x");
    // The backslash path must arrive as a file URL inside the application folder, whereas the web
    // address below passes through unchanged.
    kelst::OpenDocument("Map\\page.html");
    kelst::OpenDocument("https://example.test/a?b=1");
    kelst::OpenDocument("missing.pdf");  // nothing there: nothing is handed over, nothing shown
    EXPECT_EQ(opened,
              (QStringList{QUrl::fromLocalFile(path("Map/page.html")).toString(), "https://example.test/a?b=1"}));
    EXPECT_TRUE(ui::script::shown().empty());
}

TEST_F(SmallWindowsTest, SplitterLayoutRoundTrip)
{
    // Builds two panes and returns the room they share.
    auto make = [](QSplitter& s) {
        for (const char* name : {"Pane1", "Pane2"}) {
            auto* w = new QLabel(name);
            w->setObjectName(name);
            s.addWidget(w);
        }
        s.resize(600, 300);
        s.show();
        // Read after show, when the panes have their real sizes. The handle takes part of the 600
        // pixels, so the room is measured, and using exactly that sum keeps Qt from rescaling the
        // sizes set below.
        const QList<int> sizes = s.sizes();
        const int room = sizes[0] + sizes[1];
        s.setSizes({200, room - 200});
        return room;
    };
    {
        QSplitter first(Qt::Horizontal);
        const int room = make(first);
        kelst::RestoreSplitterLayout("kl_Ken_03", &first);  // nothing stored: stays
        EXPECT_EQ(first.sizes(), (QList<int>{200, room - 200}));
        first.setSizes({150, room - 150});
        kelst::SaveSplitterLayout("kl_Ken_03", &first);
    }
    // Sizes are stored at 15 units to the pixel: 150 wide gives 2250 and 300 high gives 4500.
    EXPECT_EQ(ZkGlobal::ReadIniString("kl_Ken_03", "Pane1Width", path("ZkKelst.ini")), QStringLiteral("2250"));
    EXPECT_EQ(ZkGlobal::ReadIniString("kl_Ken_03", "Pane2Height", path("ZkKelst.ini")), QStringLiteral("4500"));
    QSplitter second(Qt::Horizontal);
    const int room = make(second);
    kelst::RestoreSplitterLayout("kl_Ken_03", &second);
    // make left this pane at 200, so 150 can only have come from the stored layout.
    EXPECT_EQ(second.sizes()[0], 150);

    // Zero and negative widths are ignored.
    ZkGlobal::WriteIniString("kl_Ken_03", "Pane1Width", path("ZkKelst.ini"), "0");
    ZkGlobal::WriteIniString("kl_Ken_03", "Pane2Width", path("ZkKelst.ini"), "-300");
    QSplitter third(Qt::Horizontal);
    make(third);
    kelst::RestoreSplitterLayout("kl_Ken_03", &third);
    // With both stored widths unusable, the 200 set by make stands; the 150 saved earlier was
    // overwritten.
    EXPECT_EQ(third.sizes(), (QList<int>{200, room - 200}));
}

}  // namespace

}  // namespace small_windows_test
