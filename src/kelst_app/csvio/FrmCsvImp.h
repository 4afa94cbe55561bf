#pragma once
// The CSV import window ("CSVデータ取込"): a CSV file of another program, the
// prefecture, where the municipality and the appraiser come from, a column template
// that assigns the file's columns to the 105 target items, and the run that writes
// every record into the municipality's site-record and memo-price files. It opens
// over the main menu, which stays open behind it.

#include "csvio/csv_import.h"
#include "csvio/csv_window.h"
#include "grid/ClaSpread.h"

class QFont;
class QGridLayout;
class QLineEdit;

namespace grid {
class SpreadGrid;
}

class FrmCsvImp : public csvio::CsvWindow {
    Q_OBJECT
public:
    explicit FrmCsvImp(QWidget* parent = nullptr);
    ~FrmCsvImp() override;

    // Hosted in the main frame; the menu stays open.
    static void Open();

    void InitializeWindow();
    void SetUpGrids();
    void FillTargetCatalogue();
    void LoadDefaults();
    void ApplyMunicipalityOption();
    void ApplyAppraiserOption();
    void ArrangeGrids();
    // row 0 appends a row and gives its number back; any other row inserts before it.
    void AddMappingRow(int& row);
    // -1 the active row, otherwise every row: columns 3 and 4 emptied.
    void ClearAssignments(int mode);
    // ⑥: the active preview column into the active mapping row.
    void AssignColumn();

    void ChooseSourceFile();
    void LoadSourcePreview();
    bool CheckRequiredItems();
    void RunImport();

    // What a run reads from the window.
    csvio::ImportChoices Choices();

    std::array<QLineEdit*, 1> imTxt{};
    std::array<QRadioButton*, 3> Opt_Hyokain{};
    std::array<QPushButton*, 1> CSCmd{};
    ClaSpread Mapping;  // Spd(0)
    ClaSpread Preview;  // Spd(1)

protected:
    void Initialise() override;
    void MunicipalityOptionChosen() override { ApplyMunicipalityOption(); }
    // The run raises a number below 100 by 100 (5 is 105): the field names that one.
    double MunicipalityCode(double typed) const override;
    QStringList TemplateValues() const override;
    void DiscardBeforeLoad() override;
    void ApplyTemplate(const std::vector<csvio::TemplateLine>& lines) override;
    void ClosingSaved() override;

private:
    // The constructor's steps.
    void ConnectButtons();
    void BuildAppraiserRow(QGridLayout* body, const QFont& bold);
    void BuildGrids(QGridLayout* body, const QFont& bold);

    void PaintItem(int item, int firstCol, std::uint32_t color);
    QString previewedPath_;  // the path whose first line the preview shows
};
