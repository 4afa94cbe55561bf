#pragma once
// What the two price-ranking windows across municipalities share: the municipality
// list, the use-class grid and the ranking list with their print marks, the group
// classes of the group record, the price caption of the aggregation item, and the
// marking by shift and mouse.

#include <QWidget>

#include <array>
#include <memory>

class ClsIME;
class QCheckBox;
class QGroupBox;
class QToolBar;

namespace grid {
class SpreadGrid;
}

namespace ranking {

struct ListedSite;

// Where the ranking list of a window holds a listed site; 0 for a column it has not.
struct ListedSiteColumns {
    int number = 0;
    int name = 0;
    int site = 0;
    int site1 = 0;
    int site2 = 0;
    int address = 0;
    int useClass = 0;
    int price = 0;
    int rate = 0;
    int group = 0;
    int bunkakai = 0;
    int appraiser = 0;
    int useClassNumber = 0;
    int siteKey = 0;
};

class AcrossRankingWindow : public QWidget {
    Q_OBJECT
public:
    ~AcrossRankingWindow() override;

    // A click in the mark column of the ranking list turns the mark over.
    // A mouse release on vaSpread1 (in the mark column) or vaSpread3 with Shift
    // alone held (shift 1) marks the rows from the one left to the one entered,
    // empty marks included.
    void MouseUp(grid::SpreadGrid* g, int shift);

    std::array<QCheckBox*, 3> Check1{};
    grid::SpreadGrid* vaSpread1 = nullptr;  // municipalities
    grid::SpreadGrid* vaSpread2 = nullptr;  // use classes
    grid::SpreadGrid* vaSpread3 = nullptr;  // the ranking list
    QToolBar* SSActiveToolBars1 = nullptr;

    // The caption of the price column for an aggregation item: the item itself for a
    // time-point item ("①時点修正後価格" …), else "標準価格".
    static QString PriceCaption(const QString& item);

protected:
    explicit AcrossRankingWindow(QWidget* parent);

    // The marks of the municipality list and the ranking list; called once the
    // grids are made.
    void connectLists();
    // A listed site into row of the ranking list: its columns that the list has,
    // sub-numbers of 0 left empty; the group text only when grouped.
    void writeListedSite(int row, const ListedSite& s, const ListedSiteColumns& columns, bool grouped);
    QString dataFileFolder() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::unique_ptr<ClsIME> ime_;
    int rowLeft_ = 0;
    int rowEntered_ = 0;
    bool closed_ = false;
};

}  // namespace ranking
