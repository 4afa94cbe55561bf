/*
 * Checks net::httpGet against servers run on the local machine, so the results don't depend on an
 * outside network. The tests configure a local server, fetch from it and read the outcome from
 * GetResult. Its failure tells whether the transfer itself went wrong, while success() also takes
 * the HTTP status into account. The cases cover ordinary answers, request headers, refused
 * addresses, a closed port, a stalled transfer and certificate checks.
 */
#include "platform/net/http_get.h"

#include "local_servers.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace http_get_test {

using net::GetResult;
using testsupport::LocalHttpServer;

namespace {

struct PlainCase {
    const char* name;
    LocalHttpServer::Answer answer;
    // None even for 404 and 500: an answer that arrived whole is no transfer failure, so those
    // rows differ from a good one only in status and success.
    GetResult::Failure failure;
    long status;
    bool success;
    // Bytes expected in the result, not bytes served: the row one byte over the cap serves 1000001
    // and expects 0, as a partial body must not be handed on. The first row's 19 counts both CR LF
    // pairs: 3 + 2 + 12 + 2.
    qsizetype bodySize;
};

TEST(HttpGet, PlainAnswersTable)
{
    const PlainCase cases[] = {
        {"ok", {200, "[E]\r\n1=2025.11.02\r\n"}, GetResult::Failure::None, 200, true, 19},
        {"empty", {200, ""}, GetResult::Failure::None, 200, true, 0},
        {"missing", {404, "nothing here"}, GetResult::Failure::None, 404, false, 12},
        {"server error", {500, "x"}, GetResult::Failure::None, 500, false, 1},
        {"exactly the cap", {200, QByteArray(1000000, 'a')}, GetResult::Failure::None, 200, true, 1000000},
        {"one byte over the cap", {200, QByteArray(1000001, 'a')}, GetResult::Failure::TooLarge, 200, false, 0},
    };
    LocalHttpServer server;
    for (const PlainCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the answer at the same path, so one server does for the whole table.
        server.set(QStringLiteral("/f.ini"), c.answer);
        const GetResult r = net::httpGet(server.base() + QStringLiteral("f.ini"));
        EXPECT_EQ(r.failure, c.failure) << r.error.toStdString();
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.success(), c.success);
        EXPECT_EQ(r.body.size(), c.bodySize);
        // An oversized answer leaves the body empty, so comparing it with what was served would
        // fail.
        if (c.failure == GetResult::Failure::None) {
            EXPECT_EQ(r.body, c.answer.body);
        }
    }
}

TEST(HttpGet, SendsAgentAndAsksForAFreshCopy)
{
    LocalHttpServer server;
    server.set(QStringLiteral("/a/b.ini"), {200, "x"});
    net::GetOptions options;
    options.userAgent = QStringLiteral("GetVerFile");
    ASSERT_TRUE(net::httpGet(server.base() + QStringLiteral("a/b.ini"), options).success());
    // Asserted, not just expected, because front() below needs a recorded request.
    ASSERT_EQ(server.requests().size(), 1);
    const QString head = server.requests().front();
    EXPECT_TRUE(head.startsWith(QStringLiteral("GET /a/b.ini ")));
    EXPECT_TRUE(head.contains(QStringLiteral("User-Agent: GetVerFile\r\n")));
    EXPECT_TRUE(head.contains(QStringLiteral("Cache-Control: no-cache\r\n")));
}

TEST(HttpGet, RefusesAddressesThatAreNotWeb)
{
    // The last entry has an accepted scheme but no host, so checking the prefix alone would not be
    // enough.
    for (const char* url : {"", "ftp://127.0.0.1/x", "file:///etc/passwd", "javascript:alert(1)", "http://"}) {
        SCOPED_TRACE(url);
        const GetResult r = net::httpGet(QString::fromUtf8(url));
        EXPECT_EQ(r.failure, GetResult::Failure::BadAddress);
    }
}

TEST(HttpGet, NothingListeningIsANetworkFailure)
{
    const int port = testsupport::freeLocalPort();
    const GetResult r = net::httpGet(QStringLiteral("http://127.0.0.1:%1/x").arg(port));
    EXPECT_EQ(r.failure, GetResult::Failure::Network);
    // No HTTP answer arrived, so there is no status to report.
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.success());
}

TEST(HttpGet, TotalLimitEndsAStalledTransfer)
{
    LocalHttpServer server;
    LocalHttpServer::Answer stall;
    stall.stall = true;
    server.set(QStringLiteral("/slow"), stall);
    net::GetOptions options;
    options.totalTimeoutMs = 700;
    QElapsedTimer clock;
    clock.start();
    const GetResult r = net::httpGet(server.base() + QStringLiteral("slow"), options);
    EXPECT_EQ(r.failure, GetResult::Failure::Network);
    // Ended by the limit, well before any default would have ended it.
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST(HttpGet, TlsIsVerified)
{
    testsupport::LocalTlsFileServer server;
    if (!server.available()) GTEST_SKIP() << "openssl is not available to serve TLS";
    server.put(QStringLiteral("VerCheck/v.ini"), "[E]\r\n1=2025.11.02\r\n");
    const QString url = server.base() + QStringLiteral("VerCheck/v.ini");

    net::GetOptions trusting;
    trusting.caFile = server.certificate();
    const GetResult good = net::httpGet(url, trusting);
    EXPECT_TRUE(good.success()) << good.error.toStdString();
    EXPECT_EQ(good.body, QByteArray("[E]\r\n1=2025.11.02\r\n"));

    // The certificate is not trusted by the system: the transfer is refused.
    const GetResult untrusted = net::httpGet(url);
    EXPECT_EQ(untrusted.failure, GetResult::Failure::Network);
    EXPECT_TRUE(untrusted.body.isEmpty());

    // Trusted, but made out for another host name.
    QString otherName = url;
    // Only the host name differs from the transfer that succeeded; the CA file stays the same.
    otherName.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    const GetResult wrongHost = net::httpGet(otherName, trusting);
    EXPECT_EQ(wrongHost.failure, GetResult::Failure::Network);
}

}  // namespace

}  // namespace http_get_test
