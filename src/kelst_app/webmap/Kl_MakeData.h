#pragma once
// The web-map data creation window "データ作成": the municipalities of the data
// file's title with a tick for their site file and one for their neighbour-pair
// file, the choice between the appraiser's sites and all sites, and the output
// folder. Its run writes <pp><ccc><aaaaa>.csv and n_<pp><ccc><aaaaa>.csv per ticked
// municipality and offers the service's data-import page.

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace grid {
class SpreadGrid;
}

class Kl_MakeData : public QWidget {
    Q_OBJECT
public:
    explicit Kl_MakeData(QWidget* parent = nullptr);
    ~Kl_MakeData() override;

    // Hosted in the main frame; the main menu opens it once the title holds the
    // price time point, the year and the appraiser.
    static void Open();

    void Disp();
    void Data_Load();
    // The creation run of the button "作成開始".
    void Data_Make();
    // Writes one municipality's site file into the folder szPath.
    void Make_Data(int intSikuNo, const QString& szSikuName, const QString& szPath);
    // Writes one municipality's neighbour-pair file into the folder szPath.
    void Make_Neighbor_Data(int intSikuNo, const QString& szSikuName, const QString& szPath);
    void CSCmdBtn1_Click(int index);
    void Combo1_Change();
    void Option1_Click(int index);
    void HandleToolbarCommand(const QString& toolId);
    // -1 when any row is ticked in "印" or "隣接地作成", else 0.
    int HasTickedRow() const;

    int PrefectureCode = 0;
    QString PrefectureName;
    int AppraiserNo = 0;
    QString AppraiserName;
    bool DataCreated = false;

    grid::SpreadGrid* vaSpread1 = nullptr;
    QLabel* lblKenNo = nullptr;
    QLabel* lblKenName = nullptr;
    QLabel* lblKanteishiNo = nullptr;
    QLabel* lblKanteishiName = nullptr;
    QRadioButton* Option1[2] = {};
    QLineEdit* TXT_Path = nullptr;
    QComboBox* Combo1 = nullptr;
    QPushButton* CSCmdBtn1[10] = {};
    QLineEdit* Text1 = nullptr;
    QProgressBar* CSMeter1 = nullptr;

protected:
    void closeEvent(class QCloseEvent* event) override;

private:
    // The constructor's steps.
    void BuildTopPanel(QVBoxLayout* layout);
    void BuildMiddlePanel(QVBoxLayout* layout);
    void SetUpMunicipalityGrid();
    void BuildBottomPanel(QVBoxLayout* layout);
    QPushButton* makeButton(int index, const QString& caption);

    void BlankNeighbourCells();
    QString titlePath() const;

    bool closed_ = false;
    // A file of this run that could not be written keeps the completion box away.
    bool writeFailed_ = false;
};
