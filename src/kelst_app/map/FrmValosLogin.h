#pragma once
// The web map service's login window ("ヴァロスログイン情報"): the login ID and the
// password, saved with "登録", tried out on the service with "ログイン確認". The ID
// goes into ZkSystem.ini of the application folder; the password into the desktop's
// secret store, or nowhere when none can keep it (the program then asks each time).

#include "common/dialog_kit.h"

#include <QDialog>

#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class FrmValosLogin : public QDialog {
    Q_OBJECT
public:
    explicit FrmValosLogin(QWidget* parent = nullptr);

    // The main menu's login command: the window, modally.
    static void Open();

    // What a command that needs the login asks: the window, modally; the login ID and
    // password typed when the login was saved, none otherwise.
    struct Login {
        QString loginId;
        QString password;
    };
    static std::optional<Login> AskLogin();

    // Fills the boxes with the stored login and shows the window modally. 1 when
    // the login was saved, 2 otherwise.
    int Disp();
    // What was typed when the window closed.
    QString TypedLoginId() const;
    QString TypedPassword() const;

    void Cmd_Click(int index);

    std::array<QLabel*, 2> Label1{};
    std::array<QLineEdit*, 2> Txt{};
    std::array<QPushButton*, 3> Cmd{};

private:
    bool CheckInput();

    app::DialogKit kit_;
};
