#pragma once
// The find dialog of a list window's grid. The dialog does not search: at each
// press of "次を検索(&O)" it calls its owner's SearchValue, which reads the four
// search settings from it and moves the grid's cell. The direction, area and
// whole-cell options are kept in ZkSystem.ini of the folder the owner passes.

#include "common/dialog_kit.h"

#include <QDialog>

class QComboBox;
class QCheckBox;
class QLineEdit;
class QPushButton;
class FrmFind;

// What a window that opens the find dialog offers it.
class FrmFindOwner {
public:
    virtual ~FrmFindOwner() = default;
    // Once, when the dialog is first activated.
    virtual void DispHighlightBar() = 0;
    // At each search.
    virtual void SearchValue(FrmFind& dialog) = 0;
};

class FrmFind : public QDialog {
    Q_OBJECT
public:
    explicit FrmFind(QWidget* parent = nullptr);
    ~FrmFind() override;

    // Modal: a find dialog over the parent for the owner, its options kept in the
    // folder szPath; returns what Disp returns, once it has closed and unloaded.
    static int Open(FrmFindOwner* obFrm, const QString& szPath, const QString& szTitle, QWidget* parent = nullptr);

    // Shows the dialog modally; 2 when closed with "閉じる(&Q)" or before any search,
    // 1 when closed by the close box after a search. An empty title keeps "検索".
    int Disp(FrmFindOwner* obFrm, const QString& szPath, const QString& szTitle);

    QString SearchString() const;
    int SearchDirect() const;  // 0 up, 1 down
    int SearchArea() const;    // 0 current column, 1 whole grid
    int MatchJyoken() const;   // 1 whole cell

    // Saves the window place and the options, releases the owner (also done on
    // destruction).
    void Unload();

    QLineEdit* ImTxt0;
    QComboBox* Cbo0;  // area
    QComboBox* Cbo1;  // direction
    QCheckBox* Chk0;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    QString settingsFile() const;
    void LoadOptions();
    void SaveOptions();

    FrmFindOwner* owner_ = nullptr;
    QString path_;
    app::DialogKit kit_;
    bool activated_ = false;
};
