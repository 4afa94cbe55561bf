#pragma once
// The window "時点修正率推移表": the time-point correction trend table of one
// municipality (price A carried by the rates B, C and D, set against the memo price
// E), recomputed as rates are typed, with column statistics, sorting, marks for the
// partial print, the all-municipality batch and the print dialog.

#include "print/MduPrint_V7.h"
#include "trend/trend_storage.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace kl_mst {
class CodePickList;
}
class ClsIME;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QToolBar;
class QVBoxLayout;

namespace grid {
class SpreadGrid;
}

// The municipality whose table is on screen: the municipality part of the site key
// every row of the table is saved under.
struct CorrectionRateKeyState {
    double number = 0;
    QString name;
};

class kl_04 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 20;
    // Grid columns of the table.
    enum Column : int {
        kColMark = 1,
        kColSerial = 2,
        kColSite = 3,
        kColSite1 = 4,
        kColSite2 = 5,
        kColPriceA = 6,  // the ten values run from here to 上昇率 (15)
        kColRateB = 7,
        kColPriceB = 8,
        kColRateC = 9,
        kColPriceC = 10,
        kColRateD = 11,
        kColPriceD = 12,
        kColRatioED = 13,
        kColPriceE = 14,
        kColRatioEA = 15,
        kColBunkakai = 16,
        kColAppraiser = 17,
        kColAddress = 18,
        kColUsage = 19,
        kColOrderKey = 20,
    };

    explicit kl_04(QWidget* parent = nullptr);
    ~kl_04() override;

    // Hosted in the main frame, maximised.
    static void Open();

    void Disp();
    // linefg 1: the active row; otherwise every row.
    void KEISAN(int linefg);
    void keisan2();
    // Prints the marked rows: 0 printer, 1 preview, 2 PDF file (PdfOutputPath).
    void kl_04_prn(MduPrint_V7::PrintKind nPrintKbn);
    // Says that no row is marked to print, beeping, when none is.
    bool saidNoneMarked();
    // Sorts on trend column retuno + 4, ascending for gyouno 4, descending for 5,
    // then on 用途区分.
    void DATA_SORT(int retuno, int gyouno);
    void load_kl_01();
    void line_color(int Row1, int Row2);
    QString mst_name(int Index) const;
    void HandleToolbarCommand(const QString& toolId);
    void CSCmdBtn1_Click(int index);
    void ImNumber1_GotFocus();
    void ImNumber1_Enter();
    void ImNumber1_KeyDown(int keyCode);
    void List1_DblClick();
    // A mouse release on the trend grid; shift 1 when Shift alone was held.
    void vaSpread1_MouseUp(int shift);

    // The table on screen and the municipality it belongs to.
    CorrectionRateKeyState CorrectionRateKey;
    std::int16_t CorrectionRateDirty = 0;

    // Rows of the grid as the storage holds them, and back.
    std::vector<trend::TrendSite> ReadRows() const;
    void FillRows(const trend::TrendTable& table);
    // The municipality fields show number and name as the window's own pair (taken as
    // they stand), or the municipality of the table on screen.
    void ShowMunicipality(double number, const QString& name);
    void ShowTableMunicipality();
    // Maximum, minimum and average emptied: they belong to the rows they were computed on.
    void ClearStatistics();
    // The municipality field with its pick list (the question before the table is left).
    kl_mst::CodePickList* MunicipalityPickList() const { return pickList_; }

    std::array<QSpinBox*, 1> ImNumber1{};
    std::array<QLineEdit*, 1> ImText1{};
    std::array<QPushButton*, 3> CSCmdBtn1{};
    std::array<QLineEdit*, 4> Text1{};
    std::array<QLabel*, 6> Label3{};
    QLabel* Jitenkeisan = nullptr;
    QLabel* Hasuu = nullptr;
    grid::SpreadGrid* vaSpread1 = nullptr;
    grid::SpreadGrid* vaSpread2 = nullptr;
    grid::SpreadGrid* vaSpread3 = nullptr;
    QListWidget* List1 = nullptr;
    QToolBar* SSActiveToolBars1 = nullptr;

protected:
    void closeEvent(class QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The constructor's steps.
    void buildEntryRow(QVBoxLayout* layout);
    void buildTimePoints(QVBoxLayout* layout);
    void connectGrids();

    void setupGrid();
    void setupStatistics();
    void addCommands();
    double cellNumber(int col, int row) const;
    QString cellText(int col, int row) const;
    void setNumber(int col, int row, double value);
    void loadAndCompute();
    void computeRows(int first, int last);
    void sortRows(const std::vector<std::pair<int, int>>& keys);
    void runBatch();
    void onChange(int col, int row);
    void setMarks(const QString& value);
    QString dataFileFolder() const;

    std::unique_ptr<ClsIME> ime_;
    int rowLeft_ = 0;
    int rowEntered_ = 0;
    // A municipality taken by the number field other than by Enter (Tab, a click, a
    // command, the pick list's choice left): loaded as Enter loads it.
    void municipalityTaken();
    // The pair the number field last took, for the next opening; nothing for a number
    // the master does not hold.
    void rememberMunicipality();

    kl_mst::CodePickList* pickList_ = nullptr;
    bool closed_ = false;
    bool entering_ = false;        // the Enter action runs: the field's look-up loads nothing more
    bool enterKeyLoaded_ = false;  // the Enter key's look-up loaded already
    bool closing_ = false;         // the window closes: a number taken now loads nothing
    bool leaving_ = false;         // loading for a number left by Tab or a click
};

namespace kelst {

// Loads the table of the municipality in the window's entry fields (asking first to
// save a table with unsaved edits), shows its method and rounding; computes nothing.
void LoadCorrectionRateTable(kl_04& window);

// Writes the grid into the correction-rate file of the window's municipality; quiet 0
// says so when done. Clears the unsaved flag on success; true then.
bool SaveCorrectionRateTable(kl_04& window, std::int16_t quiet);

// The leave question for unsaved edits of the window's table: true when there are
// none, or the user saved them or threw them away; false when the user goes back or
// the save failed.
bool AskToSaveCorrectionRates(kl_04& window);

}  // namespace kelst
