#pragma once
// The memo-price print dialog "【メモ価格印刷】": the municipalities of the data file
// ticked for printing, the report style and its options, the price time point of the
// titles, and the print runs (whole municipalities, review-point kinds, extracted key
// and representative sites) to the printer, the preview or PDF files, with the
// renumbering of the sites' order numbers. Its choices are kept per data file.

#include "pricelist/memo_print_dialog.h"

#include <array>
#include <cstdint>

class QCheckBox;
class QFrame;
class QGroupBox;
class QPushButton;

namespace grid {
class SpreadGrid;
}

class kl_prn_03 : public pricelist::MemoPrintDialog {
    Q_OBJECT
public:
    explicit kl_prn_03(QWidget* parent = nullptr);
    ~kl_prn_03() override;

    // Opens the dialog modally over the memo-price window.
    static void Open();

    int Disp();
    void HandleToolbarCommand(const QString& toolId) override;
    void CSCmdBtn1_Click(int index);
    void TabTitle_Click(int index);

    // Print runs: nPrintKbn 0 printer, 1 preview, 2 PDF; kenfg 1 the review-point
    // kinds; excelOut the spreadsheet export.
    void PRN_MAIN(int nPrintKbn, int kenfg, bool excelOut);
    void PRN_MAIN2(int nPrintKbn);
    // flg 0 numbers the ticked municipalities' sites, 1 clears the numbers.
    void kl_SEIRI(int flg);

    // Look-ups of the title file kl_01.MDB.
    void load_kl_01();
    void ZpfGetSikuTanto2(double siku_no);
    QString TitleAppraiserName() const { return titleAppraiser_; }
    QString MunicipalityAppraiserNames() const { return municipalityAppraisers_; }

    void Form_Unload();

    grid::SpreadGrid* vaSpread1 = nullptr;
    grid::SpreadGrid* vaSpread3 = nullptr;
    std::array<QCheckBox*, 9> Check2{};
    QCheckBox* Check4 = nullptr;
    std::array<QCheckBox*, 3> Check5{};
    std::array<QPushButton*, 11> CSCmdBtn1{};
    std::array<QPushButton*, 4> TabTitle{};
    std::array<QFrame*, 4> SSPanel2{};
    QGroupBox* Fram_Sawami = nullptr;

protected:
    void printRun(int nPrintKbn) override { PRN_MAIN(nPrintKbn, 0, false); }
    bool saidNothingTicked() override;

private:
    void buildLayout();
    void onStyleSelected(int index);
    QString cellText(int col, int row) const;
    int tickedRows() const;
    void restoreOptions();

    QString titleAppraiser_;
    QString municipalityAppraisers_;
};
