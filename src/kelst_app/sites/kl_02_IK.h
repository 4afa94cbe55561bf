#pragma once
// Bulk registration of new site numbers ("標準宅地番号一括登録"): one new standard site of
// the municipality per grid row (site number, short name, order number, use class,
// block, appraiser). Leaving the window writes the edited rows as new sites of the
// municipality's site-record file; a row whose key is already there turns red and
// is not written. No existing site is changed. A pop-up menu and Ctrl+V copy, paste
// and continue numbers down the selected rows.

#include "common/ClsIME.h"

#include <QDialog>

#include <optional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;

namespace grid {
class SpreadGrid;
}

namespace jet {
class Database;
}

class kl_02_IK : public QDialog {
    Q_OBJECT
public:
    // Columns of the grid.
    enum Col : int {
        kMark = 1,
        kSiteNumber = 2,
        kSiteNumber1 = 3,
        kSiteNumber2 = 4,
        kShortName = 5,
        kOrderNumber = 6,
        kUseClass = 7,
        kBlock = 8,
        kAppraiser = 9,
        kEdited = 10,
    };
    static constexpr int kCols = 10;
    static constexpr int kInitialRows = 1000;
    static constexpr std::uint32_t kWhite = 0x00FFFFFFu;
    static constexpr std::uint32_t kRed = 0x000000FFu;

    explicit kl_02_IK(QWidget* parent = nullptr);
    ~kl_02_IK() override;

    // Modal, for the municipality given by its number and name; returns once closed.
    static void Open(double municipalityNo, const QString& municipalityName);
    void Disp(double municipalityNo, const QString& municipalityName);
    // What Disp does before the window is shown.
    void PrepareWindow(double municipalityNo, const QString& municipalityName);
    void DispHighlightBar() {}

    void HandleToolbarCommand(const QString& id);
    QAction* Tool(const QString& id) const;

    // ---- rows ----

    bool IsEdited(int row) const;
    bool HasKeyPart(int row) const;
    int CountPendingRows() const;
    // Inserts a blank row before row (row 0: appends one) and gives back its number.
    int AddRow(int row, bool renumber);
    void RenumberRowHeaders();
    void InsertRowsAtCursor();
    void InsertRowAtCursor();
    void PaintRow(int row, std::uint32_t color);
    std::uint32_t RowColor(int row) const;
    void Spd_Change(int col, int row);

    // Writes the pending rows; false when the site-record file did not open.
    bool SaveRows();
    // Whether each pending row's block and appraiser are entries of their masters, the
    // code beside its master's name (a cell pasted over can hold any text); the first
    // that is not is said, the user taken to it, and false. One read of each master.
    bool PendingPairsAgree();
    int ExistingCount = 0;
    // Rows the database refused at the last registration.
    int FailedCount = 0;

    // ---- Enter direction ----
    void LoadEnterDirection();
    void ChooseEnterDirection();
    void SaveEnterDirection();

    // ---- editing aids ----

    struct Block {
        int c1, c2, r1, r2;
    };
    // The selected block, or the active cell when nothing larger is selected.
    Block SelectedBlock() const;
    // Sets the items of the pop-up menu for the block; false when no menu is shown.
    bool PrepareMenu();
    void CopyActiveCell();
    void PasteClipboard();
    void NumberSelectedCells(int col);
    void NumberSelection();

    // A text split at its last run of digits (0-9, half or full width).
    struct DigitSplit {
        QString prefix, digits, suffix;
    };
    static std::optional<DigitSplit> SplitAtLastDigits(const QString& text);
    // The code (part 0) or the name (part 1) of a list cell: around the first "：";
    // without one both parts are the whole text.
    static QString SplitCodeAndName(const QString& cell, int part);
    // The number a cell text begins with; 0 when none.
    static double NumberValue(const QString& text);

    // ---- controls ----
    grid::SpreadGrid* Spd = nullptr;
    QLabel* PanMainTitle = nullptr;
    QLabel* PanGuide = nullptr;
    QStatusBar* SBar = nullptr;
    QLabel* StatusPanel = nullptr;
    QMenu* Menu01 = nullptr;
    QAction* Menu_Copy = nullptr;
    QAction* Menu_Paste = nullptr;
    QAction* Menu_Ren = nullptr;

    double MunicipalityNumber() const { return municipalityNo_; }
    QString MunicipalityName() const { return municipalityName_; }
    // The three pick lists (tab-separated entries).
    QString UseClassList, BlockList, AppraiserList;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape does not leave the window either.
    void reject() override {}

private:
    // The constructor's steps.
    void BuildCommandBars();
    void BuildGridMenu();
    void ConnectGrid();
    // The block and appraiser columns, a code and its name in one cell, as code
    // columns (kl_mst::CodeColumn).
    void BuildCodeColumns();

    void SetUpGrid();
    void LoadPickLists();
    static QString LoadPickList(const QString& path, bool codeMaster);
    bool IsSiteKeyFree(jet::Database& db, int row);
    void InsertSite(jet::Database& db, int row);
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    void MarkEdited(int row);
    void Status(const QString& text);

    ClsIME ime_;
    double municipalityNo_ = 0;
    QString municipalityName_;
    int starRow_ = 0;
    bool closing_ = false;
};
