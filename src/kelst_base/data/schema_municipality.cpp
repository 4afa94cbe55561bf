// The per-municipality files beside the site records: memo prices (_m), study points
// (_s), item contents (_k), correction-rate trend (_d) and site groups (_8).
#include "platform/outside_headers.h"

#include "data/schema_build.h"

namespace schema {

using namespace build;

// One row per site, since the primary key is the SiteKey block alone. Prefecture() skips those
// five fields and copies the 13 that follow as its fields 160–172, so a field added, removed or
// moved here changes the prefecture file too.
const DatabaseSchema& MemoPrice()
{
    static const DatabaseSchema schema{{
        TableDef{kMainTable,
                 SiteKeyFields() +
                     std::vector<FieldDef>{D(u"今回標準価格A"), D(u"前回標準価格B"), D(u"今回鑑定価格C"),
                                           D(u"前回鑑定価格D"), D(u"率1"), D(u"率2"), T(u"代表不動産鑑定士意見"),
                                           D(u"時点修正1価格"), D(u"時点修正1変動率"), D(u"時点修正2価格"),
                                           D(u"時点修正2変動率"), D(u"時点修正3価格"), D(u"時点修正3変動率")},
                 {SiteKeyPrimary()}},
    }};
    return schema;
}

// Here 行番号 joins the five site fields in the primary key, so one site can hold many rows as long
// as their line numbers differ. The fields starting with 行 belong to the row; the site that owns
// it is named by the SiteKey block.
const DatabaseSchema& Ranking()
{
    static const DatabaseSchema schema{{
        TableDef{kMainTable,
                 SiteKeyFields() + std::vector<FieldDef>{D(u"行番号"), T(u"行種別"), D(u"行県コード№"),
                                                         T(u"行県コード"), D(u"行市区町村№"), T(u"行市区町村"),
                                                         T(u"行宅地番号"), D(u"行宅地番号１"), D(u"行宅地番号２"),
                                                         D(u"行価格"), T(u"行ランク")},
                 {Idx(u"IDX1", true,
                      {u"市区町村№", u"市区町村", u"標準宅地番号", u"標準宅地番号１", u"標準宅地番号２", u"行番号"})}},
    }};
    return schema;
}

namespace {

// The ten item columns 第1項目 … 第10項目 (half-width digits, no padding), Memo.
std::vector<FieldDef> ItemColumns()
{
    std::vector<FieldDef> out;
    for (int n = 1; n <= 10; ++n) {
        // M() gives the type and the zero-length setting; the name is put together afterwards
        // because it depends on n: 1 gives 第1項目 and 10 gives 第10項目.
        FieldDef f = M(u"");
        f.name = QStringLiteral("第") + QString::number(n) + QStringLiteral("項目");
        out.push_back(f);
    }
    return out;
}

}  // namespace

const DatabaseSchema& FreeColumn()
{
    // The site fields are written out instead of taken from SiteKeyFields() because the three
    // numeric ones carry the default "0" here. Their names must still match SiteKeyPrimary(), and
    // they must stay the first five, as Prefecture() drops five fields and takes the ten item
    // columns as 173–182. The second table is keyed by municipality and cell position, not by
    // site, and has one column for a number and one for text.
    static const DatabaseSchema schema{{
        TableDef{kMainTable,
                 std::vector<FieldDef>{D(u"市区町村№", u"0"), T(u"市区町村"), T(u"標準宅地番号"),
                                       D(u"標準宅地番号１", u"0"), D(u"標準宅地番号２", u"0")} +
                     ItemColumns(),
                 {SiteKeyPrimary()}},
        TableDef{kSubTable1,
                 {D(u"市区町村№", u"0"), T(u"市区町村"), D(u"SS番号", u"0"), D(u"行番号", u"0"), D(u"列番号", u"0"),
                  D(u"値数値", u"0"), M(u"値文字")},
                 {Idx(u"IDX1", true, {u"市区町村№", u"市区町村", u"SS番号", u"行番号", u"列番号"})}},
    }};
    return schema;
}

// One row per site. 価格A stands without a rate of its own; from B to E each rate comes just before
// its price.
const DatabaseSchema& CorrectionRate()
{
    static const DatabaseSchema schema{{
        TableDef{kMainTable,
                 SiteKeyFields() + std::vector<FieldDef>{T(u"用途"), D(u"価格A"), D(u"変動率B"), D(u"価格B"),
                                                         D(u"変動率C"), D(u"価格C"), D(u"変動率D"), D(u"価格D"),
                                                         D(u"変動率E"), D(u"価格E"), D(u"上昇率")},
                 {SiteKeyPrimary()}},
    }};
    return schema;
}

// 行番号 is an ordinary field here, not part of the key as in Ranking(), so a second row for the same
// site is a duplicate key even with another line number.
const DatabaseSchema& Group()
{
    static const DatabaseSchema schema{{
        TableDef{kMainTable,
                 SiteKeyFields() + std::vector<FieldDef>{D(u"行番号"), D(u"群区分"), T(u"群区分コード1"),
                                                         T(u"群区分コード2"), T(u"群区分コード3")},
                 {SiteKeyPrimary()}},
    }};
    return schema;
}

}  // namespace schema
