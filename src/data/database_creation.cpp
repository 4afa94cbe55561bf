/*
 * Builds a database file from plain table descriptions. CreateDatabaseFile translates each
 * TableSpec into an engine table with its indexes, closes the file and then has the stamp written.
 * SiteKeyFields gives the leading fields for such descriptions, and SiteKeyNames the same names
 * for an index.
 */
#include "data/database_creation.h"

#include "data/schema_version.h"

namespace kelst {

std::vector<FieldSpec> SiteKeyFields()
{
    return {
        {QStringLiteral("市区町村№"), jet::dbDouble},
        {QStringLiteral("市区町村"), jet::dbText, 255},
        {QStringLiteral("標準宅地番号"), jet::dbText, 255},
        {QStringLiteral("標準宅地番号１"), jet::dbDouble},
        {QStringLiteral("標準宅地番号２"), jet::dbDouble},
    };
}

// Derived from SiteKeyFields, so a change of the key there reaches the names in the same order.
QStringList SiteKeyNames()
{
    QStringList l;
    for (const FieldSpec& f : SiteKeyFields())
        l << f.name;
    return l;
}

void CreateDatabaseFile(int& dataFileNumber, const QString& path, jet::DatabasePtr& slot,
                        const std::vector<TableSpec>& tables, const QString& versionKey)
{
    slot = jet::CreateDatabase(path, QStringLiteral(";LANGID=0x0411;CP=932;COUNTRY=0"));
    for (const TableSpec& spec : tables) {
        jet::TableDef def;
        def.Name = spec.name;
        for (const FieldSpec& f : spec.fields) {
            jet::Field field;
            field.Name = f.name;
            field.Type = f.type;
            // A Text field listed without a size gets 255, one listed with 40 keeps 40, and other
            // types pass 0 whatever their spec says.
            field.Size = f.type == jet::dbText ? (f.size > 0 ? f.size : 255) : 0;
            field.AllowZeroLength = f.type == jet::dbText || f.type == jet::dbMemo;
            field.DefaultValue = f.defaultZero ? QStringLiteral("0") : QString();
            def.Fields.push_back(field);
        }
        if (!spec.idx1.isEmpty())
            def.Indexes.push_back({QStringLiteral("IDX1"), true, false, spec.idx1});
        if (!spec.idx2.isEmpty())
            def.Indexes.push_back({QStringLiteral("IDX2"), false, false, spec.idx2});
        slot->CreateTable(def);
    }
    slot->Close();
    if (!versionKey.isEmpty())
        WriteDatabaseVersion(dataFileNumber, versionKey);
}

}  // namespace kelst
