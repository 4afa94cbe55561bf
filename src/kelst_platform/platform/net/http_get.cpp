/*
 * Fetches one web address with libcurl and sorts the outcome into a body or a kind of failure.
 * httpGet turns away a bad address before any network work, makes sure the library is there, then
 * runs a blocking transfer during which writeBody gathers the reply in a Sink on httpGet's stack.
 */
#include "platform/outside_headers.h"

#include "platform/net/http_get.h"
#include "platform/net/transfer_failure.h"
#include "platform/ui/missing_library.h"

#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace net {

namespace {

void globalInit()
{
    // Transfers may start on several threads at once; call_once lets one initialise libcurl while
    // the others wait.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
    QByteArray body;
    qint64 cap = 0;
    bool overflow = false;
};

size_t writeBody(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    // Checked before appending, so the body stays within the cap: with a cap of 1000000 and 999000
    // bytes held, a piece of 1000 is taken and one of 1001 is refused whole.
    if (sink->body.size() + static_cast<qint64>(n) > sink->cap) {
        sink->overflow = true;
        return 0;  // stops the transfer
    }
    sink->body.append(data, static_cast<qsizetype>(n));
    return n;
}

bool isWebAddress(const QString& url)
{
    const QUrl u(url, QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    return u.isValid() && !u.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

}  // namespace

GetResult httpGet(const QString& url, const GetOptions& options)
{
    GetResult result;
    if (!isWebAddress(url)) {
        result.failure = GetResult::Failure::BadAddress;
        result.error = QStringLiteral("アドレスが http または https ではありません。");
        return result;
    }
    if (!ui::LibraryReady(fs::Library::Curl, &result.error)) {
        result.failure = GetResult::Failure::Network;
        return result;
    }
    // Has to follow LibraryReady, since curl_global_init is itself taken from the library when
    // first called.
    globalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.failure = GetResult::Failure::Network;
        result.error = QStringLiteral("通信の準備ができませんでした。");
        return result;
    }

    Sink sink;
    sink.cap = options.maxBodyBytes;
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray address = url.toUtf8();
    const QByteArray agent = options.userAgent.toUtf8();
    const QByteArray caFile = options.caFile.toLocal8Bit();

    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // The L matters in these calls: curl_easy_setopt is variadic and reads number options as long.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");  // direct connection, as the check always made
    if (!caFile.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    if (!agent.isEmpty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_slist* headers = nullptr;
    if (options.noCache) {
        headers = curl_slist_append(headers, "Cache-Control: no-cache");
        headers = curl_slist_append(headers, "Pragma: no-cache");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    }

    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    // libcurl uses the header list without copying it, so it is freed only after the transfer.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    // Tested before the code, because a refused piece also makes curl_easy_perform fail and would
    // pass for a network failure.
    if (sink.overflow) {
        result.failure = GetResult::Failure::TooLarge;
        result.error = QStringLiteral("応答が大きすぎます（%1 バイトを超えています）。").arg(options.maxBodyBytes);
    } else if (code != CURLE_OK) {
        result.failure = GetResult::Failure::Network;
        result.error = net::TransferFailureText(static_cast<int>(code));
    } else {
        // An HTTP error such as 404 also lands here, with its body and no failure; success() looks
        // at the status.
        result.body = std::move(sink.body);
    }
    return result;
}

}  // namespace net
