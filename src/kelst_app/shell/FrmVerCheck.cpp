/*
 * Shows a modal notice about the program's version and reports whether the user went for the
 * download. The constructor builds the widgets and fills them by mode, mostly from the local
 * version file; Open runs the dialog and hands back the result held in kit_. The close and
 * download buttons each set that result first and then go through Unload, which also stores the
 * check box. The window's own close event and Escape are turned away while the notice is open.
 */
#include "platform/outside_headers.h"

#include "shell/FrmVerCheck.h"

#include "common/app_folder.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "kit/field_guard.h"
#include "kit/kelst_shell_utilities.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "shell/MduFtpVer.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

namespace {

constexpr kelst::StoredName kSection = u"FrmVerCheck";
constexpr kelst::StoredName kKey = u"ExeOpen";

// Surrounding blanks are ignored and the parse is strict. A scheme and a host are both required: a
// file address fails on the scheme, a bare host name fails because it parses as a relative path
// with no host.
bool isWebAddress(const QString& text)
{
    const QUrl url(vb::Trim(text), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

QString makerHomePage()
{
    return ZkGlobal::ReadIniString(QStringLiteral("Maker"), QStringLiteral("Url"),
                                   kelst::SystemSettingsFilePath(app::Folder()));
}

}  // namespace

// Open passes no parent, so the active window serves as one.
FrmVerCheck::FrmVerCheck(int mode, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow()), noticeMode_(mode), kit_(this, -1)
{
    setObjectName(QStringLiteral("FrmVerCheck"));
    setWindowTitle(QStringLiteral("最新バージョン情報"));
    // CustomizeWindowHint switches the default title bar buttons off; only the title is asked for
    // again, so there is no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(app::TwipsToPixels(7500), app::TwipsToPixels(3795));
    QFont f(QStringLiteral("IPAGothic"));
    f.setPointSizeF(9.75);
    setFont(f);

    imTxt_ = new QPlainTextEdit(this);
    imTxt_->setObjectName(QStringLiteral("imTxt"));
    imTxt_->setReadOnly(true);
    imTxt_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    imTxt_->setGeometry(app::TwipsRect(90, 90, 7305, 2385));
    Chk_ = new QCheckBox(QStringLiteral("起動時に最新バージョン情報を表示しない"), this);
    Chk_->setObjectName(QStringLiteral("Chk"));
    Chk_->setGeometry(app::TwipsRect(90, 2640, 5805, 315));
    // The index in both arrays is the number Cmd_Click switches on, so the two must keep the same
    // order. On screen the order from the left is 0, 2, 1.
    const char16_t* captions[3] = {u"オステラホームページへ", u"閉じる", u"今すぐダウンロード"};
    const QRect places[3] = {app::TwipsRect(90, 3120, 2865, 585), app::TwipsRect(5910, 3120, 1545, 585),
                             app::TwipsRect(3000, 3120, 2865, 585)};
    for (int i = 0; i < 3; ++i) {
        Cmd_[i] = new QPushButton(QString::fromUtf16(captions[i]), this);
        if (i == 1) kelst::SetLeavingButton(Cmd_[i]);
        Cmd_[i]->setObjectName(QStringLiteral("Cmd_%1").arg(i));
        Cmd_[i]->setGeometry(places[i]);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press one of them.
        Cmd_[i]->setAutoDefault(false);
        connect(Cmd_[i], &QPushButton::clicked, this, [this, i] { Cmd_Click(i); });
    }
    // Comes last because it writes to the text box, the check box and the download button, which
    // must all exist.
    PrepareNotice();
}

int FrmVerCheck::Open(int mode)
{
    FrmVerCheck window(mode);
    window.kit_.Show();
    // Going through the close button's path gives the result -1 and stores the check box here as
    // well.
    if (!window.kit_.Unloaded()) window.Cmd_Click(1);
    return window.kit_.Result();
}

// The message key goes with the address key chosen in Cmd_Click: Msg with DownloadUrl, Msg2 with
// DownloadUrl2, Msg3 with DownloadUrl3. A change to one choice needs the same change in the other.
void FrmVerCheck::PrepareNotice()
{
    QString text;
    if (noticeMode_ == 9) {
        text = QStringLiteral("現在のバージョンは最新です。");
        Cmd_[2]->setEnabled(false);
    } else if (noticeMode_ != 0) {
        text = MduFtpVer::ReadVersionIniString(MduFtpVer::EditionIdentifier(), QStringLiteral("Msg2"));
    } else {
        text = MduFtpVer::ReadVersionIniString(MduFtpVer::EditionIdentifier(), IsPrefectureVersionNewer() == -1
                                                                                   ? QStringLiteral("Msg3")
                                                                                   : QStringLiteral("Msg"));
    }
    // The maker writes "\n" where a line break belongs; the text is shown as plain text.
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    imTxt_->setPlainText(text);
    // CheckLatestVersion reads this same setting at start-up; just the value 1 counts as ticked.
    Chk_->setChecked(vb::Val(MduFileOperation::GetAppSetting(kSection, kKey)) == 1);
}

// Answers -1 when the version under the prefecture's key is higher than the one under "1",
// otherwise 0. With prefecture code 13 the key is "P13"; "1" holding 5.01.00 and P13 holding
// 5.01.02 gives -1. Equal versions, or text that CompareVersions can't read, give 0.
int FrmVerCheck::IsPrefectureVersionNewer() const
{
    const QString edition = MduFtpVer::EditionIdentifier();
    const QString general = vb::Trim(MduFtpVer::ReadVersionIniString(edition, QStringLiteral("1")));
    const QString pref = vb::Trim(
        MduFtpVer::ReadVersionIniString(edition, QStringLiteral("P%1").arg(kelst::State().DefaultPrefectureCode)));
    if (pref.isEmpty()) return 0;
    return MduFtpVer::CompareVersions(general, pref) == -1 ? -1 : 0;
}

void FrmVerCheck::Cmd_Click(int index)
{
    // A click after the notice has ended must not overwrite the result that Open returns.
    if (kit_.Unloaded()) return;
    switch (index) {
    case 0: {
        const QString home = makerHomePage();
        if (isWebAddress(home)) kelst::OpenDocument(vb::Trim(home));
        break;
    }
    case 1:
        kit_.SetResult(-1);
        Unload();
        break;
    case 2: {
        QString key = QStringLiteral("DownloadUrl");
        if (noticeMode_ != 0) key = QStringLiteral("DownloadUrl2");
        else if (IsPrefectureVersionNewer() == -1) key = QStringLiteral("DownloadUrl3");
        const QString address = vb::Trim(MduFtpVer::ReadVersionIniString(MduFtpVer::EditionIdentifier(), key));
        // Only a web page is handed to the desktop; the program does not end for anything else.
        if (!isWebAddress(address)) {
            ui::MsgBox(QStringLiteral("ダウンロード先のアドレスが正しくありません。"), ui::vbExclamation);
            break;
        }
        // Anything but OK leaves the notice open, with no page opened and the result untouched.
        if (ui::MsgBox(QStringLiteral("先にシステムを終了します。"), ui::vbQuestion | ui::vbOKCancel) != ui::vbOK)
            break;
        kelst::OpenDocument(address);
        // CheckLatestVersion takes 0 as the order to close the main window.
        kit_.SetResult(0);
        Unload();
        break;
    }
    default: break;
    }
}

QString FrmVerCheck::NoticeText() const { return imTxt_->toPlainText(); }
bool FrmVerCheck::SuppressAtStartUp() const { return Chk_->isChecked(); }
void FrmVerCheck::SetSuppressAtStartUp(bool on) { Chk_->setChecked(on); }
bool FrmVerCheck::DownloadEnabled() const { return Cmd_[2]->isEnabled(); }

void FrmVerCheck::Unload()
{
    // When the kit refuses, the notice has already ended, and the setting is not written a second
    // time.
    if (!kit_.Unload()) return;
    MduFileOperation::SaveAppSetting(kSection, kKey, Chk_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    hide();
}

void FrmVerCheck::closeEvent(QCloseEvent* event)
{
    // No close box: only the buttons end the notice.
    if (!kit_.Unloaded()) event->ignore();
}

void FrmVerCheck::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) return;  // Escape does not bypass the buttons
    QDialog::keyPressEvent(event);
}
