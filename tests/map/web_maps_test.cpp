// Outside web maps and the web map service: the addresses opened (settings empty by
// default, only http(s), every query value encoded) and the login window with the
// password kept in the secret store, never in an INI file.

#include "test_support.h"

#include "common/app_folder.h"
#include "common/settings_files.h"
#include "map/FrmValosLogin.h"
#include "map/web_maps.h"
#include "platform/fs/shell.h"
#include "platform/secrets/secret_store.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

#include <map>

#include <unistd.h>

namespace web_maps_test {

namespace {

// Runs each test in the application folder AppTest sets up, with nothing leaving the process:
// addresses meant for the browser land in opened, passwords in a memory store, and windows are
// answered by handlers queued with ui::modal::drive. Settings written with set() go to the same
// ZkSystem.ini the program reads, so a test writes them before the call it checks.
class WebMapsTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Returning true tells the caller that the address was opened. The text is kept fully
        // percent-encoded, so the expected strings in the tests are encoded too.
        fs::setShellHook([this](fs::ShellVerb, const QUrl& url) {
            opened << url.toString(QUrl::FullyEncoded);
            return true;
        });
        // The address is kept so that a test can look at the entries or make the store
        // unavailable.
        store = &secrets::useMemoryStore();
        ui::modal::reset();
    }
    void TearDown() override
    {
        // The hook captures this, so it has to go before the fixture does; a later opening would
        // otherwise write into a destroyed list.
        fs::setShellHook({});
        ui::modal::reset();
        AppTest::TearDown();
    }
    QString ini() const { return QDir(appFolder()).filePath(QStringLiteral("ZkSystem.ini")); }
    void set(const char* section, const char* key, const QString& value)
    {
        ZkGlobal::WriteIniString(QString::fromLatin1(section), QString::fromLatin1(key), ini(), value);
    }
    // Drives the login window: types the two texts and presses one button.
    static void typeAndPress(QWidget& w, const QString& id, const QString& password, int button)
    {
        // A cast to a reference throws when another window is shown, so an unexpected window
        // cannot pass for the login. Txt[0] takes the login ID and Txt[1] the password; button 0
        // accepts and stores the login, 1 cancels, 2 tries it without storing.
        auto& login = dynamic_cast<FrmValosLogin&>(w);
        login.Txt[0]->setText(id);
        login.Txt[1]->setText(password);
        login.Cmd[button]->click();
    }

    // The page a login handed to the browser.
    static QString postedPage(const QString& openedUrl)
    {
        // Reads the file behind the file address, so it has to run before the page's lifetime is
        // over and the file is removed.
        return QString::fromUtf8(testsupport::readBytes(QUrl(openedUrl).toLocalFile()));
    }

    QStringList opened;
    // Asks under the same account name as the program, so it shows what a later login would find.
    QString kept() const { return secrets::read(MduZkValos::PasswordAccount()).secret; }

    secrets::MemoryStore* store = nullptr;
};

TEST_F(WebMapsTest, OutsideSearchAtAPositionOrAnAddress)
{
    set("WebMap", "SearchUrl", QStringLiteral("https://maps.example.test/maps"));
    // The blank after the comma travels as a plus sign: 33.590361 and 130.401726 give
    // q=33.590361,+130.401726.
    mduPointMap::ShowAddressOnWebMap(QStringLiteral("33.590361"), QStringLiteral("130.401726"), QString(), QString(),
                                     QString());
    // The position wins over the address.
    mduPointMap::ShowAddressOnWebMap(QStringLiteral("35.5"), QStringLiteral("139.5"), QStringLiteral("東京都"),
                                     QString(), QString());
    // The three address parts are joined with nothing between them and then encoded as UTF-8, so 東
    // becomes %E6%9D%B1. An address search also carries parameters that a position search does not
    // have.
    mduPointMap::ShowAddressOnWebMap(QString(), QString(), QStringLiteral("東京都"), QStringLiteral("千代田区"),
                                     QStringLiteral("丸の内一丁目"));
    // A latitude alone and no address: nothing.
    mduPointMap::ShowAddressOnWebMap(QStringLiteral("35.5"), QString(), QString(), QString(), QString());
    // Four calls and three entries: comparing the whole list also proves that the latitude alone
    // opened nothing.
    EXPECT_EQ(opened,
              (QStringList{QStringLiteral("https://maps.example.test/maps?hl=ja&q=33.590361,+130.401726"),
                           QStringLiteral("https://maps.example.test/maps?hl=ja&q=35.5,+139.5"),
                           QStringLiteral("https://maps.example.test/maps?hl=ja&q=%E6%9D%B1%E4%BA%AC%E9%83%BD%E5%8D%83"
                                          "%E4%BB%A3%E7%94%B0%E5%8C%BA%E4%B8%B8%E3%81%AE%E5%86%85%E4%B8%80%E4%B8%81"
                                          "%E7%9B%AE&lr=lang_ja&um=1&ie=UTF-8&sa=N&tab=wl&z=20")}));
}

