/*
 * Carries one text file of an upload run to the FTP host, with the questions and messages that
 * surround the transfer. The settings come from ZkSystem.ini, an UploadSession keeps the user's
 * answers from one file to the next, and PutFileByFtp checks the settings, obtains the password,
 * transfers the file and reports a failure. One session has to serve the whole run, since a new
 * one would ask its questions again.
 */
#include "platform/outside_headers.h"

#include "webmap/upload_transfer.h"

#include "common/app_folder.h"
#include "common/data_file_folder.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "platform/secrets/secret_store.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

namespace MduFtpVer {

namespace {

Transfer& transfer()
{
    // Empty until SetTransfer fills it; while it is empty, PutFileByFtp calls
    // ftp::putFileKeepingEventsRunning.
    static Transfer t;
    return t;
}

QString systemIni() { return kelst::SystemSettingsFilePath(app::Folder()); }

QString setting(const QString& key)
{
    return vb::Trim(ZkGlobal::ReadIniString(QStringLiteral("Upload"), key, systemIni()));
}

}  // namespace

UploadSettings ReadUploadSettings()
{
    UploadSettings s;
    s.host = setting(QStringLiteral("Host"));
    s.port = static_cast<int>(vb::Val(setting(QStringLiteral("Port"))));
    // Val reads an empty or non-numeric setting as 0, and a number outside the port range, such as
    // 70000, is brought to that same 0.
    if (s.port < 0 || s.port > 65535) s.port = 0;
    s.user = setting(QStringLiteral("User"));
    s.tls = ftp::tlsModeFromText(setting(QStringLiteral("Tls")));
    s.siteFolder = setting(QStringLiteral("SiteFolder"));
    s.pairFolder = setting(QStringLiteral("PairFolder"));
    return s;
}

QString RemoteFolder(const UploadSettings& settings, bool pairFile)
{
    return pairFile ? settings.pairFolder : settings.siteFolder;
}

QString PasswordKey(const UploadSettings& settings)
{
    // User and host both form the key, so changing either setting looks up another stored
    // password; the port plays no part.
    return QStringLiteral("upload/") + settings.user + u'@' + settings.host;
}

UploadSession::UploadSession(UploadSettings settings) : settings_(std::move(settings)) {}

std::optional<QString> UploadSession::Password()
{
    if (password_) return password_;
    if (declined_) return std::nullopt;
    const secrets::Lookup stored = secrets::read(PasswordKey(settings_));
    if (stored.found()) {
        password_ = stored.secret;
        return password_;
    }
    const QString typed = ui::PasswordBox(QStringLiteral("アップロード先（") + settings_.user + u'@' + settings_.host +
                                          QStringLiteral("）のパスワードを入力してください。"));
    if (typed.isEmpty()) {
        // An empty entry counts as a refusal and is remembered, so later files of the run get
        // nullopt without another box.
        declined_ = true;
        return std::nullopt;
    }
    password_ = typed;
    // Written only when the store answered that it has no entry; with any other status the typed
    // password lives in this session alone.
    if (stored.status == secrets::Lookup::Status::NotFound) secrets::write(PasswordKey(settings_), typed);
    return password_;
}

void UploadSession::ForgetPassword()
{
    password_.reset();
    secrets::remove(PasswordKey(settings_));
}

bool UploadSession::TellDeclined()
{
    if (!declined_ || declinedTold_) return false;
    declinedTold_ = true;
    return true;
}

bool UploadSession::AgreesToPlainLogin()
{
    if (!plainAgreed_) {
        const QString question = QStringLiteral("アップロード先（") + settings_.host +
                                 QStringLiteral(
                                     "）は暗号化（TLS）での接続に対応していません。\r\n"
                                     "このまま送信すると、パスワードとファイルが暗号化されずに送られ、"
                                     "途中で第三者に読み取られるおそれがあります。\r\n\r\n"
                                     "暗号化せずに送信しますか？");
        // No is the default button, so a hasty Enter does not agree. Either answer is kept and
        // returned for the later files.
        plainAgreed_ = ui::MsgBox(question, ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2) == ui::vbYes;
    }
    return *plainAgreed_;
}

void SetTransfer(Transfer t) { transfer() = std::move(t); }

bool PutFileByFtp(const QString& fileName, const QString& remoteFolder, UploadSession& session)
{
    const UploadSettings& s = session.settings();
    if (s.host.isEmpty() || s.user.isEmpty() || remoteFolder.isEmpty()) {
        ui::MsgBox(QStringLiteral("アップロード先が設定されていません。"), ui::vbOKOnly);
        return false;
    }
    const std::optional<QString> password = session.Password();
    if (!password) {
        if (session.TellDeclined())
            ui::MsgBox(QStringLiteral("パスワードが入力されなかったため、アップロードを中止しました。"), ui::vbOKOnly);
        return false;
    }
    ftp::Account account;
    account.host = s.host;
    account.port = s.port;
    account.user = s.user;
    account.password = *password;
    account.tls = s.tls;
    const QString local = ZkGlobal::AddTrailingBackslash(kelst::CurrentDataFileFolder()) + fileName;
    // Captures account by reference, so the second call below sends with the changed TLS mode and
    // all else equal.
    auto put = [&] {
        return transfer() ? transfer()(account, local, remoteFolder, fileName)
                          : ftp::putFileKeepingEventsRunning(account, local, remoteFolder, fileName);
    };
    ftp::PutResult r = put();
    // Only "try" may fall back to a plain login. With "require" a refusal skips this block and
    // ends at the message for refused TLS.
    if (!r.ok() && r.tlsRefused && s.tls == ftp::TlsMode::Try) {
        // Nothing was sent yet: the password goes in clear only when the user says so.
        if (!session.AgreesToPlainLogin()) {
            ui::MsgBox(QStringLiteral("暗号化（TLS）で接続できないため、アップロードを中止しました。"), ui::vbOKOnly);
            return false;
        }
        account.tls = ftp::TlsMode::Off;
        r = put();
    }
    if (r.ok()) return true;
    // The transfer's own code closes the box on a line of its own, apart from the sentence.
    const QString code = QStringLiteral("\r\n\r\n（エラーコード：") + QString::number(r.code) + QStringLiteral("）");
    if (r.tlsRefused) {
        ui::MsgBox(
            QStringLiteral("アップロード先は暗号化（TLS）での接続に対応していないため、送信しませんでした。") + code,
            ui::vbOKOnly);
        return false;
    }
    QString message;
    switch (r.failure) {
    case ftp::PutResult::Failure::Folder: message = QStringLiteral("ディレクトリの移動に失敗しました。"); break;
    case ftp::PutResult::Failure::Transfer: message = QStringLiteral("ファイルの転送に失敗しました。"); break;
    default: message = QStringLiteral("FTPサーバへ接続できませんでした。"); break;
    }
    ui::MsgBox(message + code, ui::vbOKOnly);
    // Only a refused login casts doubt on the password; a failed connection, folder change or
    // transfer keeps it for the next file.
    if (r.loginRefused) session.ForgetPassword();
    return false;
}

}  // namespace MduFtpVer
