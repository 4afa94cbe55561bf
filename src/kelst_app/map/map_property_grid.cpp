/*
 * Lays out a four-column grid of captions, values and tick boxes for one chosen map point and
 * keeps it fitted to its panel. Three static tables tie grid rows to point-list columns, and
 * layOut turns a table into locked, coloured rows with the ticks read from the ini file.
 * ShowPointProperties drives the rest in a fixed order: empty the grid, lay it out by layer, fill
 * in the values, fit the columns, then report marker states and redraws through the caller's
 * functions. EnsureTickFile and StoreTick write the tick file that the next layout reads.
 */
#include "platform/outside_headers.h"

#include "map/map_property_grid.h"

#include "common/app_folder.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "grid/ClaSpread.h"
#include "map/map_point_list.h"
#include "platform/fs/path.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <QFontMetrics>
#include <QScrollBar>

#include <initializer_list>
#include <vector>

namespace {

constexpr std::uint32_t kRed = 255;
constexpr std::uint32_t kWhite = 0xFFFFFF;
// The 番号 row takes the point key instead of list columns.
constexpr int kPointKey = -1;

// One row of a layout: its caption, the list columns whose texts make its value
// (joined with nothing between), and its settings.
struct PropertyRow {
    // Counted from 1. It also gives the item key, so renumbering an entry ties its stored tick to
    // another property.
    int row;
    const char16_t* caption;
    std::vector<int> columns;
    // fitColumns holds the numbers of these rows itself (17 and 20), so a change here has to be
    // made there too.
    bool multiLine = false;
    // The row still gets its key, caption and value; only its display is off.
    bool hidden = false;
};

// Built at the first call and kept, so the pointer ShowPointProperties takes stays valid. The
// table has 33 entries while SetupSitePropertyGrid asks for 37 rows: rows 34 to 37 get a key,
// colours and a stored tick, but no caption or value.
const std::vector<PropertyRow>& siteRows()
{
    static const std::vector<PropertyRow> rows = {
        {1, u"区分", {2}},
        {2, u"番号", {kPointKey}},
        {3, u"用途", {37}},
        {4, u"所在及び地番", {9, 38}},
        {5, u"住居表示", {39}},
        {6, u"緯度", {25}},
        {7, u"経度", {26}},
        {8, u"A今回メモ標準", {27}},
        {9, u"B前回メモ標準", {28}},
        {10, u"C今回メモ鑑定", {29}},
        {11, u"D前回メモ鑑定", {30}},
        {12, u"Ａ／Ｂ", {31}},
        {13, u"Ｃ／Ｄ", {32}},
        {14, u"備考", {33}},
        {15, u"所有者名", {40}},
        {16, u"地積", {41}},
        {17, u"近隣地域の範囲", {42}, true},
        {18, u"道路方位", {43}},
        {19, u"道路幅員", {44}},
        {20, u"道路種別", {46}},
        {21, u"道路舗装", {45}},
        {22, u"路線名", {47}, false, true},
        {23, u"最寄り駅", {48}},
        {24, u"道路距離", {49}},
        {25, u"直線距離", {50}},
        {26, u"最寄バス停", {51}},
        {27, u"道路距離", {52}},
        {28, u"直線距離", {53}},
        {29, u"形状", {54}},
        {30, u"形状比", {55}},
        {31, u"間口", {57}},
        {32, u"奥行", {58}},
        {33, u"接面関係", {59}},
    };
    return rows;
}

// A caption can sit on another list column than in siteRows: 所有者名 is column 41 here and 40 there.
// Column changes have to be made table by table.
const std::vector<PropertyRow>& transactionRows()
{
    static const std::vector<PropertyRow> rows = {
        {1, u"区分", {2}},           {2, u"番号", {kPointKey}},
        {3, u"用途", {37}},          {4, u"所在及び地番", {9, 38, 39}},
        {5, u"住居表示", {40}},      {6, u"緯度", {25}},
        {7, u"経度", {26}},          {8, u"取引時点", {13}},
        {9, u"取引価格", {14}},      {10, u"更地補正後価格", {15}},
        {11, u"事情補正", {16}},     {12, u"時点補正", {17}},
        {13, u"建付減価補正", {18}}, {14, u"標準化補正", {19}},
        {15, u"推定価格", {20}},     {16, u"地域格差", {21}},
        {17, u"査定価格", {22}},     {18, u"所有者名", {41}},
        {19, u"規模", {43}},         {20, u"地域の特性", {46}, true},
        {21, u"道路方位", {47}},     {22, u"道路幅員", {48}},
        {23, u"道路種類", {50}},     {24, u"道路舗装", {49}},
        {25, u"道路名称", {51}},     {26, u"最寄り駅", {52}},
        {27, u"道路距離", {61}},     {28, u"直線距離", {62}},
        {29, u"最寄バス停", {54}},   {30, u"道路距離", {63}},
        {31, u"直線距離", {64}},     {32, u"形状", {55}},
        {33, u"間口", {56}},         {34, u"奥行", {57}},
        {35, u"接面状況", {58}},     {36, u"地積", {12}},
    };
    return rows;
}

// Serves both kPublic and kPrefectural, so their list rows must use these columns alike.
const std::vector<PropertyRow>& publicRows()
{
    static const std::vector<PropertyRow> rows = {
        {1, u"区分", {2}},         {2, u"番号", {kPointKey}}, {3, u"用途", {37}},      {4, u"所在及び地番", {9, 10}},
        {5, u"住居表示", {11}},    {6, u"緯度", {25}},        {7, u"経度", {26}},      {8, u"価格時点", {13}},
        {9, u"発表価格", {14}},    {10, u"査定価格", {22}},   {11, u"時点補正", {17}}, {12, u"標準化補正", {19}},
        {13, u"道路種類", {38}},   {14, u"道路舗装", {39}},   {15, u"最寄り駅", {40}}, {16, u"道路距離", {41}},
        {17, u"最寄バス停", {42}}, {18, u"道路距離", {43}},   {19, u"地積", {12}},
    };
    return rows;
}

// These rows hold 区分, 番号, 緯度 and 経度 in each of the three tables, so one test serves them all;
// moving them in a table would take the boxes from other properties.
bool withoutTickBox(int row) { return row == 1 || row == 2 || row == 6 || row == 7; }

// A stored tick: its value reads as exactly 1.
bool tickedValue(const QString& value)
{
    const vb::Variant v(value);
    // "1.0" counts as a tick just as "1" does. Blank and non-numeric texts are sorted out before
    // CDbl has to convert them.
    if (vb::Trim(value).isEmpty() || !vb::IsNumeric(v)) return false;
    try {
        return vb::CDbl(v) == 1;
    } catch (...) {
        return false;
    }
}

}  // namespace

