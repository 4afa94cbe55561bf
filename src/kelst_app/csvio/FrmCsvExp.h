#pragma once
// The CSV export window ("CSVデータ出力"): the output folder, the prefecture, one
// municipality or all, and a column template built from the 104 export items; the
// run writes one CSV file per municipality. It opens over the main menu, which stays
// open behind it.

#include "csvio/csv_export.h"
#include "csvio/csv_window.h"
#include "grid/ClaSpread.h"

class QFont;
class QGridLayout;
class QLineEdit;

namespace grid {
class SpreadGrid;
}

class FrmCsvExp : public csvio::CsvWindow {
    Q_OBJECT
public:
    explicit FrmCsvExp(QWidget* parent = nullptr);
    ~FrmCsvExp() override;

    static void Open();

    void InitialiseWindow();
    void SetUpGrids();
    void FillItemCatalogue();
    void RestoreSettings();
    void ArrangeGrids();
    // row 0 appends a row and gives its number back; any other row inserts there.
    void InsertCatalogueRow(int& row);
    void InsertTemplateRow(int& row);

    void AddSelectedItem();
    void AddAllItems();
    // 1 up, 2 down.
    void MoveTemplateRow(int direction);
    // -1 the active row, otherwise every row.
    void DeleteTemplateRows(int mode);
    void ChooseOutputFolder();
    void ExportMunicipalities();

    csvio::ExportChoices Choices();

    std::array<QLineEdit*, 1> ImTxt{};
    std::array<QPushButton*, 4> CsCmd{};
    ClaSpread Items;     // Spd(0)
    ClaSpread Template;  // Spd(1)

protected:
    void Initialise() override;
    QStringList TemplateValues() const override;
    void ApplyTemplate(const std::vector<csvio::TemplateLine>& lines) override;
    void ClosingSaved() override;

private:
    // The constructor's steps.
    void ConnectButtons();
    void BuildGrids(QGridLayout* body, const QFont& bold);

    void CopyItemInto(int templateRow, int itemRow);
    void RenumberTemplateRows();
};
