#pragma once
// Which memo-price fields the analyses read as current price, current rate, base
// price and base rate: chosen by the aggregation item (集計項目) of the open data
// file's title record, read again at every call.

#include <QString>

#include <cstdint>

namespace kelst {

// The aggregation item of the title record in the folder's kl_01.MDB, trailing
// blanks cut, "今回標準価格" when empty, Null or when the title row is missing;
// the empty text when kl_01.MDB is missing.
QString ReadAggregationItem(const QString& dataFileFolder);

// The four fields for an aggregation item ("" gives "").
QString AggregatePriceField(const QString& item);
QString AggregateRateField(const QString& item);
QString AggregateBasePriceField(const QString& item);
QString AggregateBaseRateField(const QString& item);

// The same for the open data file.
QString GetAggregatePriceField();
QString GetAggregateRateField();
QString GetAggregateBasePriceField();
QString GetAggregateBaseRateField();

// The captions of the current and base price columns of the one-municipality
// rankings: "①時点修正" … for a time-point item, else the title's year and era
// ("令和7年度"), the base three years earlier.
QString PriceCaptionPrefix(const QString& item, const QString& eraName, std::int16_t eraYear);
QString BasePriceCaptionPrefix(const QString& item, const QString& eraName, std::int16_t eraYear);

}  // namespace kelst
