#pragma once
// The about box ("このｼｽﾃﾑについて"): the system's name, the valuation year, the
// program's version and the maker's contact, with the on-demand update check.
//
// The maker's texts come from ZkSystem.ini of the application folder, section
// Maker: Contact (lines separated by "\n"), Url and Email.

#include <QDialog>

class QLabel;
class QPushButton;

class kl_Ver : public QDialog {
    Q_OBJECT
public:
    explicit kl_Ver(QWidget* parent = nullptr);

    // Modal: the box over the parent; returns when it has closed.
    static void Open(QWidget* parent = nullptr);

    // The version as shown: major.minor.revision without leading zeros.
    static QString VersionText();

    QString lblVersion() const;
    QString URL() const;
    QString Email() const;
    bool CheckRunning() const;

    // "最新バージョンチェック": the update check as the user asks for it; the box stays.
    void Command2_Click();
    // "閉じる".
    void Command1_Click();
    // The link labels: the web page, and a new mail to the maker.
    void URL_Click();
    void Email_Click();

private:
    QLabel* lblVersion_;
    QLabel* URL_;
    QLabel* Email_;
    QPushButton* Command2_;
};
