#pragma once
// The FTP transfer of the upload window: the upload account and the remote folders
// are settings in section Upload of ZkSystem.ini in the application folder (Host,
// Port, User, Tls "try"/"require"/"off", SiteFolder, PairFolder), all empty by
// default, and nothing is sent while the host, the user or the folder is empty. The
// password is kept in the desktop's secret store; without one the user is asked for
// it once per upload run.

#include "platform/ftp/ftp_upload.h"

#include <QString>

#include <functional>
#include <optional>

namespace MduFtpVer {

struct UploadSettings {
    QString host;
    int port = 0;
    QString user;
    ftp::TlsMode tls = ftp::TlsMode::Require;
    QString siteFolder;  // where the site text files go
    QString pairFolder;  // where the neighbour-pair text files go
};

UploadSettings ReadUploadSettings();

// The remote folder of an upload command (iKbn 0, the only one) for site files or
// pair files.
QString RemoteFolder(const UploadSettings& settings, bool pairFile);

// The key of the account's password in the secret store.
QString PasswordKey(const UploadSettings& settings);

// One upload run: it holds the password from the first transfer to the end of the
// run, so the user is asked at most once, and remembers when the user declined.
class UploadSession {
public:
    explicit UploadSession(UploadSettings settings);
    const UploadSettings& settings() const { return settings_; }
    // The password: from the secret store, or asked for (and then kept in the store
    // when it has one). nullopt when the user cancelled.
    std::optional<QString> Password();
    // After a refused login: the stored password is dropped so the next run asks.
    void ForgetPassword();
    // Whether the user declined to give the password: nothing more is sent this run.
    bool Declined() const { return declined_; }
    // True the first time it is asked after the user declined: the run says once
    // that it stopped, not once per file.
    bool TellDeclined();
    // With Tls "try" and a host that refuses TLS: whether the user agreed to send the
    // password and the files unprotected, asked once a run.
    bool AgreesToPlainLogin();

private:
    UploadSettings settings_;
    std::optional<QString> password_;
    bool declined_ = false;
    bool declinedTold_ = false;
    std::optional<bool> plainAgreed_;
};

// The transfer itself; tests may put another in its place (an empty function
// restores libcurl's, run off the window thread).
using Transfer = std::function<ftp::PutResult(const ftp::Account&, const QString& localPath,
                                              const QString& remoteFolder, const QString& remoteName)>;
void SetTransfer(Transfer transfer);

// Puts <DataFileFolder>\fileName under the same name into remoteFolder. Every
// failure is shown in a message box (the message and libcurl's code); true only
// when the file arrived.
bool PutFileByFtp(const QString& fileName, const QString& remoteFolder, UploadSession& session);

}  // namespace MduFtpVer
