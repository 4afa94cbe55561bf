#pragma once
// The print dialog "【市町村境界付近の価格調整一覧表印刷】": the municipalities with
// stored pairs, the layouts, the page numbering, the use class and whether a
// repeated site prints again; printer, preview and PDF.

#include "common/dialog_kit.h"
#include "print/MduPrint_V7.h"

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QHBoxLayout;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace grid {
class SpreadGrid;
}

class kl_prn_Ken_03 : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDX_OPT_ALL = 0;
    static constexpr int IDX_OPT_1 = 1;
    static constexpr int IDX_OPT_2 = 2;
    static constexpr int IDX_OPT_NON = 3;
    static constexpr int IDX_OPT_ALLSHI = 4;
    static constexpr int IDX_OPT_SHI = 5;
    static constexpr int PRINT_KBN_ALL = 0;
    static constexpr int PRINT_KBN_SELECT = 1;

    explicit kl_prn_Ken_03(QWidget* parent = nullptr);
    ~kl_prn_Ken_03() override;

    // Modal.
    static void Open(int nPrnSelect, std::int32_t lnShiCd);

    void Disp(int nPrnSelect, std::int32_t lnShiCd);
    void LoadMunicipalityList();
    void TickMunicipality(std::int32_t number);
    void PRN_MAIN(MduPrint_V7::PrintKind kind);
    void CSCmdBtn1_Click(int index);
    void HandleToolbarCommand(const QString& toolId);
    int PrintKbn() const { return printKbn_; }

    grid::SpreadGrid* vaSpread1 = nullptr;
    QPushButton* CSCmdBtn1[5] = {};
    QRadioButton* Opt[6] = {};
    QRadioButton* Option5[3] = {};
    QCheckBox* ChkOnaji = nullptr;
    QLineEdit* Text1 = nullptr;
    QProgressBar* CSMeter1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The constructor's steps.
    void BuildMunicipalityList(QHBoxLayout* body);
    void BuildPrintChoices(QHBoxLayout* body);

    QString iniPath() const;
    void unload();
    // Says, beeping, that no municipality is ticked to print, when none is.
    bool saidNoneTicked();

    app::DialogKit kit_;
    int printKbn_ = PRINT_KBN_ALL;
};
