#pragma once
// The contact-point review window "接点標準宅地価格検討表": the pairs of one
// municipality's sites against sites of neighbouring municipalities with both memo
// prices, their ratio and the inner/outer class; the print tab marks municipalities
// for the review report and the bulk price refresh.

#include <QWidget>

#include <array>
#include <cstdint>

class QButtonGroup;
class QComboBox;
class QFrame;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace grid {
class SpreadGrid;
}

namespace kl_mst {
class CodePickList;
}

// The municipality whose pairs the pair grid holds.
struct Opt1MunicipalityState {
    double number = 0;
    QString name;
    std::int16_t changed = 0;
};
Opt1MunicipalityState& Opt1Municipality();

// The 21 columns of the pair grid (also those of the comparison list).
void SetupPairColumns(grid::SpreadGrid& g);

class kl_opt1 : public QWidget {
    Q_OBJECT
public:
    explicit kl_opt1(QWidget* parent = nullptr);
    ~kl_opt1() override;

    // Hosted in the main frame.
    static void Open();
    // The window open now, if any.
    static kl_opt1* Loaded();

    void Disp();
    void load_kl_01();
    void LoadOpt1Table();
    void SaveOpt1Table();
    void kl_opt1_prn(std::int16_t kind);
    void data_kousin();
    void mst_name(int index);
    void taku_get();
    int KL_ListInNo(int index) const;
    void kl_SetFocus(const QString& controlName, int index, int keyCode);
    void HandleToolbarCommand(const QString& toolId);
    void CSCmdBtn1_Click(int index);
    void SSCommand1_Click(int index);
    // Ratio and class of a pair row from its cells.
    void RecomputeRatio(int row);
    void RecomputeClass(int row);

    void ImNumber1_Enter();
    void List1_Click();
    // Enter in the pair grid, as the grid's key press.
    void PairEnter();
    void PairDownReleased();
    void PairCellEntered(int newCol, int newRow);

    QString PickListFile() const { return pickListFile_; }
    int PickListMode() const { return pickListMode_; }

    std::array<QSpinBox*, 1> ImNumber1{};
    std::array<QLineEdit*, 1> ImText1{};
    std::array<QPushButton*, 13> CSCmdBtn1{};
    std::array<QPushButton*, 2> SSCommand1{};
    std::array<QFrame*, 2> SSPanel1{};
    std::array<QRadioButton*, 3> Option1{};
    grid::SpreadGrid* vaSpread1 = nullptr;
    grid::SpreadGrid* vaSpread2 = nullptr;
    QComboBox* Combo1 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QListWidget* List1 = nullptr;

protected:
    void closeEvent(class QCloseEvent* event) override;
    void resizeEvent(class QResizeEvent* event) override;

private:
    void status(const QString& text);
    void writePairLine(int row, const std::array<QString, 22>& cells);
    QString dataFileFolder() const;
    QString kelstIni() const;

    int pickListMode_ = -1;
    QString pickListFile_;
    kl_mst::CodePickList* pickList_ = nullptr;
    bool filling_ = false;
    bool closed_ = false;
    int rowLeft_ = 0;
    int rowEntered_ = 0;
};
