#pragma once
// The review list "検討対象価格一覧表" of one standard site: up to twenty points whose
// prices the appraiser weighs against the site's memo price (published and survey
// land prices, inheritance-tax points, neighbouring sites), each with its code,
// name, number, price and rank. Opened modally from the memo-price window for the
// site of its active row; the rows are read from kl_<ccc>_s.MDB when it opens and
// written back, all twenty, whenever it closes.

#include "common/ClsIME.h"
#include "common/dialog_kit.h"
#include "memoprice/review_rows.h"

#include <QDialog>

#include <array>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QVBoxLayout;

namespace controls {
class NumberField;
class TextField;
}  // namespace controls

namespace grid {
class SpreadGrid;
}
namespace kl_mst {
class CodeColumn;
}

class kl_03_san : public QDialog {
    Q_OBJECT
public:
    static constexpr int kColumns = 11;
    // The code column whose pick list is prepared; none.
    static constexpr int kNoList = -1;

    explicit kl_03_san(QWidget* parent = nullptr);
    ~kl_03_san() override;

    // Modal: the rows of the site; returns once the window has closed (and saved).
    static void Open(const memoprice::ReviewSite& site);

    // Everything before the window is shown: the site key, its rows, the reference
    // year and the two choice lists.
    void Prepare(const memoprice::ReviewSite& site);
    // Prepare, then the modal show.
    void Disp(const memoprice::ReviewSite& site);

    // Fills the grid from the site's stored rows (an empty grid when there are none).
    void LoadRankingTable();
    // Writes the twenty grid rows back; false when the file step failed (reported).
    bool SaveRankingTable();
    // The reference year: two years before the data file's title year.
    void kl_01_load();
    // The code master of a code column (index = column + 100); row is the grid row
    // whose prefecture code selects the municipality master.
    void mst_name(int index, int row);
    // The municipality master of a row: the one of the prefecture in its 県 column.
    QString MunicipalityMaster(int row) const;
    void HandleToolbarCommand(const QString& toolId);

    // Grid events.
    void LeaveCell(int newCol, int newRow);
    void GridEnter();
    void List1_Click();

    // The site whose rows the window shows.
    memoprice::ReviewSite Site() const;
    QString MasterPath() const { return masterPath_; }
    int ListColumn() const { return listColumn_; }
    double ReferenceYear() const;

    QAction* action(const QString& id) const;

    std::array<controls::NumberField*, 4> ImNumber1{};
    std::array<controls::TextField*, 2> ImText1{};
    grid::SpreadGrid* vaSpread1 = nullptr;
    QListWidget* List1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // The constructor's steps.
    void buildCommandBars();
    void buildKeyRow(QVBoxLayout* outer);
    void buildBody(QVBoxLayout* outer);
    void buildPickList();
    void buildCodeColumns();
    void sizeGrid();
    // A municipality code other than the one the cell held when entered gets the text
    // of its point code beside it.
    void municipalityTaken(int row, double code);

    void setupGrid();
    QString cellText(int col, int row) const;
    double cellNumber(int col, int row) const;
    void setNumber(int col, int row, double value);
    memoprice::ReviewRows readRows() const;
    void showRows(const memoprice::ReviewRows& rows);
    void insertRow();
    void deleteRow();

    app::DialogKit kit_;
    ClsIME ime_;
    QString masterPath_;
    int listColumn_ = kNoList;
    kl_mst::CodeColumn* prefectures_ = nullptr;
    kl_mst::CodeColumn* municipalities_ = nullptr;
    // The municipality code cell last entered and the code it held then.
    int codeRowEntered_ = 0;
    double codeEntered_ = 0;
    // The rows as they were loaded or last stored: a list left so stores nothing.
    memoprice::ReviewRows loadedRows_{};
};
