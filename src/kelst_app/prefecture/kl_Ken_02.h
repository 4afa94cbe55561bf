#pragma once
// The prefecture list "集計データ一覧": every standard site of the data file's
// prefecture file in one read-only grid of 171 columns, with the minimum, maximum,
// average, count and sum of its prices and ratios beside it. Loads the whole file
// or an extraction, sorts by stored keys, jumps between column groups, copies, writes
// CSV and prints the summary data list.

#include "prefecture/extraction.h"
#include "prefecture/print_patterns.h"

#include <QWidget>

#include <cstdint>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QVBoxLayout;
class ClaSpread;

namespace grid {
class SpreadGrid;
}

namespace prefecture {
struct SummaryPrint;
}

class kl_Ken_02 : public QWidget {
    Q_OBJECT
public:
    explicit kl_Ken_02(QWidget* parent = nullptr);
    ~kl_Ken_02() override;

    // Hosted in the main frame.
    static void Open();

    void Disp();
    QString CSVName_Get() const;
    // Loads the extraction (nothing, the whole file, or a query) into the list.
    void LoadList(const prefecture::Extraction& extraction);
    void HandleToolbarCommand(const QString& toolId);
    // "" shows the sort dialog; "読込" applies the stored keys.
    void SortList(const QString& mode);
    void ApplySort(const QStringList& names, const QList<bool>& ascending);
    void ShowRowStatus(std::int32_t row);
    void SetupGrid();
    // The whole-file button 県全体呼出.
    void CSCmdBtn1_Click(int index);

    // For the print dialog: the rows of the list in its order (1 to the last), and
    // the summary data list's job over them, reading the cells of the list and of its
    // statistics and repainting the list after each printed line.
    std::vector<std::int32_t> ListRows() const;
    prefecture::SummaryPrint SummaryPrintOfList() const;

    // Shared with the extraction, pattern and print windows.
    QString LblFileName() const;
    prefecture::Extraction LblSql;    // the extraction handed back; Nothing at first
    prefecture::PatternTexts Labels;  // LblTitle, LblPrnTitle, szMidashi, szYoushiki

    QLineEdit* ImNumber1_0 = nullptr;
    QLineEdit* ImText1_0 = nullptr;
    // Hidden: the site key of the row the status line shows (標準宅地, 番号１, 番号２).
    QLineEdit* ImText1_1 = nullptr;
    QLineEdit* ImNumber1_1 = nullptr;
    QLineEdit* ImNumber1_2 = nullptr;
    QPushButton* CSCmdBtn1_0 = nullptr;
    QLabel* LblFileNameLabel = nullptr;
    QLabel* LblLineCount = nullptr;
    QLabel* SSPanel2 = nullptr;
    grid::SpreadGrid* vaSpread1 = nullptr;
    grid::SpreadGrid* vaSpread2 = nullptr;
    QStatusBar* SBar = nullptr;
    QMenu* PopUp = nullptr;

protected:
    void closeEvent(class QCloseEvent* event) override;

private:
    // The constructor's steps.
    void BuildCommandBars();
    void BuildHeadPanel(QVBoxLayout* layout);
    void SetUpStatisticsGrid(QWidget* head);
    void ConnectList();

    void showList();
    void jumpTo(int column);
    // Shift with a mouse button in the mark column marks the rows of the range.
    void markRange(int shift);
    void exportCsv();
    void clearStatistics();
    QString titlePath() const;
    QString dataFileFolder() const;

    ClaSpread* list_ = nullptr;
    ClaSpread* statistics_ = nullptr;
    int rangeStart_ = 0;
    int rangeEnd_ = 0;
    bool closed_ = false;
};
