#pragma once
// The group-record exchange window ("データ授受") of the site-group editor: the data
// file's municipalities with a tick each, the exchange place, and the runs that
// write each ticked municipality's site groups to <ccc>_8.txt at the place or read
// them back. Modal over the editor; the place is kept in the application's
// Kelst.ini [FD] Path, shared with the other exchange windows.

#include "common/dialog_kit.h"
#include "exchange/exchange_context.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolBar;

namespace grid {
class SpreadGrid;
}

class kl_fd2 : public QDialog, public exchange::View {
    Q_OBJECT
public:
    explicit kl_fd2(QWidget* parent = nullptr);
    ~kl_fd2() override;

    // Shows the window modally over the active window.
    static void Open();

    int Disp();
    void load_kl_01();
    void COPY_START();
    void rest_start();
    void CSCmdBtn1_Click(int index);
    void HandleToolbarCommand(const QString& toolId);

    // exchange::View
    void SetStatus(const QString& text) override;
    void SetMeterRange(int maximum) override;
    void SetMeterPosition(int position) override;

    grid::SpreadGrid* vaSpread1 = nullptr;
    std::array<QCheckBox*, 1> Check1{};
    std::array<QPushButton*, 7> CSCmdBtn1{};
    QLineEdit* FD_Path = nullptr;
    QLineEdit* Text1 = nullptr;
    QProgressBar* CSMeter1 = nullptr;
    QToolBar* SSActiveToolBars1 = nullptr;

protected:
    void closeEvent(class QCloseEvent* event) override;

private:
    static QString AppIniPath();
    // Export (true) or import (false) of every ticked municipality.
    void run(bool exporting);
    bool ticked(int row) const;

    app::DialogKit kit_;
};
