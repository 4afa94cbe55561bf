#pragma once
// The property grid beside the map: the properties of one point of the point list,
// one per row, caption and value, with a 表示 check box in front that decides whether
// the property shows in the labels of its layer's markers.
//
// The rows are laid out anew for every chosen point, by its layer: 37 rows for a
// standard site (対象地), 36 for a transaction case (取引事例) and 19 for a published
// land price (公示地 and 基準地); any other layer gets none and the grid stays hidden.
// A row's three-digit key ("001" …) is the key of its tick in Map/FrmMapDisp.ini
// (section = the layer; [公示地] serves 基準地 too) and names the item in the layer
// files ("ID_" and the key).
//
// Columns: 1 "表示" (check box; a blank label in rows 1, 2, 6 and 7), 2 "項目ID"
// (hidden key), 3 "項　目" (caption), 4 "内　　容" (value).

#include "platform/grid/spread_grid.h"

#include <QString>

#include <functional>

class MapPointList;

class MapPropertyGrid : public grid::SpreadGrid {
    Q_OBJECT
public:
    // The map page calls that choosing a point makes. Each answers false after it
    // reported its own failure.
    struct MarkerCalls {
        // ActiveMarker: the point's marker selected (true) or not.
        std::function<bool(const QString& layer, const QString& pointKey, bool active)> activateMarker;
        // LayerRedraw of one layer.
        std::function<bool(const QString& layer)> layerRedraw;
    };

    explicit MapPropertyGrid(QWidget* parent = nullptr);
    ~MapPropertyGrid() override;

    // Shows the properties of list row `row`: hides and empties the grid, lays out the
    // rows of the row's layer, copies the values, shows the grid again; then selects
    // the markers of that point (every row with the same layer and point key) and
    // unselects every other, and redraws the five point layers. An empty list: the
    // grid stays hidden and no page call is made. False when a page call failed or an
    // error was raised.
    bool ShowPointProperties(const MapPointList& list, int row, const MarkerCalls& calls);

    // The three layouts: row count, locks, widths, captions, the ticks from
    // FrmMapDisp.ini, and (for cases and public land) the caption of the label price
    // in red. labelPrice: TORI_VISIBLE_KAKAKU or KOUKI_VISIBLE_KAKAKU.
    bool SetupSitePropertyGrid();
    bool SetupTransactionPropertyGrid(int labelPrice);
    bool SetupPublicPricePropertyGrid(int labelPrice);

    // Fits the grid to its panel: the grid takes the panel's size (unless a layout of
    // the panel places it), column 4 the width left beside columns 1 and 3, and the
    // multi-line row of the layer (17 for 対象地, 20 for 取引事例) the height of its
    // text. The grid fits its columns again by itself whenever it is resized.
    bool ArrangePropertyPanel(int panelWidth, int panelHeight, const QString& layer);

    // The item key of a row ("008") and whether its 表示 box is ticked.
    QString ItemKey(int row) const;
    bool ItemTicked(int row) const;

    // Map/FrmMapDisp.ini of the application folder.
    static QString TickFilePath();
    // Writes the default ticks ([対象地] 002, 003; [取引事例] 002, 003, 017) when the
    // file does not exist; an existing file is left as it is.
    static void EnsureTickFile();
    // Stores one tick: section = layer, key = item key, "1" or "0".
    static void StoreTick(const QString& layer, const QString& itemKey, bool ticked);
    // The section whose ticks a layer's layout reads ("" for a layer without one).
    static QString TickSection(const QString& layer);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void fitColumns();
    QString layer_;
    bool fitting_ = false;
};
