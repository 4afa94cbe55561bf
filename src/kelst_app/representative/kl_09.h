#pragma once
// The window "基準宅地・大代表・代表一覧表": the key, large-representative and
// representative sites of the ticked municipalities in one list, sorted by group code
// or by price, marked row by row for the representative price list.

#include <QWidget>

#include <array>
#include <memory>

class ClsIME;
class QCheckBox;
class QFrame;
class QPushButton;
class QRadioButton;
class QToolBar;

namespace grid {
class SpreadGrid;
}

class kl_09 : public QWidget {
    Q_OBJECT
public:
    // Result list columns.
    enum Column : int {
        kColMark = 1,
        kColNumber = 2,
        kColMunicipality = 3,
        kColSite = 4,
        kColNumber1 = 5,
        kColNumber2 = 6,
        kColLocation = 7,
        kColUse = 8,
        kColPrice = 9,
        kColClass = 10,
        kColCode = 11,
        kColBlock = 12,
        kColAppraiser = 13,
    };

    explicit kl_09(QWidget* parent = nullptr);
    ~kl_09() override;

    // Hosted in the main frame, maximised.
    static void Open();

    void Disp();
    void load_kl_01();
    void Data_Load();
    void DATA_SORT();
    void SSCommand1_Click(int index);
    void CSCmdBtn1_Click(int index);
    void HandleToolbarCommand(const QString& toolId);
    // A mouse release over a grid; shift 1 when Shift alone was held.
    void MouseUp(grid::SpreadGrid* grid, int shift);

    std::array<QPushButton*, 2> SSCommand1{};
    std::array<QFrame*, 2> SSPanel1{};
    std::array<QPushButton*, 6> CSCmdBtn1{};
    std::array<QCheckBox*, 3> Check1{};
    QCheckBox* Check2 = nullptr;
    std::array<QRadioButton*, 3> Option1{};
    grid::SpreadGrid* vaSpread1 = nullptr;
    grid::SpreadGrid* vaSpread2 = nullptr;
    QToolBar* SSActiveToolBars1 = nullptr;

protected:
    void closeEvent(class QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The constructor's steps.
    void buildSettingsPage();
    void buildListPage();
    void connectGrids();

    void setupMunicipalities();
    void setupList();
    void addCommands();
    QString cellText(grid::SpreadGrid* g, int col, int row) const;
    void setMarks(grid::SpreadGrid* g, const QString& value);

    std::unique_ptr<ClsIME> ime_;
    int rowLeft_ = 0;
    int rowEntered_ = 0;
    bool closed_ = false;
};
