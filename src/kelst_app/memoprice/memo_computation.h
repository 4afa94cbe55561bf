#pragma once
// Ratios of a memo-price row and its three time-point corrected prices, computed the
// way the printed lists and earlier saves have always computed them (CALCLIB rounding).

#include <QString>

#include <array>

namespace memoprice {

// How corrected prices follow from price A and the three rates; values are the
// option-button indexes stored in Kelst<ccc>.ini.
enum class CorrectionCalcMethod {
    Locked = 0,
    ChainProduct = 2,
    PreviousTimesRate = 3,
    StandardTimesEachRate = 9,
};

// How corrected prices are rounded; values are the stored HasuOpt indexes.
enum class CorrectionRoundingOption {
    RoundThreeSignificant = 4,
    TruncateThreeSignificant = 5,
    TruncateRateAndYen = 6,
    TruncateHundredsFromSecond = 7,
    RoundToTens = 8,
    TruncateToYen = 10,
};

// True for the six stored rounding indexes.
bool IsRoundingIndex(int index);

// A ÷ B × 100 half up to one decimal; 0 (a blank cell) when either is 0.
double PriceRatio(double numerator, double denominator);

// A rate in percent as a factor half up to 0.001 (102.35 → 1.024).
double RateFactor(double rate);

// Corrected prices ①②③ of price A with rates r1..r3 (0 = blank). Locked gives
// nothing to write: callers keep what the cells hold.
std::array<double, 3> CorrectedPrices(double priceA, const std::array<double, 3>& rates, CorrectionCalcMethod method,
                                      CorrectionRoundingOption option);

// The method and rounding chosen for a municipality, kept in Kelst<ccc>.ini of the
// data file's folder, section kl_03 (the report procedures read the same keys).
struct CorrectionOptions {
    CorrectionCalcMethod method = CorrectionCalcMethod::Locked;
    CorrectionRoundingOption rounding = CorrectionRoundingOption::RoundThreeSignificant;
};

// <data file folder>/Kelst<ccc>.ini.
QString CorrectionSettingsPath(const QString& dataFileFolder, double municipalityNumber);

// Reads the keys Option3(0), (2), (3), (9) in this order (a non-empty value selects
// the button when not 0; a later selected button wins) and HasuOpt; missing keys keep
// Locked and 四捨五入, and a HasuOpt naming no rounding button reads as 四捨五入.
CorrectionOptions ReadCorrectionOptions(const QString& iniPath);

// Writes exactly the five keys: the four method buttons as "1"/"0" and HasuOpt.
void WriteCorrectionOptions(const QString& iniPath, const CorrectionOptions& options);

}  // namespace memoprice
