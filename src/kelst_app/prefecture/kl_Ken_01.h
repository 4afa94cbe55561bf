#pragma once
// The aggregation file creation window "集計ファイル作成": the municipalities of the
// data file's title with a tick each, merged into a prefecture file at the path the
// user gives.

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace grid {
class SpreadGrid;
}

class kl_Ken_01 : public QWidget {
    Q_OBJECT
public:
    explicit kl_Ken_01(QWidget* parent = nullptr);
    ~kl_Ken_01() override;

    // Hosted in the main frame.
    static void Open();

    void Disp();
    void load_kl_01();
    // Builds the ticked municipalities into the file of ImText1_0.
    void Make_Data();
    void CSCmdBtn1_Click(int index);
    void HandleToolbarCommand(const QString& toolId);

    // Merges the rows of one site number from the value tables 実数テーブル,
    // 文字テーブル, メモテーブル, SS実数テーブル and SS文字テーブル of the file
    // oldPath into the same tables of newPath, by each table's primary index, in one
    // transaction. A missing old file does nothing; a table the old file lacks is
    // passed over. No command of the window offers it.
    static void Data_Import(const QString& oldPath, const QString& newPath, const QString& siteNumber);
    // The use classes of the number master mst1_002 (up to 21 items that are not
    // blank, in key order) into column 2 of the list, one a row; the list's row count
    // becomes the number of items. No command of the window offers it.
    static void load_mst_02(grid::SpreadGrid* list);

    grid::SpreadGrid* vaSpread1 = nullptr;
    QLabel* KenName = nullptr;
    QLineEdit* ImText1_0 = nullptr;
    QLabel* MsgLabel = nullptr;
    QPushButton* CSCmdBtn1[3] = {};

protected:
    void closeEvent(class QCloseEvent* event) override;

private:
    // Shift-click in the tick column ticks the rows from the row last left to the
    // row entered.
    void tickRange(int button, int shift);
    // True, once it has said so, when no municipality's row is ticked.
    bool saidNoneTicked();

    bool closed_ = false;
    int rowLeft_ = 0;
    int rowEntered_ = 0;
};
