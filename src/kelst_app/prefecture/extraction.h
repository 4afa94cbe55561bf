#pragma once
// The extraction conditions of the prefecture list: the 76 rows of the condition
// grid, what the user set in them, and the query they become. Values reach the
// query only as bound parameters; a typed value matches as typed, its apostrophes
// and the engine's pattern characters included.

#include "common/stored_name.h"
#include "platform/vb/variant.h"

#include <QString>

#include <array>
#include <vector>

namespace prefecture {

enum class ConditionKind { Heading, List, Text, Range };

struct ConditionRow {
    const char16_t* label;  // column 1
    const char16_t* field;  // column 2; "" on heading rows
    ConditionKind kind;
    int places;    // range rows: decimal places of the bounds
    double limit;  // range rows: the largest bound
};

inline constexpr int kConditionRows = 76;
inline constexpr int kConditionCells = 10;  // grid columns 5–14
inline constexpr int kFirstConditionColumn = 5;

const std::array<ConditionRow, kConditionRows>& ConditionRows();

// The range operators of column 6.
inline constexpr kelst::StoredName kRangeBetween = u"～";
inline constexpr kelst::StoredName kRangeAtLeast = u"以上";
inline constexpr kelst::StoredName kRangeAtMost = u"以下";

// What one row of the grid holds: the texts of its ten condition cells (a range row:
// 0 the lower bound, 1 the operator, 2 the upper bound).
struct Condition {
    QString field;
    ConditionKind kind = ConditionKind::List;
    std::array<QString, kConditionCells> cells;
};

// What the list loads: nothing, every row, or the rows of a query.
struct Extraction {
    enum class Kind { Nothing, Whole, Query } kind = Kind::Nothing;
    QString sql;  // "SELECT * From 主テーブル WHERE …" with ? marks
    std::vector<vb::Variant> params;
};

// The extraction of the rows in grid order. A row with no value (asterisks alone
// count as none) and a range row without operator carry no condition; none at all
// gives Whole.
Extraction BuildExtraction(const std::vector<Condition>& rows);

// The index of the first range row whose operator needs a bound that is empty
// (～ both, 以上 and 以下 the first); -1 when every bound needed is there.
int MissingBound(const std::vector<Condition>& rows);

// A LIKE pattern that finds the text anywhere, every character of it taken as itself.
QString ContainsPattern(const QString& text);

}  // namespace prefecture
