/*
 * Adds later fields to tables that already exist. Each upgrade opens its file through WithDatabase
 * and runs a body that calls Patch, which looks for one test field and appends its group of fields
 * only when that one is absent. A second run therefore finds the fields and changes nothing. The
 * site-record upgrade also fills its new fields, and does so in a transaction.
 */
#include "platform/outside_headers.h"

#include "data/field_patches.h"

#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/form_utilities.h"
#include "common/paths.h"
#include "data/schema_version.h"
#include "data/table_names.h"
#include "platform/jet/jet.h"

#include <initializer_list>

namespace kelst {

namespace {

struct NewField {
    const char16_t* name;
    int type;
    // The length of a Text field; ToField ignores it for other types, whose entries give 0.
    int size;
};

jet::Field ToField(const NewField& f)
{
    jet::Field out;
    out.Name = QString::fromUtf16(f.name);
    out.Type = f.type;
    out.Size = f.type == jet::dbText ? f.size : 0;
    // Text and Memo accept an empty string; the UPDATE in UpgradeSiteRecordFields depends on this
    // when it writes '' into the new text fields.
    out.AllowZeroLength = f.type == jet::dbText || f.type == jet::dbMemo;
    return out;
}

bool HasField(jet::Database& db, const QString& table, const QString& field)
{
    // Both names are folded before they are compared. A plain comparison could miss a spelling the
    // engine takes for the same name, and the append would then clash with the existing field.
    const QString key = jet::FoldName(field);
    for (const jet::Field& f : db.GetTableDef(table).Fields)
        if (jet::FoldName(f.Name) == key) return true;
    return false;
}

// Appends the fields when the test field is missing; true when it appended them.
bool Patch(jet::Database& db, const QString& t, const char16_t* testField, std::initializer_list<NewField> fields)
{
    // The test field alone decides for the whole group. If it were added without the others, later
    // runs would skip them, so a group of several fields needs a transaction around the call.
    if (HasField(db, t, QString::fromUtf16(testField))) return false;
    for (const NewField& f : fields) db.AppendField(t, ToField(f));
    return true;
}

// Opens the file, runs the body and closes it again whatever happens; false when the
// file is missing or could not be opened (the fatal-error box has said so).
template <class Body>
bool WithDatabase(const QString& fullPath, Body&& body)
{
    if (!ZkGlobal::FileExists(fullPath)) return false;
    dbscope::ScopedDatabase db;
    if (!db.Open(fullPath)) return false;
    body(*db);
    return true;
}

}  // namespace

void UpgradeHeaderDatabase(const QString& fullPath)
{
    WithDatabase(fullPath, [](jet::Database& db) {
        Patch(db, schema::kSubTable1, u"時点修正率計算方法", {{u"時点修正率計算方法", jet::dbText, 20}});
        Patch(db, schema::kSubTable1, u"端数処理", {{u"端数処理", jet::dbText, 20}});
        Patch(db, schema::kMainTable, u"集計項目", {{u"集計項目", jet::dbText, 255}});
    });
}

void UpgradeSiteRecordFields(const QString& fullPath)
{
    WithDatabase(fullPath, [](jet::Database& db) {
        // The six fields and their first values go in together or not at all.
        dbscope::Transaction transaction(db);
        const bool appended = Patch(db, schema::kMainTable, u"標準比準高低差№",
                                    {{u"標準比準高低差№", jet::dbDouble, 0},
                                     {u"標準比準高低差", jet::dbText, 16},
                                     {u"対象比準高低差№", jet::dbDouble, 0},
                                     {u"対象比準高低差", jet::dbText, 16},
                                     {u"予備文字", jet::dbText, 255},
                                     {u"予備数字", jet::dbDouble, 0}});
        // Rows are filled only when the fields are new; doing it on every run would reset values
        // stored since to 0 and ''.
        if (appended)
            db.Execute(QStringLiteral("UPDATE [%1] SET [標準比準高低差№] = 0, [標準比準高低差] = '', "
                                      "[対象比準高低差№] = 0, [対象比準高低差] = '', [予備文字] = '', [予備数字] = 0")
                           .arg(schema::kMainTable),
                       jet::dbFailOnError);
        // Also reached when nothing was appended. dbFailOnError makes a failed UPDATE raise, so
        // the new fields are not committed without their first values.
        transaction.Commit();
    });
}

void AddCorrectionRateEField(const QString& fullPath)
{
    WithDatabase(fullPath, [](jet::Database& db) {
        Patch(db, schema::kMainTable, u"変動率E", {{u"変動率E", jet::dbDouble, 0}});
    });
}

void AddMarkField(const QString& fullPath)
{
    WithDatabase(fullPath, [](jet::Database& db) {
        Patch(db, schema::kMainTable, u"印", {{u"印", jet::dbDouble, 0}});
    });
}

}  // namespace kelst
