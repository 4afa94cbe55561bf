#pragma once
// The dialog "【基準地・大代表・代表印刷】": prints the representative price list of
// the rows ticked in the list window, both parts or one, with or without the sites'
// review rows, to the printer, the preview or a PDF file.

#include "common/dialog_kit.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace grid {
class SpreadGrid;
}

class kl_prn_09 : public QDialog {
    Q_OBJECT
public:
    // listGrid: the list window's result grid, read at every run.
    explicit kl_prn_09(grid::SpreadGrid* listGrid, QWidget* parent = nullptr);
    ~kl_prn_09() override;

    static void Open(grid::SpreadGrid* listGrid, QWidget* parent = nullptr);

    int Disp();
    // One run: 0 printer, 1 preview, 2 PDF file.
    void PRN_MAIN(int nPrintKbn);
    void CSCmdBtn1_Click(int index);
    void HandleToolbarCommand(const QString& toolId);

    std::array<QRadioButton*, 3> Option2{};
    QCheckBox* Check3 = nullptr;
    std::array<QPushButton*, 4> CSCmdBtn1{};
    QLineEdit* Text1 = nullptr;
    QProgressBar* CSMeter1 = nullptr;
    // RepresentativeSiteList: the sites of the run in print order.
    grid::SpreadGrid* vaSpread2 = nullptr;

private:
    grid::SpreadGrid* listGrid_;
    app::DialogKit kit_;
};
