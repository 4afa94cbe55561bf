#pragma once
// The data-file list ("ファイル選択"): one grid row per data file 1 to 300 from
// kl_FILE.MDB, the way into a data file (which leads to the main menu), the copy of
// one data file onto another row, and the list's tools. Row 0 of kl_FILE.MDB keeps
// the last opened number, so the list reopens on it. While a data file's databases
// are brought to the current layout, the window's panel SSMsg names the file.

#include "common/data_file_folder.h"
#include "data/upgrade_progress.h"
#include "grid/FrmFind.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QFrame;
class QLabel;
class QPushButton;
class QStatusBar;
class QVBoxLayout;

namespace grid {
class SpreadGrid;
}
namespace jet {
class Recordset;
}

class kl_file : public QWidget, public kelst::UpgradeProgressWindow, public FrmFindOwner {
    Q_OBJECT
public:
    static constexpr int kRows = kelst::kDataFileCount;
    static constexpr int kCols = 4;

    explicit kl_file(QWidget* parent = nullptr);
    ~kl_file() override;

    // The loaded list, if any.
    static kl_file* Loaded();
    // Hosted in the main frame: loads a fresh list (or brings the loaded one forward)
    // and calls Disp(lnRow); the list, when still loaded afterwards.
    static kl_file* Open(int lnRow = 0);

    // Shows the window; a number other than 0 opens that data file at once.
    void Disp(int lnRow);
    // The prefecture line in its bracket form.
    void Disp_SET();
    void kl_file_load();
    // The rows' texts read again from the list database, the rest kept as it is: a
    // maintenance window that wrote rows there has returned.
    void ReloadRows();
    void kl_file_save();
    static void MAKE_DIR(int dataFileNumber);

    // The grid's double-click: a row below 1 beeps; otherwise the data file's folder
    // is made, its databases upgraded, the list unloads and the menu follows.
    void OpenDataFile(int row);
    // The grid's right-click: copies the active row's data file onto the target row.
    void CopyDataFileToRow(int targetRow);

    // The first activation: default-prefecture check, the row to select, the
    // update notice. Later calls do nothing.
    void Form_Activate();
    // Unloads the window by code (no question).
    void Unload();

    // Tools.
    void HandleToolbarCommand(const QString& toolId);
    void DeleteDataFile(int row);
    void RepairDatabaseFile();
    void ZpfReMake_KL_FILE();
    int SET_Check();
    void ResetWindowPositions();
    void ShowFindDialog();
    void Command1_Click(int index);
    void SSCommand1_Click();
    int fMapUrlDisp(const QString& cUrl);

    // FrmFindOwner.
    void SearchValue(FrmFind& obFrm) override;
    void DispHighlightBar() override;
    // The search walk itself, from the active cell: true when a cell matched (it is
    // then the active cell); false after the not-found message.
    bool SearchFrom(int direction, int area, int match, const QString& text);

    // UpgradeProgressWindow.
    int Width() const override;
    int Height() const override;
    int PanelWidth() const override;
    int PanelHeight() const override;
    void SetPanelPosition(int left, int top) override;
    void SetFileNameLabel(const QString& fileName) override;
    void SetPanelVisible(bool visible) override;
    void Repaint() override;

    grid::SpreadGrid* vaSpread1 = nullptr;
    QLabel* LabelKen = nullptr;
    QLabel* SSPanelMsg = nullptr;
    QFrame* SSMsg = nullptr;
    QLabel* LabelfileName = nullptr;

    // The tool of that identifier (menu or tool bar).
    QAction* Tool(const QString& toolId) const;
    bool WasOpened() const { return opened_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The constructor's steps.
    QFrame* BuildTopPanel();
    void BuildTabPanel(QVBoxLayout* layout);
    void SetUpList(QVBoxLayout* layout);
    void BuildStatusLines(QVBoxLayout* layout);

    void BuildToolbars();
    void ShowPrefectureLine();
    void ArrangeControls();
    void Form_Unload();
    void ShowRow(int row, const QString& era, const QString& year, const QString& title, const QString& appraiser);
    // The rows of the list database into the grid (rows 1 to kRows).
    void ShowStoredRows(jet::Recordset& rs);
    void ClearRows();

    bool activated_ = false;
    bool opened_ = false;
    bool byCode_ = false;
    bool unloaded_ = false;
    bool listOpened_ = false;  // the list opened at the last load
    QString repairFolder_;
    QStatusBar* StatusBar1 = nullptr;
};
