// The side tables of a data file: neighbour-site pairs (kl_opt1.MDB), base sites
// (kl_opt2.MDB), volume numbers (kl_opt3.MDB) and boundary pairs (kl_ken_03.MDB).
#include "platform/outside_headers.h"

#include "data/schema_build.h"

namespace schema {

using namespace build;

// Adds the pair's own columns to the shared site key fields. IDX1 ends in 行番号 after the five site
// columns, so one site can have several rows, told apart by that number.
const DatabaseSchema& Opt1()
{
    static const DatabaseSchema schema{{
        TableDef{kMainTable,
                 SiteKeyFields() + std::vector<FieldDef>{D(u"行番号"), T(u"主要接点"), T(u"公基Ａ"), T(u"担当者Ａ"),
                                                         T(u"用途区分"), D(u"価格Ａ"), D(u"格差率"), T(u"内外区分"),
                                                         D(u"行県コード№"), D(u"行市区町村№"), T(u"行市区町村"),
                                                         T(u"行宅地番号"), D(u"行宅地番号１"), D(u"行宅地番号２"),
                                                         T(u"公基Ｂ"), T(u"担当者Ｂ"), D(u"価格Ｂ"), T(u"分科会Ａ"),
                                                         T(u"分科会Ｂ")},
                 {Idx(u"IDX1", true,
                      {u"市区町村№", u"市区町村", u"標準宅地番号", u"標準宅地番号１", u"標準宅地番号２", u"行番号"})}},
    }};
    return schema;
}

// IDX1 covers the municipality number and name but none of the three site number columns.
const DatabaseSchema& Opt2()
{
    static const DatabaseSchema schema{{
        TableDef{kMainTable,
                 {D(u"市区町村№"), T(u"市区町村"), T(u"基準宅地番号"), D(u"基準宅地番号１"), D(u"基準宅地番号２")},
                 {Idx(u"IDX1", true, {u"市区町村№", u"市区町村"})}},
    }};
    return schema;
}

// Unlike Opt1 there is no 行番号: the index is the shared site key alone.
const DatabaseSchema& Opt3()
{
    static const DatabaseSchema schema{{
        TableDef{kMainTable, SiteKeyFields() + std::vector<FieldDef>{D(u"分冊")}, {SiteKeyPrimary()}},
    }};
    return schema;
}

const DatabaseSchema& BorderAdjustment()
{
    // IDX1 takes the prefecture, the A side's municipality and the row number; a search by the B
    // side gets no help from it.
    static const DatabaseSchema schema{{
        TableDef{kMainTable,
                 {D(u"印"), D(u"県コード"), T(u"県名"), D(u"行番号"), D(u"市町村№A"), T(u"市町村A"),
                  T(u"標準宅地番号A"), D(u"標準宅地番号1A"), D(u"標準宅地番号2A"), D(u"市町村№B"), T(u"市町村B"),
                  T(u"標準宅地番号B"), D(u"標準宅地番号1B"), D(u"標準宅地番号2B"), T(u"備考")},
                 {Idx(u"IDX1", true, {u"県コード", u"市町村№A", u"行番号"})}},
    }};
    return schema;
}

// BorderAdjustment() does not list this table, so code that needs both must take this one as well.
const TableDef& BorderMarkerTable()
{
    static const TableDef table{kMarkerTable, {T(u"F_VAR")}, {}};
    return table;
}

}  // namespace schema
