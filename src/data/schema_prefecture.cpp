// The prefecture file kl_<prefecture name>.mdb: one row per site carrying its site
// record, the long remarks, the memo prices and the ten item contents.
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
        t.name = s(u"主テーブル");
        t.fields = SiteRecord().tables[0].fields                     // 1–152
                   + AfterSiteKey(SiteRecord().tables[1])            // 153–159
                   + AfterSiteKey(MemoPrice().tables[0])             // 160–172
                   + AfterSiteKey(FreeColumn().tables[0]);           // 173–182
        t.indexes = {SiteKeyPrimary(), Idx(u"IDX2", false, {u"市区町村№", u"市区町村", u"整理番号"})};
        return DatabaseSchema{{t}};
    }();
    return schema;
}

}  // namespace schema
