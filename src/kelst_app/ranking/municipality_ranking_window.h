#pragma once
// What the two one-municipality ranking windows share: the municipality entry with
// its pick list, the ranking list with its print marks, the statistics and sort grid,
// the use-class grid, the captions of the aggregation item, the commands of the list
// and the municipality kept in Kelst.ini of the open data file. Each window lays the
// controls out and chooses its sites and use classes.

#include "ranking/ranking_grids.h"
#include "ranking/ranking_sites.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class ClsIME;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QToolBar;

namespace grid {
class SpreadGrid;
}
namespace kl_mst {
class CodePickList;
}

namespace ranking {

class MunicipalityRankingWindow : public QWidget {
    Q_OBJECT
public:
    // The columns of the ranking list both windows place alike.
    enum SharedColumn : int {
        kColMark = 1,
        kColRank = 2,
        kColSite = 3,
        kColSite1 = 4,
        kColSite2 = 5,
        kColAddress = 6,
        kColUseClass = 7,
        kColFirstValue = 8,  // the six values to column 13
    };

    ~MunicipalityRankingWindow() override;

    // The municipality last used, the title era and the captions of the aggregation
    // item; the window shown with the focus in the number field.
    void Disp();
    void ZpfGetShukeiKomoku();
    QString GetPriceCaptionPrefix() const;
    QString GetBasePriceCaptionPrefix() const;
    // The use classes of the master into the use-class grid.
    virtual void load_mst_02() = 0;
    // The statistics of the whole list and of every use class, the ranks within the
    // use classes and the caption of the sort.
    void KEISAN();
    // A sort button of the statistics grid: rows 4 to 7, columns 2 to 8.
    void DATA_SORT(int column, int buttonRow);
    // The fields under the list show the entered row.
    virtual void line_color(int Row1, int Row2) = 0;
    // The call button: the sites listed and computed, the ranks within the use classes shown.
    void CSCmdBtn1_Click(int index);
    // Enter in the number field: the typed municipality looked up, its sites listed
    // and computed, the focus on the first row.
    void ImNumber1_Enter();
    // Shift and a mouse release mark the rows from the one left to the one entered.
    void vaSpread1_MouseUp(int shift);

    QString CachedAggregationItem = QStringLiteral("今回標準価格");
    QString TitleEraName;
    std::int16_t TitleEraYear = 0;

    std::array<QSpinBox*, 1> ImNumber1{};
    std::array<QLineEdit*, 1> ImText1{};
    // The floating municipality list of the number field.
    QListWidget* List1 = nullptr;
    kl_mst::CodePickList* PickList = nullptr;
    std::array<QCheckBox*, 4> Check1{};  // 3: the sort caption in the title
    std::array<QPushButton*, 1> CSCmdBtn1{};
    std::array<QLineEdit*, 4> Text1{};
    grid::SpreadGrid* vaSpread1 = nullptr;
    grid::SpreadGrid* vaSpread2 = nullptr;
    grid::SpreadGrid* vaSpread3 = nullptr;
    QToolBar* SSActiveToolBars1 = nullptr;

protected:
    // columns: where the list holds what follows the six values.
    MunicipalityRankingWindow(const ListColumns& columns, QWidget* parent);

    // The window's sites of the municipality into the list (takeSites).
    virtual void loadSites() = 0;
    // The use-class names of the use-class grid, in its order.
    virtual QStringList useClassNames() const = 0;
    // Maximum, minimum and average of every use class into the use-class grid.
    virtual void showUseClassStatistics(const std::vector<std::optional<ColumnStatistics>>& byUseClass) = 0;
    // What Disp resets of the window's own choices after the list's layout came back.
    virtual void resetChoices() {}
    // Moves to the use class of the first row after Enter in the number field.
    virtual void showFirstRow() = 0;

    // "市区町村", the number field and the name field (nameWidth pixels) into row.
    void addMunicipalityFields(QBoxLayout* row, int nameWidth);
    // The pick list of the number field; a chosen municipality moves on to the call
    // button, or to the name field when the number is 0.
    void addPickList();
    // The four read-only fields of the entered row.
    void makeDetailFields();
    // The bold caption of the sort.
    QLabel* makeSortCaption(const QString& name);
    grid::SpreadGrid* makeGrid(const QString& name);
    // The statistics grid nine rows high, the use-class grid useClassRows.
    void fixGridHeights(int useClassRows);
    // The signals of the three grids; called once the controls are made.
    void connectGrids();
    // Moves on from the number field: the call button, or the name field for 0.
    void focusAfterMunicipality();

    static RankFields aggregateFields();
    // The loaded sites become the rows in their order, unmarked and without ranks.
    void takeSites(std::vector<RankSite> sites);
    void takeMarks();
    void showRows(SortScope scope);
    QString cellText(grid::SpreadGrid* g, int col, int row) const;

    // How the address order breaks ties.
    enum class AddressTie { Appraiser, SiteOrder };
    // "ID_戻る", "ID_全ON", "ID_全OFF", "ID_所在地並替" and "ID_一覧ｺﾋﾟｰ"; false for
    // any other command.
    bool handleListCommand(const QString& toolId, AddressTie tie);

    // The name of the municipality whose sites the list holds ("" before the first
    // call): the heading a print gives them, whatever was typed since.
    QString ListedMunicipality() const { return listedName_; }

    QString dataFileFolder() const;
    void closeEvent(class QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::unique_ptr<ClsIME> ime_;
    std::vector<RankSite> sites_;
    std::vector<RankRow> rows_;  // source = index into sites_
    std::vector<QString> marks_;
    int rowLeft_ = 0;
    int rowEntered_ = 0;
    bool closed_ = false;
    QString listedName_;

private:
    void sortByAddress(AddressTie tie);
    // A municipality taken by the number field other than by Enter (Tab, a click, a
    // command, the pick list's choice left): listed as Enter lists it.
    void municipalityTaken();
    // The sites of the municipality in the fields listed (loadSites); for number 0 the
    // fields go back to the municipality listed before, and false.
    bool listEntered();
    int listedNumber_ = 0;

    bool entering_ = false;        // the Enter action runs: the field's look-up lists nothing more
    bool enterKeyLoaded_ = false;  // the Enter key's look-up listed already
    bool closing_ = false;         // the window closes: a number taken now lists nothing
    bool leaving_ = false;         // listing for a number left by Tab or a click

    ListColumns columns_;
    QLabel* sortCaption_ = nullptr;
};

}  // namespace ranking
