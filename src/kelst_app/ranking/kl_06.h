#pragma once
// The window "用途別価格・変動率順位表": one municipality's standard sites ranked by
// price and change rate over the whole list and within their use classes, with the
// statistics of every price and rate column and of the current price per use class.

#include "ranking/municipality_ranking_window.h"

#include <array>

class QLabel;
class QVBoxLayout;

class kl_06 : public ranking::MunicipalityRankingWindow {
    Q_OBJECT
public:
    static constexpr int kColumns = 20;
    // After the shared columns and the six values.
    enum Column : int {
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

    // Hosted in the main frame, maximised.
    static void Open();

    void load_mst_02() override;
    // Lists the sites of the municipality in the entry fields.
    void LoadGroupTable();
    void line_color(int Row1, int Row2) override;
    // Prints the marked rows in list order, 16 to a page: 0 printer, 1 preview, 2 PDF.
    void kl_06_prn(int nPrintKbn);
    // Prints the separate sheet: the whole-list statistics and the current price of
    // the first 45 use classes, on one landscape page.
    void kl_06_2_prn(int nPrintKbn);
    void HandleToolbarCommand(const QString& toolId);
    // The code master of the pick list for the entry field of that index (0 the
    // municipality master); "" for any other index.
    QString mst_name(int index) const;
    // The name field paired with a number field: 0 for 0.
    int KL_ListInNo(int index) const;
    // Moves the focus on from an entry field; the key code is not used.
    void kl_SetFocus(const QString& controlName, int index, int keyCode);

    std::array<QLabel*, 1> Label1{};

protected:
    void loadSites() override { LoadGroupTable(); }
    QStringList useClassNames() const override;
    void showUseClassStatistics(const std::vector<std::optional<ranking::ColumnStatistics>>& byUseClass) override;
    void showFirstRow() override;

private:
    // The constructor's steps.
    void addCommands();
    void buildTop(QVBoxLayout* layout);

    void setupStatistics();
};