MapPropertyGrid::MapPropertyGrid(QWidget* parent) : grid::SpreadGrid(parent)
{
    setObjectName(QStringLiteral("SpdProp"));
    SetMaxCols(4);
    SetMaxRows(0);
    const char16_t* headers[] = {u"表示", u"項目ID", u"項　目", u"内　　容"};
    for (int c = 1; c <= 4; ++c) SetText(c, 0, vb::Variant(QString::fromUtf16(headers[c - 1])));
    SetColWidth(1, 4);
    // SetCol and SetRow pick the target of the setter after them, with -1 for all rows, so each
    // pair must stay right before its setting. Column 0 is the row header.
    SetCol(0);
    SetRow(-1);
    SetColHidden(true);
    SetCol(1);
    SetRow(-1);
    // layOut looks for this type before it sets a tick.
    SetCellType(grid::kTypeCheck);
    SetTypeCenter(true);
}

MapPropertyGrid::~MapPropertyGrid() = default;

namespace {

// The steps every layout shares; false when an error stopped it.
bool layOut(MapPropertyGrid& grid, const std::vector<PropertyRow>& rows, int rowCount, const QString& section,
            int redRow)
{
    try {
        ClaSpread spread;
        spread.StartObject(&grid);
        // The rows must exist before they are filled. Only ticks that are on get written below, so
        // an old tick is not cleared here: ShowPointProperties empties the grid before each
        // layout.
        grid.SetMaxRows(rowCount);
        // Starts at 2 so that the boxes in column 1 stay open to clicks.
        for (int c = 2; c <= grid.MaxCols(); ++c) spread.SetCellLock(c, -1, true);
        spread.SetColWidth(3, 13);
        spread.SetColWidth(4, 60);
        // Only the key column: the rows stay as they are.
        spread.SetCellHidden(2, ClaSpreadCodes::kSkip, true);
        for (const PropertyRow& r : rows) {
            spread.SetCellText(3, r.row, vb::Variant(QString::fromUtf16(r.caption)));
            if (withoutTickBox(r.row)) spread.SetupCellTypeLabel(1, r.row, QString(), true, 2, 2);
            if (r.multiLine) spread.SetupCellTypeEdit(4, r.row, 0, 0, 6, 1, true);
            if (r.hidden) spread.SetCellHidden(ClaSpreadCodes::kSkip, r.row, true);
        }
        const QString ini = MapPropertyGrid::TickFilePath();
        for (int r = 1; r <= rowCount; ++r) {
            spread.SetCellBackColor(3, r, grid::kColorButtonFace);
            spread.SetCellBackColor(4, r, kWhite);
            // The key is the row number padded to three digits: row 8 gives "008". It is read back
            // from the cell as the ini key.
            spread.SetCellText(2, r, vb::Variant(QStringLiteral("%1").arg(r, 3, 10, QLatin1Char('0'))));
            const QString key = spread.CellText(2, r).toText();
            // The type test keeps a stored "1" out of label rows. EnsureTickFile writes one for
            // 002, for example, and row 2 has no box.
            if (tickedValue(ZkGlobal::ReadIniString(section, key, ini)) && spread.CellType(1, r) == grid::kTypeCheck)
                spread.SetCellText(1, r, vb::Variant(QStringLiteral("1")));
        }
        if (redRow > 0) spread.SetCellForeColor(3, redRow, kRed);
        spread.EndObject();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

bool MapPropertyGrid::SetupSitePropertyGrid() { return layOut(*this, siteRows(), 37, map_layers::kTarget, 0); }

bool MapPropertyGrid::SetupTransactionPropertyGrid(int labelPrice)
{
    // Picks the caption to redden: 7, for example, gives row 15, 推定価格. Other values give 0, which
    // layOut takes as no red row.
    const int red = labelPrice == 6 ? 10 : labelPrice == 7 ? 15 : labelPrice == 8 ? 17 : 0;
    return layOut(*this, transactionRows(), 36, map_layers::kTransaction, red);
}

bool MapPropertyGrid::SetupPublicPricePropertyGrid(int labelPrice)
{
    // 10 reddens row 9, 発表価格, and 11 reddens row 10, 査定価格.
    const int red = labelPrice == 10 ? 9 : labelPrice == 11 ? 10 : 0;
    return layOut(*this, publicRows(), 19, map_layers::kPublic, red);
}

bool MapPropertyGrid::ShowPointProperties(const MapPointList& list, int row, const MarkerCalls& calls)
{
    try {
        // Hidden first, so the rebuild is not seen and an empty list or a layer without a layout
        // leaves no old point on show.
        hide();
        SetMaxRows(0);
        if (list.MaxRows() <= 0) return true;
        const QString layer = list.GetCellText(row, MapPointList::kColLayer);
        const QString key = list.PointKey(row);
        const std::vector<PropertyRow>* rows = nullptr;
        if (layer == map_layers::kTarget) {
            SetupSitePropertyGrid();
            rows = &siteRows();
        } else if (layer == map_layers::kTransaction) {
            SetupTransactionPropertyGrid(list.ToriLabelPrice());
            rows = &transactionRows();
        } else if (layer == map_layers::kPublic || layer == map_layers::kPrefectural) {
            SetupPublicPricePropertyGrid(list.KoukiLabelPrice());
            rows = &publicRows();
        }
        if (rows) {
            for (const PropertyRow& r : *rows) {
                // The result of the layout call is not looked at; if it stopped before making its
                // rows, their values are passed over here.
                if (r.row > MaxRows()) continue;
                QString value;
                // Texts are joined in table order, so {9, 38} gives column 9 followed directly by
                // column 38.
                for (const int col : r.columns) value += col == kPointKey ? key : list.GetCellText(row, col);
                SetText(4, r.row, vb::Variant(value));
            }
            show();
        }
        const QWidget* panel = parentWidget();
        // Has to follow the filling of column 4, because the height of the multi-line row is
        // measured from its text.
        ArrangePropertyPanel(panel ? panel->width() : width(), panel ? panel->height() : height(), layer);

        // Goes through the whole list, so the marker chosen before is unselected too. The first
        // call that fails ends the run, with the grid already showing the new point.
        for (int i = 1; i <= list.MaxRows(); ++i) {
            const QString rowLayer = list.GetCellText(i, MapPointList::kColLayer);
            const QString rowKey = list.PointKey(i);
            const bool chosen = rowKey == key && rowLayer == layer;
            if (calls.activateMarker && !calls.activateMarker(chosen ? layer : rowLayer, rowKey, chosen)) return false;
        }
        if (calls.layerRedraw)
            for (const QString l : map_layers::kPointLayers)
                if (!calls.layerRedraw(l)) return false;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool MapPropertyGrid::ArrangePropertyPanel(int panelWidth, int panelHeight, const QString& layer)
{
    try {
        // Set before resize, which can reach fitColumns through resizeEvent and would otherwise
        // use the previous layer's tall row.
        layer_ = layer;
        if (!parentWidget() || !parentWidget()->layout()) {
            move(0, 0);
            resize(panelWidth, panelHeight);
        }
        // Needed even after resize: an unchanged size brings no resize event, yet the layer and
        // its texts may be new.
        fitColumns();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void MapPropertyGrid::resizeEvent(QResizeEvent* e)
{
    grid::SpreadGrid::resizeEvent(e);
    fitColumns();
}

void MapPropertyGrid::fitColumns()
{
    // Turns away a nested call while widths and heights are being set.
    if (fitting_) return;
    fitting_ = true;
    // The frame and the vertical scroll bar take their share of the width.
    int inner = width() - 2 * frameWidth() - 2;
    if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) inner -= verticalScrollBar()->sizeHint().width();
    // Column widths count in characters, not pixels. With 700 pixels inside, 7 per character and
    // columns 1 and 3 at 4 and 13, column 4 gets 100 - 4 - 13 = 83. A panel too narrow for that
    // leaves column 4 as it was.
    const double units = inner / charPixels() - ColWidth(1) - ColWidth(3);
    if (units > 0) SetColWidth(4, units);
    const int tall = layer_ == map_layers::kTarget ? 17 : layer_ == map_layers::kTransaction ? 20 : 0;
    // A resize can arrive while the grid has no rows; the row test then skips the measuring.
    if (tall > 0 && tall <= MaxRows()) {
        vb::Variant text;
        GetText(4, tall, text);
        const QFontMetrics fm(font());
        const int widthPx = static_cast<int>(ColWidth(4) * charPixels()) - 6;
        const int heightPx =
            fm.boundingRect(QRect(0, 0, std::max(10, widthPx), 100000), Qt::TextWordWrap, text.toText()).height() + 6;
        // Row heights are in points: 64 pixels at 96 dpi make 48. The height of the row above is
        // the lower limit, so a short or empty text does not flatten the row.
        const double points = heightPx * 72.0 / std::max(1, logicalDpiY());
        SetRowHeight(tall, std::max(points, RowHeight(tall - 1)));
    }
    fitting_ = false;
}

QString MapPropertyGrid::ItemKey(int row) const
{
    vb::Variant v;
    GetText(2, row, v);
    return v.isNull() ? QString() : v.toText();
}

bool MapPropertyGrid::ItemTicked(int row) const
{
    vb::Variant v;
    GetText(1, row, v);
    // An exact comparison suffices because layOut writes "1" whatever form the file held. Blank
    // label rows answer false.
    return !v.isNull() && v.toText() == u"1";
}

QString MapPropertyGrid::TickFilePath()
{
    return fs::join(fs::join(app::Folder(), app::kMapFolderName), QStringLiteral("FrmMapDisp.ini"));
}

void MapPropertyGrid::EnsureTickFile()
{
    const QString ini = TickFilePath();
    // -1 means the file exists. The first write below creates it, so the defaults are set once and
    // later choices are kept.
    if (ZkGlobal::FileExists(ini) == -1) return;
    const QString one = QStringLiteral("1");
    for (const char* key : {"002", "003"})
        ZkGlobal::WriteIniString(map_layers::kTarget, QString::fromLatin1(key), ini, one);
    for (const char* key : {"002", "003", "017"})
        ZkGlobal::WriteIniString(map_layers::kTransaction, QString::fromLatin1(key), ini, one);
}

void MapPropertyGrid::StoreTick(const QString& layer, const QString& itemKey, bool ticked)
{
    // The layer is used as the section unchanged. For a 基準地 point the caller has to pass
    // TickSection(layer), or the tick lands in a section that no layout reads.
    ZkGlobal::WriteIniString(layer, itemKey, TickFilePath(), ticked ? QStringLiteral("1") : QStringLiteral("0"));
}

QString MapPropertyGrid::TickSection(const QString& layer)
{
    // Must agree with the sections that the three Setup methods hand to layOut.
    if (layer == map_layers::kTarget || layer == map_layers::kTransaction) return layer;
    if (layer == map_layers::kPublic || layer == map_layers::kPrefectural) return map_layers::kPublic;
    return QString();
}
