/*
 * Works out one row of the trend table from price A, three percent indexes and price E, and
 * summarises finished rows column by column. The captions first become a method and a truncation
 * flag, which ComputeRow takes along with the row. Zero stands for a missing value: it is not
 * multiplied in, divided by or counted. No state is kept between calls.
 */
#include "platform/outside_headers.h"

#include "trend/trend_computation.h"

#include "common/value_conversion.h"
#include "memoprice/memo_computation.h"

namespace trend {

Method MethodOf(const QString& caption)
{
    if (caption == u"相乗積にする") return Method::ChainProduct;
    if (caption == u"標準価格×各修正率") return Method::StandardTimesEachRate;
    return Method::Step;
}

bool TruncatesFor(const QString& roundingCaption) { return roundingCaption == u"切り捨て"; }

double CorrectedPrice(double value, bool truncate) { return CALCLIB::RoundValue(value, truncate ? 4 : 3, 0, 0); }

namespace {

double ratio(double numerator, double denominator, bool truncate)
{
    // A missing side gives 0 instead of a division by zero. 121,000 against 123,000 is 98.37, so
    // 98.4 when rounded and 98.3 when truncated.
    if (numerator == 0 || denominator == 0) return 0;
    return CALCLIB::RoundValue(numerator / denominator * 100.0, truncate ? 2 : 1, -1, 0);
}

}  // namespace

RowOutputs ComputeRow(const RowInputs& in, Method method, bool truncate)
{
    using memoprice::RateFactor;
    RowOutputs out;
    const double a = in.priceA;
    // With A 123,000 and rates B and C both 98.0, rounded price C is 118,000 by the chain product
    // (118,129), 121,000 by the standard price (120,540) and 119,000 by steps (121,000 × 0.98 =
    // 118,580).
    switch (method) {
    case Method::ChainProduct: {
        // The unrounded price A times the rounded factors, rounded once; a missing
        // rate leaves its own price 0 and the product of the later ones unchanged.
        double product = a;
        if (in.rateB != 0) {
            product *= RateFactor(in.rateB);
            out.priceB = CorrectedPrice(product, truncate);
        }
        if (in.rateC != 0) {
            product *= RateFactor(in.rateC);
            out.priceC = CorrectedPrice(product, truncate);
        }
        if (in.rateD != 0) out.priceD = CorrectedPrice(product * RateFactor(in.rateD), truncate);
        break;
    }
    case Method::StandardTimesEachRate:
        if (in.rateB != 0) out.priceB = CorrectedPrice(a * RateFactor(in.rateB), truncate);
        if (in.rateC != 0) out.priceC = CorrectedPrice(a * RateFactor(in.rateC), truncate);
        if (in.rateD != 0) out.priceD = CorrectedPrice(a * RateFactor(in.rateD), truncate);
        break;
    case Method::Step: {
        // Each step starts from the rounded price of the last time point with a rate.
        double base = a;
        if (in.rateB != 0) out.priceB = CorrectedPrice(base * RateFactor(in.rateB), truncate);
        // Without a rate B, price B is still 0 and C is worked out from price A.
        if (out.priceB != 0) base = out.priceB;
        if (in.rateC != 0) out.priceC = CorrectedPrice(base * RateFactor(in.rateC), truncate);
        if (out.priceC != 0) base = out.priceC;
        if (in.rateD != 0) out.priceD = CorrectedPrice(base * RateFactor(in.rateD), truncate);
        break;
    }
    }
    out.ratioEA = ratio(in.priceE, a, truncate);
    // Takes the price D computed above, so a row without rate D gets 0 here.
    out.ratioED = ratio(in.priceE, out.priceD, truncate);
    return out;
}

std::array<ColumnStatistics, kValueColumns> ComputeStatistics(const std::vector<ValueRow>& rows)
{
    std::array<double, kValueColumns> maximum{}, sum{};
    std::array<int, kValueColumns> count{};
    std::array<double, kValueColumns> minimum;
    // A high start lets the first value replace it; columns without a value are skipped below, so
    // it does not reach their result.
    minimum.fill(999999999.0);
    for (const ValueRow& row : rows) {
        for (int c = 0; c < kValueColumns; ++c) {
            const double v = row[c];
            if (v == 0) continue;
            if (v > maximum[c]) maximum[c] = v;
            if (v < minimum[c]) minimum[c] = v;
            ++count[c];
            sum[c] += v;
        }
    }
    std::array<ColumnStatistics, kValueColumns> out{};
    for (int c = 0; c < kValueColumns; ++c) {
        if (count[c] == 0) continue;
        const bool price = c % 2 == 0;
        // 98.5, 0 and 97.0 in a rate column average 195.5 / 2 = 97.75, which becomes 97.8.
        out[c] = {maximum[c], minimum[c], CALCLIB::RoundValue(sum[c] / count[c], 1, price ? 0 : -1, 0)};
    }
    return out;
}

}  // namespace trend
