/*
 * Lays out the grids of the ranking windows and fills them from sites, statistics and master data.
 * Setup functions choose cells with SetCol and SetRow, and the property calls that follow act on
 * that choice, so their order matters. Row -1 addresses a whole column. A RankRow carries the
 * values and ranks, while its source index leads back to the site's texts and its mark, so the
 * list can be sorted without moving either. The readers answer a missing file with an empty result
 * instead of opening it.
 */
#include "platform/outside_headers.h"

#include "ranking/ranking_grids.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/paths.h"
#include "common/site_match_key.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "masters/master_files.h"
#include "platform/fs/path.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QComboBox>
#include <QMouseEvent>

namespace ranking {

namespace {

const char16_t* const kStatisticsHeads[8] = {u"大字地番",
                                             u"用途",
                                             u"（今回）Ａ 標準価格",
                                             u"（前回）Ｂ標準価格",
                                             u"（今回）Ｃ　鑑定価格",
                                             u"（前回）Ｄ鑑定価格",
                                             u"A/B (%)",
                                             u"C/D (%)"};
// Entries 3 to 6 label grid rows 4 to 7, the same row numbers that SortChoice takes as buttonRow.
const char16_t* const kStatisticsRows[7] = {u"最大値",   u"最小値",   u"平均値",  u"全体並替",
                                            u"全体並替", u"用途並替", u"用途並替"};

}  // namespace

void SetupRankList(grid::SpreadGrid* g, std::span<const ListColumnHead> columns, int separatedThrough)
{
    constexpr int kRank = 2, kFirstValue = 8;
    // The colours hold blue in the high byte and red in the low one, so 0x800000 is a pure dark
    // blue.
    constexpr std::uint32_t kDarkBlue = 0x800000;
    constexpr std::uint32_t kGreen = 0x008000;
    const int count = int(columns.size());
    g->SetMaxCols(count);
    g->SetMaxRows(0);
    g->SetRowHeight(0, 3 * g->RowHeight(1));
    for (int c = 1; c <= count; ++c) {
        const ListColumnHead& d = columns[size_t(c - 1)];
        g->SetHeaderText(c, 0, QString::fromUtf16(d.header));
        g->SetColWidth(c, d.width);
        g->SetCol(c);
        g->SetRow(-1);
        g->SetCellType(d.type);
        // Every cell is locked, the mark too: the window turns the mark over by its own
        // click rule (kelst::TurnTickOnClick), which a tick of the grid's would undo.
        g->SetLock(true);
        if (d.type == grid::kTypeNumber) {
            g->SetNumberDecimalPlaces(0);
            // Number columns before 8 hold parts of the site number and stay without separators;
            // with separatedThrough 11, columns 8 to 11 have them.
            g->SetNumberSeparator(c >= kFirstValue && c <= separatedThrough);
            g->SetNumberMin(QStringLiteral("-999999999"));
            g->SetNumberMax(QStringLiteral("999999999"));
        } else if (d.type == grid::kTypeFloat) {
            g->SetNumberDecimalPlaces(1);
            g->SetNumberMin(QStringLiteral("-999.9"));
            g->SetNumberMax(QStringLiteral("999.9"));
            g->SetForeColor(kGreen);
        }
        if (c == kRank) g->SetForeColor(kDarkBlue);
        // With 18 columns, 17 and 18 are hidden, so the sort ranks must stay last in the column
        // table.
        if (c >= count - 1) g->SetColHidden(true);
    }
}

void SetupAcrossRankList(grid::SpreadGrid* list, grid::SpreadGrid* useClasses, std::span<const grid::ColumnDef> columns,
                         int priceColumn)
{
    grid::SetupColumns(*list, columns.data(), int(columns.size()));
    list->SetRowHeight(0, 2 * list->RowHeight(1));
    useClasses->SetRowHeight(0, 2 * useClasses->RowHeight(1));
    // The separator is set for this one column on top of what SetupColumns makes of the
    // definitions.
    list->SetCol(priceColumn);
    list->SetRow(-1);
    list->SetNumberSeparator(true);
}

void ShowAggregationItem(grid::SpreadGrid* list, grid::SpreadGrid* statistics, const QString& item,
                         const QString& pricePrefix, const QString& basePricePrefix)
{
    constexpr int kFirstValue = 8;
    list->SetHeaderText(kFirstValue, 0, QStringLiteral("（今回）Ａ 標準価格\r\n") + pricePrefix);
    list->SetHeaderText(kFirstValue + 1, 0, QStringLiteral("（前回）Ｂ 標準価格\r\n") + basePricePrefix);
    // The text must match exactly; an empty item hides the columns too, and choosing the standard
    // price shows them again.
    const bool hidden = item != u"今回標準価格";
    // Value j stands in list column 8 + j and statistics column 3 + j, so 10, 11, 13 and 5, 6, 8
    // are both the two appraisals and the C/D rate.
    for (int c : {10, 11, 13}) {
        list->SetCol(c);
        list->SetColHidden(hidden);
    }
    for (int c : {5, 6, 8}) {
        statistics->SetCol(c);
        statistics->SetColHidden(hidden);
    }
}

std::pair<grid::SpreadGrid*, int> ReleasedOver(QObject* watched, QEvent* event,
                                               std::initializer_list<grid::SpreadGrid*> grids)
{
    if (event->type() != QEvent::MouseButtonRelease) return {nullptr, 0};
    // The cast relies on the type check above, which lets through nothing but mouse releases.
    // Shift together with Ctrl gives 0.
    const int shift = static_cast<QMouseEvent*>(event)->modifiers() == Qt::ShiftModifier ? 1 : 0;
    for (grid::SpreadGrid* g : grids)
        if (watched == g->viewport()) return {g, shift};
    return {nullptr, 0};
}

void SetupStatisticsGrid(grid::SpreadGrid* g)
{
    g->SetMaxCols(8);
    g->SetMaxRows(7);
    g->SetRowHeight(0, 2 * g->RowHeight(1));
    for (int c = 1; c <= 8; ++c) {
        g->SetHeaderText(c, 0, QString::fromUtf16(kStatisticsHeads[c - 1]));
        g->SetColWidth(c, c == 1 ? 9 : 12);
        g->SetCol(c);
        g->SetRow(-1);
        // The whole column is locked first; the sort buttons are unlocked afterwards, and the
        // other order would lock them again.
        g->SetLock(true);
        // The column test in the loop condition keeps columns 1 and 2 out, as they hold no
        // statistics.
        for (int r = 1; r <= 3 && c >= 3; ++r) {
            g->SetRow(r);
            g->SetCellType(c >= 7 ? grid::kTypeFloat : grid::kTypeNumber);
            g->SetNumberDecimalPlaces(c >= 7 ? 1 : 0);
            g->SetNumberSeparator(c < 7);
            g->SetNumberMin(QStringLiteral("-9999999999"));
            g->SetNumberMax(QStringLiteral("9999999999"));
        }
        for (int r = 4; r <= 7; ++r) {
            // Column 1 holds the row titles. The use-class column has buttons in rows 4 and 5
            // alone, because sorting by use class within one class would order nothing.
            if (c == 1 || (c == 2 && r >= 6)) continue;
            g->SetRow(r);
            g->SetCellType(grid::kTypeButton);
            // Even rows ascend and odd rows descend, which must agree with
            // SortChoice::descending().
            g->SetButtonText(r % 2 == 0 ? QStringLiteral("昇順") : QStringLiteral("降順"));
            g->SetLock(false);
        }
    }
    for (int r = 1; r <= 7; ++r) g->SetText(1, r, vb::Variant(QString::fromUtf16(kStatisticsRows[r - 1])));
}

void WriteWholeStatistics(grid::SpreadGrid* g, const std::array<ColumnStatistics, kRankValues>& whole)
{
    for (int j = 0; j < kRankValues; ++j) {
        const ColumnStatistics& s = whole[size_t(j)];
        // The rates, j = 4 and 5, land in columns 7 and 8, which SetupStatisticsGrid formats with
        // one decimal.
        g->SetText(3 + j, 1, vb::Variant(s.maximum));
        g->SetText(3 + j, 2, vb::Variant(s.minimum));
        g->SetText(3 + j, 3, vb::Variant(s.average));
    }
}

void ShowRankRows(grid::SpreadGrid* g, const ListColumns& columns, const std::vector<RankSite>& sites,
                  const std::vector<RankRow>& rows, const std::vector<QString>& marks, SortScope scope)
{
    g->SetReDraw(false);
    g->SetMaxRows(int(rows.size()));
    // A zero counts as no value and is shown as an empty cell.
    auto number = [](double v) { return v == 0 ? vb::Variant(QString()) : vb::Variant(v); };
    // Element 0 is unused, so that a column number is also its index. Columns 1 to 13 are filled
    // without a check, so columns.count must be at least 13.
    std::vector<vb::Variant> cells(size_t(columns.count + 1));
    for (int r = 1; r <= int(rows.size()); ++r) {
        const RankRow& row = rows[size_t(r - 1)];
        const RankSite& s = sites[size_t(row.source)];
        // The buffer serves all rows; emptying it keeps one row's texts from showing in the next.
        std::fill(cells.begin(), cells.end(), vb::Variant(QString()));
        cells[1] = vb::Variant(marks[size_t(row.source)]);
        cells[2] = vb::Variant(ShownRank(row, scope));
        cells[3] = vb::Variant(s.site);
        cells[4] = number(s.number1);
        cells[5] = number(s.number2);
        cells[6] = vb::Variant(s.address);
        cells[7] = vb::Variant(row.useClass);
        for (int j = 0; j < kRankValues; ++j) cells[size_t(8 + j)] = number(row.values[size_t(j)]);
        auto put = [&](int col, const vb::Variant& v) {
            // Column 0 means that this list lacks the field, and the value is dropped.
            if (col != 0) cells[size_t(col)] = v;
        };
        put(columns.group, vb::Variant(s.groupText));
        put(columns.bunkakai, vb::Variant(s.bunkakai));
        put(columns.appraiser, vb::Variant(s.appraiser));
        put(columns.siteKey, vb::Variant(kelst::ShownSiteOrderText(row.siteOrderKey)));
        put(columns.classKey, vb::Variant(row.useClassOrderKey));
        // The kept ranks go in as numbers whatever the scope, while column 2 has the rank of the
        // present scope as text.
        put(columns.wholeRank, row.wholeRank ? vb::Variant(double(*row.wholeRank)) : vb::Variant(QString()));
        put(columns.classRank, row.classRank ? vb::Variant(double(*row.classRank)) : vb::Variant(QString()));
        for (int c = 1; c <= columns.count; ++c) g->SetText(c, r, cells[size_t(c)]);
    }
    g->SetReDraw(true);
}

std::optional<neighbour::TitleLists> ReadTitleFile(const QString& dataFileFolder)
{
    const QString path = fs::resolve(kelst::TitleFilePath(dataFileFolder));
    if (!ZkGlobal::FileExists(path)) {
        ui::MsgBox(QStringLiteral("初期設定を先に行ってください！"), ui::vbExclamation);
        return std::nullopt;
    }
    // Reached when the file exists, so a caller can tell a missing file (nullopt) from one with
    // empty lists.
    return neighbour::ReadTitleLists(dataFileFolder);
}

void FillMunicipalityRows(grid::SpreadGrid& g, const std::vector<neighbour::TitleMunicipality>& municipalities,
                          int firstRow, int numberColumn, int nameColumn, int blockColumn)
{
    // With firstRow 3 and five municipalities the grid gets 7 rows; without municipalities the
    // rows above firstRow remain.
    g.SetMaxRows(firstRow - 1 + int(municipalities.size()));
    int r = firstRow;
    for (const neighbour::TitleMunicipality& m : municipalities) {
        g.SetText(numberColumn, r, vb::Variant(m.number));
        g.SetText(nameColumn, r, vb::Variant(m.name));
        if (blockColumn != 0) g.SetText(blockColumn, r, vb::Variant(m.block));
        ++r;
    }
}

void FillBlocks(QComboBox* choice, grid::SpreadGrid& g, const std::vector<QString>& blocks)
{
    // Signals stay blocked until the function returns, so neither the clearing nor the refilling
    // looks like a choice by the user.
    const QSignalBlocker blocker(choice);
    choice->clear();
    g.SetMaxRows(int(blocks.size()));
    int r = 0;
    for (const QString& block : blocks) {
        choice->addItem(block);
        g.SetText(2, ++r, vb::Variant(block));
    }
    // An empty QComboBox selects the first item added to it, so the text is emptied after the
    // loop.
    choice->setCurrentText(QString());
}

QStringList UseClassNames(int limit)
{
    const QString path = fs::resolve(kl_mst::NumberMasterPath(2));
    QStringList names;
    // Unlike ReadTitleFile, this gives no message.
    if (!ZkGlobal::FileExists(path)) return names;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        // The index sets the order in which the records are read, so it is chosen before the loop.
        rs->SetIndex(QStringLiteral("IDX1"));
        // The limit counts names kept, not records read: blank entries use up none of it.
        for (; !rs->IsEOF() && names.size() < limit; rs->MoveNext()) {
            // A Null field becomes empty text and is skipped like a blank one.
            const QString item = vb::RTrim(vb::CStr(DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("項目")))));
            if (!item.isEmpty()) names << item;
        }
    });
    return names;
}

}  // namespace ranking
