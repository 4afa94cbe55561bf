// The prefecture file kl_<prefecture name>.mdb: one row per site carrying its site
// record, the long remarks, the memo prices and the ten item contents.
#include "platform/outside_headers.h"

#include "data/schema_build.h"

namespace schema {

using namespace build;

namespace {

// The fields of a table after its five SiteKey fields.
std::vector<FieldDef> AfterSiteKey(const TableDef& t)
{
    return std::vector<FieldDef>(t.fields.begin() + 5, t.fields.end());
}

}  // namespace

const DatabaseSchema& Prefecture()
{
    static const DatabaseSchema schema = [] {
        TableDef t;
        t.name = kMainTable;
        t.fields = SiteRecord().tables[0].fields            // 1–152
                   + AfterSiteKey(SiteRecord().tables[1])   // 153–159
                   + AfterSiteKey(MemoPrice().tables[0])    // 160–172
                   + AfterSiteKey(FreeColumn().tables[0]);  // 173–182
        t.indexes = {SiteKeyPrimary(), Idx(u"IDX2", false, {u"市区町村№", u"市区町村", u"整理番号"})};
        return DatabaseSchema{{t}};
    }();
    return schema;
}

const DatabaseSchema& PrintPattern()
{
    static const DatabaseSchema schema = [] {
        TableDef main;
        main.name = kMainTable;
        main.fields = {T(u"タイトル"), T(u"印刷タイトル"), T(u"見出し"), T(u"様式名")};
        main.indexes = {Idx(u"IDX1", true, {u"タイトル"})};
        TableDef cells;
        cells.name = kSubTable;
        cells.fields = {T(u"タイトル"), T(u"項目名"), D(u"列番号"), T(u"内容")};
        cells.indexes = {Idx(u"IDX1", true, {u"タイトル", u"項目名", u"列番号"})};
        return DatabaseSchema{{main, cells}};
    }();
    return schema;
}

}  // namespace schema
