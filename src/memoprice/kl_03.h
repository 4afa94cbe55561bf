#pragma once
// The memo-price window "メモ価格入力": the standard sites of one municipality beside
// their previous prices, the ratios A/B and C/D, three time-point corrections and ten
// item columns; loaded from and saved to the municipality's memo-price and item files.

#include "memoprice/memo_computation.h"
#include "memoprice/memo_files.h"

#include <QWidget>

#include <array>
#include <cstdint>

class QAction;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace grid {
class SpreadGrid;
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

    memoprice::CorrectionOptions CorrectionChoice() const { return options_; }
    const MemoSiteKeyState& MemoSiteKey() const { return key_; }
    std::int16_t MemoPriceDirty() const { return dirty_; }

    std::array<QSpinBox*, 1> ImNumber1{};
    std::array<QLineEdit*, 1> ImText1{};
    std::array<QPushButton*, 2> CSCmdBtn1{};
    std::array<QRadioButton*, 11> Option3{};
    grid::SpreadGrid* vaSpread1 = nullptr;

protected:
    void closeEvent(class QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupGrid();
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
    void askToSaveShown();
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
    QAction* printAll_ = nullptr;
    QAction* printMarked_ = nullptr;
};
