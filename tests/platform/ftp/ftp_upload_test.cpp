/*
 * Uploads files with ftp::putFile, and once with its variant that keeps events running, to servers
 * on the loopback address. The outcome is checked from two ends: the PutResult handed to the
 * caller, and the files and command log kept by LocalFtpServer. The fixture builds an account that
 * matches a running server and writes the local files; a derived fixture first makes a certificate
 * and starts the server with it. A server's log grows over its whole life, so tests that loop over
 * several uploads read it once at the end and judge all of them together.
 */
#include "platform/ftp/ftp_upload.h"

#include "local_ftp_server.h"
#include "local_servers.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ftp_upload_test {

using ftp::PutResult;
using testsupport::LocalFtpServer;

namespace {

// Server and account are both given this pair, so a login succeeds unless a test alters the
// account. The password is a fixed text so that error messages and logs can be searched for it.
const QString kUser = QStringLiteral("zkup");
const QString kPassword = QStringLiteral("Pw7xQ2mK9aZ");

class FtpUpload : public testsupport::PlatformTest {
protected:
    // The port is read from the running server, so the server has to be up before this is called.
    // TLS is set to off here, which differs from the default of a fresh account; tests about TLS
    // must set the mode again afterwards.
    ftp::Account account(const LocalFtpServer& server) const
    {
        ftp::Account a;
        a.host = QStringLiteral("127.0.0.1");
        a.port = server.port();
        a.user = kUser;
        a.password = kPassword;
        // The test server speaks plain FTP: the user's "off" for that host.
        a.tls = ftp::TlsMode::Off;
        return a;
    }
    QString localFile(const QString& name, const QByteArray& bytes)
    {
        const QString p = path(name);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns one.
        EXPECT_TRUE(testsupport::writeBytes(p, bytes));
        return p;
    }
};

TEST_F(FtpUpload, PutsTheFileInAsciiIntoTheAbsoluteFolder)
{
    LocalFtpServer server(kUser, kPassword);
    ASSERT_TRUE(server.running()) << server.failure().toStdString();
    // Folders on the server are named from its root without a leading slash, while the upload
    // below names the same folder as an absolute path.
    server.makeFolder(QStringLiteral("public_html/ZkVmap/data"));
    const QByteArray bytes("\"40\",\"\x92\x86\x89\x9b\"\r\n\"40\",\"7\"\r\n");
    const PutResult r = ftp::putFile(account(server), localFile(QStringLiteral("4000700003.txt"), bytes),
                                     QStringLiteral("/public_html/ZkVmap/data"), QStringLiteral("4000700003.txt"));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(server.received(QStringLiteral("public_html/ZkVmap/data/4000700003.txt")), bytes);
    const QString log = server.log();
    // TYPE A is the last type before the STOR, and the CR LF lines arrive unchanged.
    EXPECT_TRUE(log.contains(QStringLiteral("TYPE A\nEPSV")) || log.contains(QStringLiteral("TYPE A\nPASV")) ||
                log.contains(QStringLiteral("TYPE A\nSTOR")))
        << log.toStdString();
    // The server notes the type in force when it stored the file, so this holds even if the type
    // was switched more than once in the session.
    EXPECT_TRUE(log.contains(QStringLiteral("STORED /public_html/ZkVmap/data/4000700003.txt TYPE A")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("CWD /public_html/ZkVmap/data"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("EPSV")) || log.contains(QStringLiteral("PASV")));
    // "off": plain FTP as the user chose, without asking the host for TLS.
    EXPECT_FALSE(log.contains(QStringLiteral("AUTH"))) << log.toStdString();
    // The whole list is compared: an extra file, or one stored first under a passing name, would
    // fail here.
    EXPECT_EQ(server.stored(), QStringList{QStringLiteral("/public_html/ZkVmap/data/4000700003.txt")});
}

TEST_F(FtpUpload, KeepingEventsRunningGivesTheSameResultAndLetsTimersFire)
{
    LocalFtpServer server(kUser, kPassword);
    ASSERT_TRUE(server.running()) << server.failure().toStdString();
    server.makeFolder(QStringLiteral("n_data"));
    // No line ends in the content, so a transfer in ASCII has nothing to convert and the size
    // alone can be compared below.
    const QString file = localFile(QStringLiteral("n_40007.txt"), QByteArray(200000, 'x'));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // With an interval of 0 the timer fires on each pass of the event loop. If the upload blocked
    // the loop, ticks would still be 0 at the end.
    timer.start(0);
    const PutResult r = ftp::putFileKeepingEventsRunning(account(server), file, QStringLiteral("n_data"),
                                                         QStringLiteral("n_40007.txt"));
    timer.stop();
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(server.received(QStringLiteral("n_data/n_40007.txt")).size(), 200000);
    EXPECT_GT(ticks, 0);
}

// One row of the table: at most one thing is made wrong through a flag, and failure is the step
// that must be reported for it.
struct FailureCase {
    const char* name;
    bool badPassword;
    bool missingFolder;
    bool missingLocal;
    bool refusedName;
    PutResult::Failure failure;
};

TEST_F(FtpUpload, FailuresComeBackWithTheirStepAndNeverNameThePassword)
{
    const FailureCase cases[] = {
        {"login refused", true, false, false, false, PutResult::Failure::Connect},
        {"folder missing", false, true, false, false, PutResult::Failure::Folder},
        {"local file missing", false, false, true, false, PutResult::Failure::Transfer},
        {"host refuses the file", false, false, false, true, PutResult::Failure::Transfer},
    };
    // The third argument is the one file name this server refuses to store; the last row of the
    // table uploads under it.
    LocalFtpServer server(kUser, kPassword, QStringLiteral("refused.txt"));
    ASSERT_TRUE(server.running()) << server.failure().toStdString();
    server.makeFolder(QStringLiteral("data"));
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        ftp::Account a = account(server);
        // The wrong password contains the right one, so the single search of the error text below
        // would find either of them.
        if (c.badPassword) a.password = QStringLiteral("Wrong") + kPassword;
        const QString name = c.refusedName ? QStringLiteral("refused.txt") : QStringLiteral("a.txt");
        // For the missing file only a path is made and nothing is written there. The name on the
        // host stays a.txt, so the check on the server below still looks in the right place.
        const QString local = c.missingLocal ? path(QStringLiteral("absent.txt")) : localFile(name, "x\r\n");
        const PutResult r =
            ftp::putFile(a, local, c.missingFolder ? QStringLiteral("/nowhere") : QStringLiteral("/data"), name);
        EXPECT_EQ(r.failure, c.failure) << r.error.toStdString();
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_FALSE(r.error.contains(kPassword)) << r.error.toStdString();
        // The rows share one server and mostly one name, so a file stored by an earlier row would
        // show up in the later ones too.
        EXPECT_FALSE(server.has(QStringLiteral("data/") + name));
        // A refused login and an unreachable host both fail at the Connect step; this flag is what
        // tells them apart.
        EXPECT_EQ(r.loginRefused, c.badPassword);
    }
}

TEST_F(FtpUpload, NoHostSendsNothing)
{
    // The host is left unset on purpose. The failure is then NotConfigured with code 0, whereas a
    // connection that was tried and failed gives a code other than 0, as the next test shows.
    ftp::Account a;
    a.user = kUser;
    a.password = kPassword;
    const PutResult r =
        ftp::putFile(a, localFile(QStringLiteral("a.txt"), "x"), QStringLiteral("/"), QStringLiteral("a.txt"));
    EXPECT_EQ(r.failure, PutResult::Failure::NotConfigured);
    EXPECT_EQ(r.code, 0);
}

TEST_F(FtpUpload, NothingListeningIsAConnectFailure)
{
    ftp::Account a;
    a.host = QStringLiteral("127.0.0.1");
    a.port = testsupport::freeLocalPort();
    a.user = kUser;
    a.password = kPassword;
    const PutResult r =
        ftp::putFile(a, localFile(QStringLiteral("a.txt"), "x"), QStringLiteral("/"), QStringLiteral("a.txt"));
    EXPECT_EQ(r.failure, PutResult::Failure::Connect);
    EXPECT_NE(r.code, 0);
    EXPECT_FALSE(r.error.contains(kPassword));
}

// A host that answers AUTH with a refusal: "require" (the default) and "try" both
// stop before the login, say that TLS was refused, and send no password.
TEST_F(FtpUpload, RequiredOrTriedTlsSendsNoPasswordToAHostThatRefusesAuth)
{
    LocalFtpServer server(kUser, kPassword);
    ASSERT_TRUE(server.running()) << server.failure().toStdString();
    server.makeFolder(QStringLiteral("data"));
    // Checked on a fresh account, since the one built by the fixture has TLS switched off.
    EXPECT_EQ(ftp::Account().tls, ftp::TlsMode::Require);
    for (ftp::TlsMode mode : {ftp::TlsMode::Require, ftp::TlsMode::Try}) {
        ftp::Account a = account(server);
        a.tls = mode;
        const PutResult r =
            ftp::putFile(a, localFile(QStringLiteral("a.txt"), "x"), QStringLiteral("/data"), QStringLiteral("a.txt"));
        EXPECT_EQ(r.failure, PutResult::Failure::Connect);
        // The two flags separate a host without TLS from a wrong password, although both end as a
        // Connect failure.
        EXPECT_TRUE(r.tlsRefused);
        EXPECT_FALSE(r.loginRefused);
        EXPECT_FALSE(server.has(QStringLiteral("data/a.txt")));
    }
    const QString log = server.log();
    EXPECT_TRUE(log.contains(QStringLiteral("AUTH"))) << log.toStdString();
    // The password is never sent over a connection that was to be encrypted.
    EXPECT_FALSE(log.contains(QStringLiteral("PASS"))) << log.toStdString();
    EXPECT_FALSE(log.contains(kPassword)) << log.toStdString();
}

TEST_F(FtpUpload, AHostThatNeverAnswersEndsWithinTheLimits)
{
    // Takes the connection and says nothing.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 from the zeroed struct, so bind picks a free one; getsockname reads it back
    // below, in network byte order.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Nobody calls accept. The kernel completes the connection from the backlog by itself, so the
    // client does connect and then waits for a greeting that does not come.
    ASSERT_EQ(::listen(fd, 4), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ftp::Account a;
    a.host = QStringLiteral("127.0.0.1");
    a.port = ntohs(addr.sin_port);
    a.user = kUser;
    a.password = kPassword;
    ftp::PutOptions options;
    // The host's greeting is awaited within the connect limit: a quarter of a second
    // ends the wait.
    options.connectTimeoutMs = 250;
    options.responseTimeoutSeconds = 1;
    QElapsedTimer clock;
    clock.start();
    const PutResult r =
        ftp::putFile(a, localFile(QStringLiteral("a.txt"), "x"), QStringLiteral("/"), QStringLiteral("a.txt"), options);
    ::close(fd);
    EXPECT_EQ(r.failure, PutResult::Failure::Connect);
    // Far above the 250 ms and 1 s limits, so a slow machine does not fail the test while a wait
    // without an end does.
    EXPECT_LT(clock.elapsed(), 20000);
}

// A host that offers explicit TLS with a self-signed certificate for 127.0.0.1,
// made by openssl for the test.
class FtpUploadTls : public FtpUpload {
protected:
    void SetUp() override
    {
        // The test framework calls only the overriding SetUp, so the base one has to be run from
        // here.
        FtpUpload::SetUp();
        cert = path(QStringLiteral("cert.pem"));
        key = path(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.start(
            QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
             QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
             QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
        // A fatal failure in SetUp keeps the test body from running, so no test reaches the server
        // pointer while it is still null.
        ASSERT_TRUE(openssl.waitForFinished(60000)) << "openssl did not run";
        ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
        server = std::make_unique<LocalFtpServer>(kUser, kPassword, QString(), cert, key);
        ASSERT_TRUE(server->running()) << server->failure().toStdString();
        server->makeFolder(QStringLiteral("data"));
    }
    // An account of the server with the TLS mode.
    ftp::Account tlsAccount(ftp::TlsMode mode) const
    {
        ftp::Account a = account(*server);
        a.tls = mode;
        return a;
    }
    QString cert, key;
    // Held by pointer because the server can only be built once the certificate and key files
    // exist.
    std::unique_ptr<LocalFtpServer> server;
};

TEST_F(FtpUploadTls, RequiredTlsProtectsTheLoginAndTheData)
{
    for (ftp::TlsMode mode : {ftp::TlsMode::Require, ftp::TlsMode::Try}) {
        ftp::PutOptions options;
        // A self-signed certificate is its own issuer, so naming it as the CA file is enough for
        // it to be trusted.
        options.caFile = cert;
        // Ten bytes: 4 for the quoted 13, 1 for the comma, 3 for the quoted 1 and 2 for CR LF.
        // This is the 10 in the STORED lines checked below.
        const QByteArray bytes("\"13\",\"1\"\r\n");
        const QString name = mode == ftp::TlsMode::Require ? QStringLiteral("req.txt") : QStringLiteral("try.txt");
        const PutResult r =
            ftp::putFile(tlsAccount(mode), localFile(name, bytes), QStringLiteral("/data"), name, options);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(server->received(QStringLiteral("data/") + name), bytes);
    }
    const QString log = server->log();
    // Both logins came after the switch to TLS, and both files over a protected channel.
    EXPECT_EQ(log.count(QStringLiteral("TLS ON")), 2) << log.toStdString();
    // The first positions compare the first login and the last positions the second. A missing
    // PASS gives -1 and fails; a missing TLS ON would slip through as -1, which the count above
    // rules out.
    EXPECT_LT(log.indexOf(QStringLiteral("TLS ON")), log.indexOf(QStringLiteral("PASS"))) << log.toStdString();
    EXPECT_LT(log.lastIndexOf(QStringLiteral("TLS ON")), log.lastIndexOf(QStringLiteral("PASS"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("PROT P"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("STORED /data/req.txt TYPE A 10 PROTECTED"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("STORED /data/try.txt TYPE A 10 PROTECTED"))) << log.toStdString();
}

TEST_F(FtpUploadTls, ACertificateNotTrustedStopsBeforeTheLogin)
{
    for (ftp::TlsMode mode : {ftp::TlsMode::Require, ftp::TlsMode::Try}) {
        // The system's certificates only: the test's own is not among them.
        const PutResult r = ftp::putFile(tlsAccount(mode), localFile(QStringLiteral("a.txt"), "x"),
                                         QStringLiteral("/data"), QStringLiteral("a.txt"));
        EXPECT_EQ(r.failure, PutResult::Failure::Connect) << r.error.toStdString();
        EXPECT_NE(r.code, 0);
        EXPECT_FALSE(r.error.contains(kPassword));
    }
    // Try mode does not fall back to a plain connection when the certificate fails: no file
    // arrives, and not even the user name is sent.
    EXPECT_FALSE(server->has(QStringLiteral("data/a.txt")));
    EXPECT_FALSE(server->log().contains(QStringLiteral("PASS"))) << server->log().toStdString();
    EXPECT_FALSE(server->log().contains(QStringLiteral("USER"))) << server->log().toStdString();
}

// Case and surrounding spaces do not matter. Text that is not a known mode, such as yes, gives
// Require, so a mistyped setting cannot switch encryption off.
TEST(FtpTlsMode, FromSettingText)
{
    EXPECT_EQ(ftp::tlsModeFromText(QString()), ftp::TlsMode::Require);
    EXPECT_EQ(ftp::tlsModeFromText(QStringLiteral("try")), ftp::TlsMode::Try);
    EXPECT_EQ(ftp::tlsModeFromText(QStringLiteral(" Try ")), ftp::TlsMode::Try);
    EXPECT_EQ(ftp::tlsModeFromText(QStringLiteral(" Require ")), ftp::TlsMode::Require);
    EXPECT_EQ(ftp::tlsModeFromText(QStringLiteral("OFF")), ftp::TlsMode::Off);
    EXPECT_EQ(ftp::tlsModeFromText(QStringLiteral("yes")), ftp::TlsMode::Require);
}

}  // namespace

}  // namespace ftp_upload_test
