#pragma once
// The prefecture list: the 171 columns of its grid with their types, widths and the
// fields that fill them, the statistics of its prices and ratios, the fields an
// older prefecture file lacks, and the names the list derives from the title.

#include "platform/jet/jet.h"
#include "platform/vb/variant.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace prefecture {

inline constexpr int kListColumns = 171;
inline constexpr int kDefinedColumns = 169;
inline constexpr int kFixedColumns = 18;
inline constexpr int kMarkColumn = 12;
inline constexpr int kFirstSortableColumn = 13;

// How the load fills a column from its field.
enum class Rule {
    None,    // stays empty
    Zero,    // the number 0
    Number,  // the field as a number (Null and "" give 0)
    Code,    // as Number, but 0 leaves the cell empty
    Stored,  // the field as stored (Null gives "")
};

enum class CellKind { Number, Text, Check };

struct Column {
    const char16_t* header;
    CellKind kind;
    const char16_t* max;  // number: the largest value as a text of nines
    int places;           // number: decimal places
    bool separators;      // number: thousands separators
    int length;           // text: characters
    bool multiLine;
    double width;
    bool yellow;  // a code column on light yellow
    const char16_t* field;
    Rule rule;
};

// Columns 1–169 (index = column − 1).
const std::array<Column, kDefinedColumns>& Columns();

// A field's value as a number, as NullToNumber reads it (Null and "" give 0, a text
// its leading number), without a round trip through text for stored numbers.
double NumberOf(const vb::Variant& v);

// The cell values of one row of the query for columns 1–169, as the load writes
// them; fieldOfColumn holds each column's field position in the row (-1: none).
std::vector<int> FieldPositions(const jet::Recordset& rs);
void RowValues(const std::vector<vb::Variant>& row, const std::vector<int>& fieldOfColumn,
               std::vector<vb::Variant>& cells);

// Minimum, maximum, count and sum of the non-zero values of one item.
struct Statistic {
    std::optional<double> minimum;
    std::optional<double> maximum;
    std::int64_t count = 0;
    double sum = 0;
    void take(double v);
    // The sum over the count rounded half up to tens (digits 1) or to one decimal
    // (digits −1).
    double average(std::int16_t digits) const;
};

// The six items: 今回標準価格A, 前回標準価格B, 今回鑑定価格C, 前回鑑定価格D, 率1, 率2.
inline constexpr int kStatisticItems = 6;
const std::array<const char16_t*, kStatisticItems>& StatisticFields();
const std::array<const char16_t*, kStatisticItems>& StatisticHeaders();
// Digits the average of an item is rounded at: tens for prices, one decimal for ratios.
std::int16_t AverageDigits(int item);

// Adds the nine newer fields an older prefecture file lacks, in their order, and
// nothing a file already has (names compared regardless of width).
void UpgradePrefectureFields(jet::Database& db);

// The order the list is loaded in.
QString ListOrder();

// The CSV file's base name from the title record: era, year, "年", prefecture, "メモ".
QString CsvBaseName(const QString& era, double year, const QString& prefecture);

}  // namespace prefecture