TEST_F(WebMapsTest, NothingOpensWithoutAnHttpAddress)
{
    // This first call runs with SearchUrl not set at all; the loop below then sets values that are
    // not web addresses.
    mduPointMap::ShowAddressOnWebMap(QStringLiteral("35.5"), QStringLiteral("139.5"), QString(), QString(), QString());
    for (const char* bad : {"ftp://maps.example.test/maps", "javascript:alert(1)", "file:///etc/passwd", "maps"}) {
        set("WebMap", "SearchUrl", QString::fromLatin1(bad));
        // The position is complete, so only the address setting can be what stops the opening.
        mduPointMap::ShowAddressOnWebMap(QStringLiteral("35.5"), QStringLiteral("139.5"), QString(), QString(),
                                         QString());
        set("WebMap", "ServiceUrl", QString::fromLatin1(bad));
        // ID and password are given, so a missing login cannot be the reason why nothing opens.
        MduZkValos::OpenValosMapPage(QStringLiteral("u"), QStringLiteral("p"), QString(), QString(), QString());
    }
    // Checked once after the loop; on failure the message lists the addresses that got through.
    EXPECT_TRUE(opened.isEmpty()) << opened.join(u' ').toStdString();
}

TEST_F(WebMapsTest, ServiceLoginWithPosition)
{
    set("WebMap", "ServiceUrl", QStringLiteral("https://service.example.test/app/app_map_disp.php"));
    using Fields = std::vector<std::pair<QString, QString>>;
    // Each row gives the position fields expected for its input. Both coordinates win over the
    // address; with all three empty a default position is sent (35.681382, 139.766084); an address
    // alone is sent as Address. A latitude without a longitude counts as no position but does not
    // bring the default: it gives an empty Address.
    struct Case {
        const char16_t *lat, *lon, *address;
        Fields position;
    } cases[] = {
        {u"33.5", u"130.4", u"福岡市", {{"Lat", "33.5"}, {"Lon", "130.4"}}},
        {u"", u"", u"", {{"Lat", "35.681382"}, {"Lon", "139.766084"}}},
        {u"", u"", u"福岡市中央区", {{"Address", "福岡市中央区"}}},
        {u"33.5", u"", u"", {{"Address", ""}}},
    };
    for (const Case& c : cases) {
        const MduZkValos::ValosLoginForm form =
            MduZkValos::ValosLogin(QStringLiteral("user 1"), QStringLiteral("p&w=\"d#<"), QString::fromUtf16(c.lat),
                                   QString::fromUtf16(c.lon), QString::fromUtf16(c.address));
        // The action is the configured address unchanged; no login data is added to it.
        EXPECT_EQ(form.action, QStringLiteral("https://service.example.test/app/app_map_disp.php"));
        // The comparison includes the order: Id and Password first, then the position. The values
        // are still raw here, since escaping belongs to ValosLoginPage.
        Fields expected{{"Id", "user 1"}, {"Password", "p&w=\"d#<"}};
        expected.insert(expected.end(), c.position.begin(), c.position.end());
        EXPECT_EQ(form.fields, expected);
    }
    // The page posts the fields, every value escaped.
    const QString page = MduZkValos::ValosLoginPage(MduZkValos::ValosLogin(
        QStringLiteral("user 1"), QStringLiteral("p&w=\"d#<"), QString(), QString(), QStringLiteral("東京")));
    EXPECT_TRUE(page.contains(
        QStringLiteral("<form method=\"post\" action=\"https://service.example.test/app/app_map_disp.php\">")));
    // The quote and the ampersand would otherwise end or change the attribute: p&w="d#< has to
    // appear as p&amp;w=&quot;d#&lt;, while # stays as it is.
    EXPECT_TRUE(
        page.contains(QStringLiteral("<input type=\"hidden\" name=\"Password\" value=\"p&amp;w=&quot;d#&lt;\">")))
        << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("name=\"Address\" value=\"東京\"")));
    // The page submits its only form itself, so the user has nothing to press.
    EXPECT_TRUE(page.contains(QStringLiteral("document.forms[0].submit()")));
    // Neither an unset nor a plain http service gives a login.
    for (const QString& service : {QString(), QStringLiteral("http://service.example.test/app_map_disp.php")}) {
        set("WebMap", "ServiceUrl", service);
        // An empty action is how ValosLogin reports that there is no login to send.
        EXPECT_TRUE(MduZkValos::ValosLogin(QStringLiteral("u"), QStringLiteral("p"), QString(), QString(), QString())
                        .action.isEmpty());
    }
}

