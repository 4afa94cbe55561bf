/*
 * Keeps a window's controls and grid cells as keyed numbers and texts in a Jet file. On saving,
 * Table05 gathers the window into a CellStore in memory and WriteCellStore replaces both tables
 * with it; on loading, ReadCellStore fills such a store and LoadTable05 hands it back to the
 * controls and grids. Both directions share one key layout: group 0 for the single controls, 1 and
 * 2 for the grids, and row 0, column 0 of a grid's group for its row count. A key changed on one
 * side alone loses what was saved under it.
 */
#include "platform/outside_headers.h"

#include "ranking/grid_cell_store.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/grid_text.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/stored_name.h"
#include "common/value_conversion.h"
#include "data/database_creators.h"
#include "data/table_names.h"
#include "platform/fs/path.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/vb/conversion.h"
#include "ranking/kl_05.h"

#include <QCheckBox>
#include <QComboBox>

namespace kelst {

namespace {

constexpr kelst::StoredName kNumbers = schema::kSubTable1;
constexpr kelst::StoredName kTexts = schema::kSubTable2;

enum class Kind { Text, Number, Check, Other };

// Asks the grid for the type of one cell. The grid answers for its current cell, so this moves the
// current column and row as a side effect.
Kind kindAt(grid::SpreadGrid* g, int col, int row)
{
    g->SetCol(col);
    g->SetRow(row);
    switch (g->CellType()) {
    case grid::kTypeEdit:
    case grid::kTypeCombo: return Kind::Text;
    case grid::kTypeFloat:
    case grid::kTypeNumber: return Kind::Number;
    case grid::kTypeCheck: return Kind::Check;
    // Button cells end here, for example the sort buttons of the change-rate table, and are
    // neither stored nor restored.
    default: return Kind::Other;
    }
}

QString cellText(grid::SpreadGrid* g, int col, int row) { return kelst::CellText(*g, col, row); }

// The page is fixed at 1. The order is row, then column, the reverse of the grid's own calls.
CellKey key(double group, double row, double col) { return {1, group, row, col}; }

QString path05()
{
    return fs::resolve(ZkGlobal::AddTrailingBackslash(CurrentDataFileFolder()) + kelst::kChangeRateStoreName);
}

}  // namespace

// Hashes the same four fields that the comparison of keys uses, so equal keys get equal hashes, as
// QHash requires.
size_t qHash(const CellKey& k, size_t seed) { return ::qHashMulti(seed, k.page, k.group, k.row, k.col); }

bool ReadCellStore(const QString& path, CellStore& store)
{
    // Emptied before the file test, so a missing file leaves an empty store and no rows of an
    // earlier read.
    store = {};
    if (!ZkGlobal::FileExists(path)) return false;
    return DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        for (const kelst::StoredName table : {kNumbers, kTexts}) {
            auto rs = db.OpenRecordset(table, jet::dbOpenTable);
            for (; !rs->IsEOF(); rs->MoveNext()) {
                const CellKey k{vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("頁番号")))),
                                vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("SS番号")))),
                                vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("行番号")))),
                                vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("列番号"))))};
                const vb::Variant v = rs->Value(QStringLiteral("値"));
                // Should a key occur twice in a table, the row read last wins, since insert
                // replaces the value.
                if (table == kNumbers) store.numbers.insert(k, vb::CDbl(DAV_EVI::NullToNumber(v)));
                else store.texts.insert(k, vb::CStr(DAV_EVI::NullToEmpty(v)));
            }
        }
    });
}

bool WriteCellStore(const QString& path, StoreCreator create, const QString& versionKey, const CellStore& store)
{
    // The first save makes the file: a folder that takes none refuses it as a save.
    if (!MakeIfMissing(path,
                       [&](jet::DatabasePtr& slot) { create(State().CurrentDataFileNumber, path, slot, versionKey); }))
        return false;
    return DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        // One transaction: thousands of cells are written at one sync, and a failure
        // leaves the last saved state as it was.
        dbscope::Transaction transaction(db);
        // Emptying the tables, rather than updating by key, also drops the cells of grid rows that
        // no longer exist.
        db.Execute(QStringLiteral("DELETE %1.* FROM %1").arg(schema::kSubTable1));
        db.Execute(QStringLiteral("DELETE %1.* FROM %1").arg(schema::kSubTable2));
        // Each table's insert is prepared once and run for every cell.
        auto insert = [&](const QString& table) {
            return db.Prepare(
                QStringLiteral("INSERT INTO %1 (頁番号, SS番号, 行番号, 列番号, 値) VALUES (?, ?, ?, ?, ?)")
                    .arg(table));
        };
        // The values are bound by position, so their order has to match the column list of the
        // INSERT above.
        auto write = [](jet::Statement& insert, const CellKey& k, const vb::Variant& value) {
            insert.Execute({vb::Variant(k.page), vb::Variant(k.group), vb::Variant(k.row), vb::Variant(k.col), value});
        };
        const auto numbers = insert(kNumbers);
        for (auto it = store.numbers.cbegin(); it != store.numbers.cend(); ++it)
            write(*numbers, it.key(), vb::Variant(it.value()));
        const auto texts = insert(kTexts);
        for (auto it = store.texts.cbegin(); it != store.texts.cend(); ++it)
            write(*texts, it.key(), vb::Variant(it.value()));
        // Committed after both tables, so numbers and texts change together.
        transaction.Commit();
    });
}

