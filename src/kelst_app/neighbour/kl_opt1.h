#pragma once
// The contact-point review window "接点標準宅地価格検討表": the pairs of one
// municipality's sites against sites of neighbouring municipalities with both memo
// prices, their ratio and the inner/outer class; the print tab marks municipalities
// for the review report and the bulk price refresh.

#include "neighbour/municipality_panel_window.h"
#include "neighbour/side_tables.h"

#include <QStringList>

#include <vector>

class QVBoxLayout;

// The municipality whose pairs the pair grid holds.
using Opt1MunicipalityState = neighbour::MunicipalityState;
Opt1MunicipalityState& Opt1Municipality();

// The 21 columns of the pair grid (also those of the comparison list).
void SetupPairColumns(grid::SpreadGrid& g);

class kl_opt1 : public neighbour::MunicipalityPanelWindow {
    Q_OBJECT
public:
    explicit kl_opt1(QWidget* parent = nullptr);
    ~kl_opt1() override;

    // Hosted in the main frame.
    static void Open();
    // The window open now, if any.
    static kl_opt1* Loaded();

    void Disp() override;
    void load_kl_01();
    void LoadOpt1Table();
    // True when the rows were written; only then is the municipality unchanged again.
    bool SaveOpt1Table();
    void kl_opt1_prn(std::int16_t kind);
    void data_kousin();
    void mst_name(int index);
    void taku_get();
    int KL_ListInNo(int index) const;
    void kl_SetFocus(const QString& controlName, int index, int keyCode);
    void HandleToolbarCommand(const QString& toolId) override;
    void CSCmdBtn1_Click(int index) override;
    // Appends the lines below the rows of the pair grid; a cell whose value is Empty
    // stays empty.
    void AppendPairLines(const std::vector<neighbour::PairLine>& lines);
    // Ratio and class of a pair row from its cells.
    void RecomputeRatio(int row);
    void RecomputeClass(int row);

    void ImNumber1_Enter() override;
    void List1_Click();
    // Enter in the pair grid, as the grid's key press.
    void PairEnter();
    void PairDownReleased();
    void PairCellEntered(int newCol, int newRow);
    // The master of the partner column: the municipalities of prefecture 40, whatever
    // the data file's prefecture. A partner it does not hold (across another border) is
    // said when typed, and its name is the user's to type.
    static QString PartnerMaster();

    QString PickListFile() const { return pickListFile_; }
    int PickListMode() const { return pickListMode_; }

protected:
    bool mayClose() override;
    void keepOnClose() override;
    const neighbour::MunicipalityState& shownMunicipality() const override { return Opt1Municipality(); }
    void loadEntered() override { LoadOpt1Table(); }
    void resizeEvent(class QResizeEvent* event) override;

private:
    // The constructor's steps.
    void buildEntryPanel(QVBoxLayout* layout);
    void buildPrintPanel(QVBoxLayout* layout);
    void connectPairGrid();

    void writePairLine(int row, const std::array<QString, 22>& cells);
    // The pair lines' cells (columns 2 to the last) as they are stored: the lines up
    // to the last one that holds anything, the mark alone being no pair.
    QStringList storedPairTexts() const;

    int pickListMode_ = -1;
    QString pickListFile_;
    // The pairs as they were loaded or last saved: left so, they are not stored again.
    QStringList loadedPairs_;
};
