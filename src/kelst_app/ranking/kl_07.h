#pragma once
// The window "市町村別価格順位表": for every marked municipality the first ten
// standard sites of every marked use class, highest or lowest price first, with
// print marks; the whole state comes back at the next opening.

#include "ranking/across_ranking_window.h"
#include "ranking/grid_cell_store.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;

class kl_07 : public ranking::AcrossRankingWindow {
    Q_OBJECT
public:
    static constexpr int kListColumns = 14;
    static constexpr int kPerUseClass = 10;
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
        kColGroup = 10,
        kColBunkakai = 11,
        kColAppraiser = 12,
        kColUseClassNumber = 13,
        kColSiteKey = 14,
    };

    explicit kl_07(QWidget* parent = nullptr);
    ~kl_07() override;

    // Hosted in the main frame, maximised.
    static void Open();

    void Disp();
    void ZpfGetShukeiKomoku();
    QString GetPriceCaption() const;
    // The municipalities of the title record, packed; the marks stay on their rows.
    void load_kl_01();
    void load_mst_02();
    void KEISAN();
    // One municipality's rows; Y receives the last row appended.
    void keisan_youto(int& Y, double sikuno);
    // The same with the group filter; sikumei names the municipality in its message.
    void keisan_youto2(int& Y, double sikuno, const QString& sikumei);
    void kl_07_prn(int nPrintKbn);
    void DATA_SORT(int retuno, int gyouno);
    void HandleToolbarCommand(const QString& toolId);
    void CSCmdBtn1_Click(int index);

    QString CachedAggregationItem = QStringLiteral("今回標準価格");

    std::array<QRadioButton*, 2> Option1{};
    std::array<QPushButton*, 7> CSCmdBtn1{};
    QLabel* Label1 = nullptr;

protected:
    void closeEvent(class QCloseEvent* event) override;

private:
    // The constructor's steps.
    void addCommands();
    void buildChoiceLists(QHBoxLayout* body);
    void buildRankPane(QHBoxLayout* body);

    void appendSites(int& Y, double sikuno, const QString& sikumei, bool grouped);

    // The table as the window opened on it: left so, it is not stored again.
    kelst::CellStore loadedState_;
};
