/*
 * Moves the items of a number master between its database and the maintenance grid. Loading makes
 * sure the file exists, lays out the grid and places each table row by its number; saving writes
 * the grid rows back under the same numbers. The walks over the rows, the transaction and the
 * closing of the database belong to the numbered-row helpers, and the callbacks here only match
 * columns to fields.
 */
#include "platform/outside_headers.h"

#include "masters/number_master_grid.h"

#include "common/database_access.h"
#include "common/paths.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "masters/command_actions.h"
#include "masters/master_files.h"
#include "masters/numbered_rows.h"
#include "platform/grid/spread_grid.h"
#include "platform/vb/conversion.h"

namespace kl_mst {

namespace {

// Becomes the grid's row count, which in turn bounds loading and saving: a table row numbered 101
// is neither shown nor written.
constexpr int kItems = 100;

void openOrThrow(jet::DatabasePtr& db, const QString& path)
{
    if (!ZkGlobal::FileExists(path))
        throw vb::Error(jet::err::FileNotFound, QStringLiteral("ファイルが見つかりません: %1").arg(path));
    DAV_EVI::OpenDatabase(db, path);
    // Turning a null handle into an error lets the callers use db without a test of their own.
    if (!db) throw vb::Error(jet::err::CannotOpenFile, QStringLiteral("データベースを開けません: %1").arg(path));
}

}  // namespace

bool NumberMasterHasKana(int masterNumber) { return masterNumber >= 11 && masterNumber <= 16; }

void SetUpNumberMasterGrid(grid::SpreadGrid& g, int masterNumber, int byteWidth)
{
    const bool kana = NumberMasterHasKana(masterNumber);
    // The earlier state is put back at the end, so a caller that had painting switched off keeps
    // it off.
    const bool redraw = g.ReDraw();
    g.SetReDraw(false);
    g.SetBlockMode(false);
    g.SetMaxCols(kana ? 3 : 2);
    g.SetMaxRows(kItems);
    g.SetText(2, 0, vb::Variant(QStringLiteral("項目")));
    g.SetCol(2);
    // Row -1 selects the whole column, so the cell settings that follow apply to each of its rows.
    g.SetRow(-1);
    g.SetCellType(grid::kTypeEdit);
    g.SetEditMultiLine(false);
    g.SetEditMaxLength(byteWidth);
    g.SetColWidth(2, 0.95 * byteWidth);
    if (kana) {
        g.SetText(3, 0, vb::Variant(QStringLiteral("カナ")));
        g.SetCol(3);
        g.SetRow(-1);
        g.SetCellType(grid::kTypeEdit);
        g.SetEditMultiLine(false);
        g.SetEditMaxLength(byteWidth);
        // Narrow kana columns are not scaled down: 20 bytes give a width of 19, but 8 bytes give 8
        // instead of 7.6.
        g.SetColWidth(3, byteWidth >= 10 ? 0.95 * byteWidth : byteWidth);
    }
    g.SetText(-1, -1, vb::Variant(QString()));
    g.SetRowHeight(-1, kl_mst::kMasterRowHeight);
    g.SetReDraw(redraw);
}

QString LoadNumberMasterGrid(grid::SpreadGrid& g, int masterNumber, int byteWidth)
{
    EnsureNumberMasterFile(masterNumber);
    const QString path = NumberMasterPath(masterNumber);
    jet::DatabasePtr db;
    openOrThrow(db, path);
    const bool kana = NumberMasterHasKana(masterNumber);
    // FillGridFrom closes db whether the callback returns or throws; the recordset is local to the
    // callback and so is gone before that.
    FillGridFrom(g, db, [&] {
        auto rs = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        SetUpNumberMasterGrid(g, masterNumber, byteWidth);
        g.SetReDraw(false);
        // The layout must come first, because it sets the MaxRows that limits the rows read.
        ReadNumberedRows(*rs, g.MaxRows(), [&](int row) {
            g.SetText(2, row, DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("項目"))));
            if (kana) g.SetText(3, row, DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("項目2"))));
        });
    });
    return path;
}

void SaveNumberMasterGrid(const grid::SpreadGrid& g, int masterNumber)
{
    const QString path = NumberMasterPath(masterNumber);
    jet::DatabasePtr db;
    openOrThrow(db, path);
    // A grid with only two columns has no kana to read, so the stored kana is then left alone.
    const bool kana = NumberMasterHasKana(masterNumber) && g.MaxCols() >= 3;
    WriteNumberedRows(db, g.MaxRows(), [&](jet::Recordset& rs, int i) {
        // An empty cell is stored as "", as every other text of the system.
        rs.SetValue(QStringLiteral("項目"), vb::Variant(g.model()->raw(2, i)));
        if (kana) rs.SetValue(QStringLiteral("項目2"), vb::Variant(g.model()->raw(3, i)));
    });
}

}  // namespace kl_mst
