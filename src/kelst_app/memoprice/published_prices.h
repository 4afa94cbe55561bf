#pragma once
// The price of a published land price point in a year, from the installed
// kakaku/mapping.MDB of the application folder (read only).

#include <QString>

namespace kelst {

// kind: "公示地", "●公示地同一", "○公示地状類" (price of 1 January) or "基準地",
// "■基準地同一", "□基準地状類" (1 July); trailing blanks are ignored. 0 for any other
// kind, a year without a date, a point without a price that day, or a missing file
// (the file's absence is reported).
double LookupPublishedPrice(double year, const QString& kind, double prefectureCode, double municipalityCode,
                            const QString& number1, double number2, double number3);

// Whether the kind (trailing blanks ignored) is one of the six whose price is looked up.
bool IsPublishedPriceKind(const QString& kind);

// kakaku/mapping.MDB of the application folder.
QString PublishedPricePath();

}  // namespace kelst
