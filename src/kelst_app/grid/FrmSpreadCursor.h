#pragma once
// The dialog that chooses where the grid's cursor goes after Enter: four
// directions with OK and cancel; codes are the grid's Enter actions (1 up, 2 down,
// 3 left, 5 right, 0 none). KAN_Cursol (grid/KAN_Cursol.h) is the smaller one.

#include "common/dialog_kit.h"

#include <QDialog>

#include <optional>

class QRadioButton;

class FrmSpreadCursor : public QDialog {
    Q_OBJECT
public:
    explicit FrmSpreadCursor(QWidget* parent = nullptr);
    ~FrmSpreadCursor() override;

    // Modal, preselecting nDirect: the direction code chosen with OK; nothing when
    // the dialog was cancelled or closed.
    static std::optional<int> Open(int nDirect, QWidget* parent = nullptr);

    // Preselects nDirect (anything but 1, 2, 3, 5 preselects down), shows the dialog
    // modally; 1 OK, 2 cancel.
    int Disp(int nDirect);
    // Code of the option that is on: down 2, right 5, up 1, left 3, none 0.
    int CursorDirect() const;
    // Saves the window place (also done on destruction).
    void Unload();

    QRadioButton* OptCur[4];
    QPushButton* CmdOK;
    QPushButton* CmdCancel;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    app::DialogKit kit_;
    bool activated_ = false;
};
