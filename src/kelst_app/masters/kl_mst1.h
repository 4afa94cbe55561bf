#pragma once
// The number master window ("番号マスタメンテナンス"): the 46 numbered choice lists on
// the left, the items of the chosen one on the right (row r is item r). A master is
// saved when the user moves to another and when the window closes.

#include "common/ClsIME.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class QAction;
class QFrame;

namespace grid {
class SpreadGrid;
}

class kl_mst1 : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMasters = 46;

    explicit kl_mst1(QWidget* parent = nullptr);
    ~kl_mst1() override;

    // Modal: a window on the master (1 for a number outside 1 to 46); returns when
    // it has closed (and saved).
    static void Open(int masterNumber);

    // Shows this window modally on the master; returns when it has closed.
    void Disp(int masterNumber);
    // What Disp does before the window is shown: loads the master and selects it.
    void Prepare(int masterNumber);

    // Commands by tool identifier; others do nothing.
    void HandleToolbarCommand(const QString& id);

    // The master whose items the grid shows.
    int CurrentMaster() const { return current_; }

    QAction* action(const QString& id) const;

    grid::SpreadGrid* vaSpread1 = nullptr;
    grid::SpreadGrid* vaSpread2 = nullptr;
    QFrame* SSPanel1 = nullptr;
    QFrame* SSPanel2 = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void load(int masterNumber);
    bool save();
    void changeMaster(int to);
    void setUpMarks();
    void InsertRow();
    void DeleteRow();
    void ReadMarkedKana();
    void ItemChanged(int col, int row);

    ClsIME ime_;
    int current_ = 0;
    bool closed_ = false;
    // The items as they were loaded or last saved (the marks aside): left so, the
    // master is not written again.
    QStringList shownItems_;
};
