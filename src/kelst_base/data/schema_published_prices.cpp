// The published land prices installed with the program: points of the land price
// publication (公示, priced 1 January) and of the prefectural survey (基準, priced
// 1 July), each a price table and a factor table of the same points.
#include "platform/outside_headers.h"

#include "data/schema_build.h"

namespace schema {

using namespace build;

namespace {

// The nine fields that open both the price and the factor tables. Five of them, 県コード, 市区町村コード and
// the three 番号 fields, identify a point in the indexes; the names and the other two numbers are
// only carried along.
std::vector<FieldDef> pointKey()
{
    return {D(u"作業番号"),   D(u"県コード"), T(u"県名"),   D(u"市区町村コード"), T(u"市区町村名"),
            D(u"番号コード"), T(u"番号１"),   D(u"番号２"), D(u"番号３")};
}

// The 28 factor columns, each Text of 255 characters, even those that sound numeric such as 地積 or
// 最寄駅距離. Compared as stored, "10" therefore sorts before "9"; code that needs numbers must convert
// them first.
std::vector<FieldDef> factors()
{
    std::vector<FieldDef> out;
    for (const char16_t* name : {u"所在地番１",
                                 u"所在地番２",
                                 u"住居表示",
                                 u"地積",
                                 u"形状",
                                 u"比率１",
                                 u"比率２",
                                 u"利用現況",
                                 u"構造",
                                 u"周辺現況１",
                                 u"周辺現況２",
                                 u"道路状況向１",
                                 u"道路状況幅員１",
                                 u"道路状況道路種別１",
                                 u"道路状況向２",
                                 u"道路状況幅員２",
                                 u"道路状況道路種別２",
                                 u"上水",
                                 u"下水",
                                 u"ガス",
                                 u"最寄駅名",
                                 u"最寄駅距離",
                                 u"都市計画域",
                                 u"用途地区",
                                 u"建ぺい率",
                                 u"指定容積率",
                                 u"基準容積率",
                                 u"防火規制"}) {
        FieldDef f = T(name);
        f.allowZeroLength = true;
        out.push_back(f);
    }
    return out;
}

// The date closes the index, so the prices of one point lie together in date order. The index is
// neither primary nor unique, so it does not stop two rows with the same point and date.
TableDef priceTable(const char16_t* name)
{
    return TableDef{
        s(name),
        pointKey() + std::vector<FieldDef>{Dt(u"価格日付"), D(u"価格")},
        {Idx(u"IDX1", false, {u"県コード", u"市区町村コード", u"番号１", u"番号２", u"番号３", u"価格日付"})}};
}

// Factors carry no date, so the index ends at 番号３. Its five fields are the leading five of the
// price index in the same order, which lets a point found in one table be looked up in the other.
TableDef factorTable(const char16_t* name)
{
    return TableDef{s(name),
                    pointKey() + factors(),
                    {Idx(u"IDX1", false, {u"県コード", u"市区町村コード", u"番号１", u"番号２", u"番号３"})}};
}

}  // namespace

const DatabaseSchema& PublishedPrices()
{
    // Both families come from the same two functions, so 公示 and 基準 tables differ in name only and
    // can be read by the same code.
    static const DatabaseSchema schema{
        {priceTable(u"公示価格"), factorTable(u"公示要因"), priceTable(u"基準価格"), factorTable(u"基準要因")}};
    return schema;
}

}  // namespace schema
