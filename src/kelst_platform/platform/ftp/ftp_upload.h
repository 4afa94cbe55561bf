#pragma once
// Puts one local file on an FTP host through libcurl: passive mode, a connect limit,
// a low-speed limit (a transfer that stalls ends instead of hanging), explicit TLS as
// the account asks, TLS certificates verified. Every failure comes back to the
// caller with the step it happened in; nothing is swallowed, and the password never
// appears in a result.

#include <QString>

namespace ftp {

// Explicit TLS (AUTH TLS on the control connection).
enum class TlsMode {
    Try,      // as Require on the wire; a host without TLS gets nothing and the result
              // says tlsRefused, so the caller may ask the user before going on with Off
    Require,  // refuse to log in without it
    Off,      // plain FTP: the password travels in clear
};

// "try", "off" or anything else (the default "require"), in any letter case.
TlsMode tlsModeFromText(const QString& text);

struct Account {
    QString host;  // a host name or address; empty means "not configured"
    int port = 0;  // 0: the FTP default (21)
    QString user;
    QString password;  // kept only in memory; never written out
    TlsMode tls = TlsMode::Require;
};

struct PutOptions {
    long connectTimeoutMs = 10000;
    // A transfer slower than lowSpeedBytes per second for lowSpeedSeconds ends.
    long lowSpeedBytes = 1;
    long lowSpeedSeconds = 30;
    // Longest wait for any answer of the host on the control connection.
    long responseTimeoutSeconds = 30;
    // TYPE A (the bytes sent unchanged: a file of CR LF lines is already in the
    // form ASCII mode sends); false for TYPE I.
    bool ascii = true;
    // Extra trusted certificates (PEM file) besides the system's; "" for the system's only.
    QString caFile;
};

struct PutResult {
    enum class Failure {
        None,
        NotConfigured,  // no host: nothing was sent
        Connect,        // no connection, no login, TLS refused or failed, no answer in time
        Folder,         // the remote folder cannot be entered
        Transfer,       // the local file is missing or unreadable, or the host refused or broke the file
    };
    Failure failure = Failure::None;
    int code = 0;               // libcurl's code of the failure (0 when none, or when nothing was tried)
    QString error;              // readable reason; never holds the password
    bool loginRefused = false;  // the host refused the user name or the password
    bool tlsRefused = false;    // the host refused TLS: neither the password nor the file was sent

    bool ok() const { return failure == Failure::None; }
};

// Puts localPath under remoteName into remoteFolder (an absolute path such as
// "/public_html/data", or relative to the login folder). Blocking: this runs the
// whole transfer on the calling thread.
PutResult putFile(const Account& account, const QString& localPath, const QString& remoteFolder,
                  const QString& remoteName, const PutOptions& options = PutOptions());

// The same transfer on a worker thread; the calling thread keeps handling its
// events (repaints, timers) until it is done, so a window does not freeze. The
// caller keeps its own window from taking a second command meanwhile.
PutResult putFileKeepingEventsRunning(const Account& account, const QString& localPath, const QString& remoteFolder,
                                      const QString& remoteName, const PutOptions& options = PutOptions());

}  // namespace ftp
