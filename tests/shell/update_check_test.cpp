/*
 * Runs the update check from its answer to the user's last click, with the network, the dialogs
 * and the browser replaced by hooks. A test sets the ini file and the served version file, calls
 * check(), and then reads what the hooks recorded: the notices, the address fetched, the pages
 * opened and the message boxes. The check ends through a callback, so check() pumps the event loop
 * until that comes. The module under test keeps state between calls, which is why loops over cases
 * reset it first. Two tests put real HTTP and TLS transports in place of the stub, and the last
 * one covers the version comparison alone.
 */
#include "kit/kelst_shell_utilities.h"
#include "shell/FrmVerCheck.h"
#include "shell/MDI.h"
#include "shell/MduFtpVer.h"

#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "local_servers.h"
#include "platform/fs/shell.h"
#include "platform/text/cp932.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <atomic>
#include <optional>

namespace update_check_test {

namespace {

// What a notice showed, and how the test answered it.
struct Notice {
    int mode = -1;
    // The text as the notice displays it, so a "\n" written in the version file is a real line
    // break here.
    QString text;
    bool suppress = false;
    bool downloadEnabled = false;
};

class UpdateCheckTest : public testsupport::AppTest {
protected:
    // The base SetUp comes first because setIni writes below the folder that path() gives. The
    // transport and shell hooks capture this fixture, and TearDown takes them out again before the
    // base class goes down.
    void SetUp() override
    {
        AppTest::SetUp();
        MduFtpVer::ResetForTests();
        setIni("ZkSystem.ini", "[VerCheck]\r\nBaseUrl=https://updates.test/site/\r\n");
        // Stands in for the download: it counts the call, keeps the address asked for and returns
        // whatever serve() prepared last. A test can therefore tell "no fetch" (fetches stays 0)
        // from "fetched, but nothing to say".
        MduFtpVer::SetTransport([this](const QString& url) {
            ++fetches;
            lastUrl = url;
            return answer;
        });
        recordNotices();
        // Returning true reports the page as opened, so no browser starts and the address ends up
        // in opened.
        fs::setShellHook([this](fs::ShellVerb, const QUrl& what) {
            opened << what.toString();
            return true;
        });
    }

    void TearDown() override
    {
        // An empty transport puts the real one back; RealTransportAgainstLocalServers uses the
        // same call on purpose.
        MduFtpVer::SetTransport({});
        ui::modal::reset();
        fs::setShellHook({});
        MduFtpVer::ResetForTests();
        AppTest::TearDown();
    }

    void setIni(const QString& name, const QString& text)
    {
        ASSERT_TRUE(testsupport::writeBytes(path(name), text::toCp932(text)));
    }

    // Starts from a fresh GetResult so that nothing of an earlier answer is carried along. The
    // text is turned into code page 932, the encoding in which the version file is read. Call it
    // before the check whose answer it is meant to be.
    void serve(const QString& versionFile, long status = 200)
    {
        answer = net::GetResult();
        answer.status = status;
        answer.body = text::toCp932(versionFile);
    }

    // Each notice the modal path shows is recorded and handed to onNotice; a dialog
    // of any other kind fails the test.
    void recordNotices()
    {
        ui::modal::reset();
        // One handler serves one dialog, so up to four dialogs in a row are answered. A check is
        // expected to show one at most.
        for (int i = 0; i < 4; ++i) {
            ui::modal::drive([this](QWidget& w) {
                auto* notice = qobject_cast<FrmVerCheck*>(&w);
                // The assertion leaves only this handler. The foreign dialog is then not recorded,
                // and the count compared in check() fails as well.
                ASSERT_NE(notice, nullptr) << w.objectName().toStdString();
                notices.push_back({notice->NoticeMode(), notice->NoticeText(), notice->SuppressAtStartUp(),
                                   notice->DownloadEnabled()});
                // Runs after the notice is recorded, so the entry holds the state the user first
                // sees and not what the test's clicks make of it.
                if (onNotice) onNotice(*notice);
            });
        }
    }

