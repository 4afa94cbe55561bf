/*
 * Pure helpers that turn prices, item cells and site numbers into ranks, sort keys and labels;
 * they share no state.
 */
#include "platform/outside_headers.h"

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
        // The rank is the position from 1, so ties use up ranks: in 300, 200, 200, 100 the last
        // price has d = 3 and gets 4.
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
    // Zero padding keeps text order equal to choice order, "09" before "10". A cell of blanks only
    // is not empty and can match a blank choice.
    for (int i = 0; i < choices.size(); ++i)
        if (vb::Trim(choices[i]) == key) return QStringLiteral("%1").arg(i + 3, 2, 10, QLatin1Char('0'));
    return cell;
}

}  // namespace memoprice

namespace kelst {

QString FormatSiteNumberForDisplay(const QString& text, double number1, double number2)
{
    const QString t = vb::RTrim(text);
    const QString n1 = vb::Format(number1, u"######");
    const QString n2 = vb::Format(number2, u"######");
    if (number1 != 0 && number2 != 0 && !t.isEmpty()) return t + u' ' + n1 + QStringLiteral(" － ") + n2;
    if (number2 == 0 || number1 != 0 || !text.isEmpty()) {
        QString out = t;
        if (number1 != 0) out += u' ' + n1;
        if (number2 != 0) out += QStringLiteral(" － ") + n2;
        return out;
    }
    QString wide;
    // Reached only with empty text and number1 of 0. '4' is 0x34, less 0x30 plus 0xFF10 gives
    // 0xFF14, "４".
    for (QChar c : n2) wide += c.isDigit() ? QChar(c.unicode() - u'0' + 0xFF10) : c;
    return wide;
}

}  // namespace kelst
