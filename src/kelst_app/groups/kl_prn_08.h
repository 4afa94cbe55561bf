#pragma once
// The group sheet dialog "【標準地群調書】": the large representatives of the
// municipality shown in the site-group window, ticked for printing, and one print
// run of their group sheets to the printer, the preview or a PDF file.

#include "common/dialog_kit.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace grid {
class SpreadGrid;
}

class kl_prn_08 : public QDialog {
    Q_OBJECT
public:
    // The municipality as the site-group window's number and name fields show it.
    kl_prn_08(double municipalityNumber, const QString& municipalityName, QWidget* parent = nullptr);
    ~kl_prn_08() override;

    // Builds the list and shows the dialog modally.
    static void Open(double municipalityNumber, const QString& municipalityName, QWidget* parent = nullptr);

    int Disp();
    void load_kl_08();
    // One print run: 0 printer, 1 preview, 2 PDF file.
    void PRN_MAIN(int nPrintKbn);
    void CSCmdBtn1_Click(int index);
    void HandleToolbarCommand(const QString& toolId);

    grid::SpreadGrid* vaSpread1 = nullptr;
    grid::SpreadGrid* vaSpread2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QProgressBar* CSMeter1 = nullptr;
    std::array<QPushButton*, 7> CSCmdBtn1{};

private:
    QString cellText(int col, int row) const;

    double number_;
    QString name_;
    app::DialogKit kit_;
};
