/*
 * Maps a libcurl result code to a Japanese sentence for the user. Codes that call for the same
 * answer from the user share one text, and httpGet passes its failed transfers through here.
 */
#include "platform/outside_headers.h"

#include "platform/net/transfer_failure.h"

#include <curl/curl.h>

namespace net {

// Takes a plain int so that the header needs no curl include; the cast below restores the type.
QString TransferFailureText(int libraryCode)
{
    switch (static_cast<CURLcode>(libraryCode)) {
    // Success has no reason to report, so the text is empty.
    case CURLE_OK: return QString();
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return QStringLiteral("接続先のアドレスが正しくありません。");
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("接続先が見つかりません（ネットワークに接続されていないか、アドレスが違います）。");
    case CURLE_COULDNT_CONNECT: return QStringLiteral("接続先に接続できません。");
    case CURLE_OPERATION_TIMEDOUT: return QStringLiteral("接続先が時間内に応答しませんでした。");
    case CURLE_LOGIN_DENIED: return QStringLiteral("ユーザー名またはパスワードが受け付けられませんでした。");
    case CURLE_REMOTE_ACCESS_DENIED: return QStringLiteral("接続先で拒否されました（権限がありません）。");
    case CURLE_USE_SSL_FAILED: return QStringLiteral("接続先が暗号化（TLS）での接続に対応していません。");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("暗号化（TLS）の接続を確立できません（証明書を確認できません）。");
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_REMOTE_FILE_NOT_FOUND: return QStringLiteral("接続先にファイルまたはフォルダがありません。");
    case CURLE_UPLOAD_FAILED:
    case CURLE_WRITE_ERROR:
    case CURLE_SEND_ERROR: return QStringLiteral("データを送信できませんでした。");
    case CURLE_READ_ERROR:
    case CURLE_FILE_COULDNT_READ_FILE: return QStringLiteral("送信するファイルを読み込めません。");
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING: return QStringLiteral("接続先からの応答を受け取れませんでした。");
    case CURLE_REMOTE_DISK_FULL: return QStringLiteral("接続先のディスクに空きがありません。");
    // httpGet allows five redirects, so a sixth ends here.
    case CURLE_TOO_MANY_REDIRECTS: return QStringLiteral("接続先の転送が多すぎます。");
    default: break;
    }
    // Reached by codes without a case of their own, such as CURLE_OUT_OF_MEMORY, so a failure
    // still gets a text.
    return QStringLiteral("通信に失敗しました。");
}

}  // namespace net
