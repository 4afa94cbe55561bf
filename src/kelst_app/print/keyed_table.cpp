/*
 * Looks rows up by key: open, seek, value for the row found, then close. When the database or its
 * index cannot be opened rs stays null, and seek then answers false.
 */
#include "platform/outside_headers.h"

#include "print/keyed_table.h"

#include "common/database_access.h"
#include "data/table_names.h"
#include "platform/vb/error.h"

namespace kl_print {

void KeyedTable::open(const QString& path)
{
    DAV_EVI::OpenDatabase(db, path);
    if (!db) return;
    try {
        rs = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
    } catch (const vb::Error&) {
        rs.reset();
    }
}

bool KeyedTable::seek(const std::vector<vb::Variant>& key)
{
    if (!rs) return false;
    try {
        rs->Seek(QStringLiteral("="), key);
        return !rs->NoMatch();
    } catch (const vb::Error&) {
        return false;
    }
}

vb::Variant KeyedTable::value(const QString& field) const
{
    // Just vb::Error is caught here, so rs must not be null: call this after a seek that returned
    // true.
    try {
        return rs->Value(field);
    } catch (const vb::Error&) {
        return vb::Variant();
    }
}

void KeyedTable::close()
{
    rs.reset();
    DAV_EVI::CloseDatabase(db);
}

}  // namespace kl_print
