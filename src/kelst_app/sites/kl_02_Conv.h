#pragma once
// Bulk replacement of a coded factor's text ("標準宅地調書文字列置換"): the distinct
// texts one factor holds in the site records of the shown site's municipality are
// listed, the user picks a replacement for some of them from the factor's number
// master, and the run rewrites each chosen text in every record of the municipality.
// The code beside the text is left as it is.
//
// The listed texts belong to the factor chosen when they were listed: choosing
// another factor empties the list, so a run always rewrites the field it listed.

#include <QDialog>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace controls {
class TextField;
}

namespace grid {
class SpreadGrid;
}

namespace kelst {
// The text field of 主テーブル a factor caption stands for; "" for an unknown caption.
// The dialog's 25 factors and eighteen further captions are known.
QString MapFactorNameToField(const QString& caption);
}  // namespace kelst

class kl_02_Conv : public QDialog {
    Q_OBJECT
public:
    explicit kl_02_Conv(QWidget* parent = nullptr);
    ~kl_02_Conv() override;

    static void Open();
    void Disp();
    void Set_Combo();
    void LOAD_DATA();
    void Set_SSCombo();
    // Asks first; on Yes runs cnv_main.
    void StartRun();
    void cnv_main();
    void HandleToolbarCommand(const QString& toolId);
    // The factor whose values the grid lists; "" when it lists none.
    QString ListedFactor() const { return listedFactor_; }
    // The number master of a factor caption (0 when unknown).
    static int FactorMaster(const QString& caption);

    QComboBox* Combo1 = nullptr;
    std::array<QPushButton*, 2> CSCmdBtn1{};
    grid::SpreadGrid* vaSpread1 = nullptr;
    QLineEdit* ImText2 = nullptr;
    QProgressBar* CSMeter1 = nullptr;

protected:
    // Escape does not leave the dialog: 戻る does.
    void reject() override {}

private:
    // The constructor's steps.
    void BuildTopPanel(QVBoxLayout* layout);
    void SetUpGrid(QVBoxLayout* layout);
    void BuildBottomPanel(QVBoxLayout* layout);

    void EmptyGrid();
    QString siteFile() const;

    QString listedFactor_;
    bool filling_ = false;
};
