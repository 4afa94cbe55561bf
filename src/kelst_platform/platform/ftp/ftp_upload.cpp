#include "platform/outside_headers.h"

#include "platform/ftp/ftp_upload.h"
#include "platform/net/transfer_failure.h"
#include "platform/ui/missing_library.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

#include <curl/curl.h>

#include <cstdio>
#include <mutex>

namespace ftp {

namespace {

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Reads the local file for libcurl.
size_t readChunk(char* buffer, size_t size, size_t count, void* user)
{
    return std::fread(buffer, 1, size * count, static_cast<std::FILE*>(user));
}

// The address of the file to store: every folder level and the name percent-encoded,
// an absolute folder marked by an encoded leading slash so the host is told the
// whole path in one CWD.
QByteArray targetUrl(const Account& account, const QString& remoteFolder, const QString& remoteName)
{
    QString folder = remoteFolder;
    folder.replace(u'\\', u'/');
    const bool absolute = folder.startsWith(u'/');
    QByteArray path = absolute ? QByteArray("/%2F") : QByteArray("/");
    for (const QString& level : folder.split(u'/', Qt::SkipEmptyParts)) path += QUrl::toPercentEncoding(level) + '/';
    path += QUrl::toPercentEncoding(remoteName);

    QByteArray host = account.host.trimmed().toUtf8();
    if (host.contains(':') && !host.startsWith('[')) host = '[' + host + ']';  // an IPv6 address
    QByteArray url = "ftp://" + host;
    if (account.port > 0) url += ':' + QByteArray::number(account.port);
    return url + path;
}

PutResult::Failure classify(CURLcode code)
{
    switch (code) {
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_DISK_FULL: return PutResult::Failure::Folder;
    case CURLE_UPLOAD_FAILED:
    case CURLE_READ_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_FTP_COULDNT_USE_REST:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_COULDNT_SET_TYPE: return PutResult::Failure::Transfer;
    default: return PutResult::Failure::Connect;
    }
}

}  // namespace

TlsMode tlsModeFromText(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == u"try") return TlsMode::Try;
    if (t == u"off") return TlsMode::Off;
    return TlsMode::Require;
}

PutResult putFile(const Account& account, const QString& localPath, const QString& remoteFolder,
                  const QString& remoteName, const PutOptions& options)
{
    PutResult result;
    if (account.host.trimmed().isEmpty()) {
        result.failure = PutResult::Failure::NotConfigured;
        result.error = QStringLiteral("no FTP host is set");
        return result;
    }
    const QFileInfo info(localPath);
    if (!info.isFile()) {
        result.failure = PutResult::Failure::Transfer;
        result.error = QStringLiteral("the local file %1 does not exist").arg(localPath);
        return result;
    }
    if (!ui::LibraryReady(fs::Library::Curl, &result.error)) {
        result.failure = PutResult::Failure::Connect;
        return result;
    }
    std::FILE* file = std::fopen(QFile::encodeName(localPath).constData(), "rb");
    if (!file) {
        result.failure = PutResult::Failure::Transfer;
        result.error = QStringLiteral("the local file %1 cannot be read").arg(localPath);
        return result;
    }

    globalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        std::fclose(file);
        result.failure = PutResult::Failure::Connect;
        result.error = QStringLiteral("the transfer could not be set up");
        return result;
    }

    const QByteArray url = targetUrl(account, remoteFolder, remoteName);
    const QByteArray user = account.user.toUtf8();
    const QByteArray password = account.password.toUtf8();
    const QByteArray caFile = options.caFile.toLocal8Bit();
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &readChunk);
    curl_easy_setopt(curl, CURLOPT_READDATA, file);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(info.size()));
    // The files are text with CR LF already, as ASCII mode wants them on the wire;
    // libcurl's own ASCII mode would turn each LF into another CR LF. So the bytes go
    // as they are while the host is told TYPE A just before the transfer.
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    curl_slist* typeAscii = nullptr;
    if (options.ascii) {
        typeAscii = curl_slist_append(typeAscii, "TYPE A");
        curl_easy_setopt(curl, CURLOPT_PREQUOTE, typeAscii);
    }
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_NONE));
    curl_easy_setopt(curl, CURLOPT_FTPPORT, nullptr);  // passive
    curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, options.lowSpeedBytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options.lowSpeedSeconds);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, options.responseTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");  // a direct connection
    // "Try" never falls back on its own: a host that refuses TLS gets no login, and
    // the caller decides with the user whether the password may go in clear.
    const long useSsl =
        account.tls == TlsMode::Off ? static_cast<long>(CURLUSESSL_NONE) : static_cast<long>(CURLUSESSL_ALL);
    curl_easy_setopt(curl, CURLOPT_USE_SSL, useSsl);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = curl_easy_perform(curl);
    long response = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
    curl_easy_cleanup(curl);
    curl_slist_free_all(typeAscii);
    std::fclose(file);

    if (code != CURLE_OK) {
        result.failure = classify(code);
        // A refused login is a failed connection, whatever libcurl calls it.
        if (code == CURLE_LOGIN_DENIED) {
            result.failure = PutResult::Failure::Connect;
            result.loginRefused = true;
        }
        if (code == CURLE_USE_SSL_FAILED) {
            result.failure = PutResult::Failure::Connect;
            result.tlsRefused = true;
        }
        result.code = static_cast<int>(code);
        // In Japanese: the library's English would name the host's own words.
        result.error = net::TransferFailureText(static_cast<int>(code));
        if (response > 0) result.error += QStringLiteral("（応答 %1）").arg(response);
    }
    return result;
}

PutResult putFileKeepingEventsRunning(const Account& account, const QString& localPath, const QString& remoteFolder,
                                      const QString& remoteName, const PutOptions& options)
{
    if (!QCoreApplication::instance()) return putFile(account, localPath, remoteFolder, remoteName, options);
    PutResult result;
    QEventLoop loop;
    QThread* worker = QThread::create([&] { result = putFile(account, localPath, remoteFolder, remoteName, options); });
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    // User input stays queued: only repaints, timers and posted events run meanwhile.
    if (!worker->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    delete worker;
    return result;
}

}  // namespace ftp
