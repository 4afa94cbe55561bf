#pragma once
// The bulk deletion window ("一括削除"): chosen kinds of database files of the open
// data file go to the trash in one run, all of them or, when the run is cut off or
// one cannot go, none (maintenance/file_set_run.h). The list of kinds is fixed; the
// user ticks rows and starts the run.

#include "grid/ClaSpread.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

namespace grid {
class SpreadGrid;
}

class KL_DEL : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRows = 7;
    static constexpr int kCols = 7;

    explicit KL_DEL(QWidget* parent = nullptr);
    ~KL_DEL() override;

    // Opens the window modally over the main menu; returns once it has closed.
    static void Open(int nMode);

    // Shows the window modally; returns once it has closed. nMode is not used.
    void Disp(std::int16_t nMode);

    // 削除開始: asks, then moves the files of the ticked kinds to the trash together.
    void cmdGetAll_Click();
    // 全ON (7) and 全OFF (8).
    void Command2_Click(int index);
    // The "ON" button of a heading row: ticks the rows of its group.
    void ssHyotaku_ButtonClicked(int col, int row);

    // The folder the run works on: the open data file's folder.
    static QString TargetFolder();

    grid::SpreadGrid* ssHyotaku = nullptr;
    QPushButton* cmdGetAll = nullptr;
    QPushButton* cmdCancel = nullptr;
    std::array<QPushButton*, 2> Command2{};  // 全ON, 全OFF
    QProgressBar* CSMeter2 = nullptr;
    QLabel* lblMsg = nullptr;
    // Where deleted data goes: the trash, or, where none takes the data file's files,
    // nowhere.
    QLabel* Label2_1 = nullptr;

private:
    void FillList();
    ClaSpread spread_;
};
