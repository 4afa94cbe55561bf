#pragma once
// Average change rates of one municipality's sites per aggregation class (the use
// classes that carry the class's label in the chosen pattern), and the maximum,
// minimum and average of a column of such values.

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace ranking {

constexpr int kAggregationClasses = 15;

enum class RateSource {
    Memo,   // rate A/B (率1) of the memo prices, use class of the site records
    Trend,  // 上昇率 of the correction-rate file, use class of that file
};

struct AverageRequest {
    RateSource source = RateSource::Memo;
    QString aggregationItem;  // chooses a corrected rate in trend mode without group filter
    // The use-class names of class 1 … 15, in list order.
    std::array<QStringList, kAggregationClasses> classes;
    // 大代表, 代表, 標準地 ticked.
    std::array<bool, 3> groups{};
    bool grouped() const { return groups[0] || groups[1] || groups[2]; }
};

using ClassAverages = std::array<std::optional<double>, kAggregationClasses>;

// The label of class n: "1区分" … "15区分".
QString ClassLabel(int n);

// The use classes of each class from (use-class name, label) pairs in list order;
// a label is compared with its trailing blanks cut.
std::array<QStringList, kAggregationClasses> ClassesOfLabels(const std::vector<std::pair<QString, QString>>& rows);

// The cell a raw average becomes: formatted "##0.0" and read back; empty when that is 0.
std::optional<double> AverageCell(double average);

enum class AverageOutcome {
    Computed,
    LeftOut,  // a file is missing (reported where the rules ask for it) or would not open
};

// The averages of the municipality's classes; a class without a labelled use class or
// without a site with a nonzero rate stays empty. The files are opened one at a time
// and the other files are read through links of this connection only.
AverageOutcome MunicipalityAverages(const QString& dataFileFolder, double number, const AverageRequest& request,
                                    ClassAverages& out);

struct ColumnStatistics {
    double maximum = 0;
    double minimum = 0;
    double average = 0;
    int count = 0;
};

// Over the nonzero values (empty cells are 0): maximum and minimum start from the
// first value taken; the average is rounded half up to the digits (−1: one decimal,
// 0: whole). All 0 when no value is taken.
ColumnStatistics Statistics(const std::vector<double>& values, int digits);

}  // namespace ranking
