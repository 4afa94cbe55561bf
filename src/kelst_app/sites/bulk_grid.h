#pragma once
// The bulk grid of the site records of one municipality: its 172 columns (what each
// shows, how it is typed, which field of the site-record file it mirrors), the
// master each code column looks up, and the load and save of the rows between the
// grid and the file. The window kl_02_Hyo drives these; they know nothing of it.
//
// Column numbers are the grid's (1 to 172, row 0 the captions); every part of the
// window addresses cells by them.

#include "common/runtime_state.h"
#include "platform/jet/jet.h"

#include <QString>

#include <array>

namespace grid {
class SpreadGrid;
}

namespace sites::bulk {

constexpr int kColumns = 172;
// Grid-only columns.
constexpr int kChanged = 1;  // "変更": 1 once the row was edited
constexpr int kEntered = 2;  // "入力済": always 0, never saved
constexpr int kHouseNo = 3;  // 住居表示№: loaded, never saved
constexpr int kMark = 12;    // "印"
// The site key (locked) and the columns before the first group (hidden).
constexpr int kKeyFirst = 13;
constexpr int kKeyLast = 18;
constexpr int kLastHidden = 12;
constexpr int kFrozen = 18;
// Free columns without a field (交通その他２ to ５): read-only, never stored.
constexpr int kFreeFirst = 81;
constexpr int kFreeLast = 92;
// Key cells.
constexpr int kKeyMunicipalityNo = 13, kKeyMunicipality = 14, kSiteNumber = 16, kSiteNumber1 = 17, kSiteNumber2 = 18;
constexpr int kLocation = 30;  // 所在地番, shown in the status line

enum class Cell { Number, Text, Check };
// How the load fills a column: not at all, with 0, a number left empty for 0 (codes),
// a number, a text, a check box.
enum class Load { None, Zero, N0, N, T, F };

struct Column {
    int col;
    const char16_t* caption;
    Cell cell;
    const char* max;  // number cells: the largest value, as digits
    int decimals;
    int maxLength;          // text cells: the longest text, in code page 932 bytes
    int width;              // in the grid's character units
    const char16_t* field;  // "" for a grid-only column
    bool sub;               // a field of サブテーブル
    Load load;
    bool saved;
};

// The column's definition (col 1 to 172).
const Column& ColumnAt(int col);
// The 54 code columns after the key (light yellow): each holds a master code whose
// name stands in the next column.
bool IsCodeColumn(int col);
bool IsFreeColumn(int col);

// The master list beside the grid for a code column.
enum class ListKind { None, Teal, Navy };  // teal: no registration of new items
enum class NameFill { None, NumberLookUp, CodeLookUp, FromList };
struct MasterSource {
    bool numberMaster = true;  // false: a code master of the prefecture
    int number = 0;            // number master (mst1_nnn) or code-master kind digit; 0 none
    ListKind list = ListKind::None;
    NameFill fill = NameFill::None;
    int next = 0;  // next active column after Enter ("→移動"); 0: one column on
};
// The column's master; number 0 when it has none. The free columns have none: they
// are read-only.
MasterSource MasterOf(int col);
// The full path of the column's master file; "" when it has none.
QString MasterPathOf(int col);

// Sets the grid up: 172 columns with their types, limits, widths and captions,
// hidden columns 1 to 12, locked blue key columns, read-only free columns, light
// yellow code columns, row heights and the frozen first 18 columns. Row count as is.
void SetupGrid(grid::SpreadGrid& g);

// Fills the grid with every site of the municipality (number 0: any; name with its
// trailing blanks removed, empty: any), in the working order (整理番号, then the site
// number), one row per site, change flags 0. Rows are sized here. The number of rows.
int LoadRows(jet::Database& db, grid::SpreadGrid& g, double municipalityNo, const QString& municipalityName);

struct SaveOutcome {
    int written = 0;  // rows whose main record was there and was written
    int gone = 0;     // changed rows whose main record is no longer in the file
};
// Writes every row whose change flag is 1 back to its records, in one transaction:
// the main record's saved fields (edited in place; a missing one is not added and
// then its サブテーブル row is left alone too) and the サブテーブル row (added when
// missing). Empty number cells store 0. A database error undoes every row and
// reaches the caller.
SaveOutcome SaveChangedRows(jet::Database& db, const grid::SpreadGrid& g);

// The row's key, from columns 13, 14, 16, 17 and 18 (empty numbers read 0).
kelst::SiteKey RowKey(const grid::SpreadGrid& g, int row);

}  // namespace sites::bulk
