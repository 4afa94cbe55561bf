#pragma once
// The dialog that asks how many rows to insert into a grid.

#include "common/dialog_kit.h"

#include <QDialog>

#include <optional>

class QSpinBox;
class QPushButton;

class FrmRow : public QDialog {
    Q_OBJECT
public:
    explicit FrmRow(QWidget* parent = nullptr);
    ~FrmRow() override;

    // Modal: the number of rows entered with OK; nothing when the dialog was closed.
    static std::optional<int> Open(QWidget* parent = nullptr);

    // Shows the dialog modally: 1 OK, 2 "閉じる(&Q)" or the close box.
    int Disp();
    // The number entered, 0 to 99999.
    int EntryRow() const;
    void Unload();

    QSpinBox* ImNum0;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override {}  // no cancel button: Esc does nothing

private:
    app::DialogKit kit_;
    bool activated_ = false;
};