// The browser gets a page of the user's own that posts the login: no password in
// the address it is handed, the page readable by the user alone and gone soon after.
TEST_F(WebMapsTest, TheLoginReachesTheBrowserInAPrivatePageThatGoes)
{
    set("WebMap", "ServiceUrl", QStringLiteral("https://service.example.test/app_map_disp.php"));
    // The lifetime is in milliseconds; 200 lets the test see the page go without waiting a minute.
    MduZkValos::SetLoginPageLifetime(200);
    MduZkValos::OpenValosMapPage(QStringLiteral("taro"), QStringLiteral("s3cret"), QStringLiteral("35.5"),
                                 QStringLiteral("139.5"), QString());
    ASSERT_EQ(opened.size(), 1);
    // The address is checked for both the password's value and the field's name, so a query string
    // carrying the login would be noticed.
    EXPECT_FALSE(opened[0].contains(QStringLiteral("s3cret")));
    EXPECT_FALSE(opened[0].contains(QStringLiteral("Password")));
    const QUrl url(opened[0]);
    ASSERT_TRUE(url.isLocalFile()) << opened[0].toStdString();
    const QString file = url.toLocalFile();
    // Qt reports the rights of the owner and of the current user separately, so a file of one's
    // own with mode 0600 shows these four flags. The exact comparison also rules out any right for
    // group or others.
    EXPECT_EQ(QFile::permissions(file),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    // For the folder only the masked rights matter: neither group nor others may list it, and
    // others may not enter it.
    EXPECT_EQ(QFile::permissions(QFileInfo(file).path()) &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    const QString page = QString::fromUtf8(testsupport::readBytes(file));
    EXPECT_TRUE(page.contains(QStringLiteral("action=\"https://service.example.test/app_map_disp.php\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("name=\"Password\" value=\"s3cret\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("name=\"Lat\" value=\"35.5\"")));
    QElapsedTimer clock;
    clock.start();
    // The removal needs a running event loop, so events are processed here until the file is gone.
    // The ten seconds are only a limit for a slow machine; the loop normally ends much sooner.
    while (QFileInfo::exists(file) && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(QFileInfo::exists(file));
    // The lifetime is not part of the fixture and would stay short for the tests that follow,
    // which still read their pages.
    MduZkValos::SetLoginPageLifetime(60000);
}

// A program that ended within the page's minute left its login page behind: the next
// start removes the folders whose program no longer runs. A running program's folder,
// an earlier edition's folder still within its minute, and anything else stay.
TEST_F(WebMapsTest, LoginPagesLeftByAnEndedProgramGoAtTheNextStart)
{
    // A folder of the test's own, so the count below depends only on the pages made here.
    const QString tmp = path(QStringLiteral("tmp"));
    QProcess ended;
    ended.start(QStringLiteral("true"), QStringList());
    ASSERT_TRUE(ended.waitForStarted());
    // Read while the process is still known to QProcess: after waitForFinished, processId() gives
    // 0.
    const qint64 gone = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    // The parent process serves as a running program that is not this test, so its folder must
    // stay for that reason alone.
    const qint64 running = static_cast<qint64>(::getppid());
    // Makes a login page in the named folder and returns its path; writeBytes has to create the
    // folder, as nothing here does.
    auto page = [&](const QString& folder) {
        const QString file = tmp + u'/' + folder + QStringLiteral("/login-Ab12Cd.html");
        EXPECT_TRUE(testsupport::writeBytes(file, "<input name=\"Password\" value=\"s3cret\">"));
        return file;
    };
    const QString stale = page(QStringLiteral("kelst-login-%1-Qw3rTy").arg(gone));
    const QString live = page(QStringLiteral("kelst-login-%1-As4dFg").arg(running));
    // Names without a process number: here only the age can decide, so one page is made older
    // below and the other stays fresh.
    const QString earlierOld = page(QStringLiteral("kelst-login-Zx5cVb"));
    const QString earlierFresh = page(QStringLiteral("kelst-login-Po9iUy"));
    const QString other = page(QStringLiteral("other-login-Lk8jHg"));
    {
        // The page's own modification time is set back 120 seconds, past the minute.
        QFile f(earlierOld);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));
    }
    // Two go: the folder of the ended process and the aged one without a number.
    EXPECT_EQ(MduZkValos::RemoveStaleLoginPages(tmp), 2);
    // The folder itself has to be gone, not just the page in it.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(stale).path()));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(earlierOld).path()));
    for (const QString& kept : {live, earlierFresh, other}) EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();

    // This program's own folder carries its process number and stays.
    set("WebMap", "ServiceUrl", QStringLiteral("https://service.example.test/app_map_disp.php"));
    MduZkValos::OpenValosMapPage(QStringLiteral("taro"), QStringLiteral("s3cret"), QString(), QString(), QString());
    ASSERT_EQ(opened.size(), 1);
    const QFileInfo mine(QFileInfo(QUrl(opened[0]).toLocalFile()).path());
    EXPECT_TRUE(mine.fileName().startsWith(QStringLiteral("kelst-login-%1-").arg(QCoreApplication::applicationPid())))
        << mine.fileName().toStdString();
    // mine is the page's folder, so mine.path() is the directory around it, the one that a
    // cleaning at the start would search.
    MduZkValos::RemoveStaleLoginPages(mine.path());
    EXPECT_TRUE(mine.exists());
}

TEST_F(WebMapsTest, APlainHttpServiceGetsNoLogin)
{
    set("WebMap", "ServiceUrl", QStringLiteral("http://service.example.test/app_map_disp.php"));
    // A complete login is stored, so the first call below, with empty arguments, cannot fail for
    // want of one; the second call brings its own.
    secrets::write(MduZkValos::PasswordAccount(), QStringLiteral("kept"));
    set("ValosLogin", "LoginID", QStringLiteral("stored"));
    MduZkValos::OpenValosMapPage(QString(), QString(), QString(), QString(), QString());
    MduZkValos::OpenValosMapPage(QStringLiteral("u"), QStringLiteral("p"), QString(), QString(), QString());
    EXPECT_TRUE(opened.isEmpty()) << opened.join(u' ').toStdString();
    // One message for each call. No window was shown either, so the service address is checked
    // before a login is asked for.
    ASSERT_EQ(ui::script::prompts().size(), 2u);
    EXPECT_TRUE(ui::script::prompts()[0].contains(QStringLiteral("https ではない")));
    EXPECT_EQ(ui::modal::shownCount(), 0);
}

TEST_F(WebMapsTest, FirstUseAsksForTheLoginAndKeepsThePasswordOutOfTheIni)
{
    set("WebMap", "ServiceUrl", QStringLiteral("https://service.example.test/app_map_disp.php"));
    // Queued before the call, because the login window is answered while OpenValosMapPage is still
    // running.
    ui::modal::drive([](QWidget& w) { typeAndPress(w, QStringLiteral("taro"), QStringLiteral("s3cret"), 0); });
    MduZkValos::OpenValosMapPage(QString(), QString(), QStringLiteral("35.5"), QStringLiteral("139.5"), QString());
    EXPECT_EQ(ui::modal::shownCount(), 1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(postedPage(opened[0]).contains(QStringLiteral("name=\"Id\" value=\"taro\"")));
    EXPECT_TRUE(postedPage(opened[0]).contains(QStringLiteral("name=\"Password\" value=\"s3cret\"")));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("ValosLogin"), QStringLiteral("LoginID"), ini()),
              QStringLiteral("taro"));
    // The whole file is searched, not one key, so the password may not turn up under any name.
    EXPECT_FALSE(testsupport::readBytes(ini()).contains("s3cret"));
    EXPECT_EQ(kept(), QStringLiteral("s3cret"));

    // Stored now: no second question.
    opened.clear();
    MduZkValos::OpenValosMapPage(QString(), QString(), QString(), QString(), QString());
    // The count runs on from the first call, so 1 means that no further window came; opened was
    // cleared and holds only the second page.
    EXPECT_EQ(ui::modal::shownCount(), 1);
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(WebMapsTest, CancelledLoginOpensNothing)
{
    set("WebMap", "ServiceUrl", QStringLiteral("https://service.example.test/app_map_disp.php"));
    // Both fields are filled in before cancelling, so the empty INI value and the empty store show
    // that typed text is dropped.
    ui::modal::drive([](QWidget& w) { typeAndPress(w, QStringLiteral("taro"), QStringLiteral("pw"), 1); });
    MduZkValos::OpenValosMapPage(QString(), QString(), QString(), QString(), QString());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(ZkGlobal::ReadIniString(QStringLiteral("ValosLogin"), QStringLiteral("LoginID"), ini()).isEmpty());
    EXPECT_TRUE(store->entries().empty());
}

TEST_F(WebMapsTest, LoginWindowChecksItsInputAndTriesATypedLogin)
{
    set("WebMap", "ServiceUrl", QStringLiteral("https://service.example.test/app_map_disp.php"));
    set("ValosLogin", "LoginID", QStringLiteral("stored"));
    secrets::write(MduZkValos::PasswordAccount(), QStringLiteral("kept"));
    bool stillShown = false;
    QString shownId, shownPassword;
    // Runs while Open() is waiting, so what it sees goes into outside variables and is checked
    // after the window has closed.
    ui::modal::drive([&](QWidget& w) {
        auto& login = dynamic_cast<FrmValosLogin&>(w);
        shownId = login.Txt[0]->text();
        shownPassword = login.Txt[1]->text();
        // A password of one blank counts as missing, and the ID is valid, so only the password
        // message can come.
        typeAndPress(w, QStringLiteral("taro"), QStringLiteral(" "), 0);  // no password
        typeAndPress(w, QStringLiteral(""), QStringLiteral("pw"), 0);     // no login ID
        // Taken after both refusals: a refused input must leave the window open for another
        // attempt.
        stillShown = w.isVisible();
        typeAndPress(w, QStringLiteral("other"), QStringLiteral("tried"), 2);  // ログイン確認
        // Trying a login does not end the window, so it is cancelled here to let Open() return.
        login.Cmd[1]->click();
    });
    FrmValosLogin::Open();
    EXPECT_EQ(shownId, QStringLiteral("stored"));
    EXPECT_EQ(shownPassword, QStringLiteral("kept"));
    EXPECT_TRUE(stillShown);
    // The order shows which refusal belongs to which attempt: the blank password first, then the
    // empty ID.
    EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{QStringLiteral("パスワードが入力されていません。"),
                                                           QStringLiteral("ログインIDが入力されていません。")}));
    ASSERT_EQ(opened.size(), 1);
    // The window passes no position, so the tried login carries the default one.
    const QString posted = postedPage(opened[0]);
    for (const char* field : {"name=\"Id\" value=\"other\"", "name=\"Password\" value=\"tried\"",
                              "name=\"Lat\" value=\"35.681382\"", "name=\"Lon\" value=\"139.766084\""})
        EXPECT_TRUE(posted.contains(QString::fromUtf8(field))) << field;
    // The tried login is not stored.
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("ValosLogin"), QStringLiteral("LoginID"), ini()),
              QStringLiteral("stored"));
    EXPECT_EQ(kept(), QStringLiteral("kept"));
}

TEST_F(WebMapsTest, WithoutASecretStoreTheProgramAsksEachTime)
{
    set("WebMap", "ServiceUrl", QStringLiteral("https://service.example.test/app_map_disp.php"));
    store->setAvailable(false);
    // One handler for each window expected; each call below uses up one.
    for (int i = 0; i < 2; ++i)
        ui::modal::drive([](QWidget& w) { typeAndPress(w, QStringLiteral("taro"), QStringLiteral("pw"), 0); });
    MduZkValos::OpenValosMapPage(QString(), QString(), QString(), QString(), QString());
    MduZkValos::OpenValosMapPage(QString(), QString(), QString(), QString(), QString());
    EXPECT_EQ(ui::modal::shownCount(), 2);
    EXPECT_EQ(opened.size(), 2);
    // Without the store the password is kept nowhere: not in the store, and not in the INI as a
    // substitute.
    EXPECT_TRUE(store->entries().empty());
    EXPECT_FALSE(testsupport::readBytes(ini()).contains("pw"));
}

}  // namespace

}  // namespace web_maps_test
