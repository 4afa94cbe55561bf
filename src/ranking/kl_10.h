#pragma once
// The window "項目別価格・変動率順位表": one municipality's standard sites of the
// ticked use classes, optionally of one abbreviation, ranked by price and change
// rate over the whole list and within their use classes, with the statistics of
// every price and rate column and of the current price per use class.

#include "ranking/ranking_sites.h"

#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class ClsIME;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolBar;

namespace kl_mst {
class CodePickList;
}
namespace grid {
class SpreadGrid;
}

class kl_10 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 19;
    static constexpr int kUseClassLimit = 50;
    enum Column : int {
        kColMark = 1,
        kColRank = 2,
        kColSite = 3,
        kColSite1 = 4,
        kColSite2 = 5,
        kColAddress = 6,
        kColUseClass = 7,
        kColFirstValue = 8,  // the six values to column 13
        kColBunkakai = 14,
        kColAppraiser = 15,
        kColSiteKey = 16,
        kColUseClassKey = 17,
        kColWholeRank = 18,
        kColClassRank = 19,
    };

    explicit kl_10(QWidget* parent = nullptr);
    ~kl_10() override;

    // Hosted in the main frame, maximised.
    static void Open();

    void Disp();
    void ZpfGetShukeiKomoku();
    void load_mst_02();
    // The abbreviations of the municipality's site records into Combo1.
    void load_riyaku();
    QString GetPriceCaptionPrefix() const;
    QString GetBasePriceCaptionPrefix() const;
    // Lists the sites of the ticked use classes (and abbreviation) of the municipality.
    void LoadTable10();
    void KEISAN();
    void DATA_SORT(int column, int buttonRow);
    void line_color(int Row1, int Row2);
    // Prints the marked rows in list order, 16 to a page: 0 printer, 1 preview, 2 PDF.
    void KL_10_prn(int nPrintKbn);
    void HandleToolbarCommand(const QString& toolId);
    void CSCmdBtn1_Click(int index);
    void ImNumber1_Enter();
    void vaSpread1_Click(int col, int row);
    void vaSpread1_MouseUp(int shift);

    QString CachedAggregationItem = QStringLiteral("今回標準価格");
    QString TitleEraName;
    std::int16_t TitleEraYear = 0;

    std::array<QSpinBox*, 1> ImNumber1{};
    std::array<QLineEdit*, 1> ImText1{};
    // The floating municipality list of the number field.
    QListWidget* List1 = nullptr;
    kl_mst::CodePickList* PickList = nullptr;
    std::array<QRadioButton*, 2> Option1{};
    std::array<QCheckBox*, 4> Check1{};  // only 3 exists: the sort caption in the title
    std::array<QPushButton*, 1> CSCmdBtn1{};
    std::array<QLabel*, 3> Label2{};     // 2: the sort caption
    std::array<QLineEdit*, 4> Text1{};
    QComboBox* Combo1 = nullptr;
    grid::SpreadGrid* vaSpread1 = nullptr;
    grid::SpreadGrid* vaSpread2 = nullptr;
    grid::SpreadGrid* vaSpread3 = nullptr;
    QToolBar* SSActiveToolBars1 = nullptr;

protected:
    void closeEvent(class QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupStatistics();
    void showRows(ranking::SortScope scope);
    void takeMarks();
    void setUseClassTicks(const QString& value);
    QString dataFileFolder() const;

    std::unique_ptr<ClsIME> ime_;
    std::vector<ranking::RankSite> sites_;
    std::vector<ranking::RankRow> rows_;  // source = index into sites_
    std::vector<QString> marks_;
    int rowLeft_ = 0;
    int rowEntered_ = 0;
    bool closed_ = false;
};
