/*
 * Builds a modal about box from the version constants and the maker's settings, and lets the user
 * open the web page, start a mail or ask for an update check. Open creates the box on the stack;
 * the constructor reads the settings once, and the labels then hold the values that the accessors
 * and click handlers use. Mouse releases reach the link handlers through event filters, while the
 * update check ends in a callback that may come after the box has gone. The enabled state of the
 * check button doubles as the sign that a check is running.
 */
#include "platform/outside_headers.h"

#include "shell/kl_Ver.h"

#include "common/app_folder.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "kit/field_guard.h"
#include "kit/kelst_shell_utilities.h"
#include "platform/ui/modal.h"
#include "platform/vb/conversion.h"
#include "shell/MduFtpVer.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Trimming makes a value of blanks come back empty, which Email_Click relies on to do nothing when
// no address is set.
QString makerValue(const QString& key)
{
    return vb::Trim(
        ZkGlobal::ReadIniString(QStringLiteral("Maker"), key, kelst::SystemSettingsFilePath(app::Folder())));
}

QLabel* linkLabel(const QString& text, QWidget* parent)
{
    // Plain text keeps markup in the settings from being interpreted. The label does not open a
    // link itself; the filter installed on it does.
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setStyleSheet(QStringLiteral("color: #0645ad; text-decoration: underline;"));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

// A label that reports clicks.
class ClickFilter : public QObject {
public:
    ClickFilter(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Acts on the release of whichever mouse button; returning false lets the label still get
        // the event.
        if (e->type() == QEvent::MouseButtonRelease) action_();
        return false;
    }

private:
    std::function<void()> action_;
};

}  // namespace

kl_Ver::kl_Ver(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("kl_Ver"));
    setWindowTitle(QStringLiteral("このｼｽﾃﾑについて"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* title = new QLabel(QStringLiteral("カルネアン"), this);
    QFont tf = title->font();
    tf.setPointSizeF(tf.pointSizeF() * 2.2);
    tf.setBold(true);
    title->setFont(tf);
    auto* year = new QLabel(QStringLiteral("2027年"), this);
    QFont yf = year->font();
    yf.setPointSizeF(yf.pointSizeF() * 1.5);
    year->setFont(yf);

    auto* versionCaption = new QLabel(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"), this);
    lblVersion_ = new QLabel(VersionText(), this);
    lblVersion_->setObjectName(QStringLiteral("lblVersion_1"));

    auto* contact = new QLabel(this);
    contact->setTextFormat(Qt::PlainText);
    // The settings line holds a backslash and the letter n as two characters, so A\nB in the file
    // becomes two lines here, A and B.
    contact->setText(makerValue(QStringLiteral("Contact")).replace(QStringLiteral("\\n"), QStringLiteral("\n")));
    contact->setWordWrap(true);

    URL_ = linkLabel(makerValue(QStringLiteral("Url")), this);
    URL_->setObjectName(QStringLiteral("URL"));
    Email_ = linkLabel(makerValue(QStringLiteral("Email")), this);
    Email_->setObjectName(QStringLiteral("Email"));
    // The label is the filter's parent, so each filter is deleted together with its label.
    URL_->installEventFilter(new ClickFilter(URL_, [this] { URL_Click(); }));
    Email_->installEventFilter(new ClickFilter(Email_, [this] { Email_Click(); }));

    Command2_ = new QPushButton(QStringLiteral("最新バージョンチェック"), this);
    Command2_->setObjectName(QStringLiteral("Command2"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then start a
    // check.
    Command2_->setAutoDefault(false);
    auto* close = kelst::LeavingButton(new QPushButton(QStringLiteral("閉じる"), this));
    close->setObjectName(QStringLiteral("Command1"));
    connect(Command2_, &QPushButton::clicked, this, &kl_Ver::Command2_Click);
    connect(close, &QPushButton::clicked, this, &kl_Ver::Command1_Click);

    auto* head = new QHBoxLayout;
    head->addWidget(title);
    head->addSpacing(16);
    head->addWidget(year, 0, Qt::AlignBottom);
    head->addStretch();

    auto* info = new QGridLayout;
    info->addWidget(versionCaption, 0, 0);
    info->addWidget(lblVersion_, 0, 1);
    info->addWidget(new QLabel(QStringLiteral("URL："), this), 1, 0);
    info->addWidget(URL_, 1, 1);
    info->addWidget(new QLabel(QStringLiteral("E-mail："), this), 2, 0);
    info->addWidget(Email_, 2, 1);
    info->setColumnStretch(1, 1);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command2_);
    buttons->addStretch();
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addLayout(head);
    layout->addWidget(line);
    layout->addLayout(info);
    layout->addWidget(contact);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setMinimumWidth(460);
    adjustSize();
    // Comes after adjustSize because the centring needs the final size: on a 1920 by 1080 screen
    // at the origin, a 460 by 300 box goes to 730, 390.
    if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
}

void kl_Ver::Open(QWidget* parent)
{
    kl_Ver box(parent);
    ui::ShowModal(&box);
}

QString kl_Ver::VersionText()
{
    return QStringLiteral("%1.%2.%3").arg(KELST_VERSION_MAJOR).arg(KELST_VERSION_MINOR).arg(KELST_VERSION_REVISION);
}

QString kl_Ver::lblVersion() const { return lblVersion_->text(); }
QString kl_Ver::URL() const { return URL_->text(); }
QString kl_Ver::Email() const { return Email_->text(); }
bool kl_Ver::CheckRunning() const { return !Command2_->isEnabled(); }

void kl_Ver::Command2_Click()
{
    // The answer comes later; the button waits for it so one check runs at a time.
    Command2_->setEnabled(false);
    // The box may be closed before the answer comes; the pointer is then null and the callback
    // does nothing.
    QPointer<QPushButton> button = Command2_;
    MduFtpVer::CheckLatestVersion(0, [button](int) {
        if (button) button->setEnabled(true);
    });
    // With no version file address the button is given back at once, without waiting for the
    // callback.
    if (MduFtpVer::VersionFileUrl().isEmpty()) Command2_->setEnabled(true);
}

void kl_Ver::Command1_Click() { accept(); }

void kl_Ver::URL_Click()
{
    const QString url = URL_->text();
    const QUrl u(url);
    // A text with another scheme, or with none, opens nothing. QUrl gives the scheme in lower
    // case, so the comparison holds for capitals too.
    if (u.scheme() == u"http" || u.scheme() == u"https") kelst::OpenDocument(url);
}

void kl_Ver::Email_Click()
{
    if (!Email_->text().isEmpty()) kelst::OpenDocument(QStringLiteral("mailto:") + Email_->text());
}
