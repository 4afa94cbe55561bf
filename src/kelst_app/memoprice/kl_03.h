#pragma once
// The memo-price window "メモ価格入力": the standard sites of one municipality beside
// their previous prices, the ratios A/B and C/D, three time-point corrections and ten
// item columns; loaded from and saved to the municipality's memo-price and item files.

#include "memoprice/memo_computation.h"
#include "memoprice/memo_files.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ClsIME;
class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStatusBar;

namespace grid {
class SpreadGrid;
}
namespace kl_mst {
class CodePickList;
}

// The municipality the memo-price window shows and its unsaved-changes flag.
struct MemoSiteKeyState {
    double number = 0;
    QString name;
};

class kl_03 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 44;

    explicit kl_03(QWidget* parent = nullptr);
    ~kl_03() override;

    // Hosted in the main frame; the three arguments of the main menu are not used.
    static void Open(const QString& loadName3, int loadName4, int loadName5);

    void Disp();
    // Ratios of the active row, then its corrections.
    void KEISAN();
    // Corrections of the active row (flg 1) or of every row (flg 0).
    void KEISAN_JITEN(int flg);
    void ApplyCorrectionRateLock();
    void LoadCorrectionOptions(double number);
    void SaveCorrectionOptions(double number);
    void HandleToolbarCommand(const QString& toolId);
    // Enter in the municipality field: save the shown one when asked, then load.
    void ImNumber1_Enter();
    void CSCmdBtn1_Click(int index);
    void SelectOption3(int index);
    // The "検討" button of a row: the review list of that row's site, modally.
    void OpenReview(int row);
    // Shows one view: 0 the list, 1 the item settings, 2 the sort patterns, 3 the list
    // at the time-point columns.
    void SSCommand1_Click(int index);

    // The item settings applied to the item columns 19–28: hidden flag, title, choices.
    void SS_INIT();
    // The detail strip shows row2 (nothing when either row is 0).
    void line_color(int row1, int row2);
    // The footer names the site of row; none when row is no row of the grid.
    void showFooterOf(int row);
    // The code master of the pick list of number field index ("" for none).
    QString mst_name(int index) const;
    void ShowCellSiteInStatusBar(int col, int row);
    // Enables the pop-up entries for the clicked column, then shows the pop-up.
    void PrepareGridPopup(int col);
    // The choices of settings column col from the taxation use classes, when its
    // title is 課税用途区分.
    void FillItemChoicesFromTaxUseMaster(int col);
    // Fills the item columns titled 課税用途区分 from the site records (item 0: all).
    void LoadKazeiyoto(int item = 0);
    // Copies the named site-record field into a grid column (18–27) for every row.
    void FillItemColumnFromSiteRecord(int col, const QString& field);

    // Sorting and column freeze.
    void SS_Sort();
    void SS_ColLock();
    void DATA_SORT(int pattern);
    void EditFreeSort();
    void ApplyFreeSort();
    int FindColumnByTitle(const QString& title) const;
    int PrepareSortKeyColumn(int col);
    void SortRankGridByPrice(int kind);
    void AssignPriceRanks(int kind);

    memoprice::CorrectionOptions CorrectionChoice() const { return options_; }
    const MemoSiteKeyState& MemoSiteKey() const { return key_; }
    // By grid row (index 0 unused): the municipality name the row's site is keyed by
    // in the municipality's files, the name its site record stores; nothing for a row
    // the window did not load from a site record.
    std::vector<std::optional<QString>> SiteMunicipalities() const;
    // The rows marked in the site grid (column 1 "1"), in grid order: the grid row and
    // the site number of columns 3–5.
    struct MarkedRow {
        int row = 0;
        QString siteNumber;
        double siteNumber1 = 0;
        double siteNumber2 = 0;
    };
    std::vector<MarkedRow> MarkedRows() const;
    // The number of the municipality whose rows the grid shows (0 for none): the number
    // field holds it whenever a command can run.
    double EnteredMunicipalityNumber() const;
    std::int16_t MemoPriceDirty() const { return dirty_; }
    QString PickListFile() const;
    int PickListOwner() const;
    QAction* Tool(const QString& id) const;

    std::array<QSpinBox*, 1> ImNumber1{};
    std::array<QLineEdit*, 1> ImText1{};
    std::array<QLineEdit*, 4> Text1{};
    std::array<QPushButton*, 8> CSCmdBtn1{};
    std::array<QPushButton*, 4> SSCommand1{};
    std::array<QWidget*, 3> SSPanel1{};
    std::array<QRadioButton*, 3> Option1{};
    std::array<QRadioButton*, 5> Option2{};
    std::array<QRadioButton*, 11> Option3{};
    QComboBox* Combo1 = nullptr;
    QComboBox* Combo2 = nullptr;
    QListWidget* List1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QMenu* PopUp = nullptr;
    grid::SpreadGrid* vaSpread1 = nullptr;
    grid::SpreadGrid* vaSpread1Rank = nullptr;
    std::array<grid::SpreadGrid*, 2> vaSpread2{};

