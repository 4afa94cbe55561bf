#pragma once
// The exchange dialog "データ授受" of the boundary pairs: the data file's
// municipalities with a tick each, the place (a folder), and the two runs that
// write one pair file per ticked municipality there or read them from there.

#include "boundary/pair_exchange.h"
#include "common/dialog_kit.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace grid {
class SpreadGrid;
}

class kl_ken_03_fd : public QDialog {
    Q_OBJECT
public:
    explicit kl_ken_03_fd(QWidget* parent = nullptr);
    ~kl_ken_03_fd() override;

    // Modal.
    static void Open();

    void Disp();
    void load_kl_01();
    void CSCmdBtn1_Click(int index);
    void COPY_START();
    void rest_start();
    // One municipality; false when the user ended the run.
    bool kl_ken_03_copy(double number, const QString& name);
    void kl_ken_03_rest(double number, const QString& name);
    void HandleToolbarCommand(const QString& toolId);

    // The free-space test of the export (tests put a full medium here).
    boundary::SpaceShort spaceShort = boundary::MediumIsShort;

    grid::SpreadGrid* vaSpread1 = nullptr;
    QLineEdit* FD_Path = nullptr;
    QLineEdit* Text1 = nullptr;
    QProgressBar* CSMeter1 = nullptr;
    QPushButton* CSCmdBtn1[7] = {};

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString cell(int col, int row) const;
    void status(const QString& text);
    // The error question: true to try again.
    bool retry(const vb::Error& e);
    void unload();

    app::DialogKit kit_;
    int rowLeft_ = 0;
    int rowEntered_ = 0;
};
