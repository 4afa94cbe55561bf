#pragma once
// The bulk grid of site records ("標準宅地調書一括入力"): every standard site of one
// municipality as one row of 172 columns (sites/bulk_grid.h), with the site key
// frozen at the left, jumps to the column groups, block copy, paste and clear, a
// multi-key sort, and the master list beside the grid that fills a code and its name
// from a pick or a typed code and registers new master items. Leaving saves the
// changed rows in one transaction.
//
// The site-record window opens it modally and reloads its shown record afterwards.

#include "common/ClsIME.h"
#include "grid/ClaSpread.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QRadioButton;
class QStatusBar;
class QToolBar;

namespace controls {
class NumberField;
class TextField;
}  // namespace controls

namespace grid {
class SpreadGrid;
}

class kl_02_Hyo : public QDialog {
    Q_OBJECT
public:
    explicit kl_02_Hyo(QWidget* parent = nullptr);
    ~kl_02_Hyo() override;

    // Modal, for the municipality given by its number and name; returns once closed.
    static void Open(double municipalityNo, const QString& municipalityName);
    void Disp(double dLoadName1, const QString& szLoadName2);
    // What Disp does before the window is shown; false when the site-record file is
    // missing (told to the user) and nothing is to be shown.
    bool Prepare(double dLoadName1, const QString& szLoadName2);

    // ---- load, save, rows ----
    bool LoadSites();
    // Writes the changed rows; false when nothing could be saved (the file is gone,
    // did not open or refused a row: told to the user) and the window stays open.
    bool SaveChangedRows();
    void MarkRowChanged(int row);
    bool RowChanged(int row) const;
    std::int16_t ChangedFlag() const { return changed_; }
    void ShowRowInStatusBar(int row);
    QString StatusText() const;
    void ArrangeControls();

    // ---- commands ----
    void HandleToolbarCommand(const QString& toolId);
    QAction* Tool(const QString& toolId) const;
    void SortRows();
    void ApplyRowSort(const QStringList& keys, const QList<bool>& ascending, int count);
    int FindColumnByCaption(const QString& caption) const;

    // ---- master list ----
    void SetMasterFileForColumn(int col);
    void ShowMasterListForCell(int col, int row);
    void AcceptCellCode(const QString& indexName, int listPosition);
    QString MasterFile() const { return masterFile_; }
    int ListColumn() const { return listColumn_; }
    int RegistrationColumn() const { return registrationColumn_; }
    // The list's background (0x00BBGGRR).
    std::uint32_t ListBackColor() const { return listColor_; }

    // ---- grid events ----
    void vaSpread1_KeyDown(int& keyCode, int shift);
    void vaSpread1_KeyPress(int& keyAscii);
    void vaSpread1_LeaveCell(int col, int row, int newCol, int newRow);
    void vaSpread1_RightClick(int col, int row);
    void List1_DblClick();

    // The text of a cell as the grid holds it, and a cell as a number (empty 0).
    QString Cell(int col, int row) const;
    double CellNumber(int col, int row) const;

    // ---- controls ----
    QFrame* SSPanel1 = nullptr;
    std::array<controls::NumberField*, 3> ImNumber1{};
    std::array<controls::TextField*, 2> ImText1{};
    std::array<QRadioButton*, 2> Option1{};
    grid::SpreadGrid* vaSpread1 = nullptr;
    QListWidget* List1 = nullptr;
    QStatusBar* SBar = nullptr;
    QLabel* SBarPanel = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QMenu* PopUp = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Escape does not leave the window.
    void reject() override {}

private:
    void BuildMenus();
    void BuildTopPanel(class QVBoxLayout* layout);
    void SetCell(int col, int row, const QString& text);
    void JumpTo(int col);
    void PasteIntoSelection();
    void ClearSelection();
    void StartRegistration();
    // Gives the block and appraiser columns their code columns (kl_mst::CodeColumn).
    void BuildCodeColumns();
    // Whether the code typed into a code column of a code master is one the master
    // holds (0, a row the user did not change and a missing master pass); else said, and
    // false.
    bool CodeHeld(int col, int row);
    // The name column beside a code column takes the name of the code now in the cell
    // (Enter, or the cell left by hand), where the code differs from the one on entry:
    // the master's name (or the list's), no name for 0. True when a cell changed.
    bool NameTypedCode(int col, int row, const QString& indexName);
    // The selected block, ordered; the active cell when nothing is selected.
    struct Block {
        int c1, c2, r1, r2;
    };
    Block Selection() const;
    QString DataFileSettings() const;
    void Leave();

    ClaSpread spread_;
    ClsIME ime_;
    std::int16_t changed_ = 0;
    double municipalityNo_ = 0;
    QString municipalityName_;
    QString masterFile_;
    int listColumn_ = -1;
    int registrationColumn_ = -1;
    // The code the cell held when its list was shown (-1: no list shown). Whole, as
    // the cell holds it: a code of 6 digits is no 16-bit number.
    double entryCode_ = -1;
    // The code the cell held when it was entered, also without its master: a code
    // changed since then has its name taken when the cell is left or Enter is pressed.
    double codeOnEntry_ = -1;
    std::uint32_t listColor_ = 0;
    QWidget* listPane_ = nullptr;
    bool leaving_ = false;
};
