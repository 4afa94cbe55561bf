// The sentence masters BUN_<nnn>.MDB and the masters of the master and code folders:
// the settings master SET_001.MDB, the numbered choice lists and the code masters.
#include "platform/outside_headers.h"

#include "data/schema_build.h"

namespace schema {

using namespace build;

DatabaseSchema TextMaster(int mode, int textSize)
{
    TableDef t;
    t.name = kMainTable;
    // textSize counts only in mode 1. The fields keep the same names and order in both forms, so
    // only the type of 内容 differs.
    t.fields = {T(u"タイトル", 20), mode == 1 ? T(u"内容", textSize) : M(u"内容"), D(u"行番号")};
    // The primary key allows one row per title. IDX2 leads with 行番号, so reading along it gives
    // line order, with the title deciding between equal numbers.
    t.indexes = {Idx(u"IDX1", true, {u"タイトル"}), Idx(u"IDX2", false, {u"行番号", u"タイトル"})};
    return DatabaseSchema{{t}};
}

std::optional<DatabaseSchema> SettingsMaster(int kind)
{
    // Kinds 0 and 4, for example, give nullopt, so a caller must test the result before using it.
    if (kind < 1 || kind > 3) return std::nullopt;
    TableDef t;
    t.name = kSettingsTable;
    t.fields = {D(u"行番号", u"0"), D(u"内容", u"0")};
    // Appended last, so 行番号 and 内容 keep positions 0 and 1 in every kind.
    if (kind >= 2) t.fields.push_back(T(u"名前"));
    t.indexes = {Idx(u"IDX1", true, {u"行番号"})};
    return DatabaseSchema{{t}};
}

DatabaseSchema NumberMaster(int textSize)
{
    TableDef t;
    t.name = kMainTable;
    t.fields = {D(u"行番号"), T(u"項目", textSize), T(u"項目２", 100)};
    t.indexes = {Idx(u"IDX1", true, {u"行番号"}), Idx(u"IDX2", false, {u"項目"})};
    return DatabaseSchema{{t}};
}

DatabaseSchema CodeMaster(int kind)
{
    TableDef t;
    t.name = kMainTable;
    t.fields = {D(u"行番号"), D(u"コード")};
    switch (kind) {
    case 1:
    case 2:
    case 5: t.fields.push_back(T(u"項目１")); break;
    case 3:
        // The last name ends in a half-width 5, the others in full-width digits. Lookups compare
        // exactly, so 項目５ would not find it.
        t.fields =
            t.fields + std::vector<FieldDef>{T(u"項目１"), T(u"項目２"), T(u"項目３"), T(u"項目４"), T(u"項目5")};
        break;
    case 4: t.fields = t.fields + std::vector<FieldDef>{T(u"項目１"), T(u"項目２"), T(u"項目３")}; break;
    default: break;
    }
    t.indexes = {Idx(u"IDX1", true, {u"行番号"}), Idx(u"IDX2", false, {u"コード"}), Idx(u"IDX3", false, {u"項目１"})};
    return DatabaseSchema{{t}};
}

}  // namespace schema
