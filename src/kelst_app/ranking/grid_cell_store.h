#pragma once
// Saved window state in a data file's grid-cell store (kl_05.MDB and its kin): numbers
// in サブテーブル１, texts in サブテーブル２, each keyed by page, control group, row
// and column. Grid cells are kept by the kind they have: text and list cells as
// text, number and check-box cells as numbers; other kinds are not kept.

#include <QHash>
#include <QString>

#include <functional>
#include <tuple>
#include <vector>

namespace grid {
class SpreadGrid;
}
namespace jet {
class Database;
}

namespace kelst {

struct CellKey {
    double page = 1;
    double group = 0;  // 0 the window's other controls, 1 … the grids
    double row = 0;
    double col = 0;
    bool operator==(const CellKey&) const = default;
};
size_t qHash(const CellKey& k, size_t seed = 0);

// Everything a store holds, read in one pass.
struct CellStore {
    QHash<CellKey, double> numbers;
    QHash<CellKey, QString> texts;
    bool operator==(const CellStore&) const = default;
};

// False when the file is missing or would not open (already reported).
bool ReadCellStore(const QString& path, CellStore& store);

// Replaces the file's rows with the store's in one transaction; a failure leaves the
// old rows (already reported). A missing file is made by the creator first.
using StoreCreator = void (*)(std::int32_t, const QString&, std::unique_ptr<jet::Database>&, const QString&);
bool WriteCellStore(const QString& path, StoreCreator create, const QString& versionKey, const CellStore& store);

// The grid's row count and cells under the group number, by cell kind.
void StoreGrid(grid::SpreadGrid* g, double group, CellStore& store);
// Restores the row count, then the cells: texts as they are, numbers and check
// boxes only when not 0. A key that is missing leaves the cell as it was.
void RestoreGrid(grid::SpreadGrid* g, double group, const CellStore& store);

}  // namespace kelst

class kl_05;

namespace kelst {
// The state of the change-rate table window in kl_05.MDB of the data file's folder.
QString Table05Path();
void LoadTable05(kl_05& window);
// The state as the window shows it, as SaveTable05 writes it.
CellStore Table05(const kl_05& window);
bool SaveTable05(kl_05& window);
}  // namespace kelst
