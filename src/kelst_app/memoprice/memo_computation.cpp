/*
 * Computes three corrected prices from a base price and three percentage rates, and stores the
 * chosen method and rounding in an ini file per municipality. CorrectionSettingsPath names that
 * file, ReadCorrectionOptions turns its entries into options, and CorrectedPrices takes the method
 * and rounding as arguments. WriteCorrectionOptions writes the same keys back. No state is kept
 * between calls. A rate of 0 stands for blank throughout and yields a price of 0.
 */
#include "platform/outside_headers.h"

#include "memoprice/memo_computation.h"

#include "common/paths.h"
#include "common/settings_files.h"
#include "common/stored_name.h"
#include "common/value_conversion.h"
#include "platform/vb/conversion.h"

#include <cmath>

namespace memoprice {

namespace {

// The rounding mode of a corrected price under an option (digits always 0).
std::int16_t priceMode(CorrectionRoundingOption option)
{
    // Options without a case take mode 3. The chain helpers below catch two of them earlier; the
    // other methods come straight here.
    switch (option) {
    case CorrectionRoundingOption::TruncateThreeSignificant: return 4;
    case CorrectionRoundingOption::TruncateRateAndYen:
    case CorrectionRoundingOption::TruncateToYen: return 2;
    default: return 3;
    }
}

double byPriceMode(double price, CorrectionRoundingOption option)
{
    return CALCLIB::RoundValue(price, priceMode(option), 0, 0);
}

// Product of factors cut to 0.001, without the currency pass.
double truncatedFactor(double product) { return CALCLIB::RoundValue(product, 2, -3, 1); }

double roundChainFirst(double price, CorrectionRoundingOption option)
{
    // The digits argument is a power of ten: 1 works on tens, 2 on hundreds, -3 on thousandths.
    if (option == CorrectionRoundingOption::RoundToTens) return CALCLIB::RoundValue(price, 1, 1, 0);
    return byPriceMode(price, option);
}

double roundChainLater(double price, CorrectionRoundingOption option)
{
    // Applies to the second and third price only; under this option the first one goes through
    // byPriceMode.
    if (option == CorrectionRoundingOption::TruncateHundredsFromSecond) return CALCLIB::RoundValue(price, 2, 2, 0);
    if (option == CorrectionRoundingOption::RoundToTens) return CALCLIB::RoundValue(price, 1, 1, 0);
    return byPriceMode(price, option);
}

}  // namespace

bool IsRoundingIndex(int index)
{
    // 9 is not an option number, so a plain range check from 4 to 10 would let it through.
    return index == 4 || index == 5 || index == 6 || index == 7 || index == 8 || index == 10;
}

double PriceRatio(double numerator, double denominator)
{
    // A blank price on either side gives 0, which also keeps the division from meeting a zero.
    if (numerator == 0.0 || denominator == 0.0) return 0.0;
    return CALCLIB::RoundValue(numerator / denominator * 100.0, 1, -1, 0);
}

// Rounds to three decimals, so a rate of 98.76 works as 0.988.
double RateFactor(double rate) { return CALCLIB::RoundValue(rate / 100.0, 1, -3, 0); }

std::array<double, 3> CorrectedPrices(double a, const std::array<double, 3>& r, CorrectionCalcMethod method,
                                      CorrectionRoundingOption option)
{
    std::array<double, 3> out{0.0, 0.0, 0.0};
    switch (method) {
    case CorrectionCalcMethod::Locked: break;
    case CorrectionCalcMethod::ChainProduct: {
        // With this option the combined factor is cut before it meets the price: 1.015 × 1.015 =
        // 1.030225 becomes 1.030, and 100000 gives 103000 instead of 103022.5. The first price
        // needs no cut, as its single factor already has three decimals.
        const bool cut = option == CorrectionRoundingOption::TruncateRateAndYen;
        // A blank rate leaves its own price blank and counts as the factor 1 after it.
        const double f1 = r[0] != 0.0 ? RateFactor(r[0]) : 1.0;
        const double p1 = r[0] != 0.0 ? a * f1 : 0.0;
        out[0] = roundChainFirst(p1, option);
        const double f2 = r[1] != 0.0 ? RateFactor(r[1]) : 1.0;
        double p2 = 0.0;
        if (r[1] != 0.0) p2 = cut ? a * truncatedFactor(f2 * f1) : a * f1 * f2;
        out[1] = roundChainLater(p2, option);
        double p3 = 0.0;
        if (r[2] != 0.0) {
            const double f3 = RateFactor(r[2]);
            // Starts again from the base price, so the rounding of earlier results does not carry
            // over. For 100000 with rates 102, 0 and 95 the unrounded prices are 102000, 0 and
            // 96900.
            p3 = cut ? a * truncatedFactor(f2 * f1 * f3) : a * f1 * f2 * f3;
        }
        out[2] = roundChainLater(p3, option);
        break;
    }
    case CorrectionCalcMethod::PreviousTimesRate: {
        double base = a;
        for (int n = 0; n < 3; ++n) {
            const double p = r[n] != 0.0 ? base * RateFactor(r[n]) : 0.0;
            out[n] = byPriceMode(p, option);
            // The rounded result becomes the next base, while a blank one is passed over: 100000
            // with 102, 0 and 95 takes the third price from 102000.
            if (out[n] != 0.0) base = out[n];
        }
        break;
    }
    case CorrectionCalcMethod::StandardTimesEachRate:
        // Each price comes from the base alone, so the same rates give 102000, 0 and 95000 before
        // rounding.
        for (int n = 0; n < 3; ++n) out[n] = byPriceMode(r[n] != 0.0 ? a * RateFactor(r[n]) : 0.0, option);
        break;
    }
    return out;
}

namespace {

constexpr kelst::StoredName kSection = u"kl_03";
// Reading follows this order, so when several entries are set the last one wins.
constexpr std::array<CorrectionCalcMethod, 4> kMethodButtons{
    CorrectionCalcMethod::Locked, CorrectionCalcMethod::ChainProduct, CorrectionCalcMethod::PreviousTimesRate,
    CorrectionCalcMethod::StandardTimesEachRate};

// The enum's number is part of the stored key; renumbering the enum would detach existing
// settings.
QString methodKey(CorrectionCalcMethod m) { return QStringLiteral("Option3(%1)").arg(static_cast<int>(m)); }

}  // namespace

QString CorrectionSettingsPath(const QString& dataFileFolder, double municipalityNumber)
{
    // The number loses any fraction and is padded to three digits: 7 gives Kelst007.ini.
    return ZkGlobal::AddTrailingBackslash(dataFileFolder) + QStringLiteral("Kelst") +
           QStringLiteral("%1").arg(static_cast<qlonglong>(municipalityNumber), 3, 10, QLatin1Char('0')) +
           QStringLiteral(".ini");
}

CorrectionOptions ReadCorrectionOptions(const QString& iniPath)
{
    CorrectionOptions o;
    // Option buttons of one frame: selecting one clears the others, clearing the
    // selected one leaves none until a later key selects one.
    bool anySelected = true;
    for (CorrectionCalcMethod m : kMethodButtons) {
        const QString v = ZkGlobal::ReadIniString(kSection, methodKey(m), iniPath);
        // A missing entry changes nothing, so the default method stands until some entry selects
        // or clears it.
        if (v.isEmpty()) continue;
        if (vb::Val(v) != 0) {
            o.method = m;
            anySelected = true;
        } else if (o.method == m) {
            anySelected = false;
        }
    }
    if (!anySelected) o.method = CorrectionCalcMethod::Locked;
    const QString hasu = ZkGlobal::ReadIniString(kSection, QStringLiteral("HasuOpt"), iniPath);
    // Missing, unknown and out-of-list numbers all end as option 4; a stored 9 does too.
    const int index = hasu.isEmpty() ? 4 : static_cast<int>(std::lround(vb::Val(hasu)));
    o.rounding = static_cast<CorrectionRoundingOption>(IsRoundingIndex(index) ? index : 4);
    return o;
}

void WriteCorrectionOptions(const QString& iniPath, const CorrectionOptions& options)
{
    // All four keys are written, one "1" at most, so no earlier selection survives to win on the
    // next read.
    for (CorrectionCalcMethod m : kMethodButtons)
        ZkGlobal::WriteIniString(kSection, methodKey(m), iniPath,
                                 options.method == m ? QStringLiteral("1") : QStringLiteral("0"));
    ZkGlobal::WriteIniString(kSection, QStringLiteral("HasuOpt"), iniPath,
                             QString::number(static_cast<int>(options.rounding)));
}

}  // namespace memoprice
