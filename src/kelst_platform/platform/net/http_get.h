#pragma once
// One HTTP or HTTPS GET with a connect limit, a total limit, verified TLS and a cap
// on the body. Blocking: run it off the window thread.

#include <QByteArray>
#include <QString>

namespace net {

struct GetOptions {
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    qint64 maxBodyBytes = 1000000;
    QString userAgent;
    // Extra trusted certificates (PEM file) besides the system's; "" for the system's only.
    QString caFile;
    // Ask every cache on the way for a fresh copy.
    bool noCache = true;
};

struct GetResult {
    enum class Failure {
        None,
        BadAddress,  // not an http or https address
        Network,     // no connection, TLS refused, timed out, transfer broken
        TooLarge,    // the body went beyond maxBodyBytes
    };
    Failure failure = Failure::None;
    long status = 0;  // the HTTP status of the last response; 0 when none came
    QByteArray body;  // empty unless failure is None
    QString error;    // readable reason of a failure

    bool ok() const { return failure == Failure::None; }
    bool success() const { return ok() && status >= 200 && status <= 299; }
};

// Fetches the address. Redirects are followed (at most five, http and https only).
GetResult httpGet(const QString& url, const GetOptions& options = GetOptions());

}  // namespace net
