#pragma once
// The smaller dialog that chooses where the grid's cursor goes after Enter: down or
// right, no buttons; the close box ends it and the choice is its result.

#include <QDialog>

class QRadioButton;

class KAN_Cursol : public QDialog {
    Q_OBJECT
public:
    explicit KAN_Cursol(QWidget* parent = nullptr);

    // Modal: the choice made when the dialog was closed (0 down, 1 right).
    static int Open(int intEditAction, QWidget* parent = nullptr);

    // Turns on the option of intEditAction (0 down, 1 right), shows the dialog
    // modally and returns the choice made when it was closed.
    int Disp(int intEditAction);

    QRadioButton* Option1[2];

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    int result_ = 0;
};
