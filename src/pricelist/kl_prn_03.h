#pragma once
// The memo-price print dialog "【メモ価格印刷】": the municipalities of the data file
// ticked for printing, the report style and its options, the price time point of the
// titles, and the print runs (whole municipalities, review-point kinds, extracted key
// and representative sites) to the printer, the preview or PDF files, with the
// renumbering of the sites' order numbers. Its choices are kept per data file.

#include "common/dialog_kit.h"
#include "pricelist/price_list_pages.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolBar;

namespace controls {
class NumberField;
class TextField;
}  // namespace controls

namespace grid {
class SpreadGrid;
}

class kl_prn_03 : public QDialog {
    Q_OBJECT
public:
    explicit kl_prn_03(QWidget* parent = nullptr);
    ~kl_prn_03() override;

    // Opens the dialog modally over the memo-price window.
    static void Open();

    int Disp();
    void HandleToolbarCommand(const QString& toolId);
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
    void KL_01_get();
    void ZpfGetSikuTanto2(double siku_no);
    QString daihyou_get(double bun_no, const QString& bun_name);
    QString TitleAppraiserName() const { return titleAppraiser_; }
    QString MunicipalityAppraiserNames() const { return municipalityAppraisers_; }

    // The list options as the dialog's controls give them (header texts left empty).
    pricelist::PriceListOptions Options() const;
    // The report style of Option1: index + 1; 0 when none is chosen.
    int ReportStyle() const;
    int OutputPart() const;

    void Form_Unload();

    QToolBar* SSActiveToolBars1 = nullptr;
    grid::SpreadGrid* vaSpread1 = nullptr;
    grid::SpreadGrid* vaSpread2 = nullptr;
    grid::SpreadGrid* vaSpread3 = nullptr;
    std::array<QRadioButton*, 16> Option1{};
    std::array<QRadioButton*, 3> Option2{};
    std::array<QRadioButton*, 2> Option3{};
    std::array<QRadioButton*, 2> Option4{};
    std::array<QRadioButton*, 3> Option5{};
    std::array<QRadioButton*, 2> Option6{};
    std::array<QRadioButton*, 3> Option7{};
    std::array<QRadioButton*, 3> Option8{};
    std::array<QCheckBox*, 9> Check1{};  // 0–2, 6–8 are used
    std::array<QCheckBox*, 9> Check2{};
    QCheckBox* Check3 = nullptr;
    QCheckBox* Check4 = nullptr;
    std::array<QCheckBox*, 3> Check5{};
    QCheckBox* Check6 = nullptr;
    std::array<QCheckBox*, 1> Check9{};
    std::array<controls::TextField*, 5> ImText1{};  // 0, 2, 3, 4 are used
    std::array<controls::NumberField*, 2> ImNumber1{};
    std::array<QPushButton*, 11> CSCmdBtn1{};
    std::array<QPushButton*, 4> TabTitle{};
    std::array<QFrame*, 4> SSPanel2{};
    QGroupBox* Fram_Sawami = nullptr;
    QListWidget* List1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QProgressBar* CSMeter1 = nullptr;

private:
    void buildLayout();
    void onStyleSelected(int index);
    QString cellText(int col, int row) const;
    int tickedRows() const;
    QString dataIni() const;
    QString layoutIni() const;
    QString titleFile() const;
    void writeTitleSettings();
    void restoreOptions();
    void numberGotFocus(int index);
    void numberKeyDown(int index, int& keyCode);
    void listClicked();

    QString titleAppraiser_;
    QString municipalityAppraisers_;
    QString codePath_;
    int listOwner_ = -1;
    app::DialogKit kit_;
};
