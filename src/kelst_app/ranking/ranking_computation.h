#pragma once
// Ranks, statistics and orders of one municipality's ranking list: the rank of every
// site by base price over the whole list and counted on in use-class order, the
// statistics of the price and rate columns, and the sorts of the list.

#include "ranking/change_rate_averages.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace ranking {

// The six number columns of a site, in list order.
enum RankValue : int {
    kCurrentPrice = 0,   // 今回 (or corrected) standard price
    kBasePrice,          // 前回 (or the step before)
    kCurrentAppraisal,   // 今回鑑定価格C
    kPreviousAppraisal,  // 前回鑑定価格D
    kCurrentRate,
    kBaseRate,
    kRankValues
};

struct RankRow {
    QString useClass;
    std::array<double, kRankValues> values{};
    QString siteOrderKey;
    QString useClassOrderKey;
    std::optional<int> wholeRank;  // by base price over the whole list
    std::optional<int> classRank;  // by base price in use-class order, counted on across classes
    int source = 0;                // the caller's own index of the row
};

enum class SortScope { WholeList, WithinUseClass };

// What a sort button chooses: the column (2 the use class, 3 … 8 the values in
// RankValue order) and the row of the button (4, 5 whole list ascending/descending,
// 6, 7 within use class ascending/descending).
struct SortChoice {
    int column = 3;
    int buttonRow = 7;
    SortScope scope() const { return buttonRow <= 5 ? SortScope::WholeList : SortScope::WithinUseClass; }
    bool descending() const { return buttonRow == 5 || buttonRow == 7; }
};

// The caption of a sort: "[全体] " or "[用途] ", the column text, "昇順" or "降順".
QString SortCaption(const SortChoice& choice);

// Sorts the rows (stable; ties by site-order key) and answers the caption.
QString SortRows(std::vector<RankRow>& rows, const SortChoice& choice);

// The rank a sort of the scope shows: "##" of the kept rank, empty without one.
QString ShownRank(const RankRow& row, SortScope scope);

// Numbers the sites with a nonzero base price (whole list, then in use-class order)
// and leaves the list grouped by use class, in site order within a class.
void AssignRanks(std::vector<RankRow>& rows);

// Maximum, minimum and average of each value column over the nonzero values;
// prices averaged to whole yen, rates to one decimal.
std::array<ColumnStatistics, kRankValues> WholeListStatistics(const std::vector<RankRow>& rows);

// The current-price statistics of each named use class over the first run of its
// sites in the grouped list; empty for a class without a nonzero current price.
std::vector<std::optional<ColumnStatistics>> UseClassStatistics(const std::vector<RankRow>& rows,
                                                                const QStringList& useClasses);

// The whole computation after a load: ranks, statistics, then the list within use
// class by current price, highest first. Answers the caption.
struct RankingResult {
    std::array<ColumnStatistics, kRankValues> whole;
    std::vector<std::optional<ColumnStatistics>> byUseClass;
    QString caption;
};
RankingResult ComputeRanking(std::vector<RankRow>& rows, const QStringList& useClasses);

}  // namespace ranking
