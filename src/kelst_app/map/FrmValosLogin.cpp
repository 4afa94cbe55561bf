/*
 * Asks for the login ID and password of the map service and keeps them between uses, the ID in the
 * system settings file and the password in the secret store. Disp fills the fields from both
 * places and shows the dialog; its result is 1 after registering and 2 after cancelling. Open
 * ignores that result, while AskLogin turns it into the typed login or nothing. The check button
 * opens the map page with the typed values and leaves the dialog open.
 */
#include "platform/outside_headers.h"

#include "map/FrmValosLogin.h"

#include "common/app_folder.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "kit/field_guard.h"
#include "map/web_maps.h"
#include "platform/secrets/secret_store.h"
#include "platform/ui/message.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString systemIni() { return kelst::SystemSettingsFilePath(app::Folder()); }

}  // namespace

FrmValosLogin::FrmValosLogin(QWidget* parent) : QDialog(parent), kit_(this, 2)
{
    setObjectName(QStringLiteral("FrmValosLogin"));
    setWindowTitle(QStringLiteral("ヴァロスログイン情報"));
    auto* grid = new QGridLayout(this);
    const std::array<QString, 2> captions{QStringLiteral("ログインID"), QStringLiteral("パスワード")};
    for (int i = 0; i < 2; ++i) {
        Label1[i] = new QLabel(captions[i], this);
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        Txt[i] = new QLineEdit(this);
        Txt[i]->setObjectName(QStringLiteral("Txt_%1").arg(i));
        Txt[i]->setMinimumWidth(220);
        grid->addWidget(Label1[i], i, 0);
        grid->addWidget(Txt[i], i, 1);
    }
    Txt[1]->setEchoMode(QLineEdit::Password);
    auto* buttons = new QHBoxLayout;
    const std::array<QString, 3> texts{QStringLiteral("登録"), QStringLiteral("キャンセル"),
                                       QStringLiteral("ログイン確認")};
    for (int i = 0; i < 3; ++i) {
        Cmd[i] = new QPushButton(texts[i], this);
        if (i == 1) kelst::SetLeavingButton(Cmd[i]);
        Cmd[i]->setObjectName(QStringLiteral("Cmd_%1").arg(i));
        // QDialog makes its push buttons auto-default, so without this Enter in a field would
        // press one of them.
        Cmd[i]->setAutoDefault(false);
        connect(Cmd[i], &QPushButton::clicked, this, [this, i] { Cmd_Click(i); });
    }
    // The order on screen differs from the index: the check button stands alone on the left, then
    // register and cancel on the right.
    buttons->addWidget(Cmd[2]);
    buttons->addStretch();
    buttons->addWidget(Cmd[0]);
    buttons->addWidget(Cmd[1]);
    grid->addLayout(buttons, 2, 0, 1, 2);
}

void FrmValosLogin::Open()
{
    FrmValosLogin window;
    window.Disp();
}

std::optional<FrmValosLogin::Login> FrmValosLogin::AskLogin()
{
    FrmValosLogin window;
    if (window.Disp() != 1) return std::nullopt;
    // Read from the fields rather than from storage, so the login is usable even when the password
    // could not be stored.
    return Login{window.TypedLoginId(), window.TypedPassword()};
}

int FrmValosLogin::Disp()
{
    // Starts from the value that cancelling gives, so only registering turns it into 1.
    kit_.SetResult(2);
    Txt[0]->setText(ZkGlobal::ReadIniString(QStringLiteral("ValosLogin"), QStringLiteral("LoginID"), systemIni()));
    Txt[1]->setText(secrets::read(MduZkValos::PasswordAccount()).secret);
    return kit_.Show();
}

QString FrmValosLogin::TypedLoginId() const { return Txt[0]->text(); }
QString FrmValosLogin::TypedPassword() const { return Txt[1]->text(); }

// Reports one missing field at a time, the ID first. Trimming serves the test only: an ID typed
// with spaces around it is stored with them.
bool FrmValosLogin::CheckInput()
{
    if (Txt[0]->text().trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("ログインIDが入力されていません。"), ui::vbInformation | ui::vbOKOnly);
        return false;
    }
    if (Txt[1]->text().trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("パスワードが入力されていません。"), ui::vbInformation | ui::vbOKOnly);
        return false;
    }
    return true;
}

void FrmValosLogin::Cmd_Click(int index)
{
    switch (index) {
    case 0:
        if (!CheckInput()) return;
        ZkGlobal::WriteIniString(QStringLiteral("ValosLogin"), QStringLiteral("LoginID"), systemIni(), Txt[0]->text());
        // Where no store can keep it, the password serves this once only.
        secrets::write(MduZkValos::PasswordAccount(), Txt[1]->text());
        kit_.Finish(1);
        break;
    case 1: kit_.Finish(2); break;
    // Tries the typed values without storing them, and calls no Finish, so the user can correct
    // them and try again.
    case 2:
        if (!CheckInput()) return;
        MduZkValos::OpenValosMapPage(Txt[0]->text(), Txt[1]->text(), QString(), QString(), QString());
        break;
    default: break;
    }
}
