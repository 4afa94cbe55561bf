#pragma once
// The code table window ("コードメンテナンス"): the era and prefecture lists and, for
// one prefecture at a time, its municipalities, appraisers and blocks, edited in one
// grid. The grid is written back to the table it was loaded from whenever the user
// leaves that table and when the window closes; never over rows the table got
// after the grid was loaded, and never from a grid that did not load.

#include "common/ClsIME.h"
#include "masters/kl_code0.h"
#include "platform/ui/focus_entry.h"

#include <QByteArray>
#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSpinBox;
class QFrame;

namespace grid {
class SpreadGrid;
}
namespace kl_mst {
class CodeField;
}

class kl_code1 : public QMainWindow, public CdReaderOwner {
    Q_OBJECT
public:
    explicit kl_code1(QWidget* parent = nullptr);
    ~kl_code1() override;

    // On its own beside the frame, deleted when it closes: a fresh window on the era
    // table with the default prefecture.
    static kl_code1* Open();

    // Shows the window on the era table with the default prefecture (modeless).
    void Disp();

    // Commands by tool identifier (ID_戻る, ID_行挿入 …); others do nothing.
    void HandleToolbarCommand(const QString& id);

    // Prefecture code field: focus, key down (13 Enter, 33 Page Up, 34 Page Down)
    // and a double click in its pick list.
    void ImNumber1_GotFocus(int index);
    void ImNumber1_KeyDown(int index, int keyCode);
    void List1_DblClick();

    void mst_name(int index);
    // 0 for index 0, -1 (no name field) otherwise.
    int VQ_ListInNo(int index) const;
    void VQ_SetFocus(const QString& controlName, int index, int keyCode);

    // The hidden button 国土交通省CD読込.
    void Command1_Click(int index);

    void SortGrid(int col, int order);

    int CurrentKind = 0;
    int PickListIndex = -1;
    QString PickListFile;

    // The table the grid holds: kind and prefecture it was loaded from.
    int LoadedKind() const { return loadedKind_; }
    int LoadedPrefecture() const { return loadedPrefecture_; }

    // The prefecture code field (ImNumber1_0 with its name ImText1_0).
    kl_mst::CodeField* PrefectureField() const { return prefectureField_; }

    // CdReaderOwner
    double PrefectureCode() const override;
    QString PrefectureName() const override;
    void SetPrefecture(double code, const QString& name) override;
    grid::SpreadGrid& CodeGrid() override { return *vaSpread2; }
    void SaveGridAs(int kind, int prefectureCode) override;
    QWidget* OwnerWindow() override { return this; }

    grid::SpreadGrid* vaSpread1 = nullptr;
    grid::SpreadGrid* vaSpread2 = nullptr;
    QSpinBox* ImNumber1_0 = nullptr;
    QLineEdit* ImText1_0 = nullptr;
    QPushButton* Command1_0 = nullptr;
    QListWidget* List1 = nullptr;
    QFrame* SSPanel1 = nullptr;
    QFrame* SSPanel2 = nullptr;

    QAction* action(const QString& id) const;
    QMenu* SortMenu() const { return sortMenu_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void changeKind(int from, int to);
    // Saves the grid into the table it was loaded from; false after a failure shown.
    bool saveGrid();
    bool loadGrid(int kind, int source);
    // After a load that failed or a save refused: the grid, laid out for the kind,
    // stands for no table and is closed to entry until a table loads.
    void holdNoTable(int kind);
    void InsertRow();
    void DeleteRows();
    void ClearAppraiserPersonalData();
    void ReloadFromBaseMaster();
    void SortAppraisersByNumber();
    void showKindMenus(bool on);
    // A prefecture code taken by the user (Enter, Tab, a click elsewhere, a command):
    // the kinds of one prefecture show that prefecture's table.
    void prefectureTaken();

    QMenu* sortMenu_ = nullptr;
    kl_mst::CodeField* prefectureField_ = nullptr;
    // A code taken by the Enter being handled (its table is loaded already).
    bool takenByThisKey_ = false;
    // The kinds list is moving to another kind, which loads its own table.
    bool changingKind_ = false;
    ClsIME ime_;
    std::vector<QWidget*> inputControls_;
    int loadedKind_ = 0;
    int loadedPrefecture_ = 0;
    // The code folder's table as the grid took it (kl_mst::CodeMasterRowsDigest).
    QByteArray heldRows_;
    // The grid as it was loaded from that table or last saved to it (empty: shown from
    // elsewhere, to be saved): a grid left so is not written again.
    QStringList shownRows_;
    ui::FocusEntry focusEntry_;
    bool inFocusHandler_ = false;
    bool closing_ = false;
};
