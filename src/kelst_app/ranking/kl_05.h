#pragma once
// The window "市区町村別・用途別変動率表": the average change rate of every marked
// municipality per aggregation class, the use classes grouped into the classes by
// labels in one of eleven patterns, with maximum, minimum and average rows.

#include "ranking/change_rate_averages.h"
#include "ranking/grid_cell_store.h"

#include <QWidget>

#include <array>
#include <memory>

class ClsIME;
class QCheckBox;
class QComboBox;
class QFrame;
class QPushButton;
class QRadioButton;
class QToolBar;

namespace grid {
class SpreadGrid;
}

class kl_05 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFirstMunicipalityRow = 6;
    static constexpr int kColumns = 19;
    enum Column : int { kColMark = 1, kColNumber = 2, kColName = 3, kColFirstClass = 4, kColBlock = 19 };

    explicit kl_05(QWidget* parent = nullptr);
    ~kl_05() override;

    // Hosted in the main frame, maximised.
    static void Open();

    void Disp();
    // autofg 0: a user's command (checks reported); 1: a batch call (checks set the skip flag).
    void KEISAN(int autofg);
    // Prints the marked municipalities: autofg 1 for a batch call (no question, no end
    // message), bname the heading of every page. Opens the print job when the window
    // has none open; the caller ends it.
    void kl_05_prn(int autofg, const QString& bname, int nPrintKbn);
    // The batch: index 10 per marked block, 11 for the whole prefecture, over every
    // marked pattern; all reports in one print job.
    void keisan_auto(int index, int nPrintKbn);
    bool JobOpen() const { return jobOpen_; }
    // Sorts the municipality rows by column retuno: gyouno 4 ascending, 5 descending.
    void DATA_SORT(int retuno, int gyouno);
    // flag 0: municipalities and blocks; 1: blocks only.
    void load_kl_01(int flag);
    void load_mst_02();
    void ZpfGetShukeiKomoku();
    void HandleToolbarCommand(const QString& toolId);
    void CSCmdBtn1_Click(int index);
    void SSCommand1_Click(int index);
    void Combo1_Change();
    // A mouse release on the table; shift 1 when Shift alone was held.
    void vaSpread1_MouseUp(int shift);

    // The pattern column of vaSpread2 that Combo2 chooses (2 "フリー", 3 … 12 "Ａ" … "Ｊ").
    int PatternColumn() const;
    bool SkipFlag() const { return skip_; }
    QString AggregationItem() const { return aggregationItem_; }

    std::array<QPushButton*, 3> SSCommand1{};
    std::array<QFrame*, 3> SSPanel1{};
    std::array<QPushButton*, 16> CSCmdBtn1{};
    std::array<QCheckBox*, 3> Check1{};
    std::array<QRadioButton*, 2> Option1{};
    QComboBox* Combo1 = nullptr;
    QComboBox* Combo2 = nullptr;
    grid::SpreadGrid* vaSpread1 = nullptr;
    grid::SpreadGrid* vaSpread2 = nullptr;
    std::array<grid::SpreadGrid*, 2> vaSpread3{};
    QToolBar* SSActiveToolBars1 = nullptr;

protected:
    void closeEvent(class QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The constructor's steps.
    void buildSettingsPanel();
    void buildTablePanel();
    void buildBatchPanel();
    void connectGrids();

    void setupTable();
    void setupUseClasses();
    void setupLists();
    void addCommands();
    QString cellText(grid::SpreadGrid* g, int col, int row) const;
    void setMarks(grid::SpreadGrid* g, int firstRow, const QString& value);
    void writeStatistics();
    QString dataFileFolder() const;

    std::unique_ptr<ClsIME> ime_;
    QString aggregationItem_ = QStringLiteral("今回標準価格");
    bool skip_ = false;
    bool jobOpen_ = false;
    bool printFailed_ = false;  // the batch's print job could not start
    int rowLeft_ = 0;
    int rowEntered_ = 0;
    bool closed_ = false;
    // The table as the window opened on it: left so, it is not stored again.
    kelst::CellStore loadedState_;
};
