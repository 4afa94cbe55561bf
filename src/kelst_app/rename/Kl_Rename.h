#pragma once
// The site and municipality conversion window ("標準宅地変換"): the sites of one
// municipality listed as stored (変更前) and as they are to become (変更後), new
// values set by conditions, a prefix, automatic renumbering or typing, the marked
// rows converted across every keyed file of the data file, and the merge of one
// municipality into another. Opened modeless from the main menu, which comes back
// when it closes.

#include "common/runtime_state.h"
#include "grid/ClaSpread.h"
#include "masters/code_pair.h"
#include "rename/site_conversion.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;

namespace controls {
class NumberField;
class TextField;
}  // namespace controls

namespace grid {
class SpreadGrid;
}

namespace kelst {
class FieldGuard;
}

class Kl_Rename : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCols = 15;
    // Colours of the grids (0x00BBGGRR).
    static constexpr std::uint32_t kChangedColor = 0x0000FF;    // red
    static constexpr std::uint32_t kHighlightColor = 0xFFFFC0;  // light cyan

    explicit Kl_Rename(QWidget* parent = nullptr);
    ~Kl_Rename() override;

    // Hosted in the main frame, modeless.
    static void Open();

    // ---- window (fields, pick list, tabs) ----
    void mst_name(int index);
    // Fills the list with the site numbers of the municipality and shows it beside ImText1(field).
    void Load_Name(double dSikuNo, int field = 1);
    void kl_SetFocus(const QString& control, int index, int keyCode);
    static int KL_ListInNo(int index);
    void GET_Cursol();
    void HandleToolbarCommand(const QString& toolId);
    void ArrangeControls();
    void SSCommand1_Click(int index);
    void CSCmdBtn1_Click(int index);
    void cmdClear_Click(int index);
    void ImNumber1_GotFocus(int index);
    void ImNumber1_Enter(int index);
    // Before the window reads or writes with the code of field index: the code typed is
    // taken, and it and the name beside it are the master's pair (for the number-master
    // fields the number is one the master holds); else said, and false. True for fields
    // without a master.
    bool FieldPairAgrees(int index);
    // The guard of number field index (a kl_mst::CodeField for the code fields, a
    // renaming::NumberItemField for the number-master fields); nullptr for the others.
    kelst::FieldGuard* GuardOf(int index) const { return guards_[static_cast<std::size_t>(index)]; }
    // The master of number field index ("" for a field without one) and what its code
    // names.
    static QString MasterOfField(int index);
    static kl_mst::CodeKind CodeKindOfField(int index);
    void ImText1_GotFocus(int index);
    void List1_DblClick();
    int ListOwner() const { return listOwner_; }
    QString WorkFilePath() const { return workFilePath_; }
    int VisiblePanel() const;

    // ---- lists and replacement rules ----
    void ListSites();
    void ResetNewList();
    void ApplyReplacement();
    void AddNumberPrefix();
    bool CheckNewValuesGiven();
    bool RowMatchesConditions(int row);
    void WriteNewValues(int row);
    void MarkChangedCell(int col, int row);
    // Numbers the selected cells of one column of the 変更後 grid downwards from the
    // number of its first cell.
    void RenumberFromCell();
    void HighlightActiveRow(int grid, int oldRow, int newRow);
    // The grids' events.
    void vaSpread1_Change(int grid, int col, int row);
    void vaSpread1_LeaveCell(int grid, int col, int row, int newCol, int newRow);
    void vaSpread1_RightClick(int grid, int col, int row);
    void vaSpread1_TopLeftChange(int grid, int oldLeft, int oldTop, int newLeft, int newTop);

    // ---- conversions ----
    int HasMarkedRows();
    void ConvertMarkedSites();
    // The outcome of the row's conversion (said to the user, but for Converted).
    renaming::SiteOutcome ConvertSiteRow(int row);
    void ResetProgress();
    void DATA_CNV2();
    int CheckMunicipalityInput();

    // A cell of either grid (0 変更前, 1 変更後): its text, and its number (empty 0).
    QString Cell(int grid, int col, int row) const;
    double CellNumber(int grid, int col, int row) const;
    // The site key of a row of either grid (its columns 2, 3, 5, 6, 7).
    kelst::SiteKey siteKeyOf(int grid, int row) const;
    bool RowMarked(int row) const;
    bool CellChanged(int col, int row);

    kelst::SiteKey OldSiteKey;
    kelst::SiteKey NewSiteKey;
    // Runs between the save into a new municipality's file and the delete from the
    // old one (tests interrupt a move there).
    std::function<void()> MoveInterruption;

    // ---- controls ----
    std::array<QPushButton*, 3> SSCommand1{};
    std::array<QFrame*, 3> SSPanel1{};
    std::array<grid::SpreadGrid*, 2> vaSpread1{};
    std::array<controls::NumberField*, 19> ImNumber1{};
    std::array<controls::TextField*, 16> ImText1{};
    std::array<QPushButton*, 6> CSCmdBtn1{};
    std::array<QPushButton*, 2> cmdClear{};
    std::array<QGroupBox*, 2> Frame1{};
    QGroupBox* Frame2 = nullptr;
    QListWidget* List1 = nullptr;
    QLabel* ImText2 = nullptr;  // the status text of the bottom panel
    QProgressBar* CSMeter1 = nullptr;
    QFrame* SSBuutom = nullptr;
    QMenu* Menu01 = nullptr;
    QAction* Menu01_01 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildToolbar();
    void BuildListPanel();
    void BuildConditionPanel();
    void BuildMunicipalityPanel();
    void WireFields();
    void SetUpGrid(grid::SpreadGrid* g, bool editable);
    // Shows the pick list beside the field it serves (and its name field), width ×
    // height twips at most.
    void ShowList(QWidget* field, QWidget* name, int width, int height, std::uint32_t color);
    // A condition field is filled when it holds something other than 0 or "".
    bool NumberFilled(int index) const;
    bool TextFilled(int index) const;
    void SetCell(int grid, int col, int row, const QString& text);
    // The number and name the window puts into field index, taken as they stand.
    void setPair(int index, double number, const QString& name);
    QString DataFileFolder() const;
    // The end-box sentence naming the boundary pairs of the municipalities that name a
    // site that is gone now and were not so in before; "" when there are none.
    QString goneText(const QStringList& before, const std::vector<double>& municipalities) const;

    std::array<ClaSpread, 2> GridWrappers;
    int listOwner_ = -1;
    QString workFilePath_;
    long refused_ = 0;          // rows of the run that kept their old key
    bool pairsFailed_ = false;  // the run's boundary pairs could not be carried
    // Where a conversion run builds its new files (beside the data file's folder);
    // unset outside a run: the data file itself.
    std::optional<renaming::DataFile> building_;
    bool filling_ = false;
    bool closed_ = false;
    std::array<kelst::FieldGuard*, 19> guards_{};
};