protected:
    void closeEvent(class QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setupGrid();
    void setupSettingsGrids();
    void setupRankGrid();
    QWidget* buildTopStrip();
    QWidget* buildDetailStrip();
    QWidget* buildSettingsPanel();
    QWidget* buildPatternPanel();
    // The menus and the toolbar (returned), the pop-up menu of the grid.
    class QToolBar* buildMenus();
    void connectGridEvents();
    void readWindowSettings();
    void writeWindowSettings();
    void onSettingsChange(int index, int col, int row);
    void onGridKeyPress(int& keyAscii);
    void tickSelectedRows();
    void copyTopCellDown();
    void clearSelectedBlock();
    void fillSettingsGrids(const memoprice::MemoSheet& sheet);
    void readSettingsGrids(memoprice::MemoSheet& sheet) const;
    void fillRankGrid();
    // The sheet row each grid row shows (sorting moves grid rows, not sheet rows).
    std::vector<int> sheetRowsOfGrid() const;
    void blockSort(std::vector<std::pair<int, int>> keys);
    QStringList itemChoices(int item) const;
    QString settingsText(int index, int col, int row) const;
    void LoadMemoPrices();
    // True when saved (or nothing to save).
    bool SaveMemoPrices();
    void fillGrid(const memoprice::MemoSheet& sheet);
    memoprice::MemoSheet readGrid() const;
    double cellNumber(int col, int row) const;
    QString cellText(int col, int row) const;
    void setNumber(int col, int row, double value);
    void ratiosOf(int row);
    void correctionsOf(int row);
    void onChange(int col, int row);
    // The leave question for unsaved prices; false when the user stays or the save failed.
    bool askToSaveShown();
    // A municipality taken by the number field other than by Enter (Tab, a click, a
    // command, the pick list's choice left): loaded as Enter loads it.
    void municipalityTaken();
    // The number field back to the municipality whose rows are shown (empty when none).
    void showRowsMunicipality();
    // The pair the number field last took, for the next opening; nothing for a number
    // the master does not hold.
    void rememberMunicipality();
    void exportCsv();
    void rankColours(bool on);
    QString dataFileFolder() const;
    QString kelstIni() const;

    MemoSiteKeyState key_;
    std::int16_t dirty_ = 0;
    memoprice::CorrectionOptions options_;
    memoprice::MemoSheet sheet_;  // the site fields the grid does not show (stored names)
    bool filling_ = false;
    bool closed_ = false;
    bool entering_ = false;        // the Enter action runs: the field's look-up loads nothing more
    bool enterKeyLoaded_ = false;  // the Enter key's look-up loaded already
    bool closing_ = false;         // the window closes: a number taken now loads nothing
    bool leaving_ = false;         // loading for a number left by Tab or a click
    QAction* printAll_ = nullptr;
    QAction* printMarked_ = nullptr;
    kl_mst::CodePickList* pickList_ = nullptr;
    // Input method of the memo grid and of the settings grids: off when they take the focus.
    std::unique_ptr<ClsIME> imeGrid_;
    std::unique_ptr<ClsIME> imeSettings_;
};
