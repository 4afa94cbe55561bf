/*
 * Turns the aggregation item text of a data file's title record into the field names and captions
 * that go with it. An item is first reduced to an index from 0 to 3, and each field function
 * supplies its own table of four names for that index, so the four tables have to keep the same
 * order. The functions without parameters read the title record anew and pass the item on to the
 * ones that take it. The base tables are the current ones moved back one step, and the two caption
 * functions follow the same step.
 */
#include "platform/outside_headers.h"

#include "ranking/aggregation_fields.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/era_text.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "platform/fs/path.h"
#include "platform/jet/jet.h"
#include "platform/vb/conversion.h"

#include <array>

namespace kelst {

namespace {

// Index 0 is the standard price; 1 to 3 the time-point corrections.
int choice(const QString& item)
{
    // The match is exact, circled digit included; a text that equals none of the three falls
    // through to 0 and is treated as the standard price.
    static const std::array<QString, 3> corrected{QStringLiteral("①時点修正後価格"), QStringLiteral("②時点修正後価格"),
                                                  QStringLiteral("③時点修正後価格")};
    for (int k = 0; k < 3; ++k)
        if (item == corrected[size_t(k)]) return k + 1;
    return 0;
}

QString pick(const QString& item, const std::array<const char16_t*, 4>& fields)
{
    // An empty item means there is no title file. Without this test it would get index 0 and yield
    // a standard price field.
    if (item.isEmpty()) return QString();
    return QString::fromUtf16(fields[size_t(choice(item))]);
}

QString openItem() { return ReadAggregationItem(CurrentDataFileFolder()); }

}  // namespace

QString ReadAggregationItem(const QString& folder)
{
    const QString path = fs::resolve(kelst::TitleFilePath(folder));
    if (!ZkGlobal::FileExists(path)) return QString();
    QString item;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        // Seek works on the current index, so the index is set first; the title row is the one
        // with key 1.
        rs->SetIndex(QStringLiteral("IDX1"));
        rs->Seek(QStringLiteral("="), {vb::Variant(1.0)});
        // A file without its title row reads as the default item.
        if (!rs->NoMatch()) item = vb::RTrim(vb::CStr(DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("集計項目")))));
    });
    return item.isEmpty() ? QStringLiteral("今回標準価格") : item;
}

QString AggregatePriceField(const QString& item)
{
    return pick(item, {u"今回標準価格A", u"時点修正1価格", u"時点修正2価格", u"時点修正3価格"});
}
QString AggregateRateField(const QString& item)
{
    return pick(item, {u"率1", u"時点修正1変動率", u"時点修正2変動率", u"時点修正3変動率"});
}
QString AggregateBasePriceField(const QString& item)
{
    // For "②時点修正後価格" the index is 2: the current price is 時点修正2価格 and the base is 時点修正1価格, the
    // step before it.
    return pick(item, {u"前回標準価格B", u"今回標準価格A", u"時点修正1価格", u"時点修正2価格"});
}
QString AggregateBaseRateField(const QString& item)
{
    return pick(item, {u"率2", u"率1", u"時点修正1変動率", u"時点修正2変動率"});
}

QString GetAggregatePriceField() { return AggregatePriceField(openItem()); }
QString GetAggregateRateField() { return AggregateRateField(openItem()); }
QString GetAggregateBasePriceField() { return AggregateBasePriceField(openItem()); }
QString GetAggregateBaseRateField() { return AggregateBaseRateField(openItem()); }

QString PriceCaptionPrefix(const QString& item, const QString& eraName, std::int16_t eraYear)
{
    for (const char16_t* k : {u"①", u"②", u"③"})
        if (item == QString::fromUtf16(k) + QStringLiteral("時点修正後価格"))
            return QString::fromUtf16(k) + QStringLiteral("時点修正");
    return eraName + FormatEraYear(eraYear, QStringLiteral("##")) + QStringLiteral("年度");
}

QString BasePriceCaptionPrefix(const QString& item, const QString& eraName, std::int16_t eraYear)
{
    // The step before the first correction is the standard price, so its base caption is the
    // title's own year, not shifted.
    if (item == u"①時点修正後価格")
        return eraName + FormatEraYear(eraYear, QStringLiteral("##")) + QStringLiteral("年度");
    if (item == u"②時点修正後価格") return QStringLiteral("①時点修正");
    if (item == u"③時点修正後価格") return QStringLiteral("②時点修正");
    // The era name goes in together with the year, because three years back can fall in the era
    // before.
    return AddYearsEraText(eraName, eraYear, -3) + QStringLiteral("年度");
}

}  // namespace kelst
