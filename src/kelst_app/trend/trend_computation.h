#pragma once
// The arithmetic of the time-point correction trend table: the prices of the time
// points B, C and D carried from price A by the municipality's method and rounding,
// the ratios of the memo price E against D and A, and the column statistics.
// The window reads its cells into these values and writes the results back.

#include <QString>

#include <array>
#include <vector>

namespace trend {

// How a corrected price follows from price A and the rates.
enum class Method {
    ChainProduct,           // "相乗積にする": A × the factors up to that time point
    StandardTimesEachRate,  // "標準価格×各修正率": A × that time point's own factor
    Step,                   // "相乗積にしない" and any other text: the last priced time point × the factor
};

// The method a caption of the method label names.
Method MethodOf(const QString& caption);
// True only for the exact caption "切り捨て".
bool TruncatesFor(const QString& roundingCaption);

// A price rounded half up (or truncated) to three significant digits, to a whole
// number below 1000.
double CorrectedPrice(double value, bool truncate);

struct RowInputs {
    double priceA = 0;
    double rateB = 0, rateC = 0, rateD = 0;  // indexes in percent; 0 is no rate
    double priceE = 0;
};

struct RowOutputs {
    double priceB = 0, priceC = 0, priceD = 0;
    double ratioED = 0;  // 変動率E: E ÷ D in percent, one decimal
    double ratioEA = 0;  // 上昇率: E ÷ A in percent, one decimal
};

RowOutputs ComputeRow(const RowInputs& in, Method method, bool truncate);

// The ten numeric columns of a row (price A … 上昇率) in their table order.
inline constexpr int kValueColumns = 10;
using ValueRow = std::array<double, kValueColumns>;

struct ColumnStatistics {
    double maximum = 0, minimum = 0, average = 0;
};

// Maximum, minimum and average of every column over its non-zero values; a column
// without one gives zeros. Averages of the price columns (even positions 0, 2 …)
// are whole numbers, of the rate and ratio columns one decimal.
std::array<ColumnStatistics, kValueColumns> ComputeStatistics(const std::vector<ValueRow>& rows);

}  // namespace trend
