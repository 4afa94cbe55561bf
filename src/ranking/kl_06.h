#pragma once
// The window "用途別価格・変動率順位表": one municipality's standard sites ranked by
// price and change rate over the whole list and within their use classes, with the
// statistics of every price and rate column and of the current price per use class.

#include "ranking/ranking_sites.h"

#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class ClsIME;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QToolBar;

namespace grid {
class SpreadGrid;
}
namespace kl_mst {
class CodePickList;
}

class kl_06 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 20;
    enum Column : int {
        kColMark = 1,
        kColRank = 2,
        kColSite = 3,
        kColSite1 = 4,
        kColSite2 = 5,
        kColAddress = 6,
        kColUseClass = 7,
        kColFirstValue = 8,  // the six values to column 13
        kColGroup = 14,
        kColBunkakai = 15,
        kColAppraiser = 16,
        kColSiteKey = 17,
        kColUseClassKey = 18,
        kColWholeRank = 19,
        kColClassRank = 20,
    };

    explicit kl_06(QWidget* parent = nullptr);
    ~kl_06() override;

    static void Open();

    void Disp();
    void ZpfGetShukeiKomoku();
    void load_mst_02();
    QString GetPriceCaptionPrefix() const;
    QString GetBasePriceCaptionPrefix() const;
    // Lists the sites of the municipality in the entry fields.
    void LoadGroupTable();
    void KEISAN();
    void DATA_SORT(int column, int buttonRow);
    void line_color(int Row1, int Row2);
    // Prints the marked rows in list order, 16 to a page: 0 printer, 1 preview, 2 PDF.
    void kl_06_prn(int nPrintKbn);
    // Prints the separate sheet: the whole-list statistics and the current price of
    // the first 45 use classes, on one landscape page.
    void kl_06_2_prn(int nPrintKbn);
    void HandleToolbarCommand(const QString& toolId);
    void CSCmdBtn1_Click(int index);
    void ImNumber1_Enter();
    // The code master of the pick list for the entry field of that index (0 the
    // municipality master); "" for any other index.
    QString mst_name(int index) const;
    // The name field paired with a number field: 0 for 0.
    int KL_ListInNo(int index) const;
    // Moves the focus on from an entry field; the key code is not used.
    void kl_SetFocus(const QString& controlName, int index, int keyCode);
    void vaSpread1_Click(int col, int row);
    void vaSpread1_MouseUp(int shift);

    QString CachedAggregationItem = QStringLiteral("今回標準価格");
    QString TitleEraName;
    std::int16_t TitleEraYear = 0;

    std::array<QSpinBox*, 1> ImNumber1{};
    std::array<QLineEdit*, 1> ImText1{};
    std::array<QCheckBox*, 4> Check1{};
    std::array<QPushButton*, 1> CSCmdBtn1{};
    std::array<QLabel*, 1> Label1{};
    std::array<QLineEdit*, 4> Text1{};
    grid::SpreadGrid* vaSpread1 = nullptr;
    grid::SpreadGrid* vaSpread2 = nullptr;
    grid::SpreadGrid* vaSpread3 = nullptr;
    QToolBar* SSActiveToolBars1 = nullptr;
    QListWidget* List1 = nullptr;
    kl_mst::CodePickList* PickList = nullptr;

protected:
    void closeEvent(class QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupStatistics();
    void showRows(ranking::SortScope scope);
    void takeMarks();
    QString cellText(grid::SpreadGrid* g, int col, int row) const;
    QString dataFileFolder() const;

    std::unique_ptr<ClsIME> ime_;
    std::vector<ranking::RankSite> sites_;
    std::vector<ranking::RankRow> rows_;  // source = index into sites_
    std::vector<QString> marks_;
    int rowLeft_ = 0;
    int rowEntered_ = 0;
    bool closed_ = false;
};
