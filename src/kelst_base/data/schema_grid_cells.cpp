// The grid-cell stores kl_05.MDB, kl_07.MDB and kl_072.MDB: numeric cells in
// サブテーブル１, text cells in サブテーブル２, one row per cell.
#include "platform/outside_headers.h"

#include "data/schema_build.h"

namespace schema {

using namespace build;

const DatabaseSchema& GridCellStore()
{
    static const DatabaseSchema schema{{
        TableDef{kSubTable1,
                 {D(u"頁番号"), D(u"SS番号"), D(u"行番号"), D(u"列番号"), D(u"値")},
                 {Idx(u"IDX1", true, {u"頁番号", u"SS番号", u"行番号", u"列番号"})}},
        TableDef{kSubTable2,
                 {D(u"頁番号"), D(u"SS番号"), D(u"行番号"), D(u"列番号"), T(u"値")},
                 {Idx(u"IDX1", true, {u"頁番号", u"SS番号", u"行番号", u"列番号"})}},
    }};
    return schema;
}

}  // namespace schema
