/*
 * Finds tables and fields of a schema by name and checks that a schema is consistent before it is
 * built. The lookups walk the vectors in stored order and compare names exactly, so a full-width １
 * and a half-width 1 make two different names. The pointers they return point into the schema's
 * own vectors and hold only while those live unchanged.
 */
#include "platform/outside_headers.h"

#include "data/schema.h"

#include <QSet>

namespace schema {

const FieldDef* TableDef::field(const QString& fieldName) const
{
    const int i = fieldPosition(fieldName);
    return i < 0 ? nullptr : &fields[static_cast<size_t>(i)];
}

int TableDef::fieldPosition(const QString& fieldName) const
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == fieldName) return static_cast<int>(i);
    return -1;
}

const TableDef* DatabaseSchema::table(const QString& tableName) const
{
    for (const TableDef& t : tables)
        if (t.name == tableName) return &t;
    return nullptr;
}

QString Check(const DatabaseSchema& schema)
{
    QSet<QString> tableNames;
    for (const TableDef& t : schema.tables) {
        if (t.name.isEmpty() || tableNames.contains(t.name))
            return QStringLiteral("table name given twice or empty: ") + t.name;
        tableNames.insert(t.name);
        // Filled anew for each table: two tables may share a field name, one table may not.
        QSet<QString> fieldNames;
        for (const FieldDef& f : t.fields) {
            if (f.name.isEmpty() || fieldNames.contains(f.name))
                return QStringLiteral("field name given twice or empty in %1: %2").arg(t.name, f.name);
            fieldNames.insert(f.name);
        }
        for (const IndexDef& x : t.indexes) {
            if (x.fields.isEmpty()) return QStringLiteral("index %1 of %2 has no field").arg(x.name, t.name);
            // The field set is complete by now. CodeMaster(6), for instance, has only 行番号 and コード,
            // so its IDX3 is reported here as naming the missing field 項目１.
            for (const QString& f : x.fields)
                if (!fieldNames.contains(f))
                    return QStringLiteral("index %1 of %2 names a missing field %3").arg(x.name, t.name, f);
        }
    }
    return QString();
}

}  // namespace schema
