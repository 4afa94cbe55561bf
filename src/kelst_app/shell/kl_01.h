#pragma once
// The title record of a data file ("初期設定", called 表題入力 in messages): price
// time point, prefecture, title, responsible appraiser and aggregation item, up to
// 150 municipalities with their block, correction method, rounding and assessors,
// and up to 50 blocks with their representative appraiser, kept in kl_01.MDB.
// Codes are typed or picked from the window's own pick list and their names are
// looked up in the code masters. Closing saves (when the base year is complete)
// and shows the main menu again.

#include "platform/ui/focus_entry.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>

class ClsIME;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace grid {
class SpreadGrid;
}
namespace jet {
class Database;
}
namespace kl_mst {
class CodeField;
}

class kl_01 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMunicipalityRows = 150;
    static constexpr int kMunicipalityCols = 26;
    static constexpr int kBlockRows = 50;
    static constexpr int kBlockCols = 4;
    static constexpr int kNone = -1;

    explicit kl_01(QWidget* parent = nullptr);
    ~kl_01() override;

    // Hosted in the main frame: a fresh window on the current data file's title record.
    static void Open();

    void Disp();
    static int KL_ListInNo(int numberIndex);
    void kl_SetFocus(const QString& arrayName, int index);
    void kl_01_cla();
    void kl_01_load();
    bool kl_01_save();
    void kl_file_put();
    void mst_name(int fieldIndex);
    void HandleToolbarCommand(const QString& toolId);

    // Event handlers.
    void ImNumber1_GotFocus(int index);
    void ImNumber1_Enter(int index);
    void ImNumber1_KeyDown(int index, int keyCode);
    void ImText1_GotFocus(int index);
    // The focus moved from the code field to another control: its pick list goes (the
    // code field takes the code typed).
    void LeaveField(int index);
    void List1_Click();
    void LeaveCell(int base, int newCol, int newRow = -1);
    // Enter in a grid (base 100 or 200): look-up and the move to the next cell; an
    // unknown code in a code column is said, and the cell is kept where its master
    // names every code.
    void GridEnter(int base);
    void CodeCellChanged(int base, int col, int row);

    // The code field of the era (0), prefecture (2) and appraiser (3) number fields.
    kl_mst::CodeField* CodeFieldOf(int index) const;
    void CSCmdBtn1_Click(int index);

    // The path the last mst_name set (the current master path).
    QString MasterPath() const { return path_; }
    int ListOwner() const { return listOwner_; }

    std::array<QSpinBox*, 4> ImNumber1{};
    std::array<QLineEdit*, 4> ImText1{};
    QComboBox* Combo1 = nullptr;
    grid::SpreadGrid* vaSpread1 = nullptr;
    grid::SpreadGrid* vaSpread2 = nullptr;
    QListWidget* List1 = nullptr;
    std::array<QPushButton*, 9> CSCmdBtn1{};

    // The numeric value a code cell's text begins with (0 when none).
    static double CellNumber(const QString& text);

protected:
    void closeEvent(class QCloseEvent* event) override;
    void resizeEvent(class QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The constructor's steps.
    void BuildForm(QVBoxLayout* layout);
    void SetUpMunicipalityGrid();
    void SetUpBlockGrid();
    // The code fields and the grids' code columns, each named by its master.
    void SetUpCodeFields();
    void LayOutGrids(QVBoxLayout* layout);
    void BuildPickList();

    // Another prefecture taken: the appraiser beside it is named by that prefecture's master.
    void prefectureTaken();
    int Prefecture() const;
    // The title record and both grids, into the open header database.
    void writeTitleRecord(jet::Database& db);
    // What the title record and both grids show, as the save reads them.
    QStringList shownTitle() const;
    QString TitlePath() const;
    QString CodeMaster(int kind, int prefectureCode = 0) const;
    QString CellText(grid::SpreadGrid* g, int col, int row) const;
    void ClearGrid(grid::SpreadGrid* g);
    void FillGrid(int button);
    void RowButton(grid::SpreadGrid* g, bool insert);
    void PlaceList(int owner);
    // Hides the list shown so far and, when the field or column f has one, fills it
    // from f's master and shows it.
    void OpenList(int f, bool hasList);
    void ArrangeControls();
    void FillAggregationItemList();
    static bool IsCodeColumn(int fieldIndex);

    QString path_;
    int listOwner_ = kNone;
    int listRow_ = -1;  // the grid row a grid list is shown for (-1: the active row)
    ui::FocusEntry focusEntry_;
    std::array<kl_mst::CodeField*, 4> codeFields_{};  // by number field; none for the year
    std::unique_ptr<ClsIME> ime_;
    bool closed_ = false;
    // The title as it was loaded or last saved: a window left so stores nothing.
    QStringList loadedTitle_;
};
