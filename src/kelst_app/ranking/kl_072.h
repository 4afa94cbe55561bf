#pragma once
// The window "ブロック別順位表": the first n standard sites by price or change rate
// over the marked municipalities (one block or the whole prefecture), restricted to
// the use classes of one pattern and optionally to group classes; a batch per block
// and pattern, the printed list, and the state kept from one opening to the next.

#include "ranking/across_ranking_window.h"
#include "ranking/grid_cell_store.h"

class QComboBox;
class QFrame;
class QPushButton;
class QRadioButton;
class QSpinBox;

class kl_072 : public ranking::AcrossRankingWindow {
    Q_OBJECT
public:
    static constexpr int kListColumns = 15;
    enum Column : int {
        kColMark = 1,
        kColNumber = 2,
        kColName = 3,
        kColSite = 4,
        kColSite1 = 5,
        kColSite2 = 6,
        kColAddress = 7,
        kColUseClass = 8,
        kColPrice = 9,
        kColRate = 10,
        kColGroup = 11,
        kColBunkakai = 12,
        kColAppraiser = 13,
        kColUseClassNumber = 14,
        kColSiteKey = 15,
    };

    explicit kl_072(QWidget* parent = nullptr);
    ~kl_072() override;

    // Hosted in the main frame, maximised.
    static void Open();

    void Disp();
    void ZpfGetShukeiKomoku();
    QString GetPriceCaption() const;
    QString GetRateCaption() const;
    QString GetRateField() const;
    // flg 0: municipalities (packed) and blocks; otherwise blocks only.
    void load_kl_01(int flg);
    void load_mst_02();
    // The use-class names and pattern ticks kept by the change-rate table window.
    void load_kl_05();
    void Combo1_Change();
    void SSCommand1_Click(int index);
    // autofg 0: the user's command (checks reported); 1: a batch call. False when a
    // check refused the computation.
    bool KEISAN(int autofg);
    // The sort of the ranking list by the chosen order, ties by use-class number and
    // site-order key.
    void DATA_SORT();
    // The list cut to the target count n.
    void CutToTarget();
    // The list by use-class number, each class by price in the direction of the hidden
    // options 用途別 降順 / 昇順, at most five sites a class.
    void data_sort_youto();
    // The first five sites by 今回標準価格A of every use class of vaSpread2 for one
    // municipality, appended; Y receives the last row written. keisan_youto2 keeps
    // the ticked group classes only and writes their labels.
    void keisan_youto(int& Y, double sikuno);
    void keisan_youto2(int& Y, double sikuno);
    // index 11: per ticked block, 12: the whole prefecture; every ticked pattern.
    void keisan_auto(int index, int nPrintKbn);
    // Prints the ticked rows; autofg 1 asks no start question; bname receives the
    // block label.
    void kl_072_prn(int autofg, QString& bname, int nPrintKbn);
    void HandleToolbarCommand(const QString& toolId);
    void CSCmdBtn1_Click(int index);

    // The pattern column of vaSpread2 that Combo2 chooses (1 "フリー", 3 … 12 "①" … "⑩").
    int PatternColumn() const;
    int TargetCount() const { return target_; }
    bool NothingComputed() const { return nothing_; }
    QString AggregationItem() const { return aggregationItem_; }

    std::array<QPushButton*, 3> SSCommand1{};
    std::array<QFrame*, 3> SSPanel1{};
    std::array<QPushButton*, 13> CSCmdBtn1{};
    std::array<QRadioButton*, 6> Option1{};
    std::array<QRadioButton*, 2> Option2{};
    std::array<QRadioButton*, 8> Option3{};
    std::array<QSpinBox*, 1> imNumber1{};
    QComboBox* Combo1 = nullptr;
    QComboBox* Combo2 = nullptr;
    std::array<grid::SpreadGrid*, 2> vaSpread4{};

protected:
    void closeEvent(class QCloseEvent* event) override;

private:
    void appendByUseClass(int& Y, double sikuno, bool grouped);
    void buildSettings();
    void buildLists();
    QString iniPath() const;

    QString aggregationItem_ = QStringLiteral("今回標準価格");
    int target_ = 0;
    bool nothing_ = false;
    // The table as the window opened on it: left so, it is not stored again.
    kelst::CellStore loadedState_;
};
