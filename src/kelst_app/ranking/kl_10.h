#pragma once
// The window "項目別価格・変動率順位表": one municipality's standard sites of the
// ticked use classes, optionally of one abbreviation, ranked by price and change
// rate over the whole list and within their use classes, with the statistics of
// every price and rate column and of the current price per use class.

#include "ranking/municipality_ranking_window.h"

#include <array>

class QComboBox;
class QLabel;
class QRadioButton;
class QVBoxLayout;

class kl_10 : public ranking::MunicipalityRankingWindow {
    Q_OBJECT
public:
    static constexpr int kColumns = 19;
    static constexpr int kUseClassLimit = 50;
    // After the shared columns and the six values.
    enum Column : int {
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

    void load_mst_02() override;
    // The abbreviations of the municipality's site records into Combo1.
    void load_riyaku();
    // Lists the sites of the ticked use classes (and abbreviation) of the municipality.
    void LoadTable10();
    void line_color(int Row1, int Row2) override;
    // Prints the marked rows in list order, 16 to a page: 0 printer, 1 preview, 2 PDF.
    void KL_10_prn(int nPrintKbn);
    void HandleToolbarCommand(const QString& toolId);

    std::array<QRadioButton*, 2> Option1{};
    std::array<QLabel*, 3> Label2{};  // 2: the sort caption
    QComboBox* Combo1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void loadSites() override { LoadTable10(); }
    QStringList useClassNames() const override;
    void showUseClassStatistics(const std::vector<std::optional<ranking::ColumnStatistics>>& byUseClass) override;
    void resetChoices() override;
    void showFirstRow() override;

private:
    // The constructor's steps.
    void addCommands();
    void buildTop(QVBoxLayout* layout);
    void buildBottom(QVBoxLayout* layout);

    void setupStatistics();
    void setUseClassTicks(const QString& value);
};
