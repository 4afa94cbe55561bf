/*
 * Turns prices into position ranks in which neighbouring equal prices share a rank, and cell texts
 * into sort keys ordered by a choice list.
 */
#include "memoprice/memo_sorting.h"

#include "platform/vb/conversion.h"

namespace memoprice {

std::vector<int> AssignPriceRanks(const std::vector<double>& prices)
{
    std::vector<int> ranks(prices.size(), 0);
    double last = 0;
    int runRank = 0;
    for (std::size_t d = 0; d < prices.size(); ++d) {
        const double p = prices[d];
        if (p == 0) continue;
        if (d > 0 && p == last) {
            ranks[d] = runRank;
            continue;
        }
        // Prices 900, 900, 800 give 1, 1, 3; a zero price keeps rank 0 and does not end a run.
        runRank = static_cast<int>(d) + 1;
        ranks[d] = runRank;
        last = p;
    }
    return ranks;
}

QString ItemSortKey(const QString& cell, const QStringList& choices)
{
    if (cell.isEmpty()) return QStringLiteral("0");
    const QString key = vb::Trim(cell);
    for (int i = 0; i < choices.size(); ++i)
        if (vb::Trim(choices[i]) == key) return QStringLiteral("%1").arg(i + 3, 2, 10, QLatin1Char('0'));
    return cell;
}

}  // namespace memoprice
