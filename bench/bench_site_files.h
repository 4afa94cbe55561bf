#pragma once
// The site-record and memo-price files of one municipality (201, 市川市) in a data-file
// folder, as the benchmarks of the site windows fill them: n sites, site i numbered
// siteNumber(i) and i % 100, each file written in one transaction.

#include "data/database_creators.h"
#include "data/table_names.h"
#include "platform/jet/jet.h"

#include <QString>

#include <functional>

namespace benchsites {

// fill(file, recordset, i) sets the further fields of site i; file is "h" or "m".
inline void MakeSiteFiles(const QString& folder, int n, const std::function<QString(int)>& siteNumber,
                          const std::function<void(char, jet::Recordset&, int)>& fill)
{
    const QString h = folder + QStringLiteral("/kl_201_h.MDB");
    const QString m = folder + QStringLiteral("/kl_201_m.MDB");
    jet::DatabasePtr slot;
    kelst::CreateSiteRecordDatabase(1, h, slot, QStringLiteral("kl_201_h.MDB"));
    slot.reset();
    kelst::CreateMemoPriceDatabase(1, m, slot, QStringLiteral("kl_201_m.MDB"));
    slot.reset();
    for (const QString& file : {h, m}) {
        auto db = jet::OpenDatabase(file);
        auto rs = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        db->BeginTrans();
        for (int i = 0; i < n; ++i) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("市区町村№"), 201.0);
            rs->SetValue(QStringLiteral("市区町村"), QStringLiteral("市川市"));
            rs->SetValue(QStringLiteral("標準宅地番号"), siteNumber(i));
            rs->SetValue(QStringLiteral("標準宅地番号１"), double(i % 100));
            rs->SetValue(QStringLiteral("標準宅地番号２"), 0.0);
            fill(file == h ? 'h' : 'm', *rs, i);
            rs->Update();
        }
        db->CommitTrans();
    }
}

}  // namespace benchsites