    // Runs the check and waits for its end on the window thread; every dialog it
    // showed was a recorded notice.
    std::optional<int> check(int startUp)
    {
        // Arms the handlers anew and restarts the dialog count, so the comparison at the end
        // covers this check only. Notices of earlier checks stay in the list, hence the size taken
        // before the start.
        recordNotices();
        const size_t before = notices.size();
        std::optional<int> result;
        // The callback may come only after this call has returned, from the event loop. If it has
        // not come within ten seconds the result stays empty, which callers test with has_value().
        MduFtpVer::CheckLatestVersion(startUp, [&](int r) { result = r; });
        QElapsedTimer clock;
        clock.start();
        while (!result && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(static_cast<size_t>(ui::modal::shownCount()), notices.size() - before);
        return result;
    }

    net::GetResult answer;
    std::atomic<int> fetches{0};
    QString lastUrl;
    std::vector<Notice> notices;
    std::function<void(FrmVerCheck&)> onNotice;
    QStringList opened;
};

// One row of DecisionTable: what the site serves and what the user has stored, followed by what
// must be seen.
struct DecisionCase {
    const char* name;
    int startUp;
    int prefecture;
    const char* keys;  // lines of section [KELST]; nullptr: an empty answer
    long status;
    const char* exeOpen;  // per-user "ExeOpen"; nullptr: never stored
    // 0 is the start-up notice of a newer version, 1 the same after the user's own check, and 9
    // the answer that the version is up to date.
    int mode;             // notice mode shown; -1 none
    const char* text;     // text of the notice
    bool failureMessage;
};

// The rows are measured against the program's own version, 2025.11.01. At start-up key 1 decides:
// 2025.11.02 is newer, so mode 0 shows Msg. With prefecture 40, P40=2025.12.01 brings Msg3
// instead, while P40=2025.10.01 leaves the general Msg, and P40 without key 1 shows nothing. The
// user's own check goes by key 2 and Msg2, ignores the switched-off setting, and reports a failed
// download that start-up passes over in silence.
TEST_F(UpdateCheckTest, DecisionTable)
{
    const DecisionCase cases[] = {
        {"start, same version", 1, 0, "1=2025.11.01\r\nMsg=m", 200, nullptr, -1, "", false},
        {"start, newer", 1, 0, "1=2025.11.02\r\nMsg=A\\nB\r\nMsg3=x", 200, nullptr, 0, "A\nB", false},
        {"start, prefecture newer", 1, 40, "1=2025.11.02\r\nP40=2025.12.01\r\nMsg=g\r\nMsg3=p", 200, nullptr, 0, "p",
         false},
        {"start, prefecture older", 1, 40, "1=2025.11.02\r\nP40=2025.10.01\r\nMsg=g\r\nMsg3=p", 200, nullptr, 0, "g",
         false},
        {"start, other prefecture's key", 1, 13, "1=2025.11.01\r\nP40=2025.12.01\r\nMsg=g", 200, nullptr, -1, "",
         false},
        {"start, prefecture key without general key", 1, 40, "P40=2026.01.01\r\nMsg3=p", 200, nullptr, -1, "", false},
        {"start, numbers not text: 9 < 11", 1, 0, "1=2025.9.01\r\nMsg=m", 200, nullptr, -1, "", false},
        {"start, numbers not text: 2026.1 > 2025.11", 1, 0, "1=2026.1.01\r\nMsg=m", 200, nullptr, 0, "m", false},
        {"start, notice switched off", 1, 0, "1=2025.11.02\r\nMsg=m", 200, "1", -1, "", false},
        {"start, notice switched on again", 1, 0, "1=2025.11.02\r\nMsg=m", 200, "0", 0, "m", false},
        {"start, garbage version", 1, 0, "1=new!\r\nMsg=m", 200, nullptr, -1, "", false},
        {"start, download fails", 1, 0, "1=2025.11.02", 404, nullptr, -1, "", false},
        {"start, empty answer", 1, 0, nullptr, 200, nullptr, -1, "", false},
        {"manual, newer", 0, 0, "1=2025.11.01\r\n2=2025.11.02\r\nMsg2=manual", 200, nullptr, 1, "manual", false},
        {"manual, uses key 2 not key 1", 0, 0, "1=2026.01.01\r\n2=2025.11.01\r\nMsg2=m", 200, nullptr, 9,
         "現在のバージョンは最新です。", false},
        {"manual, newer though switched off", 0, 0, "2=2025.12.00\r\nMsg2=m2", 200, "1", 1, "m2", false},
        {"manual, missing key", 0, 0, "1=2026.01.01", 200, nullptr, 9, "現在のバージョンは最新です。", false},
        {"manual, download fails", 0, 0, "2=2026.01.01", 500, nullptr, -1, "", true},
        {"manual, empty answer", 0, 0, nullptr, 200, nullptr, -1, "", true},
    };
    for (const DecisionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset the answer fetched for the previous row would serve this one too,
        // because a run keeps its first answer.
        MduFtpVer::ResetForTests();
        ui::script::reset();
        notices.clear();
        kelst::State().DefaultPrefectureCode = c.prefecture;
        // Both branches write the setting, so the "1" of one row does not reach the next.
        if (c.exeOpen) MduFileOperation::SaveAppSetting("FrmVerCheck", "ExeOpen", QString::fromUtf8(c.exeOpen));
        else MduFileOperation::SaveAppSetting("FrmVerCheck", "ExeOpen", QString());
        // A row without keys serves a wholly empty body, not even the section line, and with
        // status 200. That separates an empty answer from a failed status.
        serve(c.keys ? QStringLiteral("[KELST]\r\n") + QString::fromUtf8(c.keys) : QString(), c.status);
        const std::optional<int> result = check(c.startUp);
        ASSERT_TRUE(result.has_value());
        // The result is -1 whether a notice appeared, nothing was newer or the download failed.
        // DownloadButton shows the one way to get 0.
        EXPECT_EQ(*result, -1);
        EXPECT_EQ(lastUrl, QStringLiteral("https://updates.test/site/VerCheck/ZkKelst_2027/ZkKelst2027Ver.Ini"));
        if (c.mode < 0) {
            EXPECT_TRUE(notices.empty());
        } else {
            // Must be an ASSERT, since the lines below index the first entry.
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices[0].mode, c.mode);
            EXPECT_EQ(notices[0].text, QString::fromUtf8(c.text));
            // The check box opens with the stored setting. Only a user's own check can show it
            // ticked, as in the row "newer though switched off", because at start-up a stored "1"
            // keeps the notice away.
            EXPECT_EQ(notices[0].suppress, c.exeOpen && QByteArray(c.exeOpen) == "1");
            // Mode 9 has nothing newer to offer, so its download button is disabled.
            EXPECT_EQ(notices[0].downloadEnabled, c.mode != 9);
        }
        const std::vector<QString> prompts = ui::script::prompts();
        if (c.failureMessage) {
            ASSERT_EQ(prompts.size(), 1u);
            EXPECT_EQ(prompts[0],
                      QStringLiteral("確認がとれませんでした。\r\nしばらくして、再度確認をしてください。\r\n"));
            EXPECT_EQ(MduFtpVer::VersionCheckFailed(), -1);
        } else {
            EXPECT_TRUE(prompts.empty());
        }
    }
}

TEST_F(UpdateCheckTest, NoUpdateSiteMeansNoDownload)
{
    setIni("ZkSystem.ini", "[VerCheck]\r\nBaseUrl=\r\n");
    // The served version is far newer than the program's, so a fetch made by mistake would also
    // show itself as a notice.
    serve("[KELST]\r\n2=2030.01.01\r\nMsg2=m");
    // At start-up the check ends silently.
    MduFtpVer::CheckLatestVersion(1, [](int) { ADD_FAILURE() << "no check should run"; });
    // Start-up without a site never calls back, so check(1) would sit out its ten seconds here.
    // One round of events is enough for a queued callback to run and trip the ADD_FAILURE.
    QCoreApplication::processEvents();
    EXPECT_EQ(fetches.load(), 0);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(ui::modal::shownCount(), 0);
    EXPECT_TRUE(ui::script::shown().empty());
    // Asked for by the user, a check that cannot be made says so, as a failed download does.
    const std::optional<int> result = check(0);
    // Here the callback does come, although nothing was fetched: the user's own check has to
    // finish with its message.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, -1);
    EXPECT_EQ(fetches.load(), 0);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(
        ui::script::prompts(),
        std::vector<QString>{QStringLiteral("確認がとれませんでした。\r\nしばらくして、再度確認をしてください。\r\n")});
    EXPECT_EQ(MduFtpVer::VersionCheckFailed(), -1);
}

TEST_F(UpdateCheckTest, FirstAnswerIsKeptForTheRun)
{
    // Key 2 is one day-part above the program's 2025.11.01, so the question is answered with -1,
    // meaning yes.
    serve("[KELST]\r\n2=2025.11.02\r\nM0=note");
    std::optional<int> first, second;
    MduFtpVer::IsNewerVersionAvailable("KELST", 1, qApp, [&](int r) { first = r; });
    QElapsedTimer clock;
    clock.start();
    while (!first && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // An optional without a value never equals -1, so this also fails when the wait ran out.
    ASSERT_EQ(first, -1);
    // The site changes, but the run keeps its first answer: no second fetch.
    serve("[KELST]\r\n2=2025.11.01", 200);
    MduFtpVer::IsNewerVersionAvailable("KELST", 1, qApp, [&](int r) { second = r; });
    while (!second && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Judged by the new answer, 2025.11.01 against 2025.11.01, this would not be "newer"; -1 shows
    // that the first answer was used.
    EXPECT_EQ(second, -1);
    EXPECT_EQ(fetches.load(), 1);
    // The answer now served has no M0, so "note" can only come from the copy kept at the first
    // fetch.
    EXPECT_EQ(MduFtpVer::ReadVersionIniString("KELST", "M0"), QStringLiteral("note"));
    // The user's own check fetches anew.
    ASSERT_TRUE(check(0).has_value());
    EXPECT_EQ(fetches.load(), 2);
    ASSERT_EQ(notices.size(), 1u);
    // The fresh fetch sees 2025.11.01, equal to the program's version, hence the up-to-date
    // notice.
    EXPECT_EQ(notices[0].mode, 9);
}

TEST_F(UpdateCheckTest, ShorterFileLeavesNoRemainsAndFailureKeepsOldCopy)
{
    // The first file is much longer than the second, so a copy written over it without truncation
    // would keep the tail of the notice text.
    serve("[KELST]\r\n1=2025.11.01\r\nMsg=a long notice text that is long\r\n");
    ASSERT_TRUE(check(0).has_value());
    serve("[KELST]\r\n1=2\r\n");
    ASSERT_TRUE(check(0).has_value());
    EXPECT_EQ(testsupport::readBytes(MduFtpVer::LocalVersionFilePath()), QByteArray("[KELST]\r\n1=2\r\n"));
    serve("", 404);
    ASSERT_TRUE(check(0).has_value());
    // A failed download must not touch the local copy: the bytes are those of the last good
    // answer, and its keys can still be read.
    EXPECT_EQ(testsupport::readBytes(MduFtpVer::LocalVersionFilePath()), QByteArray("[KELST]\r\n1=2\r\n"));
    EXPECT_EQ(MduFtpVer::ReadVersionIniString("KELST", "1"), QStringLiteral("2"));
    // A new copy of the same size at once after the old one is read afresh.
    serve("[KELST]\r\n1=3\r\n");
    // "1=2" and "1=3" give files of equal length written moments apart, so size and a coarse file
    // time could not tell them apart.
    ASSERT_TRUE(check(0).has_value());
    EXPECT_EQ(MduFtpVer::ReadVersionIniString("KELST", "1"), QStringLiteral("3"));
}

struct DownloadCase {
    const char* name;
    int prefecture;
    const char* address;  // the download key's value
    // Only put to use where the question is asked; the rows with a bad address show another box in
    // its place.
    int answer;           // answer to "先にシステムを終了します。"
    bool ends;
    const char* message;  // the one box shown
};

// The address is judged before the question to end the program. With a web address the user is
// asked, and on OK the page opens and the frame ends; on Cancel neither happens. An empty or file:
// address gets the error box alone, even though the answer waiting is OK.
TEST_F(UpdateCheckTest, DownloadButton)
{
    const DownloadCase cases[] = {
        {"confirmed", 0, "https://dl.test/new", ui::vbOK, true, "先にシステムを終了します。"},
        {"cancelled", 0, "https://dl.test/new", ui::vbCancel, false, "先にシステムを終了します。"},
        {"prefecture download page", 40, "https://dl.test/p40", ui::vbOK, true, "先にシステムを終了します。"},
        {"no address", 0, "", ui::vbOK, false, "ダウンロード先のアドレスが正しくありません。"},
        {"not a web page", 0, "file:///etc/passwd", ui::vbOK, false, "ダウンロード先のアドレスが正しくありません。"},
    };
    for (const DownloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        MduFtpVer::ResetForTests();
        ui::script::reset();
        notices.clear();
        opened.clear();
        // A new frame for each row, because a confirmed download ends the one it runs in.
        MDI frame;
        kelst::State().DefaultPrefectureCode = c.prefecture;
        // The notice of the prefecture version takes its page from DownloadUrl3, the general one
        // from DownloadUrl. Only the key for this row is served, so reading the wrong one would
        // find no address.
        const QString key = c.prefecture ? QStringLiteral("DownloadUrl3") : QStringLiteral("DownloadUrl");
        serve(QStringLiteral("[KELST]\r\n1=2025.11.02\r\nP40=2025.12.01\r\nMsg=m\r\nMsg3=m3\r\n") + key + u'=' +
              QString::fromUtf8(c.address) + QStringLiteral("\r\n"));
        std::optional<int> stillOpen;
        onNotice = [&](FrmVerCheck& w) {
            // The answer has to be queued before the click, since the box comes up inside
            // Cmd_Click.
            ui::script::answer(c.answer);
            w.Cmd_Click(2);
            stillOpen = w.NoticeResult();
        };
        frame.show();
        const std::optional<int> result = check(1);
        ASSERT_TRUE(result.has_value());
        // 0 tells the caller that the program is ending for the download; otherwise the start goes
        // on with -1.
        EXPECT_EQ(*result, c.ends ? 0 : -1);
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QString::fromUtf8(c.message)});
        EXPECT_EQ(frame.Ended(), c.ends);
        if (c.ends) {
            EXPECT_EQ(opened, QStringList{QString::fromUtf8(c.address)});
            EXPECT_FALSE(frame.DispCloseMsg());  // no exit question was asked
        } else {
            EXPECT_TRUE(opened.isEmpty());
        }
        // The handler refers to variables of this pass of the loop, so it is removed before they
        // go out of scope.
        onNotice = nullptr;
    }
}

TEST_F(UpdateCheckTest, CheckBoxIsSavedHoweverTheNoticeCloses)
{
    // Ticked comes first: the second pass then finds "1" stored and has to write "0" over it, so
    // merely leaving the setting alone would fail.
    for (const bool tick : {true, false}) {
        MduFtpVer::ResetForTests();
        // The same version as the program's gives the up-to-date notice, so the box is saved from
        // that one too.
        serve("[KELST]\r\n2=2025.11.01\r\n");
        onNotice = [&](FrmVerCheck& w) {
            w.SetSuppressAtStartUp(tick);
            w.Cmd_Click(1);
        };
        ASSERT_TRUE(check(0).has_value());
        EXPECT_EQ(MduFileOperation::GetAppSetting("FrmVerCheck", "ExeOpen"),
                  tick ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

TEST_F(UpdateCheckTest, HomePageButtonKeepsTheNoticeOpen)
{
    // setIni writes the whole file, so BaseUrl has to be repeated beside the maker's address.
    setIni("ZkSystem.ini",
           "[VerCheck]\r\nBaseUrl=https://updates.test/site/\r\n[Maker]\r\nUrl=https://maker.test/\r\n");
    serve("[KELST]\r\n2=2025.11.02\r\nMsg2=m\r\n");
    onNotice = [&](FrmVerCheck& w) {
        w.Cmd_Click(0);
        // Still -1 straight after the click: opening the home page decides nothing and ends
        // nothing.
        EXPECT_EQ(w.NoticeResult(), -1);
    };
    ASSERT_EQ(check(0), -1);
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://maker.test/")});
}

// The whole road with the real transport against servers on this machine.
TEST_F(UpdateCheckTest, RealTransportAgainstLocalServers)
{
    MduFtpVer::SetTransport({});
    testsupport::LocalHttpServer http;
    const QString path = QStringLiteral("/VerCheck/ZkKelst_2027/ZkKelst2027Ver.Ini");
    setIni("ZkSystem.ini", QStringLiteral("[VerCheck]\r\nBaseUrl=") + http.base() + QStringLiteral("\r\n"));

    // Not there: the user's check reports the failure.
    ASSERT_TRUE(check(0).has_value());
    EXPECT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_EQ(MduFtpVer::VersionCheckFailed(), -1);

    // Every key of the version file, in code page 932.
    ui::script::reset();
    // Key 2 is newer than the program, so the user's check shows Msg2; the other keys are there to
    // be read back from the local copy.
    http.set(path, {200, text::toCp932(QStringLiteral(
                             "[KELST]\r\n1=2025.11.02\r\n2=2025.11.03\r\nP40=2025.12.01\r\n"
                             "Msg=一般\\n二行目\r\nMsg2=手動\r\nMsg3=県版\r\nDownloadUrl=https://a.test/\r\n"
                             "DownloadUrl2=https://b.test/\r\nDownloadUrl3=https://c.test/\r\n"
                             "M0=お知らせ\r\nM40=県のお知らせ\r\n"))});
    ASSERT_TRUE(check(0).has_value());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].mode, 1);
    EXPECT_EQ(notices[0].text, QStringLiteral("手動"));
    // Read by key, Msg still has the backslash and the "n" as two characters. They become a line
    // break only when a notice shows the text, as the end of this test checks.
    for (const auto& [key, value] : std::vector<std::pair<QString, QString>>{{"Msg", "一般\\n二行目"},
                                                                             {"Msg3", "県版"},
                                                                             {"DownloadUrl2", "https://b.test/"},
                                                                             {"M0", "お知らせ"},
                                                                             {"M40", "県のお知らせ"}}) {
        EXPECT_EQ(MduFtpVer::ReadVersionIniString("KELST", key), value);
    }
    EXPECT_TRUE(http.requests().back().contains(QStringLiteral("User-Agent: GetVerFile")));

    // Start-up, prefecture 40: the prefecture's text, two lines where the file says "\n".
    MduFtpVer::ResetForTests();
    notices.clear();
    kelst::State().DefaultPrefectureCode = 40;
    // This file has no P40, so prefecture 40 is given the general Msg on the strength of key 1.
    http.set(path, {200, text::toCp932(QStringLiteral("[KELST]\r\n1=2025.11.02\r\nMsg=一般\\n二行目\r\n"))});
    ASSERT_TRUE(check(1).has_value());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, QStringLiteral("一般\n二行目"));
}

TEST_F(UpdateCheckTest, RealTransportOverTls)
{
    testsupport::LocalTlsFileServer tls;
    if (!tls.available()) GTEST_SKIP() << "openssl is not available to serve TLS";
    // The test server's certificate is passed as the authority to check against, since the
    // machine's own store has no reason to know it. The rest is the ordinary httpGet.
    MduFtpVer::SetTransport([&tls](const QString& url) {
        net::GetOptions options;
        options.caFile = tls.certificate();
        return net::httpGet(url, options);
    });
    tls.put("VerCheck/ZkKelst_2027/ZkKelst2027Ver.Ini", "[KELST]\r\n2=2025.11.01\r\n");
    setIni("ZkSystem.ini", QStringLiteral("[VerCheck]\r\nBaseUrl=") + tls.base() + QStringLiteral("\r\n"));
    ASSERT_TRUE(check(0).has_value());
    ASSERT_EQ(notices.size(), 1u);
    // The up-to-date notice proves that the file arrived: a failed connection would have shown the
    // message box and no notice.
    EXPECT_EQ(notices[0].mode, 9);
    EXPECT_TRUE(ui::script::prompts().empty());
}

// The first differing part decides, so 2026 beats 2025.99.99, and 9 is below 11 although "9" sorts
// after "1" as text. A missing part counts as zero, and spaces around the version are ignored. A
// part that is empty or not a number gives no result at all, not "older" or "equal".
TEST(VersionCompare, PartByPartAsNumbers)
{
    struct Case {
        const char* a;
        const char* b;
        std::optional<int> expected;
    } cases[] = {
        {"2025.11.01", "2025.11.01", 0},   {"2025.11.01", "2025.11.02", -1},
        {"2025.9.01", "2025.11.01", -1},   {"2025.11.1", "2025.11.01", 0},
        {"2025.11", "2025.11.00", 0},      {"2026", "2025.99.99", 1},
        {" 2025.11.01 ", "2025.11.01", 0}, {"2025.x.01", "2025.11.01", std::nullopt},
        {"", "2025", std::nullopt},        {"2025..01", "2025.0.01", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(MduFtpVer::CompareVersions(c.a, c.b), c.expected);
    }
    // The DecisionTable rows are built around this value; when the program's version moves on,
    // they have to move with it.
    EXPECT_EQ(MduFtpVer::GetFileVersionText(), QStringLiteral("2025.11.01"));
}

}  // namespace

}  // namespace update_check_test
