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

class AcrossRankingWindow : public QWidget {
    Q_OBJECT
public:
    ~AcrossRankingWindow() override;

    // A click in the mark column of the ranking list turns the mark over.
    void vaSpread3_Click(int col, int row);
    // A mouse release on vaSpread1 (in the mark column) or vaSpread3 with Shift
    // alone held (shift 1) marks the rows from the one left to the one entered.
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
    QString dataFileFolder() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::unique_ptr<ClsIME> ime_;
    int rowLeft_ = 0;
    int rowEntered_ = 0;
    bool closed_ = false;
};

}  // namespace ranking
