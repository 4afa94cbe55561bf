/*
 * Saves grid rows as numbered records in one transaction, committed only after the last row;
 * records numbered above rows stay untouched.
 */
#include "masters/numbered_rows.h"

#include "common/database_access.h"

namespace kl_mst {

void WriteNumberedRows(jet::DatabasePtr& db, int rows, const std::function<void(jet::Recordset&, int)>& fill)
{
    try {
        db->BeginTrans();
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        for (int i = 1; i <= rows; ++i) {
            rs->Seek(QStringLiteral("="), {vb::Variant(static_cast<double>(i))});
            if (rs->NoMatch()) rs->AddNew();
            else rs->Edit();
            rs->SetValue(QStringLiteral("行番号"), vb::Variant(static_cast<double>(i)));
            fill(*rs, i);
            rs->Update();
        }
        rs->Close();
        db->CommitTrans();
    } catch (...) {
        // A failing rollback, as when BeginTrans itself threw, is swallowed so that db is still
        // closed and the caller gets the first exception.
        try {
            db->Rollback();
        } catch (...) {
        }
        DAV_EVI::CloseDatabase(db);
        throw;
    }
    DAV_EVI::CloseDatabase(db);
}

}  // namespace kl_mst
