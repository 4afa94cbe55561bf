// The data-file list kl_FILE.MDB and the title file kl_01.MDB.
#include "platform/outside_headers.h"

#include "data/schema_build.h"

namespace schema {

using namespace build;

// Built on the first call; later calls return a reference to the same object, which lasts until
// the program ends.
const DatabaseSchema& FileList()
{
    static const DatabaseSchema schema{{
        TableDef{kMainTable,
                 {D(u"行番号"), T(u"和暦"), D(u"年"), T(u"タイトル"), T(u"担当不動産鑑定士")},
                 {Idx(u"IDX1", true, {u"行番号"})}},
    }};
    return schema;
}

const DatabaseSchema& Header()
{
    // The first sub-table has ten fixed number and name pairs, 01 to 10, so an eleventh person
    // would need two new fields. 分科会№ stands in both sub-tables, but no relation is declared here,
    // so keeping the numbers in step is left to the code that writes the rows.
    static const DatabaseSchema schema{{
        TableDef{kMainTable,
                 {D(u"頁番号"), D(u"価格時点№"), T(u"価格時点"), D(u"価格年"), D(u"県コード№"), T(u"県コード"),
                  T(u"タイトル"), D(u"担当不動産鑑定士№"), T(u"担当不動産鑑定士"), T(u"集計項目")},
                 {Idx(u"IDX1", true, {u"頁番号"})}},
        TableDef{kSubTable1,
                 {D(u"行番号"),           D(u"市区町村№"),          T(u"市区町村"),         D(u"分科会№"),
                  T(u"分科会"),           T(u"時点修正率計算方法"), T(u"端数処理"),         D(u"担当評価員№01"),
                  T(u"担当評価員氏名01"), D(u"担当評価員№02"),      T(u"担当評価員氏名02"), D(u"担当評価員№03"),
                  T(u"担当評価員氏名03"), D(u"担当評価員№04"),      T(u"担当評価員氏名04"), D(u"担当評価員№05"),
                  T(u"担当評価員氏名05"), D(u"担当評価員№06"),      T(u"担当評価員氏名06"), D(u"担当評価員№07"),
                  T(u"担当評価員氏名07"), D(u"担当評価員№08"),      T(u"担当評価員氏名08"), D(u"担当評価員№09"),
                  T(u"担当評価員氏名09"), D(u"担当評価員№10"),      T(u"担当評価員氏名10")},
                 {Idx(u"IDX1", true, {u"行番号"}), Idx(u"IDX2", false, {u"市区町村№"})}},
        TableDef{kSubTable2,
                 {D(u"行番号"), D(u"分科会№"), T(u"分科会"), D(u"代表不動産鑑定士№"), T(u"代表不動産鑑定士")},
                 {Idx(u"IDX1", true, {u"行番号"}), Idx(u"IDX2", false, {u"分科会№"})}},
    }};
    return schema;
}

}  // namespace schema
