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

    grid::SpreadGrid* vaSpread1 = nullptr;
    QLabel* KenName = nullptr;
    QLineEdit* ImText1_0 = nullptr;
    QLabel* MsgLabel = nullptr;
    QPushButton* CSCmdBtn1[3] = {};

protected:
    void closeEvent(class QCloseEvent* event) override;

private:
    bool closed_ = false;
};