void StoreGrid(grid::SpreadGrid* g, double group, CellStore& store)
{
    // Cells count from 1, so row 0, column 0 is free to hold the row count.
    store.numbers.insert(key(group, 0, 0), g->MaxRows());
    for (int r = 1; r <= g->MaxRows(); ++r)
        for (int c = 1; c <= g->MaxCols(); ++c) {
            switch (kindAt(g, c, r)) {
            case Kind::Text: store.texts.insert(key(group, r, c), cellText(g, c, r)); break;
            case Kind::Number:
            // An empty cell reads as 0 through Val, so the store does not tell an empty number
            // from 0.
            case Kind::Check: store.numbers.insert(key(group, r, c), vb::Val(cellText(g, c, r))); break;
            case Kind::Other: break;
            }
        }
}

void RestoreGrid(grid::SpreadGrid* g, double group, const CellStore& store)
{
    // The row count comes first because the loop below runs to MaxRows; cells saved beyond the
    // present last row would otherwise not be reached.
    if (auto it = store.numbers.constFind(key(group, 0, 0)); it != store.numbers.cend()) g->SetMaxRows(int(*it));
    for (int r = 1; r <= g->MaxRows(); ++r)
        for (int c = 1; c <= g->MaxCols(); ++c) {
            // The kind is that of the grid as it is set up now, not of the saved value, so the
            // columns need their cell types before this runs.
            switch (kindAt(g, c, r)) {
            case Kind::Text:
                if (auto it = store.texts.constFind(key(group, r, c)); it != store.texts.cend())
                    g->SetText(c, r, vb::Variant(*it));
                break;
            case Kind::Number:
            case Kind::Check:
                // A stored 0 is passed over, so a number cell that was blank when saved comes back
                // blank and not as 0.
                if (auto it = store.numbers.constFind(key(group, r, c)); it != store.numbers.cend() && *it != 0)
                    g->SetText(c, r, vb::Variant(*it));
                break;
            case Kind::Other: break;
            }
        }
}

void LoadTable05(kl_05& w)
{
    CellStore store;
    // With no readable store the window keeps the state it was set up with.
    if (!ReadCellStore(path05(), store)) return;
    for (int c = 0; c < 3; ++c)
        if (auto it = store.numbers.constFind(key(0, 1, c)); it != store.numbers.cend())
            w.Check1[size_t(c)]->setChecked(*it != 0);
    // The block choice marks the rows the table holds before its own rows come back.
    if (auto it = store.texts.constFind(key(0, 2, 0)); it != store.texts.cend()) w.Combo1->setCurrentText(*it);
    if (auto it = store.texts.constFind(key(0, 3, 0)); it != store.texts.cend()) w.Combo2->setCurrentText(*it);
    RestoreGrid(w.vaSpread1, 1, store);
    RestoreGrid(w.vaSpread2, 2, store);
}

// Group 0 holds the check boxes in row 1, columns 0 to 2, the block choice in row 2 and the
// pattern choice in row 3, just as LoadTable05 reads them. The window also compares two of these
// snapshots to find out whether something changed, so state left out here neither survives a close
// nor causes a save.
CellStore Table05(const kl_05& w)
{
    CellStore store;
    for (int c = 0; c < 3; ++c) store.numbers.insert(key(0, 1, c), w.Check1[size_t(c)]->isChecked() ? 1 : 0);
    store.texts.insert(key(0, 2, 0), w.Combo1->currentText());
    store.texts.insert(key(0, 3, 0), w.Combo2->currentText());
    StoreGrid(w.vaSpread1, 1, store);
    StoreGrid(w.vaSpread2, 2, store);
    return store;
}

QString Table05Path() { return path05(); }

bool SaveTable05(kl_05& w)
{
    return WriteCellStore(path05(), &CreateTable05Database, kelst::kChangeRateStoreName, Table05(w));
}

}  // namespace kelst
