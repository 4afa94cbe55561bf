/*
 * Ranks, sorts and summarises a vector of sites in place. ComputeRanking runs the steps in a fixed
 * order: AssignRanks numbers the rows and leaves them grouped, the two statistics functions read
 * them, and a last sort sets the order for display. Ranks are stored in the rows, so they survive
 * later sorts. Sorts go through SortRows, which also gives the caption.
 */
#include "platform/outside_headers.h"

#include "ranking/ranking_computation.h"

#include "platform/vb/conversion.h"

#include <algorithm>

namespace ranking {

namespace {

int compareNumbers(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

// The column must lie in 2 to 8, as the array index is not checked: column 4 reads values[1], the
// base price.
int compareColumn(const RankRow& a, const RankRow& b, int column)
{
    if (column == 2) return a.useClass.compare(b.useClass);
    return compareNumbers(a.values[size_t(column - 3)], b.values[size_t(column - 3)]);
}

}  // namespace

QString SortCaption(const SortChoice& choice)
{
    // The texts follow columns 2 to 8, so {3, 7} gives "[用途] (今回)標準価格 降順".
    static const std::array<const char16_t*, 7> texts{u"用途 ",
                                                      u"(今回)標準価格 ",
                                                      u"(前回)標準価格 ",
                                                      u"(今回)鑑定価格 ",
                                                      u"(前回)鑑定価格 ",
                                                      u"標準価格 (今回)/(前回)(%) ",
                                                      u"鑑定価格 (今回)/(前回)(%) "};
    const bool whole = choice.scope() == SortScope::WholeList;
    QString caption = whole ? QStringLiteral("[全体] ") : QStringLiteral("[用途] ");
    // Within use class the use-class column sorts nothing of its own and names nothing.
    if (choice.column >= 2 && choice.column <= 8 && (whole || choice.column != 2))
        caption += QString::fromUtf16(texts[size_t(choice.column - 2)]);
    return caption + (choice.descending() ? QStringLiteral("降順") : QStringLiteral("昇順"));
}

QString ShownRank(const RankRow& row, SortScope scope)
{
    const std::optional<int>& rank = scope == SortScope::WholeList ? row.wholeRank : row.classRank;
    return rank ? vb::Format(vb::Variant(std::int32_t(*rank)), u"##") : QString();
}

QString SortRows(std::vector<RankRow>& rows, const SortChoice& choice)
{
    // The direction turns only the chosen column; classes and tied sites stay in ascending key
    // order even in a descending sort.
    const int direction = choice.descending() ? -1 : 1;
    const bool whole = choice.scope() == SortScope::WholeList;
    std::stable_sort(rows.begin(), rows.end(), [&](const RankRow& a, const RankRow& b) {
        if (!whole) {
            if (const int k = a.useClassOrderKey.compare(b.useClassOrderKey)) return k < 0;
        }
        if (const int k = compareColumn(a, b, choice.column) * direction) return k < 0;
        return a.siteOrderKey < b.siteOrderKey;
    });
    return SortCaption(choice);
}

void AssignRanks(std::vector<RankRow>& rows)
{
    // Highest base price first. Prices 300, 0 and 200 get ranks 1, none and 2; equal prices get
    // successive ranks in site-key order, not a shared one.
    SortRows(rows, {4, 5});
    int n = 0;
    for (RankRow& r : rows) {
        r.wholeRank.reset();
        if (r.values[kBasePrice] != 0) r.wholeRank = ++n;
    }
    // Again by base price descending, now class by class: if the first class has two priced sites,
    // the next starts at 3.
    SortRows(rows, {4, 7});
    // One count over the list in use-class order: the next class goes on from the last.
    n = 0;
    for (RankRow& r : rows) {
        r.classRank.reset();
        if (r.values[kBasePrice] != 0) r.classRank = ++n;
    }
    // Sites with the same use-class name tie on column 2, so the site key decides their order
    // within the class.
    SortRows(rows, {2, 7});
}

std::array<ColumnStatistics, kRankValues> WholeListStatistics(const std::vector<RankRow>& rows)
{
    std::array<ColumnStatistics, kRankValues> out;
    std::vector<double> column(rows.size());
    for (int j = 0; j < kRankValues; ++j) {
        for (size_t i = 0; i < rows.size(); ++i) column[i] = rows[i].values[size_t(j)];
        // Columns 0 to 3 are prices and pass 0; columns 4 and 5 are rates and pass -1.
        out[size_t(j)] = Statistics(column, j >= kCurrentRate ? -1 : 0);
    }
    return out;
}

std::vector<std::optional<ColumnStatistics>> UseClassStatistics(const std::vector<RankRow>& rows,
                                                                const QStringList& useClasses)
{
    std::vector<std::optional<ColumnStatistics>> out;
    out.reserve(size_t(useClasses.size()));
    for (const QString& cls : useClasses) {
        // Blanks are cut from the asked name only, so a row matches when its own useClass has no
        // trailing blanks.
        const QString name = vb::RTrim(cls);
        std::vector<double> prices;
        bool found = false;
        for (const RankRow& r : rows) {
            if (r.useClass == name) {
                found = true;
                prices.push_back(r.values[kCurrentPrice]);
            } else if (found) {
                break;  // the list is grouped by use class: the first run is the class
            }
        }
        const ColumnStatistics s = Statistics(prices, 0);
        // A class without a result still takes its place, so entry i belongs to useClasses[i].
        out.push_back(s.count > 0 ? std::optional<ColumnStatistics>(s) : std::nullopt);
    }
    return out;
}

RankingResult ComputeRanking(std::vector<RankRow>& rows, const QStringList& useClasses)
{
    RankingResult result;
    // This must come before UseClassStatistics, which stops at the end of a class's first run and
    // would miss sites in an ungrouped list.
    AssignRanks(rows);
    result.whole = WholeListStatistics(rows);
    result.byUseClass = UseClassStatistics(rows, useClasses);
    result.caption = SortRows(rows, {3, 7});
    return result;
}

}  // namespace ranking
